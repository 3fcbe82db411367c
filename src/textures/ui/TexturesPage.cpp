// The main window's "Textures" tab: the texture list, the thumbnail strip and the texture
// viewer they open.

#include "textures/ui/TexturesPage.h"

#include "base/Paths.h"
#include "model/TexturePort.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TabPlacement.h"
#include "platform/ui/Twips.h"
#include "textures/LifFile.h"
#include "textures/LifHeaderEdits.h"
#include "textures/LifRepair.h"
#include "textures/ui/TexturesListAdaptor.h"
#include "textures/ui/ctlThumbs.h"
#include "textures/ui/frmTexscope.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace hf {

namespace {

// The main window's designed height, and the designed places on its pages, in twips.
constexpr int kDesignHeight = 9000;
constexpr int kPageLeft = 60;
constexpr int kPageTop = 380;
constexpr int kLineHeight = 285;

} // namespace

// Only keeps the references. The control pointers have no value until build has run, so build must
// come before the other calls on the page.
TexturesPage::TexturesPage(Ship &ship, Services &services, PageHost &host, QWidget *parent)
    : QWidget(parent)
    , ship_(ship)
    , services_(services)
    , host_(host)
{}

// Defined here because the header only forward-declares TexturesListAdaptor, and the unique_ptr
// needs the whole type to delete it.
TexturesPage::~TexturesPage() = default;

void TexturesPage::build(const QTabWidget &tabs)
{
    // Kept for later, since fitHint reads the tab set's width again at each resize; the tab set
    // must live as long as the page is used.
    tabs_ = &tabs;
    QWidget *page = this;
    // The list under its caption on top, its hint under it, the thumbnail strip filling the
    // rest of the page down to the LiF header boxes and the repair button at the bottom.
    constexpr int kListHeight = 2000;
    // The sum of the header frame's 1340, a gap of 60 and the repair button's 315, as
    // buildLifHeaderBoxes lays them out. Change the two together.
    constexpr int kLifBoxesHeight = 1715;
    lblTextureList = named(new QLabel("Textures in file:", page), "lblTextureList");
    placeOnPage(lblTextureList, tabs_, kPageLeft, kPageTop, 4320, kLineHeight);
    lstTextures = named(new QTreeWidget(page), "lstTextures");
    placeOnPage(lstTextures, tabs_, kPageLeft, kPageTop + kLineHeight, 4320,
                kListHeight - kLineHeight);
    Label27 = named(new QLabel("Double click on a texture in the list above to preview", page),
                    "Label27");
    // A first place only: placeHintAndThumbs below moves and sizes the hint from the list's real
    // geometry.
    placeOnPage(Label27, tabs_, kPageLeft, kPageTop + kListHeight + 40, 4320, kLineHeight);
    ctlThumbs1 = named(new ctlThumbs(page), "ctlThumbs");
    // 9000 - 1100 - 500 - 1715 puts the boxes at 5685 twips, and the strip ends 60 above them at
    // 5625. The tab row's height comes off both, because the page itself starts below that row.
    const int boxesTop = kDesignHeight - 1100 - 500 - kLifBoxesHeight;
    thumbsBottom_ = twips(boxesTop - 60 - tabRowTwips(tabs_));
    // Needs the list, the hint, the strip and thumbsBottom_, so it cannot move further up.
    placeHintAndThumbs();
    buildLifHeaderBoxes(page, twips(kPageLeft), twips(boxesTop - tabRowTwips(tabs_)));
    // Comes last, as it connects the buttons and menu actions that buildLifHeaderBoxes has just
    // made.
    connectTextureTab();
}

void TexturesPage::Form_Load()
{
    lstTextures->setColumnCount(4);
    lstTextures->setHeaderLabels({"Name", "Width", "Height", "Flags"});
    lstTextures->setRootIsDecorated(false);
    // A click on a row already selected starts the edit, which leaves the double click free to
    // open the viewer. The rows also need the editable flag that addTextureRow sets.
    lstTextures->setEditTriggers(QAbstractItemView::SelectedClicked);
    // 1700 and three times 650 make 3650 twips, which fits in the list's 4320.
    lstTextures->header()->resizeSection(0, twips(1700));
    for (int c = 1; c < 4; ++c)
        lstTextures->header()->resizeSection(c, twips(650));
}

