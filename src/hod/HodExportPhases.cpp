/*
 * Runs the HOD export in four phases, phase n taking level n - 1 of the ship's meshes.
 * RunExportPhase asks refusal whether the phase can run, lets runPhase work on a copy and moves
 * the copy back only on success. Phase 1 starts anew and also builds the collision meshes,
 * hierarchy and gun joints; phase 4 also writes the file. Phases 2 to 4 build on the object count
 * and MULT records that phase 1 left.
 */
#include "hod/HodExportPhases.h"

#include "base/Error.h"
#include "hod/HodCollisionMeshes.h"
#include "hod/HodHierarchy.h"
#include "hod/HodMaterials.h"
#include "hod/HodMeshes.h"
#include "hod/HodWriter.h"

#include <string>

namespace hf::hod {

namespace {

// Why the phase cannot run on this ship, or nothing when it can.
std::optional<std::string> refusal(const HodExport &hod, const Ship &ship, int phase)
{
    const std::size_t objects = ship.model.objects.size();
    const std::string lod = "LOD" + std::to_string(phase - 1);
    if (objects == 0)
        return "No ship is loaded: load the " + lod + " mesh of the ship before moving it to HOD.";
    // This limit is also what makes the narrowing of the object count to 16 bits in runPhase
    // lossless.
    if (objects > static_cast<std::size_t>(kMaxListEntries))
        return "The ship has " + std::to_string(objects)
               + " objects; a HOD file holds at most 32767.";
    // Phase 1 leaves here, because the checks below concern the results of an earlier phase.
    if (phase == 1) {
        if (ship.model.textures.empty())
            return std::string("The ship has no textures: every mesh of a HOD file is drawn with "
                               "a texture, so the export needs at least one.");
        return std::nullopt;
    }
    if (hod.hodObjectCount <= 0)
        return std::string("Phase 1 of the HOD export has not run: move LOD0 to HOD first.");
    // Only a larger ship is refused: after 12 objects in phase 1, a ship of 13 is turned away and
    // one of 10 passes. The second test makes sure that every counted object has its MULT record.
    if (objects > static_cast<std::size_t>(hod.hodObjectCount)
        || static_cast<std::size_t>(hod.hodObjectCount) > hod.hodOut.hvmd.mult.size())
        return "The loaded ship has " + std::to_string(objects) + " objects, but phase 1 of the "
               + "HOD export converted " + std::to_string(hod.hodObjectCount) + ": load the " + lod
               + " mesh of the same ship, or start again with phase 1.";
    return std::nullopt;
}

void runPhase(HodExport &hod, const Ship &ship, int phase, const fs::path &workFolder,
              Prompts &prompts)
{
    const int objects = static_cast<int>(ship.model.objects.size());
    // Object numbers start at 1, so the loop includes the last one.
    for (int i = 1; i <= objects; ++i)
        AddObjectToHOD(hod, ship.model, i, phase, workFolder, prompts);
    if (phase != 1)
        return;
    // Must come before BuildCollisionMeshes, which takes the number of forms to make from this
    // count.
    SetHODObjectCount(hod, static_cast<std::int16_t>(objects));
    BuildCollisionMeshes(hod, ship.model);
    BuildHierarchy(hod, ship.model, ship.markers, workFolder, prompts);
    AddGunJoints(hod, ship.markers, prompts);
    // Comes last, after the hierarchy and the gun joints have been added.
    WriteHierarchyList(hod, workFolder);
}

} // namespace

void SetHODObjectCount(HodExport &hod, std::int16_t count)
{
    hod.hodObjectCount = count;
}

// Adds one level of one object. AddObjectMult is called in phase 1 only, ahead of the mesh; later
// phases go straight from the textures to the mesh.
void AddObjectToHOD(HodExport &hod, const ShipModel &model, int objectNumber, int phase,
                    const fs::path &workFolder, Prompts &prompts)
{
    AddObjectTextures(hod.hodOut, model, objectNumber, phase, workFolder, prompts);
    if (phase == 1)
        AddObjectMult(hod.hodOut, model, objectNumber);
    AddObjectBmsh(hod.hodOut, model, objectNumber, phase);
}

// A phase number outside 1 to 4 throws, while a refusal or a failure in the work is shown to the
// user and returns an empty outcome with hod unchanged.
PhaseOutcome RunExportPhase(HodExport &hod, const Ship &ship, int phase, const fs::path &workFolder,
                            Prompts &prompts)
{
    if (phase < 1 || phase > 4)
        throw Error("There is no export phase " + std::to_string(phase));
    if (const auto why = refusal(hod, ship, phase)) {
        prompts.MsgBox(*why, MsgButtons::OK);
        return {};
    }
    // The phase works on a copy, so a failure half way leaves the export as it was. Phase 1
    // starts from an empty export: nothing of an earlier run survives it.
    HodExport work = phase == 1 ? HodExport{} : hod;
    // std::bad_alloc is itself a std::exception, so its handler has to stand first to be reached.
    try {
        runPhase(work, ship, phase, workFolder, prompts);
    } catch (const std::bad_alloc &) {
        prompts.MsgBox("Phase " + std::to_string(phase)
                           + " of the HOD export ran out of memory; the export is as it was "
                             "before the phase.",
                       MsgButtons::OK);
        return {};
    } catch (const std::exception &e) {
        prompts.MsgBox("Phase " + std::to_string(phase) + " of the HOD export stopped: " + e.what(),
                       MsgButtons::OK);
        return {};
    }
    if (phase == 4) {
        try {
            // The file is written before the copy is taken over. If that fails, hod still holds
            // the state after phase 3 and phase 4 can be run again.
            FinishHOD(work, workFolder);
        } catch (const std::exception &e) {
            prompts.MsgBox(std::string("The HOD file ") + kHodOutputName
                               + " could not be written: " + e.what(),
                           MsgButtons::OK);
            return {};
        }
        hod = std::move(work);
        prompts.MsgBox("HOD ready & saved..", MsgButtons::OK);
        return {true, std::nullopt};
    }
    hod = std::move(work);
    prompts.MsgBox("All LOD" + std::to_string(phase - 1) + " loaded, you may continue to phase "
                       + std::to_string(phase + 1) + ", loading LOD" + std::to_string(phase) + ".",
                   MsgButtons::OK);
    // The phase number is also the next level to load: phase 2 has moved LOD1 and returns 2 for
    // LOD2. Phase 4 returns no level.
    return {true, phase};
}

void GoblinsPrepare(Prompts &prompts)
{
    prompts.MsgBox("Not implemented yet.", MsgButtons::OK);
}

void GoblinsWrite(Prompts &prompts)
{
    prompts.MsgBox("Not implemented yet.", MsgButtons::OK);
}

} // namespace hf::hod
