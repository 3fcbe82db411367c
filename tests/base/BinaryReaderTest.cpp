/*
 * Pins the byte layout that the writer and the reader share: one buffer is written, compared with
 * bytes laid out by hand, then read back in the same order. The second test drives reads, seeks
 * and patches past the end, and expects Error and an unmoved position.
 */
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace hf {
namespace {

TEST(BinaryReader, ReadsBackWhatTheWriterLaysOut)
{
    BinaryWriter w;
    w.u8(0xAB);
    w.i16(-2);
    w.u32(0x11223344);
    w.f32(1.5f);
    w.f64(-0.25);
    w.u16be(0x0102);
    w.i32be(-2);
    w.fixedString("abcdef", 4);
    w.fixedString("ab", 4);
    w.zeroTerminated("xyz");
    // Offset 3 is the u8's one byte plus the i16's two, so the patch replaces the u32 written as
    // 0x11223344.
    w.patchI32(1 + 2, 0x55667788);

    // Little-endian unless named big-endian; laid out by hand.
    const std::vector<std::uint8_t> expected = {
        0xAB, 0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x00, 0x00, 0xC0, 0x3F, 0,    0,
        0,    0,    0,    0,    0xD0, 0xBF, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 'a',
        'b',  'c',  'd',  'a',  'b',  0,    0,    'x',  'y',  'z',  0};
    ASSERT_EQ(w.bytes(), expected);

    BinaryReader r(expected);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x55667788u);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.25);
    EXPECT_EQ(r.u16be(), 0x0102);
    EXPECT_EQ(r.i32be(), -2);
    EXPECT_EQ(r.fixedString(4), "abcd");
    EXPECT_EQ(r.fixedString(4), "ab");
    EXPECT_EQ(r.zeroTerminated(), "xyz");
    EXPECT_TRUE(r.atEnd());
}

TEST(BinaryReader, EveryReadPastTheEndFailsWithoutMoving)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    BinaryReader r(bytes);
    r.u8();
    EXPECT_THROW(r.u32(), Error);
    EXPECT_THROW(r.f64(), Error);
    EXPECT_THROW(r.bytes(3), Error);
    EXPECT_THROW(r.skip(std::numeric_limits<std::size_t>::max()), Error);
    EXPECT_EQ(r.pos(), 1u);
    // The position is still 1, so the next bytes are 2 and 3, which little-endian makes 0x0302.
    EXPECT_EQ(r.u16(), 0x0302);

    // Record counts from a file cannot overflow the check.
    EXPECT_THROW(r.require(std::numeric_limits<std::size_t>::max(), 4), Error);
    // From position 0 one record of three bytes fits exactly, while two records of two bytes need
    // four.
    r.seek(0);
    EXPECT_NO_THROW(r.require(1, 3));
    EXPECT_THROW(r.require(2, 2), Error);

    EXPECT_NO_THROW(r.seek(3));
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.seek(4), Error);

    const std::vector<std::uint8_t> unterminated = {'a', 'b'};
    BinaryReader u(unterminated);
    EXPECT_THROW(u.zeroTerminated(), Error);
    const std::vector<std::uint8_t> longText = {'a', 'b', 'c', 0};
    BinaryReader l(longText);
    // The zero is there, but three characters come before it and the limit is 2.
    EXPECT_THROW(l.zeroTerminated(2), Error);

    BinaryWriter w;
    w.u16(1);
    EXPECT_THROW(w.patchU32(0, 1), Error);
    // This offset plus four bytes wraps round to 2, which a plain sum would take as inside the
    // two-byte buffer.
    EXPECT_THROW(w.patchU32be(std::numeric_limits<std::size_t>::max() - 1, 1), Error);
}

} // namespace
} // namespace hf
