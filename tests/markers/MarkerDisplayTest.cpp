/*
 * Checks how ticks in the marker tree show and hide 3D markers, and how a marker's colour follows
 * from its kind, its name and the ship's data. Marker bytes are parsed into a chunk table, tree
 * nodes and preview objects that share one index, so node "d5" stands for chunk 5 and preview slot
 * 5. The tests call the handlers directly, then read back visibility, attached visuals, ticks,
 * mesh colours and reported errors. Colour tests skip the parsing and fill a single slot by hand,
 * where the mesh has to be created before it can be coloured.
 */
#include "markers/MarkerDisplay.h"

#include "markers/MexBuilder.h"
#include "markers/MexFile.h"
#include "preview/MarkerShapes.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

// Slots follow the order in which the chunks are written: 0 is the sphere, 1 the box, 2 to 4 the
// guns and 5 the damage point. The tests use these numbers directly, so inserting a chunk shifts
// the node keys and slots after it.
struct LoadedMarkers : MarkerFixture {
    LoadedMarkers()
    {
        // Three guns, a damage point, the sphere and the box.
        MexBytes m(258, 6);
        // The number after the name matches the length of the body: 4 for the integer, 12 for the
        // vector and 4 for the float make 20. The box likewise has 4 + 12 + 12 = 28.
        m.chunk("Col", "Col0", 20).i32(1).vec(0, 0, 0).f32(3);
        m.chunk("Rct", "Rct0", 28).i32(0).vec(-1, -1, -1).vec(2, 2, 2);
        for (int g = 0; g < 3; ++g)
            m.chunk("Gun", "Gun" + std::to_string(g), 32)
                .coneBody({0, 0, float(g)}, {0, 0, 1}, 5, 5);
        m.chunk("Dmg", "Dmg0", 32).coneBody({1, 0, 0}, {1, 0, 0}, 15, 5);
        GetMexInfoFromBytes(ctx, m.bytes, "fixture");
    }
    bool shown(int i) { return preview->mex3Dobjects[std::size_t(i)].visible; }
    // Counts what hangs on the marker's frame, separately from the visible flag. A marker attached
    // twice would still look right by its flag alone.
    std::size_t visuals(int i)
    {
        return preview->mex3Dobjects[std::size_t(i)].frame->GetVisuals().size();
    }
};

TEST(MarkerDisplay, GroupTickShowsItsMarkersAndTicksTheirNodes)
{
    LoadedMarkers f;
    ASSERT_EQ(f.ship.markers.treeMex.NodeOf("gRoot").text, "Guns (3)");
    // The count so far is kept because loading may already have rendered; only the growth after
    // the tick matters.
    const int renders = f.canvas.renders;
    treeMex_NodeCheck(f.ctx, "gRoot", true);
    for (int g = 2; g <= 4; ++g) {
        EXPECT_TRUE(f.shown(g));
        EXPECT_EQ(f.visuals(g), 1u);
        EXPECT_TRUE(f.ship.markers.treeMex.Checked("g" + std::to_string(g)));
    }
    // Slots 0 and 5 lie outside the group on either side, so they catch a tick that spreads too
    // far.
    EXPECT_FALSE(f.shown(0));
    EXPECT_FALSE(f.shown(5));
    EXPECT_GT(f.canvas.renders, renders);
    // Ticking again does not show a marker twice.
    treeMex_NodeCheck(f.ctx, "gRoot", true);
    EXPECT_EQ(f.visuals(2), 1u);
    treeMex_NodeCheck(f.ctx, "gRoot", false);
    for (int g = 2; g <= 4; ++g) {
        EXPECT_FALSE(f.shown(g));
        // Unticking must detach the visual as well as clear the flag, or the next tick would
        // attach a second one.
        EXPECT_EQ(f.visuals(g), 0u);
        EXPECT_FALSE(f.ship.markers.treeMex.Checked("g" + std::to_string(g)));
    }
    EXPECT_TRUE(f.t.errors.reported.empty());
}

TEST(MarkerDisplay, RootTakesEveryNodeAndMarkerWithIt)
{
    LoadedMarkers f;
    treeMex_NodeCheck(f.ctx, "Root", true);
    // Group nodes are included here, not just the markers, so the tick has to travel through every
    // level of the tree.
    for (const auto &n : f.ship.markers.treeMex.Nodes())
        EXPECT_TRUE(n.checked) << n.key;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(f.shown(i)) << i;
    treeMex_NodeCheck(f.ctx, "Root", false);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(f.shown(i)) << i;
}

