/*
 * Checks the angle, quaternion, matrix and binary-text routines of the preview maths against
 * worked answers, exact edge cases and thousands of generated rotations. The helpers build a
 * stored object matrix from angles, from nine numbers or from a quaternion; GetEulersFromMatrix
 * turns it into angles, and EulerToMatrix turns those back into a block to compare. The two sides
 * use transposed layouts, so element (r, c) of a stored block is matched with element (c, r) of
 * the rebuilt one. Fixed answers are compared exactly, computed ones mostly within a tolerance.
 */
#include "preview/Math3D.h"
#include "base/Error.h"
#include "base/ErrorContext.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace hf;

namespace {

// The stored (column-vector) object matrix whose block is the transpose of EulerToMatrix.
Matrix StoredFromEulers(const Vec3 &e)
{
    Matrix m = TransposeMatrix(EulerToMatrix(e));
    // EulerToMatrix leaves element 15 at 0 and transposing keeps it there, so the 1 of a
    // homogeneous matrix has to be put in by hand.
    m[15] = 1;
    return m;
}

// Fills the upper-left 3 x 3 block row by row, so the fourth value lands in element 4 and the
// ninth in element 10. The iterator is not checked against the end: the list must hold nine
// values, and a shorter one would be read past its end.
Matrix Block(std::initializer_list<float> nine)
{
    Matrix m{};
    auto it = nine.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = *it++;
    m[15] = 1;
    return m;
}

void ExpectVec(const Vec3 &got, const Vec3 &want, float tol, const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Every element of EulerToMatrix(angles) within 1e-5 of the transpose of the stored block.
::testing::AssertionResult Rebuilds(const Matrix &stored, const Vec3 &angles)
{
    const Matrix back = EulerToMatrix(angles);
    // The comparison is a negated <= so that a NaN, for which the <= is false, counts as a
    // failure. Both values are widened to double first, so the difference is not rounded to 32
    // bits before it meets the limit.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(double{back[4 * c + r]} - double{stored[4 * r + c]}) <= 1e-5))
                return ::testing::AssertionFailure()
                       << "element " << r << c << ": " << back[4 * c + r] << " against "
                       << stored[4 * r + c] << " from (" << angles.x << ", " << angles.y << ", "
                       << angles.z << ")";
    return ::testing::AssertionSuccess();
}

// A rotation from a unit quaternion, as any other tool might store one.
Matrix StoredFromQuaternion(double w, double x, double y, double z)
{
    // The length is taken first because the divisions below overwrite the inputs. A non-unit
    // quaternion is fine: w = 2 with the rest 0 becomes 1, 0, 0, 0 and gives the identity block.
    // Four zeros would divide by zero and fill the block with NaN.
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    w /= n, x /= n, y /= n, z /= n;
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                         2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                         2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
    Matrix m{};
    for (int k = 0; k < 9; ++k)
        m[4 * (k / 3) + k % 3] = static_cast<float>(r[k]);
    m[15] = 1;
    return m;
}

} // namespace

// The listed cases of the routines, one table.
TEST(Math3D, ListedCases)
{
    // The checks capture nothing, so a case can be added, moved or taken out without touching the
    // others.
    struct Case {
        const char *what;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"EulerToMatrix(0,0,0) is the identity block with element 15 zero",
         [] {
             const Matrix m = EulerToMatrix({0, 0, 0});
             for (int k = 0; k < 16; ++k)
                 EXPECT_EQ(m[k], (k == 0 || k == 5 || k == 10) ? 1.0f : 0.0f) << k;
         }},
        {"ArcSin(1) and ArcSin(-1) are +-pi/2 exactly",
         [] {
             // The expected value is half of the shortened constant, not the nearest double to pi
             // / 2. The two differ by about 1e-13, so an ArcSin that simply returned std::asin(1)
             // would fail this exact comparison.
             EXPECT_EQ(ArcSin(1), 3.14159265359 / 2);
             EXPECT_EQ(ArcSin(-1), -3.14159265359 / 2);
         }},
        {"ArcSin(0.5)", [] { EXPECT_NEAR(ArcSin(0.5), 0.5235987756, 1e-10); }},
        {"ArcSin beyond 1 fails", [] { EXPECT_THROW(ArcSin(1.0000001), Error); }},
        {"Deg2Rad(180) is the 32-bit pi", [] { EXPECT_EQ(Deg2Rad(180), 3.1415927f); }},
        {"Deg2Rad divides by 180 in 32 bits first",
         [] {
             // 100 / 180 rounded to 32 bits, then times pi: one step above the 64-bit quotient.
             EXPECT_EQ(Deg2Rad(100), 1.74532938f);
             EXPECT_NE(Deg2Rad(100), static_cast<float>(100 / 180.0 * 3.14159265359));
         }},
        {"the fixed angles are the 32-bit pi and pi / 2",
         [] {
             EXPECT_EQ(kPi32, 3.1415927f);
             // Widening to double shows the exact value the float holds, which is half of the
             // 32-bit pi and slightly more than the true pi / 2.
             EXPECT_EQ(double{kHalfPi32}, 1.5707963705062866);
         }},
        {"Rad2Deg(pi) is 180", [] { EXPECT_EQ(Rad2Deg(3.14159265359f), 180.0f); }},
        {"Long2Bin(5)", [] { EXPECT_EQ(Long2Bin(5), "00000000000000101"); }},
        {"Long2Bin(-1)", [] { EXPECT_EQ(Long2Bin(-1), std::string(17, '0')); }},
        {"Long2Bin(2^17)", [] { EXPECT_EQ(Long2Bin(1 << 17), std::string(17, '1')); }},
        {"Bin2Long(101)", [] { EXPECT_EQ(Bin2Long("101"), 5); }},
        {"Bin2Long of the empty text", [] { EXPECT_EQ(Bin2Long(""), 0); }},
        {"Bin2Long of a non-digit fails", [] { EXPECT_THROW(Bin2Long("1x1"), Error); }},
        {"Bin2Long of 32 positions overflows",
         [] {
             // The number of positions decides, not the value: 31 ones just fit a signed 32-bit
             // result, while the same digits behind a leading zero, or 32 zeros, fail although
             // their value would fit.
             EXPECT_EQ(Bin2Long(std::string(31, '1')), 0x7FFFFFFF);
             EXPECT_THROW(Bin2Long("0" + std::string(31, '1')), Error);
             EXPECT_THROW(Bin2Long(std::string(32, '0')), Error);
             EXPECT_EQ(Bin2Long("1" + std::string(30, '0')), 0x40000000);
         }},
        {"Bin2Long counts only the digit 1",
         [] {
             // Other digits are accepted but add nothing. In "2191" the ones stand at positions 2
             // and 0 from the right, which gives 4 + 1; a space or a sign is not a digit and
             // fails.
             EXPECT_EQ(Bin2Long("2191"), 1 + 4);
             EXPECT_THROW(Bin2Long("1 1"), Error);
             EXPECT_THROW(Bin2Long("-1"), Error);
         }},
        {"Long2Bin of the largest 17-bit value and beyond",
         [] {
             // Seventeen digits reach 131071. Larger values stick at all ones and negative ones at
             // all zeros instead of wrapping, so only values from 0 to 131071, such as the one
             // below with its top bit set, survive the trip through Bin2Long.
             EXPECT_EQ(Long2Bin((1 << 17) - 1), std::string(17, '1'));
             EXPECT_EQ(Long2Bin(INT32_MAX), std::string(17, '1'));
             EXPECT_EQ(Long2Bin(INT32_MIN), std::string(17, '0'));
             EXPECT_EQ(Bin2Long(Long2Bin(0x1A5A5)), 0x1A5A5);
         }},
        {"MakeQuaternion(0,0,c)",
         [] {
             // The third angle is halved for z but does not enter s, which stays 1 where a unit
             // quaternion would have cos(0.4), about 0.921.
             const Quaternion q = MakeQuaternion(0, 0, 0.8f);
             EXPECT_EQ(q.s, 1.0f);
             EXPECT_EQ(q.x, 0.0f);
             EXPECT_EQ(q.y, 0.0f);
             EXPECT_EQ(q.z, static_cast<float>(std::sin(0.4)));
         }},
        {"MakeQuaternion(0,b,0) does not halve b",
         [] {
             // With b used whole, the quaternion stands for a turn of twice b: 0.7 here gives a
             // turn of 1.4 radians. The drag and preset views depend on this.
             const Quaternion q = MakeQuaternion(0, 0.7f, 0);
             EXPECT_EQ(q.s, static_cast<float>(std::cos(double{0.7f})));
             EXPECT_EQ(q.x, 0.0f);
             EXPECT_EQ(q.y, static_cast<float>(std::sin(double{0.7f})));
             EXPECT_EQ(q.z, 0.0f);
         }},
        {"MakeQuaternion is not normalised when a and b are both non-zero",
         [] {
             const Quaternion q = MakeQuaternion(1, 1, 0);
             const double len = std::sqrt(double{q.s} * q.s + double{q.x} * q.x + double{q.y} * q.y
                                          + double{q.z} * q.z);
             // For a = b = 1 the surplus is (0.479 * 0.841) squared, about 0.163, so the length is
             // about 1.078. Code that needs a unit quaternion has to divide by the length itself.
             EXPECT_NEAR(len, std::sqrt(1 + std::pow(std::sin(0.5) * std::sin(1.0), 2)), 1e-6);
         }},
        {"Rotation_XYZ of +Z is d over its length",
         [] {
             const Vec3 d{3, -4, 12};
             ExpectVec(Rotation_XYZ({0, 0, 1}, d), {3 / 13.0f, -4 / 13.0f, 12 / 13.0f}, 1e-6f, "d");
         }},
        {"Rotation_XYZ tilts about X, then turns about Z",
         [] {
             // d = +X: h = l = 1, so sA = -1, cA = 0, then sB = -1, cB = 0, all exact.
             EXPECT_EQ(Rotation_XYZ({1, 2, 3}, {1, 0, 0}), (Vec3{3, -1, -2}));
             // The length of d drops out: a d of 2 along X still carries the unit +Z to the unit
             // +X.
             EXPECT_EQ(Rotation_XYZ({0, 0, 1}, {2, 0, 0}), (Vec3{1, 0, 0}));
         }},
        {"Rotation_XYZ with a zero d leaves the point",
         [] {
             EXPECT_EQ(Rotation_XYZ({1, 2, 3}, {0, 0, 0}), (Vec3{1, 2, 3}));
         }},
        {"Rotation_XYZ along +Z leaves the point, along -Z negates y and z",
         [] {
             EXPECT_EQ(Rotation_XYZ({1, 2, 3}, {0, 0, 5}), (Vec3{1, 2, 3}));
             ExpectVec(Rotation_XYZ({1, 2, 3}, {0, 0, -5}), {1, -2, -3}, 1e-6f, "-Z");
         }},
        {"Rotation_XYZ records its error context",
         [] {
             // Filled with other values first, so that all three fields, the empty step included,
             // are shown to be overwritten by the call.
             SetErrorContext("x", "y", "z");
             Rotation_XYZ({1, 0, 0}, {0, 1, 0});
             EXPECT_EQ(errorContext().errModule, "modD3D");
             EXPECT_EQ(errorContext().errProcedure, "Rotation_XYZ");
             EXPECT_EQ(errorContext().errStep, "");
         }},
        {"GetEulersFromMatrix of the identity",
         [] {
             EXPECT_EQ(GetEulersFromMatrix(Block({1, 0, 0, 0, 1, 0, 0, 0, 1})), (Vec3{}));
         }},
        {"GetEulersFromMatrix of a half turn about Z",
         [] {
             EXPECT_EQ(GetEulersFromMatrix(Block({-1, 0, 0, 0, -1, 0, 0, 0, 1})),
                       (Vec3{0, 0, kPi32}));
         }},
        {"GetEulersFromMatrix of (0.3, 0.5, pi) with element 4 exactly 0",
         [] {
             Matrix m = StoredFromEulers({0.3f, 0.5f, kPi32});
             // The sine of the 32-bit pi is about -8.7e-8 and not 0, so the builder can leave a
             // tiny rest in element 4. Clearing it reaches the case of an exact zero, where z must
             // be the constant itself and not merely close to it.
             m[4] = 0;
             ExpectVec(GetEulersFromMatrix(m), {0.3f, 0.5f, kPi32}, 1e-6f, "(0.3, 0.5, pi)");
             EXPECT_EQ(GetEulersFromMatrix(m).z, kPi32);
         }},
        {"CalcCenterOfFace",
         [] {
             EXPECT_EQ(CalcCenterOfFace({0, 0, 0}, {3, 0, 0}, {0, 3, 0}), (Vec3{1, 1, 0}));
         }},
        {"MakeVector",
         [] {
             EXPECT_EQ(MakeVector(1, 2, 3), (Vec3{1, 2, 3}));
         }},
        {"TransposeMatrix",
         [] {
             Matrix m{};
             // Sixteen different values make a misplaced element visible; element 1 of the result,
             // for example, must be 4.
             for (int k = 0; k < 16; ++k)
                 m[k] = static_cast<float>(k);
             const Matrix t = TransposeMatrix(m);
             for (int i = 0; i < 4; ++i)
                 for (int j = 0; j < 4; ++j)
                     EXPECT_EQ(t[4 * i + j], m[4 * j + i]);
         }},
    };
    // The trace adds the text of the case to its failures, and since the checks use EXPECT macros,
    // one failed comparison does not keep the later cases from running.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// The axis-aligned answers, each row of the fixed table with a block that takes it.
TEST(Math3D, GetEulersAxisAlignedTable)
{
    const float p = 3.1415927f, h = 1.5707964f;
    struct Row {
        Matrix m;
        Vec3 want;
    };
    // Several blocks have more than one set of angles, and the row fixes which one is returned.
    // The block with M01 = M10 = 1 and M22 = -1 is built by (pi, 0, pi / 2) as well as by (0, pi,
    // -pi / 2), and the first is expected.
    const Row rows[] = {
        {Block({1, 0, 0, 0, -1, 0, 0, 0, -1}), {p, 0, 0}},
        {Block({1, 0, 0, 0, 0, 1, 0, -1, 0}), {-h, 0, 0}},
        {Block({-1, 0, 0, 0, 1, 0, 0, 0, -1}), {0, p, 0}},
        {Block({-1, 0, 0, 0, 0, -1, 0, -1, 0}), {-h, 0, p}},
        {Block({0, 1, 0, 1, 0, 0, 0, 0, -1}), {p, 0, h}},
        {Block({0, 1, 0, -1, 0, 0, 0, 0, 1}), {0, 0, -h}},
        {Block({0, -1, 0, 1, 0, 0, 0, 0, 1}), {0, 0, h}},
        {Block({0, -1, 0, -1, 0, 0, 0, 0, -1}), {0, p, h}},
        {Block({0, 0, 1, 0, 1, 0, -1, 0, 0}), {0, h, 0}},
        {Block({0, 0, -1, 0, 1, 0, 1, 0, 0}), {0, -h, 0}},
        {Block({0, 0, 1, 1, 0, 0, 0, 1, 0}), {h, 0, h}},
        {Block({1, 0, 0, 0, 1, 0, 0, 0, 1}), {0, 0, 0}},
        {Block({-1, 0, 0, 0, -1, 0, 0, 0, 1}), {0, 0, p}},
        {Block({0, 1, 0, 0, 0, 1, 1, 0, 0}), {-h, -h, 0}},
        {Block({0, -1, 0, 0, 0, -1, 1, 0, 0}), {h, -h, 0}},
        {Block({0, 0, 1, 0, -1, 0, 1, 0, 0}), {p, -h, 0}},
        {Block({0, 0, -1, 1, 0, 0, 0, -1, 0}), {-h, 0, h}},
        {Block({0, 0, -1, 0, -1, 0, -1, 0, 0}), {p, h, 0}},
        // A family whose second tests all miss hands on to the next one: M00 is 1, but the
        // answer comes from M02 and M10.
        {Block({1, 0, 1, 1, 0.5f, 0, 0, 0, 0}), {h, 0, h}},
    };
    // Compared without tolerance, because these answers must be the exact 32-bit constants.
    for (const auto &r : rows)
        EXPECT_EQ(GetEulersFromMatrix(r.m), r.want)
            << r.want.x << " " << r.want.y << " " << r.want.z;
}

// Blocks with M20 and M00 both exactly 0 take their x from the signs of M01, M02 and M21, by
// their own formulas, kept as they are (for x beyond a quarter turn these do not give the
// angle back).
TEST(Math3D, GetEulersSignRulesOfQuarterTurnsAboutZ)
{
    const float h = 1.5707964f;
    // With an angle of 0.5, c is about 0.878 and s about 0.479. Both are far from 0 and from each
    // other, so a swapped ratio or a lost sign changes the result clearly.
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double t = std::atan(s / c); // the arctangent of the listed ratio: 0.5
    auto f = [](double v) { return static_cast<float>(v); };
    struct Row {
        Matrix m;
        Vec3 want;
    };
    // Some of these blocks are no rotations. In the second one the first and third rows have a dot
    // product of 2 * s * c, about 0.84, where a rotation has 0. They are there to pin the sign
    // rules, so they cannot be checked by rebuilding them.
    const Row rows[] = {
        // M10 = 1: z = pi / 2, x from arctan(M02 / M22).
        {Block({0, f(-c), f(s), 1, 0, 0, 0, f(s), f(c)}), {f(t), 0, h}},
        {Block({0, f(c), f(s), 1, 0, 0, 0, f(s), f(c)}), {f(h - t), 0, h}},
        {Block({0, f(-c), f(-s), 1, 0, 0, 0, f(-s), f(-c)}), {f(t), 0, h}},
        {Block({0, f(-c), f(s), 1, 0, 0, 0, f(-s), f(c)}), {0, 0, h}},
        // M10 = -1: z = -pi / 2, x from arctan(M21 / M01).
        {Block({0, f(c), f(-s), -1, 0, 0, 0, f(s), f(c)}), {f(t), 0, -h}},
        {Block({0, f(-c), f(-s), -1, 0, 0, 0, f(s), f(c)}), {f(h + t), 0, -h}},
        {Block({0, f(c), f(s), -1, 0, 0, 0, f(-s), f(c)}), {f(-t), 0, -h}},
        {Block({0, f(-c), f(s), -1, 0, 0, 0, f(-s), f(c)}), {f(-h - t), 0, -h}},
        {Block({0, f(c), f(s), -1, 0, 0, 0, f(s), f(c)}), {0, 0, -h}},
        // M21 or M22 exactly 0, or M10 neither 1 nor -1: no turn at all.
        {Block({0, f(-c), f(s), 1, 0, 0, 0, 0, f(c)}), {0, 0, 0}},
        {Block({0, f(-c), f(s), 0.5f, 0, 0, 0, f(s), f(c)}), {0, 0, 0}},
    };
    for (const auto &r : rows) {
        const Vec3 got = GetEulersFromMatrix(r.m);
        // Only x goes through an arctangent and needs a tolerance; y and z are fixed answers and
        // must match exactly.
        EXPECT_NEAR(got.x, r.want.x, 1e-6f) << r.want.x << " " << r.want.z;
        EXPECT_EQ(got.y, r.want.y);
        EXPECT_EQ(got.z, r.want.z);
    }
    // Where the formula does give the angle, the block comes back.
    const Matrix m = Block({0, f(-c), f(s), 1, 0, 0, 0, f(s), f(c)});
    const Matrix back = TransposeMatrix(EulerToMatrix(GetEulersFromMatrix(m)));
    // The nine indices are the rotation block; the fourth row and column are left out because
    // EulerToMatrix does not give element 15 its 1.
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(back[k], m[k], 1e-6f) << k;
    // A rotation the formula gets wrong (-pi / 2 - 0.5 for x) gets its own angle instead.
    const Matrix turned = Block({0, f(c), f(-s), 1, 0, 0, 0, f(-s), f(-c)});
    const Vec3 got = GetEulersFromMatrix(turned);
    EXPECT_NEAR(got.x, 0.5 - 3.14159265358979, 1e-6);
    EXPECT_NEAR(got.z, h, 1e-6);
    EXPECT_TRUE(Rebuilds(turned, got));
}

// Away from the fixed answers the angles come back from their matrix, within |y| < 1.2 where
// the half-turn rule is reliable.
TEST(Math3D, GetEulersRoundTrip)
{
    // A fixed seed repeats the same engine sequence on each run, so a reported index can be looked
    // at again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ax(-3.0f, 3.0f), ay(-1.2f, 1.2f);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 e{ax(rng), ay(rng), ax(rng)};
        const Vec3 got = GetEulersFromMatrix(StoredFromEulers(e));
        // The matrices are compared and not the angles, because (x, y, z) and (x + pi, pi - y, z +
        // pi) build the same rotation.
        const Matrix a = EulerToMatrix(e), b = EulerToMatrix(got);
        for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            ASSERT_NEAR(a[k], b[k], 2e-6f) << i << " element " << k;
    }
}

