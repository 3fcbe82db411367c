#include "preview/PreviewFixture.h"
#include "support/AllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace hf::test {
namespace {

// A hull with a turret below it and a barrel below the turret, plus a free-standing mast.
void hullTurretBarrel(Ship &ship)
{
    auto &o = ship.model.objects;
    o.push_back(boxObject("Hull", {-4, -1, -2}, {4, 1, 2}));
    o.push_back(boxObject("Turret", {-1, -1, -1}, {1, 1, 1}));
    o.push_back(boxObject("Barrel", {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 3}));
    o.push_back(boxObject("Mast", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    o[1].motherKey = 1;
    o[1].matrix = translated(0, 2, 0);
    o[2].motherKey = 2;
    o[2].matrix = translated(0, 0, 1);
    o[3].matrix = translated(10, 0, 0);
    ship.model.materials.push_back(makeMaterial(0, 1));
    ship.model.materials[0].twoSided = false;
    ship.model.textures.push_back({"hull", false, nullptr});
}

// An object's mesh keeps its faces in a few blocks of memory, whatever its number of
// triangles: a block or more per triangle made a ship of a million triangles slow to open and
// hundreds of megabytes large.
TEST(ScenePreview, AnObjectsMeshTakesAFewBlocksWhateverItsTriangles)
{
    if (!CanCountAllocations())
        GTEST_SKIP() << "the sanitizer's allocator counts its own blocks";
    PreviewFixture f;
    f.ship.model.objects.push_back(makeObject("Big", 4000, 0.01f));
    f.ship.model.materials.push_back(makeMaterial(0, 2)); // even shade: 2 Sided, 8,000 faces
    f.ship.model.textures.push_back({"t", false, nullptr});
    const std::int64_t blocks = AllocationsDuring([&] { f.load(); });
    ASSERT_EQ(f.rec(0).meshBuilder->GetFaceCount(), 8000);
    EXPECT_LT(blocks, 1000);
}

// A ship of many thousand objects keeps one record per object in the preview: its mesh, its
// frame and what shows it, neither a copy of the matrix the object itself holds nor room for
// the interpolator only an animated object gets. The frame still stands where the matrix puts
// it, and so do the axes of the selection.
TEST(ScenePreview, TheRecordsOfManyObjectsHoldNoCopyOfTheirMatrices)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    finishTables(f.ship);
    std::int64_t held = 0;
    constexpr int kRecords = 10000;
    {
        const AllocationCount count;
        f.preview->SizeObjectViews(kRecords);
        held = count.held();
    }
    if (CanCountAllocations()) {
        EXPECT_LE(held / kRecords, 100) << held / kRecords;
    }

    f.load();
    f.ship.model.objects[1].matrix = translated(0, 5, 0);
    f.preview->ResetPeoObject(1);
    EXPECT_EQ(f.rec(1).frame->GetPosition(f.rec(0).frame).y, 5);
    f.ship.frame.selectedObject = 1;
    f.preview->ShowLocalAxes(f.rec(1));
    ASSERT_NE(f.preview->localAxesObject.frame, nullptr);
    EXPECT_EQ(f.preview->localAxesObject.frame->GetParent(), f.rec(1).frame);
    EXPECT_EQ(f.preview->localAxesObject.frame->GetPosition(f.rec(1).frame).y, 5);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// The mesh takes its room once, as much as its faces need, also where some polygons are
// two-sided and make two faces.
TEST(ScenePreview, AnObjectsMeshIsSizedOnceForItsFaces)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(makeObject("Mixed", 12, 0.01f));
    f.ship.model.materials.push_back(makeMaterial(0, 2)); // even shade: 2 Sided
    f.ship.model.materials.push_back(makeMaterial(0, 1));
    f.ship.model.textures.push_back({"t", false, nullptr});
    for (std::size_t i = 4; i < 12; ++i)
        f.ship.model.objects[0].polygons[i].material = 1;
    f.load();
    const rm::MeshFaces &faces = f.rec(0).meshBuilder->GetFaceArrays();
    ASSERT_EQ(faces.size(), 4 * 2 + 8);
    EXPECT_EQ(faces.corners.capacity(), faces.corners.size());
    EXPECT_EQ(faces.colors.capacity(), faces.colors.size());
}

TEST(ScenePreview, StartsTheSceneTreeOnce)
{
    PreviewFixture f;
    ScenePreview &p = *f.preview;
    EXPECT_EQ(p.viewRootFrame->GetParent(), f.canvas.GetScene());
    EXPECT_EQ(p.modelFrame->GetParent(), p.viewRootFrame);
    EXPECT_EQ(p.rotationFrame->GetParent(), p.viewRootFrame);
    EXPECT_EQ(p.dollyFrame->GetParent(), p.rotationFrame);
    EXPECT_EQ(p.cameraFrame, f.canvas.GetViewport().GetCamera());
    EXPECT_EQ(p.cameraFrame->GetParent(), p.dollyFrame);
    EXPECT_EQ(p.lightFrame->GetParent(), p.cameraFrame);
    EXPECT_EQ(f.canvas.GetViewport().GetBack(), 25000);
    EXPECT_EQ(f.canvas.GetDevice().GetTextureQuality(), 3);
    EXPECT_EQ(p.rmEngine->GetDefaultTextureColors(), 64);
    EXPECT_EQ(f.view.textureViewerLoads, 1);
    EXPECT_TRUE(f.t.prompts.asked.empty());
}

// The values as the options dialog lists them: what the user chose is what the view shows.
TEST(ScenePreview, BackgroundFollowsThePreference)
{
    const std::pair<int, rm::Color> cases[] = {{1, 0xFF000000u},
                                               {2, 0xFF7F7F7Fu},
                                               {3, 0xFFC4C4C4u},
                                               {0, 0xFF123456u /* the canvas's own */},
                                               {5, 0xFF123456u}};
    for (const auto &[pref, colour] : cases) {
        TestServices t;
        t.prefs.RenderBackground = static_cast<std::int16_t>(pref);
        Ship ship;
        SceneOnlyCanvas canvas;
        canvas.GetScene()->SetSceneBackground(0x123456); // the canvas's own
        ScenePreview p(ship, t.services);
        p.Attach(&canvas, nullptr);
        p.Initialise3Dview();
        EXPECT_EQ(canvas.GetScene()->GetSceneBackground(), colour) << pref;
    }
}

TEST(ScenePreview, ACanvasThatCannotDrawIsReportedAndTheSceneStillWorks)
{
    TestServices t;
    Ship ship;
    SceneOnlyCanvas canvas;
    canvas.initialises = false;
    canvas.errorText = "no OpenGL here";
    ScenePreview p(ship, t.services);
    p.Attach(&canvas, nullptr);
    p.Initialise3Dview();
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "3D display initialisation failed: no 3D view will be "
                                       "available..\r\n\r\n(the error was no OpenGL here).");
    EXPECT_EQ(t.prompts.asked[0].buttons, MsgButtons::OK);
    ship.model.objects.push_back(boxObject("Hull", {-1, -1, -1}, {1, 1, 1}));
    finishTables(ship);
    p.SizeObjectViews(1);
    p.Add3Dobject(0);
    EXPECT_TRUE(t.errors.reported.empty());
    EXPECT_EQ(p.peo3Dobjects[0].frame->GetParent(), p.modelFrame);
}

TEST(ScenePreview, EachObjectOnItsNamedFrameUnderItsMother)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    ASSERT_TRUE(f.t.errors.reported.empty()) << f.t.errors.reported[0].description;
    EXPECT_EQ(f.rec(0).frame->GetName(), "peo_Hull");
    EXPECT_EQ(f.rec(0).frame->GetParent(), f.preview->modelFrame);
    EXPECT_EQ(f.rec(1).frame->GetParent(), f.rec(0).frame);
    EXPECT_EQ(f.rec(2).frame->GetParent(), f.rec(1).frame);
    EXPECT_EQ(f.rec(3).frame->GetParent(), f.preview->modelFrame);
    // Placed from the stored matrix, relative to the mother: the barrel sits at (0, 2, 1).
    const Vec3 barrel = f.rec(2).frame->GetPosition(nullptr);
    EXPECT_FLOAT_EQ(barrel.y, 2);
    EXPECT_FLOAT_EQ(barrel.z, 1);
    // Moving the mother moves the daughter.
    f.rec(0).frame->SetPosition(f.preview->modelFrame, 5, 0, 0);
    EXPECT_FLOAT_EQ(f.rec(2).frame->GetPosition(nullptr).x, 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(f.rec(i).visible);
        EXPECT_EQ(f.rec(i).frame->GetVisuals().size(), 1u);
        EXPECT_EQ(f.rec(i).name, f.ship.model.objects[i].name);
        EXPECT_TRUE(f.rec(i).meshBuilder->GetPerspective());
    }
}

