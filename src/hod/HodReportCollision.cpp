// The report's checks of the collision forms: one per mesh, their face indices against their
// face counts, and the faces their SSUB lists imply against the mesh totals.
#include "hod/HodReport.h"
#include "hod/HodReportSections.h"

#include <algorithm>

namespace hf::hod {

namespace {

struct FaceIndexScan {
    std::int64_t largest = 0; // the largest face index; 0 when none is above 0
    std::int64_t faces = 0;   // the faces the lists imply
};

// A form's SSUB lists imply one face more than their largest index. Lists without any index,
// as the export writes for an object without triangles, imply none: counting the reader's
// placeholder list as face 0 would call an empty form inconsistent and put a face into the
// sums that no mesh has.
FaceIndexScan scanFaceIndices(const BsrmForm &form)
{
    FaceIndexScan scan;
    bool anyIndex = false;
    for (const IndexList &list : form.ssub.lists)
        for (std::int16_t index : list.items) {
            anyIndex = true;
            scan.largest = std::max<std::int64_t>(scan.largest, index);
        }
    scan.faces = anyIndex ? scan.largest + 1 : 0;
    return scan;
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
        const FaceIndexScan scan = scanFaceIndices(form);
        const std::int64_t lists = static_cast<std::int64_t>(form.ssub.lists.size());
        const std::array<std::int32_t, 3> &flags = form.ssub.flags;
        if (scan.faces == form.vnrm.faceCount && scan.faces == form.tris.faceCount)
            body += "amount of SSUB face lists : \\tab " + Number(lists) + " ;\\tab  flags: \\tab "
                    + Number(flags[0]) + "\\tab " + Number(flags[1]) + "\\tab " + Number(flags[2])
                    + "\\tab ";
        else
            body += "amount of SSUB face lists : " + Number(lists) + " ;\\tab  largest tag "
                    + Number(scan.largest) + " NOT EQUAL to VNRM or TRIS faces!!!); flags : \\tab "
                    + Number(flags[0]) + "\\tab \\tab " + Number(flags[1]) + "\\tab "
                    + Number(flags[2]);
        if (form.desc.descFlag != 0) {
            body += " -> " + RtfText(form.desc.parent) + ";" + kLineEnd;
            run.faceSums[6] += scan.faces;
        } else {
            body += " -> " + RtfText(form.desc.parent)
                    + " = goblin mesh ( flag = " + Number(form.desc.descFlag) + " );" + kLineEnd;
            run.faceSums[7] += scan.faces;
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
