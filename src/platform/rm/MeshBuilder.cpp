/*
 * Keeps polygons in flat arrays shared by a whole mesh and derives from them the triangles, lines
 * and bounding sphere that GetGeometry returns. A Face works in two modes: without an owner it
 * uses its own members, and with one it reads and writes the mesh's arrays through its index.
 * Changes run through Touched, which drops the cached geometry so that the next GetGeometry
 * rebuilds it. A shape left waiting is made before faces are counted, added or read as a whole,
 * which keeps the order of faces. Texture coordinates, texture slots and material slots stay empty
 * until a face needs them, so code that appends faces must keep each array either empty or at full
 * length.
 */
#include "platform/rm/MeshBuilder.h"

#include "base/Error.h"
#include "platform/rm/Transform.h"

#include <algorithm>
#include <string>

namespace hf::rm {

namespace {

[[noreturn]] void NoVertex(int index)
{
    throw Error("The face has no vertex " + std::to_string(index) + ".");
}

} // namespace

// With first = {0, 3, 7}, corner 2 of face 1 is 3 + 2 = 5 in the mesh's list. The check is against
// the face's own count, since an index past its end would otherwise land on a corner of the next
// face.
std::size_t Face::Corner(int index) const
{
    if (index < 0 || index >= GetVertexCount())
        NoVertex(index);
    if (owner_)
        return owner_->faces_.first[static_cast<std::size_t>(index_)]
               + static_cast<std::size_t>(index);
    return static_cast<std::size_t>(index);
}

// On a face in a mesh this moves the corners of all later faces, so references from GetVertex do
// not keep naming the same corner. A waiting shape need not be made first, as its faces go after
// those already here.
void Face::AddVertex(float x, float y, float z)
{
    if (!owner_) {
        vertices_.push_back({x, y, z});
        uv_.push_back({0, 0});
        return;
    }
    // A corner more for a face inside the mesh's arrays: the faces after it move up by one.
    MeshFaces &m = owner_->faces_;
    const std::size_t f = static_cast<std::size_t>(index_);
    // The face's end is the next face's start, so the new corner becomes its last. With first =
    // {0, 3, 6}, a corner added to face 0 goes in at 3 and first becomes {0, 4, 7}.
    const std::size_t at = m.first[f + 1];
    m.corners.insert(m.corners.begin() + static_cast<std::ptrdiff_t>(at), Vec3{x, y, z});
    if (!m.uv.empty())
        m.uv.insert(m.uv.begin() + static_cast<std::ptrdiff_t>(at), std::array<float, 2>{0, 0});
    // The face's own start stays put; the closing entry moves too, as it is the total number of
    // corners.
    for (std::size_t g = f + 1; g < m.first.size(); ++g)
        ++m.first[g];
    owner_->Touched();
}

int Face::GetVertexCount() const
{
    if (owner_)
        return owner_->faces_.GetVertexCount(static_cast<std::size_t>(index_));
    return static_cast<int>(vertices_.size());
}

const Vec3 &Face::GetVertex(int index) const
{
    const std::size_t k = Corner(index);
    return owner_ ? owner_->faces_.corners[k] : vertices_[k];
}

void Face::SetTextureCoordinates(int index, float u, float v)
{
    const std::size_t k = Corner(index);
    if (!owner_) {
        uv_[k] = {u, v};
        return;
    }
    // Without the array each coordinate already reads as (0, 0), so nothing changes: no array is
    // made and the change count stays.
    if (owner_->faces_.uv.empty() && u == 0 && v == 0)
        return;
    // Coordinates() fills a new array with one (0, 0) per corner, which makes k a valid place in
    // it.
    owner_->Coordinates()[k] = {u, v};
    owner_->Touched();
}

void Face::GetTextureCoordinates(int index, float &u, float &v) const
{
    // Needed for a face in a mesh too, where k itself goes unused: the array lookup below does not
    // check the index.
    const std::size_t k = Corner(index);
    if (owner_) {
        owner_->faces_.GetTextureCoordinates(static_cast<std::size_t>(index_), index, u, v);
        return;
    }
    u = uv_[k][0];
    v = uv_[k][1];
}

namespace {

// Points a face's slot at the table's entry for the value; the old entry goes when no face
// uses it any more.
template <typename Table, typename Value>
void Reassign(std::uint32_t &slot, Table &table, const Value &value)
{
    // Acquire comes before Release so that setting the same object again only takes its count from
    // 1 to 2 and back. The other way round, its last use would end and the table would let go of
    // it in between. Example: if slot 1 holds A for this face alone, changing to a new B gives B
    // slot 2 and frees slot 1 for the next new object.
    const std::uint32_t old = slot;
    slot = table.Acquire(value);
    table.Release(old);
}

} // namespace

void Face::SetTexture(std::shared_ptr<Texture> texture)
{
    if (!owner_) {
        texture_ = std::move(texture);
        return;
    }
    MeshFaces &m = owner_->faces_;
    // With no slot array no face has a texture, so clearing one changes nothing. Once the array
    // exists, null goes through Reassign and leaves slot 0.
    if (m.texture.empty() && !texture)
        return;
    // A slot array made here starts as all 0, and releasing slot 0 does nothing, so a first
    // texture needs no special case.
    Reassign(owner_->TextureSlots()[static_cast<std::size_t>(index_)], m.textures, texture);
    owner_->Touched();
}

const std::shared_ptr<Texture> &Face::GetTexture() const
{
    return owner_ ? owner_->faces_.GetTexture(static_cast<std::size_t>(index_)) : texture_;
}

void Face::SetMaterial(std::shared_ptr<Material> material)
{
    if (!owner_) {
        material_ = std::move(material);
        return;
    }
    MeshFaces &m = owner_->faces_;
    // The same shortcut as for textures: no slot array means there is no material to clear.
    if (m.material.empty() && !material)
        return;
    Reassign(owner_->MaterialSlots()[static_cast<std::size_t>(index_)], m.materials, material);
    owner_->Touched();
}

const std::shared_ptr<Material> &Face::GetMaterial() const
{
    return owner_ ? owner_->faces_.GetMaterial(static_cast<std::size_t>(index_)) : material_;
}

void Face::SetColor(Color packed)
{
    const Color c = OpaqueColor(packed);
    if (!owner_) {
        color_ = c;
        return;
    }
    owner_->faces_.colors[static_cast<std::size_t>(index_)] = c;
    owner_->Touched();
}

void Face::SetColorRGB(float r, float g, float b)
{
    const Color c = PackColor(r, g, b);
    if (!owner_) {
        color_ = c;
        return;
    }
    owner_->faces_.colors[static_cast<std::size_t>(index_)] = c;
    owner_->Touched();
}

Color Face::GetColor() const
{
    return owner_ ? owner_->faces_.colors[static_cast<std::size_t>(index_)] : color_;
}

// Runs while faces_ is still whole, as members are destroyed only after this body. Without the
// copy, a face held elsewhere would keep an owner_ that points to a mesh that is gone. Waiting
// shapes are not made, since no handle on their faces can exist yet.
MeshBuilder::~MeshBuilder()
{
    // Faces that someone still holds take their corners and look with them.
    if (!handles_)
        return;
    const Handles &handles = *handles_;
    for (std::size_t f = 0; f < handles.size(); ++f) {
        Face *face = handles[f].get();
        // A use count of 1 is the mesh's own handle, so that face goes with the mesh and needs no
        // copy.
        if (!face || handles[f].use_count() == 1)
            continue;
        const std::size_t a = faces_.first[f], b = faces_.first[f + 1];
        face->vertices_.assign(faces_.corners.begin() + static_cast<std::ptrdiff_t>(a),
                               faces_.corners.begin() + static_cast<std::ptrdiff_t>(b));
        // A face on its own needs one pair per corner, because Corner checks an index against
        // vertices_ alone and uv_ is then read at the same place.
        if (faces_.uv.empty())
            face->uv_.assign(b - a, {0, 0});
        else
            face->uv_.assign(faces_.uv.begin() + static_cast<std::ptrdiff_t>(a),
                             faces_.uv.begin() + static_cast<std::ptrdiff_t>(b));
        face->texture_ = faces_.GetTexture(f);
        face->material_ = faces_.GetMaterial(f);
        face->color_ = faces_.colors[f];
        // From here the face's methods use its own members, so this follows the copying. The face
        // can then be added to another mesh.
        face->owner_ = nullptr;
        face->index_ = -1;
    }
}

void MeshBuilder::AddFace(const std::shared_ptr<Face> &face)
{
    // Waiting faces were given earlier and take the lower indices; index below is right only once
    // they are in place.
    MakeWaitingFaces();
    if (!face)
        throw Error("No face to add.");
    if (face->owner_)
        throw Error("The face already belongs to a mesh.");
    // Read before Append, when the number of faces is the index the new one will get.
    const std::size_t index = faces_.colors.size();
    Append(face->vertices_, face->uv_, face->texture_, face->material_, face->color_);
    face->vertices_ = {};
    face->uv_ = {};
    face->texture_.reset();
    face->material_.reset();
    face->owner_ = this;
    face->index_ = static_cast<int>(index);
    if (!handles_)
        handles_ = std::make_unique<Handles>();
    // Faces added without an object leave gaps. After five of those, this face has index 5, and
    // the list grows to six with entries 0 to 4 null until GetFace fills them.
    if (handles_->size() <= index)
        handles_->resize(index + 1);
    (*handles_)[index] = face;
    Touched();
}

void MeshBuilder::AddFace(std::span<const Vec3> corners, std::span<const std::array<float, 2>> uv,
                          const std::shared_ptr<Texture> &texture,
                          const std::shared_ptr<Material> &material, Color packed)
{
    MakeWaitingFaces();
    // Append takes both spans as they are, and uv must stay either empty or as long as corners.
    if (corners.size() != uv.size())
        throw Error("The face has " + std::to_string(corners.size()) + " corners and "
                    + std::to_string(uv.size()) + " texture coordinates.");
    Append(corners, uv, texture, material, OpaqueColor(packed));
    Touched();
}

// The optional arrays must be extended before corners and colors, because they are made to the
// length those have at that moment; made later, they would count the new face twice. Example: a
// textured quad added to two plain triangles makes texture {0, 0}, then {0, 0, 1}, and first goes
// from {0, 3, 6} to {0, 3, 6, 10}.
void MeshBuilder::Append(std::span<const Vec3> corners, std::span<const std::array<float, 2>> uv,
                         const std::shared_ptr<Texture> &texture,
                         const std::shared_ptr<Material> &material, Color color)
{
    // An array made for this face is made the length of the faces before it first.
    const bool hasUv = !faces_.uv.empty() || std::any_of(uv.begin(), uv.end(), [](const auto &c) {
        return c[0] != 0 || c[1] != 0;
    });
    // Once the array exists, a face without a texture needs an entry too. Acquire gives 0 for
    // null, which stands for none.
    const bool hasTexture = texture || !faces_.texture.empty();
    const bool hasMaterial = material || !faces_.material.empty();
    if (hasUv) {
        auto &coordinates = Coordinates();
        coordinates.insert(coordinates.end(), uv.begin(), uv.end());
    }
    if (hasTexture)
        TextureSlots().push_back(faces_.textures.Acquire(texture));
    if (hasMaterial)
        MaterialSlots().push_back(faces_.materials.Acquire(material));
    faces_.corners.insert(faces_.corners.end(), corners.begin(), corners.end());
    faces_.first.push_back(static_cast<std::uint32_t>(faces_.corners.size()));
    faces_.colors.push_back(color);
}

// The room Reserve asked for is that of the corners and the colours, which it reserves at once.
SmallArray<std::array<float, 2>, 1> &MeshBuilder::MakeCoordinates()
{
    // Taking the capacity of corners, not just its size, passes on room reserved before this array
    // existed.
    faces_.uv.reserve(faces_.corners.capacity());
    faces_.uv.assign(faces_.corners.size(), {0, 0});
    return faces_.uv;
}

namespace {

SmallArray<std::uint32_t, 2> &MakeSlots(SmallArray<std::uint32_t, 2> &slots, std::size_t faces,
                                        std::size_t reserved)
{
    // The one extra place is for the slot Append pushes right after, in case colors has no room to
    // spare.
    slots.reserve(std::max(reserved, faces + 1));
    slots.assign(faces, 0);
    return slots;
}

} // namespace

SmallArray<std::uint32_t, 2> &MeshBuilder::MakeTextureSlots()
{
    return MakeSlots(faces_.texture, faces_.colors.size(), faces_.colors.capacity());
}

SmallArray<std::uint32_t, 2> &MeshBuilder::MakeMaterialSlots()
{
    return MakeSlots(faces_.material, faces_.colors.size(), faces_.colors.capacity());
}

// The counts are on top of what the mesh holds, and negative ones count as 0. Only room changes,
// so nothing is reported through Touched.
void MeshBuilder::Reserve(int faces, int corners)
{
    MakeWaitingFaces();
    const std::size_t f = faces_.colors.size() + static_cast<std::size_t>(std::max(faces, 0));
    const std::size_t c = faces_.corners.size() + static_cast<std::size_t>(std::max(corners, 0));
    // One more than the faces, for the closing entry that ends the last face.
    faces_.first.reserve(f + 1);
    faces_.colors.reserve(f);
    faces_.corners.reserve(c);
    // The optional arrays take the room when they are made, the full length at once.
    if (!faces_.texture.empty())
        faces_.texture.reserve(f);
    if (!faces_.material.empty())
        faces_.material.reserve(f);
    if (!faces_.uv.empty())
        faces_.uv.reserve(c);
}

void MeshBuilder::AddFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                           const std::vector<std::int32_t> &faceData)
{
    MakeWaitingFaces();
    AppendFaces(vertices, normals, faceData);
    // Reached only when the data was good, so refused data leaves the change count alone.
    Touched();
}

