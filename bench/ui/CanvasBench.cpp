// Speed of the 3D canvas on the software renderer (run under Xvfb): building a mesh's
// buffers, drawing a large textured scene without geometry change, and picking in it.
#include "UiBenchMain.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/ui/RMCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace hf;
using namespace hf::rm;

namespace {

RMCanvas *gCanvas = nullptr;

// A grid of cols x rows quads (two triangles each) in the plane z = 0, spanning -1..1 in x
// and y scaled by aspect, facing a camera that looks along +Z.
std::shared_ptr<MeshBuilder> Grid(Direct3DRM &rm, int cols, int rows, float x0, float x1, float y0,
                                  float y1, const std::shared_ptr<Texture> &texture)
{
    std::vector<Vec3> vertices;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            vertices.push_back(
                {x0 + (x1 - x0) * i / cols, y0 + (y1 - y0) * j / rows, 0.01f * ((i + j) % 3)});
    std::vector<std::int32_t> data;
    auto at = [&](int i, int j) { return j * (cols + 1) + i; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            data.insert(data.end(), {3, at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            data.insert(data.end(), {3, at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    data.push_back(0);
    auto mesh = rm.CreateMeshBuilder();
    mesh->AddFaces(vertices, {}, data);
    if (texture)
        for (const auto &face : mesh->GetFaces()) {
            for (int k = 0; k < 3; ++k) {
                const Vec3 &v = face->GetVertex(k);
                face->SetTextureCoordinates(k, (v.x - x0) / (x1 - x0) * 4,
                                            (v.y - y0) / (y1 - y0) * 4);
            }
            face->SetTexture(texture);
        }
    return mesh;
}

std::shared_ptr<Texture> Checker(Direct3DRM &rm)
{
    auto image = std::make_shared<Image32>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image->at(x, y) = ((x / 32 + y / 32) % 2) ? 0xFFC08040u : 0xFF4080C0u;
    return rm.CreateTexture(image);
}

struct SceneReset {
    FramePtr frame;
    SceneReset()
    {
        auto &rm = *gCanvas->GetD3DRM();
        frame = rm.CreateFrame(gCanvas->GetScene());
        auto camera = gCanvas->GetViewport()->GetCamera();
        camera->SetPosition(gCanvas->GetScene(), 0, 0, -2.2f);
        camera->SetQuaternion(gCanvas->GetScene(), {0, 0, 0, 0});
        auto light = rm.CreateLightRGB(LightType::Point, 0.8f, 0.8f, 0.8f);
        auto lightFrame = rm.CreateFrame(camera);
        lightFrame->SetPosition(camera, -1, -1, 0);
        lightFrame->AddLight(light);
    }
    ~SceneReset()
    {
        gCanvas->GetScene()->DeleteChild(frame);
        for (const auto &child : gCanvas->GetViewport()->GetCamera()->GetChildren())
            gCanvas->GetViewport()->GetCamera()->DeleteChild(child);
        gCanvas->Render(); // lets the canvas free the buffers
    }
};

// Rebuilding a mesh's buffers: one face changes colour, so the whole mesh is built and sent
// again; the mesh lies behind the camera so the drawing costs next to nothing.
void BM_BufferBuild(benchmark::State &state)
{
    SceneReset scene;
    auto &rm = *gCanvas->GetD3DRM();
    const int quads = int(state.range(0)) / 2;
    auto mesh = Grid(rm, quads / 181, 181, -1, 1, -1, 1, Checker(rm));
    auto behind = rm.CreateFrame(scene.frame);
    behind->SetPosition(gCanvas->GetScene(), 0, 0, -10);
    behind->AddVisual(mesh);
    gCanvas->Render();
    qint64 bytes = 0;
    for (auto _ : state) {
        mesh->GetFace(0)->SetColorRGB(1, 1, 1);
        gCanvas->GrabFramebuffer(); // draws, and waits for the drawing to finish
        bytes = gCanvas->LastFrameStats().bytesUploaded;
    }
    state.counters["triangles"] = double(mesh->GetGeometry().triangles.size());
    state.counters["uploadMB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_BufferBuild)->Arg(65534)->Arg(32767)->Unit(benchmark::kMillisecond);

// The same frame with nothing changed: nothing is uploaded.
void BM_FrameWithoutChange(benchmark::State &state)
{
    SceneReset scene;
    auto &rm = *gCanvas->GetD3DRM();
    auto mesh = Grid(rm, 65534 / 2 / 181, 181, -1, 1, -1, 1, Checker(rm));
    auto behind = rm.CreateFrame(scene.frame);
    behind->SetPosition(gCanvas->GetScene(), 0, 0, -10);
    behind->AddVisual(mesh);
    gCanvas->Render();
    for (auto _ : state)
        gCanvas->GrabFramebuffer();
    state.counters["uploadBytes"] = double(gCanvas->LastFrameStats().bytesUploaded);
}
BENCHMARK(BM_FrameWithoutChange)->Unit(benchmark::kMillisecond);

// 130,050 textured, lit triangles filling a 1024 x 768 view, in two meshes; no geometry
// change between frames. The read-back of the picture is part of each figure.
struct BigScene : SceneReset {
    BigScene()
    {
        auto &rm = *gCanvas->GetD3DRM();
        auto texture = Checker(rm);
        frame->AddVisual(Grid(rm, 255, 128, -1.4f, 1.4f, -1.05f, 0.0f, texture));
        frame->AddVisual(Grid(rm, 255, 127, -1.4f, 1.4f, 0.0f, 1.05f, texture));
        gCanvas->GrabFramebuffer();
    }
};

void BM_Draw130kTextured(benchmark::State &state)
{
    BigScene scene;
    int triangles = 0;
    qint64 uploaded = 0;
    for (auto _ : state) {
        gCanvas->GrabFramebuffer();
        triangles = gCanvas->LastFrameStats().trianglesDrawn;
        uploaded += gCanvas->LastFrameStats().bytesUploaded;
    }
    state.counters["triangles"] = triangles;
    state.counters["uploadBytes"] = double(uploaded);
}
BENCHMARK(BM_Draw130kTextured)->Unit(benchmark::kMillisecond);

// The read-back alone, to take out of the figures above.
void BM_EmptyFrameReadBack(benchmark::State &state)
{
    SceneReset scene;
    for (auto _ : state)
        gCanvas->GrabFramebuffer();
}
BENCHMARK(BM_EmptyFrameReadBack)->Unit(benchmark::kMillisecond);

void BM_Pick130k(benchmark::State &state)
{
    BigScene scene;
    std::size_t hits = 0;
    for (auto _ : state) {
        auto picks = gCanvas->GetViewport()->Pick(512, 384);
        hits = picks.size();
        benchmark::DoNotOptimize(picks);
    }
    state.counters["picks"] = double(hits);
}
BENCHMARK(BM_Pick130k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    StartAsTheEditorStarts();
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    RMCanvas canvas;
    canvas.resize(1024, 768);
    if (!canvas.Initialise()) {
        std::fprintf(stderr, "The canvas cannot draw here: %s\n",
                     canvas.ErrorText().toLocal8Bit().constData());
        return 1;
    }
    canvas.show();
    QElapsedTimer waited;
    waited.start();
    while (!(canvas.windowHandle() && canvas.windowHandle()->isExposed())) {
        if (waited.elapsed() > 5000)
            return 1;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    gCanvas = &canvas;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
