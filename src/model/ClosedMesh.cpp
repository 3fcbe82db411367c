/*
 * Tests whether each object's triangle mesh is closed, reports the verdict to the user and offers
 * to fill the triangular gaps it finds. For each object the analysis numbers every polygon edge,
 * groups edges that join the same two vertices, and derives the counts, the back-to-back marks and
 * the list of fill polygons from those groups. The message text depends on the counts alone, so it
 * can be built without the mesh. Analysis changes only the polygons' work field; polygons are
 * appended later, and only after a Yes. The fill list therefore has to be used while the object's
 * polygon list is still the one that was analysed.
 */
#include "model/ClosedMesh.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace hf {

namespace {

const std::string kCrLf = "\r\n";

using Triple = std::array<std::int32_t, 3>;

// The smallest of the three turns: the same for every turn of one corner order.
Triple smallestTurn(std::int32_t a, std::int32_t b, std::int32_t c)
{
    // Arrays compare element by element, so (3,1,2), (1,2,3) and (2,3,1) all give (1,2,3), while
    // the opposite winding (3,2,1) gives (1,3,2).
    return std::min({Triple{a, b, c}, Triple{b, c, a}, Triple{c, a, b}});
}

// Any corner other than 0 or 1 is treated as 2; callers pass an edge number modulo 3, which keeps
// it in range.
std::int32_t edgeStart(const PeoPolygon &p, int corner)
{
    return corner == 0 ? p.vertex0 : (corner == 1 ? p.vertex1 : p.vertex2);
}

std::int32_t edgeEnd(const PeoPolygon &p, int corner)
{
    return corner == 0 ? p.vertex1 : (corner == 1 ? p.vertex2 : p.vertex0);
}

// Works in O(n log n) by sorting turn classes instead of comparing every pair of polygons. For
// polygons 0 = (0,1,2) and 1 = (0,2,1), polygon 1's reversed class is (0,1,2), whose first member
// 0 precedes its own class's first member 1, so polygon 1 is marked and counted once.
void findBackToBack(PeoObject &object, ClosedMeshAnalysis &a)
{
    // Polygon q pairs with an earlier unmarked p when q is one of p's reversed turns, i.e.
    // when q's turn class is the class of p reversed. So in each pair of classes the one that
    // appears first survives whole and every member of the other is marked; a class that is
    // its own reverse (a corner named twice) keeps its first member only, and a polygon naming
    // one vertex three times matches all three tests.
    const std::size_t count = object.polygons.size();
    std::vector<std::pair<Triple, std::size_t>> byClass(count);
    std::vector<Triple> reversed(count);
    for (std::size_t p = 0; p < count; ++p) {
        const PeoPolygon &q = object.polygons[p];
        byClass[p] = {smallestTurn(q.vertex0, q.vertex1, q.vertex2), p};
        reversed[p] = smallestTurn(q.vertex0, q.vertex2, q.vertex1);
    }
    // Pairs sort by class and then by polygon index, so the first entry of each run is the
    // earliest polygon of that class; classFirst depends on this.
    std::sort(byClass.begin(), byClass.end());
    // Each class once, ascending, with its first polygon; and each polygon's class.
    std::vector<Triple> classKey;
    std::vector<std::size_t> classFirst;
    std::vector<std::size_t> classOf(count);
    for (std::size_t e = 0; e < count; ++e) {
        if (e == 0 || byClass[e].first != byClass[e - 1].first) {
            classKey.push_back(byClass[e].first);
            classFirst.push_back(byClass[e].second);
        }
        // The class just pushed, or still current, is the last one in classKey, hence size() - 1.
        classOf[byClass[e].second] = classKey.size() - 1;
    }
    for (std::size_t p = 0; p < count; ++p) {
        PeoPolygon &q = object.polygons[p];
        const std::size_t mine = classOf[p];
        bool marked = false;
        // True only when a corner repeats: (5,5,7) and its reverse (5,7,5) both turn to (5,5,7).
        if (classKey[mine] == reversed[p]) {
            if (classFirst[mine] != p) {
                marked = true;
                a.backToBack += (q.vertex0 == q.vertex1 && q.vertex1 == q.vertex2) ? 3 : 1;
            }
        } else {
            // classKey is ascending because it was filled from the sorted list, which the binary
            // search needs. When the reversed class is absent, the polygon has no partner and
            // stays unmarked.
            const auto other = std::lower_bound(classKey.begin(), classKey.end(), reversed[p]);
            if (other != classKey.end() && *other == reversed[p]
                && classFirst[static_cast<std::size_t>(other - classKey.begin())]
                       < classFirst[mine]) {
                marked = true;
                a.backToBack += 1;
            }
        }
        // Written for every polygon, so marks left by an earlier run are overwritten.
        q.work = marked ? -1 : 0;
    }
}

void findHoles(const PeoObject &object, ClosedMeshAnalysis &a)
{
    // Open edges are unique vertex pairs, so three of them close a triangle only on three
    // different vertices, and each triangle is one hole, found by the scan at its edges in
    // ascending order. The triangles of the open-edge graph are listed by degree order (each
    // edge pointing to the vertex of higher degree), then sorted into that order.
    const std::vector<std::int64_t> &open = a.openEdges;
    // Vertex indices are renumbered from 0 in order of first use, so the per-vertex arrays below
    // grow with the number of open edges and not with the size of the mesh.
    std::unordered_map<std::int32_t, std::int32_t> dense;
    std::vector<std::int32_t> degree;
    struct OpenEdge {
        std::int32_t from, to; // dense vertex numbers
    };
    std::vector<OpenEdge> edges(open.size(), OpenEdge{-1, -1});
    const auto denseOf = [&](std::int32_t v) {
        auto [slot, fresh] = dense.try_emplace(v, static_cast<std::int32_t>(degree.size()));
        if (fresh)
            degree.push_back(0);
        return slot->second;
    };
    for (std::size_t e = 0; e < open.size(); ++e) {
        const PeoPolygon &p = object.polygons[static_cast<std::size_t>(open[e] / 3)];
        const int corner = static_cast<int>(open[e] % 3);
        const std::int32_t s = edgeStart(p, corner), t = edgeEnd(p, corner);
        // An edge from a vertex to itself cannot be a side of a triangle; its entry keeps from =
        // -1 and is passed over when the graph is built.
        if (s == t)
            continue;
        edges[e] = {denseOf(s), denseOf(t)};
        ++degree[static_cast<std::size_t>(edges[e].from)];
        ++degree[static_cast<std::size_t>(edges[e].to)];
    }
    // A strict total order: lower degree first, ties by dense number. Pointing each edge upward in
    // it leaves no cycles, so a triangle is met exactly once, from its lowest vertex, and the
    // outgoing lists stay short even around a vertex with many open edges.
    const auto before = [&](std::int32_t u, std::int32_t w) {
        return degree[static_cast<std::size_t>(u)] != degree[static_cast<std::size_t>(w)]
                   ? degree[static_cast<std::size_t>(u)] < degree[static_cast<std::size_t>(w)]
                   : u < w;
    };
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> out(degree.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].from < 0)
            continue;
        auto [u, w] = edges[e];
        if (!before(u, w))
            std::swap(u, w);
        out[static_cast<std::size_t>(u)].push_back({w, static_cast<std::int32_t>(e)});
    }
    // For the vertex u being scanned, holds the open edge from u to each of its higher neighbours,
    // or -1 where there is none.
    std::vector<std::int32_t> edgeTo(degree.size(), -1);
    std::vector<std::array<std::int32_t, 3>> triangles;
    for (std::size_t u = 0; u < out.size(); ++u) {
        for (const auto &[w, e] : out[u])
            edgeTo[static_cast<std::size_t>(w)] = e;
        // Walks u to v to w; if u also has an edge to w, the three edges close a triangle.
        for (const auto &[v, e1] : out[u])
            for (const auto &[w, e2] : out[static_cast<std::size_t>(v)])
                if (const std::int32_t e3 = edgeTo[static_cast<std::size_t>(w)]; e3 >= 0) {
                    std::array<std::int32_t, 3> t{e1, e2, e3};
                    std::sort(t.begin(), t.end());
                    triangles.push_back(t);
                }
        // Only the entries set for this u are cleared, which is cheaper than refilling the array.
        // Left in place, they would make the next u appear joined to vertices it does not touch.
        for (const auto &[w, e] : out[u])
            edgeTo[static_cast<std::size_t>(w)] = -1;
    }
    std::sort(triangles.begin(), triangles.end());
    for (const auto &[i, j, k] : triangles) {
        const PeoPolygon &owner = object.polygons[static_cast<std::size_t>(open[i] / 3)];
        const int ci = static_cast<int>(open[i] % 3);
        const PeoPolygon &pj = object.polygons[static_cast<std::size_t>(open[j] / 3)];
        const int cj = static_cast<int>(open[j] % 3);
        const std::int32_t si = edgeStart(owner, ci), ti = edgeEnd(owner, ci);
        const std::int32_t sj = edgeStart(pj, cj), tj = edgeEnd(pj, cj);
        // The end of edge j that edge i does not touch. With i running 4 to 5 and j running 5 to
        // 6, far is 6 and the new polygon is (5,4,6).
        const std::int32_t far = (sj == si || sj == ti) ? tj : sj;
        PeoPolygon hole = owner;
        hole.vertex0 = ti;
        hole.vertex1 = si;
        hole.vertex2 = far;
        a.holes.push_back(hole);
    }
}

} // namespace

