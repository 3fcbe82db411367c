#include "model/ObjectEditing.h"

#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "preview/Math3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace hf {

namespace {

constexpr const char *kModule = "frmHullforge";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

PeoObject &objectAt(Ship &ship, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ship.model.objects.size())
        throw Error("Object index " + std::to_string(index) + " is out of range");
    return ship.model.objects[static_cast<std::size_t>(index)];
}

// A typed value stored into a 32-bit float; beyond its range the conversion fails.
float toFloat(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw Error("Overflow");
    return static_cast<float>(value);
}

// The objects of a sub-tree, the node first.
std::vector<int> subtreeOf(const ObjectTree &tree, int object)
{
    std::vector<int> found;
    std::vector<int> pending{object};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        found.push_back(node);
        const std::vector<int> &children = tree.Children(node);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

} // namespace

void DeletionFanOut::ObjectDeleted(int objectIndex, const std::string &name)
{
    ports_.preview.RemoveObjectMesh(ship_, objectIndex);
    ports_.preview.SetObjectViewName(ship_, objectIndex, kDeletedName);
    if (runs_ > 0)
        leaving_.push_back(name);
    else
        names_.RemoveFirstName(name);
    if (extra_)
        extra_->ObjectDeleted(objectIndex, name);
}

void DeletionFanOut::ChildMovedUp(int objectIndex, int newMother)
{
    if (extra_)
        extra_->ChildMovedUp(objectIndex, newMother);
}

void DeletionFanOut::RunStarts(int top)
{
    ++runs_;
    if (extra_)
        extra_->RunStarts(top);
}

void DeletionFanOut::RunEnds()
{
    if (runs_ > 0 && --runs_ == 0) {
        std::vector<std::string> names;
        names.swap(leaving_);
        names_.RemoveFirstNames(names);
    }
    if (extra_)
        extra_->RunEnds();
}

int GetPositions(const std::string &name, int mode)
{
    SetErrorContext(kModule, "GetPositions", name + "|" + std::to_string(mode));
    int first = 0;
    int last = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (isDigit(name[i])) {
            if (first == 0)
                first = static_cast<int>(i) + 1;
            last = static_cast<int>(i) + 1;
        }
    }
    if (first == 0) {
        first = 1;
    } else {
        // Only the last run of digits counts: a non-digit inside first..last moves first on.
        for (int p = first; p <= last; ++p)
            if (!isDigit(name[static_cast<std::size_t>(p - 1)]))
                first = p + 1;
    }
    switch (mode) {
    case 1:
        return first - 1;
    case 2:
        return last - first + 1;
    case 3:
        return last + 1;
    default:
        return 0;
    }
}

std::optional<std::string> RenameRefusal(const std::string &newName)
{
    // Any other text is a name, the empty one included: only the deletion mark would make the
    // object count as deleted.
    if (newName == kDeletedName)
        return std::string("\"") + kDeletedName
               + "\" marks deleted objects and cannot be an object's name.";
    return std::nullopt;
}

bool RenameObject(Ship &ship, Services &services, ObjectPorts &ports, ObjectNameLists &names,
                  int objIndex, const std::string &newName)
{
    bool renamed = false;
    Guarded(services, kModule, "treeHierarchy_AfterLabelEdit", "0|" + newName, [&] {
        PeoObject &object = objectAt(ship, objIndex);
        if (const auto refusal = RenameRefusal(newName)) {
            services.prompts.MsgBox(*refusal, MsgButtons::OK, MsgIcon::Exclamation, {});
            return;
        }
        const std::string oldName = object.name;
        names.ReplaceFirstName(oldName, newName);
        object.name = newName;
        if (ship.objectTree.Contains(objIndex))
            ship.objectTree.SetText(objIndex, newName);
        if (object.animIndex >= 0)
            ports.animation.RenameAnimatedObject(ship, object.animIndex, newName);
        ports.preview.SetObjectViewName(ship, objIndex, newName);
        renamed = true;
    });
    return renamed;
}

