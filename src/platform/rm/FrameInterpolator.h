#pragma once

#include "platform/rm/Frame.h"

#include <memory>
#include <vector>

namespace hf::rm {

// Interpolation options, under their retained-mode bit values.
inline constexpr int kInterpolationOpen = 1;
inline constexpr int kInterpolationClosed = 2;
inline constexpr int kInterpolationLinear = 4;

// Keys of position and orientation along an index (seconds). SetIndex picks the index at which
// the next SetPosition or SetQuaternion records its key; a key at an index that has one
// replaces it. Interpolate moves the attached frames: positions linearly, orientations along
// the shorter great arc (slerp). Open interpolation (option 4) holds the first and last key
// outside their range; closed interpolation (option 6) repeats the range with the period last
// index - first index.
class FrameInterpolator {
public:
    void SetIndex(float index) { index_ = index; }
    float GetIndex() const { return index_; }

    void SetPosition(const FramePtr &reference, float x, float y, float z);
    // In Frame::SetQuaternion's convention; four zeros mean no turn.
    void SetQuaternion(const FramePtr &reference, const Quaternion &q);

    void AttachObject(const FramePtr &frame);
    void DetachObject(const FramePtr &frame);

    // Sets the position and orientation of object (or, when it is null, of every attached
    // frame) to their values at time. A kind without keys is left alone.
    void Interpolate(float time, const FramePtr &object, int options);

    // What Interpolate would set, for the callers and tests that need the value itself.
    bool PositionAt(float time, int options, Vec3 &position, FramePtr &reference) const;
    bool QuaternionAt(float time, int options, Quaternion &q, FramePtr &reference) const;

    std::size_t GetPositionKeyCount() const { return positions_.size(); }
    std::size_t GetQuaternionKeyCount() const { return orientations_.size(); }

private:
    template <class T> struct Key {
        float index;
        T value;
        FramePtr reference;
    };
    template <class T> static void Insert(std::vector<Key<T>> &keys, Key<T> key);
    template <class T>
    static bool Segment(const std::vector<Key<T>> &keys, float time, int options, std::size_t &k,
                        double &u);

    float index_ = 0;
    std::vector<Key<Vec3>> positions_;
    std::vector<Key<Quaternion>> orientations_;
    std::vector<std::weak_ptr<Frame>> attached_;
};

// Spherical linear interpolation between two orientations along the shorter arc, u in 0..1.
// Four zeros count as no turn; both ends are normalised. Opposite quaternions are the same
// orientation, so between them the result stays put.
Quaternion Slerp(const Quaternion &a, const Quaternion &b, double u);

} // namespace hf::rm
