#pragma once

#include "base/Paths.h"
#include "hod/HodRecords.h"

#include <cstdint>
#include <vector>

// Writes the export's HodFile in one pass. The sizes, counts and versions go to the file as
// the records hold them: the builders keep the records consistent. What the writer checks is
// only what keeps it safe: no count runs past its list, and no list the file walks with a
// 16-bit counter is longer than 32767 entries.
namespace hf::hod {

// The file the last export phase writes in the export's work folder.
inline constexpr const char *kHodOutputName = "kav_osprey.hod";

// Fills the fixed top-level chunks (VERS, NAME, the HVMD and DTRM form sizes, INFO with its
// owner) and writes the file. Calling it again writes the same records anew.
void FinishHOD(HodExport &hod, const fs::path &workFolder);

// The HVMD form's size: its type, the STAT and LMIP chunks and the MULT chunks of objects 1
// to hodObjectCount, each with its 8-byte head.
std::int32_t CalcHVMDsize(const HodExport &hod);
// The DTRM form's size: its type, BNDV, HIER, the collision forms of objects 1 to
// hodObjectCount, and the BURN and ETSH chunks.
std::int32_t CalcDTRMsize(const HodExport &hod);

// The bytes of the whole file as WriteHODfile writes them.
std::vector<std::uint8_t> HodFileBytes(const HodExport &hod);
// Writes "kav_osprey.hod" in workFolder, replacing an older file only after a complete write.
void WriteHODfile(const HodExport &hod, const fs::path &workFolder);

} // namespace hf::hod