TEST(ScenePreview, ColoursAndQualityOfTheObjectMeshes)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    struct Case {
        int index;
        float c;
    } cases[] = {{0, 0}, {1, 0.25f}, {3, 0.75f}};
    for (const auto &c : cases) {
        const Object3D &r = f.rec(c.index);
        EXPECT_FLOAT_EQ(r.colour[0], c.c);
        EXPECT_FLOAT_EQ(r.colour[1], c.c);
        EXPECT_FLOAT_EQ(r.colour[2], 1 - c.c);
        EXPECT_EQ(r.meshBuilder->GetFace(0)->GetColor(), rm::PackColor(c.c, c.c, 1 - c.c));
    }
    // Reset View leaves the first object selected in its own look; the others are lit solid.
    EXPECT_EQ(f.ship.frame.selectedObject, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.rec(i).meshBuilder->GetQuality(), rm::kQualityLitSolid) << i;

    f.preview->mnuRenderWireframe_Click();
    EXPECT_FALSE(f.view.texturedTicked);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.rec(i).meshBuilder->GetQuality(), rm::kQualityWireframe);
    EXPECT_EQ(f.preview->worldAxes[0].meshBuilder->GetQuality(), rm::kQualityWireframe);
    f.preview->mnuRenderFlat_Click();
    EXPECT_TRUE(f.view.texturedTicked);
    EXPECT_EQ(f.rec(2).meshBuilder->GetQuality(), rm::kQualityLitSolid);
}

