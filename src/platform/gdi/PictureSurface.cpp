#include "platform/gdi/PictureSurface.h"

#include <algorithm>

namespace hf {

void PictureSurface::SetSize(int width, int height)
{
    image_ = Image32(std::max(width, 0), std::max(height, 0), PixelFromRGB(backColour_));
}

void PictureSurface::Clear()
{
    std::fill(image_.pixels.begin(), image_.pixels.end(), PixelFromRGB(backColour_));
}

} // namespace hf
