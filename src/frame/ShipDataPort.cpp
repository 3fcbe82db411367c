/*
 * Stands in front of another marker port, handling ship-data reading, gun saving and recoil
 * queries itself and handing the MEX calls on unchanged. Adopting a loaded ship involves both:
 * this port moves the ship data, then the wrapped port takes its share.
 */
#include "frame/ShipDataPort.h"

#include "base/Error.h"
#include "markers/ShpFile.h"

namespace hf {

ShipDataPort::ShipDataPort(std::shared_ptr<MarkerPort> markers)
    : markers_(std::move(markers))
{
    // Checked once here, because the forwarding methods use the pointer without a test.
    if (!markers_)
        throw Error("The ship-data port needs the marker port it stands in front of.");
}

void ShipDataPort::loadShpFile(Ship &ship, Services &services, const std::string &file)
{
    hf::loadShpFile(ship, services, file);
}

void ShipDataPort::adoptShipData(Ship &into, Ship &&from)
{
    // Only the shipData member is moved here, so the rest of the source is still intact for the
    // wrapped port. That port must not expect to find shipData in it any more.
    into.shipData = std::move(from.shipData);
    markers_->adoptShipData(into, std::move(from));
}

WriteOutcome ShipDataPort::saveSHPfile(Ship &ship, Services &services, const std::string &file)
{
    switch (hf::saveSHPfile(ship.shipData, services, file)) {
    case ShpSaveResult::Written:
        return WriteOutcome::Written;
    case ShpSaveResult::NoFile:
        // The command checked that the file exists; one that vanished since is not updated.
    case ShpSaveResult::Failed:
        break;
    }
    return WriteOutcome::Failed;
}

// No value means the guns cannot answer; false means there are guns but none names this object.
// Names are compared exactly, letter case included.
std::optional<bool> ShipDataPort::IsRecoilObject(const Ship &ship, const std::string &name) const
{
    // The gun records of a ship opened by its geometry file alone belong to an earlier ship.
    if (ship.frame.peoOnly || ship.shipData.shpGuns.empty())
        return std::nullopt;
    for (const ShpGun &gun : ship.shipData.shpGuns)
        if (gun.recoilObject == name)
            return true;
    return false;
}

void ShipDataPort::checkForMex(Ship &ship, Services &services)
{
    markers_->checkForMex(ship, services);
}

int ShipDataPort::markerCount(const Ship &ship) const
{
    return markers_->markerCount(ship);
}

void ShipDataPort::eraseMarkers(Ship &ship)
{
    markers_->eraseMarkers(ship);
}

WriteOutcome ShipDataPort::ExportMEX(Ship &ship, Services &services, const std::string &file,
                                     bool isExpansion)
{
    return markers_->ExportMEX(ship, services, file, isExpansion);
}

bool ShipDataPort::SelectGunsNode()
{
    return markers_->SelectGunsNode();
}

void ShipDataPort::cmdMexAdd_Click(Ship &ship, Services &services)
{
    markers_->cmdMexAdd_Click(ship, services);
}

} // namespace hf
