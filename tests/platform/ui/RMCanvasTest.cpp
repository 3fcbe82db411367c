#include "platform/ui/RMCanvas.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/ui/VertexBufferPool.h"
#include "preview/Math3D.h"
#include "support/AllocationCount.h"
#include "support/PeakMemory.h"
#include "ui/GlGuard.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace hf;
using namespace hf::rm;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A shown canvas whose camera stands at (0, 0, -5) looking along +Z.
struct GlCanvas : ::testing::Test {
    std::unique_ptr<RMCanvas> canvas;
    Direct3DRM *rm = nullptr;
    FramePtr scene, camera, world;

    void SetUp() override
    {
        canvas = std::make_unique<RMCanvas>();
        canvas->resize(kWidth, kHeight);
        if (!canvas->Initialise())
            HF_GL_UNAVAILABLE(canvas->ErrorText());
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        rm = canvas->GetD3DRM().get();
        scene = canvas->GetScene();
        camera = canvas->GetViewport()->GetCamera();
        camera->SetPosition(scene, 0, 0, -5);
        world = rm->CreateFrame(scene);
    }

    // n meshes of one solid triangle each, of the same size and place.
    std::vector<std::shared_ptr<MeshBuilder>> SmallTriangles(int n)
    {
        std::vector<std::shared_ptr<MeshBuilder>> meshes;
        for (int i = 0; i < n; ++i) {
            auto mesh = rm->CreateMeshBuilder();
            mesh->AddFaces({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}}, {}, {3, 0, 1, 2});
            mesh->SetQuality(kQualitySolid);
            meshes.push_back(mesh);
        }
        return meshes;
    }

    QImage Draw()
    {
        QImage img = canvas->GrabFramebuffer();
        EXPECT_FALSE(img.isNull());
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // The device pixel under a point given in device-independent pixels.
    static QRgb At(const QImage &img, double x, double y)
    {
        const double dpr = img.devicePixelRatio();
        return img.pixel(int(std::floor(x * dpr)), int(std::floor(y * dpr)));
    }

    // The brightest value of one channel over every device pixel of a rectangle given in
    // device-independent pixels (a line is one device pixel wide at any scale).
    static int Brightest(const QImage &img, double x0, double y0, double x1, double y1,
                         int (*channel)(QRgb))
    {
        const double dpr = img.devicePixelRatio();
        int best = 0;
        for (int y = int(y0 * dpr); y <= int(y1 * dpr); ++y)
            for (int x = int(x0 * dpr); x <= int(x1 * dpr); ++x)
                best = std::max(best, channel(img.pixel(x, y)));
        return best;
    }

    // A square of side 2 * half at depth z, facing the camera; reversed, facing away.
    std::shared_ptr<Face> Square(MeshBuilder &mesh, float cx, float cy, float half, float z,
                                 bool reversed = false)
    {
        auto face = rm->CreateFace();
        const float xs[4] = {cx - half, cx - half, cx + half, cx + half};
        const float ys[4] = {cy - half, cy + half, cy + half, cy - half};
        const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
        for (int k = 0; k < 4; ++k) {
            const int i = reversed ? 3 - k : k;
            face->AddVertex(xs[i], ys[i], z);
            face->SetTextureCoordinates(k, us[i], vs[i]);
        }
        mesh.AddFace(face);
        return face;
    }

    // The face's mirror, as the preview makes a two-sided face: its corners the other way
    // round from the first, with their texture coordinates, colour and texture.
    void Mirror(MeshBuilder &mesh, const Face &face)
    {
        auto mirror = rm->CreateFace();
        const int n = face.GetVertexCount();
        for (int k = 0; k < n; ++k) {
            const Vec3 &p = face.GetVertex((n - k) % n);
            mirror->AddVertex(p.x, p.y, p.z);
            float u, v;
            face.GetTextureCoordinates((n - k) % n, u, v);
            mirror->SetTextureCoordinates(k, u, v);
        }
        mirror->SetColor(face.GetColor());
        mirror->SetTexture(face.GetTexture());
        mesh.AddFace(mirror);
    }
};

void ExpectRgb(QRgb got, int r, int g, int b, int tol, const char *what)
{
    EXPECT_NEAR(qRed(got), r, tol) << what;
    EXPECT_NEAR(qGreen(got), g, tol) << what;
    EXPECT_NEAR(qBlue(got), b, tol) << what;
}

} // namespace

TEST_F(GlCanvas, LitTexturedCubeWithBackFacesCulled)
{
    // The cube: six outward faces, the one towards the camera textured red | green.
    auto image = std::make_shared<Image32>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->at(x, y) = x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
    auto texture = rm->CreateTexture(image);
    auto cube = rm->CreateMeshBuilder();
    const std::vector<Vec3> corners = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                       {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
    cube->AddFaces(corners, {}, {4, 0, 1, 2, 3, 4, 7, 6, 5, 4, 4, 4, 5, 1, 0, 4,
                                 3, 2, 6, 7, 4, 1, 5, 6, 2, 4, 4, 0, 3, 7, 0});
    cube->SetColorRGB(1, 0, 1); // magenta wherever a wrong face shows
    auto front = cube->GetFace(0);
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k)
        front->SetTextureCoordinates(k, uv[k][0], uv[k][1]);
    front->SetTexture(texture);
    world->AddVisual(cube);
    // A face turned away from the camera, to the right of the cube: culled.
    auto away = rm->CreateMeshBuilder();
    Square(*away, 2.5f, 0, 0.5f, -1, true);
    away->SetColorRGB(1, 1, 1);
    world->AddVisual(away);
    // Half-strength white light along the camera's view.
    auto light = rm->CreateLightRGB(LightType::Directional, 0.5f, 0.5f, 0.5f);
    camera->AddLight(light);

    QImage img = Draw();
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    ExpectRgb(At(img, cx - 30, cy), 128, 0, 0, 3, "left half of the texture, lit at 0.5");
    ExpectRgb(At(img, cx + 30, cy), 0, 128, 0, 3, "right half of the texture, lit at 0.5");
    // At depth 4 one unit is 1 / 4 / 0.5 * 120 = 60 px: the texture halves are centred 30 px
    // either side, the face turned away at x = 2.5 stands 150 px right.
    ExpectRgb(At(img, cx + 150, cy), 0, 0, 0, 0, "culled back face");

    cube->SetQuality(kQualitySolid); // unlit: the texture as it is
    img = Draw();
    ExpectRgb(At(img, cx - 30, cy), 255, 0, 0, 1, "unlit texture");
    // Unlit, the face colour tints the texture (how a selected textured object shows).
    cube->SetColorRGB(0.5f, 1, 1);
    img = Draw();
    ExpectRgb(At(img, cx - 30, cy), 128, 0, 0, 2, "texture tinted by the face colour");
    ExpectRgb(At(img, cx + 30, cy), 0, 255, 0, 1, "texture tinted by the face colour");
    // A turned cube shows lit side faces, never the magenta-free inside of a culled one.
    cube->SetQuality(kQualityLitSolid);
    world->AddRotation(Combine::Before, 0, 1, 0, 0.5f);
    world->AddRotation(Combine::Before, 1, 0, 0, 0.4f);
    img = Draw();
    const QRgb side = At(img, cx + 40, cy - 25);
    EXPECT_GT(qRed(side) + qGreen(side) + qBlue(side), 0) << "a lit face shows";
}

