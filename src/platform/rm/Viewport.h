#pragma once

#include "platform/rm/ChangeClock.h"

#include "platform/rm/Frame.h"
#include "platform/rm/Transform.h"

#include <memory>
#include <vector>

namespace hf::rm {

// A frame on the way from the scene's root to a picked visual, linked to the one above it.
// The hits of one pick share the part of their ways they have in common, so a pick through a
// deep hierarchy holds each frame of the way once, however many hits lie below it.
struct PickPath {
    FramePtr frame;
    std::size_t depth = 0; // 0 for the scene's root
    std::shared_ptr<PickPath> parent;

    PickPath() = default;
    PickPath(const PickPath &) = delete;
    PickPath &operator=(const PickPath &) = delete;
    // Lets go of the links above that nothing else holds one after the other, not one nested
    // call per level.
    ~PickPath();
};

// One hit of Viewport::Pick.
struct PickRecord {
    std::shared_ptr<MeshBuilder> visual;
    // The frame that shows the visual; up its parents, the frames to the scene's root.
    std::shared_ptr<const PickPath> path;
    int faceIndex = -1;
    float distance = 0; // depth along the camera's +Z
    Vec3 position;      // where the ray met the face, in scene coordinates

    // The frames from the scene's root down to the frame that shows the visual.
    std::vector<FramePtr> GetPickFrame() const;
};

// The view through a camera frame onto the scene the camera hangs in, width x height
// device-independent pixels, (0, 0) the top-left corner. The camera looks along its +Z with +Y
// up; at a distance 1 the smaller side of the view spans -field .. +field. Only what lies
// between the front and back planes shows.
class Viewport {
public:
    Viewport(FramePtr camera, float width, float height);

    const FramePtr &GetCamera() const { return camera_; }
    void SetCamera(FramePtr camera)
    {
        camera_ = std::move(camera);
        ChangeClock::Tick();
    }
    void SetSize(float width, float height);
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    void SetBack(float back)
    {
        back_ = back;
        ChangeClock::Tick();
    }
    float GetBack() const { return back_; }
    void SetFront(float front)
    {
        front_ = front;
        ChangeClock::Tick();
    }
    float GetFront() const { return front_; }
    void SetField(float field)
    {
        field_ = field;
        ChangeClock::Tick();
    }
    float GetField() const { return field_; }

    // Half the width and height of the view at distance 1 from the camera.
    void ViewExtent(double &halfWidth, double &halfHeight) const;
    // The direction, in camera coordinates (z = 1), of the ray through view point (x, y).
    Vec3d RayThrough(double x, double y) const;

    // Every mesh instance that a front face of which lies under (x, y), nearest first. Faces
    // are hit as drawn: front faces only, between the front and back planes; faces without
    // area are not hit.
    std::vector<PickRecord> Pick(float x, float y) const;

private:
    FramePtr camera_;
    float width_, height_;
    float front_ = 1.0f;
    float back_ = 100.0f;
    float field_ = 0.5f;
};

} // namespace hf::rm
