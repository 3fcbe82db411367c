// Feeds arbitrary bytes to the HOD reader and builds the report on what it read. Any outcome
// but a crash, a hang or an unbounded allocation is fine; dumps are kept in memory.
#include "base/QuietServices.h"
#include "hod/HodReader.h"
#include "hod/HodReport.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::QuietPrompts prompts;
    hf::hod::HodReaderState state;
    std::size_t dumped = 0;
    hf::hod::ReadHOD(
        state, std::span<const std::uint8_t>(data, size),
        [&](const std::string &, const std::string &text) { dumped += text.size(); }, prompts,
        "fuzz");
    const std::string report = hf::hod::MakeHODreport(state, "fuzz");
    (void)report;
    (void)dumped;
    return 0;
}
