/*
 * Applies whole-object geometry edits in two layers. Routines on a single object change vertices,
 * winding, box and matrix directly, while the commands wrap them in Guarded, pick the object and
 * ask the ports to rebuild the preview or scale markers and keyframes. Edits that multiply or add
 * coordinates follow one order: form every result in double precision, test it against the float
 * range, and only then write, so a thrown Error finds the geometry unchanged. Edits that move
 * vertices unevenly end by recomputing the box from them, whereas scaling carries the corners
 * along by the same factor.
 */
#include "model/ObjectTransforms.h"

#include "base/NumberRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace hf {

namespace {

// A product or sum formed at double precision and stored as a 32-bit float; beyond the float
// range it is a failure, never an infinity in the model.
bool fitsFloat(double value)
{
    // The finiteness test also turns away NaN. The magnitude test needs a double argument: a value
    // already narrowed to float would have lost the overflow it looks for.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

void checkFits(double value)
{
    if (!fitsFloat(value))
        throw Error("Overflow");
}

std::string str(int value)
{
    return std::to_string(value);
}

// General text with the system's decimal separator: what a box shows is what it reads back.
std::string localeText(double value)
{
    // DoubleText is taken to write a point, which is swapped for the system's separator so that
    // LocaleNumber can read the text back.
    std::string text = DoubleText(value);
    std::replace(text.begin(), text.end(), '.', systemNumberLocale().decimalPoint);
    return text;
}

} // namespace

PeoObject &ObjectAt(Ship &ship, int objIndex)
{
    // An index of -1, as used for no selection, ends here as an Error, so callers need no test of
    // their own. Deleted objects are not filtered out.
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship.model.objects.size())
        throw Error("Object index " + str(objIndex) + " is out of range");
    return ship.model.objects[static_cast<std::size_t>(objIndex)];
}

// Visits the same values ScaleObject writes, and the two must stay in step: a value scaled there
// but not tested here could leave the float range after part of the object had changed.
void CheckScale(const PeoObject &object, float factor)
{
    // Widening the factor makes each product a double, so two large floats give a finite result
    // that can be compared with the float limit instead of an infinity.
    const double f = factor;
    for (const Vec3 &corner : {object.minCorner, object.maxCorner}) {
        checkFits(corner.x * f);
        checkFits(corner.y * f);
        checkFits(corner.z * f);
    }
    for (const PeoVertex &v : object.vertices) {
        checkFits(v.x * f);
        checkFits(v.y * f);
        checkFits(v.z * f);
    }
    for (int element : {3, 7, 11})
        checkFits(object.matrix[static_cast<std::size_t>(element)] * f);
}

void ScaleObject(PeoObject &object, float factor)
{
    // Must come before the first write, because the steps below narrow to float without testing.
    CheckScale(object, factor);
    const double f = factor;
    auto scaled = [f](float value) { return static_cast<float>(value * f); };
    for (Vec3 *corner : {&object.minCorner, &object.maxCorner}) {
        corner->x = scaled(corner->x);
        corner->y = scaled(corner->y);
        corner->z = scaled(corner->z);
    }
    // With factor -2 a box from -1 to 3 on an axis becomes 2 and -6; exchanging the corners gives
    // -6 to 2 again. A factor of 0 or more keeps the order.
    if (factor < 0) {
        // The mirrored box: what was the maximum is now the least value on every axis.
        std::swap(object.minCorner, object.maxCorner);
    }
    for (PeoVertex &v : object.vertices) {
        v.x = scaled(v.x);
        v.y = scaled(v.y);
        v.z = scaled(v.z);
    }
    for (int element : {3, 7, 11}) {
        float &position = object.matrix[static_cast<std::size_t>(element)];
        position = scaled(position);
    }
}

void FlipPolygons(PeoObject &object)
{
    // Corner 0 stays in place, so a triangle a, b, c becomes a, c, b, which runs the other way
    // round. A second call restores the first order.
    for (PeoPolygon &p : object.polygons) {
        std::swap(p.vertex1, p.vertex2);
        std::swap(p.s1, p.s2);
        std::swap(p.t1, p.t2);
    }
}

void RecomputeBoundingBox(PeoObject &object)
{
    if (object.vertices.empty()) {
        object.minCorner = object.maxCorner = Vec3{};
    } else {
        // Starting from the first vertex instead of the origin keeps geometry that lies wholly to
        // one side from having (0, 0, 0) drawn into its box. The loop can then begin at vertex 1.
        const PeoVertex &first = object.vertices.front();
        object.minCorner = object.maxCorner = Vec3{first.x, first.y, first.z};
        for (std::size_t i = 1; i < object.vertices.size(); ++i)
            UpdateBoundingBox(object, static_cast<std::int32_t>(i));
    }
    object.extent = {object.maxCorner.x - object.minCorner.x,
                     object.maxCorner.y - object.minCorner.y,
                     object.maxCorner.z - object.minCorner.z};
}

