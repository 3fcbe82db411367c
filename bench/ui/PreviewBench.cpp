// Speed of the preview on the software renderer (run under Xvfb): turning the view of a
// 130,000-triangle ship by drag, each step drawn as the 40 ms tick draws it, and building the
// meshes of such a ship.
#include "base/MemoryReuse.h"
#include "base/Preferences.h"
#include "base/QuietServices.h"
#include "platform/ui/RMCanvas.h"
#include "platform/ui/RendererThreads.h"
#include "preview/ScenePreview.h"
#include "preview/ui/RMCanvasAdaptor.h"
#include "ship/Ship.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace hf;

namespace {

// Failures and messages go to standard error: a benchmark that cannot draw says why.
struct Bench : QuietServices {
    Bench() { errors = QuietErrors(true); }
    Ship ship;
    std::unique_ptr<RMCanvas> canvas;
    std::unique_ptr<RMCanvasAdaptor> adaptor;
    std::unique_ptr<ScenePreview> preview;
};
Bench *gBench = nullptr;

// A rippled sheet of cols x rows quads (two triangles each), textured, facing +Z.
PeoObject Sheet(const std::string &name, int cols, int rows, float y0)
{
    PeoObject o;
    o.name = name;
    o.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            o.vertices.push_back({-50.0f + 100.0f * i / cols, y0 + 50.0f * j / rows,
                                  0.5f * float((i + j) % 3), 0, 0});
    auto at = [&](int i, int j) { return j * (cols + 1) + i; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            PeoPolygon a{at(i, j), at(i + 1, j), at(i + 1, j + 1), 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0};
            PeoPolygon b{at(i, j), at(i + 1, j + 1), at(i, j + 1), 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0};
            o.polygons.push_back(a);
            o.polygons.push_back(b);
        }
    o.nPolygons = int(o.polygons.size());
    o.nVertices = int(o.vertices.size());
    o.minCorner = {-50, y0, 0};
    o.maxCorner = {50, y0 + 50, 1};
    return o;
}

void LoadShip(Bench &b)
{
    Ship &ship = b.ship;
    ship.model.clear();
    ship.model.objects.push_back(Sheet("upper", 250, 130, 0));   // 65,000 triangles
    ship.model.objects.push_back(Sheet("lower", 250, 130, -50)); // 65,000 more
    ship.model.objects[1].motherKey = 1;
    PeoMaterial m;
    m.rmAmbient = {40, 40, 40, 0};
    ship.model.materials.push_back(m);
    auto image = std::make_shared<Image32>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image->at(x, y) = ((x / 32 + y / 32) % 2) ? 0xFFC08040u : 0xFF4080C0u;
    ship.model.textures.push_back({"sheet", true, image});
    ship.model.nObjects = 2;
    ship.model.nMaterials = 1;
    ship.frame.modelExtent = 0;
    ScenePreview &p = *b.preview;
    p.DetachObjectFrames(int(p.peo3Dobjects.size()));
    p.SizeObjectViews(2);
    p.Add3Dobject(0);
    p.Add3Dobject(1);
    p.showAxes();
    p.AddPointLight(200, 200, 200, -ship.frame.modelExtent, -ship.frame.modelExtent, 0);
    p.mnuRenderReset_Click();
    p.view3d_Click(0);
}

// Building the two 65,000-triangle meshes of a load.
void BM_BuildShipMeshes(benchmark::State &state)
{
    for (auto _ : state)
        LoadShip(*gBench);
    state.counters["triangles"] = 130000;
}
BENCHMARK(BM_BuildShipMeshes)->Unit(benchmark::kMillisecond)->Iterations(3);

// One tick of a turning drag: a mouse move turns the view, the tick draws the frame.
void BM_DragTurnFrame(benchmark::State &state)
{
    Bench &b = *gBench;
    // The canvas at the size of the variant: the frame's cost follows its pixels.
    b.canvas->resize(int(state.range(0)), int(state.range(1)));
    QApplication::processEvents();
    LoadShip(b);
    ScenePreview &p = *b.preview;
    const QImage first = b.canvas->GrabFramebuffer(); // buffers built once, before the drag
    p.RMCanvas1_MouseDown(1, 0, 100, 100);
    float x = 100;
    int triangles = 0;
    for (auto _ : state) {
        x += 3;
        p.RMCanvas1_MouseMove(1, 0, x, 100 + (x - 100) / 4);
        b.canvas->GrabFramebuffer();
        triangles = b.canvas->LastFrameStats().trianglesDrawn;
    }
    p.RMCanvas1_MouseUp(1, 0, x, 100);
    state.counters["trianglesDrawn"] = triangles;
    state.counters["uploadBytes"] = double(b.canvas->LastFrameStats().bytesUploaded);
    state.counters["pixels"] = double(first.width()) * first.height();
}
BENCHMARK(BM_DragTurnFrame)
    ->Args({487, 493})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    hf::KeepLargeBlocksForReuse();
    hf::LimitSoftwareRendererThreads();
    QApplication app(argc, argv);
    Bench bench;
    gBench = &bench;
    bench.prefs.RenderBackground = 1;
    bench.canvas = std::make_unique<RMCanvas>();
    bench.canvas->resize(1024, 768);
    bench.adaptor = std::make_unique<RMCanvasAdaptor>(*bench.canvas);
    bench.preview = std::make_unique<ScenePreview>(bench.ship, bench.services);
    bench.preview->Attach(bench.adaptor.get(), nullptr);
    bench.canvas->show();
    bench.preview->Initialise3Dview();
    if (!bench.canvas->IsDrawing()) {
        std::fprintf(stderr, "No OpenGL canvas: %s\n", qPrintable(bench.canvas->ErrorText()));
        return 1;
    }
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