ClosedMeshAnalysis AnalyseClosedMesh(PeoObject &object, const std::vector<PeoMaterial> &materials)
{
    ClosedMeshAnalysis a;
    const std::vector<PeoPolygon> &polygons = object.polygons;
    a.polygons = static_cast<std::int64_t>(polygons.size());
    a.vertices = static_cast<std::int64_t>(object.vertices.size());

    // The first edge of each vertex pair claims every later one; an edge nothing claims and
    // that claims nothing is open. Sorting the edges by their vertex pair groups them.
    const std::int64_t edgeCount = 3 * a.polygons;
    std::vector<std::pair<std::uint64_t, std::int64_t>> byPair(static_cast<std::size_t>(edgeCount));
    for (std::int64_t e = 0; e < edgeCount; ++e) {
        const PeoPolygon &p = polygons[static_cast<std::size_t>(e / 3)];
        const int corner = static_cast<int>(e % 3);
        const std::int32_t s = edgeStart(p, corner), t = edgeEnd(p, corner);
        // The smaller index fills the high 32 bits, so 7 to 3 and 3 to 7 share one key. The casts
        // through uint32 stop a negative index from spreading its sign bits over the other half.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(s, t))) << 32)
            | static_cast<std::uint32_t>(std::max(s, t));
        byPair[static_cast<std::size_t>(e)] = {key, e};
    }
    std::sort(byPair.begin(), byPair.end());
    std::vector<bool> open(static_cast<std::size_t>(edgeCount), false);
    // Each run of equal keys is one distinct edge. A run of one is open; a run of three or more,
    // where several polygons meet, still counts as one line and is not open.
    for (std::size_t g = 0; g < byPair.size();) {
        std::size_t end = g + 1;
        while (end < byPair.size() && byPair[end].first == byPair[g].first)
            ++end;
        ++a.lines;
        if (end == g + 1)
            open[static_cast<std::size_t>(byPair[g].second)] = true;
        g = end;
    }
    // Going through edges in number order, not in sorted pair order, is what makes openEdges
    // ascending. Materials are looked up only for open edges, so a bad index on a polygon with no
    // open edge passes unnoticed here.
    for (std::int64_t e = 0; e < edgeCount; ++e) {
        if (!open[static_cast<std::size_t>(e)])
            continue;
        const std::int32_t m = polygons[static_cast<std::size_t>(e / 3)].material;
        if (m < 0 || static_cast<std::size_t>(m) >= materials.size())
            throw Error("Material " + std::to_string(m) + " is out of range");
        if (materials[static_cast<std::size_t>(m)].twoSided) {
            ++a.doubleSided;
        } else {
            ++a.singleSided;
            a.openEdges.push_back(e);
        }
    }
    findBackToBack(object, a);
    // A closed tetrahedron gives 4 + 4 - 6 = 2. All vertices of the object count, so one that no
    // polygon uses raises the result by 1.
    a.euler = a.polygons + a.vertices - a.lines;
    if (a.singleSided > 2)
        findHoles(object, a);
    return a;
}