// A point light lights a face by its own colour and by the angle under which the face sees it;
// it does not fade with distance. The load's light is of this kind, RGB(200, 200, 200) packed.
TEST_F(GlCanvas, PointLightWithAColour)
{
    auto mesh = rm->CreateMeshBuilder();
    Square(*mesh, 0, 0, 1, 0);
    mesh->SetColorRGB(1, 1, 0.5f);
    world->AddVisual(mesh);
    auto lightFrame = rm->CreateFrame(scene);
    auto light = rm->CreateLightRGB(LightType::Point, 1, 0.5f, 0.5f);
    lightFrame->AddLight(light);
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;

    lightFrame->SetPosition(scene, 0, 0, -3); // straight in front of the face
    ExpectRgb(At(Draw(), cx, cy), 255, 128, 64, 2, "full light, in its colour");
    // 60 degrees off the face's normal, ten times as far: half the light.
    lightFrame->SetPosition(scene, float(30 * std::sin(kPi / 3)), 0,
                            float(-30 * std::cos(kPi / 3)));
    ExpectRgb(At(Draw(), cx, cy), 128, 64, 32, 2, "light at 60 degrees");
    // Close by and to one side, the face still shows one shade: flat per face, not per
    // triangle of it.
    lightFrame->SetPosition(scene, 2.6f, 0, -1.5f);
    const QImage near = Draw();
    EXPECT_EQ(At(near, cx - 20, cy - 20), At(near, cx + 20, cy + 20)) << "both halves of the face";
    EXPECT_GT(qRed(At(near, cx - 20, cy - 20)), 64);
    // Behind the face: no light reaches its front.
    lightFrame->SetPosition(scene, 0, 0, 3);
    ExpectRgb(At(Draw(), cx, cy), 0, 0, 0, 0, "light behind the face");

    auto packed = rm->CreateLight(LightType::Point, 200 + 256 * 200 + 65536 * 200);
    EXPECT_NEAR(packed->GetColor().r, 200 / 255.0f, 1e-6f);
    EXPECT_NEAR(packed->GetColor().b, 200 / 255.0f, 1e-6f);
    lightFrame->DeleteLight(light);
    lightFrame->AddLight(packed);
    lightFrame->SetPosition(scene, 0, 0, -3);
    ExpectRgb(At(Draw(), cx, cy), 200, 200, 100, 2, "the load's light");
}

// A two-sided face as the preview makes it, the face and then its mirror (its corners the
// other way round from the first, with their texture coordinates), is drawn once, without
// culling: from behind it shows what the mirror showed, lit by the reverse normal. A face
// whose mirror differs in anything, or that is not followed by it, is drawn as before.
TEST_F(GlCanvas, AFaceFollowedByItsMirrorIsDrawnOnceFromBothSides)
{
    const std::array<Vec3, 4> corners = {Vec3{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    const std::array<std::array<float, 2>, 4> uv = {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}};
    const auto mirrorOf = [](const auto &a) {
        auto b = a;
        for (std::size_t k = 1; k < a.size(); ++k)
            b[k] = a[a.size() - k];
        return b;
    };
    auto image = std::make_shared<Image32>(2, 2, 0xFFFFFFFFu);
    auto texture = rm->CreateTexture(image);
    const struct {
        const char *what;
        bool textured;
        bool twisted; // the mirror's coordinates differ: two faces of their own
        int trianglesDrawn;
    } cases[] = {
        {"untextured", false, false, 2},
        {"textured", true, false, 2},
        {"a mirror with other texture coordinates", true, true, 4},
    };
    auto lightFrame = rm->CreateFrame(scene);
    lightFrame->AddLight(rm->CreateLightRGB(LightType::Point, 1, 0.5f, 0.5f));
    lightFrame->SetPosition(scene, 0, 0, -3); // on the camera's side
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (const auto &c : cases) {
        FramePtr frame = rm->CreateFrame(world);
        auto mesh = rm->CreateMeshBuilder();
        const std::shared_ptr<Texture> none;
        const auto &look = c.textured ? texture : none;
        auto backUv = mirrorOf(uv);
        if (c.twisted)
            backUv[1][0] = 0.5f;
        mesh->AddFace(corners, uv, look, nullptr, PackColor(1, 1, 0.5f));
        mesh->AddFace(mirrorOf(corners), backUv, look, nullptr, PackColor(1, 1, 0.5f));
        frame->AddVisual(mesh);
        // Lit, a white texture shows the light's colour, a face's own colour its share of it.
        const int blue = c.textured ? 128 : 64;
        ExpectRgb(At(Draw(), cx, cy), 255, 128, blue, 2, c.what);
        EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, c.trianglesDrawn) << c.what;
        // Turned about, the face's back looks at the camera and the light.
        frame->AddRotation(Combine::Before, 0, 1, 0, float(kPi));
        ExpectRgb(At(Draw(), cx, cy), 255, 128, blue, 2, c.what);
        // So do its edges and its corners.
        for (const int quality : {kQualityLitWireframe, 8}) {
            mesh->SetQuality(quality);
            const QImage edges = Draw();
            EXPECT_GE(Brightest(edges, cx - 75, cy - 75, cx + 75, cy + 75, qRed), 250)
                << c.what << ", quality " << quality;
        }
        mesh->SetQuality(kQualityLitSolid);
        // With the light behind the turned face, neither side lit shows light.
        lightFrame->SetPosition(scene, 0, 0, 3);
        ExpectRgb(At(Draw(), cx, cy), 0, 0, 0, 0, c.what);
        lightFrame->SetPosition(scene, 0, 0, -3);
        world->DeleteChild(frame);
    }
}

