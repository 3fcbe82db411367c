/*
 * Empties the model's tables, converts between record numbers and file offsets, and grows an
 * object's bounding box. The two conversions are inverses for offsets that fall on a record,
 * provided both get the same edition. Failures leave as thrown errors, before any box is changed.
 */
#include "model/ShipModel.h"

#include "base/Error.h"
#include "base/ErrorContext.h"

#include <cstdint>
#include <string>

namespace hf {

void ShipModel::clear()
{
    // The counters are stored apart from the vectors, so each must be zeroed with its table or it
    // would describe entries that are gone.
    objects.clear();
    nObjects = 0;
    materials.clear();
    nMaterials = 0;
    textures.clear();
    nPublicMaterials = 0;
    nLocalMaterials = 0;
    totalPolygons = 0;
    totalVertices = 0;
    damagedLists.clear();
}

std::int32_t ConvertKey(std::int32_t key, bool isExpansion)
{
    if (key == 0)
        return 0;
    const std::int64_t recordSize = isExpansion ? kPeoRecordSize1280 : kPeoRecordSize1026;
    // Key 3 gives 68 + 2 * 112 = 292 for 1026 and 68 + 2 * 116 = 300 for 1280. The 64-bit product
    // keeps a large key from wrapping before the range test.
    const std::int64_t offset = kPeoHeaderSize + (std::int64_t{key} - 1) * recordSize;
    if (offset > INT32_MAX || offset < INT32_MIN) {
        // The error window names the key and edition that overflowed.
        SetErrorContext("modPeo", "ConvertKey",
                        std::to_string(key) + "|" + (isExpansion ? "True" : "False"));
        throw Error("Overflow");
    }
    return static_cast<std::int32_t>(offset);
}

double ConvertOffsetToKey(std::int32_t offset, bool isExpansion)
{
    if (offset == 0)
        return 0.0;
    const double recordSize = isExpansion ? kPeoRecordSize1280 : kPeoRecordSize1026;
    // For 1026, 292 gives 3.0 and 348, halfway into that record, gives 3.5.
    return (static_cast<double>(offset) - kPeoHeaderSize) / recordSize + 1.0;
}

void UpdateBoundingBox(PeoObject &object, std::int32_t vertIndex)
{
    if (vertIndex < 0 || static_cast<std::size_t>(vertIndex) >= object.vertices.size())
        throw Error("Subscript out of range");
    const PeoVertex &v = object.vertices[static_cast<std::size_t>(vertIndex)];
    // Both ends are tested independently, since one vertex may move both. A NaN coordinate fails
    // both tests and leaves its axis alone.
    if (v.x < object.minCorner.x)
        object.minCorner.x = v.x;
    if (v.x > object.maxCorner.x)
        object.maxCorner.x = v.x;
    if (v.y < object.minCorner.y)
        object.minCorner.y = v.y;
    if (v.y > object.maxCorner.y)
        object.maxCorner.y = v.y;
    if (v.z < object.minCorner.z)
        object.minCorner.z = v.z;
    if (v.z > object.maxCorner.z)
        object.maxCorner.z = v.z;
}

void UpdateBoundingBox(ShipModel &model, std::int32_t objIndex, std::int32_t vertIndex)
{
    if (objIndex < 0 || static_cast<std::size_t>(objIndex) >= model.objects.size())
        throw Error("Subscript out of range");
    UpdateBoundingBox(model.objects[static_cast<std::size_t>(objIndex)], vertIndex);
}

} // namespace hf
