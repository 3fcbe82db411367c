#include "preview/Math3D.h"

#include "base/Error.h"
#include "base/ErrorContext.h"

#include <cmath>
#include <cstdint>

namespace hf {

Vec3 MakeVector(float x, float y, float z)
{
    return {x, y, z};
}

float Deg2Rad(float degrees)
{
    // The division by 180 happens in 32-bit precision before the 64-bit multiplication: that
    // is what gives 180 degrees exactly the 32-bit pi.
    const float quotient = degrees / 180.0f;
    return static_cast<float>(static_cast<double>(quotient) * kPi);
}

float Rad2Deg(float radians)
{
    return static_cast<float>(static_cast<double>(radians) * 180.0 / kPi);
}

Matrix EulerToMatrix(const Vec3 &angles)
{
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
    // Element 15 stays 0: callers only ever read the rotation block.
    return m;
}

double ArcSin(double x)
{
    if (std::fabs(x) == 1.0)
        return (x > 0 ? 1.0 : -1.0) * kPi / 2;
    if (!(std::fabs(x) < 1.0))
        throw Error("Invalid procedure call or argument");
    return std::atan(x / std::sqrt(1 - x * x));
}

Quaternion MakeQuaternion(float a, float b, float c)
{
    const double ha = double{a} / 2, hc = double{c} / 2, wb = b;
    Quaternion q;
    q.s = static_cast<float>(std::cos(wb) * std::cos(ha));
    q.x = static_cast<float>(std::sin(ha));
    q.y = static_cast<float>(std::sin(wb));
    q.z = static_cast<float>(std::sin(hc));
    return q;
}

Vec3 Rotation_XYZ(Vec3 p, const Vec3 &d)
{
    SetErrorContext("modD3D", "Rotation_XYZ", "");
    const double dx = d.x, dy = d.y, dz = d.z;
    const double h = std::sqrt(dx * dx + dy * dy);
    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l != 0) {
        const double sA = -h / l, cA = dz / l;
        const double py = p.y, pz = p.z;
        p.y = static_cast<float>(py * cA - pz * sA);
        p.z = static_cast<float>(pz * cA + py * sA);
    }
    if (h != 0) {
        const double sB = -dx / h, cB = dy / h;
        const double px = p.x, py = p.y;
        p.x = static_cast<float>(px * cB - py * sB);
        p.y = static_cast<float>(py * cB + px * sB);
    }
    return p;
}

Quaternion EulerToQuaternion(const Vec3 &angles)
{
    const double sx = std::sin(double{angles.x} / 2), cx = std::cos(double{angles.x} / 2);
    const double sy = std::sin(double{angles.y} / 2), cy = std::cos(double{angles.y} / 2);
    const double sz = std::sin(double{angles.z} / 2), cz = std::cos(double{angles.z} / 2);
    Quaternion q;
    q.s = static_cast<float>(cx * cy * cz + sx * sy * sz);
    q.x = static_cast<float>(sx * cy * cz - cx * sy * sz);
    q.y = static_cast<float>(sx * sy * cz - cx * cy * sz);
    q.z = static_cast<float>(cx * sy * cz + sx * cy * sz);
    return q;
}

