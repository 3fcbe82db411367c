#include "model/Hierarchy.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hf {

namespace {

PeoObject &objectAt(ShipModel &model, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= model.objects.size())
        throw Error("Object index " + std::to_string(index) + " is out of range");
    return model.objects[static_cast<std::size_t>(index)];
}

} // namespace

std::vector<std::int32_t> RecordNumbers(const ShipModel &model)
{
    std::vector<std::int32_t> numbers(model.objects.size(), 0);
    std::int32_t written = 0;
    for (std::size_t i = 0; i < model.objects.size(); ++i)
        if (!model.objects[i].deleted())
            numbers[i] = ++written;
    return numbers;
}

struct RecordIndex {
    const ShipModel *model = nullptr;
    std::size_t size = 0;               // of the table when it was numbered
    bool stale = true;                  // an object was deleted since
    std::vector<std::int32_t> objectOf; // record number - 1 -> object
};

namespace {

thread_local RecordIndex *activeRecords = nullptr;

void numberTable(RecordIndex &index)
{
    const ShipModel &model = *index.model;
    index.objectOf.clear();
    for (std::size_t i = 0; i < model.objects.size(); ++i)
        if (!model.objects[i].deleted())
            index.objectOf.push_back(static_cast<std::int32_t>(i));
    index.size = model.objects.size();
    index.stale = false;
}

} // namespace

RecordScope::RecordScope(const ShipModel &model)
{
    if (activeRecords && activeRecords->model == &model)
        return;
    index_ = std::make_unique<RecordIndex>();
    index_->model = &model;
    previous_ = activeRecords;
    activeRecords = index_.get();
}

RecordScope::~RecordScope()
{
    if (index_)
        activeRecords = previous_;
}

int ObjectOfRecord(const ShipModel &model, std::int32_t record)
{
    if (record <= 0)
        return -1;
    if (activeRecords && activeRecords->model == &model) {
        RecordIndex &index = *activeRecords;
        if (index.stale || index.size != model.objects.size())
            numberTable(index);
        const auto at = static_cast<std::size_t>(record - 1);
        return at < index.objectOf.size() ? index.objectOf[at] : -1;
    }
    std::int32_t counted = 0;
    for (std::size_t i = 0; i < model.objects.size(); ++i)
        if (!model.objects[i].deleted() && ++counted == record)
            return static_cast<int>(i);
    return -1;
}

void BuildObjectTree(Ship &ship)
{
    std::vector<ObjectTree::BuildEntry> entries;
    entries.reserve(ship.model.objects.size());
    for (const PeoObject &o : ship.model.objects)
        entries.push_back({o.name, o.motherKey});
    try {
        ship.objectTree.BuildFromMotherKeys(entries);
    } catch (const Error &) {
        // The objects the tree refused stay under its root: their mother keys say so from
        // now on, so every step after the refusal (the preview hangs each frame under the one
        // its key names) sees the hierarchy the tree shows, and the refusal is the only
        // message.
        const std::vector<std::int32_t> record = RecordNumbers(ship.model);
        const ObjectTree &tree = ship.objectTree;
        const std::optional<int> root = tree.Root();
        for (int o : tree.CreationOrder()) {
            std::int32_t &key = ship.model.objects[static_cast<std::size_t>(o)].motherKey;
            // Keys 0 and 1 name the root already.
            if (key > 1 && tree.Parent(o) == root)
                key = record[static_cast<std::size_t>(*root)];
        }
        throw;
    }
}

void RecalcHierarchyKeys(ShipModel &model, ObjectTree &tree)
{
    const std::vector<std::int32_t> record = RecordNumbers(model);
    // Every node is checked before any key changes, so a bad tree leaves the keys alone.
    for (int o : tree.CreationOrder()) {
        objectAt(model, o);
        if (record[static_cast<std::size_t>(o)] == 0)
            throw Error("The object tree holds the deleted object " + std::to_string(o));
    }
    if (!model.objects.empty())
        model.objects[0].motherKey = 0;
    // One pass over each node's children: first child is the daughter, each child's sister
    // the one after it in sibling order, the last one none. Every key of a node is written
    // exactly once (its sister key by its parent, or here when it has none), so the order of
    // the nodes does not matter.
    for (int o : tree.CreationOrder()) {
        PeoObject &object = model.objects[static_cast<std::size_t>(o)];
        const auto parent = tree.Parent(o);
        object.motherKey = parent ? record[static_cast<std::size_t>(*parent)] : 0;
        if (!parent)
            object.sisterKey = 0;
        const std::vector<int> &children = tree.Children(o);
        object.daughterKey =
            children.empty() ? 0 : record[static_cast<std::size_t>(children.front())];
        for (std::size_t c = 0; c < children.size(); ++c)
            model.objects[static_cast<std::size_t>(children[c])].sisterKey =
                c + 1 < children.size() ? record[static_cast<std::size_t>(children[c + 1])] : 0;
        tree.SetExpanded(o, true);
    }
}

