#pragma once

#include "platform/gdi/Image32.h"
#include "preview/Math3D.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The in-memory ship model: mesh objects, materials and textures as a PEO file holds them.
// Every part of the editor that shows, checks, edits, imports or saves geometry works on
// these plain records directly. Counters and indices are 32-bit here; the file format's
// narrower fields are checked where a file is written.
namespace hf {

// The name that marks a deleted object: it keeps its table slot so no index ever shifts.
inline constexpr const char *kDeletedName = "**DELETED**";
// Texture names that stand for "no texture": what an untextured material reads as its
// texture name (the file identifier); the writer writes no name for them.
inline constexpr const char *kNoTextureName = "RMF99ba";
inline constexpr const char *kNoTextureNameOld = "RMF97ba";

// Record sizes of the two editions and the header size.
inline constexpr std::int32_t kPeoHeaderSize = 68;
inline constexpr std::int32_t kPeoRecordSize1026 = 112;
inline constexpr std::int32_t kPeoRecordSize1280 = 116;
inline constexpr std::int32_t kPeoVersion1026 = 1026;
inline constexpr std::int32_t kPeoVersion1280 = 1280;
// The longest object or texture name a PEO may hold; a longer one fails the read.
inline constexpr std::size_t kPeoMaxNameLength = 1024;

// One triangle.
struct PeoPolygon {
    std::int32_t vertex0 = 0; // indices into the object's vertices, in corner order
    std::int32_t vertex1 = 0;
    std::int32_t vertex2 = 0;
    std::int32_t material = 0;   // index into materials
    std::int32_t faceNormal = 0; // index of the polygon's face normal
    std::int16_t flags = 0;      // the file's first flag word, bit for bit
    std::int16_t flags2 = 0;     // the second flag word, bit for bit
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0, s2 = 0, t2 = 0;
    std::int16_t work = 0; // work mark of the mesh checks: 0 or -1
    friend bool operator==(const PeoPolygon &, const PeoPolygon &) = default;
};

// One vertex position in the object's local space.
struct PeoVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    std::int32_t normal = 0; // index into the object's normal list (face normals first)
    std::int16_t work = 0;   // merge mark: 0 kept, n > 0 merged into vertex n - 1
    friend bool operator==(const PeoVertex &, const PeoVertex &) = default;
};

// One mesh object.
struct PeoObject {
    // What a walk over every object reads (names, hierarchy links, sharing, deletion) comes
    // first, in the first cache line of the object: the tree walks of a big ship then miss
    // the cache once an object rather than three times.
    std::string name; // kDeletedName marks a deleted object
    // Hierarchy links: as file offsets (as last read) and as record numbers (0 = none).
    std::int32_t motherOffset = 0;
    std::int32_t motherKey = 0;
    std::int32_t daughterOffset = 0;
    std::int32_t daughterKey = 0;
    std::int32_t sisterOffset = 0;
    std::int32_t sisterKey = 0;
    std::int32_t sharedWith = -1; // earlier object whose file lists this one shares, -1 = none
    // Deletion is this flag, not the name: an object the user names "**DELETED**" stays an
    // object. SetObjectDeleted sets it (and shows the mark as the name).
    bool isDeleted = false;
    bool deleted() const { return isDeleted; }

    std::int32_t flags = 0;
    std::int32_t nFaceNormals = 0;
    std::int32_t nVertexNormals = 0;
    std::int32_t nPolygons = 0;
    std::int32_t nVertices = 0;
    std::int32_t animIndex = -1; // entry in the animated-object table, -1 = none
    // Where the last save put this object's lists.
    std::int32_t savedVertexOffset = 0;
    std::int32_t savedNormalOffset = 0;
    std::int32_t savedVertexNormalOffset = 0;
    std::int32_t savedPolygonOffset = 0;
    Vec3 maxCorner;
    Vec3 minCorner;
    Vec3 extent;

