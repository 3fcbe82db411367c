#pragma once

#include "platform/ui/Swatch.h"

#include "base/Paths.h"
#include "textures/TextureList.h"

#include <QDialog>
#include <QLabel>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QStatusBar;

namespace hf {

class FittedLabel;
struct LifRepairViewer;
struct Services;
struct Ship;
struct TexscopeState;

// The texture viewer "Texscope v1.3": one LiF texture at a time in its seven layer views, the
// two team colours, a zoom to 256 x 256, export as a bitmap and stepping through the main
// window's texture list. Its state and drawing surface live in the ship's LiF controls, so
// textures are drawn there whether the window is shown or not; the window shows that state.
class frmTexscope : public QDialog {
    Q_OBJECT
public:
    frmTexscope(Ship &ship, Services &services, QWidget *parent = nullptr);

    // The main window's texture list and the two places the folder of its textures comes
    // from: the MEX path of an SHP-loaded ship and the file last chosen in the main window.
    void setTextureList(TextureListView *list) { list_ = list; }
    void setFolderSources(std::function<std::string()> mexFile,
                          std::function<std::string()> lastChosenFile);
    // The colour dialog: the colour it starts from in, the chosen colour (red + 256 green +
    // 65536 blue) out, nothing when cancelled. QColorDialog by default.
    using ColourChooser = std::function<std::optional<std::uint32_t>(std::uint32_t)>;
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }

    // The folder that stands for the current directory (relative names, the bitmap export);
    // the process's current directory unless a host or a test pins one.
    void setCurrentFolder(const fs::path &folder) { currentFolder_ = folder; }

    // Panel 1: the path to show; the main window writes it before showing the viewer.
    void setShownPath(const std::string &path);
    std::string panelText(int n) const;

    // Where a repair from the viewer shows its outcome: the texture list's row of that name
    // takes the flags, the main window's header boxes the file's header.
    using RepairDone = std::function<void(const std::string &name, std::int32_t flags)>;
    void setRepairDone(RepairDone done) { repairDone_ = std::move(done); }
    // The window as the repair drives it: shown without blocking while it draws the damaged
    // file, closed again when it was idle before.
    LifRepairViewer repairHooks();

    void ShowLif(const std::string &path);
    void UpdateNavButtons();
    // Shows the viewer's state in its controls (after the core drew on it).
    void Refresh();

    // Command handlers, public so the host and tests can raise them.
    void cmdPrev_Click() { step(-1); }
    void cmdNext_Click() { step(+1); }
    void cmdZoom_Click();
    void cmdClose_Click();
    void mnuFileOpen_Click();
    void mnuFileExportBMP_Click();
    void mnuFixLif_Click();
    void mnuView_Click(int code);
    void picTeam0_Click() { swatchClick(false); }
    void picTeam1_Click() { swatchClick(true); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void InitViewer();
    void step(int d);
    void swatchClick(bool stripe);
    void drawLayer();
    void showImage();
    void showNothing(const std::string &reason);
    TexscopeState &state();
    const TexscopeState &state() const;
    fs::path currentFolder() const;

    Ship &ship_;
    Services &services_;
    TextureListView *list_ = nullptr;
    std::function<std::string()> mexFile_;
    std::function<std::string()> lastChosenFile_;
    ColourChooser chooser_;
    std::uint32_t lastColour_ = 0;
    bool needsLoad_ = false;
    bool lastLoadOk_ = false; // what the load of the file shown last gave
    RepairDone repairDone_;
    fs::path currentFolder_;

    QLabel *picLif1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdNext = nullptr;
    Swatch *picTeam0 = nullptr;
    Swatch *picTeam1 = nullptr;
    QPushButton *cmdZoom = nullptr;
    QPushButton *cmdClose = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *panels_[4] = {};
    FittedLabel *pathPanel_ = nullptr; // panels_[0]
    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFixLif = nullptr;
    QMenu *mnuFileExport = nullptr;
    QAction *mnuFileExportBMP = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuViewItems_[7] = {};
};

} // namespace hf
