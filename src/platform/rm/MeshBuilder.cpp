#include "platform/rm/MeshBuilder.h"

#include "base/Error.h"
#include "platform/rm/Transform.h"

#include <algorithm>
#include <string>

namespace hf::rm {

void Face::Touched()
{
    if (owner_)
        owner_->Touched();
}

void Face::AddVertex(float x, float y, float z)
{
    vertices_.push_back({x, y, z});
    uv_.push_back({0, 0});
    Touched();
}

const Vec3 &Face::GetVertex(int index) const
{
    if (index < 0 || index >= GetVertexCount())
        throw Error("The face has no vertex " + std::to_string(index) + ".");
    return vertices_[static_cast<std::size_t>(index)];
}

void Face::SetTextureCoordinates(int index, float u, float v)
{
    if (index < 0 || index >= GetVertexCount())
        throw Error("The face has no vertex " + std::to_string(index) + ".");
    uv_[static_cast<std::size_t>(index)] = {u, v};
    Touched();
}

void Face::GetTextureCoordinates(int index, float &u, float &v) const
{
    if (index < 0 || index >= GetVertexCount())
        throw Error("The face has no vertex " + std::to_string(index) + ".");
    u = uv_[static_cast<std::size_t>(index)][0];
    v = uv_[static_cast<std::size_t>(index)][1];
}

void Face::SetTexture(std::shared_ptr<Texture> texture)
{
    texture_ = std::move(texture);
    Touched();
}

void Face::SetMaterial(std::shared_ptr<Material> material)
{
    material_ = std::move(material);
    Touched();
}

void Face::SetColor(Color packed)
{
    color_ = OpaqueColor(packed);
    Touched();
}

void Face::SetColorRGB(float r, float g, float b)
{
    color_ = PackColor(r, g, b);
    Touched();
}

MeshBuilder::~MeshBuilder()
{
    for (auto &face : faces_)
        face->owner_ = nullptr;
}

void MeshBuilder::AddFace(const std::shared_ptr<Face> &face)
{
    if (!face)
        throw Error("No face to add.");
    if (face->owner_)
        throw Error("The face already belongs to a mesh.");
    face->owner_ = this;
    faces_.push_back(face);
    Touched();
}

void MeshBuilder::AddFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                           const std::vector<std::int32_t> &faceData)
{
    const std::size_t step = normals.empty() ? 1 : 2;
    std::vector<std::shared_ptr<Face>> added;
    std::size_t pos = 0;
    while (pos < faceData.size() && faceData[pos] != 0) {
        const std::int32_t count = faceData[pos++];
        if (count < 0 || static_cast<std::size_t>(count) * step > faceData.size() - pos)
            throw Error("The face data ends inside a face.");
        auto face = std::make_shared<Face>();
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
            const Vec3 &p = vertices[static_cast<std::size_t>(v)];
            face->AddVertex(p.x, p.y, p.z);
        }
        added.push_back(std::move(face));
    }
    for (auto &face : added) {
        face->owner_ = this;
        faces_.push_back(std::move(face));
    }
    Touched();
}

const std::shared_ptr<Face> &MeshBuilder::GetFace(int index) const
{
    if (index < 0 || index >= GetFaceCount())
        throw Error("The mesh has no face " + std::to_string(index) + ".");
    return faces_[static_cast<std::size_t>(index)];
}

void MeshBuilder::SetColor(Color packed)
{
    const Color c = OpaqueColor(packed);
    for (auto &face : faces_)
        face->color_ = c;
    Touched();
}

void MeshBuilder::SetColorRGB(float r, float g, float b)
{
    const Color c = PackColor(r, g, b);
    for (auto &face : faces_)
        face->color_ = c;
    Touched();
}

const MeshGeometry &MeshBuilder::GetGeometry() const
{
    if (geometryCount_ == changeCount_)
        return geometry_;
    MeshGeometry g;
    std::size_t triangles = 0;
    for (const auto &face : faces_)
        triangles += face->vertices_.size() >= 3 ? face->vertices_.size() - 2 : 0;
    g.triangles.reserve(triangles);
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        const auto &v = faces_[f]->vertices_;
        const int face = static_cast<int>(f);
        // A face is drawn as lines when none of its fan triangles has area; exact test, so
        // that the thinnest real sliver is still drawn as a surface.
        bool hasArea = false;
        for (std::size_t k = 1; k + 1 < v.size() && !hasArea; ++k) {
            const Vec3d n = Cross(ToVec3d(v[k]) - ToVec3d(v[0]), ToVec3d(v[k + 1]) - ToVec3d(v[0]));
            hasArea = Dot(n, n) > 0;
        }
        if (hasArea) {
            for (std::size_t k = 1; k + 1 < v.size(); ++k) {
                MeshGeometry::Triangle t;
                t.v[0] = v[0];
                t.v[1] = v[k];
                t.v[2] = v[k + 1];
                t.face = face;
                t.corner[0] = 0;
                t.corner[1] = static_cast<int>(k);
                t.corner[2] = static_cast<int>(k + 1);
                g.triangles.push_back(t);
            }
        } else if (v.size() >= 2) {
            for (std::size_t k = 0; k < v.size(); ++k) {
                const Vec3 &a = v[k], &b = v[(k + 1) % v.size()];
                if (!(a == b))
                    g.lines.push_back({a, b, face});
            }
        }
    }
    // Bounding sphere: the centre of the box, the farthest corner from it.
    Vec3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    bool any = false;
    for (const auto &face : faces_)
        for (const auto &p : face->vertices_) {
            any = true;
            lo = {std::min(lo.x, double{p.x}), std::min(lo.y, double{p.y}),
                  std::min(lo.z, double{p.z})};
            hi = {std::max(hi.x, double{p.x}), std::max(hi.y, double{p.y}),
                  std::max(hi.z, double{p.z})};
        }
    if (any) {
        const Vec3d c = (lo + hi) * 0.5;
        double r2 = 0;
        for (const auto &face : faces_)
            for (const auto &p : face->vertices_) {
                const Vec3d d = ToVec3d(p) - c;
                r2 = std::max(r2, Dot(d, d));
            }
        g.centre = ToVec3(c);
        // A little slack for the rounding of the centre to 32 bits.
        g.radius = static_cast<float>(std::sqrt(r2) * (1 + 1e-6) + 1e-6);
    }
    geometry_ = std::move(g);
    geometryCount_ = changeCount_;
    return geometry_;
}

} // namespace hf::rm
