#include "base/Error.h"
#include "platform/rm/Direct3DRM.h"
#include "preview/Math3D.h"
#include "support/AllocationCount.h"
#include "support/PeakMemory.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace hf;
using namespace hf::rm;

namespace {

void ExpectVec(const Vec3 &got, const Vec3 &want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void ExpectMatrix(const Matrix &got, const Matrix &want, float tol)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(got[k], want[k], tol) << "element " << k;
}

// A quad facing a camera that looks along +Z: corners in clockwise order seen from -Z.
std::shared_ptr<MeshBuilder> Square(Direct3DRM &rm, float half, float z)
{
    auto mesh = rm.CreateMeshBuilder();
    mesh->AddFaces({{-half, -half, z}, {-half, half, z}, {half, half, z}, {half, -half, z}}, {},
                   {4, 0, 1, 2, 3, 0});
    return mesh;
}

// The orientation formula the object frames use to show a stored matrix.
Quaternion EulersAlt(const Vec3 &e)
{
    const double sx = std::sin(e.x / 2.0), cx = std::cos(e.x / 2.0), sy = std::sin(e.y / 2.0),
                 cy = std::cos(e.y / 2.0), sz = std::sin(e.z / 2.0), cz = std::cos(e.z / 2.0);
    return {static_cast<float>(cx * cy * cz + sx * sy * sz),
            static_cast<float>(sy * cx * sz - cy * sx * cz),
            static_cast<float>(-cx * sy * cz - cy * sx * sz),
            static_cast<float>(-cx * cy * sz + sy * sx * cz)};
}

struct SceneFixture : ::testing::Test {
    CanvasScene c = CanvasScene::Create(200, 100);
    Direct3DRM &rm = *c.rm;
};

} // namespace

TEST_F(SceneFixture, PositionsRelativeToParentSceneAndAnotherFrame)
{
    auto a = rm.CreateFrame(c.scene);
    a->SetPosition(c.scene, 10, 0, 0);
    a->SetQuaternion(c.scene, {static_cast<float>(std::cos(0.25 * kPi)), 0, 0,
                               static_cast<float>(std::sin(0.25 * kPi))}); // 90 deg, Z
    auto b = rm.CreateFrame(a);
    b->SetPosition(a, 1, 2, 3);
    ExpectVec(b->GetPosition(a), {1, 2, 3});
    ExpectVec(b->GetPosition(b->GetParent()), {1, 2, 3});
    // The frame convention turns by R(q)^T: +X of a points along -Y of the scene.
    ExpectVec(b->GetPosition(c.scene), {12, -1, 3});
    ExpectVec(b->GetPosition(nullptr), {12, -1, 3});
    auto other = rm.CreateFrame(c.scene);
    other->SetPosition(c.scene, 0, 5, 0);
    ExpectVec(b->GetPosition(other), {12, -6, 3});
    b->SetPosition(other, 0, 0, 0);
    ExpectVec(b->GetPosition(c.scene), {0, 5, 0});
    // An orientation relative to another frame: b now lies parallel to other.
    b->SetQuaternion(other, {0, 0, 0, 0});
    ExpectMatrix(b->GetTransform(other), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-6f);
}

