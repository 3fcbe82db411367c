/*
 * Covers the path and file helpers in two ways. Tables of literal names check the conversions
 * between CP1252, UTF-8 and file system bytes, and the rules for base names and plain names. The
 * other tests work on real files in a temporary folder: looking names up without regard to letter
 * case, appending, copying, and replacing a file through a temporary one that is renamed over it.
 * Links, permissions and file locks are set up for real, so these tests need a POSIX system and a
 * file system that tells upper from lower case.
 */
#include "base/Paths.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hf {
namespace {

// Gives each test a folder of its own under the system's temporary folder and removes it with all
// its contents afterwards, so files left by one test cannot change the result of another.
class PathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps test processes that run side by side out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("hf-paths-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Makes the parent folders first, because WriteFileAtomically throws when the target's folder
    // is not there. The file then goes through the same atomic write that other tests examine.
    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        WriteFileAtomically(path, text);
    }
    // Goes through the byte reader, so carriage returns and zero bytes reach the comparison
    // unchanged.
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
    // Both directions are checked on each row, so the table holds only texts that survive the
    // round trip. Lossy cases stand apart below.
    for (const auto &c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
    }
    // Characters CP1252 cannot hold, stray and cut-off sequences become '?'.
    EXPECT_EQ(Utf8ToCp1252("a\xe2\x80\x8b"
                           "b"),
              "a?b");
    // 0x80 is a continuation byte with no lead byte before it, and in the next check 0xC3 is a
    // lead byte with nothing after it. Each costs one '?' and the text around it is kept.
    EXPECT_EQ(Utf8ToCp1252("a\x80z"), "a?z");
    EXPECT_EQ(Utf8ToCp1252("a\xc3"), "a?");
}

// Folder and file names in Cyrillic, CJK and Latin-1 letters, as UTF-8.
const std::string kCyrillic = "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBB\xD1\x8C"; // Korabl
const std::string kCjk = "\xE8\x88\xB9";                                                  // ship
// The letter in the middle is C3 A2 in UTF-8 and the single byte E2 in CP1252, which is why the
// game names below are spelled with \xE2.
const std::string kLatin1 = "B\xC3\xA2timent";

TEST(Paths, PathTextsAreTheFileSystemsBytesExactly)
{
    // Mixes three scripts in one path, to show that no conversion happens on the way in or out.
    const std::string text = "/tmp/" + kCyrillic + "/" + kCjk + "/" + kLatin1 + ".peo";
    EXPECT_EQ(PathFromText(text).native(), text);
    EXPECT_EQ(TextFromPath(PathFromText(text)), text);
    // A name on disk need not be UTF-8 at all: its bytes still go through unchanged.
    EXPECT_EQ(TextFromPath(PathFromText("caf\xE9.peo")), "caf\xE9.peo");
    // Names from the game's files are CP1252 and become UTF-8 where they join a path.
    EXPECT_EQ(PathFromGameText("ships\\B\xE2timent.peo"), fs::path("ships/" + kLatin1 + ".peo"));
    // The way back: the two UTF-8 bytes of the letter become the one CP1252 byte again.
    EXPECT_EQ(GameTextFromPath(fs::path(kLatin1 + ".peo")), "B\xE2timent.peo");
}

TEST(Paths, ShownTextKeepsUtf8LettersAndReadsOtherBytesAsCp1252)
{
    // The choice is made sequence by sequence, not for the whole text, so one message can hold
    // both encodings. In the overlong row C0 and 80 are read as two separate CP1252 bytes, giving
    // C3 80 and E2 82 AC.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "plain"},
        {"Cannot open /" + kCyrillic + "/" + kCjk + ".log",
         "Cannot open /" + kCyrillic + "/" + kCjk + ".log"},
        {"B\xE2timent", kLatin1}, // a CP1252 name
        {"/" + kCyrillic + "/ 'B\xE2timent'", "/" + kCyrillic + "/ 'B\xC3\xA2timent'"}, // both
        {"\x80 \xC3", "\xE2\x82\xAC \xC3\x83"},           // euro; a lead byte cut off
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},             // an overlong form is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // nor a surrogate
        {"\xF0\x9F\x9A\xA2", "\xF0\x9F\x9A\xA2"},         // four bytes
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShownUtf8(c.text), c.shown) << c.text;
}

