// The report's mesh tables per object and its goblin, engine-shape, glow, burn and marker
// sections.
#include "hod/HodReport.h"
#include "hod/HodReportSections.h"

#include <array>

namespace hf::hod {

namespace {

// One table of the MULT section: every part of every BMSH record of the given LOD level, and
// the number of such parts per object.
void addMeshTable(HodReportRun &run, std::int32_t level)
{
    std::string &body = run.body;
    body += std::string(kLineEnd) + "\\tab Number of LOD" + Number(level)
            + " meshes per object (and their shader index):" + kLineEnd;
    std::int64_t i = 0;
    for (const MultChunk &mult : run.state.hodIn.hvmd.mult) {
        ++i;
        std::int64_t parts = 0;
        std::int64_t j = 0;
        for (const BmshChunk &lod : mult.lods) {
            ++j; // the record's position in the list, whatever its level
            if (lod.body.lod != level)
                continue;
            parts += lod.body.partCount;
            std::int64_t k = 0;
            for (const BmshPart &part : lod.body.parts)
                body += "\\tab \\tab MULT( " + Number(i) + " ), BMSH( " + Number(j)
                        + " ), submesh( " + Number(++k) + " ) has STATtag " + Number(part.material)
                        + kLineEnd;
        }
        body += "\\tab Total of " + Number(parts) + " meshes for object " + RtfText(mult.parent)
                + kLineEnd;
    }
}

void addGoblins(HodReportRun &run)
{
    const std::vector<GobgChunk> &gobg = run.state.hodIn.hvmd.gobg;
    std::string &body = run.body;
    const std::int64_t n = static_cast<std::int64_t>(gobg.size());
    body += kLineEnd;
    body += n == 1 ? std::string("1 GOBG chunk with ") : Number(n) + " GOBGs with ";
    // The goblins' total goes on from what a MULT mesh of LOD level 5 left in its slot.
    std::int64_t &total = run.faceSums[5];
    for (const GobgChunk &g : gobg)
        for (const BmshPart &part : g.mesh.parts)
            total = AddPartFaces(total, part);
    body += Number(total) + " faces in total." + kLineEnd;
}

void addEngineShapes(HodReportRun &run)
{
    const std::vector<EtshChunk> &etsh = run.state.hodIn.dtrm.etsh;
    std::string &body = run.body;
    const std::int64_t n = static_cast<std::int64_t>(etsh.size());
    if (n == 1)
        body += std::string(kLineEnd) + "1 ETSH chunk" + kLineEnd + "=--------------=" + kLineEnd;
    else
        body += std::string(kLineEnd) + Number(n) + " ETSHs" + kLineEnd + "=---------=" + kLineEnd;
    std::int64_t i = 0;
    for (const EtshChunk &e : etsh) {
        ++i;
        const std::int64_t m = static_cast<std::int64_t>(e.shapes.size());
        if (m == 1) {
            body += "\\tab " + Number(i) + "... with " + Number(e.shapes[0].count)
                    + " shape points." + kLineEnd;
            continue;
        }
        // A chunk without point lists shows as none of them.
        body += "\\tab " + Number(i) + "... with " + Number(m) + " trail sets:" + kLineEnd;
        std::int64_t j = 0;
        for (const EtshShape &shape : e.shapes)
            body += "\\tab \\tab " + Number(++j) + "... with " + Number(shape.count)
                    + " shape points." + kLineEnd;
    }
}

void addGlows(HodReportRun &run)
{
    const std::vector<GlowChunk> &glow = run.state.hodIn.dtrm.glow;
    std::string &body = run.body;
    const std::int64_t n = static_cast<std::int64_t>(glow.size());
    // The glow and burn sections open with LF CR after their mark; readers skip both alike.
    body += "\\par\n\r";
    body += n == 1 ? std::string("1 GLOW chunk with:\\par") : Number(n) + " GLOWs with:\\par";
    body += std::string("\r\n") + "=-----------------=" + kLineEnd;
    std::array<std::int64_t, 5> glowFaceSums{};
    for (const GlowChunk &g : glow) {
        // A LOD outside the totals counts nowhere.
        if (g.value < 0 || g.value >= static_cast<std::int32_t>(glowFaceSums.size()))
            continue;
        std::int64_t &total = glowFaceSums[static_cast<std::size_t>(g.value)];
        for (const BmshPart &part : g.mesh.parts)
            total = AddPartFaces(total, part);
    }
    for (std::size_t v = 0; v < glowFaceSums.size(); ++v)
        if (glowFaceSums[v] != 0)
            body += "Total faces for LOD" + Number(static_cast<std::int64_t>(v)) + ": "
                    + Number(glowFaceSums[v]) + kLineEnd;
}

void addBurns(HodReportRun &run)
{
    const std::int64_t n = static_cast<std::int64_t>(run.state.hodIn.dtrm.burn.size());
    run.body += "\\par\n\r";
    run.body += n == 1 ? std::string("1 BURN chunk\\par") : Number(n) + " BURNs\\par";
    run.body += "\r\n";
}

void addMarkers(HodReportRun &run)
{
    const std::int64_t n = static_cast<std::int64_t>(run.state.hodIn.dtrm.mrkr.size());
    std::string &body = run.body;
    body += kLineEnd;
    body += n == 1 ? std::string("1 MRKR chunk\\par") : Number(n) + " MRKRs\\par";
    body += "\r\n";
    if (!run.state.mrkrWarning.empty())
        body += RtfText(run.state.mrkrWarning) + kLineEnd;
}

} // namespace

void AddMeshesToMarkers(HodReportRun &run)
{
    const HodChunkSeen &seen = run.state.hodChunkSeen;
    if (seen.mult) {
        addMeshTable(run, 0);
        if (run.faceSums[1] != 0)
            addMeshTable(run, 1);
    }
    // Each kind the file lacks has its tag in the head's absent-chunk line instead.
    if (seen.gobg)
        addGoblins(run);
    if (seen.etsh)
        addEngineShapes(run);
    if (seen.glow)
        addGlows(run);
    if (seen.burn)
        addBurns(run);
    if (seen.mrkr)
        addMarkers(run);
}

} // namespace hf::hod
