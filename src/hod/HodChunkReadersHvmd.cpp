// The readers of the HVMD form's children: materials (STAT, elite shader groups), lights and
// the mesh chunks with their BMSH bodies.
#include "base/Error.h"
#include "hod/HodInput.h"

#include <algorithm>
#include <optional>

namespace hf::hod {

// A parameter count of zero or below is a valid material without parameters; the count stays in
// the record as read.
void ReadSTAT(HodInput &in, StatChunk &stat)
{
    stat.version = in.be32();
    in.lengthAndText(stat.nameLength, stat.name);
    in.lengthAndText(stat.shaderLength, stat.shader);
    stat.paramCount = in.i32();
    stat.params.clear();
    if (stat.paramCount <= 0)
        return;
    // 16 bytes is a parameter with an empty name: three codes and the name length, 4 bytes each.
    const std::size_t n = in.count(stat.paramCount, 16, "the STAT parameters of " + stat.name);
    stat.params.reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
        StatParam param;
        param.code1 = in.i32();
        param.code2 = in.i32();
        param.textureTag = in.i32();
        in.lengthAndText(param.nameLength, param.name);
        stat.params.push_back(std::move(param));
    }
}

namespace {

// tagEntries counts blocks of 12 bytes and valueEntries blocks of 24 bytes, in that order in the
// file; shaders is what the group adds to the running shader count.
struct ShaderLayout {
    int tagEntries;
    int valueEntries;
    int shaders;
};

// The entries that follow a shader group, by its shader type; nothing for a type the reader
// does not know, or for a "ship" group with another parameter count than 12 or 4.
std::optional<ShaderLayout> shaderLayout(const std::string &type, std::int32_t paramCount)
{
    if (type == "default" || type == "fx" || type == "fxSolid" || type == "matte")
        return ShaderLayout{1, 0, 1};
    if (type == "background")
        return ShaderLayout{1, 1, 1};
    if (type == "resource")
        return ShaderLayout{3, 1, 2};
    // The parameter count picks the layout here, and the entries add up to it: 7 + 5 = 12, and 2 +
    // 2 = 4 below.
    if (type == "ship" && paramCount == 12)
        return ShaderLayout{7, 5, 2};
    if (type == "ship" && paramCount == 4)
        return ShaderLayout{2, 2, 2};
    if (type == "badge")
        return ShaderLayout{9, 5, 3};
    if (type == "thruster")
        return ShaderLayout{11, 6, 4};
    return std::nullopt;
}

} // namespace

// Reads the same opening fields as ReadSTAT, but takes the number of entries from the shader type
// instead of from the parameter count, and keeps them as raw blocks.
void CheckSTATshaders(HodInput &in, ShaderGroup &group)
{
    group.tag = "STAT";
    group.version = in.be32(); // the chunk size
    in.lengthAndText(group.nameLength, group.name);
    in.lengthAndText(group.shaderLength, group.shader);
    group.paramCount = in.i32();
    const std::optional<ShaderLayout> layout = shaderLayout(group.shader, group.paramCount);
    if (!layout) {
        in.message(group.shader == "ship" ? "Incompatible 'ship' type shader group, exiting..."
                                          : "Incompatible shader type found, exiting...");
        // The group keeps its name, type and count; its entries stay unread and the shader count
        // does not change.
        return;
    }
    // Called for its check alone, on all the entries at once and before the old ones are cleared.
    // A "ship" group with 12 parameters needs 7 * 12 + 5 * 24 = 204 bytes.
    in.blockCount(layout->tagEntries * 12 + layout->valueEntries * 24, 1,
                  "the shader group " + group.name);
    group.shortParams.clear();
    group.longParams.clear();
    for (int i = 0; i < layout->tagEntries; ++i)
        group.shortParams.push_back(in.block<12>());
    for (int i = 0; i < layout->valueEntries; ++i)
        group.longParams.push_back(in.block<24>());
    // Adds up over the groups, where the strip tally of ReadBMSH starts again with each chunk. The
    // sum is formed as int and held at 32767 before it is narrowed to 16 bits.
    in.seen.eliteShaderCount =
        static_cast<std::int16_t>(std::min(in.seen.eliteShaderCount + layout->shaders, 32767));
}

void ReadLITE(HodInput &in)
{
    LiteChunk &lite = in.file.hvmd.lite;
    lite.tag = "LITE";
    lite.size = in.be32();
    lite.lightCount = in.i32();
    lite.lights.clear();
    // 52 bytes is a light with an empty name: its length, the code, three vectors and two values
    // (4 + 4 + 36 + 8).
    const std::size_t n = in.count(lite.lightCount, 52, "the LITE lights");
    lite.lights.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        HodLight light;
        in.lengthAndText(light.nameLength, light.name);
        light.code = in.i32();
        light.vectorA = in.vec();
        light.vectorB = in.vec();
        light.vectorC = in.vec();
        light.valueA = in.i32();
        light.valueB = in.i32();
        lite.lights.push_back(std::move(light));
    }
    in.dump("LITEs.OBJ", LiteDumpText(lite));
}

// Holds one mesh per level, each with its own header in front. As ReadBMSH resets the strip tally,
// the last level read decides it.
void ReadMULT(HodInput &in, MultChunk &mult)
{
    mult.version = in.be32();
    in.lengthAndText(mult.nameLength, mult.name);
    in.lengthAndText(mult.parentLength, mult.parent);
    mult.lodCount = in.i32();
    // 24 bytes is a mesh without parts: 8 for the header and 16 for the tag, version, level and
    // part count that open the body.
    const std::size_t n = in.count(mult.lodCount, 24, "the meshes of MULT " + mult.name);
    mult.lods.assign(n, BmshChunk{});
    for (BmshChunk &lod : mult.lods) {
        lod.header.tag = in.chars4();
        lod.header.size = in.be32();
        ReadBMSH(in, lod.body);
    }
}

