#pragma once

#include <cstdint>
#include <string>

namespace hf {

// A colour preference: red, green, blue as 0..255; the fourth field stays 0.
struct RgbColour {
    float red = 0;
    float green = 0;
    float blue = 0;
    float unused = 0;
};

// The program's identity.
struct AppInfo {
    std::string appName;
    std::string appVersion;
    std::string appTitle;
};

// The stored preferences, in registry order after the program identity. Flags are held as
// bools; their stored and 16-bit forms are made where they are written.
struct Preferences {
    AppInfo info;
    bool DrawTeamColours = false;
    bool AlwaysShowBackup = false;
    bool CreateGunChunkOnClone = false;
    bool ShowMexObjects = false;
    std::int32_t LogLevel = 0;
    bool UseCustomStartDir = false;
    std::string CustomStartDir;
    std::int16_t NavLightSize = 0;
    RgbColour selectionColour;
    bool ObjectSharing = false;
    std::int16_t DefaultFileType = 0;
    std::int16_t RenderBackground = 0;
    std::int32_t DefaultFileFormat = 0;
    std::int16_t MouseControl = 0;
    std::int16_t DuplicateMaterials = 0;
    // The two team colours, process-wide values of their own beside the record.
    RgbColour PlayerBaseColor;
    RgbColour PlayerStripeColor;
};

} // namespace hf
