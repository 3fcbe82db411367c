// Feeds arbitrary bytes to the matrix patch as a level-of-detail file the LOD list names: the
// loaded ship's hierarchy and matrices go into the file's object records in place. Whatever
// the file holds, the patch writes no byte past it and changes nothing of its length; a file
// it refuses keeps every byte.
#include "../support/ShipBuilder.h"
#include "../support/TestServices.h"
#include "FuzzFolder.h"
#include "base/Paths.h"
#include "model/MatrixPatch.h"
#include "ship/Ship.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const hf::fuzz::FuzzFolder folder("hf-matrixfuzz");
    static const hf::Ship loaded = hf::test::turretShip();
    hf::Ship ship = loaded;
    hf::test::TestServices t;
    const hf::fs::path file = folder.write("lod1.peo", data, size);
    const hf::MatrixPatchResult result = hf::applyMatrixToFile(ship, t.services, file.string());
    const std::vector<std::uint8_t> after = hf::ReadFileBytes(file);
    if (after.size() != size)
        __builtin_trap(); // the patch changed the file's length
    if (!result.patched && !std::equal(after.begin(), after.end(), data))
        __builtin_trap(); // a refused file was changed
    return 0;
}
