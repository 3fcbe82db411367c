// Feeds arbitrary text to the SHP reader as a file, through the entry the window loads a ship's
// data with (answering its questions both ways), then rewrites the same text with the gun
// records it read.
#include "../support/TestServices.h"
#include "FuzzFolder.h"
#include "base/Error.h"
#include "markers/ShpFile.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    static const hf::fuzz::FuzzFolder folder("hf-shpfuzz");
    const std::filesystem::path file = folder.write("fuzz.shp", data, size);
    for (hf::MsgResult answer : {hf::MsgResult::Yes, hf::MsgResult::No}) {
        hf::test::TestServices ts;
        for (int i = 0; i < 64; ++i)
            ts.prompts.answers.push_back(answer);
        hf::Ship ship;
        ship.model.objects.resize(2);
        ship.model.objects[1].name = "turret";
        hf::loadShpFile(ship, ts.services, file.string());
        try {
            hf::RewriteShpText(ship.shipData, "fuzz.shp", text);
        } catch (const hf::Error &) {
        }
        for (std::int32_t gun = -1; gun <= ship.shipData.nShpGuns(); ++gun)
            hf::displayShpGunInfo(ship.shipData, ts.services, gun);
        for (const hf::ShpGun &gun : ship.shipData.shpGuns)
            hf::FindObjectByName(ship, gun.azimuthObject);
    }
    return 0;
}
