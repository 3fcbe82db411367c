/*
 * Builds the controls of the three marker tabs, copies their contents to and from a
 * MarkerPageState, and turns clicks into marker commands. The constructor creates the controls
 * first, then wires the tree's signals and shows a default state. A button click goes through run
 * to the connected port. PullPage gives the port what the user typed, and ShowPage puts the
 * resulting state back on screen. The marker tree belongs to another page and is reached by
 * reference; its nodes and the model share string keys, which tie a click to a marker.
 */
#include "markers/ui/MarkerPages.h"

#include "markers/ui/MexTreePage.h"
#include "platform/ui/PackedColour.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Swatch.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace hf {

namespace {

// Control heights in twips, the unit placeTwips takes: at 96 dpi 15 twips make a pixel, so 285 is
// 19 pixels and 360 is 24.
constexpr int kLine = 285;
constexpr int kButton = 360;

// Object name for one element of a row of like controls: indexed("txtMexPos", 2) gives
// "txtMexPos_2".
QString indexed(const char *base, int index)
{
    return QString("%1_%2").arg(base).arg(index);
}

void showField(QLineEdit *edit, const PanelField &f)
{
    // QLineEdit::setText moves the cursor to the end and drops the undo history, so a field that
    // already holds the text is left alone.
    if (edit->text() != toQt(f.text))
        edit->setText(toQt(f.text));
    edit->setVisible(f.visible);
}

} // namespace

// The tab widget becomes the QObject parent and so deletes this object. It must already hold pages
// 0 to 2, since their widgets are taken by index here. The model and the tree page are kept by
// reference and must outlive the use of this object.
MarkerPages::MarkerPages(MexTree &model, MexTreePage &treePage, QTabWidget *tabs)
    : QObject(tabs)
    , tree(treePage)
    , SSTab3(tabs)
    , model_(model)
{
    setObjectName("MarkerPages");
    buildChunkOptions(tabs->widget(0));
    buildMexData(tabs->widget(1));
    buildShipFileData(tabs->widget(2));

    QTreeWidget *treeMex = tree.treeMex;
    // The key sits in Qt::UserRole, where the tree page puts it. It is copied out as a string
    // before the command runs, because a command may rebuild the tree and delete the item.
    connect(treeMex, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        treeMex_NodeClick(fromQt(item->data(0, Qt::UserRole).toString()));
    });
    connect(treeMex, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *, int) { treeMex_DblClick(); });
    // Only the model's selection follows here; no marker command runs. A mouse click also comes
    // through this signal when it changes the current item, and itemClicked then does the rest.
    connect(treeMex, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The keyboard moves the selection without a click.
        if (showing_ || !item)
            return;
        const std::string key = fromQt(item->data(0, Qt::UserRole).toString());
        if (model_.Contains(key))
            model_.Select(key);
    });
    // Must come after the three build calls and needs a finished tree page: ShowPage uses the
    // controls they create and refreshes the tree.
    ShowPage(MarkerPageState{});
}

