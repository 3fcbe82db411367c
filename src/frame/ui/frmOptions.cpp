/*
 * Lets the user edit the preferences and a set of shared switches in one tabbed modal dialog. The
 * constructor builds the controls, ties the switch boxes to their flags and fills the lists. Each
 * showing copies the preferences into the controls; OK copies them back and saves them when there
 * is a store. The switch boxes and colour swatches do not wait for OK but write at once, and the
 * background list changes the 3D view directly. Closing only hides the dialog, and its owner hears
 * of changes through hooks that may be left unset.
 */
#include "frame/ui/frmOptions.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "base/OptionSwitches.h"
#include "base/Paths.h"
#include "base/Services.h"
#include "frame/HullforgePrefs.h"
#include "frame/OptionsDialog.h"
#include "platform/ui/PackedColour.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/Twips.h"
#include "preview/NormalsDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace hf {

namespace {

constexpr const char *kModule = "frmOptions";

// Hands the widget back so that making, naming and storing it fit in one expression. The names
// matter: the main window finds the team swatches by them.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

// The text box's look follows its state: window colour when it can be edited, button face
// when not.
void showEditable(QLineEdit *box, bool editable)
{
    box->setEnabled(editable);
    QPalette p = box->palette();
    // The colour comes from the application's palette, not the box's own, because an earlier call
    // has already overwritten the box's base colour.
    p.setColor(QPalette::Base,
               QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
    box->setPalette(p);
}

QCheckBox *checkBox(QWidget *page, const char *name, const char *caption, QRect where)
{
    auto *box = named(new QCheckBox(caption, page), name);
    box->setGeometry(where);
    return box;
}

// These captions get no object name and no member, so nothing can look them up later.
QLabel *label(QWidget *page, const char *caption, QRect where)
{
    auto *l = new QLabel(caption, page);
    l->setGeometry(where);
    return l;
}

} // namespace

// The store may be null; OK then changes the preferences in memory only. The order of the three
// calls below matters, since binding and loading both use the controls that build() makes. The
// owner's hooks are still unset here, so this first filling reaches no other window.
frmOptions::frmOptions(Services &services, PrefsStore *store, QWidget *parent)
    : QDialog(parent)
    , services_(services)
    , store_(store)
{
    setObjectName("frmOptions");
    setModal(true);
    // Both of these are defaults that can be replaced or emptied; the code tests them before
    // calling.
    chooser_ = [this](std::uint32_t start) { return ChoosePackedColour(start, this); };
    openInTextEditor = [](const std::string &path) { return OpenInTextEditor(path); };
    build();
    bindSwitches();
    Form_Load();
}

// Positions and sizes are written in twips and converted to the pixels Qt expects. Each control
// has a Qt parent that deletes it, so the member pointers own nothing.
void frmOptions::build()
{
    setFixedSize(twips(6600), twips(5400));
    SSTab1 = named(new QTabWidget(this), "SSTab1");
    SSTab1->setGeometry(twipsRect(120, 120, 6360, 4560));
    // The page is made without a parent; addTab gives it to the tab widget, which then owns it.
    auto page = [&](const char *caption) {
        auto *w = new QWidget;
        SSTab1->addTab(w, caption);
        return w;
    };

    QWidget *general = page("General");
    label(general, "Background Colour", twipsRect(240, 240, 2400, 300));
    cmbBackgroundColour = named(new QComboBox(general), "cmbBackgroundColour");
    cmbBackgroundColour->setGeometry(twipsRect(2760, 200, 1800, 315));
    label(general, "Mouse control system", twipsRect(240, 720, 2400, 300));
    cmbMouseControl = named(new QComboBox(general), "cmbMouseControl");
    cmbMouseControl->setGeometry(twipsRect(2760, 680, 1800, 315));
    lblWarning = named(new QLabel(general), "lblWarning");
    lblWarning->setGeometry(twipsRect(240, 1080, 5800, 300));
    label(general, "Default file type", twipsRect(240, 1500, 2400, 300));
    cmbFileType = named(new QComboBox(general), "cmbFileType");
    cmbFileType->setGeometry(twipsRect(2760, 1460, 1800, 315));
    chkObjectSharing = checkBox(general, "chkObjectSharing", "Enable Object Sharing",
                                twipsRect(240, 1980, 4000, 300));
    chkCustomDirectory =
        checkBox(general, "chkCustomDirectory",
                 "Always use custom start directory:", twipsRect(240, 2400, 4000, 300));
    txtCustomStartDir = named(new QLineEdit(general), "txtCustomStartDir");
    txtCustomStartDir->setGeometry(twipsRect(480, 2760, 5600, 315));
    chkAlwaysShowBackup = checkBox(general, "chkAlwaysShowBackup", "Always show backup reminder",
                                   twipsRect(240, 3240, 4000, 300));

    QWidget *logging = page("Logging");
    const char *levels[] = {"Normal", "Extra", "Verbose", "Debug"};
    // The button's index is the stored log level, from 0 for Normal to 3 for Debug, so the order
    // of the captions must stay. Sharing one parent makes the buttons exclusive: checking one
    // clears the others.
    for (int i = 0; i < 4; ++i) {
        optLogging[i] = new QRadioButton(levels[i], logging);
        optLogging[i]->setObjectName(QString("optLogging_%1").arg(i));
        optLogging[i]->setGeometry(twipsRect(240, 240 + 420 * i, 2400, 300));
    }
    cmdViewLog = named(new QPushButton("View Log", logging), "cmdViewLog");
    cmdViewLog->setGeometry(twipsRect(240, 2040, 1500, 375));

    QWidget *textures = page("Textures");
    chkDrawTeam = checkBox(textures, "chkDrawTeam", "Draw Team Colours on Lifs",
                           twipsRect(240, 240, 4000, 300));
    // One label captions both team swatches; the run of blanks moves the second half towards the
    // right-hand one.
    Label1 =
        named(new QLabel(QString("Base/Team0 colour") + QString(35, ' ') + "Stripe/Team1 colour",
                         textures),
              "Label1");
    Label1->setGeometry(twipsRect(240, 720, 5800, 300));
    picTeam0 = named(new Swatch(textures), "picTeam0");
    picTeam0->setGeometry(twipsRect(480, 1080, 495, 495));
    picTeam1 = named(new Swatch(textures), "picTeam1");
    picTeam1->setGeometry(twipsRect(3240, 1080, 495, 495));
    label(textures, "Selected object highlight colour", twipsRect(240, 1920, 3600, 300));
    picSelectColour = named(new Swatch(textures), "picSelectColour");
    picSelectColour->setGeometry(twipsRect(3960, 1860, 495, 495));
    for (QLabel *swatch : {static_cast<QLabel *>(picTeam0), static_cast<QLabel *>(picTeam1),
                           static_cast<QLabel *>(picSelectColour)}) {
        // Makes the label fill itself with its palette's window colour, the same role swatchColour
        // reads back.
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
    }

    QWidget *mex = page("Mex Display");
    label(mex, "Nav Light Default Size", twipsRect(240, 240, 2400, 300));
    cmbNavLightSize = named(new QComboBox(mex), "cmbNavLightSize");
    cmbNavLightSize->setGeometry(twipsRect(2760, 200, 1200, 315));
    chkShowMexObjects = checkBox(mex, "chkShowMexObjects", "Always show mex objects on load",
                                 twipsRect(240, 720, 4800, 300));
    // Only shows the stored value; nothing reads it.
    chkShowMexObjects->setEnabled(false);
    chkCreateGunChunkOnClone = checkBox(mex, "chkCreateGunChunkOnClone",
                                        "Automatically create Gun chunk when cloning objects",
                                        twipsRect(240, 1140, 5800, 300));

    QWidget *advanced = page("Advanced");
    int row = 0;
    // The row counter advances with each call, so the order of the calls is the order on the page.
    // The fourth box has row 3 and sits at 120 + 390 * 3 = 1290 twips.
    auto advancedBox = [&](const char *name, const char *caption) {
        return checkBox(advanced, name, caption, twipsRect(240, 120 + 390 * row++, 5800, 300));
    };
    chkDuplicateMaterials =
        advancedBox("chkDuplicateMaterials", "Check for duplicate materials on load");
    chkMEXload = advancedBox("chkMEXload", "Disable MEX file loading");
    chkSwitchClrs = advancedBox("chkSwitchClrs", "Switch material colours when loading Vexel PEO");
    chkSHIPfilePEO = advancedBox("chkSHIPfilePEO", "Save as SHIP-file PEO (not GM:S !)");
    chkVNs = advancedBox("chkVNs", "Save PEO with vertex normals (for smoothing)");
    chkBTBpolys = advancedBox("chkBTBpolys", "Do not remove BTB poly's when LODing");
    chkSaveKeyframesXrotInvert =
        advancedBox("chkSaveKeyframesXrotInvert", "Save keyframes with inverted X rotation");
    chkShowVisibleVertNormals =
        advancedBox("chkShowVisibleVertNormals", "Show visible vertex normals");
    chkShowVisibleFaceNorms = advancedBox("chkShowVisibleFaceNorms", "Show visible face normals");

    cmdOK = named(new QPushButton("OK", this), "cmdOK");
    cmdOK->setGeometry(twipsRect(3720, 4800, 1215, 375));
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton("Cancel", this), "cmdCancel");
    cmdCancel->setGeometry(twipsRect(5160, 4800, 1215, 375));

