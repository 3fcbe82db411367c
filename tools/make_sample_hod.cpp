// make_sample_hod OUTDIR: exports the sample ship that make_sample_ship wrote in OUTDIR to
// OUTDIR/sample.hod through the four phases of the HOD export, as a modder would: first the
// DDS images of its two textures and the shape and burn files of its two engines are put in
// the work folder (made here), then LOD0 (sample.peo) with its MEX markers goes through phase
// 1, and the coarser sample_lod1.peo through phases 2 to 4 (the sample has two levels of
// detail, so the last one serves the levels after it). The hull texture takes the "ship"
// shader, the untextured metal "matte"; the guns are named Front, Rear, Missile and Mine.
#include "base/Paths.h"
#include "base/QuietServices.h"
#include "hod/HodExportPhases.h"
#include "hod/HodWriter.h"
#include "markers/MexFile.h"
#include "markers/MexShipChecks.h"
#include "markers/MexTree.h"
#include "model/PeoReader.h"
#include "model/TexturePort.h"
#include "preview/PreviewPorts.h"
#include "preview/ScenePreview.h"
#include "ship/Ship.h"

#include <cstdio>
#include <deque>
#include <iostream>

namespace {

using namespace hf;

void put32(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A DXT5 DirectDraw Surface with its full mip-map chain: the 128-byte header (signature,
// header size, flags, height, width, linear size, mip-map count, the DXT5 pixel format and
// the texture caps), then the levels, each a pattern of its own.
std::vector<std::uint8_t> ddsImage(std::uint32_t side, std::uint8_t seed)
{
    std::uint32_t levels = 0;
    for (std::uint32_t s = side; s >= 1; s /= 2)
        ++levels;
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    put32(out, 4, 124);
    put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000); // caps, size, format, mips
    put32(out, 12, side);
    put32(out, 16, side);
    put32(out, 20, side * side); // one byte per pixel for DXT5 levels of 4 x 4 and more
    put32(out, 28, levels);
    put32(out, 76, 32);  // pixel format size
    put32(out, 80, 0x4); // four-character code
    out[84] = 'D', out[85] = 'X', out[86] = 'T', out[87] = '5';
    put32(out, 108, 0x8 | 0x1000 | 0x400000); // complex, texture, mip-map
    for (std::uint32_t s = side, level = 0; s >= 1; s /= 2, ++level) {
        const std::size_t bytes = std::max<std::uint32_t>(s * s, 16);
        for (std::size_t b = 0; b < bytes; ++b)
            out.push_back(static_cast<std::uint8_t>(seed + 17 * level + (b % 16) * (b / 16 % 3)));
    }
    return out;
}

// An engine's glow outline: two rings of four points round the nozzle, each closed by "#",
// in the editor's axes as a modder exports them from the modelling tool.
std::string shapeFile(float x)
{
    std::string text = "# engine shape\r\ng shape\r\n";
    for (float z : {-31.0f, -32.5f}) {
        for (const auto &[dx, dy] :
             {std::pair{-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f}, {-1.5f, 1.5f}})
            text += "v " + std::to_string(x + dx) + " " + std::to_string(dy) + " "
                    + std::to_string(z) + "\r\n";
        text += "#\r\n";
    }
    return text;
}

// The burn's points, given as the sequel's engine takes them.
std::string burnFile()
{
    return "# engine burn\r\nv 0 0 0\r\nv 0 0 -1.5\r\nv 0 0 -3\r\n";
}

// The modder's answers: "ship" for the hull texture, "matte" for the rest; the four gun
// names; every message is shown on the standard output.
class ModderAnswers : public QuietPrompts {
public:
    MsgResult MsgBox(const std::string &text, MsgButtons buttons, MsgIcon,
                     const std::string &) override
    {
        if (buttons == MsgButtons::OK) {
            std::cout << text << "\n";
            return MsgResult::OK;
        }
        return text.find("sample_hull") != std::string::npos ? MsgResult::No : MsgResult::Yes;
    }
    std::string InputBox(const std::string &, const std::string &, const std::string &) override
    {
        if (gunNames.empty())
            return "Gun";
        std::string name = gunNames.front();
        gunNames.pop_front();
        return name;
    }
    std::deque<std::string> gunNames{"Front", "Rear", "Missile", "Mine"};
};

// Loads a level-of-detail mesh as File > Open would: the geometry, then its markers.
void loadLevel(Ship &ship, Services &services, const fs::path &peo, const fs::path &mex)
{
    ship.model = ShipModel{};
    ship.markers.eraseTable();
    NullTexturePort textures;
    if (!importPEO(ship, services, textures, peo))
        throw Error(TextFromPath(peo) + " could not be read");
    // The markers are read as a load reads them, into a scene that is never drawn.
    SceneOnlyCanvas canvas;
    PreviewView previewView;
    ScenePreview preview(ship, services);
    preview.Attach(&canvas, &previewView);
    preview.Initialise3Dview();
    preview.SizeObjectViews(static_cast<int>(ship.model.objects.size()));
    for (int i = 0; i < static_cast<int>(ship.model.objects.size()); ++i)
        preview.Add3Dobject(i);
    GunTable guns;
    MexShipChecks checks;
    MarkerView view;
    MarkerContext ctx{ship, services, preview, guns, checks, view};
    CreateMexTree(ship.markers.treeMex);
    GetMexInfo(ctx, mex);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_sample_hod OUTDIR\n";
        return 2;
    }
    QuietServices quiet;
    quiet.errors = QuietErrors(true);
    ModderAnswers answers;
    Services services{quiet.log,      answers,     quiet.errors,
                      quiet.progress, quiet.prefs, quiet.switches};
    try {
        const fs::path out = argv[1];
        WriteFileAtomically(out / "sample_hull[1].dds", ddsImage(64, 1));
        WriteFileAtomically(out / "sample_hull[2].dds", ddsImage(64, 101));
        WriteFileAtomically(out / (std::string(kNoTextureName) + "[1].dds"), ddsImage(32, 51));
        WriteFileAtomically(out / "ETSH1.obj", shapeFile(4));
        WriteFileAtomically(out / "ETSH2.obj", shapeFile(-4));
        WriteFileAtomically(out / "BURN1.obj", burnFile());
        WriteFileAtomically(out / "BURN2.obj", burnFile());

        Ship ship;
        const int errorsBefore = quiet.errors.count;
        for (int phase = 1; phase <= 4; ++phase) {
            loadLevel(ship, services, out / (phase == 1 ? "sample.peo" : "sample_lod1.peo"),
                      out / "sample.mex");
            if (quiet.errors.count != errorsBefore)
                throw Error("the sample ship did not load");
            if (!hod::RunExportPhase(ship.hodExport, ship, phase, out, answers).finished)
                throw Error("phase " + std::to_string(phase) + " did not finish");
        }
        fs::rename(out / hod::kHodOutputName, out / "sample.hod");
    } catch (const std::exception &e) {
        std::cerr << "make_sample_hod: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