void MarkerPages::buildChunkOptions(QWidget *page)
{
    Frame3 = named(new QGroupBox("Chunk Options", page), "Frame3");
    // Four rows: the frame's height is the window's layout's.
    constexpr int kRow = 330;
    cmdMexAdd = named(new QPushButton("Add/Clone", Frame3), "cmdMexAdd");
    placeTwips(cmdMexAdd, 120, 230, 1250, kRow);
    cmdMexMirror = named(new QPushButton("Mirror", Frame3), "cmdMexMirror");
    placeTwips(cmdMexMirror, 1420, 230, 900, kRow);
    chkMexMirrorX = named(new QCheckBox("X", Frame3), "chkMexMirrorX");
    placeTwips(chkMexMirrorX, 2400, 250, 560, kLine);
    chkMexMirrorY = named(new QCheckBox("Y", Frame3), "chkMexMirrorY");
    placeTwips(chkMexMirrorY, 2980, 250, 560, kLine);
    chkMexMirrorZ = named(new QCheckBox("Z", Frame3), "chkMexMirrorZ");
    placeTwips(chkMexMirrorZ, 3560, 250, 560, kLine);
    cmdMexDel = named(new QPushButton("Delete", Frame3), "cmdMexDel");
    placeTwips(cmdMexDel, 120, 590, 1250, kRow);
    mexZoom = named(new QPushButton("Zoom", Frame3), "mexZoom");
    placeTwips(mexZoom, 1420, 590, 900, kRow);
    lblMexKey = named(new QLabel(Frame3), "lblMexKey");
    placeTwips(lblMexKey, 2400, 610, 1650, kLine);
    cmdRDP = named(new QPushButton("Random Damage Points", Frame3), "cmdRDP");
    placeTwips(cmdRDP, 120, 950, 2700, kRow);
    cmdAttachMexFile =
        named(new QPushButton("Attach existing MEX file to ship", Frame3), "cmdAttachMexFile");
    placeTwips(cmdAttachMexFile, 120, 1290, 3400, kRow);

    // These names are free functions taking a MarkerEditing; onClick stores the pointer and hands
    // it to run at each click, so the port may be connected later.
    onClick(cmdMexAdd, cmdMexAdd_Click);
    onClick(cmdMexMirror, cmdMexMirror_Click);
    onClick(cmdMexDel, cmdMexDel_Click);
    onClick(mexZoom, mexZoom_Click);
    onClick(cmdRDP, cmdRDP_Click);
    onClick(cmdAttachMexFile, cmdAttachMexFile_Click);
}

// The labels are created first because the loops below place them: 0 to 2 go above txtMexPos, 3 to
// 5 above txtMexOrt, 6 and 7 above txtAngle, and 8 beside the name. ShowPage relies on the same
// numbering.
void MarkerPages::buildMexData(QWidget *page)
{
    for (int i = 0; i < 9; ++i)
        mexLabel[static_cast<std::size_t>(i)] = named(new QLabel(page), indexed("mexLabel", i));
    for (int i = 0; i < 3; ++i) {
        // Columns start at 120, 1500 and 2880; each control is 1300 wide, which leaves a gap of
        // 80.
        const int left = 120 + i * 1380;
        txtMexPos[static_cast<std::size_t>(i)] =
            named(new QLineEdit(page), indexed("txtMexPos", i));
        txtMexOrt[static_cast<std::size_t>(i)] =
            named(new QLineEdit(page), indexed("txtMexOrt", i));
        placeTwips(mexLabel[static_cast<std::size_t>(i)], left, 200, 1300, kLine);
        placeTwips(txtMexPos[static_cast<std::size_t>(i)], left, 480, 1300, kLine);
        placeTwips(mexLabel[static_cast<std::size_t>(i + 3)], left, 850, 1300, kLine);
        placeTwips(txtMexOrt[static_cast<std::size_t>(i)], left, 1130, 1300, kLine);
    }
    for (int i = 0; i < 2; ++i) {
        const int left = 120 + i * 1380;
        txtAngle[static_cast<std::size_t>(i)] = named(new QLineEdit(page), indexed("txtAngle", i));
        placeTwips(mexLabel[static_cast<std::size_t>(i + 6)], left, 1500, 1300, kLine);
        placeTwips(txtAngle[static_cast<std::size_t>(i)], left, 1780, 1300, kLine);
    }
    mexLabel[8]->setText("Chunk Name:");
    placeTwips(mexLabel[8], 120, 2150, 1300, kLine);
    txtMexName = named(new QLineEdit(page), "txtMexName");
    placeTwips(txtMexName, 1500, 2150, 2680, kLine);
    lblChunkID = named(new QLabel("Chunk ID:", page), "lblChunkID");
    placeTwips(lblChunkID, 120, 2520, 1300, kLine);
    txtChunkId = named(new QLineEdit(page), "txtChunkId");
    placeTwips(txtChunkId, 1500, 2520, 2680, kLine);
    lblNavColour = named(new QLabel("Navlight Colour:", page), "lblNavColour");
    placeTwips(lblNavColour, 120, 2890, 1300, kLine);
    // The caption is wider than its designed box in our fonts: the box grows to it, and the
    // swatch moves over by as much.
    const int navCaption = pixelsToTwips(lblNavColour->sizeHint().width()) + 15;
    // With a caption of 1300 or less the swatch stays at 1500, since 120 + 1300 + 60 is only 1480.
    // A caption of 1500 moves it to 1680.
    const int navCaptionWidth = std::max(1300, navCaption);
    placeTwips(lblNavColour, 120, 2890, navCaptionWidth, kLine);
    picNavColour = named(new Swatch(page), "picNavColour");
    // Without this Qt would not fill the widget with its palette's Window colour, which is how
    // ShowPage shows the navlight colour.
    picNavColour->setAutoFillBackground(true);
    picNavColour->setFrameShape(QFrame::Box);
    placeTwips(picNavColour, std::max(1500, 120 + navCaptionWidth + 60), 2890, 700, kLine);
    cmdMexEditApply = named(new QPushButton("Apply", page), "cmdMexEditApply");
    placeTwips(cmdMexEditApply, 120, 3350, 1300, kButton);
    cmdMexNormalise = named(new QPushButton("Normalise", page), "cmdMexNormalise");
    placeTwips(cmdMexNormalise, 1500, 3350, 1300, kButton);
    cmdBBAutoCalc = named(new QPushButton("Auto-calc", page), "cmdBBAutoCalc");
    placeTwips(cmdBBAutoCalc, 2880, 3350, 1300, kButton);

    onClick(cmdMexEditApply, cmdMexEditApply_Click);
    onClick(cmdMexNormalise, cmdMexNormalise_Click);
    onClick(cmdBBAutoCalc, cmdBBAutoCalc_Click);
    onClick(picNavColour, picNavColour_Click);
}

