#pragma once

#include "base/Paths.h"
#include "model/ShipModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The material list of the main window and its commands, without any widget: the duplicate
// pass that merges materials sharing texture and flags, the bulk flag commands, the exchange of
// the public and local counts, the material report and the two routines that list the
// material numbers one object uses.
namespace hf {

struct Ship;
struct Services;
class Log;

// The duplicate pass. With two or more materials, every material's ambient red, green and
// blue become 50, kAlpha 0 and FullAmbient 0xAB00; a material whose texture index and six flags
// equal those of an earlier one is a duplicate of the first such material. Duplicates are then
// merged away: the kept materials close up in table order, every polygon naming an index of
// the old table is re-pointed to the kept material's new index, and the header counts follow
// the new count. Returns the number of duplicates (0: the table keeps its size).
int MergeDuplicateMaterials(ShipModel &model, Log &log);

// Fills the material list: runs the duplicate pass when the DuplicateMaterials preference is
// 1, then logs each material's texture name and flags and hands the name to addLine, in table
// order. A failure (a texture index outside the texture table) goes to the error window; the
// lines handed over until then stay.
void ShowMaterials(Ship &ship, Services &services,
                   const std::function<void(const std::string &)> &addLine);

// "All Two-sided" and "Smooth All": the flag on every material.
void SetAllTwoSided(ShipModel &model);
void SmoothAll(ShipModel &model);
// "Smooth Selected": Smoothing on every material a polygon of the selected object names;
// nothing without a selection (-1). A selection outside the objects or a polygon naming a
// material outside the table throws hf::Error before any flag changes.
void SmoothSelected(ShipModel &model, std::int32_t selectedObject);

// "S&wap": the texts the two count boxes take and the counts the next save writes. The
// public box takes the local box's text, the local box the number at the start of the public
// box's text (rounded half to even); both are then read as whole numbers. Throws hf::Error
// when a box holds no number or a count that is negative or above 32767; nothing is decided
// then, so the caller changes nothing.
struct SwappedCounts {
    std::string publicText;
    std::string localText;
    std::int32_t nPublicMaterials = 0;
    std::int32_t nLocalMaterials = 0;
};
SwappedCounts SwapMaterialCounts(std::string_view publicText, std::string_view localText);

// The report's blocks for every material, 13 lines each ended by CR LF. Throws hf::Error for
// a material whose texture index lies outside the texture table.
std::string MaterialReportText(const ShipModel &model);
// The report beside the current file: its text up to and including the last "." + "hml";
// "hml" in currentFolder for a path without ".".
fs::path MaterialReportPath(std::string_view currentFile, const fs::path &currentFolder);
// "&Save all": appends the report to the file and says so. Nothing happens without a current
// file (returns false). The file is rewritten through a temporary beside it, so a failed write
// leaves the earlier report as it was; failures throw hf::Error.
bool SaveMaterialList(const ShipModel &model, Services &services, std::string_view currentFile,
                      const fs::path &currentFolder);

// The number of distinct material numbers among the object's polygons; 0 after a failure (an
// object index outside the table or an object without polygons), which the error window shows.
std::int32_t getMaterialCount(Ship &ship, Services &services, std::int32_t objIndex);
// The n-th (from 0) distinct material number of the object's polygons in the order of first
// use; count is the size of the caller's list (getMaterialCount's result) and must be at least
// n + 1. When the object uses fewer than n + 1 numbers, the material of polygon 0. 0 after a
// failure, which the error window shows.
std::int32_t GetMaterialNoFromObj(Ship &ship, Services &services, std::int32_t objIndex,
                                  std::int32_t n, std::int32_t count);

} // namespace hf
