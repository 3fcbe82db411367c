#pragma once

#include "base/Paths.h"
#include "base/Services.h"
#include "hod/HodRecords.h"
#include "markers/Markers.h"
#include "model/ShipModel.h"

#include <string>
#include <string_view>

// The joint hierarchy of the export (HIER): the root joint, one nozzle per engine marker, one
// joint per object but the first, and four joints per gun marker; the engine shapes (ETSH) and
// burn points (BURN) from the files the modder prepares, "ETSH" and "BURN" + engine number +
// ".obj" in the work folder; and the listing of the joints appended to "Hierarchy.txt".
namespace hf::hod {

inline constexpr const char *kHierarchyListName = "Hierarchy.txt";

// Makes the joint list anew: the root joint, AddEngineChunks, then the joints of objects 2 to
// hodObjectCount with their translation and rotation in the sequel's axes.
void BuildHierarchy(HodExport &hod, const ShipModel &model, const Markers &markers,
                    const fs::path &workFolder, Prompts &prompts);

// One nozzle joint per engine marker and the ETSH and BURN lists made anew from the engine
// files. Without a MEX file (fewer than three markers) it says so and adds nothing. A missing
// or unreadable engine file fails with hf::Error naming it.
void AddEngineChunks(HodExport &hod, const Markers &markers, const fs::path &workFolder,
                     Prompts &prompts);

// Asks a name for each gun marker and appends its position (unless a joint of that name
// exists), muzzle, rest and direction joints.
void AddGunJoints(HodExport &hod, const Markers &markers, Prompts &prompts);

// Rotation 0, scale 1, axis 0 and the three freedom bytes 1; name, parent and position stay.
void InitJointTransform(HodJoint &joint);

// Sets the HIER size and appends the listing of every joint to "Hierarchy.txt".
void WriteHierarchyList(HodExport &hod, const fs::path &workFolder);

// 4 + 59 + the two name lengths per joint.
std::int32_t CalcHIERsize(const HierChunk &hier);

// The engine files' contents. A shape file's "v" lines (mapped into the sequel's axes) form a
// shape up to each "#" line and the end of the file; a burn file's "v" lines are its points as
// they stand. name is the file name for messages.
EtshChunk ReadEngineShapes(std::string_view text, int engine, const std::string &name);
BurnChunk ReadEngineBurn(std::string_view text, int engine, const std::string &name);

// The listing "Hierarchy.txt" gets for the joints, each line ended by CR LF.
std::string HierarchyListing(const HierChunk &hier);

} // namespace hf::hod
