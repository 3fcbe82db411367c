// The editor as a modder uses it: the main window built as the program builds it (the PEO
// model with LiF textures, the scene preview on the canvas), driven through its menus, tree
// and panel on ships made by our own writer, and on damaged or hostile files.
#include "frame/ui/frmHullforge.h"

#include "animation/ui/KeyframesPage.h"
#include "base/MemoryPrefsStore.h"
#include "base/NumberRules.h"
#include "base/Paths.h"
#include "frame/LifTexturePort.h"
#include "frame/MexMarkerPort.h"
#include "frame/PeoModelPort.h"
#include "frame/ScenePreviewPort.h"
#include "frame/ShipDataPort.h"
#include "frame/ui/PreviewBinding.h"
#include "markers/MexBuilder.h"
#include "model/Hierarchy.h"
#include "model/PeoReader.h"
#include "model/PeoWriter.h"
#include "model/ui/ObjectsPage.h"
#include "platform/rm/Frame.h"
#include "preview/ScenePreview.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ReadOnlyFolder.h"
#include "support/ShipBuilder.h"
#include "support/StatusText.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/ui/TexturesPage.h"
#include "textures/ui/ctlThumbs.h"
#include "ui/ModalHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace hf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads through istreambuf_iterator, which takes the bytes raw and skips no whitespace. A file
// that cannot be opened gives an empty vector instead of an error, so a comparison with the
// expected non-empty bytes fails by itself when the file has vanished.
Bytes fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter content leaves no tail of an earlier file. An empty vector still
// creates the file, with length 0; the empty-file test and the first cut of
// EveryCutOfAShipFailsCleanlyOrOpensDamaged rely on that.
void writeBytes(const fs::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Every frame below `frame`, at any depth.
int framesBelow(const rm::FramePtr &frame)
{
    // The frame passed in is not counted: a frame without children gives 0, and one with a single
    // child that has two children of its own gives 1 + 2 = 3.
    int count = 0;
    for (const rm::FramePtr &child : frame->GetChildren())
        count += 1 + framesBelow(child);
    return count;
}

// Appends in depth-first order, a parent before its children, and leaves out the frame it was
// called with. It does not clear the list, so callers start from an empty one.
void collectBelow(const rm::FramePtr &frame, std::vector<rm::FramePtr> &frames)
{
    for (const rm::FramePtr &child : frame->GetChildren()) {
        frames.push_back(child);
        collectBelow(child, frames);
    }
}

// The object meshes shown below the model frame (not the world or local axes).
int objectMeshes(const ScenePreview &preview)
{
    // Counts visuals, not records: a mesh attached to two frames counts twice, and an object whose
    // mesh was taken off its frame counts zero. Visuals on the model frame itself are not looked
    // at, since collectBelow leaves that frame out. Meshes of visible markers are included, which
    // the clone test allows for.
    std::vector<rm::FramePtr> frames;
    collectBelow(preview.modelFrame, frames);
    int count = 0;
    for (const rm::FramePtr &frame : frames)
        for (const auto &mesh : frame->GetVisuals()) {
            // The axes may hang anywhere below the model frame, and the local axes move with the
            // selection, so they are told apart by their mesh and not by where they are found.
            bool axes = mesh == preview.localAxesObject.meshBuilder;
            for (const Object3D &axis : preview.worldAxes)
                axes = axes || mesh == axis.meshBuilder;
            count += axes ? 0 : 1;
        }
    return count;
}

// Frames below the model frame that no view record holds: beyond the reach of every command.
int strayFrames(const ScenePreview &preview)
{
    // Four kinds of record may own a frame here: local axes, world axes, objects and markers. A
    // new kind of record with frames below the model frame has to be added to these checks, or its
    // frames count as strays and the tests that expect 0 fail.
    std::vector<rm::FramePtr> frames;
    collectBelow(preview.modelFrame, frames);
    int count = 0;
    for (const rm::FramePtr &frame : frames) {
        bool known = frame == preview.localAxesObject.frame;
        for (const Object3D &axis : preview.worldAxes)
            known = known || frame == axis.frame;
        for (const Object3D &view : preview.peo3Dobjects)
            known = known || frame == view.frame;
        for (const Object3D &marker : preview.mex3Dobjects)
            known = known || frame == marker.frame;
        count += known ? 0 : 1;
    }
    return count;
}

// The default plan is the five-object ship that many tests count on. Tests address objects from 0
// (Root 0, Hull 1, Wing 2, Turret 3, Gun 4), but mothers are numbered from 1: Gun has mother 4,
// which is Turret, object 3. Adding or removing an object here breaks the expected node counts and
// the offsets computed from five records.
struct ShipPlan {
    // Name and mother (1-based record, 0 = none) of each object.
    std::vector<std::pair<std::string, int>> objects = {
        {"Root", 0}, {"Hull", 1}, {"Wing", 2}, {"Turret", 1}, {"Gun", 4}};
    // Names carry no extension: "hull_tex" is matched by the file hull_tex.LiF that the tests put
    // beside the ship. Each name also brings one material, so two names give a ship with two
    // materials.
    std::vector<std::string> textures = {"hull_tex"};
    bool expansion = false;
};

// A ship written by our own writer; each object a fan of triangles, object 3 moved and turned.
void writeShip(const fs::path &file, const ShipPlan &plan)
{
    // The writer gets services and a ship of its own, so making the test file leaves nothing in
    // the prompts and errors of the window under test.
    test::TestServices t;
    Ship ship;
    for (const auto &[name, mother] : plan.objects) {
        PeoObject o = test::makeObject(name, 2, 0.5f, 0);
        o.motherKey = mother;
        ship.model.objects.push_back(o);
    }
    // A plan of three objects or fewer, such as the small ship of
    // ASecondShipLeavesNothingOfTheFirst, keeps its matrices as makeObject gives them.
    if (ship.model.objects.size() > 3) {
        // The matrix holds its translation in elements 3, 7 and 11, so the Turret sits at (0.5,
        // -1.25, 3). ApplyInACommaLocaleKeepsTheShownMatrix and AClickOnEmptySpaceSelectsNothing
        // expect these numbers in the panel.
        Matrix &m = ship.model.objects[3].matrix;
        m[3] = 0.5f;
        m[7] = -1.25f;
        m[11] = 3.0f;
        // A turn of 0.5 radians about y.
        m[0] = m[10] = std::cos(0.5f);
        m[2] = std::sin(0.5f);
        m[8] = -std::sin(0.5f);
    }
    // Material i and texture i are made as a pair, so the order of the plan's names is the order
    // of the materials. The textures go in without an image and marked as not found; whether a LiF
    // exists is settled when the file is opened.
    for (std::size_t i = 0; i < plan.textures.size(); ++i) {
        ship.model.materials.push_back(test::makeMaterial(std::int32_t(i)));
        ship.model.textures.push_back({plan.textures[i], false, nullptr});
    }
    // The order matters: the object tree is built from the finished tables, the hierarchy keys are
    // then recalculated from that tree, and the save has to come last so that the links it writes
    // are the recalculated ones.
    test::finishTables(ship);
    BuildObjectTree(ship);
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    SavePEO(ship, t.services, file, plan.expansion);
}

// Every pixel has the value 1, so the default 4 by 2 picture needs 8 bytes of it. The two team
// tables are the same zeroed array.
void writeLif(const fs::path &file, int w = 4, int h = 2)
{
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), 200, 50, 0};
    std::array<std::uint8_t, 256> team{};
    test::LifBuilder::Canonical(w, h, std::vector<std::uint8_t>(std::size_t(w * h), 1), palette,
                                team, team)
        .write(file);
}

// The main window as the program builds it.
struct RealWindow {
    // The order of these members is part of the design. They are destroyed from last to first, so
    // the window goes before the ports, the ship, the preferences store and the services it was
    // given. The texture port also takes the ship in its initialiser and therefore has to stand
    // after it.
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    std::shared_ptr<LifTexturePort> textures = std::make_shared<LifTexturePort>(ship);
    std::shared_ptr<ScenePreview> preview;
    NullMexChecks checks;
    std::shared_ptr<MexMarkerPort> markers;
    std::unique_ptr<frmHullforge> w;

