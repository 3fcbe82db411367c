#include "preview/Math3D.h"

#include "frame/Error.h"

#include <cmath>
#include <cstdint>

namespace hf {

Vec3 MakeVector(float x, float y, float z)
{
    return {x, y, z};
}

Matrix TransposeMatrix(const Matrix &m)
{
    Matrix t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = m[4 * j + i];
    return t;
}

Matrix EulerToMatrix(const Vec3 &angles)
{
    // Arithmetic in 64 bits, each element stored as a 32-bit float.
    const double sx = std::sin(double{angles.x}), cx = std::cos(double{angles.x});
    const double sy = std::sin(double{angles.y}), cy = std::cos(double{angles.y});
    const double sz = std::sin(double{angles.z}), cz = std::cos(double{angles.z});
    Matrix m{};
    m[0] = static_cast<float>(cy * cz);
    m[1] = static_cast<float>(cy * sz);
    m[2] = static_cast<float>(-sy);
    m[4] = static_cast<float>(sx * sy * cz - cx * sz);
    m[5] = static_cast<float>(sx * sy * sz + cx * cz);
    m[6] = static_cast<float>(sx * cy);
    m[8] = static_cast<float>(cx * sy * cz + sx * sz);
    m[9] = static_cast<float>(cx * sy * sz - sx * cz);
    m[10] = static_cast<float>(cx * cy);
    return m;
}

std::string Long2Bin(std::int32_t value)
{
    std::int64_t remaining = value;
    std::string bits;
    bits.reserve(17);
    for (int k = 16; k >= 0; --k) {
        const std::int64_t weight = std::int64_t{1} << k;
        if (weight <= remaining) {
            bits.push_back('1');
            remaining -= weight;
        } else {
            bits.push_back('0');
        }
    }
    return bits;
}

std::int32_t Bin2Long(const std::string &bits)
{
    std::int64_t weight = 1;
    std::int64_t sum = 0;
    for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
        if (*it < '0' || *it > '9')
            throw Error("Type mismatch");
        if (weight > INT32_MAX)
            throw Error("Overflow");
        if (*it == '1') {
            sum += weight;
            if (sum > INT32_MAX)
                throw Error("Overflow");
        }
        weight *= 2;
    }
    return static_cast<std::int32_t>(sum);
}

} // namespace hf
