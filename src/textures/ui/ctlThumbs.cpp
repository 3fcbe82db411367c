/*
 * Shows a scrollable grid of thumbnails and lets the user select and rename them. An add puts a
 * picture on the shared surface `picDrawer_`, copies it scaled into the entry's label and ends in
 * `Redraw`, which places and shows just the entries in the scrolled window. Resizing sets the
 * column and row counts that `Redraw` and the scroll range depend on, so nothing appears before
 * the first resize. Clicks on the labels run through `select`, which recolours the captions and
 * fills the `selection_` record. `renameIndex_` says which rename box is open, and the rename
 * methods clear it before hiding that box.
 */
#include "textures/ui/ctlThumbs.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "platform/ui/EventPump.h"
#include "platform/ui/QtText.h"
#include "platform/ui/Twips.h"
#include "textures/LifThumbnail.h"
#include "textures/ui/QtImage.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace hf {

namespace thumbs_detail {

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

// `pressed_` is cleared even when the release falls outside, so a later stray release cannot count
// as a click. The event position is in the label's own coordinates, as `rect()` is.
void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release of the left button over the label; moving off it
    // before letting go takes the click back.
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not passed on: the default turns a double-click into a second press, a second click.
    if (event->button() == Qt::LeftButton) {
        pressed_ = false; // the release that ends a double-click is no click
        emit doubleClicked();
    }
    event->accept();
}

// Enter and Escape return without reaching the base class. The event stays accepted, so it does
// not travel on to a parent dialog, where these keys would press the default button or close the
// window.
void RenameBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit committed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RenameBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Hiding a focused box also takes its focus away. By then it is no longer visible, so a
    // cancelled or already committed rename does not commit here.
    if (isVisible())
        emit committed();
}

} // namespace thumbs_detail

namespace {

// At 15 twips per pixel these come to a 66 x 66 picture, a caption 15 pixels high and a rename box
// of 65 x 13.
constexpr int kPictureTwips = 990;
constexpr int kCaptionHeightTwips = 225;
constexpr int kEditWidthTwips = 975;
constexpr int kEditHeightTwips = 195;

// The part of a path after its last separator ("\" as the game's files write it, or "/").
std::size_t nameStart(const std::string &path)
{
    const std::size_t sep = path.find_last_of("\\/");
    // Without a separator the name starts at 0; for "ships\hull.lif" the separator is at 5 and the
    // name starts at 6.
    return sep == std::string::npos ? 0 : sep + 1;
}

} // namespace

ctlThumbs::ctlThumbs(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("ctlThumbs");
    frame_ = new QGroupBox(QStringLiteral("Thumbnails"), this);
    frame_->setObjectName("Frame1");
    scroll_ = new QScrollBar(Qt::Vertical, frame_);
    scroll_->setObjectName("VScroll1");
    scroll_->setEnabled(false);
    scroll_->setMinimum(0);
    scroll_->setMaximum(0);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { Redraw(); });
    picDrawer_ = QImage(twips(kPictureTwips), twips(kPictureTwips), QImage::Format_ARGB32);
    picDrawer_.fill(blankColour());
    // Slot 0 exists for the strip's whole life, hidden while the strip is empty. `addEntry` relies
    // on this and makes new elements only from the second entry on. The frame must exist first,
    // being the parent of the elements.
    makeEntry(0);
}