// Whatever the pitch, the angles rebuild the rotation they came from.
TEST(Math3D, GetEulersRebuildsEveryRotation)
{
    std::mt19937 rng(12);
    // The second range covers the whole pitch. The steep one adds cases near a quarter turn, where
    // cos(y) nears 0, the elements that separate x from z shrink with it, and the angles are
    // hardest to recover.
    std::uniform_real_distribution<float> ax(-3.14159f, 3.14159f), ay(-1.5707963f, 1.5707963f),
        steep(1.2f, 1.5707963f);
    std::normal_distribution<double> q(0, 1);
    for (int i = 0; i < 20000; ++i) {
        const Vec3 e{ax(rng), ay(rng), ax(rng)};
        const Matrix stored = StoredFromEulers(e);
        ASSERT_TRUE(Rebuilds(stored, GetEulersFromMatrix(stored))) << "random " << i;
        // Odd rounds pitch up and even rounds pitch down, so both poles are approached.
        const Vec3 s{ax(rng), (i % 2 ? 1 : -1) * steep(rng), ax(rng)};
        const Matrix steepStored = StoredFromEulers(s);
        ASSERT_TRUE(Rebuilds(steepStored, GetEulersFromMatrix(steepStored))) << "steep " << i;
        // Four normal values, once divided by their length, spread evenly over all rotations. The
        // order in which the arguments are drawn is up to the compiler, which does not matter
        // here, as any order gives a valid quaternion.
        const Matrix other = StoredFromQuaternion(q(rng), q(rng), q(rng), q(rng));
        ASSERT_TRUE(Rebuilds(other, GetEulersFromMatrix(other))) << "quaternion " << i;
    }
    // A 10 degree grid, the poles and their neighbours included.
    const double degree = 3.14159265358979 / 180;
    // Pitch moves by 5 degrees and the other two by 10, which makes 37 values each and 50653
    // blocks. Both -180 and 180 occur, so half turns arrive with either sign of the rounding rest.
    for (int py = -90; py <= 90; py += 5)
        for (int px = -180; px <= 180; px += 10)
            for (int pz = -180; pz <= 180; pz += 10) {
                const Vec3 e{static_cast<float>(px * degree), static_cast<float>(py * degree),
                             static_cast<float>(pz * degree)};
                const Matrix stored = StoredFromEulers(e);
                ASSERT_TRUE(Rebuilds(stored, GetEulersFromMatrix(stored)))
                    << px << " " << py << " " << pz;
            }
    // Beyond a quarter turn of x.
    const Matrix wide = StoredFromEulers({2.5f, 0.3f, -0.7f});
    ExpectVec(GetEulersFromMatrix(wide), {2.5f, 0.3f, -0.7f}, 1e-5f, "x of 2.5");
}

