#include "textures/ColourReduce.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "textures/DIBSection.h"
#include "textures/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

#if defined(__SSE2__)
// A pixel's channels (blue, green, red) or a share of error in the low three 16-bit lanes of
// one vector register, 0 in the rest: every step of a diffused pixel is a handful of
// instructions, so that the processor keeps the pixels of several rows in flight at once.
struct Share {
    __m128i lanes;
};
#else
struct Share {
    int c[3] = {0, 0, 0}; // blue, green, red
};
#endif

// The walk of ApplyPalette in strips of columns. Each pixel's diffused input is its own value
// raised first by the share of the pixel to its left, then by the share of the pixel below
// (each step clamped), and needs only those two pixels done before it; so any walk that keeps
// them before it gives every pixel the same input as the walk column by column. The shares
// wait in side lists instead of the source's bytes (which the result replaces), and a strip's
// progress is raised column by column once it is done. A strip is walked a few rows at a time,
// each row one pixel behind the row below it: the rows' chains of shares are independent, so
// the processor works on them side by side, and the picture's memory is taken row by row
// rather than a row apart at every pixel.
template <class Closest>
void applyPalette(const PixelBytes &from, const PixelBytes &to,
                  std::span<const PaletteEntry> entries, Closest &&closest, bool bDiffuseError,
                  ImageProgressEvents *events)
{
    constexpr int kStrip = 128; // pixels
    constexpr int kRows = 4;
    const int width = to.width, height = to.height;
    const int xEnd = to.xEnd();
    // Per row, the share of the strip's last pixel for the next strip's first; per column of
    // a strip, the share of the pixel below.
    std::vector<Share> fromLeft(bDiffuseError ? static_cast<std::size_t>(height) : 0);
    std::vector<Share> fromBelow(bDiffuseError ? static_cast<std::size_t>(kStrip) : 0);
    // Each entry as the bytes of a pixel: blue, green, red, 0.
    std::vector<std::uint32_t> pixelOf(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        pixelOf[i] = std::uint32_t{entries[i].blue} | std::uint32_t{entries[i].green} << 8
                     | std::uint32_t{entries[i].red} << 16;

    const auto put = [&](int px, int y, std::uint32_t pixel) __attribute__((always_inline))
    {
        std::uint8_t *target = to.at(3 * px, y);
        target[0] = static_cast<std::uint8_t>(pixel);
        target[1] = static_cast<std::uint8_t>(pixel >> 8);
        target[2] = static_cast<std::uint8_t>(pixel >> 16);
    };
    const auto map = [&](int px, int y) __attribute__((always_inline))
    {
        const std::uint8_t *source = from.at(3 * px, y);
        const std::uint32_t own = source[0] | source[1] << 8 | source[2] << 16;
        put(px, y, pixelOf[static_cast<std::size_t>(closest(own) - 1)]);
    };
    // Where a pixel passes its error on, as masks of its three channels: to the right except
    // from the last two columns, and up (only the pixel above in the same column takes a
    // share, 4/16; the diagonal neighbours' weights are 0) except from the first and last
    // columns and the top row. Per column of a strip, and per row of a few.
    const auto mask = [](bool on) {
        const std::int16_t v = on ? -1 : 0;
#if defined(__SSE2__)
        return Share{_mm_set_epi16(0, 0, 0, 0, 0, v, v, v)};
#else
        return Share{{v, v, v}};
#endif
    };
    std::vector<Share> rightOf(bDiffuseError ? static_cast<std::size_t>(kStrip) : 0);
    std::vector<Share> upOf(rightOf.size());

    const auto mapDiffused = [&](int px, int y, Share &left, Share &below, const Share &right,
                                 const Share &upColumn, const Share &upRow)
                                 __attribute__((always_inline))
    {
        const std::uint8_t *source = from.at(3 * px, y);
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi16(255);
        const __m128i own = _mm_unpacklo_epi8(
            _mm_cvtsi32_si128(source[0] | source[1] << 8 | source[2] << 16), zero);
        __m128i value = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(own, left.lanes), zero), top);
        value = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(value, below.lanes), zero), top);
        const __m128i bytes = _mm_packus_epi16(value, zero);
        const auto channels = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        const std::uint32_t pixel = pixelOf[static_cast<std::size_t>(closest(channels) - 1)];
        put(px, y, pixel);
        const __m128i entry = _mm_cvtsi32_si128(static_cast<int>(pixel));
        const __m128i error = _mm_sub_epi16(value, _mm_unpacklo_epi8(entry, zero));
        // Masks, not branches: whether an error is passed on cannot be foretold, and a wrong
        // guess would throw away the work of the other rows in flight. The sum of the
        // channels' absolute errors is one byte-difference sum.
        const __m128i over = _mm_cmpgt_epi16(_mm_sad_epu8(bytes, entry), _mm_set1_epi16(3));
        const __m128i passed =
            _mm_and_si128(_mm_shufflelo_epi16(over, 0), _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1));
        // Divisions that cut toward zero, as the integer division of one channel does.
        const __m128i negative = _mm_srai_epi16(error, 15);
        const __m128i sevenths = _mm_sub_epi16(_mm_slli_epi16(error, 3), error);
        left.lanes = _mm_and_si128(
            _mm_srai_epi16(_mm_add_epi16(sevenths, _mm_and_si128(negative, _mm_set1_epi16(15))),
                           4),
            _mm_and_si128(passed, right.lanes));
        below.lanes = _mm_and_si128(
            _mm_srai_epi16(_mm_add_epi16(error, _mm_and_si128(negative, _mm_set1_epi16(3))), 2),
            _mm_and_si128(_mm_and_si128(passed, upColumn.lanes), upRow.lanes));
