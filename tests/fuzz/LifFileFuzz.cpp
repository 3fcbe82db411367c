// Feeds arbitrary bytes to the LiF reader, then draws every layer of what it read.
#include "../support/TestServices.h"
#include "LifFuzzBounds.h"
#include "base/Error.h"
#include "ship/Ship.h"
#include "textures/LifDrawing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (hf::fuzz::ClaimsTooManyPixels(std::span<const std::uint8_t>(data, size)))
        return 0;
    hf::test::TestServices ts;
    hf::Ship ship;
    const std::span<const std::uint8_t> bytes(data, size);
    // Both passes read into the same ship, so the second starts from whatever the first left, even
    // if that one threw partway.
    for (bool withPixels : {false, true}) {
        try {
            hf::ReadLif(ship.lifFile, ship.lifControls, ts.services, bytes, "fuzz.LiF", withPixels);
        } catch (const hf::Error &) {
        }
    }
    // Runs even when both reads failed, so drawing also meets an empty or half-filled lifFile. The
    // try sits inside the loop so that an hf::Error on one layer doesn't skip the later ones.
    for (std::uint8_t layer = 0; layer <= 8; ++layer) {
        try {
            hf::DrawSkin(ship.lifFile, ship.lifControls.texscope.picLif1, ts.prefs, layer);
        } catch (const hf::Error &) {
        }
    }
    return 0;
}