TEST_F(SceneFixture, AddChildKeepsTheLocalTransform)
{
    auto p1 = rm.CreateFrame(c.scene), p2 = rm.CreateFrame(c.scene);
    p1->SetPosition(c.scene, 1, 0, 0);
    p2->SetPosition(c.scene, 0, 0, 7);
    auto child = rm.CreateFrame(p1);
    child->SetPosition(p1, 0, 2, 0);
    p2->AddChild(child);
    EXPECT_EQ(child->GetParent(), p2);
    EXPECT_TRUE(p1->GetChildren().empty());
    ASSERT_EQ(p2->GetChildren().size(), 1u);
    ExpectVec(child->GetPosition(p2), {0, 2, 0});
    ExpectVec(child->GetPosition(c.scene), {0, 2, 7});
    EXPECT_THROW(child->AddChild(p2), Error);
    p2->DeleteChild(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(p2->GetChildren().empty());
}

TEST_F(SceneFixture, DeleteChildrenTakesOutOnlyItsOwnChildrenAndKeepsTheOthersInOrder)
{
    auto parent = rm.CreateFrame(c.scene), other = rm.CreateFrame(c.scene);
    std::vector<rm::FramePtr> kids;
    for (int i = 0; i < 5; ++i)
        kids.push_back(rm.CreateFrame(parent));
    auto stranger = rm.CreateFrame(other);
    kids[1]->SetPosition(parent, 0, 3, 0);
    parent->DeleteChildren({kids[3], stranger, kids[1], nullptr, kids[3]});
    EXPECT_EQ(parent->GetChildren(), (std::vector<rm::FramePtr>{kids[0], kids[2], kids[4]}));
    EXPECT_EQ(kids[1]->GetParent(), nullptr);
    EXPECT_EQ(kids[3]->GetParent(), nullptr);
    EXPECT_EQ(stranger->GetParent(), other);
    // A frame taken out keeps its local transform, as DeleteChild leaves it.
    other->AddChild(kids[1]);
    ExpectVec(kids[1]->GetPosition(other), {0, 3, 0});
}

// A frame held elsewhere outlives the frames above it: it is then the root of its own tree,
// placed by its own transform alone, also when it came down from a frame that went with them.
TEST_F(SceneFixture, AFrameOutlivingItsParentIsARootOfItsOwn)
{
    auto top = rm.CreateFrame(nullptr);
    top->SetPosition(nullptr, 100, 0, 0);
    auto middle = rm.CreateFrame(top);
    auto kept = rm.CreateFrame(top), below = rm.CreateFrame(middle);
    kept->SetPosition(top, 1, 0, 0);
    below->SetPosition(middle, 0, 2, 0);
    ExpectVec(below->GetPosition(nullptr), {100, 2, 0});
    middle.reset();
    top.reset();
    for (const FramePtr &f : {kept, below}) {
        EXPECT_EQ(f->GetParent(), nullptr);
        EXPECT_EQ(f->GetScene(), f);
    }
    ExpectVec(kept->GetPosition(nullptr), {1, 0, 0});
    ExpectVec(below->GetPosition(nullptr), {0, 2, 0});
    // Either can take the other on as before.
    kept->AddChild(below);
    EXPECT_EQ(below->GetParent(), kept);
    ExpectVec(below->GetPosition(nullptr), {1, 2, 0});
}

// A frame shows its meshes in the order they were added, once per AddVisual, and a deletion
// takes one showing out, from one mesh to several and back.
TEST_F(SceneFixture, AFrameShowsItsMeshesInOrderOncePerAdd)
{
    const auto a = rm.CreateMeshBuilder(), b = rm.CreateMeshBuilder(), c2 = rm.CreateMeshBuilder();
    auto frame = rm.CreateFrame(nullptr);
    const auto shown = [&] {
        const auto v = frame->GetVisuals();
        return std::vector<std::shared_ptr<MeshBuilder>>(v.begin(), v.end());
    };
    using List = std::vector<std::shared_ptr<MeshBuilder>>;
    frame->DeleteVisual(a);
    EXPECT_EQ(shown(), List{});
    frame->AddVisual(a);
    EXPECT_EQ(shown(), (List{a}));
    frame->DeleteVisual(b);
    EXPECT_EQ(shown(), (List{a}));
    frame->AddVisual(b);
    frame->AddVisual(a);
    frame->AddVisual(c2);
    EXPECT_EQ(shown(), (List{a, b, a, c2}));
    frame->DeleteVisual(a);
    EXPECT_EQ(shown(), (List{b, a, c2}));
    frame->DeleteVisual(b);
    frame->DeleteVisual(c2);
    EXPECT_EQ(shown(), (List{a}));
    frame->DeleteVisual(a);
    EXPECT_EQ(shown(), List{});
    frame->AddVisual(c2);
    frame->AddVisual(b);
    EXPECT_EQ(shown(), (List{c2, b}));
    // The lights kept beside the meshes stay apart from them.
    auto light = std::make_shared<Light>(LightType::Ambient, ColorF{1, 1, 1});
    frame->AddLight(light);
    frame->DeleteLight(light);
    EXPECT_EQ(shown(), (List{c2, b}));
    EXPECT_THROW(frame->AddVisual(nullptr), Error);
}

// A frame given the conjugate of the standard quaternion of a stored block (the object frames'
// own formula) shows that block and the stored translation exactly.
TEST_F(SceneFixture, StoredMatrixConvention)
{
    const Vec3 cases[] = {{0.3f, 0.5f, 2.0f}, {-1.1f, 0.2f, -0.4f}, {0, 0, 0}, {2.5f, -1.0f, 0.7f}};
    for (const Vec3 &e : cases) {
        Matrix stored = TransposeMatrix(EulerToMatrix(e));
        stored[3] = 4;
        stored[7] = -5;
        stored[11] = 6;
        stored[15] = 1;
        auto parent = rm.CreateFrame(c.scene);
        parent->SetPosition(c.scene, 100, 0, 0);
        auto f = rm.CreateFrame(parent);
        f->SetPosition(parent, stored[3], stored[7], stored[11]);
        f->SetQuaternion(parent, EulersAlt(GetEulersFromMatrix(stored)));
        ExpectMatrix(f->GetTransform(parent), stored, 2e-6f);
    }
}

TEST_F(SceneFixture, QuaternionsAndRotations)
{
    auto f = rm.CreateFrame(c.scene);
    f->SetPosition(c.scene, 1, 2, 3);
    f->SetQuaternion(c.scene, {0, 0, 0, 0});
    ExpectMatrix(f->GetTransform(c.scene), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, 0);
    // Not normalised on the way in: normalised by the frame.
    f->SetQuaternion(c.scene, {2, 0, 0, 2});
    const Quaternion q = f->GetQuaternion(c.scene);
    EXPECT_NEAR(q.s, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-6);
    ExpectVec(f->GetPosition(c.scene), {1, 2, 3});
    // Combined before: the turn happens in the frame's own coordinates, the position stays.
    f->SetQuaternion(c.scene, {0, 0, 0, 0});
    f->AddRotation(Combine::Before, 0, 0, 1, static_cast<float>(kPi / 2));
    auto probe = rm.CreateFrame(f);
    probe->SetPosition(f, 1, 0, 0);
    ExpectVec(probe->GetPosition(c.scene), {1, 1, 3});
    // Orientation from direction and up: +Z along direction, +Y along up.
    f->SetOrientation(c.scene, 0, 0, -1, 1, 0, 0);
    probe->SetPosition(f, 0, 0, 1);
    ExpectVec(probe->GetPosition(c.scene), {1, 2, 2});
    probe->SetPosition(f, 0, 1, 0);
    ExpectVec(probe->GetPosition(c.scene), {2, 2, 3});
    probe->SetPosition(f, 1, 0, 0); // left-handed: camera right is +Y here
    ExpectVec(probe->GetPosition(c.scene), {1, 3, 3});
    EXPECT_THROW(f->SetOrientation(c.scene, 0, 0, 1, 0, 0, 2), Error);
}

TEST_F(SceneFixture, AddFacesData)
{
    auto mesh = rm.CreateMeshBuilder();
    mesh->AddFaces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {},
                   {3, 0, 1, 2, 4, 0, 1, 2, 3, 0, 3, 4, 4, 4});
    ASSERT_EQ(mesh->GetFaceCount(), 2);
    EXPECT_EQ(mesh->GetFace(0)->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetFace(1)->GetVertexCount(), 4);
    EXPECT_EQ(mesh->GetFace(1)->GetVertex(2), (Vec3{1, 1, 0}));
    EXPECT_EQ(mesh->GetGeometry().triangles.size(), 3u);
    // With normals, corners come in pairs.
    auto withNormals = rm.CreateMeshBuilder();
    withNormals->AddFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}}, {3, 0, 0, 2, 0, 1, 0, 0});
    EXPECT_EQ(withNormals->GetFace(0)->GetVertex(1), (Vec3{0, 1, 0}));
    // Bad data fails and adds nothing.
    const std::vector<std::vector<std::int32_t>> bad = {{3, 0, 1, 9, 0}, {3, 0, 1}, {-1, 0}};
    for (const auto &data : bad) {
        auto m = rm.CreateMeshBuilder();
        EXPECT_THROW(m->AddFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, data), Error);
        EXPECT_EQ(m->GetFaceCount(), 0);
    }
    // A face without area becomes lines; the counter tells the canvas of each change.
    auto axis = rm.CreateMeshBuilder();
    auto face = rm.CreateFace();
    face->AddVertex(0, 0, 0);
    face->AddVertex(2, 0, 0);
    face->AddVertex(0, 0, 0);
    axis->AddFace(face);
    EXPECT_TRUE(axis->GetGeometry().triangles.empty());
    EXPECT_EQ(axis->GetGeometry().lines.size(), 2u);
    const auto before = axis->GetChangeCount();
    face->SetColorRGB(0, 0, 255); // marker colours saturate
    EXPECT_GT(axis->GetChangeCount(), before);
    EXPECT_EQ(face->GetColor() & 0xFFFFFF, 0xFF0000u);
    const auto afterColour = axis->GetChangeCount();
    axis->SetQuality(kQualityWireframe);
    EXPECT_EQ(axis->GetChangeCount(), afterColour);
    EXPECT_THROW(rm.CreateMeshBuilder()->AddFace(face), Error);
}

