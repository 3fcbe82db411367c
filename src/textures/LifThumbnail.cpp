/*
 * Turns the bytes of a LiF file into an opaque 32-bit picture. The file entry point resolves the
 * name and reads the bytes, then hands them to the decoder, which takes its header fields from
 * fixed offsets and settles on 1, 3 or 4 bytes per pixel from the flags and the file length. Reads
 * past the end of the data give zeros, so a short file needs no special path, and a rejected
 * header gives an empty result.
 */
#include "textures/LifThumbnail.h"

#include "base/Error.h"
#include "textures/LifFile.h"

#include <array>
#include <cstring>
#include <vector>

namespace hf {

namespace {

std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint8_t b[4] = {0, 0, 0, 0};
    // A field cut off by the end keeps zero in its absent bytes; empty input thus has width 0 and
    // ends at the pixel count test.
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        b[i] = bytes[offset + i];
    // Lowest byte first: 0x30, 0x04, 0, 0 gives 1072. The bytes are widened to unsigned so that
    // the shift by 24 cannot overflow a signed int.
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8
                                     | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

// Copies count bytes from offset, zeros for whatever lies past the end.
void copyPadded(std::span<const std::uint8_t> bytes, std::int64_t offset, std::uint8_t *out,
                std::int64_t count)
{
    std::memset(out, 0, static_cast<std::size_t>(count));
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    if (offset < 0 || offset >= size)
        return;
    const std::int64_t n = std::min(count, size - offset);
    std::memcpy(out, bytes.data() + offset, static_cast<std::size_t>(n));
}

} // namespace

std::optional<Image32> DecodeLifThumbnail(std::span<const std::uint8_t> bytes)
{
    const std::int32_t flags = readI32(bytes, 12);
    const std::int32_t width = readI32(bytes, 16);
    const std::int32_t height = readI32(bytes, 20);
    const std::int32_t dataOffset = readI32(bytes, 32);
    const std::int32_t paletteOffset = readI32(bytes, 36);
    bool alpha = (flags & 8) != 0;

    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    const std::int64_t n = std::int64_t{width} * height;
    const std::int64_t length = static_cast<std::int64_t>(bytes.size());
    bool oddSized = false;
    // For 64 x 64, lengths 5168 and 5680 mean one byte per pixel; other lengths mean three, unless
    // the flag or the test for length 16432 below selects four.
    if (length != n + 48 + 1024 + 512 && !alpha)
        oddSized = length != n + 48 + 1024;
    if (n == 0)
        return std::nullopt;
    // A truncated image draws with its missing pixels black, as the texture loader reads
    // them, within the loader's bound on what a file may lack; a negative side, a pixel count
    // past 32 bits or an offset before the start fails the reader.
    if (width < 0 || height < 0 || n > INT32_MAX || dataOffset < 0)
        return std::nullopt;
    if (length == n * 4 + 48 && paletteOffset == 0)
        alpha = true;

    const int bytesPerPixel = alpha ? 4 : oddSized ? 3 : 1;
    if (LifMissingPixelBytes(length, dataOffset, n * bytesPerPixel) > kLifMaxMissingPixelBytes)
        return std::nullopt;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(n * bytesPerPixel));
    copyPadded(bytes, dataOffset, block.data(), n * bytesPerPixel);
    std::array<std::uint32_t, 256> palette{};
    // Without a positive palette offset, every index draws black.
    if (paletteOffset > 0) {
        std::uint8_t raw[1024];
        copyPadded(bytes, paletteOffset, raw, 1024);
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | std::uint32_t(raw[4 * i]) << 16
                         | std::uint32_t(raw[4 * i + 1]) << 8 | raw[4 * i + 2];
    } else {
        palette.fill(0xFF000000u);
    }

    Image32 image(width, height);
    std::uint32_t *out = image.pixels.data();
    const std::uint8_t *in = block.data();
    if (bytesPerPixel == 1) {
        for (std::int64_t p = 0; p < n; ++p)
            out[p] = palette[in[p]];
    } else {
        // The step skips the fourth byte of 4-byte pixels, so stored alpha never reaches the
        // picture.
        for (std::int64_t p = 0; p < n; ++p, in += bytesPerPixel)
            out[p] = 0xFF000000u | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    }
    return image;
}

std::optional<Image32> DecodeLifThumbnailFile(const fs::path &folder, const std::string &fileName)
{
    const auto path = ResolveExisting(folder, fileName);
    if (!path || !fs::is_regular_file(*path))
        return std::nullopt;
    try {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        return DecodeLifThumbnail(bytes);
    } catch (const Error &) {
        return std::nullopt;
    }
}

} // namespace hf
