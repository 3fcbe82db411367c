#pragma once

#include <cmath>
#include <cstdint>

// Colours as the program passes them to the scene: packed red + 256 * green + 65536 * blue,
// with an alpha byte above them when one was packed in (255 = opaque).
namespace hf::rm {

using Color = std::uint32_t;

// Components beyond full scale saturate: object colours arrive as 0..1 and marker colours as
// 0..255, both as the callers hold them, and a marker's 255 then shows as full intensity.
inline float Saturate(float v)
{
    if (!(v > 0.0f))
        return 0.0f; // also NaN
    return v < 1.0f ? v : 1.0f;
}

inline std::uint32_t ComponentByte(float v)
{
    return static_cast<std::uint32_t>(std::nearbyint(double{Saturate(v)} * 255.0));
}

inline Color PackColor(float r, float g, float b, float a = 1.0f)
{
    return ComponentByte(r) | (ComponentByte(g) << 8) | (ComponentByte(b) << 16)
           | (ComponentByte(a) << 24);
}

inline int GetRed(Color c)
{
    return static_cast<int>(c & 0xFF);
}
inline int GetGreen(Color c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int GetBlue(Color c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// A packed colour from the 24-bit form red + 256 * green + 65536 * blue: opaque.
inline Color OpaqueColor(std::uint32_t rgb)
{
    return (rgb & 0xFFFFFFu) | 0xFF000000u;
}

struct ColorF {
    float r = 0, g = 0, b = 0;
};

inline ColorF Unpack(Color c)
{
    return {GetRed(c) / 255.0f, GetGreen(c) / 255.0f, GetBlue(c) / 255.0f};
}

} // namespace hf::rm
