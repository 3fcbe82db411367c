#include "frame/MadAnimationPort.h"

#include "support/ShipBuilder.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

// Objects 0 and 2 share entry 0, object 1 has entry 1; each key at x = 1.
Ship sharedShip()
{
    Ship ship;
    ship.model.objects = {test::makeObject("gun"), test::makeObject("hatch"),
                          test::makeObject("gun"), test::makeObject("hull")};
    ship.model.objects[0].animIndex = 0;
    ship.model.objects[1].animIndex = 1;
    ship.model.objects[2].animIndex = 0;
    for (const char *name : {"gun", "hatch"}) {
        MadObject object;
        object.name = name;
        Keyframe k;
        k.posX = 1;
        object.keys = {k, k, k};
        ship.animation.madObjects.push_back(object);
    }
    return ship;
}

// The Scale command's calls: one per model object with an entry, in object order.
void scaleAsTheCommandDoes(MadAnimationPort &port, Ship &ship, Services &services, float factor)
{
    for (const PeoObject &object : ship.model.objects)
        if (object.animIndex != -1)
            port.ScaleMADkeyfPos(ship, services, object.animIndex, factor);
}

TEST(MadAnimationPort, ScalesASharedAnimatedObjectOnce)
{
    test::TestServices t;
    Ship ship = sharedShip();
    MadAnimationPort port;
    scaleAsTheCommandDoes(port, ship, t.services, 2);
    EXPECT_EQ(ship.animation.madObjects[0].keys[1].posX, 2);
    EXPECT_EQ(ship.animation.madObjects[1].keys[1].posX, 2);
    // A second command scales again, once.
    scaleAsTheCommandDoes(port, ship, t.services, 3);
    EXPECT_EQ(ship.animation.madObjects[0].keys[1].posX, 6);
    EXPECT_EQ(ship.animation.madObjects[1].keys[1].posX, 6);
    // A caller that names each entry once is served as well.
    port.ScaleMADkeyfPos(ship, t.services, 0, 0.5f);
    port.ScaleMADkeyfPos(ship, t.services, 1, 0.5f);
    EXPECT_EQ(ship.animation.madObjects[0].keys[1].posX, 3);
    EXPECT_EQ(ship.animation.madObjects[1].keys[1].posX, 3);
    EXPECT_TRUE(t.errors.reported.empty());
}

} // namespace
} // namespace hf
