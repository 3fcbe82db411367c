#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hf {

struct LifColour;

// The 256 pixels a paletted picture's indices stand for.
using PaletteTable = std::array<std::uint32_t, 256>;

// The ways of mapping indices through the table. Every way gives the same pixels; the wide
// ones exist only on processors that have their instructions.
enum class PaletteLookupPath : std::uint8_t {
    Portable, // plain C++, any machine
    Vbmi,     // 64 pixels at a time through AVX-512 byte permutes (x86-64 with AVX-512 VBMI)
    Sse2,     // four look-ups to one 16-byte store (any x86-64)
};

// Whether this machine can run the given path.
bool PaletteLookupAvailable(PaletteLookupPath path);

// out[p] = table[in[p].red] for p in [0, n): the red byte of a paletted pixel is its palette
// index. Picks the fastest path this machine has.
void MapPaletteIndices(const LifColour *in, std::size_t n, const PaletteTable &table,
                       std::uint32_t *out);

// The same through one given path, which must be available (the tests compare the paths).
void MapPaletteIndices(PaletteLookupPath path, const LifColour *in, std::size_t n,
                       const PaletteTable &table, std::uint32_t *out);

} // namespace hf
