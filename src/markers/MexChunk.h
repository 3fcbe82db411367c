#pragma once

#include "preview/Math3D.h"

#include <string>

namespace hf {

// The chunk name that marks a removed marker: its slot stays, the writer leaves it out.
inline constexpr const char *kDeletedChunkName = "**DELETED**";

// One marker point of the mesh-extension file: where it is, where it points (the sizes, for
// the bounding box), its names, the two angles of its cone (degrees), its display colour
// (0..255 per component), its level and its one-letter kind ("c" collision sphere, "g" gun,
// "d" damage point, "e" engine, "r" bounding box, "k" dock point, "s" salvage point, "n"
// navigation light). An empty kind is a slot that holds no marker (a chunk the reader skipped).
struct MexChunk {
    // Collision sphere: its centre; bounding box: its minimum corner; others: the point.
    Vec3 position;
    // The way the point faces; for the bounding box its size along x, y and z.
    Vec3 direction;
    std::string name;      // the chunk name ("Gun0"); the file keeps at most 7 characters
    std::string pointName; // dock, salvage and light points: the ship data's name for them
    float coneAngle = 0;   // degrees; the radius for the collision sphere and navigation lights
    float edgeAngle = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    int level = 0; // kept for collision spheres and bounding boxes
    std::string kind;
};

} // namespace hf