// Faces given to be made when needed are made at the first look at the mesh's faces, whatever
// the look, and are then the faces AddFaces would have added in the same place, in the colour
// the mesh was given meanwhile; the change they make is counted when they are given.
TEST_F(SceneFixture, FacesMadeWhenNeededAreThoseAddFacesWouldHaveAdded)
{
    const ShapeFaces square{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 0, 1, 2, 3, 0}};
    const ShapeFaces triangle{{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {3, 0, 1, 2, 0}};
    const std::vector<std::pair<const char *, std::function<void(MeshBuilder &)>>> looks = {
        {"count", [](MeshBuilder &m) { (void)m.GetFaceCount(); }},
        {"arrays", [](MeshBuilder &m) { (void)m.GetFaceArrays(); }},
        {"geometry", [](MeshBuilder &m) { (void)m.GetGeometry(); }},
        {"handle", [](MeshBuilder &m) { (void)m.GetFace(0); }},
        {"faces added",
         [&](MeshBuilder &m) { m.AddFaces(triangle.vertices, {}, triangle.faceData); }},
        {"face added",
         [&](MeshBuilder &m) {
             auto face = rm.CreateFace();
             for (const Vec3 &v : triangle.vertices)
                 face->AddVertex(v.x, v.y, v.z);
             m.AddFace(face);
         }},
    };
    for (const auto &[name, look] : looks) {
        SCOPED_TRACE(name);
        auto eager = rm.CreateMeshBuilder(), lazy = rm.CreateMeshBuilder();
        eager->AddFaces(triangle.vertices, {}, triangle.faceData);
        lazy->AddFaces(triangle.vertices, {}, triangle.faceData);
        eager->AddFaces(square.vertices, {}, square.faceData);
        int made = 0;
        const auto changes = lazy->GetChangeCount();
        lazy->AddFacesWhenNeeded([&] {
            ++made;
            return square;
        });
        EXPECT_GT(lazy->GetChangeCount(), changes);
        eager->SetColorRGB(0, 1, 0);
        lazy->SetColorRGB(0, 1, 0);
        EXPECT_EQ(made, 0);
        EXPECT_TRUE(lazy->HasFacesToMake());

        const auto counted = lazy->GetChangeCount();
        const auto clock = ChangeClock::Now();
        look(*lazy);
        look(*eager);
        EXPECT_EQ(made, 1);
        EXPECT_FALSE(lazy->HasFacesToMake());
        (void)lazy->GetGeometry();
        EXPECT_EQ(made, 1);
        if (std::string(name).find("added") == std::string::npos) {
            EXPECT_EQ(lazy->GetChangeCount(), counted);
            EXPECT_EQ(ChangeClock::Now(), clock);
        }
        const MeshFaces &got = lazy->GetFaceArrays(), &want = eager->GetFaceArrays();
        EXPECT_EQ(got.first, want.first);
        EXPECT_EQ(got.corners, want.corners);
        EXPECT_EQ(got.colors, want.colors);
        EXPECT_EQ(lazy->GetGeometry().triangles.size(), eager->GetGeometry().triangles.size());
    }
    // A shape that AddFaces would refuse fails at the look, once, and adds nothing.
    auto bad = rm.CreateMeshBuilder();
    bad->AddFacesWhenNeeded([] { return ShapeFaces{{{0, 0, 0}}, {3, 0, 1, 2, 0}}; });
    EXPECT_THROW((void)bad->GetFaceCount(), Error);
    EXPECT_EQ(bad->GetFaceCount(), 0);
}

