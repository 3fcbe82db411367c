// Drawing a paletted layer is bound by its one table look-up per pixel: the plain loop runs at
// about a cycle a pixel, several times slower than copying the picture's bytes, and gathers
// from the table are slower still. With AVX-512 VBMI the table is cut into four byte planes
// of 256 bytes each, held in registers, and 64 pixels are looked up with byte permutes, which
// keeps the drawing near memory speed. Without it the look-ups stay scalar (two loads a pixel,
// its index and its entry, which bound the loop), and the stores are made few: the picture's
// lines are not yet in the cache, so four pixels go out in one 16-byte store, half the stores
// of 8-byte pairs. The wider stores also spare the loop most of the false dependencies a
// processor sees between a load and an earlier store 4 KiB apart, which pairs meet when the
// picture lies just past the pixels modulo a page (as two buffers allocated in turn do).
#include "textures/PaletteLookup.h"

#include "textures/LifFile.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace hf {

namespace {

void mapPortable(const LifColour *in, std::size_t n, const PaletteTable &table, std::uint32_t *out)
{
    std::size_t p = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Two pixels to a store: the loop is bound by its stores.
        for (; p + 2 <= n; p += 2) {
            const std::uint64_t two =
                table[in[p].red] | (std::uint64_t{table[in[p + 1].red]} << 32);
            std::memcpy(out + p, &two, sizeof two);
        }
    }
    for (; p < n; ++p)
        out[p] = table[in[p].red];
}

#if defined(__x86_64__)

// Maps the whole blocks of 8 pixels and returns how many pixels it mapped. x86-64 always has
// SSE2.
std::size_t mapSse2(const LifColour *in, std::size_t n, const PaletteTable &table,
                    std::uint32_t *out)
{
    const auto two = [&](std::size_t p) {
        return static_cast<long long>(table[in[p].red] | std::uint64_t{table[in[p + 1].red]} << 32);
    };
    std::size_t p = 0;
    for (; p + 8 <= n; p += 8) {
        const __m128i low = _mm_set_epi64x(two(p + 2), two(p));
        const __m128i high = _mm_set_epi64x(two(p + 6), two(p + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + p), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + p + 4), high);
    }
    return p;
}

