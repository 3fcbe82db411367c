#pragma once

#include "platform/rm/ChangeClock.h"

#include "base/MathTypes.h"
#include "platform/rm/Color.h"
#include "platform/rm/Material.h"
#include "platform/rm/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hf::rm {

class MeshBuilder;

// Render qualities: the fill in bits 6-7 (0 points, 64 wireframe, 128 solid) plus 8 for
// lighting on. All shading is flat.
inline constexpr int kQualityWireframe = 64;
inline constexpr int kQualityLitWireframe = 72;
inline constexpr int kQualitySolid = 128;
inline constexpr int kQualityLitSolid = 136;

// One polygon. The order of AddVertex calls is the winding: the front is the side that
// (v1 - v0) x (v2 - v0) points to, and only the front is drawn. A face whose corners span no
// area is drawn as the lines along its edges.
class Face {
public:
    Face() = default;
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    void AddVertex(float x, float y, float z);
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    const Vec3 &GetVertex(int index) const;
    // Coordinates of corner index (u right, v down the image). An index that is no corner of
    // the face fails.
    void SetTextureCoordinates(int index, float u, float v);
    void GetTextureCoordinates(int index, float &u, float &v) const;

    void SetTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture> &GetTexture() const { return texture_; }
    void SetMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material> &GetMaterial() const { return material_; }
    void SetColor(Color packed);
    // Components as the caller holds them; beyond full scale they saturate.
    void SetColorRGB(float r, float g, float b);
    Color GetColor() const { return color_; }

private:
    friend class MeshBuilder;
    void Touched();

    std::vector<Vec3> vertices_;
    std::vector<std::array<float, 2>> uv_;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Material> material_;
    Color color_ = 0xFFFFFFFFu;
    MeshBuilder *owner_ = nullptr;
};

// What the mesh's faces come to once split into triangles: the picking works on it, the
// canvas builds its buffers from it. Polygons are split as fans from their first corner.
struct MeshGeometry {
    struct Triangle {
        Vec3 v[3];
        int face = 0;       // index of the face it belongs to
        int corner[3] = {}; // which corners of the face
    };
    struct Line {
        Vec3 a, b;
        int face = 0;
    };
    std::vector<Triangle> triangles;
    std::vector<Line> lines; // edges of faces without area
    Vec3 centre;
    float radius = 0; // bounding sphere around all corners
};

class MeshBuilder : public std::enable_shared_from_this<MeshBuilder> {
public:
    MeshBuilder() = default;
    MeshBuilder(const MeshBuilder &) = delete;
    MeshBuilder &operator=(const MeshBuilder &) = delete;
    ~MeshBuilder();

    // The face becomes part of this mesh; a face can belong to one mesh only.
    void AddFace(const std::shared_ptr<Face> &face);
    // Faces over a shared vertex list: faceData holds, per face, its corner count and that
    // many indices into vertices, and ends with a 0 (or at its end). With normals given, each
    // corner is a pair (vertex index, normal index); normals are not used, all shading being
    // flat. An index outside its list, or data that stops inside a face, fails without adding
    // anything.
    void AddFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                  const std::vector<std::int32_t> &faceData);
    int GetFaceCount() const { return static_cast<int>(faces_.size()); }
    const std::shared_ptr<Face> &GetFace(int index) const;
    const std::vector<std::shared_ptr<Face>> &GetFaces() const { return faces_; }

    // Colours every face the mesh holds now.
    void SetColor(Color packed);
    void SetColorRGB(float r, float g, float b);
    void SetQuality(int quality)
    {
        quality_ = quality;
        ChangeClock::Tick();
    }
    int GetQuality() const { return quality_; }
    void SetPerspective(bool on)
    {
        perspective_ = on;
        ChangeClock::Tick();
    }
    bool GetPerspective() const { return perspective_; }

    // Grows whenever what the faces show changes (corners, colours, textures, materials,
    // coordinates); the quality is drawing state and leaves it alone.
    std::uint64_t GetChangeCount() const { return changeCount_; }
    // Rebuilt on first use after a change.
    const MeshGeometry &GetGeometry() const;

private:
    friend class Face;
    void Touched()
    {
        ++changeCount_;
        ChangeClock::Tick();
    }

    std::vector<std::shared_ptr<Face>> faces_;
    int quality_ = kQualityLitSolid;
    bool perspective_ = false;
    std::uint64_t changeCount_ = 1;
    mutable std::uint64_t geometryCount_ = 0;
    mutable MeshGeometry geometry_;
};

} // namespace hf::rm
