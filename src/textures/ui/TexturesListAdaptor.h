/*
 * Presents a live tree widget as the 1-based list that the viewer and the repairs work through,
 * converting to Qt's 0-based rows in each call and keeping no copy, so edits and clears of the
 * widget show at once.
 */
#pragma once

#include "base/Paths.h"
#include "platform/ui/QtText.h"
#include "textures/TextureList.h"

#include <QTreeWidget>

namespace hf {

// lstTextures as the viewer steps through it: rows counted from 1, 0 for no selection.
class TexturesListAdaptor : public TextureListView {
public:
    explicit TexturesListAdaptor(QTreeWidget &list)
        : list_(list)
    {}
    int Count() const override { return list_.topLevelItemCount(); }
    int SelectedIndex() const override
    {
        QTreeWidgetItem *item = list_.currentItem();
        return item ? list_.indexOfTopLevelItem(item) + 1 : 0;
    }
    void Select(int index) override
    {
        if (index >= 1 && index <= Count())
            list_.setCurrentItem(list_.topLevelItem(index - 1));
    }
    std::string ItemText(int index) const override
    {
        // topLevelItem gives null outside the list, so the range check must come before the item
        // is used.
        if (index < 1 || index > Count())
            return {};
        return fromQt(list_.topLevelItem(index - 1)->text(0));
    }

private:
    QTreeWidget &list_;
};

} // namespace hf
