#include "model/LooseEnds.h"

#include "base/Error.h"
#include "base/Services.h"
#include "model/CellGrid.h"
#include "model/DuplicateVertices.h"
#include "ship/Ship.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace hf {

namespace {

// The starting minimum of the search: a vertex at this distance or beyond is never chosen.
constexpr float kFarAway = 9999.0f;
constexpr float kMirrorReach = 1.0f;
const std::string kCrLf = "\r\n";

// Widens the coordinates before subtracting, so neither the differences nor their squares overflow
// or lose precision as floats would.
double distanceOf(const PeoVertex &v, const PeoVertex &w)
{
    const double dy = static_cast<double>(v.y) - w.y;
    const double dx = static_cast<double>(v.x) - w.x;
    const double dz = static_cast<double>(v.z) - w.z;
    return std::sqrt(dy * dy + dx * dx + dz * dz);
}

// The vertices of one object filed under cubic cells, kept up to date as vertices move.
class MovingGrid {
public:
    // Keeps a reference to the vertex list and sizes its own tables from it, so the list must
    // outlive the grid and must not grow or shrink meanwhile.
    explicit MovingGrid(const std::vector<PeoVertex> &v)
        : v_(v)
        , cellOf_(v.size())
        , filed_(v.size(), false)
    {
        // Cells about the mean spacing of the box, as a power of two.
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        // Lets the first finite vertex set both corners; otherwise the box would always include
        // the origin.
        bool any = false;
        for (const PeoVertex &p : v) {
            if (!meshgrid::Finite(p.x, p.y, p.z))
                continue;
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = any ? std::min(lo[a], c[a]) : c[a];
                hi[a] = any ? std::max(hi[a], c[a]) : c[a];
            }
            any = true;
        }
        double reach = 0;
        for (int a = 0; a < 3; ++a)
            reach = std::max(reach, static_cast<double>(hi[a]) - lo[a]);
        // Aims at about one vertex per cell when they are spread evenly: a box 100 long with 1000
        // vertices gives 100 / 10 = 10.
        reach = reach / std::cbrt(static_cast<double>(std::max<std::size_t>(v.size(), 1)));
        // A box without extent, as with a single vertex or all of them in one place, gives no
        // usable cell size. The negated comparison also catches a value that is not a number.
        if (!(reach > 1e-30) || !std::isfinite(reach))
            reach = 1;
        side_ = meshgrid::SideAtLeast(reach);
        scale_ = 1 / side_;
        for (std::size_t i = 0; i < v.size(); ++i)
            Update(static_cast<std::int32_t>(i));
    }

    // Files vertex i again after it moved.
    void Update(std::int32_t i)
    {
        const auto k = static_cast<std::size_t>(i);
        if (filed_[k]) {
            // Looks in the remembered cell, because the vertex already has its new coordinates.
            // The last entry fills the gap, so order within a cell is lost and Nearest has to
            // sort.
            std::vector<std::int32_t> &list = cells_[cellOf_[k]];
            *std::find(list.begin(), list.end(), i) = list.back();
            list.pop_back();
            filed_[k] = false;
        }
        const PeoVertex &p = v_[k];
        // A vertex that is not finite stays out of the grid and so can never be found as a
        // neighbour.
        if (!meshgrid::Finite(p.x, p.y, p.z))
            return;
        const meshgrid::Cell c{axis(p.x), axis(p.y), axis(p.z)};
        cellOf_[k] = c;
        filed_[k] = true;
        cells_[c].push_back(i);
        if (!any_) {
            lo_ = hi_ = c;
            any_ = true;
        }
        // The bounds only grow. After a vertex leaves they may be wider than needed, which costs
        // some empty lookups but never hides a vertex.
        lo_ = {std::min(lo_.x, c.x), std::min(lo_.y, c.y), std::min(lo_.z, c.z)};
        hi_ = {std::max(hi_.x, c.x), std::max(hi_.y, c.y), std::max(hi_.z, c.z)};
    }

