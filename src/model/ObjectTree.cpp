#include "model/ObjectTree.h"

#include <utility>

#include "base/Error.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

namespace hf {

namespace {

const std::vector<int> kNoChildren;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool allDigits(std::string_view text)
{
    return !text.empty()
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A run of digits as a 32-bit number; a run too large for it is the overflow a copy fails on.
std::int32_t digitsValue(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            throw Error("Overflow");
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string ObjectTree::KeyOf(int object)
{
    return "o" + std::to_string(object);
}

std::optional<int> ObjectTree::ObjectOfKey(std::string_view key)
{
    if (key.size() < 2 || key[0] != 'o')
        return std::nullopt;
    const std::string_view digits = key.substr(1);
    if (!allDigits(digits) || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    try {
        return digitsValue(digits);
    } catch (const Error &) {
        return std::nullopt;
    }
}

void ObjectTree::Clear()
{
    nodes_.clear();
    creation_.clear();
    holes_ = 0;
}

void ObjectTree::closeHoles() const
{
    if (holes_ == 0)
        return;
    std::erase(creation_, kRemoved);
    for (std::size_t k = 0; k < creation_.size(); ++k)
        nodes_[creation_[k]].order = static_cast<std::uint32_t>(k);
    holes_ = 0;
}

ObjectTree::Node *ObjectTree::find(int object)
{
    if (object < 0 || object >= static_cast<int>(nodes_.size()) || !nodes_[object].present)
        return nullptr;
    return &nodes_[object];
}

const ObjectTree::Node *ObjectTree::find(int object) const
{
    return const_cast<ObjectTree *>(this)->find(object);
}

ObjectTree::Node &ObjectTree::node(int object)
{
    Node *n = find(object);
    if (!n)
        throw Error("The object tree has no node " + KeyOf(object));
    return *n;
}

const ObjectTree::Node &ObjectTree::node(int object) const
{
    return const_cast<ObjectTree *>(this)->node(object);
}

bool ObjectTree::Contains(int object) const
{
    return find(object) != nullptr;
}

std::optional<int> ObjectTree::Root() const
{
    // Nodes can only be removed together with their sub-tree, and the root is never moved, so
    // the first node of creation order without a parent is the root.
    for (int object : creation_)
        if (object != kRemoved && nodes_[object].parent < 0)
            return object;
    return std::nullopt;
}

std::optional<int> ObjectTree::Parent(int object) const
{
    const int parent = node(object).parent;
    return parent < 0 ? std::nullopt : std::optional<int>(parent);
}

const std::vector<int> &ObjectTree::Children(int object) const
{
    const Node *n = find(object);
    return n ? n->children : kNoChildren;
}

std::optional<int> ObjectTree::FirstChild(int object) const
{
    const auto &children = node(object).children;
    return children.empty() ? std::nullopt : std::optional<int>(children.front());
}

std::optional<int> ObjectTree::NextSibling(int object) const
{
    const Node &n = node(object);
    if (n.parent < 0)
        return std::nullopt;
    const auto &siblings = nodes_[n.parent].children;
    auto it = std::find(siblings.begin(), siblings.end(), object);
    if (it == siblings.end() || ++it == siblings.end())
        return std::nullopt;
    return *it;
}

bool ObjectTree::IsInSubtree(int object, int ancestor) const
{
    // Walks up from the node; the depth is bounded by the node count because moves refuse
    // to make cycles.
    const Node *n = find(object);
    int current = n ? object : -1;
    while (current >= 0) {
        if (current == ancestor)
            return true;
        current = nodes_[current].parent;
    }
    return false;
}

int ObjectTree::CreationPosition(int object) const
{
    const Node *n = find(object);
    if (!n)
        return 0;
    closeHoles();
    return static_cast<int>(n->order) + 1;
}

const std::vector<int> &ObjectTree::CreationOrder() const
{
    closeHoles();
    return creation_;
}

const std::string &ObjectTree::Text(int object) const
{
    return node(object).text;
}
void ObjectTree::SetText(int object, const std::string &text)
{
    node(object).text = text;
}
bool ObjectTree::Checked(int object) const
{
    return node(object).checked;
}
void ObjectTree::SetChecked(int object, bool checked)
{
    node(object).checked = checked;
}
bool ObjectTree::Expanded(int object) const
{
    return node(object).expanded;
}
void ObjectTree::SetExpanded(int object, bool expanded)
{
    node(object).expanded = expanded;
    if (expansionListener_.call)
        expansionListener_.call(object, expanded);
}

void ObjectTree::SetExpansionListener(std::function<void(int, bool)> listener)
{
    expansionListener_.call = std::move(listener);
}

void ObjectTree::AddNode(int object, const std::string &text, std::optional<int> parent)
{
    if (object < 0)
        throw Error("Invalid object index " + std::to_string(object));
    if (Contains(object))
        throw Error("The object tree already has a node " + KeyOf(object));
    if (parent) {
        node(*parent); // the parent must exist
    } else if (!empty()) {
        throw Error("The object tree already has a root");
    }
    if (object >= static_cast<int>(nodes_.size()))
        nodes_.resize(static_cast<std::size_t>(object) + 1);
    Node &n = nodes_[object];
    n = Node{};
    n.present = true;
    n.text = text;
    n.parent = parent ? *parent : -1;
    if (parent)
        nodes_[*parent].children.push_back(object);
    n.order = static_cast<std::uint32_t>(creation_.size());
    creation_.push_back(object);
}

void ObjectTree::MakeLastChild(int object, int newParent)
{
    Node &n = node(object);
    node(newParent);
    if (IsInSubtree(newParent, object))
        throw Error(kOwnChildrenMessage);
    if (n.parent >= 0) {
        auto &siblings = nodes_[n.parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), object));
    }
    n.parent = newParent;
    nodes_[newParent].children.push_back(object);
}

ObjectTree::DropResult ObjectTree::Drop(std::optional<int> dragged, std::optional<int> target)
{
    if (!dragged || !target || *dragged == *target || !Contains(*dragged) || !Contains(*target))
        return DropResult::Nothing;
    if (IsInSubtree(*target, *dragged))
        return DropResult::OwnDescendant;
    MakeLastChild(*dragged, *target);
    return DropResult::Moved;
}

void ObjectTree::RemoveLeaf(int object)
{
    Node &n = node(object);
    if (!n.children.empty())
        throw Error("The node " + KeyOf(object) + " still has children");
    if (n.parent >= 0) {
        auto &siblings = nodes_[n.parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), object));
    }
    // The entry in creation order becomes a hole, closed at the next look at the order: a run
    // of removals then costs one pass over the order, not one per node.
    creation_[n.order] = kRemoved;
    ++holes_;
    n = Node{};
}

std::vector<int> ObjectTree::RemoveSubtree(int object)
{
    std::vector<int> removed;
    // Children first, each with its own sub-tree, always taking the current first child; a
    // stack of our own keeps a deep chain off the call stack.
    node(object);
    std::vector<int> pending{object};
    while (!pending.empty()) {
        const Node &n = node(pending.back());
        if (!n.children.empty()) {
            pending.push_back(n.children.front());
            continue;
        }
        RemoveLeaf(pending.back());
        removed.push_back(pending.back());
        pending.pop_back();
    }
    return removed;
}

void ObjectTree::BuildFromMotherKeys(const std::vector<BuildEntry> &objects)
{
    Clear();
    if (objects.empty())
        return;
    const int count = static_cast<int>(objects.size());
    nodes_.resize(objects.size());
    creation_.reserve(objects.size());
    for (int i = 0; i < count; ++i) {
        Node &n = nodes_[i];
        n.present = true;
        n.text = objects[i].name;
        n.parent = i == 0 ? -1 : 0;
        n.order = static_cast<std::uint32_t>(creation_.size());
        creation_.push_back(i);
    }
    // Each node's parent is decided in ascending object order, as if every node started under
    // the root and moved to its mother in turn (so the cycle check sees the nodes not yet
    // handled under the root); the children lists are filled once at the end, each in
    // ascending object order, which is the order those moves would have left.
    // When node i moves, the nodes before it have their final mothers and those after it still
    // hang under the root, so the walk up from its new mother passes nodes before i until it
    // meets the first one not yet handled or one under the root: i itself makes a cycle, any
    // other node does not. `top` leads from a node towards that end of its walk, with the
    // paths halved as they are walked, so a deep chain is checked in near-linear time.
    std::vector<int> top(objects.size());
    for (int i = 0; i < count; ++i)
        top[static_cast<std::size_t>(i)] = i;
    const auto firstUnhandledAbove = [&](int node) {
        while (top[static_cast<std::size_t>(node)] != node) {
            int &next = top[static_cast<std::size_t>(node)];
            next = top[static_cast<std::size_t>(next)];
            node = next;
        }
        return node;
    };
    std::optional<Error> failure;
    for (int i = 1; i < count; ++i) {
        const std::int32_t k = objects[i].motherKey;
        if (k > 1) {
            if (k - 1 >= count) {
                failure = Error("Object " + std::to_string(i) + " names the mother "
                                + std::to_string(k) + ", which is no object");
                break;
            }
            if (firstUnhandledAbove(k - 1) == i) {
                failure = Error("Object " + std::to_string(i)
                                + " would become a child of its own "
                                  "children (mother "
                                + std::to_string(k) + ")");
                break;
            }
            top[static_cast<std::size_t>(i)] = k - 1;
            nodes_[i].parent = k - 1;
            nodes_[k - 1].expanded = true;
        }
        nodes_[i].checked = true;
    }
    fillChildren();
    if (failure)
        throw *failure;
    nodes_[0].expanded = true;
    nodes_[0].checked = true;
}

// Every node's children in ascending object order, each list allocated once at its size.
void ObjectTree::fillChildren()
{
    std::vector<int> counts(nodes_.size(), 0);
    for (std::size_t i = 1; i < nodes_.size(); ++i)
        ++counts[static_cast<std::size_t>(nodes_[i].parent)];
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i].children.reserve(static_cast<std::size_t>(counts[i]));
    for (std::size_t i = 1; i < nodes_.size(); ++i)
        nodes_[static_cast<std::size_t>(nodes_[i].parent)].children.push_back(static_cast<int>(i));
}

