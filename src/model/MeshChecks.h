#pragma once

#include "base/Error.h"
#include "model/ShipModel.h"

#include <string>

namespace hf {

// The mesh tools check every polygon corner before they change an object, so a bad index
// stops them before anything is half done.
inline void CheckPolygonCorners(const PeoObject &object)
{
    const auto n = static_cast<std::int64_t>(object.vertices.size());
    for (std::size_t p = 0; p < object.polygons.size(); ++p) {
        const PeoPolygon &q = object.polygons[p];
        for (const std::int32_t v : {q.vertex0, q.vertex1, q.vertex2})
            if (v < 0 || v >= n)
                throw Error("Polygon " + std::to_string(p) + " of object '" + object.name
                            + "' names the vertex " + std::to_string(v)
                            + ", which the object does not have");
    }
}

} // namespace hf