TEST(ScenePreview, FacesFollowPolygonsMaterialsAndTwoSidedness)
{
    PreviewFixture f;
    PeoObject o = makeObject("Twelve", 12);
    o.minCorner = {0, 0, 0};
    o.maxCorner = {13, 72, 1};
    f.ship.model.objects.push_back(o);
    f.ship.model.objects.push_back(o);
    f.ship.model.objects[1].name = "Bare";
    for (auto &p : f.ship.model.objects[1].polygons)
        p.material = 5;                                   // no such material: a plain white face
    f.ship.model.materials.push_back(makeMaterial(0, 2)); // even shade: 2 Sided
    f.ship.model.textures.push_back({"t", false, nullptr});
    f.load();
    const auto &two = *f.rec(0).meshBuilder;
    ASSERT_EQ(two.GetFaceCount(), 24);
    // The second face runs 0, 2, 1 with the texture coordinates of those corners.
    const auto &front = *two.GetFace(0);
    const auto &back = *two.GetFace(1);
    EXPECT_EQ(back.GetVertex(1), front.GetVertex(2));
    EXPECT_EQ(back.GetVertex(2), front.GetVertex(1));
    float u, v;
    back.GetTextureCoordinates(1, u, v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, -0.75f);
    EXPECT_NE(front.GetMaterial(), nullptr);
    EXPECT_EQ(front.GetTexture(), nullptr); // its LiF file was not found
    // One retained-mode material per model material, shared by every face.
    EXPECT_EQ(front.GetMaterial(), back.GetMaterial());
    EXPECT_EQ(front.GetMaterial()->GetEmissive().r, 0);

    const auto &bare = *f.rec(1).meshBuilder;
    ASSERT_EQ(bare.GetFaceCount(), 12);
    EXPECT_EQ(bare.GetFace(0)->GetMaterial(), nullptr);
    EXPECT_EQ(bare.GetFace(0)->GetTexture(), nullptr);

    // The statistics and the dimensions go to the log box.
    const auto &lines = f.t.log.boxLines;
    const auto has = [&](const std::string &l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has("\r\n Statistics for object 0 :"));
    EXPECT_TRUE(has("  - name = ' Twelve '"));
    EXPECT_TRUE(has("  - 12 polygons"));
    EXPECT_TRUE(has("  - 14 vertices"));
    EXPECT_TRUE(has("   ( object is it's own parent )"));
    EXPECT_TRUE(has("  - parent object is object -1"));
    EXPECT_TRUE(has("\r\n       mesh dimensions are:"));
    EXPECT_TRUE(has("        > y      72"));
    EXPECT_TRUE(has("        > z      1\r\n"));
    EXPECT_DOUBLE_EQ(f.ship.frame.modelExtent, 72);
}

