#pragma once

#include "platform/rm/ChangeClock.h"

#include "base/MathTypes.h"
#include "platform/rm/Color.h"
#include "platform/rm/Material.h"
#include "platform/rm/SmallArray.h"
#include "platform/rm/Texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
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
//
// A face made on its own holds its corners and look itself; once added to a mesh it is a handle
// on the mesh's face arrays, and it gets its own copy back should the mesh go first.
class Face {
public:
    Face() = default;
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    void AddVertex(float x, float y, float z);
    int GetVertexCount() const;
    const Vec3 &GetVertex(int index) const;
    // Coordinates of corner index (u right, v down the image). An index that is no corner of
    // the face fails.
    void SetTextureCoordinates(int index, float u, float v);
    void GetTextureCoordinates(int index, float &u, float &v) const;

    void SetTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture> &GetTexture() const;
    void SetMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material> &GetMaterial() const;
    void SetColor(Color packed);
    // Components as the caller holds them; beyond full scale they saturate.
    void SetColorRGB(float r, float g, float b);
    Color GetColor() const;

private:
    friend class MeshBuilder;
    // The corner index of the face's whole corner list (its own, or the mesh's) after a check.
    std::size_t Corner(int index) const;

    // In a mesh: the mesh and the face's place in it; what follows is then unused.
    MeshBuilder *owner_ = nullptr;
    int index_ = -1;
    std::vector<Vec3> vertices_;
    std::vector<std::array<float, 2>> uv_;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Material> material_;
    Color color_ = 0xFFFFFFFFu;
};

// Shared objects that many faces of a mesh point to (its textures, its materials), each held
// once: a face holds the index of its entry, 0 standing for none. An entry no face uses any
// more lets go of its object, and its slot is taken again by the next new one. Most meshes
// have no texture and one material or none, and scenes hold tens of thousands of them: a table
// of one object holds it in itself, and only a second one makes the list of entries; one of a
// few entries is searched through, and indexed only when it grows.
template <class T> class SharedTable {
public:
    SharedTable() = default;
    SharedTable(const SharedTable &) = delete;
    SharedTable &operator=(const SharedTable &) = delete;
    ~SharedTable() { delete state(); }

    const std::shared_ptr<T> &operator[](std::uint32_t slot) const
    {
        static const std::shared_ptr<T> none;
        if (slot == 0)
            return none;
        const State *s = state();
        return s ? s->entries[slot].item : one_;
    }
    // The slot of item, one more face using it.
    std::uint32_t Acquire(const std::shared_ptr<T> &item)
    {
        if (!item)
            return 0;
        if (!state()) {
            // The one object held in the table itself takes slot 1.
            if (!one_)
                one_ = item;
            if (one_ == item) {
                ++word_;
                return 1;
            }
            auto made = std::make_unique<State>();
            made->entries.reserve(3);
            made->entries.push_back({std::move(one_), word_});
            made->last = 1;
            word_ = reinterpret_cast<std::uintptr_t>(made.release());
        }
        State &s = *state();
        std::uint32_t slot =
            s.last != 0 && s.entries[s.last].item == item ? s.last : Find(item.get());
        if (slot == 0) {
            if (!s.free.empty()) {
                slot = s.free.back();
                s.free.pop_back();
                s.entries[slot].item = item;
            } else {
                slot = static_cast<std::uint32_t>(s.entries.size());
                s.entries.push_back({item, 0});
            }
            if (s.slotOf) {
                s.slotOf->emplace(item.get(), slot);
            } else if (s.entries.size() > kSearched) {
                s.slotOf = std::make_unique<std::unordered_map<const T *, std::uint32_t>>();
                for (std::uint32_t e = 1; e < s.entries.size(); ++e)
                    if (s.entries[e].item)
                        s.slotOf->emplace(s.entries[e].item.get(), e);
            }
        }
        ++s.entries[slot].uses;
        s.last = slot;
        return slot;
    }
    // One face fewer using slot.
    void Release(std::uint32_t slot)
    {
        if (slot == 0)
            return;
        if (!state()) {
            if (--word_ == 0)
                one_.reset();
            return;
        }
        State &s = *state();
        Entry &e = s.entries[slot];
        if (--e.uses != 0)
            return;
        if (s.slotOf)
            s.slotOf->erase(e.item.get());
        e.item.reset();
        s.free.push_back(slot);
        if (s.last == slot)
            s.last = 0;
    }

private:
    // Tables of up to this many slots are searched through instead of indexed.
    static constexpr std::size_t kSearched = 16;
    struct Entry {
        std::shared_ptr<T> item;
        std::size_t uses = 0;
    };
    struct State {
        std::vector<Entry> entries{Entry{}};
        // Where each object is, once the table is too long to search.
        std::unique_ptr<std::unordered_map<const T *, std::uint32_t>> slotOf;
        std::vector<std::uint32_t> free;
        std::uint32_t last = 0;
    };
    // The slot holding item; 0 when none does.
    std::uint32_t Find(const T *item) const
    {
        const State &s = *state();
        if (s.slotOf) {
            const auto found = s.slotOf->find(item);
            return found == s.slotOf->end() ? 0 : found->second;
        }
        for (std::uint32_t e = 1; e < s.entries.size(); ++e)
            if (s.entries[e].item.get() == item)
                return e;
        return 0;
    }
    // Until a second object comes, the table holds its one object in one_ and in word_ the
    // number of faces using it. From then on every entry is in the State word_ points to, and
    // one_ stays empty: an empty one_ with a word_ other than 0 tells the State is there.
    State *state() const { return one_ ? nullptr : reinterpret_cast<State *>(word_); }
    std::shared_ptr<T> one_;
    std::uintptr_t word_ = 0;
};

