// Feeds arbitrary bytes to the MAD reader as a file, through the entry the window loads a ship's
// animations with; what it reads is written again and read back, and the animation routines run
// over it.
#include "../support/TestServices.h"
#include "FuzzFolder.h"
#include "animation/AnimationModel.h"
#include "animation/MadFile.h"
#include "base/Error.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::test::TestServices ts;
    hf::Ship ship;
    ship.model.objects.resize(3);
    ship.model.objects[0].name = "hull";
    ship.model.objects[1].name = "turret";
    ship.model.objects[2].name = "barrel";
    static const hf::fuzz::FuzzFolder folder("hf-madfuzz");
    const std::filesystem::path file = folder.write("fuzz.mad", data, size);
    const bool read = hf::GetMadInfo(ship, ts.services, file.string()) == hf::MadReadResult::Read;
    const hf::Animations &tables = ship.animation;
    for (std::int32_t m = 0; m < tables.nMadObjects(); ++m)
        for (std::int32_t a = 0; a < static_cast<std::int32_t>(tables.animations.size()) && a < 4;
             ++a)
            hf::GetNoOfKeyframesForAnim(tables, ts.services, m, a);
    if (!read)
        return 0;
    try {
        const std::vector<std::uint8_t> bytes = hf::BuildMad(ship, ts.services, "fuzz.mad");
        if (!bytes.empty()) {
            hf::Ship back;
            back.model.objects = ship.model.objects;
            hf::ReadMadBytes(back, ts.services, bytes);
        }
    } catch (const hf::Error &) {
    }
    if (!tables.animations.empty())
        hf::CheckAllAnimObjects(ship, ts.services, 0);
    return 0;
}