void MeshBuilder::AddFacesWhenNeeded(std::function<ShapeFaces()> shape)
{
    if (!shape)
        return;
    // One shape waits at a time, so that faces keep the order they were given in.
    MakeWaitingFaces();
    waiting_ = std::make_unique<Waiting>();
    waiting_->shape = std::move(shape);
    Touched();
}

// Does not call Touched, since AddFacesWhenNeeded already did. The cached geometry cannot be
// marked as known while a shape waits, because GetGeometry makes the shape before it sets that
// mark.
void MeshBuilder::MakeWaiting()
{
    // Taken out first: a shape that fails is not made again at the next look.
    const std::unique_ptr<Waiting> waiting = std::move(waiting_);
    const std::size_t before = faces_.colors.size();
    const ShapeFaces shape = waiting->shape();
    AppendFaces(shape.vertices, {}, shape.faceData);
    // AppendFaces makes faces white; a colour set on the whole mesh while they waited replaces
    // that. The fill starts at before, so earlier faces keep colours set on them one by one since.
    if (waiting->color)
        std::fill(faces_.colors.begin() + static_cast<std::ptrdiff_t>(before), faces_.colors.end(),
                  *waiting->color);
}

// Two passes over the same data, the first to check and count, the second to append. Example
// without normals: {3, 0, 1, 2, 4, 0, 2, 3, 1, 0} is a triangle and a quad, so 2 faces and 7
// corners, and an empty mesh ends with first = {0, 3, 7}.
void MeshBuilder::AppendFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                              const std::vector<std::int32_t> &faceData)
{
    const std::size_t step = normals.empty() ? 1 : 2;
    // Checked whole first, so that bad data adds nothing.
    std::size_t faces = 0, corners = 0;
    std::size_t pos = 0;
    while (pos < faceData.size() && faceData[pos] != 0) {
        const std::int32_t count = faceData[pos++];
        // The negative test comes first because the cast would turn such a count into a huge one.
        // Past this point the indices of the face, normals included, can be read without further
        // length checks: with normals, 3 corners need 6 entries.
        if (count < 0 || static_cast<std::size_t>(count) * step > faceData.size() - pos)
            throw Error("The face data ends inside a face.");
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t v = faceData[pos];
            if (v < 0 || static_cast<std::size_t>(v) >= vertices.size())
                throw Error("Face vertex index " + std::to_string(v) + " is out of range.");
            if (step == 2) {
                const std::int32_t n = faceData[pos + 1];
                if (n < 0 || static_cast<std::size_t>(n) >= normals.size())
                    throw Error("Face normal index " + std::to_string(n) + " is out of range.");
            }
            pos += step;
        }
        ++faces;
        corners += static_cast<std::size_t>(count);
    }
    // Reserve makes waiting faces itself. When this runs from MakeWaiting, waiting_ has already
    // been emptied, so the call does not come back here.
    Reserve(static_cast<int>(faces), static_cast<int>(corners));
    pos = 0;
    // Goes by the number of faces counted above, so a missing closing 0 needs no test, and entries
    // after a 0 are not read.
    for (std::size_t f = 0; f < faces; ++f) {
        const std::int32_t count = faceData[pos++];
        for (std::int32_t k = 0; k < count; ++k, pos += step) {
            faces_.corners.push_back(vertices[static_cast<std::size_t>(faceData[pos])]);
            // An optional array that exists must grow with the faces, or later lookups by corner
            // or face would run past its end.
            if (!faces_.uv.empty())
                faces_.uv.push_back({0, 0});
        }
        faces_.first.push_back(static_cast<std::uint32_t>(faces_.corners.size()));
        faces_.colors.push_back(0xFFFFFFFFu);
        if (!faces_.texture.empty())
            faces_.texture.push_back(0);
        if (!faces_.material.empty())
            faces_.material.push_back(0);
    }
}

