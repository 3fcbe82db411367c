#pragma once

#include "base/Paths.h"
#include "model/ShipModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The PEO repair tool: what it shows of a file (header, object records, one object's normals)
// and its one repair, the header's material counts measured against the file's layout. It
// reads the file without making a ship of it.
namespace hf {

// The header values and the object list as the repair window shows them.
struct PeoRepairInfo {
    std::int32_t version = 0;
    std::int32_t objectCount = 0;
    std::int32_t publicCount = 0;
    std::int32_t localCount = 0;
    std::int32_t publicListOffset = 0;
    std::int32_t localListOffset = 0;
    std::int64_t headerMaterials = 0;       // public plus local count
    std::int64_t firstRecordPosition = 69;  // 1-based position of the first object record
    std::optional<double> impliedMaterials; // nothing when the first record cannot be read
    bool countsDiffer = false;              // the repair has something to write
    std::vector<std::string> objectLines;   // "1 @ 69", one per record that lies in the file
    std::optional<std::string> failure;     // what stopped the reading part way
};

// The material count the layout implies: the room from the start of the list in use (the
// public list when its count is above 0, else the local one) to the first object's polygon
// list, in 32-byte records; a fraction when it is no whole number of records.
// Reads as much as the file holds; a header too short fails (hf::Error), a damaged remainder
// ends the reading with failure set.
PeoRepairInfo ReadPeoRepairInfo(std::span<const std::uint8_t> bytes);

// The implied count as the window shows it ("5", "4.5").
std::string ImpliedMaterialsText(double count);

// One object as the repair window shows it: its record, its name and its normal table.
struct PeoRepairNormalRow {
    Vec3 first;  // the first nv records from the table's start
    Vec3 second; // the vertex normals that follow the face normals of the normal list
};
struct PeoRepairObject {
    PeoFileObject record;
    std::vector<PeoRepairNormalRow> normals;
    std::optional<std::string> failure; // a name or normal list outside the file
};
// Record index (from 0) of the file. The table starts at the normal list, or for an expansion
// file at its separate vertex-normal list; its second columns always show the vertex normals
// of the normal list. A record outside the file fails (hf::Error).
PeoRepairObject ReadPeoRepairObject(std::span<const std::uint8_t> bytes, int index);

// "Repair Materials": reads the file afresh and, when its counts differ from the implied
// count, writes the rounded count into the list in use and 0 into the other (bytes 24 to 31,
// nothing else), through a temporary file renamed over the file. False when there was
// nothing to repair. Fails (hf::Error, the file untouched) when the count cannot be measured
// or would be negative.
bool RepairMaterialCounts(const fs::path &path);

} // namespace hf
