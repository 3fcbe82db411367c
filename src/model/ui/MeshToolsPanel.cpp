/*
 * Builds a panel of mesh commands and turns each click into a core tool call on the ship. The
 * handlers pass their work to run(), which tells toolRunning true before the tool and false after
 * it, and those whose tool may alter the model call changed() inside that bracket. A tool's report
 * is shown after the bracket has closed. The constructor places everything in twips, then lets
 * fitToCaptions() widen what the font needs wider, and connects the buttons last.
 */
#include "model/ui/MeshToolsPanel.h"

#include "base/Services.h"
#include "model/ClosedMesh.h"
#include "model/DuplicateVertices.h"
#include "model/LodReduction.h"
#include "model/LooseEnds.h"
#include "platform/ui/Twips.h"
#include "ship/Ship.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace hf {

namespace {

// Returns the pointer it was given, so that making, naming and storing a control fit in one
// expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

// Widens a caption's control until the caption fits: a check box or a one-line label to its
// text, a word-wrapped label until its lines fit the height it has.
void widenToCaption(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control); label && label->wordWrap()) {
        const QFontMetrics metrics(label->font());
        // Width taken by the label's frame and margins. It comes off the wrapping width below, so
        // the text is measured in the area where it is drawn.
        const int frame = label->width() - label->contentsRect().width();
        const int room = label->contentsRect().height();
        // Ends the search when no width makes the text fit, as when the label is lower than one
        // line of its font. A label of 100 pixels stops growing once it reaches or just passes
        // 300.
        const int most = 3 * label->width();
        int width = label->width();
        while (width < most
               && metrics.boundingRect(QRect(0, 0, width - frame, room), Qt::TextWordWrap,
                                       label->text())
                          .height()
                      > room)
            width += twips(60);
        label->resize(width, label->height());
    } else if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control)) {
        // The larger of the two widths is taken, so a control keeps its designed width when its
        // caption is shorter.
        control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
    }
}

// Widens a frame to hold its title and every control in it, with the margin it was laid out
// with on the right of its controls.
void holdControls(QGroupBox *frame, int margin)
{
    // Starts from the room the title needs. The margin comes off here because the resize adds it
    // again: with a title of 100 pixels and a margin of 8, right starts at 108 and the frame needs
    // 116.
    int right = QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 16 - margin;
    // Direct children only: their geometry is in the frame's own coordinates, while a deeper
    // child's would be relative to another parent.
    for (QWidget *control : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        widenToCaption(control);
        // QRect::right() is the last pixel inside, hence the 1: a control at 10 that is 50 wide
        // has a right() of 59 and ends at 60.
        right = std::max(right, control->geometry().right() + 1);
    }
    frame->resize(std::max(frame->width(), right + margin), frame->height());
}

} // namespace