    // The toggled and currentIndexChanged signals also fire when code changes a control, so
    // filling the dialog runs these handlers too, but only where a value really changes.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdViewLog, &QPushButton::clicked, this, [this] { cmdViewLog_Click(); });
    connect(chkCustomDirectory, &QCheckBox::toggled, this, [this] { chkCustomDirectory_Click(); });
    connect(chkDrawTeam, &QCheckBox::toggled, this, [this] { chkDrawTeam_Click(); });
    connect(cmbBackgroundColour, &QComboBox::currentIndexChanged, this,
            [this] { cmbBackgroundColour_Click(); });
    connect(cmbMouseControl, &QComboBox::currentIndexChanged, this,
            [this] { cmbMouseControl_Click(); });
    connect(picTeam0, &Swatch::clicked, this, [this] { picTeam0_Click(); });
    connect(picTeam1, &Swatch::clicked, this, [this] { picTeam1_Click(); });
    connect(picSelectColour, &Swatch::clicked, this, [this] { picSelectColour_Click(); });
}

// Each unstored box writes straight into the shared switches, which other code reads whenever
// it runs; Cancel therefore does not undo them, as they belong to no stored preference.
void frmOptions::bindSwitches()
{
    OptionSwitches &s = services_.switches;
    const std::pair<QCheckBox *, bool *> pairs[] = {
        {chkMEXload, &s.chkMEXload},
        {chkSwitchClrs, &s.chkSwitchClrs},
        {chkSHIPfilePEO, &s.chkSHIPfilePEO},
        {chkVNs, &s.chkVNs},
        {chkBTBpolys, &s.chkBTBpolys},
        {chkSaveKeyframesXrotInvert, &s.chkSaveKeyframesXrotInvert},
        {chkShowVisibleVertNormals, &s.chkShowVisibleVertNormals},
        {chkShowVisibleFaceNorms, &s.chkShowVisibleFaceNorms},
    };
    // The lambda keeps a copy of the flag's address, not of its value, so the services must
    // outlive the dialog.
    for (const auto &[box, flag] : pairs)
        connect(box, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
    showSwitches();
}

// Checking a box here fires its toggled handler, which writes the same value back to the flag it
// came from, so showing the switches changes none of them.
void frmOptions::showSwitches()
{
    const OptionSwitches &s = services_.switches;
    chkMEXload->setChecked(s.chkMEXload);
    chkSwitchClrs->setChecked(s.chkSwitchClrs);
    chkSHIPfilePEO->setChecked(s.chkSHIPfilePEO);
    chkVNs->setChecked(s.chkVNs);
    chkBTBpolys->setChecked(s.chkBTBpolys);
    chkSaveKeyframesXrotInvert->setChecked(s.chkSaveKeyframesXrotInvert);
    chkShowVisibleVertNormals->setChecked(s.chkShowVisibleVertNormals);
    chkShowVisibleFaceNorms->setChecked(s.chkShowVisibleFaceNorms);
}

// Must run once only: a second run would append every list item again.
void frmOptions::Form_Load()
{
    setWindowTitle(QString::fromStdString(services_.prefs.info.appTitle + " options"));
    // Item 0 is the smallest size, so a size is its item index plus kNavLightMin; cmdOK_Click
    // relies on this.
    for (int size = kNavLightMin; size <= kNavLightMax; ++size)
        cmbNavLightSize->addItem(QString::number(size));
    // The item order is part of the stored format. File type and mouse control are stored as the
    // index itself, so SHP is 1, while the background is stored as index plus one, so Black is 1
    // and LgtGrey is 3.
    cmbFileType->addItems({"PEO", "SHP"});
    cmbMouseControl->addItems({"Vexel", "GM"});
    cmbBackgroundColour->addItems({"Black", "Grey", "LgtGrey"});
    // Adding the first item to an empty list selects it and fires its signal. Until this flag is
    // set, the background handler ignores that, so filling the list does not alter the view.
    loaded_ = true;
    ShowCurrentPrefs();
}

void frmOptions::Form_Activate()
{
    // Each showing starts on the General page, whichever was open last.
    SSTab1->setCurrentIndex(0);
    // Other code may have changed a switch since the last showing.
    showSwitches();
    ShowCurrentPrefs();
}

void frmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading then would throw away edits not yet confirmed with OK.
    if (!event->spontaneous())
        Form_Activate();
}

