#pragma once

#include <array>

// The vector, matrix and quaternion values that the scene layer and every subsystem exchange.
// The routines that work on them are in preview/Math3D.h.
namespace hf {

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vec3 &, const Vec3 &) = default;
};

// Sixteen floats of a 4x4 matrix, element 4 * row + column.
using Matrix = std::array<float, 16>;

// A rotation quaternion, scalar part first.
struct Quaternion {
    float s = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Quaternion &, const Quaternion &) = default;
};

} // namespace hf
