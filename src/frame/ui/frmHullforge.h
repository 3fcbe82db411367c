#pragma once

#include "base/Services.h"
#include "frame/LifTexturePort.h"
#include "frame/LoadPipeline.h"
#include "frame/LoadPorts.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

class CatchUpFlush;
class frmImport;
class frmLoad;
class frmOptions;
class frmRepair;
class PeoImportView;
class RMCanvas;
class ObjectsPage;
class MaterialsPage;
class ObjectToolsPage;
class TexturesPage;
class AnimationsPage;
class KeyframesPage;
class MexTreePage;
class MarkerPages;
class MeshToolsPanel;
class PortMeshRebuild;
class MeshToolsDeletion;
class PrefsStore;
class SaveCommands;

// What the start procedure hands the main window besides the services and ports.
struct FrameEnvironment {
    // Where "hullforge.log" lives and where the open dialog starts by default.
    fs::path programFolder;
    // The whole text after the program name (program text, CP1252), loaded at start-up.
    std::string commandLine;
    // Reads the preferences and writes the program-log header; run by Form_Load before the
    // caption is set.
    std::function<void()> checkForHullforgePrefs;
    // Ends the process once the window is unloaded; by default the event loop quits.
    std::function<void()> endProcess;
    // Where the save type is stored when it changes; without one it changes for this run only.
    PrefsStore *prefsStore = nullptr;
};

// The main window: its frame (tabs, menus, status bar, layout, start-up and shutdown), the
// pages it hosts (see ship/PageHost.h) and the load pipeline it runs. Controls carry their
// member names as object names; a family of controls sharing one handler is named member + "_"
// + index ("mexLabel_0").
class frmHullforge : public QMainWindow, public FrameView, public PageHost {
    Q_OBJECT
public:
    // The program's version as the shutdown question names it.
    static constexpr int kMajorVersion = 2;
    static constexpr int kMinorVersion = 0;

    frmHullforge(Ship &ship, Services &services, LoadPorts ports, FrameEnvironment environment,
                 QWidget *parent = nullptr);
    ~frmHullforge() override;

    // Start-up: brings the window into its initial state, shows it and loads the file named on
    // the command line.
    void Form_Load();
    void Form_Resize();
    void Form_QueryUnload(bool &cancel, int unloadMode);
    void Form_Unload(bool &cancel);
    void mnuFileExit_Click();

    void mnuFileOpen_Click();
    void LoadThisFile(const std::string &fileName);
    void StartProcess();
    void PEOand3Dmain(bool skipImport);
    void RecursivelyCreate3Dobjects(int objIndex, bool first);
    void Cleanup(bool keepModel);

    // Appends a line to the log box, logs it at level 1 and lets the window repaint. While the
    // window is busy the line waits for the next catch-up with the others logged since.
    void LogLine(const std::string &text);
    // Brings the log box, the status labels and the progress bars up to what they were last
    // told. It runs on every catch-up with events and when an operation ends; outside
    // operations they are told at once. While an operation runs, the log box shows its latest
    // lines at its end and the ones before them wait for the operation's end.
    void flushShown();
    // The same with every line in the log box: before a modal window shows.
    void flushAllShown();

    // The pages on the tabs of SSTab1.
    ObjectsPage &objectsPage() { return *objects_; }       // "Objects"
    MaterialsPage &materialsPage() { return *materials_; } // "Materials"
    ObjectToolsPage &objectTools() { return *tools_; }    // "Tools" (rotation and scaling)
    TexturesPage &texturesPage() { return *textures_; }    // "Textures"
    MexTreePage &markerTreePage() { return *markerTree_; } // "Ship Info" > "Elements"
    MarkerPages &markerPages() { return *markerPages_; }   // "Ship Info": the marker commands
    MeshToolsPanel &meshTools() { return *meshTools_; }    // " Mesh Tools "
    AnimationsPage &animationsPage() { return *animations_; } // "Animations"
    KeyframesPage &keyframesPage() { return *keyframes_; }    // "Objects" > "Keyframes"