TEST(ScenePreview, AFlatObjectGetsTheDefaultExtent)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Plate", {-1, -1, 0}, {1, 1, 0}));
    f.load();
    EXPECT_EQ(f.ship.model.objects[0].extent, (Vec3{1000, 1000, 1000}));
    EXPECT_EQ(f.rec(0).extent, (Vec3{1000, 1000, 1000}));
    EXPECT_DOUBLE_EQ(f.ship.frame.modelExtent, 1000);
}

TEST(ScenePreview, TexturedMaterialsGetOneTextureEach)
{
    PreviewFixture f;
    auto image = std::make_shared<Image32>(4, 4, 0xFF00FF00u);
    f.ship.model.objects.push_back(boxObject("A", {-1, -1, -1}, {1, 1, 1}, 0));
    f.ship.model.objects.push_back(boxObject("B", {-1, -1, -1}, {1, 1, 1}, 1));
    f.ship.model.materials.push_back(makeMaterial(0, 1));
    f.ship.model.materials.push_back(makeMaterial(0, 3));
    f.ship.model.materials[1].rmEmissive = true; // self-illuminated
    f.ship.model.textures.push_back({"hull", true, image});
    f.load();
    const auto ta = f.rec(0).meshBuilder->GetFace(0)->GetTexture();
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(ta->GetImage(), image); // the drawing itself, not a copy
    EXPECT_EQ(f.rec(1).meshBuilder->GetFace(5)->GetTexture(), ta);
    EXPECT_EQ(f.rec(1).meshBuilder->GetFace(0)->GetMaterial()->GetEmissive().r, 1);

    // A rebuild reuses the texture; a new drawing makes a new one.
    f.preview->Add3Dobject(0);
    EXPECT_EQ(f.rec(0).meshBuilder->GetFace(0)->GetTexture(), ta);
    f.ship.model.textures[0].image = std::make_shared<Image32>(2, 2, 0xFFFF0000u);
    f.preview->Add3Dobject(0);
    EXPECT_NE(f.rec(0).meshBuilder->GetFace(0)->GetTexture(), ta);
}

