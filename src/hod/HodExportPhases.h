#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "hod/HodRecords.h"
#include "ship/Ship.h"

#include <optional>

// The four phases of the HOD export, one per level of detail: the modder loads the LOD0 mesh
// and runs phase 1, loads LOD1 and runs phase 2, and so on; phase 4 writes "kav_osprey.hod".
// Every phase converts the ship loaded at that moment into the export record, which lives
// from one phase to the next; DDS and engine files are read from, and "Hierarchy.txt" and the
// HOD file written to, the work folder.
namespace hf::hod {

// What the menu does after a phase.
struct PhaseOutcome {
    bool finished = false; // false: refused or failed; the export and the menus are unchanged
    // The menu items (0 to 3) enabled afterwards, from the first: finishing phase p enables
    // item p and disables the ones beyond it. Nothing when the menus stay as they are.
    std::optional<int> enabledThrough;
};

// Runs export phase `phase` (1 to 4) on the loaded ship. Preconditions are checked before
// anything changes; a failure on the way (an engine file that cannot be read, a mesh beyond
// the format's limits, a HOD file that cannot be written) is named in a message and leaves the
// export as it was before the phase.
PhaseOutcome RunExportPhase(HodExport &hod, const Ship &ship, int phase, const fs::path &workFolder,
                            Prompts &prompts);

// Converts object objectNumber (1-based) for a phase: its new textures (STAT, LMIP), in phase 1
// its MULT record, and the BMSH record of the phase's level of detail.
void AddObjectToHOD(HodExport &hod, const ShipModel &model, int objectNumber, int phase,
                    const fs::path &workFolder, Prompts &prompts);

void SetHODObjectCount(HodExport &hod, std::int16_t count);

// The goblin command: both steps only say that goblins are not exported yet.
void GoblinsPrepare(Prompts &prompts);
void GoblinsWrite(Prompts &prompts);

} // namespace hf::hod