// The order of the tests matters, since each return narrows what remains: past the first two, s is
// above 0, and past the tests on x, x is exactly 2.
std::string ClosedMeshMessage(const std::string &name, const ClosedMeshAnalysis &a)
{
    const std::int64_t s = a.singleSided, d = a.doubleSided, x = a.euler, b = a.backToBack;
    const std::string btb =
        b == 0 ? std::string()
               : kCrLf + "( " + std::to_string(b) + " Pairs of 'back-to-back' polygons found ).";
    const std::string object = "Object '" + name + "'";
    if (s == 0 && d == 0)
        return x == 2 ? object + " is waterproof." + btb
                      : object + " has " + std::to_string(b) + " pairs of 'back-to-back' polygons.";
    if (s == 0)
        return x <= 2 ? object
                            + " is considered waterproof, because the only 'open' edges are "
                              "double-sided."
                            + btb
                      : object
                            + " is considered waterproof, because the only 'open' edges are "
                              "double-sided,"
                            + kCrLf + "which may account for some polygon overhead." + btb;
    // Each missing patch lowers the count by one: a triangulated cube lacking one side has 10
    // polygons, 8 vertices and 17 lines, so x is 1 and one hole is reported.
    if (x < 2)
        return d == 0 ? object + " has " + std::to_string(2 - x) + " holes." + btb
                      : "Although object '" + name
                            + "' has some double-sided 'open' edges, there still are about "
                            + std::to_string(2 - x) + " holes." + btb;
    if (x > 2)
        return object + " still has holes, and also some poly/vertex overhead." + btb;
    if (d == 0)
        return object + " is closed, but it seems to have a rim of " + std::to_string(s)
               + " 'open' edges, which are not double-sided.";
    return "Poly's: " + std::to_string(a.polygons) + kCrLf
           + "Vertices: " + std::to_string(a.vertices) + kCrLf + "Lines: " + std::to_string(a.lines)
           + kCrLf + "Double-sided open edges: " + std::to_string(d) + kCrLf
           + "Single-sided open edges: " + std::to_string(s) + kCrLf + " 'back-to-back' pairs: "
           + std::to_string(b) + kCrLf + "Euler count: " + std::to_string(x);
}

