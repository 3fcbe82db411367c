#include "platform/ui/SettingsStore.h"
#include "frame/HullforgePrefs.h"
#include "support/TestServices.h"

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hf {
namespace {

const std::string kKey = kPrefsKeyPath;

// The store the program uses: per user, in the folder the test main set for this run. The
// view on it lives as long as the test, so it writes nothing after the run's folder is gone.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { settings().clear(); }
    void TearDown() override
    {
        settings().clear();
        settings_.sync();
    }

    QSettings &settings()
    {
        settings_.sync();
        return settings_;
    }
    QSettings settings_{QSettings::defaultFormat(), QSettings::UserScope, "Grenmarch Tools",
                        "Hullforge"};
    static std::string now() { return "1.1.2024 10:00:00"; }
};

TEST_F(SettingsStoreTest, FirstStartStoresTextValuesUnderTheKeyPathAndReadsThemBack)
{
    {
        SettingsStore store;
        Preferences prefs;
        test::RecordingLog log;
        test::RecordingErrorReporter errors;
        CheckForHullforgePrefs(prefs, store, log, errors, now);
        EXPECT_TRUE(errors.reported.empty());
    }
    settings().sync();
    const QVariant stored = settings().value("Software/Grenmarch Tools/Hullforge/PlayerBaseColor");
    EXPECT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_EQ(stored.toString(), "0 128 255");
    EXPECT_EQ(settings().value("Software/Grenmarch Tools/Hullforge/CustomStartDir").toString(),
              " ");

    SettingsStore store;
    Preferences prefs;
    test::RecordingLog log;
    test::RecordingErrorReporter errors;
    CheckForHullforgePrefs(prefs, store, log, errors, now);
    EXPECT_EQ(std::count(log.mainLines.begin(), log.mainLines.end(), "Setting default preferences"),
              0);
    EXPECT_EQ(prefs.DefaultFileFormat, 1026);
    EXPECT_EQ(prefs.PlayerStripeColor.blue, 160);
}

TEST_F(SettingsStoreTest, ValuesKeepTheirKindAndTheBufferLimit)
{
    SettingsStore store;
    ASSERT_TRUE(store.SetNumberValue(kKey, "DefaultFileFormat", 1280));
    settings().setValue("Software/Grenmarch Tools/Hullforge/RenderBackground", QRect(1, 2, 3, 4));
    settings().setValue("Software/Grenmarch Tools/Hullforge/LongText", QString(1023, 'a'));
    settings().setValue("Software/Grenmarch Tools/Hullforge/TooLong", QString(1024, 'a'));
    // 511 characters of two UTF-8 bytes each are 1022 bytes of path text: they fit.
    settings().setValue("Software/Grenmarch Tools/Hullforge/Accents", QString(511, QChar(0xE4)));
    settings().sync();

    EXPECT_EQ(GetRegString(store, kKey, "DefaultFileFormat"), "1280");
    EXPECT_EQ(GetRegString(store, kKey, "RenderBackground"), "");
    EXPECT_EQ(GetRegString(store, kKey, "LongText").size(), 1023u);
    EXPECT_EQ(GetRegString(store, kKey, "TooLong"), "");
    std::string accents;
    for (int i = 0; i < 511; ++i)
        accents += "\xc3\xa4";
    EXPECT_EQ(GetRegString(store, kKey, "Accents"), accents);
    EXPECT_EQ(GetRegString(store, kKey, "Missing"), "");
    EXPECT_EQ(GetRegString(store, "Software\\Nobody", "DefaultFileFormat"), "");

    auto key = store.OpenKey(kKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryValue("RenderBackground", 1024)->type, PrefsValueType::Other);
}

TEST_F(SettingsStoreTest, AFolderInAnyScriptRoundTrips)
{
    SettingsStore store;
    // The start folder is a path text: the file system's UTF-8, Cyrillic, CJK and Latin-1.
    std::string folder = "/home/\xd0\x9a\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c/"
                         "\xe8\x88\xb9/B\xc3\xa2timent \xe2\x82\xac & more";
    ASSERT_TRUE(SetRegString(store, kKey, "CustomStartDir", folder));
    EXPECT_EQ(GetRegString(store, kKey, "CustomStartDir"), folder);
    EXPECT_EQ(settings().value("Software/Grenmarch Tools/Hullforge/CustomStartDir").toString(),
              QString::fromUtf8(folder));
    // An 8-bit text is stored as the letters it shows and comes back as a path text.
    std::string eightBit = "C:\\Sch\xe4tze \x80";
    ASSERT_TRUE(SetRegString(store, kKey, "CustomStartDir", eightBit));
    EXPECT_EQ(GetRegString(store, kKey, "CustomStartDir"), "C:\\Sch\xc3\xa4tze \xe2\x82\xac");
}

TEST_F(SettingsStoreTest, TextsTheSettingsFileTreatsSpeciallyComeBackAsStored)
{
    QTemporaryDir dir;
    int copies = 0;
    for (std::string text :
         {" ", "  lead and trail  ", "a, b", "x;y", "a=b", "@Variant(x)", "\"quoted\"",
          "\\\\server\\share\\", "1026", "tab\there", "#comment", "two\r\nlines"}) {
        const QString written = dir.filePath("written.conf");
        {
            SettingsStore store(written);
            std::string stored = text;
            ASSERT_TRUE(SetRegString(store, kKey, "CustomStartDir", stored)) << text;
        }
        // A copy under a new name is parsed from the file, as a later start reads it.
        const QString copy = dir.filePath(QString("read%1.conf").arg(++copies));
        ASSERT_TRUE(QFile::copy(written, copy));
        SettingsStore later(copy);
        EXPECT_EQ(GetRegString(later, kKey, "CustomStartDir"), text) << text;
    }
}

} // namespace
} // namespace hf