TEST_F(GlCanvas, WireframeAndDegenerateFaceAsLine)
{
    auto quad = rm->CreateMeshBuilder();
    Square(*quad, 0, 0, 0.5f, 0); // at depth 5 one unit is 48 px
    quad->SetColorRGB(1, 1, 1);
    quad->SetQuality(kQualityWireframe);
    world->AddVisual(quad);
    auto axis = rm->CreateMeshBuilder();
    auto face = rm->CreateFace();
    face->AddVertex(0, -1, 0);
    face->AddVertex(1, -1, 0);
    face->AddVertex(0, -1, 0);
    face->SetColorRGB(0, 255, 0); // as markers hold it: saturates to full green
    axis->AddFace(face);
    axis->SetQuality(kQualityLitSolid); // lines show in every quality
    world->AddVisual(axis);

    const QImage img = Draw();
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    ExpectRgb(At(img, cx, cy), 0, 0, 0, 0, "inside the wireframe, diagonal included");
    ExpectRgb(At(img, cx + 12, cy + 12), 0, 0, 0, 0, "on the diagonal's other half");
    EXPECT_EQ(Brightest(img, cx + 20, cy, cx + 28, cy, qRed), 255) << "the square's right edge";
    // The line from (0, -1) to (1, -1): 48 px below the centre, from the centre 48 px right.
    int lit = 0;
    for (int dx = 5; dx < 44; dx += 6) {
        lit += Brightest(img, cx + dx, cy + 46, cx + dx, cy + 50, qGreen) == 255;
    }
    EXPECT_EQ(lit, 7) << "degenerate face drawn as a line";
    ExpectRgb(At(img, cx - 20, cy + 48), 0, 0, 0, 0, "the line stops at its ends");
}

// A ready canvas has every program of the usual lightings built: a scene's first picture,
// in any look under no light, one directional or one point light, compiles none, nor does
// one of two-sided faces under one point light (the preview's).
TEST_F(GlCanvas, FirstPicturesCompileNoProgram)
{
    auto image = std::make_shared<Image32>(4, 4, 0xFF808080u);
    auto texture = rm->CreateTexture(image);
    const struct {
        const char *look;
        int quality;
        bool textured;
        std::optional<LightType> light;
        bool twoSided = false;
    } looks[] = {
        {"lit solid in the dark", kQualityLitSolid, false, {}},
        {"lit textured under a point light", kQualityLitSolid, true, LightType::Point},
        {"lit wireframe under a directional light", kQualityLitWireframe, false,
         LightType::Directional},
        {"unlit wireframe", kQualityWireframe, false, {}},
        {"unlit textured (the selection)", kQualitySolid, true, LightType::Point},
        {"lit points", 8, false, LightType::Point},
        // The preview's own light, on a ship's two-sided faces.
        {"lit two-sided under a point light", kQualityLitSolid, false, LightType::Point, true},
        {"lit textured two-sided wireframe under a point light", kQualityLitWireframe, true,
         LightType::Point, true},
    };
    for (const auto &look : looks) {
        FramePtr frame = rm->CreateFrame(world);
        auto mesh = rm->CreateMeshBuilder();
        auto face = Square(*mesh, 0, 0, 1, 0);
        if (look.textured)
            face->SetTexture(texture);
        if (look.twoSided)
            Mirror(*mesh, *face);
        // A face without area, drawn as a line.
        auto line = rm->CreateFace();
        line->AddVertex(0, -1.5f, 0);
        line->AddVertex(1, -1.5f, 0);
        line->AddVertex(0, -1.5f, 0);
        mesh->AddFace(line);
        mesh->SetQuality(look.quality);
        frame->AddVisual(mesh);
        std::shared_ptr<Light> light;
        if (look.light) {
            light = rm->CreateLightRGB(*look.light, 0.5f, 0.5f, 0.5f);
            camera->AddLight(light);
        }
        Draw();
        EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, 2) << look.look;
        EXPECT_EQ(canvas->LastFrameStats().programsBuilt, 0) << look.look;
        if (light)
            camera->DeleteLight(light);
        world->DeleteChild(frame);
    }
}

TEST_F(GlCanvas, BuffersBuiltOncePerMeshChange)
{
    auto a = rm->CreateMeshBuilder();
    auto b = rm->CreateMeshBuilder();
    Square(*a, -1, 0, 0.5f, 0);
    auto fb = Square(*b, 1, 0, 0.5f, 0);
    world->AddVisual(a);
    world->AddVisual(b);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().meshesUploaded, 2);
    camera->SetPosition(scene, 0.5f, 0, -6); // moving the camera changes no geometry
    a->SetQuality(kQualityWireframe);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().meshesUploaded, 0);
    EXPECT_EQ(canvas->LastFrameStats().bytesUploaded, 0);
    fb->SetColorRGB(1, 0, 0);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().meshesUploaded, 1);
}

