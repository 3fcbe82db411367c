#include "base/Paths.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

class PathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("hf-paths-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        WriteFileAtomically(path, text);
    }
    std::string read(const fs::path &path)
    {
        const auto bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    fs::path folder;
};

TEST(Paths, EightBitTextConvertsToUtf8AndBack)
{
    const struct {
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"ship.peo", "ship.peo"},
        {"Sch\xe4tze", "Sch\xc3\xa4tze"},
        {"\x80", "\xe2\x82\xac"}, // the euro sign of the 0x80..0x9F block
        {"\x9f", "\xc5\xb8"},
        {"\x81", "\xc2\x81"}, // a byte CP1252 leaves undefined survives the round trip
        {"\xff", "\xc3\xbf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
    }
    // Characters CP1252 cannot hold, stray and cut-off sequences become '?'.
    EXPECT_EQ(Utf8ToCp1252("a\xe2\x80\x8b"
                           "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCp1252("a\x80z"), "a?z");
    EXPECT_EQ(Utf8ToCp1252("a\xc3"), "a?");
}

TEST(Paths, NamesAndBasesFollowTheGameFiles)
{
    EXPECT_EQ(PathFromText("ships\\kav/hull.peo"), fs::path("ships/kav/hull.peo"));
    EXPECT_EQ(TextFromPath(PathFromText("Sch\xe4tze\\a.peo")), "Sch\xe4tze/a.peo");

    const struct {
        const char *path;
        const char *base;
    } bases[] = {{"C:\\ships\\kav.frigate.peo", "C:\\ships\\kav.frigate."},
                 {"hull.", "hull."},
                 {"old.ships/noext", "old."}, // the last dot may be a folder's
                 {"noext", ""},
                 {"", ""}};
    for (const auto &c : bases)
        EXPECT_EQ(BaseName(c.path), c.base) << c.path;

    const struct {
        const char *name;
        bool plain;
    } names[] = {{"hull.lif", true}, {"Sch\xe4tze.lif", true}, {"", false},    {".", false},
                 {"..", false},      {"a\\b.lif", false},      {"a/b", false}, {"C:x", false},
                 {"a\tb", false},    {"a\x7f", false},         {"..lif", true}};
    for (const auto &c : names)
        EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

TEST_F(PathsTest, ExistingFilesResolveExactlyFirstThenIgnoringCase)
{
    write(folder / "Ships" / "Kav.PEO", "mixed");
    write(folder / "Ships" / "exact.peo", "lower");
    write(folder / "Ships" / "EXACT.PEO", "upper");

    EXPECT_EQ(ResolveExisting(folder, "ships\\kav.peo"), folder / "Ships" / "Kav.PEO");
    EXPECT_EQ(ResolveExisting(folder, "SHIPS/KAV.peo"), folder / "Ships" / "Kav.PEO");
    EXPECT_EQ(ResolveExisting(folder, "Ships/EXACT.PEO"), folder / "Ships" / "EXACT.PEO");
    EXPECT_EQ(ResolveExisting(folder, "Ships/exact.peo"), folder / "Ships" / "exact.peo");
    EXPECT_EQ(ResolveExisting({}, TextFromPath(folder / "ships" / "KAV.peo")),
              folder / "Ships" / "Kav.PEO");
    EXPECT_EQ(ResolveExisting(folder, "Ships/../ships/kav.peo"),
              folder / "Ships" / ".." / "Ships" / "Kav.PEO");
    EXPECT_FALSE(ResolveExisting(folder, "Ships/missing.peo"));
    EXPECT_FALSE(ResolveExisting(folder, "Nowhere/kav.peo"));
    EXPECT_FALSE(ResolveExisting(folder, ""));
}

TEST_F(PathsTest, FilesAreAppendedReadWrittenAndCopied)
{
    const fs::path log = folder / "a.log";
    AppendLine(log, "first");
    AppendLine(log, "");
    AppendLine(log, "third");
    EXPECT_EQ(read(log), "first\r\n\r\nthird\r\n");

    const fs::path copy = folder / "copy.log";
    write(copy, "an older and longer text");
    CopyReplacing(log, copy);
    EXPECT_EQ(read(copy), "first\r\n\r\nthird\r\n");

    EXPECT_THROW(ReadFileBytes(folder / "missing"), Error);
    // A folder named where a file is expected fails cleanly instead of asking for its "size".
    EXPECT_THROW(ReadFileBytes(folder), Error);
    // The unfilled buffer reads the same bytes and fails the same way.
    const FileBuffer buffer = ReadFileBuffer(log);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(log);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.bytes().begin(), buffer.bytes().end()), bytes);
    write(folder / "empty", "");
    EXPECT_EQ(ReadFileBuffer(folder / "empty").size(), 0u);
    EXPECT_THROW(ReadFileBuffer(folder / "missing"), Error);
    EXPECT_THROW(ReadFileBuffer(folder), Error);
    EXPECT_THROW(CopyReplacing(folder / "missing", copy), Error);
    EXPECT_EQ(read(copy), "first\r\n\r\nthird\r\n");
    EXPECT_THROW(AppendLine(folder / "no" / "such.log", "x"), Error);
}

TEST_F(PathsTest, AFailedWriteKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    // A folder in the way of the target: the rename fails after the whole write.
    const fs::path blocked = folder / "target.peo";
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(WriteFileAtomically(blocked, std::string("new")), Error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_THROW(WriteFileAtomically(folder / "no" / "such.peo", std::string("new")), Error);

    std::vector<fs::path> left;
    for (const auto &entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"target.peo"});
}

TEST_F(PathsTest, TheProgramFolderIsTheExecutablesWhenWritable)
{
    EXPECT_EQ(ChooseProgramFolder(folder, folder / "data"), folder);
    EXPECT_FALSE(fs::exists(folder / "data"));
    const fs::path data = folder / "user" / "data";
    EXPECT_EQ(ChooseProgramFolder(folder / "not-there", data), data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(ChooseProgramFolder({}, data), data);
}

} // namespace
} // namespace hf
