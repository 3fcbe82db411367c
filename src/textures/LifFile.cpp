#include "textures/LifFile.h"

#include "base/Error.h"
#include "base/Services.h"
#include "preview/Math3D.h"
#include "ship/Ship.h"

#include <algorithm>
#include <cstring>

namespace hf {

namespace {

// Reads from the file's bytes with zeros for whatever lies past the end: the layout is chosen
// from the length, but the header's offsets and flags can point beyond it, and such a file
// still loads.
class ZeroPaddedBytes {
public:
    explicit ZeroPaddedBytes(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {}

    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

    void copy(std::int64_t offset, std::uint8_t *out, std::int64_t count) const
    {
        std::memset(out, 0, static_cast<std::size_t>(count));
        if (offset >= size() || count <= 0)
            return;
        const std::int64_t n = std::min(count, size() - offset);
        std::memcpy(out, bytes_.data() + offset, static_cast<std::size_t>(n));
    }

    std::int32_t i32(std::int64_t offset) const
    {
        std::uint8_t b[4];
        copy(offset, b, 4);
        return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8
                                         | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

void log2(Services &services, const std::string &text)
{
    services.log.WriteLog(text, 2);
}

std::string sizeText(std::int32_t w, std::int32_t h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

// A section start taken from the header: a negative offset names no place in the file.
void requireOffset(std::int32_t offset, const char *what)
{
    if (offset < 0)
        throw Error(std::string("Bad record number: the LiF's ") + what + " offset "
                    + std::to_string(offset) + " lies before the start of the file");
}

} // namespace

bool ReadLif(LifFile &lif, LifControls &controls, Services &services,
             std::span<const std::uint8_t> bytes, const std::string &fileName, bool withPixels)
{
    TexscopeState &viewer = controls.texscope;
    LifHeader &h = lif.header;

    viewer.mnuViewAlpha = viewer.mnuViewTeam0 = viewer.mnuViewTeam1 = false;
    viewer.mnuViewBaseTeam0 = viewer.mnuViewBaseTeam1 = viewer.mnuViewAll = false;
    viewer.picTeam0Visible = viewer.picTeam1Visible = false;
    h.layers = {};
    log2(services, "Loading LiF " + fileName);
    viewer.label1.clear();

    const ZeroPaddedBytes file(bytes);
    const std::int64_t length = file.size();
    char id[8];
    file.copy(0, reinterpret_cast<std::uint8_t *>(id), 8);
    h.identifier.assign(id, 8);
    h.version = file.i32(8);
    h.flags = file.i32(12);
    h.width = file.i32(16);
    h.height = file.i32(20);
    h.palCRC = file.i32(24);
    h.imgCRC = file.i32(28);
    h.dataOffset = file.i32(32);
    h.paletteOffset = file.i32(36);
    h.team0Offset = file.i32(40);
    h.team1Offset = file.i32(44);

    // The flags as the binary text of their low 17 bits, walked from bit 0 up, so that the
    // log lines come in the order Palette, Alpha, Team0, Team1.
    const std::string bits = Long2Bin(h.flags);
    for (int position = 17; position >= 1; --position) {
        if (bits[static_cast<std::size_t>(position - 1)] != '1')
            continue;
        switch (position) {
        case 16:
            h.layers[0] = true;
            log2(services, "  -> Palette");
            break;
        case 14:
            h.layers[1] = true;
            log2(services, "  -> Alpha");
            viewer.mnuViewAlpha = true;
            break;
        case 13:
            h.layers[2] = true;
            log2(services, "  -> Team0");
            viewer.mnuViewTeam0 = viewer.mnuViewBaseTeam0 = viewer.mnuViewAll = true;
            break;
        case 12:
            h.layers[3] = true;
            log2(services, "  -> Team1");
            viewer.mnuViewTeam1 = viewer.mnuViewBaseTeam1 = viewer.mnuViewAll = true;
            break;
        default:
            break;
        }
    }
    log2(services, "  -> " + sizeText(h.width, h.height));

    controls.headerBoxes.txtImgCRC = std::to_string(h.imgCRC);
    controls.headerBoxes.txtPalCRC = std::to_string(h.palCRC);
    controls.headerBoxes.txtLifFlags = std::to_string(h.flags);

    h.corruptFlags = false;
    h.corruptSize = false;
    if (h.flags == 0) {
        viewer.mnuFixLif = true;
        viewer.label1 = kCorruptLifWarning;
        h.corruptFlags = true;
    }

    // The pixel count is a 32-bit number: a product beyond it is an overflow.
    const std::int64_t n = std::int64_t{h.width} * h.height;
    if (n > INT32_MAX || n < INT32_MIN)
        throw Error("Overflow: the LiF's size " + sizeText(h.width, h.height) + " is too large");
    if (length != n + kLifHeaderSize + kLifPaletteBytes + 2 * kLifTeamBytes && !h.alpha()) {
        controls.headerBoxes.cmdFixLif = true;
        viewer.mnuFixLif = true;
        viewer.label1 = kCorruptLifWarning;
        if (length != n + kLifHeaderSize + kLifPaletteBytes)
            h.corruptSize = true;
    }

    if (!withPixels)
        return true;

    lif.pixelCount = static_cast<std::int32_t>(n);
    if (length == n * 4 + kLifHeaderSize)
        h.layers[1] = (h.paletteOffset == 0);
    if (n == 0)
        return false;
    if (h.width < 0 || h.height < 0)
        throw Error("Invalid LiF size " + sizeText(h.width, h.height)
                    + ": a texture side is never negative");

    requireOffset(h.dataOffset, "image");
    const int bytesPerPixel = h.alpha() ? 4 : h.corruptSize ? 3 : 1;
    // A truncated image still loads, its missing pixels zero, as long as the file lacks no more
    // than a bounded part of it: the pixel list is as large as the header says, so what the
    // file does not back is checked before the list is made.
    const std::int64_t missing = LifMissingPixelBytes(length, h.dataOffset, n * bytesPerPixel);
    if (missing > kLifMaxMissingPixelBytes)
        throw Error("Input past end of file: the LiF's image of " + sizeText(h.width, h.height)
                    + " pixels needs " + std::to_string(n * bytesPerPixel) + " bytes from offset "
                    + std::to_string(h.dataOffset) + ", and the file lacks "
                    + std::to_string(missing) + " of them");
    lif.pixels.assign(static_cast<std::size_t>(n), LifColour{});
    const auto setPixel = [bytesPerPixel](LifColour &c, const std::uint8_t *b) {
        c.red = b[0];
        if (bytesPerPixel >= 3) {
            c.green = b[1];
            c.blue = b[2];
        }
        if (bytesPerPixel == 4)
            c.alpha = b[3];
    };
    // Only the pixels the file holds are read; the rest stay zero, and a pixel cut through by
    // the end of the file keeps the bytes that are there.
    const std::span<const std::uint8_t> image =
        h.dataOffset < length ? bytes.subspan(static_cast<std::size_t>(h.dataOffset))
                              : std::span<const std::uint8_t>{};
    const std::size_t whole =
        std::min(lif.pixels.size(), image.size() / static_cast<std::size_t>(bytesPerPixel));
    for (std::size_t p = 0; p < whole; ++p)
        setPixel(lif.pixels[p], image.data() + p * static_cast<std::size_t>(bytesPerPixel));
    if (whole < lif.pixels.size()) {
        std::uint8_t b[4] = {};
        file.copy(h.dataOffset + static_cast<std::int64_t>(whole) * bytesPerPixel, b,
                  bytesPerPixel);
        setPixel(lif.pixels[whole], b);
    }

    if (h.paletteOffset > 0) {
        std::uint8_t pal[kLifPaletteBytes];
        file.copy(h.paletteOffset, pal, kLifPaletteBytes);
        for (int i = 0; i < 256; ++i)
            lif.palette[static_cast<std::size_t>(i)] = {pal[4 * i], pal[4 * i + 1], pal[4 * i + 2],
                                                        pal[4 * i + 3]};
    }
    if (h.team0Offset > 0)
        file.copy(h.team0Offset, lif.team0.data(), kLifTeamBytes);
    if (h.team1Offset > 0)
        file.copy(h.team1Offset, lif.team1.data(), kLifTeamBytes);
    return true;
}

bool LoadFile(LifFile &lif, LifControls &controls, Services &services, const fs::path &folder,
              const std::string &fileName, bool withPixels)
{
    const auto path = ResolveExisting(folder, fileName);
    if (!path || !fs::is_regular_file(*path))
        return false;
    bool result = false;
    Guarded(services, "modLiF", "LoadFile", fileName + "|" + (withPixels ? "True" : "False"), [&] {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(*path);
        result = ReadLif(lif, controls, services, bytes, fileName, withPixels);
    });
    return result;
}

bool LoadFile(Ship &ship, Services &services, const fs::path &folder, const std::string &fileName,
              bool withPixels)
{
    return LoadFile(ship.lifFile, ship.lifControls, services, folder, fileName, withPixels);
}

std::int64_t LifMissingPixelBytes(std::int64_t length, std::int64_t dataOffset,
                                  std::int64_t pixelBytes)
{
    const std::int64_t held = std::clamp<std::int64_t>(length - dataOffset, 0, pixelBytes);
    return pixelBytes - held;
}

std::optional<fs::path> FindLifFile(const fs::path &folder, const std::string &textureName)
{
    if (!IsPlainName(textureName))
        return std::nullopt;
    auto path = ResolveExisting(folder, Cp1252ToUtf8(textureName) + ".LiF");
    if (!path || !fs::is_regular_file(*path))
        return std::nullopt;
    return path;
}

} // namespace hf
