#pragma once

#include "base/Services.h"
#include "ship/Ship.h"
#include "preview/Math3D.h"

// The math routines that read a model object of the ship. Each records its error context and
// handles its own failures: a bad index shows the error window and gives what was computed so
// far (zeros).
namespace hf {

// The Euler angles of object objIndex's stored rotation; (0, 0, 0) for objIndex -1, without
// touching the model.
Vec3 GetEulersFromMx(Ship &ship, Services &services, int objIndex);

// The centre of polygon polyIndex of object objIndex.
Vec3 CalcCenterOfFace(Ship &ship, Services &services, int polyIndex, int objIndex);

} // namespace hf
