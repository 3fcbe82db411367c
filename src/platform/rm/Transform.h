#pragma once

#include "base/MathTypes.h"

#include <array>
#include <cmath>

// The scene layer's own arithmetic: rigid transforms in column-vector form (p' = R * p + t),
// held in 64-bit floats so that long chains of frames and many small turns keep their accuracy.
// Only this layer sees these types; its callers pass and get Vec3, Quaternion and floats.
namespace hf::rm {

struct Vec3d {
    double x = 0, y = 0, z = 0;
};

inline Vec3d operator+(Vec3d a, Vec3d b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(Vec3d a, Vec3d b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator*(Vec3d a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3d a, Vec3d b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d Cross(Vec3d a, Vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3d a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3d ToVec3d(const Vec3 &v)
{
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec3(Vec3d v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// A 3x3 rotation, element 3 * row + column, acting on column vectors.
struct Mat3d {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double operator()(int r, int c) const { return m[3 * r + c]; }
    double &operator()(int r, int c) { return m[3 * r + c]; }
};

inline Mat3d operator*(const Mat3d &a, const Mat3d &b)
{
    Mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    return r;
}
inline Vec3d operator*(const Mat3d &a, Vec3d v)
{
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}
inline Mat3d Transposed(const Mat3d &a)
{
    Mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = a(j, i);
    return r;
}

// The standard (Hamilton) rotation matrix of a unit quaternion (s, x, y, z), column form.
inline Mat3d RotationOfUnitQuaternion(double s, double x, double y, double z)
{
    Mat3d r;
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(0, 1) = 2 * (x * y - s * z);
    r(0, 2) = 2 * (x * z + s * y);
    r(1, 0) = 2 * (x * y + s * z);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(1, 2) = 2 * (y * z - s * x);
    r(2, 0) = 2 * (x * z - s * y);
    r(2, 1) = 2 * (y * z + s * x);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

// A rigid transform: local point p lands at R * p + t in the parent's coordinates.
struct Transform {
    Mat3d r;
    Vec3d t;

    Vec3d Apply(Vec3d p) const { return r * p + t; }
    Transform Inverse() const
    {
        Transform inv;
        inv.r = Transposed(r);
        inv.t = (inv.r * t) * -1.0;
        return inv;
    }
};

// a after b: first b, then a.
inline Transform operator*(const Transform &a, const Transform &b)
{
    return {a.r * b.r, a.r * b.t + a.t};
}

} // namespace hf::rm
