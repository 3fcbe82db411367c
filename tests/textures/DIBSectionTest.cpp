/*
 * Checks the 24-bit bitmap class: row length, memory layout, sizes that give no bitmap, blits to
 * and from pictures, and the saved file. FillDib and DibPixels handle colours as 0xRRGGBB from the
 * top row down, while the memory and the file hold rows from the bottom up in blue, green, red
 * order, so expected bytes look reversed against the pixels given. The failure cases also check
 * that a save which does not succeed leaves nothing behind in the folder.
 */
#include "textures/DIBSection.h"

#include "base/Error.h"
#include "base/QuietServices.h"
#include "textures/DIBSectionSave.h"
#include "textures/DibBuilder.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using test::DibPixel;
using test::DibPixels;
using test::FillDib;

// The row length is 3 x width rounded up to a multiple of 4: width 2 gives 6 and then 8, width 4
// gives 12 with no padding, and width 5 gives 15 and then 16.
TEST(DIBSection, ScanLineIsThreeBytesAPixelPaddedToFour)
{
    cDIBSection dib;
    for (auto [width, length] : {std::pair{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}}) {
        ASSERT_TRUE(dib.Create(width, 2));
        EXPECT_EQ(dib.BytesPerScanLine(), length) << width;
        EXPECT_EQ(dib.hDib()->rowLength(), length);
        EXPECT_EQ(dib.Width(), width);
        EXPECT_EQ(dib.Height(), 2);
    }
}

TEST(DIBSection, EmptySizesMakeNothingButKeepTheAskedSize)
{
    cDIBSection dib;
    // 0x7FFFFFFF has to stay last: the final check needs dib to have kept that width, since three
    // bytes for each of its pixels no longer fit in 32 bits.
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-2, 3}, {3, -1}, {0x7FFFFFFF, 2}}) {
        // A working bitmap is made first in each round, so the null checks show that a refused
        // Create also drops the one before it.
        ASSERT_TRUE(dib.Create(2, 2));
        EXPECT_FALSE(dib.Create(w, h)) << w << " x " << h;
        EXPECT_TRUE(dib.hDC().empty());
        EXPECT_EQ(dib.hDib(), nullptr);
        EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
        EXPECT_EQ(dib.Width(), w);
        EXPECT_EQ(dib.Height(), h);
    }
    cDIBSection cleared;
    ASSERT_TRUE(cleared.Create(7, 3));
    cleared.ClearUp();
    EXPECT_EQ(cleared.hDib(), nullptr);
    EXPECT_EQ(cleared.Width(), 7);
    // The asked width past what 32 bits of a row can hold.
    EXPECT_THROW(dib.BytesPerScanLine(), Error);
}

TEST(DIBSection, CreateTwiceStartsAfreshInBlack)
{
    cDIBSection dib;
    FillDib(dib, 2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC});
    ASSERT_TRUE(dib.Create(3, 1));
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST(DIBSection, PixelMemoryIsBottomRowFirstBlueGreenRed)
{
    cDIBSection dib;
    FillDib(dib, 2, 2, {0x010203, 0x040506, 0x0A0B0C, 0x0D0E0F});
    // Two pixels take six bytes and two of padding. The first byte is 0x0C, the blue of 0x0A0B0C,
    // which is the left pixel of the lower row.
    const std::uint8_t *bits = dib.DIBSectionBitsPtr();
    // Row 0 of memory is the bottom row of the picture; rows of 8 bytes.
    EXPECT_EQ((std::vector<std::uint8_t>(bits, bits + 16)),
              (std::vector<std::uint8_t>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0, 0, 0x03, 0x02, 0x01,
                                         0x06, 0x05, 0x04, 0, 0}));
}

TEST(DIBSection, PictureCopiesInWithoutChangingIt)
{
    Image32 picture(3, 2);
    picture.at(0, 0) = 0x80102030u; // alpha plays no part
    picture.at(2, 1) = 0xFFA0B0C0u;
    const Image32 before = picture;
    cDIBSection dib;
    dib.CreateFromPicture(picture);
    EXPECT_EQ(picture.pixels, before.pixels);
    EXPECT_EQ(DibPixels(dib), (std::vector<std::uint32_t>{0x102030, 0, 0, 0, 0, 0xA0B0C0}));

    cDIBSection empty;
    empty.CreateFromPicture(Image32{});
    EXPECT_EQ(empty.hDib(), nullptr);
}

