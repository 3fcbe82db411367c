#pragma once

#include "markers/MarkerDisplay.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The MEX mesh-extension file, editions 258 (base game) and 262 (expansion): a 12-byte header
// ("Tovvane", edition, chunk count) and one chunk per marker point, each a 16-byte chunk
// header (type, name, body size) and its body.
namespace hf {

inline constexpr std::int16_t kMexEdition258 = 258;
inline constexpr std::int16_t kMexEdition262 = 262;

// Reads the MEX file into the marker table: every marker gets its slot, its tree node, its
// mesh with its shape (not attached: markers show once ticked) and its colour; what is read
// goes to the log; the checks against the ship data run at their places. Without a file at
// the path nothing changes and nothing is said. Failures show the error window; the markers
// read up to then stay. True when the whole file was read.
bool GetMexInfo(MarkerContext &ctx, const std::filesystem::path &file);
// The same on the file's bytes; step is the error context's step text.
bool GetMexInfoFromBytes(MarkerContext &ctx, std::span<const std::uint8_t> bytes,
                         const std::string &step);

// Reads the MEX file in place of the markers a ship has: into a scratch marker table, tree
// and set of display records, which replace the ship's only when the whole file was read (the
// old markers' frames then leave the scene). A failed read takes the scratch's frames out of
// the scene again and leaves the markers, their tree, their display and the gun records as
// they were; the error window has said why. True when the file's markers replaced the ship's.
bool ReadMexInPlaceOfMarkers(MarkerContext &ctx, const std::filesystem::path &file);

// The file ExportMEX writes: the markers of the tree's marker nodes in the order they were
// added, in the edition isExpansion asks for. Names too long for their fields are cut to them
// with a log line; navigation-light colours are kept within 0..255. More markers than the
// 16-bit chunk count holds fail with hf::Error.
std::vector<std::uint8_t> MexFileBytes(Ship &ship, Services &services, bool isExpansion);

// Writes the marker table to file (through a temporary renamed over it once complete, so the
// last good file survives a failed write). With no slots nothing is written. False when the
// write failed (the error window has said why).
bool ExportMEX(Ship &ship, Services &services, MarkerView &view, const std::filesystem::path &file,
               bool isExpansion);

// The markers of a ship without a MEX file: the collision sphere "Col0" measured on the
// geometry and the bounding box "Rct0" of the objects without a mother, each with its node
// under the root, its mesh and its colour.
void MakeDefaultMarkers(MarkerContext &ctx);

} // namespace hf
