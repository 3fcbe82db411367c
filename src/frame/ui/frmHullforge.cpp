#include "frame/ui/frmHullforge.h"

#include "base/Paths.h"
#include "base/Preferences.h"
#include "animation/ui/AnimationsPage.h"
#include "animation/ui/KeyframesPage.h"
#include "frame/MainLayout.h"
#include "frame/MeshToolsViews.h"
#include "frame/ui/frmLoad.h"
#include "hod/ui/HodExportCommand.h"
#include "hod/ui/HodReportCommand.h"
#include "markers/ui/MarkerPages.h"
#include "markers/ui/MexTreePage.h"
#include "model/ui/MaterialsPage.h"
#include "model/ui/MeshToolsPanel.h"
#include "model/ui/ObjectToolsPage.h"
#include "model/ui/ObjectsPage.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/ProgressBars.h"
#include "platform/ui/QtText.h"
#include "platform/ui/RMCanvas.h"
#include "platform/ui/TabKeys.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"
#include "textures/ui/TexturesPage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <system_error>

namespace hf {

namespace {

// The designed window and the designed places of the controls that the layout does not move,
// in twips. Tops of controls on a tab page are measured from the top of their tab set, tab row
// included, as the layout's table measures them.
constexpr int kDesignWidth = 12000;
constexpr int kDesignHeight = 9000;
constexpr int kTabSetLeft = 60;
constexpr int kTabSetTop = 60;
constexpr int kTabSetWidth = 4500;
constexpr int kCanvasLeft = 4620;
constexpr int kCanvasTop = 60;
constexpr int kInnerTabSetTop = 380;
constexpr int kInnerTabSetWidth = 4380;
// The tabs of SSTab1 that are pages of their own.
constexpr int kToolsTab = 1;
constexpr int kObjectsTab = 2;
constexpr int kMaterialsTab = 3;
constexpr int kTexturesTab = 4;
constexpr int kAnimationsTab = 6;
constexpr int kMeshToolsTab = 7;
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;
// The log box ends this far above the status labels under it, whatever the window's height.
constexpr int kLogGap = 60;

// The log box's height from the top of the status labels under it.
int logHeightAbove(int statusTop)
{
    return statusTop - kLogGap - kPageTop;
}

QString indexedName(const char *base, int index)
{
    return QString("%1_%2").arg(base).arg(index);
}

// A line shown in the log box or a status label is cut to its first 1,024 characters and marked
// with "...": laying out a line of a megabyte (a name from a hostile file) would hold the
// window for minutes. The logs keep the whole line.
constexpr qsizetype kShownLineLength = 1024;
// The log box holds the latest lines only: a damaged ship can log hundreds of thousands, and
// each line the box keeps costs its layout and memory. The ship log keeps every line.
constexpr int kLogBoxLines = 10000;
// The latest lines a catch-up shows at the box's end while an operation runs.
constexpr qsizetype kShownEndLines = 400;

QString shownLine(QString text)
{
    if (text.size() <= kShownLineLength)
        return text;
    qsizetype cut = kShownLineLength;
    if (text[cut - 1].isHighSurrogate())
        --cut; // never half a character
    text.truncate(cut);
    text += QStringLiteral("...");
    return text;
}

QString shownLine(const std::string &text)
{
    return shownLine(toQt(text));
}

// An outcome names its file after its first ": " ("Save incomplete: <path> not written"). When
// the whole does not fit, the head and the file's name with what follows it stay, and the
// folder before the name gives way in its middle (and the head too, where the label is too
// narrow for both); a text without such parts is elided in its middle.
QString ElideOutcome(const QFontMetrics &metrics, const QString &text, int room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    const int dots = 4 * metrics.horizontalAdvance(QChar(0x2026));
    const qsizetype colon = text.indexOf(": ");
    const QString head = colon >= 0 ? text.left(colon + 2) : QString();
    const QString rest = text.mid(head.size());
    const qsizetype separator = std::max(rest.lastIndexOf('/'), rest.lastIndexOf('\\'));
    if (!head.isEmpty() && separator >= 0) {
        const QString tail = rest.mid(separator); // the separator shows the name is a file's
        const int beforeTail = room - metrics.horizontalAdvance(tail);
        const int left = beforeTail - metrics.horizontalAdvance(head);
        if (left > dots)
            return head + metrics.elidedText(rest.left(separator), Qt::ElideMiddle, left) + tail;
        // Too narrow for the head as well: the name still shows whole.
        if (beforeTail > dots)
            return metrics.elidedText(text.left(text.size() - tail.size()), Qt::ElideRight,
                                      beforeTail)
                   + tail;
    }
    const int left = room - metrics.horizontalAdvance(head);
    if (!head.isEmpty() && left > dots)
        return head + metrics.elidedText(rest, Qt::ElideMiddle, left);
    return metrics.elidedText(text, Qt::ElideMiddle, room);
}

} // namespace

// The services' log with the log box in front: LogLine shows the line and lets the window
// repaint before it goes to the ship log.
class frmHullforge::WindowLog : public Log {
public:
    WindowLog(frmHullforge &window, Log &files)
        : window_(window)
        , files_(files)
    {}
    void WriteLog(const std::string &text, int level) override { files_.WriteLog(text, level); }
    void WriteMainLog(const std::string &text) override { files_.WriteMainLog(text); }
    void LogLine(const std::string &text) override { window_.LogLine(text); }
    bool admits(int level) const override { return files_.admits(level); }
    std::uint64_t WriteFailures() const override { return files_.WriteFailures(); }
    Log &files() { return files_; }

private:
    frmHullforge &window_;
    Log &files_;
};

// The status label, the two progress bars and the busy state of long operations.
class frmHullforge::WindowProgress : public Progress {
public:
    explicit WindowProgress(frmHullforge &window)
        : window_(window)
    {}
    void SetBusy(bool busy) override { window_.setBusy(busy); }
    void SetStatus(const std::string &text) override { window_.showStatus(shownLine(text)); }
    void SetProgress(int bar, int value, int maximum) override
    {
        window_.showProgress(bar, value, maximum);
    }
    void SetStatus2(const std::string &text) override { window_.showStatus2(shownLine(text)); }
    void SetStatusPanel(int panel, const std::string &text) override
    {
        // Panel 1 holds the current file's path.
        if (panel == 1)
            window_.SetCurrentFile(text);
        else if (panel >= 1 && panel <= static_cast<int>(std::size(window_.statusPanel)))
            window_.showStatusPanel(static_cast<std::size_t>(panel - 1), shownLine(text));
    }
    void SetObjectCount(int count) override { window_.showObjectCount(count); }

private:
    frmHullforge &window_;
};

// The questions and the error window come in front of the window: it shows its latest state
// first, so that nothing stale waits behind them.
class frmHullforge::WindowPrompts : public Prompts {
public:
    WindowPrompts(frmHullforge &window, Prompts &prompts)
        : window_(window)
        , prompts_(prompts)
    {}
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon icon,
                     const std::string &title) override
    {
        window_.flushAllShown();
        return prompts_.MsgBox(text, buttons, icon, title);
    }
    std::string InputBox(const std::string &prompt, const std::string &title,
                         const std::string &defaultText) override
    {
        window_.flushAllShown();
        return prompts_.InputBox(prompt, title, defaultText);
    }
    std::optional<std::string> OpenFileName(const FileChoice &choice) override
    {
        window_.flushAllShown();
        return prompts_.OpenFileName(choice);
    }
    std::optional<std::string> SaveFileName(const FileChoice &choice) override
    {
        window_.flushAllShown();
        return prompts_.SaveFileName(choice);
    }
    std::optional<std::pair<std::string, int>>
    OpenFileNameAndFilter(const FileChoice &choice) override
    {
        window_.flushAllShown();
        return prompts_.OpenFileNameAndFilter(choice);
    }

private:
    frmHullforge &window_;
    Prompts &prompts_;
};

