/*
 * Appends wide values and texts at the end of a growing buffer, and overwrites four bytes in place
 * for patches. A caller can write a placeholder, remember the size() before it and patch the value
 * in once it is known; a patch does not grow the buffer.
 */
#include "base/BinaryWriter.h"

#include "base/Error.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hf {

void BinaryWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // Low half first, the order in which BinaryReader::f64 reads them.
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void BinaryWriter::u16be(std::uint16_t v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void BinaryWriter::u32be(std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void BinaryWriter::fixedString(const std::string &text, std::size_t width)
{
    std::uint8_t *at = append(width); // zero bytes: the padding
    // A text that fills the width gets no zero byte after it: "abcdef" at width 4 is stored as
    // "abcd".
    if (const std::size_t n = std::min(width, text.size()); n != 0)
        std::memcpy(at, text.data(), n);
}

void BinaryWriter::zeroTerminated(const std::string &text)
{
    std::uint8_t *at = append(text.size() + 1);
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
}

void BinaryWriter::patchU32(std::size_t offset, std::uint32_t v)
{
    // The first test keeps the subtraction in the second from wrapping.
    if (offset > bytes_.size() || bytes_.size() - offset < 4)
        throw Error("Internal error: patch beyond the written data");
    store32(bytes_.data() + offset, v);
}

void BinaryWriter::patchU32be(std::size_t offset, std::uint32_t v)
{
    if (offset > bytes_.size() || bytes_.size() - offset < 4)
        throw Error("Internal error: patch beyond the written data");
    for (int i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace hf
