#pragma once

#include "base/Preferences.h"
#include "base/PrefsStore.h"
#include "base/Services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The seventeen stored preferences: start-up reading with defaults for what is missing, the
// stored text forms, and the small store layer underneath.
namespace hf {

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 2;

// Where the preferences live in the store (per user), and the size of the query buffer.
inline constexpr const char *kPrefsKeyPath = "Software\\Grenmarch Tools\\Hullforge";
inline constexpr std::size_t kPrefsBufferBytes = 1024;

// The value names in store order: the order of reading and of writing them all.
inline constexpr std::array<const char *, 17> kPrefNames = {
    "PlayerBaseColor",       "PlayerStripeColor", "DrawTeamColours",   "AlwaysShowBackup",
    "CreateGunChunkOnClone", "ShowMexObjects",    "LogLevel",          "UseCustomStartDir",
    "CustomStartDir",        "NavLightSize",      "selectionColour",   "ObjectSharing",
    "DefaultFileType",       "RenderBackground",  "DefaultFileFormat", "MouseControl",
    "DuplicateMaterials"};

// The program identity: "2.0", "2.0 beta 2" from revision 1 on; the title "Hullforge v" + that.
AppInfo MakeAppInfo(int major, int minor, int revision);

// The defaults that replace a missing (or unreadable) value.
Preferences DefaultPreferences();

// The current date, a blank and the current time, as the system formats them.
using DateTimeText = std::function<std::string()>;

// Start-up: writes the program-log header and reads all seventeen values. A value that is
// missing, too long, of another type, or that does not read as its kind is logged, replaced by
// its default in memory and in the store; the others are read as stored. Failures of the log
// or the store itself go to the error window.
void CheckForHullforgePrefs(Preferences &prefs, PrefsStore &store, Log &log, ErrorReporter &errors,
                            const DateTimeText &now);

// The stored text of one value (logged as name + ": " + text), or, when it is missing, the
// stored text of its default after putting the default into memory and into the store.
std::string GetPrefValue(Preferences &prefs, PrefsStore &store, Log &log, const std::string &name);
// Stores one text value under the preferences key; a failure is silent. An empty value is
// replaced by " " in the caller's variable.
void SetPrefValue(PrefsStore &store, const std::string &name, std::string &value);
// Puts the default of the named value into memory (colours: red, green and blue only) and logs
// "Setting default preferences". An unknown name changes nothing but is still logged.
void SetHullforgeDefault(Preferences &prefs, Log &log, const std::string &name);
// Stores the named value from memory in its stored form; an unknown name stores nothing.
void writeRegKey(Preferences &prefs, PrefsStore &store, const std::string &name);
// writeRegKey for all seventeen names in store order.
void SaveAllPrefs(Preferences &prefs, PrefsStore &store);

// The stored text of the named value as writeRegKey would store it ("" for an unknown name).
std::string StoredPrefText(const Preferences &prefs, const std::string &name);

// Readers of the stored forms. ParseColourString and ParseIntString throw hf::Error for a text
// that is not of their form: a colour needs two blanks and components within 32 bits, a number
// (after the first blank, if any) must be one whole number of -32768..32767.
RgbColour ParseColourString(const std::string &text);
bool ParseBoolString(const std::string &text);
std::int16_t ParseIntString(const std::string &text);
// The stored form of a flag: 1 for true, 0 for false.
constexpr std::int16_t BoolToRegInt(bool flag)
{
    return flag ? 1 : 0;
}
// The colour form: red, green, blue rounded (halves to even), made non-negative, blank-separated.
std::string ColourText(const RgbColour &colour);

// The store layer. SetRegString opens (creating) the key, replaces an empty value by " " in the
// caller's variable and stores it; true when stored. GetRegString gives the value's text, the
// decimal text of a number, or "" (absent, too long for the buffer, or of another type).
bool SetRegString(PrefsStore &store, const std::string &subkey, const std::string &name,
                  std::string &value);
std::string GetRegString(PrefsStore &store, const std::string &subkey, const std::string &name);

} // namespace hf
