#pragma once

#include "platform/rm/ChangeClock.h"

#include "base/MathTypes.h"
#include "platform/rm/Color.h"
#include "platform/rm/Light.h"
#include "platform/rm/MeshBuilder.h"
#include "platform/rm/Transform.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hf::rm {

class Frame;
using FramePtr = std::shared_ptr<Frame>;

enum class Combine { Replace, Before, After };

// A node of the scene: a rigid transform relative to its parent, meshes to show and lights.
// Coordinates are left-handed (+X right, +Y up, +Z into the screen for a camera frame, which
// looks along its own +Z).
//
// Orientations: SetQuaternion(ref, q) turns the frame relative to ref by the column-form
// rotation R(q)^T, R being the standard rotation matrix of q; in row-vector terms the frame's
// matrix is R(q). So a quaternion (s, x, y, z) = conj of the standard quaternion of a stored
// column-form block shows exactly that block.
//
// Every operation that takes a reference frame reads a null reference as the scene (the root
// of the frame's tree).
class Frame : public std::enable_shared_from_this<Frame> {
public:
    Frame() = default;
    // Releases the frames below one at a time: a chain of thousands of frames, each owning the
    // next, would otherwise be destroyed by as many nested destructor calls.
    ~Frame();
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    void SetName(std::string name) { name_ = std::move(name); }
    const std::string &GetName() const { return name_; }

    // A mesh shows once per AddVisual; adding it again shows it once more.
    void AddVisual(const std::shared_ptr<MeshBuilder> &mesh);
    // Removes one showing of the mesh; a mesh the frame does not show changes nothing.
    void DeleteVisual(const std::shared_ptr<MeshBuilder> &mesh);
    std::span<const std::shared_ptr<MeshBuilder>> GetVisuals() const
    {
        if (seldom_ && !seldom_->visuals.empty())
            return seldom_->visuals;
        if (visual_)
            return {&visual_, 1};
        return {};
    }
    void AddLight(const std::shared_ptr<Light> &light);
    void DeleteLight(const std::shared_ptr<Light> &light);
    const std::vector<std::shared_ptr<Light>> &GetLights() const;

    // Moves child below this frame, taking it from its present parent. Its transform relative
    // to its parent stays what it was, so it moves with its new parent. Making a frame its
    // own ancestor fails.
    void AddChild(const FramePtr &child);
    // The child leaves the scene and keeps its local transform.
    void DeleteChild(const FramePtr &child);
    // DeleteChild for each of these that is a child of this frame, in one pass over the
    // children; the others keep their order.
    void DeleteChildren(const std::vector<FramePtr> &children);
    const std::vector<FramePtr> &GetChildren() const { return children_; }
    FramePtr GetParent() const { return parent_ ? parent_->weak_from_this().lock() : nullptr; }
    // The root of the frame's tree (the frame itself when it has no parent).
    FramePtr GetScene();

    Vec3 GetPosition(const FramePtr &reference) const;
    void SetPosition(const FramePtr &reference, float x, float y, float z);
    // +Z along direction, +Y towards up, relative to reference. A zero direction, or an up
    // along the direction, fails.
    void SetOrientation(const FramePtr &reference, float dx, float dy, float dz, float ux, float uy,
                        float uz);
    // Four zeros mean no turn; any other quaternion is normalised first.
    void SetQuaternion(const FramePtr &reference, const Quaternion &q);
    // The frame's orientation relative to reference, in the same convention as SetQuaternion.
    Quaternion GetQuaternion(const FramePtr &reference) const;
    // A turn by theta (radians) about axis, in SetQuaternion's convention; Before applies it
    // before the present transform (in the frame's own coordinates, position unchanged),
    // After after it (about the parent's axes), Replace instead of it.
    void AddRotation(Combine combine, float x, float y, float z, float theta);

    // The transform relative to reference in column-vector form: elements 0-2, 4-6 and 8-10
    // the rotation, 3, 7 and 11 the translation, 15 one.
    Matrix GetTransform(const FramePtr &reference) const;

    // Only meaningful on the scene's root frame.
    void SetSceneBackground(Color packed)
    {
        seldom().background = OpaqueColor(packed);
        ChangeClock::Tick();
    }
    void SetSceneBackgroundRGB(float r, float g, float b)
    {
        seldom().background = PackColor(r, g, b);
        ChangeClock::Tick();
    }
    Color GetSceneBackground() const { return seldom_ ? seldom_->background : kNoBackground; }

    const Transform &GetLocal() const { return local_; }
    void SetLocal(const Transform &t)
    {
        local_ = t;
        ChangeClock::Tick();
    }
    Transform GetWorld() const;

private:
    Transform WorldOf(const FramePtr &reference) const;
    bool IsParent(const FramePtr &reference) const;
    void SetRotationRelative(const FramePtr &reference, const Mat3d &rotation);

    // What few frames of a scene have (its lights, the scene's background, more than one mesh
    // to show) lives apart: a ship's scene holds a frame per object, tens of thousands of them.
    struct Seldom {
        std::vector<std::shared_ptr<Light>> lights;
        // Every mesh shown, when there are more than one; visual_ is then empty.
        std::vector<std::shared_ptr<MeshBuilder>> visuals;
        Color background = kNoBackground;
    };
    static constexpr Color kNoBackground = 0xFF000000u;
    Seldom &seldom();

    std::string name_;
    // The mesh shown, when it is the only one (the usual frame's).
    std::shared_ptr<MeshBuilder> visual_;
    std::vector<FramePtr> children_;
    // The frame holding this one among its children; a frame that goes lets go of its
    // children first, so this is never left pointing at one that is gone.
    Frame *parent_ = nullptr;
    std::unique_ptr<Seldom> seldom_;
    Transform local_;
};

// The column-form rotation a quaternion gives in SetQuaternion's convention; four zeros give
// no turn, anything else is normalised.
Mat3d FrameRotationOf(const Quaternion &q);

} // namespace hf::rm
