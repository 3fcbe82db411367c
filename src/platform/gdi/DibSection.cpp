/*
 * Creates in-memory bitmaps with consistent headers, and reports the size of whichever bitmap a
 * context holds.
 */
#include "platform/gdi/DibSection.h"

#include <algorithm>
#include <new>

namespace hf {

std::unique_ptr<DibSection> DibSection::Create(const BitmapInfoHeader &header,
                                               std::span<const RgbQuad> colours)
{
    const int bits = header.bitCount;
    if (header.width < 1 || header.height < 1
        || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return nullptr;
    // Rows are padded: 5 pixels at 24 bits take 15 bytes, stored as 16.
    const std::int64_t imageSize = BitmapRowLength(header.width, bits) * header.height;
    if (imageSize > kMaxDibImageSize)
        return nullptr;
    std::unique_ptr<DibSection> dib(new DibSection);
    dib->header_ = header;
    // These fields are overwritten whatever the caller passed; the rest, such as clrUsed, are kept
    // as given.
    dib->header_.size = 40;
    dib->header_.planes = 1;
    dib->header_.compression = 0;
    dib->header_.sizeImage = static_cast<std::int32_t>(imageSize);
    // Starts all black, so a short list leaves black entries; at 24 bits the table is empty and
    // given colours are dropped.
    dib->colours_.assign(static_cast<std::size_t>(ColourTableSize(bits)), RgbQuad{});
    std::copy_n(colours.begin(), std::min(colours.size(), dib->colours_.size()),
                dib->colours_.begin());
    try {
        dib->bits_.assign(static_cast<std::size_t>(imageSize), 0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return dib;
}

int DeviceContext::width() const
{
    return dib_ ? dib_->width() : picture_ ? picture_->width : 0;
}

int DeviceContext::height() const
{
    return dib_ ? dib_->height() : picture_ ? picture_->height : 0;
}

} // namespace hf
