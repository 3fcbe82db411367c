#include "model/Normals.h"

#include "base/Error.h"
#include "base/Services.h"
#include "ship/Ship.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace hf {

namespace {

const PeoVertex &cornerAt(const PeoObject &object, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= object.vertices.size())
        throw Error("Subscript out of range");
    return object.vertices[static_cast<std::size_t>(index)];
}

float roundTo6(double value)
{
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<float>(std::nearbyint(value * 1e6) / 1e6);
}

// The normals' grouping predicate: every axis strictly within 0.01, as float differences.
bool closeNormals(const Vec3 &a, const Vec3 &b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f
           && std::fabs(a.z - b.z) < 0.01f;
}

// Cells of side 1/64 (a power of two above 0.01, so scaling is exact): two normals that
// match lie in the same or neighbouring cells on every axis.
constexpr double kCellScale = 64.0;
constexpr std::int64_t kCellClamp = std::int64_t{1} << 20;

std::int64_t cellOf(float v)
{
    const double c = std::floor(static_cast<double>(v) * kCellScale);
    return static_cast<std::int64_t>(std::clamp(c, double(-kCellClamp), double(kCellClamp)));
}

std::uint64_t cellKey(std::int64_t x, std::int64_t y, std::int64_t z)
{
    const auto part = [](std::int64_t c) {
        return static_cast<std::uint64_t>(c + kCellClamp + 1) & 0x3FFFFFu;
    };
    return (part(x) << 44) | (part(y) << 22) | part(z);
}

bool finiteNormal(const Vec3 &n)
{
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z);
}

} // namespace

Vec3 CalcFaceNormal(const PeoObject &object, std::int32_t polyIndex)
{
    if (polyIndex < 0 || static_cast<std::size_t>(polyIndex) >= object.polygons.size())
        throw Error("Subscript out of range");
    const PeoPolygon &p = object.polygons[static_cast<std::size_t>(polyIndex)];
    const PeoVertex &c0 = cornerAt(object, p.vertex0);
    const PeoVertex &c1 = cornerAt(object, p.vertex1);
    const PeoVertex &c2 = cornerAt(object, p.vertex2);
    const Vec3 a{c0.x - c1.x, c0.y - c1.y, c0.z - c1.z};
    const Vec3 b{c1.x - c2.x, c1.y - c2.y, c1.z - c2.z};
    const double x = double(a.y) * b.z - double(a.z) * b.y;
    const double y = double(a.z) * b.x - double(a.x) * b.z;
    const double z = double(a.x) * b.y - double(a.y) * b.x;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return {0, 0, 0};
    return {roundTo6(x / length), roundTo6(y / length), roundTo6(z / length)};
}

std::vector<std::int32_t> GroupNormals(const std::vector<Vec3> &normals, std::vector<Vec3> &stored)
{
    stored.clear();
    std::vector<std::int32_t> indices(normals.size());
    // Each cell holds the stored normals that fall in it, as a chain through next.
    std::unordered_map<std::uint64_t, std::int32_t> head;
    std::vector<std::int32_t> next;
    head.reserve(std::min<std::size_t>(normals.size(), 65536) * 2);
    for (std::size_t j = 0; j < normals.size(); ++j) {
        const Vec3 &t = normals[j];
        std::int32_t match = -1;
        // A component that is not finite never lies within 0.01 of anything.
        const bool finite = finiteNormal(t);
        if (finite) {
            const std::int64_t cx = cellOf(t.x), cy = cellOf(t.y), cz = cellOf(t.z);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    for (std::int64_t dz = -1; dz <= 1; ++dz) {
                        const auto found = head.find(cellKey(cx + dx, cy + dy, cz + dz));
                        if (found == head.end())
                            continue;
                        for (std::int32_t m = found->second; m >= 0;
                             m = next[static_cast<std::size_t>(m)])
                            if (m > match && closeNormals(t, stored[static_cast<std::size_t>(m)]))
                                match = m;
                    }
        }
        if (match < 0) {
            match = static_cast<std::int32_t>(stored.size());
            stored.push_back(t);
            next.push_back(-1);
            if (finite) {
                auto [slot, fresh] =
                    head.try_emplace(cellKey(cellOf(t.x), cellOf(t.y), cellOf(t.z)), match);
                if (!fresh) {
                    next.back() = slot->second;
                    slot->second = match;
                }
            }
        }
        indices[j] = match;
    }
    return indices;
}

