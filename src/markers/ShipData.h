#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ship-data (SHP) file's share of the loaded ship: one gun record per GUN block, the
// navigation-light, dock and salvage names, and the counts the file declares. The marker code
// checks the MEX points against these; only the gun records go back into the file.
namespace hf {

// Gun type codes. Only the reader sets them; 0 stands for a Type value it did not know.
inline constexpr std::int32_t kGunTypeNone = 0;
inline constexpr std::int32_t kGunTypeFixed = 1;    // "GUN_Gimble"
inline constexpr std::int32_t kGunTypeTurreted = 2; // "GUN_NewGimble"
inline constexpr std::int32_t kGunTypeMissiles = 3; // "GUN_MissileLauncher"
inline constexpr std::int32_t kGunTypeMines = 4;    // "GUN_MineLauncher"

// One GUN block. Angles are degrees, as the file and the screen have them.
struct ShpGun {
    std::int32_t type = kGunTypeNone;
    float barrelLength = 0;
    float recoilLength = 0;
    // Index of the master gun in the gun table, -1 for none.
    std::int32_t slaveDriver = -1;
    // The model object the azimuth (declination) control turns; "(none)", or
    // "(see master GUN" + master + ")" for a slave.
    std::string azimuthObject;
    std::string declinationObject;
    std::string recoilObject;
    float minTurnAngle = 0;
    float maxTurnAngle = 0;
    float minDeclination = 0;
    float maxDeclination = 0;
    // A BindGun line gave the gun an azimuth or a declination object.
    bool bound = false;
    friend bool operator==(const ShpGun &, const ShpGun &) = default;
};

struct ShpDockPoint {
    std::string name;
    std::string type;
    friend bool operator==(const ShpDockPoint &, const ShpDockPoint &) = default;
};

struct ShpPointName {
    std::string name;
    friend bool operator==(const ShpPointName &, const ShpPointName &) = default;
};

// The lists are in file order; a record's index is its place in its list.
struct ShipData {
    std::vector<ShpGun> shpGuns;
    std::vector<ShpPointName> shpNavLights;
    std::vector<ShpDockPoint> shpDockPoints;
    std::vector<ShpPointName> shpSalvagePoints;
    // Dock points whose type is one of the salvage types.
    std::int32_t nShpSalvageDocks = 0;
    // The NUMBER_OF_* lines; 0 when absent.
    std::int32_t shpNumberOfGuns = 0;
    std::int32_t shpNumberOfNavLights = 0;
    std::int32_t shpNumberOfSalvagePoints = 0;
    std::int32_t shpNumberOfDockPoints = 0;
    // The blank gun records the marker code added at the end of the gun table (a record for
    // each gun marker beyond the GUN blocks read); no GUN block stands for them.
    std::int32_t nBlankShpGuns = 0;

    // The number of GUN blocks read: the gun table without the blank records behind them.
    std::int32_t nShpGuns() const
    {
        const std::int32_t read = nShpGunRecords() - nBlankShpGuns;
        return read > 0 ? read : 0;
    }
    // The size of the gun table, blank records included.
    std::int32_t nShpGunRecords() const { return static_cast<std::int32_t>(shpGuns.size()); }
    std::int32_t nShpNavLights() const { return static_cast<std::int32_t>(shpNavLights.size()); }
    std::int32_t nShpDockPoints() const { return static_cast<std::int32_t>(shpDockPoints.size()); }
    std::int32_t nShpSalvagePoints() const
    {
        return static_cast<std::int32_t>(shpSalvagePoints.size());
    }
    // Empties every list and count, as a new read starts.
    void clear() { *this = ShipData{}; }
    friend bool operator==(const ShipData &, const ShipData &) = default;
};

} // namespace hf
