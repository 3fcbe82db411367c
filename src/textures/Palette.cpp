#include "textures/Palette.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/Services.h"
#include "textures/DIBSection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace hf {

namespace {

constexpr int kRememberedBits = 16;
constexpr std::int32_t kMaxBlockEntries = 4097;

struct Vga {
    std::uint8_t red, green, blue;
};
// The low eight VGA colours (black first) and the high eight (grey first).
constexpr std::array<Vga, 8> kLowVga = {{{0, 0, 0},
                                         {128, 0, 0},
                                         {0, 128, 0},
                                         {128, 128, 0},
                                         {0, 0, 128},
                                         {128, 0, 128},
                                         {0, 128, 128},
                                         {192, 192, 192}}};
constexpr std::array<Vga, 8> kHighVga = {{{128, 128, 128},
                                          {255, 0, 0},
                                          {0, 255, 0},
                                          {255, 255, 0},
                                          {0, 0, 255},
                                          {255, 0, 255},
                                          {0, 255, 255},
                                          {255, 255, 255}}};

} // namespace

const PaletteEntry &cPalette::entry(std::int64_t index) const
{
    if (index < 1 || index > Count())
        throw Error("Subscript out of range");
    return entries_[static_cast<std::size_t>(index - 1)];
}

void cPalette::changed()
{
    if (++epoch_ == 0) {
        // After four thousand million changes the epochs come round again.
        std::fill(remembered_.begin(), remembered_.end(), Remembered{});
        epoch_ = 1;
    }
}

void cPalette::replace(std::vector<PaletteEntry> entries)
{
    entries_ = std::move(entries);
    changed();
}

void cPalette::Add(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue)
{
    entries_.push_back({Red, Green, Blue, 0});
    changed();
}

void cPalette::Clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    changed();
}

std::int32_t cPalette::ClosestIndexByScan(std::int32_t Red, std::int32_t Green,
                                          std::int32_t Blue) const
{
    // Any entry beats none: a colour as far as 765 from every entry still gets the first one.
    std::int32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PaletteEntry &e = entries_[i];
        if (e.red == Red && e.green == Green && e.blue == Blue)
            return static_cast<std::int32_t>(i + 1);
        const std::int64_t distance = std::llabs(std::int64_t{e.red} - Red)
                                      + std::llabs(std::int64_t{e.green} - Green)
                                      + std::llabs(std::int64_t{e.blue} - Blue);
        if (distance < bestDistance) {
            best = static_cast<std::int32_t>(i + 1);
            bestDistance = distance;
        }
    }
    return best;
}

std::int32_t cPalette::ClosestIndex(std::int32_t Red, std::int32_t Green, std::int32_t Blue) const
{
    if ((Red | Green | Blue) & ~0xFF)
        return ClosestIndexByScan(Red, Green, Blue);
    if (remembered_.empty())
        remembered_.resize(std::size_t{1} << kRememberedBits);
    const auto key = static_cast<std::uint32_t>(Red << 16 | Green << 8 | Blue);
    Remembered &slot = remembered_[(key * 2654435761u) >> (32 - kRememberedBits)];
    if (slot.epoch != epoch_ || slot.key != key)
        slot = {key, epoch_, ClosestIndexByScan(Red, Green, Blue)};
    return slot.index;
}

cPaletteMatch::cPaletteMatch(const cPalette &palette)
    : entries_(palette.Entries().begin(), palette.Entries().end())
    , blockOf_(std::size_t{1} << 15, 0)
{
    for (int k = 0; k < 3; ++k)
        for (const PaletteEntry &e : entries_)
            channels_.push_back(k == 0 ? e.red : (k == 1 ? e.green : e.blue));
    // One block for each cube met with more than one entry in reach: a few thousand at most
    // for most pictures (the reserve takes address space only).
    answers_.reserve(4096 * kCubeColours);
    firstChoice_.push_back(0);
}

