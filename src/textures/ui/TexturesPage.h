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
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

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
    // The page's part of the window's Form_Load and Form_Resize (the top in twips).
    void Form_Load();
    void Form_Resize(int Label27Top);

    // The texture road's end on this page: rows of lstTextures and thumbnails.
    TextureSinks textureSinks();
    void ClearTextureList();

    void lstTextures_ItemClick(QTreeWidgetItem *item);
    void lstTextures_DblClick();
    void ctlThumbs_DblClick();
    // Shows what the LiF reader last left in the header boxes and the repair button.
    void showLifHeaderBoxes();
    // The texture viewer, made on first use and kept for the run.
    frmTexscope &texscope();
    // The viewer once it has been made, else null.
    frmTexscope *texscopeIfMade() const { return frmTexscope_; }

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

private:
    void connectTextureTab();
    // At (left, top) in pixels on the page.
    void buildLifHeaderBoxes(QWidget *page, int left, int top);
    fs::path modelFolder() const;
    void openInTexscope(const fs::path &lif, QWidget *owner);

    Ship &ship_;
    Services &services_;
    PageHost &host_;
    const QTabWidget *tabs_ = nullptr; // the tab set the page sits in
    std::unique_ptr<TexturesListAdaptor> texturesList_;
    frmTexscope *frmTexscope_ = nullptr;
};

} // namespace hf