TEST(MarkerDisplay, NodeTickGivesTheMarkerItsOwnColourBack)
{
    LoadedMarkers f;
    auto &mesh = *f.preview->mex3Dobjects[5].meshBuilder;
    // The mesh takes fractions from 0 to 1 while chunk colours run from 0 to 255, so 1 reads back
    // as 255.
    mesh.SetColorRGB(1, 1, 1); // the selection's white
    treeMex_NodeCheck(f.ctx, "d5", true);
    EXPECT_TRUE(f.shown(5));
    const rm::Color c = mesh.GetFace(0)->GetColor();
    // Red is the telling channel: white and the damage point's own 0, 255, 255 differ only there.
    EXPECT_EQ(rm::GetRed(c), 0);
    EXPECT_EQ(rm::GetGreen(c), 255);
    EXPECT_EQ(rm::GetBlue(c), 255);
    treeMex_NodeCheck(f.ctx, "d5", false);
    EXPECT_FALSE(f.shown(5));
}

TEST(MarkerDisplay, ANodeNamingNoSlotFailsAndChangesNothing)
{
    LoadedMarkers f;
    // The fixture has six slots, so key g40 points past the table although its parent is a valid
    // group.
    f.ship.markers.treeMex.AddNode("g40", "gRoot", "left over");
    treeMex_NodeCheck(f.ctx, "gRoot", true);
    ASSERT_EQ(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].context.errModule, "frmHullforge");
    EXPECT_EQ(f.t.errors.reported[0].context.errProcedure, "treeMex_NodeCheck");
    // The step names the node that was ticked, not the child that caused the failure.
    EXPECT_EQ(f.t.errors.reported[0].context.errStep, "gRoot");
    // Gun 2 has a valid slot and still stays hidden, so one bad child stops the whole group
    // instead of leaving it half shown.
    EXPECT_FALSE(f.shown(2));
    EXPECT_FALSE(f.ship.markers.treeMex.Checked("gRoot"));
}