void TexturesPage::Form_Resize()
{
    // Only the hint and the strip follow a resize; the list and the header boxes stay where build
    // put them.
    placeHintAndThumbs();
}

void TexturesPage::placeHintAndThumbs()
{
    // The hint stays right under the list, however many lines it takes; the strip starts
    // under the hint, so the hint never covers the strip's caption.
    fitHint();
    const int gap = twips(40);
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to reach the
    // first one below: a list at y 100 and 20 high has bottom 119, and the gap starts at 120.
    Label27->move(lstTextures->x(), lstTextures->geometry().bottom() + 1 + gap);
    const int thumbsTop = Label27->geometry().bottom() + 1 + gap;
    // A tall wrapped hint could push the top past thumbsBottom_; the strip then gets height 0
    // instead of a negative one.
    ctlThumbs1->setGeometry(lstTextures->x(), thumbsTop, lstTextures->width(),
                            std::max(thumbsBottom_ - thumbsTop, 0));
}

void TexturesPage::fitHint()
{
    // The page was drawn for a narrower font than ours: the hint takes as much of the page's
    // width as its caption needs, and wraps onto more lines only when even that is too narrow.
    const QFontMetrics metrics(Label27->font());
    const QString text = Label27->text();
    const int margins = 2 * Label27->margin() + Label27->contentsMargins().left()
                        + Label27->contentsMargins().right();
    const int designed = twips(4320);
    // Never less than the designed width, even in a narrow tab set, because std::clamp below
    // requires its lower bound not to exceed its upper one.
    const int room = std::max(designed, tabs_->width() - 2 * twips(kPageLeft));
    const int needed = metrics.size(0, text).width() + margins;
    const bool wraps = needed > room;
    // With a designed width of 288 pixels and room for 392, a caption needing 350 gets 350 on one
    // line, one needing 200 gets 288, and one needing 500 gets 392 and wraps.
    const int width = std::clamp(needed, designed, room);
    Label27->setWordWrap(wraps);
    const int lineHeight = twips(kLineHeight);
    // When wrapping, the text is measured in the width left inside the margins, and 1 << 16 is
    // simply a height no caption reaches, so the result is the height the lines really take.
    const QRect lines =
        wraps ? metrics.boundingRect(QRect(0, 0, width - margins, 1 << 16), Qt::TextWordWrap, text)
              : QRect(0, 0, needed, metrics.height());
    // A single line keeps at least the designed line height, so a small font does not pull the
    // strip upwards.
    const int height = std::max(lineHeight, lines.height() + 2 * Label27->margin());
    Label27->resize(width, height);
}

void TexturesPage::ClearTextureList()
{
    // This deletes the row items, so a QTreeWidgetItem pointer taken earlier must not be used
    // afterwards.
    lstTextures->clear();
    ctlThumbs1->Clear();
}

