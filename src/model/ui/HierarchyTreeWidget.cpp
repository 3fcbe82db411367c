#include "model/ui/HierarchyTreeWidget.h"

#include "platform/ui/MouseCodes.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <utility>

namespace hf {

namespace {

// The drag carries no data of its own: the window knows the node it picked up.
constexpr const char *kNodeFormat = "application/x-hullforge-tree-node";

} // namespace

HierarchyTreeWidget::HierarchyTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

QRect HierarchyTreeWidget::checkBoxRect(QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void HierarchyTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // A press on a check box only ticks or clears it, on the release as the view does: the
    // highlight, and with it the selection, stays where it was.
    const QPoint at = event->position().toPoint();
    checkBoxPressed_ = nullptr;
    if (QTreeWidgetItem *item = itemAt(at);
        item && event->button() == Qt::LeftButton && checkBoxRect(item).contains(at)) {
        checkBoxPressed_ = item;
        event->accept();
        return;
    }
    // The press selects its node first, so the window picks up the node under the mouse.
    inMousePress_ = true;
    QTreeWidget::mousePressEvent(event);
    inMousePress_ = false;
    if (mouseDown) {
        const QPoint at = event->position().toPoint();
        mouseDown(ButtonCode(event->button() | event->buttons()), ShiftCode(event->modifiers()),
                  at.x(), at.y());
    }
}

void HierarchyTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (QTreeWidgetItem *pressed = std::exchange(checkBoxPressed_, nullptr)) {
        const QPoint at = event->position().toPoint();
        if (itemAt(at) == pressed && checkBoxRect(pressed).contains(at)
            && (pressed->flags() & Qt::ItemIsUserCheckable))
            pressed->setCheckState(0, pressed->checkState(0) == Qt::Checked ? Qt::Unchecked
                                                                            : Qt::Checked);
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
    if (mouseUp) {
        const QPoint at = event->position().toPoint();
        mouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
    }
}

void HierarchyTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Every move of a held press asks whether the press has lasted long enough, so a press
    // that moved early on still starts its drag once the time is up (the view's own drag
    // detection would ask only once per press). A held press neither drags a selection
    // across the nodes: the node picked up stays the selected one.
    if (event->buttons() != Qt::NoButton) {
        const QPoint at = event->position().toPoint();
        if (mouseMove
            && mouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), at.x(),
                         at.y())) {
            setState(NoState);
            if (runDrag) {
                runDrag();
            } else {
                auto *drag = new QDrag(this);
                auto *data = new QMimeData;
                data->setData(kNodeFormat, QByteArray());
                drag->setMimeData(data);
                // Whatever the drop did, the items were moved (or not) by the window already.
                drag->exec(Qt::MoveAction);
            }
            // The button went up inside the drag, where the tree hears no mouse-up: a drag that
            // ended anywhere but on a node must not leave the next press timed from this one.
            if (mouseUp)
                mouseUp(1, 0, at.x(), at.y());
        }
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void HierarchyTreeWidget::startDrag(Qt::DropActions)
{
    // Drags start only from mouseMoveEvent, once the press has been held long enough.
}

void HierarchyTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this && event->mimeData()->hasFormat(kNodeFormat))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HierarchyTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(kNodeFormat)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    event->acceptProposedAction();
    if (dragOver)
        dragOver(itemAt(event->position().toPoint()));
}

void HierarchyTreeWidget::dropEvent(QDropEvent *event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(kNodeFormat)) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // Accepted as a copy, so the view never removes the dragged item on its own.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (dragDrop)
        dragDrop(target);
}

} // namespace hf
