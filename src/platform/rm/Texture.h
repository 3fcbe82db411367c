#pragma once

#include "platform/rm/ChangeClock.h"

#include "platform/gdi/Image32.h"

#include <cstdint>
#include <memory>

namespace hf::rm {

// A texture made from a drawing held in memory (rows top to bottom, 0xAARRGGBB). Texture
// coordinate v = 0 is the top row. The drawing is shared, never copied; replacing it bumps the
// change count so a canvas uploads it again.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    explicit Texture(std::shared_ptr<const Image32> image)
        : image_(std::move(image))
    {}

    const std::shared_ptr<const Image32> &GetImage() const { return image_; }
    void SetImage(std::shared_ptr<const Image32> image)
    {
        image_ = std::move(image);
        ++changeCount_;
        ChangeClock::Tick();
    }
    std::uint64_t GetChangeCount() const { return changeCount_; }

private:
    std::shared_ptr<const Image32> image_;
    std::uint64_t changeCount_ = 1;
};

} // namespace hf::rm