// The first picture of a newly opened ship builds a buffer for each of its meshes: each takes
// a block or two of its own (its entry, its batches) whatever its size, its vertices being
// written once into memory the canvas keeps from mesh to mesh, and each vertex costs no more
// than what the shaders read from it.
TEST_F(GlCanvas, NewMeshesAreBuiltWithoutTemporariesOfTheirOwn)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts the blocks";
    auto texture = rm->CreateTexture(std::make_shared<Image32>(4, 4, 0xFF808080u));
    auto material = rm->CreateMaterial(0);
    // A strip of triangles and four-cornered faces, textured and not, with and without a
    // material, and a face without area.
    const auto strip = [&] {
        auto mesh = rm->CreateMeshBuilder();
        for (int i = 0; i < 40; ++i) {
            auto face = Square(*mesh, -2 + 0.1f * float(i), 0, 0.05f, 0);
            if (i % 3 == 0)
                face->SetTexture(texture);
            if (i % 4 == 0)
                face->SetMaterial(material);
        }
        mesh->AddFaces({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {0, -1.5f, 0}, {1, -1.5f, 0}}, {},
                       {3, 0, 1, 2, 3, 3, 4, 3});
        mesh->GetGeometry(); // the split into triangles is the mesh's own, made on first use
        return mesh;
    };
    world->AddVisual(strip());
    camera->AddLight(rm->CreateLightRGB(LightType::Point, 0.5f, 0.5f, 0.5f));
    Draw(); // the canvas's own lists take their room

    constexpr int kMeshes = 200;
    std::vector<std::shared_ptr<MeshBuilder>> meshes;
    for (int i = 0; i < kMeshes; ++i) {
        meshes.push_back(strip());
        world->AddVisual(meshes.back());
    }
    test::AllocationCount count;
    Draw();
    const std::int64_t blocks = count.blocks();
    const RMFrameStats stats = canvas->LastFrameStats();
    ASSERT_EQ(stats.meshesUploaded, kMeshes);
    EXPECT_LE(blocks, 3 * kMeshes) << blocks;
    // Each mesh: 81 triangles and the two edges of the face without area.
    const qint64 vertices = qint64(kMeshes) * (81 * 3 + 2 * 2);
    EXPECT_LE(stats.bytesUploaded, vertices * 48) << stats.bytesUploaded / vertices;
}

// The large meshes of a ship's first picture are laid out on several threads at once: the
// picture is the one the same meshes make built one at a time, and a mesh shown in two frames
// is built once.
TEST_F(GlCanvas, LargeMeshesLaidOutTogetherDrawAsEachBuiltAlone)
{
    auto texture = rm->CreateTexture(std::make_shared<Image32>(4, 4, 0xFF40C080u));
    // A mesh of 1,600 small faces, some textured, most followed by their mirrors.
    const auto large = [&](int seed) {
        auto mesh = rm->CreateMeshBuilder();
        for (int i = 0; i < 800; ++i) {
            const float x = -0.5f + 0.035f * float(i % 30), y = -0.5f + 0.035f * float(i / 30);
            auto face = Square(*mesh, x, y, 0.012f, 0.01f * float((i + seed) % 5));
            face->SetColorRGB(float((i + seed) % 7) / 6, float(seed % 3) / 2, 0.5f);
            if ((i + seed) % 4 == 0)
                face->SetTexture(texture);
            if (i % 5 != 0)
                Mirror(*mesh, *face);
            else
                Square(*mesh, x, y, 0.006f, -0.02f);
        }
        return mesh;
    };
    auto light = rm->CreateLightRGB(LightType::Point, 0.7f, 0.6f, 0.5f);
    auto lightFrame = rm->CreateFrame(scene);
    lightFrame->SetPosition(scene, 1, 2, -4);
    lightFrame->AddLight(light);
    constexpr int kMeshes = 12;
    // Each mesh in a frame of its own, turned so that fronts and backs show; the first mesh is
    // shown again in a last frame.
    const auto show = [&](FramePtr &root, bool oneAtATime) {
        root = rm->CreateFrame(world);
        std::shared_ptr<MeshBuilder> first;
        for (int m = 0; m <= kMeshes; ++m) {
            auto frame = rm->CreateFrame(root);
            frame->SetPosition(root, -1.5f + 0.9f * float(m % 4), -1 + 0.9f * float(m / 4), 0);
            frame->AddRotation(Combine::Before, 0, 1, 0, 0.6f * float(m));
            auto mesh = m < kMeshes ? large(m) : first;
            if (m == 0)
                first = mesh;
            frame->AddVisual(mesh);
            if (oneAtATime)
                Draw();
        }
        return Draw();
    };
    FramePtr together;
    const QImage allAtOnce = show(together, false);
    const RMFrameStats stats = canvas->LastFrameStats();
    EXPECT_EQ(stats.meshesUploaded, kMeshes);
    EXPECT_GT(Brightest(allAtOnce, 0, 0, kWidth - 1, kHeight - 1, qGreen), 100) << "lit faces show";
    world->DeleteChild(together);
    FramePtr alone;
    const QImage oneByOne = show(alone, true);
    EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, stats.trianglesDrawn);
    EXPECT_TRUE(allAtOnce == oneByOne) << "the pictures differ";
}

// A scene replaced by another (a ship opened after one) has its meshes' vertices written into
// the buffers the one before left, whose memory the renderer holds already, not into new ones;
// what the new scene does not need goes after its first picture.
TEST_F(GlCanvas, ASceneReplacedByAnotherFillsTheBuffersItLeft)
{
    const auto squares = [&](FramePtr &frame, float r, float g, float b, int count) {
        frame = rm->CreateFrame(world);
        std::vector<std::shared_ptr<MeshBuilder>> meshes;
        for (int i = 0; i < count; ++i) {
            auto mesh = rm->CreateMeshBuilder();
            Square(*mesh, -2 + 4.0f * float(i) / float(count), 0, 0.05f, 0);
            mesh->SetColorRGB(r, g, b);
            mesh->SetQuality(kQualitySolid);
            frame->AddVisual(mesh);
        }
    };
    FramePtr first;
    squares(first, 1, 0, 0, 3000); // 18,000 vertices: most of a shared buffer
    Draw();
    EXPECT_GT(canvas->LastFrameStats().buffersMade, 0);
    const int held = canvas->LastFrameStats().buffersHeld;

    world->DeleteChild(first);
    first.reset();
    FramePtr second;
    squares(second, 0, 1, 0, 2000);
    const QImage image = Draw();
    const RMFrameStats stats = canvas->LastFrameStats();
    EXPECT_EQ(stats.meshesUploaded, 2000);
    EXPECT_EQ(stats.buffersMade, 0);
    EXPECT_EQ(stats.buffersHeld, held);
    ExpectRgb(At(image, kWidth / 2.0, kHeight / 2.0), 0, 255, 0, 1, "the new scene");

    world->DeleteChild(second);
    second.reset();
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().buffersHeld, 0);
}

