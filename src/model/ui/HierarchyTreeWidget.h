#pragma once

#include <QTreeWidget>

#include <functional>

namespace hf {

// The object tree's widget. It moves no item by itself: a press, a drag and a drop are handed
// to the objects page, which decides them in the tree model and then moves the items to match.
class HierarchyTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit HierarchyTreeWidget(QWidget *parent = nullptr);

    // Button and shift masks as 1 left, 2 right, 4 middle and 1 shift, 2 control, 4 alt.
    std::function<void(int button, int shift, int x, int y)> mouseDown;
    std::function<void(int button, int shift, int x, int y)> mouseUp;
    // Asked when a drag would start; false keeps it from starting.
    std::function<bool(int button, int shift, int x, int y)> mouseMove;
    std::function<void(QTreeWidgetItem *target)> dragOver;
    std::function<void(QTreeWidgetItem *target)> dragDrop;
    // Runs a started drag to its end (a QDrag by default); replaceable for tests.
    std::function<void()> runDrag;
    // True while the view handles a mouse press (which may move the highlight).
    bool inMousePress() const { return inMousePress_; }
    // Where the item's check box is drawn, in viewport coordinates.
    QRect checkBoxRect(QTreeWidgetItem *item) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool inMousePress_ = false;
    QTreeWidgetItem *checkBoxPressed_ = nullptr; // the item whose check box the press hit
};

} // namespace hf