void RedoFaceNormals(PeoObject &object)
{
    std::vector<Vec3> normals(object.polygons.size());
    for (std::size_t j = 0; j < normals.size(); ++j)
        normals[j] = CalcFaceNormal(object, static_cast<std::int32_t>(j));
    std::vector<Vec3> stored;
    const std::vector<std::int32_t> indices = GroupNormals(normals, stored);
    for (std::size_t j = 0; j < indices.size(); ++j)
        object.polygons[j].faceNormal = indices[j];
    object.redoneFaceNormals = std::move(stored);
    object.nFaceNormals = static_cast<std::int32_t>(object.redoneFaceNormals.size());
}

void CalculateVertexNormals(PeoObject &object)
{
    const std::size_t nVertices = object.vertices.size();
    // The corners of every vertex in polygon order, then corner order (a counting sort), so
    // each sum adds its face normals in the same order as a scan of all polygons would.
    std::vector<std::uint32_t> start(nVertices + 1, 0);
    const auto inRange = [&](std::int32_t v) {
        return v >= 0 && static_cast<std::size_t>(v) < nVertices;
    };
    for (const PeoPolygon &p : object.polygons)
        for (const std::int32_t v : {p.vertex0, p.vertex1, p.vertex2})
            if (inRange(v))
                ++start[static_cast<std::size_t>(v) + 1];
    for (std::size_t v = 0; v < nVertices; ++v)
        start[v + 1] += start[v];
    std::vector<std::int32_t> cornerNormal(start[nVertices]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const PeoPolygon &p : object.polygons)
        for (const std::int32_t v : {p.vertex0, p.vertex1, p.vertex2})
            if (inRange(v))
                cornerNormal[fill[static_cast<std::size_t>(v)]++] = p.faceNormal;

    std::vector<Vec3> normals(nVertices);
    for (std::size_t v = 0; v < nVertices; ++v) {
        Vec3 sum{0, 0, 0};
        for (std::uint32_t k = start[v]; k < start[v + 1]; ++k) {
            const std::int32_t f = cornerNormal[k];
            if (f < 0 || static_cast<std::size_t>(f) >= object.redoneFaceNormals.size())
                throw Error("Subscript out of range");
            const Vec3 &n = object.redoneFaceNormals[static_cast<std::size_t>(f)];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        if (start[v + 1] - start[v] > 1) {
            const double length =
                std::sqrt(double(sum.x) * sum.x + double(sum.y) * sum.y + double(sum.z) * sum.z);
            if (length != 0) {
                sum.x = static_cast<float>(sum.x / length);
                sum.y = static_cast<float>(sum.y / length);
                sum.z = static_cast<float>(sum.z / length);
            }
        }
        normals[v] = sum;
        object.vertices[v].normal = object.nFaceNormals + static_cast<std::int32_t>(v);
    }
    object.vertexNormals = std::move(normals);
    object.nVertexNormals = static_cast<std::int32_t>(nVertices);
}

void RedoFaceNormals(ShipModel &model)
{
    for (PeoObject &object : model.objects)
        RedoFaceNormals(object);
}

void CalculateVertexNormals(ShipModel &model)
{
    for (PeoObject &object : model.objects)
        CalculateVertexNormals(object);
}

bool RedoFaceNormals(Ship &ship, Services &services)
{
    services.progress.SetStatus("Recalculating face normals...");
    return Guarded(services, "modPeo", "RedoFaceNormals", "", [&] { RedoFaceNormals(ship.model); });
}

bool CalculateVertexNormals(Ship &ship, Services &services)
{
    services.progress.SetStatus("Calculating vertex normals...");
    services.progress.SetBusy(true);
    const bool ok = Guarded(services, "modPeo", "CalculateVertexNormals", "",
                            [&] { CalculateVertexNormals(ship.model); });
    services.progress.SetBusy(false);
    if (ok)
        services.progress.SetStatus("Done calculating vertex normals.");
    return ok;
}

} // namespace hf
