// The report's navigation lights, dock paths, animations and COLD collision meshes.
#include "base/NumberRules.h"
#include "base/TextRoutines.h"
#include "hod/HodReport.h"
#include "hod/HodReportSections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hf::hod {

namespace {

// The opening empty line and the heading of a section, singular at exactly one record.
void addHeading(std::string &body, std::int64_t n, const char *one, const char *many,
                const std::string &rule)
{
    body += kLineEnd;
    // The number is joined directly to the text, so both forms must begin with a space. Zero takes
    // the plural, as in "0 Navlights".
    body += n == 1 ? std::string("1") + one : Number(n) + many;
    body += kLineEnd;
    body += rule + kLineEnd;
}

// The two equals signs come on top of the dashes, so dashRule(13) is 15 characters long. A
// negative argument must not be passed, because the cast would turn it into a huge length.
std::string dashRule(int dashes)
{
    return "=" + std::string(static_cast<std::size_t>(dashes), '-') + "=";
}

void addNavlights(HodReportRun &run)
{
    const std::vector<NavLight> &lights = run.state.hodIn.dtrm.navl.lights;
    std::string &body = run.body;
    addHeading(body, static_cast<std::int64_t>(lights.size()), " Navlight", " Navlights",
               dashRule(13));
    for (const NavLight &light : lights) {
        body += RtfText(light.name) + "\\tab ";
        for (float v : light.valuesA)
            body += ReportFloatText(v) + "\\tab ";
        // The values of the first group each end with a tab, so the first value here needs none in
        // front. Tabs go between the rest, and the row ends without one.
        for (std::size_t k = 0; k < light.valuesB.size(); ++k)
            body += (k ? "\\tab " : "") + ReportFloatText(light.valuesB[k]);
        body += kLineEnd;
    }
}

void addDockPaths(HodReportRun &run)
{
    const DockChunk &dock = run.state.hodIn.dtrm.dock;
    std::string &body = run.body;
    // The heading gives the count the file states; the paths listed are those read.
    addHeading(body, dock.pathCount, " DOCK path", " DOCK paths", dashRule(18));
    // The stated count can differ from the number of paths read, so the smaller one limits the
    // loop: 5 stated and 3 read lists 3. A negative count is raised to 0 first, since the cast to
    // size_t would make it huge and every path read would then be listed.
    const std::size_t n =
        std::min(dock.paths.size(), static_cast<std::size_t>(std::max(dock.pathCount, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const DockPath &path = dock.paths[i];
        // These two values are mentioned only when they differ from the expected 6 and 10; a path
        // with the expected values gets a single line without remarks.
        const std::int32_t unknown8 = path.pathValues[0];
        const std::int32_t parameters = path.pathValues[1];
        body += RtfText(path.name) + "\\tab " + Number(path.pathValues[2]) + "\\tab "
                + Number(path.pathValues[3]) + "\\tab " + Number(SwapEndian(path.pathValues[4]))
                + "\\tab " + Number(path.value6) + "\\tab " + Number(path.pointCount)
                + " pathpoints";
        if (parameters != 10)
            body += " ( with " + Number(parameters) + " parameters INSTEAD OF TEN ), ";
        if (!path.alternatives.empty())
            body += ", with | " + RtfText(path.alternatives) + " | as alternative paths, ";
        body += " for ship family: " + RtfText(path.family) + kLineEnd;
        if (unknown8 != 6)
            body += "\\tab  the ' unknown8 ' parameter is NOT EQUAL TO SIX ( " + Number(unknown8)
                    + " );" + kLineEnd;
    }
}

// Copying the bytes avoids the alignment and aliasing trouble of a pointer cast. There is no range
// check, so the caller must keep at + 4 within the entry.
float floatAt(const Bytes32 &bytes, std::size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

// A keyframe time as a 32-bit float; a time beyond the float range shows as an infinity.
float keyTime(const Bytes32 &bytes)
{
    double t;
    std::memcpy(&t, bytes.data(), 8);
    // Converting a finite double outside the float range is undefined in C++, so such a time is
    // replaced before the cast: 1e39 becomes infinity and -1e39 minus infinity. Infinities and NaN
    // skip this branch, because the cast handles them itself.
    if (std::isfinite(t) && std::fabs(t) > std::numeric_limits<float>::max())
        return t < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
    return static_cast<float>(t);
}

void addAnimations(HodReportRun &run)
{
    const std::vector<AnimChunk> &anims = run.state.hodIn.dtrm.anim;
    std::string &body = run.body;
    addHeading(body, static_cast<std::int64_t>(anims.size()), " ANIM chunk", " ANIMs",
               dashRule(14));
    for (const AnimChunk &anim : anims) {
        body += std::string(kLineEnd) + Number(anim.keyframeCount) + " keyframes for "
                + RtfText(anim.name) + ":" + kLineEnd;
        // A key is 32 bytes: the time as a double in bytes 0 to 7, then two groups of three floats
        // starting at bytes 8 and 20. The last float starts at 28 and ends exactly at the end of
        // the entry. Each key therefore gives one line for the time and two indented lines of
        // values.
        for (const Bytes32 &key : anim.keyframes) {
            body += ReportFloatText(keyTime(key)) + kLineEnd;
            for (std::size_t first : {8u, 20u})
                body += "\\tab \\tab " + ReportFloatText(floatAt(key, first)) + "\\tab "
                        + ReportFloatText(floatAt(key, first + 4)) + "\\tab "
                        + ReportFloatText(floatAt(key, first + 8)) + kLineEnd;
        }
    }
}

void addColdMeshes(HodReportRun &run)
{
    const std::vector<ColdChunk> &cold = run.state.hodIn.dtrm.cold;
    std::string &body = run.body;
    const std::int64_t n = static_cast<std::int64_t>(cold.size());
    // The length of the rule depends on whether the singular or the plural heading stands above
    // it.
    addHeading(body, n, " COLD chunk, with TRIS vertices and faces:",
               " COLDs, with TRIS vertices and faces:", dashRule(n == 1 ? 61 : 56));
    for (const ColdChunk &c : cold)
        body += Number(c.tris.vectorCount) + "\\tab " + Number(c.tris.faceCount) + "\\tab "
                + RtfText(c.name) + kLineEnd;
}

} // namespace

// The sections follow the same order as their tags in the absent-chunk line. They only append to
// the body and leave the face sums alone, so they have no bearing on the collision checks that run
// later.
void AddNavlightsToColdMeshes(HodReportRun &run)
{
    const HodChunkSeen &seen = run.state.hodChunkSeen;
    // Each kind the file lacks has its tag in the head's absent-chunk line instead.
    if (seen.navl)
        addNavlights(run);
    if (seen.dock)
        addDockPaths(run);
    if (seen.anim)
        addAnimations(run);
    if (seen.cold)
        addColdMeshes(run);
}

} // namespace hf::hod
