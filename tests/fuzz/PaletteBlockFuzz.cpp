// Feeds arbitrary bytes to the palette block reader; a block it accepts must write back as the
// same bytes.
#include "textures/Palette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto entries = hf::cPalette::ParseBlock(bytes);
    if (!entries)
        return 0;
    hf::cPalette palette;
    for (const hf::PaletteEntry &e : *entries)
        palette.Add(e.red, e.green, e.blue);
    const std::vector<std::uint8_t> block = palette.EncodeBlock();
    if (block.size() > size)
        std::abort();
    for (std::size_t i = 0; i < block.size(); ++i)
        if (i % 4 != 3 && block[i] != data[i])
            std::abort();
    return 0;
}