void frmOptions::ShowCurrentPrefs()
{
    // A value with no control item to show it reports the failure; the controls after it
    // keep what they showed.
    Guarded(services_, kModule, "cmdOK_Click", "", [this] { showPrefs(); });
}

void frmOptions::showPrefs()
{
    // Not const, because a light size of 0 is replaced in the preferences below.
    Preferences &p = services_.prefs;
    // 1. The team swatches are usable only while team colours are drawn.
    for (QWidget *w : {static_cast<QWidget *>(picTeam0), static_cast<QWidget *>(picTeam1),
                       static_cast<QWidget *>(Label1)})
        w->setEnabled(p.DrawTeamColours);
    PaintPackedColour(picTeam0, PackedFromRgb(p.PlayerBaseColor));
    PaintPackedColour(picTeam1, PackedFromRgb(p.PlayerStripeColor));
    // 2.
    const int level = ListItemFor(p.LogLevel, 0, int(optLogging.size()), "LogLevel");
    // Stops a negative level before the cast below, which would turn it into a huge array index.
    if (level < 0)
        throw Error("Invalid property value: LogLevel " + std::to_string(p.LogLevel));
    optLogging[static_cast<std::size_t>(level)]->setChecked(true);
    // 3.
    chkDrawTeam->setChecked(p.DrawTeamColours);
    chkCreateGunChunkOnClone->setChecked(p.CreateGunChunkOnClone);
    chkAlwaysShowBackup->setChecked(p.AlwaysShowBackup);
    // Called directly because setChecked sends no signal when the box already has that value; the
    // swatches must match it either way.
    chkDrawTeam_Click();
    // 4. A stored empty folder is a single blank; it shows as an empty box.
    chkCustomDirectory->setChecked(p.UseCustomStartDir);
    chkCustomDirectory_Click();
    txtCustomStartDir->setText(p.CustomStartDir == " " ? QString()
                                                       : QString::fromStdString(p.CustomStartDir));
    // 5.
    chkShowMexObjects->setChecked(p.ShowMexObjects);
    // 6.
    if (p.NavLightSize == 0)
        p.NavLightSize = kNavLightMin;
    // A stored 0 has by now become the smallest size in the preferences themselves, not just on
    // screen, so it has an item to select.
    cmbNavLightSize->setCurrentIndex(
        ListItemFor(p.NavLightSize, kNavLightMin, cmbNavLightSize->count(), "NavLightSize"));
    // 7.
    chkObjectSharing->setChecked(p.ObjectSharing);
    // 8.
    cmbFileType->setCurrentIndex(
        ListItemFor(p.DefaultFileType, 0, cmbFileType->count(), "DefaultFileType"));
    cmbMouseControl->setCurrentIndex(
        ListItemFor(p.MouseControl, 0, cmbMouseControl->count(), "MouseControl"));
    // Selecting the item already current sends no signal, so the warning text is brought up to
    // date here.
    cmbMouseControl_Click();
    // 9.
    chkDuplicateMaterials->setChecked(p.DuplicateMaterials != 0);
    // 10. The 3D view shows the stored background whenever the dialog is loaded or shown.
    cmbBackgroundColour->setCurrentIndex(
        ListItemFor(p.RenderBackground, 1, cmbBackgroundColour->count(), "RenderBackground"));
    // Sent even if the selected item did not change, since the view may be showing another
    // background.
    cmbBackgroundColour_Click();
    // 11.
    PaintPackedColour(picSelectColour, PackedFromRgb(p.selectionColour));
}

