// Feeds arbitrary bytes to the thumbnail strip's LiF decoder.
#include "LifFuzzBounds.h"
#include "textures/LifThumbnail.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Inputs whose claimed pixel count is too large are dropped before decoding starts.
    if (hf::fuzz::ClaimsTooManyPixels(std::span<const std::uint8_t>(data, size)))
        return 0;
    const auto image = hf::DecodeLifThumbnail(std::span<const std::uint8_t>(data, size));
    // A refused input is fine, but an accepted image must hold exactly width times height pixels.
    if (image && image->pixels.size() != static_cast<std::size_t>(image->width) * image->height)
        __builtin_trap();
    return 0;
}