void MarkerPages::buildShipFileData(QWidget *page)
{
    fraShpInfo = named(new QGroupBox("Experimental SHP file information", page), "fraShpInfo");
    placeTwips(fraShpInfo, 60, 120, 4200, 3600);
    const char *captions[] = {
        "Gun Type:", "Barrel Length:", "Recoil:", "Ship Gun Info:", "Ship Gun Info:"};
    for (int i = 0; i < 5; ++i)
        lblShpGunInfo[static_cast<std::size_t>(i)] =
            named(new QLabel(captions[i], fraShpInfo), indexed("lblShpGunInfo", i));
    placeTwips(lblShpGunInfo[0], 120, 300, 1300, kLine);
    cmbShpGunType = named(new QComboBox(fraShpInfo), "cmbShpGunType");
    placeTwips(cmbShpGunType, 1500, 280, 2000, 315);
    // Labels and fields are numbered differently: label 2 (recoil) belongs to field 0, and label 1
    // (barrel length) to field 1. PullPage and ShowPage go by the field numbers.
    placeTwips(lblShpGunInfo[2], 120, 700, 1300, kLine);
    txtShpGunInfo[0] = named(new QLineEdit(fraShpInfo), indexed("txtShpGunInfo", 0));
    placeTwips(txtShpGunInfo[0], 1500, 700, 1000, kLine);
    placeTwips(lblShpGunInfo[1], 120, 1050, 1300, kLine);
    txtShpGunInfo[1] = named(new QLineEdit(fraShpInfo), indexed("txtShpGunInfo", 1));
    placeTwips(txtShpGunInfo[1], 1500, 1050, 1000, kLine);
    placeTwips(lblShpGunInfo[3], 120, 1450, 1300, kLine);
    placeTwips(lblShpGunInfo[4], 120, 2150, 1300, kLine);
    // Two rows of two: fields 0 and 1 at height 1450, 2 and 3 at 2150, with columns at 1500 and
    // 2650. The order is that of ShpGunDisplay::angles, and the object name fields below fit under
    // each row.
    for (int i = 0; i < 4; ++i) {
        txtShpGunAngles[static_cast<std::size_t>(i)] =
            named(new QLineEdit(fraShpInfo), indexed("txtShpGunAngles", i));
        placeTwips(txtShpGunAngles[static_cast<std::size_t>(i)], 1500 + (i % 2) * 1150,
                   1450 + (i / 2) * 700, 1050, kLine);
    }
    txtShpObjAz = named(new QLineEdit(fraShpInfo), "txtShpObjAz");
    placeTwips(txtShpObjAz, 1500, 1800, 2200, kLine);
    txtShpObjDecl = named(new QLineEdit(fraShpInfo), "txtShpObjDecl");
    placeTwips(txtShpObjDecl, 1500, 2500, 2200, kLine);
    cmdApplyShpInfo = named(new QPushButton("Apply", fraShpInfo), "cmdApplyShpInfo");
    placeTwips(cmdApplyShpInfo, 120, 3000, 1300, kButton);
    onClick(cmdApplyShpInfo, cmdApplyShpInfo_Click);
}

