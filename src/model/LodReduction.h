#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hf {

struct Ship;
struct Services;
struct ShipModel;
struct PeoObject;
class ObjectDeletionView;

// The three check boxes of "Create Level of Detail mesh".
struct LodSymmetry {
    bool xy = false; // xyCheck "Keep symmetry in the XY-plane"
    bool yz = false; // yzCheck "Keep symmetry in the YZ-plane"
    bool xz = false; // xzCheck "Keep symmetry in the XZ-plane"
};

// How the reduction rebuilds the preview once the model changed.
class MeshRebuildView {
public:
    virtual ~MeshRebuildView() = default;
    // Builds the frame and mesh of one object anew (the preview skips deleted ones).
    virtual void Add3Dobject(Ship &ship, Services &services, int objIndex) = 0;
    // Lets the main window repaint once.
    virtual void Repaint() {}
};

// The merge distance of a level: 10 x level over (322.036 over the reference extent), the
// reference being the x extent of object 0's box, its y extent with XZ symmetry. A reference
// of 0 (or an infinite one) throws hf::Error("Division by zero"); no objects throws too.
float LodMergeDistance(const ShipModel &model, std::int32_t level, bool xzSymmetry);

// Reduces one object: every vertex that is still kept when its turn comes takes each later
// vertex within distance on every axis (snapping itself onto the symmetry planes first, and
// never taking a vertex near the plane x = 0 or y = 0 when it is not near it itself); with XZ
// symmetry a merged vertex whose mirror across y = 0 lies within 1.0 of a kept one (as the pass
// goes) is kept again. The kept vertices become the list (and workVertices) and the polygons
// name their new indices. A polygon corner outside the list throws before anything changes.
// Near-linear: a grid of cells at least the distance wide, and one of side 1 for the mirrors.
struct LodObjectResult {
    std::int32_t removed = 0;
    bool moved = false; // some vertex was snapped onto a plane
};
LodObjectResult ReduceObjectLod(PeoObject &object, float distance, const LodSymmetry &symmetry);

// The reduction of "LOD1 !" .. "LOD4 !" and "Go !": every object that is not deleted is
// reduced, RemPolyOverhead removes what collapsed, the message box tells how many vertices
// went, and whenever anything changed the keys are recalculated and the preview rebuilt.
void MakeLOD(Ship &ship, Services &services, std::int32_t level, const LodSymmetry &symmetry,
             MeshRebuildView *preview = nullptr, ObjectDeletionView *view = nullptr);

// The level typed in txtHighLOD: a number has to lie above 4 and below 21 (outside, nothing is
// done and nothing said) and is then rounded half to even, so the level runs from 4 to 21;
// notANumber asks for the message "Please enter a number between 5 and 20".
struct HighLodLevel {
    bool notANumber = false;
    std::optional<std::int32_t> level;
};
HighLodLevel ReadHighLodLevel(std::string_view text);

// cmdGoLOD: reads the text and runs MakeLOD, or shows the message.
void GoHighLod(Ship &ship, Services &services, std::string_view text, const LodSymmetry &symmetry,
               MeshRebuildView *preview = nullptr, ObjectDeletionView *view = nullptr);

} // namespace hf
