/*
 * Keeps the scene tree and converts placements between its frames. A parent owns its children
 * through shared pointers while a child points back with a plain pointer, so each change to the
 * tree must update both sides together. Each frame stores only its local transform; world
 * transforms are computed by walking up the parents on demand. Setters that take a reference go
 * from reference to world and then into the parent's coordinates, unless the reference is the
 * parent itself. Mutating calls tick ChangeClock.
 */
#include "platform/rm/Frame.h"

#include <unordered_set>

#include "base/Error.h"

#include <algorithm>
#include <cmath>

namespace hf::rm {

Mat3d FrameRotationOf(const Quaternion &q)
{
    double s = q.s, x = q.x, y = q.y, z = q.z;
    if (s == 0 && x == 0 && y == 0 && z == 0)
        return Mat3d{};
    const double n = std::sqrt(s * s + x * x + y * y + z * z);
    // Finite float components cannot overflow when squared as doubles, so this catches components
    // that are themselves infinite or NaN.
    if (!std::isfinite(n))
        throw Error("The quaternion is not a number.");
    s /= n;
    x /= n;
    y /= n;
    z /= n;
    // The transpose turns the standard matrix R(q) into the column form that local_.r holds. A
    // quaternion of (2, 0, 0, 0) is first scaled to (1, 0, 0, 0) and gives no turn.
    return Transposed(RotationOfUnitQuaternion(s, x, y, z));
}

void Frame::AddVisual(const std::shared_ptr<MeshBuilder> &mesh)
{
    ChangeClock::Tick();
    if (!mesh)
        throw Error("No visual to add.");
    // A single mesh sits in visual_ and several sit in the vector, never both at once. A vector
    // that has shrunk to one mesh stays in use; once it is empty, the next mesh goes to visual_
    // again.
    const bool many = seldom_ && !seldom_->visuals.empty();
    if (!many && !visual_) {
        visual_ = mesh;
        return;
    }
    std::vector<std::shared_ptr<MeshBuilder>> &visuals = seldom().visuals;
    // The second mesh moves the first into the vector ahead of it, which keeps the order of
    // adding.
    if (!many) {
        visuals.reserve(2);
        visuals.push_back(std::move(visual_));
        visual_.reset();
    }
    visuals.push_back(mesh);
}

void Frame::DeleteVisual(const std::shared_ptr<MeshBuilder> &mesh)
{
    ChangeClock::Tick();
    if (!seldom_ || seldom_->visuals.empty()) {
        if (visual_ == mesh)
            visual_.reset();
        return;
    }
    std::vector<std::shared_ptr<MeshBuilder>> &visuals = seldom_->visuals;
    // Only the first match goes, so a mesh added twice still shows once.
    auto it = std::find(visuals.begin(), visuals.end(), mesh);
    if (it != visuals.end())
        visuals.erase(it);
}

Frame::Seldom &Frame::seldom()
{
    if (!seldom_)
        seldom_ = std::make_unique<Seldom>();
    return *seldom_;
}

const std::vector<std::shared_ptr<Light>> &Frame::GetLights() const
{
    // Shared by all frames without lights, so asking for the lights never allocates a Seldom
    // block.
    static const std::vector<std::shared_ptr<Light>> none;
    return seldom_ ? seldom_->lights : none;
}

void Frame::AddLight(const std::shared_ptr<Light> &light)
{
    ChangeClock::Tick();
    if (!light)
        throw Error("No light to add.");
    std::vector<std::shared_ptr<Light>> &lights = seldom().lights;
    // Unlike a visual, a light counts once per frame however often it is added.
    if (std::find(lights.begin(), lights.end(), light) == lights.end())
        lights.push_back(light);
}

void Frame::DeleteLight(const std::shared_ptr<Light> &light)
{
    ChangeClock::Tick();
    if (!seldom_)
        return;
    std::vector<std::shared_ptr<Light>> &lights = seldom_->lights;
    auto it = std::find(lights.begin(), lights.end(), light);
    if (it != lights.end())
        lights.erase(it);
}

void Frame::AddChild(const FramePtr &child)
{
    ChangeClock::Tick();
    if (!child)
        throw Error("No frame to add.");
    // Only a frame with children of its own can be an ancestor of another frame: a new frame
    // (the usual case, and every level of a deep chain) needs no walk up the tree.
    const bool mayBeAncestor = child.get() == this || !child->children_.empty();
    for (const Frame *f = this; mayBeAncestor && f; f = f->parent_)
        if (f == child.get())
            throw Error("A frame cannot become a child of itself or of its own children.");
    // The caller may pass a reference to an element of the old parent's children_, which the erase
    // below would shift or destroy. This copy keeps the frame alive and the pointer valid until it
    // has its new place. Adding a frame to its present parent moves it to the end of the list.
    FramePtr keep = child;
    if (Frame *old = child->parent_)
        old->children_.erase(std::find(old->children_.begin(), old->children_.end(), child));
    children_.push_back(keep);
    keep->parent_ = this;
}

void Frame::DeleteChild(const FramePtr &child)
{
    ChangeClock::Tick();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void Frame::DeleteChildren(const std::vector<FramePtr> &children)
{
    ChangeClock::Tick();
    // Collecting plain pointers first means the argument is no longer read once children_ starts
    // to change, so a caller may pass this frame's own GetChildren().
    std::unordered_set<const Frame *> leaving;
    for (const FramePtr &child : children)
        if (child && child->parent_ == this)
            leaving.insert(child.get());
    std::erase_if(children_, [&](const FramePtr &child) {
        if (!leaving.count(child.get()))
            return false;
        child->parent_ = nullptr;
        return true;
    });
}

// Works through the subtree with a list instead of recursion. Each frame taken from the list has
// already lost its parent pointer; if the list held its last owner, its children move to the list
// before it dies, so its own destructor finds nothing to do. In a chain A, B, C, destroying A
// lists B, then B's turn lists C and B goes with no children. A frame held elsewhere survives as
// the root of its own tree.
Frame::~Frame()
{
    std::vector<FramePtr> pending = std::move(children_);
    for (const FramePtr &child : pending)
        child->parent_ = nullptr;
    while (!pending.empty()) {
        FramePtr frame = std::move(pending.back());
        pending.pop_back();
        // Only a frame that dies here hands its children over; one still held elsewhere keeps
        // them.
        if (frame.use_count() == 1) {
            for (FramePtr &child : frame->children_) {
                child->parent_ = nullptr;
                pending.push_back(std::move(child));
            }
            frame->children_.clear();
        }
    }
}

FramePtr Frame::GetScene()
{
    // Needs the frame to be owned by a shared pointer; shared_from_this throws otherwise.
    FramePtr f = shared_from_this();
    while (auto p = f->GetParent())
        f = p;
    return f;
}

Transform Frame::GetWorld() const
{
    Transform world = local_;
    for (const Frame *p = parent_; p; p = p->parent_)
        world = p->local_ * world;
    return world;
}

Transform Frame::WorldOf(const FramePtr &reference) const
{
    return reference ? reference->GetWorld() : Transform{};
}

// Placing a frame within its own parent is the usual case (every object under its mother): the
// values are then the local transform itself, with no walk up the chain above the frame, which
// a deep hierarchy would pay once per frame, and no round trip through the world's rounding.
bool Frame::IsParent(const FramePtr &reference) const
{
    // A null reference matches only a root frame, whose parent_ is null too; below the root it
    // means the scene and takes the longer path.
    return reference.get() == parent_;
}

Vec3 Frame::GetPosition(const FramePtr &reference) const
{
    if (IsParent(reference))
        return ToVec3(local_.t);
    const Vec3d world = GetWorld().t;
    return ToVec3(WorldOf(reference).Inverse().Apply(world));
}

void Frame::SetPosition(const FramePtr &reference, float x, float y, float z)
{
    ChangeClock::Tick();
    if (IsParent(reference)) {
        local_.t = {x, y, z};
        return;
    }
    // With a null reference, an unturned parent at x = 10 and a requested x of 15, the local x
    // becomes 5. The frame may be its own reference: (0, 0, 1) then moves it one unit along its
    // own +Z.
    const Vec3d world = WorldOf(reference).Apply({x, y, z});
    const FramePtr parent = GetParent();
    local_.t = parent ? parent->GetWorld().Inverse().Apply(world) : world;
}

void Frame::SetRotationRelative(const FramePtr &reference, const Mat3d &rotation)
{
    ChangeClock::Tick();
    if (IsParent(reference)) {
        local_.r = rotation;
        return;
    }
    // Only the rotation changes; the local position stays. The transpose serves as the inverse
    // below, which holds only while the matrices are pure rotations.
    const Mat3d world = WorldOf(reference).r * rotation;
    const FramePtr parent = GetParent();
    local_.r = parent ? Transposed(parent->GetWorld().r) * world : world;
}

void Frame::SetOrientation(const FramePtr &reference, float dx, float dy, float dz, float ux,
                           float uy, float uz)
{
    ChangeClock::Tick();
    const Vec3d dir{dx, dy, dz}, up{ux, uy, uz};
    const double dl = Length(dir);
    if (!(dl > 0))
        throw Error("The frame's direction is a zero vector.");
    const Vec3d zAxis = dir * (1 / dl);
    // Up need not be perpendicular to the direction: the cross product drops the part along it,
    // and yAxis is rebuilt from the other two. Direction (0, 0, 2) with up (0, 1, 5) gives the
    // plain X, Y and Z axes.
    Vec3d xAxis = Cross(up, zAxis);
    const double xl = Length(xAxis);
    if (!(xl > 0))
        throw Error("The frame's up vector lies along its direction.");
    xAxis = xAxis * (1 / xl);
    const Vec3d yAxis = Cross(zAxis, xAxis);
    Mat3d r;
    // The axes become the columns, so the matrix takes the frame's own +Z to the requested
    // direction.
    const Vec3d axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        r(0, c) = axes[c].x;
        r(1, c) = axes[c].y;
        r(2, c) = axes[c].z;
    }
    SetRotationRelative(reference, r);
}

void Frame::SetQuaternion(const FramePtr &reference, const Quaternion &q)
{
    ChangeClock::Tick();
    SetRotationRelative(reference, FrameRotationOf(q));
}

Quaternion Frame::GetQuaternion(const FramePtr &reference) const
{
    // The column rotation relative to reference is R(q)^T = R(conj q): read conj q off it.
    const Mat3d r =
        IsParent(reference) ? local_.r : Transposed(WorldOf(reference).r) * GetWorld().r;
    const Mat3d m = Transposed(r); // R(q)
    double s, x, y, z;
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    // Each branch takes the root for a component that is large enough to divide by, then gets the
    // others from sums or differences of mirrored elements. No turn has trace 3, so k = 4 and s =
    // 1. A half turn about X has diagonal 1, -1, -1 and trace -1, so the next branch gives k = 4,
    // x = 1 and s = 0.
    if (trace > 0) {
        const double k = std::sqrt(trace + 1) * 2;
        s = k / 4;
        x = (m(2, 1) - m(1, 2)) / k;
        y = (m(0, 2) - m(2, 0)) / k;
        z = (m(1, 0) - m(0, 1)) / k;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const double k = std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2)) * 2;
        s = (m(2, 1) - m(1, 2)) / k;
        x = k / 4;
        y = (m(0, 1) + m(1, 0)) / k;
        z = (m(0, 2) + m(2, 0)) / k;
    } else if (m(1, 1) > m(2, 2)) {
        const double k = std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2)) * 2;
        s = (m(0, 2) - m(2, 0)) / k;
        x = (m(0, 1) + m(1, 0)) / k;
        y = k / 4;
        z = (m(1, 2) + m(2, 1)) / k;
    } else {
        const double k = std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1)) * 2;
        s = (m(1, 0) - m(0, 1)) / k;
        x = (m(0, 2) + m(2, 0)) / k;
        y = (m(1, 2) + m(2, 1)) / k;
        z = k / 4;
    }
    return {static_cast<float>(s), static_cast<float>(x), static_cast<float>(y),
            static_cast<float>(z)};
}

