/*
 * Runs the start-up reading of the preferences against a store in memory and checks the record,
 * the stored texts, the log lines and the reported errors. Start-up logs a three-line header and
 * then goes through the preference names: a value that can be read fills its field, while a
 * missing or unreadable one is set to its default and written back. The order of kPrefNames ties
 * the expectations together, as the stored forms and log lines are matched to it by index. Tests
 * of a later start first run once on an empty store to fill it.
 */
#include "frame/HullforgePrefs.h"
#include "frame/FileLog.h"
#include "base/MemoryPrefsStore.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace hf {
namespace {

const std::string kKey = kPrefsKeyPath;

// The stored forms of a first start, in store order.
const std::vector<std::string> kDefaultStoredForms = {
    "0 128 255", "0 0 160", "1", "1", "1", "1",    "1", "0", " ",
    "3",         "255 0 0", "1", "0", "1", "1026", "0", "0"};

// A clock that stands still makes the first log line predictable, so whole logs can be compared.
std::string fixedNow()
{
    return "2024-05-01 12:34:56";
}

// One program start with its own record, log and error list. The store comes from outside, so two
// of these run on the same store act as a first and a second start.
struct StartUp {
    Preferences prefs;
    test::RecordingLog log;
    test::RecordingErrorReporter errors;

