/*
 * Turns the level-0 mesh of each exported object into a collision form. A first pass over the
 * objects fills the description, asks for the bounding volumes, welds equal positions into one
 * vertex list and sets the chunk sizes; a second pass builds SSUB on the welded forms. TRIS and
 * VNRM grow in step, so one index names both a vertex and its normal, and both use the same
 * triangles. The size functions rely on counts and headers stored earlier, so they are right only
 * after those are set.
 */
#include "hod/HodCollisionMeshes.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "hod/HodBoundingVolumes.h"
#include "hod/HodFaceLists.h"

#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>

namespace hf::hod {

namespace {

// A position as the weld compares it: exactly equal floats, so -0 and 0 are one position.
struct PositionKey {
    // Bit patterns from keyOf, not floats, so the defaulted comparison is exact and agrees with
    // the hash.
    std::uint32_t x, y, z;
    friend bool operator==(const PositionKey &, const PositionKey &) = default;
};

// Multiplies between the coordinates so that their order matters, then folds high bits into the
// low ones. Overflow just wraps, and two positions with the same hash are still told apart by the
// key comparison.
struct PositionHash {
    std::size_t operator()(const PositionKey &k) const
    {
        std::uint64_t h = k.x;
        h = h * 0x9E3779B97F4A7C15ull ^ k.y;
        h = h * 0x9E3779B97F4A7C15ull ^ k.z;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Minus zero compares equal to 0.0f and so gets the bits of plus zero; by its own bits it would be
// another position.
std::uint32_t bitsOf(float v)
{
    return v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v);
}

// Must be asked before keyOf: as bit patterns, two identical NaNs would match and be welded.
bool comparable(const Vec3 &p)
{
    // A NaN equals nothing, not even itself: such a corner always brings a vertex of its own.
    return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
}

PositionKey keyOf(const Vec3 &p)
{
    return {bitsOf(p.x), bitsOf(p.y), bitsOf(p.z)};
}

// The welded vertex list of one form: positions and the normals of the corners that brought
// them in, and for each position the first entry that holds it.
class Weld {
public:
    // Keeps a reference, so the form must outlive the weld. Vertex numbers come from the size of
    // its TRIS list, which should be empty at the start.
    explicit Weld(BsrmForm &form)
        : form_(form)
    {}

    // Appends even when the position is already there, while the map keeps the earlier number.
    // Seeds at A, A, B become vertices 0, 1, 2, and a later corner at A gets 0.
    void seed(const BmshVertex &v)
    {
        const auto number = append(v);
        if (comparable(v.position))
            first_.try_emplace(keyOf(v.position), number);
    }

    // The 0-based vertex of the corner: the first entry at its position, or a new one.
    std::int16_t corner(const BmshVertex &v)
    {
        if (comparable(v.position)) {
            // The 0 only holds the place until append gives the real number; one lookup serves
            // both the search and the insertion.
            const auto [at, added] = first_.try_emplace(keyOf(v.position), 0);
            if (!added)
                return at->second;
            at->second = append(v);
            return at->second;
        }
        return append(v);
    }

private:
    // The only place where the two lists grow. The limit is tested before the push, so the
    // returned number always fits 16 bits: with 32767 entries the last one is 32766.
    std::int16_t append(const BmshVertex &v)
    {
        if (form_.tris.vectors.size() >= static_cast<std::size_t>(kMaxListEntries))
            throw Error("The collision mesh of " + form_.desc.name.substr(0, 200)
                        + " needs more than 32767 vertices, more than a HOD file can number");
        form_.tris.vectors.push_back(v.position);
        // The normal of the first corner at a position stays; corners welded to it later do not
        // change it.
        form_.vnrm.vectors.push_back(v.normal);
        return static_cast<std::int16_t>(form_.tris.vectors.size() - 1);
    }