bool hasVbmi()
{
    // The compiler's check also asks the system whether it saves the AVX-512 registers.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// Where the 64 indices of a block of 64 pixels go in one register. The interleave at the end
// (bytes to words to pixels) works inside each 128-bit lane, so the output register s, lane L,
// pixel m takes byte 16 L + 4 s + m: that byte must hold the index of pixel 16 s + 4 L + m.
// Only the low 7 bits count, the offset of that pixel's red byte in its pair of registers.
struct GatherOrder {
    alignas(64) std::uint8_t byte[64];
};

constexpr GatherOrder makeGatherOrder()
{
    GatherOrder g{};
    for (int q = 0; q < 64; ++q) {
        const int lane = q >> 4, s = (q >> 2) & 3, m = q & 3;
        g.byte[q] = static_cast<std::uint8_t>((4 * (16 * s + 4 * lane + m)) & 127);
    }
    return g;
}

constexpr GatherOrder kGatherOrder = makeGatherOrder();

// Bytes whose pixel lies in the second half of the block (output registers 2 and 3).
constexpr __mmask64 kSecondHalf = 0xFF00FF00FF00FF00ull;

#define HF_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define HF_VBMI_INLINE __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

// One byte of every table entry, 256 bytes in four registers.
struct Plane {
    __m512i quarter[4];
};

// Each step is spelled out for the compiler: left to loops, it keeps the planes on the stack
// and reloads them for every block, which costs a third of the speed.
HF_VBMI_INLINE Plane loadPlane(const std::uint8_t *bytes)
{
    return {{_mm512_load_si512(bytes), _mm512_load_si512(bytes + 64),
             _mm512_load_si512(bytes + 128), _mm512_load_si512(bytes + 192)}};
}

// A permute reads 7 bits of each index: 0..127 come from the first half of the plane,
// 128..255 (the high bits) from the second.
HF_VBMI_INLINE __m512i lookUp(const Plane &plane, __m512i index, __mmask64 high)
{
    return _mm512_mask_blend_epi8(
        high, _mm512_permutex2var_epi8(plane.quarter[0], index, plane.quarter[1]),
        _mm512_permutex2var_epi8(plane.quarter[2], index, plane.quarter[3]));
}

// Maps the whole blocks of 64 pixels and returns how many pixels it mapped; the caller maps
// the rest with the portable loop.
HF_VBMI std::size_t mapVbmi(const LifColour *in, std::size_t n, const PaletteTable &table,
                            std::uint32_t *out)
{
    alignas(64) std::uint8_t bytes[4][256];
    for (std::size_t i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[k][i] = static_cast<std::uint8_t>(table[i] >> (8 * k));
    const Plane plane0 = loadPlane(bytes[0]);
    const Plane plane1 = loadPlane(bytes[1]);
    const Plane plane2 = loadPlane(bytes[2]);
    const Plane plane3 = loadPlane(bytes[3]);
    const __m512i order = _mm512_load_si512(kGatherOrder.byte);

    std::size_t p = 0;
    for (; p + 64 <= n; p += 64) {
        const __m512i a = _mm512_loadu_si512(in + p);
        const __m512i b = _mm512_loadu_si512(in + p + 16);
        const __m512i c = _mm512_loadu_si512(in + p + 32);
        const __m512i d = _mm512_loadu_si512(in + p + 48);
        const __m512i index =
            _mm512_mask_blend_epi8(kSecondHalf, _mm512_permutex2var_epi8(a, order, b),
                                   _mm512_permutex2var_epi8(c, order, d));
        const __mmask64 high = _mm512_movepi8_mask(index);
        const __m512i byte0 = lookUp(plane0, index, high);
        const __m512i byte1 = lookUp(plane1, index, high);
        const __m512i byte2 = lookUp(plane2, index, high);
        const __m512i byte3 = lookUp(plane3, index, high);
        // Bytes to words to pixels.
        const __m512i low01 = _mm512_unpacklo_epi8(byte0, byte1);
        const __m512i high01 = _mm512_unpackhi_epi8(byte0, byte1);
        const __m512i low23 = _mm512_unpacklo_epi8(byte2, byte3);
        const __m512i high23 = _mm512_unpackhi_epi8(byte2, byte3);
        _mm512_storeu_si512(out + p, _mm512_unpacklo_epi16(low01, low23));
        _mm512_storeu_si512(out + p + 16, _mm512_unpackhi_epi16(low01, low23));
        _mm512_storeu_si512(out + p + 32, _mm512_unpacklo_epi16(high01, high23));
        _mm512_storeu_si512(out + p + 48, _mm512_unpackhi_epi16(high01, high23));
    }
    return p;
}

#undef HF_VBMI
#undef HF_VBMI_INLINE

#endif

} // namespace

bool PaletteLookupAvailable(PaletteLookupPath path)
{
    switch (path) {
    case PaletteLookupPath::Portable:
        return true;
    case PaletteLookupPath::Vbmi:
#if defined(__x86_64__)
        return hasVbmi();
#else
        return false;
#endif
    case PaletteLookupPath::Sse2:
#if defined(__x86_64__)
        return true;
#else
        return false;
#endif
    }
    return false;
}

void MapPaletteIndices(PaletteLookupPath path, const LifColour *in, std::size_t n,
                       const PaletteTable &table, std::uint32_t *out)
{
#if defined(__x86_64__)
    // Below one block the planes would cost more than they save.
    if (path == PaletteLookupPath::Vbmi && n >= 64 && hasVbmi()) {
        const std::size_t done = mapVbmi(in, n, table, out);
        mapPortable(in + done, n - done, table, out + done);
        return;
    }
    if (path == PaletteLookupPath::Sse2) {
        const std::size_t done = mapSse2(in, n, table, out);
        mapPortable(in + done, n - done, table, out + done);
        return;
    }
#endif
    (void)path;
    mapPortable(in, n, table, out);
}

void MapPaletteIndices(const LifColour *in, std::size_t n, const PaletteTable &table,
                       std::uint32_t *out)
{
    const PaletteLookupPath fastest =
        PaletteLookupAvailable(PaletteLookupPath::Vbmi)   ? PaletteLookupPath::Vbmi
        : PaletteLookupAvailable(PaletteLookupPath::Sse2) ? PaletteLookupPath::Sse2
                                                          : PaletteLookupPath::Portable;
    MapPaletteIndices(fastest, in, n, table, out);
}

} // namespace hf