    RealWindow()
    {
        // The preferences are set before the window is built, so it never sees other values for
        // them.
        t.prefs.AlwaysShowBackup = false;
        t.prefs.ObjectSharing = false;
        // Starts from ports that do nothing and replaces the model, preview and marker ports with
        // the real ones. The fixture keeps its own shared handles to textures, preview and
        // markers, because the ports themselves are moved into the window and the tests still need
        // to reach them.
        LoadPorts ports = NullLoadPorts();
        ports.model = std::make_shared<PeoModelPort>(textures);
        preview = std::make_shared<ScenePreview>(ship, t.services);
        ports.preview = std::make_shared<ScenePreviewPort>(preview);
        markers = std::make_shared<MexMarkerPort>(preview, checks);
        ports.markers = std::make_shared<ShipDataPort>(markers);
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, std::move(ports), env);
        // A fixed text instead of the clock keeps whatever the pipeline dates the same from run to
        // run.
        w->pipeline().now = [] { return "today"; };
        // The texture sinks and the frame view come from the window, while the window needs its
        // ports to be built. The circle is broken here: ports first, then the window, then these
        // links, and Form_Load after them so that start-up already finds everything connected.
        textures->setSinks(w->textureSinks());
        markers->setFrameView(w.get());
        new PreviewBinding(*w, *preview);
        w->Form_Load();
        // Start-up questions (a canvas that cannot start without a display) are not the test's.
        t.prompts.asked.clear();
    }

    std::string path(const std::string &name) const { return folder.text() + name; }
    void open(const std::string &file)
    {
        // The answer to the file dialog has to be queued before the action is triggered, as the
        // dialog is asked for during the trigger. Each call queues one path for one open.
        t.prompts.files.push_back(file);
        w->mnuFileOpen->trigger();
    }
    // Opens the file as open() does and gives the text of the load summary it showed, "" when
    // it showed none (the summary is closed at once).
    std::string openForSummary(const std::string &file)
    {
        // The action that closes the dialog must exist before open() runs, because a modal dialog
        // keeps open() from returning until it is closed. The text is copied out before the close.
        // A dialog without an "AdequateNotes" box is closed as well and leaves the result empty.
        std::string summary;
        const test::ModalAction closeSummary([&](QWidget *modal) {
            if (auto *box = modal->findChild<QPlainTextEdit *>("AdequateNotes"))
                summary = box->toPlainText().toStdString();
            modal->close();
        });
        open(file);
        return summary;
    }
    // Uses EXPECT and not ASSERT, since an ASSERT may stand only in a function that returns void.
    // A wrong name is thus recorded as a failure and the caller receives null.
    template <class T> T *find(const QString &name) const
    {
        T *found = w->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTreeWidget *tree() const { return w->objectsPage().treeHierarchy; }
    // The iterator walks nested items too, whether their parents are expanded or collapsed.
    // topLevelItemCount would see the roots alone.
    int treeNodes() const
    {
        int count = 0;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            ++count;
        return count;
    }
    int textureRows() const { return w->texturesPage().lstTextures->topLevelItemCount(); }
    int thumbnails() const { return w->texturesPage().ctlThumbs1->Count(); }
    int modelFrames() const { return framesBelow(preview->modelFrame); }
    int modelVisuals() const { return objectMeshes(*preview); }
    int strays() const { return strayFrames(*preview); }
    std::string status() const { return test::StatusText(*w); }
    std::vector<std::string> errors() const { return test::ErrorsWithContext(t.errors); }
};

// What a fresh window shows for a ship: the yardstick for leftovers of an earlier ship.
struct Picture {
    // All fields take part in the defaulted comparison, so a field added here is compared without
    // further work, but pictureOf has to fill it.
    int nodes, rows, thumbs, frames, visuals, objects, strays;
    bool operator==(const Picture &) const = default;
};
// GoogleTest uses this operator to print both sides when two pictures differ; without it a failure
// would show raw bytes.
std::ostream &operator<<(std::ostream &out, const Picture &p)
{
    return out << "nodes " << p.nodes << " rows " << p.rows << " thumbs " << p.thumbs << " frames "
               << p.frames << " visuals " << p.visuals << " objects " << p.objects;
}
Picture pictureOf(const RealWindow &win)
{
    // The values are matched to the fields by position, and all of them are int, so the compiler
    // does not notice two that are swapped. Keep this list in the order of the declaration.
    return {win.treeNodes(),   win.textureRows(),  win.thumbnails(),
            win.modelFrames(), win.modelVisuals(), int(win.ship.model.objects.size()),
            win.strays()};
}

TEST(MainWindowQa, AShipOpensThroughTheMenuWithItsTextureAndPreview)
{
    RealWindow win;
    writeShip(win.folder.path() / "ship.peo", {});
    writeLif(win.folder.path() / "hull_tex.LiF");
    win.open(win.path("ship.peo"));
    // The text after << is evaluated only when the expectation fails, which here means there is at
    // least one error. That is why errors()[0] does not touch an empty list on success; the same
    // form is used in the tests below.
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    EXPECT_EQ(win.status(), "Ship loaded");
    EXPECT_EQ(win.treeNodes(), 5);
    EXPECT_EQ(win.textureRows(), 1);
    EXPECT_EQ(win.thumbnails(), 1);
    // The LiF was found by name next to the ship, which also accounts for the one thumbnail above.
    EXPECT_TRUE(win.ship.model.textures[0].lifFound);
    EXPECT_EQ(win.preview->peo3Dobjects.size(), 5u);
    std::cerr << pictureOf(win) << "\n";
}

// Overwrites four bytes with the lowest byte first: 0x7FFFFF00 is stored as 00 FF FF 7F, and -5 as
// FB FF FF FF. The cast to unsigned makes the shifts well defined for negative values. There is no
// range check, so `at` must leave room for four bytes.
void putI32(Bytes &bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

// A failed open leaves no ship: nothing to save, nothing shown, the file as it was.
void expectCleanFailure(const RealWindow &win, const fs::path &file, const Bytes &before,
                        const std::string &what)
{
    // `before` is what the test itself wrote to the file, and `what` names the case in each
    // message, as the callers run many cases through this function. The checks are EXPECTs, so one
    // failure does not hide the others.
    EXPECT_FALSE(win.errors().empty()) << what;
    // rfind with position 0 can match at the start alone, so this tests for a prefix; the rest of
    // the status text is free to vary.
    EXPECT_EQ(win.status().rfind("Load failed", 0), 0u) << what << ": " << win.status();
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled()) << what;
    EXPECT_FALSE(win.w->mnuFileSaveAs->isEnabled()) << what;
    EXPECT_EQ(win.treeNodes(), 0) << what;
    EXPECT_EQ(win.modelVisuals(), 0) << what;
    EXPECT_EQ(fileBytes(file), before) << what;
}