class frmHullforge::WindowErrors : public ErrorReporter {
public:
    WindowErrors(frmHullforge &window, ErrorReporter &errors)
        : window_(window)
        , errors_(errors)
    {}
    void ReportError(const std::string &description) override
    {
        window_.flushAllShown();
        errors_.ReportError(description);
    }

private:
    frmHullforge &window_;
    ErrorReporter &errors_;
};

// The load-summary window, created hidden by its first use.
class frmHullforge::LazySummary : public LoadSummaryPort {
public:
    explicit LazySummary(frmHullforge &window)
        : window_(window)
    {}
    void AddLoadMessage(const std::string &text) override
    {
        window_.loadSummary().AddLoadMessage(text);
    }
    bool NotesEmpty() const override { return !window_.frmLoad_ || window_.frmLoad_->NotesEmpty(); }
    void ClearNotes() override
    {
        if (window_.frmLoad_)
            window_.frmLoad_->ClearNotes();
    }
    void ShowModal() override
    {
        window_.flushAllShown();
        window_.loadSummary().ShowModal();
    }

private:
    frmHullforge &window_;
};

frmHullforge::frmHullforge(Ship &ship, Services &services, LoadPorts ports,
                           FrameEnvironment environment, QWidget *parent)
    : QMainWindow(parent)
    , ship_(ship)
    , outerServices_(services)
    , environment_(std::move(environment))
    , windowLog_(std::make_unique<WindowLog>(*this, services.log))
    , windowProgress_(std::make_unique<WindowProgress>(*this))
    , summary_(std::make_unique<LazySummary>(*this))
    , windowPrompts_(std::make_unique<WindowPrompts>(*this, services.prompts))
    , windowErrors_(std::make_unique<WindowErrors>(*this, services.errors))
    , frameServices_{*windowLog_,      *windowPrompts_, *windowErrors_,
                     *windowProgress_, services.prefs,  services.switches}
    , catchUpFlush_(std::make_unique<CatchUpFlush>([this] { flushShown(); }))
{
    build(std::move(ports));
}

frmHullforge::~frmHullforge() = default;

