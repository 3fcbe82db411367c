#pragma once

#include <string>

namespace hf {

struct Ship;
struct Services;

// The checks of a MEX file against the ship data, at the two places the reader calls them:
// right after a dock, salvage or light marker's point name is read and stored (only when the
// ship came with ship data), and after the file is read. The editor's checks are MexShipChecks;
// there is no default that checks nothing.
class MexChecks {
public:
    virtual ~MexChecks() = default;
    // type: "Dok", "Sal" or "Nav"; slot: the marker just read; edition: the file's edition.
    virtual void PointNameRead(Ship &, Services &, const std::string &type, int slot,
                               int edition) = 0;
    virtual void EndOfRead(Ship &, Services &, int edition) = 0;
};

} // namespace hf