// `index` must be at most `entries_.size()`: equal appends a slot, smaller replaces one. The
// handlers capture the index by value, so an entry must keep its position for as long as its
// widgets live. The widgets belong to `frame_`; `Entry` holds plain pointers to them.
void ctlThumbs::makeEntry(int index)
{
    using thumbs_detail::ClickLabel;
    using thumbs_detail::RenameBox;
    Entry e;
    e.picture = new ClickLabel(frame_);
    e.picture->setObjectName("picThumbs");
    e.picture->setProperty("index", index);
    e.picture->setScaledContents(true);
    e.picture->resize(twips(kPictureTwips), twips(kPictureTwips));
    e.caption = new ClickLabel(frame_);
    e.caption->setObjectName("lblThumbs");
    e.caption->setProperty("index", index);
    e.caption->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint its Window colour, which `setLabelColours` uses to
    // mark the selection.
    e.caption->setAutoFillBackground(true);
    e.caption->resize(twips(kPictureTwips), twips(kCaptionHeightTwips));
    e.edit = new RenameBox(frame_);
    e.edit->setObjectName("txtThumbEdit");
    e.edit->setProperty("index", index);
    e.edit->resize(twips(kEditWidthTwips), twips(kEditHeightTwips));
    e.picture->hide();
    e.caption->hide();
    e.edit->hide();
    connect(e.picture, &ClickLabel::clicked, this, [this, index] { picture_Click(index); });
    connect(e.picture, &ClickLabel::doubleClicked, this, [this] { emit DblClick(); });
    connect(e.caption, &ClickLabel::clicked, this, [this, index] { select(index); });
    connect(e.caption, &ClickLabel::doubleClicked, this,
            [this, index] { caption_DblClick(index); });
    connect(e.edit, &RenameBox::committed, this, [this, index] {
        // This has to be read before `commitRename` resets `renameIndex_`. A commit from a box
        // that is no longer the open one then skips the event processing.
        const bool byEnter = renameIndex_ == index;
        commitRename(index);
        if (byEnter)
            QCoreApplication::processEvents();
    });
    connect(e.edit, &RenameBox::cancelled, this, [this] { closeRename(); });
    if (static_cast<std::size_t>(index) < entries_.size()) {
        // The slot of an Add that failed after making its elements: they are made anew.
        Entry &old = entries_[static_cast<std::size_t>(index)];
        delete old.picture;
        delete old.caption;
        delete old.edit;
        old = e;
    } else
        entries_.push_back(e);
    // Has to come last, because it looks the caption up in `entries_`.
    setLabelColours(index, false);
}

std::string ctlThumbs::Caption() const
{
    return fromQt(frame_->title());
}

void ctlThumbs::setCaption(const std::string &new_text)
{
    frame_->setTitle(toQt(new_text));
}

QColor ctlThumbs::blankColour() const
{
    // The system window colour as an enabled window shows it, whatever the state of the page.
    return QApplication::palette(this).color(QPalette::Active, QPalette::Base);
}

void ctlThumbs::setLabelColours(int index, bool selected)
{
    QLabel *label = entries_[static_cast<std::size_t>(index)].caption;
    QPalette p = label->palette();
    // The system colours of every colour group, taken from the application: the strip's own
    // palette answers in the disabled group while its tab page is disabled (before the first
    // load, and while a load runs), and those greys would stay with the label.
    const QPalette system = QApplication::palette(this);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window,
                   system.color(group, selected ? QPalette::Highlight : QPalette::Button));
        p.setColor(
            group, QPalette::WindowText,
            system.color(group, selected ? QPalette::HighlightedText : QPalette::ButtonText));
    }
    label->setPalette(p);
}

// Returns true once `picDrawer_` holds the picture. False leaves the surface as it was, and
// `addEntry` then blanks it; this covers a missing file and an unknown ending. The test takes the
// last four characters without regard to case, so "A.BMP" matches but "a.jpeg" gives "jpeg" and
// does not.
bool ctlThumbs::loadThumbnail(const std::string &Filename)
{
    const std::string ending = LCase(Right(Filename, 4));
    if (ending == ".lif") {
        const auto image = DecodeLifThumbnailFile(folder_, Filename);
        if (!image)
            return false;
        picDrawer_ = ToQImage(*image);
        return true;
    }
    if (ending == ".bmp" || ending == ".jpg" || ending == ".gif" || ending == ".dib") {
        const auto path = ResolveExisting(folder_, Filename);
        if (!path)
            return false;
        QImage picture;
        // A ".dib" is a bitmap file under another name.
        if (!picture.load(pathToQt(path->string()), ending == ".dib" ? "BMP" : nullptr))
            throw Error("Invalid picture: " + Filename);
        // The surface takes the picture's size, so the whole picture reaches the thumbnail.
        picDrawer_ = picture.convertToFormat(QImage::Format_ARGB32);
        return true;
    }
    return false;
}

