/*
 * Checks that the texture port reads a LIF file from a temporary folder, reports its size, flags
 * and pixels, and passes rows, thumbnails and captions on to callbacks. The fixture writes a new
 * hull.lif for each test, so the pixels expected below follow from its palette. Loading also
 * changes the ship's lifControls, which the tests read back through the ship they share with the
 * port.
 */
#include "frame/LifTexturePort.h"

#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

using test::LifBuilder;

struct Port : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;
    LifTexturePort port{ship};

    Port()
    {
        std::array<std::array<std::uint8_t, 4>, 256> palette{};
        // Both pixels of the 2 by 1 picture use entry 0, so 10, 20, 30 come back as 0A, 14, 1E in
        // 0xFF0A141E. The alpha read back is FF although the fourth byte here is 0.
        palette[0] = {10, 20, 30, 0};
        std::array<std::uint8_t, 256> team0{};
        team0[0] = 255;
        LifBuilder::Canonical(2, 1, {0, 0}, palette, team0, {}).write(dir.path / "hull.lif");
    }
};

TEST_F(Port, LoadsInAnyCaseAndDrawsTeamColoursOnlyWhenAsked)
{
    const auto plain = port.LoadTexture(dir.path / "Hull.LiF", false, ts.services);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width, 2);
    EXPECT_EQ(plain->height, 1);
    EXPECT_EQ(plain->flags, 50);
    EXPECT_EQ(plain->image->pixels, (std::vector<std::uint32_t>{0xFF0A141Eu, 0xFF0A141Eu}));
    EXPECT_EQ(ship.lifControls.texscope.panel(4), "1");

    const auto team = port.LoadTexture(dir.path / "HULL.LIF", true, ts.services);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->image->pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u}));
    EXPECT_EQ(ship.lifControls.texscope.panel(4), "7");
    // The earlier drawing handed out is not changed by the next one.
    EXPECT_EQ(plain->image->pixels[0], 0xFF0A141Eu);

    EXPECT_FALSE(port.LoadTexture(dir.path / "missing.LiF", true, ts.services));
    // Nothing is written beside the user's files.
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(dir.path))
        files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<fs::path>{"hull.lif"});
}

TEST_F(Port, ForwardsRowsAndThumbnailsToTheMainWindow)
{
    std::vector<TextureRow> rows;
    std::vector<std::string> thumbs;
    std::string caption;
    // The callbacks write into the locals above by reference, so those must outlive the calls made
    // through the port.
    port.setSinks({[&](const TextureRow &r) { rows.push_back(r); },
                   [&](const std::string &name, const fs::path &, const LoadedTexture *loaded) {
                       thumbs.push_back(name + (loaded ? "+image" : ""));
                   },
                   [&](const std::string &c) { caption = c; }});
    const auto loaded = port.LoadTexture(dir.path / "hull.LiF", false, ts.services);
    port.AddTextureRow("hull", &*loaded);
    port.AddTextureRow("gone", nullptr);
    port.AddThumbnail("hull", dir.path / "hull.LiF", &*loaded);
    port.SetThumbnailCaption("2 textures loaded");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "hull");
    EXPECT_EQ(rows[0].width, "2");
    EXPECT_EQ(rows[0].height, "1");
    EXPECT_EQ(rows[0].flags, "50");
    // A null texture still gives a row, with its width left empty instead of "0".
    EXPECT_EQ(rows[1].width, "");
    EXPECT_EQ(thumbs, std::vector<std::string>{"hull+image"});
    EXPECT_EQ(caption, "2 textures loaded");
}

} // namespace
} // namespace hf
