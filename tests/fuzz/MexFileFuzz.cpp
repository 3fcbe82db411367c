// Feeds arbitrary bytes to the MEX reader (GetMexInfo) as a file, on a ship of
// two objects shown in a headless preview, with turreted gun records so the firing arcs are
// built too. Any outcome but a crash, a hang or an unbounded allocation is fine: the reader
// reports bad input as a failure.
#include "FuzzFolder.h"
#include "base/OptionSwitches.h"
#include "base/Preferences.h"
#include "base/QuietServices.h"
#include "markers/MexFile.h"
#include "preview/ScenePreview.h"
#include "ship/Ship.h"
#include "support/NullPorts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    hf::QuietLog log(3);
    hf::QuietPrompts prompts;
    hf::QuietErrors errors;
    hf::QuietProgress progress;
    hf::Preferences prefs;
    prefs.NavLightSize = 3;
    hf::OptionSwitches switches;
    hf::Services services{log, prompts, errors, progress, prefs, switches};

    hf::Ship ship;
    for (int i = 0; i < 2; ++i) {
        hf::PeoObject o;
        o.name = i == 0 ? "hull" : "turret";
        o.matrix[0] = o.matrix[5] = o.matrix[10] = o.matrix[15] = 1;
        o.vertices = {{-1, -1, -1, 0, 0}, {1, 1, 1, 0, 0}, {1, -1, 1, 0, 0}};
        o.polygons = {hf::PeoPolygon{0, 1, 2}};
        o.nVertices = 3;
        o.nPolygons = 1;
        o.motherKey = i;
        ship.model.objects.push_back(o);
    }
    ship.model.nObjects = 2;
    ship.frame.peoOnly = (size % 3) == 0;
    ship.frame.modelFiles.shpFile = "fuzz.shp";

    hf::ScenePreview preview(ship, services);
    preview.Initialise3Dview();
    preview.SizeObjectViews(2);
    preview.Add3Dobject(0);
    preview.Add3Dobject(1);

    // Gun records whose limits come from the input's first bytes.
    hf::GunTable guns;
    for (int g = 0; g < 3; ++g) {
        hf::GunArcRecord r;
        r.type = 2;
        r.slaveDriver = g == 2 ? 0 : -1;
        r.azimuthObject = g == 1 ? "turret" : "";
        float limits[4] = {-45, 45, 0, 30};
        if (size >= 16 * (static_cast<std::size_t>(g) + 1) + 12)
            std::memcpy(limits, data + 12 + 16 * g, sizeof limits);
        r.minTurnAngle = limits[0];
        r.maxTurnAngle = limits[1];
        r.minDeclination = limits[2];
        r.maxDeclination = limits[3];
        guns.guns.push_back(r);
    }
    hf::NullMexChecks checks;
    hf::MarkerView view;
    hf::MarkerContext ctx{ship, services, preview, guns, checks, view};
    hf::CreateMexTree(ship.markers.treeMex);
    static const hf::fuzz::FuzzFolder folder("hf-mexfuzz");
    hf::GetMexInfo(ctx, folder.write("input.mex", data, size));
    // What was read must write back without harm.
    try {
        (void)hf::MexFileBytes(ship, services, (size % 2) == 0);
    } catch (const hf::Error &) {
    }
    return 0;
}
