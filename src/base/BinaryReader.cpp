/*
 * Decodes numbers, byte blocks and texts from a span while one position moves through it. Every
 * typed read ends in take, which checks the length before it advances, so a failed take leaves the
 * position where it was. Apart from take, seek sets the position, and both keep it at or below the
 * size, which lets remaining() subtract without wrapping. Values are put together by shifts, so
 * the result does not depend on the byte order of the host.
 */
#include "base/BinaryReader.h"

#include "base/Error.h"

#include <bit>

namespace hf {

namespace {
[[noreturn]] void failPastEnd(const char *what, std::size_t pos, std::size_t count,
                              std::size_t size)
{
    throw Error("Unexpected end of file reading " + std::string(what) + " at offset "
                + std::to_string(pos) + " (" + std::to_string(count) + " bytes wanted, "
                + std::to_string(size > pos ? size - pos : 0) + " left)");
}
} // namespace

void BinaryReader::seek(std::size_t offset)
{
    // An offset equal to the size is accepted: it is the end position, where atEnd() is true.
    if (offset > bytes_.size())
        throw Error("Offset " + std::to_string(offset) + " lies beyond the end of the file ("
                    + std::to_string(bytes_.size()) + " bytes)");
    pos_ = offset;
}

void BinaryReader::skip(std::size_t count)
{
    take(count, "data");
}

void BinaryReader::require(std::size_t count, std::size_t recordSize, const char *what) const
{
    // Dividing keeps this test free of an overflowing product. With 100 bytes left and records of
    // 12, 100 / 12 gives 8, so a count of 9 fails. The zero test comes first because it guards the
    // division.
    if (recordSize != 0 && count > remaining() / recordSize)
        failPastEnd(what, pos_, count * recordSize, bytes_.size());
}

const std::uint8_t *BinaryReader::take(std::size_t count, const char *what)
{
    if (count > remaining())
        failPastEnd(what, pos_, count, bytes_.size());
    const std::uint8_t *at = bytes_.data() + pos_;
    pos_ += count;
    return at;
}

std::uint8_t BinaryReader::u8()
{
    return *take(1, "a byte");
}

std::uint16_t BinaryReader::u16()
{
    const std::uint8_t *p = take(2, "a 16-bit value");
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t BinaryReader::u32()
{
    const std::uint8_t *p = take(4, "a 32-bit value");
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t BinaryReader::u16be()
{
    const std::uint8_t *p = take(2, "a 16-bit value");
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t BinaryReader::u32be()
{
    const std::uint8_t *p = take(4, "a 32-bit value");
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
           | (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

float BinaryReader::f32()
{
    return std::bit_cast<float>(u32());
}

double BinaryReader::f64()
{
    // Separate statements fix the order, low word first; within one expression the two reads could
    // run in either order.
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return std::bit_cast<double>(low | (high << 32));
}

std::vector<std::uint8_t> BinaryReader::bytes(std::size_t count)
{
    // The length is checked before the vector is allocated, so an absurd count from a damaged file
    // ends in Error, not in a huge allocation.
    const std::uint8_t *p = take(count, "a block of bytes");
    return {p, p + count};
}

std::string BinaryReader::fixedString(std::size_t width)
{
    // The whole width is consumed even when the text ends early, so the next field starts in the
    // right place.
    const std::uint8_t *p = take(width, "a text field");
    std::size_t length = 0;
    while (length < width && p[length] != 0)
        ++length;
    return {reinterpret_cast<const char *>(p), length};
}

std::string BinaryReader::zeroTerminated(std::size_t maxLength)
{
    std::string text;
    for (;;) {
        const std::uint8_t c = *take(1, "a zero-terminated text");
        // The terminator is tested before the limit: with maxLength 3, "abc" and its zero byte
        // pass, and a fourth character throws.
        if (c == 0)
            return text;
        if (text.size() >= maxLength)
            throw Error("A text in the file is longer than " + std::to_string(maxLength)
                        + " characters");
        text.push_back(static_cast<char>(c));
    }
}

} // namespace hf
