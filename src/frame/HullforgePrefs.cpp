/*
 * Keeps a table that ties each preference name to a member of the Preferences record, and moves
 * values between that record and the store as text. At start-up each name is looked up in the
 * store and its text parsed into the member; a missing or unreadable value gets its default, which
 * is written back at once. Saving runs the other way, from member to text to store. Readers,
 * defaults and writers all find the member through the same table and choose the conversion by its
 * type, so the stored form follows from how the member is declared.
 */
#include "frame/HullforgePrefs.h"

#include "base/ErrorContext.h"
#include "base/NumberRules.h"

#include <cstdlib>
#include <new>
#include <variant>

namespace hf {

namespace {

constexpr const char *kModule = "modHullforge";

using Field =
    std::variant<RgbColour Preferences::*, bool Preferences::*, std::int16_t Preferences::*,
                 std::int32_t Preferences::*, std::string Preferences::*>;

// One row of the table: the stored name and a pointer to the member it belongs to. The kind of
// pointer held in the variant decides how the value is parsed, defaulted and written.
struct PrefEntry {
    const char *name;
    Field field;
};

// The seventeen values in store order, each bound to its field of the record.
const std::array<PrefEntry, 17> &prefEntries()
{
    // Built once, on the first call. The names must match kPrefNames exactly: SaveAllPrefs goes by
    // that list, and a name without a row here is passed over without an error.
    static const std::array<PrefEntry, 17> entries = {{
        {"PlayerBaseColor", &Preferences::PlayerBaseColor},
        {"PlayerStripeColor", &Preferences::PlayerStripeColor},
        {"DrawTeamColours", &Preferences::DrawTeamColours},
        {"AlwaysShowBackup", &Preferences::AlwaysShowBackup},
        {"CreateGunChunkOnClone", &Preferences::CreateGunChunkOnClone},
        {"ShowMexObjects", &Preferences::ShowMexObjects},
        {"LogLevel", &Preferences::LogLevel},
        {"UseCustomStartDir", &Preferences::UseCustomStartDir},
        {"CustomStartDir", &Preferences::CustomStartDir},
        {"NavLightSize", &Preferences::NavLightSize},
        {"selectionColour", &Preferences::selectionColour},
        {"ObjectSharing", &Preferences::ObjectSharing},
        {"DefaultFileType", &Preferences::DefaultFileType},
        {"RenderBackground", &Preferences::RenderBackground},
        {"DefaultFileFormat", &Preferences::DefaultFileFormat},
        {"MouseControl", &Preferences::MouseControl},
        {"DuplicateMaterials", &Preferences::DuplicateMaterials},
    }};
    return entries;
}

// Compares the characters, case included, so "SelectionColour" does not find "selectionColour".
// Callers must expect null for an unknown name.
const PrefEntry *findEntry(const std::string &name)
{
    for (const PrefEntry &entry : prefEntries())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// picks the lambda that fits the member pointer held.
template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// Converts the stored text into the field; the field is left untouched when that fails.
void readInto(Preferences &prefs, const PrefEntry &entry, const std::string &text)
{
    // Each reader runs before its assignment, so one that throws leaves the old value in place.
    std::visit(Overloaded{
                   [&](RgbColour Preferences::*f) { prefs.*f = ParseColourString(text); },
                   [&](bool Preferences::*f) { prefs.*f = ParseBoolString(text); },
                   [&](std::int16_t Preferences::*f) { prefs.*f = ParseIntString(text); },
                   [&](std::int32_t Preferences::*f) { prefs.*f = ParseIntString(text); },
                   [&](std::string Preferences::*f) { prefs.*f = text; },
               },
               entry.field);
}

// A number as the stored form of one colour component; a value the 32-bit range cannot hold
// fails with "Overflow".
std::string componentText(float value)
{
    const std::int32_t rounded = ToInt32(static_cast<double>(value));
    // Widened before taking the absolute value, because the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    return std::to_string(std::llabs(static_cast<long long>(rounded)));
}

// The colour component at the start of a part of the colour text.
float colourComponent(const std::string &part)
{
    const double value = Val(part);
    ToInt32(value); // a component must be storable again
    return static_cast<float>(value);
}

} // namespace

AppInfo MakeAppInfo(int major, int minor, int revision)
{
    AppInfo info;
    info.appName = "Hullforge";
    info.appVersion = std::to_string(major) + "." + std::to_string(minor);
    if (revision >= 1)
        info.appVersion += " beta " + std::to_string(revision);
    info.appTitle = info.appName + " v" + info.appVersion;
    return info;
}

Preferences DefaultPreferences()
{
    Preferences p;
    p.PlayerBaseColor = {0, 128, 255, 0};
    p.PlayerStripeColor = {0, 0, 160, 0};
    p.DrawTeamColours = true;
    p.AlwaysShowBackup = true;
    p.CreateGunChunkOnClone = true;
    p.ShowMexObjects = true;
    p.LogLevel = 1;
    p.UseCustomStartDir = false;
    p.CustomStartDir.clear();
    p.NavLightSize = 3;
    p.selectionColour = {255, 0, 0, 0};
    p.ObjectSharing = true;
    p.DefaultFileType = 0;
    p.RenderBackground = 1;
    p.DefaultFileFormat = 1026;
    p.MouseControl = 0;
    p.DuplicateMaterials = 0;
    return p;
}

void CheckForHullforgePrefs(Preferences &prefs, PrefsStore &store, Log &log, ErrorReporter &errors,
                            const DateTimeText &now)
{
    SetErrorContext(kModule, "CheckForHullforgePrefs");
    // Only a parse failure is handled per value, by the inner try. An exception from the log or
    // the store, even while a default is being written back, ends the loop, and the remaining
    // values stay as they were.
    try {
        log.WriteMainLog("Hullforge log opened: " + now());
        log.WriteMainLog(std::string(30, '-'));
        prefs.info = MakeAppInfo(kVersionMajor, kVersionMinor, kVersionRevision);
        log.WriteMainLog("Version set: " + prefs.info.appTitle);
        for (const PrefEntry &entry : prefEntries()) {
            const std::string text = GetPrefValue(prefs, store, log, entry.name);
            try {
                readInto(prefs, entry, text);
            } catch (const Error &e) {
                // A value that does not read as its kind counts as missing, so one bad value
                // neither stops the others from being read nor comes back at every start.
                log.WriteMainLog(std::string(entry.name) + ": stored value not readable ("
                                 + e.what() + ")");
                SetHullforgeDefault(prefs, log, entry.name);
                writeRegKey(prefs, store, entry.name);
            }
        }
    } catch (const std::bad_alloc &) {
        errors.ReportError("Out of memory");
    } catch (const std::exception &e) {
        errors.ReportError(e.what());
    }
}

std::string GetPrefValue(Preferences &prefs, PrefsStore &store, Log &log, const std::string &name)
{
    const std::string text = GetRegString(store, kPrefsKeyPath, name);
    log.WriteMainLog(name + ": " + text);
    if (!text.empty())
        return text;
    // The default must be in memory first, because writeRegKey takes what it stores from prefs.
    // The caller then parses the returned text like a stored one.
    SetHullforgeDefault(prefs, log, name);
    writeRegKey(prefs, store, name);
    return StoredPrefText(prefs, name);
}

void SetPrefValue(PrefsStore &store, const std::string &name, std::string &value)
{
    SetRegString(store, kPrefsKeyPath, name, value);
}

void SetHullforgeDefault(Preferences &prefs, Log &log, const std::string &name)
{
    SetErrorContext(kModule, "SetHullforgeDefault", name);
    log.WriteMainLog("Setting default preferences");
    const PrefEntry *entry = findEntry(name);
    if (!entry)
        return;
    static const Preferences defaults = DefaultPreferences();
    // For a colour the exact lambda wins over the generic one, so its fourth component keeps its
    // value; the other kinds are copied whole.
    std::visit(Overloaded{
                   [&](RgbColour Preferences::*f) {
                       (prefs.*f).red = (defaults.*f).red;
                       (prefs.*f).green = (defaults.*f).green;
                       (prefs.*f).blue = (defaults.*f).blue;
                   },
                   [&](auto f) { prefs.*f = defaults.*f; },
               },
               entry->field);
}

std::string StoredPrefText(const Preferences &prefs, const std::string &name)
{
    const PrefEntry *entry = findEntry(name);
    if (!entry)
        return {};
    return std::visit(
        Overloaded{
            [&](RgbColour Preferences::*f) { return ColourText(prefs.*f); },
            [&](bool Preferences::*f) { return std::to_string(BoolToRegInt(prefs.*f)); },
            [&](std::int16_t Preferences::*f) { return std::to_string(prefs.*f); },
            [&](std::int32_t Preferences::*f) { return std::to_string(prefs.*f); },
            [&](std::string Preferences::*f) {
                return (prefs.*f).empty() ? std::string(" ") : prefs.*f;
            },
        },
        entry->field);
}

void writeRegKey(Preferences &prefs, PrefsStore &store, const std::string &name)
{
    SetErrorContext(kModule, "writeRegKey", name);
    const PrefEntry *entry = findEntry(name);
    if (!entry)
        return;
    // The variant holds a pointer to member, so `**text` first gives that pointer and then the
    // string itself. Other kinds are stored from a temporary text, which leaves the record
    // untouched.
    if (const auto *text = std::get_if<std::string Preferences::*>(&entry->field)) {
        // The text itself is passed, so storing an empty start folder leaves " " in memory.
        SetPrefValue(store, name, prefs.**text);
        return;
    }
    std::string value = StoredPrefText(prefs, name);
    SetPrefValue(store, name, value);
}

void SaveAllPrefs(Preferences &prefs, PrefsStore &store)
{
    for (const char *name : kPrefNames)
        writeRegKey(prefs, store, name);
}

RgbColour ParseColourString(const std::string &text)
{
    RgbColour colour;
    if (text.empty())
        return colour;
    const std::size_t first = text.find(' ');
    const std::size_t last = text.rfind(' ');
    if (first == std::string::npos || first == last)
        throw Error("Invalid colour \"" + text + "\"");
    // For "0 128 255" the blanks are at 1 and 5, so the parts are "0", three characters from
    // position 2 ("128"), and "255" from position 6.
    colour.red = colourComponent(text.substr(0, first));
    colour.green = colourComponent(text.substr(first + 1, last - first - 1));
    colour.blue = colourComponent(text.substr(last + 1));
    return colour;
}

bool ParseBoolString(const std::string &text)
{
    // Any other text, such as "True" or "01", reads as false without an error, so a flag is never
    // reset to its default for being unreadable.
    return text == "1";
}

std::int16_t ParseIntString(const std::string &text)
{
    if (text.empty())
        return 0;
    const std::size_t blank = text.find(' ');
    // Text up to the first blank is dropped: "x 3" is read as 3.
    return StrictInt16(blank == std::string::npos ? text : text.substr(blank + 1));
}

std::string ColourText(const RgbColour &colour)
{
    return componentText(colour.red) + " " + componentText(colour.green) + " "
           + componentText(colour.blue);
}

bool SetRegString(PrefsStore &store, const std::string &subkey, const std::string &name,
                  std::string &value)
{
    const std::unique_ptr<PrefsKey> key = store.OpenKey(subkey, true);
    if (!key)
        return false;
    // GetPrefValue takes an empty text for a missing value, so a stored "" would be replaced by
    // the default at the next start; a blank survives. This comes after the key is opened, so the
    // caller's variable is unchanged when that fails.
    if (value.empty())
        value = " ";
    return key->SetTextValue(name, value);
}

std::string GetRegString(PrefsStore &store, const std::string &subkey, const std::string &name)
{
    // Reading does not ask for the key to be created. Without a key the result is "", which
    // GetPrefValue answers with the default.
    const std::unique_ptr<PrefsKey> key = store.OpenKey(subkey, false);
    if (!key)
        return {};
    const std::optional<PrefsValue> value = key->QueryValue(name, kPrefsBufferBytes);
    if (!value)
        return {};
    switch (value->type) {
    case PrefsValueType::Text:
    case PrefsValueType::ExpandText:
        // The buffer is read up to its first zero byte.
        return value->text.substr(0, value->text.find('\0'));
    case PrefsValueType::Number:
        // A stored number 1 becomes "1" and is then parsed like text, so it can serve a flag or a
        // number; for a colour it lacks the blanks and counts as unreadable.
        return std::to_string(value->number);
    case PrefsValueType::Other:
        break;
    }
    return {};
}

} // namespace hf
