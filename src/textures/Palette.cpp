/*
 * Holds a palette's colours and answers nearest-entry searches on them, fills it from presets, a
 * picture or a file block, and writes that block back. Whatever alters the list ends in changed(),
 * whose new epoch outdates the answers ClosestIndex has remembered. cPaletteMatch works instead
 * from its own copy of the entries and opens a cube on first demand: openCube narrows the entries
 * to candidates, and answerCube settles the cube's 512 colours when more than one remains.
 * CreateOptimal feeds pixels to the octree and touches the entries only once the whole picture is
 * in. Load and Save go through ParseBlock and EncodeBlock, which share one layout.
 */
#include "textures/Palette.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Error.h"
#include "base/Services.h"
#include "textures/DIBSection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace hf {

namespace {

// The remembered table has 2^16 = 65536 slots, and ClosestIndex takes as many top bits of its hash
// as the slot number.
constexpr int kRememberedBits = 16;
// Limits both the count ParseBlock accepts and the bytes Load reads: 4 + 4 x 4097 = 16392.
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

// Callers number entries from 1, the vector from 0. The check runs on the 64-bit index before it
// is narrowed, so a huge or negative number cannot wrap into range.
const PaletteEntry &cPalette::entry(std::int64_t index) const
{
    if (index < 1 || index > Count())
        throw Error("Subscript out of range");
    return entries_[static_cast<std::size_t>(index - 1)];
}

// Must follow every edit of entries_, or ClosestIndex would go on answering from the old entries.
// Raising the number outdates all slots at once without touching the table.
void cPalette::changed()
{
    if (++epoch_ == 0) {
        // After four thousand million changes the epochs come round again.
        std::fill(remembered_.begin(), remembered_.end(), Remembered{});
        // Epoch 0 belongs to slots never filled, so counting restarts at 1. Without the clearing
        // above, a slot left from the first epoch 1 would pass as current.
        epoch_ = 1;
    }
}

// Takes a finished list, so a caller that fails while building one leaves the palette and its
// epoch alone.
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
    // Distances are 64-bit because the arguments may be any 32-bit numbers, whose differences and
    // sum could overflow 32 bits.
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PaletteEntry &e = entries_[i];
        if (e.red == Red && e.green == Green && e.blue == Blue)
            return static_cast<std::int32_t>(i + 1);
        const std::int64_t distance = std::llabs(std::int64_t{e.red} - Red)
                                      + std::llabs(std::int64_t{e.green} - Green)
                                      + std::llabs(std::int64_t{e.blue} - Blue);
        // Strictly less keeps the earlier entry on a tie: for 15,15,15 with entries 10,10,10 and
        // 20,20,20, both lie at 15 and the first is answered.
        if (distance < bestDistance) {
            best = static_cast<std::int32_t>(i + 1);
            bestDistance = distance;
        }
    }
    return best;
}

// Although const, this fills the mutable table, so calls on one palette from several threads need
// a lock around them.
std::int32_t cPalette::ClosestIndex(std::int32_t Red, std::int32_t Green, std::int32_t Blue) const
{
    // One test for all three channels: a negative value or one above 255 leaves a bit outside the
    // low eight. Such channels would overlap in the packed key, so they bypass the table.
    if ((Red | Green | Blue) & ~0xFF)
        return ClosestIndexByScan(Red, Green, Blue);
    // The table is made on the first search, so palettes that are never searched do not pay for
    // it.
    if (remembered_.empty())
        remembered_.resize(std::size_t{1} << kRememberedBits);
    const auto key = static_cast<std::uint32_t>(Red << 16 | Green << 8 | Blue);
    // The multiplication spreads neighbouring colours over the table. Each colour has just one
    // possible slot, so two colours may share it; the full key is compared below, and the later
    // colour simply overwrites the earlier.
    Remembered &slot = remembered_[(key * 2654435761u) >> (32 - kRememberedBits)];
    if (slot.epoch != epoch_ || slot.key != key)
        slot = {key, epoch_, ClosestIndexByScan(Red, Green, Blue)};
    return slot.index;
}

