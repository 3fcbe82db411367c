#pragma once

#include "hod/HodRecords.h"
#include "model/ShipModel.h"

#include <cstdint>

// The collision meshes of the export: one BSRM form per object, holding DESC (its mesh and
// joint), BBOX and BSPH (its bounding volumes), TRIS (its welded vertices and triangles), VNRM
// (one normal per welded vertex) and SSUB (face lists and flags). The geometry comes from the
// object's level-0 mesh as the export built it, so it is already in the sequel's axes.
namespace hf::hod {

// Phase 1: makes the collision forms of objects 1 to hodObjectCount anew (an earlier run's
// forms are dropped). Needs every object's MULT record with its level-0 mesh. An object
// without triangles gets empty TRIS, VNRM and SSUB lists.
void BuildCollisionMeshes(HodExport &hod, const ShipModel &model);

// 16 + 12 x vertices + 6 x faces.
std::int32_t CalcTRISsize(const BsrmForm &form);
// 16 + 12 x normals + 6 x faces.
std::int32_t CalcVNRMsize(const BsrmForm &form);
// 52 + the sizes of the six chunks (the form type and each child's tag and size).
std::int32_t CalcBSRMsize(const BsrmForm &form);

// The unit normal (A - B) x (B - C) of collision triangle face (0-based) of the form, with
// A, B, C its corners in stored order; the zero vector for a degenerate triangle. The cross
// product is taken in floats, its length in double.
Vec3 CalcCollisionFaceNormals(const BsrmForm &form, std::size_t face);

} // namespace hf::hod