// A mesh's faces, held in flat arrays: a mesh of many faces costs a few blocks of memory, not
// one per face. Face f has the corners first[f] .. first[f + 1] - 1 of corners and uv.
//
// Shapes made of plain faces (the markers: no texture, no material, no coordinates) are the
// largest part of some scenes, so what none of the faces has takes no room: uv stays empty
// while every coordinate is (0, 0), texture and material while every slot is 0. A mesh of one
// triangle (a model's group, tens of thousands of them in some) holds its arrays in itself.
struct MeshFaces {
    SmallArray<std::uint32_t, 2> first{0};
    SmallArray<Vec3, 3> corners;
    SmallArray<std::array<float, 2>, 1> uv; // empty, or one per corner
    SmallArray<Color, 2> colors;
    // Empty, or slots in textures and materials.
    SmallArray<std::uint32_t, 2> texture, material;
    SharedTable<Texture> textures;
    SharedTable<Material> materials;

    int size() const { return static_cast<int>(colors.size()); }
    int GetVertexCount(std::size_t f) const { return static_cast<int>(first[f + 1] - first[f]); }
    const Vec3 &GetVertex(std::size_t f, int k) const { return corners[first[f] + k]; }
    // Face f's corners, GetVertexCount(f) of them.
    const Vec3 *Corners(std::size_t f) const { return corners.data() + first[f]; }
    void GetTextureCoordinates(std::size_t f, int k, float &u, float &v) const
    {
        if (uv.empty()) {
            u = v = 0;
            return;
        }
        u = uv[first[f] + k][0];
        v = uv[first[f] + k][1];
    }
    const std::shared_ptr<Texture> &GetTexture(std::size_t f) const
    {
        return textures[texture.empty() ? 0 : texture[f]];
    }
    const std::shared_ptr<Material> &GetMaterial(std::size_t f) const
    {
        return materials[material.empty() ? 0 : material[f]];
    }
    Color GetColor(std::size_t f) const { return colors[f]; }
};

// What the mesh's faces come to once split into triangles: the picking works on it, the
// canvas builds its buffers from it. Polygons are split as fans from their first corner; a
// triangle names its face and its corners, whose positions are the face's (MeshFaces::Corners),
// so that the split costs a few bytes per triangle beside the faces.
struct MeshGeometry {
    struct Triangle {
        std::uint32_t face = 0; // index of the face it belongs to
        std::uint32_t fan = 1;  // the fan's triangle: corners 0, fan and fan + 1 of the face
        int corner(int k) const { return k == 0 ? 0 : static_cast<int>(fan) + k - 1; }
    };
    struct Line {
        Vec3 a, b;
        int face = 0;
    };
    SmallArray<Triangle, 1> triangles;
    std::vector<Line> lines; // edges of faces without area
    Vec3 centre;
    float radius = 0; // bounding sphere around all corners
};

// A shape as AddFaces takes it without normals: its vertices, and per face its corner count and
// that many vertex indices, with a closing 0.
struct ShapeFaces {
    std::vector<Vec3> vertices;
    std::vector<std::int32_t> faceData;
};

class MeshBuilder : public std::enable_shared_from_this<MeshBuilder> {
public:
    MeshBuilder() = default;
    MeshBuilder(const MeshBuilder &) = delete;
    MeshBuilder &operator=(const MeshBuilder &) = delete;
    ~MeshBuilder();

