/*
 * Copies a clipped block of pixels between bitmaps of differing depths, combining source and
 * destination by a raster operation. In the general path each row is unpacked to 24-bit colours by
 * readRow, combined in a buffer, and packed into the destination's format by writeRow. Three
 * frequent depth pairs skip the buffer and convert bytes directly. Both row helpers trust their
 * caller for ranges, so clipping must come first. One colour matcher serves the whole blit, so
 * matches found in one row are reused in the next.
 */
#include "platform/gdi/BitBlt.h"

#include "platform/gdi/ColourMatch.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace hf {

namespace {

// Colours travel through a row buffer as 0x00RRGGBB.
std::uint32_t rgbOf(const RgbQuad &q)
{
    return (std::uint32_t{q.red} << 16) | (std::uint32_t{q.green} << 8) | q.blue;
}

// Needs a context that is not empty and a span inside the bitmap; neither is checked here.
void readRow(const DeviceContext &dc, int x, int y, int count, std::uint32_t *out)
{
    if (const Image32 *picture = dc.picture()) {
        const std::uint32_t *row =
            picture->pixels.data() + static_cast<std::size_t>(y) * picture->width;
        // Alpha is dropped so that pictures and DIB sections yield the same 24-bit form.
        for (int i = 0; i < count; ++i)
            out[i] = row[x + i] & 0xFFFFFFu;
        return;
    }
    const DibSection &dib = *dc.dib();
    const std::uint8_t *row = dib.rowFromTop(y);
    const std::span<const RgbQuad> table = dib.colourTable();
    const auto tableColour = [&](unsigned index) {
        return index < table.size() ? rgbOf(table[index]) : 0u;
    };
    switch (dib.bitsPerPixel()) {
    case 24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *p = row + 3 * static_cast<std::size_t>(x + i);
            out[i] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
        break;
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = tableColour(row[x + i]);
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            // The left pixel of a pair sits in the high four bits: pixel 5 is the low half of byte
            // 2.
            const int px = x + i;
            const std::uint8_t b = row[px / 2];
            out[i] = tableColour(px % 2 == 0 ? b >> 4 : b & 0x0F);
        }
        break;
    case 1:
        for (int i = 0; i < count; ++i) {
            // The leftmost pixel is the top bit: pixel 10 lies in byte 1 and is shifted down by 5.
            const int px = x + i;
            out[i] = tableColour((row[px / 8] >> (7 - px % 8)) & 1);
        }
        break;
    default:
        break;
    }
}

// The matcher belongs to the caller and is filled on the first paletted row, so 24-bit sections
// and pictures never pay for building one.
void writeRow(const DeviceContext &dc, int x, int y, int count, const std::uint32_t *in,
              std::optional<ColourMatcher> &matcher)
{
    if (Image32 *picture = dc.writablePicture()) {
        // Pixels are written fully opaque, whatever alpha the source or the old pixel had.
        std::uint32_t *row = picture->pixels.data() + static_cast<std::size_t>(y) * picture->width;
        for (int i = 0; i < count; ++i)
            row[x + i] = 0xFF000000u | in[i];
        return;
    }
    DibSection &dib = *dc.dib();
    std::uint8_t *row = dib.rowFromTop(y);
    const int bits = dib.bitsPerPixel();
    if (bits == 24) {
        for (int i = 0; i < count; ++i) {
            std::uint8_t *p = row + 3 * static_cast<std::size_t>(x + i);
            p[0] = static_cast<std::uint8_t>(in[i]);
            p[1] = static_cast<std::uint8_t>(in[i] >> 8);
            p[2] = static_cast<std::uint8_t>(in[i] >> 16);
        }
        return;
    }
    if (!matcher)
        matcher.emplace(dib.colourTable());
    for (int i = 0; i < count; ++i) {
        const int px = x + i;
        const auto index = static_cast<std::uint8_t>(matcher->index(in[i]));
        if (bits == 8) {
            row[px] = index;
        } else if (bits == 4) {
            // Two pixels share the byte, so the neighbour's half is kept; this matters at the odd
            // edges of a block.
            std::uint8_t &b = row[px / 2];
            b = px % 2 == 0 ? static_cast<std::uint8_t>((b & 0x0F) | (index << 4))
                            : static_cast<std::uint8_t>((b & 0xF0) | index);
        } else {
            std::uint8_t &b = row[px / 8];
            // Only this pixel's bit changes: for pixel 10 the mask is 0x80 >> 2 = 0x20 in byte 1.
            const auto mask = static_cast<std::uint8_t>(0x80 >> (px % 8));
            b = index ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
        }
    }
}

// The operations that read the old destination pixel; one added here also needs a case in the
// combining switch and an entry in known.
bool needsDest(std::uint32_t rop)
{
    return rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT;
}

bool known(std::uint32_t rop)
{
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT
           || rop == NOTSRCCOPY || rop == BLACKNESS || rop == WHITENESS;
}

} // namespace