TEST(DIBSection, BlitsTakeNegativeSizesAsTheirOwn)
{
    cDIBSection source;
    FillDib(source, 3, 2, {1, 2, 3, 4, 5, 6});
    for (int size : {-1, -5}) {
        cDIBSection copy;
        ASSERT_TRUE(copy.Create(3, 2));
        copy.LoadPictureBlt(source.hDC(), 0, 0, size, size);
        EXPECT_EQ(DibPixels(copy), DibPixels(source)) << size;

        Image32 picture(4, 3, 0xFF777777u);
        // Painted at (1, 1), the 3 x 2 source covers columns 1 to 3 and rows 1 to 2, so its last
        // pixel, 6, lands at (3, 2) and (0, 0) keeps the background. Painted pixels come out with
        // full alpha.
        source.PaintPicture(DeviceContext(&picture), 1, 1, size, size);
        EXPECT_EQ(picture.at(1, 1), 0xFF000001u);
        EXPECT_EQ(picture.at(3, 2), 0xFF000006u);
        EXPECT_EQ(picture.at(0, 0), 0xFF777777u);
    }
    // From an offset of the source, clipped at its edge.
    cDIBSection part;
    ASSERT_TRUE(part.Create(3, 2));
    // From (1, 1) only pixels 5 and 6 of the lower source row are left to copy; the rest of the
    // target stays black.
    part.LoadPictureBlt(source.hDC(), 1, 1);
    EXPECT_EQ(DibPixels(part), (std::vector<std::uint32_t>{5, 6, 0, 0, 0, 0}));
    // Blits on an empty object change nothing.
    cDIBSection empty;
    empty.LoadPictureBlt(source.hDC());
    empty.PaintPicture(part.hDC());
    EXPECT_EQ(DibPixels(part), (std::vector<std::uint32_t>{5, 6, 0, 0, 0, 0}));
}

TEST(DIBSection, SavePictureWritesTheTwentyFourBitLayout)
{
    test::ScratchFolder folder;
    cDIBSection dib;
    FillDib(dib, 3, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203});
    ASSERT_TRUE(dib.SavePicture(folder / "picture.bmp"));
    test::LayoutBytes expected;
    // Rows of nine bytes are padded to twelve, so the pixels take 24 bytes and the file 54 + 24 =
    // 78, with no colour table.
    expected.headers(3, 2, 24, 0, 24);
    expected.u8(0xCC).u8(0xBB).u8(0xAA).u8(0xFF).u8(0xEE).u8(0xDD).u8(0x03).u8(0x02).u8(0x01);
    expected.zeros(3);
    expected.u8(0x33).u8(0x22).u8(0x11).u8(0x66).u8(0x55).u8(0x44).u8(0x99).u8(0x88).u8(0x77);
    expected.zeros(3);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(folder / "picture.bmp");
    EXPECT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes, expected.bytes);
}

TEST(DIBSection, SavePictureFailuresLoseNothing)
{
    test::ScratchFolder folder;
    cDIBSection dib;
    EXPECT_FALSE(dib.SavePicture(folder / "empty.bmp"));
    EXPECT_FALSE(fs::exists(folder / "empty.bmp"));
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// A bitmap file that cannot be created raises error 17 from the bitmap class, with the system's
// text for the reason, and writes nothing; the 24-bit and the paletted saves alike.
TEST(DIBSection, AFileThatCannotBeCreatedRaisesError17)
{
    test::ScratchFolder folder;
    fs::create_directories(folder / "a folder.bmp");
    WriteFileAtomically(folder / "plain", std::string("x"));
    cDIBSection dib;
    FillDib(dib, 2, 2, {1, 2, 3, 4});
    struct Case {
        const char *what;
        fs::path target;
        std::errc reason;
    };
    const Case cases[] = {
        {"a folder that does not exist", folder / "no such folder" / "x.bmp",
         std::errc::no_such_file_or_directory},
        {"a folder in the file's place", folder / "a folder.bmp", std::errc::is_a_directory},
        {"a file in the folder's place", folder / "plain" / "x.bmp", std::errc::not_a_directory}};
    // The error's source is expected to begin with the running program's name without its
    // extension; reading it from Linux's /proc keeps the test independent of what its binary is
    // called.
    const std::string program = fs::read_symlink("/proc/self/exe").stem().string();
    for (const Case &c : cases) {
        for (const int depth : {kDepth24Bit, kDepth8Bit}) {
            SCOPED_TRACE(std::string(c.what) + ", depth " + std::to_string(depth));
            std::optional<cPalette> palette;
            QuietPrompts none;
            try {
                if (depth == kDepth24Bit)
                    dib.SavePicture(c.target);
                else
                    cDIBSectionSave(none).Save(c.target, dib, palette, depth);
                ADD_FAILURE() << "no error";
            } catch (const DibFileError &e) {
                EXPECT_EQ(e.number(), 17);
                EXPECT_EQ(e.source(), program + ".cDIBSection256");
                EXPECT_EQ(std::string(e.what()), std::make_error_code(c.reason).message());
            }
        }
    }
    // Only the folder and the plain file made above may remain, so none of the six failed saves
    // left a file, not even a temporary one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_empty(folder / "a folder.bmp"));
}

} // namespace
} // namespace hf
