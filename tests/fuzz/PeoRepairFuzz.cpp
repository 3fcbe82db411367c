// Feeds arbitrary bytes to the PEO repair window's reading: the header and object list, and
// the record, name and normal table of every object it lists.
#include "import/PeoRepair.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const hf::PeoRepairInfo info = hf::ReadPeoRepairInfo(bytes);
        if (info.impliedMaterials)
            hf::ImpliedMaterialsText(*info.impliedMaterials);
        for (int i = 0; i < static_cast<int>(info.objectLines.size()) && i < 64; ++i)
            hf::ReadPeoRepairObject(bytes, i);
    } catch (const std::exception &) {
    }
    return 0;
}
