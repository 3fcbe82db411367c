/*
 * Sizes and clears a pixel surface, reusing its memory when the size is unchanged.
 */
#include "platform/gdi/PictureSurface.h"

#include <algorithm>

namespace hf {

void PictureSurface::SetSize(int width, int height)
{
    // Negative sizes count as 0 in the comparison too, since the stored size is already clamped.
    if (image_.width == std::max(width, 0) && image_.height == std::max(height, 0))
        Clear();
    else
        image_ = Image32(std::max(width, 0), std::max(height, 0), PixelFromRGB(backColour_));
}

void PictureSurface::SetSizeForOverwrite(int width, int height)
{
    if (image_.width != std::max(width, 0) || image_.height != std::max(height, 0))
        image_ = Image32(std::max(width, 0), std::max(height, 0), PixelFromRGB(backColour_));
}

void PictureSurface::Clear()
{
    std::fill(image_.pixels.begin(), image_.pixels.end(), PixelFromRGB(backColour_));
}

} // namespace hf
