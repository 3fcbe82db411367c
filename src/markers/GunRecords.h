#pragma once

#include <string>
#include <vector>

namespace hf {

// What the marker code reads and changes of the ship data's gun records (the GUN blocks of
// the SHP file): the firing arcs of turreted guns read the limits and bound objects, a slaved
// gun takes its master's limits, and the MEX reader makes blank records for gun markers that
// the ship data lacks. The ship data's own table stands behind this; the records here are
// copies of the fields the marker code uses.
struct GunArcRecord {
    int type = 0;         // 2 = turreted
    int slaveDriver = -1; // the master gun's index, -1 for none
    std::string azimuthObject;
    std::string declinationObject;
    float minTurnAngle = 0; // degrees
    float maxTurnAngle = 0;
    float minDeclination = 0;
    float maxDeclination = 0;
};

class GunRecords {
public:
    virtual ~GunRecords() = default;
    // The number of gun records, blank ones included.
    virtual int count() const = 0;
    // nShpGuns: the number of GUN blocks read from the ship data (the records before the blank
    // ones the marker code adds).
    virtual int blocksRead() const = 0;
    // Record gun, 0 <= gun < count().
    virtual GunArcRecord get(int gun) const = 0;
    // Overwrites the four limits of record gun.
    virtual void setLimits(int gun, float minTurn, float maxTurn, float minDeclination,
                           float maxDeclination) = 0;
    // The table becomes two blank records.
    virtual void replaceWithTwoBlank() = 0;
    // One blank record more at the end.
    virtual void appendBlank() = 0;
};

// A gun table of its own: what a ship without ship-data code behind it uses, and the tests.
class GunTable : public GunRecords {
public:
    int count() const override { return static_cast<int>(guns.size()); }
    int blocksRead() const override
    {
        const int read = count() - blank;
        return read > 0 ? read : 0;
    }
    GunArcRecord get(int gun) const override { return guns.at(static_cast<std::size_t>(gun)); }
    void setLimits(int gun, float minTurn, float maxTurn, float minDeclination,
                   float maxDeclination) override
    {
        GunArcRecord &g = guns.at(static_cast<std::size_t>(gun));
        g.minTurnAngle = minTurn;
        g.maxTurnAngle = maxTurn;
        g.minDeclination = minDeclination;
        g.maxDeclination = maxDeclination;
    }
    void replaceWithTwoBlank() override
    {
        guns.assign(2, GunArcRecord{});
        blank = 2;
    }
    void appendBlank() override
    {
        guns.emplace_back();
        ++blank;
    }

    std::vector<GunArcRecord> guns;
    int blank = 0; // the blank records at the end of guns
};

} // namespace hf
