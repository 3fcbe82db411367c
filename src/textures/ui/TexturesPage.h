#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "ship/PageHost.h"
#include "ship/Ship.h"
#include "textures/TextureList.h"

#include <QWidget>

#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

struct LifRepairViewer;
class ctlThumbs;
class frmTexscope;
class TexturesListAdaptor;

// The main window's "Textures" tab: the texture list, the thumbnail strip, the header boxes of
// the LiF loaded last, and the texture viewer they open. A page of the frame (see
// ship/PageHost.h).
class TexturesPage : public QWidget {
    Q_OBJECT
public:
    TexturesPage(Ship &ship, Services &services, PageHost &host, QWidget *parent = nullptr);
    ~TexturesPage() override;

    // Makes the controls once the page sits in its tab set.
    void build(const QTabWidget &tabs);
    // The page's part of the window's Form_Load and Form_Resize.
    void Form_Load();
    void Form_Resize();

    // The texture road's end on this page: rows of lstTextures and thumbnails.
    TextureSinks textureSinks();
    void ClearTextureList();

    void lstTextures_ItemClick(QTreeWidgetItem *item);
    void lstTextures_DblClick();
    void ctlThumbs_DblClick();
    // A row's name was edited from oldName to its text now.
    void lstTextures_AfterLabelEdit(QTreeWidgetItem *item, const std::string &oldName);
    void cmdSaveCRCs_Click();
    void cmdLifApplyToAll_Click();
    // Shows the popup menu "Fix Lifs" at the mouse.
    void cmdFixLif_Click();
    void mnuSelFixLif_Click();
    void mnuAllFixLif_Click();
    // "&Lif Viewer" of the Tools menu: the viewer with no file, modal.
    void mnuTexscope_Click();
    // The folder that stands for the current directory (the header edits, the rename and the
    // repairs work there); the process's current directory unless a host or a test pins one.
    void setCurrentFolder(const fs::path &folder);
    // Shows what the LiF reader last left in the header boxes and the repair button.
    void showLifHeaderBoxes();
    // The texture viewer, made on first use and kept for the run.
    frmTexscope &texscope();
    // The viewer once it has been made, else null.
    frmTexscope *texscopeIfMade() const { return frmTexscope_; }

    QLabel *lblTextureList; // the list's caption "Textures in file:"
    QTreeWidget *lstTextures;
    QLabel *Label27;
    ctlThumbs *ctlThumbs1; // object name "ctlThumbs"
    // The header fields of the LiF loaded last, and the repair button.
    QGroupBox *fraAdvancedLifOptions;
    QLineEdit *txtLifFlags;
    QLineEdit *txtPalCRC;
    QLineEdit *txtImgCRC;
    QPushButton *cmdSaveCRCs;
    QPushButton *cmdLifApplyToAll;
    QPushButton *cmdFixLif;
    // The popup of cmdFixLif, not on the menu bar.
    QMenu *mnuFixLif;
    QAction *mnuSelFixLif;
    QAction *mnuAllFixLif;

private:
    void connectTextureTab();
    // Sizes the texture hint to its caption in the font it is drawn with.
    void fitHint();
    // The hint under the list and the strip under the hint, both fitted to the page.
    void placeHintAndThumbs();
    // At (left, top) in pixels on the page.
    void buildLifHeaderBoxes(QWidget *page, int left, int top);
    fs::path modelFolder() const;
    fs::path currentFolder() const;
    LifRepairViewer repairViewer();
    // The repaired texture's row shows its new flags; the header boxes the file's header.
    void showRepair(const std::string &name, std::int32_t flags);
    void openInTexscope(const fs::path &lif, QWidget *owner);

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    const QTabWidget *tabs_ = nullptr; // the tab set the page sits in
    int thumbsBottom_ = 0;             // where the strip ends, in pixels on the page
    std::unique_ptr<TexturesListAdaptor> texturesList_;
    frmTexscope *frmTexscope_ = nullptr;
    fs::path currentFolder_;
};

} // namespace hf
