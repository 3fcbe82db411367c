#pragma once

// Builds HOD bytes by hand for the reader tests: chunks get their size computed from their
// body (big-endian, as the format stores it) unless a test gives a wrong one on purpose.

#include "base/MathTypes.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace hf::test {

class HodBytes {
public:
    HodBytes() = default;

    HodBytes &tag(const std::string &four)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(i < static_cast<int>(four.size()) ? static_cast<std::uint8_t>(four[i])
                                                              : ' ');
        return *this;
    }
    HodBytes &i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    HodBytes &be32(std::int32_t v)
    {
        for (int i = 3; i >= 0; --i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    HodBytes &i16(std::int16_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
        return *this;
    }
    HodBytes &u8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    HodBytes &f32(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(static_cast<std::int32_t>(u));
    }
    HodBytes &vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
    // A counted text: its 32-bit length and its characters.
    HodBytes &text(const std::string &t)
    {
        i32(static_cast<std::int32_t>(t.size()));
        return chars(t);
    }
    HodBytes &chars(const std::string &t)
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    HodBytes &append(const HodBytes &other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    // A plain chunk: tag, size, body.
    HodBytes &plain(const std::string &t, const HodBytes &body,
                    std::optional<std::int32_t> size = {})
    {
        tag(t).be32(size.value_or(static_cast<std::int32_t>(body.bytes.size())));
        return append(body);
    }
    HodBytes &form(const std::string &type, const HodBytes &body,
                   std::optional<std::int32_t> size = {})
    {
        return wrapped("FORM", type, body, size);
    }
    HodBytes &nrml(const std::string &type, const HodBytes &body,
                   std::optional<std::int32_t> size = {})
    {
        return wrapped("NRML", type, body, size);
    }

    std::vector<std::uint8_t> bytes;

private:
    HodBytes &wrapped(const std::string &wrapper, const std::string &type, const HodBytes &body,
                      std::optional<std::int32_t> size)
    {
        HodBytes inner;
        inner.tag(type).append(body);
        return plain(wrapper, inner, size);
    }
};

// The 16-byte VERS form and a NAME form.
inline HodBytes versAndName(std::int32_t version = 512, const std::string &name = "Test")
{
    HodBytes b;
    b.form("VERS", HodBytes().i32(version));
    b.form("NAME", HodBytes().chars(name));
    return b;
}

// A BMSH body with one part of 64-byte vertices (position i, i + 0.5, -i; normal 0 0 1) and
// the given index lists.
inline HodBytes
wideMesh(std::int32_t lod, std::int32_t material, int vertices,
         std::initializer_list<std::pair<std::int32_t, std::vector<std::int16_t>>> lists)
{
    HodBytes b;
    b.tag("BMSH").be32(1400).i32(lod).i32(1);
    b.i32(material).i32(24603).i32(vertices);
    for (int v = 0; v < vertices; ++v) {
        b.vec(static_cast<float>(v), v + 0.5f, -static_cast<float>(v)).f32(1);
        b.vec(0, 0, 1);
        for (int k = 0; k < 9; ++k)
            b.i32(0);
    }
    b.i16(static_cast<std::int16_t>(lists.size()));
    for (const auto &[type, items] : lists) {
        b.i32(type).i32(static_cast<std::int32_t>(items.size()));
        for (std::int16_t i : items)
            b.i16(i);
    }
    return b;
}

} // namespace hf::test
