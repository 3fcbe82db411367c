/*
 * Draws the normals of model objects as wireframe cones hung under an object's frame, so that they
 * move with it. BuildNormalsDisplay walks the objects once and handles the two displays
 * independently: each goes to the first object that qualifies for it, so they can end up on
 * different objects. The built flags in NormalsDisplay carry that choice across objects and across
 * calls.
 */
#include "preview/NormalsDisplay.h"

#include "base/Error.h"
#include "base/OptionSwitches.h"
#include "base/Services.h"
#include "ship/Ship.h"
#include "markers/MexChunk.h"
#include "preview/MarkerShapes.h"
#include "preview/ScenePreview.h"

namespace hf {

namespace {

// The index is a signed 64-bit value so that a negative result of the caller's subtraction is
// caught here, before the cast to an unsigned size.
template <class T> const T &entry(const std::vector<T> &list, long long index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw Error("Subscript out of range");
    return list[static_cast<std::size_t>(index)];
}

// One cone from `from` along `along`, in its own wireframe, unlit mesh of the given colour
// (in the mesh colour call's units, where anything above 1 is full strength).
std::shared_ptr<rm::MeshBuilder> addCone(Services &services, rm::Direct3DRM &rm,
                                         const rm::FramePtr &frame, const Vec3 &from,
                                         const Vec3 &along, double modelExtent, float red,
                                         float green, float blue)
{
    // The mesh has to exist before CreateCone runs. The marker only carries the start point and
    // the direction and is dropped afterwards.
    Object3D cone;
    cone.meshBuilder = rm.CreateMeshBuilder();
    cone.meshBuilder->SetQuality(rm::kQualityWireframe);
    MexChunk marker;
    marker.position = from;
    marker.direction = along;
    CreateCone(services, marker, cone, modelExtent);
    cone.meshBuilder->SetColorRGB(red, green, blue);
    frame->AddVisual(cone.meshBuilder);
    return cone.meshBuilder;
}

} // namespace

bool WantsNormalsDisplay(const OptionSwitches &switches)
{
    return switches.chkShowVisibleVertNormals || switches.chkShowVisibleFaceNorms;
}

void BuildNormalsDisplay(Ship &ship, Services &services, ScenePreview &preview,
                         NormalsDisplay &display)
{
    const OptionSwitches &sw = services.switches;
    const double extent = ship.frame.modelExtent;
    // The smaller of the declared count and the table size, so a count larger than the table can't
    // index past its end.
    const int count =
        std::min<long long>(ship.model.nObjects, static_cast<long long>(ship.model.objects.size()));
    for (int k = 0; k < count; ++k) {
        const PeoObject &o = ship.model.objects[static_cast<std::size_t>(k)];
        if (o.isDeleted)
            continue;
        // An object without a frame is passed over without setting a flag, so a later object can
        // still receive the display.
        if (static_cast<std::size_t>(k) >= preview.peo3Dobjects.size()
            || !preview.peo3Dobjects[static_cast<std::size_t>(k)].frame)
            continue; // no frame to hang the cones on
        const rm::FramePtr &objectFrame = preview.peo3Dobjects[static_cast<std::size_t>(k)].frame;
        rm::Direct3DRM &rm = preview.canvas().GetD3DRM();

        if (sw.chkShowVisibleVertNormals && !o.vertexNormals.empty()
            && !display.vertexNormalsBuilt) {
            display.vertexNormalsFrame = rm.CreateFrame(nullptr);
            objectFrame->AddChild(display.vertexNormalsFrame);
            for (const PeoVertex &v : o.vertices) {
                // Vertex normals follow the face normals in the object's normal numbering.
                const Vec3 &normal =
                    entry(o.vertexNormals, static_cast<long long>(v.normal) - o.nFaceNormals);
                display.vertexNormalsMesh = addCone(services, rm, display.vertexNormalsFrame,
                                                    Vec3{v.x, v.y, v.z}, normal, extent, 50, 0, 25);
            }
            display.vertexNormalsBuilt = true;
        }

        if (sw.chkShowVisibleFaceNorms && !o.redoneFaceNormals.empty()
            && !display.faceNormalsBuilt) {
            display.faceNormalsFrame = rm.CreateFrame(nullptr);
            objectFrame->AddChild(display.faceNormalsFrame);
            for (const PeoPolygon &p : o.polygons) {
                // Corner indexes are checked as well, so a polygon naming a missing vertex throws.
                const auto corner = [&](std::int32_t i) {
                    const PeoVertex &v = entry(o.vertices, i);
                    return Vec3{v.x, v.y, v.z};
                };
                const Vec3 centre =
                    CalcCenterOfFace(corner(p.vertex0), corner(p.vertex1), corner(p.vertex2));
                display.faceNormalsMesh =
                    addCone(services, rm, display.faceNormalsFrame, centre,
                            entry(o.redoneFaceNormals, p.faceNormal), extent, 0, 50, 25);
            }
            display.faceNormalsBuilt = true;
        }
    }
}

} // namespace hf
