/*
 * Runs the dialog that works on the object selected in ship.frame: it shows the size grid, bakes
 * vertices, copies another object's rotation and opens the pivot window. The constructor builds
 * the layout and pulls the sizes once from the panel; later sizes are pushed in through
 * ShowObjectSizes. The bake and copy handlers look up the selection afresh on each press, change
 * the ship inside Guarded, and then bring the panel up to date, so the dialog keeps no copy of the
 * object it edits.
 */
#include "model/ui/frmAdvancedObjects.h"

#include "model/ObjectTransforms.h"
#include "model/ui/ObjectsPage.h"
#include "model/ui/frmPivot.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace hf {

namespace {

constexpr int kLineHeight = 285;

void at(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

// Gives -1 both for no selection and for an index past the end of the object list, so one test
// below zero is enough before indexing objects.
int selectedObject(const Ship &ship)
{
    const int selected = ship.frame.selectedObject;
    if (selected < 0 || static_cast<std::size_t>(selected) >= ship.model.objects.size())
        return -1;
    return selected;
}

} // namespace

frmAdvancedObjects::frmAdvancedObjects(Ship &ship, Services &services, PageHost &host,
                                       ObjectsPage &panel, QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
    , panel_(panel)
{
    setObjectName("frmAdvancedObjects");
    setWindowTitle("Advanced Object Properties");
    setFixedSize(twips(4680), twips(4200));

    lblObjectName = named(new QLabel(this), "lblObjectName");
    at(lblObjectName, 120, 120, 4400, kLineHeight);
    auto *heading = named(new QLabel("Object Size Information:", this), "lblObjectSizeHeading");
    at(heading, 120, 480, 4400, kLineHeight);
    const char *columns[] = {"X", "Y", "Z"};
    const char *rows[] = {"Size: ", "Maximum: ", "Minimum: "};
    for (int c = 0; c < 3; ++c) {
        auto *caption = named(new QLabel(columns[c], this), QString("lblSizeAxis_%1").arg(c));
        at(caption, 1200 + c * 1150, 780, 1100, kLineHeight);
    }
    for (int r = 0; r < 3; ++r) {
        auto *caption = named(new QLabel(rows[r], this), QString("lblSizeRow_%1").arg(r));
        at(caption, 120, 1080 + r * 300, 1050, kLineHeight);
        for (int c = 0; c < 3; ++c) {
            // The cell index runs row by row, in the order ShowObjectSizes expects. Row 1
            // (Maximum), column 2 (Z) is cell 1 * 3 + 2 = 5, placed at left 3500, top 1380.
            auto *cell = named(new QLabel(this), QString("lblObjectSize_%1").arg(r * 3 + c));
            at(cell, 1200 + c * 1150, 1080 + r * 300, 1100, kLineHeight);
            lblObjectSize[static_cast<std::size_t>(r * 3 + c)] = cell;
        }
    }
    cmdBakeVertices = named(new QPushButton("Bake vertices", this), "cmdBakeVertices");
    at(cmdBakeVertices, 120, 2100, 1800, 400);
    lblBakeStatus = named(new QLabel(this), "lblBakeStatus");
    at(lblBakeStatus, 2040, 2160, 2520, kLineHeight);
    cmdCopyRotationMatrix =
        named(new QPushButton("Copy rotation values from:", this), "cmdCopyRotationMatrix");
    at(cmdCopyRotationMatrix, 120, 2640, 2500, 400);
    cmbMatrixObjectList = named(new QComboBox(this), "cmbMatrixObjectList");
    at(cmbMatrixObjectList, 2740, 2680, 1820, 315);
    cmdMovePivot = named(new QPushButton("Move Pivot Point for this object", this), "cmdMovePivot");
    at(cmdMovePivot, 120, 3180, 3000, 400);
    OKButton = named(new QPushButton("OK", this), "OKButton");
    at(OKButton, 3360, 3660, 1200, 400);

    connect(cmdBakeVertices, &QPushButton::clicked, this, [this] { cmdBakeVertices_Click(); });
    connect(cmdCopyRotationMatrix, &QPushButton::clicked, this,
            [this] { cmdCopyRotationMatrix_Click(); });
    connect(cmdMovePivot, &QPushButton::clicked, this, [this] { cmdMovePivot_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    // Must follow the grid loop, because it writes through the label pointers, which are null
    // until then.
    ShowObjectSizes(panel_.objectSizes());
}

void frmAdvancedObjects::ShowObjectSizes(const std::array<std::string, 9> &sizes)
{
    for (std::size_t i = 0; i < sizes.size(); ++i)
        lblObjectSize[i]->setText(toQt(sizes[i]));
}

void frmAdvancedObjects::showEvent(QShowEvent *event)
{
    fillObjectList();
    QDialog::showEvent(event);
}

void frmAdvancedObjects::fillObjectList()
{
    const QSignalBlocker block(cmbMatrixObjectList);
    cmbMatrixObjectList->clear();
    // Deleted objects are skipped, so a list row is not an object index: with the second of three
    // objects deleted, the third sits at row 1 but has index 2. Qt makes the first added row
    // current, so the current index stays -1 only when nothing was added.
    for (const PeoObject &object : ship_.model.objects)
        if (!object.deleted())
            cmbMatrixObjectList->addItem(toQt(object.name));
}

// Expects the model to be changed already: the calls get the ship and the index, not the new
// geometry.
void frmAdvancedObjects::afterGeometryChange(int objIndex)
{
    PreviewPort &preview = host_.preview();
    preview.Add3Dobject(ship_, services_, objIndex);
    preview.ResetPeoObject(ship_, services_, objIndex);
    panel_.SetObjectDetails(objIndex, false);
}

void frmAdvancedObjects::cmdBakeVertices_Click()
{
    Guarded(services_, "frmAdvancedObjects", "cmdBakeVertices_Click", "", [&] {
        lblBakeStatus->setText("Baking at 200 degrees...");
        // setText only schedules a paint, and the bake blocks the event loop. Without this
        // immediate repaint the message would be replaced before it was ever drawn.
        lblBakeStatus->repaint();
        const int selected = selectedObject(ship_);
        if (selected < 0)
            throw Error("No object is selected");
        BakeVertices(ship_, services_, selected);
        lblBakeStatus->setText("Bake complete!");
        // The mesh and the frame show what a save writes: the new vertices at the position 0.
        afterGeometryChange(selected);
    });
}

void frmAdvancedObjects::cmdCopyRotationMatrix_Click()
{
    // Checked outside Guarded because the index is part of the context text passed to it. Unlike
    // the bake, a missing selection ends quietly here.
    const int selected = selectedObject(ship_);
    if (selected < 0)
        return;
    Guarded(services_, "frmAdvancedObjects", "cmdCopyRotationMatrix_Click",
            std::to_string(selected), [&] {
                if (cmbMatrixObjectList->currentIndex() < 0)
                    throw Error("No object is chosen to copy the rotation from");
                // The source is given by name, since the list row does not match the object index.
                // The copy comes first because the display below is filled from the selected
                // object.
                CopyRotation(ship_, selected, fromQt(cmbMatrixObjectList->currentText()));
                // The panel shows the new matrix; the preview takes it with "Apply".
                const Vec3 angles = host_.preview().GetEulersFromMx(ship_, services_, selected);
                panel_.ShowObjectMatrix(selected);
                // Set after ShowObjectMatrix, so these angle texts stand whatever that call
                // writes.
                panel_.rotX->setText(toQt(DegreesText(angles.x)));
                panel_.rotY->setText(toQt(DegreesText(angles.y)));
                panel_.rotZ->setText(toQt(DegreesText(angles.z)));
            });
}

void frmAdvancedObjects::cmdMovePivot_Click()
{
    // Lives on the stack: exec returns only when the pivot window is closed, and the window is
    // destroyed right after.
    frmPivot pivot(ship_, services_, host_, panel_);
    pivot.exec();
}

void frmAdvancedObjects::OKButton_Click()
{
    // Nothing is left to commit, as the buttons have already changed the model; the close box
    // therefore keeps the same changes.
    accept();
}

} // namespace hf