void frmHullforge::build(LoadPorts ports)
{
    setObjectName("frmHullforge");
    resize(twips(kDesignWidth), twips(kDesignHeight));

    auto *central = new QWidget(this);
    central->setObjectName("centralWidget");
    setCentralWidget(central);

    SSTab1 = named(new QTabWidget(central), "SSTab1");
    SSTab1->setGeometry(twips(kTabSetLeft), twips(kTabSetTop), twips(kTabSetWidth),
                        twips(kDesignHeight - 1100));
    const char *captions[] = {"General",  "Tools",     "Objects",    "Materials",
                              "Textures", "Ship Info", "Animations", " Mesh Tools "};
    keyframes_ = new KeyframesPage(ship_, frameServices_, *this);
    for (const char *caption : captions) {
        QWidget *page = nullptr;
        if (SSTab1->count() == kToolsTab)
            page = tools_ = new ObjectToolsPage(ship_, frameServices_, *this);
        else if (SSTab1->count() == kAnimationsTab)
            page = animations_ = new AnimationsPage(ship_, frameServices_, *this, *keyframes_);
        else if (SSTab1->count() == kObjectsTab)
            page = objects_ = new ObjectsPage(ship_, frameServices_, *this);
        else if (SSTab1->count() == kMaterialsTab)
            page = materials_ = new MaterialsPage(ship_, frameServices_, *this);
        else if (SSTab1->count() == kTexturesTab)
            page = textures_ = new TexturesPage(ship_, frameServices_, *this);
        else if (SSTab1->count() == kMeshToolsTab) {
            // The panel's frames stand side by side, wider than the tab set: it scrolls.
            meshTools_ = new MeshToolsPanel(ship_, frameServices_);
            const QRect used = meshTools_->childrenRect();
            meshTools_->resize(used.right() + twips(120), used.bottom() + twips(120));
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(meshTools_);
            page = scroll;
        } else
            page = new QWidget;
        page->setObjectName(QString("SSTab1Page%1").arg(SSTab1->count()));
        SSTab1->addTab(page, caption);
    }
    // Our fonts are wider than the designed tab set: it grows until its whole row of tabs
    // shows (a scrolling row hid half of them), and the canvas and the window grow by as much.
    const QStyle *style = SSTab1->style();
    const int row = SSTab1->tabBar()->sizeHint().width()
                    + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, SSTab1);
    tabRowExtra_ = std::max(0, pixelsToTwips(row) + 15 - kTabSetWidth);
    setWidth(SSTab1, kTabSetWidth + tabRowExtra_);
    resize(twips(kDesignWidth + tabRowExtra_), twips(kDesignHeight));
    buildGeneralTab(SSTab1->widget(0));
    buildToolsTab(SSTab1->widget(1));
    objects_->build(*SSTab1);
    keyframes_->build(*objects_->SSTab2);
    objects_->hostKeyframesPage(keyframes_, keyframes_->lblObjectName, keyframes_->cmbObjectList);
    materials_->build(*SSTab1);
    lstMaterial = materials_->lstMaterial;
    txtPublic = materials_->txtPublic;
    txtLocal = materials_->txtLocal;
    textures_->build(*SSTab1);
    buildShipInfoTab(SSTab1->widget(5));
    animations_->build(*SSTab1);

    RMCanvas1 = named(new RMCanvas(central), "RMCanvas1");
    RMCanvas1->setGeometry(twips(kCanvasLeft + tabRowExtra_), twips(kCanvasTop),
                           twips(kDesignWidth - 4700), twips(kDesignHeight - 1600));
    Dx_Label1 = named(new QLabel(central), "Dx_Label1");
    Dx_Label1->setGeometry(twips(kCanvasLeft + tabRowExtra_), twips(kDesignHeight - 1200),
                           twips(kDesignWidth - kCanvasLeft - 350), twips(kLineHeight));

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    for (int i = 0; i < 4; ++i) {
        statusPanel[i] = named(new QLabel(StatusBar1), QString("StatusBar1_Panel%1").arg(i + 1));
        StatusBar1->addPermanentWidget(statusPanel[i], i == 0 ? 1 : 0);
    }
    // Panel 2 names the edition; panels 3 and 4 stay empty until a marker ("MEX") or
    // animation ("MAD") file has been read.
    statusPanel[1]->setText("GM");

    Timer1 = named(new QTimer(this), "Timer1");
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (Timer1_Timer)
            Timer1_Timer();
    });

    buildMenus();

    pipeline_ = std::make_unique<LoadPipeline>(ship_, frameServices_, *this, *summary_,
                                               withObjectPanels(std::move(ports)),
                                               environment_.programFolder);
    markers().setMarkerView(markerPages_);
    animation().setAnimationView(animations_);
    hostMeshTools();
    InstallTabKeys(*this, *SSTab1);
}

void frmHullforge::hostMeshTools()
{
    PreviewPort &preview = *pipeline_->ports().preview;
    meshRebuild_ = std::make_unique<PortMeshRebuild>(preview, [] { CatchUpWithEvents(); });
    meshDeletion_ = std::make_unique<MeshToolsDeletion>(preview, &objects_->deletionView());
    meshTools_->setRebuildView(meshRebuild_.get());
    meshTools_->setDeletionView(meshDeletion_.get());
    meshTools_->modelChanged = [this] {
        // The keys are recalculated by now: the moved children's frames follow them.
        meshDeletion_->RehangMoved(ship_, frameServices_);
        objects_->AfterModelChange();
    };
    meshTools_->toolRunning = [this](bool running) {
        toolRunning_ = running;
        setBusy(running);
    };
}

