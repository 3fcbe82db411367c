/*
 * Lays out the rotation and scaling frames and passes their settings to the transform functions of
 * the model. build() makes the controls, Form_Load() then fills and presets them, and the click
 * handlers read them afresh each time. A size preset only writes a percentage into the text box;
 * the Scale button later reads that box, so presets and typed values take one path. The page keeps
 * no settings outside its controls.
 */
#include "model/ui/ObjectToolsPage.h"

#include "model/ObjectTransforms.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace hf {

namespace {

// Places in twips, tops measured from the top of the tab set. The scaling frame ends at 380 + 1180
// + 1500 = 3060, the value of kBottom in the header, so a change to either frame's height or top
// has to be carried over there.
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kFrameWidth = 4320;
constexpr int kLineHeight = 285;

} // namespace

// Makes no controls: build() has to run before Form_Load() or a handler touches them.
ObjectToolsPage::ObjectToolsPage(Ship &ship, Services &services, PageHost &host, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
{}

void ObjectToolsPage::build(const QTabWidget &tabs)
{
    fraRotation = named(new QGroupBox("Rotation Options", this), "fraRotation");
    placeOnPage(fraRotation, &tabs, kPageLeft, kPageTop, kFrameWidth, 1100);
    const char *axes[] = {"X ", "Y ", "Z "};
    for (int i = 0; i < 3; ++i) {
        auto *option =
            named(new QRadioButton(axes[i], fraRotation), QString("rotateOption_%1").arg(i));
        // Lefts are 120, 820 and 1520; the last button ends at 2170, just short of the combo at
        // 2280.
        placeTwips(option, 120 + i * 700, 300, 650, kLineHeight);
        rotateOption[static_cast<std::size_t>(i)] = option;
    }
    cmbRotateAmount = named(new QComboBox(fraRotation), "cmbRotateAmount");
    placeTwips(cmbRotateAmount, 2280, 280, 1000, 315);
    cmdRotate = named(new QPushButton("Rotate", fraRotation), "cmdRotate");
    placeTwips(cmdRotate, 120, 660, 1200, 360);
    cmdFlip = named(new QPushButton("Flip", fraRotation), "cmdFlip");
    placeTwips(cmdFlip, 1440, 660, 1200, 360);

    fraScaling = named(new QGroupBox("Scaling Options", this), "fraScaling");
    placeOnPage(fraScaling, &tabs, kPageLeft, kPageTop + 1180, kFrameWidth, 1500);
    cmbObjectSize = named(new QComboBox(fraScaling), "cmbObjectSize");
    placeTwips(cmbObjectSize, 120, 280, 1700, 315);
    lblScaleTo = named(new QLabel("Scale to: ", fraScaling), "lblScaleTo");
    placeTwips(lblScaleTo, 1940, 300, 900, kLineHeight);
    txtScaleAmount = named(new QLineEdit("100", fraScaling), "txtScaleAmount");
    placeTwips(txtScaleAmount, 2840, 280, 1050, 315);
    lblScalePercent = named(new QLabel("%", fraScaling), "lblScalePercent");
    placeTwips(lblScalePercent, 3940, 300, 260, kLineHeight);
    chkScalePEO = named(new QCheckBox("PEO", fraScaling), "chkScalePEO");
    placeTwips(chkScalePEO, 120, 700, 900, kLineHeight);
    chkScaleMEX = named(new QCheckBox("MEX", fraScaling), "chkScaleMEX");
    placeTwips(chkScaleMEX, 1140, 700, 900, kLineHeight);
    chkScaleMAD = named(new QCheckBox("MAD", fraScaling), "chkScaleMAD");
    placeTwips(chkScaleMAD, 2160, 700, 900, kLineHeight);
    cmdScalePeo = named(new QPushButton("Scale", fraScaling), "cmdScalePeo");
    placeTwips(cmdScalePeo, 120, 1060, 1200, 360);

    connect(cmdRotate, &QPushButton::clicked, this, [this] { cmdRotate_Click(); });
    connect(cmdFlip, &QPushButton::clicked, this, [this] { cmdFlip_Click(); });
    connect(cmdScalePeo, &QPushButton::clicked, this, [this] { cmdScalePeo_Click(); });
    // activated is sent for a choice made by the user, not for setCurrentIndex(), so code that
    // changes the entry must call the handler itself.
    connect(cmbObjectSize, &QComboBox::activated, this, [this] { cmbObjectSize_Click(); });
}

void ObjectToolsPage::Form_Load()
{
    {
        const QSignalBlocker block(cmbObjectSize);
        cmbObjectSize->addItems(
            {"Fighter", "Corvette", "Frigate", "Destroyer", "Cruiser", "Mothership", "Custom"});
        cmbObjectSize->setCurrentIndex(0);
    }
    // Called by hand because selecting the entry above sends no activated signal. It sets both the
    // percentage and whether the box can be typed in.
    cmbObjectSize_Click();
    chkScalePEO->setChecked(true);
    chkScaleMEX->setChecked(true);
    chkScaleMAD->setChecked(true);
    rotateOption[0]->setChecked(true);
    {
        const QSignalBlocker block(cmbRotateAmount);
        cmbRotateAmount->addItems({"90", "180"});
        cmbRotateAmount->setCurrentIndex(0);
    }
}

void ObjectToolsPage::cmdRotate_Click()
{
    // Z is what remains when neither of the other two is checked. Radio buttons under one parent
    // exclude each other, so the order of the tests does not matter.
    int axis = 2;
    if (rotateOption[0]->isChecked())
        axis = 0;
    if (rotateOption[1]->isChecked())
        axis = 1;
    // The hf:: is needed, as the button member of the same name hides the free function. The
    // amount goes over as the combo's index, 0 for "90" and 1 for "180", so the order in
    // Form_Load() matters.
    hf::cmdRotate(ship_, services_, host_.preview(), axis, cmbRotateAmount->currentIndex());
}

void ObjectToolsPage::cmdFlip_Click()
{
    hf::cmdFlip(ship_, services_, host_.preview());
}

void ObjectToolsPage::cmbObjectSize_Click()
{
    const int entry = cmbObjectSize->currentIndex();
    // "Custom" is known by being last, so it must stay last in Form_Load(): with seven entries it
    // is index 6. The second test covers an empty combo, where the index -1 would equal 0 - 1.
    if (entry == cmbObjectSize->count() - 1 && entry >= 0) {
        // "Custom": the percentage is the user's to type.
        txtScaleAmount->setEnabled(true);
        return;
    }
    txtScaleAmount->setEnabled(false);
    // No measured model (an extent of 0) gives no percentage: the box keeps its text.
    if (const auto text = PresetPercentText(entry, ship_.frame.modelExtent))
        txtScaleAmount->setText(toQt(*text));
}

void ObjectToolsPage::cmdScalePeo_Click()
{
    // Text that gives no percentage ends the command here, before the log is cleared or the ship
    // touched.
    const auto percent = ScalePercent(fromQt(txtScaleAmount->text()));
    if (!percent) {
        services_.prompts.MsgBox("Please enter a numeric scale amount.", MsgButtons::OK,
                                 MsgIcon::None, {});
        return;
    }
    // The ticks are read once, so the scaling and the closing message go by the same choice.
    const ScaleChoice choice{chkScalePEO->isChecked(), chkScaleMEX->isChecked(),
                             chkScaleMAD->isChecked()};
    host_.ClearLogBox();
    host_.SelectTab(TabSet::SSTab1, 0);
    host_.ShowProgressBars(true);
    ObjectPorts ports{host_.preview(), host_.markers(), host_.animation()};
    services_.progress.SetBusy(true);
    const bool scaled = ScaleShip(ship_, services_, ports, *percent, choice);
    services_.progress.SetBusy(false);
    host_.ShowProgressBars(false);
    // With no box ticked ScaleShip still runs, but completion is neither shown nor logged.
    if (scaled && (choice.peo || choice.mex || choice.mad)) {
        services_.prompts.MsgBox("Scaling complete.", MsgButtons::OK, MsgIcon::None, {});
        services_.log.LogLine("Scaling complete.");
    }
}

} // namespace hf