// A cut through the header or the object records is no ship; a later cut loses lists and
// names, and the rest opens as a damaged ship to be saved under a new name.
TEST(MainWindowQa, EveryCutOfAShipFailsCleanlyOrOpensDamaged)
{
    for (bool expansion : {false, true}) {
        // One window serves all cuts of an edition, so each open also has to cope with what the
        // previous failed or damaged one left behind.
        RealWindow win;
        const fs::path whole = win.folder.path() / "whole.peo";
        ShipPlan plan;
        plan.expansion = expansion;
        writeShip(whole, plan);
        writeLif(win.folder.path() / "hull_tex.LiF");
        const Bytes bytes = fileBytes(whole);
        // The border between the two outcomes: the header plus five object records, whose size
        // differs between the editions. The 5 is the object count of the default plan.
        const std::size_t recordsEnd =
            kPeoHeaderSize + 5 * (expansion ? kPeoRecordSize1280 : kPeoRecordSize1026);
        // The cuts keep k sevenths of the file. For 700 bytes that would be 0, 100, 200 and so on
        // up to 600, so the first case is an empty file. The full length is opened after the loop.
        for (int k = 0; k < 7; ++k) {
            const std::string name = "cut" + std::to_string(k) + ".peo";
            const std::string what = name + (expansion ? " 1280" : " 1026");
            const fs::path file = win.folder.path() / name;
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * k / 7));
            writeBytes(file, cut);
            // Without this the errors of the previous cut would satisfy the check that this one
            // reported something.
            win.t.errors.reported.clear();
            // A ship opened with damage shows its load summary.
            const test::ModalAction closeSummary([](QWidget *modal) { modal->close(); });
            win.open(win.path(name));
            // A cut exactly at recordsEnd still holds all records and so counts as damaged, not as
            // failed; hence the strict comparison.
            if (cut.size() < recordsEnd) {
                expectCleanFailure(win, file, cut, what);
                continue;
            }
            EXPECT_FALSE(win.errors().empty()) << what;
            EXPECT_EQ(win.status().rfind("Ship opened with damage: ", 0), 0u)
                << what << ": " << win.status();
            // Saving over the damaged file would make the loss permanent, so plain Save stays shut
            // while Save As is offered. The five nodes show that the object records survived
            // whole.
            EXPECT_FALSE(win.w->mnuFileSave->isEnabled()) << what;
            EXPECT_TRUE(win.w->mnuFileSaveAs->isEnabled()) << what;
            EXPECT_EQ(win.treeNodes(), 5) << what;
            EXPECT_EQ(fileBytes(file), cut) << what;
        }
        // And the whole file still opens in the same window.
        win.t.errors.reported.clear();
        // A good file after seven bad ones shows that no failure state sticks to the window.
        win.open(win.path("whole.peo"));
        EXPECT_TRUE(win.errors().empty());
        EXPECT_EQ(win.treeNodes(), 5);
    }
}

TEST(MainWindowQa, HostileCountsAndOffsetsFailCleanly)
{
    // This window is never opened on anything; it lends its scratch folder for the good file from
    // which all cases are derived.
    RealWindow probe;
    const fs::path good = probe.folder.path() / "good.peo";
    writeShip(good, {});
    const Bytes bytes = fileBytes(good);
    // Start of the first object record. Adding one record size reaches the second, and the small
    // numbers added in the table select a field within a record.
    const std::size_t record = kPeoHeaderSize;
    // The material list begins directly after the five object records of the 1026 edition; its
    // first record has the texture name offset 20 bytes in.
    const std::int32_t m0 = kPeoHeaderSize + 5 * kPeoRecordSize1026;
    struct Case {
        const char *what;
        std::size_t at;
        std::int32_t value;
    };
    // Each case damages one number, at an absolute position in the file. Besides sizes and offsets
    // that point outside, it holds links that lead astray: the daughter link with the value
    // kPeoHeaderSize points from the first record back to that same record, so a reader that
    // simply followed it would never come to an end.
    const Case cases[] = {
        {"object count huge", 40, 0x7FFFFFFF},
        {"object count negative", 40, -1},
        {"object count zero", 40, 0},
        {"material count huge", 24, 0x7FFFFFFF},
        {"material count negative", 24, -5},
        {"material offset outside", 32, 0x7FFFFFF0},
        {"vertex count huge", record + 8, 0x7FFFFFFF},
        {"face-normal count huge", record + 12, 0x40000000},
        {"vertex-normal count huge", record + 16, 0x40000000},
        {"polygon count huge", record + 20, 0x7FFFFFFF},
        {"polygon count negative", record + 20, -1},
        {"vertex offset outside", record + 24, 0x7FFFFFF0},
        {"vertex offset negative", record + 24, -16},
        {"normal offset outside", record + 28, 0x7FFFFFF0},
        {"polygon offset negative", record + 32, -8},
        {"name offset outside", record + 0, 0x7FFFFFFF},
        {"mother link wild", record + kPeoRecordSize1026 + 36, 0x7FFFFFFF},
        {"mother link negative", record + kPeoRecordSize1026 + 36, -112},
        {"daughter link to itself", record + 40, kPeoHeaderSize},
        {"sister link wild", record + 44, 12345},
        {"texture name offset outside", std::size_t(m0) + 20, 0x7FFFFFFF},
        {"version unknown", 8, 999},
    };
    for (const Case &c : cases) {
        // A fresh window and a fresh copy of the bytes keep the cases apart, so a failure belongs
        // to the one number named in `what`.
        RealWindow win;
        Bytes hostile = bytes;
        putI32(hostile, c.at, c.value);
        const fs::path file = win.folder.path() / "hostile.peo";
        writeBytes(file, hostile);
        // A damaged ship shows a modal summary that would block the test, so plain open() is not
        // enough here.
        const std::string summary = win.openForSummary(win.path("hostile.peo"));
        // A clean failure, a ship that loaded or one opened with damage; never a crash, never
        // a changed file.
        EXPECT_EQ(fileBytes(file), hostile) << c.what;
        // Which of the three outcomes a case has is left open on purpose; the test fixes what must
        // hold in each. A loaded ship may have fewer nodes than five, but the preview must hold
        // one view record per object, or later commands would index past one of the lists.
        if (win.status() == "Ship loaded") {
            EXPECT_GE(win.treeNodes(), 1) << c.what;
            EXPECT_EQ(win.preview->peo3Dobjects.size(), win.ship.model.objects.size()) << c.what;
        } else if (win.status().rfind("Ship opened with damage", 0) == 0) {
            EXPECT_FALSE(win.w->mnuFileSave->isEnabled()) << c.what;
            EXPECT_TRUE(win.w->mnuFileSaveAs->isEnabled()) << c.what;
            EXPECT_EQ(win.treeNodes(), 5) << c.what;
            EXPECT_EQ(win.preview->peo3Dobjects.size(), win.ship.model.objects.size()) << c.what;
            // A ship opened with damage must tell the user what was lost, not merely say so in the
            // status line.
            EXPECT_NE(summary.find("could not be read"), std::string::npos) << c.what;
        } else {
            expectCleanFailure(win, file, hostile, c.what);
        }
    }
}

TEST(MainWindowQa, ADamagedShipOpensForRepairUnderANewName)
{
    RealWindow win;
    const fs::path file = win.folder.path() / "damaged.peo";
    writeShip(file, {});
    Bytes bytes = fileBytes(file);
    // Object 2's polygon list far past the end of the file.
    putI32(bytes, kPeoHeaderSize + 2 * kPeoRecordSize1026 + 32, 0x7FFFFF00);
    writeBytes(file, bytes);
    const std::string summary = win.openForSummary(win.path("damaged.peo"));

    // Exactly one report: the unreadable list is met once and does not set off further errors in
    // the objects after it.
    ASSERT_EQ(win.t.errors.reported.size(), 1u) << win.errors()[0];
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "GetFaces");
    EXPECT_EQ(win.status(),
              "Ship opened with damage: 1 list could not be read (save it under a new name)");
    EXPECT_EQ(summary,
              "The polygon list of object 2 (Wing) could not be read; it is left empty.\n");
    EXPECT_EQ(win.treeNodes(), 5);
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled());
    // The action and the submenu it opens are enabled separately, so both are checked.
    EXPECT_FALSE(win.w->mnuFileSave->menu()->isEnabled());
    EXPECT_TRUE(win.w->mnuFileSaveAs->isEnabled());

    // Saved under a new name, the repaired ship opens whole; the damaged file is untouched.
    const std::string target = win.path("mended.peo");
    // Queues the answer for the Save As dialog, as open() does for the open dialog.
    win.t.prompts.files.push_back(target);
    win.w->mnuFileSaveAs->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_EQ(fileBytes(file), bytes);
    // Reads the saved file with the importer alone, into an empty ship and without textures, so
    // nothing held by the window can make the result look right.
    Ship copy;
    test::TestServices t;
    NullTexturePort none;
    ASSERT_TRUE(importPEO(copy, t.services, none, PathFromText(target)));
    // The damage marks are not carried into the new file: what was lost is now an ordinary empty
    // list. Wing has no polygons any more, while Gun, two records further on, is intact.
    EXPECT_TRUE(copy.model.damagedLists.empty());
    ASSERT_EQ(copy.model.objects.size(), 5u);
    EXPECT_TRUE(copy.model.objects[2].polygons.empty());
    EXPECT_EQ(copy.model.objects[4].name, "Gun");
}

