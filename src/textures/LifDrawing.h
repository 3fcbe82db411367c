#pragma once

#include "base/Paths.h"

#include <cstdint>

namespace hf {

struct LifFile;
struct Preferences;
struct Services;
struct Ship;
struct TexscopeState;
class PictureSurface;

// Layer codes the viewer's View menu and the texture loading draw.
enum LifLayer : std::uint8_t {
    kLayerBase = 1,
    kLayerAlpha = 2,
    kLayerTeam0 = 3,
    kLayerTeam1 = 4,
    kLayerBaseTeam0 = 5,
    kLayerBaseTeam1 = 6,
    kLayerAll = 7,
};

// Draws the layer whose code stands in the viewer's panel 4 into its drawing surface and
// copies the drawing into the viewer's shown image. The export item is enabled unless a file
// named like panel 1 with ".bmp" appended exists (relative names are taken in folder).
void DrawLayer(Ship &ship, Services &services, const fs::path &folder);
void DrawLayer(const LifFile &lifFile, TexscopeState &viewer, Services &services,
               const fs::path &folder);

// Draws lifFile with the given layer code into the viewer's surface, team colours from the
// preferences; failures (sizes beyond 32768, a team colour out of range, pixels that were
// never loaded) are shown in the error window and end the drawing.
void QelDrawSkin(const LifFile &lifFile, TexscopeState &viewer, Services &services,
                 std::uint8_t layer);

// The drawing without the error guard: throws hf::Error.
void DrawSkin(const LifFile &lifFile, PictureSurface &surface, const Preferences &prefs,
              std::uint8_t layer);

// Sets one pixel of the drawing surface to a platform colour (red + 256 green + 65536 blue).
void PutSkinPixel(PictureSurface &surface, int x, int y, std::uint32_t colour);

// One component of a team colour: Team0 darkens the base colour by (255 - t0) / 255 (taken as
// a single-precision factor), Team1 scales the stripe colour by t1 / 255. Rounded half to
// even; a result outside 0..255 fails with "Overflow".
std::uint8_t Team0Component(std::uint8_t t0, float baseComponent);
std::uint8_t Team1Component(std::uint8_t t1, float stripeComponent);

} // namespace hf