    // The vertex the scan in index order with a running float minimum from 9999 settles on,
    // or -1 when no other vertex is closer than 9999.
    std::int32_t Nearest(std::int32_t i)
    {
        const PeoVertex &p = v_[static_cast<std::size_t>(i)];
        if (!any_ || !meshgrid::Finite(p.x, p.y, p.z))
            return -1;
        const meshgrid::Cell c{axis(p.x), axis(p.y), axis(p.z)};
        found_.clear();
        double best = std::numeric_limits<double>::infinity();
        // Shrinks as nearer vertices turn up, and decides both which vertices are collected and
        // when the rings can stop.
        double bound = kFarAway;
        for (std::int64_t r = 0;; ++r) {
            if (!ring(c, r, i, best, bound))
                break; // the ring lies wholly outside the filed cells
            if (std::isfinite(best)) {
                // Every vertex the scan can settle on lies below two float steps above the
                // smallest distance; beyond that bound nothing matters (see below).
                const float f = static_cast<float>(best);
                // Two steps are needed because the scan keeps its minimum as a float, which may be
                // rounded up and then let in a slightly farther vertex. The outer minimum keeps
                // the bound from rising above the starting reach.
                bound = std::min<double>(
                    kFarAway, std::nextafter(std::nextafter(f, kFarAway * 2), kFarAway * 2));
            }
            // Cells of ring r + 1 and beyond lie at least r sides away.
            if (static_cast<double>(r) * side_ * (1 - 1e-9) >= bound)
                break;
        }
        // Only the vertices below the bound can change the running minimum once the first of
        // them has been met, and each of them is taken whatever came before it: so the scan
        // over them alone settles where the scan over all vertices does.
        std::erase_if(found_, [&](const auto &f) { return !(f.second < bound); });
        // Pairs sort by vertex index first, which restores the index order that the rings and
        // cells do not follow.
        std::sort(found_.begin(), found_.end());
        std::int32_t nearest = -1;
        float least = kFarAway;
        for (const auto &[w, d] : found_)
            if (d < bound && d < least) {
                // Rounding can decide the winner. A distance of 1.00000007 is stored as about
                // 1.00000012, so a later vertex at 1.0000001 still replaces it although it is
                // farther away.
                least = static_cast<float>(d);
                nearest = w;
            }
        return nearest;
    }

private:
    std::int32_t axis(float x) const
    {
        // Rounds down rather than towards zero; otherwise the cells on both sides of 0 would fall
        // together and be twice as wide.
        const double c = std::floor(static_cast<double>(x) * scale_);
        // Keeps the conversion to a 32-bit integer in range. Vertices beyond the limit share the
        // outermost cells, which can only make them seem nearer in cells than they are, so the
        // ring search does not stop too early.
        constexpr double clamp = 1 << 30;
        return static_cast<std::int32_t>(std::clamp(c, -clamp, clamp));
    }

    // Visits the cells at Chebyshev distance r; false when none of them can hold a vertex.
    // Vertices at or beyond the bound as it stands can be left out: it only comes down.
    bool ring(const meshgrid::Cell &c, std::int64_t r, std::int32_t self, double &best,
              double bound)
    {
        // Uses 64 bits because a cell index near the limit plus a large radius would not fit in
        // 32.
        const std::int64_t x0 = c.x - r, x1 = c.x + r, y0 = c.y - r, y1 = c.y + r, z0 = c.z - r,
                           z1 = c.z + r;
        // Only when the ring has passed the filed box on all six sides is there nothing left to
        // find; a ring that clears just some sides can still cross it.
        if (x0 < lo_.x && x1 > hi_.x && y0 < lo_.y && y1 > hi_.y && z0 < lo_.z && z1 > hi_.z)
            return false;
        const auto visit = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
            // The x and y loops are clipped to the box, but the two end caps are passed in
            // unclipped, so z has to be tested here.
            if (x < lo_.x || x > hi_.x || y < lo_.y || y > hi_.y || z < lo_.z || z > hi_.z)
                return;
            const auto found =
                cells_.find({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                             static_cast<std::int32_t>(z)});
            if (found == cells_.end())
                return;
            for (const std::int32_t w : found->second) {
                if (w == self)
                    continue;
                const double d =
                    distanceOf(v_[static_cast<std::size_t>(self)], v_[static_cast<std::size_t>(w)]);
                if (d < bound)
                    found_.push_back({w, d});
                // Updated even for a vertex beyond the bound, which does no harm as the bound is
                // capped when derived from it.
                best = std::min(best, d);
            }
        };
        for (std::int64_t x = std::max(x0, std::int64_t{lo_.x});
             x <= std::min(x1, std::int64_t{hi_.x}); ++x)
            for (std::int64_t y = std::max(y0, std::int64_t{lo_.y});
                 y <= std::min(y1, std::int64_t{hi_.y}); ++y) {
                // Columns on the rim of the ring are walked over their whole height, inner ones
                // only at both ends, so each cell of the shell is met once. For r = 1 that is 8
                // columns of 3 cells plus 2 caps, 26 in all.
                if (x == x0 || x == x1 || y == y0 || y == y1) {
                    for (std::int64_t z = std::max(z0, std::int64_t{lo_.z});
                         z <= std::min(z1, std::int64_t{hi_.z}); ++z)
                        visit(x, y, z);
                } else {
                    visit(x, y, z0);
                    if (z1 != z0)
                        visit(x, y, z1);
                }
            }
        return true;
    }

    const std::vector<PeoVertex> &v_;
    double side_ = 1;
    double scale_ = 1;
    std::unordered_map<meshgrid::Cell, std::vector<std::int32_t>, meshgrid::CellHash> cells_;
    std::vector<meshgrid::Cell> cellOf_;
    std::vector<bool> filed_;
    bool any_ = false;
    meshgrid::Cell lo_, hi_;
    // Kept as a member so that its storage is reused from one search to the next; Nearest clears
    // it at the start.
    std::vector<std::pair<std::int32_t, double>> found_;
};