void MarkerPages::run(const std::function<void(MarkerEditing &)> &command)
{
    // Until Connect has been called there is no port, and the click is dropped.
    if (commands_)
        commands_->Run(command);
}

void MarkerPages::treeMex_NodeClick(const std::string &key)
{
    // A key the model no longer holds is ignored. Otherwise the model's selection is set first, so
    // that the command already finds it.
    if (!model_.Contains(key))
        return;
    model_.Select(key);
    // The hf:: is needed: this member has the same name and would hide the free function. The key
    // is captured by value, so the command does not depend on the caller's string.
    run([key](MarkerEditing &e) { hf::treeMex_NodeClick(e, key); });
}

void MarkerPages::treeMex_DblClick()
{
    // Tab 1 is the page with the value panel; a double click does nothing while it is disabled.
    if (SSTab3->isTabEnabled(1))
        SSTab3->setCurrentIndex(1);
}

void MarkerPages::TreeRebuilt()
{
    tree.ShowTree();
}

// Lasts until the next ShowPage, which sets the button from state.deleteEnabled.
void MarkerPages::SetDeleteEnabled(bool enabled)
{
    cmdMexDel->setEnabled(enabled);
}

// Overwrites only the members assigned below; visibility, captions and colour in the state stay as
// the caller passed them. Texts are taken as typed, without parsing, and hidden fields are read
// too.
void MarkerPages::PullPage(MarkerPageState &state)
{
    MexPanel &p = state.panel;
    for (std::size_t i = 0; i < 3; ++i) {
        p.txtMexPos[i].text = fromQt(txtMexPos[i]->text());
        p.txtMexOrt[i].text = fromQt(txtMexOrt[i]->text());
    }
    for (std::size_t i = 0; i < 2; ++i)
        p.txtAngle[i].text = fromQt(txtAngle[i]->text());
    p.txtMexName.text = fromQt(txtMexName->text());
    p.txtChunkId.text = fromQt(txtChunkId->text());
    // lblMexKey is the frame's too: a load empties it.
    state.mexKey = fromQt(lblMexKey->text());
    state.mirrorX = chkMexMirrorX->isChecked();
    state.mirrorY = chkMexMirrorY->isChecked();
    state.mirrorZ = chkMexMirrorZ->isChecked();
    ShpGunDisplay &g = state.gunPage;
    g.recoilLength = fromQt(txtShpGunInfo[0]->text());
    g.barrelLength = fromQt(txtShpGunInfo[1]->text());
    for (std::size_t i = 0; i < 4; ++i)
        g.angles[i] = fromQt(txtShpGunAngles[i]->text());
    g.azimuthObject = fromQt(txtShpObjAz->text());
    g.declinationObject = fromQt(txtShpObjDecl->text());
}

