// The report's checks of the collision forms: one per mesh, their face indices against their
// face counts, and the faces their SSUB lists imply against the mesh totals.
#include "hod/HodReport.h"
#include "hod/HodReportSections.h"

#include <algorithm>

namespace hf::hod {

namespace {

// The largest face index of the form's SSUB lists; 0 when none is above 0.
std::int64_t largestFaceIndex(const BsrmForm &form)
{
    std::int16_t largest = 0;
    for (const IndexList &list : form.ssub.lists)
        for (std::int16_t index : list.items)
            largest = std::max(largest, index);
    return largest;
}

void addCollisionForms(HodReportRun &run)
{
    const HodFile &f = run.state.hodIn;
    const HodChunkSeen &seen = run.state.hodChunkSeen;
    std::string &body = run.body;
    const std::int64_t b = static_cast<std::int64_t>(f.dtrm.bsrm.size());
    const std::int64_t expected = static_cast<std::int64_t>(f.hvmd.mult.size())
                                  + (seen.gobg ? static_cast<std::int64_t>(f.hvmd.gobg.size()) : 0);
    if (b == expected)
        body += std::string(kLineEnd) + "# BSRMs = # MULTs + # GOBGs (OK),\\tab "
                + "(multiply all three flags to get the number of face lists)." + kLineEnd + "="
                + std::string(162, '-') + "=" + kLineEnd;
    else
        body += std::string(kLineEnd) + Number(b)
                + " BSRMs DOES NOT CORRESPOND TO # MULTs + # GOBGs !!!" + kLineEnd;
    for (const BsrmForm &form : f.dtrm.bsrm) {
        body += "TRIS faces : " + Number(form.tris.faceCount)
                + ";\\tab TRIS vertices : " + Number(form.tris.vectorCount) + ";\\tab ";
        body += "VNRM 'faces' : " + Number(form.vnrm.faceCount)
                + ";\\tab VNRM normals : " + Number(form.vnrm.vectorCount) + ";\\tab ";
        const std::int64_t largest = largestFaceIndex(form);
        const std::int64_t lists = static_cast<std::int64_t>(form.ssub.lists.size());
        const std::array<std::int32_t, 3> &flags = form.ssub.flags;
        if (largest + 1 == form.vnrm.faceCount && largest + 1 == form.tris.faceCount)
            body += "amount of SSUB face lists : \\tab " + Number(lists) + " ;\\tab  flags: \\tab "
                    + Number(flags[0]) + "\\tab " + Number(flags[1]) + "\\tab " + Number(flags[2])
                    + "\\tab ";
        else
            body += "amount of SSUB face lists : " + Number(lists) + " ;\\tab  largest tag "
                    + Number(largest) + " NOT EQUAL to VNRM or TRIS faces!!!); flags : \\tab "
                    + Number(flags[0]) + "\\tab \\tab " + Number(flags[1]) + "\\tab "
                    + Number(flags[2]);
        if (form.desc.descFlag != 0) {
            body += " -> " + RtfText(form.desc.parent) + ";" + kLineEnd;
            run.faceSums[6] += largest + 1;
        } else {
            body += " -> " + RtfText(form.desc.parent)
                    + " = goblin mesh ( flag = " + Number(form.desc.descFlag) + " );" + kLineEnd;
            run.faceSums[7] += largest + 1;
        }
    }
}

} // namespace

void AddCollisionChecks(HodReportRun &run)
{
    const HodChunkSeen &seen = run.state.hodChunkSeen;
    if (seen.bsrm)
        addCollisionForms(run);
    // Strip meshes have no per-LOD totals to compare with.
    if (!seen.mult || seen.stripFaceCount != 0)
        return;
    const FaceSums &sums = run.faceSums;
    if (sums[0] != sums[6])
        run.faceSumWarning = std::string(kLineEnd) + kLineEnd
                             + "**** The sum of all of the highest face indices of all non-goblin "
                               "SSUB chunks DOES NOT CORRESPOND to the sum of all LOD0 faces in "
                               "all (MULT) BMSH chunks ****";
    if (sums[5] != sums[7])
        run.faceSumWarning += std::string(kLineEnd)
                              + "******** The sum of all of the highest face indices of all "
                                "GOBLIN SSUB chunks DOES NOT CORRESPOND to the sum of all faces "
                                "in all (GOBG) BMSH chunks ********";
}

} // namespace hf::hod