int PEOobjectAdd(Ship &ship, Services &services, ObjectPorts &ports, int source,
                 const std::string &name, bool markerStep)
{
    const int n = static_cast<int>(ship.model.objects.size());
    SetErrorContext(kModule, "PEOobjectAdd",
                    std::to_string(source) + "|" + std::to_string(n) + "|" + name);
    const PeoObject &from = objectAt(ship, source);

    PeoObject copy;
    copy.name = name;
    copy.sharedWith = source;
    copy.polygons = from.polygons;
    for (PeoPolygon &p : copy.polygons)
        p.work = 0;
    copy.vertices.reserve(from.vertices.size());
    for (const PeoVertex &v : from.vertices)
        copy.vertices.push_back({v.x, v.y, v.z, 0, 0});
    copy.faceNormals = from.faceNormals;
    copy.nFaceNormals = from.nFaceNormals;
    copy.nVertexNormals = from.nVertexNormals;
    copy.nPolygons = from.nPolygons;
    copy.nVertices = from.nVertices;
    copy.flags = from.flags;
    copy.matrix = from.matrix;
    copy.animIndex = -1;
    ship.model.objects.push_back(std::move(copy));
    ship.model.nObjects = static_cast<std::int32_t>(ship.model.objects.size());

    // The record exists from here on: a failure of its preview or marker is shown, and the copy
    // still gets its node, so no object is left outside the tree.
    Guarded(services, kModule, "PEOobjectAdd",
            std::to_string(source) + "|" + std::to_string(n) + "|" + name, [&] {
                // The other objects keep their frames and meshes: a fresh set of records
                // would leave their frames in the scene beyond the reach of every command.
                ports.preview.GrowObjectViews(ship, n + 1);
                ports.preview.SetObjectViewName(ship, n, name);
                services.log.LogLine("Creating: " + std::to_string(n) + " " + name);
                ports.preview.Add3Dobject(ship, services, n);
                if (markerStep)
                    ports.markers.cmdMexAdd_Click(ship, services);
            });
    return n;
}

std::vector<ObjectTree::ClonedNode> CloneObject(Ship &ship, Services &services, ObjectPorts &ports,
                                                ObjectNameLists &names, int selected)
{
    std::vector<ObjectTree::ClonedNode> copies;
    ObjectTree &tree = ship.objectTree;
    Guarded(services, kModule, "cmdCloneObject_Click", "", [&] {
        if (selected < 0 || !tree.Contains(selected) || !tree.Parent(selected))
            return;
        const bool markerStep =
            services.prefs.CreateGunChunkOnClone && ports.markers.SelectGunsNode();
        const int parent = *tree.Parent(selected);
        std::map<int, int> copyOf;

        // Each copy records its context before its name is formed: a number too large for 32
        // bits in the name is reported as that copy's failure.
        const auto beforeCopy = [&](int source, int copyParent) {
            SetErrorContext(kModule, "RecursivelyCloneOffspring",
                            std::to_string(tree.CreationPosition(source)) + "|"
                                + std::to_string(tree.CreationPosition(copyParent)));
        };
        const auto addObject = [&](int source, const std::string &newName) {
            const int sourceParent = source == selected ? parent : copyOf.at(*tree.Parent(source));
            const std::string sourcePosition = std::to_string(tree.CreationPosition(source));
            const std::string parentPosition = std::to_string(tree.CreationPosition(sourceParent));
            const std::string &text = tree.Text(source);
            services.log.WriteLog("Checking: " + text + " -- " + parentPosition, 1);
            if (services.log.admits(2)) {
                const std::string &parentText = tree.Text(sourceParent);
                services.log.WriteLog(text + " " + ObjectTree::KeyOf(source), 2);
                services.log.WriteLog("   orig parent: " + parentText, 2);
                services.log.WriteLog("   adding: " + newName + "/" + sourcePosition, 2);
                services.log.WriteLog("   new parent: " + parentText, 2);
                services.log.WriteLog("             : " + ObjectTree::KeyOf(sourceParent), 2);
            }
            const int n = PEOobjectAdd(ship, services, ports, source, newName, markerStep);
            names.AddName(newName);
            copyOf[source] = n;
            return n;
        };
        const auto onFailure = [&](const std::exception &e) {
            services.errors.ReportError(e.what());
        };
        copies = tree.CloneSubtree(selected, parent, addObject, onFailure, beforeCopy);
    });
    if (copies.empty())
        return copies;
    // The keys first, then the frames: each copy hangs under its mother once its key names it.
    // The copies were built as they were appended and keep those meshes and log lines; only
    // their frames move.
    if (HierarchyRecalc(ship, services)) {
        Guarded(services, kModule, "cmdCloneObject_Click", "", [&] {
            // Each copy's frame finds its mother by her record number: one numbering of the
            // table serves them all, instead of a count through it per copy.
            const RecordScope records(ship.model);
            std::vector<int> copied;
            copied.reserve(copies.size());
            for (const ObjectTree::ClonedNode &c : copies)
                copied.push_back(c.copy);
            ports.preview.HangFrames(ship, services, copied);
        });
    }
    return copies;
}

std::vector<int> DeleteObject(Ship &ship, Services &services, ObjectPorts &ports,
                              ObjectNameLists &names, ObjectDeletionView *extraView, int selected)
{
    std::vector<int> deleted;
    std::vector<int> subtree;
    Guarded(services, kModule, "cmdDeleteObject_Click", "", [&] {
        const ObjectTree &tree = ship.objectTree;
        if (selected < 0 || !tree.Contains(selected) || !tree.Parent(selected))
            return;
        subtree = subtreeOf(tree, selected);
        // Every deleted object hands its list sharing on as it goes (SetObjectDeleted), read
        // from one index of the sharing for the whole sub-tree.
        DeletionFanOut fanOut(ship, ports, names, extraView);
        const SharingScope sharing(ship.model);
        RecursiveNodeDelete(ship, services, selected, &fanOut);
    });
    if (subtree.empty())
        return deleted;
    for (int object : subtree)
        if (ship.model.objects[static_cast<std::size_t>(object)].deleted())
            deleted.push_back(object);
    HierarchyRecalc(ship, services);
    for (int object : deleted)
        if (object == ship.frame.selectedObject)
            ship.frame.selectedObject = -1;
    return deleted;
}