    // File > "&Save" and "S&ave As...", and the save type.
    void mnuSaveAll_Click();
    void mnuSavePeo_Click();
    void mnuSaveMex_Click();
    void mnuSaveMad_Click();
    void mnuFileSaveSHP_Click();
    void mnuFileSaveAs_Click();
    void mnuSaveTypeGM_Click();
    void mnuSaveTypeGMS_Click();

    // The LOD file list ("Multi-File options (LOD)") and its two popup menus.
    void cmdAddToLod_Click();
    void cmdMultiFile_Click();
    void lstLodFiles_MouseDown(int button, int shift, int x, int y);
    void mnuLodFileSwitch_Click();
    void mnuLodListDelete_Click();
    void mnuLodCommandsMatrix_Click();
    // File > "&Backup" and "&Reload".
    void mnuBUC_Click();
    void mnuRevBU_Click();
    void mnuReload_Click();
    // Copies the file's backup over the file when the backup exists; true when it did.
    bool RestoreBackup(const std::string &file);
    // Help > "&About": shows a fresh about box modally.
    void mnuHelpAbout_Click();
    // File > "&Import" > "Grenmarch &PEO file" and Tools > "&Repair PEO file": the object
    // import and the repair window, each made on first use and shown modally.
    void mnuImportFromPEO_Click();
    void mnuToolsRepair_Click();
    frmImport &importWindow();
    frmRepair &repairWindow();

    // For the integrator and the other subsystems.
    Services &services() { return frameServices_; }
    Ship &ship() { return ship_; }
    LoadPipeline &pipeline() { return *pipeline_; }
    std::string currentFilePath() const { return CurrentFile(); }
    QPlainTextEdit *logBox() const { return Text1; }
    frmLoad &loadSummary();
    // Runs on each tick of Timer1 (the animation playback and the preview redraw).
    std::function<void()> Timer1_Timer;
    // The object-size combo's click handler (the scale tools).
    std::function<void()> cmbObjectSize_Click;

    // FrameView
    std::string CurrentFile() const override;
    void SetCurrentFile(const std::string &path) override;
    void AddLodFile(const std::string &entry) override;
    // A row of the LOD file list and the folder it belongs to: the folder of the list that
    // named it, or of the file chosen by hand. Only files in that folder are patched, and a
    // switch to the row logs beside it only there.
    void addLodRow(const std::string &entry, const std::string &homeFolder);
    // Files named without a folder (a texture's LiF file, the HOD export's inputs) are looked
    // for in the current directory: opening a ship from the command line or the LOD file list
    // makes its folder current, as an accepted file dialog does. A missing file changes nothing.
    static void makeShipFolderCurrent(const std::string &file);
    void ShowNoShip() override;
    // The commands and tabs that need a loaded ship, disabled as before the first load.
    void disableShipCommands();
    static constexpr int kLodHomeRole = Qt::UserRole + 1;
    void ClearLodFiles() override;
    std::string LodPath() const override;
    void SetLodPath(const std::string &folder) override;
    void SetCommandEnabled(FrameCommand command, bool enabled) override;
    void SetKeyCaption(const std::string &text) override;
    void SetSelectionCaption(const std::string &text) override;
    void SetMexKeyCaption(const std::string &text) override;
    void SetObjectNameCaptions(const std::string &text) override;
    void SelectTab(TabSet set, int index) override;
    bool MainTabEnabled(int index) const override;
    void EnableAllMainTabs() override;
    void ShowProgressBars(bool shown) override;
    void ClearLogBox() override;
    void ClearTextureList() override;
    void ClearAnimationLists() override;
    void SetTimerEnabled(bool enabled) override;
    void SetMaterialCounts(int publicCount, int localCount) override;
    void ResetObjectSize() override;
    void SetDialogFileName(const std::string &name) override;
    std::string DialogFileName() const override;
    void Yield() override;
    void Refresh() override;

