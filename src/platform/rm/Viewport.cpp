#include "platform/rm/Viewport.h"

#include <algorithm>

namespace hf::rm {

Viewport::Viewport(FramePtr camera, float width, float height)
    : camera_(std::move(camera))
    , width_(width)
    , height_(height)
{}

void Viewport::SetSize(float width, float height)
{
    ChangeClock::Tick();
    width_ = width;
    height_ = height;
}

void Viewport::ViewExtent(double &halfWidth, double &halfHeight) const
{
    const double w = std::max(1.0f, width_), h = std::max(1.0f, height_);
    const double perPixel = field_ / (std::min(w, h) / 2);
    halfWidth = w / 2 * perPixel;
    halfHeight = h / 2 * perPixel;
}

Vec3d Viewport::RayThrough(double x, double y) const
{
    const double w = std::max(1.0f, width_), h = std::max(1.0f, height_);
    double hw, hh;
    ViewExtent(hw, hh);
    return {(x / w * 2 - 1) * hw, (1 - y / h * 2) * hh, 1};
}

PickPath::~PickPath()
{
    std::shared_ptr<PickPath> next = std::move(parent);
    while (next && next.use_count() == 1)
        next = std::move(next->parent);
}

std::vector<FramePtr> PickRecord::GetPickFrame() const
{
    std::vector<FramePtr> frames(path ? path->depth + 1 : 0);
    for (const PickPath *at = path.get(); at; at = at->parent.get())
        frames[at->depth] = at->frame;
    return frames;
}

namespace {

struct PickWalk {
    Vec3d origin, dir; // the ray in scene coordinates; dir has unit depth along the camera
    double front, back;
    // The frames from the scene down to the one at hand, and the links made of them so far
    // for the hits: links[i] stands for path[i] while i < links.size().
    std::vector<FramePtr> path;
    std::vector<std::shared_ptr<PickPath>> links;
    std::vector<PickRecord> picks;

    // The link of the frame at hand, made of the links above it that earlier hits left.
    std::shared_ptr<PickPath> linkHere()
    {
        while (links.size() < path.size()) {
            const std::size_t depth = links.size();
            auto link = std::make_shared<PickPath>();
            link->frame = path[depth];
            link->depth = depth;
            link->parent = depth > 0 ? links[depth - 1] : nullptr;
            links.push_back(std::move(link));
        }
        return links.back();
    }

    // Depth first in child order with a stack of our own (a chain of thousands of frames must
    // not exhaust the call stack); path holds the frames from the scene down to the one at hand.
    void Visit(const FramePtr &scene, const Transform &sceneParent)
    {
        struct Pending {
            FramePtr frame;
            Transform parentWorld;
            std::size_t depth;
        };
        std::vector<Pending> pending{{scene, sceneParent, 0}};
        while (!pending.empty()) {
            Pending at = std::move(pending.back());
            pending.pop_back();
            path.resize(at.depth);
            path.push_back(at.frame);
            if (links.size() > at.depth)
                links.resize(at.depth);
            const Transform world = at.parentWorld * at.frame->GetLocal();
            if (!at.frame->GetVisuals().empty()) {
                const Transform inv = world.Inverse();
                const Vec3d o = inv.Apply(origin);
                const Vec3d d = inv.r * dir;
                for (const auto &mesh : at.frame->GetVisuals())
                    HitMesh(*mesh, mesh, o, d, world);
            }
            const auto &children = at.frame->GetChildren();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back({*child, world, at.depth + 1});
        }
        path.clear();
        links.clear();
    }

    void HitMesh(const MeshBuilder &mesh, const std::shared_ptr<MeshBuilder> &ptr, Vec3d o, Vec3d d,
                 const Transform &world)
    {
        const MeshGeometry &g = mesh.GetGeometry();
        if (g.triangles.empty())
            return;
        const MeshFaces &faces = mesh.GetFaceArrays();
        // The bounding sphere first: most meshes are nowhere near the ray.
        const Vec3d c = ToVec3d(g.centre) - o;
        const double dd = Dot(d, d), cd = Dot(c, d);
        const double dist2 = Dot(c, c) - cd * cd / dd;
        if (dist2 > double{g.radius} * g.radius)
            return;
        double best = back;
        int bestFace = -1;
        for (const auto &t : g.triangles) {
            // Moller-Trumbore, front faces only: det > 0 exactly when (v1-v0)x(v2-v0) faces
            // the ray's origin.
            const Vec3 *c = faces.Corners(t.face);
            const Vec3d v0 = ToVec3d(c[0]);
            const Vec3d e1 = ToVec3d(c[t.fan]) - v0, e2 = ToVec3d(c[t.fan + 1]) - v0;
            const Vec3d p = Cross(d, e2);
            const double det = Dot(e1, p);
            if (!(det > 0))
                continue;
            const Vec3d s = o - v0;
            const double u = Dot(s, p);
            if (u < 0 || u > det)
                continue;
            const Vec3d q = Cross(s, e1);
            const double v = Dot(d, q);
            if (v < 0 || u + v > det)
                continue;
            const double tHit = Dot(e2, q) / det;
            if (tHit >= front && tHit <= best) {
                if (tHit < best || bestFace < 0) {
                    best = tHit;
                    bestFace = static_cast<int>(t.face);
                }
            }
        }
        if (bestFace < 0)
            return;
        PickRecord r;
        r.visual = ptr;
        r.path = linkHere();
        r.faceIndex = bestFace;
        r.distance = static_cast<float>(best);
        r.position = ToVec3(world.Apply(o + d * best));
        picks.push_back(std::move(r));
    }
};

} // namespace

std::vector<PickRecord> Viewport::Pick(float x, float y) const
{
    if (!camera_)
        return {};
    const Transform cam = camera_->GetWorld();
    PickWalk walk;
    walk.origin = cam.t;
    walk.dir = cam.r * RayThrough(x, y);
    walk.front = front_;
    walk.back = back_;
    const FramePtr scene = camera_->GetScene();
    walk.Visit(scene, Transform{});
    std::stable_sort(
        walk.picks.begin(), walk.picks.end(),
        [](const PickRecord &a, const PickRecord &b) { return a.distance < b.distance; });
    return std::move(walk.picks);
}

} // namespace hf::rm
