// The main window's "Textures" tab: the texture list, the thumbnail strip and the texture
// viewer they open.

#include "frame/ui/frmHullforge.h"

#include "base/Paths.h"
#include "frame/ui/TexturesListAdaptor.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"
#include "textures/LifFile.h"
#include "textures/ui/ctlThumbs.h"
#include "textures/ui/frmTexscope.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace hf {

void frmHullforge::buildLifHeaderBoxes(QWidget *page, int left, int top)
{
    fraAdvancedLifOptions = new QGroupBox("Advanced LiF Options - Do not change!!", page);
    fraAdvancedLifOptions->setObjectName("fraAdvancedLifOptions");
    fraAdvancedLifOptions->setGeometry(left, top, twips(4320), twips(1340));
    const auto box = [this](const char *caption, const char *name, int row) {
        auto *label = new QLabel(caption, fraAdvancedLifOptions);
        label->setGeometry(twipsRect(120, 260 + row * 345, 1100, 285));
        auto *edit = new QLineEdit(fraAdvancedLifOptions);
        edit->setObjectName(name);
        edit->setGeometry(twipsRect(1240, 260 + row * 345, 1300, 285));
        return edit;
    };
    txtLifFlags = box("Flags:", "txtLifFlags", 0);
    txtPalCRC = box("Palette CRC:", "txtPalCRC", 1);
    txtImgCRC = box("ImageCRC:", "txtImgCRC", 2);
    cmdSaveCRCs = new QPushButton("Save changes", fraAdvancedLifOptions);
    cmdSaveCRCs->setObjectName("cmdSaveCRCs");
    cmdSaveCRCs->setGeometry(twipsRect(2700, 260, 1500, 330));
    cmdLifApplyToAll = new QPushButton("Apply to all LIFs", fraAdvancedLifOptions);
    cmdLifApplyToAll->setObjectName("cmdLifApplyToAll");
    cmdLifApplyToAll->setGeometry(twipsRect(2700, 650, 1500, 330));
    cmdFixLif = new QPushButton("&Fix  all  Vexel  ( Quarrow )  LiFs", page);
    cmdFixLif->setObjectName("cmdFixLif");
    cmdFixLif->setGeometry(left, top + twips(1340 + 60), twips(4320), twips(315));
    // Writing header fields and repairing files are not part of this window yet: the commands
    // are shown, and stay disabled until they are.
    cmdSaveCRCs->setEnabled(false);
    cmdLifApplyToAll->setEnabled(false);
    cmdFixLif->setEnabled(false);
}

void frmHullforge::showLifHeaderBoxes()
{
    const LifHeaderBoxes &boxes = ship_.lifControls.headerBoxes;
    txtLifFlags->setText(toQt(boxes.txtLifFlags));
    txtPalCRC->setText(toQt(boxes.txtPalCRC));
    txtImgCRC->setText(toQt(boxes.txtImgCRC));
}

void frmHullforge::connectTextureTab()
{
    texturesList_ = std::make_unique<TexturesListAdaptor>(*lstTextures);
    ctlThumbs1->setThumbSelection(&ship_.thumbSelection);
    connect(lstTextures, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lstTextures_ItemClick(item); });
    connect(lstTextures, &QTreeWidget::itemDoubleClicked, this, [this] { lstTextures_DblClick(); });
    connect(ctlThumbs1, &ctlThumbs::DblClick, this, [this] { ctlThumbs_DblClick(); });
}

TextureSinks frmHullforge::textureSinks()
{
    TextureSinks sinks;
    sinks.addTextureRow = [this](const TextureRow &row) {
        auto *item = new QTreeWidgetItem(lstTextures);
        item->setText(0, toQt(row.name));
        item->setText(1, toQt(row.width));
        item->setText(2, toQt(row.height));
        item->setText(3, toQt(row.flags));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The texture was just read: the header boxes show it.
        showLifHeaderBoxes();
    };
    sinks.addThumbnail = [this](const std::string &name, const fs::path &lifPath,
                                const LoadedTexture *loaded) {
        if (loaded && loaded->image) {
            // Named after the texture as its material names it, whatever the case of the file
            // found, so the caption is the texture's name.
            std::string fileName =
                TextFromPath(lifPath.parent_path() / PathFromText(name + ".LiF"));
            ctlThumbs1->AddPicture(fileName, *loaded->image, true);
        } else if (!lifPath.empty()) {
            std::string fileName = TextFromPath(lifPath);
            ctlThumbs1->Add(fileName, true);
        } else {
            // A name that is no plain file name was never looked up: a blank entry, and
            // nothing is read for it.
            std::string fileName = name + ".LiF";
            ctlThumbs1->AddPicture(fileName, Image32{}, true);
        }
    };
    sinks.setThumbnailCaption = [this](const std::string &caption) {
        ctlThumbs1->setCaption(caption);
    };
    return sinks;
}

fs::path frmHullforge::modelFolder() const
{
    return PathFromText(CurrentFile()).parent_path();
}

frmTexscope &frmHullforge::texscope()
{
    if (!frmTexscope_) {
        frmTexscope_ = new frmTexscope(ship_, frameServices_, this);
        frmTexscope_->setTextureList(texturesList_.get());
        frmTexscope_->setFolderSources([this] { return ship_.frame.modelFiles.mexFile; },
                                       [this] { return DialogFileName(); });
    }
    return *frmTexscope_;
}

void frmHullforge::openInTexscope(const fs::path &lif, QWidget *owner)
{
    frmTexscope &viewer = texscope();
    viewer.setParent(owner, viewer.windowFlags());
    viewer.setShownPath(TextFromPath(lif));
    viewer.exec();
    // The viewer read the file it showed.
    showLifHeaderBoxes();
}

// A texture's LiF file in the model's folder, found whatever the case of its name.
static std::optional<fs::path> lifInFolder(const fs::path &folder, const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    return FindLifFile(folder, name);
}

void frmHullforge::lstTextures_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const std::string name = fromQt(item->text(0));
    if (const auto lif = lifInFolder(modelFolder(), name)) {
        LoadFile(ship_, frameServices_, lif->parent_path(), TextFromPath(lif->filename()), false);
        showLifHeaderBoxes();
    }
}

void frmHullforge::lstTextures_DblClick()
{
    QTreeWidgetItem *item = lstTextures->currentItem();
    if (!item)
        return;
    const std::string name = fromQt(item->text(0));
    if (const auto lif = lifInFolder(modelFolder(), name)) {
        frameServices_.log.LogLine(TextFromPath(*lif));
        openInTexscope(*lif, this);
    }
}

void frmHullforge::ctlThumbs_DblClick()
{
    const std::string name = ship_.thumbSelection.caption;
    const fs::path wanted = modelFolder() / PathFromText(name + ".LiF");
    frameServices_.log.LogLine(TextFromPath(wanted));
    if (const auto lif = lifInFolder(modelFolder(), name))
        openInTexscope(*lif, this);
}

} // namespace hf
