#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hf {

struct Ship;
struct ShipModel;
class ObjectTree;
struct Services;
struct SharingIndex;

// What the windows must undo when an object is deleted: its mesh leaves the preview and its
// name leaves the object combo boxes (the first entry equal to the name, searched before the
// name changes). The node leaves ship.objectTree right after this returns (a failure here
// keeps the object and its node); the tree widget follows the model.
class ObjectDeletionView {
public:
    virtual ~ObjectDeletionView() = default;
    virtual void ObjectDeleted(int objectIndex, const std::string &name) = 0;
    // A child of an object about to be deleted alone has become the last child of that
    // object's mother in ship.objectTree (called before the object's ObjectDeleted). Its keys
    // are recalculated once the deletion is done.
    virtual void ChildMovedUp(int /*objectIndex*/, int /*newMother*/) {}
    // A run of deletions starts: object top and its sub-tree are deleted next, children
    // before their parent. RunEnds follows when the run is over, after a failure too, so a
    // view can do once for the whole sub-tree what it would otherwise do per object (a run
    // that fails leaves the objects not deleted as they were).
    virtual void RunStarts(int /*top*/) {}
    virtual void RunEnds() {}
};

// Record number of every object: 1 + the number of objects that are not deleted and stand
// before it in the table; 0 for a deleted object. This is the number the writer stores the
// object's record under.
std::vector<std::int32_t> RecordNumbers(const ShipModel &model);

// The object the record number names (the inverse of RecordNumbers); -1 when none has it.
int ObjectOfRecord(const ShipModel &model, std::int32_t record);

// While one is open (on this thread), ObjectOfRecord answers from one numbering of the table
// instead of counting through it for every question: the loops that build the preview of
// every object, each finding its mother by her record number, open one. A deletion while it
// is open, or a table that grew, makes it number the table anew at the next question.
struct RecordIndex;
class RecordScope {
public:
    explicit RecordScope(const ShipModel &model);
    ~RecordScope();
    RecordScope(const RecordScope &) = delete;
    RecordScope &operator=(const RecordScope &) = delete;

private:
    std::unique_ptr<RecordIndex> index_;
    RecordIndex *previous_ = nullptr;
};

// Builds ship.objectTree from the objects' mother keys after a load. Throws hf::Error on a
// mother key that names no object or makes a cycle (see ObjectTree::BuildFromMotherKeys).
void BuildObjectTree(Ship &ship);

// Copies the tree into motherKey, daughterKey and sisterKey of every object that has a node
// (record numbers; 0 = none) and expands every node. Object 0 gets mother 0. Deleted objects
// keep their old keys; no key written here names one. Throws hf::Error when a node names an
// object the table does not hold or a deleted one.
void RecalcHierarchyKeys(ShipModel &model, ObjectTree &tree);

// The same under the error guard: false (after the error window) when it failed, so a save
// can stop before it touches the file. Shows nObjects in lblNoOfObjs first.
bool HierarchyRecalc(Ship &ship, Services &services);

// Deletes object objIndex and its descendants, children before their parent (depth first),
// the object itself last, as one run of the view (RunStarts, RunEnds). False when a deletion
// failed; what was done stays done, and a node whose child could not be deleted keeps its
// node and stays an object.
bool RecursiveNodeDelete(Ship &ship, Services &services, std::int32_t objIndex,
                         ObjectDeletionView *view = nullptr);

// Marks one object deleted: logs it, tells the view, removes its node (which must have no
// children left), hands its list sharing over (HandOverSharing) and sets the deletion flag
// with the mark as its name. The slot and every index stay.
bool SetObjectDeleted(Ship &ship, Services &services, std::int32_t objIndex,
                      ObjectDeletionView *view = nullptr);

// The list sharing of a deleted object moves on: the first object (in table order) that
// shares its lists and is not deleted owns them from now on; every other object that shared
// them shares that first one's. A deleted sharer is pointed at nothing.
void HandOverSharing(ShipModel &model, std::int32_t objIndex);

// While one lives, HandOverSharing on its model reads who shares whose lists from an index
// built once, instead of scanning every object twice per call, so a run of deletions stays
// linear in the objects. For the span of a run that changes sharedWith only through
// HandOverSharing and adds no object (a deletion: the sub-tree walk and the windows' undo);
// nested scopes on the same model use the outer one.
class SharingScope {
public:
    explicit SharingScope(ShipModel &model);
    ~SharingScope();
    SharingScope(const SharingScope &) = delete;
    SharingScope &operator=(const SharingScope &) = delete;

private:
    std::unique_ptr<SharingIndex> index_; // only in the outermost scope
    SharingIndex *previous_ = nullptr;
};

// Removes an object that has no polygons left, and only that object: its sharing moves on;
// when it still has a tree node, its children (with their descendants) become the last
// children of its mother, it is deleted and the keys are recalculated. Object 0, the root,
// is never removed.
bool remLowPolObject(Ship &ship, Services &services, std::int32_t objIndex,
                     ObjectDeletionView *view = nullptr);

} // namespace hf