// The renderer fills the pixels of a picture of many triangles part by part while the rest is
// still being drawn, each part some 32,768 triangles; a picture of few goes over whole at the
// swap.
TEST_F(GlCanvas, APictureOfManyTrianglesIsFilledInPartsAsItIsDrawn)
{
    constexpr int kTriangles = 3 * 32768 + 100;
    std::vector<Vec3> corners;
    std::vector<std::int32_t> faceData;
    for (int i = 0; i < kTriangles; ++i) {
        const float x = -1.5f + 3.0f * float(i % 300) / 300, y = -1 + 2.0f * float(i / 300) / 330;
        const auto at = std::int32_t(corners.size());
        corners.insert(corners.end(), {{x, y, 0}, {x, y + 0.01f, 0}, {x + 0.01f, y, 0}});
        faceData.insert(faceData.end(), {3, at, at + 1, at + 2});
    }
    auto many = rm->CreateMeshBuilder();
    many->AddFaces(corners, {}, faceData);
    many->SetQuality(kQualitySolid);
    FramePtr frame = rm->CreateFrame(world);
    frame->AddVisual(many);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, kTriangles);
    EXPECT_EQ(canvas->LastFrameStats().handOvers, 3);

    world->DeleteChild(frame);
    auto few = rm->CreateMeshBuilder();
    Square(*few, 0, 0, 1, 0);
    world->AddVisual(few);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().handOvers, 0);
}

// A drawing asked for while drawing was suspended (a ship loading) is made at the event
// loop's next pass once the suspension ends, once.
TEST_F(GlCanvas, TheDrawingOwedWhileSuspendedFollowsAtTheNextPass)
{
    Draw();
    QCoreApplication::processEvents();
    const std::uint64_t swaps = canvas->SwapCount();
    canvas->SetDrawingSuspended(true);
    auto mesh = rm->CreateMeshBuilder();
    Square(*mesh, 0, 0, 1, 0);
    world->AddVisual(mesh);
    canvas->Refresh();
    canvas->Render();
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->SwapCount(), swaps);
    canvas->SetDrawingSuspended(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->SwapCount(), swaps + 1);
    EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, 2);
    QTest::qWait(50);
    EXPECT_EQ(canvas->SwapCount(), swaps + 1);
}

// Small meshes share buffer objects (the renderer keeps memory of its own for each one) and a
// large mesh has its own; a mesh that grows moves out of its range without disturbing the
// others, and the buffers go with the meshes.
TEST_F(GlCanvas, SmallMeshesShareBufferObjects)
{
    const float xs[3] = {-1.5f, 0, 1.5f};
    const int colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<std::shared_ptr<MeshBuilder>> meshes;
    for (int i = 0; i < 3; ++i) {
        auto mesh = rm->CreateMeshBuilder();
        Square(*mesh, xs[i], 0, 0.5f, 0);
        mesh->SetColorRGB(colours[i][0] / 255.f, colours[i][1] / 255.f, colours[i][2] / 255.f);
        mesh->SetQuality(kQualitySolid);
        world->AddVisual(mesh);
        meshes.push_back(mesh);
    }
    // Many more small meshes, out of sight behind the camera.
    for (int i = 0; i < 1000; ++i) {
        auto mesh = rm->CreateMeshBuilder();
        Square(*mesh, float(i % 40), float(i / 40), 0.2f, -20);
        world->AddVisual(mesh);
        meshes.push_back(mesh);
    }
    const double cx = kWidth / 2.0, cy = kHeight / 2.0; // one unit is 48 px
    auto expectSquares = [&](const QImage &img, const char *when) {
        for (int i = 0; i < 3; ++i)
            if (meshes[std::size_t(i)])
                ExpectRgb(At(img, cx + xs[i] * 48, cy), colours[i][0], colours[i][1], colours[i][2],
                          0, when);
    };
    expectSquares(Draw(), "first drawn");
    EXPECT_EQ(canvas->LastFrameStats().buffersHeld, 1);

    // The red mesh grows beyond its range; its new square shows above it.
    Square(*meshes[0], -1.5f, 1.25f, 0.5f, 0);
    meshes[0]->SetColorRGB(1, 0, 0);
    QImage img = Draw();
    expectSquares(img, "after the red mesh grew");
    ExpectRgb(At(img, cx - 72, cy - 60), 255, 0, 0, 0, "the red mesh's new square");
    EXPECT_EQ(canvas->LastFrameStats().buffersHeld, 1);

    // A large mesh, its own buffer.
    auto large = rm->CreateMeshBuilder();
    for (int i = 0; i < 1000; ++i)
        Square(*large, float(i % 40), float(i / 40), 0.2f, -20);
    world->AddVisual(large);
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().buffersHeld, 2);

    // The green mesh goes, then all of them.
    world->DeleteVisual(meshes[1]);
    meshes[1].reset();
    expectSquares(Draw(), "after the green mesh went");
    ExpectRgb(At(Draw(), cx, cy), 0, 0, 0, 0, "where the green mesh was");
    for (auto &mesh : meshes)
        if (mesh) {
            world->DeleteVisual(mesh);
            mesh.reset();
        }
    world->DeleteVisual(large);
    large.reset();
    Draw();
    EXPECT_EQ(canvas->LastFrameStats().buffersHeld, 0);
}

// Meshes of one triangle or one square, the many small meshes of a model of many groups, fill
// the shared buffers to their ends: as many as two buffers hold take two buffers, not a third
// for the last few.
TEST_F(GlCanvas, SmallMeshesFillTheSharedBuffersToTheirEnds)
{
    constexpr int kBuffers = 2;
    for (const int corners : {3, 4}) {
        SCOPED_TRACE(corners);
        const int perMesh = corners == 3 ? 3 : 6; // vertices drawn
        const int count = kBuffers * VertexBufferPool::kSharedBufferVertices / perMesh;
        FramePtr frame = rm->CreateFrame(world);
        for (int i = 0; i < count; ++i) {
            auto mesh = rm->CreateMeshBuilder();
            if (corners == 3)
                mesh->AddFaces({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}}, {}, {3, 0, 1, 2});
            else
                Square(*mesh, 0, 0, 0.5f, 0);
            mesh->SetQuality(kQualitySolid);
            frame->AddVisual(mesh);
        }
        Draw();
        EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, count * perMesh / 3);
        EXPECT_EQ(canvas->LastFrameStats().buffersHeld, kBuffers);
        world->DeleteChild(frame);
        frame.reset();
        Draw();
        ASSERT_EQ(canvas->LastFrameStats().buffersHeld, 0);
    }
}