void RotateObject(PeoObject &object, int axis, int mode)
{
    // Tested before any vertex is touched, since the default branch of the switch would otherwise
    // take unknown combinations as the last case.
    if (axis < 0 || axis > 2 || mode < 0 || mode > 1)
        throw Error("Invalid rotation: axis " + str(axis) + ", mode " + str(mode));
    for (PeoVertex &v : object.vertices) {
        // Copies are needed because the exchanging cases write both coordinates; reading v again
        // after the first write would duplicate one value.
        const float x = v.x, y = v.y, z = v.z;
        // Axis and mode fold into one number from 0 to 5: axis 1 with mode 0 gives 2, which turns
        // (1, 2, 3) into (3, 2, 1).
        switch (axis * 2 + mode) {
        case 0: // X, 90
            v.y = z;
            v.z = y;
            break;
        case 1: // X, 180
            v.z = -z;
            break;
        case 2: // Y, 90
            v.x = z;
            v.z = x;
            break;
        case 3: // Y, 180
            v.x = -x;
            break;
        case 4: // Z, 90
            v.x = y;
            v.y = x;
            break;
        default: // Z, 180
            v.y = -y;
            break;
        }
    }
    // Each mapping mirrors the geometry: with the winding reversed the faces keep their front
    // side outside.
    FlipPolygons(object);
    // Needed after every mapping, as exchanged or negated coordinates leave the old corners
    // describing the wrong region.
    RecomputeBoundingBox(object);
}

void cmdRotate(Ship &ship, Services &services, PreviewPort &preview, int axis, int mode)
{
    Guarded(services, "frmHullforge", "cmdRotate_Click", "", [&] {
        PeoObject &root = ObjectAt(ship, 0);
        services.log.LogLine("Rotating object : " + root.name);
        // Set just before the call so that a failure inside it is reported with the axis and mode
        // used.
        SetErrorContext("modPeo", "RotateObject", "0|" + str(axis) + "|" + str(mode));
        RotateObject(root, axis, mode);
        preview.Add3Dobject(ship, services, 0);
    });
}

void cmdFlip(Ship &ship, Services &services, PreviewPort &preview)
{
    Guarded(services, "frmHullforge", "cmdFlip_Click", "", [&] {
        PeoObject &root = ObjectAt(ship, 0);
        FlipPolygons(root);
        // Flipping moves no vertex, so this only brings the stored box and extent into line with
        // the vertices.
        RecomputeBoundingBox(root);
        preview.Add3Dobject(ship, services, 0);
    });
}

std::optional<std::string> PresetPercentText(int presetIndex, double modelExtent)
{
    if (presetIndex < 0 || presetIndex >= static_cast<int>(std::size(kObjectSizePresets)))
        return std::nullopt;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // extents, before the division.
    if (!(modelExtent > 0) || !std::isfinite(modelExtent))
        return std::nullopt;
    const double percent = kObjectSizePresets[presetIndex] / modelExtent * 100.0;
    // Scaling by 1000 around the rounding keeps three decimals: preset 0 on an extent of 700 is
    // 8.5714... percent and shows as 8.571.
    const double rounded = RoundHalfEven(percent * 1000.0) / 1000.0;
    if (!std::isfinite(rounded))
        return std::nullopt;
    return localeText(rounded);
}