void CheckClosedMesh(Ship &ship, Services &services)
{
    services.progress.SetBusy(true);
    // An exception leaves the whole loop, so later objects go unchecked, while polygons already
    // added to earlier objects stay.
    Guarded(services, "frmHullforge", "CheckClosedMesh", "", [&] {
        for (PeoObject &object : ship.model.objects) {
            // An object without polygons (a joint, say) is no mesh to check.
            if (object.deleted() || object.polygons.empty())
                continue;
            ClosedMeshAnalysis a = AnalyseClosedMesh(object, ship.model.materials);
            services.prompts.MsgBox(ClosedMeshMessage(object.name, a), MsgButtons::OK,
                                    MsgIcon::None, "");
            if (a.holes.empty())
                continue;
            // Asked separately for each object; any answer but Yes skips only this one.
            const MsgResult answer = services.prompts.MsgBox(
                "Hullforge found " + std::to_string(a.holes.size())
                    + " mendable holes in your mesh, do wish to continue fixing?",
                MsgButtons::YesNo, MsgIcon::Question, "Hullforge face-fix");
            if (answer != MsgResult::Yes)
                continue;
            object.polygons.insert(object.polygons.end(), a.holes.begin(), a.holes.end());
            // The stored count has to follow the list's new size.
            object.nPolygons += static_cast<std::int32_t>(a.holes.size());
        }
    });
    // Placed after the guarded block, so the busy state also ends when the check failed inside it.
    services.progress.SetBusy(false);
}

} // namespace hf