// A frame of many small meshes takes little memory beyond theirs: the renderer keeps memory
// for every draw that changes its state until the frame is drawn, so a draw changes only what
// the mesh needs.
TEST_F(GlCanvas, AFrameOfManySmallMeshesTakesLittleMemory)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator keeps the blocks a frame frees resident";
    constexpr int kMeshes = 20000;
    const auto meshes = SmallTriangles(kMeshes);
    // The first drawing of its kind builds the renderer's programs.
    world->AddVisual(meshes[0]);
    Draw();
    for (int i = 1; i < kMeshes; ++i)
        world->AddVisual(meshes[std::size_t(i)]);
    const std::int64_t grown = test::PeakMemoryGrowth([&] { Draw(); });
    EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, kMeshes);
    EXPECT_LT(grown, std::int64_t{24} << 20) << grown;
}

// What the canvas keeps for a scene of many small meshes, each in a frame of its own (a model
// of many groups), is a few hundred bytes per mesh: its lists hold room for the meshes drawn
// and no more, and walking the scene takes no list of every frame waiting.
TEST_F(GlCanvas, ASceneOfManySmallMeshesKeepsLittlePerMesh)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer counts the blocks itself";
    constexpr int kMeshes = 20000;
    const auto meshes = SmallTriangles(kMeshes);
    for (int i = 0; i < kMeshes; ++i) {
        FramePtr frame = rm->CreateFrame(world);
        frame->SetPosition(world, float(i % 200) * 0.01f, float(i / 200) * 0.01f, 0);
        frame->AddVisual(meshes[std::size_t(i)]);
    }
    const test::AllocationCount count;
    Draw();
    const std::int64_t perMesh = count.held() / kMeshes;
    EXPECT_EQ(canvas->LastFrameStats().trianglesDrawn, kMeshes);
    EXPECT_LT(perMesh, 600) << perMesh;
}

// What the canvas keeps for each of the many one-triangle meshes of a model of many groups,
// each in a frame of its own and drawn with a material the model's meshes share: where its
// vertices lie, how it was last drawn and where it stood (held once, not also as the frame's
// transform), in lists of the canvas's own and no heap block for each. What its look depends on is
// kept once per material, not per mesh. The lists grow to the scene's size without copying what
// they hold (a copy is a moment when the list is held twice).
TEST_F(GlCanvas, ASmallMeshOfManyCostsTheCanvasFewBytes)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer counts the blocks itself";
    constexpr int kMeshes = 20000;
    const auto meshes = SmallTriangles(kMeshes);
    auto material = rm->CreateMaterial(0);
    for (int i = 0; i < kMeshes; ++i) {
        meshes[std::size_t(i)]->GetFace(0)->SetMaterial(material);
        meshes[std::size_t(i)]->SetQuality(kQualityLitSolid);
        meshes[std::size_t(i)]->GetGeometry(); // the mesh's own, made on first use
        FramePtr frame = rm->CreateFrame(world);
        frame->SetPosition(world, float(i % 200) * 0.01f, float(i / 200) * 0.01f, 0);
        frame->AddVisual(meshes[std::size_t(i)]);
    }
    camera->AddLight(rm->CreateLightRGB(LightType::Directional, 0.8f, 0.8f, 0.8f));
    const test::AllocationCount count;
    Draw();
    ASSERT_EQ(canvas->LastFrameStats().trianglesDrawn, kMeshes);
    const std::int64_t perMesh = count.held() / kMeshes;
    EXPECT_LT(perMesh, 250) << perMesh;
    EXPECT_LT(count.blocks(), kMeshes / 20) << "no block of its own for each mesh";
    const std::int64_t givenBack = (count.bytes() - count.held()) / kMeshes;
    EXPECT_LT(givenBack, 32) << "lists copied as they grew";
}

// A frame draws each batch with what it needs and nothing more: the program switches only
// when the look does, a buffer is set up once for all the batches drawn from it (small meshes
// share one), and no uniform is looked up by name once a program has been used. The picture
// is the same for it, and a material changed between frames shows in the next.
TEST_F(GlCanvas, ARedrawLooksNothingUpAndSetsEachBufferUpOnce)
{
    auto glowing = [&](float r, float g, float b) {
        auto m = rm->CreateMaterial(0);
        m->SetEmissive(r, g, b);
        return m;
    };
    // Black faces: what shows is the material's own glow.
    auto pair = rm->CreateMeshBuilder();
    Square(*pair, -1.5f, 0, 0.4f, 0)->SetMaterial(glowing(1, 0, 0));
    Square(*pair, 0, 0, 0.4f, 0)->SetMaterial(glowing(0, 1, 0));
    pair->SetColorRGB(0, 0, 0);
    world->AddVisual(pair);
    auto single = rm->CreateMeshBuilder();
    auto blue = glowing(0, 0, 1);
    Square(*single, 1.5f, 0, 0.4f, 0)->SetMaterial(blue);
    single->SetColorRGB(0, 0, 0);
    world->AddVisual(single);
    camera->AddLight(rm->CreateLightRGB(LightType::Directional, 0.5f, 0.5f, 0.5f));
    auto lightFrame = rm->CreateFrame(scene);
    lightFrame->SetPosition(scene, 0, 0, -3);
    lightFrame->AddLight(rm->CreateLightRGB(LightType::Point, 0.5f, 0.5f, 0.5f));

    const QImage first = Draw();
    const QImage again = Draw();
    const RMFrameStats stats = canvas->LastFrameStats();
    EXPECT_EQ(stats.draws, 3);
    EXPECT_EQ(stats.programBinds, 1);
    EXPECT_EQ(stats.attributeSetups, 1); // both meshes lie in one shared buffer
    EXPECT_EQ(stats.namedLookups, 0);
    EXPECT_EQ(again, first);
    // At depth 5 one unit is 48 px.
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    ExpectRgb(At(again, cx - 72, cy), 255, 0, 0, 1, "the pair's first material");
    ExpectRgb(At(again, cx, cy), 0, 255, 0, 1, "the pair's second material");
    ExpectRgb(At(again, cx + 72, cy), 0, 0, 255, 1, "the single mesh's material");

    blue->SetEmissive(1, 1, 0);
    const QImage changed = Draw();
    ExpectRgb(At(changed, cx + 72, cy), 255, 255, 0, 1, "the material as changed");
    ExpectRgb(At(changed, cx - 72, cy), 255, 0, 0, 1, "the other meshes as they were");
    EXPECT_EQ(canvas->LastFrameStats().namedLookups, 0);
}

