#pragma once

#include "base/Paths.h"
#include "platform/gdi/Image32.h"

#include <memory>
#include <optional>
#include <string>

namespace hf {

struct Services;

// What the LiF reader tells of a texture it loaded.
struct LoadedTexture {
    int width = 0;
    int height = 0;
    int flags = 0;
    // The drawing of the texture (team colours drawn in when asked), shared with the
    // thumbnail strip and the preview.
    std::shared_ptr<const Image32> image;
};

// The road of a texture named by a material: loading and drawing its LiF file, the main
// window's texture list row and its thumbnail. The material reader calls it; the texture
// subsystem implements it; NullTexturePort finds nothing, for tools that read geometry only.
class TexturePort {
public:
    virtual ~TexturePort() = default;
    // Loads the LiF file and draws it (all layers with team colours when drawTeamColours,
    // else the plain image). Nothing when the file cannot be read; the loader reports its own
    // warnings through services.
    virtual std::optional<LoadedTexture> LoadTexture(const fs::path &lifPath, bool drawTeamColours,
                                                     Services &services) = 0;
    // A row of the texture list: the name, with sizes and flags when the file was loaded.
    virtual void AddTextureRow(const std::string &name, const LoadedTexture *loaded) = 0;
    // A thumbnail: the drawing when the file was loaded, else the path that was looked for.
    virtual void AddThumbnail(const std::string &name, const fs::path &lifPath,
                              const LoadedTexture *loaded) = 0;
    virtual void SetThumbnailCaption(const std::string &caption) = 0;
};

class NullTexturePort : public TexturePort {
public:
    std::optional<LoadedTexture> LoadTexture(const fs::path &, bool, Services &) override
    {
        return std::nullopt;
    }
    void AddTextureRow(const std::string &, const LoadedTexture *) override {}
    void AddThumbnail(const std::string &, const fs::path &, const LoadedTexture *) override {}
    void SetThumbnailCaption(const std::string &) override {}
};

} // namespace hf
