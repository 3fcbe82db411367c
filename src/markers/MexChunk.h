#pragma once

#include "preview/Math3D.h"

#include <string>

namespace hf {

// One marker point of the mesh-extension file: where it is, where it points (the sizes, for
// the bounding box), its names, the two angles of its cone (degrees), its display colour
// (0..255 per component), its level and its one-letter kind ("c" collision sphere, "g" gun,
// "d" damage point, "e" engine, "r" bounding box, "k" dock point, "s" salvage point, "n"
// navigation light). The chunk name "**DELETED**" marks a removed chunk.
struct MexChunk {
    Vec3 position;
    Vec3 direction;
    std::string chunkName;
    std::string pointName;
    float coneAngle = 0;
    float edgeAngle = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    int level = 0;
    std::string kind;
};

} // namespace hf
