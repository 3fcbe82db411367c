// The readers of the DTRM form's navigation lights, dock paths, markers, COLD meshes and
// animations.
#include "base/Error.h"
#include "base/NumberRules.h"
#include "hod/HodInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hf::hod {

// Reads the lights in file order into a cleared list, so reading a second NAVL chunk replaces the
// first. The tag is set here, not read: the next bytes in the input must be the version.
void ReadNAVL(HodInput &in)
{
    NavlChunk &navl = in.file.dtrm.navl;
    navl.tag = "NAVL";
    navl.version = in.be32();
    navl.lightCount = in.i32();
    navl.lights.clear();
    // The loop runs on what in.count returns for 46 bytes per light, while lightCount keeps the
    // number as the file gave it.
    const std::size_t n = in.count(navl.lightCount, 46, "the NAVL lights");
    navl.lights.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        NavLight light;
        in.lengthAndText(light.nameLength, light.name);
        for (float &v : light.valuesA)
            v = in.f32();
        in.lengthAndText(light.text2Length, light.text2);
        for (float &v : light.valuesB)
            v = in.f32();
        light.byteValues = in.block<2>();
        // A light joins the list only once its last two bytes are read, so a read that throws
        // leaves no half-filled light behind.
        navl.lights.push_back(std::move(light));
    }
}

// Reads the paths and, nested in each, its points. The layout of a point depends on its path:
// pathValues[1] says how many parameters it has, so the path values must be read before the
// points.
void ReadDOCK(HodInput &in)
{
    DockChunk &dock = in.file.dtrm.dock;
    dock.tag = "DOCK";
    dock.version = in.be32(); // the chunk size
    dock.pathCount = in.i32();
    dock.paths.clear();
    // A path holds at least its five texts' lengths and six values.
    const std::size_t n = in.count(dock.pathCount, 44, "the DOCK paths");
    dock.paths.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        DockPath path;
        in.lengthAndText(path.nameLength, path.name);
        in.lengthAndText(path.text2Length, path.text2);
        for (std::int32_t &v : path.pathValues) // unknown8, the parameter count, values 1 to 3
            v = in.i32();
        in.lengthAndText(path.familyLength, path.family);
        path.value6 = in.i32();
        in.lengthAndText(path.alternativesLength, path.alternatives);
        path.pointCount = in.i32();
        // Four of a point's parameters are its fixed values; the rest follow them.
        const std::int64_t extra = std::max<std::int64_t>(std::int64_t{path.pathValues[1]} - 4, 0);
        // The result is dropped; the call stands here so that extra passes through blockCount
        // before it enters the size of a point and the reserve below. The subtraction above is
        // done in 64 bits, so a very low parameter count cannot overflow and ends as 0.
        in.blockCount(extra, 4, "the parameters of DOCK path " + path.name);
        // A point takes two vectors (24 bytes), four fixed values (16) and its extra parameters.
        // With a parameter count of 6, extra is 2 and a point takes 40 + 8 = 48 bytes.
        const std::size_t np = in.count(path.pointCount, 40 + 4 * static_cast<std::size_t>(extra),
                                        "the points of DOCK path " + path.name);
        path.points.reserve(np);
        for (std::size_t p = 0; p < np; ++p) {
            DockPoint point;
            point.vectorA = in.vec();
            point.vectorB = in.vec();
            for (std::int32_t &v : point.values)
                v = in.i32();
            point.parameters.reserve(static_cast<std::size_t>(extra));
            for (std::int64_t k = 0; k < extra; ++k)
                point.parameters.push_back(in.i32());
            path.points.push_back(std::move(point));
        }
        dock.paths.push_back(std::move(path));
    }
}

// Fills the marker strictly in file order. The number serves only the warning text, where it tells
// apart markers that share a name.
void GetMRKRchunk(HodInput &in, MrkrChunk &marker, std::size_t number)
{
    MarkerBody &m = marker.marker;
    m.tag = in.chars4();
    m.version = in.be32();
    in.lengthAndText(m.nameLength, m.name);
    in.lengthAndText(m.text2Length, m.text2);
    const auto raw = in.block<8>();
    // The eight bytes are copied in the machine's own byte order, unlike the be32 fields around
    // them.
    std::memcpy(&m.separator, raw.data(), 8);
    // Minus zero equals zero and passes, and a NaN raises no warning either. The warning is
    // assigned, not appended, so the last marker with a nonzero separator is the one reported.
    if (m.separator != 0 && !std::isnan(m.separator))
        in.state.mrkrWarning =
            "Separator with marker '" + m.name + "' ( " + std::to_string(number)
            + "th ) is unequal to zero: " + ReportFloatText(static_cast<float>(m.separator));
    m.blockA = in.block<24>();
    m.blockB = in.block<24>();
    m.trailerHeader.tag = in.chars4();
    m.trailerHeader.size = in.be32();
    m.trailerTag = in.chars4();
}

// The name comes first because the label given to ReadMeshList needs it. The BBOX and BSPH tags
// are stored as found and not compared, so the fixed order of reads alone decides what each field
// receives.
void GetCOLDchunk(HodInput &in, ColdChunk &cold)
{
    in.lengthAndText(cold.nameLength, cold.name);
    cold.bbox.tag = in.chars4();
    cold.bbox.version = in.be32();
    cold.bbox.minimum = in.vec();
    cold.bbox.extent = in.vec();
    cold.bsph.tag = in.chars4();
    cold.bsph.version = in.be32();
    cold.bsph.centre = in.vec();
    cold.bsph.radius = in.f32();
    ReadMeshList(in, cold.tris, "the TRIS vertices of COLD " + cold.name);
}

// Keyframes are kept as raw blocks of 32 bytes. The eight trailer bytes follow directly, so the
// keyframe loop must consume exactly n blocks.
void GetANIMchunk(HodInput &in, AnimChunk &anim)
{
    anim.version = in.be32();
    in.lengthAndText(anim.nameLength, anim.name);
    anim.keyframeCount = in.i32();
    const std::size_t n =
        in.blockCount(anim.keyframeCount, 32, "the keyframes of ANIM " + anim.name);
    anim.keyframes.clear();
    anim.keyframes.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        anim.keyframes.push_back(in.block<32>());
    anim.trailer = in.block<8>();
}

} // namespace hf::hod
