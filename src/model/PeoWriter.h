#pragma once

#include "base/Paths.h"
#include "preview/Math3D.h"

#include <cstdint>
#include <vector>

namespace hf {

struct Ship;
struct Services;
struct PeoMaterial;

// Writes the whole model into the PEO file at path, version 1280 when isExpansion, else 1026.
// The keys must be current (HierarchyRecalc). Recomputes the face normals, and the vertex
// normals for 1280 or for 1026 with the vertex-normal switch on, and leaves them and the saved
// list offsets in the model. The file is built in memory and then put in place through a
// temporary file, so a failure (thrown as hf::Error, reported by the calling command) never
// touches the file it would replace. Header material counts that do not describe the material
// table (a count that is neither 0 nor its length, or no count for a table with materials) are
// refused before anything of the model changes.
void SavePEO(Ship &ship, Services &services, const fs::path &path, bool isExpansion);

// The file's bytes, with the same changes to the model as SavePEO. Throws hf::Error.
std::vector<std::uint8_t> BuildPEO(Ship &ship, Services &services, bool isExpansion);

// The material flag word: 2 smoothing, 4 flat shaded, 8 two-sided, 16 base colour,
// 32 stripe colour, 64 self-illuminated.
std::uint16_t convertMatFlags(const PeoMaterial &material);

// Element n of the matrix counted from 1; 0.0 when n lies outside 1..16.
float GetMatrixElement(std::int32_t n, const Matrix &matrix);

} // namespace hf