    void run(PrefsStore &store) { CheckForHullforgePrefs(prefs, store, log, errors, fixedNow); }
    // Defaults are counted by their log line, because the record cannot tell a default from a
    // stored value that happens to equal it.
    long defaultsSet() const
    {
        return std::count(log.mainLines.begin(), log.mainLines.end(),
                          "Setting default preferences");
    }
};

void expectDefaults(const Preferences &p)
{
    const Preferences d = test::TestServices::defaultPrefs();
    EXPECT_EQ(p.info.appTitle, "Hullforge v2.0 beta 2");
    EXPECT_EQ(p.info.appVersion, "2.0 beta 2");
    EXPECT_EQ(p.info.appName, "Hullforge");
    // The colour parts compared are those with a nonzero stored default: for "0 128 255" that is
    // green and blue.
    EXPECT_EQ(p.PlayerBaseColor.green, d.PlayerBaseColor.green);
    EXPECT_EQ(p.PlayerBaseColor.blue, d.PlayerBaseColor.blue);
    EXPECT_EQ(p.PlayerStripeColor.blue, d.PlayerStripeColor.blue);
    EXPECT_EQ(p.selectionColour.red, d.selectionColour.red);
    EXPECT_TRUE(p.DrawTeamColours && p.AlwaysShowBackup && p.CreateGunChunkOnClone
                && p.ShowMexObjects && p.ObjectSharing);
    EXPECT_FALSE(p.UseCustomStartDir);
    EXPECT_EQ(p.LogLevel, 1);
    // One blank, not an empty text: saving an empty start folder puts the blank into the record as
    // well.
    EXPECT_EQ(p.CustomStartDir, " ");
    EXPECT_EQ(p.NavLightSize, 3);
    EXPECT_EQ(p.DefaultFileType, 0);
    EXPECT_EQ(p.RenderBackground, 1);
    EXPECT_EQ(p.DefaultFileFormat, 1026);
    EXPECT_EQ(p.MouseControl, 0);
    EXPECT_EQ(p.DuplicateMaterials, 0);
}

TEST(HullforgePrefs, FirstStartLogsTheHeaderAndStoresEveryDefault)
{
    MemoryPrefsStore store;
    StartUp start;
    start.run(store);

    std::vector<std::string> expected = {"Hullforge log opened: 2024-05-01 12:34:56",
                                         std::string(30, '-'),
                                         "Version set: Hullforge v2.0 beta 2"};
    // A default takes two lines: the name with nothing after the colon, as no value was found, and
    // then the notice. For 17 names that makes 3 + 2 * 17 = 37 lines in all.
    for (const char *name : kPrefNames) {
        expected.push_back(std::string(name) + ": ");
        expected.push_back("Setting default preferences");
    }
    EXPECT_EQ(start.log.mainLines, expected);
    EXPECT_TRUE(start.errors.reported.empty());
    expectDefaults(start.prefs);

    ASSERT_EQ(store.key(kKey).size(), 17u);
    for (std::size_t i = 0; i < kPrefNames.size(); ++i) {
        const PrefsValue &value = store.key(kKey)[kPrefNames[i]];
        // Numbers and flags are stored as text too, such as "3" or "1", so each start has to parse
        // them again.
        EXPECT_EQ(value.type, PrefsValueType::Text) << kPrefNames[i];
        EXPECT_EQ(value.text, kDefaultStoredForms[i]) << kPrefNames[i];
    }
    EXPECT_EQ(store.openKeys, 0); // every key is closed again
}

TEST(HullforgePrefs, FirstStartWritesTheProgramLogFile)
{
    // The random number keeps the folders of separate runs apart.
    const fs::path folder =
        fs::temp_directory_path() / ("hf-prefs-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    MemoryPrefsStore store;
    Preferences prefs;
    // The log takes its level from the same record that start-up fills, so the record is declared
    // first and has to outlive the log.
    FileLog log(folder, prefs);
    test::RecordingErrorReporter errors;
    CheckForHullforgePrefs(prefs, store, log, errors, fixedNow);

    // Here the bytes on disk are compared, so the CR and LF that end each line count as well.
    std::string expected = "Hullforge log opened: 2024-05-01 12:34:56\r\n" + std::string(30, '-')
                           + "\r\nVersion set: Hullforge v2.0 beta 2\r\n";
    for (const char *name : kPrefNames)
        expected += std::string(name) + ": \r\nSetting default preferences\r\n";
    const auto bytes = ReadFileBytes(folder / "hullforge.log");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_TRUE(errors.reported.empty());
    fs::remove_all(folder);
}

TEST(HullforgePrefs, SecondStartReadsTheStoredValuesBack)
{
    MemoryPrefsStore store;
    StartUp first;
    first.run(store);
    StartUp second;
    second.run(store);

    // Whatever the first start wrote must be accepted by the next one, including the single blank
    // of the start folder.
    EXPECT_EQ(second.defaultsSet(), 0);
    // A value that is found takes one line instead of two, which gives 20 lines where the first
    // start had 37.
    ASSERT_EQ(second.log.mainLines.size(), 3u + 17u);
    for (std::size_t i = 0; i < kPrefNames.size(); ++i)
        EXPECT_EQ(second.log.mainLines[3 + i],
                  std::string(kPrefNames[i]) + ": " + kDefaultStoredForms[i]);
    expectDefaults(second.prefs);
}

// Each kind of preference is read by its own rule. Flags fall back to false without being
// replaced: "-1", "True" and "1 " do so. A number is what follows the blank, so "a 2" gives 2,
// while "2 a" and "7 " hold no number there and count as missing. A half is rounded to the even
// neighbour, 4.5 to 4. A colour with a single blank counts as missing, but "a b c d" has enough
// parts and reads as zeros.
TEST(HullforgePrefs, StoredValuesReadAsTheirKindOrCountAsMissing)
{
    using Check = std::function<void(const Preferences &)>;
    // Well past the size limit, which lies between the 1023 bytes that are still read and the 1024
    // that count as missing.
    const std::string longText(2000, 'x');
    const struct {
        const char *what;
        std::string name;
        std::optional<PrefsValue> stored; // nothing: the value is removed
        long defaults;                    // values set to their default
        // A value replaced by its default is also repaired in the store. One that was read stays
        // as it was, even where the field differs: "4.5" is kept although the field gets 4.
        std::string storedAfter;          // text of the value in the store afterwards
        Check check;
    } cases[] = {
        {"missing value", "NavLightSize", std::nullopt, 1, "3",
         [](const Preferences &p) { EXPECT_EQ(p.NavLightSize, 3); }},
        {"flag as -1", "DrawTeamColours", PrefsValue{PrefsValueType::Text, "-1"}, 0, "-1",
         [](const Preferences &p) { EXPECT_FALSE(p.DrawTeamColours); }},
        {"flag as True", "DrawTeamColours", PrefsValue{PrefsValueType::Text, "True"}, 0, "True",
         [](const Preferences &p) { EXPECT_FALSE(p.DrawTeamColours); }},
        {"flag as '1 '", "DrawTeamColours", PrefsValue{PrefsValueType::Text, "1 "}, 0, "1 ",
         [](const Preferences &p) { EXPECT_FALSE(p.DrawTeamColours); }},
        {"number after a blank", "LogLevel", PrefsValue{PrefsValueType::Text, "a 2"}, 0, "a 2",
         [](const Preferences &p) { EXPECT_EQ(p.LogLevel, 2); }},
        {"negative number", "LogLevel", PrefsValue{PrefsValueType::Text, "-1"}, 0, "-1",
         [](const Preferences &p) { EXPECT_EQ(p.LogLevel, -1); }},
        {"rounded number", "NavLightSize", PrefsValue{PrefsValueType::Text, "4.5"}, 0, "4.5",
         [](const Preferences &p) { EXPECT_EQ(p.NavLightSize, 4); }},
        // Values that are not numbers: read as missing, the rest is still read.
        {"not a number", "LogLevel", PrefsValue{PrefsValueType::Text, "2 a"}, 1, "1",
         [](const Preferences &p) {
             EXPECT_EQ(p.LogLevel, 1);
             EXPECT_EQ(p.DefaultFileFormat, 1026);
         }},
        {"'2 x'", "NavLightSize", PrefsValue{PrefsValueType::Text, "2 x"}, 1, "3",
         [](const Preferences &p) { EXPECT_EQ(p.NavLightSize, 3); }},
        {"trailing blank", "NavLightSize", PrefsValue{PrefsValueType::Text, "7 "}, 1, "3",
         [](const Preferences &p) { EXPECT_EQ(p.NavLightSize, 3); }},
        {"beyond 16 bits", "DefaultFileFormat", PrefsValue{PrefsValueType::Text, "70000"}, 1,
         "1026", [](const Preferences &p) { EXPECT_EQ(p.DefaultFileFormat, 1026); }},
        {"colour with one blank", "selectionColour", PrefsValue{PrefsValueType::Text, "5 5"}, 1,
         "255 0 0", [](const Preferences &p) { EXPECT_EQ(p.selectionColour.red, 255); }},
        {"colour beyond 32 bits", "PlayerBaseColor", PrefsValue{PrefsValueType::Text, "1e40 0 0"},
         1, "0 128 255", [](const Preferences &p) { EXPECT_EQ(p.PlayerBaseColor.blue, 255); }},
        {"colour read as stored", "PlayerBaseColor", PrefsValue{PrefsValueType::Text, "12.6 0 300"},
         0, "12.6 0 300",
         [](const Preferences &p) {
             // Reading neither rounds a colour part nor caps it at 255; rounding happens when the
             // colour is saved.
             EXPECT_FLOAT_EQ(p.PlayerBaseColor.red, 12.6f);
             EXPECT_EQ(p.PlayerBaseColor.green, 0);
             EXPECT_EQ(p.PlayerBaseColor.blue, 300);
         }},
        {"colour parts not numbers", "PlayerStripeColor",
         PrefsValue{PrefsValueType::Text, "a b c d"}, 0, "a b c d",
         [](const Preferences &p) { EXPECT_EQ(p.PlayerStripeColor.blue, 0); }},
        {"blank start folder", "CustomStartDir", PrefsValue{PrefsValueType::Text, " "}, 0, " ",
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, " "); }},
        {"expand text kept as is", "CustomStartDir",
         PrefsValue{PrefsValueType::ExpandText, "%HOME%\\ships"}, 0, "%HOME%\\ships",
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, "%HOME%\\ships"); }},
        {"text cut at a zero byte", "CustomStartDir",
         PrefsValue{PrefsValueType::Text, std::string("ab\0cd", 5)}, 0, std::string("ab\0cd", 5),
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, "ab"); }},
        {"1023 bytes fit", "CustomStartDir",
         PrefsValue{PrefsValueType::Text, std::string(1023, 'd')}, 0, std::string(1023, 'd'),
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir.size(), 1023u); }},
        {"1024 bytes do not", "CustomStartDir",
         PrefsValue{PrefsValueType::Text, std::string(1024, 'd')}, 1, " ",
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, " "); }},
        {"2000 bytes", "LogLevel", PrefsValue{PrefsValueType::Text, longText}, 1, "1",
         [](const Preferences &p) { EXPECT_EQ(p.LogLevel, 1); }},
        {"empty text", "MouseControl", PrefsValue{PrefsValueType::Text, ""}, 1, "0",
         [](const Preferences &p) { EXPECT_EQ(p.MouseControl, 0); }},
        {"number where text is expected", "CustomStartDir",
         PrefsValue{PrefsValueType::Number, "", 42}, 0, "",
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, "42"); }},
        {"32-bit number", "DefaultFileFormat", PrefsValue{PrefsValueType::Number, "", 1280}, 0, "",
         [](const Preferences &p) { EXPECT_EQ(p.DefaultFileFormat, 1280); }},
        {"other type", "RenderBackground", PrefsValue{PrefsValueType::Other, "\x01\x02"}, 1, "1",
         [](const Preferences &p) { EXPECT_EQ(p.RenderBackground, 1); }},
        {"non-ASCII text", "CustomStartDir", PrefsValue{PrefsValueType::Text, "C:\\Sch\xe4tze"}, 0,
         "C:\\Sch\xe4tze",
         [](const Preferences &p) { EXPECT_EQ(p.CustomStartDir, "C:\\Sch\xe4tze"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPrefsStore store;
        StartUp first;
        // Every row gets a new store filled with all the defaults, so its one change is the only
        // cause of a default on the next start.
        first.run(store);
        store.key(kKey)["DuplicateMaterials"].text = "1"; // proves the last value is read
        if (c.stored)
            store.key(kKey)[c.name] = *c.stored;
        else
            store.key(kKey).erase(c.name);

        StartUp start;
        start.run(store);
        // An unreadable value is replaced quietly and never reaches the error window.
        EXPECT_TRUE(start.errors.reported.empty());
        EXPECT_EQ(start.defaultsSet(), c.defaults);
        // Rows with a Number expect an empty text here: 42 is read into the field without being
        // rewritten as text.
        EXPECT_EQ(store.key(kKey)[c.name].text, c.storedAfter);
        // The default is 0, so a 1 can only have come from the store, even in rows where another
        // value was rejected.
        EXPECT_EQ(start.prefs.DuplicateMaterials, 1);
        c.check(start.prefs);
    }
}

TEST(HullforgePrefs, SavingWritesTheStoredForms)
{
    MemoryPrefsStore store;
    Preferences prefs = DefaultPreferences();
    prefs.PlayerBaseColor = {12.6f, 0, 300, 7};
    // Colour parts are saved without their sign and as whole numbers, a half going to the even
    // neighbour: -2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. The fourth part is not stored, as the
    // 7 above shows.
    prefs.selectionColour = {-2.5f, 3.5f, 0.5f, 0};
    prefs.LogLevel = -3;
    prefs.UseCustomStartDir = true;
    prefs.DefaultFileFormat = 1280;
    SaveAllPrefs(prefs, store);

    EXPECT_EQ(*store.text(kKey, "PlayerBaseColor"), "13 0 300");
    EXPECT_EQ(*store.text(kKey, "selectionColour"), "2 4 0");
    // Unlike a colour part, a plain number keeps its sign.
    EXPECT_EQ(*store.text(kKey, "LogLevel"), "-3");
    EXPECT_EQ(*store.text(kKey, "UseCustomStartDir"), "1");
    EXPECT_EQ(*store.text(kKey, "DefaultFileFormat"), "1280");
    // The empty start folder is stored as one blank, which the record then holds as well.
    EXPECT_EQ(*store.text(kKey, "CustomStartDir"), " ");
    EXPECT_EQ(prefs.CustomStartDir, " ");

    // An unknown name is passed over without a failure and adds no entry to the 17.
    writeRegKey(prefs, store, "NoSuchPreference");
    EXPECT_EQ(store.key(kKey).size(), 17u);
}

TEST(HullforgePrefs, StoreFailuresAreSilentAndTheDefaultsStillApply)
{
    MemoryPrefsStore store;
    // The key can still be opened at this point; only storing a value fails.
    store.failWrites = true;
    StartUp start;
    start.run(store);
    EXPECT_TRUE(start.errors.reported.empty());
    // The notice is logged and the field filled whether or not the store accepts the value, so the
    // program can run without a working store.
    EXPECT_EQ(start.defaultsSet(), 17);
    EXPECT_EQ(start.prefs.NavLightSize, 3);
    EXPECT_TRUE(store.key(kKey).empty());

    store.failOpen = true;
    std::string value;
    EXPECT_FALSE(SetRegString(store, kKey, "x", value));
    EXPECT_EQ(value, ""); // the blank replaces an empty value only once the key is open
    store.failOpen = false;
    store.failWrites = false;
    EXPECT_TRUE(SetRegString(store, kKey, "x", value));
    // The caller's own variable is changed, not just the text that goes into the store.
    EXPECT_EQ(value, " ");
    // A key that does not exist reads as an empty text, without an error.
    EXPECT_EQ(GetRegString(store, "Software\\Elsewhere", "x"), "");
}

TEST(HullforgePrefs, ADefaultForAnUnknownNameOnlyLogs)
{
    Preferences prefs;
    test::RecordingLog log;
    SetHullforgeDefault(prefs, log, "NoSuchPreference");
    // The notice does not depend on the name being known, so the log alone does not prove that a
    // field was set.
    EXPECT_EQ(log.mainLines, std::vector<std::string>{"Setting default preferences"});
    EXPECT_EQ(errorContext().errProcedure, "SetHullforgeDefault");
    EXPECT_EQ(errorContext().errStep, "NoSuchPreference");
    // The default would be 3; the 0 of a fresh record shows that no field was filled.
    EXPECT_EQ(prefs.NavLightSize, 0);

    prefs.PlayerBaseColor = {1, 2, 3, 9};
    SetHullforgeDefault(prefs, log, "PlayerBaseColor");
    EXPECT_EQ(prefs.PlayerBaseColor.blue, 255);
    EXPECT_EQ(prefs.PlayerBaseColor.unused, 9); // colours: red, green and blue only
}

// The third number is the beta, and a 0 there leaves the word out altogether. The title is the
// version text with the program name and a "v" in front.
TEST(HullforgePrefs, VersionTextShowsTheBetaOnlyFromRevisionOne)
{
    EXPECT_EQ(MakeAppInfo(2, 0, 2).appTitle, "Hullforge v2.0 beta 2");
    EXPECT_EQ(MakeAppInfo(2, 1, 0).appTitle, "Hullforge v2.1");
    EXPECT_EQ(MakeAppInfo(3, 0, 1).appVersion, "3.0 beta 1");
}

// Accepts four lines and throws on the fifth. On a first start those four are the header and
// "PlayerBaseColor: ", so the failure hits the notice of the very first default.
class FailingLog : public test::RecordingLog {
public:
    void WriteMainLog(const std::string &text) override
    {
        // The count is tested before the line is kept, so it stays at 4 and any further line would
        // fail too.
        if (mainLines.size() == 4)
            throw Error("Disk full");
        RecordingLog::WriteMainLog(text);
    }
};

TEST(HullforgePrefs, ALogFailureEndsStartUpThroughTheErrorWindow)
{
    MemoryPrefsStore store;
    Preferences prefs;
    FailingLog log;
    test::RecordingErrorReporter errors;
    // The error does not leave this call: it is reported inside, and the test goes on to look at
    // what was done until then.
    CheckForHullforgePrefs(prefs, store, log, errors, fixedNow);
    ASSERT_EQ(errors.reported.size(), 1u);
    EXPECT_EQ(errors.reported[0].description, "Disk full");
    // The failure came while the first default was set: the context recorded last is its own.
    EXPECT_EQ(errors.reported[0].context.errProcedure, "SetHullforgeDefault");
    EXPECT_EQ(errors.reported[0].context.errStep, "PlayerBaseColor");
    // The version is set before the first preference is handled, and the failure does not undo it.
    EXPECT_EQ(prefs.info.appTitle, "Hullforge v2.0 beta 2");
}

} // namespace
} // namespace hf
