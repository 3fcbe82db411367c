#pragma once

// A ship for running the whole HOD export: three objects (hull, turret on the hull, barrel on
// the turret) with two textures, a MEX file's markers (the defaults, one engine, one gun),
// and the DDS and engine files a modder puts beside it, all made here. `run` answers phase 1's
// questions as a modder would (hull "ship", gun "matte", the gun joint "Main").

#include "base/Paths.h"
#include "hod/HodExportPhases.h"
#include "hod/HodFixtures.h"
#include "support/TestServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hf::test {

class ThreeObjectExport {
public:
    ThreeObjectExport()
    {
        ship.model = texturedShip({"hull", "gun"}, {0, 1}, {{0, 0, 1}, {1}, {0, 1}});
        for (PeoObject &o : ship.model.objects) {
            o.maxCorner = {2, 2, 1};
            o.minCorner = {0, -2, -1};
            o.extent = {2, 4, 2};
        }
        ship.model.objects[1].name = "turret";
        ship.model.objects[1].motherKey = 1;
        ship.model.objects[2].name = "barrel";
        ship.model.objects[2].motherKey = 2;
        ship.model.objects[2].matrix[3] = 8;
        ship.markers.mexChunks = {marker("c", {}), marker("r", {}), marker("e", {8, 4, 2}),
                                  marker("g", {0, 4, 0})};
        ship.markers.nMexChunks = 4;
        folder.write("hull[1].dds", ddsFile(16, 16, 5));
        folder.write("hull[2].dds", ddsFile(16, 16, 5));
        folder.write("gun[1].dds", ddsFile(8, 8, 1));
        folder.write("ETSH1.obj", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n#\r\n");
        folder.write("BURN1.obj", "v 0 0 -1\r\nv 0 0 -2\r\n");
    }

    static MexChunk marker(const char *kind, Vec3 position)
    {
        MexChunk c;
        c.kind = kind;
        c.position = position;
        return c;
    }

    hod::PhaseOutcome run(int phase)
    {
        if (phase == 1) {
            t.prompts.answers = {MsgResult::No, MsgResult::Yes}; // hull "ship", gun "matte"
            t.prompts.inputs = {"Main"};
        }
        t.prompts.asked.clear();
        return hod::RunExportPhase(ship.hodExport, ship, phase, folder.path(), t.prompts);
    }
    // The four phases one after the other; false when one did not finish.
    bool runAllPhases()
    {
        for (int phase = 1; phase <= 4; ++phase)
            if (!run(phase).finished)
                return false;
        return true;
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const AskedQuestion &q : t.prompts.asked)
            out.push_back(q.text);
        return out;
    }
    std::vector<std::uint8_t> hodFile() const
    {
        return ReadFileBytes(folder.path() / "kav_osprey.hod");
    }

    TestServices t;
    ScratchFolder folder;
    Ship ship;
};

} // namespace hf::test