// Faces over a shared vertex list go into the mesh's own arrays: a few blocks for the whole
// mesh, not one or more per face. Plain faces (the markers': no texture, no material, no
// texture coordinates) hold their corners, their colour and where they start, and no room for
// what they lack.
TEST_F(SceneFixture, AddFacesTakesAFewBlocksAndNoRoomForWhatPlainFacesLack)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    constexpr int kFaces = 8000;
    std::vector<Vec3> vertices;
    std::vector<std::int32_t> data;
    for (int i = 0; i < kFaces + 2; ++i)
        vertices.push_back({float(i), float(i % 2), 0});
    for (int i = 0; i < kFaces; ++i)
        data.insert(data.end(), {3, i, i + 1, i + 2});
    auto mesh = rm.CreateMeshBuilder();
    const test::AllocationCount count;
    mesh->AddFaces(vertices, {}, data);
    ASSERT_EQ(mesh->GetFaceCount(), kFaces);
    EXPECT_LT(count.blocks(), 50);
    const std::int64_t perFace = 3 * sizeof(Vec3) + sizeof(Color) + sizeof(std::uint32_t);
    EXPECT_LE(count.bytes(), kFaces * perFace + 64);
}

// A mesh without textures or materials (a marker's) costs little beyond its faces: scenes
// hold tens of thousands of them.
TEST_F(SceneFixture, AMeshOfNoTexturesOrMaterialsIsSmall)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    const test::AllocationCount count;
    auto mesh = rm.CreateMeshBuilder();
    EXPECT_LE(count.bytes(), 340);
}

// A mesh whose faces share a material or two (a model's group) holds them in little more
// than a pointer each; a mesh of many materials still finds each face's own, also as faces
// change theirs.
TEST_F(SceneFixture, AMeshOfAFewMaterialsHoldsThemInLittleRoom)
{
    const std::vector<Vec3> corners{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const std::vector<std::array<float, 2>> uv(3, {0, 0});
    const auto meshHeld = [&](const std::shared_ptr<Material> &material) {
        constexpr int kMeshes = 200;
        std::vector<std::shared_ptr<MeshBuilder>> meshes;
        const test::AllocationCount count;
        for (int i = 0; i < kMeshes; ++i) {
            meshes.push_back(rm.CreateMeshBuilder());
            for (int f = 0; f < 3; ++f)
                meshes.back()->AddFace(corners, uv, nullptr, material, 0xFFFFFFFFu);
        }
        return count.held() / kMeshes;
    };
    if (test::CanCountAllocations()) {
        const std::int64_t plain = meshHeld(nullptr);
        const std::int64_t dressed = meshHeld(rm.CreateMaterial(1));
        EXPECT_LE(dressed - plain, 180) << dressed << " " << plain;
    }

    constexpr int kMaterials = 40;
    std::vector<std::shared_ptr<Material>> materials;
    for (int m = 0; m < kMaterials; ++m)
        materials.push_back(rm.CreateMaterial(float(m)));
    auto mesh = rm.CreateMeshBuilder();
    for (int f = 0; f < 2 * kMaterials; ++f)
        mesh->AddFace(corners, uv, nullptr, materials[std::size_t(f % kMaterials)], 0xFFFFFFFFu);
    // Every face of the first materials takes the last ones, and then back.
    for (int f = 0; f < 2 * kMaterials; ++f)
        if (f % kMaterials < kMaterials / 2)
            mesh->GetFace(f)->SetMaterial(materials[std::size_t(kMaterials - 1 - f % kMaterials)]);
    for (int f = 0; f < 2 * kMaterials; ++f)
        if (f % kMaterials < kMaterials / 2)
            mesh->GetFace(f)->SetMaterial(materials[std::size_t(f % kMaterials)]);
    for (int f = 0; f < 2 * kMaterials; ++f)
        EXPECT_EQ(mesh->GetFace(f)->GetMaterial(), materials[std::size_t(f % kMaterials)])
            << "face " << f;
}

// A ship's scene holds a frame per object, each showing one mesh: the frame carries no room
// for the lights and the background only a few frames have.
TEST_F(SceneFixture, AFrameShowingAMeshIsSmall)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    constexpr int kFrames = 1000;
    auto mesh = rm.CreateMeshBuilder();
    std::vector<FramePtr> frames;
    frames.reserve(kFrames);
    const test::AllocationCount count;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(rm.CreateFrame(nullptr));
        frames.back()->SetName("peo_part" + std::to_string(i));
        frames.back()->AddVisual(mesh);
    }
    EXPECT_LE(count.bytes() / kFrames, 250);
    // The scene's own lights and background are still kept where they are set.
    auto light = std::make_shared<Light>(LightType::Ambient, ColorF{1, 1, 1});
    frames[0]->AddLight(light);
    frames[0]->SetSceneBackground(0x112233u);
    EXPECT_EQ(frames[0]->GetLights().size(), 1u);
    EXPECT_EQ(frames[0]->GetSceneBackground(), OpaqueColor(0x112233u));
    EXPECT_TRUE(frames[1]->GetLights().empty());
    EXPECT_EQ(frames[1]->GetSceneBackground(), 0xFF000000u);
    frames[0]->DeleteLight(light);
    frames[1]->DeleteLight(light);
    EXPECT_TRUE(frames[0]->GetLights().empty());
}

