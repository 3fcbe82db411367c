/*
 * Checks the box, sphere and whole-ship volume computed for exported objects. A hand-made object
 * goes into a small model, the calculation runs once per object number, and the tests compare the
 * filled form and the shared volume with figures worked out by hand. Model units shrink to a
 * quarter on the way, so a corner at 4 is expected at 1.
 */
#include "hod/HodBoundingVolumes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

using namespace hod;

// The corners are taken as given and never derived from the vertices, so a test can let the two
// disagree.
PeoObject boxed(Vec3 max, Vec3 min, std::vector<Vec3> vertices = {})
{
    PeoObject o;
    o.maxCorner = max;
    o.minCorner = min;
    o.extent = {max.x - min.x, max.y - min.y, max.z - min.z};
    for (const Vec3 &v : vertices)
        o.vertices.push_back({v.x, v.y, v.z, 0, 0});
    return o;
}

struct Volumes {
    HodFile out;
    ShipModel model;
    explicit Volumes(std::vector<PeoObject> objects)
    {
        model.objects = std::move(objects);
        // The forms must exist before the calls: object numbers start at 1, and object i fills
        // bsrm[i - 1].
        out.dtrm.bsrm.resize(model.objects.size());
        for (int i = 1; i <= static_cast<int>(model.objects.size()); ++i)
            CalcBoundingVolumes(out, model, i);
    }
};

float f(double v)
{
    return static_cast<float>(v);
}

TEST(HodBoundingVolumes, BoxSphereAndWholeShipVolumeKeepTheEditorsAxes)
{
    Volumes v({boxed({4, 8, 12}, {-4, -8, -12}, {{4, 8, 12}, {-1, 0, 0}})});
    const BsrmForm &form = v.out.dtrm.bsrm[0];
    EXPECT_EQ(form.bbox.minimum, (Vec3{-1, -2, -3}));
    EXPECT_EQ(form.bbox.extent, (Vec3{2, 4, 6}));
    EXPECT_EQ(form.bsph.centre, (Vec3{0, 0, 0}));
    // The farthest vertex, (4, 8, 12), sets the radius: sqrt(224) / 4, about 3.74.
    EXPECT_EQ(form.bsph.radius, f(std::sqrt(16.0 + 64 + 144) * 0.25));
    const BndvChunk &b = v.out.dtrm.bndv;
    // Products in double, rounded once to float; the second corner adds the first as stored.
    EXPECT_EQ(b.cornerA, (Vec3{f(-1 * 1.48), -2, f(-3 * 1.19)}));
    // For z, 6 * 1.29 = 7.74, and adding -3.57 gives 4.17.
    EXPECT_EQ(b.cornerB, (Vec3{f(2 * 1.48 + f(-1.48)), f(4 * 1.1 + -2.0), f(6 * 1.29 + f(-3.57))}));
    EXPECT_FLOAT_EQ(b.cornerB.x, 1.48f);
    EXPECT_FLOAT_EQ(b.cornerB.y, 2.4f);
    EXPECT_FLOAT_EQ(b.cornerB.z, 4.17f);
    EXPECT_EQ(b.size, 121);
    EXPECT_EQ(b.name, "Whole");
    EXPECT_EQ(b.parent, "Root");
    EXPECT_EQ(b.boxCode, 8);
    EXPECT_EQ(form.bboxHeader.size, 32);
    EXPECT_EQ(form.bsphHeader.size, 24);
    EXPECT_EQ(form.bbox.version, 1000);
}

TEST(HodBoundingVolumes, SphereSitsOnTheBoxCentreAndOnlyObjectOneMakesTheWholeVolume)
{
    struct Case {
        PeoObject object;
        Vec3 centre;
        float radius;
    };
    const Case cases[] = {
        // Away from the origin: 4 model units from the centre are 1.0.
        {boxed({404, 0, 0}, {396, 0, 0}, {{404, 0, 0}, {396, 0, 0}}), {100, 0, 0}, 1.0f},
        // No vertices: radius 0, the centre still the box centre.
        {boxed({2, 2, 2}, {0, 0, 0}), {0.25f, 0.25f, 0.25f}, 0.0f},
        // The box is the stored one, not the vertices': the sphere reaches a far vertex.
        {boxed({1, 1, 1}, {-1, -1, -1}, {{0, 0, 0}, {0, 0, 40}, {0, 0, -40}}), {0, 0, 0}, 10.0f},
    };
    for (const Case &c : cases) {
        PeoObject first = boxed({1, 1, 1}, {-1, -1, -1});
        Volumes v({first, c.object});
        const BsrmForm &form = v.out.dtrm.bsrm[1];
        EXPECT_EQ(form.bsph.centre, c.centre);
        EXPECT_EQ(form.bsph.radius, c.radius);
        // The volume still comes from the first object's box, whatever the second one holds.
        EXPECT_EQ(v.out.dtrm.bndv.cornerA, (Vec3{f(-0.25 * 1.48), -0.25f, f(-0.25 * 1.19)}));
    }
}

} // namespace
} // namespace hf::test