namespace {

// Eight 16-bit lanes: one row of a cube's colours (the eight blues of one red and green).
using Lanes = std::int16_t __attribute__((vector_size(16)));

// The entry numbers of the 512 colours of the cube from low (red, green, blue), each the
// first of the choices (in entry order) at the smallest distance, into answers (blue fastest).
// Choice by choice over all the cube's colours at once, eight to a step, with no branches.
void answerCube(const int low[3], std::span<const std::uint16_t> choices,
                std::span<const PaletteEntry> entries, std::uint16_t *answers)
{
    // Lane b of row 8 * r + g stands for the colour low + (r, g, b), in both arrays.
    Lanes best[64], number[64];
    for (int k = 0; k < 64; ++k) {
        // Real distances reach 765 at most, so the first choice wins every lane and no number
        // stays 0.
        best[k] = Lanes{} + std::numeric_limits<std::int16_t>::max();
        number[k] = Lanes{};
    }
    for (const std::uint16_t choice : choices) {
        const PaletteEntry &e = entries[choice];
        int redDistance[8], greenDistance[8];
        Lanes blueDistance;
        // The distance is a sum over channels, so 8 values per channel are enough to build all 512
        // distances below.
        for (int i = 0; i < 8; ++i) {
            redDistance[i] = std::abs(low[0] + i - e.red);
            greenDistance[i] = std::abs(low[1] + i - e.green);
            blueDistance[i] = static_cast<std::int16_t>(std::abs(low[2] + i - e.blue));
        }
        // Entry numbers go up to 65535: the lanes carry their 16 bits.
        const Lanes own = Lanes{} + static_cast<std::int16_t>(choice + 1);
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g) {
                const int k = 8 * r + g;
                const Lanes distance =
                    blueDistance + static_cast<std::int16_t>(redDistance[r] + greenDistance[g]);
                // Only a strictly nearer entry replaces one before it.
                const Lanes nearer = distance < best[k];
                // A vector comparison gives all ones in a lane where it holds and 0 elsewhere, so
                // the masks pick the new or the old value lane by lane.
                best[k] = (distance & nearer) | (best[k] & ~nearer);
                number[k] = (own & nearer) | (number[k] & ~nearer);
            }
    }
    static_assert(sizeof number == 512 * sizeof(std::uint16_t));
    // The rows lie in memory as 64 * r + 8 * g + b, the same place ClosestIndexOfPixel computes.
    // Copying bytes also restores large numbers: entry 40000 sits in its lane as -25536 and reads
    // back as 40000.
    std::memcpy(answers, number, sizeof number);
}

} // namespace

// All 2^15 cubes start as 0, not met. The spare table is there from the start, which makes 1 the
// first number openCube can give a real table, so 0 keeps its meaning.
cPaletteMatch::cPaletteMatch(const cPalette &palette)
    : entries_(palette.Entries().begin(), palette.Entries().end())
    , blockOf_(std::size_t{1} << 15, 0)
    , answers_(kCubeColours, 0)
{
    // Rounded up so that openCube can load whole groups of eight: 10 entries take 16 places.
    const std::size_t n = entries_.size(), places = (n + 7) / 8 * 8;
    channels_.assign(4 * places, 0);
    for (std::size_t i = 0; i < places; ++i) {
        if (i < n) {
            channels_[i] = entries_[i].red;
            channels_[places + i] = entries_[i].green;
            channels_[2 * places + i] = entries_[i].blue;
        } else {
            channels_[3 * places + i] = kFarAway;
        }
    }
    nearest_.assign(places, 0);
    // One table for each cube met with more than one entry in reach: a few thousand at most
    // for most pictures (the reserve takes address space only).
    answers_.reserve(4096 * kCubeColours);
}