// How many polygons use a vertex, and the last of them. When the count is 1, last names the only
// polygon, which is how the material of a loose end is found.
struct Use {
    std::int32_t count = 0;
    std::int64_t last = -1;
};

std::vector<Use> usesOf(const PeoObject &object)
{
    std::vector<Use> uses(object.vertices.size());
    const auto n = static_cast<std::int64_t>(object.vertices.size());
    for (std::size_t p = 0; p < object.polygons.size(); ++p) {
        const PeoPolygon &q = object.polygons[p];
        const std::int32_t c[3] = {q.vertex0, q.vertex1, q.vertex2};
        for (int k = 0; k < 3; ++k) {
            // A corner outside the list is passed over, and a repeated corner counts once per
            // polygon: corners 4, 4, 7 give one use each to vertices 4 and 7. Without this a
            // collapsed polygon would make its vertex look shared.
            if (c[k] < 0 || c[k] >= n || (k > 0 && c[k] == c[0]) || (k == 2 && c[2] == c[1]))
                continue;
            Use &u = uses[static_cast<std::size_t>(c[k])];
            ++u.count;
            u.last = static_cast<std::int64_t>(p);
        }
    }
    return uses;
}

bool twoSidedOf(const PeoObject &object, std::int64_t polygon,
                const std::vector<PeoMaterial> &materials)
{
    const std::int32_t m = object.polygons[static_cast<std::size_t>(polygon)].material;
    // The negative test comes first, since the cast would turn a negative index into a huge one.
    if (m < 0 || static_cast<std::size_t>(m) >= materials.size())
        throw Error("Material " + std::to_string(m) + " of polygon " + std::to_string(polygon)
                    + " of object '" + object.name + "' is out of range");
    return materials[static_cast<std::size_t>(m)].twoSided;
}

// A rehearsal that changes nothing: it asks for the same materials as FixLooseEnds will and drops
// the answers, so that a bad material index throws before any vertex has moved.
void checkLooseEnds(const PeoObject &object, const std::vector<PeoMaterial> &materials)
{
    const std::vector<Use> uses = usesOf(object);
    for (const Use &u : uses)
        if (u.count == 1)
            twoSidedOf(object, u.last, materials);
}

} // namespace

LooseEndCounts FixLooseEnds(PeoObject &object, const std::vector<PeoMaterial> &materials)
{
    LooseEndCounts counts;
    checkLooseEnds(object, materials);
    // Stays valid throughout the loop, because welding moves vertices but never alters a polygon's
    // corners.
    const std::vector<Use> uses = usesOf(object);
    std::vector<PeoVertex> &v = object.vertices;
    // Has to precede the loop's use of vertex 0 as the parking place.
    if (v.empty())
        return counts;
    MovingGrid grid(v);
    // Runs in index order on the live positions, so a vertex moved early is seen at its new place
    // by the searches that follow.
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto self = static_cast<std::int32_t>(i);
        if (uses[i].count == 0) {
            v[i].x = v[0].x;
            v[i].y = v[0].y;
            v[i].z = v[0].z;
            // Without this the grid would go on listing the vertex under its old cell, and
            // searches near its new position would miss it.
            grid.Update(self);
            ++counts.orphans;
            continue;
        }
        if (uses[i].count != 1)
            continue;
        // Counted before the tests below, so the total also covers loose ends that are left alone
        // or have no neighbour in reach.
        ++counts.looseEnds;
        if (twoSidedOf(object, uses[i].last, materials)) {
            ++counts.leftAlone;
            continue;
        }
        const std::int32_t nearest = grid.Nearest(self);
        if (nearest < 0)
            continue; // nothing within reach: it stays where it is
        ++counts.welded;
        PeoVertex &n = v[static_cast<std::size_t>(nearest)];
        // The neighbour is about the mirror image across y = 0, so both are brought to the plane
        // instead of one onto the other. With (10, 0.4, 5) and (10.2, -0.3, 5) the y sum is 0.1
        // and both get y = 0, while x and z stay different.
        if (std::fabs(v[i].x - n.x) < kMirrorReach && std::fabs(v[i].y + n.y) < kMirrorReach
            && std::fabs(v[i].z - n.z) < kMirrorReach) {
            v[i].y = 0;
            n.y = 0;
            // Here the neighbour moved as well, so it needs filing again too; the vertex itself is
            // filed after both branches.
            grid.Update(nearest);
        } else {
            v[i].x = n.x;
            v[i].y = n.y;
            v[i].z = n.z;
        }
        grid.Update(self);
    }
    return counts;
}