// The stored block of a model object is the standard rotation of the Z-Y-X product for the
// same angles, and EulerToQuaternion is that quaternion with its y and z parts rearranged.
TEST(Math3D, BuildersRelateToTheStandardQuaternion)
{
    // Three angles of different size and mixed sign, so that swapped axes or a wrong sign cannot
    // cancel out. The expected values are worked out below in double, without the routines under
    // test.
    const Vec3 e{0.4f, -0.9f, 1.3f};
    const double hx = e.x / 2.0, hy = e.y / 2.0, hz = e.z / 2.0;
    const double sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy),
                 sz = std::sin(hz), cz = std::cos(hz);
    const double s = cx * cy * cz + sx * sy * sz, x = sx * cy * cz - cx * sy * sz,
                 y = cx * sy * cz + sx * cy * sz, z = cx * cy * sz - sx * sy * cz;
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - s * z),     2 * (x * z + s * y),
                         2 * (x * y + s * z),     1 - 2 * (x * x + z * z), 2 * (y * z - s * x),
                         2 * (x * z - s * y),     2 * (y * z + s * x),     1 - 2 * (x * x + y * y)};
    const Matrix stored = StoredFromEulers(e);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(stored[4 * i + j], r[3 * i + j], 1e-6);
    // For these angles s, x, y and z are about 0.650, 0.400, -0.231 and 0.603, so the result must
    // be about (0.650, 0.400, -0.603, -0.231).
    const Quaternion q = EulerToQuaternion(e);
    EXPECT_NEAR(q.s, s, 1e-6);
    EXPECT_NEAR(q.x, x, 1e-6);
    EXPECT_NEAR(q.y, -z, 1e-6);
    EXPECT_NEAR(q.z, y, 1e-6);
}
