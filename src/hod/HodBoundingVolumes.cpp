/*
 * Turns one model object's stored corners and vertices into the box and sphere of its collision
 * form, in quarter scale. The box is written first because the whole-ship volume of object 1 is
 * derived from the box as stored, already scaled and rounded to float. The sphere is worked out in
 * model units and scaled at the end. The collision form must be in place before the call, since
 * this code fills records and does not add them.
 */
#include "hod/HodBoundingVolumes.h"

#include "base/Error.h"

#include <cmath>
#include <string>

namespace hf::hod {

namespace {

constexpr double kHodScale = 0.25;

// Products and sums in double, rounded to float once when stored.
float scaled(float value)
{
    return static_cast<float>(static_cast<double>(value) * kHodScale);
}

double centreOf(float maximum, float minimum)
{
    return (static_cast<double>(maximum) + static_cast<double>(minimum)) / 2;
}

// Takes the scaled box, not model units. The name lengths are written by hand and must match the
// two texts. With minimum -10 and extent 20 on each axis, x runs from -14.8 to 14.8, y from -10 to
// 12 and z from -11.9 to 13.9.
void fillWholeShipVolume(BndvChunk &bndv, const Vec3 &min, const Vec3 &ext)
{
    bndv = BndvChunk{};
    bndv.tag = "BNDV";
    bndv.size = 121;
    bndv.name = "Whole";
    bndv.nameLength = 5;
    bndv.parent = "Root";
    bndv.parentLength = 4;
    bndv.boxCode = 8;
    // The sequel wants a volume a little roomier than the first object's box, more so along
    // x and z than along y; the second corner builds on the first as stored.
    bndv.cornerA.x = static_cast<float>(static_cast<double>(min.x) * 1.48);
    bndv.cornerA.y = min.y;
    bndv.cornerA.z = static_cast<float>(static_cast<double>(min.z) * 1.19);
    bndv.cornerB.x = static_cast<float>(static_cast<double>(ext.x) * 1.48 + bndv.cornerA.x);
    bndv.cornerB.y = static_cast<float>(static_cast<double>(ext.y) * 1.1 + bndv.cornerA.y);
    bndv.cornerB.z = static_cast<float>(static_cast<double>(ext.z) * 1.29 + bndv.cornerA.z);
}

} // namespace

void CalcBoundingVolumes(HodFile &hodOut, const ShipModel &model, int objectNumber)
{
    // Both range checks come before the first write, so a refused object number leaves the output
    // as it was.
    if (objectNumber < 1 || static_cast<std::size_t>(objectNumber) > model.objects.size())
        throw Error("The ship has no object " + std::to_string(objectNumber));
    if (static_cast<std::size_t>(objectNumber) > hodOut.dtrm.bsrm.size())
        throw Error("Object " + std::to_string(objectNumber) + " has no collision record");
    const PeoObject &object = model.objects[static_cast<std::size_t>(objectNumber - 1)];
    BsrmForm &form = hodOut.dtrm.bsrm[static_cast<std::size_t>(objectNumber - 1)];

    form.bbox.minimum = {scaled(object.minCorner.x), scaled(object.minCorner.y),
                         scaled(object.minCorner.z)};
    form.bbox.extent = {scaled(object.extent.x), scaled(object.extent.y), scaled(object.extent.z)};
    if (objectNumber == 1)
        fillWholeShipVolume(hodOut.dtrm.bndv, form.bbox.minimum, form.bbox.extent);

    const double cx = centreOf(object.maxCorner.x, object.minCorner.x);
    const double cy = centreOf(object.maxCorner.y, object.minCorner.y);
    const double cz = centreOf(object.maxCorner.z, object.minCorner.z);
    form.bsph.centre = {static_cast<float>(cx * kHodScale), static_cast<float>(cy * kHodScale),
                        static_cast<float>(cz * kHodScale)};
    // An object without vertices keeps radius 0.
    float radius = 0;
    for (const PeoVertex &v : object.vertices) {
        // Measured from the unrounded centre in model units; the quarter scale is applied to the
        // finished length, which gives the same result as scaling both points.
        const double dx = v.x - cx, dy = v.y - cy, dz = v.z - cz;
        const float distance =
            static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz) * kHodScale);
        if (distance > radius)
            radius = distance;
    }
    form.bsph.radius = radius;

    form.bbox.tag = "BBOX";
    form.bbox.version = kCollisionVersion;
    form.bboxHeader = {"NRML", 32};
    form.bsph.tag = "BSPH";
    form.bsph.version = kCollisionVersion;
    form.bsphHeader = {"NRML", 24};
}

} // namespace hf::hod