void ctlThumbs::Add(std::string &Filename, bool isLifFile)
{
    addEntry(Filename, isLifFile, nullptr);
}

void ctlThumbs::AddPicture(std::string &Filename, const Image32 &picture, bool isLifFile)
{
    const QImage image = ToQImage(picture);
    addEntry(Filename, isLifFile, &image);
}

// A null `picture` means load from the file called `Filename`. A non-null but empty image gives a
// blank thumbnail without looking for a file. `count_` rises only after loading, so a load that
// throws leaves the count unchanged and the next add uses the same slot.
void ctlThumbs::addEntry(std::string &Filename, bool isLifFile, const QImage *picture)
{
    // The caption is the name between the last separator and the last ".": a name without
    // an extension cannot be formed and fails before anything is added.
    const std::size_t start = nameStart(Filename);
    const std::size_t dot = Filename.rfind('.');
    if (dot == std::string::npos || dot < start)
        throw Error("Invalid procedure call or argument: the thumbnail name \"" + Filename
                    + "\" has no extension");
    // For "ships\tex.v2.lif" `start` is 6 and `dot` is 12, which gives "tex.v2". In "s.hips\tex"
    // the last dot lies before the name, so the check above rejects it.
    const std::string base = Filename.substr(start, dot - start);

    if (count_ > 0)
        makeEntry(count_);
    Entry &e = entries_[static_cast<std::size_t>(count_)];
    const QString caption = toQt(base);
    e.caption->setText(caption);
    e.edit->setText(caption);

    bool loaded = false;
    if (picture && !picture->isNull()) {
        picDrawer_ = *picture;
        loaded = true;
    } else if (!picture) {
        loaded = loadThumbnail(Filename);
    }
    // The surface may still have the previous picture's size. That does not matter for a single
    // colour, as it is scaled to the thumbnail below.
    if (!loaded)
        picDrawer_.fill(blankColour());
    // The picture is shown stretched to the thumbnail's size; scaling it once here keeps
    // painting cheap for large textures.
    e.picture->setPixmap(
        QPixmap::fromImage(picDrawer_.scaled(twips(kPictureTwips), twips(kPictureTwips),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));

    // Changes the caller's string, "ships\hull.bmp" to "ships\hull.LiF". It must follow the
    // loading, which chooses its decoder by the original ending, and precede the tooltip, which
    // shows the new name.
    if (isLifFile)
        Filename = Filename.substr(0, dot) + ".LiF";
    e.picture->setToolTip(toQt(Filename));
    ++count_;
    // The scroll value is a row number, so the maximum is the row of the last entry: 10 entries in
    // 4 columns give 9 / 4 = 2. The test avoids a division by zero before the strip has a width.
    if (columns_ != 0)
        scroll_->setMaximum((count_ - 1) / columns_);
    // True when the entries fill more rows than `rows_`: with a maximum of 2 and two visible rows,
    // 2 > 1 enables the bar.
    if (scroll_->maximum() > rows_ - 1)
        scroll_->setEnabled(true);
    CatchUpWithEvents();
    Redraw();
}

// With 4 columns, 2 rows and a scroll value of 1, entries 4 to 11 are placed and the others stay
// hidden. With no columns or no rows `last` falls below `first`, so everything is hidden. Entries
// outside the window keep their old `imageAt` and `labelAt`.
void ctlThumbs::Redraw()
{
    const int first = columns_ * scroll_->value();
    const int last = first + rows_ * columns_ - 1;
    int col = 0;
    int row = 0;
    for (int i = 0; i < count_; ++i) {
        Entry &e = entries_[static_cast<std::size_t>(i)];
        e.picture->hide();
        e.caption->hide();
        if (i < first || i > last)
            continue;
        // The wrap waits until another entry needs a place: the fifth one shown in 4 columns
        // starts row 1, at (120, 1460) twips.
        if (col == columns_) {
            ++row;
            col = 0;
        }
        e.imageAt = QPoint(col * 1100 + 120, row * 1220 + 240);
        e.labelAt = QPoint(col * 1100 + 120, row * 1220 + 1220);
        e.picture->move(twips(e.imageAt.x()), twips(e.imageAt.y()));
        e.caption->move(twips(e.labelAt.x()), twips(e.labelAt.y()));
        e.edit->move(twips(e.labelAt.x()), twips(e.labelAt.y()));
        // `rows_` can be rounded up to a row that does not fit. At a height of 2200 it is 2, but
        // the second row's pictures end at 1460 + 990 = 2450 and so stay hidden.
        if (e.imageAt.y() + kPictureTwips < frameHeightTwips_) {
            e.picture->show();
            e.caption->show();
            e.picture->update();
            e.caption->update();
        }
        ++col;
    }
}

// Slot 0 is hidden and kept for the next add, while the later slots are deleted with their
// widgets. Deleting a child widget also takes it out of `frame_`, so it is not deleted twice.
void ctlThumbs::Clear()
{
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        delete entries_[i].picture;
        delete entries_[i].caption;
        delete entries_[i].edit;
    }
    entries_.resize(1);
    entries_[0].picture->hide();
    entries_[0].caption->hide();
    entries_[0].edit->hide();
    setLabelColours(0, false);
    count_ = 0;
    scroll_->setEnabled(false);
    selectedThumb = -1;
    renameIndex_ = -1;
}