bool HierarchyRecalc(Ship &ship, Services &services)
{
    return Guarded(services, "modPEO", "HierarchyRecalc", "", [&] {
        services.progress.SetObjectCount(ship.model.nObjects);
        RecalcHierarchyKeys(ship.model, ship.objectTree);
    });
}

// Who shares whose lists: for every object the objects whose sharedWith names it, as a list
// in table order threaded through two arrays (the first sharer of each object, the next
// sharer after each), so building it allocates nothing per object. An object is on one list
// at most. Entries can go stale (an object's sharedWith moved on); they are checked on use.
struct SharingIndex {
    const ShipModel *model = nullptr;
    std::vector<std::int32_t> first; // object -> its first sharer, or -1
    std::vector<std::int32_t> next;  // sharer -> the next one on its list, or -1
};

namespace {

// The index of the open SharingScope, if any (one deletion runs at a time, on one thread).
thread_local SharingIndex *activeIndex = nullptr;

SharingIndex *indexFor(const ShipModel &model)
{
    if (!activeIndex || activeIndex->model != &model
        || activeIndex->first.size() != model.objects.size())
        return nullptr;
    return activeIndex;
}

// Puts the ascending list starting at moved into the ascending list of owner.
void mergeInto(SharingIndex &index, std::int32_t owner, std::int32_t moved)
{
    std::int32_t *link = &index.first[static_cast<std::size_t>(owner)];
    while (moved >= 0) {
        while (*link >= 0 && *link < moved)
            link = &index.next[static_cast<std::size_t>(*link)];
        // Splice moved in here and go on from it with the rest of this list.
        const std::int32_t rest = index.next[static_cast<std::size_t>(moved)];
        index.next[static_cast<std::size_t>(moved)] = *link;
        *link = moved;
        link = &index.next[static_cast<std::size_t>(moved)];
        moved = rest;
    }
}

void handOverIndexed(ShipModel &model, SharingIndex &index, std::int32_t objIndex)
{
    const std::int32_t sharers = index.first[static_cast<std::size_t>(objIndex)];
    index.first[static_cast<std::size_t>(objIndex)] = -1;
    // The same rule as the scan below, over the sharers in table order.
    std::int32_t owner = -1;
    for (std::int32_t j = sharers; j >= 0; j = index.next[static_cast<std::size_t>(j)]) {
        const PeoObject &o = model.objects[static_cast<std::size_t>(j)];
        if (o.sharedWith == objIndex && j != objIndex && !o.deleted()) {
            owner = j;
            break;
        }
    }
    // The sharers that move on to the owner, kept in table order.
    std::int32_t moved = -1;
    std::int32_t *tail = &moved;
    for (std::int32_t j = sharers; j >= 0;) {
        const std::int32_t after = index.next[static_cast<std::size_t>(j)];
        PeoObject &o = model.objects[static_cast<std::size_t>(j)];
        if (o.sharedWith == objIndex && j != objIndex) {
            o.sharedWith = (j == owner || o.deleted()) ? -1 : owner;
            if (o.sharedWith >= 0) {
                *tail = j;
                tail = &index.next[static_cast<std::size_t>(j)];
            }
        }
        j = after;
    }
    *tail = -1;
    if (owner >= 0)
        mergeInto(index, owner, moved);
}

} // namespace