// A frame where only a small mesh moved clears and draws just the part of the picture where it
// stood and stands, and shows just that part; what the window then shows is the picture a
// whole drawing makes, also where the mesh uncovered what lies behind it. A frame where
// nothing drawn changed draws nothing. (It reads the picture back from the display, so it runs
// while no other test's window can lie over the canvas.)
TEST_F(GlCanvas, AMovingMeshRedrawsOnlyThePartItCovers)
{
    QWindow *surface = nullptr;
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->objectName() == "RMCanvasSurface")
            surface = w;
    ASSERT_NE(surface, nullptr);
    // A wall behind, lit, and a wireframe square beside it; a small square moves in front of
    // the wall.
    auto wall = rm->CreateMeshBuilder();
    Square(*wall, 0, 0, 1.5f, 1);
    wall->SetColorRGB(0.2f, 0.6f, 1);
    world->AddVisual(wall);
    auto frameMesh = rm->CreateMeshBuilder();
    Square(*frameMesh, -2.5f, 1, 0.5f, 0);
    frameMesh->SetColorRGB(1, 1, 1);
    frameMesh->SetQuality(kQualityWireframe);
    world->AddVisual(frameMesh);
    camera->AddLight(rm->CreateLightRGB(LightType::Directional, 0.8f, 0.8f, 0.8f));
    const QImage first = Draw();
    const qint64 whole = qint64(first.width()) * first.height();
    const int drawsOfAll = canvas->LastFrameStats().draws + 1; // and the moving mesh's

    // The moving square is one face, or many small ones (a mesh bounded by its box).
    FramePtr moving;
    for (const int side : {1, 70}) {
        SCOPED_TRACE(side);
        if (moving)
            world->DeleteChild(moving);
        moving = rm->CreateFrame(world);
        auto small = rm->CreateMeshBuilder();
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                Square(*small, -0.2f + (0.4f * float(i) + 0.2f) / float(side),
                       -0.2f + (0.4f * float(j) + 0.2f) / float(side), 0.2f / float(side), 0);
        small->SetColorRGB(1, 0.5f, 0);
        moving->AddVisual(small);
        moving->SetPosition(world, -0.5f, 0, 0);
        Draw();
        for (int step = 1; step <= 5; ++step) {
            moving->SetPosition(world, -0.5f + 0.15f * float(step), 0.05f * float(step), 0);
            canvas->Render();
            const RMFrameStats stats = canvas->LastFrameStats();
            EXPECT_GT(stats.pixelsDrawn, 0) << step;
            EXPECT_LT(stats.pixelsDrawn, whole / 8) << step;
            EXPECT_EQ(stats.partialFrames, 1) << step;
            EXPECT_LT(stats.draws, drawsOfAll) << "the wireframe square lies outside the part";
        }
        QCoreApplication::processEvents();
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(surface->winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = Draw();
        ASSERT_EQ(shown.size(), drawn.size());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += shown.pixel(x, y) != drawn.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels of the shown picture unlike a whole drawing";
    }

    // Moved to where it stands: nothing drawn changes, nothing is drawn.
    moving->SetPosition(world, -0.5f + 0.15f * 5, 0.05f * 5, 0);
    const std::uint64_t swaps = canvas->SwapCount();
    canvas->Render();
    EXPECT_EQ(canvas->SwapCount(), swaps + 1);
}

// A frame where a mesh moved and a look changed too (a material, a texture's image, the way a
// mesh is drawn) draws the whole picture: only moves are drawn in part.
TEST_F(GlCanvas, AMoveWithALookChangedDrawsThePictureWhole)
{
    auto material = rm->CreateMaterial(0);
    auto texture = rm->CreateTexture(std::make_shared<Image32>(4, 4, 0xFF808080u));
    auto wall = rm->CreateMeshBuilder();
    Square(*wall, 0, 0, 1.5f, 1)->SetMaterial(material);
    Square(*wall, 2, 0, 0.4f, 1)->SetTexture(texture);
    world->AddVisual(wall);
    camera->AddLight(rm->CreateLightRGB(LightType::Directional, 0.8f, 0.8f, 0.8f));
    FramePtr moving = rm->CreateFrame(world);
    auto small = rm->CreateMeshBuilder();
    Square(*small, 0, 0, 0.2f, 0);
    moving->AddVisual(small);
    const struct {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"the material's emission", [&] { material->SetEmissive(0.5f, 0, 0); }},
        {"the material's ambient reflection", [&] { material->SetAmbient(0.5f, 0.5f, 0); }},
        {"the texture's image",
         [&] { texture->SetImage(std::make_shared<Image32>(4, 4, 0xFF00FF00u)); }},
        {"the mesh's quality", [&] { wall->SetQuality(kQualityWireframe); }},
    };
    const qint64 whole = [&] {
        const QImage first = Draw();
        return qint64(first.width()) * first.height();
    }();
    float x = -0.5f;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        moving->SetPosition(world, x += 0.1f, 0, 0);
        canvas->Render(); // a move alone: drawn in part
        ASSERT_EQ(canvas->LastFrameStats().partialFrames, 1);
        moving->SetPosition(world, x += 0.1f, 0, 0);
        c.change();
        canvas->Render();
        const bool changed = std::string(c.what) != "nothing";
        EXPECT_EQ(canvas->LastFrameStats().partialFrames, changed ? 0 : 1);
        EXPECT_EQ(canvas->LastFrameStats().pixelsDrawn == whole, changed);
    }
}

