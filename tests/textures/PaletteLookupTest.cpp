/*
 * Runs each implementation of the palette lookup over the same set of run lengths, offsets and
 * index patterns, and checks that every output pixel is the table entry chosen by the input's red
 * byte. The output buffer is filled with a marker value and has spare pixels on both sides, so a
 * write outside the run is found as well. Paths the processor can't execute are skipped. A last
 * test compares the overload that picks its own path with the portable one.
 */
#include "textures/PaletteLookup.h"

#include "textures/LifFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace hf {
namespace {

// How the indices of a run are laid out.
enum class Fill {
    Random,     // random indices; green, blue and alpha random too (they must be ignored)
    EveryPlace, // every index 0..255 at every place of a 64-pixel block
    Extremes,   // only 0, 127, 128 and 255, where the two halves of the table meet
};

struct RunCase {
    const char *name;
    std::size_t length;
    std::size_t start; // pixels from an aligned start, in and out alike
    Fill fill;
};

// The lengths sit around the 64-pixel block: none, one short, exact, one over, and 1007 = 15 * 64
// + 47 for whole blocks with a tail. The names become part of the test names, so they may hold
// only letters, digits and underscores.
const RunCase kRuns[] = {
    {"Empty", 0, 0, Fill::Random},
    {"One", 1, 0, Fill::Random},
    {"OneShortOfABlock", 63, 0, Fill::Random},
    {"OneBlock", 64, 0, Fill::Random},
    {"OneBlockAndOne", 65, 0, Fill::Random},
    {"ManyBlocksAndATail", 1007, 0, Fill::Random},
    {"UnalignedByOne", 1007, 1, Fill::Random},
    {"UnalignedByThree", 200, 3, Fill::Random},
    {"UnalignedByFifteen", 129, 15, Fill::Extremes},
    {"EveryIndexEveryPlace", 256 * 64, 0, Fill::EveryPlace},
    {"EveryIndexEveryPlaceUnaligned", 256 * 64 + 5, 7, Fill::EveryPlace},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const RunCase &run, std::ostream *os)
{
    *os << run.name;
}

// More than one 64-pixel block, so a whole block written too far still lands inside the buffer,
// where the check sees it.
constexpr std::size_t kGuard = 70; // pixels of the buffer before and after the run

struct PaletteLookup : ::testing::TestWithParam<std::tuple<PaletteLookupPath, RunCase>> {};

TEST_P(PaletteLookup, GivesTheTableEntryOfEveryIndexAndWritesNothingElse)
{
    const auto [path, run] = GetParam();
    // A path is asked about before it is run, since executing instructions the processor lacks
    // would end the whole test program.
    if (!PaletteLookupAvailable(path))
        GTEST_SKIP() << "this processor lacks the instructions of this path";

    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        PaletteTable table;
        for (std::uint32_t &entry : table)
            entry = static_cast<std::uint32_t>(rng());

        std::vector<LifColour> in(run.start + run.length + kGuard);
        const std::uint8_t extremes[] = {0, 127, 128, 255};
        for (std::size_t p = 0; p < in.size(); ++p) {
            const auto any = [&] { return static_cast<std::uint8_t>(rng()); };
            in[p] = {any(), any(), any(), any()};
            // The place within the run, counted from its first pixel; pixels before the start get
            // 0.
            const std::size_t q = p - std::min(p, run.start);
            // Place j of block k gets index j + k, wrapped to a byte. Over 256 blocks each place
            // therefore meets all 256 values: place 1 goes from 1 up to 255 and gets 0 in block
            // 255.
            if (run.fill == Fill::EveryPlace)
                in[p].red = static_cast<std::uint8_t>(q % 64 + q / 64);
            else if (run.fill == Fill::Extremes)
                in[p].red = extremes[rng() % 4];
        }

        constexpr std::uint32_t kUntouched = 0xDEADBEEFu;
        std::vector<std::uint32_t> out(kGuard + run.start + run.length + kGuard, kUntouched);
        std::uint32_t *first = out.data() + kGuard + run.start;
        MapPaletteIndices(path, in.data() + run.start, run.length, table, first);

        // The whole buffer is compared, guards included. For the empty run first equals its own
        // end, so every pixel must still hold the marker.
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint32_t *at = out.data() + i;
            const bool inRun = at >= first && at < first + run.length;
            const std::uint32_t expected =
                inRun ? table[in[run.start + static_cast<std::size_t>(at - first)].red]
                      : kUntouched;
            ASSERT_EQ(out[i], expected) << "seed " << seed << ", buffer pixel " << i;
        }
    }
}

// Three paths times eleven runs give 33 tests, named like Vbmi_OneBlock.
INSTANTIATE_TEST_SUITE_P(Runs, PaletteLookup,
                         ::testing::Combine(::testing::Values(PaletteLookupPath::Portable,
                                                              PaletteLookupPath::Vbmi,
                                                              PaletteLookupPath::Sse2),
                                            ::testing::ValuesIn(kRuns)),
                         [](const ::testing::TestParamInfo<PaletteLookup::ParamType> &info) {
                             const PaletteLookupPath p = std::get<0>(info.param);
                             const char *path = p == PaletteLookupPath::Portable ? "Portable"
                                                : p == PaletteLookupPath::Vbmi   ? "Vbmi"
                                                                                 : "Sse2";
                             return std::string(path) + "_" + std::get<1>(info.param).name;
                         });

// The path the drawing takes matches the portable one, whichever this machine picks.
TEST(PaletteLookupChoice, FastestPathMatchesThePortableOne)
{
    std::mt19937 rng(7);
    PaletteTable table;
    for (std::uint32_t &entry : table)
        entry = static_cast<std::uint32_t>(rng());
    // 64 whole blocks and a tail of 33, so both the block loop and the remainder of a path working
    // in blocks take part.
    std::vector<LifColour> in(4096 + 33);
    for (LifColour &c : in)
        c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 0, 0};
    std::vector<std::uint32_t> fastest(in.size()), portable(in.size());
    MapPaletteIndices(in.data(), in.size(), table, fastest.data());
    MapPaletteIndices(PaletteLookupPath::Portable, in.data(), in.size(), table, portable.data());
    EXPECT_EQ(fastest, portable);
}

} // namespace
} // namespace hf
