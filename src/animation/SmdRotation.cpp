#include "animation/SmdRotation.h"

#include "base/Error.h"
#include "preview/Math3D.h"

#include <cmath>

namespace hf {

namespace {

// The sequences' own value of pi, not the library's.
constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = kPi / 2;

// The angles (x, y, z) from five elements of a rotation: P the sine of y, Q / R the tangent of
// x and T / U that of z, with fixed answers where a divisor is exactly 0.
Vec3 extractAngles(double p, double q, double r, double t, double u)
{
    double x, y, z;
    if (p == 1)
        y = kHalfPi;
    else if (p == -1)
        y = -kHalfPi;
    else
        y = ArcSin(p);

    if (r != 0)
        x = std::atan(q / r);
    else if (q == 1)
        x = kHalfPi;
    else if (q == -1)
        x = -kHalfPi;
    else
        x = ArcSin(q);

    if (u != 0) {
        z = std::atan(t / u);
    } else if (t == 1) {
        z = kHalfPi;
        x = 0;
    } else if (t == -1) {
        z = -kHalfPi;
        x = 0;
    } else {
        z = ArcSin(t);
        x = ArcSin(std::sqrt(1 - t * t));
    }

    // The arc tangents give half turns; the signs of the sines put x and z in their quadrant.
    Vec3 angles{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    if (q > 0 && angles.x < 0)
        angles.x = static_cast<float>(double{angles.x} + kPi);
    if (q < 0 && angles.x > 0)
        angles.x = static_cast<float>(double{angles.x} - kPi);
    if (t > 0 && angles.z < 0)
        angles.z = static_cast<float>(double{angles.z} + kPi);
    if (t < 0 && angles.z > 0)
        angles.z = static_cast<float>(double{angles.z} - kPi);
    return angles;
}

double squaredLength(const Quaternion &q)
{
    const double s = q.s, x = q.x, y = q.y, z = q.z;
    return s * s + x * x + y * y + z * z;
}

double nonZero(double n)
{
    if (n == 0)
        throw Error("Division by zero");
    return n;
}

bool sameMagnitudes(const Quaternion &a, const Quaternion &b)
{
    const auto close = [](float u, float v) {
        const double difference = std::fabs(std::fabs(double{u}) - std::fabs(double{v}));
        return static_cast<float>(difference) <= 1e-6f;
    };
    return close(a.s, b.s) && close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

} // namespace

Vec3 ReorderEulerAngles(const Vec3 &e)
{
    const double sx = std::sin(double{e.x}), cx = std::cos(double{e.x});
    const double sy = std::sin(double{e.y}), cy = std::cos(double{e.y});
    const double sz = std::sin(double{e.z}), cz = std::cos(double{e.z});
    const double a = sx * cz - sy * cx * sz;
    const double b = cx * cy;
    const double c = sx * sz + sy * cx * cz;
    const double d = cx * sz - sy * sx * cz;
    const double e00 = cy * cz;
    return extractAngles(c, a, b, d, e00);
}

Quaternion SmdEulerToQuaternion(const Vec3 &r)
{
    const double sx = std::sin(double{r.x} / 2), cx = std::cos(double{r.x} / 2);
    const double sy = std::sin(double{r.y} / 2), cy = std::cos(double{r.y} / 2);
    const double sz = std::sin(double{r.z} / 2), cz = std::cos(double{r.z} / 2);
    Quaternion q;
    q.s = static_cast<float>(cx * cy * cz - sx * sy * sz);
    q.x = static_cast<float>(sx * cy * cz + cx * sy * sz);
    q.y = static_cast<float>(cx * sy * cz - sx * cy * sz);
    q.z = static_cast<float>(cx * cy * sz + sx * sy * cz);
    return q;
}

Quaternion QuaternionInverse(const Quaternion &q)
{
    const double d = 1 / nonZero(squaredLength(q));
    return {static_cast<float>(q.s * d), static_cast<float>(-d * q.x), static_cast<float>(-d * q.y),
            static_cast<float>(-d * q.z)};
}

Matrix QuaternionToMatrix(const Quaternion &q)
{
    // In extended precision: a sum that is exactly 0 for a quarter turn about y (and decides
    // which rule MatrixToEuler takes) comes out as a stray 1e-17 in plain doubles.
    using Wide = long double;
    const Wide w = q.s, x = q.x, y = -Wide{q.y}, z = q.z;
    const Wide n = w * w + x * x + y * y + z * z;
    if (n == 0)
        throw Error("Division by zero");
    Matrix m{};
    const auto set = [&](int k, Wide value) { m[k] = static_cast<float>(value / n); };
    set(0, w * w + x * x - y * y - z * z);
    set(1, 2 * x * z + 2 * w * y);
    set(2, 2 * x * y - 2 * w * z);
    set(4, 2 * x * z - 2 * w * y);
    set(5, w * w - x * x - y * y + z * z);
    set(6, 2 * w * x + 2 * y * z);
    set(8, 2 * w * z + 2 * x * y);
    set(9, 2 * y * z - 2 * w * x);
    set(10, w * w - x * x + y * y - z * z);
    return m;
}

Vec3 MatrixToEuler(const Matrix &m)
{
    return extractAngles(-double{m[2]}, m[6], m[10], m[1], m[0]);
}

SmdBoneRotation ConvertSmdRotation(const Vec3 &fileAngles)
{
    SmdBoneRotation out;
    const Quaternion q = SmdEulerToQuaternion(ReorderEulerAngles(fileAngles));
    out.inverse = QuaternionInverse(q);
    out.angles = MatrixToEuler(QuaternionToMatrix(out.inverse));
    out.check = EulerToQuaternion(out.angles);
    out.consistent = sameMagnitudes(out.check, out.inverse);
    return out;
}

} // namespace hf
