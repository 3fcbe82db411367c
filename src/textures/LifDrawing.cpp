#include "textures/LifDrawing.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/Preferences.h"
#include "base/Services.h"
#include "platform/gdi/PictureSurface.h"
#include "ship/Ship.h"
#include "textures/LifFile.h"
#include "textures/PaletteLookup.h"

#include <array>

namespace hf {

namespace {

std::uint8_t checkedComponent(double rounded)
{
    if (!(rounded >= 0.0 && rounded <= 255.0))
        throw Error("Overflow: a team colour component lies outside 0 to 255");
    return static_cast<std::uint8_t>(rounded);
}

// What a table entry asks for one pixel.
enum class Ink : std::uint8_t { Draw, Skip, Fail };

struct TableEntry {
    std::uint32_t pixel = 0; // opaque 0xAARRGGBB
    Ink ink = Ink::Skip;
};

// The team colour of a table value, or a failure marker when a preference is out of range.
// Entries are only made into failures, not thrown at once: drawing fails only when a pixel
// uses that palette colour, so a picture that never uses it still draws.
struct TeamColours {
    std::array<TableEntry, 256> team0;
    std::array<TableEntry, 256> team1;
};

// The unrounded team components: Team0 darkens the base colour by a single-precision factor,
// Team1 scales the stripe colour.
double team0Product(std::uint8_t t0, float baseComponent)
{
    const float factor = static_cast<float>((255.0 - t0) / 255.0);
    const float product = factor * baseComponent;
    return product;
}

double team1Product(std::uint8_t t1, float stripeComponent)
{
    return static_cast<double>(stripeComponent) * t1 / 255.0;
}

TableEntry teamEntry(bool team1, std::uint8_t t, const RgbColour &c, const HalfEvenRounding &round)
{
    try {
        const auto component = [&](float value) {
            return checkedComponent(round(team1 ? team1Product(t, value) : team0Product(t, value)));
        };
        return {PixelFromRGB(RGB(component(c.red), component(c.green), component(c.blue))),
                Ink::Draw};
    } catch (const Error &) {
        return {0, Ink::Fail};
    }
}

// A table is rounded under one look at the rounding mode: the mode's guard in RoundHalfEven
// costs more than a component's arithmetic.
TeamColours makeTeamColours(const LifFile &lif, const Preferences &prefs)
{
    const HalfEvenRounding round;
    TeamColours out;
    for (std::size_t k = 0; k < 256; ++k) {
        if (lif.team0[k] != 0)
            out.team0[k] = teamEntry(false, lif.team0[k], prefs.PlayerBaseColor, round);
        if (lif.team1[k] != 0)
            out.team1[k] = teamEntry(true, lif.team1[k], prefs.PlayerStripeColor, round);
    }
    return out;
}

bool usesTeamColours(std::uint8_t layer)
{
    return layer >= kLayerTeam0 && layer <= kLayerAll;
}

// The colour of a pixel of colour c whose team values sit at table index k.
TableEntry inkFor(std::uint8_t layer, const LifColour &c, std::size_t k, const LifFile &lif,
                  const TeamColours &team, std::uint32_t background)
{
    const TableEntry own{PixelFromRGB(RGB(c.red, c.green, c.blue)), Ink::Draw};
    const bool t0 = lif.team0[k] != 0;
    const bool t1 = lif.team1[k] != 0;
    switch (layer) {
    case kLayerBase:
        return own;
    case kLayerAlpha:
        return {PixelFromRGB(RGB(c.alpha, c.alpha, c.alpha)), Ink::Draw};
    case kLayerTeam0:
        return t0 ? team.team0[k] : TableEntry{background, Ink::Draw};
    case kLayerTeam1:
        return t1 ? team.team1[k] : TableEntry{background, Ink::Draw};
    case kLayerBaseTeam0:
        return t0 ? team.team0[k] : own;
    case kLayerBaseTeam1:
        return t1 ? team.team1[k] : own;
    case kLayerAll: {
        TableEntry e = own;
        if (t0)
            e = team.team0[k];
        // A failure of the Team0 colour is met before the Team1 colour replaces it.
        if (t1 && e.ink != Ink::Fail)
            e = team.team1[k];
        return e;
    }
    default:
        return {0, Ink::Skip};
    }
}

void failPixel()
{
    throw Error("Overflow: a team colour component lies outside 0 to 255");
}

} // namespace

std::uint8_t Team0Component(std::uint8_t t0, float baseComponent)
{
    return checkedComponent(RoundHalfEven(team0Product(t0, baseComponent)));
}

std::uint8_t Team1Component(std::uint8_t t1, float stripeComponent)
{
    return checkedComponent(RoundHalfEven(team1Product(t1, stripeComponent)));
}

void PutSkinPixel(PictureSurface &surface, int x, int y, std::uint32_t colour)
{
    surface.PutPixel(x, y, colour);
}

void DrawSkin(const LifFile &lif, PictureSurface &surface, const Preferences &prefs,
              std::uint8_t layer)
{
    const std::int32_t w = lif.header.width;
    const std::int32_t h = lif.header.height;
    if (w < 0 || h < 0)
        throw Error("Invalid property value: the texture's size " + std::to_string(w) + " x "
                    + std::to_string(h) + " is negative");
    // The drawing counts rows and columns in 16 bits.
    if (w > 32768 || h > 32768)
        throw Error("Overflow: the texture's size " + std::to_string(w) + " x " + std::to_string(h)
                    + " is beyond 32768");
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (n > lif.pixels.size())
        throw Error("Subscript out of range: the texture has " + std::to_string(lif.pixels.size())
                    + " pixels loaded but its header asks for " + std::to_string(n));

    if (n == 0) {
        surface.SetSize(w, h);
        return;
    }
    const std::uint32_t background = PixelFromRGB(surface.backColour());
    // The tables come first, so a drawing that writes every pixel need not clear the picture
    // before; a failure here still leaves it cleared at its new size.
    TeamColours team;
    std::array<TableEntry, 256> table;
    bool plain = true;
    try {
        // Layers without team colours never read them.
        if (usesTeamColours(layer))
            team = makeTeamColours(lif, prefs);
        if (!lif.header.alpha() && !lif.header.corruptSize)
            for (std::size_t k = 0; k < 256; ++k) {
                table[k] = inkFor(layer, lif.palette[k], k, lif, team, background);
                plain = plain && table[k].ink == Ink::Draw;
            }
    } catch (...) {
        surface.SetSize(w, h);
        throw;
    }
    const LifColour *in = lif.pixels.data();

    if (lif.header.alpha()) {
        // A true-colour image has no team tables of its own: every layer above Alpha is the
        // image's own colours.
        const std::uint8_t code = layer > kLayerAlpha ? std::uint8_t{kLayerBase} : layer;
        if (code != kLayerBase && code != kLayerAlpha) {
            surface.SetSize(w, h);
            return;
        }
        surface.SetSizeForOverwrite(w, h);
        std::uint32_t *out = surface.image().pixels.data();
        for (std::size_t p = 0; p < n; ++p) {
            const LifColour &c = in[p];
            out[p] = code == kLayerBase ? PixelFromRGB(RGB(c.red, c.green, c.blue))
                                        : PixelFromRGB(RGB(c.alpha, c.alpha, c.alpha));
        }
        return;
    }

    if (lif.header.corruptSize) {
        // Three-byte pixels: every pixel takes the team values of palette index 0.
        surface.SetSize(w, h);
        std::uint32_t *out = surface.image().pixels.data();
        for (std::size_t p = 0; p < n; ++p) {
            const TableEntry e = inkFor(layer, in[p], 0, lif, team, background);
            if (e.ink == Ink::Draw)
                out[p] = e.pixel;
            else if (e.ink == Ink::Fail)
                failPixel();
        }
        return;
    }

    // Paletted: one table of 256 results, one look-up per pixel.
    if (plain) {
        surface.SetSizeForOverwrite(w, h);
        std::uint32_t *out = surface.image().pixels.data();
        PaletteTable pixelOf;
        for (std::size_t k = 0; k < 256; ++k)
            pixelOf[k] = table[k].pixel;
        MapPaletteIndices(in, n, pixelOf, out);
        return;
    }
    surface.SetSize(w, h);
    std::uint32_t *out = surface.image().pixels.data();
    for (std::size_t p = 0; p < n; ++p) {
        const TableEntry &e = table[in[p].red];
        if (e.ink == Ink::Draw)
            out[p] = e.pixel;
        else if (e.ink == Ink::Fail)
            failPixel();
    }
}

void QelDrawSkin(const LifFile &lif, TexscopeState &viewer, Services &services, std::uint8_t layer)
{
    Guarded(services, "modLiF", "QelDrawSkin", std::to_string(layer), [&] {
        services.progress.SetBusy(true);
        try {
            viewer.panel(2) = std::to_string(lif.header.width);
            viewer.panel(3) = std::to_string(lif.header.height);
            DrawSkin(lif, viewer.picLif1, services.prefs, layer);
        } catch (...) {
            services.progress.SetBusy(false);
            throw;
        }
        services.progress.SetBusy(false);
    });
}

void DrawLayer(const LifFile &lif, TexscopeState &viewer, Services &services,
               const fs::path &folder)
{
    Guarded(services, "modLiF", "DrawLayer", "", [&] {
        const std::uint8_t code = ToByte(Val(viewer.panel(4)));
        QelDrawSkin(lif, viewer, services, code);
        viewer.image1 = viewer.picLif1.image();
        viewer.mnuFileExportBMP = !ResolveExisting(folder, viewer.panel(1) + ".bmp");
    });
}

void DrawLayer(Ship &ship, Services &services, const fs::path &folder)
{
    DrawLayer(ship.lifFile, ship.lifControls.texscope, services, folder);
}

} // namespace hf