void MarkerPages::ShowPage(const MarkerPageState &state)
{
    // While this is set, a change of the tree's current item is not written back to the model as
    // if the user had made it.
    showing_ = true;
    const MexPanel &p = state.panel;
    for (std::size_t i = 0; i < 3; ++i) {
        showField(txtMexPos[i], p.txtMexPos[i]);
        showField(txtMexOrt[i], p.txtMexOrt[i]);
    }
    for (std::size_t i = 0; i < 2; ++i)
        showField(txtAngle[i], p.txtAngle[i]);
    for (std::size_t i = 0; i < 9; ++i) {
        // An empty text means "keep the caption", so label 8 keeps "Chunk Name:" unless the state
        // names another. Visibility is applied either way.
        if (!p.mexLabel[i].text.empty())
            mexLabel[i]->setText(toQt(p.mexLabel[i].text));
        mexLabel[i]->setVisible(p.mexLabel[i].visible);
    }
    showField(txtMexName, p.txtMexName);
    showField(txtChunkId, p.txtChunkId);
    txtChunkId->setReadOnly(p.chunkIdReadOnly);
    lblChunkID->setVisible(p.lblChunkIDVisible);
    cmdMexEditApply->setEnabled(p.applyEnabled);
    cmdMexNormalise->setVisible(p.normaliseVisible);
    cmdBBAutoCalc->setVisible(p.autoCalcVisible);
    picNavColour->setVisible(p.navColourVisible);
    lblNavColour->setVisible(p.navColourVisible);
    QPalette palette = picNavColour->palette();
    // QColor needs each component within 0 to 255; outside that the colour is invalid.
    palette.setColor(QPalette::Window, QColor(p.navColour[0], p.navColour[1], p.navColour[2]));
    picNavColour->setPalette(palette);

    lblMexKey->setText(toQt(state.mexKey));
    cmdMexAdd->setEnabled(state.addEnabled);
    cmdMexDel->setEnabled(state.deleteEnabled);
    SSTab3->setTabEnabled(2, state.gunPageEnabled);

    const ShpGunDisplay &g = state.gunPage;
    {
        // Keeps the combo box from signalling a change when code, not the user, sets its index.
        const QSignalBlocker block(cmbShpGunType);
        // An index beyond the list becomes -1, no choice: typeIndex 3 needs at least four items.
        cmbShpGunType->setCurrentIndex(g.typeIndex < cmbShpGunType->count() ? g.typeIndex : -1);
    }
    txtShpGunInfo[0]->setText(toQt(g.recoilLength));
    txtShpGunInfo[1]->setText(toQt(g.barrelLength));
    // Unlike the mexLabel captions, an empty text here does clear the label.
    lblShpGunInfo[3]->setText(toQt(g.azimuthCaption));
    lblShpGunInfo[4]->setText(toQt(g.declinationCaption));
    for (std::size_t i = 0; i < 4; ++i)
        txtShpGunAngles[i]->setText(toQt(g.angles[i]));
    txtShpObjAz->setText(toQt(g.azimuthObject));
    txtShpObjDecl->setText(toQt(g.declinationObject));

    // Done before showing_ is cleared, because Refresh moves the widget's current item to the
    // model's selection.
    tree.Refresh();
    showing_ = false;
}

// Gives nothing when no colour was chosen. The casts keep the 32 bits of the packed value, so an
// int of -1 goes in as 0xFFFFFFFF and the same bits come back as -1.
std::optional<int> MarkerPages::ChooseColour(int initial)
{
    const auto chosen = ChoosePackedColour(static_cast<std::uint32_t>(initial), SSTab3);
    if (!chosen)
        return std::nullopt;
    return static_cast<int>(*chosen);
}

} // namespace hf