void TexturesPage::buildLifHeaderBoxes(QWidget *page, int left, int top)
{
    fraAdvancedLifOptions = new QGroupBox("Advanced LiF Options - Do not change!!", page);
    fraAdvancedLifOptions->setObjectName("fraAdvancedLifOptions");
    fraAdvancedLifOptions->setGeometry(left, top, twips(4320), twips(1340));
    // Makes one caption and edit box per row, 345 twips apart: row 2 starts at 260 + 690 = 950 and
    // ends at 1235, inside the frame's 1340.
    const auto box = [this](const char *caption, const char *name, int row) {
        auto *label = new QLabel(caption, fraAdvancedLifOptions);
        label->setGeometry(twipsRect(120, 260 + row * 345, 1110, 285));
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
    cmdSaveCRCs->setGeometry(twipsRect(2580, 260, 1680, 330));
    cmdLifApplyToAll = new QPushButton("Apply to all LIFs", fraAdvancedLifOptions);
    cmdLifApplyToAll->setObjectName("cmdLifApplyToAll");
    cmdLifApplyToAll->setGeometry(twipsRect(2580, 650, 1680, 330));
    cmdFixLif = new QPushButton("&Fix  all  Vexel  ( Quarrow )  LiFs", page);
    cmdFixLif->setObjectName("cmdFixLif");
    cmdFixLif->setGeometry(left, top + twips(1340 + 60), twips(4320), twips(315));
    // Off until a texture fails its size check (the LiF reader enables it, the repair
    // disables it again).
    cmdFixLif->setEnabled(false);
    mnuFixLif = new QMenu("Fix Lifs", this);
    mnuFixLif->setObjectName("mnuFixLif");
    mnuSelFixLif = mnuFixLif->addAction("Fix Selected Lif");
    mnuSelFixLif->setObjectName("mnuSelFixLif");
    mnuAllFixLif = mnuFixLif->addAction("Fix All Lifs");
    mnuAllFixLif->setObjectName("mnuAllFixLif");
}

void TexturesPage::showLifHeaderBoxes()
{
    // The LiF reader leaves its values in the ship's state and not in the widgets, so callers come
    // here after a read to bring them across. Text typed in the boxes but not saved is replaced.
    const LifHeaderBoxes &boxes = ship_.lifControls.headerBoxes;
    txtLifFlags->setText(toQt(boxes.txtLifFlags));
    txtPalCRC->setText(toQt(boxes.txtPalCRC));
    txtImgCRC->setText(toQt(boxes.txtImgCRC));
    cmdFixLif->setEnabled(boxes.cmdFixLif);
}

void TexturesPage::connectTextureTab()
{
    // The viewer and the repairs are handed this adaptor, so it must exist before texscope() is
    // first called.
    texturesList_ = std::make_unique<TexturesListAdaptor>(*lstTextures);
    ctlThumbs1->setThumbSelection(&ship_.thumbSelection);
    connect(lstTextures, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lstTextures_ItemClick(item); });
    connect(lstTextures, &QTreeWidget::itemDoubleClicked, this, [this] { lstTextures_DblClick(); });
    connect(ctlThumbs1, &ctlThumbs::DblClick, this, [this] { ctlThumbs_DblClick(); });
    // Qt sends this for a change to any column or role, from code as well as from the user. Column
    // 0 alone means a rename; code that writes that column must block the list's signals first.
    connect(lstTextures, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) {
                // The name as it stood before the edit rides along with the row.
                if (column != 0 || !item)
                    return;
                // If the stored name equals the text, nothing was renamed, as when an edit is
                // closed without a change.
                const QString before = item->data(0, Qt::UserRole).toString();
                if (before != item->text(0))
                    lstTextures_AfterLabelEdit(item, fromQt(before));
            });
    connect(cmdSaveCRCs, &QPushButton::clicked, this, [this] { cmdSaveCRCs_Click(); });
    connect(cmdLifApplyToAll, &QPushButton::clicked, this, [this] { cmdLifApplyToAll_Click(); });
    connect(cmdFixLif, &QPushButton::clicked, this, [this] { cmdFixLif_Click(); });
    connect(mnuSelFixLif, &QAction::triggered, this, [this] { mnuSelFixLif_Click(); });
    connect(mnuAllFixLif, &QAction::triggered, this, [this] { mnuAllFixLif_Click(); });
}

TextureSinks TexturesPage::textureSinks()
{
    // The callbacks hold this page and use its controls, so they may run only after build and
    // while the page lives.
    TextureSinks sinks;
    sinks.addTextureRow = [this](const TextureRow &row) {
        auto *item = new QTreeWidgetItem(lstTextures);
        // Unblocked, the first setText would look like a rename from an empty name to the new one
        // and reach RenameTexture.
        const QSignalBlocker quiet(lstTextures);
        item->setText(0, toQt(row.name));
        item->setData(0, Qt::UserRole, toQt(row.name));
        item->setText(1, toQt(row.width));
        item->setText(2, toQt(row.height));
        item->setText(3, toQt(row.flags));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The texture was just read: the header boxes show it.
        showLifHeaderBoxes();
    };
    sinks.addThumbnail = [this](const std::string &name, const fs::path &lifPath,
                                const LoadedTexture *loaded) {
        // The picture in memory is used as it is. For texture "hull" found as HULL.LIF the label
        // becomes hull.LiF in the same folder.
        if (loaded && loaded->image) {
            // Named after the texture as its material names it, whatever the case of the file
            // found, so the caption is the texture's name.
            std::string fileName =
                TextFromPath(lifPath.parent_path() / PathFromGameText(name + ".LiF"));
            ctlThumbs1->AddPicture(fileName, *loaded->image, true);
        } else if (!lifPath.empty()) {
            std::string fileName = TextFromPath(lifPath);
            ctlThumbs1->Add(fileName, true);
        } else {
            // A name that is no plain file name was never looked up: a blank entry, and
            // nothing is read for it.
            std::string fileName = Cp1252ToUtf8(name) + ".LiF";
            ctlThumbs1->AddPicture(fileName, Image32{}, true);
        }
    };
    sinks.setThumbnailCaption = [this](const std::string &caption) {
        ctlThumbs1->setCaption(caption);
    };
    return sinks;
}

