// Feeds arbitrary bytes to the material reader as a PEO file whose header names the material
// count at offset 24 and the list offset at offset 32, as the PEO reader hands them over.
#include "../support/TestServices.h"

#include "base/BinaryReader.h"
#include "model/MaterialReader.h"
#include "model/TexturePort.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::int32_t count = 0;
    std::int32_t listOffset = 0;
    if (size >= 36) {
        hf::BinaryReader header(bytes);
        header.seek(24);
        count = header.i32();
        header.seek(32);
        listOffset = header.i32();
    }
    hf::Ship ship;
    hf::test::TestServices t;
    hf::NullTexturePort port;
    hf::BinaryReader reader(bytes);
    // Textures are looked for in a folder that does not exist, so nothing on disk is touched.
    hf::GetMaterials(ship, t.services, port, reader, "/nonexistent-hullforge-fuzz-folder", count,
                     listOffset);
    return 0;
}