bool BitBlt(const DeviceContext &dest, int destLeft, int destTop, int width, int height,
            const DeviceContext &source, int srcLeft, int srcTop, std::uint32_t rop)
{
    if (!known(rop) || dest.empty() || (dest.picture() && !dest.writablePicture()))
        return false;
    // The two fills ignore the source, so an empty source is accepted for them and its size does
    // not limit the block.
    const bool usesSource = rop != BLACKNESS && rop != WHITENESS;
    if (usesSource && source.empty())
        return false;
    // Clip the block to the destination and, when it is read, to the source.
    std::int64_t dx = destLeft, dy = destTop, sx = srcLeft, sy = srcTop;
    // Held in 64 bits so that sums of extreme int coordinates and sizes cannot overflow.
    std::int64_t w = width, h = height;
    // Trims one axis against one bitmap, moving the other bitmap's start by the same amount so
    // pixels stay paired. With a = -3, b = 5, extent = 10 and limit 6, the result is a = 0, b = 8,
    // extent = 6.
    const auto clip = [&](std::int64_t &a, std::int64_t &b, std::int64_t &extent,
                          std::int64_t limit) {
        if (a < 0) {
            extent += a;
            b -= a;
            a = 0;
        }
        extent = std::min(extent, limit - a);
    };
    clip(dx, sx, w, dest.width());
    clip(dy, sy, h, dest.height());
    // The roles swap here: the source start is clipped and the destination start follows. The far
    // end of the destination span never grows, so the first clip still holds.
    if (usesSource) {
        clip(sx, dx, w, source.width());
        clip(sy, dy, h, source.height());
    }
    if (w <= 0 || h <= 0)
        return false;

    const int cw = static_cast<int>(w);
    // Compares the underlying bitmaps, since two separate contexts may refer to the same one.
    const bool sameBitmap = usesSource
                            && ((dest.dib() && dest.dib() == source.dib())
                                || (dest.picture() && dest.picture() == source.picture()));
    std::optional<ColourMatcher> matcher;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(cw));
    // Left empty when the operation does not read the destination; the row loop tests that
    // emptiness to skip the extra read.
    std::vector<std::uint32_t> under(needsDest(rop) ? row.size() : 0);
    // The copies the bitmap classes make all the time go straight from bytes to bytes.
    const int destBits = dest.dib() ? dest.dib()->bitsPerPixel() : 0;
    const int sourceBits = source.dib() ? source.dib()->bitsPerPixel() : 0;
    // Direct paths apply only to a plain copy between two different DIB sections; overlapping
    // blocks go through the row buffer.
    const bool copy = rop == SRCCOPY && destBits != 0 && sourceBits != 0 && !sameBitmap;
    const bool plainCopy24 = copy && destBits == 24 && sourceBits == 24;
    const bool copy24To8 = copy && destBits == 8 && sourceBits == 24;
    const bool copy8To24 = copy && destBits == 24 && sourceBits == 8;
    if (copy24To8)
        matcher.emplace(dest.dib()->colourTable());
    // Row order matters when the blocks overlap. Moving rows 0 to 9 down by 2 from the top would
    // overwrite row 2 before it was read. Sideways overlap needs no such care, as a row is read
    // whole before it is written.
    for (std::int64_t k = 0; k < h; ++k) {
        // Copying a block downwards within one bitmap runs from its last row up.
        const std::int64_t r = sameBitmap && dy > sy ? h - 1 - k : k;
        const int ty = static_cast<int>(dy + r);
        const int fy = static_cast<int>(sy + r);
        if (plainCopy24) {
            std::memmove(dest.dib()->rowFromTop(ty) + 3 * dx, source.dib()->rowFromTop(fy) + 3 * sx,
                         3 * static_cast<std::size_t>(cw));
            continue;
        }
        if (copy24To8) {
            const std::uint8_t *from = source.dib()->rowFromTop(fy) + 3 * sx;
            std::uint8_t *to = dest.dib()->rowFromTop(ty) + dx;
            for (int i = 0; i < cw; ++i, from += 3)
                to[i] = static_cast<std::uint8_t>(matcher->index(
                    std::uint32_t{from[2]} << 16 | std::uint32_t{from[1]} << 8 | from[0]));
            continue;
        }
        if (copy8To24) {
            const std::span<const RgbQuad> table = source.dib()->colourTable();
            const std::uint8_t *from = source.dib()->rowFromTop(fy) + sx;
            std::uint8_t *to = dest.dib()->rowFromTop(ty) + 3 * dx;
            for (int i = 0; i < cw; ++i, to += 3) {
                // An 8-bit section has a full table of 256 entries, so any byte is a valid index.
                const RgbQuad &q = table[from[i]];
                to[0] = q.blue;
                to[1] = q.green;
                to[2] = q.red;
            }
            continue;
        }
        if (usesSource)
            readRow(source, static_cast<int>(sx), fy, cw, row.data());
        if (!under.empty())
            readRow(dest, static_cast<int>(dx), ty, cw, under.data());
        for (int i = 0; i < cw; ++i) {
            switch (rop) {
            case SRCPAINT:
                row[i] |= under[i];
                break;
            case SRCAND:
                row[i] &= under[i];
                break;
            case SRCINVERT:
                row[i] ^= under[i];
                break;
            case NOTSRCCOPY:
                // The mask keeps the top byte clear, because the matcher uses bit 24 of its keys
                // as a marker: 0xFF0000 becomes 0x00FFFF.
                row[i] = ~row[i] & 0xFFFFFFu;
                break;
            case BLACKNESS:
                row[i] = 0;
                break;
            case WHITENESS:
                row[i] = 0xFFFFFFu;
                break;
            // SRCCOPY lands here and leaves the row as read.
            default:
                break;
            }
        }
        writeRow(dest, static_cast<int>(dx), ty, cw, row.data(), matcher);
    }
    return true;
}

} // namespace hf