SharingScope::SharingScope(ShipModel &model)
{
    if (activeIndex && activeIndex->model == &model)
        return;
    index_ = std::make_unique<SharingIndex>();
    index_->model = &model;
    const std::size_t n = model.objects.size();
    index_->first.assign(n, -1);
    index_->next.assign(n, -1);
    // From the end, so each list comes out in table order.
    for (std::size_t j = n; j-- > 0;) {
        const std::int32_t s = model.objects[j].sharedWith;
        if (s >= 0 && static_cast<std::size_t>(s) < n) {
            index_->next[j] = index_->first[static_cast<std::size_t>(s)];
            index_->first[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(j);
        }
    }
    previous_ = activeIndex;
    activeIndex = index_.get();
}

SharingScope::~SharingScope()
{
    if (index_)
        activeIndex = previous_;
}

void HandOverSharing(ShipModel &model, std::int32_t objIndex)
{
    // The index holds the sharers of the objects of the table only; any other number goes
    // the long way.
    SharingIndex *index = indexFor(model);
    if (index && objIndex >= 0 && static_cast<std::size_t>(objIndex) < index->first.size()) {
        handOverIndexed(model, *index, objIndex);
        return;
    }
    std::int32_t owner = -1;
    for (std::size_t j = 0; j < model.objects.size(); ++j) {
        const PeoObject &o = model.objects[j];
        if (o.sharedWith == objIndex && static_cast<std::int32_t>(j) != objIndex && !o.deleted()) {
            owner = static_cast<std::int32_t>(j);
            break;
        }
    }
    for (std::size_t j = 0; j < model.objects.size(); ++j) {
        PeoObject &o = model.objects[j];
        if (o.sharedWith != objIndex || static_cast<std::int32_t>(j) == objIndex)
            continue;
        o.sharedWith = (static_cast<std::int32_t>(j) == owner || o.deleted()) ? -1 : owner;
    }
}

bool SetObjectDeleted(Ship &ship, Services &services, std::int32_t objIndex,
                      ObjectDeletionView *view)
{
    return Guarded(services, "modPeo", "SetObjectDeleted", std::to_string(objIndex), [&] {
        PeoObject &object = objectAt(ship.model, objIndex);
        const std::string name = object.name;
        services.log.WriteLog("Deleting object: " + name, 2);
        if (!ship.objectTree.Children(objIndex).empty() || !ship.objectTree.Contains(objIndex))
            throw Error("Object " + std::to_string(objIndex)
                        + " cannot be deleted while it has no node or still has children");
        // The windows first: when they fail, the object keeps its node and stays an object.
        if (view)
            view->ObjectDeleted(objIndex, name);
        ship.objectTree.RemoveLeaf(objIndex);
        // Every deleted object hands its sharing on, so no object that is written is left
        // pointing at lists that are no longer written.
        HandOverSharing(ship.model, objIndex);
        object.isDeleted = true;
        if (activeRecords && activeRecords->model == &ship.model)
            activeRecords->stale = true;
        object.name = kDeletedName;
    });
}

bool RecursiveNodeDelete(Ship &ship, Services &services, std::int32_t objIndex,
                         ObjectDeletionView *view)
{
    // Children before their parent, always the present first child, with a stack of our own
    // so that a chain of thousands of objects does not exhaust the call stack. A failure is
    // shown once; every node above the failing one keeps its node and stays an object rather
    // than losing a node with children under it.
    const SharingScope sharing(ship.model);
    // The view hears of the end of the run however it ends; a failure there is shown.
    struct Run {
        Services &services;
        ObjectDeletionView *view;
        std::int32_t top;
        ~Run()
        {
            if (view)
                Guarded(services, "modPeo", "RecursiveNodeDelete", std::to_string(top),
                        [&] { view->RunEnds(); });
        }
    } run{services, view, objIndex};
    if (view)
        view->RunStarts(objIndex);
    std::vector<std::int32_t> pending{objIndex};
    bool entered = false; // the node on top has had its check
    while (!pending.empty()) {
        const std::int32_t node = pending.back();
        if (!entered) {
            const bool known =
                Guarded(services, "modPeo", "RecursiveNodeDelete", std::to_string(node), [&] {
                    if (!ship.objectTree.Contains(node))
                        throw Error("Object " + std::to_string(node)
                                    + " has no node in the object tree");
                });
            if (!known)
                return false;
        }
        const std::vector<int> &children = ship.objectTree.Children(node);
        if (!children.empty()) {
            pending.push_back(children.front());
            entered = false;
            continue;
        }
        if (!SetObjectDeleted(ship, services, node, view))
            return false;
        pending.pop_back();
        // The parent below has had its check already.
        entered = true;
    }
    return true;
}

bool remLowPolObject(Ship &ship, Services &services, std::int32_t objIndex,
                     ObjectDeletionView *view)
{
    bool ok = true;
    const bool guarded = Guarded(services, "modPeo", "remLowPolObject", "objNo", [&] {
        objectAt(ship.model, objIndex);
        if (objIndex == 0)
            return;
        const SharingScope sharing(ship.model);
        HandOverSharing(ship.model, objIndex);
        // The object's node is found by its key: names need not be unique.
        if (!ship.objectTree.Contains(objIndex))
            return;
        // What hangs below keeps its geometry: it moves up to the mother in sibling order.
        const std::optional<int> mother = ship.objectTree.Parent(objIndex);
        const std::vector<int> children = ship.objectTree.Children(objIndex);
        if (!mother && !children.empty())
            return;
        for (const int child : children) {
            ship.objectTree.MakeLastChild(child, *mother);
            if (view)
                view->ChildMovedUp(child, *mother);
        }
        ok = SetObjectDeleted(ship, services, objIndex, view);
        ok = HierarchyRecalc(ship, services) && ok;
    });
    return guarded && ok;
}

} // namespace hf