// Finds the candidates in two passes, first the bound and each entry's nearest distance, then the
// selection. It returns the value it stores in blockOf_, never 0, so a cube is opened once.
std::uint32_t cPaletteMatch::openCube(std::uint32_t cube)
{
    // The entry nearest any colour of the cube is no farther from it than the entry whose
    // farthest corner is nearest, so it is among the entries whose nearest point of the cube
    // lies within that distance; so are all that tie with it.
    const int low[3] = {static_cast<int>(cube >> 10) * 8, static_cast<int>(cube >> 5 & 31) * 8,
                        static_cast<int>(cube & 31) * 8};
    // Eight entries to a step, channel by channel.
    const std::size_t n = entries_.size(), places = nearest_.size();
    // memcpy because the vector's storage need not have the alignment a Lanes load through a
    // pointer would assume.
    const auto load = [&](std::size_t at) {
        Lanes lanes;
        std::memcpy(&lanes, channels_.data() + at, sizeof lanes);
        return lanes;
    };
    Lanes bound = Lanes{} + std::numeric_limits<std::int16_t>::max();
    for (std::size_t i = 0; i < places; i += 8) {
        // Both sums start from the fourth list, 0 for an entry and kFarAway for a spare place. The
        // largest possible total, 2000 + 765, still fits a 16-bit lane.
        Lanes nearest = load(3 * places + i), farthest = nearest;
        for (int k = 0; k < 3; ++k) {
            const Lanes value = load(static_cast<std::size_t>(k) * places + i);
            const Lanes below = static_cast<std::int16_t>(low[k]) - value;
            const Lanes above = value - static_cast<std::int16_t>(low[k] + 7);
            // Positive outside the cube's range, zero or negative within it. For the range 8 to
            // 15, value 20 gives 5: nearest 5, farthest 12. Value 10 gives -2: nearest adds 0,
            // farthest 5.
            const Lanes outside = below > above ? below : above;
            nearest += outside > 0 ? outside : Lanes{};
            // The farther side on this channel lies 7 beyond the nearer one.
            farthest += outside + 7;
        }
        std::memcpy(nearest_.data() + i, &nearest, sizeof nearest);
        // Keeps eight separate minima, one per lane, which the loop after this one reduces to a
        // single number.
        bound = farthest < bound ? farthest : bound;
    }
    std::int16_t smallest = std::numeric_limits<std::int16_t>::max();
    for (int lane = 0; lane < 8; ++lane)
        smallest = std::min(smallest, static_cast<std::int16_t>(bound[lane]));
    choices_.clear();
    // Runs to n, not places, and in entry order, which answerCube relies on to give ties to the
    // lowest number.
    for (std::size_t i = 0; i < n; ++i)
        if (nearest_[i] <= smallest)
            choices_.push_back(static_cast<std::uint16_t>(i));
    // An empty palette answers 0 everywhere.
    if (choices_.size() <= 1) {
        // The mark makes the value nonzero even for an empty palette, so the cube does not count
        // as unmet again. A lone entry 5 is stored as kOneEntry | 5.
        blockOf_[cube] = kOneEntry | (choices_.empty() ? 0u : choices_.front() + 1u);
        return blockOf_[cube];
    }
    const auto block = static_cast<std::uint32_t>(answers_.size() / kCubeColours);
    // Growing may move the storage, so the address handed to answerCube is taken afterwards.
    answers_.resize(answers_.size() + kCubeColours);
    answerCube(low, choices_, entries_, answers_.data() + std::size_t{block} * kCubeColours);
    // Recorded last: if the growth above throws, the cube stays unmet and a later look-up tries
    // again.
    blockOf_[cube] = block;
    return block;
}

// Here and in SetHighVgaColours, first is an entry number from 1, and the list must already reach
// first + 7. Neither calls changed(); the preset using them does so once at the end.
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
    // The loops place level indices r, g, b at entry 1 + r + 5g + 25b, so (64, 0, 128) is entry
    // 52. The 131 entries after them keep their zeros.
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
    // Sets every entry to black first, which the low VGA step and the unused last entry depend on.
    entries_.assign(256, PaletteEntry{});
    SetLowVgaColours(1);
    // Positions 0 to 7 hold the low VGA colours. The 216 - 8 = 208 web colours then fill 8 to 215,
    // exactly up to the greys.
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
    // Greys take positions 216 to 246, so the high VGA colours, from entry 248 (position 247),
    // follow directly and end at 254.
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
    // Rows report 0 to height - 1 and the entries carry on from there. With 100 rows and 236
    // colours the total is 335, reached by the 236th entry.
    if (events)
        events->InitProgress(height - 1 + PalSize);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = bits + y * stride;
        // No step in the loop header: AddPixels stops as soon as the tree has too many leaves, and
        // its answer is where adding resumes after the reduction.
        for (int x = 0; x < width;) {
            x = tree_.AddPixels(row, x, width, PalSize);
            while (tree_.LeafCount() > PalSize) {
                if (tree_.ReduceNodes())
                    continue;
                // Returning here comes before Clear(), which is what keeps the old entries. Any
                // other answer goes on with the next pixels.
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
    // Checked first, since the count itself takes four bytes.
    if (bytes.size() < 4)
        return std::nullopt;
    BinaryReader in(bytes);
    const std::int32_t count = in.i32();
    // The lower limit is tested before the cast, where a negative count would become a huge size.
    // Bytes after the last entry are allowed, as Load passes whatever follows the block.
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
    // Reaching the end of the file early is normal for a small file but puts the stream in a
    // failed state. gcount then cuts the buffer to the bytes really read, so ParseBlock does not
    // take the zero filling for entries.
    bytes.resize(in ? bytes.size()
                    : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (lPosition < 1)
        lPosition = 0;
    std::optional<std::vector<PaletteEntry>> entries = ParseBlock(bytes);
    if (!entries)
        return false;
    // Worked out before the entries are moved away. From offset 100, a block of 3 entries moves
    // the position to 116.
    lPosition = position + 4 + 4 * static_cast<std::int32_t>(entries->size());
    replace(std::move(*entries));
    return true;
}

bool cPalette::Save(const fs::path &sFileName, std::int32_t lPosition) const
{
    // Failures reported as Error, and running out of memory, become a false answer.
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
        // Only ever grows the file, so bytes beyond the block survive. A 10-byte file with a
        // 2-entry block (12 bytes) at offset 20 becomes 32 bytes, with 10 to 19 zero.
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
