/*
 * Looks through a model for non-finite numbers and for polygon corners that name no vertex, and
 * returns one line of text per faulty object. It only reads the model, and an empty result means
 * that none of these faults was found.
 */
#include "model/ModelFaults.h"

#include "model/ShipModel.h"

#include <cmath>
#include <optional>

namespace hf {

namespace {

// Expects a value that already failed std::isfinite, so whatever is not NaN is an infinity of
// either sign.
std::string notANumber(float value)
{
    return std::isnan(value) ? "a value that is not a number" : "an infinite value";
}

// Stops at the first fault, in the order matrix, vertices, polygons. An object with 3 vertices
// accepts corners 0 to 2.
std::optional<std::string> objectFault(const PeoObject &object)
{
    for (const float value : object.matrix)
        if (!std::isfinite(value))
            return "its matrix holds " + notANumber(value);
    const auto vertexCount = static_cast<std::int64_t>(object.vertices.size());
    for (std::size_t v = 0; v < object.vertices.size(); ++v) {
        const PeoVertex &vertex = object.vertices[v];
        for (const float value : {vertex.x, vertex.y, vertex.z})
            if (!std::isfinite(value))
                return "vertex " + std::to_string(v) + " holds " + notANumber(value);
    }
    for (std::size_t p = 0; p < object.polygons.size(); ++p) {
        const PeoPolygon &polygon = object.polygons[p];
        for (const std::int32_t corner : {polygon.vertex0, polygon.vertex1, polygon.vertex2})
            if (corner < 0 || corner >= vertexCount)
                return "polygon " + std::to_string(p) + " uses vertex " + std::to_string(corner)
                       + ", the object has " + std::to_string(vertexCount);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> ModelFaults(const ShipModel &model)
{
    std::vector<std::string> faults;
    for (std::size_t o = 0; o < model.objects.size(); ++o) {
        const PeoObject &object = model.objects[o];
        // Deleted objects are passed over but still counted, so the number in the text is the
        // index in model.objects.
        if (object.deleted())
            continue;
        if (const auto fault = objectFault(object))
            faults.push_back("object " + std::to_string(o) + " '" + object.name + "': " + *fault);
    }
    return faults;
}

} // namespace hf
