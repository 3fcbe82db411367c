/*
 * Turns the triangles of one model object into the mesh records of the HOD document. An object
 * first gets an empty MULT record, then each export phase adds one level of detail to it and fills
 * that level from the polygons. Polygons are grouped by texture name and matched against the STAT
 * list in hodOut, so the textures of the object must be in that list before its mesh is built.
 * Sizes are worked out last, from the finished parts. Object numbers and phases count from 1,
 * while the lists they index count from 0.
 */
#include "hod/HodMeshes.h"

#include "base/Error.h"
#include "hod/HodMaterials.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace hf::hod {

namespace {

const PeoObject &objectAt(const ShipModel &model, int objectNumber)
{
    if (objectNumber < 1 || static_cast<std::size_t>(objectNumber) > model.objects.size())
        throw Error("The ship has no object " + std::to_string(objectNumber));
    return model.objects[static_cast<std::size_t>(objectNumber - 1)];
}

// Hands out a reference into the mult list, which a later resize of that list can invalidate.
MultChunk &multAt(HodFile &hodOut, int objectNumber)
{
    if (objectNumber < 1 || static_cast<std::size_t>(objectNumber) > hodOut.hvmd.mult.size())
        throw Error("Object " + std::to_string(objectNumber)
                    + " has no mesh record: phase 1 did not convert it");
    return hodOut.hvmd.mult[static_cast<std::size_t>(objectNumber - 1)];
}

// Error text numbers objects from 0, one less than objectNumber, and cuts the name at 200
// characters to keep the message short.
std::string objectLabel(int objectNumber, const PeoObject &object)
{
    return "Object " + std::to_string(objectNumber - 1) + " '" + object.name.substr(0, 200) + "'";
}

// The object's polygons grouped by texture name, each group in polygon order.
std::unordered_map<std::string, std::vector<std::size_t>> polygonsByTexture(const ShipModel &model,
                                                                            const PeoObject &object)
{
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    // A polygon whose material or texture index is out of range lands in the group with the empty
    // name.
    for (std::size_t p = 0; p < object.polygons.size(); ++p)
        groups[PolygonTextureName(model, object.polygons[p])].push_back(p);
    return groups;
}

BmshVertex cornerVertex(const PeoObject &object, const PeoPolygon &polygon, int corner,
                        int objectNumber)
{
    const std::int32_t index =
        corner == 0 ? polygon.vertex0 : (corner == 1 ? polygon.vertex1 : polygon.vertex2);
    if (index < 0 || static_cast<std::size_t>(index) >= object.vertices.size())
        throw Error(objectLabel(objectNumber, object) + ": a polygon uses vertex "
                    + std::to_string(index) + ", the object has "
                    + std::to_string(object.vertices.size()));
    const PeoVertex &source = object.vertices[static_cast<std::size_t>(index)];
    // The file numbers the face normals first, then the vertex normals.
    const std::int64_t normal =
        static_cast<std::int64_t>(source.normal) - static_cast<std::int64_t>(object.nFaceNormals);
    // With 12 face normals, normal number 15 is entry 3 of vertexNormals; number 11 gives -1 and
    // is refused. The subtraction is done in 64 bits so that odd file values cannot overflow it.
    if (normal < 0 || static_cast<std::size_t>(normal) >= object.vertexNormals.size())
        throw Error(objectLabel(objectNumber, object) + ": vertex " + std::to_string(index)
                    + " has no vertex normal (normal " + std::to_string(source.normal) + ")");
    BmshVertex vertex;
    vertex.position = HodPosition({source.x, source.y, source.z});
    vertex.normal = HodNormal(object.vertexNormals[static_cast<std::size_t>(normal)]);
    vertex.positionW = 1.0f;
    vertex.normalW = 1.0f;
    // Texture coordinates belong to the polygon's corner, not to the shared vertex, so two
    // triangles meeting at a point may need different values there.
    const float s[3] = {polygon.s0, polygon.s1, polygon.s2};
    const float t[3] = {polygon.t0, polygon.t1, polygon.t2};
    vertex.u = s[corner];
    vertex.v = t[corner];
    return vertex;
}

BmshPart buildPart(const PeoObject &object, int objectNumber, std::size_t statIndex,
                   const std::string &textureName, const std::vector<std::size_t> &polygons)
{
    // List items are 16-bit signed, so the limit must be checked before any index is cast: 10922
    // triangles need 32766 vertices and fit, 10923 need 32769 and do not.
    const std::int64_t vertices = 3 * static_cast<std::int64_t>(polygons.size());
    if (vertices > kMaxListEntries)
        throw Error(objectLabel(objectNumber, object) + ": its " + std::to_string(polygons.size())
                    + " triangles of texture " + textureName.substr(0, 200) + " need "
                    + std::to_string(vertices) + " vertices; a HOD mesh part holds at most 32767");
    BmshPart part;
    part.material = static_cast<std::int32_t>(statIndex);
    part.vertexMask = kVertexMask40;
    part.listCount = 1;
    part.listTypes = {kTriangleList};
    part.lists.resize(1);
    part.vertices.reserve(static_cast<std::size_t>(vertices));
    part.lists[0].items.reserve(static_cast<std::size_t>(vertices));
    for (std::size_t p : polygons) {
        const PeoPolygon &polygon = object.polygons[p];
        for (int corner = 0; corner < 3; ++corner) {
            // The index is taken before the vertex is appended, so it names the vertex added next;
            // the list simply runs 0, 1, 2 and so on.
            part.lists[0].items.push_back(static_cast<std::int16_t>(part.vertices.size()));
            part.vertices.push_back(cornerVertex(object, polygon, corner, objectNumber));
        }
    }
    part.vertexCount = static_cast<std::int32_t>(part.vertices.size());
    part.lists[0].count = part.vertexCount;
    return part;
}

} // namespace

