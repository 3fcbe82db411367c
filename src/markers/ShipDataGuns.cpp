/*
 * Gives the marker code range-checked access to the gun table of a bound ShipData. Reads go out as
 * copies, while limits and blank records are written straight into the shared table.
 */
#include "markers/ShipDataGuns.h"

#include "base/Error.h"

namespace hf {

ShpGun &ShipDataGuns::at(int gun) const
{
    if (!data_ || gun < 0 || gun >= data_->nShpGunRecords())
        throw Error("GUN" + std::to_string(gun) + " has no gun record in the ship data.");
    return data_->shpGuns[static_cast<std::size_t>(gun)];
}

GunArcRecord ShipDataGuns::get(int gun) const
{
    const ShpGun &g = at(gun);
    GunArcRecord r;
    r.type = g.type;
    r.slaveDriver = g.slaveDriver;
    r.azimuthObject = g.azimuthObject;
    r.declinationObject = g.declinationObject;
    r.minTurnAngle = g.minTurnAngle;
    r.maxTurnAngle = g.maxTurnAngle;
    r.minDeclination = g.minDeclination;
    r.maxDeclination = g.maxDeclination;
    return r;
}

void ShipDataGuns::setLimits(int gun, float minTurn, float maxTurn, float minDeclination,
                             float maxDeclination)
{
    ShpGun &g = at(gun);
    g.minTurnAngle = minTurn;
    g.maxTurnAngle = maxTurn;
    g.minDeclination = minDeclination;
    g.maxDeclination = maxDeclination;
}

void ShipDataGuns::replaceWithTwoBlank()
{
    if (data_) {
        data_->shpGuns.assign(2, ShpGun{});
        // Both records count as blank, so nShpGuns() is 2 - 2 = 0 although the table holds two.
        data_->nBlankShpGuns = 2;
    }
}

void ShipDataGuns::appendBlank()
{
    if (data_) {
        data_->shpGuns.emplace_back();
        // Table size and blank count grow together, so nShpGuns() stays as it was.
        ++data_->nBlankShpGuns;
    }
}

} // namespace hf
