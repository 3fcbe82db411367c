#pragma once

#include "hod/HodReader.h"

#include <array>
#include <cstdint>
#include <string>

// The running texts and totals of one HOD report, shared by its sections. Each section file
// appends its lines to the body in report order; the collision checks alone set the face-sum
// warning that the final join places behind all sections.
namespace hf::hod {

// A line break of the report: RTF's paragraph mark, then CR LF.
inline constexpr const char *kLineEnd = "\\par\r\n";

// The face totals the sections add up and compare, by slot:
// 0 to 7 the faces of the MULT meshes of that LOD level; 5 then also the goblin meshes;
// 6 and 7 the faces that the collision forms' SSUB lists imply, for ordinary and goblin meshes.
using FaceSums = std::array<std::int64_t, 8>;

struct HodReportRun {
    const HodReaderState &state;
    std::string body;
    std::string faceSumWarning;
    FaceSums faceSums{};
};

inline std::string Number(std::int64_t n)
{
    return std::to_string(n);
}

// The mesh sections' count of a part's faces: the nearest whole number to the index count of
// its first list over 3, added to a running total. A part without lists adds nothing.
std::int64_t AddPartFaces(std::int64_t total, const BmshPart &part);

// STRF star fields, the shader summary, the texture check, the VARY note and the MULT face
// totals per LOD level.
void AddStarFieldsToMeshTotals(HodReportRun &run);
// The LOD0 and LOD1 mesh tables (inside the MULT section), GOBG, ETSH, GLOW, BURN and MRKR.
void AddMeshesToMarkers(HodReportRun &run);
// NAVL, DOCK, ANIM and COLD.
void AddNavlightsToColdMeshes(HodReportRun &run);
// The collision forms against the meshes, then the face-sum checks.
void AddCollisionChecks(HodReportRun &run);

} // namespace hf::hod
