#pragma once

#include "animation/AnimationView.h"
#include "animation/Playback.h"
#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace hf {

class KeyframesPage;
class ScenePreview;

// The "Animations" tab: the animation list with its commands, playback of the selected
// animation, attaching a MAD file, the keyframe dump and the reset of every object's pose. It
// owns the player both Play buttons share. A page of the frame (see ship/PageHost.h).
class AnimationsPage : public QWidget, public AnimationView {
    Q_OBJECT
public:
    AnimationsPage(Ship &ship, Services &services, PageHost &host, KeyframesPage &keyframes,
                   QWidget *parent = nullptr);
    ~AnimationsPage() override;

    void build(const QTabWidget &tabs);
    // The preview the playback and the keyframe poses move.
    void attachScene(ScenePreview *scene);
    AnimationPlayback &player() { return player_; }

    // A load begins: playback stops and both animation lists are emptied.
    void ClearAnimationLists();
    // One 40 ms tick; true when it was the animation's (the spin and the idle redraw are the
    // preview's otherwise).
    bool Timer1_Timer();

    // AnimationView
    void AnimationsRead(int objIndex) override;
    void CheckForAnim(int objIndex) override;

    void cmdLoadMADfile_Click();
    void lstAnimations_Click();
    void lstAnimations_DblClick();
    void cmdAnimNew_Click();
    void cmdAnimDelete_Click();
    void cmdAnimApply_Click();
    void cmdCloneAnimation_Click();
    void cmdPlayAnimation_Click();
    // Stops the playback of the selected animation; the user's Stop puts the objects back at
    // rest, the end of a non-looping animation leaves them in its last pose.
    void stopPlayAnimation(bool restPose);
    void cmdDumpAllKeyframes_Click();
    void cmdResetAllObjects_Click();
    // File > Import > "Milkshape &SMD file": a skeletal sequence becomes the ship's only
    // animation, previewed at once when the user wishes.
    void mnuImportFromSMD_Click();
    // Opens the dump in the desktop's text editor; replaceable for tests.
    std::function<bool(const std::string &)> openInTextEditor;

    QGroupBox *Frame1;
    QListWidget *lstAnimations;
    QLineEdit *txtAnimName;
    QLineEdit *startTime;
    QLineEdit *endTime;
    QCheckBox *loopBox;
    QPushButton *cmdAnimApply;
    QPushButton *cmdAnimNew;
    QPushButton *cmdAnimDelete;
    QPushButton *cmdPlayAnimation;
    QPushButton *cmdCloneAnimation;
    QPushButton *cmdLoadMADfile;
    QPushButton *cmdDumpAllKeyframes;
    QGroupBox *fraOptions;
    QPushButton *cmdResetAllObjects;

private:
    // Where the dialogs for a ship's companion files start.
    std::string companionFolder() const;
    void addNames();
    void selectAnimation(int index);
    void clearFields();

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    KeyframesPage &keyframes_;
    AnimationPlayback player_;
};

} // namespace hf
