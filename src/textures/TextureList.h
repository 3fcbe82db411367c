#pragma once

#include "base/Paths.h"

#include <functional>
#include <string>
#include <vector>

namespace hf {

struct LoadedTexture;

// One row of the main window's texture list: "Name", "Width", "Height", "Flags".
struct TextureRow {
    std::string name;
    std::string width;
    std::string height;
    std::string flags;
};

// The main window's texture list as the texture viewer steps through it. Indices are 1-based,
// as the list's rows are counted; 0 means no row is selected.
class TextureListView {
public:
    virtual ~TextureListView() = default;
    virtual int Count() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void Select(int index) = 0;
    virtual std::string ItemText(int index) const = 0;
};

// A texture list held in memory: what the main window's list shows, and a stand-in for it.
class TextureRows : public TextureListView {
public:
    std::vector<TextureRow> rows;
    int selected = 0;

    int Count() const override { return static_cast<int>(rows.size()); }
    int SelectedIndex() const override { return selected; }
    void Select(int index) override
    {
        if (index >= 1 && index <= Count())
            selected = index;
    }
    std::string ItemText(int index) const override
    {
        return index >= 1 && index <= Count() ? rows[static_cast<std::size_t>(index - 1)].name
                                              : std::string();
    }
};

// Where the texture road ends on the main window's textures page: its texture list and its
// thumbnail strip. Each is optional; the main window connects the page's when it is built.
struct TextureSinks {
    std::function<void(const TextureRow &)> addTextureRow;
    // The drawing in memory when the file was loaded, else the LiF path that was looked for.
    std::function<void(const std::string &name, const fs::path &lifPath,
                       const LoadedTexture *loaded)>
        addThumbnail;
    std::function<void(const std::string &caption)> setThumbnailCaption;
};

} // namespace hf