void frmHullforge::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto submenu = [](QMenu *menu, const char *name, const QString &caption) {
        QMenu *sub = menu->addMenu(caption);
        sub->setObjectName(QString(name) + "Menu");
        sub->menuAction()->setObjectName(name);
        return sub;
    };

    QMenu *file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    mnuFileOpen = action(file, "mnuFileOpen", "&Open");
    QMenu *import = submenu(file, "mnuFileImport", "&Import");
    mnuImportFromObj = action(import, "mnuImportFromObj", "Wavefront &OBJ file");
    mnuImportFromPEO = action(import, "mnuImportFromPEO", "Grenmarch &PEO file");
    mnuImportFromSMD = action(import, "mnuImportFromSMD", "Milkshape &SMD file");
    QMenu *save = submenu(file, "mnuFileSave", "&Save");
    mnuFileSave = save->menuAction();
    mnuSaveAll = action(save, "mnuSaveAll", "&All");
    mnuSavePeo = action(save, "mnuSavePeo", "&PEO only");
    mnuSaveMex = action(save, "mnuSaveMex", "&MEX only");
    mnuSaveMad = action(save, "mnuSaveMad", "MA&D only");
    mnuFileSaveSHP = action(save, "mnuFileSaveSHP", "&SHP only");
    save->addSeparator();
    mnuSaveTypeGM = action(save, "mnuSaveTypeGM", "&GM");
    mnuSaveTypeGMS = action(save, "mnuSaveTypeGMS", "GM:&S");
    mnuSaveTypeGM->setCheckable(true);
    mnuSaveTypeGMS->setCheckable(true);
    mnuSaveTypeGM->setChecked(true);
    mnuFileSaveAs = action(file, "mnuFileSaveAs", "S&ave As...");
    QMenu *backup = submenu(file, "mnuBackup", "&Backup");
    mnuBUC = action(backup, "mnuBUC", "&Create");
    mnuRevBU = action(backup, "mnuRevBU", "&Load");
    mnuReload = action(file, "mnuReload", "&Reload");
    file->addSeparator();
    mnuFileExit = action(file, "mnuFileExit", "E&xit");

    QMenu *render = menuBar()->addMenu("&Render");
    render->setObjectName("mnuRender");
    mnuRenderFlat = action(render, "mnuRenderFlat", "&Textured");
    mnuRenderWireframe = action(render, "mnuRenderWireframe", "&Wireframe");
    mnuRenderFlat->setCheckable(true);
    mnuRenderWireframe->setCheckable(true);
    mnuRenderFlat->setChecked(true);
    render->addSeparator();
    mnuRenderReset = action(render, "mnuRenderReset", "&Reset View");

    QMenu *tools = menuBar()->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    mnuToolsOptions = action(tools, "mnuToolsOptions", "&Options...");
    mnuTexscope = action(tools, "mnuTexscope", "&Lif Viewer");
    mnuToolsRepair = action(tools, "mnuToolsRepair", "&Repair PEO file");
    tools->addSeparator();
    mnuOpenHOD = action(tools, "mnuOpenHOD", "Report on &HOD");
    for (int i = 0; i < 4; ++i) {
        mnuMovetoHOD[i] = tools->addAction(QString("move LOD&%1 PEO to HOD").arg(i));
        mnuMovetoHOD[i]->setObjectName(indexedName("mnuMovetoHOD", i));
    }
    mnuMoveGtoHOD = action(tools, "mnuMoveGtoHOD", "move &Goblins to HOD");

    QMenu *help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    mnuHelpAbout = action(help, "mnuHelpAbout", "&About");

    connect(mnuFileOpen, &QAction::triggered, this, [this] { mnuFileOpen_Click(); });
    connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    connect(mnuReload, &QAction::triggered, this, [this] { mnuReload_Click(); });
    connect(mnuBUC, &QAction::triggered, this, [this] { mnuBUC_Click(); });
    connect(mnuRevBU, &QAction::triggered, this, [this] { mnuRevBU_Click(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAbout_Click(); });
    connect(mnuToolsOptions, &QAction::triggered, this, [this] { mnuToolsOptions_Click(); });
    connect(mnuTexscope, &QAction::triggered, this, [this] { textures_->mnuTexscope_Click(); });
    connect(mnuSaveAll, &QAction::triggered, this, [this] { mnuSaveAll_Click(); });
    connect(mnuSavePeo, &QAction::triggered, this, [this] { mnuSavePeo_Click(); });
    connect(mnuSaveMex, &QAction::triggered, this, [this] { mnuSaveMex_Click(); });
    connect(mnuSaveMad, &QAction::triggered, this, [this] { mnuSaveMad_Click(); });
    connect(mnuFileSaveSHP, &QAction::triggered, this, [this] { mnuFileSaveSHP_Click(); });
    connect(mnuFileSaveAs, &QAction::triggered, this, [this] { mnuFileSaveAs_Click(); });
    connect(mnuSaveTypeGM, &QAction::triggered, this, [this] { mnuSaveTypeGM_Click(); });
    connect(mnuSaveTypeGMS, &QAction::triggered, this, [this] { mnuSaveTypeGMS_Click(); });
    connect(mnuImportFromObj, &QAction::triggered, this,
            [this] { pipeline_->mnuImportFromObj_Click(); });

    auto *hodReport = new HodReportCommand(frameServices_, environment_.programFolder, this);
    connect(mnuOpenHOD, &QAction::triggered, hodReport,
            [hodReport] { hodReport->mnuOpenHOD_Click(); });
    auto *hodExport = new HodExportCommand(ship_, frameServices_, mnuMovetoHOD, this);
    for (int i = 0; i < 4; ++i)
        connect(mnuMovetoHOD[i], &QAction::triggered, hodExport,
                [hodExport, i] { hodExport->mnuMovetoHOD_Click(i); });
    connect(mnuMoveGtoHOD, &QAction::triggered, hodExport,
            [hodExport] { hodExport->mnuMoveGtoHOD_Click(); });

    connect(mnuImportFromPEO, &QAction::triggered, this, [this] { mnuImportFromPEO_Click(); });
    connect(mnuToolsRepair, &QAction::triggered, this, [this] { mnuToolsRepair_Click(); });

    connect(mnuImportFromSMD, &QAction::triggered, this,
            [this] { animations_->mnuImportFromSMD_Click(); });
}

void frmHullforge::buildGeneralTab(QWidget *page)
{
    const int h = kDesignHeight;
    Text1 = named(new QPlainTextEdit(page), "Text1");
    Text1->setReadOnly(true);
    // No one can undo in a read-only box: a load's thousands of lines keep no undo history.
    Text1->setUndoRedoEnabled(false);
    // It keeps the latest kLogBoxLines lines (see dropOldestLogLines).
    placeOnPage(Text1, SSTab1, kPageLeft, kPageTop, 4320, logHeightAbove(h - 2350));
    lblStatus = named(new QLabel(page), "lblStatus");
    placeOnPage(lblStatus, SSTab1, kPageLeft, h - 2350, 2100, kLineHeight);
    lblStatus2 = named(new QLabel(page), "lblStatus2");
    placeOnPage(lblStatus2, SSTab1, kPageLeft + 2220, h - 2350, 2100, kLineHeight);
    prgLoadTextures = named(new QProgressBar(page), "prgLoadTextures");
    placeOnPage(prgLoadTextures, SSTab1, kPageLeft, h - 1800, 4320, kLineHeight);
    prgStatus2 = named(new QProgressBar(page), "prgStatus2");
    placeOnPage(prgStatus2, SSTab1, kPageLeft, h - 1500, 4320, kLineHeight);
}