    std::vector<PeoPolygon> polygons;
    // Local matrix, the transpose of the file's: translation in elements 3, 7 and 11.
    Matrix matrix{};
    std::vector<PeoVertex> vertices;
    std::vector<Vec3> faceNormals;       // as read from the file
    std::vector<Vec3> vertexNormals;     // as read, or as rebuilt by CalculateVertexNormals
    std::vector<Vec3> redoneFaceNormals; // rebuilt by RedoFaceNormals; the writer saves these
    std::vector<PeoVertex> workVertices;
    std::vector<PeoPolygon> workPolygons;
};

// Four colour bytes, 0..255 each.
struct PeoColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    friend bool operator==(const PeoColour &, const PeoColour &) = default;
};

// One material. The preview builds its own material from the fields here: the ambient and
// specular bytes exactly as the file stored them (before any reordering) and the emissive
// mark of self-illuminated materials.
struct PeoMaterial {
    PeoColour rmAmbient;     // preview ambient colour: the first three bytes as read
    PeoColour rmSpecular;    // preview specular colour: the first three bytes as read
    bool rmEmissive = false; // preview emissive colour white (255, 255, 255)
    PeoColour ambient;
    PeoColour diffuse;
    PeoColour specular;
    std::int32_t textureIndex = 0; // index into textures
    bool smoothing = false;
    bool flatShaded = false;
    bool twoSided = false;
    bool baseColor = false;
    bool stripeColor = false;
    bool selfIlluminated = false;
    float kAlpha = 0;
    std::int16_t fullAmbient = 0;
    std::int32_t listPosition = 0; // 1-based file position of the material list as read
    friend bool operator==(const PeoMaterial &, const PeoMaterial &) = default;
};

// One texture. Its image file is name + ".LiF" in the model's folder; image holds the drawing
// the preview and the thumbnail use, valid when lifFound.
struct PeoTexture {
    std::string name;
    bool lifFound = false;
    std::shared_ptr<const Image32> image;
};

// An object record of a PEO file as read, before it becomes a PeoObject. matrix is in file
// order (not transposed).
struct PeoFileObject {
    std::int32_t nameOffset = 0;
    std::int32_t flags = 0;
    std::int32_t nVertices = 0;
    std::int32_t nFaceNormals = 0;
    std::int32_t nVertexNormals = 0;
    std::int32_t nPolygons = 0;
    std::int32_t vertexOffset = 0;
    std::int32_t normalOffset = 0;
    std::int32_t vertexNormalOffset = 0; // expansion edition only
    std::int32_t polygonOffset = 0;
    std::int32_t motherOffset = 0;
    std::int32_t daughterOffset = 0;
    std::int32_t sisterOffset = 0;
    Matrix matrix{};
    std::string name;
};

// The model tables of one ship.
struct ShipModel {
    std::vector<PeoObject> objects;
    std::int32_t nObjects = 0;
    std::vector<PeoMaterial> materials;
    std::int32_t nMaterials = 0;
    std::vector<PeoTexture> textures;
    std::int32_t nPublicMaterials = 0; // header counts, kept for the writer and the list
    std::int32_t nLocalMaterials = 0;
    std::int32_t peoVersion = 0; // 1026 or 1280 of the last file read; 0 before the first
    // Running totals of the polygons and vertices an OBJ conversion added to the tables.
    std::int32_t totalPolygons = 0;
    std::int32_t totalVertices = 0;
    // The lists the last read could not read (they stay empty), one text each naming the
    // object and the list; a ship read with any is damaged and must not be saved over its file.
    std::vector<std::string> damagedLists;

    // Empties the tables for a new load; peoVersion keeps the edition last recognised.
    void clear();
};

// File offset of the record of object key (1-based record number; 0 = none). A key whose
// offset does not fit in 32 bits throws hf::Error("Overflow").
std::int32_t ConvertKey(std::int32_t key, bool isExpansion);

// The record number at a file offset, as a fraction when the offset falls between records
// (callers round it half to even); 0 for offset 0.
double ConvertOffsetToKey(std::int32_t offset, bool isExpansion);

// Widens the object's box by one of its vertices (strict comparisons per axis). The box must
// have been started first. An index outside the tables throws hf::Error.
void UpdateBoundingBox(ShipModel &model, std::int32_t objIndex, std::int32_t vertIndex);
void UpdateBoundingBox(PeoObject &object, std::int32_t vertIndex);

} // namespace hf
