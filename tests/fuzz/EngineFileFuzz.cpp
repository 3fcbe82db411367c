// Feeds arbitrary bytes to the HOD export's engine file readers, as the shape and as the burn
// file of an engine. Any outcome but a crash, a hang or an unbounded allocation is fine; a
// file beyond the format's limits fails with hf::Error.
#include "base/Error.h"
#include "hod/HodHierarchy.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        const hf::hod::EtshChunk shapes = hf::hod::ReadEngineShapes(text, 1, "ETSH1.obj");
        const hf::hod::BurnChunk burn = hf::hod::ReadEngineBurn(text, 1, "BURN1.obj");
        (void)shapes;
        (void)burn;
    } catch (const hf::Error &) {
    }
    return 0;
}