std::optional<double> LocaleNumber(const std::string &text)
{
    std::optional<double> value;
    try {
        value = StrictNumber(text);
    } catch (const Error &) {
        // StrictNumber throws for such a number; turning that into an empty result gives callers a
        // single way to recognise unusable text.
        return std::nullopt; // beyond the range of a number
    }
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> ScalePercent(const std::string &text)
{
    return LocaleNumber(text);
}

bool ScaleShip(Ship &ship, Services &services, ObjectPorts &ports, double percent,
               ScaleChoice choice)
{
    return Guarded(services, "frmHullforge", "cmdScalePeo_Click", "", [&] {
        // The factor itself has to fit before it is narrowed, otherwise every later product would
        // start from an infinity.
        checkFits(percent / 100.0);
        const float factor = static_cast<float>(percent / 100.0);
        auto &objects = ship.model.objects;
        const int count = static_cast<int>(objects.size());
        if (choice.peo) {
            // A factor that takes one object beyond the float range refuses the whole scale:
            // a ship scaled half way would no longer fit together.
            for (int i = 0; i < count; ++i) {
                // Names the object and factor being tested, so an overflow report points at the
                // object that caused it.
                SetErrorContext("modPeo", "ScaleObject", str(i) + " | " + FloatText(factor));
                CheckScale(objects[static_cast<std::size_t>(i)], factor);
            }
            // Cleared only after all checks have passed and before the first rebuild, so a refused
            // scale keeps the old measurement.
            ship.frame.modelExtent = 0;
        }
        std::set<int> scaledEntries;
        for (int i = 0; i < count; ++i) {
            PeoObject &object = objects[static_cast<std::size_t>(i)];
            if (choice.peo) {
                services.log.LogLine("Rescaling object " + str(i) + ": " + object.name + " by "
                                     + DoubleText(percent) + "%");
                SetErrorContext("modPeo", "ScaleObject", str(i) + " | " + FloatText(factor));
                ScaleObject(object, factor);
                ports.preview.Add3Dobject(ship, services, i);
            }
            // Objects of one name share their keyframes: the entry is scaled once.
            if (choice.mad && object.animIndex != -1
                && scaledEntries.insert(object.animIndex).second)
                ports.animation.ScaleMADkeyfPos(ship, services, object.animIndex, factor);
        }
        if (choice.mex)
            ports.markers.ScaleMexChunks(ship, services, factor);
    });
}

float RecoilFrameZ(const Ship &ship, int objIndex, bool showRecoil)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship.model.objects.size())
        throw Error("No object is selected");
    const PeoObject &object = ship.model.objects[static_cast<std::size_t>(objIndex)];
    float recoil = 0;
    // The search stops at the first match, so later guns naming the same object have no effect.
    // Without a match the recoil stays 0 and the stored z is returned; z 12 with a recoil length
    // of 3 gives 9 when shown.
    for (const ShpGun &gun : ship.shipData.shpGuns)
        if (gun.recoilObject == object.name) {
            recoil = gun.recoilLength;
            break;
        }
    const float z = object.matrix[11];
    return showRecoil ? z - recoil : z;
}

void BakeVertices(Ship &ship, Services &services, int objIndex)
{
    PeoObject &object = ObjectAt(ship, objIndex);
    Matrix &m = object.matrix;
    // Copied out before the matrix is cleared, and held as doubles so the sums can be
    // range-checked before narrowing.
    const double dx = m[3], dy = m[7], dz = m[11];
    for (const PeoVertex &v : object.vertices) {
        checkFits(v.x + dx);
        checkFits(v.y + dy);
        checkFits(v.z + dz);
    }
    Log &log = services.log;
    log.WriteMainLog("Baking....");
    log.WriteMainLog("Matrix Values: ");
    log.WriteMainLog("X: " + FloatText(m[3]));
    log.WriteMainLog("Y: " + FloatText(m[7]));
    log.WriteMainLog("Z: " + FloatText(m[11]));
    auto line = [](std::size_t index, const PeoVertex &v) {
        return std::to_string(index) + ": " + FloatText(v.x) + " " + FloatText(v.y) + " "
               + FloatText(v.z);
    };
    for (std::size_t i = 0; i < object.vertices.size(); ++i) {
        PeoVertex &v = object.vertices[i];
        log.WriteMainLog(line(i, v));
        v.x = static_cast<float>(v.x + dx);
        v.y = static_cast<float>(v.y + dy);
        v.z = static_cast<float>(v.z + dz);
        log.WriteMainLog(line(i, v));
    }
    // The offset now lives in the vertices: position 3 with a vertex at 2 becomes position 0 with
    // the vertex at 5. Clearing it keeps the offset from counting twice and makes a repeated bake
    // add nothing.
    m[3] = m[7] = m[11] = 0;
    RecomputeBoundingBox(object);
}

void MovePivot(PeoObject &object, const Vec3 &offset)
{
    const double dx = offset.x, dy = offset.y, dz = offset.z;
    // A separate pass over all vertices, because testing inside the writing loop could throw with
    // some of them already moved.
    for (const PeoVertex &v : object.vertices) {
        checkFits(v.x + dx);
        checkFits(v.y + dy);
        checkFits(v.z + dz);
    }
    for (PeoVertex &v : object.vertices) {
        v.x = static_cast<float>(v.x + dx);
        v.y = static_cast<float>(v.y + dy);
        v.z = static_cast<float>(v.z + dz);
    }
    RecomputeBoundingBox(object);
}

void CopyRotation(Ship &ship, int objIndex, const std::string &sourceName)
{
    PeoObject &target = ObjectAt(ship, objIndex);
    const auto &objects = ship.model.objects;
    // Deleted objects are passed over even when their name matches, and the first live match wins.
    // The target itself can be that match, in which case its values stay the same.
    const auto source = std::find_if(objects.begin(), objects.end(), [&](const PeoObject &o) {
        return !o.deleted() && o.name == sourceName;
    });
    if (source == objects.end())
        throw Error("No object is named '" + sourceName + "'");
    const Matrix rotation = source->matrix;
    for (int element : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        target.matrix[static_cast<std::size_t>(element)] =
            rotation[static_cast<std::size_t>(element)];
}

} // namespace hf