TEST(Paths, NamesAndBasesFollowTheGameFiles)
{
    // Backslashes become slashes, since on POSIX a backslash would be an ordinary character of the
    // name. The next check shows that the other bytes stay as they are.
    EXPECT_EQ(PathFromText("ships\\kav/hull.peo"), fs::path("ships/kav/hull.peo"));
    EXPECT_EQ(TextFromPath(PathFromText("Sch\xe4tze\\a.peo")), "Sch\xe4tze/a.peo");

    // The base runs up to and including the last dot, so an extension can be put straight after
    // it. Without a dot it is empty. Folder separators are not looked at, so "old.ships/noext"
    // gives "old.".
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

    // A plain name can stand as one file inside a folder: separators, colons and control
    // characters are refused, and so are the empty name and the two dot names. "..lif" passes
    // because only the whole names "." and ".." are special.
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
    // This file and the next differ in letter case alone, so a search that ignores case could find
    // either one. An exact match has to win for the two to stay distinct.
    write(folder / "Ships" / "exact.peo", "lower");
    write(folder / "Ships" / "EXACT.PEO", "upper");

    EXPECT_EQ(ResolveExisting(folder, "ships\\kav.peo"), folder / "Ships" / "Kav.PEO");
    EXPECT_EQ(ResolveExisting(folder, "SHIPS/KAV.peo"), folder / "Ships" / "Kav.PEO");
    EXPECT_EQ(ResolveExisting(folder, "Ships/EXACT.PEO"), folder / "Ships" / "EXACT.PEO");
    EXPECT_EQ(ResolveExisting(folder, "Ships/exact.peo"), folder / "Ships" / "exact.peo");
    // With an empty folder the name is taken as an absolute path, and its folders are matched
    // without regard to case as well.
    EXPECT_EQ(ResolveExisting({}, TextFromPath(folder / "ships" / "KAV.peo")),
              folder / "Ships" / "Kav.PEO");
    // The ".." stays in the result instead of being folded away, and the part after it is still
    // matched to the name on disk.
    EXPECT_EQ(ResolveExisting(folder, "Ships/../ships/kav.peo"),
              folder / "Ships" / ".." / "Ships" / "Kav.PEO");
    EXPECT_FALSE(ResolveExisting(folder, "Ships/missing.peo"));
    EXPECT_FALSE(ResolveExisting(folder, "Nowhere/kav.peo"));
    EXPECT_FALSE(ResolveExisting(folder, ""));
}

TEST_F(PathsTest, FilesAreAppendedReadWrittenAndCopied)
{
    const fs::path log = folder / "a.log";
    // The first call makes the file. Each call ends its line with CR LF, so the empty text leaves
    // a bare line end.
    AppendLine(log, "first");
    AppendLine(log, "");
    AppendLine(log, "third");
    EXPECT_EQ(read(log), "first\r\n\r\nthird\r\n");

    const fs::path copy = folder / "copy.log";
    // The old text has 24 bytes and the log 16, so a copy that wrote over it without cutting it
    // short would leave eight old bytes at the end.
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
    // An empty file is a valid result of size 0 and must not be taken for a failed read.
    write(folder / "empty", "");
    EXPECT_EQ(ReadFileBuffer(folder / "empty").size(), 0u);
    EXPECT_THROW(ReadFileBuffer(folder / "missing"), Error);
    EXPECT_THROW(ReadFileBuffer(folder), Error);
    // The source is missing, so the copy has to fail before it touches the target; the next line
    // checks that the old content is still there.
    EXPECT_THROW(CopyReplacing(folder / "missing", copy), Error);
    EXPECT_EQ(read(copy), "first\r\n\r\nthird\r\n");
    // Appending makes a missing file but not a missing folder.
    EXPECT_THROW(AppendLine(folder / "no" / "such.log", "x"), Error);
}

