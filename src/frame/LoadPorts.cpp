/*
 * Checks a whole set of ports once, when the pipeline is constructed, so its later calls need no
 * null tests.
 */
#include "frame/LoadPorts.h"

#include "base/Error.h"

namespace hf {

void RequireEveryPort(const LoadPorts &ports)
{
    // Order decides the report: with preview and shipLog both missing, the error names "3D
    // preview".
    const std::pair<const void *, const char *> named[] = {
        {ports.model.get(), "ship model"},    {ports.panels.get(), "ship panels"},
        {ports.preview.get(), "3D preview"},  {ports.markers.get(), "marker"},
        {ports.animation.get(), "animation"}, {ports.objImport.get(), "OBJ import"},
        {ports.shipLog.get(), "ship log"},
    };
    for (const auto &[port, name] : named) {
        if (port == nullptr)
            throw Error(std::string("The ") + name + " port is not plugged in.");
    }
}

} // namespace hf