    // PageHost (CurrentFile, DialogFileName, SetSelectionCaption and Yield as above)
    PreviewPort &preview() override;
    MarkerPort &markers() override;
    AnimationPort &animation() override;
    bool TexturedRendering() const override;
    std::string ProgramFolder() const override;
    void SetBackupMenusFor(Services &services, const std::string &file) override;

    // Tab sets and the preview area (SSTab2, the "Objects" tab's own, is the objects page's).
    QTabWidget *SSTab1;
    QTabWidget *SSTab3;
    RMCanvas *RMCanvas1; // the 3D preview
    QLabel *Dx_Label1;
    // "General"
    QPlainTextEdit *Text1;
    QProgressBar *prgLoadTextures;
    QProgressBar *prgStatus2;
    QLabel *lblStatus;
    QLabel *lblStatus2;
    // "Tools"
    QComboBox *cmbObjectSize;
    QCheckBox *chkScalePEO;
    QCheckBox *chkScaleMEX;
    QCheckBox *chkScaleMAD;
    QComboBox *cmbRotateAmount;
    std::array<QRadioButton *, 3> rotateOption;
    std::array<QRadioButton *, 6> view3d;
    QGroupBox *fraMultiFile;
    QListWidget *lstLodFiles;
    QLabel *lblLodPath;
    QPushButton *cmdAddToLod;
    QPushButton *cmdMultiFile;
    QMenu *mnuLodList;
    QAction *mnuLodListDelete;
    QAction *mnuLodFileSwitch;
    QMenu *mnuLodCommands;
    QAction *mnuLodCommandsMatrix;
    // "Materials" (the materials page's controls)
    QListWidget *lstMaterial;
    QLineEdit *txtPublic;
    QLineEdit *txtLocal;
    // The texture road's end in this window: rows of the textures page's list and thumbnails.
    TextureSinks textureSinks();
    // Tools > "&Options...": the options dialog, made on first use and kept for the run.
    void mnuToolsOptions_Click();
    frmOptions &options();
    // Run when the options dialog gave the selection colour a new value (the preview binds it
    // to recolour the selected object's mesh).
    std::function<void()> selectionColourChanged;
    // Run by the options dialog's OK when a normals switch is on (the preview binds it).
    std::function<void()> showVisibleNormals;
    // "Ship Info"
    QTreeWidget *treeMex;
    QGroupBox *Frame3;
    std::array<QLabel *, 9> mexLabel;
    QLineEdit *txtMexName;
    std::array<QLineEdit *, 2> txtAngle;
    std::array<QLineEdit *, 3> txtMexPos;
    std::array<QLineEdit *, 3> txtMexOrt;
    QLineEdit *txtChunkId;
    QLabel *lblChunkID;
    QLabel *lblMexKey;
    QComboBox *cmbShpGunType;
    QTimer *Timer1;
    QStatusBar *StatusBar1;
    std::array<QLabel *, 4> statusPanel;

    // Menus
    QAction *mnuFileOpen;
    QAction *mnuImportFromObj;
    QAction *mnuImportFromPEO;
    QAction *mnuImportFromSMD;
    QAction *mnuFileSave; // the "&Save" submenu
    QAction *mnuSaveAll;
    QAction *mnuSavePeo;
    QAction *mnuSaveMex;
    QAction *mnuSaveMad;
    QAction *mnuFileSaveSHP;
    QAction *mnuSaveTypeGM;
    QAction *mnuSaveTypeGMS;
    QAction *mnuFileSaveAs;
    QAction *mnuBUC;
    QAction *mnuRevBU;
    QAction *mnuReload;
    QAction *mnuFileExit;
    QAction *mnuRenderFlat;
    QAction *mnuRenderWireframe;
    QAction *mnuRenderReset;
    QAction *mnuToolsOptions;
    QAction *mnuTexscope; // "&Lif Viewer"
    QAction *mnuToolsRepair;
    QAction *mnuOpenHOD;
    std::array<QAction *, 4> mnuMovetoHOD;
    QAction *mnuMoveGtoHOD;
    QAction *mnuHelpAbout;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class WindowLog;
    class WindowProgress;
    class LazySummary;
    class TreePanels;
    class WindowPrompts;
    class WindowErrors;
    LoadPorts withObjectPanels(LoadPorts ports);
    void runSave(const std::function<void(SaveCommands &)> &save);
    void build(LoadPorts ports);