// A material list that cannot be read, whole or in one texture name, makes a damaged ship:
// saved over its file it would lose the materials or name the wrong texture.
TEST(MainWindowQa, AShipWhoseMaterialsCannotBeReadOpensDamaged)
{
    // Start of the material list, as in the test above. Material records are 32 bytes apart, so
    // the texture name offset of the second one is at m0 + 32 + 20.
    const std::int32_t m0 = kPeoHeaderSize + 5 * kPeoRecordSize1026;
    struct Case {
        const char *what;
        std::size_t at;
        std::int32_t value;
        std::string summary;
        std::vector<std::string> textures; // of the materials, in order
    };
    // The two cases differ in how much is lost. A bad list offset costs all materials, so the
    // expected list of textures is empty; a bad name costs that one name, and the second material
    // stays in its place with kNoTextureName, so the first keeps its texture.
    const Case cases[] = {
        {"list offset past the end",
         32,
         0x7FFFFF00,
         "The material list could not be read; it is left empty.\n",
         {}},
        {"second texture name past the end",
         std::size_t(m0) + 32 + 20,
         0x7FFFFF00,
         "The texture name of material 1 could not be read; the material is left without "
         "texture.\n",
         {"hull_tex", kNoTextureName}},
    };
    for (const Case &c : cases) {
        RealWindow win;
        const fs::path file = win.folder.path() / "damaged.peo";
        ShipPlan plan;
        // Two textures are needed, as the second case damages material 1, which the default plan
        // does not have.
        plan.textures = {"hull_tex", "deck_tex"};
        writeShip(file, plan);
        Bytes bytes = fileBytes(file);
        putI32(bytes, c.at, c.value);
        writeBytes(file, bytes);
        const std::string summary = win.openForSummary(win.path("damaged.peo"));

        ASSERT_EQ(win.t.errors.reported.size(), 1u) << c.what;
        EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "GetMaterials") << c.what;
        EXPECT_EQ(win.status(),
                  "Ship opened with damage: 1 list could not be read (save it under a new name)")
            << c.what;
        EXPECT_EQ(summary, c.summary) << c.what;
        EXPECT_EQ(win.treeNodes(), 5) << c.what;
        EXPECT_FALSE(win.w->mnuFileSave->isEnabled()) << c.what;
        EXPECT_FALSE(win.w->mnuFileSave->menu()->isEnabled()) << c.what;
        EXPECT_TRUE(win.w->mnuFileSaveAs->isEnabled()) << c.what;
        // Follows each material's index into the texture table, which is what a wrong repair would
        // spoil. at() throws on an index outside the table instead of reading past it.
        std::vector<std::string> textures;
        for (const PeoMaterial &m : win.ship.model.materials)
            textures.push_back(win.ship.model.textures.at(std::size_t(m.textureIndex)).name);
        EXPECT_EQ(textures, c.textures) << c.what;
        EXPECT_EQ(fileBytes(file), bytes) << c.what;
    }
}

// An object whose vertex list or name cannot be read opens with the rest of the ship, to be
// mended: without vertices and polygons, or named by its record number.
TEST(MainWindowQa, AnObjectWithoutItsVerticesOrNameOpensDamaged)
{
    // Third object record, as objects count from 0. Within it, offset 0 holds the position of the
    // name and 24 that of the vertex list.
    const std::size_t wing = kPeoHeaderSize + 2 * kPeoRecordSize1026;
    struct Case {
        const char *what;
        std::size_t at;
        std::string summary;
        std::string name;
        std::size_t polygons;
    };
    // Losing the vertices takes the polygons with them, because polygons without their vertices
    // would point at nothing; hence 0 polygons in the first case. Losing the name leaves both
    // polygons. The substitute name counts from 1, so object 2 becomes Object3 while the message
    // still says object 2.
    const Case cases[] = {
        {"vertex list past the end", wing + 24,
         "The vertex list of object 2 (Wing) could not be read; it is left empty, and so is its "
         "polygon list.\n",
         "Wing", 0},
        {"name past the end", wing + 0,
         "The name of object 2 could not be read; it is named Object3.\n", "Object3", 2},
    };
    for (const Case &c : cases) {
        RealWindow win;
        const fs::path file = win.folder.path() / "damaged.peo";
        writeShip(file, {});
        Bytes bytes = fileBytes(file);
        putI32(bytes, c.at, 0x7FFFFF00);
        writeBytes(file, bytes);
        const std::string summary = win.openForSummary(win.path("damaged.peo"));

        ASSERT_EQ(win.t.errors.reported.size(), 1u) << c.what;
        EXPECT_EQ(win.status(),
                  "Ship opened with damage: 1 list could not be read (save it under a new name)")
            << c.what;
        EXPECT_EQ(summary, c.summary) << c.what;
        EXPECT_EQ(win.treeNodes(), 5) << c.what;
        ASSERT_EQ(win.ship.model.objects.size(), 5u) << c.what;
        EXPECT_EQ(win.ship.model.objects[2].name, c.name) << c.what;
        EXPECT_EQ(win.ship.model.objects[2].polygons.size(), c.polygons) << c.what;
        // An object without vertices still gets its view record, so the preview's list and the
        // model's stay the same length.
        EXPECT_EQ(win.preview->peo3Dobjects.size(), 5u) << c.what;
        EXPECT_FALSE(win.w->mnuFileSave->isEnabled()) << c.what;
        EXPECT_TRUE(win.w->mnuFileSaveAs->isEnabled()) << c.what;
        EXPECT_EQ(fileBytes(file), bytes) << c.what;
    }
}

// "S&wap" stores whatever the boxes show; the save that follows refuses a header whose
// counts do not describe the material table, and leaves the file as it was.
TEST(MainWindowQa, ASaveRefusesMaterialCountsThatDoNotMatchTheTable)
{
    RealWindow win;
    const fs::path file = win.folder.path() / "ship.peo";
    ShipPlan plan;
    plan.textures = {"hull_tex", "deck_tex"};
    writeShip(file, plan);
    const Bytes bytes = fileBytes(file);
    win.open(win.path("ship.peo"));
    ASSERT_EQ(win.status(), "Ship loaded");

    // The ship starts with 2 public materials and no local ones. Typing 7 into the public box and
    // swapping stores 7 as the local count and 0 as the public one, although the table still holds
    // two materials.
    auto *txtPublic = win.find<QLineEdit>("txtPublic");
    ASSERT_EQ(txtPublic->text(), "2");
    txtPublic->setText("7");
    QTest::mouseClick(win.find<QPushButton>("cmdSwapMtl"), Qt::LeftButton);
    ASSERT_EQ(win.ship.model.nLocalMaterials, 7);
    ASSERT_EQ(win.ship.model.nPublicMaterials, 0);

    // Clears what came before, so the single error expected next can come only from the save.
    win.t.errors.reported.clear();
    win.w->mnuSavePeo->trigger();
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].description,
              "The PEO header would name 7 local materials, but the material list holds 2; the "
              "file is not written (correct the counts on the Materials tab)");
    EXPECT_EQ(win.status(), "Save incomplete: " + win.path("ship.peo") + " not written");
    EXPECT_EQ(fileBytes(file), bytes);
}

// The object count shows from the load on; a save's HierarchyRecalc expands the whole tree,
// in the window too.
TEST(MainWindowQa, ASaveExpandsTheWholeTreeInTheWindow)
{
    RealWindow win;
    writeShip(win.folder.path() / "ship.peo", {});
    win.open(win.path("ship.peo"));
    ASSERT_EQ(win.status(), "Ship loaded");
    EXPECT_EQ(win.find<QLabel>("lblNoOfObjs")->text(), "5");

    // The tree is collapsed first; otherwise nodes left expanded by the load would let the test
    // pass without the save doing anything.
    win.tree()->collapseAll();
    win.w->mnuSavePeo->trigger();
    ASSERT_EQ(win.status(), "Save done!");
    int nodes = 0;
    for (QTreeWidgetItemIterator it(win.tree()); *it; ++it, ++nodes) {
        // Nodes without children have nothing to expand and are passed over. The count taken along
        // the way proves that the loop did visit the whole tree.
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
        }
    }
    EXPECT_EQ(nodes, 5);
}

