#pragma once

// One bone rotation of an SMD sequence carried into this editor's keyframe angles and preview
// quaternion. A sequence gives each bone's turn as three angles about the fixed X, then Y, then
// Z axes, in the file's own axes; the keyframes hold angles of EulerToMatrix's convention and
// the preview turns frames by quaternions. Everything is computed in 64 bits and stored in
// 32; a zero quaternion or an arc sine beyond 1 throws hf::Error.

#include "base/MathTypes.h"

namespace hf {

// The file's angles (about X, then Y, then Z) as the angles of the opposite order of turns.
Vec3 ReorderEulerAngles(const Vec3 &fileAngles);
// The product of the three axis quaternions qx * qy * qz (half angles).
Quaternion SmdEulerToQuaternion(const Vec3 &angles);
Quaternion QuaternionInverse(const Quaternion &q);
// The rotation matrix of q with its y part negated, rows and columns 1 and 2 exchanged;
// element 15 is 0.
Matrix QuaternionToMatrix(const Quaternion &q);
// Euler angles for EulerToQuaternion and EulerToMatrix from a rotation matrix.
Vec3 MatrixToEuler(const Matrix &m);

struct SmdBoneRotation {
    Vec3 angles;             // the keyframe rotation
    Quaternion inverse;      // the preview orientation
    Quaternion check;        // EulerToQuaternion of the angles, kept with the bone
    bool consistent = false; // the check matches the inverse, component magnitudes within 1e-6
};

// The whole conversion of one bone's angles in one frame, as read from the file.
SmdBoneRotation ConvertSmdRotation(const Vec3 &fileAngles);

} // namespace hf