std::uint32_t cPaletteMatch::openCube(std::uint32_t cube)
{
    // The entry nearest any colour of the cube is no farther from it than the entry whose
    // farthest corner is nearest, so it is among the entries whose nearest point of the cube
    // lies within that distance; so are all that tie with it.
    const int low[3] = {static_cast<int>(cube >> 10) * 8, static_cast<int>(cube >> 5 & 31) * 8,
                        static_cast<int>(cube & 31) * 8};
    // Channel by channel over all entries, so the loops run wide.
    const std::size_t n = entries_.size();
    nearest_.assign(n, 0);
    farthest_.assign(n, 0);
    for (int k = 0; k < 3; ++k) {
        const std::uint8_t *channel = channels_.data() + static_cast<std::size_t>(k) * n;
        const int lo = low[k], hi = low[k] + 7;
        for (std::size_t i = 0; i < n; ++i) {
            const int value = channel[i];
            nearest_[i] += std::max(0, std::max(lo - value, value - hi));
            farthest_[i] += std::max(value - lo, hi - value);
        }
    }
    const int bound = n == 0 ? 0 : *std::min_element(farthest_.begin(), farthest_.end());
    const std::size_t start = choices_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (nearest_[i] <= bound)
            choices_.push_back(static_cast<std::uint16_t>(i));
    if (choices_.size() - start == 1) {
        blockOf_[cube] = kOneEntry | (choices_.back() + 1u);
        choices_.pop_back();
        return blockOf_[cube];
    }
    firstChoice_.push_back(static_cast<std::uint32_t>(choices_.size()));
    answers_.resize(answers_.size() + kCubeColours, 0);
    const auto block = static_cast<std::uint32_t>(firstChoice_.size() - 1);
    blockOf_[cube] = block;
    return block;
}

std::uint16_t cPaletteMatch::nearestInCube(std::uint32_t block, int red, int green, int blue) const
{
    // In entry order, so the first of equals stays.
    std::uint16_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::uint32_t c = firstChoice_[block - 1]; c < firstChoice_[block]; ++c) {
        const PaletteEntry &e = entries_[choices_[c]];
        const int distance =
            std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<std::uint16_t>(choices_[c] + 1);
        }
    }
    return best;
}

void cPalette::SetLowVgaColours(std::size_t first)
{
    // Black stays as the cleared list left it.
    for (std::size_t i = 1; i < kLowVga.size(); ++i)
        entries_[first - 1 + i] = {kLowVga[i].red, kLowVga[i].green, kLowVga[i].blue, 0};
}

void cPalette::SetHighVgaColours(std::size_t first)
{
    for (std::size_t i = 0; i < kHighVga.size(); ++i)
        entries_[first - 1 + i] = {kHighVga[i].red, kHighVga[i].green, kHighVga[i].blue, 0};
}

void cPalette::Create16Colour()
{
    entries_.assign(16, PaletteEntry{});
    SetLowVgaColours(1);
    SetHighVgaColours(9);
    changed();
}

void cPalette::CreateMono()
{
    replace({{0, 0, 0, 0}, {255, 255, 255, 0}});
}

void cPalette::CreateHalfTone()
{
    static constexpr std::array<std::uint8_t, 5> kLevels = {0, 64, 128, 192, 255};
    std::vector<PaletteEntry> entries(256);
    std::size_t n = 0;
    for (std::uint8_t blue : kLevels)
        for (std::uint8_t green : kLevels)
            for (std::uint8_t red : kLevels)
                entries[n++] = {red, green, blue, 0};
    replace(std::move(entries));
}

void cPalette::CreateWebSafe()
{
    static constexpr std::array<std::uint8_t, 6> kLevels = {0, 51, 102, 153, 204, 255};
    entries_.assign(256, PaletteEntry{});
    SetLowVgaColours(1);
    std::size_t n = 8;
    for (std::uint8_t blue : kLevels)
        for (std::uint8_t green : kLevels)
            for (std::uint8_t red : kLevels) {
                // Black, white and the six of only 0 and 255 are VGA colours already.
                const bool vga = (red == 0 || red == 255) && (green == 0 || green == 255)
                                 && (blue == 0 || blue == 255);
                if (!vga)
                    entries_[n++] = {red, green, blue, 0};
            }
    for (int k = 1; k <= 31; ++k) {
        const auto grey = static_cast<std::uint8_t>(8 * k);
        entries_[static_cast<std::size_t>(216 + k - 1)] = {grey, grey, grey, 0};
    }
    SetHighVgaColours(248);
    changed();
}

