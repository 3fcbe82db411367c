/*
 * Keeps the marker tree as a flat list in insertion order, with parents given by key and an index
 * from key to list position. CreateMexTree must run before groups are used: it lays down the root
 * and the group nodes. A group's marker count lives in its node text, written by SetMexGroupCount
 * and parsed back by GetCounter. Edits to the tree advance changes_.
 */
#include "markers/MexTree.h"

#include "base/Error.h"
#include "base/NumberRules.h"

#include <cmath>
#include <limits>

namespace hf {

namespace {

struct Group {
    char kind;
    const char *key;
    const char *caption;
};

// Keys must contain "root", as IsGroupOrRoot recognises them by it, and captions must not contain
// "(", where GetCounter expects the count to start. Table order is the order of the groups in the
// tree.
constexpr Group kGroups[] = {
    {'g', "gRoot", "Guns"},           {'d', "dRoot", "Damage points"},  {'e', "eRoot", "Engines"},
    {'k', "kRoot", "Docking points"}, {'s', "sRoot", "Salvage points"}, {'n', "nRoot", "Navlights"},
};

const Group *groupOf(std::string_view kind)
{
    // A kind is exactly one letter and its case matters: "g" finds the guns, "G" and "gun" find
    // nothing.
    if (kind.size() != 1)
        return nullptr;
    for (const Group &g : kGroups)
        if (g.kind == kind[0])
            return &g;
    return nullptr;
}

} // namespace

void MexTree::Clear()
{
    nodes_.clear();
    index_.clear();
    selected_.clear();
    // The counter moves on rather than restarting, so a cleared tree still registers as a change.
    ++changes_;
}

void MexTree::AddNode(const std::string &key, const std::string &parentKey, const std::string &text)
{
    if (find(key))
        throw Error("Key is not unique in collection: " + key);
    // An empty parent is accepted only for the first node, which keeps a single root. Both checks
    // precede the writes, so a rejected node leaves the tree as it was.
    if (parentKey.empty() ? !nodes_.empty() : !find(parentKey))
        throw Error("Element not found: " + parentKey);
    index_.emplace(key, nodes_.size());
    nodes_.push_back({key, parentKey, text, false, false});
    ++changes_;
}

// An unknown key is ignored here, whereas the setters throw.
void MexTree::RemoveNode(const std::string &key)
{
    const auto it = index_.find(key);
    if (it == index_.end())
        return;
    const std::size_t at = it->second;
    if (selected_ == key) {
        // The selection passes to a neighbour, as a tree view hands it on: the next node under
        // the same parent, else the one before it, else the parent.
        const std::string &parent = nodes_[at].parentKey;
        // Still equal to the parent means no sibling found yet, which is what both loops test.
        // With A, B and C under one parent, removing a selected B selects C, and removing a
        // selected C selects B. A removed root leaves the selection empty.
        std::string neighbour = parent;
        for (std::size_t i = at + 1; i < nodes_.size() && neighbour == parent; ++i)
            if (nodes_[i].parentKey == parent)
                neighbour = nodes_[i].key;
        for (std::size_t i = at; i-- > 0 && neighbour == parent;)
            if (nodes_[i].parentKey == parent)
                neighbour = nodes_[i].key;
        selected_ = neighbour;
    }
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing moved every later node down one place, so their stored positions are stale until
    // rebuilt.
    reindex();
    ++changes_;
}

void MexTree::reindex()
{
    index_.clear();
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        index_.emplace(nodes_[i].key, i);
}

// The pointer goes into the node vector and holds only until a node is added or removed; the same
// goes for the reference from NodeOf.
MexTree::Node *MexTree::find(std::string_view key)
{
    const auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const MexTree::Node *MexTree::find(std::string_view key) const
{
    const auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const MexTree::Node &MexTree::NodeOf(std::string_view key) const
{
    const Node *node = find(key);
    if (!node)
        throw Error("Element not found: " + std::string(key));
    return *node;
}

void MexTree::SetText(std::string_view key, const std::string &text)
{
    Node *node = find(key);
    if (!node)
        throw Error("Element not found: " + std::string(key));
    node->text = text;
    ++changes_;
}

void MexTree::SetChecked(std::string_view key, bool checked)
{
    Node *node = find(key);
    if (!node)
        throw Error("Element not found: " + std::string(key));
    // Setting the state a node already has is not a change, unlike in SetText and SetExpanded,
    // which count every call.
    if (node->checked != checked) {
        node->checked = checked;
        ++changes_;
    }
}

void MexTree::SetExpanded(std::string_view key, bool expanded)
{
    Node *node = find(key);
    if (!node)
        throw Error("Element not found: " + std::string(key));
    node->expanded = expanded;
    ++changes_;
}

void MexTree::Select(const std::string &key)
{
    // An empty key is allowed and clears the selection.
    if (!key.empty() && !find(key))
        throw Error("Element not found: " + key);
    selected_ = key;
    ++changes_;
}

bool MexTree::IsGroupOrRoot(std::string_view key)
{
    return LCase(key).find("root") != std::string::npos;
}

// Drops the leading kind letter and reads the rest as the slot: "g12" gives 12, while "gRoot" and
// a lone "g" give nothing.
std::optional<int> MexTree::SlotOfKey(std::string_view key)
{
    if (key.size() < 2 || IsGroupOrRoot(key))
        return std::nullopt;
    const double value = RoundHalfEven(Val(key.substr(1)));
    // Written as a negated test so that NaN is refused too. The upper bound must be checked before
    // the cast, which is undefined for values an int cannot hold.
    if (!(value >= 0) || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

void CreateMexTree(MexTree &tree)
{
    tree.Clear();
    // The root comes first because AddNode refuses a node whose parent is not there yet.
    tree.AddNode(MexTree::kRootKey, "", "Mex Entries");
    tree.SetExpanded(MexTree::kRootKey, true);
    for (const Group &g : kGroups)
        tree.AddNode(g.key, MexTree::kRootKey, g.caption);
}

std::optional<std::string> GroupKeyOf(std::string_view kind)
{
    const Group *g = groupOf(kind);
    return g ? std::optional<std::string>(g->key) : std::nullopt;
}

std::optional<std::string> GroupCaptionOf(std::string_view kind)
{
    const Group *g = groupOf(kind);
    return g ? std::optional<std::string>(g->caption) : std::nullopt;
}

int GetCounter(Services &services, const MexTree &tree, std::string_view kind)
{
    int count = 0;
    Guarded(services, "modMex", "GetCounter", std::string(kind), [&] {
        const Group *g = groupOf(kind);
        if (!g)
            return;
        const std::string &text = tree.NodeOf(g->key).text;
        const std::size_t open = text.find('(');
        if (open == std::string::npos)
            return;
        // "Guns (12)" leaves "12)" to parse. A caption without a count, as CreateMexTree sets it,
        // has already returned with 0.
        count = ToInt16(Val(std::string_view(text).substr(open + 1)));
    });
    return count;
}

void SetMexGroupCount(MexTree &tree, int count, std::string_view kind)
{
    const Group *g = groupOf(kind);
    if (!g)
        return;
    // Built from the fixed caption, not the current text, so "Guns (3)" becomes "Guns (4)" instead
    // of gathering counts.
    tree.SetText(g->key, std::string(g->caption) + " (" + std::to_string(count) + ")");
}

} // namespace hf