TEST(ScenePreview, ARebuildKeepsTheFrameWithItsDaughtersAndAxes)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    f.preview->ShowSelection(0, false);
    const rm::FramePtr frame = f.rec(0).frame;
    const auto oldMesh = f.rec(0).meshBuilder;
    const auto children = frame->GetChildren();
    ASSERT_EQ(children.size(), 5u); // turret, three world axes, the local-axes frame

    f.ship.model.objects[0].maxCorner.x = 8; // scaled
    f.preview->Add3Dobject(0);
    EXPECT_EQ(f.rec(0).frame, frame);
    EXPECT_NE(f.rec(0).meshBuilder, oldMesh);
    const auto &visuals = frame->GetVisuals();
    EXPECT_EQ(std::count(visuals.begin(), visuals.end(), oldMesh), 0);
    EXPECT_EQ(std::count(visuals.begin(), visuals.end(), f.rec(0).meshBuilder), 1);
    // The local axes were drawn again, once, at the new extent.
    EXPECT_EQ(visuals.size(), 2u);
    EXPECT_EQ(f.preview->localAxesObject.meshBuilder->GetFace(0)->GetVertex(1).x, 24);
    for (const Object3D &axis : f.preview->worldAxes)
        EXPECT_EQ(axis.frame->GetParent(), frame);
    EXPECT_EQ(f.rec(1).frame->GetParent(), frame);
    EXPECT_EQ(frame->GetChildren().size(), 5u);
}

TEST(ScenePreview, ARebuildAfterADropHangsTheFrameUnderItsNewMother)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    f.ship.model.objects[2].motherKey = 4; // the barrel moves to the mast
    f.preview->Add3Dobject(2);
    EXPECT_EQ(f.rec(2).frame->GetParent(), f.rec(3).frame);
    EXPECT_EQ(std::count(f.rec(1).frame->GetChildren().begin(), f.rec(1).frame->GetChildren().end(),
                         f.rec(2).frame),
              0);
}

TEST(ScenePreview, LocalAxesOnlyOnTheSelectedObject)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    const auto axesOn = [&](int i) {
        const auto &v = f.rec(i).frame->GetVisuals();
        return std::count(v.begin(), v.end(), f.preview->localAxesObject.meshBuilder) == 1;
    };
    f.preview->ShowSelection(1, false);
    EXPECT_TRUE(axesOn(1));
    const auto &axes = *f.preview->localAxesObject.meshBuilder;
    ASSERT_EQ(axes.GetFaceCount(), 6);
    EXPECT_EQ(axes.GetQuality(), rm::kQualityWireframe);
    // Lines twice the extent long: X blue, Y green, Z red.
    EXPECT_EQ(axes.GetFace(0)->GetVertex(1), (Vec3{4, 0, 0}));
    EXPECT_EQ(axes.GetFace(2)->GetVertex(1), (Vec3{0, 4, 0}));
    EXPECT_EQ(axes.GetFace(4)->GetVertex(1), (Vec3{0, 0, 4}));
    EXPECT_EQ(axes.GetFace(0)->GetColor(), rm::PackColor(0, 0, 1));
    EXPECT_EQ(axes.GetFace(2)->GetColor(), rm::PackColor(0, 1, 0));
    EXPECT_EQ(axes.GetFace(4)->GetColor(), rm::PackColor(1, 0, 0));
    // The selection look: unlit, in the selection colour.
    EXPECT_EQ(f.rec(1).meshBuilder->GetQuality(), rm::kQualitySolid);
    EXPECT_EQ(f.rec(1).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(1, 0, 0));

    f.preview->ResetPreviousObject(1);
    f.preview->ShowSelection(3, false);
    EXPECT_FALSE(axesOn(1));
    // Whoever unticks "&Textured" sets the render mode the selection looks follow.
    f.view.texturedTicked = false;
    f.preview->ResetPreviousObject(1);
    EXPECT_EQ(f.rec(1).meshBuilder->GetQuality(), rm::kQualityLitWireframe);
    f.view.texturedTicked = true;
    f.preview->ResetPreviousObject(1);
    EXPECT_TRUE(axesOn(3));
    EXPECT_EQ(f.rec(1).frame->GetVisuals().size(), 1u);
    EXPECT_EQ(f.rec(1).frame->GetChildren().size(), 1u); // only the barrel
    EXPECT_EQ(f.rec(1).meshBuilder->GetQuality(), rm::kQualityLitSolid);
    EXPECT_EQ(f.rec(1).meshBuilder->GetFace(0)->GetColor(), rm::PackColor(0.25f, 0.25f, 0.75f));
    // Without the reset, a new selection still takes the axes along.
    f.preview->ShowSelection(2, true);
    EXPECT_FALSE(axesOn(3));
    EXPECT_TRUE(axesOn(2));
    for (int i : {0, 1, 3})
        EXPECT_FALSE(axesOn(i)) << i;
}

