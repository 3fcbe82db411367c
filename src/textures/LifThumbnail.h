#pragma once

#include "base/Paths.h"
#include "platform/gdi/Image32.h"

#include <cstdint>
#include <optional>
#include <span>

namespace hf {

// The thumbnail strip's own LiF reader: the whole image at full size, base colours only (no
// team colour, no alpha). Nothing when the file is missing, has no pixels, or has a size the
// file cannot hold; the strip then shows a blank picture.
std::optional<Image32> DecodeLifThumbnail(std::span<const std::uint8_t> bytes);
std::optional<Image32> DecodeLifThumbnailFile(const fs::path &folder, const std::string &fileName);

} // namespace hf
