#pragma once

#include "markers/MarkerDisplay.h"
#include "markers/MexTree.h"

#include <QWidget>

#include <functional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace hf {

// The marker tree of the "Ship Info" tab as a page of its own: treeMex shows the marker tree
// model with a check box per node. The user's ticks go to onNodeCheck (treeMex_NodeCheck),
// which decides what else is ticked; the page then shows the model's ticks again. Ticks,
// texts and nodes set from code never raise a check event.
class MexTreePage : public QWidget, public MarkerView {
    Q_OBJECT
public:
    using NodeCheck = std::function<void(const std::string &key, bool checked)>;

    MexTreePage(MexTree &model, NodeCheck onNodeCheck, QWidget *parent = nullptr);

    // MarkerView: a new tree after a load; the delete button is the marker panel's.
    void TreeRebuilt() override { ShowTree(); }

    // Builds the widget's nodes anew from the model.
    void ShowTree();
    // Brings texts and ticks up to date without rebuilding the nodes.
    void ShowTicksAndTexts();
    // After an edit: the nodes anew when the model has other nodes than the widget, else the
    // texts and ticks; the selection follows the model's.
    void Refresh();

    QTreeWidget *treeMex;

    // The item of a node key; nullptr when the widget shows no such node.
    QTreeWidgetItem *itemOf(const std::string &key) const;

private:
    void expand(QTreeWidgetItem *item);
    void treeMex_ItemChanged(QTreeWidgetItem *item);

    MexTree &model_;
    NodeCheck onNodeCheck_;
};

} // namespace hf
