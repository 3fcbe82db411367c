#include "hod/HodMaterials.h"

#include "base/BinaryReader.h"
#include "base/Error.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hf::hod {

namespace {

constexpr std::size_t kDdsHeaderBytes = 128;
// The largest side a DDS texture can have; a header claiming more would only make the export
// allocate a huge zero-filled image.
constexpr std::int64_t kMaxDdsSide = 16384;

constexpr std::int64_t halved(std::int64_t side)
{
    const std::int64_t half = side / 2;
    if (side % 2 == 0)
        return half;
    return half % 2 == 0 ? half : half + 1; // x.5 goes to the even neighbour
}

// The level bytes an LMIP record takes from a DDS file of the given size and mip-map count:
// its levels from the first down to the last of at least 16 pixels.
constexpr std::int64_t levelBytes(std::int64_t w, std::int64_t h, std::int64_t mipCount)
{
    // The same walk as ReorderLMIPLevels, counting instead of copying.
    const std::int64_t passes = std::max<std::int64_t>(mipCount, 1);
    std::int64_t total = w * h;
    for (std::int64_t j = 1; j <= passes; ++j) {
        w = halved(w);
        h = halved(h);
        if (w * h < 16 || j == passes)
            break;
        total += w * h;
    }
    return total;
}

// A DDS file that ends early gets zeros for its missing level bytes, but at most as many as a
// whole 4096 x 4096 DXT5 chain holds: a header claiming more than that beyond the file's end
// would only make the export write a huge image of nothing.
constexpr std::int64_t kMaxMissingLevelBytes = levelBytes(4096, 4096, 13);
static_assert(kMaxMissingLevelBytes == 22369616);

struct UsedMaterial {
    std::int32_t material = 0;
    bool newTexture = true;
};

const std::string kShaderQuestionTitle = "Choose shader type";

std::string shaderQuestion(const std::string &name)
{
    return "For STAT " + name + ": 'matte' or 'ship' shading? (Yes for 'matte', no for 'ship')";
}

std::int32_t textureIndexOf(const ShipModel &model, std::int32_t material)
{
    if (material < 0 || static_cast<std::size_t>(material) >= model.materials.size())
        return -1;
    return model.materials[static_cast<std::size_t>(material)].textureIndex;
}

std::string textureName(const ShipModel &model, std::int32_t textureIndex)
{
    if (textureIndex < 0 || static_cast<std::size_t>(textureIndex) >= model.textures.size())
        return {};
    return model.textures[static_cast<std::size_t>(textureIndex)].name;
}

// The materials the object's polygons use, ascending; a texture met twice is new only once.
std::vector<UsedMaterial> usedMaterials(const ShipModel &model, const PeoObject &object)
{
    std::vector<bool> used(model.materials.size(), false);
    for (const PeoPolygon &polygon : object.polygons)
        if (polygon.material >= 0 && static_cast<std::size_t>(polygon.material) < used.size())
            used[static_cast<std::size_t>(polygon.material)] = true;
    std::vector<UsedMaterial> list;
    std::vector<std::int32_t> seenTextures;
    for (std::size_t m = 0; m < used.size(); ++m) {
        if (!used[m])
            continue;
        UsedMaterial entry{static_cast<std::int32_t>(m), true};
        const std::int32_t texture = textureIndexOf(model, entry.material);
        if (std::find(seenTextures.begin(), seenTextures.end(), texture) != seenTextures.end())
            entry.newTexture = false;
        else
            seenTextures.push_back(texture);
        list.push_back(entry);
    }
    return list;
}

bool hasStatNamed(const std::vector<StatChunk> &stats, const std::string &name)
{
    return std::any_of(stats.begin(), stats.end(),
                       [&](const StatChunk &s) { return s.name == name; });
}

// The LMIP number the next image takes: one past the last parameter's texture tag.
std::int32_t nextTextureCounter(const std::vector<StatChunk> &stats)
{
    if (stats.empty() || stats.back().params.empty())
        return 0;
    return stats.back().params.back().textureTag + 1;
}

StatParam makeParam(const std::string &name, std::int32_t textureTag)
{
    StatParam param;
    param.code1 = 5;
    param.code2 = 4;
    param.textureTag = textureTag;
    param.nameLength = static_cast<std::int32_t>(name.size());
    param.name = name;
    return param;
}

void setLmipHead(LmipChunk &lmip, const std::string &fileName)
{
    lmip.head.tag = "LMIP";
    lmip.head.text = fileName;
    lmip.head.length = static_cast<std::int32_t>(fileName.size());
    lmip.head.size = static_cast<std::int32_t>(lmip.data.size()) + lmip.head.length + 20;
    lmip.format = "DXT5";
}

// An entry for an image that could not be read: its name and format, no levels, no data.
void setEmptyLmip(LmipChunk &lmip, const std::string &fileName)
{
    lmip = LmipChunk{};
    setLmipHead(lmip, fileName);
}

void putU16(std::vector<std::uint8_t> &out, std::size_t at, std::int64_t value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace

std::string PolygonTextureName(const ShipModel &model, const PeoPolygon &polygon)
{
    return textureName(model, textureIndexOf(model, polygon.material));
}

std::int32_t CalcSTATsize(const StatChunk &stat)
{
    std::int64_t size = 20 + static_cast<std::int64_t>(stat.nameLength) + stat.shaderLength;
    const std::size_t n = std::min<std::size_t>(
        stat.params.size(), static_cast<std::size_t>(std::max<std::int32_t>(stat.paramCount, 0)));
    for (std::size_t p = 0; p < n; ++p)
        size += 16 + static_cast<std::int64_t>(stat.params[p].nameLength);
    return static_cast<std::int32_t>(size);
}

bool ReorderLMIPLevels(LmipChunk &lmip)
{
    const std::vector<std::uint8_t> source = std::move(lmip.data);
    lmip.data.clear();
    std::int64_t w = lmip.width;
    std::int64_t h = lmip.height;
    if (w <= 0 || h <= 0 || w > kMaxDdsSide || h > kMaxDdsSide) {
        lmip.levelCount = 0;
        return source.empty();
    }
    // A file that leaves the mip-map count unset still holds its first level.
    const std::int64_t passes = std::max<std::int64_t>(lmip.levelCount, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h), 0);
    std::int64_t first = 1;
    std::int64_t last = w * h;
    std::int32_t levels = 1;
    bool complete = true;
    for (std::int64_t j = 1; j <= passes; ++j) {
        // Source bytes first..last (1-based) go to the same positions plus 8 (j - 1).
        const std::int64_t available =
            std::min<std::int64_t>(last, static_cast<std::int64_t>(source.size()));
        if (available < last)
            complete = false;
        if (available >= first)
            std::memcpy(out.data() + (first - 1) + 8 * (j - 1), source.data() + (first - 1),
                        static_cast<std::size_t>(available - first + 1));
        w = halved(w);
        h = halved(h);
        if (w * h < 16 || j == passes)
            break;
        first = last + 1;
        last += w * h;
        out.resize(static_cast<std::size_t>(last + 8 * j), 0);
        ++levels;
        // The block right after the level just copied: the next level's width and height.
        const std::size_t block = static_cast<std::size_t>(first - 1 + 8 * (j - 1));
        putU16(out, block, w);
        putU16(out, block + 4, h);
    }
    lmip.data = std::move(out);
    lmip.levelCount = levels;
    return complete;
}

void MakeLMIP(HodFile &hodOut, const std::string &textureName, int lmipNumber,
              const std::string &paramName, const fs::path &workFolder, Prompts &prompts)
{
    if (lmipNumber < 1 || static_cast<std::size_t>(lmipNumber) > hodOut.hvmd.lmip.size())
        throw Error("There is no LMIP record " + std::to_string(lmipNumber));
    LmipChunk &lmip = hodOut.hvmd.lmip[static_cast<std::size_t>(lmipNumber - 1)];
    const bool diffuse = paramName == "$diffuse";
    const std::string wanted = textureName + (diffuse ? "[1].dds" : "[2].dds");
    const std::string missing =
        "The texture file " + textureName + "[#].dds for the " + paramName + " shader";

    // Only a plain name may become a file the export reads.
    std::optional<fs::path> file;
    if ((diffuse || paramName == "$glow") && IsPlainName(wanted))
        file = ResolveExisting(workFolder, Cp1252ToUtf8(wanted));
    if (!file || !fs::is_regular_file(*file)) {
        prompts.MsgBox(missing + " could not be found (!) -> exiting..");
        setEmptyLmip(lmip, wanted);
        return;
    }
    std::vector<std::uint8_t> bytes = ReadFileBytes(*file);
    if (bytes.size() <= kDdsHeaderBytes) {
        prompts.MsgBox(missing + " is of zero length (!) -> exiting..");
        setEmptyLmip(lmip, wanted);
        return;
    }
    BinaryReader header({bytes.data(), kDdsHeaderBytes});
    header.seek(12);
    const std::int32_t height = header.i32();
    const std::int32_t width = header.i32();
    header.seek(28);
    const std::int32_t mipCount = header.i32();
    if (width <= 0 || height <= 0 || width > kMaxDdsSide || height > kMaxDdsSide) {
        prompts.MsgBox("The texture file " + wanted + " gives an image size of "
                       + std::to_string(width) + " x " + std::to_string(height)
                       + ", which no texture has (!) -> exiting..");
        setEmptyLmip(lmip, wanted);
        return;
    }
    const std::int64_t held = static_cast<std::int64_t>(bytes.size() - kDdsHeaderBytes);
    const std::int64_t claimed = levelBytes(width, height, mipCount);
    if (claimed - held > kMaxMissingLevelBytes) {
        prompts.MsgBox("The texture file " + wanted + " claims " + std::to_string(claimed)
                       + " bytes of image levels but holds " + std::to_string(held)
                       + "; it is left out of the HOD file.");
        setEmptyLmip(lmip, wanted);
        return;
    }
    lmip = LmipChunk{};
    lmip.width = width;
    lmip.height = height;
    lmip.levelCount = mipCount;
    lmip.data.assign(bytes.begin() + kDdsHeaderBytes, bytes.end());
    bytes = {};
    if (!ReorderLMIPLevels(lmip))
        prompts.MsgBox("The texture file " + wanted
                       + " ends before the image levels its header names; the missing bytes are "
                         "written as zeros.");
    setLmipHead(lmip, wanted);
}

void AddObjectTextures(HodFile &hodOut, const ShipModel &model, int objectNumber, int phase,
                       const fs::path &workFolder, Prompts &prompts)
{
    if (objectNumber < 1 || static_cast<std::size_t>(objectNumber) > model.objects.size())
        throw Error("The ship has no object " + std::to_string(objectNumber));
    const PeoObject &object = model.objects[static_cast<std::size_t>(objectNumber - 1)];
    const bool first = objectNumber == 1 && phase == 1;
    std::vector<StatChunk> &stats = hodOut.hvmd.stat;
    std::vector<LmipChunk> &lmips = hodOut.hvmd.lmip;
    if (first) {
        stats.clear();
        lmips.clear();
    }
    for (const UsedMaterial &entry : usedMaterials(model, object)) {
        if (!entry.newTexture)
            continue;
        const std::string name = textureName(model, textureIndexOf(model, entry.material));
        // One STAT record per texture name: a second record of the same name would put the
        // triangles of that texture into two mesh parts.
        if (hasStatNamed(stats, name))
            continue;
        std::int32_t counter = nextTextureCounter(stats);
        StatChunk stat;
        stat.header = {"NRML", 0};
        stat.tag = "STAT";
        stat.version = kStatVersion;
        stat.name = name;
        stat.nameLength = static_cast<std::int32_t>(name.size());
        const bool matte = prompts.MsgBox(shaderQuestion(name), MsgButtons::YesNo,
                                          MsgIcon::Question, kShaderQuestionTitle)
                           == MsgResult::Yes;
        stat.shader = matte ? "matte" : "ship";
        stat.shaderLength = static_cast<std::int32_t>(stat.shader.size());
        stat.params.push_back(makeParam("$diffuse", counter));
        if (!matte)
            stat.params.push_back(makeParam("$glow", counter + 1));
        stat.paramCount = static_cast<std::int32_t>(stat.params.size());
        stat.header.size = CalcSTATsize(stat);
        stats.push_back(std::move(stat));
        for (const StatParam &param : stats.back().params) {
            ++counter;
            lmips.resize(static_cast<std::size_t>(counter));
            MakeLMIP(hodOut, name, counter, param.name, workFolder, prompts);
        }
    }
}

} // namespace hf::hod
