#pragma once

#include "base/Paths.h"
#include "platform/gdi/DibSection.h"
#include "textures/Palette.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace hf {

class Prompts;
class cDIBSection;

// Colour depths of a saved bitmap, coded as the callers pass them.
enum eOutputColourDepth : std::int32_t {
    kDepth1Bit = 0,
    kDepth4Bit = 1,
    kDepth8Bit = 2,
    kDepth24Bit = 3,
};

// How the colours are reduced before a paletted save.
enum eColourReductionMethod : std::int32_t {
    // None: drawing into the paletted bitmap maps every colour (NearestColourIndex).
    kReduceNone = 0,
    // Error diffusion against the caller's palette.
    kReduceToPalette = 1,
    // Chosen by depth: 1 bit black and white with diffusion; 4 bits the 16 VGA colours with
    // diffusion; 8 bits an optimal palette of 236 colours (6 levels) without diffusion.
    kReduceAutomatic = 2,
};

// Saves a cDIBSection as a bitmap file of 1, 4, 8 or 24 bits per pixel (layout in
// BitmapWriter.h), reducing its colours first when asked. Keeps nothing between calls.
class cDIBSectionSave {
public:
    // The prompts answer the optimal palette's questions (an empty picture, a tree that
    // cannot be reduced).
    explicit cDIBSectionSave(Prompts &prompts)
        : prompts_(prompts)
    {}

    // Writes sFileName; true when it was written. The colour table: black and white at 1 bit,
    // the 16 VGA colours at 4 bits, at 8 bits the first 256 entries of cPal (black after its
    // last) or, without one, the half-tone preset. At the paletted depths, with the methods
    // 0 to 2, cDIB ends holding colours of the reduction or of the table; cPal receives the
    // palette the save made (the automatic method's, or the half-tone preset of an 8-bit save
    // given none). False, writing nothing, for a depth code outside 0 to 3 (after any
    // reduction asked for), a picture the paletted bitmap cannot be made for, or a failed
    // write. Method 1 without a palette fails with hf::Error, a file that cannot be created
    // with error 17 (DibFileError); the target file is written through a temporary, so an
    // earlier file stays as it was on failure.
    bool Save(const fs::path &sFileName, cDIBSection &cDIB, std::optional<cPalette> &cPal,
              std::int32_t eOutputColourDepth = kDepth8Bit,
              std::int32_t eColourReductionMethod = kReduceNone);
    // The same without a palette in or out.
    bool Save(const fs::path &sFileName, cDIBSection &cDIB,
              std::int32_t eOutputColourDepth = kDepth8Bit,
              std::int32_t eColourReductionMethod = kReduceNone)
    {
        std::optional<cPalette> none;
        return Save(sFileName, cDIB, none, eOutputColourDepth, eColourReductionMethod);
    }

    // What Save does short of writing the file: the reduction asked for, the paletted
    // bitmap made, and its pixels copied back, so that cDIB ends holding exactly the colours
    // a saved file would hold. False, as Save, when no paletted bitmap can be made; at 24
    // bits only whether cDIB holds a picture.
    bool Reduce(cDIBSection &cDIB, std::optional<cPalette> &cPal,
                std::int32_t eOutputColourDepth = kDepth8Bit,
                std::int32_t eColourReductionMethod = kReduceNone);

private:
    // The reduction and the paletted bitmap of Save; cDIB takes the paletted colours back
    // when the method leaves the mapping to the drawing, or when asked.
    std::unique_ptr<DibSection> MakePaletted(cDIBSection &cDIB, std::optional<cPalette> &cPal,
                                             std::int32_t eOutputColourDepth,
                                             std::int32_t eColourReductionMethod,
                                             bool alwaysCopyBack);
    static std::unique_ptr<DibSection> CreateDIB1(std::int32_t width, std::int32_t height);
    static std::unique_ptr<DibSection> CreateDIB4(std::int32_t width, std::int32_t height);
    static std::unique_ptr<DibSection> CreateDIB8(std::int32_t width, std::int32_t height,
                                                  std::optional<cPalette> &cPal);

    Prompts &prompts_;
};

} // namespace hf