TEST(ScenePreview, HideAndShowKeepTheShownFlagTrue)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    f.preview->ShowSelection(1, false);
    f.preview->HideObject(1);
    EXPECT_FALSE(f.rec(1).visible);
    EXPECT_TRUE(f.rec(1).frame->GetVisuals().empty()); // mesh and axes gone
    f.preview->HideObject(1);
    EXPECT_TRUE(f.rec(1).frame->GetVisuals().empty());
    f.preview->showObject(1);
    EXPECT_TRUE(f.rec(1).visible);
    EXPECT_EQ(f.rec(1).frame->GetVisuals().size(), 2u); // the mesh and its axes again
    f.preview->showObject(1);
    EXPECT_EQ(f.rec(1).frame->GetVisuals().size(), 2u);
    EXPECT_EQ(f.view.ticks,
              (std::vector<std::pair<int, bool>>{{1, false}, {1, false}, {1, true}, {1, true}}));
}

TEST(ScenePreview, ResetPeoObjectPutsTheFrameBackAtItsMatrix)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.ship.model.objects[3].matrix = translated(10, 0, 0);
    // A quarter turn about Z, column form.
    Matrix &m = f.ship.model.objects[3].matrix;
    m[0] = 0, m[1] = -1, m[4] = 1, m[5] = 0;
    f.load();
    const Matrix before = f.rec(3).frame->GetTransform(f.preview->modelFrame);
    f.rec(3).frame->SetPosition(f.preview->modelFrame, 0, 0, 0);
    f.rec(3).frame->SetQuaternion(f.preview->modelFrame, {0, 0, 0, 0});
    f.preview->ResetPeoObject(3);
    const Matrix after = f.rec(3).frame->GetTransform(f.preview->modelFrame);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-6) << i;
    EXPECT_FLOAT_EQ(after[3], 10);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

TEST(ScenePreview, AFailedBuildIsReportedAndTheNextObjectStillBuilds)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.ship.model.objects[1].polygons[3].vertex2 = 99;
    f.load();
    ASSERT_GE(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].context.errModule, "modPeo");
    EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "Add3Dobject");
    EXPECT_EQ(f.t.errors.reported[0].context.errStep, "1");
    EXPECT_TRUE(f.rec(3).visible);
}

TEST(ScenePreview, DeletedObjectsAreSkipped)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(boxObject("Hull", {-1, -1, -1}, {1, 1, 1}));
    f.ship.model.objects.push_back(boxObject("Gone", {-1, -1, -1}, {1, 1, 1}));
    f.ship.model.objects[1].isDeleted = true;
    f.load();
    EXPECT_EQ(f.rec(1).frame, nullptr);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// An object without polygons (an OBJ group that only holds the vertex lists, a root object