// A model of many groups makes a one-triangle mesh of one material per group, each shown in a
// frame of its own: tens of thousands of them. The mesh holds its face, its material and its
// split into triangles in itself, and the frame its one mesh: a block each, and little room.
TEST_F(SceneFixture, AOneTriangleMeshOfOneMaterialInAFrameOfItsOwnTakesABlockEach)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    constexpr int kMeshes = 1000;
    const Vec3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::array<float, 2> uv[3] = {};
    const auto material = rm.CreateMaterial(1);
    std::vector<std::shared_ptr<MeshBuilder>> meshes;
    std::vector<FramePtr> frames;
    meshes.reserve(kMeshes);
    frames.reserve(kMeshes);
    const auto perMesh = [&](const char *what, auto &&work) {
        SCOPED_TRACE(what);
        const test::AllocationCount count;
        for (int i = 0; i < kMeshes; ++i)
            work(i);
        return std::pair{count.blocks() / kMeshes, count.held() / kMeshes};
    };
    const auto [meshBlocks, meshHeld] = perMesh("mesh", [&](int) {
        auto mesh = rm.CreateMeshBuilder();
        mesh->Reserve(1, 3);
        mesh->AddFace(corners, uv, nullptr, material, 0xFFFFFFFFu);
        (void)mesh->GetGeometry();
        meshes.push_back(std::move(mesh));
    });
    EXPECT_EQ(meshBlocks, 1);
    EXPECT_LE(meshHeld, 300) << meshHeld;
    const auto [frameBlocks, frameHeld] = perMesh("frame", [&](int i) {
        frames.push_back(rm.CreateFrame(nullptr));
        frames.back()->AddVisual(meshes[std::size_t(i)]);
    });
    EXPECT_EQ(frameBlocks, 1);
    EXPECT_LE(frameHeld, 216) << frameHeld;
    // What they hold reads as it was made.
    const MeshBuilder &mesh = *frames.back()->GetVisuals()[0];
    EXPECT_EQ(frames.back()->GetVisuals().size(), 1u);
    EXPECT_EQ(mesh.GetFaceArrays().GetMaterial(0), material);
    EXPECT_EQ(mesh.GetFaceArrays().GetVertex(0, 2).y, 1);
    EXPECT_EQ(mesh.GetGeometry().triangles.size(), 1u);
}