MeshToolsPanel::MeshToolsPanel(Ship &ship, Services &services, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
{
    setObjectName("MeshToolsPanel");

    Frame12 = named(new QGroupBox("Duplicate vertices", this), "Frame12");
    placeTwips(Frame12, 120, 120, 2900, 1200);
    remDupes = named(new QPushButton("Remove", Frame12), "remDupes");
    placeTwips(remDupes, 120, 360, 1250, 600);
    checkDupes = named(new QPushButton("Check", Frame12), "checkDupes");
    placeTwips(checkDupes, 1500, 360, 1250, 600);

    Frame14 = named(new QGroupBox("Polygon tools", this), "Frame14");
    placeTwips(Frame14, 120, 1440, 2900, 4400);
    cmdWaterProof = named(new QPushButton("Watertightness", Frame14), "cmdWaterProof");
    placeTwips(cmdWaterProof, 120, 360, 2650, 500);
    Label26 = named(new QLabel("Test whether your mesh has 'holes'. LODing yields best results if "
                               "you have a 'waterproof' mesh.      -> This test may                "
                               "take some time !",
                               Frame14),
                    "Label26");
    Label26->setWordWrap(true);
    placeTwips(Label26, 120, 900, 2650, 1300);
    cmdFixMesh = named(new QPushButton("Mesh fix-up", Frame14), "cmdFixMesh");
    placeTwips(cmdFixMesh, 120, 2300, 2650, 500);
    Label20 = named(new QLabel("Mesh fix-up removes redundant poly's and vertices. It also moves "
                               "single-poly edges (of non-double-sided poly's), and marks unused "
                               "materials as duplicate.",
                               Frame14),
                    "Label20");
    Label20->setWordWrap(true);
    placeTwips(Label20, 120, 2840, 2650, 1500);

    FrameLOD = named(new QGroupBox("Create Level of Detail mesh", this), "FrameLOD");
    placeTwips(FrameLOD, 3140, 120, 3520, 5720);
    static constexpr const char *kLodNames[4] = {"CreateLOD1", "CreateLOD2", "CreateLOD3",
                                                 "CreateLOD4"};
    for (int i = 0; i < 4; ++i) {
        QPushButton *button =
            named(new QPushButton(QString("LOD%1 !").arg(i + 1), FrameLOD), kLodNames[i]);
        // Two columns by two rows. For i = 3 the left is 120 + 1600 = 1720 and the top 360 + 620 =
        // 980.
        placeTwips(button, 120 + (i % 2) * 1600, 360 + (i / 2) * 620, 1500, 520);
        // i is captured by value, since the loop variable is gone when the click comes. Levels
        // count from 1, array places from 0.
        connect(button, &QPushButton::clicked, this, [this, i] { CreateLOD_Click(i + 1); });
        CreateLOD[static_cast<std::size_t>(i)] = button;
    }
    lblHighLOD = named(new QLabel("Enter higher LOD number", FrameLOD), "lblHighLOD");
    placeTwips(lblHighLOD, 120, 1700, 3100, 300);
    txtHighLOD = named(new QLineEdit(FrameLOD), "txtHighLOD");
    placeTwips(txtHighLOD, 120, 2040, 1500, 400);
    cmdGoLOD = named(new QPushButton("Go !", FrameLOD), "cmdGoLOD");
    placeTwips(cmdGoLOD, 1720, 2000, 1500, 480);
    xyCheck = named(new QCheckBox("Keep symmetry in the XY-plane", FrameLOD), "xyCheck");
    placeTwips(xyCheck, 120, 2700, 3300, 400);
    yzCheck = named(new QCheckBox("Keep symmetry in the YZ-plane", FrameLOD), "yzCheck");
    placeTwips(yzCheck, 120, 3150, 3300, 400);
    xzCheck = named(new QCheckBox("Keep symmetry in the XZ-plane", FrameLOD), "xzCheck");
    placeTwips(xzCheck, 120, 3600, 3300, 400);

    // Has to follow the making of the last control, because it measures the children each frame
    // has at this moment.
    fitToCaptions();

    connect(remDupes, &QPushButton::clicked, this, &MeshToolsPanel::remDupes_Click);
    connect(checkDupes, &QPushButton::clicked, this, &MeshToolsPanel::checkDupes_Click);
    connect(cmdWaterProof, &QPushButton::clicked, this, &MeshToolsPanel::cmdWaterProof_Click);
    connect(cmdFixMesh, &QPushButton::clicked, this, &MeshToolsPanel::cmdFixMesh_Click);
    connect(cmdGoLOD, &QPushButton::clicked, this, &MeshToolsPanel::cmdGoLOD_Click);
}

void MeshToolsPanel::fitToCaptions()
{
    // The frames are laid out for the usual font; with larger text they grow to their
    // captions. The two frames on the left keep one width, the LOD frame stays beside them.
    const int margin = twips(120);
    // Read before the frames are widened: the difference to the new width tells how far the LOD
    // frame must move. Both left frames are laid out 2900 twips wide, so either could give it.
    const int leftWidth = Frame14->width();
    holdControls(Frame12, margin);
    holdControls(Frame14, margin);
    holdControls(FrameLOD, margin);
    const int left = std::max(Frame12->width(), Frame14->width());
    for (QGroupBox *frame : {Frame12, Frame14})
        frame->resize(left, frame->height());
    // Moves by the growth alone, which keeps the gap: if the left frames go from 193 to 220
    // pixels, the LOD frame goes 27 to the right.
    FrameLOD->move(FrameLOD->x() + left - leftWidth, FrameLOD->y());
}

void MeshToolsPanel::changed()
{
    // Calling an empty std::function throws, so a panel without a listener has to be tested for.
    if (modelChanged)
        modelChanged();
}

void MeshToolsPanel::run(const std::function<void()> &tool)
{
    // The closing call sits in a destructor, so toolRunning hears false even when the tool leaves
    // by an exception. The object must be declared before the tool is called, and it refers to the
    // panel's own toolRunning rather than a copy.
    struct Running {
        const std::function<void(bool)> &tell;
        explicit Running(const std::function<void(bool)> &t)
            : tell(t)
        {
            if (tell)
                tell(true);
        }
        ~Running()
        {
            if (tell)
                tell(false);
        }
    } running(toolRunning);
    tool();
}

void MeshToolsPanel::remDupes_Click()
{
    std::string report;
    run([&] {
        // The true asks for removal; checkDupes_Click passes false to the same function. changed()
        // follows inside the bracket, so the host refreshes while its commands are still held
        // back.
        report = RemoveDuplicateVertices(ship_, services_, true, deletionView_);
        changed();
    });
    // Shown after run() has returned, so the host has been told false before the message box waits
    // for its answer.
    services_.prompts.MsgBox(report, MsgButtons::OK, MsgIcon::Information,
                             "Hullforge duplicate vertices check");
}

void MeshToolsPanel::checkDupes_Click()
{
    std::string report;
    // With false nothing is to be removed, so changed() is not called here.
    run([&] { report = RemoveDuplicateVertices(ship_, services_, false, deletionView_); });
    services_.prompts.MsgBox(report, MsgButtons::OK, MsgIcon::Information,
                             "Hullforge duplicate vertices check");
}

void MeshToolsPanel::cmdWaterProof_Click()
{
    run([&] {
        CheckClosedMesh(ship_, services_);
        changed();
    });
}

void MeshToolsPanel::cmdFixMesh_Click()
{
    std::string report;
    run([&] {
        report = FixMesh(ship_, services_, deletionView_);
        changed();
    });
    services_.prompts.MsgBox(report, MsgButtons::OK, MsgIcon::Information,
                             "Hullforge Loose End Fix");
}

namespace {

// Reads the boxes at the moment of the call, so each LOD run takes the ticks as they stand then.
LodSymmetry symmetryOf(const QCheckBox *xy, const QCheckBox *yz, const QCheckBox *xz)
{
    LodSymmetry s;
    s.xy = xy->isChecked();
    s.yz = yz->isChecked();
    s.xz = xz->isChecked();
    return s;
}

} // namespace

void MeshToolsPanel::CreateLOD_Click(int level)
{
    run([&] {
        MakeLOD(ship_, services_, level, symmetryOf(xyCheck, yzCheck, xzCheck), rebuildView_,
                deletionView_);
        changed();
    });
}

void MeshToolsPanel::cmdGoLOD_Click()
{
    run([&] {
        // The level goes on as the text typed, neither converted nor tested here.
        GoHighLod(ship_, services_, txtHighLOD->text().toStdString(),
                  symmetryOf(xyCheck, yzCheck, xzCheck), rebuildView_, deletionView_);
        changed();
    });
}

} // namespace hf
