/*
 * Builds the preview shape of a gun's firing limits, either a wedge fanned out from the gun or a
 * sector of a sphere. Both entry points run build, which finds the object the gun turns with, sums
 * the turns of that object and its ancestors, makes the vertices and triangles, adds them to the
 * view's mesh and places the view's frame at the gun. A slaved gun's limits are overwritten in the
 * gun records on the way, so the record must be read after the binding step. Shapes are made
 * around the origin; only the frame carries position and turn.
 */
#include "preview/GunArcs.h"

#include "base/NumberRules.h"
#include "markers/ShpFile.h"

#include <cmath>

namespace hf {

namespace {

constexpr const char *kModule = "modD3D";
constexpr double kSegmentLimit = 32767;

float degree()
{
    return static_cast<float>(kPi / 180);
}

// Limits in radians: a1 to a2 is the turn, b1 to b2 the declination. The sign reversal swaps the
// turn ends, so that a1 stays the smaller: a turn of -30 to 60 degrees gives a1 = -60 and a2 = 30
// degrees.
struct Limits {
    float a1, a2, b1, b2;
};

// The turn angles enter with their sign reversed.
Limits limitsOf(const GunArcRecord &gun)
{
    const double deg = degree();
    return {static_cast<float>(-double{gun.maxTurnAngle} * deg),
            static_cast<float>(-double{gun.minTurnAngle} * deg),
            static_cast<float>(double{gun.minDeclination} * deg),
            static_cast<float>(double{gun.maxDeclination} * deg)};
}

// A point on the sphere of radius r: azimuth theta from +Z toward +Y, declination phi toward +X.
Vec3 spherePoint(float r, float theta, float phi)
{
    // Both angles 0 give (0, 0, r); theta at 90 degrees gives (0, r, 0), and phi at 90 degrees
    // gives (r, 0, 0), whatever theta is.
    const double t = theta, p = phi;
    return {static_cast<float>(r * std::sin(p)), static_cast<float>(r * std::sin(t) * std::cos(p)),
            static_cast<float>(r * std::cos(t) * std::cos(p))};
}

// The number of segments a span takes in steps of step radians: at least one. A span that
// is no number or too wide for the shape's 16-bit counts fails.
int segments(float span, double step)
{
    // Rounds to the nearest count, so the real step may differ from the one asked for: 100 degrees
    // in steps of 15 is 6.67, which makes 7 segments.
    const double n = RoundHalfEven(std::fabs(double{span} / step));
    // Written as a negated comparison because every comparison with NaN is false; "n >
    // kSegmentLimit" would let NaN through to the cast.
    if (!(n <= kSegmentLimit))
        throw Error("Overflow: the gun's limits span too wide an arc to draw");
    // The callers divide the span by this count, so an empty span must not give 0.
    return n == 0 ? 1 : static_cast<int>(n);
}

const PeoObject &objectAt(const Ship &ship, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ship.model.objects.size())
        throw Error("Subscript out of range: object " + std::to_string(index));
    return ship.model.objects[static_cast<std::size_t>(index)];
}

int parentOf(const Ship &ship, int index)
{
    // Mother keys count from 1, and 0 means no mother, so -1 comes back for a root object.
    const int parent = objectAt(ship, index).motherKey - 1;
    if (parent < -1 || parent >= static_cast<int>(ship.model.objects.size()))
        throw Error("Subscript out of range: the mother of object " + std::to_string(index)
                    + " is no object");
    return parent;
}

void add(Vec3 &sum, const Vec3 &e)
{
    sum = {sum.x + e.x, sum.y + e.y, sum.z + e.z};
}

int indexOfName(const Ship &ship, const std::string &name, int none)
{
    return ObjectNamed(ship, name).value_or(none);
}

void checkGun(const GunRecords &guns, int gun)
{
    if (gun < 0 || gun >= guns.count())
        throw Error("GUN" + std::to_string(gun) + " has no gun record in the ship data.");
}

// Steps common to both shapes: the binding, the master's limits for a slaved gun, and the
// message when a slaved gun names nothing to turn with. Returns the bound object, or nothing
// when it is no model object (nothing is built then).
std::optional<int> prepare(Ship &ship, Services &services, GunRecords &guns, int gun,
                           const std::string &message)
{
    checkGun(guns, gun);
    const ArcBinding b = BindArc(ship, guns, gun);
    // BindArc sets this flag only after checking the master's number, so the lookup needs no check
    // of its own. The limits are written into the gun's record before the object check below, and
    // stay changed even when nothing is drawn.
    if (b.copyMasterLimits) {
        const GunArcRecord master = guns.get(guns.get(gun).slaveDriver);
        guns.setLimits(gun, master.minTurnAngle, master.maxTurnAngle, master.minDeclination,
                       master.maxDeclination);
    }
    if (b.messageWanted)
        services.prompts.MsgBox(message, MsgButtons::OK, MsgIcon::None, {});
    // With no binding found, BindArc falls back to object 0, so a ship without objects ends here.
    if (b.boundObject < 0 || static_cast<std::size_t>(b.boundObject) >= ship.model.objects.size())
        return std::nullopt;
    return b.boundObject;
}

void addFaces(const ArcShape &shape, Object3D &view)
{
    if (!view.meshBuilder)
        throw Error("Object variable or With block variable not set");
    rm::MeshBuilder &mesh = *view.meshBuilder;
    const int count = static_cast<int>(shape.triangles.size());
    // Each triangle brings its own three corners; the shape's shared vertices are not shared in
    // the mesh.
    mesh.Reserve(count, 3 * count);
    const std::array<float, 2> untextured[3] = {};
    for (const auto &t : shape.triangles) {
        Vec3 corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = shape.vertices[static_cast<std::size_t>(t[static_cast<std::size_t>(k)])];
        mesh.AddFace(corners, untextured, nullptr, nullptr, 0xFFFFFFFFu);
    }
}

// The frame stands at the gun and takes the three turns from no turn at all, so a rebuilt arc
// (Apply, Scale) is not turned any further than a new one.
void placeFrame(ScenePreview &preview, Object3D &view, const MexChunk &chunk, const Vec3 &e)
{
    preview.SetFramePosition(view, chunk.position);
    view.frame->SetQuaternion(view.frame->GetParent(), {0, 0, 0, 0});
    // Turns about different axes do not commute, so the order x, y, z is part of the result.
    view.frame->AddRotation(rm::Combine::Before, 1, 0, 0, e.x);
    view.frame->AddRotation(rm::Combine::Before, 0, 1, 0, e.y);
    view.frame->AddRotation(rm::Combine::Before, 0, 0, 1, e.z);
}

void build(Ship &ship, Services &services, ScenePreview &preview, GunRecords &guns, int gun,
           const MexChunk &chunk, Object3D &view, bool wedge)
{
    const char *procedure = wedge ? "CreatePieceOfCake" : "CreateSphereCutOut";
    const std::string step = std::to_string(gun) + "|" + chunk.pointName;
    Guarded(services, kModule, procedure, step, [&] {
        const std::string message =
            wedge ? "GUN" + std::to_string(gun)
                        + " is supposedly slaved, but there are no bindings for it.."
                  : "Although this gun is 'slaved', are you sure you don't want to set any "
                    "binding for GUN"
                        + std::to_string(gun) + "?";
        const std::optional<int> bound = prepare(ship, services, guns, gun, message);
        SetErrorContext(kModule, procedure, step);
        if (!bound)
            return;
        const Vec3 e = ArcAngles(ship, *bound, wedge);
        // Read only now, since prepare may have replaced the limits with the master's.
        const GunArcRecord record = guns.get(gun);
        const ArcShape shape = wedge ? WedgeShape(record, ship.frame.modelExtent)
                                     : SectorShape(record, objectAt(ship, 0).maxCorner.z);
        // A gun marker of a ship with nothing to draw has no mesh: no arc either.
        if (!view.meshBuilder)
            return;
        if (!view.frame)
            throw Error("Object variable or With block variable not set");
        addFaces(shape, view);
        placeFrame(preview, view, chunk, e);
    });
}

} // namespace