TEST_F(PathsTest, AFailedWriteKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    // A folder in the way of the target: the rename fails after the whole write.
    const fs::path blocked = folder / "target.peo";
    // The inner folder shows afterwards whether the blocked target was left whole.
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(WriteFileAtomically(blocked, std::string("new")), Error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_THROW(WriteFileAtomically(folder / "no" / "such.peo", std::string("new")), Error);

    // Lists all that is left in the folder. One entry means that neither failed write left a
    // temporary file, and that the missing folder "no" was not made on the way.
    std::vector<fs::path> left;
    for (const auto &entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"target.peo"});
}

TEST_F(PathsTest, LetterCaseIsIgnoredForCp1252LettersToo)
{
    // Names on disk are UTF-8; names from the game's files are CP1252.
    write(folder / "caf\xC3\xA9.LiF", "e acute");
    // On disk this letter is the capital, which CP1252 has at 0x8A, while the name looked for has
    // the small one at 0x9A. The pair lies outside ASCII and Latin-1, so folding those ranges
    // alone would miss it.
    write(folder / "\xC5\xA0koda.lif", "s caron");
    write(folder / "\xC5\x92uvre.lif", "oe");
    write(folder / "\xC3\xBF.lif", "y diaeresis");
    // The rows go both ways, from capital to small and from small to capital. An accent is not a
    // matter of case, so "CAFE.lif" must not find the accented name.
    const struct {
        std::string cp1252;
        std::string found; // UTF-8, "" for none
    } cases[] = {
        {"CAF\xC9.lif", "caf\xC3\xA9.LiF"},
        {"caf\xE9.LIF", "caf\xC3\xA9.LiF"},
        {"CAFE.lif", ""},
        {"\x9Akoda.LIF", "\xC5\xA0koda.lif"},
        {"\x9Cuvre.lif", "\xC5\x92uvre.lif"},
        {"\x9F.lif", "\xC3\xBF.lif"},
        {"\xD7.lif", ""}, // the multiplication sign is no letter: it does not fold to 0xF7
    };
    // One lookup serves all the rows and has to agree with ResolveExisting on each, whether a file
    // is found or not.
    FolderLookup lookup;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.found);
        // A name from a file is converted where it joins a path.
        const auto resolved = ResolveExisting(folder, Cp1252ToUtf8(c.cp1252));
        const auto looked = lookup.Resolve(folder, Cp1252ToUtf8(c.cp1252));
        if (c.found.empty()) {
            EXPECT_FALSE(resolved);
            EXPECT_FALSE(looked);
        } else {
            EXPECT_EQ(resolved, folder / c.found);
            EXPECT_EQ(looked, folder / c.found);
        }
    }
}

TEST_F(PathsTest, AFolderLookupListsEachFolderOnce)
{
    write(folder / "Meshes" / "Hull.peo", "1");
    // The lookup remembers the folders it has listed, so it suits a stretch of work in which they
    // do not change.
    FolderLookup lookup;
    EXPECT_EQ(lookup.Resolve(folder, "meshes\\HULL.PEO"), folder / "Meshes" / "Hull.peo");
    // An absolute path with an empty folder must lead to the same file as the relative name above.
    EXPECT_EQ(lookup.Resolve({}, TextFromPath(folder / "MESHES" / "hull.peo")),
              folder / "Meshes" / "Hull.peo");
    EXPECT_FALSE(lookup.Resolve(folder, "meshes\\gun.peo"));
    EXPECT_FALSE(lookup.Resolve(folder, ""));
    // Made after the folder was listed: this lookup does not see it, a fresh one does.
    write(folder / "Meshes" / "Gun.peo", "2");
    // The answer comes from the remembered listing, so the miss is repeated although the file now
    // exists.
    EXPECT_FALSE(lookup.Resolve(folder, "meshes\\gun.peo"));
    EXPECT_EQ(FolderLookup().Resolve(folder, "meshes\\gun.peo"), folder / "Meshes" / "Gun.peo");
}

