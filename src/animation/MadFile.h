#pragma once

#include "base/Services.h"
#include "ship/Ship.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The MAD animation file: a 40-byte header, one 16-byte record per animation, one 48-byte
// record per animated object with the offsets of its eight tracks (time, TCB, X, Y, Z, H, P,
// B), the tracks, and a block of zero-terminated names. The file's axes differ from the
// editor's; the reader and the writer map them.
namespace hf {

inline constexpr std::int32_t kMadHeaderSize = 40;
inline constexpr std::int32_t kMadAnimationRecordSize = 16;
inline constexpr std::int32_t kMadObjectRecordSize = 48;
inline constexpr std::int32_t kMadBytesPerKey = 40;
inline constexpr float kMadVersion = 0.91f;
inline constexpr float kMadFrameRate = 30.0f;
// Rotations smaller than this in magnitude are read as 0.
inline constexpr float kMadRotationFloor = 0.0001f;

enum class MadReadResult {
    Read,   // the whole file was read
    NoFile, // no file at the path: nothing changed
    Failed, // shown in the error window; the tables keep what was read
};

// Reads the MAD bytes into ship.animation (replacing it) and links every model object whose name
// equals a MAD object's name (exact comparison) to it. Throws hf::Error for a file that is not
// a readable MAD file; the tables then keep what was read so far.
void ReadMadBytes(Ship &ship, Services &services, std::span<const std::uint8_t> bytes);

// Reads the MAD file at the path into the ship and sets status-bar panel 4 to "MAD". A link
// that no longer names an entry of the new table is cleared, so no animIndex ever points past
// it.
MadReadResult GetMadInfo(Ship &ship, Services &services, const std::string &file);

// Reads the MAD file at the path in place of the animations a ship has: into scratch tables,
// which replace the ship's, and the objects' links with them, only when the whole file was
// read. A failed read (shown in the error window) leaves the animations and every object's
// link as they were.
MadReadResult ReadMadInPlaceOfAnimations(Ship &ship, Services &services, const std::string &file);

// The time as the file stores it, repaired as the reader does: a time whose 7-digit text is in
// exponent form becomes its first mantissa digit times 10 to the minus magnitude of the exponent
// (1.5E-05 gives 0.00001, -2.3E-06 gives 0.000002).
float RepairMadTime(float time);

enum class MadWriteResult {
    Written,        // the file holds the tables
    NothingToWrite, // no linked object with keys: no file written, an old one is unchanged
    Failed,         // shown in the error window; an old file is unchanged
};

// The bytes of the MAD file for the tables, or nothing when there is nothing to write. Sets
// every written object's pad keys (CalcDuplicates).
std::vector<std::uint8_t> BuildMad(Ship &ship, Services &services, const std::string &file);

// Writes the tables as a MAD file through a temporary file renamed over the target. Objects
// with fewer than two keys and dropped ones are left out; a live object to which no model object
// links gets its own name in the string block.
MadWriteResult ExportMad(Ship &ship, Services &services, const std::string &file);

// The animation mask of a MAD object: bit i set when a key other than its last lies in
// animation i (the first 32 animations).
std::uint32_t CalcAnimBits(const Animations &tables, std::int32_t madIndex);

// Sets the pad keys of a MAD object of at least two keys: key 0 a copy of key 1 at time -1, the
// last key a copy of the one before it, 1 s later.
void CalcDuplicates(Animations &tables, std::int32_t madIndex);

} // namespace hf
