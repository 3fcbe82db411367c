/*
 * Damages a small three-object model in known ways and compares the whole list of messages from
 * ModelFaults with the expected one, so an extra message or a different order fails too. Each case
 * starts from a fresh model, which keeps its damage from reaching the next.
 */
#include "model/ModelFaults.h"

#include "model/ShipModel.h"
#include "support/ShipBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace hf {
namespace {

// The number given to makeObject is the polygon count: hull with 3 polygons has 5 vertices and
// wing with 1 has 3, the counts quoted in the messages below.
ShipModel threeObjects()
{
    ShipModel model;
    model.objects = {test::makeObject("root", 2), test::makeObject("wing", 1),
                     test::makeObject("hull", 3)};
    return model;
}

TEST(ModelFaults, EachDamagedObjectIsNamedOnceWithItsFirstFault)
{
    struct Case {
        const char *what;
        std::function<void(ShipModel &)> damage;
        std::vector<std::string> faults;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"sound", [](ShipModel &) {}, {}},
        {"vertex past the end",
         [](ShipModel &m) { m.objects[2].polygons[1].vertex2 = 40; },
         {"object 2 'hull': polygon 1 uses vertex 40, the object has 5"}},
        {"negative vertex",
         [](ShipModel &m) { m.objects[1].polygons[0].vertex0 = -1; },
         {"object 1 'wing': polygon 0 uses vertex -1, the object has 3"}},
        {"NaN in a matrix",
         [nan](ShipModel &m) { m.objects[0].matrix[5] = nan; },
         {"object 0 'root': its matrix holds a value that is not a number"}},
        {"infinite vertex",
         [](ShipModel &m) { m.objects[1].vertices[2].y = INFINITY; },
         {"object 1 'wing': vertex 2 holds an infinite value"}},
        {"two objects, two faults each: the first of each",
         [nan](ShipModel &m) {
             // In object 0 the matrix fault hides the bad vertex index, and in object 2 polygon 0
             // hides polygon 2. Object 1 stays sound and adds no line.
             m.objects[0].matrix[0] = nan;
             m.objects[0].polygons[0].vertex1 = 99;
             m.objects[2].polygons[0].vertex1 = 99;
             m.objects[2].polygons[2].vertex1 = 98;
         },
         {"object 0 'root': its matrix holds a value that is not a number",
          "object 2 'hull': polygon 0 uses vertex 99, the object has 5"}},
        {"a deleted object is not looked at",
         [](ShipModel &m) {
             // 7 is out of range for wing's 3 vertices, so the empty result comes from the
             // deletion flag alone.
             m.objects[1].polygons[0].vertex0 = 7;
             m.objects[1].isDeleted = true;
         },
         {}},
    };
    for (const Case &c : cases) {
        ShipModel model = threeObjects();
        c.damage(model);
        EXPECT_EQ(ModelFaults(model), c.faults) << c.what;
    }
}

} // namespace
} // namespace hf
