#pragma once

#include "preview/Math3D.h"

#include <cstdint>
#include <string>
#include <vector>

// A Wavefront OBJ file as the importer reads it, with the materials of its library. The lists
// are held 0-based; the indices inside corners are the file's own 1-based ones, as written, and
// checked against the lists only when the model is converted.
namespace hf {

// One colour line of a material ("Ka", "Kd", "Ks"), as written: nothing scales or clamps it.
struct ObjColour {
    float r = 0;
    float g = 0;
    float b = 0;
    std::string map; // the diffuse colour's LiF map path; empty for the others
    friend bool operator==(const ObjColour &, const ObjColour &) = default;
};

// One "newmtl" entry of the material library.
struct ObjMaterial {
    std::string name;
    bool hasLif = false; // the LiF diffuse map in Kd.map was found on disk
    // Set by the conversion: the texture and the ship material made for it (-1 for none).
    std::int32_t texIndex = 0;
    std::int32_t peoMaterial = -1;
    ObjColour Ka;
    ObjColour Kd;
    ObjColour Ks;
    friend bool operator==(const ObjMaterial &, const ObjMaterial &) = default;
};

struct ObjTexCoord {
    float u = 0;
    float v = 0;
    friend bool operator==(const ObjTexCoord &, const ObjTexCoord &) = default;
};

// One corner word of an "f" line; 0 means "none" for each index.
struct ObjCorner {
    std::int32_t valid = 0;
    std::int32_t v = 0;
    std::int32_t vt = 0;
    std::int32_t vn = 0;
    friend bool operator==(const ObjCorner &, const ObjCorner &) = default;
};

// One "f" line: its valid corners lie in the face group's corner list from firstCorner on.
// Every stored face has at least three corners.
struct ObjFace {
    std::uint32_t firstCorner = 0;
    std::int16_t nCorners = 0;
    std::int16_t nNormalCorners = 0; // corners with a normal index
    std::int16_t nTexCorners = 0;    // corners with a texture-coordinate index
    friend bool operator==(const ObjFace &, const ObjFace &) = default;
};

// The faces of one group that follow one "usemtl" line.
struct ObjFaceGroup {
    std::string materialName;
    std::int32_t materialIndex = 0; // 1-based index into the materials; 0 = none bound
    std::vector<ObjFace> faces;
    std::vector<ObjCorner> corners; // the corners of all its faces, face after face
    bool hasFaces = false;

    std::int32_t nFaces() const { return static_cast<std::int32_t>(faces.size()); }
    const ObjCorner &corner(const ObjFace &face, int c) const
    {
        return corners[face.firstCorner + static_cast<std::uint32_t>(c)];
    }
};

// One "g" line.
struct ObjGroup {
    std::string name;
    std::vector<ObjFaceGroup> faceGroups;
    bool hasFaces = false;

    std::int32_t nFaceGroups() const { return static_cast<std::int32_t>(faceGroups.size()); }
};

struct ObjModel {
    std::vector<ObjMaterial> objMaterials;
    std::vector<ObjGroup> groups;
    std::vector<Vec3> vertices;
    std::vector<ObjTexCoord> texCoords;
    std::vector<Vec3> normals; // as read, not normalised

    std::int32_t nObjMaterials() const { return static_cast<std::int32_t>(objMaterials.size()); }
    std::int32_t nGroups() const { return static_cast<std::int32_t>(groups.size()); }
    std::int32_t nVertices() const { return static_cast<std::int32_t>(vertices.size()); }
    std::int32_t nTexCoords() const { return static_cast<std::int32_t>(texCoords.size()); }
    std::int32_t nNormals() const { return static_cast<std::int32_t>(normals.size()); }
};

// The counts of groups and face groups the importer accepts (a ship object counter is 16-bit).
inline constexpr std::int32_t kMaxObjGroups = 32767;
inline constexpr std::int32_t kMaxObjFaceGroups = 32767;

} // namespace hf
