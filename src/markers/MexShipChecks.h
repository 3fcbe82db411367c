#pragma once

#include "markers/MexChecks.h"

#include <functional>
#include <string>

namespace hf {

struct Markers;
struct ShipData;

// Compares a MEX file's points with the ship data the SHP file brought. A base-game file
// (edition 258, or one the reader does not know) reports each finding in a message box; an
// expansion file (262) adds it to the load summary through the sink.
class MexShipChecks : public MexChecks {
public:
    using LoadMessageSink = std::function<void(const std::string &)>;

    explicit MexShipChecks(LoadMessageSink addLoadMessage = {});
    void setLoadMessageSink(LoadMessageSink addLoadMessage);

    void PointNameRead(Ship &ship, Services &services, const std::string &type, int slot,
                       int edition) override;
    void EndOfRead(Ship &ship, Services &services, int edition) override;

private:
    void AddLoadMessage(const std::string &text) const;

    LoadMessageSink addLoadMessage_;
};

// True when pointName is among the names of the list kind names ("dock", "salv" or "light"),
// compared without regard to case; any other kind gives false. With "dock" it also counts a
// name beginning with "TOW" or "POI" as a possible expansion salvage point and colours every
// marker of that exact point name blue.
bool CheckShpPointName(Ship &ship, const std::string &kind, const std::string &pointName);

} // namespace hf
