#pragma once

#include <array>
#include <cstdint>
#include <string>

// The program's vector, matrix and rotation types and routines. Arithmetic runs in 64-bit
// floating point; results are stored as 32-bit floats.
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

Vec3 MakeVector(float x, float y, float z);

// Element 4i + j of the result is element 4j + i of m.
Matrix TransposeMatrix(const Matrix &m);

// The rotation Rx * Ry * Rz for the angles (radians) in the row-vector form, in elements 0-2,
// 4-6 and 8-10; every other element is 0, element 15 included.
Matrix EulerToMatrix(const Vec3 &angles);

// Bits 16 down to 0 of value as 17 characters "0"/"1"; a negative value gives seventeen "0",
// 2^17 or more seventeen "1".
std::string Long2Bin(std::int32_t value);

// The text read from its last character to its first with doubling weights; a character whose
// value is 1 adds its weight. A character that is no digit fails ("Type mismatch"), and so does
// a sum beyond 32 bits ("Overflow").
std::int32_t Bin2Long(const std::string &bits);

} // namespace hf
