#pragma once

// A mesh's vertices as the canvas's buffers hold them, worked out from its faces alone (no
// canvas, no OpenGL), so that the vertices of several meshes can be worked out at once.

#include "platform/rm/MeshBuilder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hf {

// One vertex as the buffers hold it. Every corner of a triangle carries the face's normal and
// centre, so the lighting computed per vertex is the same all over the face: flat shading.
// The colour's fourth byte, which no shader reads (every picture is opaque), is the edge
// flag: a scene's vertices are most of what the software renderer has to fault in and copy,
// so none of their bytes is padding.
struct GpuVertex {
    float pos[3];
    float centre[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[3];
    std::uint8_t edge; // the edge from this corner to the next is a polygon edge
};
static_assert(sizeof(GpuVertex) == 48);
static_assert(offsetof(GpuVertex, edge) == offsetof(GpuVertex, color) + 3);

// A group's texture and material as the mesh's faces name them (slots of its tables), and
// whether its faces are drawn from both sides.
struct BatchKey {
    std::uint32_t texture;
    std::uint32_t material;
    bool bothSides;
    bool operator==(const BatchKey &) const = default;
};

// A face's flat shading as its vertices carry it: its one normal (the sum of its fan
// triangles' areas, made unit) and its centre, from which a point light lights it, so that
// a four-cornered face shows no seam along its diagonal.
struct FaceShade {
    float normal[3];
    float centre[3];
};

// A mesh's vertices grouped by texture, material and sides: each group's triangles in face
// order, group after group from the first vertex, then the lines of the faces without area.
// A face followed by its mirror (a two-sided face) is written once, in a group drawn from both
// sides. The arrays are kept from mesh to mesh, so that many meshes are laid out without
// fresh memory for each.
struct MeshVertices {
    std::vector<BatchKey> keys;
    std::vector<int> perKey; // the triangles of each group
    int triangles = 0;       // of every group
    int lines = 0;
    std::vector<GpuVertex> vertices; // Count() of them are the mesh's
    int Count() const { return triangles * 3 + lines * 2; }
    // What the layout works in.
    std::vector<int> keyOf, cursor;
    std::vector<FaceShade> shades;
};

// Lays out the mesh's vertices into out. It reads the mesh and nothing else: meshes whose
// faces are all made (none waiting from AddFacesWhenNeeded) can be laid out on several
// threads at once, each mesh by one of them.
void LayOutVertices(const rm::MeshBuilder &mesh, MeshVertices &out);

} // namespace hf