TEST(MainWindowQa, AnEmptyFileAndAFolderNamedLikeAShipFailCleanly)
{
    // Three things that carry the right extension and are not ships, tried in one window: a file
    // of length 0, a folder and a named pipe. Each must end in a reported error.
    RealWindow win;
    const fs::path empty = win.folder.path() / "empty.peo";
    writeBytes(empty, {});
    win.open(win.path("empty.peo"));
    expectCleanFailure(win, empty, {}, "empty file");

    fs::create_directories(win.folder.path() / "x.peo");
    win.t.errors.reported.clear();
    win.open(win.path("x.peo"));
    ASSERT_FALSE(win.errors().empty());
    EXPECT_EQ(win.t.errors.reported[0].description,
              "Cannot open " + win.path("x.peo") + ": Is a directory");
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled());
    EXPECT_TRUE(fs::is_directory(win.folder.path() / "x.peo"));

    // A pipe named like a ship is no file either: the open does not wait for a writer.
    ASSERT_EQ(::mkfifo((win.folder.path() / "pipe.peo").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until somebody writes to it, so a wrong order of
    // checks in the loader would show as a hanging test here, not as a failed one.
    win.t.errors.reported.clear();
    win.open(win.path("pipe.peo"));
    ASSERT_FALSE(win.errors().empty());
    EXPECT_EQ(win.t.errors.reported[0].description,
              "Cannot open " + win.path("pipe.peo") + ": not a plain file");
}

TEST(MainWindowQa, TextureNamesWithPathsCountAsMissing)
{
    RealWindow win;
    // folder/x/y/ship.peo names "../../etc/passwd" and "a/b"; both files exist where the names
    // would lead.
    const fs::path shipFolder = win.folder.path() / "x" / "y";
    // From x/y, the name "../../etc/passwd" climbs to the scratch folder and down into its own etc
    // folder, so the test stays inside the scratch folder.
    fs::create_directories(shipFolder / "a");
    fs::create_directories(win.folder.path() / "etc");
    writeLif(win.folder.path() / "etc" / "passwd.LiF");
    writeLif(shipFolder / "a" / "b.LiF");
    ShipPlan plan;
    plan.textures = {"../../etc/passwd", "a/b"};
    writeShip(shipFolder / "ship.peo", plan);
    win.open((shipFolder / "ship.peo").string());
    EXPECT_EQ(win.status(), "Ship loaded");
    ASSERT_EQ(win.ship.model.textures.size(), 2u);
    // As the LiF files are there, "not found" can only mean that the names were turned down for
    // the path in them.
    EXPECT_FALSE(win.ship.model.textures[0].lifFound);
    EXPECT_FALSE(win.ship.model.textures[1].lifFound);
    EXPECT_EQ(win.ship.model.textures[0].image, nullptr);
    EXPECT_EQ(win.textureRows(), 2);
    // A save keeps the names as they are: they are names in the file, not files written.
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_TRUE(fs::exists(win.folder.path() / "etc" / "passwd.LiF"));
    // Loads without the dialog and reads the file just saved, so the names compared next have been
    // through a write and a read.
    win.w->LoadThisFile((shipFolder / "ship.peo").string());
    EXPECT_EQ(win.ship.model.textures[0].name, "../../etc/passwd");
    EXPECT_EQ(win.ship.model.textures[1].name, "a/b");
}

TEST(MainWindowQa, ALifWithAHugeSizeDoesNotStopTheLoad)
{
    // The sizes aim at different mistakes in 32-bit arithmetic: 100000 x 100000 is ten thousand
    // million and does not fit, 65536 x 65536 wraps round to exactly 0, 0x7FFFFFFF x 2 passes the
    // signed limit, and -4 is negative from the start.
    for (auto [w, h] : {std::pair{100000, 100000}, std::pair{0x7FFFFFFF, 2}, std::pair{-4, 2},
                        std::pair{65536, 65536}}) {
        RealWindow win;
        writeShip(win.folder.path() / "ship.peo", {});
        test::LifBuilder lif = test::LifBuilder::WithoutTeams(4, 2, {}, {});
        // The size is changed after the builder got its 4 by 2 picture, so the header promises far
        // more than the file holds.
        lif.width = w;
        lif.height = h;
        lif.write(win.folder.path() / "hull_tex.LiF");
        win.open(win.path("ship.peo"));
        EXPECT_EQ(win.status(), "Ship loaded") << w << "x" << h;
        EXPECT_EQ(win.treeNodes(), 5);
        // The texture keeps its row in the list; what is missing is the image.
        EXPECT_EQ(win.textureRows(), 1);
        EXPECT_EQ(win.ship.model.textures[0].image, nullptr) << w << "x" << h;
    }
}

TEST(MainWindowQa, ASecondShipLeavesNothingOfTheFirst)
{
    // A window that has never seen another ship gives the yardstick. The second window opens the
    // same small ship after a big one and must end with an equal picture.
    RealWindow fresh;
    ShipPlan small;
    small.objects = {{"Base", 0}, {"Mast", 1}, {"Flag", 2}};
    // No LiF is written for the second name, so the picture also covers a texture that has a row
    // but no file.
    small.textures = {"sail", "missing"};
    writeShip(fresh.folder.path() / "small.peo", small);
    writeLif(fresh.folder.path() / "sail.LiF", 2, 2);
    fresh.open(fresh.path("small.peo"));
    const Picture alone = pictureOf(fresh);
    // The yardstick must itself be free of strays, or equality with it would prove nothing about
    // them.
    EXPECT_EQ(alone.strays, 0);
    EXPECT_EQ(alone.nodes, 3);
    EXPECT_EQ(alone.rows, 2);

    RealWindow win;
    writeShip(win.folder.path() / "big.peo", {});
    writeLif(win.folder.path() / "hull_tex.LiF");
    writeShip(win.folder.path() / "small.peo", small);
    writeLif(win.folder.path() / "sail.LiF", 2, 2);
    win.open(win.path("big.peo"));
    const Picture big = pictureOf(win);
    win.open(win.path("small.peo"));
    EXPECT_EQ(pictureOf(win), alone);
    EXPECT_EQ(win.preview->peo3Dobjects.size(), 3u);
    EXPECT_EQ(win.w->keyframesPage().cmbObjectList->count(), 3);
    EXPECT_EQ(win.ship.thumbSelection.caption, "");
    // Back to the first, and the same ship twice over.
    win.open(win.path("big.peo"));
    EXPECT_EQ(pictureOf(win), big);
    win.w->LoadThisFile(win.path("big.peo"));
    win.w->LoadThisFile(win.path("big.peo"));
    EXPECT_EQ(pictureOf(win), big);
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
}

// The "&Save" submenu is what the user reaches the save commands through; after a failed
// load it must stay closed, or Save PEO writes the empty model over the damaged file.
TEST(MainWindowQa, AFailedLoadKeepsTheSaveMenuClosed)
{
    RealWindow win;
    const fs::path whole = win.folder.path() / "whole.peo";
    writeShip(whole, {});
    const Bytes bytes = fileBytes(whole);
    // Cut inside the object records: no ship at all (a later cut opens a damaged one).
    const Bytes cut(bytes.begin(),
                    bytes.begin() + std::ptrdiff_t(kPeoHeaderSize + 2 * kPeoRecordSize1026));
    const fs::path file = win.folder.path() / "cut.peo";
    writeBytes(file, cut);
    win.open(win.path("cut.peo"));
    QMenu *save = win.w->mnuFileSave->menu();
    // An ASSERT, because the pointer is used in the checks that follow.
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    // An unsupported file runs no load but passes through the busy period all the same.
    win.open(win.path("notes.txt"));
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled());
    // A good ship opens the menu; a failed one after it closes it again.
    win.open(win.path("whole.peo"));
    EXPECT_TRUE(win.w->mnuFileSave->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    // The failed load must also undo the enabled state that the good ship left behind.
    win.open(win.path("cut.peo"));
    EXPECT_FALSE(win.w->mnuFileSave->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(fileBytes(file), cut);
}

// What a save must keep: names, links, matrices, geometry, materials and texture names.
void expectSameModel(const ShipModel &a, const ShipModel &b, const std::string &what)
{
    // An ASSERT in here ends this function but not the calling test. It guards the loops, which
    // index `b` with the length of `a`.
    ASSERT_EQ(a.objects.size(), b.objects.size()) << what;
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        const PeoObject &x = a.objects[i];
        const PeoObject &y = b.objects[i];
        EXPECT_EQ(x.name, y.name) << what << " " << i;
        EXPECT_EQ(x.motherKey, y.motherKey) << what << " " << x.name;
        EXPECT_EQ(x.flags, y.flags) << what << " " << x.name;
        EXPECT_EQ(x.matrix, y.matrix) << what << " " << x.name;
        ASSERT_EQ(x.vertices.size(), y.vertices.size()) << what << " " << x.name;
        // Coordinates and matrices are compared exactly, without a tolerance: a save has to give
        // back the same floats.
        for (std::size_t v = 0; v < x.vertices.size(); ++v) {
            EXPECT_EQ(x.vertices[v].x, y.vertices[v].x);
            EXPECT_EQ(x.vertices[v].y, y.vertices[v].y);
            EXPECT_EQ(x.vertices[v].z, y.vertices[v].z);
        }
        ASSERT_EQ(x.polygons.size(), y.polygons.size()) << what << " " << x.name;
        for (std::size_t p = 0; p < x.polygons.size(); ++p) {
            PeoPolygon px = x.polygons[p], py = y.polygons[p];
            // The `work` field is not part of what a save must keep, so it is set to 0 in both
            // copies before the polygons are compared as a whole.
            px.work = py.work = 0;
            EXPECT_EQ(px, py) << what << " " << x.name << " polygon " << p;
        }
    }
    ASSERT_EQ(a.materials.size(), b.materials.size()) << what;
    for (std::size_t m = 0; m < a.materials.size(); ++m) {
        EXPECT_EQ(a.materials[m].diffuse, b.materials[m].diffuse) << what;
        EXPECT_EQ(a.materials[m].textureIndex, b.materials[m].textureIndex) << what;
        EXPECT_EQ(a.materials[m].twoSided, b.materials[m].twoSided) << what;
    }
    ASSERT_EQ(a.textures.size(), b.textures.size()) << what;
    // Names alone are compared: whether a LiF was found, and its image, depend on the files beside
    // the ship and not on the model.
    for (std::size_t t = 0; t < a.textures.size(); ++t)
        EXPECT_EQ(a.textures[t].name, b.textures[t].name) << what;
}

// A window with the five-object ship open (objects Root, Hull, Wing, Turret, Gun).
struct EditedShip : RealWindow {
    // The objects page reads its time from this number, so a test moves time by changing it
    // instead of waiting. The page's function holds `this`, so the fixture must stay where it was
    // built.
    double now = 1000;
    EditedShip(bool expansion = false)
    {
        w->objectsPage().timeOfDay = [this] { return now; };
        ShipPlan plan;
        plan.expansion = expansion;
        writeShip(folder.path() / "ship.peo", plan);
        writeLif(folder.path() / "hull_tex.LiF");
        open(path("ship.peo"));
        // An ASSERT cannot be used in a constructor, so a failed open is recorded and the test
        // goes on.
        EXPECT_EQ(status(), "Ship loaded");
    }
    // Looks the node up by object number and not by its place in the tree, which changes when
    // nodes are moved, cloned or deleted.
    QTreeWidgetItem *node(int object) const { return w->objectsPage().treeNode(object); }
    void select(int object)
    {
        // Setting the current item from code does not emit Qt's click signal, so the click handler
        // is called as well.
        tree()->setCurrentItem(node(object));
        w->objectsPage().treeHierarchy_NodeClick(node(object));
    }
    void drag(int object, int onto)
    {
        // Plays the steps of a tree drag by calling the handlers. The clock moves on by 2 between
        // press and drop, so the drop does not appear to happen at the very moment of the press.
        tree()->setCurrentItem(node(object));
        w->objectsPage().treeHierarchy_MouseDown(1, 0, 0, 0);
        now += 2;
        w->objectsPage().treeHierarchy_DragDrop(node(onto));
    }
    // The ship as a fresh window opens it from disk.
    Picture reopenedPicture(const std::string &file) const
    {
        // Copies the files at the top of the folder, LiF and MEX included, into the folder of a
        // second window and opens the ship there, so the window under test is not disturbed. It
        // shows what is on disk: a test has to save first.
        RealWindow other;
        for (const auto &entry : fs::directory_iterator(folder.path()))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), other.folder.path() / entry.path().filename());
        other.open(other.path(file));
        EXPECT_EQ(other.status(), "Ship loaded");
        return pictureOf(other);
    }
};

