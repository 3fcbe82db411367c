/*
 * Looks up a model object by index and passes its matrix or its triangle corners to the pure
 * routines of Math3D. Index checks throw inside Guarded, and the result variable is assigned only
 * when the calculation has finished, so a failure leaves it at its initial value.
 */
#include "preview/ObjectMath.h"

#include <string>

namespace hf {

namespace {

const PeoObject &objectAt(const Ship &ship, int objIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= ship.model.objects.size())
        throw Error("Subscript out of range");
    return ship.model.objects[static_cast<std::size_t>(objIndex)];
}

// Returns a copy of the position alone, leaving out the vertex's other fields.
const Vec3 vertexAt(const PeoObject &o, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= o.vertices.size())
        throw Error("Subscript out of range");
    const PeoVertex &v = o.vertices[static_cast<std::size_t>(index)];
    return {v.x, v.y, v.z};
}

} // namespace

Vec3 GetEulersFromMx(Ship &ship, Services &services, int objIndex)
{
    Vec3 angles;
    // "No object" answers no turn at once, leaving the caller's error context as it was.
    if (objIndex == -1)
        return angles;
    Guarded(services, "modD3D", "GetEulersFromMx", std::to_string(objIndex),
            [&] { angles = GetEulersFromMatrix(objectAt(ship, objIndex).matrix); });
    return angles;
}

Vec3 CalcCenterOfFace(Ship &ship, Services &services, int polyIndex, int objIndex)
{
    Vec3 centre;
    Guarded(services, "modD3D", "CalcCenterOfFace", "", [&] {
        const PeoObject &o = objectAt(ship, objIndex);
        if (polyIndex < 0 || static_cast<std::size_t>(polyIndex) >= o.polygons.size())
            throw Error("Subscript out of range");
        const PeoPolygon &p = o.polygons[static_cast<std::size_t>(polyIndex)];
        // The three Vec3 arguments select the Math3D overload, so this is not a recursive call.
        centre = CalcCenterOfFace(vertexAt(o, p.vertex0), vertexAt(o, p.vertex1),
                                  vertexAt(o, p.vertex2));
    });
    return centre;
}

} // namespace hf