// that is only a pivot) draws nothing, yet its daughters, the world axes and the markers hang
// on its frame: the ship shows all the same.
TEST(ScenePreview, AnObjectWithoutPolygonsStillCarriesItsDaughters)
{
    PreviewFixture f;
    f.ship.model.objects.push_back(makeObject("default", 0));
    f.ship.model.objects.push_back(boxObject("pPlane1", {-4, -1, -2}, {4, 1, 2}));
    f.ship.model.objects.push_back(makeObject("Pivot", 0));
    f.ship.model.objects.push_back(boxObject("Gun", {-1, -1, -1}, {1, 1, 1}));
    f.ship.model.objects[0].matrix = translated(0, 3, 0);
    f.ship.model.objects[1].motherKey = 1;
    f.ship.model.objects[2].motherKey = 2;
    f.ship.model.objects[3].motherKey = 3;
    f.load();
    ASSERT_TRUE(f.t.errors.reported.empty()) << f.t.errors.reported[0].description;
    const Object3D &root = f.rec(0);
    ASSERT_NE(root.frame, nullptr);
    EXPECT_EQ(root.frame->GetName(), "peo_default");
    EXPECT_EQ(root.name, "default");
    EXPECT_EQ(root.frame->GetParent(), f.preview->modelFrame);
    EXPECT_FALSE(root.visible);
    EXPECT_EQ(f.rec(1).frame->GetParent(), root.frame);
    EXPECT_EQ(f.rec(2).frame->GetParent(), f.rec(1).frame);
    EXPECT_EQ(f.rec(3).frame->GetParent(), f.rec(2).frame);
    // Placed by its matrix, and its daughters with it.
    EXPECT_FLOAT_EQ(f.rec(1).frame->GetPosition(nullptr).y, 3);
    EXPECT_TRUE(f.rec(1).visible);
    EXPECT_TRUE(f.rec(3).visible);
    // Only the drawn objects size the view: the empty ones' flat boxes do not.
    EXPECT_EQ(f.ship.frame.modelExtent, 8);
    for (const Object3D &axis : f.preview->worldAxes)
        EXPECT_EQ(axis.frame->GetParent(), root.frame);
    // Nothing to show, nothing to hide: no failure.
    f.preview->showObject(0);
    f.preview->HideObject(2);
    EXPECT_TRUE(f.t.errors.reported.empty());
}

// Nothing to draw is no failure: a ship of empty objects, or none at all, gets no world axes.
TEST(ScenePreview, NothingToDrawGetsNoWorldAxes)
{
    for (const int objects : {0, 2}) {
        PreviewFixture f;
        for (int i = 0; i < objects; ++i)
            f.ship.model.objects.push_back(makeObject("Empty" + std::to_string(i), 0));
        f.load();
        EXPECT_TRUE(f.t.errors.reported.empty()) << objects;
        EXPECT_FALSE(f.preview->HasShipToDraw()) << objects;
        for (const Object3D &axis : f.preview->worldAxes) {
            EXPECT_EQ(axis.frame, nullptr) << objects;
            EXPECT_EQ(axis.meshBuilder, nullptr) << objects;
        }
    }
}

// A rebuild after the last polygon went takes the old mesh out and keeps the frame.
TEST(ScenePreview, ARebuildWithoutPolygonsTakesTheMeshAway)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    const rm::FramePtr frame = f.rec(1).frame;
    f.ship.model.objects[1].polygons.clear();
    f.preview->Add3Dobject(1);
    EXPECT_TRUE(f.t.errors.reported.empty());
    EXPECT_EQ(f.rec(1).frame, frame);
    EXPECT_FALSE(f.rec(1).visible);
    EXPECT_TRUE(frame->GetVisuals().empty());
    EXPECT_EQ(f.rec(2).frame->GetParent(), frame);
}

TEST(ScenePreview, CleanupTakesTheShipOutOfTheScene)
{
    PreviewFixture f;
    hullTurretBarrel(f.ship);
    f.load();
    EXPECT_TRUE(f.preview->ModelFrameHasChildren());
    EXPECT_EQ(f.preview->lightFrame->GetLights().size(), 1u);
    f.preview->DetachObjectFrames(4);
    f.preview->RemoveLight();
    f.preview->EraseObjectViews();
    EXPECT_FALSE(f.preview->ModelFrameHasChildren());
    EXPECT_TRUE(f.preview->lightFrame->GetLights().empty());
    EXPECT_TRUE(f.preview->peo3Dobjects.empty());
    // The light stands at (-e, -e, 0) from the camera.
    f.load();
    const Vec3 l = f.preview->lightFrame->GetPosition(f.preview->cameraFrame);
    EXPECT_FLOAT_EQ(l.x, -8);
    EXPECT_FLOAT_EQ(l.y, -8);
}

} // namespace
} // namespace hf::test
