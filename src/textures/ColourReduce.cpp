#include "textures/ColourReduce.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "textures/DIBSection.h"
#include "textures/Palette.h"

#include <algorithm>
#include <cstdlib>

namespace hf {

namespace {

// A picture's pixel memory as the walks address it: byte x of row y, rows bottom first.
struct PixelBytes {
    explicit PixelBytes(cDIBSection &dib)
    {
        if (DibSection *d = dib.hDib()) {
            bits = d->bits();
            stride = d->rowLength();
            width = d->width();
            height = d->height();
        }
    }
    std::uint8_t *at(int x, int y) const { return bits + y * stride + x; }
    int xEnd() const { return (width - 1) * 3; }

    std::uint8_t *bits = nullptr;
    std::int64_t stride = 0;
    int width = 0;
    int height = 0;
};

void requireCovers(const PixelBytes &from, const PixelBytes &to)
{
    if (from.width < to.width || from.height < to.height)
        throw Error("Subscript out of range");
}

std::uint8_t clampByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

void setGrey(std::uint8_t *p, int grey)
{
    p[0] = p[1] = p[2] = clampByte(grey);
}

} // namespace

void cColourReduceDIB::GrayScale(cDIBSection &cFrom)
{
    const OperationTimer timer;
    const PixelBytes from(cFrom);
    const int xEnd = from.xEnd();
    if (events)
        events->InitProgress(xEnd);
    for (int x = 0; x <= xEnd; x += 3) {
        for (int y = 0; y < from.height; ++y) {
            std::uint8_t *p = from.at(x, y);
            const int weighted = 222 * p[2] + 707 * p[1] + 71 * p[0];
            setGrey(p, static_cast<int>(RoundHalfEven(weighted / 1000.0)));
        }
        if (events)
            events->Progress(x);
    }
    if (events)
        events->Complete(timer.elapsedMs());
}

void cColourReduceDIB::BlackAndWhite(cDIBSection &cFrom, cDIBSection &cTo)
{
    const OperationTimer timer;
    const PixelBytes from(cFrom);
    const PixelBytes to(cTo);
    requireCovers(from, to);
    GrayScale(cFrom);
    const int xEnd = to.xEnd();
    if (events)
        events->InitProgress(xEnd);
    static constexpr int kBelowOffsets[3] = {-3, 0, 3};
    static constexpr int kBelowWeights[3] = {3, 5, 1};
    for (int x = 0; x <= xEnd; x += 3) {
        for (int y = 0; y < to.height; ++y) {
            const int g = from.at(x, y)[0];
            int error;
            std::uint8_t *target = to.at(x, y);
            if (g <= 128) {
                target[0] = target[1] = target[2] = 0;
                error = g > 16 ? g : 0;
            } else {
                target[0] = target[1] = target[2] = 255;
                error = 127 - g;
            }
            if (x < xEnd - 3) {
                std::uint8_t *right = from.at(x + 3, y);
                setGrey(right, right[0] + error * 7 / 16);
            }
            if (y < to.height - 1) {
                for (int k = 0; k < 3; ++k) {
                    const int column = x + kBelowOffsets[k];
                    if (column >= 1 && column < xEnd) {
                        std::uint8_t *next = from.at(column, y + 1);
                        setGrey(next, next[0] + error * kBelowWeights[k] / 16);
                    }
                }
            }
        }
        if (events)
            events->Progress(x);
    }
    cFrom.LoadPictureBlt(cTo.hDC());
    if (events)
        events->Complete(timer.elapsedMs());
}

void cColourReduceDIB::ApplyPalette(cDIBSection &cFrom, cDIBSection &cTo, const cPalette &cPal,
                                    bool bDiffuseError)
{
    const OperationTimer timer;
    const PixelBytes from(cFrom);
    const PixelBytes to(cTo);
    requireCovers(from, to);
    const int xEnd = to.xEnd();
    if (cPal.Count() == 0 && xEnd >= 0 && to.height > 0)
        throw Error("The palette holds no colours to reduce the picture to");
    if (events)
        events->InitProgress(xEnd);
    const std::span<const PaletteEntry> entries = cPal.Entries();
    for (int x = 0; x <= xEnd; x += 3) {
        for (int y = 0; y < to.height; ++y) {
            const std::uint8_t *source = from.at(x, y);
            const int blue = source[0], green = source[1], red = source[2];
            const PaletteEntry &e =
                entries[static_cast<std::size_t>(cPal.ClosestIndex(red, green, blue) - 1)];
            std::uint8_t *target = to.at(x, y);
            target[0] = e.blue;
            target[1] = e.green;
            target[2] = e.red;
            if (!bDiffuseError)
                continue;
            const int errors[3] = {blue - e.blue, green - e.green, red - e.red};
            if (std::abs(errors[0]) + std::abs(errors[1]) + std::abs(errors[2]) <= 3)
                continue;
            if (x < xEnd - 3) {
                std::uint8_t *right = from.at(x + 3, y);
                for (int c = 0; c < 3; ++c)
                    right[c] = clampByte(right[c] + errors[c] * 7 / 16);
            }
            // Of the next row only the pixel above in the same column takes a share (4/16);
            // the diagonal neighbours' weights are 0.
            if (y < to.height - 1 && x >= 1 && x < xEnd) {
                std::uint8_t *next = from.at(x, y + 1);
                for (int c = 0; c < 3; ++c)
                    next[c] = clampByte(next[c] + errors[c] * 4 / 16);
            }
        }
        if (events)
            events->Progress(x);
    }
    cFrom.LoadPictureBlt(cTo.hDC());
    if (events)
        events->Complete(timer.elapsedMs());
}

} // namespace hf