TEST(MainWindowQa, AShipLoadsItsMarkersAndSaveAllWritesThemBack)
{
    RealWindow win;
    writeShip(win.folder.path() / "ship.peo", {});
    writeBytes(win.folder.path() / "ship.mex", test::everyKindMex(false));
    win.open(win.path("ship.peo"));
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    // The chunk count is asserted because the test indexes markers 2 and 3 further down.
    ASSERT_EQ(win.ship.markers.nMexChunks, 9);
    EXPECT_EQ(win.ship.markers.treeMex.NodeOf("gRoot").text, "Guns (2)");
    EXPECT_EQ(win.strays(), 0);
    // Markers wait hidden until ticked; a tick in the window's marker tree shows them.
    for (const Object3D &marker : win.preview->mex3Dobjects)
        EXPECT_FALSE(marker.visible);
    QTreeWidget *treeMex = win.find<QTreeWidget>("treeMex");
    ASSERT_TRUE(treeMex);
    ASSERT_EQ(treeMex->topLevelItemCount(), 1);
    QTreeWidgetItem *guns = treeMex->topLevelItem(0)->child(0);
    EXPECT_EQ(guns->text(0), "Guns (2)");
    // Ticking the group passes on to its children and shows both guns. Unticking the second child
    // afterwards hides that marker alone and leaves the first one visible.
    guns->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(win.preview->mex3Dobjects[2].visible);
    EXPECT_TRUE(win.preview->mex3Dobjects[3].visible);
    EXPECT_EQ(guns->child(1)->checkState(0), Qt::Checked);
    guns->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(win.preview->mex3Dobjects[3].visible);
    EXPECT_TRUE(win.preview->mex3Dobjects[2].visible);
    // The input was everyKindMex(false), while the output is compared byte for byte with
    // everyKindMex(true) after this save type is chosen.
    win.w->mnuSaveTypeGMS->trigger();
    win.w->mnuSaveAll->trigger();
    EXPECT_EQ(fileBytes(win.folder.path() / "ship.mex"), test::everyKindMex(true));
    EXPECT_EQ(win.status().find("mex not written"), std::string::npos) << win.status();

    // Without a MEX file: the collision sphere and the bounding box.
    writeShip(win.folder.path() / "other.peo", {});
    win.open(win.path("other.peo"));
    // The nine markers of the first ship must be gone: two are left, and no marker frame has
    // stayed behind in the scene.
    ASSERT_EQ(win.ship.markers.nMexChunks, 2);
    EXPECT_EQ(win.ship.markers.mexChunks[0].name, "Col0");
    EXPECT_EQ(win.ship.markers.mexChunks[1].name, "Rct0");
    EXPECT_EQ(win.strays(), 0);
}

