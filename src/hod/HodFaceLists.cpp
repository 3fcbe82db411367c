/*
 * Turns the triangles of a collision form into its SSUB chunk and sets the form's sizes. BuildSSUB
 * collects corners and normals, GroupFaceLists groups the triangles through a vertex index,
 * NearestAxis picks an axis for a list from the sum of its normals, and AxisFlag turns the three
 * tallies into flags. Triangle numbers are 1-based during the grouping and zero-based once stored
 * in the form. The SSUB size is worked out from the finished lists, so it comes after them.
 */
#include "hod/HodFaceLists.h"

#include "base/Error.h"
#include "hod/HodCollisionMeshes.h"
#include "preview/Math3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace hf::hod {

namespace {

// Each component of g's normal lies within a tenth of itself of m's; a zero component never
// does.
bool alike(const Vec3 &g, const Vec3 &m)
{
    // The tolerance comes from g alone, so the order of the arguments matters: g 1.0 against m
    // 0.905 differs by 0.095, under 0.1, and passes; swapped, the same gap is over 0.0905 and
    // fails.
    return std::fabs(g.x - m.x) < std::fabs(g.x) / 10.0f
           && std::fabs(g.y - m.y) < std::fabs(g.y) / 10.0f
           && std::fabs(g.z - m.z) < std::fabs(g.z) / 10.0f;
}

float dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The angle between the direction and the plane across the axis, in degrees.
float planeAngle(float d)
{
    // A unit vector's component can round a hair past 1; the angle is then 90 degrees.
    const double clamped = std::clamp(static_cast<double>(d), -1.0, 1.0);
    return std::fabs(Rad2Deg(static_cast<float>(ArcSin(clamped))));
}

// A face list in the making: items go in at the next free position, or one before it, so
// that a newcomer smaller than the one it joins for stands ahead of it.
class FaceList {
public:
    FaceList(std::vector<std::int32_t> &items, std::int32_t owner)
        : items_(items)
        , owner_(owner)
    {}

    void join(std::int32_t triangle, std::int32_t comparedWith)
    {
        if (items_.empty())
            items_.push_back(owner_);
        if (items_.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error("A face list of the collision mesh would hold more than 32767 triangles");
        if (triangle < comparedWith) {
            // The last item is doubled and the newcomer overwrites the first copy: [2] joined by 1
            // becomes [2, 2], then [1, 2]. Only the last item moves, so the list as a whole need
            // not be sorted.
            items_.push_back(items_.back());
            items_[items_.size() - 2] = triangle;
        } else {
            items_.push_back(triangle);
        }
    }
    // m joins: it is compared with the item at the last position.
    void joinAsNeighbour(std::int32_t m) { join(m, items_.empty() ? owner_ : items_.back()); }

private:
    std::vector<std::int32_t> &items_;
    std::int32_t owner_;
};

} // namespace

// Opens a list for each triangle that no earlier list has taken. With faces (1,2,3) and (2,3,4),
// triangle 1 meets nobody else at vertex 1 and its list stays empty; triangle 2 meets 1 at vertex
// 2 and gets [1, 2]. If their normals are alike, 2 joins once more as a neighbour of 1, giving [1,
// 2, 2], since only m is passed over.
std::vector<std::vector<std::int32_t>>
GroupFaceLists(const std::vector<std::array<std::int32_t, 3>> &faces,
               const std::vector<Vec3> &normals)
{
    const std::size_t count = faces.size();
    std::vector<std::vector<std::int32_t>> lists(count);
    if (count == 0)
        return lists;
    if (count == 1) {
        lists[0] = {1};
        return lists;
    }
    // Vertex -> the triangles that use it, ascending, each once.
    std::int32_t maxVertex = 0;
    for (const auto &f : faces)
        for (std::int32_t v : f)
            maxVertex = std::max(maxVertex, v);
    std::vector<std::int32_t> start(static_cast<std::size_t>(maxVertex) + 2, 0);
    // A vertex repeated within a triangle counts once and a negative one not at all. The filling
    // loop below has to apply the same test, or its entries would not match the ranges counted
    // here.
    for (const auto &f : faces)
        for (int c = 0; c < 3; ++c)
            if (f[c] >= 0 && std::find(f.begin(), f.begin() + c, f[c]) == f.begin() + c)
                ++start[static_cast<std::size_t>(f[c]) + 1];
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<std::int32_t> users(static_cast<std::size_t>(start.back()));
    {
        // A moving copy of the range starts, because usersOf still needs start intact. Filling in
        // ascending triangle order leaves each range sorted, as set_union requires.
        std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t t = 0; t < count; ++t) {
            const auto &f = faces[t];
            for (int c = 0; c < 3; ++c)
                if (f[c] >= 0 && std::find(f.begin(), f.begin() + c, f[c]) == f.begin() + c)
                    users[static_cast<std::size_t>(fill[static_cast<std::size_t>(f[c])]++)] =
                        static_cast<std::int32_t>(t + 1);
        }
    }
    auto usersOf = [&](std::int32_t v) -> std::pair<const std::int32_t *, const std::int32_t *> {
        if (v < 0 || v > maxVertex)
            return {nullptr, nullptr};
        return {users.data() + start[static_cast<std::size_t>(v)],
                users.data() + start[static_cast<std::size_t>(v) + 1]};
    };

