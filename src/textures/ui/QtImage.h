#pragma once

#include "platform/gdi/Image32.h"

#include <QImage>

namespace hf {

// An in-memory picture as a QImage (a deep copy; both hold 0xAARRGGBB pixels).
inline QImage ToQImage(const Image32 &image)
{
    if (image.empty())
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(image.pixels.data()), image.width, image.height,
                  image.width * 4, QImage::Format_ARGB32)
        .copy();
}

} // namespace hf