    BsrmForm &form_;
    std::unordered_map<PositionKey, std::int16_t, PositionHash> first_;
};

// Turns an index outside the part into an error instead of a bad access. The message counts
// vertices from 1.
const BmshVertex &vertexAt(const BmshPart &part, std::int64_t index, const std::string &where)
{
    if (index < 0 || static_cast<std::size_t>(index) >= part.vertices.size())
        throw Error("The level-0 mesh of " + where + " names vertex " + std::to_string(index + 1)
                    + " of a part that holds " + std::to_string(part.vertices.size()));
    return part.vertices[static_cast<std::size_t>(index)];
}

void fillDesc(BsrmForm &form, const MultChunk &mult)
{
    form.desc.tag = "DESC";
    form.desc.version = kCollisionVersion;
    form.desc.name = mult.name;
    form.desc.nameLength = mult.nameLength;
    form.desc.parent = mult.parent;
    form.desc.parentLength = mult.parentLength;
    form.desc.descFlag = 1;
    // The 20 covers five 4-byte fields: tag, version, the two text lengths and the flag. Texts of
    // 10 and 4 characters give 34.
    form.descHeader = {"NRML", form.desc.nameLength + form.desc.parentLength + 20};
}

// TRIS and VNRM from the level-0 mesh: the first three corners seed the vertex list as they
// are; every later corner takes the first vertex at its exact position or adds one.
void weldMesh(BsrmForm &form, const BmshBody &mesh)
{
    form.tris = {"TRIS", kCollisionVersion, 0, {}, 0, {}};
    form.vnrm = {"VNRM", kCollisionVersion, 0, {}, 0, {}};
    // A negative partCount becomes 0 before the cast, which would otherwise make it huge; the
    // smaller of the stated and the stored number of parts is used.
    const std::size_t parts = std::min<std::size_t>(
        mesh.parts.size(), static_cast<std::size_t>(std::max(mesh.partCount, 0)));
    // A mesh without a first triangle cannot be seeded: its collision lists stay empty.
    if (parts == 0 || mesh.parts[0].vertices.size() < 3)
        return;
    Weld weld(form);
    for (std::size_t c = 0; c < 3; ++c)
        weld.seed(mesh.parts[0].vertices[c]);
    for (std::size_t p = 0; p < parts; ++p) {
        const BmshPart &part = mesh.parts[p];
        // Only the count of the part's first list is used, not its items: triangle t takes
        // vertices 3t to 3t + 2, so the part must store its vertices in corner order.
        const std::int32_t indices = part.lists.empty() ? 0 : part.lists.front().count;
        // A count not divisible by 3 is rounded: 7 gives 2 triangles, 8 gives 3, and the third
        // then needs a ninth vertex or vertexAt throws.
        const auto triangles = static_cast<std::int64_t>(RoundHalfEven(indices / 3.0));
        // Triangles of the earlier parts count towards the limit too, because all parts share one
        // face list.
        const std::int64_t base = static_cast<std::int64_t>(form.tris.faces.size());
        if (base + triangles > kMaxListEntries)
            throw Error("The collision mesh of " + form.desc.name.substr(0, 200)
                        + " needs more than 32767 triangles, more than a HOD file can number");
        for (std::int64_t t = 0; t < triangles; ++t) {
            TriangleIndices face;
            // Applies when the first part has just one triangle. It keeps 0, 1, 2 even if two of
            // its corners coincide, where the weld would give, say, 0, 0, 2.
            if (base + t == 0 && base + triangles <= 1) {
                face.corner = {0, 1, 2}; // the seed is the single triangle
            } else {
                for (int c = 0; c < 3; ++c)
                    face.corner[static_cast<std::size_t>(c)] =
                        weld.corner(vertexAt(part, 3 * t + c, form.desc.name.substr(0, 200)));
            }
            form.tris.faces.push_back(face);
        }
    }
    // Normals carry the numbers of their vertices, so the triangles can be copied as they are.
    form.vnrm.faces = form.tris.faces;
    form.tris.vectorCount = form.vnrm.vectorCount =
        static_cast<std::int32_t>(form.tris.vectors.size());
    form.tris.faceCount = form.vnrm.faceCount = static_cast<std::int32_t>(form.tris.faces.size());
}

} // namespace

// The 16 is tag, version and two counts; a vertex takes three floats, a face three 16-bit indices.
// Four vertices and two faces give 16 + 48 + 12 = 76.
std::int32_t CalcTRISsize(const BsrmForm &form)
{
    return 16 + 12 * form.tris.vectorCount + 6 * form.tris.faceCount;
}

std::int32_t CalcVNRMsize(const BsrmForm &form)
{
    return 16 + 12 * form.vnrm.vectorCount + 6 * form.vnrm.faceCount;
}

// The 52 is the form type (4) plus six headers of 8 bytes. Nothing is recomputed here, so all six
// header sizes must be up to date.
std::int32_t CalcBSRMsize(const BsrmForm &form)
{
    return 52 + form.descHeader.size + form.bboxHeader.size + form.bsphHeader.size
           + form.trisHeader.size + form.vnrmHeader.size + form.ssubHeader.size;
}

Vec3 CalcCollisionFaceNormals(const BsrmForm &form, std::size_t face)
{
    if (face >= form.tris.faces.size())
        throw Error("Collision triangle " + std::to_string(face + 1) + " does not exist");
    Vec3 p[3];
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int16_t v = form.tris.faces[face].corner[c];
        if (v < 0 || static_cast<std::size_t>(v) >= form.tris.vectors.size())
            throw Error("Collision triangle " + std::to_string(face + 1) + " names vertex "
                        + std::to_string(v + 1) + " of "
                        + std::to_string(form.tris.vectors.size()));
        p[c] = form.tris.vectors[static_cast<std::size_t>(v)];
    }
    // Corners (0,0,0), (1,0,0), (0,1,0) give e1 = (-1,0,0) and e2 = (1,-1,0), hence the normal
    // (0,0,1). Reversing the corner order flips it.
    const Vec3 e1{p[0].x - p[1].x, p[0].y - p[1].y, p[0].z - p[1].z};
    const Vec3 e2{p[1].x - p[2].x, p[1].y - p[2].y, p[1].z - p[2].z};
    // Each product rounded to float before the difference, as a float cross product gives.
    const float xa = e1.y * e2.z, xb = e1.z * e2.y;
    const float ya = e1.z * e2.x, yb = e1.x * e2.z;
    const float za = e1.x * e2.y, zb = e1.y * e2.x;
    const Vec3 n{xa - xb, ya - yb, za - zb};
    const double nx = n.x, ny = n.y, nz = n.z;
    const double length = std::sqrt((ny * ny + nx * nx) + nz * nz);
    // Guards the division: a zero cross product is returned as it is, and one that is infinite or
    // NaN becomes the zero vector.
    if (length == 0 || !std::isfinite(length))
        return length == 0 ? n : Vec3{};
    return {static_cast<float>(nx / length), static_cast<float>(ny / length),
            static_cast<float>(nz / length)};
}

void BuildCollisionMeshes(HodExport &hod, const ShipModel &model)
{
    HodFile &out = hod.hodOut;
    const std::size_t n = static_cast<std::size_t>(std::max<std::int16_t>(hod.hodObjectCount, 0));
    if (n > out.hvmd.mult.size())
        throw Error("The export counts " + std::to_string(n) + " objects but holds "
                    + std::to_string(out.hvmd.mult.size()) + " meshes");
    // All forms are made at once, so references into the list stay valid through both loops.
    out.dtrm.bsrm.assign(n, BsrmForm{});
    for (std::size_t i = 0; i < n; ++i) {
        BsrmForm &form = out.dtrm.bsrm[i];
        const MultChunk &mult = out.hvmd.mult[i];
        fillDesc(form, mult);
        // Object numbers start at 1 here, while the lists are indexed from 0.
        CalcBoundingVolumes(out, model, static_cast<int>(i + 1));
        if (mult.lods.empty())
            throw Error("The mesh " + mult.name.substr(0, 200) + " has no level-0 mesh");
        weldMesh(form, mult.lods.front().body);
        // Only after weldMesh, which sets the counts the two sizes are computed from.
        form.trisHeader = {"NRML", CalcTRISsize(form)};
        form.vnrmHeader = {"NRML", CalcVNRMsize(form)};
    }
    for (BsrmForm &form : out.dtrm.bsrm)
        BuildSSUB(form);
}

} // namespace hf::hod