    void buildMenus();
    void buildGeneralTab(QWidget *page);
    void buildToolsTab(QWidget *page);
    void buildLodList();
    void buildShipInfoTab(QWidget *page);
    void setBusy(bool busy);
    void showStatus(const QString &text);
    void showStatus2(const QString &text);
    void showStatusPanel(std::size_t panel, const QString &text);
    void showObjectCount(int count);
    void showProgress(int bar, int value, int maximum);
    // Shows what is pending now, or on the next catch-up while the window is busy.
    void showSoon();
    void flush(bool wholeLog);
    // Puts the pending lines into the log box: all of them, or while busy the latest only.
    void showLogLines(bool wholeLog);
    // Appends lines to the log box and returns the box lines they made.
    int appendLogLines(const QStringList &lines);
    // Drops the log box's oldest lines beyond its latest 10,000.
    void dropOldestLogLines();
    // Takes the box's last lines out, without laying them out.
    void removeLastLogBlocks(int count);
    void hostMeshTools();

    Ship &ship_;
    Services &outerServices_;
    FrameEnvironment environment_;
    std::unique_ptr<WindowLog> windowLog_;
    std::unique_ptr<WindowProgress> windowProgress_;
    std::unique_ptr<LazySummary> summary_;
    std::unique_ptr<WindowPrompts> windowPrompts_;
    std::unique_ptr<WindowErrors> windowErrors_;
    Services frameServices_;
    std::unique_ptr<LoadPipeline> pipeline_;
    frmLoad *frmLoad_ = nullptr;
    frmOptions *frmOptions_ = nullptr;
    frmImport *frmImport_ = nullptr;
    frmRepair *frmRepair_ = nullptr;
    std::shared_ptr<PeoImportView> importView_;
    std::shared_ptr<LifTexturePort> importTextures_;
    std::string dialogFileName_;
    // Panel 1 and the LOD path label show these paths; the program keeps their exact bytes
    // (a name on disk need not be valid UTF-8, which a label's text could not carry back).
    std::string currentFile_;
    std::string lodPath_;
    // Twips the main tab set is wider than designed, so that its row of tabs shows whole; the
    // canvas and the window are moved over and widened by as much.
    int tabRowExtra_ = 0;
    bool unloaded_ = false;

    ObjectsPage *objects_ = nullptr;
    MaterialsPage *materials_ = nullptr;
    ObjectToolsPage *tools_ = nullptr;
    TexturesPage *textures_ = nullptr;
    MexTreePage *markerTree_ = nullptr;
    MarkerPages *markerPages_ = nullptr;
    MeshToolsPanel *meshTools_ = nullptr;
    AnimationsPage *animations_ = nullptr;
    KeyframesPage *keyframes_ = nullptr;
    std::unique_ptr<PortMeshRebuild> meshRebuild_;
    std::unique_ptr<MeshToolsDeletion> meshDeletion_;
    // While a mesh tool runs the window stays busy across the busy spells of its steps.
    bool toolRunning_ = false;
    QString statusText_; // lblStatus's whole text
    bool busy_ = false;
    // What the log box, the labels and the bars are to show once flushShown runs.
    QStringList pendingLines_;
    // While busy: the lines not yet in the box for good, of which the latest shownHeldBlocks_
    // box lines show at its end.
    QStringList heldLines_;
    int shownHeldBlocks_ = 0;
    QString status2Text_; // lblStatus2's text
    bool statusPending_ = false;
    std::array<std::optional<QString>, 4> pendingPanels_;
    std::optional<int> pendingObjectCount_;
    struct BarState {
        int value;
        int maximum;
    };
    std::array<std::optional<BarState>, 2> pendingBars_;
    bool flushQueued_ = false;
    std::unique_ptr<CatchUpFlush> catchUpFlush_;
};

} // namespace hf
