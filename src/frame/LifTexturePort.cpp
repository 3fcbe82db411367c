/*
 * Loads a texture through the ship's one LiF record and viewer, and passes rows, thumbnails and
 * captions to the callbacks that are set. The next load reuses that record and viewer, so the
 * result takes its own sizes, flags and image object.
 */
#include "frame/LifTexturePort.h"

#include "ship/Ship.h"
#include "textures/LifDrawing.h"
#include "textures/LifFile.h"

namespace hf {

TextureRow MakeTextureRow(const std::string &name, const LoadedTexture *loaded)
{
    // The three texts stay empty without a loaded texture, which keeps "not loaded" distinct from
    // a real value of 0, shown as "0".
    TextureRow row{name, {}, {}, {}};
    if (loaded) {
        row.width = std::to_string(loaded->width);
        row.height = std::to_string(loaded->height);
        row.flags = std::to_string(loaded->flags);
    }
    return row;
}

std::optional<LoadedTexture> LifTexturePort::LoadTexture(const fs::path &lifPath,
                                                         bool drawTeamColours, Services &services)
{
    // The name is matched in any case (".LiF", ".lif", ".LIF"), as on the game's platform.
    const fs::path folder = lifPath.has_parent_path() ? lifPath.parent_path() : fs::path(".");
    // A bare name such as "a.lif" has no parent path and is looked up in ".".
    const auto found = ResolveExisting(folder, TextFromPath(lifPath.filename()));
    if (!found)
        return std::nullopt;
    const std::string fileName = TextFromPath(*found);
    if (!LoadFile(ship_, services, folder, fileName, true))
        return std::nullopt;
    TexscopeState &viewer = ship_.lifControls.texscope;
    // Must come before DrawLayer, which is passed no layer number: the choice reaches it through
    // the viewer's state.
    viewer.panel(4) = std::string(1, drawTeamColours ? '7' : '1');
    DrawLayer(ship_, services, folder);
    LoadedTexture loaded;
    loaded.width = ship_.lifFile.header.width;
    loaded.height = ship_.lifFile.header.height;
    loaded.flags = ship_.lifFile.header.flags;
    loaded.image = std::make_shared<const Image32>(viewer.picLif1.image());
    return loaded;
}

void LifTexturePort::AddTextureRow(const std::string &name, const LoadedTexture *loaded)
{
    // With no callback set the row is not even built.
    if (sinks_.addTextureRow)
        sinks_.addTextureRow(MakeTextureRow(name, loaded));
}

void LifTexturePort::AddThumbnail(const std::string &name, const fs::path &lifPath,
                                  const LoadedTexture *loaded)
{
    // The pointer is forwarded untested, so a null one reaches the callback.
    if (sinks_.addThumbnail)
        sinks_.addThumbnail(name, lifPath, loaded);
}

void LifTexturePort::SetThumbnailCaption(const std::string &caption)
{
    if (sinks_.setThumbnailCaption)
        sinks_.setThumbnailCaption(caption);
}

} // namespace hf
