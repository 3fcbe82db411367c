#pragma once

#include "platform/rm/Direct3DRM.h"
#include "preview/Math3D.h"

#include <memory>
#include <string>

namespace hf {

// The preview's record of one displayed item: a model object, a marker point, or the local
// axes of the selected object.
struct Object3D {
    std::shared_ptr<rm::MeshBuilder> meshBuilder;
    rm::FramePtr frame;
    // The item's own display colour; 0..1 per component for model objects.
    float colour[3] = {0, 0, 0};
    Vec3 extent;
    std::string name;
    // True exactly while meshBuilder is attached as a visual of frame.
    bool visible = false;
};

} // namespace hf