// The highest number the tree's names carry behind each prefix (folded to lower case), so that
// a clone of many nodes names each copy without a pass over the whole tree per copy. A name
// counts only for the prefix it has once its trailing digits are taken off: a prefix never
// ends in a digit, so no name carries a number behind two prefixes.
struct ObjectTree::CloneNumbers {
    struct Highest {
        std::int32_t value = -1;
        std::size_t width = 0; // of the first name in creation order that carries value
        bool overflow = false; // a name behind this prefix carries a number beyond 32 bits
    };
    std::unordered_map<std::string, Highest> byPrefix;

    static std::size_t digitRunStart(const std::string &name)
    {
        std::size_t start = name.size();
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        return start;
    }
    static std::string folded(std::string_view text)
    {
        std::string out(text);
        for (char &c : out)
            c = lowerAscii(c);
        return out;
    }
    void note(const std::string &name)
    {
        const std::size_t start = digitRunStart(name);
        if (start == name.size())
            return;
        Highest &h = byPrefix[folded(std::string_view(name).substr(0, start))];
        try {
            const std::int32_t value = digitsValue(std::string_view(name).substr(start));
            if (value > h.value) {
                h.value = value;
                h.width = name.size() - start;
            }
        } catch (const Error &) {
            h.overflow = true;
        }
    }
};

