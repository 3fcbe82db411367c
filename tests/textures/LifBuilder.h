#pragma once

// Writes LiF files for tests straight from the format's layout: a 48-byte header of
// little-endian 32-bit fields, then the sections wherever the offsets say.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace hf::test {

struct LifBuilder {
    std::string identifier = "Willy 7 ";
    std::int32_t version = 1;
    std::int32_t flags = 50;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t palCRC = 0;
    std::int32_t imgCRC = 0;
    std::int32_t dataOffset = 48;
    std::int32_t paletteOffset = 0;
    std::int32_t team0Offset = 0;
    std::int32_t team1Offset = 0;
    // The bytes after the header, already laid out.
    std::vector<std::uint8_t> body;

    // Header, image of palette indices, palette (r, g, b, a per entry), Team0, Team1.
    static LifBuilder Canonical(int w, int h, const std::vector<std::uint8_t> &indices,
                                const std::array<std::array<std::uint8_t, 4>, 256> &palette,
                                const std::array<std::uint8_t, 256> &team0,
                                const std::array<std::uint8_t, 256> &team1)
    {
        LifBuilder b = WithoutTeams(w, h, indices, palette);
        b.flags = 50;
        b.team0Offset = 48 + w * h + 1024;
        b.team1Offset = b.team0Offset + 256;
        b.body.insert(b.body.end(), team0.begin(), team0.end());
        b.body.insert(b.body.end(), team1.begin(), team1.end());
        return b;
    }

    static LifBuilder WithoutTeams(int w, int h, const std::vector<std::uint8_t> &indices,
                                   const std::array<std::array<std::uint8_t, 4>, 256> &palette)
    {
        LifBuilder b;
        b.flags = 2;
        b.width = w;
        b.height = h;
        b.paletteOffset = 48 + w * h;
        b.body = indices;
        b.body.resize(static_cast<std::size_t>(w * h));
        for (const auto &entry : palette)
            b.body.insert(b.body.end(), entry.begin(), entry.end());
        return b;
    }

    // 4-byte pixels red, green, blue, alpha.
    static LifBuilder TrueColour(int w, int h, const std::vector<std::array<std::uint8_t, 4>> &px)
    {
        LifBuilder b;
        b.flags = 8;
        b.width = w;
        b.height = h;
        for (const auto &p : px)
            b.body.insert(b.body.end(), p.begin(), p.end());
        b.body.resize(static_cast<std::size_t>(w * h * 4));
        return b;
    }

    // 3-byte pixels red, green, blue: the damaged layout.
    static LifBuilder ThreeByte(int w, int h, const std::vector<std::array<std::uint8_t, 3>> &px)
    {
        LifBuilder b;
        b.flags = 2;
        b.width = w;
        b.height = h;
        for (const auto &p : px)
            b.body.insert(b.body.end(), p.begin(), p.end());
        b.body.resize(static_cast<std::size_t>(w * h * 3));
        return b;
    }

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        std::string id = identifier;
        id.resize(8, ' ');
        out.insert(out.end(), id.begin(), id.end());
        for (std::int32_t v : {version, flags, width, height, palCRC, imgCRC, dataOffset,
                               paletteOffset, team0Offset, team1Offset}) {
            const auto u = static_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        }
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    void write(const std::filesystem::path &path) const { WriteBytes(path, bytes()); }

    static void WriteBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &b)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// A palette whose entry i is (i, 255 - i, i / 2, 255 - i / 2): every entry tells its index.
inline std::array<std::array<std::uint8_t, 4>, 256> IndexPalette()
{
    std::array<std::array<std::uint8_t, 4>, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {
            static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(255 - i / 2)};
    return p;
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        static int counter = 0;
        path = std::filesystem::temp_directory_path()
               / ("hf_tex_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace hf::test
