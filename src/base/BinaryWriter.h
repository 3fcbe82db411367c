#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace hf {

// Little-endian writer into a growing byte buffer, with big-endian variants for HOD chunks and
// patching of values already written.
class BinaryWriter {
public:
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }
    // Room for a total of count bytes, so a writer that knows its size grows the buffer once.
    void reserve(std::size_t count) { bytes_.reserve(count); }

    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16(std::uint16_t v) { store16(append(2), v); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) { store32(append(4), v); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v);
    void u16be(std::uint16_t v);
    void u32be(std::uint32_t v);
    void i32be(std::int32_t v) { u32be(static_cast<std::uint32_t>(v)); }

    void raw(std::span<const std::uint8_t> data)
    {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // The text's bytes, cut or padded with zero bytes to width.
    void fixedString(const std::string &text, std::size_t width);
    // The text's bytes followed by one zero byte.
    void zeroTerminated(const std::string &text);

    // Grows the buffer by count zero bytes and gives where they start, for a record whose
    // fields are then stored in place (valid until the next write).
    std::uint8_t *append(std::size_t count)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + count);
        return bytes_.data() + at;
    }
    // Little-endian fields stored at a place append gave.
    static void store16(std::uint8_t *at, std::uint16_t v)
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &v, 2);
        } else {
            at[0] = static_cast<std::uint8_t>(v);
            at[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    static void store32(std::uint8_t *at, std::uint32_t v)
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &v, 4);
        } else {
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }

    void patchU32(std::size_t offset, std::uint32_t v);
    void patchI32(std::size_t offset, std::int32_t v)
    {
        patchU32(offset, static_cast<std::uint32_t>(v));
    }
    void patchU32be(std::size_t offset, std::uint32_t v);

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace hf
