#pragma once

#include "base/Paths.h"
#include "textures/ImageProgress.h"
#include "textures/OctreeQuantiser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace hf {

class Prompts;
class cDIBSection;

// One palette entry: red, green, blue and a reserved byte (0 except as a loaded block held it).
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const PaletteEntry &, const PaletteEntry &) = default;
};

// An ordered list of colours, numbered from 1, with the nearest-colour search of the colour
// reduction, four presets, a small binary palette block to load and save, and the octree
// quantiser that builds an optimal palette for a picture.
class cPalette {
public:
    // Appends an entry (reserved byte 0).
    void Add(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue);
    // Number of the entry nearest the colour: the first one equal to it, else the one at the
    // smallest sum of absolute channel differences, ties to the lowest number. 0 only for an
    // empty palette. Remembered by colour, so repeated colours cost one look-up.
    std::int32_t ClosestIndex(std::int32_t Red, std::int32_t Green, std::int32_t Blue) const;
    // The same answer by the plain scan over every entry (what ClosestIndex remembers).
    std::int32_t ClosestIndexByScan(std::int32_t Red, std::int32_t Green, std::int32_t Blue) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    // A component of entry iIndex (1 to Count); any other index fails with
    // hf::Error("Subscript out of range").
    std::uint8_t Red(std::int64_t iIndex) const { return entry(iIndex).red; }
    std::uint8_t Green(std::int64_t iIndex) const { return entry(iIndex).green; }
    std::uint8_t Blue(std::int64_t iIndex) const { return entry(iIndex).blue; }
    // All entries, entry 1 first.
    std::span<const PaletteEntry> Entries() const { return entries_; }

    // Presets; each replaces the entries.
    // 256 entries: the low VGA colours, the web colours of six levels per channel (blue
    // slowest, red fastest) but the eight VGA ones, the greys 8 to 248, the high VGA colours,
    // then black.
    void CreateWebSafe();
    // 256 entries: the 125 colours of five levels per channel (0, 64, 128, 192, 255; red
    // fastest, blue slowest), then black.
    void CreateHalfTone();
    // Black and white.
    void CreateMono();
    // The 16 VGA colours: black, maroon, green, olive, navy, purple, teal, silver, grey, red,
    // lime, yellow, blue, fuchsia, aqua, white.
    void Create16Colour();

    // Replaces the entries with at most PalSize colours that represent the picture: its
    // pixels (rows bottom first, each from the left) go into a colour tree of nLevels levels
    // (1 to 8), reduced whenever it holds more than PalSize leaves; the entries are the leaves'
    // average colours in node order. An empty picture is refused with a message; when the
    // tree cannot be reduced far enough the user is asked whether to go on ("No" leaves the
    // entries as they were). The tree stays until EraseNodes or the next call.
    void CreateOptimal(const cDIBSection &cDIB, Prompts &prompts, std::int32_t PalSize = 236,
                       std::int32_t nLevels = 6);
    void EraseNodes() { tree_.Erase(); }
    const OctreeQuantiser &Tree() const { return tree_; }
    void Clear();

    // Reads a palette block at byte offset lPosition of the file (from the start when below
    // 1, lPosition becoming 0): a 32-bit entry count of 1 to 4097, then the entries (red,
    // green, blue, reserved). On success lPosition moves past the block. A missing file, a
    // count outside that range or a short block answer false and change nothing.
    bool Load(const fs::path &sFileName, std::int32_t &lPosition);
    bool Load(const fs::path &sFileName)
    {
        std::int32_t position = 0;
        return Load(sFileName, position);
    }
    // Writes the palette block at byte offset lPosition. Below 1 the file is the block alone;
    // from 1 on the block goes into the file at that offset, and the rest of an existing
    // file is kept (bytes up to the offset are 0 where there were none). Written through a
    // temporary file, so a failed save (answering false) leaves the file as it was.
    bool Save(const fs::path &sFileName, std::int32_t lPosition = 0) const;