// GetFaceCount makes waiting faces, so their indices are valid here. The same index gives the same
// object each time. The reference points into the handle list, which can move when it grows, so
// copy the pointer to keep the face.
const std::shared_ptr<Face> &MeshBuilder::GetFace(int index) const
{
    if (index < 0 || index >= GetFaceCount())
        throw Error("The mesh has no face " + std::to_string(index) + ".");
    const std::size_t f = static_cast<std::size_t>(index);
    if (!handles_)
        handles_ = std::make_unique<Handles>();
    Handles &handles = *handles_;
    if (handles.size() <= f)
        handles.resize(f + 1);
    if (!handles[f]) {
        auto face = std::make_shared<Face>();
        // A handle from a const mesh can still change its faces, hence the cast.
        face->owner_ = const_cast<MeshBuilder *>(this);
        face->index_ = index;
        handles[f] = std::move(face);
    }
    return handles[f];
}

const std::vector<std::shared_ptr<Face>> &MeshBuilder::GetFaces() const
{
    static const Handles none;
    // Going from the last face down, the first call brings the list to full length and the others
    // only fill it in.
    for (int f = GetFaceCount() - 1; f >= 0; --f)
        GetFace(f);
    return handles_ ? *handles_ : none;
}

void MeshBuilder::SetColor(Color packed)
{
    FillColor(OpaqueColor(packed));
}