TEST(MainWindowQa, SaveAllInTheOtherEditionKeepsTheModel)
{
    for (bool expansion : {false, true}) {
        EditedShip win(expansion);
        // A copy, since the loads below replace the ship's model.
        const ShipModel before = win.ship.model;
        ASSERT_EQ(before.peoVersion, expansion ? 1280 : 1026);
        (expansion ? win.w->mnuSaveTypeGM : win.w->mnuSaveTypeGMS)->trigger();
        // The status is expected to be "Save incomplete" although the model is written: the checks
        // ask only that the PEO is not named among the files left out.
        win.w->mnuSaveAll->trigger();
        EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
        EXPECT_EQ(win.status().rfind("Save incomplete: ", 0), 0u) << win.status();
        EXPECT_EQ(win.status().find("peo not written"), std::string::npos) << win.status();
        win.w->LoadThisFile(win.path("ship.peo"));
        // GMS writes version 1280 and GM version 1026, so the version must have changed while the
        // contents compared next have not.
        EXPECT_EQ(win.ship.model.peoVersion, expansion ? 1026 : 1280);
        expectSameModel(before, win.ship.model, expansion ? "1280 to 1026" : "1026 to 1280");
        // And back again.
        (expansion ? win.w->mnuSaveTypeGMS : win.w->mnuSaveTypeGM)->trigger();
        // Saves the PEO alone this time, which is why the status is "Save done!" and not
        // incomplete.
        win.w->mnuSavePeo->trigger();
        EXPECT_EQ(win.status(), "Save done!");
        win.w->LoadThisFile(win.path("ship.peo"));
        expectSameModel(before, win.ship.model, "round trip");
        EXPECT_FALSE(fs::exists(win.folder.path() / "ship.pe~"));
    }
}

TEST(MainWindowQa, DeletingEveryObjectThenSavingLeavesTheRoot)
{
    EditedShip win;
    // Hull takes its Wing along, leaving three of the five nodes.
    win.select(1);
    win.w->objectsPage().cmdDeleteObject->click();
    // Turret is still object 3 although Hull and Wing were deleted before it: a deletion does not
    // renumber the remaining objects. Its Gun goes with it, and the root is left.
    win.select(3);
    win.w->objectsPage().cmdDeleteObject->click();
    EXPECT_EQ(win.treeNodes(), 1);
    // The root cannot go: deleting it does nothing.
    win.select(0);
    win.w->objectsPage().cmdDeleteObject->click();
    EXPECT_EQ(win.treeNodes(), 1);
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    // The deleted objects show no mesh any more.
    EXPECT_EQ(win.strays(), 0);
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    const Picture reopened = win.reopenedPicture("ship.peo");
    // The object count is checked on the reopened file, where the deleted records must be gone and
    // not merely unlinked from the tree.
    EXPECT_EQ(reopened.objects, 1);
    EXPECT_EQ(reopened.nodes, 1);
    EXPECT_EQ(win.modelVisuals(), reopened.visuals);
}

TEST(MainWindowQa, ThePreviewFollowsClonesAndDeletions)
{
    EditedShip win;
    win.select(3); // Turret with its Gun
    // Counted before the clone, because the expectations below are differences: two more objects,
    // and as many gun markers as the preference calls for.
    const int framesBefore = win.modelFrames();
    const int markersBefore = win.ship.markers.nMexChunks;
    win.w->objectsPage().cmdCloneObject->click();
    // With CreateGunChunkOnClone set, each copy also gets a gun marker, shown, with its frame.
    const int gunMarkers = win.ship.markers.nMexChunks - markersBefore;
    EXPECT_EQ(gunMarkers, win.t.prefs.CreateGunChunkOnClone ? 2 : 0);
    EXPECT_EQ(win.treeNodes(), 7);
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    // Every object keeps its own frame and mesh: two more frames, none lost to the records.
    ASSERT_EQ(win.preview->peo3Dobjects.size(), 7u);
    for (const Object3D &view : win.preview->peo3Dobjects) {
        EXPECT_NE(view.frame, nullptr) << view.name;
        EXPECT_TRUE(view.visible) << view.name;
    }
    EXPECT_EQ(win.modelFrames(), framesBefore + 2 + gunMarkers);
    EXPECT_EQ(win.strays(), 0);
    // The copies are objects 5 and 6. The copied Gun must hang on the copied Turret and not on the
    // original, or moving one turret would carry the other's gun.
    EXPECT_EQ(win.preview->peo3Dobjects[6].frame->GetParent(), win.preview->peo3Dobjects[5].frame);
    // Hiding the cloned object hides its own mesh only, not its copy.
    const int shown = win.modelVisuals();
    // Object 2, the Wing, has no children, so unticking it must lower the mesh count by exactly
    // one. It is ticked again so that the later comparison starts from a fully shown ship.
    win.node(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(win.modelVisuals(), shown - 1);
    win.node(2)->setCheckState(0, Qt::Checked);
    win.select(1); // Hull with its Wing
    win.w->objectsPage().cmdDeleteObject->click();
    // Seven nodes less Hull and Wing leave Root, Turret, Gun and the two copies.
    EXPECT_EQ(win.treeNodes(), 5);
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    const Picture reopened = win.reopenedPicture("ship.peo");
    EXPECT_EQ(reopened.objects, 5);
    EXPECT_EQ(win.treeNodes(), reopened.nodes);
    // The scene shows as many meshes as a fresh load of the saved ship, besides the new gun
    // markers, which only the MEX file would keep.
    EXPECT_EQ(win.modelVisuals() - gunMarkers, reopened.visuals);
}

TEST(MainWindowQa, CloningTheRootDoesNothing)
{
    EditedShip win;
    const Picture before = pictureOf(win);
    win.select(0);
    win.w->objectsPage().cmdCloneObject->click();
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    // Not even a question is asked. Comparing the whole picture shows that neither the tree nor
    // the scene gained anything.
    EXPECT_TRUE(win.t.prompts.asked.empty());
    EXPECT_EQ(pictureOf(win), before);
    EXPECT_TRUE(win.w->objectsPage().cmdCloneObject->isEnabled());
}

TEST(MainWindowQa, AnObjectCannotBeDroppedOntoItsOwnChild)
{
    EditedShip win;
    win.drag(1, 2); // Hull onto its Wing
    // One message and no move. The parents are checked in the tree and the mother in the model, as
    // the two could drift apart; motherKey 1 is the Root, counted from 1.
    ASSERT_EQ(win.t.prompts.asked.size(), 1u);
    EXPECT_EQ(win.t.prompts.asked[0].text, "A node can't be made a child of its own children.");
    EXPECT_EQ(win.node(2)->parent(), win.node(1));
    EXPECT_EQ(win.node(1)->parent(), win.node(0));
    EXPECT_EQ(win.ship.model.objects[1].motherKey, 1);
    // Onto itself changes nothing either.
    win.drag(3, 3);
    EXPECT_EQ(win.node(3)->parent(), win.node(0));
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_EQ(win.reopenedPicture("ship.peo").nodes, 5);
}

TEST(MainWindowQa, AVeryLongNameSavesAndReadsBack)
{
    EditedShip win;
    // 300 characters do not fit a length kept in one byte, whose limit is 255.
    const std::string name(300, 'n');
    win.select(2);
    // Editing the item's text is how a rename reaches the model, as the next line confirms.
    win.node(2)->setText(0, QString::fromStdString(name));
    EXPECT_EQ(win.ship.model.objects[2].name, name);
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    win.w->LoadThisFile(win.path("ship.peo"));
    ASSERT_EQ(win.ship.model.objects.size(), 5u);
    EXPECT_EQ(win.ship.model.objects[2].name, name);
    // The object after the long name must keep its own: a wrong length or offset would show up
    // there first.
    EXPECT_EQ(win.ship.model.objects[3].name, "Turret");
    EXPECT_EQ(win.node(2)->text(0).toStdString(), name);
}

// The system's number separators for one test.
struct NumberLocaleScope {
    // The initialiser runs before the constructor body overwrites the separators, so it holds the
    // previous ones. Restoring them in the destructor also covers a test that leaves early through
    // an ASSERT, which would otherwise pass the comma on to later tests.
    NumberLocale saved = systemNumberLocale();
    NumberLocaleScope(char decimalPoint, char groupSeparator)
    {
        systemNumberLocale() = {decimalPoint, groupSeparator};
    }
    ~NumberLocaleScope() { systemNumberLocale() = saved; }
};

TEST(MainWindowQa, ApplyInACommaLocaleKeepsTheShownMatrix)
{
    // Declared before the window, so that the separators are in force when the panel first writes
    // its numbers and are restored only after the window is gone.
    const NumberLocaleScope comma(',', '.');
    EditedShip win;
    win.select(3); // at (0.5, -1.25, 3), turned by 0.5 radians about y
    const Matrix before = win.ship.model.objects[3].matrix;
    // The panel shows the numbers as the locale writes them, so they read back as shown.
    EXPECT_EQ(win.w->objectsPage().txtPos[0]->text(), "0,5");
    EXPECT_EQ(win.w->objectsPage().txtPos[1]->text(), "-1,25");
    // 0.5 radians are 0.5 x 180 / pi = 28.6479 degrees, shown with three decimals.
    EXPECT_EQ(win.w->objectsPage().rotY->text(), "28,648");
    EXPECT_EQ(win.w->objectsPage().localmatrix[0]->text().toStdString(), [&] {
        std::string text = FloatText(before[0]);
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    }());
    // Apply reads the matrix back from the texts. Were the comma not understood, "0,5" would be
    // refused or misread, so no prompt may appear. The texts are rounded, so the elements need to
    // agree only to within 0.0001.
    win.w->objectsPage().cmdApplyMatrix->click();
    EXPECT_TRUE(win.t.prompts.asked.empty()) << win.t.prompts.asked[0].text;
    const Matrix &after = win.ship.model.objects[3].matrix;
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(after[std::size_t(k)], before[std::size_t(k)], 1e-4) << k;
    // A typed number in the locale's form.
    win.w->objectsPage().txtPos[2]->setText("1.000,75");
    // In "1.000,75" the point groups thousands and the comma starts the decimals, giving 1000.75.
    // The panel then shows the number without the grouping.
    win.w->objectsPage().cmdApplyMatrix->click();
    EXPECT_FLOAT_EQ(win.ship.model.objects[3].matrix[11], 1000.75f);
    EXPECT_EQ(win.w->objectsPage().localmatrix[11]->text(), "1000,75");
}

TEST(MainWindowQa, SaveAsWritesANewFolderAndReportsAMissingOne)
{
    EditedShip win;
    fs::create_directories(win.folder.path() / "new");
    const std::string target = win.path("new/copy.peo");
    win.t.prompts.files.push_back(target);
    win.w->mnuFileSaveAs->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    Ship copy;
    test::TestServices t;
    NullTexturePort none;
    ASSERT_TRUE(importPEO(copy, t.services, none, PathFromText(target)));
    // The reference is the model still open in the window, so this covers the whole way from
    // memory to the new file.
    expectSameModel(win.ship.model, copy.model, "save as");
    // No safety copy is left behind.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(win.folder.path() / "new"), fs::directory_iterator()),
        1);

    // The folder does not exist. The save must report that and must not create the folder to make
    // room for the file.
    win.t.prompts.files.push_back(win.path("nowhere/copy.peo"));
    win.w->mnuFileSaveAs->trigger();
    EXPECT_EQ(win.status().rfind("Save incomplete: ", 0), 0u) << win.status();
    EXPECT_FALSE(win.errors().empty());
    EXPECT_FALSE(fs::exists(win.folder.path() / "nowhere"));
}