fs::path TexturesPage::modelFolder() const
{
    // Worked out anew at each call, so it follows the model now open. Clicks and double clicks
    // look for LiFs here, while edits, renames and repairs use currentFolder().
    return PathFromText(host_.CurrentFile()).parent_path();
}

void TexturesPage::setCurrentFolder(const fs::path &folder)
{
    currentFolder_ = folder;
    // If the viewer is not made yet, texscope() passes the folder on when it makes it.
    if (frmTexscope_)
        frmTexscope_->setCurrentFolder(folder);
}

fs::path TexturesPage::currentFolder() const
{
    if (!currentFolder_.empty())
        return currentFolder_;
    // The error_code form reports failure without throwing, as when the directory has been
    // removed; "." then still names the current directory.
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path(".") : folder;
}

frmTexscope &TexturesPage::texscope()
{
    if (!frmTexscope_) {
        frmTexscope_ = new frmTexscope(ship_, services_, window());
        frmTexscope_->setTextureList(texturesList_.get());
        // Given as callbacks so that the viewer reads the folders as they stand when it asks, not
        // as they were when it was made.
        frmTexscope_->setFolderSources([this] { return ship_.frame.modelFiles.mexFile; },
                                       [this] { return host_.DialogFileName(); });
        if (!currentFolder_.empty())
            frmTexscope_->setCurrentFolder(currentFolder_);
        // Repairs started inside the viewer update this page's row and boxes the same way as those
        // from the page's own menu.
        frmTexscope_->setRepairDone(
            [this](const std::string &name, std::int32_t flags) { showRepair(name, flags); });
    }
    return *frmTexscope_;
}

void TexturesPage::openInTexscope(const fs::path &lif, QWidget *owner)
{
    frmTexscope &viewer = texscope();
    // setParent without flags would clear the window flags and embed the viewer in its owner as a
    // plain child; passing its own flags keeps it a separate window.
    viewer.setParent(owner, viewer.windowFlags());
    viewer.setShownPath(TextFromPath(lif));
    // Blocks until the viewer is closed, so the path must be set before it.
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

void TexturesPage::lstTextures_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const std::string name = fromQt(item->text(0));
    // When no file is found the header boxes are left as they were.
    if (const auto lif = lifInFolder(modelFolder(), name)) {
        LoadFile(ship_, services_, lif->parent_path(), TextFromPath(lif->filename()), false);
        showLifHeaderBoxes();
    }
}

void TexturesPage::lstTextures_DblClick()
{
    QTreeWidgetItem *item = lstTextures->currentItem();
    if (!item)
        return;
    const std::string name = fromQt(item->text(0));
    if (const auto lif = lifInFolder(modelFolder(), name)) {
        services_.log.LogLine(TextFromPath(*lif));
        openInTexscope(*lif, window());
    }
}

void TexturesPage::ctlThumbs_DblClick()
{
    // The strip writes its selection into the ship's state through the pointer connectTextureTab
    // gave it.
    const std::string name = ship_.thumbSelection.caption;
    const fs::path wanted = modelFolder() / PathFromGameText(name + ".LiF");
    // Logged before the search, so the log names the wanted file even when it is not found.
    services_.log.LogLine(TextFromPath(wanted));
    if (const auto lif = lifInFolder(modelFolder(), name))
        openInTexscope(*lif, window());
}