// Makes a fan of triangles from the gun (vertex 0) to a closed outline on the sphere, which runs
// along the four limits in turn. A turn span of 90 and a declination span of 30 degrees, in steps
// of about 15, give nA = 6 and nB = 2, hence n = 16 outline segments, 18 vertices and 32
// triangles.
ArcShape WedgeShape(const GunArcRecord &gun, double modelExtent)
{
    const Limits l = limitsOf(gun);
    const float r = static_cast<float>(modelExtent / 1.5);
    const int nA = segments(l.a2 - l.a1, kPi / 12);
    const int nB = segments(l.b2 - l.b1, kPi / 12);
    // This is the triangle count, 2 * n, worked out in double before the int arithmetic below.
    if (4.0 * (static_cast<double>(nA) + nB) > kSegmentLimit)
        throw Error("Overflow: the gun's limits span too wide an arc to draw");
    const int n = 2 * (nA + nB);
    // Dividing the span by the rounded count makes the last point land on the limit itself, but
    // for rounding.
    const float stepA = static_cast<float>(double{l.a2 - l.a1} / nA);
    const float stepB = static_cast<float>(double{l.b2 - l.b1} / nB);
    ArcShape s;
    s.vertices.resize(static_cast<std::size_t>(n) + 2);
    s.vertices[0] = {0, 0, 0};
    const auto at = [&](int index, double theta, double phi) {
        s.vertices[static_cast<std::size_t>(index)] =
            spherePoint(r, static_cast<float>(theta), static_cast<float>(phi));
    };
    // Each edge starts at the index where the one before ended and writes that corner again. With
    // nA = 6 and nB = 2 the four edges cover 1-7, 7-9, 9-15 and 15-17.
    for (int k = 0; k <= nA; ++k)
        at(1 + k, double{l.a1} + k * double{stepA}, l.b1);
    for (int k = 0; k <= nB; ++k)
        at(nA + 1 + k, l.a2, double{l.b1} + k * double{stepB});
    for (int k = 0; k <= nA; ++k)
        at(nA + nB + 1 + k, double{l.a2} - k * double{stepA}, l.b2);
    // The last point, n + 1, lies where vertex 1 does, so the fan closes without wrapping its
    // index.
    for (int k = 0; k <= nB; ++k)
        at(2 * nA + nB + 1 + k, l.a1, double{l.b2} - k * double{stepB});
    s.triangles.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        s.triangles.push_back({0, i, i + 1});
    // The same triangles with the opposite winding, so that the wedge has faces on both sides.
    for (int i = 1; i <= n; ++i)
        s.triangles.push_back({0, i + 1, i});
    return s;
}