TEST(MainWindowQa, ASaveOntoAReadOnlyFileFailsAndKeepsIt)
{
    EditedShip win;
    const fs::path file = win.folder.path() / "ship.peo";
    const Bytes before = fileBytes(file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Makes the ship differ from the file, so a save that got through would change the bytes.
    win.node(2)->setText(0, "Renamed");
    // Both save commands are tried, as each could reach the file by its own way. The permission
    // bits are compared too: lifting the write protection and then failing would also be wrong.
    for (QAction *save : {win.w->mnuSavePeo, win.w->mnuSaveAll}) {
        win.t.errors.reported.clear();
        save->trigger();
        EXPECT_EQ(win.status().rfind("Save incomplete: ", 0), 0u) << win.status();
        EXPECT_NE(win.status().find("ship.peo not written"), std::string::npos) << win.status();
        ASSERT_FALSE(win.errors().empty());
        EXPECT_NE(win.errors()[0].find("read-only"), std::string::npos) << win.errors()[0];
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Writable again, it saves, and keeps its other permission bits.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    win.w->mnuSavePeo->trigger();
    EXPECT_EQ(win.status(), "Save done!");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The rename made before the refused saves is still in memory and now reaches the file, so a
    // refused save loses none of the user's work.
    EXPECT_NE(fileBytes(file), before);
}

TEST(MainWindowQa, ASaveIntoAReadOnlyFolderFailsAndKeepsTheFile)
{
    EditedShip win;
    const fs::path file = win.folder.path() / "ship.peo";
    const Bytes before = fileBytes(file);
    test::ReadOnlyFolder readOnly(win.folder.path());
    // Where the folder cannot be made read-only the test would prove nothing, so it is reported as
    // skipped with the reason.
    if (!readOnly.ready())
        GTEST_SKIP() << readOnly.reason();
    win.node(2)->setText(0, "Renamed");
    win.w->mnuSavePeo->trigger();
    // The folder is released straight after the save, before the file is read and the window
    // cleans up.
    readOnly.release();
    EXPECT_EQ(win.status().rfind("Save incomplete: ", 0), 0u) << win.status();
    EXPECT_FALSE(win.errors().empty());
    EXPECT_EQ(fileBytes(file), before);
}

TEST(MainWindowQa, ClosingAsksAboutTheShipLogs)
{
    for (auto answer : {MsgResult::No, MsgResult::Yes}) {
        EditedShip win;
        // The ship log as the program log writer leaves it beside the ship.
        win.folder.write("ship.log", "log");
        // The answer is queued before the close, which asks its question while it runs.
        win.t.prompts.answers.push_back(answer);
        win.w->show();
        EXPECT_TRUE(win.w->close());
        ASSERT_EQ(win.t.prompts.asked.size(), 1u);
        EXPECT_EQ(win.t.prompts.asked[0].text,
                  "Hullforge has generated 1 logfiles. Do you want to keep them?");
        EXPECT_EQ(win.t.prompts.asked[0].title, "Hullforge 2.0, initiating shutdown sequence...");
        // Yes keeps the log and No deletes it; the window closes with either answer.
        EXPECT_EQ(fs::exists(win.folder.path() / "ship.log"), answer == MsgResult::Yes);
        // The ship's files stay.
        EXPECT_TRUE(fs::exists(win.folder.path() / "ship.peo"));
    }
}

TEST(MainWindowQa, AClickOnEmptySpaceSelectsNothing)
{
    EditedShip win;
    // Something has to be selected first, or the empty selection at the end would be no change.
    win.select(3);
    EXPECT_EQ(win.ship.frame.selectedObject, 3);
    // Calls the preview's mouse handlers directly. Press and release at the same point make a
    // click and not a drag; (1, 1) lies in the corner of the view, away from the ship.
    win.preview->RMCanvas1_MouseDown(1, 0, 1, 1);
    win.preview->RMCanvas1_MouseUp(1, 0, 1, 1);
    EXPECT_TRUE(win.errors().empty()) << win.errors()[0];
    EXPECT_EQ(win.ship.frame.selectedObject, -1);
    EXPECT_EQ(win.w->Dx_Label1->text(), "Nothing selected");
    EXPECT_FALSE(win.w->objectsPage().cmdApplyMatrix->isEnabled());
    // Apply with nothing selected cannot be reached; the panel keeps its texts.
    EXPECT_EQ(win.w->objectsPage().txtPos[0]->text(), "0.5");
}

} // namespace
} // namespace hf
