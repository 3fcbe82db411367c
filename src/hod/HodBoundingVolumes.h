#pragma once

#include "hod/HodRecords.h"
#include "model/ShipModel.h"

// The bounding volumes of the export: per object the box (BBOX) and sphere (BSPH) of its
// collision form, and for the first object the whole-ship volume (BNDV). They keep the
// editor's axes, scaled by a quarter; only the meshes are turned into the sequel's axes.
namespace hf::hod {

// Fills the BBOX and BSPH chunks of collision form objectNumber (1-based; the form must exist)
// from model object objectNumber - 1, and the BNDV chunk while objectNumber is 1. The box is
// the object's stored box, not recomputed; the sphere is centred on the box centre and reaches
// the farthest vertex.
void CalcBoundingVolumes(HodFile &hodOut, const ShipModel &model, int objectNumber);

} // namespace hf::hod