    // The block's entries when the bytes from the offset on start with a valid block.
    static std::optional<std::vector<PaletteEntry>> ParseBlock(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> EncodeBlock() const;

    // Listener of CreateOptimal's progress; none by default.
    ImageProgressEvents *events = nullptr;

private:
    const PaletteEntry &entry(std::int64_t index) const;
    void replace(std::vector<PaletteEntry> entries);
    void changed();
    void SetLowVgaColours(std::size_t first);
    void SetHighVgaColours(std::size_t first);

    OctreeQuantiser tree_;
    std::vector<PaletteEntry> entries_;

    // ClosestIndex by colour, valid for the entries of one epoch (raised on every change).
    struct Remembered {
        std::uint32_t key = 0;
        std::uint32_t epoch = 0;
        std::int32_t index = 0;
    };
    mutable std::vector<Remembered> remembered_;
    std::uint32_t epoch_ = 1;
};

// The nearest entries of one palette for the colours of a whole picture, the same answers as
// cPalette::ClosestIndex (the entry at the smallest sum of absolute channel differences, ties
// to the lowest number). Colours are taken in cubes of 8 x 8 x 8: when a cube is first met it
// gets the few entries that can be nearest to a colour inside it and, when there are more than
// one, a table of its 512 colours' answers worked out at once (1 KB per such cube, at most
// 32 MB). A look-up then takes no branch on what it finds, so a walk whose pixels wait on each
// other (error diffusion) keeps several of them in flight. The palette must stay as it is while
// the match is in use.
class cPaletteMatch {
public:
    // The most entries a match takes; ClosestIndex of the palette itself answers for longer
    // ones.
    static constexpr std::int32_t kMaxEntries = 65535;

    // The palette holds at most kMaxEntries entries.
    explicit cPaletteMatch(const cPalette &palette);

    // 0 only for an empty palette.
    std::int32_t ClosestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return ClosestIndexOfPixel(std::uint32_t{blue} | std::uint32_t{green} << 8
                                   | std::uint32_t{red} << 16);
    }
    // The same for a pixel's bytes in one word: blue lowest, then green, then red (the top
    // byte 0).
    std::int32_t ClosestIndexOfPixel(std::uint32_t pixel)
    {
        // The cube: the top five bits of red, green and blue; the place in it: the low three.
        const std::uint32_t high = pixel >> 3 & 0x1F1F1Fu;
        const std::uint32_t cube = (high >> 6 & 0x7C00u) | (high >> 3 & 0x3E0u) | (high & 0x1Fu);
        const std::uint32_t place = (pixel >> 10 & 0x1C0u) | (pixel >> 5 & 0x38u) | (pixel & 7u);
        std::uint32_t block = blockOf_[cube];
        if (block == 0) [[unlikely]]
            block = openCube(cube);
        // A cube of one entry reads the spare table at the start instead (and ignores it).
        // Masks, not a branch, since which kind comes next cannot be foretold: all ones for a
        // cube with a table, 0 for one of one entry.
        const std::uint32_t many = (block >> 31) - 1u;
        const std::uint32_t answer =
            answers_[std::size_t{block & many} * kCubeColours + place];
        return static_cast<std::int32_t>((answer & many) | (block & ~kOneEntry & ~many));
    }

private:
    static constexpr std::size_t kCubeColours = 512;
    // Beyond any distance of two colours (765).
    static constexpr std::int16_t kFarAway = 2000;
    // Marks a cube where one entry is nearest to every colour, its number in the low bits.
    static constexpr std::uint32_t kOneEntry = 0x80000000u;

    std::uint32_t openCube(std::uint32_t cube);

    std::vector<PaletteEntry> entries_;
    // All reds, all greens, all blues, each list as long as the entries rounded up to a
    // multiple of 8, then a list that is 0 for the entries and far beyond any distance for
    // the spare places, so that the spare places are never chosen nor bound the others.
    std::vector<std::int16_t> channels_;
    std::vector<std::int16_t> nearest_;  // per entry, to the cube being opened
    std::vector<std::uint16_t> choices_; // the entries (from 0) that can be nearest in it
    // Per cube: 0 not met, kOneEntry with the entry's number, else its table's number from 1.
    std::vector<std::uint32_t> blockOf_;
    // Table t (from 1) holds the entry numbers of its cube's colours, blue fastest, at
    // t x 512; the first 512 are the spare table of the one-entry cubes.
    std::vector<std::uint16_t> answers_;
};

} // namespace hf
