#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hf {

// Bounds-checked little-endian reader over bytes held in memory. Every read past the end
// throws hf::Error naming what was being read; nothing is read from a struct image.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {}

    std::size_t size() const { return bytes_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    // Moves to a 0-based offset; an offset beyond the end fails.
    void seek(std::size_t offset);
    void skip(std::size_t count);
    // Fails unless count records of recordSize bytes lie between the position and the end.
    void require(std::size_t count, std::size_t recordSize = 1, const char *what = "data") const;

    std::uint8_t u8();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    double f64();
    std::uint16_t u16be();
    std::uint32_t u32be();
    std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }

    std::vector<std::uint8_t> bytes(std::size_t count);
    // A fixed-width field, cut before its first zero byte.
    std::string fixedString(std::size_t width);
    // A zero-terminated string of at most maxLength characters before its terminator.
    std::string zeroTerminated(std::size_t maxLength = 65536);

    // The bytes from the current position on, without moving.
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

private:
    const std::uint8_t *take(std::size_t count, const char *what);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace hf
