#pragma once

#include "base/Services.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hf {

// The marker tree as the "Ship Info" tab holds it, without any widget. Nodes keep the order
// they were added in (the writer saves the markers in that order); each is found by its key:
// "Root" and the six group keys ("gRoot" ... "nRoot") stand for no marker, a marker node's
// key is its kind letter followed by its slot in the marker table ("g3", "c0").
//
// Nothing here raises an event: a tick set from code is only a tick. The user's ticks go
// through treeMex_NodeCheck (MarkerDisplay.h), which shows and hides the markers.
class MexTree {
public:
    struct Node {
        std::string key;
        std::string parentKey; // "" for the root
        std::string text;
        bool checked = false;
        bool expanded = false;
    };

    static constexpr const char *kRootKey = "Root";

    void Clear();
    bool empty() const { return nodes_.empty(); }
    int size() const { return static_cast<int>(nodes_.size()); }
    // In the order they were added.
    const std::vector<Node> &Nodes() const { return nodes_; }

    // Adds a node as the last child of parentKey ("" only for the first node, the root).
    // Fails with hf::Error on a key in use or a parent that has no node.
    void AddNode(const std::string &key, const std::string &parentKey, const std::string &text);
    // Takes one node out; a key without a node changes nothing. The selected node hands the
    // selection to the next node of its parent, else the one before it, else its parent.
    void RemoveNode(const std::string &key);

    bool Contains(std::string_view key) const { return find(key) != nullptr; }
    const Node &NodeOf(std::string_view key) const;
    void SetText(std::string_view key, const std::string &text);
    void SetChecked(std::string_view key, bool checked);
    bool Checked(std::string_view key) const { return NodeOf(key).checked; }
    void SetExpanded(std::string_view key, bool expanded);

    // The selected node's key ("" for none).
    const std::string &SelectedKey() const { return selected_; }
    void Select(const std::string &key);

    // Grows with every change, so a view can tell when to show the tree again.
    unsigned long long ChangeCount() const { return changes_; }

    // A key containing "Root" in any case is the root or a group.
    static bool IsGroupOrRoot(std::string_view key);
    // The marker slot a key names: the number read from its second character on (leading
    // number, rounded half to even). Nothing for the root and the groups and for a key whose
    // number is no table index.
    static std::optional<int> SlotOfKey(std::string_view key);

private:
    Node *find(std::string_view key);
    const Node *find(std::string_view key) const;
    void reindex();

    std::vector<Node> nodes_;
    std::unordered_map<std::string, std::size_t> index_;
    std::string selected_;
    unsigned long long changes_ = 0;
};

// Empties the tree and builds its fixed top: the root "Mex Entries" (expanded) and the six
// groups under it, in the order guns, damage points, engines, docking points, salvage
// points, navigation lights.
void CreateMexTree(MexTree &tree);

// The group key and the bare caption of a kind letter; nothing for "c", "r" and any other.
std::optional<std::string> GroupKeyOf(std::string_view kind);
std::optional<std::string> GroupCaptionOf(std::string_view kind);

// The count shown in brackets in the group node of kind: 0 while the group shows none, and
// for "c", "r" and any other letter, which have no group. A failure shows the error window
// and gives 0.
int GetCounter(Services &services, const MexTree &tree, std::string_view kind);
// The group node of kind reads its caption, " (", count and ")"; other kinds change nothing.
// Fails with hf::Error when the tree has no such group (it was not built).
void SetMexGroupCount(MexTree &tree, int count, std::string_view kind);

} // namespace hf
