// Feeds arbitrary bytes to the LiF repair as a texture's file: whatever the header claims, the
// repair either writes a canonical file or stops with the file as it was.
#include "../support/TestServices.h"
#include "../textures/LifBuilder.h"
#include "LifFuzzBounds.h"
#include "ship/Ship.h"
#include "textures/LifRepair.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (hf::fuzz::ClaimsTooManyPixels(std::span<const std::uint8_t>(data, size)))
        return 0;
    static hf::test::TempFolder dir;
    hf::test::TestServices ts;
    hf::Ship ship;
    const std::vector<std::uint8_t> bytes(data, data + size);
    hf::test::LifBuilder::WriteBytes(dir.path / "fuzz.LiF", bytes);
    ship.thumbSelection.caption = "fuzz";
    const hf::LifRepairResult result = hf::fixVexelLif(ship, ts.services, dir.path, "fuzz");
    if (!result.fixed && hf::ReadFileBytes(dir.path / "fuzz.LiF") != bytes)
        __builtin_trap(); // a repair that did not finish changed the file
    if (std::filesystem::exists(dir.path / "fuzz.new"))
        __builtin_trap();
    return 0;
}