void TexturesPage::lstTextures_AfterLabelEdit(QTreeWidgetItem *item, const std::string &oldName)
{
    const std::string newName = fromQt(item->text(0));
    // The row already shows the new text when this runs. Without the block, each setText on column
    // 0 below would call this handler again.
    const QSignalBlocker quiet(lstTextures);
    const TextureRenameResult result =
        RenameTexture(ship_, services_, currentFolder(), oldName, newName);
    // On refusal only the text goes back; the name stored under UserRole is still the old one.
    if (!result.taken) {
        item->setText(0, toQt(oldName));
        return;
    }
    // The first material entry of the old name, and only that one, takes the new name.
    if (auto *materials = window()->findChild<QListWidget *>("lstMaterial")) {
        for (int i = 0; i < materials->count(); ++i) {
            if (materials->item(i)->text() == toQt(oldName)) {
                materials->item(i)->setText(toQt(newName));
                break;
            }
        }
    }
    // The next edit compares with this. After A to B, an edit to C must report B as its old name,
    // not A.
    item->setData(0, Qt::UserRole, toQt(newName));
    if (result.headerRead)
        item->setText(1, "Yes");
    showLifHeaderBoxes();
}

void TexturesPage::cmdSaveCRCs_Click()
{
    QTreeWidgetItem *item = lstTextures->currentItem();
    // Takes the texts from the widgets, since typed changes are not in the ship's header boxes.
    // With no current row the name passed is empty.
    SaveLifHeaderBoxes(services_, currentFolder(), item ? fromQt(item->text(0)) : std::string(),
                       fromQt(txtLifFlags->text()), fromQt(txtPalCRC->text()),
                       fromQt(txtImgCRC->text()));
}

void TexturesPage::cmdLifApplyToAll_Click()
{
    // Of the three boxes only the palette CRC is passed on; the flags and the image CRC are not
    // applied to the other LiFs.
    ApplyPalCRCToAll(services_, currentFolder(), ship_.model.textures, *texturesList_,
                     fromQt(txtPalCRC->text()));
}

void TexturesPage::cmdFixLif_Click()
{
    // popup returns at once; the choice arrives later through the two actions' triggered signals.
    mnuFixLif->popup(QCursor::pos());
}

LifRepairViewer TexturesPage::repairViewer()
{
    // Makes the viewer if it does not exist yet, so a repair may create it before the user has
    // ever opened it.
    return texscope().repairHooks();
}

void TexturesPage::showRepair(const std::string &name, std::int32_t flags)
{
    for (int i = 0; i < lstTextures->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lstTextures->topLevelItem(i);
        if (fromQt(row->text(0)) == name) {
            // Writing column 3 also sends itemChanged, which the rename handler ignores because of
            // its column check, so no blocker is needed here.
            row->setText(3, QString::number(flags));
            break;
        }
    }
    showLifHeaderBoxes();
}

void TexturesPage::mnuSelFixLif_Click()
{
    FixSelectedLif(
        ship_, services_, currentFolder(), *texturesList_, repairViewer(),
        [this](const std::string &name, std::int32_t flags) { showRepair(name, flags); });
    // showRepair runs only for textures reported to it; this call also brings the boxes and the
    // button up to date after a run that reported none.
    showLifHeaderBoxes();
}

void TexturesPage::mnuAllFixLif_Click()
{
    FixAllLifs(ship_, services_, currentFolder(), *texturesList_, repairViewer(),
               [this](const std::string &name, std::int32_t flags) { showRepair(name, flags); });
    showLifHeaderBoxes();
}

void TexturesPage::mnuTexscope_Click()
{
    frmTexscope &viewer = texscope();
    // While it is open here the viewer has no parent, so it stands apart from the main window.
    viewer.setParent(nullptr, viewer.windowFlags());
    // The same viewer is reused, so the path left by an earlier opening has to be cleared.
    viewer.setShownPath("");
    viewer.exec();
    // Owned by the main window again, so that it goes with it.
    viewer.setParent(window(), viewer.windowFlags());
}

} // namespace hf
