#pragma once

#include "base/MathTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The records of one HOD file, the chunked model file of the sequel game: the export builds a
// HodFile and writes it in one pass, the HOD reader fills another of the same type.
//
// A chunk is a 4-character tag, a 32-bit size and a body; the size counts the bytes after the
// size field. "FORM" bodies start with a 4-character type followed by child chunks, "NRML"
// bodies with a type and a version followed by data; a plain chunk has its own kind as tag.
// Chunk sizes and NRML versions are big-endian in the file, everything else little-endian.
//
// Conventions of these records:
// - Sizes and versions are held as their numeric values; the writer stores them big-endian
//   and the reader turns them back, so no code that adds sizes has to reverse bytes.
// - Lists are plain 0-based vectors. Where the file has a count, the record keeps that count
//   in a field of its own beside the list, as the file holds it.
// - Index items (BMSH index lists, TRIS/VNRM corners, SSUB face lists) are held 0-based, as
//   they stand in the file.
// - Texts are paired with the 32-bit length field the file stores before them.
namespace hf::hod {

// Record sizes and constants the export writes.
inline constexpr std::int32_t kStatVersion = 1001;
inline constexpr std::int32_t kMeshVersion = 1400; // MULT and BMSH
inline constexpr std::int32_t kCollisionVersion = 1000;
inline constexpr std::int32_t kFileVersion = 512;
inline constexpr std::int32_t kVertexMask40 = 27;
inline constexpr std::int32_t kVertexMask64 = 24603;
inline constexpr std::int32_t kTriangleList = 514;
inline constexpr std::int32_t kTriangleStrip = 518;
inline constexpr const char *kFileName = "Grenmarch2 Multi Mesh File";
inline constexpr const char *kOwnerText = "tobrelkind";
// Every list the writer walks entry by entry is bounded by a 16-bit counter.
inline constexpr std::int32_t kMaxListEntries = 32767;

using Bytes12 = std::array<std::uint8_t, 12>;
using Bytes20 = std::array<std::uint8_t, 20>;
using Bytes24 = std::array<std::uint8_t, 24>;
using Bytes28 = std::array<std::uint8_t, 28>;
using Bytes32 = std::array<std::uint8_t, 32>;
using Bytes64 = std::array<std::uint8_t, 64>;

struct ChunkHeader {
    std::string tag; // "FORM", "NRML" or a plain chunk's tag
    std::int32_t size = 0;
};

// The NAME form's body: its text has no length field; the form size is 4 + its length.
struct NameChunk {
    std::string tag = "NAME";
    std::string text;
};

// The LMIP chunk's head and each text of the INFO form.
struct TextChunk {
    std::string tag;
    std::int32_t size = 0;
    std::int32_t length = 0;
    std::string text;
};

// ---- Materials and textures ----

struct StatParam {
    std::int32_t code1 = 5;
    std::int32_t code2 = 4;
    std::int32_t textureTag = 0; // 0-based number of the LMIP chunk with the parameter's image
    std::int32_t nameLength = 0;
    std::string name; // "$diffuse" or "$glow"
};

struct StatChunk {
    ChunkHeader header; // "NRML", chunk size
    std::string tag;    // "STAT" ("SHAD" as the reader finds it)
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name; // the texture name
    std::int32_t shaderLength = 0;
    std::string shader; // "ship" or "matte" in the export
    std::int32_t paramCount = 0;
    std::vector<StatParam> params;
};

struct LmipChunk {
    TextChunk head;     // "LMIP", chunk size, the image file name
    std::string format; // "DXT5"
    std::int32_t levelCount = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> data; // the levels, an 8-byte block between two levels
};

// ---- Meshes ----

struct BmshVertex {
    Vec3 position;
    float positionW = 1.0f;
    Vec3 normal;
    float normalW = 1.0f;
    float u = 0;
    float v = 0;
};

struct IndexList {
    std::int32_t count = 0;
    std::vector<std::int16_t> items;
};

struct BmshPart {
    std::int32_t material = 0; // 0-based number of the STAT chunk of its material
    std::int32_t vertexMask = 0;
    std::int32_t vertexCount = 0;
    std::vector<BmshVertex> vertices;        // 40-byte vertices (every mask but 24603)
    std::vector<Bytes20> backgroundVertices; // background meshes, held whole
    std::vector<Bytes64> wideVertices;       // mask 24603, held whole
    std::int16_t listCount = 0;
    std::vector<std::int32_t> listTypes;
    std::vector<IndexList> lists;
};

struct BmshBody {
    std::string tag; // "BMSH"
    std::int32_t version = 0;
    std::int32_t lod = 0;
    std::int32_t partCount = 0;
    std::vector<BmshPart> parts;
};

struct BmshChunk {
    ChunkHeader header; // "NRML", size
    BmshBody body;
};

struct MultChunk {
    ChunkHeader header; // "NRML", size
    std::string tag;    // "MULT"
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name; // the mesh name
    std::int32_t parentLength = 0;
    std::string parent; // the joint name
    std::int32_t lodCount = 0;
    std::vector<BmshChunk> lods;
};

// ---- Reader-only chunks of the HVMD form ----

struct HodLight {
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t code = 0;
    Vec3 vectorA;
    Vec3 vectorB;
    Vec3 vectorC;
    std::int32_t valueA = 0;
    std::int32_t valueB = 0;
};

struct LiteChunk {
    std::string tag; // "LITE"
    std::int32_t size = 0;
    std::int32_t lightCount = 0;
    std::vector<HodLight> lights;
};

struct ShaderGroup {
    std::string tag; // "STAT"
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t shaderLength = 0;
    std::string shader;
    std::int32_t paramCount = 0;
    std::vector<Bytes12> shortParams;
    std::vector<Bytes24> longParams;
};

struct GobgChunk {
    ChunkHeader header; // "NRML"
    std::string tag;    // "GOBG"
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t parentLength = 0;
    std::string parent;
    ChunkHeader meshHeader;
    BmshBody mesh;
};

struct VaryList {
    std::vector<std::int16_t> items;
    std::int32_t value = 0;
};

struct VaryChunk {
    std::string tag; // "VARY"
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t text2Length = 0;
    std::string text2;
    std::int32_t count1 = 0;
    std::int32_t count2 = 0;
    std::int32_t count3 = 0;
    std::int32_t count4 = 0;
    std::int32_t value5 = 0;
    std::vector<Bytes12> list1;
    std::vector<Bytes28> list2;
    std::vector<Bytes28> list3;
    std::vector<VaryList> list4;
};

struct LmtxChunk {
    std::string tag; // "LMTX"
    std::int32_t size = 0;
    std::vector<std::uint8_t> data;
};

struct SmallChunk {
    std::string tag;         // "GOBD" or "GOBS"
    std::int32_t value1 = 0; // the version of the NRML chunk GOBS
    std::int32_t value2 = 0;
};

struct HvmdBody {
    std::string tag; // "HVMD"
    LiteChunk lite;
    std::vector<ShaderGroup> shaders;
    std::vector<StatChunk> stat;
    std::vector<LmipChunk> lmip;
    std::vector<MultChunk> mult;
    std::vector<GobgChunk> gobg;
    VaryChunk vary;
    std::vector<LmtxChunk> lmtx;
    SmallChunk gobd;
    ChunkHeader gobsHeader;
    SmallChunk gobs;
};

// ---- Joints, engines and the whole-ship volume ----

struct HodJoint {
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t parentLength = 0;
    std::string parent; // empty for the root joint
    Vec3 position;
    Vec3 rotation; // radians about x, y and z
    Vec3 scale;
    Vec3 axis;
    std::array<std::uint8_t, 3> freedom{1, 1, 1};
};

struct HierChunk {
    std::string tag; // "HIER"
    std::int32_t size = 0;
    std::int32_t jointCount = 0;
    std::vector<HodJoint> joints;
};

struct EtshShape {
    std::int32_t count = 0;
    std::vector<Vec3> points;
};

struct EtshChunk {
    std::string tag; // "ETSH"
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string name; // "EngineShape" + engine number
    std::int32_t parentLength = 0;
    std::string parent;            // "EngineNozzle" + engine number
    std::vector<EtshShape> shapes; // no shape count in the file
};

struct BurnChunk {
    std::string tag; // "BURN"
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string name; // "EngineBurn" + engine number
    std::int32_t parentLength = 0;
    std::string parent;
    std::int32_t pointCount = 0;
    std::int32_t burnFlag = 0;
    std::vector<Vec3> points;
};

struct BndvChunk {
    std::string tag; // "BNDV"
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string name; // "Whole"
    std::int32_t parentLength = 0;
    std::string parent; // "Root"
    std::int32_t boxCode = 0;
    Vec3 cornerA;
    std::array<std::int32_t, 15> reservedA{};
    Vec3 cornerB;
    std::array<std::int32_t, 4> reservedB{};
};

// ---- Collision meshes ----

struct DescBody {
    std::string tag; // "DESC"
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t parentLength = 0;
    std::string parent;
    std::int32_t descFlag = 0;
};

struct BboxBody {
    std::string tag; // "BBOX"
    std::int32_t version = 0;
    Vec3 minimum;
    Vec3 extent;
};

struct BsphBody {
    std::string tag; // "BSPH"
    std::int32_t version = 0;
    Vec3 centre;
    float radius = 0;
};

struct TriangleIndices {
    std::array<std::int16_t, 3> corner{};
};

// TRIS (vertices) and VNRM (one normal per TRIS vertex); the file stores 3 x faceCount.
struct MeshListBody {
    std::string tag;
    std::int32_t version = 0;
    std::int32_t vectorCount = 0;
    std::vector<Vec3> vectors;
    std::int32_t faceCount = 0;
    std::vector<TriangleIndices> faces;
};

struct SsubBody {
    std::string tag; // "SSUB"
    std::int32_t version = 0;
    std::array<std::int32_t, 3> flags{};
    std::vector<IndexList> lists; // face-number lists; no list count in the file
};

struct BsrmForm {
    ChunkHeader header; // "FORM", size
    std::string tag;    // "BSRM"
    ChunkHeader descHeader;
    DescBody desc;
    ChunkHeader bboxHeader;
    BboxBody bbox;
    ChunkHeader bsphHeader;
    BsphBody bsph;
    ChunkHeader trisHeader;
    MeshListBody tris;
    ChunkHeader vnrmHeader;
    MeshListBody vnrm;
    ChunkHeader ssubHeader;
    SsubBody ssub;
};

// ---- Reader-only chunks of the DTRM form ----

struct GlowChunk {
    ChunkHeader header; // "FORM"
    std::string tag;    // "GLOW"
    std::string innerTag;
    std::int32_t innerSize = 0;
    std::string bodyTag;
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t parentLength = 0;
    std::string parent;
    std::int32_t value = 0;
    ChunkHeader meshHeader;
    BmshBody mesh;
};

struct NavLight {
    std::int32_t nameLength = 0;
    std::string name;
    std::array<float, 4> valuesA{};
    std::int32_t text2Length = 0;
    std::string text2;
    std::array<float, 5> valuesB{};
    std::array<std::uint8_t, 2> byteValues{};
};

struct NavlChunk {
    std::string tag; // "NAVL"
    std::int32_t version = 0;
    std::int32_t lightCount = 0;
    std::vector<NavLight> lights;
};

struct DockPoint {
    Vec3 vectorA;
    Vec3 vectorB;
    std::array<std::int32_t, 4> values{};
    std::vector<std::int32_t> parameters; // the path's parameter count minus 4
};

struct DockPath {
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t text2Length = 0;
    std::string text2;
    std::array<std::int32_t, 5> pathValues{}; // 6, then the parameters per dock point
    std::int32_t familyLength = 0;
    std::string family;
    std::int32_t value6 = 0;
    std::int32_t alternativesLength = 0;
    std::string alternatives;
    std::int32_t pointCount = 0;
    std::vector<DockPoint> points;
};

struct DockChunk {
    std::string tag; // "DOCK"
    std::int32_t version = 0;
    std::int32_t pathCount = 0;
    std::vector<DockPath> paths;
};

struct AnimChunk {
    ChunkHeader header; // "NRML"
    std::string tag;    // "ANIM"
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t keyframeCount = 0;
    std::vector<Bytes32> keyframes;
    std::array<std::uint8_t, 8> trailer{};
};

struct MarkerBody {
    std::string tag;
    std::int32_t version = 0;
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t text2Length = 0;
    std::string text2;
    double separator = 0;
    Bytes24 blockA{};
    Bytes24 blockB{};
    ChunkHeader trailerHeader;
    std::string trailerTag;
};

struct MrkrChunk {
    ChunkHeader header; // "FORM"
    std::string tag;    // "MRKR"
    ChunkHeader innerHeader;
    MarkerBody marker;
};

struct ColdChunk {
    ChunkHeader header; // "FORM"
    std::string tag;    // "COLD"
    std::int32_t nameLength = 0;
    std::string name;
    BboxBody bbox;
    BsphBody bsph;
    MeshListBody tris;
};

struct DtrmBody {
    std::string tag; // "DTRM"
    HierChunk hier;
    std::vector<EtshChunk> etsh;
    std::vector<GlowChunk> glow;
    std::vector<BurnChunk> burn;
    ChunkHeader navlHeader;
    NavlChunk navl;
    DockChunk dock;
    std::vector<AnimChunk> anim;
    std::vector<MrkrChunk> mrkr;
    BndvChunk bndv;
    std::vector<ColdChunk> cold;
    std::vector<BsrmForm> bsrm;
};

struct InfoBody {
    std::string tag;   // "INFO"
    TextChunk owner;   // "OWNR"
    TextChunk warning; // "WARN", reader only
    TextChunk error;   // "ERRR", reader only
};

// ---- Background HOD files (reader only) ----

struct BgmsBody {
    std::string tag; // "BGMS"
    std::vector<BmshChunk> meshes;
};

struct BgsgChunk {
    ChunkHeader header; // "FORM"
    std::string tag;    // "BGSG"
    std::int32_t nameLength = 0;
    std::string name;
    std::int32_t positionCount = 0;
    std::vector<Bytes32> positions;
};

struct StrfChunk {
    ChunkHeader header; // "NRML"
    std::string tag;    // "STRF"
    std::int32_t version = 0;
    std::int32_t starCount = 0;
    std::vector<Bytes28> stars;
};

// One whole HOD file.
struct HodFile {
    ChunkHeader versForm;
    ChunkHeader vers; // tag "VERS"; its size field holds the file version (little-endian)
    ChunkHeader nameForm;
    NameChunk name;
    ChunkHeader hvmdForm;
    HvmdBody hvmd;
    ChunkHeader dtrmForm;
    DtrmBody dtrm;
    ChunkHeader infoForm;
    InfoBody info;
    ChunkHeader bgltHeader;
    ChunkHeader bglt; // tag "BGLT"; its size field holds the value after the tag
    ChunkHeader bgmsForm;
    BgmsBody bgms;
    std::vector<BgsgChunk> bgsg;
    std::vector<StrfChunk> strf;
};

// The export's state between its four phase commands: the file it builds (never cleared; the
// phases rebuild its lists) and the number of objects of the run, set in phase 1. The MULT and
// BSRM lists are written for objects 1 to objectCount.
struct HodExport {
    HodFile hodOut;
    std::int16_t hodObjectCount = 0;
};

} // namespace hf::hod
