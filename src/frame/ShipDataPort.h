#pragma once

#include "frame/LoadPorts.h"

#include <memory>

namespace hf {

// The ship-data (SHP) side of the marker port: the reader and the gun writer, and the gun
// records the object panel asks about. Everything about the MEX marker points goes on to the
// port it wraps, so the two halves of the marker subsystem plug in independently.
class ShipDataPort : public MarkerPort {
public:
    explicit ShipDataPort(std::shared_ptr<MarkerPort> markers);

    void loadShpFile(Ship &ship, Services &services, const std::string &file) override;
    void adoptShipData(Ship &into, Ship &&from) override;
    WriteOutcome saveSHPfile(Ship &ship, Services &services, const std::string &file) override;
    std::optional<bool> IsRecoilObject(const Ship &ship, const std::string &name) const override;

    void checkForMex(Ship &ship, Services &services) override;
    int markerCount(const Ship &ship) const override;
    void eraseMarkers(Ship &ship) override;
    WriteOutcome ExportMEX(Ship &ship, Services &services, const std::string &file,
                           bool isExpansion) override;
    bool SelectGunsNode() override;
    void cmdMexAdd_Click(Ship &ship, Services &services) override;
    void treeMex_NodeCheck(Ship &ship, Services &services, const std::string &key,
                           bool checked) override
    {
        markers_->treeMex_NodeCheck(ship, services, key, checked);
    }
    void setMarkerView(MarkerView *page) override { markers_->setMarkerView(page); }
    void ScaleMexChunks(Ship &ship, Services &services, float factor) override
    {
        markers_->ScaleMexChunks(ship, services, factor);
    }

private:
    std::shared_ptr<MarkerPort> markers_;
};

} // namespace hf
