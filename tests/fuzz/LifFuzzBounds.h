#pragma once

// Reading, drawing, repairing and thumbnailing a LiF take time in proportion to the pixels its
// header claims, and a file may claim far more than it holds (the reader reads the missing
// ones as zeros, within its bound). So each input stays well inside the fuzzer's timeout, the
// LiF targets pass over headers that claim more than a million pixels; the tests cover the
// large images.

#include <cstddef>
#include <cstdint>
#include <span>

namespace hf::fuzz {

inline bool ClaimsTooManyPixels(std::span<const std::uint8_t> bytes)
{
    const auto i32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v |= std::uint32_t(at + i < bytes.size() ? bytes[at + i] : 0) << (8 * i);
        return static_cast<std::int32_t>(v);
    };
    const std::int64_t pixels = std::int64_t{i32(16)} * i32(20);
    return pixels > (std::int64_t{1} << 20);
}

} // namespace hf::fuzz