    // The face becomes part of this mesh; a face can belong to one mesh only.
    void AddFace(const std::shared_ptr<Face> &face);
    // A face of these corners, each with its texture coordinates, and this look, added without
    // a face object of its own: the way to fill a mesh of many faces. Corners and coordinates
    // come in equal numbers.
    void AddFace(std::span<const Vec3> corners, std::span<const std::array<float, 2>> uv,
                 const std::shared_ptr<Texture> &texture, const std::shared_ptr<Material> &material,
                 Color packed);
    // Room for that many more faces and corners, so a mesh filled face by face grows once.
    void Reserve(int faces, int corners);
    // Faces over a shared vertex list: faceData holds, per face, its corner count and that
    // many indices into vertices, and ends with a 0 (or at its end). With normals given, each
    // corner is a pair (vertex index, normal index); normals are not used, all shading being
    // flat. An index outside its list, or data that stops inside a face, fails without adding
    // anything.
    void AddFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                  const std::vector<std::int32_t> &faceData);
    // The faces of shape, added as AddFaces adds them, but made only when something first
    // reads or changes the mesh's faces (a draw, a pick, a count, a face's handle, a face
    // added): a mesh that is never shown holds a few bytes for them instead of its corners.
    // Until then they count as added: the change count moves now, and a colour set on the
    // whole mesh in the meantime is theirs when they are made. Faces added later come after
    // them. Shape data that AddFaces would refuse fails when the faces are made.
    void AddFacesWhenNeeded(std::function<ShapeFaces()> shape);
    // Whether faces given to AddFacesWhenNeeded are still to be made.
    bool HasFacesToMake() const { return waiting_ != nullptr; }
    int GetFaceCount() const
    {
        MakeWaitingFaces();
        return faces_.size();
    }
    // A handle on face index, made on first asking (the face itself when it came by AddFace).
    const std::shared_ptr<Face> &GetFace(int index) const;
    // Handles on every face: one object per face, so the draw and the picks read GetFaceArrays.
    const std::vector<std::shared_ptr<Face>> &GetFaces() const;
    const MeshFaces &GetFaceArrays() const
    {
        MakeWaitingFaces();
        return faces_;
    }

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
        geometryKnown_ = false;
        ChangeClock::Tick();
    }

    // Makes the faces AddFacesWhenNeeded left waiting, if any. They count as made already, so
    // neither the change count nor the scene's clock moves.
    void MakeWaitingFaces() const
    {
        if (waiting_)
            const_cast<MeshBuilder *>(this)->MakeWaiting();
    }
    void MakeWaiting();
    // Every face, and those still to be made, in this colour.
    void FillColor(Color color);
    // AddFaces without the change it reports.
    void AppendFaces(const std::vector<Vec3> &vertices, const std::vector<Vec3> &normals,
                     const std::vector<std::int32_t> &faceData);

    // One face more at the end of the arrays.
    void Append(std::span<const Vec3> corners, std::span<const std::array<float, 2>> uv,
                const std::shared_ptr<Texture> &texture, const std::shared_ptr<Material> &material,
                Color color);
    // The arrays a face's coordinates, texture or material go into, made the full length
    // when the first one needs them.
    SmallArray<std::array<float, 2>, 1> &Coordinates()
    {
        return faces_.uv.empty() ? MakeCoordinates() : faces_.uv;
    }
    SmallArray<std::uint32_t, 2> &TextureSlots()
    {
        return faces_.texture.empty() ? MakeTextureSlots() : faces_.texture;
    }
    SmallArray<std::uint32_t, 2> &MaterialSlots()
    {
        return faces_.material.empty() ? MakeMaterialSlots() : faces_.material;
    }
    SmallArray<std::array<float, 2>, 1> &MakeCoordinates();
    SmallArray<std::uint32_t, 2> &MakeTextureSlots();
    SmallArray<std::uint32_t, 2> &MakeMaterialSlots();

    MeshFaces faces_;
    // The faces still to be made, and the whole mesh's colour set since they were given.
    struct Waiting {
        std::function<ShapeFaces()> shape;
        std::optional<Color> color;
    };
    // Held apart: most meshes have none.
    std::unique_ptr<Waiting> waiting_;
    // Face objects handed out or added, by face index; short where none was. Held apart, and
    // only once there is one: most meshes never hand one out.
    using Handles = std::vector<std::shared_ptr<Face>>;
    mutable std::unique_ptr<Handles> handles_;
    int quality_ = kQualityLitSolid;
    bool perspective_ = false;
    // Whether geometry_ is that of the faces as they are.
    mutable bool geometryKnown_ = false;
    std::uint64_t changeCount_ = 1;
    mutable MeshGeometry geometry_;
};

} // namespace hf::rm
