#pragma once

#include "model/TexturePort.h"
#include "textures/TextureList.h"

#include <functional>
#include <string>

namespace hf {

struct Ship;

// The row for a texture: sizes and flags only when its file was loaded.
TextureRow MakeTextureRow(const std::string &name, const LoadedTexture *loaded);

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
