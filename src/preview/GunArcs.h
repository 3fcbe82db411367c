#pragma once

#include "base/Services.h"
#include "markers/GunRecords.h"
#include "markers/MexChunk.h"
#include "preview/ScenePreview.h"

#include <array>
#include <vector>

// The firing arcs of turreted guns: the wedge (a fan from the gun's position to the outline of
// the region its turn and declination limits span on a sphere) and the sector (that region of
// the sphere itself, with one flat triangle along each turn limit). Both orient their marker's
// frame like the model object that steers the gun, and a slaved gun takes its master's limits.
namespace hf {

// A shape in the coordinates of the marker's frame (the gun's position is the origin).
struct ArcShape {
    std::vector<Vec3> vertices;
    std::vector<std::array<int, 3>> triangles; // in the order they go to the mesh
};

// The wedge of radius modelExtent / 1.5 in steps of 15 degrees; the sector of radius
// 1.5 x largestZ in steps of 10 degrees. Spans so wide that the counts pass the 16-bit
// limits of the shape (for the sector also a grid of more than 32767 points) fail with
// hf::Error before anything is made.
ArcShape WedgeShape(const GunArcRecord &gun, double modelExtent);
ArcShape SectorShape(const GunArcRecord &gun, float largestZ);

// The model object whose orientation the arc takes, as the record names it; a slaved gun
// whose record names none is bound by its master's names (messageWanted then says the user
// is told) and, slaved or not, takes its master's limits (copyMasterLimits).
struct ArcBinding {
    int boundObject = 0;
    bool messageWanted = false;
    bool copyMasterLimits = false;
};
ArcBinding BindArc(const Ship &ship, const GunRecords &guns, int gun);

// The sum of the Euler angles of object and its ancestors as the wedge (withObject0: object 0
// counts when the walk reaches it) or the sector (object 0 never counts as an ancestor) add
// them. A mother link naming no object fails with hf::Error.
Vec3 ArcAngles(const Ship &ship, int object, bool withObject0);

// Adds the wedge or the sector of gun (an index into guns) to the mesh of view, puts the frame
// at chunk.position and turns it, from no turn, about x, y and z by the bound object's angles.
// Failures show the error window; a gun or master that has no record fails before anything
// changes.
void CreatePieceOfCake(Ship &ship, Services &services, ScenePreview &preview, GunRecords &guns,
                       int gun, const MexChunk &chunk, Object3D &view);
void CreateSphereCutOut(Ship &ship, Services &services, ScenePreview &preview, GunRecords &guns,
                        int gun, const MexChunk &chunk, Object3D &view);

} // namespace hf