ObjectTree::DropResult DropObject(Ship &ship, Services &services, ObjectPorts &ports,
                                  std::optional<int> dragged, std::optional<int> target)
{
    ObjectTree::DropResult result = ObjectTree::DropResult::Nothing;
    try {
        result = ship.objectTree.Drop(dragged, target);
    } catch (const std::exception &) {
        // Any other refusal of the move ends the drop without a message; nothing changed.
        return ObjectTree::DropResult::Nothing;
    }
    if (result == ObjectTree::DropResult::OwnDescendant) {
        services.prompts.MsgBox(ObjectTree::kOwnChildrenMessage, MsgButtons::OK, MsgIcon::None, {});
    } else if (result == ObjectTree::DropResult::Moved) {
        if (HierarchyRecalc(ship, services)) {
            try {
                ports.preview.RehangFrame(ship, services, *dragged);
            } catch (const std::exception &e) {
                services.errors.ReportError(e.what());
            }
        }
    }
    return result;
}

namespace {

// A panel number with the system's decimal separator. Apply reads the boxes in the system
// locale, so a box shown with "." in a "," locale would come back as a group separator:
// "0.5" as 5, "28.648" degrees as 28648.
std::string shown(std::string text)
{
    const char decimalPoint = systemNumberLocale().decimalPoint;
    std::replace(text.begin(), text.end(), '.', decimalPoint);
    return text;
}

std::string shownFloat(float value)
{
    return shown(FloatText(value));
}

} // namespace

ObjectMatrixTexts MatrixTexts(const Matrix &matrix)
{
    ObjectMatrixTexts texts;
    for (std::size_t k = 0; k < 16; ++k)
        texts.localmatrix[k] = shownFloat(matrix[k]);
    texts.txtPos = {shownFloat(matrix[3]), shownFloat(matrix[7]), shownFloat(matrix[11])};
    texts.shear = {shownFloat(matrix[12]), shownFloat(matrix[13]), shownFloat(matrix[14])};
    texts.scale = shownFloat(matrix[15]);
    return texts;
}

std::array<std::string, 9> ExtentTexts(const PeoObject &object)
{
    return {shownFloat(object.extent.x),    shownFloat(object.extent.y),
            shownFloat(object.extent.z),    shownFloat(object.maxCorner.x),
            shownFloat(object.maxCorner.y), shownFloat(object.maxCorner.z),
            shownFloat(object.minCorner.x), shownFloat(object.minCorner.y),
            shownFloat(object.minCorner.z)};
}

std::string DegreesText(float radians)
{
    // The product of two 32-bit floats is itself a 32-bit float; only the division by pi
    // runs in 64 bits. Rounding the product first decides some third decimals.
    const float product = radians * 180.0f;
    const double degrees = double{product} / 3.14159265359;
    double rounded = RoundHalfEven(degrees * 1000.0) / 1000.0;
    if (rounded == 0)
        rounded = 0; // no "-0"
    return shown(DoubleText(rounded));
}

MatrixInput MatrixFromBoxes(const MatrixBoxes &boxes)
{
    static constexpr const char *kLabels[10] = {"rot. X ",  "rot. Y ", "rot. Z ",  "pos. X ",
                                                "pos. Y ",  "pos. Z ", "shear X ", "shear Y ",
                                                "shear Z ", "scale "};
    MatrixInput input;
    std::array<double, 10> values{};
    std::string errors;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::optional<double> value = StrictNumber(boxes[i]);
        if (value) {
            values[i] = *value;
            continue;
        }
        if (!errors.empty())
            errors += ", ";
        errors += kLabels[i] + boxes[i];
    }
    if (!errors.empty()) {
        input.message = "Error in numeric input (" + errors + "), please re-enter.";
        return input;
    }
    // Every value is converted before the matrix is built, so a value out of range changes
    // nothing.
    const double k = static_cast<float>(3.14159265359 / 180.0);
    const Vec3 angles{toFloat(-values[0] * k), toFloat(-values[1] * k), toFloat(-values[2] * k)};
    std::array<float, 7> rest{};
    for (std::size_t i = 0; i < rest.size(); ++i)
        rest[i] = toFloat(values[i + 3]);
    Matrix m = EulerToMatrix(angles);
    m[3] = rest[0];
    m[7] = rest[1];
    m[11] = rest[2];
    m[12] = rest[3];
    m[13] = rest[4];
    m[14] = rest[5];
    m[15] = rest[6];
    input.matrix = m;
    return input;
}

} // namespace hf