    std::vector<bool> listed(count + 1, false);
    std::vector<std::int32_t> around; // the triangles at a or b, ascending, each once
    for (std::int32_t f = 1; f <= static_cast<std::int32_t>(count); ++f) {
        if (listed[static_cast<std::size_t>(f)])
            continue;
        std::vector<std::int32_t> &items = lists[static_cast<std::size_t>(f - 1)];
        FaceList list(items, f);
        const std::int32_t corner1 = faces[static_cast<std::size_t>(f - 1)][0];
        const auto [mFirst, mLast] = usersOf(corner1);
        for (const std::int32_t *mp = mFirst; mp != mLast; ++mp) {
            const std::int32_t m = *mp;
            if (m == f)
                continue;
            const auto &mc = faces[static_cast<std::size_t>(m - 1)];
            const int c = mc[0] == corner1 ? 0 : (mc[1] == corner1 ? 1 : 2);
            const std::int32_t a = mc[static_cast<std::size_t>((c + 1) % 3)];
            const std::int32_t b = mc[static_cast<std::size_t>((c + 2) % 3)];
            list.joinAsNeighbour(m);
            const Vec3 &nm = normals[static_cast<std::size_t>(m - 1)];
            const auto [aFirst, aLast] = usersOf(a);
            const auto [bFirst, bLast] = a == b ? usersOf(-1) : usersOf(b);
            around.clear();
            std::set_union(aFirst, aLast, bFirst, bLast, std::back_inserter(around));
            for (std::int32_t g : around)
                if (g != m && alike(normals[static_cast<std::size_t>(g - 1)], nm))
                    list.join(g, m);
        }
        // Marked only when the list is complete. The mark keeps a triangle from opening its own
        // list later, not from joining further lists.
        for (std::int32_t item : items)
            listed[static_cast<std::size_t>(item)] = true;
    }
    return lists;
}

// The smallest plane angle wins, so the result is the axis the direction leans on least: (3, 4, 0)
// gives about 37, 53 and 0 degrees, hence z. A zero sum skips the division, yields three equal
// angles and also ends at z.
int NearestAxis(const Vec3 &normalSum)
{
    Vec3 s = normalSum;
    const double sx = s.x, sy = s.y, sz = s.z;
    const float length = static_cast<float>(std::sqrt(sx * sx + sy * sy + sz * sz));
    if (length != 0)
        s = {s.x / length, s.y / length, s.z / length};
    const float ax = planeAngle(dot(s, MakeVector(1, 0, 0)));
    const float ay = planeAngle(dot(s, MakeVector(0, 1, 0)));
    const float az = planeAngle(dot(s, MakeVector(0, 0, 1)));
    if (ax < ay)
        return ax < az ? 0 : 2;
    return ay < az ? 1 : 2;
}

// A count of 50 has the whole root 7; 8 is the first power above it, so the flag is 4. A count of
// 1100 has the root 33, beyond the last power tried, and gives 33.
std::int32_t AxisFlag(std::int32_t count)
{
    const auto q = static_cast<std::int32_t>(std::sqrt(static_cast<double>(std::max(count, 0))));
    for (int b = 1; b <= 5; ++b)
        if ((1 << b) > q)
            return 1 << (b - 1);
    return q;
}

// Reads the count field of each list, not the length of its vector, so the counts must be set
// first. Two lists with 0 and 3 items give 20 + 2 x (4 + 3) = 34.
std::int32_t CalcSSUBsize(const BsrmForm &form)
{
    std::int64_t items = 0;
    for (const IndexList &list : form.ssub.lists)
        items += list.count;
    const std::int64_t size =
        20 + 2 * (2 * static_cast<std::int64_t>(form.ssub.lists.size()) + items);
    if (size > std::numeric_limits<std::int32_t>::max())
        throw Error("The face lists of the collision mesh " + form.desc.name.substr(0, 200)
                    + " would exceed 2 GB");
    return static_cast<std::int32_t>(size);
}

void BuildSSUB(BsrmForm &form)
{
    form.tag = "BSRM";
    const std::size_t count = std::min<std::size_t>(
        form.tris.faces.size(), static_cast<std::size_t>(std::max(form.tris.faceCount, 0)));
    std::vector<Vec3> normals(count);
    std::vector<std::array<std::int32_t, 3>> faces(count);
    for (std::size_t f = 0; f < count; ++f) {
        normals[f] = CalcCollisionFaceNormals(form, f);
        for (std::size_t c = 0; c < 3; ++c)
            faces[f][c] = form.tris.faces[f].corner[c];
    }
    const auto grouped = GroupFaceLists(faces, normals);

    form.ssub.lists.assign(count, IndexList{});
    std::array<std::int32_t, 3> axisCounts{};
    for (std::size_t f = 0; f < count; ++f) {
        const std::vector<std::int32_t> &items = grouped[f];
        IndexList &list = form.ssub.lists[f];
        list.count = static_cast<std::int32_t>(items.size());
        list.items.reserve(items.size());
        Vec3 sum;
        for (std::int32_t item : items) {
            list.items.push_back(static_cast<std::int16_t>(item - 1));
            const Vec3 &n = normals[static_cast<std::size_t>(item - 1)];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
        // An empty list has no direction and stays out of the tallies; its zero sum would
        // otherwise be counted for z.
        if (!items.empty())
            ++axisCounts[static_cast<std::size_t>(NearestAxis(sum))];
    }
    form.ssubHeader = {"NRML", 0};
    form.ssub.tag = "SSUB";
    form.ssub.version = kCollisionVersion;
    for (std::size_t k = 0; k < 3; ++k)
        form.ssub.flags[k] = AxisFlag(axisCounts[k]);
    form.ssubHeader.size = CalcSSUBsize(form);
    form.header = {"FORM", CalcBSRMsize(form)};
}

} // namespace hf::hod
