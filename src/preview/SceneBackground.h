#pragma once

#include <optional>

namespace hf {

// The 3D view's background for a RenderBackground value, as the options dialog lists them:
// 1 black, 2 grey, 3 light grey; nothing for any other value (the view keeps its background).
// The preview's start and the options dialog share it, so what the user chose is what shows.
struct BackgroundRgb {
    float red;
    float green;
    float blue;
};
std::optional<BackgroundRgb> BackgroundFor(int renderBackground);

} // namespace hf
