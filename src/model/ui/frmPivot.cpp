/*
 * A dialog that shifts the geometry of the selected object by three typed offsets. The constructor
 * builds the controls by hand and wires the two buttons; a press of the first reads all three
 * boxes, moves the object, then refreshes the 3D preview and the object panel. The object is
 * looked up through the ship's current selection at each press, so the dialog holds no index of
 * its own.
 */
#include "model/ui/frmPivot.h"

#include "model/ObjectTransforms.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace hf {

namespace {

constexpr int kLineHeight = 285;

void at(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

} // namespace

frmPivot::frmPivot(Ship &ship, Services &services, PageHost &host, ObjectsPage &panel,
                   QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
    , panel_(panel)
{
    setObjectName("frmPivot");
    setWindowTitle("Pivot Point");
    setFixedSize(twips(4680), twips(2400));
    lblPivotNote = named(new QLabel("This tool moves the actual vertices of the selected object, "
                                    "and so changes the point about which it pivots.",
                                    this),
                         "lblPivotNote");
    lblPivotNote->setWordWrap(true);
    at(lblPivotNote, 120, 120, 4440, 600);
    lblPivotHeading =
        named(new QLabel("Offset     X:                  Y:                  Z:", this),
              "lblPivotHeading");
    at(lblPivotHeading, 120, 840, 4440, kLineHeight);
    // Boxes start 1260 apart and are 1100 wide, leaving gaps of 160: left edges 840, 2100 and
    // 3360.
    for (int i = 0; i < 3; ++i) {
        auto *box = named(new QLineEdit("0", this), QString("txtPivot_%1").arg(i));
        at(box, 840 + i * 1260, 1180, 1100, 315);
        txtPivot[static_cast<std::size_t>(i)] = box;
    }
    cmdPivot = named(new QPushButton("Pivot!", this), "cmdPivot");
    at(cmdPivot, 1980, 1800, 1200, 400);
    cmdCancel = named(new QPushButton("Cancel", this), "cmdCancel");
    at(cmdCancel, 3360, 1800, 1200, 400);
    connect(cmdPivot, &QPushButton::clicked, this, [this] { cmdPivot_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmPivot::cmdPivot_Click()
{
    // Read anew at each press; a negative or outdated index ends the press silently.
    const int selected = ship_.frame.selectedObject;
    if (selected < 0 || static_cast<std::size_t>(selected) >= ship_.model.objects.size())
        return;
    // All three texts are parsed before anything moves, so a bad Z cannot leave the object shifted
    // in X and Y only.
    std::array<double, 3> offset{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto value = LocaleNumber(fromQt(txtPivot[i]->text()));
        if (!value) {
            services_.prompts.MsgBox("Please enter numeric values for the offsets", MsgButtons::OK,
                                     MsgIcon::None, {});
            return;
        }
        offset[i] = *value;
    }
    PeoObject &object = ship_.model.objects[static_cast<std::size_t>(selected)];
    Guarded(services_, "frmPivot", "cmdPivot_Click", object.name, [&] {
        // Checked before the narrowing casts: 1e39 is a valid double but beyond float's range of
        // about 3.4e38. The throw comes before MovePivot, so the vertices stay as they were.
        for (double d : offset)
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                throw Error("Overflow");
        MovePivot(object, {static_cast<float>(offset[0]), static_cast<float>(offset[1]),
                           static_cast<float>(offset[2])});
        // Runs after the move so that both views pick up the new vertices; an exception from
        // MovePivot skips them.
        host_.preview().Add3Dobject(ship_, services_, selected);
        panel_.SetObjectDetails(selected, false);
    });
}

void frmPivot::cmdCancel_Click()
{
    reject();
}

} // namespace hf