// Has room for a single mesh, so no count stands between the names and the mesh header.
void ReadGOBG(HodInput &in, GobgChunk &gobg)
{
    gobg.version = in.be32();
    in.lengthAndText(gobg.nameLength, gobg.name);
    in.lengthAndText(gobg.parentLength, gobg.parent);
    gobg.meshHeader.tag = in.chars4();
    gobg.meshHeader.size = in.be32();
    ReadBMSH(in, gobg.mesh);
}

// The names sit behind a second tag and size and a body tag, and one more value precedes the mesh
// header. These are read in file order, so no line can be moved.
void ReadGLOW(HodInput &in, GlowChunk &glow)
{
    glow.innerTag = in.chars4();
    glow.innerSize = in.be32();
    glow.bodyTag = in.chars4();
    glow.version = in.be32();
    in.lengthAndText(glow.nameLength, glow.name);
    in.lengthAndText(glow.parentLength, glow.parent);
    glow.value = in.i32();
    glow.meshHeader.tag = in.chars4();
    glow.meshHeader.size = in.be32();
    ReadBMSH(in, glow.mesh);
}

// Reads the body after its header, which the caller must have consumed. It is shared by the MULT,
// GOBG and GLOW readers.
void ReadBMSH(HodInput &in, BmshBody &mesh)
{
    // The strip tally of this chunk: the flag stays on from the first strip list on, and the
    // count starts again with every chunk, so the report sees the strip faces of the last
    // chunk read.
    bool strips = false;
    std::int64_t faces = 0;
    in.seen.stripFaceCount = 0;

    mesh.tag = in.chars4();
    mesh.version = in.be32();
    mesh.lod = in.i32();
    mesh.partCount = in.i32();
    // 14 bytes is a part without vertices or lists: three 4-byte fields and the 16-bit list count.
    const std::size_t np = in.count(mesh.partCount, 14, "the BMSH parts");
    mesh.parts.assign(np, BmshPart{});
    for (std::size_t i = 0; i < np; ++i) {
        BmshPart &part = mesh.parts[i];
        part.material = in.i32();
        part.vertexMask = in.i32();
        part.vertexCount = in.i32();
        // The mask is compared as a whole, not bit by bit: a single value means 64-byte vertices,
        // kept as raw blocks. Any other mask is read as 40 bytes, split into position, normal and
        // texture coordinates.
        const bool wide = part.vertexMask == kVertexMask64;
        const std::size_t nv = in.blockCount(part.vertexCount, wide ? 64 : 40, "the BMSH vertices");
        if (wide) {
            part.wideVertices.clear();
            part.wideVertices.reserve(nv);
            for (std::size_t v = 0; v < nv; ++v)
                part.wideVertices.push_back(in.block<64>());
        } else {
            part.vertices.clear();
            part.vertices.reserve(nv);
            for (std::size_t v = 0; v < nv; ++v) {
                BmshVertex vertex;
                vertex.position = in.vec();
                vertex.positionW = in.f32();
                vertex.normal = in.vec();
                vertex.normalW = in.f32();
                vertex.u = in.f32();
                vertex.v = in.f32();
                part.vertices.push_back(vertex);
            }
        }
        part.listCount = in.i16();
        const std::size_t nl = in.count(part.listCount, 8, "the BMSH index lists");
        part.listTypes.assign(nl, 0);
        part.lists.assign(nl, IndexList{});
        for (std::size_t j = 0; j < nl; ++j) {
            part.listTypes[j] = in.i32();
            if (part.listTypes[j] == kTriangleStrip)
                strips = true;
            IndexList &list = part.lists[j];
            list.count = in.i32();
            const std::size_t m = in.blockCount(list.count, 2, "the BMSH indices");
            list.items.reserve(m);
            for (std::size_t k = 0; k < m; ++k)
                list.items.push_back(in.i16());
        }
        // Parts with 40-byte vertices are neither dumped nor counted, though a strip in one of
        // them still turns the flag on.
        if (wide) {
            // The part number in the name starts at 1: level 0, first part, material 2 and 300
            // vertices give BMSH_0_1_2_300.
            const std::string name = "BMSH_" + std::to_string(mesh.lod) + "_"
                                     + std::to_string(i + 1) + "_" + std::to_string(part.material)
                                     + "_" + std::to_string(part.vertexCount);
            in.dump(name + ".obj", BmshDumpText(name, part));
            for (std::size_t j = 0; j < nl; ++j) {
                // A triangle list of 36 indices adds 12 faces and a strip of 10 adds 8, since each
                // index after the first two makes a face. A strip of one index would give -1,
                // hence the floor at 0. Triangle lists count too, so once a strip has been seen
                // the total covers both kinds.
                const std::int64_t m = part.lists[j].count;
                if (part.listTypes[j] == kTriangleList)
                    faces += m / 3;
                else if (part.listTypes[j] == kTriangleStrip)
                    faces += std::max<std::int64_t>(m - 2, 0);
            }
        }
        // The count is 16 bits wide: a larger total stays at its limit.
        if (strips)
            in.seen.stripFaceCount =
                static_cast<std::int16_t>(std::min<std::int64_t>(faces, 32767));
    }
}

} // namespace hf::hod