void frmHullforge::buildToolsTab(QWidget *page)
{
    // The rotation and scaling frames are the object tools' page; the view presets and the
    // LOD file list stand below them.
    tools_->build(*SSTab1);
    cmbObjectSize = tools_->cmbObjectSize;
    chkScalePEO = tools_->chkScalePEO;
    chkScaleMEX = tools_->chkScaleMEX;
    chkScaleMAD = tools_->chkScaleMAD;
    cmbRotateAmount = tools_->cmbRotateAmount;
    rotateOption = tools_->rotateOption;
    cmbObjectSize_Click = [this] { tools_->cmbObjectSize_Click(); };

    int top = ObjectToolsPage::kBottom + 100;
    auto *views = named(new QGroupBox("View", page), "fraView");
    placeOnPage(views, SSTab1, kPageLeft, top, 4320, 1000);
    const char *presets[] = {"Front", "Back", "Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 6; ++i) {
        view3d[i] = named(new QRadioButton(presets[i], views), indexedName("view3d", i));
        view3d[i]->setGeometry(twips(120 + (i % 3) * 1400), twips(300 + (i / 3) * 330), twips(1300),
                               twips(kLineHeight));
    }

    top += 1120;
    fraMultiFile = named(new QGroupBox("Multi-File options (LOD)", page), "fraMultiFile");
    placeOnPage(fraMultiFile, SSTab1, kPageLeft, top, 4320, 2600);
    lstLodFiles = named(new QListWidget(fraMultiFile), "lstLodFiles");
    lstLodFiles->setGeometry(twips(120), twips(300), twips(4080), twips(1400));
    auto *lodCaption = named(new QLabel("LOD Path:", fraMultiFile), "lblLodPathCaption");
    lodCaption->setGeometry(twips(120), twips(1780), twips(900), twips(kLineHeight));
    lblLodPath = named(new QLabel(fraMultiFile), "lblLodPath");
    lblLodPath->setGeometry(twips(1060), twips(1780), twips(3140), twips(kLineHeight));
    cmdAddToLod = named(new QPushButton("Add to File List", fraMultiFile), "cmdAddToLod");
    cmdAddToLod->setGeometry(twips(120), twips(2140), twips(1980), twips(360));
    cmdMultiFile = named(new QPushButton("Multi-file menu", fraMultiFile), "cmdMultiFile");
    cmdMultiFile->setGeometry(twips(2220), twips(2140), twips(1980), twips(360));
    buildLodList();
}

void frmHullforge::buildShipInfoTab(QWidget *page)
{
    const int h = kDesignHeight;
    SSTab3 = named(new QTabWidget(page), "SSTab3");
    placeOnPage(SSTab3, SSTab1, kPageLeft, kInnerTabSetTop, kInnerTabSetWidth, h - 1400);
    auto *elements = named(new QWidget, "SSTab3Page0");
    auto *mexData = named(new QWidget, "SSTab3Page1");
    auto *shipFile = named(new QWidget, "SSTab3Page2");
    SSTab3->addTab(elements, "Elements");
    SSTab3->addTab(mexData, "Mex Data");
    SSTab3->addTab(shipFile, "Ship File Data");

    // The marker tree is the marker subsystem's page; its ticks go to the marker port.
    markerTree_ = new MexTreePage(
        ship_.markers.treeMex,
        [this](const std::string &key, bool checked) {
            markers().treeMex_NodeCheck(ship_, frameServices_, key, checked);
        },
        elements);
    treeMex = markerTree_->treeMex;
    placeOnPage(markerTree_, SSTab3, kPageLeft, kPageTop, 4200, h - 3400);
    // The chunk options, the value panel and the gun page are the marker subsystem's too.
    markerPages_ = new MarkerPages(ship_.markers.treeMex, *markerTree_, SSTab3);
    MarkerPages &m = *markerPages_;
    Frame3 = m.Frame3;
    placeOnPage(Frame3, SSTab3, kPageLeft, h - 1500 - 1700, 4200, 1650);
    mexLabel = m.mexLabel;
    txtMexName = m.txtMexName;
    txtMexPos = m.txtMexPos;
    txtMexOrt = m.txtMexOrt;
    txtAngle = m.txtAngle;
    txtChunkId = m.txtChunkId;
    lblChunkID = m.lblChunkID;
    lblMexKey = m.lblMexKey;
    cmbShpGunType = m.cmbShpGunType;
}

frmLoad &frmHullforge::loadSummary()
{
    if (!frmLoad_)
        frmLoad_ = new frmLoad(outerServices_.prefs.info.appTitle, this);
    return *frmLoad_;
}

void frmHullforge::Form_Load()
{
    Guarded(frameServices_, "frmHullforge", "Form_Load", "", [&] {
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->geometry();
            const QRect outer = frameGeometry();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
        const int outerWidth = pixelsToTwips(frameGeometry().width());
        const int outerHeight = pixelsToTwips(frameGeometry().height());
        setHeight(SSTab1, outerHeight - 1100);
        Dx_Label1->move(Dx_Label1->x(), twips(outerHeight - 1200));
        Dx_Label1->setText("");
        RMCanvas1->resize(twips(std::max(outerWidth - 4800 - tabRowExtra_, 0)),
                          twips(std::max(outerHeight - 1600, 0)));

        // The program log covers one run.
        std::error_code ec;
        fs::remove(environment_.programFolder / "hullforge.log", ec);

        if (environment_.checkForHullforgePrefs)
            environment_.checkForHullforgePrefs();
        const Preferences &prefs = frameServices_.prefs;
        setWindowTitle(toQt(prefs.info.appTitle));
        show();

        if (prefs.DefaultFileFormat == 1026) {
            mnuSaveTypeGM->setChecked(true);
            mnuSaveTypeGMS->setChecked(false);
        } else if (prefs.DefaultFileFormat == 1280) {
            mnuSaveTypeGM->setChecked(false);
            mnuSaveTypeGMS->setChecked(true);
        }
        statusPanel[1]->setText(mnuSaveTypeGMS->isChecked() ? "GM:S" : "GM");

        pipeline_->ports().preview->Initialise3Dview(frameServices_);

        disableShipCommands();
        objects_->Form_Load();
        keyframes_->Form_Load();

        textures_->Form_Load();

        ship_.frame.modelExtent = 1.0;

        tools_->Form_Load();

        for (QWidget *w : mexLabel)
            w->hide();
        for (QWidget *w : {static_cast<QWidget *>(txtMexName), static_cast<QWidget *>(txtChunkId),
                           static_cast<QWidget *>(lblChunkID)})
            w->hide();
        for (QWidget *w : txtAngle)
            w->hide();
        for (QWidget *w : txtMexPos)
            w->hide();
        for (QWidget *w : txtMexOrt)
            w->hide();

        view3d[0]->setChecked(true);

        {
            const QSignalBlocker block(cmbShpGunType);
            cmbShpGunType->addItems({"Fixed", "Turreted", "Missiles", "Mines"});
            cmbShpGunType->setCurrentIndex(-1);
        }

        Timer1->setInterval(40);
        Refresh();

        lstLodFiles->clear();
        ship_.frame.selectedObject = -1;
        Dx_Label1->setText("");

        // The whole command line is one path, quotes and all.
        if (!environment_.commandLine.empty()) {
            makeShipFolderCurrent(environment_.commandLine);
            LoadThisFile(environment_.commandLine);
        }
    });
}