void ctlThumbs::select(int index)
{
    // `selectedThumb` is public and may be out of range, so it is checked before it is used as an
    // index.
    if (selectedThumb > -1 && selectedThumb < count_)
        setLabelColours(selectedThumb, false);
    setLabelColours(index, true);
    selectedThumb = static_cast<std::int16_t>(index);
    const std::string caption = fromQt(entries_[static_cast<std::size_t>(index)].caption->text());
    selection_->index = static_cast<std::int16_t>(index);
    selection_->captionCopy = caption;
    selection_->caption = caption;
    // Closes an open rename box without taking over its text.
    closeRename();
}

void ctlThumbs::closeRename()
{
    if (renameIndex_ < 0)
        return;
    const int open = renameIndex_;
    renameIndex_ = -1;
    entries_[static_cast<std::size_t>(open)].edit->hide();
}

// Does nothing unless this box is the open one, so a second commit signal or one after a cancel
// has no effect.
void ctlThumbs::commitRename(int index)
{
    if (renameIndex_ != index)
        return;
    Entry &e = entries_[static_cast<std::size_t>(index)];
    renameIndex_ = -1;
    if (e.edit->text() != e.caption->text())
        e.caption->setText(e.edit->text());
    e.edit->hide();
}

// The selection record is filled before `Click` goes out, so a handler can read the new name from
// it. A click on a caption selects without this signal.
void ctlThumbs::picture_Click(int index)
{
    closeRename();
    select(index);
    emit Click();
}

// The first click of the double-click has already run `select`, which closed any other open box.
// The text is copied afresh, because a cancelled rename leaves its typing in the box.
void ctlThumbs::caption_DblClick(int index)
{
    if (locked_)
        return;
    Entry &e = entries_[static_cast<std::size_t>(index)];
    renameIndex_ = index;
    e.edit->setText(e.caption->text());
    e.edit->show();
    e.edit->raise();
    e.edit->setFocus();
}

// Takes twips. A width under 1400 hides the frame, but the counts are still updated. For 5000 x
// 3000 the quotients 4.10 and 2.05 give 4 columns and 2 rows. `Redraw` comes last because it uses
// both counts and the frame height.
void ctlThumbs::applyResizeRule(int w, int h)
{
    if (w < 1400) {
        frame_->hide();
    } else {
        frame_->setGeometry(0, 0, twips(w), twips(h));
        frameHeightTwips_ = h;
        scroll_->setGeometry(twipsRect(w - 350, 160, 255, h - 240));
        frame_->show();
    }
    columns_ = static_cast<int>(RoundHalfEven(static_cast<double>(w) / 1220.0));
    rows_ = static_cast<int>(RoundHalfEven(static_cast<double>(h) / 1460.0));
    Redraw();
}

void ctlThumbs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyResizeRule(pixelsToTwips(width()), pixelsToTwips(height()));
}

} // namespace hf