// Picking hits what is drawn, whatever the device pixel ratio (run once more with
// QT_SCALE_FACTOR=1.5, where mouse and framebuffer pixels differ).
TEST_F(GlCanvas, PickingHitsWhatIsDrawn)
{
    if (const char *f = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(canvas->devicePixelRatioF(), std::atof(f));
    }
    auto mesh = rm->CreateMeshBuilder();
    Square(*mesh, 1.1f, 0.4f, 0.6f, 0);
    mesh->SetColorRGB(1, 1, 1);
    mesh->SetQuality(kQualitySolid);
    auto frame = rm->CreateFrame(world);
    frame->SetName("peo_target");
    frame->AddVisual(mesh);
    const QImage img = Draw();
    const double dpr = img.devicePixelRatio();
    int hits = 0, checked = 0;
    for (double y : {kHeight / 2.0 - 10, kHeight / 2.0 - 23.3}) {
        for (double x = 2; x < kWidth - 2; x += 0.5) {
            const bool drawn = qRed(At(img, x, y)) == 255;
            // Next to an edge a sample and a pixel may disagree by a pixel: leave those out.
            const bool nearEdge = drawn != (qRed(At(img, x - 1.5 / dpr, y)) == 255)
                                  || drawn != (qRed(At(img, x + 1.5 / dpr, y)) == 255);
            if (nearEdge)
                continue;
            const auto picks = canvas->GetViewport()->Pick(float(x), float(y));
            ASSERT_EQ(!picks.empty(), drawn) << "at " << x << ", " << y;
            if (drawn) {
                EXPECT_EQ(picks[0].GetPickFrame().back()->GetName(), "peo_target");
                ++hits;
            }
            ++checked;
        }
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(checked, 1000);
}

TEST_F(GlCanvas, ADeepChainOfFramesIsDrawnAndPicked)
{
    // As many frames as a ship holds objects at most, each the child of the one before; the
    // last one shows a square.
    FramePtr at = world;
    constexpr int kDepth = 32767;
    for (int i = 0; i < kDepth; ++i)
        at = rm->CreateFrame(at);
    auto mesh = rm->CreateMeshBuilder();
    Square(*mesh, 0, 0, 1, 0);
    mesh->SetColorRGB(1, 1, 1);
    mesh->SetQuality(kQualitySolid);
    at->AddVisual(mesh);
    at->SetName("tip");
    const QImage img = Draw();
    EXPECT_EQ(qRed(At(img, kWidth / 2.0, kHeight / 2.0)), 255);
    const auto picks = canvas->GetViewport()->Pick(kWidth / 2.0f, kHeight / 2.0f);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].GetPickFrame().size(), std::size_t{kDepth} + 2);
    EXPECT_EQ(picks[0].GetPickFrame().back()->GetName(), "tip");
    // The chain goes with its scene, one frame at a time.
    world->GetParent()->DeleteChild(world);
    world.reset();
    at.reset();
}

// A drawing is one buffer swap of the canvas's own surface. A resize, with the exposure and
// the redraw it brings, shows one new picture; a scene unchanged is not drawn again; a
// refresh asked for twice before the next paint draws once. (Another window passing over the
// canvas, where tests share a display, rightly adds a drawing per exposure.)
TEST_F(GlCanvas, EachShownPictureIsOneSwap)
{
    auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QTest::qWait(20);
    };
    settle();
    struct ExposeCounter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Expose;
            return false;
        }
    } exposed;
    QWindow *surface = nullptr;
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->objectName() == "RMCanvasSurface")
            surface = w;
    ASSERT_NE(surface, nullptr);
    surface->installEventFilter(&exposed);
    std::uint64_t before = canvas->SwapCount();
    canvas->Render();
    EXPECT_EQ(canvas->SwapCount(), before);
    world->SetPosition(scene, 1, 0, 0);
    canvas->Render();
    EXPECT_EQ(canvas->SwapCount(), before + 1);

    before = canvas->SwapCount();
    exposed.count = 0;
    canvas->Refresh();
    canvas->Refresh();
    settle();
    EXPECT_GE(canvas->SwapCount() - before, 1u);
    EXPECT_LE(canvas->SwapCount() - before, 1u + std::uint64_t(exposed.count));

    before = canvas->SwapCount();
    exposed.count = 0;
    canvas->resize(kWidth + 40, kHeight + 30);
    settle();
    EXPECT_GE(canvas->SwapCount() - before, 1u);
    EXPECT_LE(canvas->SwapCount() - before, std::uint64_t(std::max(exposed.count, 1)));
    surface->removeEventFilter(&exposed);
    EXPECT_EQ(Draw().size(), QSize(kWidth + 40, kHeight + 30) * canvas->devicePixelRatio());
}

TEST_F(GlCanvas, MouseEventsInDeviceIndependentPixels)
{
    QSignalSpy down(canvas.get(), &RMCanvas::MouseDown);
    QSignalSpy up(canvas.get(), &RMCanvas::MouseUp);
    QTest::mousePress(canvas.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 60));
    QTest::mouseRelease(canvas.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 60));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 2);
    EXPECT_EQ(down[0][1].toInt(), 1);
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 100);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 60);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up[0][0].toInt(), 2);
}

// Where the display platform has no OpenGL the canvas says so and shows a placeholder; its
// scene still takes frames and meshes.
TEST(RMCanvasPlaceholder, ShownWithoutOpenGL)
{
    EXPECT_FALSE(RMCanvas::PlatformHasOpenGL("offscreen"));
    EXPECT_FALSE(RMCanvas::PlatformHasOpenGL("minimal"));
    EXPECT_TRUE(RMCanvas::PlatformHasOpenGL("xcb"));
    if (RMCanvas::PlatformHasOpenGL(QGuiApplication::platformName()))
        GTEST_SKIP() << "this platform has OpenGL; run with QT_QPA_PLATFORM=offscreen";
    RMCanvas canvas;
    EXPECT_FALSE(canvas.Initialise());
    EXPECT_TRUE(canvas.ErrorText().contains("offscreen") || canvas.ErrorText().contains("minimal"));
    canvas.resize(200, 100);
    canvas.show();
    QTest::qWait(10);
    auto *placeholder = canvas.findChild<QLabel *>("RMCanvasPlaceholder");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    auto frame = canvas.GetD3DRM()->CreateFrame(canvas.GetScene());
    frame->AddVisual(canvas.GetD3DRM()->CreateMeshBuilder());
    canvas.Render();
    EXPECT_TRUE(canvas.GrabFramebuffer().isNull());
}