void Frame::AddRotation(Combine combine, float x, float y, float z, float theta)
{
    ChangeClock::Tick();
    Vec3d axis{x, y, z};
    const double l = Length(axis);
    if (!(l > 0))
        throw Error("The rotation axis is a zero vector.");
    axis = axis * (1 / l);
    const double h = double{theta} / 2, sh = std::sin(h);
    const Mat3d turn =
        Transposed(RotationOfUnitQuaternion(std::cos(h), sh * axis.x, sh * axis.y, sh * axis.z));
    switch (combine) {
    case Combine::Replace:
        // Replace clears the position as well as the rotation.
        local_ = Transform{turn, {}};
        break;
    case Combine::Before:
        local_.r = local_.r * turn;
        break;
    case Combine::After:
        // Multiplying the whole transform also swings the position about the parent's origin: a
        // half turn about Y takes (1, 0, 0) to (-1, 0, 0).
        local_ = Transform{turn, {}} * local_;
        break;
    }
}

Matrix Frame::GetTransform(const FramePtr &reference) const
{
    // The reference's inverse world transform takes this frame's world transform into the
    // reference's coordinates; for the parent that is local_ itself.
    const Transform t = IsParent(reference) ? local_ : WorldOf(reference).Inverse() * GetWorld();
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = static_cast<float>(t.r(r, c));
    m[3] = static_cast<float>(t.t.x);
    m[7] = static_cast<float>(t.t.y);
    m[11] = static_cast<float>(t.t.z);
    m[15] = 1;
    return m;
}

} // namespace hf::rm
