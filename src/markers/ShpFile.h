#pragma once

#include "base/Services.h"
#include "markers/ShipData.h"
#include "ship/Ship.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The SHP ship-data file: a text file of keyed lines. The reader takes the companion paths, the
// gun blocks, the navigation lights, dock and salvage points and the declared counts from it;
// the writer puts three values of each gun back and copies every other line unchanged.
namespace hf {

// The title of the reader's question about limits of a gun that is not turreted.
inline constexpr const char *kShpReaderTitle = "Hullforge SHP file reader";
inline constexpr const char *kShpLimitQuestion =
    "Setting found for gun type 'GUN_NewGimble' but the gun type is incorrect in your SHP-file, "
    "continue?";

// The lines of a text file: CR LF, LF and CR all end a line; a last line without a line break
// still counts, an empty last "line" after a final break does not.
std::vector<std::string> SplitShpLines(std::string_view text);

// Reads the SHP file at the full path `file` into ship.shipData and the companion paths of
// ship.frame.modelFiles, and clears peoOnly. Lists and counts start empty. A failure (missing
// or empty file, a bad NUMBER_OF_* value, a SalvagePoint without a comma, a SlaveDriver beyond
// 16 bits) is shown in the error window and ends the read: what was read stays, the MAD path is
// not set. False after a failure.
bool loadShpFile(Ship &ship, Services &services, const std::string &file);

// The reader's work on the file's text, for a file at `file` (which names the folder of the
// companion paths). Throws hf::Error for a read failure; the tables keep what was read.
void ReadShpText(Ship &ship, Services &services, const std::string &file, std::string_view text);

// The setters of the reader; a gun index of -1 (a key before the first GUN line) does nothing.
void setGunType(ShipData &data, const std::string &name, std::int32_t gun);
void setGunBarrelLength(ShipData &data, float value, std::int32_t gun);
void setGunRecoilLength(ShipData &data, float value, std::int32_t gun);
void setGunSlaveDriver(ShipData &data, std::int32_t master, std::int32_t gun);
// The limit setters store without a question for a turreted gun (type 2); for any other type
// they ask kShpLimitQuestion, and No drops the value.
void setGunMinTurnAngle(ShipData &data, Services &services, float value, std::int32_t gun);
void setGunMaxTurnAngle(ShipData &data, Services &services, float value, std::int32_t gun);
void setGunMinDeclination(ShipData &data, Services &services, float value, std::int32_t gun);
void setGunMaxDeclination(ShipData &data, Services &services, float value, std::int32_t gun);
// A BindGun text: the object name, a blank, then the gun word ("GUN2"), a comma and the kinds
// ("azimuth", "declination", "recoil") joined by commas. Reports its own failures (no comma, a
// gun number that is no number or names no gun of the table) and returns false for them.
bool setGunBinding(ShipData &data, Services &services, const std::string &text);

// What the SHP writer did.
enum class ShpSaveResult {
    Written, // the file holds the new gun values
    NoFile,  // no file at the path: nothing to update, nothing said
    Failed,  // shown in the error window; the file keeps its old content
};

// Rewrites the Type, BarrelLength and RecoilLength lines of each GUN block of the existing file
// (values from column 37, lines ending in CR LF) and copies every other line. The new text
// replaces the file through the atomic writer (WriteFileAtomically): a temporary copy beside it,
// renamed over the file once complete. A gun whose type the reader did not know (code 0) keeps
// its Type line as it stands.
ShpSaveResult saveSHPfile(const ShipData &data, Services &services, const std::string &file);

// The writer's work on the file's text: the new text, every line ending in CR LF. Throws
// hf::Error for a value line outside the block of a loaded gun and for an empty text.
std::string RewriteShpText(const ShipData &data, const std::string &file, std::string_view text);

// The name the writer puts on a Type line: codes 1 to 4, "" for any other.
std::string GetGunTypeName(std::int32_t code);

// What the gun controls show for one gun record.
struct ShpGunDisplay {
    int typeIndex = -1;             // cmbShpGunType: type - 1, -1 (no item) for code 0
    std::string recoilLength;       // txtShpGunInfo(0)
    std::string barrelLength;       // txtShpGunInfo(1)
    std::string azimuthCaption;     // lblShpGunInfo(3)
    std::string declinationCaption; // lblShpGunInfo(4)
    // txtShpGunAngles(0) to (3): min and max turn angle, min and max declination.
    std::array<std::string, 4> angles;
    std::string azimuthObject;     // txtShpObjAz
    std::string declinationObject; // txtShpObjDecl
};

// The display of gun record `gun`; an index outside the gun table is shown in the error window
// and gives nothing.
std::optional<ShpGunDisplay> displayShpGunInfo(const ShipData &data, Services &services,
                                               std::int32_t gun);

// The first model object whose name equals `name` without regard to letter case, if any.
std::optional<std::int32_t> ObjectNamed(const Ship &ship, const std::string &name);
// The same, with 0 (the first object) when none does.
std::int32_t FindObjectByName(const Ship &ship, const std::string &name);

} // namespace hf
