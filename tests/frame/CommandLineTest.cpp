#include "frame/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace hf {
namespace {

TEST(CommandLine, IsTheWholeTextAfterTheProgramName)
{
    struct Case {
        std::vector<const char *> args;
        std::string text;
    };
    const Case cases[] = {
        {{"hullforge"}, ""},
        {{"hullforge", "/ships/kav.peo"}, "/ships/kav.peo"},
        // Split by the shell, joined again: one path with its blank.
        {{"hullforge", "/ships/my", "kav.peo"}, "/ships/my kav.peo"},
        // Quotes are the path's own characters; what looks like an option is a path too.
        {{"hullforge", "\"/ships/kav.peo\""}, "\"/ships/kav.peo\""},
        {{"hullforge", "-platform", "offscreen"}, "-platform offscreen"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandLineText(static_cast<int>(c.args.size()), c.args.data()), c.text);
}

TEST(CommandLine, ARelativeFileIsTakenFromTheStartFolder)
{
    EXPECT_EQ(CommandLineFile("", "/home/m"), "");
    EXPECT_EQ(CommandLineFile("/ships/kav.shp", "/home/m"), "/ships/kav.shp");
    EXPECT_EQ(CommandLineFile("ships/kav.shp", "/home/m"), "/home/m/ships/kav.shp");
    EXPECT_EQ(CommandLineFile("Корабль/船.shp", "/home/m"), "/home/m/Корабль/船.shp");
}

} // namespace
} // namespace hf
