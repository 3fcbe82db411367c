#pragma once

#include "base/MathTypes.h"

#include <cstdint>
#include <string>

// The program's vector, matrix and rotation routines. Arithmetic runs in 64-bit
// floating point; results are stored as 32-bit floats. Angles are radians except at Deg2Rad and
// Rad2Deg.
//
// Two matrix forms meet: EulerToMatrix builds rotations that act on row vectors (p' = p * M);
// the matrix stored in a model object acts on column vectors (p' = M * p), holds its translation
// in elements 3, 7 and 11, and its rotation block is the transpose of EulerToMatrix.
namespace hf {

// The program's pi wherever it multiplies or divides by pi.
inline constexpr double kPi = 3.14159265359;
// The fixed angles GetEulersFromMx returns are the 32-bit pi and pi / 2.
inline constexpr float kPi32 = 3.14159265359f;
inline constexpr float kHalfPi32 = 1.5707963705062866f;

Vec3 MakeVector(float x, float y, float z);

// Degrees / 180 (in 32-bit precision) times pi, as a 32-bit float.
float Deg2Rad(float degrees);
// Radians * 180 / pi, as a 32-bit float.
float Rad2Deg(float radians);

// Rx * Ry * Rz in row-vector form, full (not halved) angles. Element 15 is 0, not 1.
Matrix EulerToMatrix(const Vec3 &angles);

// Element 4i + j of the result is element 4j + i of m.
Matrix TransposeMatrix(const Matrix &m);

// Exactly +-pi/2 for +-1, else arctan(x / sqrt(1 - x^2)). A magnitude above 1 throws.
double ArcSin(double x);

// (cos b * cos(a/2), sin(a/2), sin b, sin(c/2)): the second angle is not halved and the result
// is not normalised; the mouse rotation and the preset views are built on exactly this.
Quaternion MakeQuaternion(float a, float b, float c);

// Turns p so that +Z maps onto the direction of d. A zero d leaves p unchanged.
Vec3 Rotation_XYZ(Vec3 p, const Vec3 &d);

// The keyframe orientation from Euler angles (half-angle products; its y and z parts are not
// those of the usual Z-Y-X composition, and the keyframe frames rely on that).
Quaternion EulerToQuaternion(const Vec3 &angles);

// Euler angles (x, y, z) whose EulerToMatrix is the transpose of the upper-left 3x3 block of a
// stored (column-vector) object matrix, with fixed answers for axis-aligned blocks and the
// exact comparisons and 1e-7 tolerances the stored files were made with. For a rotation block
// the angles always rebuild it (within 1e-5 per element, gimbal lock included): where those
// rules give other angles, the block's own are computed instead.
Vec3 GetEulersFromMatrix(const Matrix &stored);

// The centre of a triangle: the sum of its corners, each coordinate divided by 3.
Vec3 CalcCenterOfFace(const Vec3 &v0, const Vec3 &v1, const Vec3 &v2);

// Bits 16 down to 0 of value as 17 characters "0"/"1"; a negative value gives seventeen "0",
// 2^17 or more seventeen "1".
std::string Long2Bin(std::int32_t value);

// The text read from its last character to its first with doubling weights; a character whose
// value is 1 adds its weight. A character that is no digit fails ("Type mismatch"), and so does
// a sum beyond 32 bits ("Overflow").
std::int32_t Bin2Long(const std::string &bits);

} // namespace hf
