/*
 * Turns a 24-bit picture into a 1, 4 or 8-bit bitmap, to be written to a file or only to have its
 * colours copied back. Save and Reduce share one path: an optional reduction rewrites the
 * picture's own pixels, then a blit into a bitmap with a colour table maps them to its entries.
 * The palette travels by reference through both stages, because the one the reduction chose must
 * also fill the 8-bit table. At 24 bits neither stage runs.
 */
#include "textures/DIBSectionSave.h"

#include "base/Error.h"
#include "textures/BitmapWriter.h"
#include "textures/ColourReduce.h"
#include "textures/DIBSection.h"

#include <vector>

namespace hf {

namespace {

// The table passed in has one entry per possible pixel value: 2, 16 or 256 for 1, 4 or 8 bits.
std::unique_ptr<DibSection> makePaletted(std::int32_t width, std::int32_t height, int bits,
                                         std::span<const RgbQuad> table)
{
    BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = static_cast<std::int16_t>(bits);
    return DibSection::Create(header, table);
}

// The result has exactly size entries: surplus palette colours are dropped and missing ones stay
// zero, so 236 colours in a table of 256 leave 236 to 255 black.
std::vector<RgbQuad> tableOf(const cPalette &palette, std::size_t size)
{
    std::vector<RgbQuad> table(size);
    const std::span<const PaletteEntry> entries = palette.Entries();
    for (std::size_t i = 0; i < size && i < entries.size(); ++i)
        table[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    return table;
}

} // namespace

std::unique_ptr<DibSection> cDIBSectionSave::CreateDIB1(std::int32_t width, std::int32_t height)
{
    const RgbQuad table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return makePaletted(width, height, 1, table);
}

// Uses the same preset as the automatic 4-bit reduction, so its pixels match table entries
// exactly. A caller's palette has no influence on this table.
std::unique_ptr<DibSection> cDIBSectionSave::CreateDIB4(std::int32_t width, std::int32_t height)
{
    cPalette vga;
    vga.Create16Colour();
    return makePaletted(width, height, 4, tableOf(vga, 16));
}

std::unique_ptr<DibSection> cDIBSectionSave::CreateDIB8(std::int32_t width, std::int32_t height,
                                                        std::optional<cPalette> &cPal)
{
    if (!cPal) {
        cPal.emplace();
        cPal->CreateHalfTone();
    }
    return makePaletted(width, height, 8, tableOf(*cPal, 256));
}

bool cDIBSectionSave::Save(const fs::path &sFileName, cDIBSection &cDIB,
                           std::optional<cPalette> &cPal, std::int32_t eOutputColourDepth,
                           std::int32_t eColourReductionMethod)
{
    if (eOutputColourDepth == kDepth24Bit)
        return cDIB.SavePicture(sFileName);
    const std::unique_ptr<DibSection> paletted =
        MakePaletted(cDIB, cPal, eOutputColourDepth, eColourReductionMethod, false);
    // Leaving before WriteDibFile keeps an existing target untouched.
    if (!paletted)
        return false;
    return WriteDibFile(sFileName, EncodeBitmapFile(*paletted));
}

bool cDIBSectionSave::Reduce(cDIBSection &cDIB, std::optional<cPalette> &cPal,
                             std::int32_t eOutputColourDepth, std::int32_t eColourReductionMethod)
{
    if (eOutputColourDepth == kDepth24Bit)
        return cDIB.hDib() != nullptr;
    // The bitmap itself is discarded at once; what remains is the changed cDIB and cPal.
    return MakePaletted(cDIB, cPal, eOutputColourDepth, eColourReductionMethod, true) != nullptr;
}

std::unique_ptr<DibSection> cDIBSectionSave::MakePaletted(cDIBSection &cDIB,
                                                          std::optional<cPalette> &cPal,
                                                          std::int32_t eOutputColourDepth,
                                                          std::int32_t eColourReductionMethod,
                                                          bool alwaysCopyBack)
{
    bool copyBack = false;
    cDIBSection target;
    cColourReduceDIB reduce;
    // Called only by the branches that reduce, and before the reduction, which takes the size it
    // walks from the target.
    const auto makeTarget = [&] { target.Create(cDIB.Width(), cDIB.Height()); };
    switch (eColourReductionMethod) {
    case kReduceNone:
        copyBack = true;
        break;
    case kReduceToPalette:
        if (!cPal)
            throw Error("Reducing the colours to a palette needs a palette");
        makeTarget();
        reduce.ApplyPalette(cDIB, target, *cPal, true);
        break;
    case kReduceAutomatic:
        if (eOutputColourDepth == kDepth1Bit) {
            makeTarget();
            reduce.BlackAndWhite(cDIB, target);
        } else if (eOutputColourDepth == kDepth4Bit) {
            // Replaces whatever palette the caller passed in.
            cPal.emplace();
            cPal->Create16Colour();
            makeTarget();
            reduce.ApplyPalette(cDIB, target, *cPal, true);
        } else if (eOutputColourDepth == kDepth8Bit) {
            cPal.emplace();
            // Must come before ApplyPalette, which overwrites the pixels the palette is computed
            // from.
            cPal->CreateOptimal(cDIB, prompts_, 236, 6);
            makeTarget();
            reduce.ApplyPalette(cDIB, target, *cPal, false);
        }
        break;
    // An unknown method reduces nothing and leaves copyBack false, so after Save, unlike with
    // kReduceNone, cDIB keeps its full colours.
    default:
        break;
    }

    std::unique_ptr<DibSection> paletted;
    if (eOutputColourDepth == kDepth1Bit)
        paletted = CreateDIB1(cDIB.Width(), cDIB.Height());
    else if (eOutputColourDepth == kDepth4Bit)
        paletted = CreateDIB4(cDIB.Width(), cDIB.Height());
    else if (eOutputColourDepth == kDepth8Bit)
        paletted = CreateDIB8(cDIB.Width(), cDIB.Height(), cPal);
    if (!paletted)
        return nullptr;

    const DeviceContext dc(paletted.get());
    // Draws from cDIB, not target, since the reductions have already copied their result back into
    // it.
    cDIB.PaintPicture(dc);
    // The reverse blit brings the table's colours back as 24-bit pixels; at 1 bit each becomes
    // black or white.
    if (copyBack || alwaysCopyBack)
        cDIB.LoadPictureBlt(dc);
    return paletted;
}

} // namespace hf