void frmOptions::chkCustomDirectory_Click()
{
    showEditable(txtCustomStartDir, chkCustomDirectory->isChecked());
}

// Only enables or greys the swatches and their caption; their colours stay, and the preference is
// not written until OK.
void frmOptions::chkDrawTeam_Click()
{
    const bool on = chkDrawTeam->isChecked();
    picTeam0->setEnabled(on);
    picTeam1->setEnabled(on);
    Label1->setEnabled(on);
}

void frmOptions::cmbMouseControl_Click()
{
    // Item 1 is GM, the one choice that shows the warning; any other selection clears the line.
    lblWarning->setText(cmbMouseControl->currentIndex() == 1 ? kMouseWarning : "");
}

void frmOptions::cmbBackgroundColour_Click()
{
    if (!loaded_)
        return; // the lists are being filled
    // The hook takes the stored numbering, which starts at 1: Grey is item 1 and is passed as 2.
    if (setViewBackground)
        setViewBackground(cmbBackgroundColour->currentIndex() + 1);
}

// The swatch's palette is where the dialog holds a chosen colour, so this is how the click
// handlers and OK get it back.
std::uint32_t frmOptions::swatchColour(const QLabel *swatch)
{
    const QColor c = swatch->palette().color(QPalette::Window);
    // Packs red in the lowest byte, then green, then blue. Red 255, green 128, blue 0 gives 255 +
    // 256 * 128 = 33023.
    return std::uint32_t(c.red()) + 256u * std::uint32_t(c.green())
           + 65536u * std::uint32_t(c.blue());
}

