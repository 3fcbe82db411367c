/*
 * Shows and edits one material of the ship: the one at the current row of a list widget borrowed
 * from the creator. That row is the only record of which material is open, so Previous and Next
 * move it and Apply reads it. Opening the window leads through Form_Activate to ShowMatInfo, which
 * fills the boxes, swatches, flags and face lines from the model. Typing or picking a colour
 * changes only the widgets; the model changes in cmdApply_Click alone, and any refill before that
 * replaces what was typed.
 */
#include "model/ui/frmMaterials.h"

#include "base/TextRoutines.h"
#include "model/MaterialEditing.h"
#include "model/ui/frmGeometry.h"
#include "platform/ui/PackedColour.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Swatch.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

namespace hf {

namespace {

constexpr int kLineHeight = 285;
constexpr int kBoxHeight = 315;

// Builds the object name of a control in an array: "txtColours" and 9 give "txtColours_9".
QString indexedName(const char *base, int index)
{
    return QString("%1_%2").arg(base).arg(index);
}

} // namespace

frmMaterials::frmMaterials(Ship &ship, Services &services, QListWidget &lstMaterial,
                           QWidget *parent)
    : QDialog(parent)
    , ship_(ship)
    , services_(services)
    , lstMaterial_(lstMaterial)
{
    setObjectName("frmMaterials");
    setWindowTitle("Material Properties");
    setModal(true);
    chooser_ = [this](std::uint32_t start) { return ChoosePackedColour(start, this); };
    // frmGeometry reads these two labels when it is shown, so both must be set before exec. Each
    // call makes a new window and returns once it is closed.
    openGeometry = [this](const std::string &objText, const std::string &faceText) {
        frmGeometry geometry(ship_, services_);
        geometry.lblObjNo->setText(toQt(objText));
        geometry.lblFaceNo->setText(toQt(faceText));
        geometry.exec();
    };
    build();
}

frmMaterials::~frmMaterials() = default;

void frmMaterials::build()
{
    setFixedSize(twips(6600), twips(5460));
    mtrLifName = named(new QLabel("Material Name", this), "mtrLifName");
    mtrLifName->setGeometry(twipsRect(120, 120, 6360, kLineHeight));
    Label19 = named(new QLabel("Red       Green   Blue          Alpha", this), "Label19");
    Label19->setGeometry(twipsRect(1200, 480, 3600, kLineHeight));

    const char *rows[] = {"Ambient", "Diffuse", "Specular"};
    // Holds the addresses of the label members, so the loop can assign each of them through its
    // row number.
    QLabel **rowLabels[] = {&lblMtrAmbient, &lblMtrDiffuse, &lblMtrSpecular};
    const char *rowNames[] = {"lblMtrAmbient", "lblMtrDiffuse", "lblMtrSpecular"};
    for (int r = 0; r < 3; ++r) {
        const int top = 800 + r * 420;
        *rowLabels[r] = named(new QLabel(rows[r], this), rowNames[r]);
        (*rowLabels[r])->setGeometry(twipsRect(120, top, 1000, kLineHeight));
        // Red, green and blue are boxes 3r to 3r + 2; the row's alpha is box 9 + r.
        const int boxes[] = {3 * r, 3 * r + 1, 3 * r + 2, 9 + r};
        // Box numbers do not follow the layout from left to right: row 1 (Diffuse) shows boxes 3,
        // 4, 5 and 10, with the alpha box at left 1200 + 3 * 900 = 3900. ShowMatInfo and
        // cmdApply_Click copy by box number, so this numbering must match the colour order of
        // MaterialInfo and MaterialEdit.
        for (int c = 0; c < 4; ++c) {
            QLineEdit *box = named(new QLineEdit(this), indexedName("txtColours", boxes[c]));
            box->setGeometry(twipsRect(1200 + c * 900, top, 800, kBoxHeight));
            txtColours[static_cast<std::size_t>(boxes[c])] = box;
        }
        Swatch *swatch = named(new Swatch(this), indexedName("picADS", r));
        swatch->setGeometry(twipsRect(4920, top, 700, kBoxHeight));
        // A Qt child widget leaves its background to the parent unless this is set.
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        picADS[static_cast<std::size_t>(r)] = swatch;
        // The row is captured by value, because the loop variable is gone by the time of a click.
        connect(swatch, &Swatch::clicked, this, [this, r] { picADS_Click(r); });
    }

    lblMtrkAlpha = named(new QLabel("kAlpha", this), "lblMtrkAlpha");
    lblMtrkAlpha->setGeometry(twipsRect(120, 2140, 1000, kLineHeight));
    txtMtrKAlpha = named(new QLineEdit(this), "txtMtrKAlpha");
    txtMtrKAlpha->setGeometry(twipsRect(1200, 2140, 1300, kBoxHeight));
    Label1 = named(new QLabel("FullAmbient", this), "Label1");
    Label1->setGeometry(twipsRect(2700, 2140, 1100, kLineHeight));
    txtFullAmbient = named(new QLineEdit(this), "txtFullAmbient");
    txtFullAmbient->setGeometry(twipsRect(3820, 2140, 1300, kBoxHeight));

    Frame1 = named(new QGroupBox("Material Flags", this), "Frame1");
    Frame1->setGeometry(twipsRect(120, 2600, 3000, 2100));
    const char *flags[] = {"Smoothing",  "Flat Shaded",  "2 Sided",
                           "Base Color", "Stripe Color", "Self Illuminated"};
    // The position k is also the index into the flags of MaterialInfo and MaterialEdit, so
    // reordering the captions alone would tie them to the wrong flags.
    for (int k = 0; k < 6; ++k) {
        chkFlags[static_cast<std::size_t>(k)] =
            named(new QCheckBox(flags[k], Frame1), indexedName("chkFlags", k));
        chkFlags[static_cast<std::size_t>(k)]->setGeometry(
            twipsRect(120, 280 + k * 300, 2760, kLineHeight));
    }
    Label2 = named(new QLabel("Faces:", this), "Label2");
    Label2->setGeometry(twipsRect(3300, 2600, 1500, kLineHeight));
    lstMatFaces = named(new QListWidget(this), "lstMatFaces");
    lstMatFaces->setGeometry(twipsRect(3300, 2900, 3180, 1800));
    // Uses itemClicked rather than a change of selection: a second click on the same line opens
    // the face again, and refilling the list opens nothing.
    connect(lstMatFaces, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lstMatFaces_Click(item); });

