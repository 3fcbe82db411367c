#pragma once

// MEX files built byte by byte from the format's layout, independently of the writer: the
// 12-byte header, then per chunk its type, its name field (characters, a zero byte, 0xAB
// fill), its body size and its body.

#include "markers/MarkerDisplay.h"
#include "preview/PreviewFixture.h"
#include "support/NullPorts.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hf::test {

class MexBytes {
public:
    MexBytes(std::int16_t edition, std::int16_t count)
    {
        text("Tovvane", 8, 0);
        i16(edition);
        i16(count);
    }

    MexBytes &chunk(const std::string &type, const std::string &name, std::int32_t size)
    {
        text(type, 4, 0);
        text(name, 8, 0xAB);
        i32(size);
        return *this;
    }
    MexBytes &i16(std::int16_t v)
    {
        for (int k = 0; k < 2; ++k)
            bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> (8 * k))));
        return *this;
    }
    MexBytes &i32(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k))));
        return *this;
    }
    MexBytes &f32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<std::int32_t>(u));
    }
    MexBytes &vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    MexBytes &u8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // Characters, one zero byte (when there is room), then fill to the width.
    MexBytes &text(const std::string &s, std::size_t width, std::uint8_t fill)
    {
        for (std::size_t k = 0; k < width; ++k) {
            if (k < s.size())
                bytes.push_back(static_cast<std::uint8_t>(s[k]));
            else if (k == s.size())
                bytes.push_back(0);
            else
                bytes.push_back(fill);
        }
        return *this;
    }
    // The expansion's tail of engine and navigation-light bodies.
    MexBytes &tail()
    {
        u8(0);
        for (int k = 0; k < 31; ++k)
            u8(0xCD);
        return *this;
    }
    MexBytes &coneBody(Vec3 p, Vec3 d, float cone, float edge)
    {
        return vec(p.x, p.y, p.z).vec(d.x, d.y, d.z).f32(cone).f32(edge);
    }
    // A navigation light's body: its place, its red, blue and green, a padding byte, its name.
    MexBytes &navBody(Vec3 p, std::uint8_t red, std::uint8_t blue, std::uint8_t green,
                      const std::string &name)
    {
        return vec(p.x, p.y, p.z).u8(red).u8(blue).u8(green).u8(0xCD).text(name, 20, 0xCD);
    }

    std::vector<std::uint8_t> bytes;
};

// One chunk of every kind, in the edition asked for.
inline std::vector<std::uint8_t> everyKindMex(bool expansion)
{
    MexBytes m(expansion ? 262 : 258, 9);
    m.chunk("Col", "Col0", 20).i32(1).vec(0, 1, 2).f32(12.5f);
    m.chunk("Rct", "Rct0", 28).i32(0).vec(-10, -4, -30).vec(20, 8, 60);
    m.chunk("Gun", "Gun0", 32).coneBody({0, 5, 14}, {0, 0, 1}, 10, 5);
    m.chunk("Gun", "Gun1", 32).coneBody({0, 5, -14}, {0, 0, -1}, 0, 0);
    m.chunk("Dmg", "Dmg0", 32).coneBody({3, 0, 0}, {1, 0, 0}, 15, 5);
    m.chunk("Eng", "Eng0", expansion ? 64 : 32).coneBody({0, 0, -30}, {0, 0, -1}, 20, 0);
    if (expansion)
        m.tail();
    m.chunk("Dok", "Dok0", 52).coneBody({0, -4, 0}, {0, -1, 0}, 30, 0).text("Latch1", 20, 0xCD);
    m.chunk("Sal", "Sal0", 52).coneBody({5, 0, 5}, {1, 0, 0}, 0, 0).text("TowPoint", 20, 0xCD);
    m.chunk("Nav", "Nav0", expansion ? 68 : 36).navBody({10, 0, 0}, 10, 30, 20, "NavLightRed");
    if (expansion)
        m.tail();
    return m.bytes;
}

// A preview with a small model loaded and the marker code wired to it.
struct MarkerFixture : PreviewFixture {
    GunTable guns;
    NullMexChecks checks;
    MarkerView markerView;
    MarkerContext ctx{ship, t.services, *preview, guns, checks, markerView};

    explicit MarkerFixture(int objects = 2)
    {
        for (int i = 0; i < objects; ++i)
            ship.model.objects.push_back(boxObject("part" + std::to_string(i), {-1.0f - i, -1, -2},
                                                   {1.0f + i, 1, 2 + 0.5f * i}));
        for (auto &o : ship.model.objects)
            o.extent = {o.maxCorner.x - o.minCorner.x, o.maxCorner.y - o.minCorner.y,
                        o.maxCorner.z - o.minCorner.z};
        load();
        ship.frame.peoOnly = true;
        t.prefs.NavLightSize = 4;
        CreateMexTree(ship.markers.treeMex);
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (const auto &n : ship.markers.treeMex.Nodes())
            out.push_back(n.key);
        return out;
    }
};

} // namespace hf::test
