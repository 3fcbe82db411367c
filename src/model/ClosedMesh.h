#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

struct Ship;
struct Services;
struct PeoObject;
struct PeoPolygon;
struct PeoMaterial;

// What the closed-mesh check finds in one object. Edge e of polygon p is 3p + corner: corner
// 0 runs vertex0 -> vertex1, 1 vertex1 -> vertex2, 2 vertex2 -> vertex0. An edge is open when
// no other edge of the object joins the same two vertex indices (either way round).
struct ClosedMeshAnalysis {
    std::int64_t polygons = 0;           // P
    std::int64_t vertices = 0;           // V
    std::int64_t lines = 0;              // L: the distinct edges
    std::int64_t singleSided = 0;        // S: open edges of single-sided polygons
    std::int64_t doubleSided = 0;        // D: open edges of double-sided ones
    std::int64_t backToBack = 0;         // B
    std::int64_t euler = 0;              // X = P + V - L
    std::vector<std::int64_t> openEdges; // the single-sided open edges, ascending
    // One polygon per mendable hole (three single-sided open edges closing a triangle), in the
    // order of the hole's edges (i, j, k) in openEdges: a copy of edge i's polygon with the
    // corners (end of i, start of i, the far end of j), so it runs along each neighbour's edge
    // the other way and faces the way its neighbours face. Found only when S > 2.
    std::vector<PeoPolygon> holes;
};

// Analyses one object: pairs the edges by sorting their vertex pairs, counts the back-to-back
// pairs (marking, as the check always did, each polygon that forms one with an earlier polygon
// in work = -1, the others 0) and lists the holes as triangles of the open-edge graph. An open
// edge whose material is not in the list throws hf::Error.
ClosedMeshAnalysis AnalyseClosedMesh(PeoObject &object, const std::vector<PeoMaterial> &materials);

// The one message the check shows for an object.
std::string ClosedMeshMessage(const std::string &name, const ClosedMeshAnalysis &analysis);

// The "Watertightness" button: one message per object that is not deleted and has polygons,
// then, when it has mendable holes, the question whether to add their polygons (on Yes they
// are appended to the object's list). A failure ends the check in the error window.
void CheckClosedMesh(Ship &ship, Services &services);

} // namespace hf