ObjectTree::CloneNumbers ObjectTree::cloneNumbers() const
{
    CloneNumbers numbers;
    for (int other : creation_)
        if (other != kRemoved)
            numbers.note(nodes_[other].text);
    return numbers;
}

std::string ObjectTree::CloneName(int object) const
{
    return CloneName(object, cloneNumbers());
}

std::string ObjectTree::CloneName(int object, const CloneNumbers &numbers) const
{
    const std::string &name = Text(object);
    const std::size_t runStart = CloneNumbers::digitRunStart(name);
    const std::string prefix = name.substr(0, runStart);
    std::size_t width = name.size() - runStart;
    std::int32_t highest = width ? digitsValue(std::string_view(name).substr(runStart)) : 0;

    // Only a plain run of digits counts as the number of a sibling name ("Gun7.5" and "Gun5b"
    // carry none).
    const auto found = numbers.byPrefix.find(CloneNumbers::folded(prefix));
    if (found != numbers.byPrefix.end()) {
        if (found->second.overflow)
            throw Error("Overflow");
        if (found->second.value > highest) {
            highest = found->second.value;
            width = found->second.width;
        }
    }
    if (width == 0)
        return name + "2";
    if (highest == std::numeric_limits<std::int32_t>::max())
        throw Error("Overflow");
    std::string number = std::to_string(highest + 1);
    if (number.size() < width)
        number.insert(0, width - number.size(), '0');
    return prefix + number;
}

void ObjectTree::cloneInto(int source, int parent,
                           const std::function<int(int, const std::string &)> &addObject,
                           const std::function<void(const std::exception &)> &onFailure,
                           const std::function<void(int, int)> &beforeCopy,
                           std::vector<ClonedNode> &done)
{
    // Pre-order with a stack of our own, so a deep chain does not exhaust the call stack: each
    // copy, then its children in sibling order, each with its own descendants.
    std::vector<std::pair<int, int>> pending{{source, parent}}; // source node, parent of its copy
    CloneNumbers numbers = cloneNumbers();
    while (!pending.empty()) {
        const auto [from, under] = pending.back();
        pending.pop_back();
        int copy = -1;
        try {
            if (beforeCopy)
                beforeCopy(from, under);
            const std::string name = CloneName(from, numbers);
            copy = addObject(from, name);
            AddNode(copy, name, under);
            numbers.note(name);
            node(copy).checked = true;
            done.push_back({from, copy, name});
        } catch (const std::exception &e) {
            onFailure(e);
            continue;
        }
        // The children as they stand now; copies land under the new node, never under source.
        const std::vector<int> &children = node(from).children;
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, copy);
    }
}

std::vector<ObjectTree::ClonedNode>
ObjectTree::CloneSubtree(int source, int parent,
                         const std::function<int(int, const std::string &)> &addObject,
                         const std::function<void(const std::exception &)> &onFailure,
                         const std::function<void(int, int)> &beforeCopy)
{
    node(source);
    node(parent);
    if (IsInSubtree(parent, source))
        throw Error(kOwnChildrenMessage);
    std::vector<ClonedNode> done;
    cloneInto(source, parent, addObject, onFailure, beforeCopy, done);
    return done;
}

} // namespace hf
