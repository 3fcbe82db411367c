#pragma once

#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace hf {

// The main window's "Tools" tab: the frames "Rotation Options" (Rotate and Flip of object 0)
// and "Scaling Options" (size presets and Scale of the objects, markers and keyframes). The
// frame adds its own view presets and LOD file list below them. A page of the frame (see
// ship/PageHost.h).
class ObjectToolsPage : public QWidget {
    Q_OBJECT
public:
    ObjectToolsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent = nullptr);

    // Makes the controls once the page sits in its tab set.
    void build(const QTabWidget &tabs);
    // The page's part of the window's Form_Load: fills the combos, selects "Fighter" (which
    // shows its percentage) and "90", ticks the three scale boxes and selects "X ".
    void Form_Load();
    // Where the page's frames end (twips from the top of the tab set), for what goes below.
    static constexpr int kBottom = 3060;

    void cmdRotate_Click();
    void cmdFlip_Click();
    void cmbObjectSize_Click();
    void cmdScalePeo_Click();

    QGroupBox *fraRotation;
    std::array<QRadioButton *, 3> rotateOption{};
    QComboBox *cmbRotateAmount;
    QPushButton *cmdRotate;
    QPushButton *cmdFlip;
    QGroupBox *fraScaling;
    QComboBox *cmbObjectSize;
    QLabel *lblScaleTo;
    QLineEdit *txtScaleAmount;
    QLabel *lblScalePercent;
    QCheckBox *chkScalePEO;
    QCheckBox *chkScaleMEX;
    QCheckBox *chkScaleMAD;
    QPushButton *cmdScalePeo;

private:
    Ship &ship_;
    Services &services_;
    PageHost &host_;
};

} // namespace hf
