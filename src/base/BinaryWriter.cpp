#include "base/BinaryWriter.h"

#include "base/Error.h"

#include <bit>

namespace hf {

void BinaryWriter::u16(std::uint16_t v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BinaryWriter::u32(std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void BinaryWriter::f32(float v)
{
    u32(std::bit_cast<std::uint32_t>(v));
}

void BinaryWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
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
    for (std::size_t i = 0; i < width; ++i)
        bytes_.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void BinaryWriter::zeroTerminated(const std::string &text)
{
    for (char c : text)
        bytes_.push_back(static_cast<std::uint8_t>(c));
    bytes_.push_back(0);
}

void BinaryWriter::patchU32(std::size_t offset, std::uint32_t v)
{
    if (offset > bytes_.size() || bytes_.size() - offset < 4)
        throw Error("Internal error: patch beyond the written data");
    for (int i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BinaryWriter::patchU32be(std::size_t offset, std::uint32_t v)
{
    if (offset > bytes_.size() || bytes_.size() - offset < 4)
        throw Error("Internal error: patch beyond the written data");
    for (int i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace hf