void frmHullforge::disableShipCommands()
{
    SetCommandEnabled(FrameCommand::FileSave, false);
    for (QAction *a : {mnuFileSaveAs, mnuBUC, mnuRevBU, mnuReload})
        a->setEnabled(false);
    cmdAddToLod->setEnabled(false);
    cmdMultiFile->setEnabled(false);
    for (int i = 1; i < 4; ++i)
        mnuMovetoHOD[i]->setEnabled(false);

    prgLoadTextures->hide();
    prgStatus2->hide();

    for (int i = 1; i < SSTab1->count(); ++i)
        SSTab1->setTabEnabled(i, false);
    SSTab1->setCurrentIndex(0);
    SSTab3->setCurrentIndex(0);
    SSTab3->setTabEnabled(2, false);
}

void frmHullforge::ShowNoShip()
{
    disableShipCommands();
    mnuFileSaveSHP->setEnabled(false);
    keyframes_->Form_Load();
    Timer1->stop();
    // What the status bar and the object count said belonged to the ship that is gone.
    SetCurrentFile("");
    showStatusPanel(1, mnuSaveTypeGMS->isChecked() ? "GM:S" : "GM");
    for (std::size_t i = 2; i < std::size(statusPanel); ++i)
        showStatusPanel(i, "");
    pendingObjectCount_.reset();
    objects_->lblNoOfObjs->setText("");
    SetLodPath("");
}

void frmHullforge::Form_Resize()
{
    Guarded(frameServices_, "frmHullforge", "Form_Resize", "", [&] {
        const auto layout = ComputeMainLayout(pixelsToTwips(frameGeometry().width()),
                                              pixelsToTwips(frameGeometry().height()),
                                              pixelsToTwips(Dx_Label1->x()));
        if (layout) {
            const MainLayout &l = *layout;
            setHeight(SSTab1, l.SSTab1Height);
            Dx_Label1->move(Dx_Label1->x(), twips(l.Dx_Label1Top));
            setWidth(Dx_Label1, l.Dx_Label1Width);
            Dx_Label1->setText("");
            setWidth(RMCanvas1, l.RMCanvas1Width - tabRowExtra_);
            setHeight(RMCanvas1, l.RMCanvas1Height);
            objects_->Form_Resize(l.SSTab2Height, l.Frame4Top, l.Label11Top, l.treeHierarchyHeight);
            setHeight(SSTab3, l.SSTab3Height);
            setTopOnPage(Frame3, SSTab3, l.Frame3Top);
            setTopOnPage(prgStatus2, SSTab1, l.prgStatus2Top);
            setTopOnPage(prgLoadTextures, SSTab1, l.prgLoadTexturesTop);
            setTopOnPage(lblStatus, SSTab1, l.lblStatusTop);
            setTopOnPage(lblStatus2, SSTab1, l.lblStatus2Top);
            setHeight(Text1, logHeightAbove(l.lblStatusTop));
            setHeight(markerTree_, l.treeMexHeight);
            textures_->Form_Resize();
        }
        update();
    });
}

void frmHullforge::Form_QueryUnload(bool &cancel, int /*unloadMode*/)
{
    try {
        pipeline_->QueryUnloadLogs(kMajorVersion, kMinorVersion);
    } catch (...) {
        // The shutdown could not ask or clean up: end at once, without further questions.
        cancel = true;
        if (environment_.endProcess)
            environment_.endProcess();
        else
            QCoreApplication::exit(1);
    }
}

void frmHullforge::Form_Unload(bool & /*cancel*/)
{
    pipeline_->Cleanup(false);
    unloaded_ = true;
    // Ending the process takes the hidden windows (texture viewer, options) with it.
    if (environment_.endProcess)
        environment_.endProcess();
    else
        QCoreApplication::quit();
}

void frmHullforge::mnuFileExit_Click()
{
    close();
}

void frmHullforge::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of a load would pull the window from under it.
    if (pipeline_->busy() || unloaded_) {
        event->ignore();
        return;
    }
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    if (cancel) {
        event->ignore();
        return;
    }
    Form_Unload(cancel);
    event->accept();
}

void frmHullforge::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmHullforge::mnuFileOpen_Click()
{
    pipeline_->mnuFileOpen_Click();
}

void frmHullforge::LoadThisFile(const std::string &fileName)
{
    pipeline_->LoadThisFile(fileName);
}

void frmHullforge::StartProcess()
{
    pipeline_->StartProcess();
}

void frmHullforge::PEOand3Dmain(bool skipImport)
{
    pipeline_->PEOand3Dmain(skipImport);
}