// Makes a curved grid on the sphere between the limits, with a flat side at each end of the turn.
// Spans of 90 and 30 degrees, in steps of about 10, give nA = 9 and nB = 3: 40 grid points and the
// gun make 41 vertices, with 4 * 27 + 4 = 112 triangles.
ArcShape SectorShape(const GunArcRecord &gun, float largestZ)
{
    const Limits l = limitsOf(gun);
    const float r = static_cast<float>(1.5 * double{largestZ});
    const int nA = segments(l.a2 - l.a1, kPi / 18);
    const int nB = segments(l.b2 - l.b1, kPi / 18);
    // Beyond the 16-bit counts, the grid's points are numbered 16-bit too: without that bound
    // two wide spans would ask for a grid of hundreds of millions of points.
    if (2.0 * nA + 4 > kSegmentLimit || 2.0 * nB > kSegmentLimit
        || (static_cast<double>(nA) + 1) * (static_cast<double>(nB) + 1) > kSegmentLimit)
        throw Error("Overflow: the gun's limits span too wide an arc to draw");
    const float stepA = static_cast<float>(double{l.a2 - l.a1} / nA);
    const float stepB = static_cast<float>(double{l.b2 - l.b1} / nB);
    ArcShape s;
    // Vertex 0 is the gun's position; the grid point V(i, j) follows at 1 + i * (nA + 1) + j.
    s.vertices.reserve(1 + static_cast<std::size_t>(nA + 1) * static_cast<std::size_t>(nB + 1));
    s.vertices.push_back({0, 0, 0});
    for (int i = 0; i <= nB; ++i)
        for (int j = 0; j <= nA; ++j)
            s.vertices.push_back(spherePoint(r,
                                             static_cast<float>(double{l.a1} + j * double{stepA}),
                                             static_cast<float>(double{l.b1} + i * double{stepB})));
    // Row i is a declination and column j a turn; with nA = 9, V(1, 0) is 11. It must match the
    // order of the loops above.
    const auto V = [&](int i, int j) { return 1 + i * (nA + 1) + j; };
    s.triangles.reserve(4 * static_cast<std::size_t>(nA) * static_cast<std::size_t>(nB) + 4);
    for (int k = 1; k <= nB; ++k) {
        // Each grid cell is cut along one diagonal: this loop makes one half, the next loop the
        // other.
        for (int m = 1; m <= nA; ++m)
            s.triangles.push_back({V(k - 1, m - 1), V(k - 1, m), V(k, m - 1)});
        for (int m = 1; m <= nA; ++m)
            s.triangles.push_back({V(k, m), V(k, m - 1), V(k - 1, m)});
    }
    // The whole grid again with reversed winding, for the other side of the surface.
    for (int k = 1; k <= nB; ++k) {
        for (int m = 1; m <= nA; ++m)
            s.triangles.push_back({V(k - 1, m - 1), V(k, m - 1), V(k - 1, m)});
        for (int m = 1; m <= nA; ++m)
            s.triangles.push_back({V(k, m), V(k - 1, m), V(k, m - 1)});
    }
    // The sides at a1 (column 0) and a2 (column nA) are one triangle each, from the gun straight
    // to the two declination limits, once per winding. The two declination ends get no side.
    s.triangles.push_back({0, V(0, 0), V(nB, 0)});
    s.triangles.push_back({0, V(nB, 0), V(0, 0)});
    s.triangles.push_back({0, V(0, nA), V(nB, nA)});
    s.triangles.push_back({0, V(nB, nA), V(0, nA)});
    return s;
}