#else
        int value[3] = {source[0], source[1], source[2]};
        for (int c = 0; c < 3; ++c)
            value[c] = clampByte(clampByte(value[c] + left.c[c]) + below.c[c]);
        const std::uint32_t pixel = pixelOf[static_cast<std::size_t>(
            closest(static_cast<std::uint32_t>(value[0] | value[1] << 8 | value[2] << 16)) - 1)];
        put(px, y, pixel);
        const int errors[3] = {value[0] - static_cast<int>(pixel & 0xFF),
                               value[1] - static_cast<int>(pixel >> 8 & 0xFF),
                               value[2] - static_cast<int>(pixel >> 16)};
        const bool passed = std::abs(errors[0]) + std::abs(errors[1]) + std::abs(errors[2]) > 3;
        for (int c = 0; c < 3; ++c) {
            left.c[c] = passed ? (errors[c] * 7 / 16) & right.c[c] : 0;
            below.c[c] = passed ? (errors[c] * 4 / 16) & upColumn.c[c] & upRow.c[c] : 0;
        }
#endif
    };

    for (int first = 0; first < width; first += kStrip) {
        const int last = std::min(width, first + kStrip); // one past
        if (!bDiffuseError) {
            for (int y = 0; y < height; ++y)
                for (int px = first; px < last; ++px)
                    map(px, y);
        } else {
            std::fill(fromBelow.begin(), fromBelow.end(), Share{});
            for (int px = first; px < last; ++px) {
                const int x = 3 * px;
                rightOf[static_cast<std::size_t>(px - first)] = mask(x < xEnd - 3);
                upOf[static_cast<std::size_t>(px - first)] = mask(x >= 1 && x < xEnd);
            }
            for (int y0 = 0; y0 < height; y0 += kRows) {
                const int rows = std::min(kRows, height - y0);
                Share left[kRows]{}, upRow[kRows];
                for (int r = 0; r < kRows; ++r) {
                    if (r < rows)
                        left[r] = fromLeft[static_cast<std::size_t>(y0 + r)];
                    upRow[r] = mask(y0 + r < height - 1);
                }
                for (int step = 0; step < last - first + rows - 1; ++step) {
                    // Unrolled whole, so that the rows' steps interleave in one stretch of code.
#pragma GCC unroll 4
                    for (int r = 0; r < kRows; ++r) {
                        const int px = first + step - r;
                        if (r < rows && px >= first && px < last)
                            mapDiffused(px, y0 + r, left[r],
                                        fromBelow[static_cast<std::size_t>(px - first)],
                                        rightOf[static_cast<std::size_t>(px - first)],
                                        upOf[static_cast<std::size_t>(px - first)], upRow[r]);
                    }
                }
                for (int r = 0; r < rows; ++r)
                    fromLeft[static_cast<std::size_t>(y0 + r)] = left[r];
            }
        }
        if (events)
            for (int px = first; px < last; ++px)
                events->Progress(3 * px);
    }
}

} // namespace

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
    if (xEnd >= 0 && to.height > 0) {
        if (cPal.Count() <= cPaletteMatch::kMaxEntries) {
            cPaletteMatch match(cPal);
            applyPalette(
                from, to, cPal.Entries(),
                [&](std::uint32_t pixel) { return match.ClosestIndexOfPixel(pixel); },
                bDiffuseError, events);
        } else {
            applyPalette(
                from, to, cPal.Entries(),
                [&](std::uint32_t pixel) {
                    return cPal.ClosestIndex(static_cast<std::int32_t>(pixel >> 16),
                                             static_cast<std::int32_t>(pixel >> 8 & 0xFF),
                                             static_cast<std::int32_t>(pixel & 0xFF));
                },
                bDiffuseError, events);
        }
    }
    cFrom.LoadPictureBlt(cTo.hDC());
    if (events)
        events->Complete(timer.elapsedMs());
}

} // namespace hf