void MeshBuilder::SetColorRGB(float r, float g, float b)
{
    FillColor(PackColor(r, g, b));
}

// Handles see the new colour at once, as they read it from this array.
void MeshBuilder::FillColor(Color color)
{
    // Faces still to be made take it when they are made.
    std::fill(faces_.colors.begin(), faces_.colors.end(), color);
    if (waiting_)
        waiting_->color = color;
    Touched();
}

const MeshGeometry &MeshBuilder::GetGeometry() const
{
    // Must come before the cache test, so that a waiting shape is part of what gets built.
    MakeWaitingFaces();
    if (geometryKnown_)
        return geometry_;
    MeshGeometry g;
    const std::size_t faceCount = faces_.colors.size();
    std::size_t triangles = 0;
    for (std::size_t f = 0; f < faceCount; ++f) {
        // A polygon of n corners splits into n - 2 triangles, a quad into 2. Faces without area
        // are counted as well, so this is an upper bound for the room.
        const std::size_t n = faces_.first[f + 1] - faces_.first[f];
        triangles += n >= 3 ? n - 2 : 0;
    }
    g.triangles.reserve(triangles);
    for (std::size_t f = 0; f < faceCount; ++f) {
        const Vec3 *v = faces_.corners.data() + faces_.first[f];
        const std::size_t n = faces_.first[f + 1] - faces_.first[f];
        const int face = static_cast<int>(f);
        // A face is drawn as lines when none of its fan triangles has area; exact test, so
        // that the thinnest real sliver is still drawn as a surface.
        bool hasArea = false;
        // Written as k + 1 < n because n is unsigned: n - 1 would wrap round for a face with no
        // corners.
        for (std::size_t k = 1; k + 1 < n && !hasArea; ++k) {
            const Vec3d nrm =
                Cross(ToVec3d(v[k]) - ToVec3d(v[0]), ToVec3d(v[k + 1]) - ToVec3d(v[0]));
            hasArea = Dot(nrm, nrm) > 0;
        }
        // One fan triangle with area is enough to keep the whole fan, including triangles that
        // have none.
        if (hasArea) {
            for (std::size_t k = 1; k + 1 < n; ++k)
                g.triangles.push_back(
                    {static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(k)});
        } else if (n >= 2) {
            for (std::size_t k = 0; k < n; ++k) {
                // The remainder joins the last corner to the first: three corners give 0-1, 1-2
                // and 2-0. Equal neighbours give no line, so a face with all corners in one place
                // adds nothing.
                const Vec3 &a = v[k], &b = v[(k + 1) % n];
                if (!(a == b))
                    g.lines.push_back({a, b, face});
            }
        }
    }
    // Bounding sphere: the centre of the box, the farthest corner from it.
    if (!faces_.corners.empty()) {
        // Start values far outside the range of a 32-bit float, so the first finite corner
        // replaces both.
        Vec3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (const auto &p : faces_.corners) {
            lo = {std::min(lo.x, double{p.x}), std::min(lo.y, double{p.y}),
                  std::min(lo.z, double{p.z})};
            hi = {std::max(hi.x, double{p.x}), std::max(hi.y, double{p.y}),
                  std::max(hi.z, double{p.z})};
        }
        const Vec3d c = (lo + hi) * 0.5;
        double r2 = 0;
        // Squared distances are compared and the root is taken once. For (0, 0, 0), (2, 0, 0) and
        // (0, 2, 0) the centre is (1, 1, 0), r2 is 2 and the radius about 1.414. A mesh without
        // corners keeps radius 0.
        for (const auto &p : faces_.corners) {
            const Vec3d d = ToVec3d(p) - c;
            r2 = std::max(r2, Dot(d, d));
        }
        g.centre = ToVec3(c);
        // A little slack for the rounding of the centre to 32 bits.
        g.radius = static_cast<float>(std::sqrt(r2) * (1 + 1e-6) + 1e-6);
    }
    // Built aside and moved in whole, so a failure on the way leaves the old geometry in place and
    // still marked as out of date.
    geometry_ = std::move(g);
    geometryKnown_ = true;
    return geometry_;
}

} // namespace hf::rm