// For example, (4, 8, 12) becomes (-2, 1, 3).
Vec3 HodPosition(const Vec3 &p)
{
    return {-0.25f * p.y, 0.25f * p.x, 0.25f * p.z};
}

// Must make the same turn as HodPosition; leaving out the scale keeps the normal's length.
Vec3 HodNormal(const Vec3 &n)
{
    return {-n.y, n.x, n.z};
}

void AddObjectMult(HodFile &hodOut, const ShipModel &model, int objectNumber)
{
    const PeoObject &object = objectAt(model, objectNumber);
    // Resizing to exactly objectNumber makes back() this object's record and drops the records of
    // higher-numbered objects, so objects have to be added in ascending order.
    hodOut.hvmd.mult.resize(static_cast<std::size_t>(objectNumber));
    MultChunk &mult = hodOut.hvmd.mult.back();
    mult = MultChunk{};
    mult.header = {"NRML", 0};
    mult.tag = "MULT";
    mult.version = kMeshVersion;
    mult.name = objectNumber == 1 ? "Root_mesh" : object.name + "_mesh";
    mult.parent = objectNumber == 1 ? "Root" : object.name;
    mult.nameLength = static_cast<std::int32_t>(mult.name.size());
    mult.parentLength = static_cast<std::int32_t>(mult.parent.size());
}

void AddObjectBmsh(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase)
{
    // Called only for its range check, so a bad number throws before anything is changed.
    objectAt(model, objectNumber);
    if (phase < 1 || phase > 4)
        throw Error("There is no export phase " + std::to_string(phase));
    MultChunk &mult = multAt(hodOut, objectNumber);
    // As with the MULT list, this drops any level beyond phase, so phases run in ascending order.
    mult.lods.resize(static_cast<std::size_t>(phase));
    mult.lodCount = phase;
    BmshChunk &bmsh = mult.lods.back();
    bmsh = BmshChunk{};
    bmsh.header = {"NRML", 0};
    bmsh.body.tag = "BMSH";
    bmsh.body.version = kMeshVersion;
    bmsh.body.lod = phase - 1;
    BuildBMSH(hodOut, model, objectNumber, phase);
}

void BuildBMSH(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase)
{
    const PeoObject &object = objectAt(model, objectNumber);
    MultChunk &mult = multAt(hodOut, objectNumber);
    if (phase < 1 || static_cast<std::size_t>(phase) > mult.lods.size())
        throw Error("Object " + std::to_string(objectNumber) + " has no level of detail "
                    + std::to_string(phase - 1));
    BmshBody &body = mult.lods[static_cast<std::size_t>(phase - 1)].body;
    const auto groups = polygonsByTexture(model, object);
    body.parts.clear();
    // Parts follow the order of the STAT records; within a part, the polygon order.
    for (std::size_t s = 0; s < hodOut.hvmd.stat.size(); ++s) {
        const auto group = groups.find(hodOut.hvmd.stat[s].name);
        // The STAT list covers the whole export, so a texture that only other objects use has no
        // group here.
        if (group == groups.end())
            continue;
        body.parts.push_back(buildPart(object, objectNumber, s, group->first, group->second));
    }
    body.partCount = static_cast<std::int32_t>(body.parts.size());
    // Needs the finished parts and the lodCount set by AddObjectBmsh.
    mult.header.size = CalcMULTsize(mult);
}

std::int32_t CalcMULTsize(MultChunk &mult)
{
    std::int64_t size = 20 + static_cast<std::int64_t>(mult.nameLength) + mult.parentLength;
    // A negative lodCount is raised to 0 before the cast, which would otherwise turn it into a
    // huge count.
    const std::size_t lods = std::min<std::size_t>(
        mult.lods.size(), static_cast<std::size_t>(std::max<std::int32_t>(mult.lodCount, 0)));
    for (std::size_t b = 0; b < lods; ++b) {
        BmshChunk &bmsh = mult.lods[b];
        std::int64_t bmshSize = 16;
        for (const BmshPart &part : bmsh.body.parts) {
            // Only the first index list is counted, which matches the single list buildPart makes.
            const std::int64_t indices = part.lists.empty() ? 0 : part.lists.front().count;
            // One triangle has 3 vertices and 3 indices: 12 + 120 + 10 + 6 = 148, so its BMSH size
            // is 164 and it adds 172 to the MULT.
            bmshSize += 12 + 40 * static_cast<std::int64_t>(part.vertexCount) + 10 + 2 * indices;
        }
        bmsh.header.size = static_cast<std::int32_t>(bmshSize);
        size += 8 + bmshSize;
    }
    return static_cast<std::int32_t>(size);
}

} // namespace hf::hod
