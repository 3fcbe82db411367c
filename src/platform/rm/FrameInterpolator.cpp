/*
 * Records position and orientation keys in two separate lists and plays them back onto frames. The
 * setters keep each list sorted by index through Insert, and playback relies on that order:
 * Segment finds the key before a time and the fraction towards the next, and PositionAt and
 * QuaternionAt blend the two values. Interpolate then writes the results through the frames' own
 * setters. Keys own their reference frames, while attached frames are held weakly and may die at
 * any time.
 */
#include "platform/rm/FrameInterpolator.h"

#include <algorithm>
#include <cmath>

namespace hf::rm {

namespace {

struct Q4 {
    double s, x, y, z;
};

Q4 Normalised(const Quaternion &q)
{
    Q4 r{q.s, q.x, q.y, q.z};
    const double n = std::sqrt(r.s * r.s + r.x * r.x + r.y * r.y + r.z * r.z);
    // An unusable quaternion counts as no turn here instead of failing, which also keeps the
    // divisions below valid.
    if (!(n > 0) || !std::isfinite(n))
        return {1, 0, 0, 0};
    return {r.s / n, r.x / n, r.y / n, r.z / n};
}

} // namespace

Quaternion Slerp(const Quaternion &qa, const Quaternion &qb, double u)
{
    const Q4 a = Normalised(qa);
    Q4 b = Normalised(qb);
    double dot = a.s * b.s + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same orientation; flipping one end picks the shorter arc and leaves an
    // angle of at most 90 degrees.
    if (dot < 0) {
        b = {-b.s, -b.x, -b.y, -b.z};
        dot = -dot;
    }
    double wa, wb;
    if (dot > 0.9995) {
        // Nearly the same orientation: the arc is a straight line to working precision.
        wa = 1 - u;
        wb = u;
    } else {
        const double theta = std::acos(std::min(dot, 1.0));
        const double st = std::sin(theta);
        // The sine weights give a constant turning speed. Halfway between no turn and a 90 degree
        // turn, theta is 45 degrees and both weights are about 0.541, which gives the 45 degree
        // turn.
        wa = std::sin((1 - u) * theta) / st;
        wb = std::sin(u * theta) / st;
    }
    Q4 r{wa * a.s + wb * b.s, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
    // The straight-line weights cut across the arc and give a slightly short quaternion, so the
    // length is restored.
    const double n = std::sqrt(r.s * r.s + r.x * r.x + r.y * r.y + r.z * r.z);
    return {static_cast<float>(r.s / n), static_cast<float>(r.x / n), static_cast<float>(r.y / n),
            static_cast<float>(r.z / n)};
}

template <class T> void FrameInterpolator::Insert(std::vector<Key<T>> &keys, Key<T> key)
{
    // Finds the first key not before the new index. Replacing an equal one keeps indices distinct,
    // so Segment never divides by a zero span.
    auto it = std::lower_bound(keys.begin(), keys.end(), key.index,
                               [](const Key<T> &k, float i) { return k.index < i; });
    if (it != keys.end() && it->index == key.index)
        *it = std::move(key);
    else
        keys.insert(it, std::move(key));
}

void FrameInterpolator::SetPosition(const FramePtr &reference, float x, float y, float z)
{
    // index_ stays as it is, so a following SetQuaternion records at the same index.
    Insert(positions_, Key<Vec3>{index_, {x, y, z}, reference});
}

void FrameInterpolator::SetQuaternion(const FramePtr &reference, const Quaternion &q)
{
    Insert(orientations_, Key<Quaternion>{index_, q, reference});
}

void FrameInterpolator::AttachObject(const FramePtr &frame)
{
    if (!frame)
        return;
    for (auto &w : attached_)
        if (w.lock() == frame)
            return;
    attached_.push_back(frame);
}

void FrameInterpolator::DetachObject(const FramePtr &frame)
{
    std::erase_if(attached_, [&](const std::weak_ptr<Frame> &w) {
        auto f = w.lock();
        // Also drops entries whose frame has died, so detaching null just clears those out.
        return !f || f == frame;
    });
}

template <class T>
bool FrameInterpolator::Segment(const std::vector<Key<T>> &keys, float time, int options,
                                std::size_t &k, double &u)
{
    if (keys.empty())
        return false;
    k = 0;
    u = 0;
    if (keys.size() == 1)
        return true;
    const double first = keys.front().index, last = keys.back().index;
    double t = time;
    if (!std::isfinite(t))
        t = first;
    // With keys from 2 to 6 the period is 4: time 9 maps to 5, and so does time 1, whose negative
    // remainder is lifted by one period. Time 6 itself wraps to 2 and shows the first key.
    if (options & kInterpolationClosed) {
        const double period = last - first;
        t = std::fmod(t - first, period);
        if (t < 0)
            t += period;
        t += first;
    }
    if (t <= first)
        return true;
    if (t >= last) {
        k = keys.size() - 1;
        return true;
    }
    // t lies strictly between the first and last index here, so a key exists on both sides. For
    // keys 2, 4, 6 and t = 5, k is 1 and u is 0.5; a time exactly on a key gives that key with u =
    // 0.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](double i, const Key<T> &key) { return i < key.index; });
    k = static_cast<std::size_t>(it - keys.begin()) - 1;
    const double span = double{keys[k + 1].index} - keys[k].index;
    u = (t - keys[k].index) / span;
    return true;
}

bool FrameInterpolator::PositionAt(float time, int options, Vec3 &position,
                                   FramePtr &reference) const
{
    std::size_t k;
    double u;
    if (!Segment(positions_, time, options, k, u))
        return false;
    const auto &a = positions_[k];
    // The earlier key's reference holds for the whole segment; the next key's is not consulted.
    reference = a.reference;
    if (u == 0 || k + 1 >= positions_.size()) {
        position = a.value;
        return true;
    }
    const Vec3 &p = a.value, &q = positions_[k + 1].value;
    position = {static_cast<float>(p.x + (double{q.x} - p.x) * u),
                static_cast<float>(p.y + (double{q.y} - p.y) * u),
                static_cast<float>(p.z + (double{q.z} - p.z) * u)};
    return true;
}

bool FrameInterpolator::QuaternionAt(float time, int options, Quaternion &q,
                                     FramePtr &reference) const
{
    std::size_t k;
    double u;
    if (!Segment(orientations_, time, options, k, u))
        return false;
    const auto &a = orientations_[k];
    reference = a.reference;
    // On a key or past the last one the stored value is returned as it is, not normalised;
    // Frame::SetQuaternion does that when it is applied.
    q = (u == 0 || k + 1 >= orientations_.size()) ? a.value
                                                  : Slerp(a.value, orientations_[k + 1].value, u);
    return true;
}

void FrameInterpolator::Interpolate(float time, const FramePtr &object, int options)
{
    // Strong pointers keep the targets alive while they are being moved.
    std::vector<FramePtr> targets;
    if (object)
        targets.push_back(object);
    else
        for (auto &w : attached_)
            if (auto f = w.lock())
                targets.push_back(f);
    Vec3 p;
    Quaternion q;
    FramePtr pRef, qRef;
    // Evaluated once, since the values are the same for each target; p and q are used only when
    // their flag is set.
    const bool hasP = PositionAt(time, options, p, pRef);
    const bool hasQ = QuaternionAt(time, options, q, qRef);
    for (auto &f : targets) {
        if (hasQ)
            f->SetQuaternion(qRef, q);
        if (hasP)
            f->SetPosition(pRef, p.x, p.y, p.z);
    }
}

} // namespace hf::rm
