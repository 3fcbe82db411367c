/*
 * Turns the groups of a read OBJ model into ship objects. MoveOBJtoPEO converts the materials
 * first, because that step writes into the model the ship material indices that faceGroupMaterial
 * later looks up. convertGroup then fills one object at a time and checks the file's 1-based
 * indices just before using them, as the reader stores them unchecked. A bad index or an exceeded
 * limit throws, and Guarded turns that into the false result. RemPolyOverhead runs last, once the
 * objects and the ship totals are filled in.
 */
#include "import/ObjConversion.h"

#include "base/Services.h"
#include "import/ObjMaterials.h"
#include "model/DuplicateVertices.h"
#include "model/Normals.h"
#include "ship/Ship.h"

namespace hf {

namespace {

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// The ship material of a face group: its converted material, else the plain one.
std::int32_t faceGroupMaterial(const ObjModel &model, const ObjFaceGroup &fg, std::int32_t plain)
{
    // Index 1 reads entry 0, and 0 means no material is bound. A material without a LiF map still
    // has peoMaterial -1 and falls through to plain, which is itself -1 only when no face group
    // with faces needs it.
    if (fg.materialIndex >= 1 && fg.materialIndex <= model.nObjMaterials()) {
        const ObjMaterial &m = model.objMaterials[static_cast<std::size_t>(fg.materialIndex - 1)];
        if (m.peoMaterial >= 0)
            return m.peoMaterial;
    }
    return plain;
}

void convertGroup(PeoObject &o, const ObjModel &model, const ObjGroup &group, std::int32_t plain)
{
    std::int64_t faces = 0;
    for (const ObjFaceGroup &fg : group.faceGroups)
        faces += fg.nFaces();
    // Tested before memory is reserved and before any 3 * p index is formed. At the limit of 10922
    // faces the object has 32766 vertices, so the last index is 32765.
    if (faces > kMaxObjGroupFaces)
        throw Error("Group '" + group.name + "' holds " + str(faces) + " faces; an object holds "
                    + str(kMaxObjGroupFaces) + " at most");
    o.polygons.reserve(static_cast<std::size_t>(faces));
    o.vertices.reserve(static_cast<std::size_t>(faces) * 3);

    std::int32_t n = 0; // vertex normals so far
    std::int64_t faceNumber = 0;
    for (const ObjFaceGroup &fg : group.faceGroups) {
        const std::int32_t material = faceGroupMaterial(model, fg, plain);
        for (const ObjFace &face : fg.faces) {
            // Counts from 1 across the whole group, not per face group, so a message names the
            // face by its place in the group.
            ++faceNumber;
            auto fail = [&](const std::string &what, std::int32_t index, std::int32_t count) {
                throw Error("Face " + str(faceNumber) + " of group '" + group.name + "' names "
                            + what + " " + str(index) + ", but the file has " + str(count));
            };
            // Corners are not shared between polygons: polygon p owns vertices 3p to 3p + 2, so
            // polygon 4 uses 12, 13 and 14.
            const auto p = static_cast<std::int32_t>(o.polygons.size());
            PeoPolygon polygon;
            polygon.material = material;
            polygon.vertex0 = 3 * p;
            polygon.vertex1 = 3 * p + 1;
            polygon.vertex2 = 3 * p + 2;
            o.polygons.push_back(polygon);
            o.vertices.resize(o.vertices.size() + 3);
            bool missingNormal = false;
            for (int c = 0; c < 3; ++c) {
                const ObjCorner &corner = fg.corner(face, c);
                if (corner.v < 1 || corner.v > model.nVertices())
                    fail("vertex", corner.v, model.nVertices());
                const std::int32_t k = 3 * p + c;
                PeoVertex &vertex = o.vertices[static_cast<std::size_t>(k)];
                const Vec3 &position = model.vertices[static_cast<std::size_t>(corner.v - 1)];
                vertex.x = position.x;
                vertex.y = position.y;
                vertex.z = position.z;
                // Receives just the vertex index, so the coordinates have to be in the table by
                // now.
                UpdateBoundingBox(o, k);
                // A corner with a normal gets its own entry. With normals at corners 0 and 2 but
                // not at 1, corner 0 takes entry n and corners 1 and 2 share entry n + 1; the flag
                // stays set, so corner 2's normal is neither used nor range-checked.
                if (corner.vn != 0 && !missingNormal) {
                    if (corner.vn < 1 || corner.vn > model.nNormals())
                        fail("normal", corner.vn, model.nNormals());
                    o.vertexNormals.push_back(
                        model.normals[static_cast<std::size_t>(corner.vn - 1)]);
                    vertex.normal = n++;
                } else {
                    // From the first corner without a normal on, the face's own normal.
                    missingNormal = true;
                    vertex.normal = n;
                }
            }
            // Appended after the corner loop because the face normal needs all three positions.
            // Its index is the n already given to the corners without a normal.
            if (missingNormal) {
                o.vertexNormals.push_back(CalcFaceNormal(o, p));
                ++n;
            }
            // Texture coordinates when each of the three corners has one.
            const ObjCorner &c0 = fg.corner(face, 0);
            const ObjCorner &c1 = fg.corner(face, 1);
            const ObjCorner &c2 = fg.corner(face, 2);
            // nTexCorners counts over the whole face, so the first three corners are tested as
            // well: a quad with vt 5, 0, 7 and 8 counts three but has a gap at its second corner,
            // and its polygon keeps the default coordinates.
            if (face.nTexCorners >= 3 && c0.vt > 0 && c1.vt > 0 && c2.vt > 0) {
                float st[6];
                const ObjCorner *corners[3] = {&c0, &c1, &c2};
                for (int c = 0; c < 3; ++c) {
                    const std::int32_t vt = corners[c]->vt;
                    if (vt > model.nTexCoords())
                        fail("texture coordinate", vt, model.nTexCoords());
                    const ObjTexCoord &tc = model.texCoords[static_cast<std::size_t>(vt - 1)];
                    st[2 * c] = tc.u;
                    st[2 * c + 1] = -tc.v;
                }
                PeoPolygon &q = o.polygons.back();
                q.s0 = st[0], q.t0 = st[1], q.s1 = st[2], q.t1 = st[3], q.s2 = st[4], q.t2 = st[5];
            }
        }
    }

    // One face normal per polygon; the file's normal indices count face normals first.
    const auto polygons = static_cast<std::int32_t>(o.polygons.size());
    o.faceNormals.resize(o.polygons.size());
    for (std::int32_t p = 0; p < polygons; ++p) {
        o.faceNormals[static_cast<std::size_t>(p)] = CalcFaceNormal(o, p);
        o.polygons[static_cast<std::size_t>(p)].faceNormal = p;
    }
    o.redoneFaceNormals = o.faceNormals;
    // Shifts the vertex normals past the face normals, which has to wait until the polygon count
    // is final. With 2 polygons, vertex normal 0 becomes 2.
    for (PeoVertex &v : o.vertices)
        v.normal += polygons;
    o.nFaceNormals = polygons;
    o.nVertexNormals = n;
    o.nPolygons = polygons;
    o.nVertices = 3 * polygons;
}

} // namespace

bool MoveOBJtoPEO(Ship &ship, Services &services, TexturePort &textures, ObjModel &model,
                  const std::string &objFolder, const std::string &shipPath)
{
    if (model.nGroups() == 0)
        return true;
    return Guarded(services, "modPeo", "MoveOBJtoPEO", std::to_string(model.nGroups()), [&] {
        const std::int32_t plain =
            ConvertObjMaterials(ship, services, textures, model, objFolder, shipPath);

        ShipModel &m = ship.model;
        // New objects follow the existing ones; while nObjects is 0 the table is filled from its
        // start, whatever its size.
        const std::size_t first = m.nObjects == 0 ? 0 : m.objects.size();
        if (first + model.groups.size() > 32767)
            throw Error("The ship would hold more than 32767 objects");
        m.objects.resize(first + model.groups.size());
        m.nObjects = static_cast<std::int32_t>(m.objects.size());
        for (std::size_t g = 0; g < model.groups.size(); ++g) {
            PeoObject &o = m.objects[first + g];
            o.name = model.groups[g].name;
            // Key 0 means no mother, key 1 the ship's first object. On a ship that already has
            // objects, the second group therefore hangs under that object, not under the first
            // imported group.
            o.motherKey = g == 0 ? 0 : 1;
            o.animIndex = -1;
            o.sharedWith = -1;
            o.matrix = Matrix{};
            // Steps of 5 hit entries 0, 5, 10 and 15, the diagonal of the 4 x 4 matrix.
            for (int d = 0; d < 4; ++d)
                o.matrix[static_cast<std::size_t>(d * 5)] = 1.0f;
            convertGroup(o, model, model.groups[g], plain);
            m.totalPolygons += o.nPolygons;
            m.totalVertices += o.nVertices;
        }
        RemPolyOverhead(ship, services);
    });
}

} // namespace hf