void cPalette::CreateOptimal(const cDIBSection &cDIB, Prompts &prompts, std::int32_t PalSize,
                             std::int32_t nLevels)
{
    if (cDIB.Width() == 0 || cDIB.Height() == 0 || cDIB.hDib() == nullptr) {
        prompts.MsgBox("CDib contains nothing -> cannot create optimal palette", MsgButtons::OK);
        return;
    }
    const DibSection &dib = *cDIB.hDib();
    const std::uint8_t *bits = dib.bits();
    const std::int64_t stride = dib.rowLength();
    const int width = dib.width();
    const int height = dib.height();
    const OperationTimer timer;
    tree_.Start(nLevels);
    if (events)
        events->InitProgress(height - 1 + PalSize);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = bits + y * stride;
        for (int x = 0; x < width;) {
            x = tree_.AddPixels(row, x, width, PalSize);
            while (tree_.LeafCount() > PalSize) {
                if (tree_.ReduceNodes())
                    continue;
                if (prompts.MsgBox("Error in reducing nodes", MsgButtons::YesNo) == MsgResult::No)
                    return;
                break;
            }
        }
        if (events)
            events->Progress(y);
    }
    const std::vector<OctreeQuantiser::LeafColour> leaves = tree_.LeafColours();
    Clear();
    entries_.reserve(leaves.size());
    for (const OctreeQuantiser::LeafColour &c : leaves) {
        Add(c.red, c.green, c.blue);
        if (events)
            events->Progress(height - 1 + Count());
    }
    if (events)
        events->Complete(timer.elapsedMs());
}

std::optional<std::vector<PaletteEntry>> cPalette::ParseBlock(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    BinaryReader in(bytes);
    const std::int32_t count = in.i32();
    if (count < 1 || count > kMaxBlockEntries
        || in.remaining() < static_cast<std::size_t>(count) * 4)
        return std::nullopt;
    std::vector<PaletteEntry> entries(static_cast<std::size_t>(count));
    for (PaletteEntry &e : entries) {
        e.red = in.u8();
        e.green = in.u8();
        e.blue = in.u8();
        e.reserved = in.u8();
    }
    return entries;
}

std::vector<std::uint8_t> cPalette::EncodeBlock() const
{
    BinaryWriter out;
    out.i32(Count());
    for (const PaletteEntry &e : entries_) {
        out.u8(e.red);
        out.u8(e.green);
        out.u8(e.blue);
        out.u8(e.reserved);
    }
    return out.take();
}

bool cPalette::Load(const fs::path &sFileName, std::int32_t &lPosition)
{
    std::error_code ec;
    if (!fs::is_regular_file(sFileName, ec))
        return false;
    std::ifstream in(sFileName, std::ios::binary);
    if (!in)
        return false;
    const std::int32_t position = lPosition >= 1 ? lPosition : 0;
    in.seekg(position);
    // No more than the largest block is read, however long the file.
    std::vector<std::uint8_t> bytes(4 + 4 * static_cast<std::size_t>(kMaxBlockEntries));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(in ? bytes.size()
                    : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (lPosition < 1)
        lPosition = 0;
    std::optional<std::vector<PaletteEntry>> entries = ParseBlock(bytes);
    if (!entries)
        return false;
    lPosition = position + 4 + 4 * static_cast<std::int32_t>(entries->size());
    replace(std::move(*entries));
    return true;
}

bool cPalette::Save(const fs::path &sFileName, std::int32_t lPosition) const
{
    try {
        const std::vector<std::uint8_t> block = EncodeBlock();
        if (lPosition < 1) {
            WriteFileAtomically(sFileName, block);
            return true;
        }
        std::vector<std::uint8_t> file;
        std::error_code ec;
        if (fs::exists(sFileName, ec))
            file = ReadFileBytes(sFileName);
        const std::size_t at = static_cast<std::size_t>(lPosition);
        if (file.size() < at + block.size())
            file.resize(at + block.size(), 0);
        std::copy(block.begin(), block.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        WriteFileAtomically(sFileName, file);
        return true;
    } catch (const Error &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace hf
