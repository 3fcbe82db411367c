#pragma once

#include "animation/KeyframeEdits.h"
#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QWidget>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace hf {

class AnimationPlayback;

// The "Keyframes" page of the "Objects" tab's inner tab set: the keys of the selected object in
// the chosen animation, the slider that poses the object at each, and the keyframe edits. A
// page of the frame (see ship/PageHost.h).
class KeyframesPage : public QWidget {
    Q_OBJECT
public:
    KeyframesPage(Ship &ship, Services &services, PageHost &host, QWidget *parent = nullptr);

    // Makes the controls once the page sits in its tab set (SSTab2, whose tab it enables).
    void build(QTabWidget &tabs);
    void Form_Load();
    void setPlayer(AnimationPlayback *player) { player_ = player; }
    // Tab 2 of SSTab2.
    void setPageEnabled(bool enabled);

    // The panel.
    void CheckForAnim(int objIndex);
    void setKeyframeInfo(bool show);
    void CheckKeyframes();
    void GetKeyframe(const Keyframe &key);
    void ApplyKeyframeMatrix(int objIndex, const Keyframe &key);
    void cmbObjAnims_Click();
    void sldObjKeyf_Scroll();
    // The edits.
    void cmdKeyfApply_Click();
    void cmdKeyInsert_Click();
    void cmdKeyDelete_Click();
    void cmdAutoKeyfTime_Click();
    void cmdCopyToNext_Click();
    // "Play" beside the animation choice; stopped by the user it puts the object back at rest.
    void cmdObjectPlay_Click();
    void stopObjectPlay(bool restPose);
    // "Reset 3D display".
    void cmdResetPeoObject_Click();

    QLabel *lblObjectName; // "lblObjectName_1", the object code keeps it
    QLabel *Label4;
    QComboBox *cmbObjAnims;
    QPushButton *cmdObjectPlay;
    QGroupBox *frmKeyframeInfo;
    QSlider *sldObjKeyf;
    QLabel *lblkeyfdebug;
    std::array<QLineEdit *, 10> txtKeyVal;
    std::array<QCheckBox *, 9> chkKeyfUse;
    QLabel *Label3_8;
    QPushButton *cmdAutoKeyfTime;
    QPushButton *cmdKeyfApply;
    QComboBox *cmbApplyKeyframeType;
    QPushButton *cmdKeyInsert;
    QPushButton *cmdKeyDelete;
    QPushButton *cmdCopyToNext;
    QComboBox *cmbObjectList; // the object code keeps the names in step
    QPushButton *cmdResetPeoObject;

private:
    void setSlider(int minimum, int maximum, int value, bool enabled);
    KeyfUse ticks() const;

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    QTabWidget *tabs_ = nullptr;
    AnimationPlayback *player_ = nullptr;
};

} // namespace hf
