#pragma once

#include "platform/rm/Direct3DRM.h"

#include <memory>

namespace hf {

struct Ship;
struct Services;
struct OptionSwitches;
class ScenePreview;

// The preview's display of the model's normals as small cones, asked for from the options
// dialog. Each display (vertex normals, face normals) is built at most once per run and stays
// until the program ends: it is not removed when its switch is cleared, nor rebuilt for a ship
// loaded later.
struct NormalsDisplay {
    bool vertexNormalsBuilt = false;
    bool faceNormalsBuilt = false;
    // The frame each display hangs under its object's frame, and the cone mesh made last.
    rm::FramePtr vertexNormalsFrame;
    rm::FramePtr faceNormalsFrame;
    std::shared_ptr<rm::MeshBuilder> vertexNormalsMesh;
    std::shared_ptr<rm::MeshBuilder> faceNormalsMesh;
};

// True when one of the two normals switches is on, so that the normals are recomputed and the
// view is shown as a wireframe.
bool WantsNormalsDisplay(const OptionSwitches &switches);

// Builds the displays the switches ask for and that are not built yet: one cone per vertex of
// the first object (in index order, deleted ones skipped) that has vertex normals, from the
// vertex along its normal; one per polygon of the first object that has face normals, from the
// polygon's centre along its face normal. The cones are children of that object's frame.
// Expects the normals as RedoFaceNormals and CalculateVertexNormals leave them; a normal index
// outside its list throws hf::Error.
void BuildNormalsDisplay(Ship &ship, Services &services, ScenePreview &preview,
                         NormalsDisplay &display);

} // namespace hf