TEST_F(PathsTest, FailedFileOperationsEndWithTheSystemsReason)
{
    // Runs an operation and returns the message of the Error it throws. An operation that succeeds
    // gives "no failure", which matches none of the expected texts; other exceptions pass through
    // and fail the test.
    const auto failure = [](auto &&operation) -> std::string {
        try {
            operation();
        } catch (const Error &e) {
            return e.what();
        }
        return "no failure";
    };
    // Neither the file nor its folder exists, so the three operations that use this path fail for
    // the same reason and differ only in the words before it.
    const std::string missing = TextFromPath(folder / "no" / "such.peo");
    EXPECT_EQ(failure([&] { WriteFileAtomically(folder / "no" / "such.peo", std::string("x")); }),
              "Cannot write " + missing + ": No such file or directory");
    EXPECT_EQ(failure([&] { ReadFileBytes(folder / "no" / "such.peo"); }),
              "Cannot open " + missing + ": No such file or directory");
    EXPECT_EQ(failure([&] { ReadFileBytes(folder); }),
              "Cannot open " + TextFromPath(folder) + ": Is a directory");
    EXPECT_EQ(failure([&] { AppendLine(folder / "no" / "such.peo", "x"); }),
              "Cannot open for appending " + missing + ": No such file or directory");
    fs::create_directories(folder / "target.peo");
    // "Cannot replace" rather than "Cannot write": the new content could be written beside the
    // target, and it is the final rename that a folder in the way stops.
    EXPECT_EQ(failure([&] { WriteFileAtomically(folder / "target.peo", std::string("x")); }),
              "Cannot replace " + TextFromPath(folder / "target.peo") + ": Is a directory");
}

