// The report's star fields, shader summary, texture check, VARY note and MULT face totals.
#include "base/NumberRules.h"
#include "hod/HodReport.h"
#include "hod/HodReportSections.h"

#include <algorithm>
#include <cstring>

namespace hf::hod {

namespace {

// The shader tag of a shader group's tag entry: its third 32-bit value.
std::int32_t shaderTag(const Bytes12 &entry)
{
    std::uint32_t u = 0;
    // The value is put together from byte 11 down to byte 8, lowest byte first in the file, so the
    // result does not depend on the machine's byte order. Bytes 02 01 00 00 give 258.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | entry[8 + static_cast<std::size_t>(i)];
    std::int32_t tag;
    // The bits are copied unchanged into a signed value, so four FF bytes read as -1. The callers'
    // maximum starts at 0 and ignores such a tag.
    std::memcpy(&tag, &u, 4);
    return tag;
}

void addStarFields(HodReportRun &run)
{
    const HodReaderState &s = run.state;
    if (!s.hodChunkSeen.strf)
        return;
    std::string &body = run.body;
    body += std::string(kLineEnd) + "STRF reporting:" + kLineEnd + "=-----------------=" + kLineEnd;
    std::int64_t i = 0;
    for (const StrfChunk &strf : s.hodIn.strf)
        body += "STRF chunk " + Number(++i) + " contains " + Number(strf.starCount)
                + " star positions;" + kLineEnd;
}

// The shader summary; returns the highest shader tag of the STAT parameters (0 without any).
// The summary line of STAT records and elite files stays open for the texture check.
std::int32_t addShaderSummary(HodReportRun &run)
{
    const HodReaderState &s = run.state;
    const HodChunkSeen &seen = s.hodChunkSeen;
    std::string &body = run.body;
    // Starting at 0 means negative tags never win. It also means that a result of 0 can stand for
    // a highest tag of 0 or for no tags at all.
    std::int32_t highest = 0;
    // STAT records take precedence over shader groups. The last branch remarks on their absence
    // only for a file at kFileVersion without a LITE chunk; other files get no summary line.
    if (seen.statPresent) {
        const std::vector<StatChunk> &stats = s.hodIn.hvmd.stat;
        body += std::string(kLineEnd) + Number(static_cast<std::int64_t>(stats.size())) + " STATs";
        std::int64_t parameters = 0;
        bool lambert = false;
        for (const StatChunk &stat : stats) {
            parameters += stat.paramCount;
            for (const StatParam &param : stat.params)
                highest = std::max(highest, param.textureTag);
            // The search is case-sensitive and matches anywhere in the name; one such record is
            // enough for the whole file.
            if (stat.name.find("lambert") != std::string::npos)
                lambert = true;
        }
        body += " with a total of  " + Number(parameters) + " shaders ";
        body += lambert ? "(+ a 'lambert' shader). " : "(no 'lambert' shader present). ";
    } else if (seen.shaderGroupCount > 0) {
        body += std::string(kLineEnd) + "This is an ' elite ' - type HOD with "
                + Number(seen.shaderGroupCount) + " texture groups, and "
                + Number(seen.eliteShaderCount)
                + (seen.eliteShaderCount == 1 ? " shader." : " shaders.");
    } else if (s.hodIn.vers.size == kFileVersion && !seen.lite) {
        body += std::string(kLineEnd) + "HOD without STAT headers ( ! )" + kLineEnd;
    }
    return highest;
}

void addTextureCheck(HodReportRun &run, std::int32_t highest)
{
    const HodReaderState &s = run.state;
    const HodChunkSeen &seen = s.hodChunkSeen;
    std::string &body = run.body;
    if (!seen.lmip) {
        // This also ends the line that the shader summary may have left open.
        body += kLineEnd; // the absent tag "LMIP; " stands in the head
        return;
    }
    const std::vector<LmipChunk> &lmip = s.hodIn.hvmd.lmip;
    const std::int64_t t = static_cast<std::int64_t>(lmip.size());
    const std::string countLine = " Number of textures = " + Number(t) + kLineEnd;
    if (seen.statPresent) {
        // Tags count from 0, so the highest must be one below the number of textures: 4 textures
        // need a highest tag of 3.
        if (highest == t - 1)
            body += countLine;
        else
            body += " The highest shader tag (" + Number(highest)
                    + ", first tag = 0) DOES NOT CORRESPOND ( ! ) to the number of textures ( "
                    + Number(t) + " )." + kLineEnd;
    } else if (seen.eliteShaderCount == t) {
        body += countLine;
    } else {
        // Only the groups of the file just read count; a refused group has no tag entries.
        const std::vector<ShaderGroup> &groups = s.hodIn.hvmd.shaders;
        // A negative group count is raised to 0 before the cast, and the size of the vector keeps
        // the index in range.
        const std::size_t n =
            std::min(groups.size(), static_cast<std::size_t>(std::max<std::int16_t>(
                                        seen.shaderGroupCount, std::int16_t{0})));
        // The value passed in comes from STAT parameters, which this branch does not have, so the
        // search starts afresh.
        highest = 0;
        for (std::size_t g = 0; g < n; ++g) {
            if (groups[g].paramCount < 1)
                continue;
            for (const Bytes12 &entry : groups[g].shortParams)
                highest = std::max(highest, shaderTag(entry));
        }
        if (highest == t - 1)
            body += countLine;
        else
            body += " The number of ' elite ' shaders ( " + Number(seen.eliteShaderCount)
                    + " ) DOES NOT CORRESPOND ( ! ) to the number of textures ( " + Number(t)
                    + " )." + kLineEnd;
    }
    // The format test below reads the first element, which an empty list does not have.
    if (lmip.empty())
        return;
    // The first texture alone decides the note, and formats other than these two add nothing.
    if (lmip[0].format == "8888")
        body += std::string(kLineEnd) + "The LMIP chunks contains a ' A8R8G8B8 '-type texture."
                + kLineEnd;
    else if (lmip[0].format == "DXT1")
        body +=
            std::string(kLineEnd) + "The LMIP chunks contains a ' DXT1 '-type texture." + kLineEnd;
}

void addVaryNote(HodReportRun &run)
{
    if (!run.state.hodChunkSeen.vary)
        return;
    // The note is the reader's own RTF text of numbers: it goes in as it is.
    run.body += std::string(kLineEnd) + "Parameters of VARY chunks 2 and 4:" + kLineEnd
                + "=-------------------------------------------------=" + kLineEnd
                + run.state.hodReportNote + kLineEnd;
}

void addMultTotals(HodReportRun &run)
{
    const HodReaderState &s = run.state;
    std::string &body = run.body;
    const std::vector<MultChunk> &mult = s.hodIn.hvmd.mult;
    const std::int64_t n = static_cast<std::int64_t>(mult.size());
    if (n == 1)
        body += std::string(kLineEnd) + "1 MULT chunk with:" + kLineEnd
                + "=-------------------------=" + kLineEnd;
    else
        body += std::string(kLineEnd) + Number(n) + " MULTs with:" + kLineEnd
                + "=-----------------=" + kLineEnd;
    for (const MultChunk &m : mult)
        for (const BmshChunk &lod : m.lods) {
            // A LOD level outside the slots counts nowhere.
            const std::int32_t level = lod.body.lod;
            // The level comes from the file and is used as an index, so it must be checked before
            // the slot is taken.
            if (level < 0 || level >= static_cast<std::int32_t>(run.faceSums.size()))
                continue;
            std::int64_t &slot = run.faceSums[static_cast<std::size_t>(level)];
            for (const BmshPart &part : lod.body.parts)
                slot = AddPartFaces(slot, part);
        }
    const std::int16_t strips = s.hodChunkSeen.stripFaceCount;
    // Strip meshes replace the totals per level with one overall count. The sums are still filled
    // above, but AddCollisionChecks does not compare them in that case.
    if (strips == 0) {
        // Only slots 0 to 4 are printed as levels; the collision checks use slots 5 to 7 for their
        // own comparison. Levels without faces are left out.
        for (std::size_t level = 0; level <= 4; ++level)
            if (run.faceSums[level] != 0)
                body += "LOD" + Number(static_cast<std::int64_t>(level)) + ": "
                        + Number(run.faceSums[level]) + " faces" + kLineEnd;
    } else {
        body += "Face count for ' 518 ' type mesh (overall) = " + Number(strips) + kLineEnd;
    }
}

} // namespace

// Adds a third of the count of the part's first list, three indices to a face; further lists do
// not count, and a part without lists leaves the total as it is. The running total is rounded
// after every part, so the result can differ from rounding once at the end: two parts with a count
// of 4 go from 0 to 1.33, rounded to 1, then to 2.33, rounded to 2, while 8 / 3 would round to 3.
std::int64_t AddPartFaces(std::int64_t total, const BmshPart &part)
{
    if (part.lists.empty())
        return total;
    return static_cast<std::int64_t>(
        RoundHalfEven(static_cast<double>(total) + part.lists[0].count / 3.0));
}

void AddStarFieldsToMeshTotals(HodReportRun &run)
{
    addStarFields(run);
    // The summary must run just before the texture check: it supplies the highest tag and may
    // leave its line open for the check to finish.
    const std::int32_t highest = addShaderSummary(run);
    addTextureCheck(run, highest);
    addVaryNote(run);
    if (run.state.hodChunkSeen.mult)
        addMultTotals(run);
}

} // namespace hf::hod