namespace {

double Sgn(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// The stored files' tolerance: the difference is rounded to 32 bits and compared, strictly,
// with the 32-bit 1e-7.
bool BeyondTolerance(double difference)
{
    return std::fabs(static_cast<float>(difference)) > 1e-7f;
}

// An arctangent may land on the wrong half turn; checking it against the element it came
// from tells, and the angle moves by the 64-bit pi towards zero.
void HalfTurnRule(double &t, double c, double n)
{
    if (BeyondTolerance(std::sin(t) * c - n))
        t = t - kPi * Sgn(t);
}

} // namespace

namespace {

// The angles as the stored files were made with: fixed answers for axis-aligned blocks,
// arctangents with a half-turn correction elsewhere. Near a quarter turn of y, and for some
// blocks the fixed rules meet, these are not the block's angles.
Vec3 listedEulers(const Matrix &stored)
{
    auto M = [&](int r, int c) { return static_cast<double>(stored[4 * r + c]); };
    const double m00 = M(0, 0), m01 = M(0, 1), m02 = M(0, 2);
    const double m10 = M(1, 0), m11 = M(1, 1), m12 = M(1, 2);
    const double m20 = M(2, 0), m21 = M(2, 1), m22 = M(2, 2);
    const double pi = kPi32, halfPi = kHalfPi32;
    const double s1 = Sgn(m12) * halfPi, s2 = Sgn(m10) * halfPi;
    auto result = [](double x, double y, double z) {
        return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    };

    // Axis-aligned blocks: the first row tells the family, a second element the member. A
    // family whose members all miss hands on to the next family.
    if (m00 == 1) {
        if (m11 == 1)
            return result(0, 0, 0);
        if (m11 == -1)
            return result(pi, 0, 0);
        if (std::fabs(m12) == 1)
            return result(-s1, 0, 0);
    }
    if (m00 == -1) {
        if (m11 == 1)
            return result(0, pi, 0);
        if (m11 == -1)
            return result(0, 0, pi);
        if (std::fabs(m12) == 1)
            return result(s1, 0, pi);
    }
    if (m01 == 1) {
        if (m10 == 1)
            return result(pi, 0, halfPi);
        if (m10 == -1)
            return result(0, 0, -halfPi);
        if (std::fabs(m12) == 1)
            return result(-s1, -s1, 0);
    }
    if (m01 == -1) {
        if (m10 == 1)
            return result(0, 0, halfPi);
        if (m10 == -1)
            return result(0, pi, halfPi);
        if (std::fabs(m12) == 1)
            return result(-s1, s1, 0);
    }
    if (m02 == 1) {
        if (std::fabs(m10) == 1)
            return result(s2, 0, s2);
        if (m11 == 1)
            return result(0, halfPi, 0);
        if (m11 == -1)
            return result(pi, -halfPi, 0);
    }
    if (m02 == -1) {
        if (std::fabs(m10) == 1)
            return result(-s2, 0, s2);
        if (m11 == 1)
            return result(0, -halfPi, 0);
        if (m11 == -1)
            return result(pi, halfPi, 0);
    }

    // The angles stay 64-bit until they are returned: rounding y before taking its cosine
    // would cost the tolerance tests below most of their margin.
    struct {
        double x = 0, y = 0, z = 0;
    } e;
    auto angles = [&] { return result(e.x, e.y, e.z); };

    // The x and z rules; flat is the form used when the block has no Y turn (M20 = 0).
    auto xRule = [&](double c, bool flat) {
        if (m21 != 0 && m22 != 0 && (flat || std::fabs(m11) != 1)) {
            e.x = std::atan(m21 / m22);
            HalfTurnRule(e.x, c, m21);
            return;
        }
        if (m22 == 0) {
            e.x = halfPi;
            if (BeyondTolerance(c - m21))
                e.x = -halfPi;
            if (flat)
                return;
        }
        if (m21 == 0 && BeyondTolerance(c - m22))
            e.x = pi;
    };
    auto zRule = [&](double c, bool flat) {
        if (m00 != 0 && m10 != 0 && std::fabs(m11) != 1) {
            e.z = std::atan(m10 / m00);
            HalfTurnRule(e.z, c, m10);
        } else if (m00 == 0) {
            e.z = halfPi;
            if (BeyondTolerance(c - m10))
                e.z = -halfPi;
        } else if (m10 == 0) {
            if (BeyondTolerance(c - m00))
                e.z = pi;
        } else if (!flat) {
            if (m11 == 1 && BeyondTolerance(c - m00)) {
                e.x = pi;
                e.z = pi;
            } else if (m11 == -1) {
                e.x = pi;
                if (BeyondTolerance(c - m00))
                    e.z = pi;
            }
        }
    };
    auto sign3 = [](double a, double b, double c, int sa, int sb, int sc) {
        return Sgn(a) == sa && Sgn(b) == sb && Sgn(c) == sc;
    };

    if (std::fabs(m20) == 0 && std::fabs(m00) == 0) {
        if (m21 == 0 || m22 == 0)
            return {};
        if (m10 == 1) {
            e.z = halfPi;
            const double t = std::atan(m02 / m22);
            if (sign3(m01, m02, m21, -1, 1, 1))
                e.x = t;
            else if (sign3(m01, m02, m21, 1, 1, 1))
                e.x = halfPi - t;
            else if (sign3(m01, m02, m21, -1, -1, -1))
                e.x = t;
            else if (sign3(m01, m02, m21, 1, -1, -1))
                e.x = -halfPi - t;
            return angles();
        }
        if (m10 == -1) {
            e.z = -halfPi;
            const double t = m01 != 0 ? std::atan(m21 / m01) : 0.0;
            if (sign3(m01, m02, m21, 1, -1, 1))
                e.x = t;
            else if (sign3(m01, m02, m21, -1, -1, 1))
                e.x = halfPi - t;
            else if (sign3(m01, m02, m21, 1, 1, -1))
                e.x = t;
            else if (sign3(m01, m02, m21, -1, 1, -1))
                e.x = -halfPi - t;
            return angles();
        }
        return {};
    }
    if (std::fabs(m20) == 0 && std::fabs(m00) == 1) {
        if (m21 == 0 || m22 == 0)
            return {};
        e.x = std::atan(m21 / m22);
        HalfTurnRule(e.x, 1, m21);
        return angles();
    }
    if (std::fabs(m20) == 0) {
        xRule(1, true);
        zRule(1, true);
        return angles();
    }
    if (std::fabs(m20) == 1) {
        e.y = -Sgn(m20) * halfPi;
        if (m11 == 0 || std::fabs(m11) == 1)
            return angles();
        e.x = std::atan(m01 / m11);
        e.z = halfPi - e.x;
        return angles();
    }
    e.y = ArcSin(-m20);
    const double c = std::cos(e.y);
    xRule(c, false);
    zRule(c, false);
    return angles();
}

constexpr double kRebuildTolerance = 1e-5;
// A block this close to orthonormal with a positive determinant is taken as a rotation.
constexpr double kRotationTolerance = 1e-4;

double blockElement(const Matrix &stored, int r, int c)
{
    return static_cast<double>(stored[static_cast<std::size_t>(4 * r + c)]);
}

bool isRotationBlock(const Matrix &stored)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += blockElement(stored, k, i) * blockElement(stored, k, j);
            if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= kRotationTolerance))
                return false;
        }
    }
    const auto m = [&](int r, int c) { return blockElement(stored, r, c); };
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1))
                       - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0))
                       + m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    return det > 0;
}

