#pragma once

#include "model/Hierarchy.h"
#include "model/ObjectTree.h"
#include "ship/SubsystemPorts.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the object tree and the object panel do to the ship, without any widget: rename,
// clone, delete and move objects, the panel's texts and the matrix typed into it. The window
// shows the results; tests call these directly.
namespace hf {

// The lists of object names kept in step with the objects (cmbObjectList and the advanced
// window's cmbMatrixObjectList).
class ObjectNameLists {
public:
    virtual ~ObjectNameLists() = default;
    virtual void AddName(const std::string &name) = 0;
    // The first entry from the top equal to oldName takes newName.
    virtual void ReplaceFirstName(const std::string &oldName, const std::string &newName) = 0;
    // The first entry from the top equal to name leaves the lists.
    virtual void RemoveFirstName(const std::string &name) = 0;
    // The same for each name in turn; lists that can do it in one pass over their entries
    // do so (the first k entries equal to a name that comes k times leave).
    virtual void RemoveFirstNames(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            RemoveFirstName(name);
    }
};

// The neighbours an object edit reaches.
struct ObjectPorts {
    PreviewPort &preview;
    MarkerPort &markers;
    AnimationPort &animation;
};

// Tells every party of a deletion: the preview, the name lists, then extra (the tree widget),
// which also hears of the children moved up to their grandmother. Within a run of deletions
// the names leave the lists together when the run ends, in one pass over each list.
class DeletionFanOut : public ObjectDeletionView {
public:
    DeletionFanOut(Ship &ship, const ObjectPorts &ports, ObjectNameLists &names,
                   ObjectDeletionView *extra)
        : ship_(ship)
        , ports_(ports)
        , names_(names)
        , extra_(extra)
    {}
    void ObjectDeleted(int objectIndex, const std::string &name) override;
    void ChildMovedUp(int objectIndex, int newMother) override;
    void RunStarts(int top) override;
    void RunEnds() override;

private:
    Ship &ship_;
    ObjectPorts ports_;
    ObjectNameLists &names_;
    ObjectDeletionView *extra_;
    int runs_ = 0;                     // runs open (a run inside a run belongs to the outer one)
    std::vector<std::string> leaving_; // names of the run's deleted objects, in deletion order
};

// Positions around the last run of digits of a name: mode 1 the length of the text before the
// run, 2 the run's length, 3 the 1-based position after it; 0 for any other mode.
int GetPositions(const std::string &name, int mode);

// Why a rename was refused; nothing when the name is acceptable.
std::optional<std::string> RenameRefusal(const std::string &newName);
// The object takes the new name: the name lists, the object, its animated-object entry, its
// view record and its tree node. Every text is taken, the empty one included, except the
// deletion mark, which is refused with a message (an object so named would vanish from the
// file and shift every later link); false then.
bool RenameObject(Ship &ship, Services &services, ObjectPorts &ports, ObjectNameLists &names,
                  int objIndex, const std::string &newName);

// Appends a copy of object source named name as object nObjects and returns its index: the
// copy shares the source's lists (sharedWith) and holds copies of its polygons, vertex
// positions and face normals, counts, flags and matrix; its links stay empty until the next
// HierarchyRecalc. Builds its preview and, with markerStep, adds one gun marker.
int PEOobjectAdd(Ship &ship, Services &services, ObjectPorts &ports, int source,
                 const std::string &name, bool markerStep);

// "Clone": copies the selected object with its sub-tree under the selected object's parent,
// in pre-order, with fresh names, then recalculates the links and hangs each copy's frame
// under its mother. Nothing for no selection or the root. A copy that fails is reported and
// skipped with its descendants; the rest goes on. Returns the copies made.
std::vector<ObjectTree::ClonedNode> CloneObject(Ship &ship, Services &services, ObjectPorts &ports,
                                                ObjectNameLists &names, int selected);

// "Delete": deletes the object and its sub-tree (each deleted object hands its list sharing
// on), removes their meshes, name-list entries and nodes, recalculates the links and clears the
// selection when the selected object is among them. extraView (the tree widget) hears of each
// deletion after the preview and the name lists. Returns the objects deleted.
std::vector<int> DeleteObject(Ship &ship, Services &services, ObjectPorts &ports,
                              ObjectNameLists &names, ObjectDeletionView *extraView, int selected);

// The drop of a dragged node on a target: a move makes the dragged node the target's last
// child, recalculates the links and hangs its frame under the new mother; a target inside the
// dragged node's sub-tree is refused with the message box.
ObjectTree::DropResult DropObject(Ship &ship, Services &services, ObjectPorts &ports,
                                  std::optional<int> dragged, std::optional<int> target);

// The timing of a press on the tree: a drag starts only when the left button alone has been
// held for more than one second. Times are seconds (since midnight).
class TreeDragTimer {
public:
    void MouseDown(double now)
    {
        if (start_ < 0)
            start_ = now;
    }
    bool MayStartDrag(int buttons, int nodeCount, double now) const
    {
        return buttons == 1 && nodeCount > 0 && start_ >= 0 && now - start_ > 1.0;
    }
    // After a mouse-up or a drop the next press is timed afresh.
    void Reset() { start_ = -1; }
    double start() const { return start_; }

private:
    double start_ = -1;
};

// The texts of the object panel for one object.
struct ObjectMatrixTexts {
    std::array<std::string, 16> localmatrix; // element k - 1 in box k
    std::array<std::string, 3> txtPos;       // elements 3, 7, 11
    std::array<std::string, 3> shear;        // elements 12, 13, 14
    std::string scale;                       // element 15
};
ObjectMatrixTexts MatrixTexts(const Matrix &matrix);
// The advanced window's size grid: extent x, y, z; maximum x, y, z; minimum x, y, z.
std::array<std::string, 9> ExtentTexts(const PeoObject &object);
// An angle in radians shown in degrees rounded to 3 decimal places, halves to even.
std::string DegreesText(float radians);

// The ten input boxes in the order "Apply" checks them: rotation x, y, z, position x, y, z,
// shear x, y, z, scale.
using MatrixBoxes = std::array<std::string, 10>;
struct MatrixInput {
    std::optional<Matrix> matrix; // the new matrix when every box converted
    std::string message;          // otherwise the message to show (empty for a range failure)
};
// Converts every box (strict reading) before anything changes: the message names each box
// that is not a number; a number beyond the 32-bit float range throws hf::Error ("Overflow").
MatrixInput MatrixFromBoxes(const MatrixBoxes &boxes);

} // namespace hf