    auto button = [this](const char *caption, const char *name, int left) {
        auto *b = named(new QPushButton(caption, this), name);
        b->setGeometry(twipsRect(left, 4860, 1500, 420));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // box would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    cmdPrev = button("<- Previous", "cmdPrev", 120);
    cmdNext = button("Next ->", "cmdNext", 1740);
    cmdApply = button("Apply", "cmdApply", 3360);
    cmdClose = button("Close", "cmdClose", 4980);
    connect(cmdPrev, &QPushButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. Skipping them also keeps text that has not been applied yet.
void frmMaterials::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled when it opens, not on every activation: a failure here shows the error window,
    // and closing that would activate this window again and repeat the failure without end.
    if (!event->spontaneous())
        Form_Activate();
}

void frmMaterials::Form_Activate()
{
    ShowMatInfo(lstMaterial_.currentRow());
}

void frmMaterials::paintSwatch(int row, std::uint32_t colour)
{
    PaintPackedColour(picADS[static_cast<std::size_t>(row)], colour);
}

// The description is complete before the first widget is touched, so if DescribeMaterial throws,
// the previous contents stay whole.
void frmMaterials::ShowMatInfo(int materialIndex)
{
    Guarded(services_, "frmMaterials", "ShowMatInfo", std::to_string(materialIndex), [&] {
        const MaterialInfo info = DescribeMaterial(ship_.model, materialIndex);
        mtrLifName->setText(toQt(info.caption));
        for (std::size_t b = 0; b < info.colours.size(); ++b)
            txtColours[b]->setText(toQt(info.colours[b]));
        for (int r = 0; r < 3; ++r)
            paintSwatch(r, info.swatches[static_cast<std::size_t>(r)]);
        txtMtrKAlpha->setText(toQt(info.kAlpha));
        txtFullAmbient->setText(toQt(info.fullAmbient));
        for (std::size_t k = 0; k < chkFlags.size(); ++k) {
            // Filling the form is not a user's edit, so the toggled signal is held back while the
            // box is set.
            const QSignalBlocker quiet(chkFlags[k]);
            chkFlags[k]->setChecked(info.flags[k]);
        }
        // The lines are parsed again on a click: words 1 and 2 of the text must stay the object
        // and the face.
        lstMatFaces->clear();
        for (const MaterialFace &face : info.faces)
            lstMatFaces->addItem(toQt(FaceLine(face)));
    });
}

// SteppedMaterial picks the new row from the current one, the step and the row count. The material
// is shown by that number directly, so it does not matter that the list row moves afterwards.
void frmMaterials::StepMaterial(int step)
{
    const int n = SteppedMaterial(lstMaterial_.currentRow(), step, lstMaterial_.count());
    ShowMatInfo(n);
    // Keeps the row change from the list's own listeners. The row itself must still move, since
    // Apply and the next step start from it.
    const QSignalBlocker quiet(&lstMaterial_);
    lstMaterial_.setCurrentRow(n);
}

void frmMaterials::cmdNext_Click()
{
    StepMaterial(1);
}

void frmMaterials::cmdPrev_Click()
{
    StepMaterial(-1);
}

void frmMaterials::cmdApply_Click()
{
    Guarded(services_, "frmMaterials", "cmdApply_Click", "", [&] {
        // Collects the raw texts without converting them; ApplyMaterialEdit receives them as
        // typed.
        MaterialEdit edit;
        for (std::size_t b = 0; b < txtColours.size(); ++b)
            edit.colours[b] = fromQt(txtColours[b]->text());
        edit.fullAmbient = fromQt(txtFullAmbient->text());
        for (std::size_t k = 0; k < chkFlags.size(); ++k)
            edit.flags[k] = chkFlags[k]->isChecked();
        const int material = lstMaterial_.currentRow();
        // If this throws, the repaint below is skipped and the swatches keep their earlier
        // colours.
        ApplyMaterialEdit(ship_.model, material, edit);
        // The swatches show the colours as stored.
        const MaterialInfo stored = DescribeMaterial(ship_.model, material);
        for (int r = 0; r < 3; ++r)
            paintSwatch(r, stored.swatches[static_cast<std::size_t>(r)]);
    });
}

void frmMaterials::picADS_Click(int row)
{
    // Finds the red, green or blue box for k from 0 to 2: row 2 with k = 1 is box 7, the specular
    // green. Alpha boxes start at 9 and take no part in picking.
    const auto box = [this, row](int k) {
        return txtColours[static_cast<std::size_t>(3 * row + k)];
    };
    const std::optional<std::uint32_t> start =
        DialogStartColour(fromQt(box(0)->text()), fromQt(box(1)->text()), fromQt(box(2)->text()));
    if (!start) {
        services_.prompts.MsgBox("The red, green and blue boxes of the row must each hold a "
                                 "number from 0 to 255 before a colour can be picked.",
                                 MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // An empty result from the chooser falls back to the start colour, so the code below runs
    // either way and then writes the same colour back.
    const std::uint32_t colour = chooser_(*start).value_or(*start);
    paintSwatch(row, colour);
    const auto packed = static_cast<std::int32_t>(colour);
    box(0)->setText(QString::number(GetRed(packed)));
    box(1)->setText(QString::number(GetGreen(packed)));
    box(2)->setText(QString::number(GetBlue(packed)));
}

void frmMaterials::lstMatFaces_Click(QListWidgetItem *item)
{
    if (!item)
        return;
    // Copied out of the item, because Form_Activate clears the list and so deletes the item.
    const std::string line = fromQt(item->text());
    openGeometry(GetWord(line, 1), GetWord(line, 2));
    // Back from the face-geometry window, the editor is the active window again.
    Form_Activate();
}

void frmMaterials::cmdClose_Click()
{
    // Applies nothing: edits not yet applied are left behind with the window.
    close();
}

} // namespace hf