void frmHullforge::RecursivelyCreate3Dobjects(int objIndex, bool first)
{
    pipeline_->RecursivelyCreate3Dobjects(objIndex, first);
}

void frmHullforge::Cleanup(bool keepModel)
{
    pipeline_->Cleanup(keepModel);
}

void frmHullforge::LogLine(const std::string &text)
{
    pendingLines_.push_back(shownLine(text));
    // Lines the box would drop at once need no layout.
    if (pendingLines_.size() > kLogBoxLines)
        pendingLines_.removeFirst();
    windowLog_->files().WriteLog(text, 1);
    showSoon();
    CatchUpWithEvents();
}

void frmHullforge::showStatus(const QString &text)
{
    statusText_ = text;
    statusPending_ = true;
    showSoon();
}

void frmHullforge::showStatus2(const QString &text)
{
    status2Text_ = text;
    statusPending_ = true;
    showSoon();
}

void frmHullforge::showStatusPanel(std::size_t panel, const QString &text)
{
    pendingPanels_[panel] = text;
    showSoon();
}

void frmHullforge::showObjectCount(int count)
{
    pendingObjectCount_ = count;
    showSoon();
}

void frmHullforge::showProgress(int bar, int value, int maximum)
{
    // A bar's step repaints it at once (Qt's progress bar does so itself): while busy only the
    // last step before a catch-up is shown.
    pendingBars_[bar == 0 ? 0 : 1] = BarState{value, maximum};
    showSoon();
}

void frmHullforge::showSoon()
{
    if (!busy_) {
        flushShown();
        return;
    }
    // Any pass of the event loop shows it, a modal window's as well as the catch-ups'.
    if (!flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { flushShown(); }, Qt::QueuedConnection);
    }
}

void frmHullforge::flushShown()
{
    flush(!busy_);
}

void frmHullforge::flushAllShown()
{
    flush(true);
}

void frmHullforge::flush(bool wholeLog)
{
    flushQueued_ = false;
    showLogLines(wholeLog);
    for (std::size_t i = 0; i < pendingPanels_.size(); ++i)
        if (pendingPanels_[i]) {
            statusPanel[i]->setText(*pendingPanels_[i]);
            pendingPanels_[i].reset();
        }
    if (pendingObjectCount_) {
        objects_->lblNoOfObjs->setText(QString::number(*pendingObjectCount_));
        pendingObjectCount_.reset();
    }
    for (std::size_t i = 0; i < pendingBars_.size(); ++i)
        if (pendingBars_[i]) {
            ShowProgress(i == 0 ? *prgLoadTextures : *prgStatus2, pendingBars_[i]->value,
                         pendingBars_[i]->maximum);
            pendingBars_[i].reset();
        }
    if (statusPending_) {
        statusPending_ = false;
        // While the second status line is empty the first has the width of both. A text too
        // wide for the label is elided there and kept whole in its tool tip; the log box holds
        // only what was logged.
        lblStatus2->setText(status2Text_);
        setWidth(lblStatus, status2Text_.isEmpty() ? 4320 : 2100);
        const QString shown = ElideOutcome(QFontMetrics(lblStatus->font()), statusText_,
                                           lblStatus->contentsRect().width());
        lblStatus->setText(shown);
        lblStatus->setToolTip(shown == statusText_ ? QString() : statusText_);
    }
}

void frmHullforge::showLogLines(bool wholeLog)
{
    if (pendingLines_.isEmpty() && (heldLines_.isEmpty() || !wholeLog))
        return;
    // While busy, the box is out of the user's reach and shows its end: each catch-up shows the
    // latest lines there, more than any screen holds, in place of the ones it showed last, and
    // the lines before them wait until the operation ends or a modal window shows. A long
    // operation then puts about the lines the box keeps into it, not every line it logs.
    heldLines_ += pendingLines_;
    pendingLines_.clear();
    if (heldLines_.size() > kLogBoxLines)
        heldLines_.remove(0, heldLines_.size() - kLogBoxLines);
    removeLastLogBlocks(shownHeldBlocks_);
    if (wholeLog) {
        appendLogLines(heldLines_);
        heldLines_.clear();
        shownHeldBlocks_ = 0;
    } else {
        shownHeldBlocks_ =
            appendLogLines(heldLines_.last(std::min(heldLines_.size(), kShownEndLines)));
    }
    // One scroll for all the lines since the last catch-up.
    Text1->verticalScrollBar()->setValue(Text1->verticalScrollBar()->maximum());
}

int frmHullforge::appendLogLines(const QStringList &lines)
{
    QTextDocument *box = Text1->document();
    // An empty box takes the text into its one empty line.
    const int before = box->isEmpty() ? 0 : box->blockCount();
    Text1->appendPlainText(lines.join(QChar('\n')));
    const int added = box->blockCount() - before;
    dropOldestLogLines();
    return added;
}