// The colour dialog opens with the colour it gave last in this run, not the swatch's own; a
// cancel hands that colour back, so the swatch and its preference take it all the same.
void frmOptions::swatchClick(QLabel *swatch)
{
    // The remembered colour is shared by the swatches: after green is picked for one, the dialog
    // for the next opens with green. With no chooser set, the swatch simply takes the remembered
    // colour.
    if (chooser_) {
        if (const auto chosen = chooser_(lastColour_))
            lastColour_ = *chosen;
    }
    PaintPackedColour(swatch, lastColour_);
}

void frmOptions::picTeam0_Click()
{
    swatchClick(picTeam0);
    // The preference changes in memory at once, but the store and the teamColoursChanged hook wait
    // for OK.
    services_.prefs.PlayerBaseColor = RgbFromPacked(swatchColour(picTeam0));
}

void frmOptions::picTeam1_Click()
{
    swatchClick(picTeam1);
    services_.prefs.PlayerStripeColor = RgbFromPacked(swatchColour(picTeam1));
}

void frmOptions::picSelectColour_Click()
{
    swatchClick(picSelectColour);
    services_.prefs.selectionColour = RgbFromPacked(swatchColour(picSelectColour));
    // Unlike the team colours, a new highlight colour is announced straight away.
    if (selectionColourChanged)
        selectionColourChanged();
}