// Whether EulerToMatrix of the angles is the transpose of the stored block.
bool rebuildsBlock(const Vec3 &angles, const Matrix &stored)
{
    const Matrix e = EulerToMatrix(angles);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(double{e[static_cast<std::size_t>(4 * c + r)]}
                            - blockElement(stored, r, c))
                  <= kRebuildTolerance))
                return false;
    return true;
}

// Angles that rebuild any rotation block, gimbal lock included. With E the EulerToMatrix form
// (the transpose of the block): y from E02 against the length of (E00, E01), z from E01 and
// E00, and x from the four elements that never vanish with cos y, given z, so that near a
// quarter turn of y, where x and z are ill-defined one by one, their combination stays exact.
Vec3 rebuildingEulers(const Matrix &stored)
{
    const auto E = [&](int r, int c) { return blockElement(stored, c, r); };
    const double y = std::atan2(-E(0, 2), std::hypot(E(0, 0), E(0, 1)));
    const float z = static_cast<float>(std::atan2(E(0, 1), E(0, 0)));
    const double cz = std::cos(double{z}), sz = std::sin(double{z});
    const double x = std::atan2(E(2, 0) * sz - E(2, 1) * cz, E(1, 1) * cz - E(1, 0) * sz);
    return {static_cast<float>(x), static_cast<float>(y), z};
}

} // namespace

Vec3 GetEulersFromMatrix(const Matrix &stored)
{
    // A rotation block always gets angles that rebuild it: the listed ones where they do.
    if (!isRotationBlock(stored))
        return listedEulers(stored);
    try {
        const Vec3 listed = listedEulers(stored);
        if (rebuildsBlock(listed, stored))
            return listed;
    } catch (const std::exception &) {
        // An element just beyond 1 from rounding: the arc sine refuses it.
    }
    return rebuildingEulers(stored);
}

Vec3 CalcCenterOfFace(const Vec3 &v0, const Vec3 &v1, const Vec3 &v2)
{
    return {static_cast<float>((double{v0.x} + v1.x + v2.x) / 3),
            static_cast<float>((double{v0.y} + v1.y + v2.y) / 3),
            static_cast<float>((double{v0.z} + v1.z + v2.z) / 3)};
}

Matrix TransposeMatrix(const Matrix &m)
{
    Matrix t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = m[4 * j + i];
    return t;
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