void frmHullforge::dropOldestLogLines()
{
    // Not the box's own line limit: it moves a cursor over the lines it drops, laying out and
    // shaping each, and a load's tens of thousands of lines cost more there than in the rest
    // of the window. Positions lay out nothing.
    QTextDocument *box = Text1->document();
    const int drop = box->blockCount() - kLogBoxLines;
    if (drop <= 0)
        return;
    QTextCursor cursor(box);
    cursor.beginEditBlock();
    cursor.setPosition(box->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void frmHullforge::removeLastLogBlocks(int count)
{
    QTextDocument *box = Text1->document();
    count = std::min(count, box->blockCount());
    if (count <= 0)
        return;
    const int keep = box->blockCount() - count;
    QTextCursor cursor(box);
    cursor.beginEditBlock();
    // From the line break before the first of them, or from the start.
    cursor.setPosition(keep > 0 ? box->findBlockByNumber(keep).position() - 1 : 0);
    cursor.setPosition(box->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void frmHullforge::setBusy(bool busy)
{
    if (!busy && toolRunning_)
        return;
    if (busy == busy_)
        return;
    busy_ = busy;
    // The operation's last lines and texts show as it ends.
    if (!busy)
        flushShown();
    // The menus and every tab's commands stay out of reach until the operation ends; the
    // window still repaints.
    menuBar()->setEnabled(!busy);
    SSTab1->setEnabled(!busy);
    // A pick in the preview selects an object, which must wait until the tables are built;
    // and the canvas is drawn once the operation ends, not for each of its progress lines.
    RMCanvas1->setEnabled(!busy);
    RMCanvas1->SetDrawingSuspended(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string frmHullforge::CurrentFile() const
{
    return currentFile_;
}

void frmHullforge::SetCurrentFile(const std::string &path)
{
    currentFile_ = path;
    showStatusPanel(0, shownLine(pathToQt(path)));
}

void frmHullforge::makeShipFolderCurrent(const std::string &file)
{
    std::error_code ec;
    const fs::path path = PathFromText(file);
    if (!fs::is_regular_file(path, ec))
        return;
    fs::current_path(fs::absolute(path, ec).parent_path(), ec);
}

void frmHullforge::AddLodFile(const std::string &entry)
{
    // The ship's own list: its entries belong to the folder of the ship-data file.
    addLodRow(entry, lodPath_);
}

void frmHullforge::addLodRow(const std::string &entry, const std::string &homeFolder)
{
    // The entry is a path: the row shows it and keeps its exact bytes, and the folder that
    // alone may have files written because of it.
    auto *row = new QListWidgetItem(pathToQt(entry), lstLodFiles);
    row->setData(Qt::UserRole, QByteArray::fromStdString(entry));
    row->setData(kLodHomeRole, QByteArray::fromStdString(homeFolder));
}

void frmHullforge::ClearLodFiles()
{
    lstLodFiles->clear();
}

std::string frmHullforge::LodPath() const
{
    return lodPath_;
}

void frmHullforge::SetLodPath(const std::string &folder)
{
    lodPath_ = folder;
    lblLodPath->setText(pathToQt(folder));
}

void frmHullforge::SetCommandEnabled(FrameCommand command, bool enabled)
{
    switch (command) {
    case FrameCommand::FileSave:
        // A submenu's action follows its menu widget: disabled through the action alone, it
        // came back on as soon as the busy menu bar was enabled again (after a failed load,
        // say). The widget itself keeps an explicit state across its parent's changes.
        mnuFileSave->menu()->setEnabled(enabled);
        mnuFileSave->setEnabled(enabled);
        break;
    case FrameCommand::FileSaveAs:
        mnuFileSaveAs->setEnabled(enabled);
        break;
    case FrameCommand::FileSaveSHP:
        mnuFileSaveSHP->setEnabled(enabled);
        break;
    case FrameCommand::BackupCreate:
        mnuBUC->setEnabled(enabled);
        break;
    case FrameCommand::BackupLoad:
        mnuRevBU->setEnabled(enabled);
        break;
    case FrameCommand::Reload:
        mnuReload->setEnabled(enabled);
        break;
    case FrameCommand::AddToLod:
        cmdAddToLod->setEnabled(enabled);
        break;
    case FrameCommand::MultiFile:
        cmdMultiFile->setEnabled(enabled);
        break;
    }
}

void frmHullforge::SetKeyCaption(const std::string &text)
{
    objects_->SetKeyCaption(text);
}

void frmHullforge::SetSelectionCaption(const std::string &text)
{
    Dx_Label1->setText(toQt(text));
}

void frmHullforge::SetMexKeyCaption(const std::string &text)
{
    lblMexKey->setText(toQt(text));
}

void frmHullforge::SetObjectNameCaptions(const std::string &text)
{
    objects_->SetObjectNameCaptions(text);
}

void frmHullforge::SelectTab(TabSet set, int index)
{
    QTabWidget *tabs = set == TabSet::SSTab1   ? SSTab1
                       : set == TabSet::SSTab2 ? objects_->SSTab2
                                               : SSTab3;
    tabs->setCurrentIndex(index);
}

bool frmHullforge::MainTabEnabled(int index) const
{
    return SSTab1->isTabEnabled(index);
}

void frmHullforge::EnableAllMainTabs()
{
    for (int i = 0; i < SSTab1->count(); ++i)
        SSTab1->setTabEnabled(i, true);
}

void frmHullforge::ShowProgressBars(bool shown)
{
    prgLoadTextures->setVisible(shown);
    prgStatus2->setVisible(shown);
}

void frmHullforge::ClearLogBox()
{
    pendingLines_.clear();
    heldLines_.clear();
    shownHeldBlocks_ = 0;
    Text1->clear();
}

void frmHullforge::ClearTextureList()
{
    textures_->ClearTextureList();
}

void frmHullforge::ClearAnimationLists()
{
    animations_->ClearAnimationLists();
}

void frmHullforge::SetTimerEnabled(bool enabled)
{
    if (enabled)
        Timer1->start();
    else
        Timer1->stop();
}

void frmHullforge::SetMaterialCounts(int publicCount, int localCount)
{
    materials_->SetMaterialCounts(publicCount, localCount);
}

void frmHullforge::ResetObjectSize()
{
    for (int index : {1, 0}) {
        {
            const QSignalBlocker block(cmbObjectSize);
            cmbObjectSize->setCurrentIndex(index);
        }
        if (cmbObjectSize_Click)
            cmbObjectSize_Click();
    }
}

void frmHullforge::SetDialogFileName(const std::string &name)
{
    dialogFileName_ = name;
}

std::string frmHullforge::DialogFileName() const
{
    return dialogFileName_;
}

void frmHullforge::Yield()
{
    CatchUpWithEvents();
}

void frmHullforge::Refresh()
{
    // Every control asks for its own repaint when it changes; a repaint of the whole window
    // would draw the 3D canvas too, which a progress step must not cost.
    CatchUpWithEvents();
}

} // namespace hf