// Chooses the object the gun's arc turns with and changes nothing itself; the flags tell prepare
// what else to do.
ArcBinding BindArc(const Ship &ship, const GunRecords &guns, int gun)
{
    constexpr int kNone = 999;
    checkGun(guns, gun);
    const GunArcRecord g = guns.get(gun);
    int az = indexOfName(ship, g.azimuthObject, kNone);
    const int decl = indexOfName(ship, g.declinationObject, kNone);
    ArcBinding b;
    // Both names giving one object settles it, even for a slaved gun, which then keeps its own
    // limits.
    if (az != kNone && az == decl) {
        b.boundObject = az;
        return b;
    }
    const bool neitherFound = az == kNone && decl == kNone;
    // The azimuth object wins when the two names give different objects; the declination object
    // serves only when it is alone.
    if (az == kNone)
        az = decl;
    if (g.slaveDriver != -1) {
        if (g.slaveDriver < 0 || g.slaveDriver >= guns.count())
            throw Error("GUN" + std::to_string(gun) + " is slaved to GUN"
                        + std::to_string(g.slaveDriver) + ", which has no gun record.");
        if (neitherFound) {
            const GunArcRecord master = guns.get(g.slaveDriver);
            // A name not found counts as object 0 here, so the larger index picks the one that was
            // found: none and 4 give 4. When both are found, 3 and 5 give 5.
            az = std::max(indexOfName(ship, master.azimuthObject, 0),
                          indexOfName(ship, master.declinationObject, 0));
            b.messageWanted = true;
        }
        // A slaved gun with a binding of its own takes the master's limits too, just without the
        // message.
        b.copyMasterLimits = true;
    } else if (neitherFound) {
        az = 0;
    }
    b.boundObject = az;
    return b;
}

// Adds up the Euler angles component by component; the matrices are not multiplied. The object's
// own angles are in the sum whatever the flag. For object 5 with mother 2, whose mother is object
// 0, the sum covers 5, 2 and 0 with withObject0, and only 5 and 2 without it.
Vec3 ArcAngles(const Ship &ship, int object, bool withObject0)
{
    Vec3 e = GetEulersFromMatrix(objectAt(ship, object).matrix);
    int current = object;
    // A looped hierarchy must not hold the walk: at most 999 ancestors.
    for (int visited = 0; visited < 999; ++visited) {
        if (withObject0) {
            // Tested before the step up, so object 0 has been added by the time the walk ends at
            // it.
            if (current <= 0)
                break;
            current = parentOf(ship, current);
            if (current == -1)
                break;
            add(e, GetEulersFromMatrix(objectAt(ship, current).matrix));
        } else {
            current = parentOf(ship, current);
            // Tested after the step up, so the walk ends before object 0 is added.
            if (current <= 0)
                break;
            add(e, GetEulersFromMatrix(objectAt(ship, current).matrix));
        }
    }
    return e;
}

// The wedge takes its radius from the model's extent and counts object 0's turn in its angles.
void CreatePieceOfCake(Ship &ship, Services &services, ScenePreview &preview, GunRecords &guns,
                       int gun, const MexChunk &chunk, Object3D &view)
{
    build(ship, services, preview, guns, gun, chunk, view, true);
}

// The sector takes its radius from object 0's largest z and leaves object 0's turn out, unless the
// gun is bound to object 0 itself.
void CreateSphereCutOut(Ship &ship, Services &services, ScenePreview &preview, GunRecords &guns,
                        int gun, const MexChunk &chunk, Object3D &view)
{
    build(ship, services, preview, guns, gun, chunk, view, false);
}

} // namespace hf