TEST_F(PathsTest, WritingThroughALinkReplacesItsTargetWithTheTargetsMode)
{
    fs::create_directories(folder / "real");
    const fs::path file = folder / "real" / "ship.peo";
    write(file, "old");
    // Set to owner only, so that a replacement made with default permissions would show up in the
    // mode check below.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // A relative link, and a link to that link.
    fs::create_symlink(fs::path("real") / "ship.peo", folder / "link.peo");
    // A relative link is read from the folder that holds it, so second.peo leads to link.peo and
    // from there to real/ship.peo.
    fs::create_symlink("link.peo", folder / "second.peo");

    WriteFileAtomically(folder / "second.peo", std::string("new"));
    // Renaming onto a link's own name would put a plain file in its place. Both links must
    // therefore be followed to the end before the write, and both must still be links after it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.peo")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "second.peo")));
    EXPECT_EQ(read(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    // The temporary was made beside the real file and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);

    // A link to a file not yet there makes that file.
    fs::create_symlink(fs::path("real") / "new.peo", folder / "dangling.peo");
    // The folder "real" is already there, so the file itself is all that has to be made.
    WriteFileAtomically(folder / "dangling.peo", std::string("made"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "dangling.peo")));
    EXPECT_EQ(read(folder / "real" / "new.peo"), "made");

    // A loop of links fails as the system says.
    fs::create_symlink("loop2.peo", folder / "loop1.peo");
    // The two links point at each other, so following them never reaches a file.
    fs::create_symlink("loop1.peo", folder / "loop2.peo");
    // Caught by hand because the system's reason in the message matters here as well as the type.
    // Reaching the line after the write is itself a failure.
    try {
        WriteFileAtomically(folder / "loop1.peo", std::string("x"));
        ADD_FAILURE() << "a loop of links was written";
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("Too many levels of symbolic links"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(PathsTest, AReplacedFileKeepsItsUnusualMode)
{
    const fs::path file = folder / "shared.peo";
    write(file, "old");
    // This is mode 0664. With the common umask of 022 a newly made file would lose the group's
    // write bit, so the check passes there only if the old mode is put on the replacement.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                           | fs::perms::group_write | fs::perms::others_read;
    fs::permissions(file, mode);
    WriteFileAtomically(file, std::string("new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, mode);
    EXPECT_EQ(read(file), "new");
}

TEST_F(PathsTest, ACopyMadeAnewIsReadableByNoMoreUsersThanItsSource)
{
    const fs::path source = folder / "private.LiF";
    write(source, "secret");
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(source, ownerOnly);
    // The target does not exist yet, so its mode has to come from the source: 0600, where a
    // default would often let others read.
    CopyReplacing(source, folder / "private.old");
    EXPECT_EQ(fs::status(folder / "private.old").permissions() & fs::perms::mask, ownerOnly);
    EXPECT_EQ(read(folder / "private.old"), "secret");

    // The copy of a read-only file is still the owner's to replace.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    fs::permissions(source, readOnly);
    CopyReplacing(source, folder / "shared.pe~");
    // The source is 0440 and the copy 0640: the owner's write bit is added and no one else gains
    // anything.
    EXPECT_EQ(fs::status(folder / "shared.pe~").permissions() & fs::perms::mask,
              readOnly | fs::perms::owner_write);
    // The same copy again, this time over the file it has just made.
    EXPECT_NO_THROW(CopyReplacing(source, folder / "shared.pe~"));
}

TEST_F(PathsTest, AWriteTakesAwayOnlyTheStaleTemporariesOfItsOwnFile)
{
    const fs::path file = folder / "kav.peo";
    write(file, "old");
    write(folder / "victim", "victim");
    // Left by writes of this file that were killed half-way: ours, and no one's any more.
    const std::vector<std::string> stale = {".kav.peo.1234567890123.tmp", ".kav.peo.0.tmp",
                                            ".kav.peo.18446744073709551615.tmp"};
    for (const auto &name : stale)
        write(folder / name, std::string(1000, 'x'));
    // Not of our naming, another file's, or not a plain file of ours.
    const std::vector<std::string> others = {".kav.peo.12a.tmp",
                                             ".kav.peo..tmp",
                                             ".kav.peo.5.tmp.bak",
                                             "kav.peo.5.tmp",
                                             ".kav.peo.5.5.tmp",
                                             ".other.peo.5.tmp",
                                             ".kav.peo.123456789012345678901.tmp",
                                             ".kav.peo.5.TMP",
                                             ".kav.pe.5.tmp",
                                             ".kav.peoo.5.tmp"};
    // Each file holds its own name, so the check at the end sees a changed file as well as a
    // missing one.
    for (const auto &name : others)
        write(folder / name, name);
    // The name fits the pattern but it is a link. It must stay, and its target must not be emptied
    // or removed through it.
    fs::create_symlink("victim", folder / ".kav.peo.77.tmp");
    // A folder whose name fits the pattern, with something inside to show that it was not cleared
    // out.
    fs::create_directories(folder / ".kav.peo.78.tmp" / "inside");
    // One being written at this moment by another writer of the same file, which holds it.
    write(folder / ".kav.peo.79.tmp", "half");
    // A flock lock belongs to the open file, not to the process, so a second open of this name
    // meets the lock even within this test. That lets one process play both writers.
    const int writer = ::open((folder / ".kav.peo.79.tmp").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    // The lock is held for the whole write and released by the close after it; closing earlier
    // would make the half-written file look abandoned.
    WriteFileAtomically(file, std::string("new"));
    ::close(writer);

    EXPECT_EQ(read(file), "new");
    // symlink_status looks at the name itself without following it, so a leftover entry of any
    // kind would count as present.
    for (const auto &name : stale)
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
    for (const auto &name : others)
        EXPECT_EQ(read(folder / name), name);
    EXPECT_TRUE(fs::is_symlink(folder / ".kav.peo.77.tmp"));
    EXPECT_EQ(read(folder / "victim"), "victim");
    EXPECT_TRUE(fs::is_directory(folder / ".kav.peo.78.tmp" / "inside"));
    EXPECT_EQ(read(folder / ".kav.peo.79.tmp"), "half");
}

TEST_F(PathsTest, TheProgramFolderIsTheExecutablesWhenWritable)
{
    // The first folder exists and can be written to, so it is chosen. The second must not even be
    // made, as the next line checks.
    EXPECT_EQ(ChooseProgramFolder(folder, folder / "data"), folder);
    EXPECT_FALSE(fs::exists(folder / "data"));
    const fs::path data = folder / "user" / "data";
    // The first folder is missing, so the second is used and made together with its parent "user",
    // which is not there either.
    EXPECT_EQ(ChooseProgramFolder(folder / "not-there", data), data);
    EXPECT_TRUE(fs::is_directory(data));
    // An empty path for the executable's folder also leads to the second one, which by now exists.
    EXPECT_EQ(ChooseProgramFolder({}, data), data);
}

} // namespace
} // namespace hf
