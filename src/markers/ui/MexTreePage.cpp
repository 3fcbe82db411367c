#include "markers/ui/MexTreePage.h"

#include "platform/ui/QtText.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_map>
#include <vector>

namespace hf {

namespace {

constexpr int kKeyRole = Qt::UserRole;

std::string keyOf(const QTreeWidgetItem *item)
{
    return fromQt(item->data(0, kKeyRole).toString());
}

} // namespace

MexTreePage::MexTreePage(MexTree &model, NodeCheck onNodeCheck, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , onNodeCheck_(std::move(onNodeCheck))
{
    setObjectName("MexTreePage");
    treeMex = new QTreeWidget(this);
    treeMex->setObjectName("treeMex");
    treeMex->setHeaderHidden(true);
    treeMex->setRootIsDecorated(true);
    // Labels are edited only when code asks for it.
    treeMex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treeMex);
    // The model keeps what the user opened, so that a rebuild shows it as it was.
    connect(treeMex, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (model_.Contains(keyOf(item)))
            model_.SetExpanded(keyOf(item), true);
    });
    connect(treeMex, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (model_.Contains(keyOf(item)))
            model_.SetExpanded(keyOf(item), false);
    });
    connect(treeMex, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int) { treeMex_ItemChanged(item); });
    ShowTree();
}

QTreeWidgetItem *MexTreePage::itemOf(const std::string &key) const
{
    const QString wanted = toQt(key);
    for (QTreeWidgetItemIterator it(treeMex); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == wanted)
            return *it;
    return nullptr;
}

// Opens a group the code shows a node in; the model keeps it open, so the next rebuild (after
// a deletion, say) shows it as the user now sees it.
void MexTreePage::expand(QTreeWidgetItem *item)
{
    item->setExpanded(true);
    if (model_.Contains(keyOf(item)))
        model_.SetExpanded(keyOf(item), true);
}

void MexTreePage::ShowTree()
{
    const QSignalBlocker blocker(treeMex);
    treeMex->clear();
    // The items are put together off the tree and handed to it in one insertion: a tree of
    // thousands of markers would otherwise tell its view of every item on its own.
    std::unordered_map<std::string, QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> tops;
    std::vector<QTreeWidgetItem *> expanded;
    for (const MexTree::Node &n : model_.Nodes()) {
        auto *item = new QTreeWidgetItem;
        if (n.parentKey.empty()) {
            tops.push_back(item);
        } else {
            const auto parent = items.find(n.parentKey);
            if (parent == items.end()) {
                delete item;
                continue;
            }
            parent->second->addChild(item);
        }
        item->setData(0, kKeyRole, toQt(n.key));
        item->setText(0, toQt(n.text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
        if (n.expanded)
            expanded.push_back(item);
        items.emplace(n.key, item);
    }
    treeMex->addTopLevelItems(tops);
    // An item opens only once it is in the tree.
    for (QTreeWidgetItem *item : expanded)
        item->setExpanded(true);
    if (const auto selected = items.find(model_.SelectedKey()); selected != items.end()) {
        treeMex->setCurrentItem(selected->second);
        for (QTreeWidgetItem *up = selected->second->parent(); up; up = up->parent())
            expand(up);
    }
}

void MexTreePage::ShowTicksAndTexts()
{
    const QSignalBlocker blocker(treeMex);
    for (QTreeWidgetItemIterator it(treeMex); *it; ++it) {
        const std::string key = keyOf(*it);
        if (!model_.Contains(key))
            continue;
        const MexTree::Node &n = model_.NodeOf(key);
        (*it)->setText(0, toQt(n.text));
        (*it)->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void MexTreePage::Refresh()
{
    bool same = true;
    int count = 0;
    for (QTreeWidgetItemIterator it(treeMex); *it; ++it, ++count)
        if (!model_.Contains(keyOf(*it)))
            same = false;
    if (!same || count != model_.size()) {
        ShowTree();
        return;
    }
    ShowTicksAndTexts();
    const QSignalBlocker blocker(treeMex);
    QTreeWidgetItem *selected = itemOf(model_.SelectedKey());
    treeMex->setCurrentItem(selected);
    // A marker just added shows even inside a closed group.
    if (selected) {
        for (QTreeWidgetItem *up = selected->parent(); up; up = up->parent())
            expand(up);
        treeMex->scrollToItem(selected);
    }
}

void MexTreePage::treeMex_ItemChanged(QTreeWidgetItem *item)
{
    // Only a change of the check box is a tick; with the signals blocked while code sets
    // anything, this is the user's.
    const std::string key = keyOf(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    if (!model_.Contains(key) || model_.Checked(key) == checked)
        return;
    if (onNodeCheck_)
        onNodeCheck_(key, checked);
    ShowTicksAndTexts();
}

} // namespace hf