void frmOptions::cmdViewLog_Click()
{
    // An unset hook gives an empty path, which is then treated as no log.
    const std::string path = shipLogPath ? shipLogPath() : std::string();
    // Before the first load there is no ship log to open; that is no missing editor.
    std::error_code ec;
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // having no log.
    if (path.empty() || !fs::is_regular_file(PathFromText(path), ec)) {
        services_.prompts.MsgBox(kNoShipLogYet, MsgButtons::OK, MsgIcon::None,
                                 services_.prefs.info.appTitle);
        return;
    }
    // An unset opener and one that reports failure lead to the same message.
    if (!openInTextEditor || !openInTextEditor(path))
        services_.prompts.MsgBox("No text editor found!", MsgButtons::OK, MsgIcon::None,
                                 services_.prefs.info.appTitle);
}

void frmOptions::cmdCancel_Click()
{
    // Hiding a modal dialog also ends its exec(). No result is set on this path or after OK, so
    // the caller cannot tell the two apart by the return value.
    hide();
}

void frmOptions::reject()
{
    // Escape and the window's close button act as Cancel: the window is kept for the run.
    cmdCancel_Click();
}

void frmOptions::cmdOK_Click()
{
    // If a step throws, the preferences assigned before it keep their new values in memory, and
    // the steps after it, saving included, do not happen.
    const bool done = Guarded(services_, kModule, "cmdOK_Click", "", [this] {
        Preferences &p = services_.prefs;
        p.DrawTeamColours = chkDrawTeam->isChecked();
        // With no button checked, the log level keeps its old value.
        for (int i = 0; i < int(optLogging.size()); ++i)
            if (optLogging[i]->isChecked())
                p.LogLevel = i;
        p.CreateGunChunkOnClone = chkCreateGunChunkOnClone->isChecked();
        p.AlwaysShowBackup = chkAlwaysShowBackup->isChecked();
        p.UseCustomStartDir = chkCustomDirectory->isChecked();
        p.CustomStartDir = txtCustomStartDir->text().toStdString();
        // The box is disabled, so this writes back what showPrefs put there.
        p.ShowMexObjects = chkShowMexObjects->isChecked();
        // Reverses the offset of the list: item 0 stands for kNavLightMin.
        p.NavLightSize = static_cast<std::int16_t>(cmbNavLightSize->currentIndex() + kNavLightMin);
        p.selectionColour = RgbFromPacked(swatchColour(picSelectColour));
        p.ObjectSharing = chkObjectSharing->isChecked();
        p.DefaultFileType = static_cast<std::int16_t>(cmbFileType->currentIndex());
        p.MouseControl = static_cast<std::int16_t>(cmbMouseControl->currentIndex());
        // Stored as a number: any nonzero value shows as checked and comes back as 1, so a stored
        // 3 becomes 1.
        p.DuplicateMaterials = chkDuplicateMaterials->isChecked() ? 1 : 0;
        p.RenderBackground = static_cast<std::int16_t>(cmbBackgroundColour->currentIndex() + 1);
        p.PlayerBaseColor = RgbFromPacked(swatchColour(picTeam0));
        p.PlayerStripeColor = RgbFromPacked(swatchColour(picTeam1));
        // Runs before the save, so an open texture viewer gets the new colours even if writing the
        // preferences fails. The main window's hook copies the swatches' palettes, which already
        // hold the chosen colours.
        if (teamColoursChanged)
            teamColoursChanged();
        // Without a store the new values last only as long as the preferences object.
        if (store_)
            SaveAllPrefs(p, *store_);
        // The normals boxes set their flags when clicked, but the display itself is asked for
        // here, on OK, and only if the switches call for it.
        if (WantsNormalsDisplay(services_.switches) && showVisibleNormals)
            showVisibleNormals();
    });
    // A failure leaves the dialog open.
    if (done)
        hide();
}

} // namespace hf
