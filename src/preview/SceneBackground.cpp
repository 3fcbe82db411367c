/*
 * Maps a background preference number to a colour, returning an empty optional for numbers without
 * one.
 */
#include "preview/SceneBackground.h"

namespace hf {

std::optional<BackgroundRgb> BackgroundFor(int renderBackground)
{
    switch (renderBackground) {
    case 1:
        return BackgroundRgb{0, 0, 0};
    case 2:
        return BackgroundRgb{127, 127, 127};
    case 3:
        return BackgroundRgb{196, 196, 196};
    default:
        return std::nullopt;
    }
}

} // namespace hf
