#pragma once

#include "base/Paths.h"
#include "platform/gdi/Image32.h"
#include "textures/LifFile.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QGroupBox;
class QScrollBar;

namespace hf {

namespace thumbs_detail {

// A label that reports its clicks and double-clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};

// The in-place rename box: Enter and losing the focus commit, Escape cancels.
class RenameBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void committed();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace thumbs_detail

// The thumbnail strip: a scrollable grid of small pictures with a caption under each, laid
// out in twips on a grid of 1100 x 1220. One entry per texture of the loaded ship.
class ctlThumbs : public QWidget {
    Q_OBJECT
public:
    explicit ctlThumbs(QWidget *parent = nullptr);

    // Index of the selected entry, -1 for none.
    std::int16_t selectedThumb = -1;

    int Count() const { return count_; }
    std::string Caption() const;
    void setCaption(const std::string &new_text);
    bool Locked() const { return locked_; }
    void setLocked(bool newLock) { locked_ = newLock; }

    // Adds an entry for a picture file (".bmp", ".jpg", ".gif", ".dib") or a LiF file, drawn
    // by the strip's own decoder; a missing or unreadable LiF gives a blank picture. With
    // isLifFile the name comes back with ".LiF" in place of its extension. Fails with hf::Error
    // for a name without an extension, or a picture file that cannot be read.
    void Add(std::string &Filename, bool isLifFile = false);
    // The same with the picture handed over in memory (a texture's drawing): Filename names
    // the entry as a file would, but nothing is read or written.
    void AddPicture(std::string &Filename, const Image32 &picture, bool isLifFile = false);
    void Redraw();
    void Clear();
    // The resize rule for a control size in twips (run on every resize).
    void applyResizeRule(int widthTwips, int heightTwips);

    // The record a selection publishes (the current texture name); the strip's own by default.
    void setThumbSelection(ThumbSelection *record)
    {
        selection_ = record ? record : &ownSelection_;
    }
    const ThumbSelection &thumbSelection() const { return *selection_; }
    // The folder relative names are taken in (the current directory by default).
    void setFolder(const fs::path &folder) { folder_ = folder; }

    // The elements, for the host and for tests.
    QLabel *picThumbs(int i) const { return entries_.at(std::size_t(i)).picture; }
    QLabel *lblThumbs(int i) const { return entries_.at(std::size_t(i)).caption; }
    QLineEdit *txtThumbEdit(int i) const { return entries_.at(std::size_t(i)).edit; }
    QGroupBox *Frame1() const { return frame_; }
    QScrollBar *VScroll1() const { return scroll_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int renameIndex() const { return renameIndex_; }
    // Grid positions in twips, relative to the frame.
    QPoint imageTwips(int i) const { return entries_.at(std::size_t(i)).imageAt; }
    QPoint labelTwips(int i) const { return entries_.at(std::size_t(i)).labelAt; }

signals:
    void Click();
    void DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        thumbs_detail::ClickLabel *picture = nullptr;
        thumbs_detail::ClickLabel *caption = nullptr;
        thumbs_detail::RenameBox *edit = nullptr;
        QPoint imageAt;
        QPoint labelAt;
    };

    void addEntry(std::string &Filename, bool isLifFile, const QImage *picture);
    void makeEntry(int index);
    bool loadThumbnail(const std::string &Filename);
    void select(int index);
    void closeRename();
    void commitRename(int index);
    void picture_Click(int index);
    void caption_DblClick(int index);
    void setLabelColours(int index, bool selected);
    QColor blankColour() const;

    QGroupBox *frame_ = nullptr;
    QScrollBar *scroll_ = nullptr;
    std::vector<Entry> entries_;
    QImage picDrawer_;
    int count_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int frameHeightTwips_ = 0;
    bool locked_ = false;
    int renameIndex_ = -1;
    ThumbSelection ownSelection_;
    ThumbSelection *selection_ = &ownSelection_;
    fs::path folder_ = ".";
};

} // namespace hf