// The split into triangles names each triangle's face and corners, the positions staying the
// faces': it holds a few bytes per triangle beside them.
TEST_F(SceneFixture, TheTriangleSplitHoldsAFewBytesPerTriangle)
{
    if (!test::CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    constexpr int kQuads = 8000;
    std::vector<Vec3> vertices;
    std::vector<std::int32_t> data;
    for (int i = 0; i <= kQuads; ++i) {
        vertices.push_back({float(i), 0, 0});
        vertices.push_back({float(i), 1, 0});
    }
    for (int i = 0; i < kQuads; ++i)
        data.insert(data.end(), {4, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    auto mesh = rm.CreateMeshBuilder();
    mesh->AddFaces(vertices, {}, data);
    const test::AllocationCount count;
    const MeshGeometry &g = mesh->GetGeometry();
    ASSERT_EQ(g.triangles.size(), std::size_t(2 * kQuads));
    EXPECT_LE(count.bytes(), 2 * kQuads * 8 + 64);
}

// Faces with and without texture, material and coordinates in one mesh, in any order, each
// read back as it was made and changed.
TEST_F(SceneFixture, PlainAndDressedFacesMixInAMesh)
{
    auto texture = rm.CreateTexture(std::make_shared<Image32>(1, 1));
    auto material = rm.CreateMaterial(5);
    const std::vector<Vec3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::array<float, 2>> zero(3), uv{{0.25f, 0.5f}, {1, 0}, {0, 1}};
    struct Case {
        const char *name;
        std::vector<int> dressed; // per face: 0 plain, 1 coordinates, 2 texture, 3 material
    };
    const Case cases[] = {
        {"plain first", {0, 0, 1, 2, 3, 0}},
        {"dressed first", {1, 2, 3, 0, 0}},
        {"only a material", {0, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = rm.CreateMeshBuilder();
        for (int d : c.dressed) {
            if (d == 0)
                mesh->AddFaces(triangle, {}, {3, 0, 1, 2});
            else
                mesh->AddFace(triangle, d == 1 ? uv : zero, d == 2 ? texture : nullptr,
                              d == 3 ? material : nullptr, 0xFF102030u);
        }
        ASSERT_EQ(mesh->GetFaceCount(), int(c.dressed.size()));
        for (int f = 0; f < mesh->GetFaceCount(); ++f) {
            const int d = c.dressed[std::size_t(f)];
            const auto &face = mesh->GetFace(f);
            float u = -1, v = -1;
            face->GetTextureCoordinates(0, u, v);
            EXPECT_EQ(u, d == 1 ? 0.25f : 0) << "face " << f;
            EXPECT_EQ(v, d == 1 ? 0.5f : 0) << "face " << f;
            EXPECT_EQ(face->GetTexture(), d == 2 ? texture : nullptr) << "face " << f;
            EXPECT_EQ(face->GetMaterial(), d == 3 ? material : nullptr) << "face " << f;
        }
        // A plain face dressed afterwards, and given a corner more.
        const auto &last = mesh->GetFace(mesh->GetFaceCount() - 1);
        last->SetTextureCoordinates(2, 0.75f, 0.125f);
        last->SetTexture(texture);
        last->SetMaterial(material);
        last->AddVertex(-1, 0, 0);
        float u = -1, v = -1;
        last->GetTextureCoordinates(2, u, v);
        EXPECT_EQ(u, 0.75f);
        EXPECT_EQ(v, 0.125f);
        last->GetTextureCoordinates(3, u, v);
        EXPECT_EQ(u, 0);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(last->GetTexture(), texture);
        EXPECT_EQ(last->GetMaterial(), material);
        const auto &first = mesh->GetFace(0);
        first->GetTextureCoordinates(1, u, v);
        EXPECT_EQ(u, c.dressed[0] == 1 ? 1.f : 0);
        // The faces keep what they are once the mesh is gone.
        std::shared_ptr<Face> kept = last;
        mesh.reset();
        kept->GetTextureCoordinates(2, u, v);
        EXPECT_EQ(u, 0.75f);
        EXPECT_EQ(kept->GetTexture(), texture);
        EXPECT_EQ(kept->GetVertexCount(), 4);
    }
}

// A face in a mesh reads and changes as a face on its own does: through the object that was
// added, through the one the mesh hands out, and after the mesh is gone.
TEST_F(SceneFixture, AFaceInAMeshBehavesAsOneOnItsOwn)
{
    auto image = std::make_shared<Image32>(1, 1);
    auto texture = rm.CreateTexture(image);
    auto material = rm.CreateMaterial(5);
    auto mesh = rm.CreateMeshBuilder();
    mesh->AddFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {3, 0, 1, 2});
    auto added = rm.CreateFace();
    added->AddVertex(0, 0, 1);
    added->AddVertex(1, 0, 1);
    added->AddVertex(0, 1, 1);
    added->SetTextureCoordinates(2, 0.5f, 0.25f);
    added->SetTexture(texture);
    added->SetMaterial(material);
    added->SetColorRGB(1, 0, 0);
    mesh->AddFace(added);
    mesh->AddFaces({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {}, {3, 0, 1, 2});
    ASSERT_EQ(mesh->GetFaceCount(), 3);
    EXPECT_EQ(mesh->GetFace(1), added);
    float u, v;
    mesh->GetFace(1)->GetTextureCoordinates(2, u, v);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.25f);
    EXPECT_EQ(mesh->GetFace(1)->GetTexture(), texture);
    EXPECT_EQ(mesh->GetFace(1)->GetMaterial(), material);
    EXPECT_EQ(mesh->GetFace(1)->GetColor(), PackColor(1, 0, 0));
    EXPECT_EQ(mesh->GetFace(2)->GetTexture(), nullptr);

    // A corner more for the middle face leaves the faces after it as they were.
    const auto before = mesh->GetChangeCount();
    added->AddVertex(-1, 0.5f, 1);
    EXPECT_GT(mesh->GetChangeCount(), before);
    EXPECT_EQ(mesh->GetFace(1)->GetVertexCount(), 4);
    EXPECT_EQ(mesh->GetFace(1)->GetVertex(3), (Vec3{-1, 0.5f, 1}));
    EXPECT_EQ(mesh->GetFace(2)->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetFace(2)->GetVertex(0), (Vec3{5, 5, 5}));
    EXPECT_EQ(mesh->GetGeometry().triangles.size(), 4u);
    EXPECT_EQ(mesh->GetGeometry().triangles.back().face, 2);
    EXPECT_THROW(mesh->GetFace(2)->GetVertex(3), Error);

    // A texture no face shows any more is let go of.
    std::weak_ptr<Texture> old = texture;
    texture.reset();
    mesh->GetFace(1)->SetTexture(nullptr);
    EXPECT_TRUE(old.expired());
    mesh->GetFace(0)->SetTexture(rm.CreateTexture(image));
    EXPECT_NE(mesh->GetFace(0)->GetTexture(), nullptr);
    EXPECT_EQ(mesh->GetFace(1)->GetTexture(), nullptr);

    // Faces held past their mesh keep their corners and look, and may join another.
    auto last = mesh->GetFace(2);
    mesh.reset();
    EXPECT_EQ(added->GetVertexCount(), 4);
    EXPECT_EQ(added->GetColor(), PackColor(1, 0, 0));
    EXPECT_EQ(added->GetMaterial(), material);
    EXPECT_EQ(last->GetVertex(2), (Vec3{5, 6, 5}));
    auto other = rm.CreateMeshBuilder();
    other->AddFace(last);
    EXPECT_EQ(other->GetFace(0)->GetVertex(1), (Vec3{6, 5, 5}));
}

TEST_F(SceneFixture, ColoursPackAndSaturate)
{
    EXPECT_EQ(c.directX->CreateColorRGBA(1, 0.5f, 0, 1), 0xFF0080FFu);
    EXPECT_EQ(c.directX->CreateColorRGBA(3, -1, 0, 0) & 0xFFFFFF, 0x0000FFu);
    auto mesh = Square(rm, 1, 0);
    mesh->SetColorRGB(0.25f, 0.5f, 2.0f);
    EXPECT_EQ(mesh->GetFace(0)->GetColor() & 0xFFFFFF, 64u + 256u * 128u + 65536u * 255u);
    mesh->SetColor(255 + 256 * 7);
    EXPECT_EQ(mesh->GetFace(0)->GetColor() & 0xFFFFFF, 255u + 256u * 7u);
    ExpectVec(c.directX->VectorNormalize({3, 0, 4}), {0.6f, 0, 0.8f}, 1e-7f);
    EXPECT_EQ(c.directX->VectorNormalize({0, 0, 0}), (Vec3{}));
}

// A chain of frames, each the child of the one before and each showing a square under the
// ray: every level is a hit. The hits share the frames of their common way to the root, so
// the pick's memory grows with the depth, not with the hits times the depth (about 130 MB
// for these 4,000 levels if each hit held a copy of its way).
TEST_F(SceneFixture, APickThroughADeepChainHoldsEachFrameOnce)
{
    constexpr int kDepth = 4000;
    auto cam = c.viewport->GetCamera();
    c.viewport->SetBack(100000);
    cam->SetPosition(c.scene, 0, 0, -10);
    FramePtr at = c.scene;
    for (int i = 0; i < kDepth; ++i) {
        at = rm.CreateFrame(at);
        at->SetPosition(at->GetParent(), 0, 0, 0.01f);
        at->AddVisual(Square(rm, 3, 0));
    }
    std::vector<PickRecord> picks;
    const std::int64_t growth = test::PeakMemoryGrowth([&] { picks = c.viewport->Pick(100, 50); });
    ASSERT_EQ(picks.size(), std::size_t{kDepth});
    EXPECT_LT(growth, 16 << 20);
    // Nearest first: the first level; its way is the scene and itself, the last one's the
    // whole chain.
    EXPECT_EQ(picks.front().GetPickFrame().size(), 2u);
    const std::vector<FramePtr> deepest = picks.back().GetPickFrame();
    ASSERT_EQ(deepest.size(), std::size_t{kDepth} + 1);
    EXPECT_EQ(deepest.front(), c.scene);
    EXPECT_EQ(deepest.back(), at);
    for (std::size_t j = 1; j < deepest.size(); ++j)
        EXPECT_EQ(deepest[j]->GetParent(), deepest[j - 1]);
}

// Picks come nearest first, each with its frames from the scene's root down.
TEST_F(SceneFixture, PickNearestFirstWithFramePath)
{
    auto cam = c.viewport->GetCamera();
    c.viewport->SetBack(1000);
    cam->SetPosition(c.scene, 0, 0, -10);
    auto model = rm.CreateFrame(c.scene);
    model->SetName("modelFrame");
    auto mother = rm.CreateFrame(model);
    mother->SetName("peo_mother");
    mother->AddVisual(Square(rm, 3, 5));
    auto daughter = rm.CreateFrame(mother);
    daughter->SetName("peo_daughter");
    daughter->SetPosition(mother, 0, 0, -2);
    daughter->AddVisual(Square(rm, 1, 0));
    // Centre of the 200 x 100 view: both squares lie under it, the daughter nearer.
    auto picks = c.viewport->Pick(100, 50);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_NEAR(picks[0].distance, 8, 1e-5);
    EXPECT_NEAR(picks[1].distance, 15, 1e-5);
    ASSERT_EQ(picks[0].GetPickFrame().size(), 4u);
    EXPECT_EQ(picks[0].GetPickFrame()[0], c.scene);
    EXPECT_EQ(picks[0].GetPickFrame()[1], model);
    EXPECT_EQ(picks[0].GetPickFrame()[3]->GetName(), "peo_daughter");
    ASSERT_EQ(picks[1].GetPickFrame().size(), 3u);
    EXPECT_EQ(picks[1].GetPickFrame()[2]->GetName(), "peo_mother");
    EXPECT_EQ(picks[0].faceIndex, 0);
    ExpectVec(picks[0].position, {0, 0, -2});
    // Off the daughter, on the mother: at distance 15 the half-height of the view is 7.5, so
    // 20 pixels above the centre is 3 units up.
    picks = c.viewport->Pick(100, 30);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].GetPickFrame().back(), mother);
    // Seen from behind, the faces are culled and nothing is hit.
    cam->SetPosition(c.scene, 0, 0, 20);
    cam->SetOrientation(c.scene, 0, 0, -1, 0, 1, 0);
    EXPECT_TRUE(c.viewport->Pick(100, 50).empty());
    // Beyond the back plane nothing is hit either.
    cam->SetPosition(c.scene, 0, 0, -10);
    cam->SetOrientation(c.scene, 0, 0, 1, 0, 1, 0);
    c.viewport->SetBack(10);
    ASSERT_EQ(c.viewport->Pick(100, 50).size(), 1u);
}

TEST(FrameInterpolator, ClampWrapAndSlerp)
{
    auto c = CanvasScene::Create(10, 10);
    auto parent = c.rm->CreateFrame(c.scene);
    auto f = c.rm->CreateFrame(parent);
    auto in = c.rm->CreateInterpolator();
    in->SetIndex(1);
    in->SetPosition(parent, 0, 0, 0);
    in->SetQuaternion(parent, {1, 0, 0, 0});
    in->SetIndex(3);
    in->SetPosition(parent, 4, 8, 0);
    in->SetQuaternion(parent, {0, 0, 0, 1}); // half turn about Z
    in->AttachObject(f);
    struct Case {
        float time;
        int options;
        Vec3 position;
        double angle; // about Z, in the frame convention
    };
    const Case cases[] = {
        {2, 4, {2, 4, 0}, kPi / 2}, {0, 4, {0, 0, 0}, 0},
        {9, 4, {4, 8, 0}, kPi},     {2.5f, 6, {3, 6, 0}, 0.75 * kPi},
        {4, 6, {2, 4, 0}, kPi / 2}, {-0.5f, 6, {1, 2, 0}, kPi / 4},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.time);
        in->Interpolate(k.time, nullptr, k.options);
        ExpectVec(f->GetPosition(parent), k.position);
        const Quaternion q = f->GetQuaternion(parent);
        EXPECT_NEAR(std::fabs(q.s), std::cos(k.angle / 2), 1e-6);
        EXPECT_NEAR(std::fabs(q.z), std::sin(k.angle / 2), 1e-6);
    }
}

// Opposite quaternions are one orientation: between them nothing turns and nothing breaks.
// Keys a quarter circle apart on the sphere (a half turn) go through the quarter-way point:
// the spin of the preview is built of those.
TEST(FrameInterpolator, SlerpAcrossOppositeAndHalfTurnKeys)
{
    const Quaternion a{0, 1, 0, 0}, b{0, -1, 0, 0}, identity{1, 0, 0, 0};
    for (double u : {0.0, 0.3, 0.5, 1.0}) {
        const Quaternion q = Slerp(a, b, u);
        EXPECT_FALSE(std::isnan(q.s));
        EXPECT_NEAR(std::fabs(q.x), 1, 1e-6);
    }
    const Quaternion mid = Slerp(a, identity, 0.5);
    EXPECT_NEAR(mid.s, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(mid.x, std::sqrt(0.5), 1e-6);
    // The spin: A, I, B, I, A over 0..4 keeps turning one way for the first two seconds.
    auto c = CanvasScene::Create(10, 10);
    auto f = c.rm->CreateFrame(c.scene);
    auto in = c.rm->CreateInterpolator();
    const Quaternion keys[] = {a, identity, b, identity, a};
    for (int i = 0; i < 5; ++i) {
        in->SetIndex(static_cast<float>(i));
        in->SetQuaternion(c.scene, keys[i]);
    }
    in->AttachObject(f);
    double previous = -1;
    for (float t = 0; t <= 2.0f; t += 0.25f) {
        in->Interpolate(t + 4, nullptr, 6); // wraps onto t
        auto probe = c.rm->CreateFrame(f);
        probe->SetPosition(f, 0, 1, 0);
        const Vec3 p = probe->GetPosition(c.scene);
        double angle = std::atan2(p.z, p.y);
        if (angle < previous - 1e-6)
            angle += 2 * kPi;
        EXPECT_GE(angle, previous - 1e-6) << t;
        previous = angle;
        f->DeleteChild(probe);
    }
    EXPECT_NEAR(previous, 3 * kPi, 1e-5); // from a half turn round to one and a half
}
