// The main window's "Textures" tab: the texture list, the thumbnail strip and the texture
// viewer they open.

#include "frame/ui/frmHullforge.h"

#include "frame/Paths.h"
#include "textures/LifFile.h"
#include "frame/ui/TexturesListAdaptor.h"
#include "textures/ui/ctlThumbs.h"
#include "textures/ui/frmTexscope.h"

#include <QTreeWidget>

namespace hf {

namespace {
QString toQt(const std::string &text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}
} // namespace

void frmHullforge::connectTextureTab()
{
    texturesList_ = std::make_unique<TexturesListAdaptor>(*lstTextures);
    ctlThumbs1->setThumbSelection(&ship_.thumbSelection);
    connect(lstTextures, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lstTextures_ItemClick(item); });
    connect(lstTextures, &QTreeWidget::itemDoubleClicked, this,
            [this] { lstTextures_DblClick(); });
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
    };
    sinks.addThumbnail = [this](const std::string &name, const fs::path &lifPath,
                                const LoadedTexture *loaded) {
        std::string fileName = lifPath.empty() ? name + ".LiF" : TextFromPath(lifPath);
        if (loaded && loaded->image)
            ctlThumbs1->AddPicture(fileName, *loaded->image, true);
        else
            ctlThumbs1->Add(fileName, true);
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
    const std::string name = Utf8ToCp1252(item->text(0).toStdString());
    if (const auto lif = lifInFolder(modelFolder(), name))
        LoadFile(ship_, frameServices_, lif->parent_path(), TextFromPath(lif->filename()), false);
}

void frmHullforge::lstTextures_DblClick()
{
    QTreeWidgetItem *item = lstTextures->currentItem();
    if (!item)
        return;
    const std::string name = Utf8ToCp1252(item->text(0).toStdString());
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