std::string FixMesh(Ship &ship, Services &services, ObjectDeletionView *view)
{
    std::string result;
    services.progress.SetBusy(true);
    const bool ok = Guarded(services, "frmHullforge", "FixMesh", "", [&] {
        ShipModel &model = ship.model;
        // Checks all live objects before the first is changed, so an error in a later one does not
        // leave the ship half fixed.
        for (const PeoObject &object : model.objects)
            if (!object.deleted())
                checkLooseEnds(object, model.materials);
        LooseEndCounts total;
        for (PeoObject &object : model.objects) {
            if (object.deleted())
                continue;
            const LooseEndCounts c = FixLooseEnds(object, model.materials);
            total.looseEnds += c.looseEnds;
            total.welded += c.welded;
            total.leftAlone += c.leftAlone;
            total.orphans += c.orphans;
        }
        services.progress.SetBusy(false);
        const std::string rdv = RemoveDuplicateVertices(ship, services, true, view);
        // Sets this method as the error context again for the steps after the call to
        // RemoveDuplicateVertices.
        SetErrorContext("frmHullforge", "FixMesh", "");

        // Unused materials take over the texture and flags of a template: material 0, or the
        // last one when material 0 is unused itself.
        std::vector<std::int64_t> used(model.materials.size(), 0);
        // Polygons of deleted objects do not keep a material in use, and an index outside the list
        // is skipped rather than counted.
        for (const PeoObject &object : model.objects)
            if (!object.deleted())
                for (const PeoPolygon &p : object.polygons)
                    if (p.material >= 0 && static_cast<std::size_t>(p.material) < used.size())
                        ++used[static_cast<std::size_t>(p.material)];
        std::int64_t unused = 0;
        std::size_t from = 0;
        for (std::size_t m = 0; m < model.materials.size(); ++m) {
            if (used[m] != 0)
                continue;
            // Material 0 is visited first, so the template is settled before any other material is
            // filled. With a single unused material the last one is material 0 itself, and it is
            // copied onto itself.
            if (m == 0)
                from = model.materials.size() - 1;
            const PeoMaterial &t = model.materials[from];
            // The entry is overwritten in place, not removed, so the material indices held by
            // polygons stay valid.
            PeoMaterial &target = model.materials[m];
            target.textureIndex = t.textureIndex;
            target.smoothing = t.smoothing;
            target.flatShaded = t.flatShaded;
            target.twoSided = t.twoSided;
            target.baseColor = t.baseColor;
            target.stripeColor = t.stripeColor;
            target.selfIlluminated = t.selfIlluminated;
            ++unused;
        }

        std::string orphanText;
        if (total.orphans == 1)
            orphanText = kCrLf + "One vertex marked as orphaned." + kCrLf + rdv;
        else if (total.orphans > 1)
            orphanText = kCrLf + std::to_string(total.orphans) + " vertices marked as orphaned."
                         + kCrLf + rdv;
        std::string materialText;
        if (unused == 1)
            materialText = kCrLf + "One material was marked as unused.";
        else if (unused > 1)
            materialText =
                kCrLf + std::to_string(unused) + " materials have been marked as unused.";
        std::string sidedText;
        if (total.leftAlone == 1)
            sidedText = kCrLf + "(A single polygon was left alone because of double-sidedness).";
        else if (total.leftAlone > 1)
            sidedText = kCrLf + "( " + std::to_string(total.leftAlone)
                        + " polygons left alone because of double-sidedness ).";
        // Welds lead the message, and the note on double-sided polygons appears only with them.
        // With 3 welds among 5 loose ends it reads 3 open faces on 5 polygons; if loose ends were
        // only left alone and nothing else was found, it says that nothing was fixed.
        if (total.welded > 0)
            result = "Hullforge fixed " + std::to_string(total.welded) + " open faces, on "
                     + std::to_string(total.looseEnds) + " polygons." + sidedText + orphanText
                     + materialText;
        else if (!(orphanText + materialText).empty())
            result = orphanText + materialText;
        else
            result = "Fixed nothing.";
    });
    // Repeated outside the guarded block, since a failure may skip the call inside it.
    services.progress.SetBusy(false);
    // A successful run always yields some text, so an empty result tells the caller that it
    // failed.
    return ok ? result : std::string();
}

} // namespace hf
