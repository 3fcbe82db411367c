#pragma once

#include "base/Paths.h"
#include "platform/gdi/Image32.h"
#include "platform/gdi/PictureSurface.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hf {

struct Services;
struct Ship;

// One palette entry or one pixel. A paletted pixel keeps its palette index in red and zeros
// elsewhere; a three-byte pixel has alpha 0.
struct LifColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const LifColour &) const = default;
};

// Layer flag bits of the header's flags field.
constexpr std::int32_t kLifPalette = 2;
constexpr std::int32_t kLifAlpha = 8;
constexpr std::int32_t kLifTeam0 = 16;
constexpr std::int32_t kLifTeam1 = 32;

constexpr std::int32_t kLifHeaderSize = 48;
// A file may end before its last pixels, which then read as zeros; what it may lack is bounded,
// so a header that claims a huge image over a few bytes of file is refused before its pixel
// list is made.
constexpr std::int64_t kLifMaxMissingPixelBytes = 64 * 1024 * 1024;
constexpr std::int64_t kLifPaletteBytes = 1024;
constexpr std::int64_t kLifTeamBytes = 256;

// The header of the LiF read last, with what the reader made of its flags and length.
struct LifHeader {
    std::string identifier; // 8 raw characters, never checked
    std::int32_t version = 0;
    std::int32_t flags = 0;
    // Palette, Alpha, Team0, Team1.
    std::array<bool, 4> layers{};
    bool corruptFlags = false; // the flags field is 0
    bool corruptSize = false;  // the length fits no paletted layout: 3-byte pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t palCRC = 0;
    std::int32_t imgCRC = 0;
    std::int32_t dataOffset = 0;
    std::int32_t paletteOffset = 0;
    std::int32_t team0Offset = 0;
    std::int32_t team1Offset = 0;

    bool palette() const { return layers[0]; }
    bool alpha() const { return layers[1]; }
    bool team0() const { return layers[2]; }
    bool team1() const { return layers[3]; }
};

// The LiF image loaded last. Lists are 0-based here: pixel n at pixels[n], palette index i at
// palette[i] and team0[i] / team1[i].
struct LifFile {
    LifHeader header;
    std::vector<LifColour> pixels;
    std::array<LifColour, 256> palette{};
    std::array<std::uint8_t, 256> team0{};
    std::array<std::uint8_t, 256> team1{};
    std::int32_t pixelCount = 0; // W x H of the last load with pixels
};

// The texture viewer's state as the LiF code reads and writes it: its status-bar panels, its
// menu items, swatches and warning label, and its drawing surface. The viewer window shows
// this record; the core works on it whether the window is shown or not.
struct TexscopeState {
    // Panel 1 the path shown, 2 and 3 the drawn width and height, 4 the layer code to draw.
    std::array<std::string, 4> panels;
    bool mnuView = false; // enabled states of the menu items
    bool mnuViewBase = true;
    bool mnuViewAlpha = true;
    bool mnuViewTeam0 = true;
    bool mnuViewTeam1 = true;
    bool mnuViewBaseTeam0 = true;
    bool mnuViewBaseTeam1 = true;
    bool mnuViewAll = true;
    bool mnuFixLif = false;
    bool mnuFileExportBMP = false;
    bool picTeam0Visible = false;
    bool picTeam1Visible = false;
    std::string label1; // the corruption warning

    // The drawing surface and the copy the viewer shows.
    PictureSurface picLif1;
    Image32 image1;

    std::string &panel(int n) { return panels[static_cast<std::size_t>(n - 1)]; }
    const std::string &panel(int n) const { return panels[static_cast<std::size_t>(n - 1)]; }
};

// The main window's LiF header boxes on the Textures tab and its repair button.
struct LifHeaderBoxes {
    std::string txtImgCRC;
    std::string txtPalCRC;
    std::string txtLifFlags;
    bool cmdFixLif = false; // enabled
};

struct LifControls {
    TexscopeState texscope;
    LifHeaderBoxes headerBoxes;
};

// The current texture name: what a thumbnail click selected, or the texture a repair works on.
struct ThumbSelection {
    std::string caption;
    std::int16_t index = -1;
    std::string captionCopy;
};

inline constexpr const char *kCorruptLifWarning =
    "Warning! Corrupted LiF detected -> fix using menu <File>,<Fix LiF>";

// Reads a LiF file into lifFile and sets the viewer's and the main window's controls for it.
// True when read; false when no such file exists (nothing else happens), when a load with
// pixels finds a width or height of 0, and after a failure, which the error window shows.
// fileName is a path, or a name relative to folder; it is found case-insensitively.
bool LoadFile(LifFile &lifFile, LifControls &controls, Services &services, const fs::path &folder,
              const std::string &fileName, bool withPixels);
bool LoadFile(Ship &ship, Services &services, const fs::path &folder, const std::string &fileName,
              bool withPixels);

// The reader behind LoadFile on the file's bytes, without the existence check and the error
// guard: it throws hf::Error on a failure.
bool ReadLif(LifFile &lifFile, LifControls &controls, Services &services,
             std::span<const std::uint8_t> bytes, const std::string &fileName, bool withPixels);

// How many of the pixelBytes bytes of an image section starting at dataOffset (not negative)
// lie past the end of a file of length bytes.
std::int64_t LifMissingPixelBytes(std::int64_t length, std::int64_t dataOffset,
                                  std::int64_t pixelBytes);

// The LiF file of a texture named by a material: folder + name + ".LiF", any case of the
// name and extension. Nothing when the name is not one plain file name or no file matches.
std::optional<fs::path> FindLifFile(const fs::path &folder, const std::string &textureName);

} // namespace hf
