#pragma once

#include "model/TexturePort.h"
#include "textures/TextureList.h"

#include <functional>
#include <string>

namespace hf {

struct Ship;

// The row for a texture: sizes and flags only when its file was loaded.
TextureRow MakeTextureRow(const std::string &name, const LoadedTexture *loaded);

// Where the texture road ends in the main window: its texture list and its thumbnail strip.
// Each is optional; the main window connects them when it is built.
struct TextureSinks {
    std::function<void(const TextureRow &)> addTextureRow;
    // The drawing in memory when the file was loaded, else the LiF path that was looked for.
    std::function<void(const std::string &name, const fs::path &lifPath,
                       const LoadedTexture *loaded)>
        addThumbnail;
    std::function<void(const std::string &caption)> setThumbnailCaption;
};

// The texture road on the ship's LiF record and the viewer's drawing surface: a texture is
// loaded with its pixels, drawn with layer 1 (7 with team colours) and handed on in memory.
// No bitmap file is written anywhere.
class LifTexturePort : public TexturePort {
public:
    explicit LifTexturePort(Ship &ship, TextureSinks sinks = {})
        : ship_(ship)
        , sinks_(std::move(sinks))
    {}

    void setSinks(TextureSinks sinks) { sinks_ = std::move(sinks); }

    std::optional<LoadedTexture> LoadTexture(const fs::path &lifPath, bool drawTeamColours,
                                             Services &services) override;
    void AddTextureRow(const std::string &name, const LoadedTexture *loaded) override;
    void AddThumbnail(const std::string &name, const fs::path &lifPath,
                      const LoadedTexture *loaded) override;
    void SetThumbnailCaption(const std::string &caption) override;

private:
    Ship &ship_;
    TextureSinks sinks_;
};

} // namespace hf
