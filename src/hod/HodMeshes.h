#pragma once

#include "hod/HodRecords.h"
#include "model/ShipModel.h"

#include <cstdint>

// The export's meshes: one MULT chunk per object, holding one BMSH chunk per level of detail.
// A BMSH chunk has one part per STAT texture the object's triangles use; every triangle
// corner becomes a vertex of its own, mapped into the sequel's axes.
namespace hf::hod {

// Phase 1: MULT record objectNumber, named "Root_mesh" under the joint "Root" for the first
// object and name + "_mesh" under the joint of its own name for any other.
void AddObjectMult(HodFile &hodOut, const ShipModel &model, int objectNumber);

// Every phase: grows the object's LOD list to phase entries and builds BMSH record phase
// (LOD phase - 1) from the object's triangles. The object needs its MULT record of phase 1.
void AddObjectBmsh(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase);

// Fills the parts of BMSH record phase of MULT objectNumber and updates the MULT's sizes.
void BuildBMSH(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase);

// Stores the size of every BMSH record of the MULT in its header and returns the MULT size.
std::int32_t CalcMULTsize(MultChunk &mult);

// An editor point (x, y, z) in the sequel's axes: a quarter turn about z and a quarter scale.
Vec3 HodPosition(const Vec3 &editorPoint);
// An editor normal (nx, ny, nz) in the sequel's axes, unscaled.
Vec3 HodNormal(const Vec3 &editorNormal);

} // namespace hf::hod