TEST(MarkerDisplay, ColoursByKind)
{
    struct Case {
        const char *kind;
        const char *name;
        // The colour held by the chunk beforehand matters for some kinds: a black "k" becomes 200,
        // 0, 255, while one already holding 0, 0, 255 keeps it. For "g" the name decides instead,
        // so Gun3 turns red and beam0 green.
        float before[3];
        float after[3];
        int quality;
    };
    const Case cases[] = {
        {"c", "Col0", {0, 0, 0}, {255, 255, 255}, rm::kQualityWireframe},
        {"r", "Rct0", {0, 0, 0}, {255, 255, 255}, rm::kQualityWireframe},
        {"g", "Gun3", {0, 0, 0}, {255, 0, 0}, rm::kQualityWireframe},
        {"g", "beam0", {0, 0, 0}, {0, 255, 0}, rm::kQualityWireframe},
        {"g", "Rep0", {0, 0, 0}, {0, 255, 0}, rm::kQualityWireframe},
        {"g", "Gun0", {0, 0, 0}, {255, 0, 0}, rm::kQualityWireframe}, // opened without ship data
        {"d", "Dmg0", {0, 0, 0}, {0, 255, 255}, rm::kQualityWireframe},
        {"e", "Eng0", {0, 0, 0}, {255, 255, 0}, rm::kQualityWireframe},
        {"s", "Sal0", {0, 0, 0}, {0, 0, 255}, rm::kQualityWireframe},
        {"k", "Dok0", {0, 0, 0}, {200, 0, 255}, rm::kQualityWireframe},
        {"k", "Dok1", {0, 0, 255}, {0, 0, 255}, rm::kQualityWireframe},
        {"n", "Nav0", {10, 20, 30}, {10, 20, 30}, rm::kQualityLitSolid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        // A fresh fixture for each case keeps colours and reported errors from carrying over to
        // the next.
        MarkerFixture f;
        f.ship.markers.nMexChunks = 1;
        f.ship.markers.mexChunks.assign(1, MexChunk{});
        f.preview->mex3Dobjects.assign(1, Object3D{});
        MexChunk &m = f.ship.markers.mexChunks[0];
        m.kind = c.kind;
        m.name = c.name;
        m.red = c.before[0];
        m.green = c.before[1];
        m.blue = c.before[2];
        // The order matters: the blank mesh must exist before the sphere is built and coloured,
        // and the check on face 0 below needs a mesh that has faces.
        CreateBlankMexMesh(f.ctx, c.name, 0);
        CreateSphere(f.t.services, m, f.preview->mex3Dobjects[0]);
        SetChunkColour(f.ctx, 0);
        EXPECT_EQ(m.red, c.after[0]);
        EXPECT_EQ(m.green, c.after[1]);
        EXPECT_EQ(m.blue, c.after[2]);
        const auto &mesh = *f.preview->mex3Dobjects[0].meshBuilder;
        EXPECT_EQ(mesh.GetQuality(), c.quality);
        const rm::Color packed = mesh.GetFace(0)->GetColor();
        EXPECT_EQ(rm::GetRed(packed), int(c.after[0]));
        EXPECT_EQ(rm::GetGreen(packed), int(c.after[1]));
        EXPECT_EQ(rm::GetBlue(packed), int(c.after[2]));
        EXPECT_TRUE(f.t.errors.reported.empty());
    }
}

TEST(MarkerDisplay, GunZeroIsGreenOnlyForAShipWhoseDataHasNoGun)
{
    MarkerFixture f;
    // With peoOnly left as the fixture has it, gun 0 comes out red, as the table above shows;
    // green needs a ship with data that lists no gun.
    f.ship.frame.peoOnly = false;
    f.ship.markers.nMexGuns = 1;
    f.ship.markers.nMexChunks = 1;
    f.ship.markers.mexChunks.assign(1, MexChunk{});
    f.preview->mex3Dobjects.assign(1, Object3D{});
    f.ship.markers.mexChunks[0].kind = "g";
    // Written in capitals, so the name has to match whatever its case.
    f.ship.markers.mexChunks[0].name = "GUN0";
    CreateBlankMexMesh(f.ctx, "GUN0", 0);
    SetChunkColour(f.ctx, 0);
    EXPECT_EQ(f.ship.markers.mexChunks[0].green, 255);
    f.guns.guns.resize(1);
    // The colour is worked out again from the current data, so the green stored by the first call
    // does not stick once a gun exists.
    SetChunkColour(f.ctx, 0);
    EXPECT_EQ(f.ship.markers.mexChunks[0].red, 255);
}

TEST(MarkerDisplay, BlankMeshIsSolidForNamesStartingWithN)
{
    MarkerFixture f;
    f.preview->mex3Dobjects.assign(2, Object3D{});
    CreateBlankMexMesh(f.ctx, "nose", 0);
    CreateBlankMexMesh(f.ctx, "Gun0", 1);
    // This is the quality of the blank mesh alone; the colour table above expects kQualityLitSolid
    // for "Nav0" after SetChunkColour has run.
    EXPECT_EQ(f.preview->mex3Dobjects[0].meshBuilder->GetQuality(), rm::kQualitySolid);
    EXPECT_EQ(f.preview->mex3Dobjects[1].meshBuilder->GetQuality(), rm::kQualityWireframe);
    EXPECT_EQ(f.preview->mex3Dobjects[0].name, "nose");
    // A slot the table does not have: the error window with the step text.
    CreateBlankMexMesh(f.ctx, "Gun0", 3);
    ASSERT_EQ(f.t.errors.reported.size(), 1u);
    EXPECT_EQ(f.t.errors.reported[0].context.errStep, "Gun0|3");
}

} // namespace
} // namespace hf::test

namespace hf::test {
namespace {

TEST(MarkerDisplay, ResetViewGivesTheLastSelectedMarkerItsColourBack)
{
    // Stands in for the marker window and reports "d5" as the last selected key. It is declared
    // before the fixture and so destroyed after it, which keeps the pointer passed to Attach valid
    // for the preview's whole life.
    struct LastSelected : PreviewMarkerPort {
        std::string MexKeyCaption() const override { return "d5"; }
    } markers;
    LoadedMarkers f;
    f.preview->Attach(&f.canvas, &f.view, &markers);
    auto &mesh = *f.preview->mex3Dobjects[5].meshBuilder;
    mesh.SetColorRGB(1, 1, 1);
    f.preview->mnuRenderReset_Click();
    EXPECT_TRUE(f.t.errors.reported.empty());
    // Resetting the view has to look up slot 5 from the key and repaint it: red falls from 255 to
    // 0 while blue stays at 255.
    EXPECT_EQ(rm::GetRed(mesh.GetFace(0)->GetColor()), 0);
    EXPECT_EQ(rm::GetBlue(mesh.GetFace(0)->GetColor()), 255);
}

} // namespace
} // namespace hf::test
