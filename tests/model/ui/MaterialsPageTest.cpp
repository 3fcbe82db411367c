/*
 * Drives the materials tab and its two modal windows, the material editor and the face geometry
 * window, through simulated clicks. Apart from one test that fills the geometry window directly,
 * each test builds a Window, which saves a small ship and loads it back through the main frame. A
 * modal window blocks the call that opens it, so the checks on an open editor are queued
 * beforehand and run inside its event loop. Results are read from the widgets, from the ship the
 * frame works on, and from the errors and prompts that the test services record.
 */
#include "model/ui/MaterialsPage.h"

#include "frame/ui/frmHullforge.h"
#include "model/ui/frmGeometry.h"
#include "model/ui/frmMaterials.h"

#include "base/MemoryPrefsStore.h"
#include "base/Paths.h"
#include "frame/PeoModelPort.h"
#include "model/Hierarchy.h"
#include "model/PeoWriter.h"
#include "model/TexturePort.h"
#include "platform/ui/Swatch.h"
#include "support/FakeFrame.h"
#include "support/NullPorts.h"
#include "support/ShipBuilder.h"
#include "support/TestServices.h"
#include "ui/ModalHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hf {
namespace {

// Root (material 0), Hull (polygons on materials 0, 1, 2) and Wing (material 1) below it. Material
// 2 repeats material 0's texture and flags with other colours.
void writeFixture(const std::string &file, test::TestServices &t)
{
    Ship ship;
    // Mother keys count from 1, with 0 for no mother, so Hull and Wing both name Root, object 0,
    // by the key 1.
    for (const auto &[name, mother] :
         std::vector<std::pair<std::string, int>>{{"Root", 0}, {"Hull", 1}, {"Wing", 1}}) {
        PeoObject o = test::makeObject(name, 3, 0.5f);
        o.motherKey = mother;
        ship.model.objects.push_back(o);
    }
    // One polygon per material gives face lists of known length: material 0 has Root's three faces
    // plus Hull's face 0, four in all, and material 1 has Hull's face 1 plus Wing's three, also
    // four.
    for (int q = 0; q < 3; ++q)
        ship.model.objects[1].polygons[static_cast<std::size_t>(q)].material = q;
    for (PeoPolygon &p : ship.model.objects[2].polygons)
        p.material = 1;
    PeoMaterial hull = test::makeMaterial(0, 10);
    hull.ambient = {10, 20, 30, 0};
    // A copy with another diffuse colour. The duplicate pass must still treat it as equal to
    // material 0, while the editor tests tell the two apart by their stored colours.
    PeoMaterial again = hull;
    again.diffuse = {1, 2, 3, 0};
    ship.model.materials = {hull, test::makeMaterial(1, 21), again};
    ship.model.textures = {{"hull", false, nullptr}, {"wing", false, nullptr}};
    test::finishTables(ship);
    BuildObjectTree(ship);
    // Takes the tree that the call above has just built, so these two calls cannot trade places.
    RecalcHierarchyKeys(ship.model, ship.objectTree);
    // The expansion's format keeps the vertex normals the geometry window shows.
    SavePEO(ship, t.services, PathFromText(file), true);
}

// A frame with a loaded ship and everything it works on. The frame is given references to the ship
// and the services and a pointer to the store. Members are destroyed in reverse order of
// declaration, so w stands after all of these and is gone before they are.
struct Window {
    test::TestServices t;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    Ship ship;
    std::unique_ptr<frmHullforge> w;
    std::string file;

    // With 0 the three materials stay as written, with 1 the duplicate pass merges them while
    // loading. The value has to be in the preferences before LoadThisFile runs, so a test passes
    // it here and cannot choose it later.
    explicit Window(int duplicateMaterials = 0)
    {
        t.prefs.AlwaysShowBackup = false;
        t.prefs.ObjectSharing = false;
        t.prefs.DuplicateMaterials = static_cast<std::int16_t>(duplicateMaterials);
        LoadPorts ports = NullLoadPorts();
        // Only the model port is a real one, so the file goes through the PEO reader while
        // textures and the other ports do nothing.
        ports.model = std::make_shared<PeoModelPort>(std::make_shared<NullTexturePort>());
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        env.prefsStore = &store;
        w = std::make_unique<frmHullforge>(ship, t.services, ports, env);
        // A fixed text in place of the current date keeps the result the same on each run.
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
        file = folder.text() + "ship.peo";
        writeFixture(file, t);
        w->LoadThisFile(file);
        // The report test reads ship.hml from this scratch folder after pressing the page's save
        // button.
        page().setCurrentFolder(folder.path());
    }
    MaterialsPage &page() { return w->materialsPage(); }
    QListWidget *list() { return page().lstMaterial; }
    QStringList lines()
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    // Double-clicks line row of the material list; action runs on the editor while it is open,
    // which is closed afterwards.
    void editLine(int row, const std::function<void(frmMaterials &)> &action)
    {
        bool opened = false;
        // Has to be queued before the double-click, which does not return until the editor closes.
        // A failed ASSERT in here leaves only the lambda, so opened stays false and the check
        // after the click fails as well.
        test::WhenModal([&](QWidget *modal) {
            auto *editor = qobject_cast<frmMaterials *>(modal);
            ASSERT_NE(editor, nullptr);
            opened = true;
            action(*editor);
            editor->close();
        });
        w->SSTab1->setCurrentIndex(3);
        // The list must be on the current tab and laid out before visualItemRect can give a point
        // to click.
        QApplication::processEvents();
        QListWidgetItem *item = list()->item(row);
        // The first press of a double-click selects the line.
        const QPoint at = list()->visualItemRect(item).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(opened);
        // An action that steps through the materials has to end on the row it started from, or
        // this check fails.
        EXPECT_EQ(list()->currentRow(), row);
    }
};

TEST(MaterialsTab, TheListShowsOneLinePerMaterialAndASecondFillReplacesIt)
{
    Window win;
    EXPECT_EQ(win.lines(), (QStringList{"hull", "wing", "hull"}));
    // All three materials count as public after loading, so the local count starts at 0.
    EXPECT_EQ(win.page().txtPublic->text(), "3");
    EXPECT_EQ(win.page().txtLocal->text(), "0");
    // A fill that appended to the old lines would give six of them.
    win.page().ShowMaterials();
    EXPECT_EQ(win.lines(), (QStringList{"hull", "wing", "hull"}));
    EXPECT_TRUE(win.t.errors.reported.empty());
}

// Material 2 differs from material 0 only in colour, so the pass drops it and two lines remain.
// Hull's polygon 2 pointed at it and must be renumbered to 0, or it would refer to a material that
// is gone.
TEST(MaterialsTab, WithTheDuplicatePassTheListAndCountsAreMerged)
{
    Window win(1);
    EXPECT_EQ(win.lines(), (QStringList{"hull", "wing"}));
    EXPECT_EQ(win.page().txtPublic->text(), "2");
    const auto &hull = win.ship.model.objects[1].polygons;
    EXPECT_EQ(hull[2].material, 0);
    EXPECT_NE(win.w->logBox()->toPlainText().indexOf("1 of 3 materials considered duplicate."), -1);
}

// The boxes and the model's own counts have to move together: 3 and 0 become 0 and 3 in both
// places.
TEST(MaterialsTab, SwapExchangesTheCountsOrChangesNothing)
{
    Window win;
    QTest::mouseClick(win.page().cmdSwapMtl, Qt::LeftButton);
    EXPECT_EQ(win.page().txtPublic->text(), "0");
    EXPECT_EQ(win.page().txtLocal->text(), "3");
    EXPECT_EQ(win.ship.model.nPublicMaterials, 0);
    EXPECT_EQ(win.ship.model.nLocalMaterials, 3);

    // The public box would take a text that is no count: nothing changes.
    win.page().txtLocal->setText("x");
    QTest::mouseClick(win.page().cmdSwapMtl, Qt::LeftButton);
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    // The text x must be refused before either box is written, so boxes and counts all keep their
    // state from the first swap, apart from the x typed by the test.
    EXPECT_EQ(win.page().txtPublic->text(), "0");
    EXPECT_EQ(win.page().txtLocal->text(), "x");
    EXPECT_EQ(win.ship.model.nPublicMaterials, 0);
    EXPECT_EQ(win.ship.model.nLocalMaterials, 3);
}

// The smoothing command reaches only the materials used by the selected object, the two-sided
// command reaches the whole list.
TEST(MaterialsTab, TheFlagCommandsAndTheReport)
{
    Window win;
    // Cleared first, so that a flag found set later can only come from the command under test.
    for (PeoMaterial &m : win.ship.model.materials)
        m.smoothing = false;
    QTest::mouseClick(win.page().cmdSmoothObj, Qt::LeftButton); // nothing selected
    for (const PeoMaterial &m : win.ship.model.materials)
        EXPECT_FALSE(m.smoothing);
    win.ship.frame.selectedObject = 2; // Wing: material 1 only
    QTest::mouseClick(win.page().cmdSmoothObj, Qt::LeftButton);
    EXPECT_FALSE(win.ship.model.materials[0].smoothing);
    EXPECT_TRUE(win.ship.model.materials[1].smoothing);
    QTest::mouseClick(win.page().cmdAll2sided, Qt::LeftButton);
    for (const PeoMaterial &m : win.ship.model.materials)
        EXPECT_TRUE(m.twoSided);

    QTest::mouseClick(win.page().cmdSaveMtl, Qt::LeftButton);
    // Binary mode keeps the carriage returns, which the comparison below needs on platforms that
    // translate line ends.
    std::ifstream report(win.folder.path() / "ship.hml", std::ios::binary);
    std::stringstream text;
    text << report.rdbuf();
    // A search backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.str().rfind("Material (texture) name: hull\r\n", 0), 0u);
    ASSERT_FALSE(win.t.prompts.asked.empty());
    EXPECT_EQ(win.t.prompts.asked.back().text,
              "Material list saved. Use NotePad to view the .HML-file in your PEO directory.");
}

TEST(MaterialEditorUi, ADoubleClickShowsTheLinesMaterial)
{
    Window win;
    win.editLine(0, [&](frmMaterials &editor) {
        EXPECT_EQ(editor.windowTitle(), "Material Properties");
        EXPECT_EQ(editor.parentWidget(), win.w.get());
        EXPECT_EQ(editor.mtrLifName->text(), "Material 0 name: hull");
        EXPECT_EQ(editor.txtColours[0]->text(), "10");
        EXPECT_EQ(editor.txtColours[1]->text(), "20");
        EXPECT_EQ(editor.txtColours[2]->text(), "30");
        EXPECT_EQ(editor.picADS[0]->palette().color(QPalette::Window), QColor(10, 20, 30));
        EXPECT_TRUE(editor.chkFlags[0]->isChecked());
        // Each line holds an object number and a face number. Root gives the first three and
        // Hull's face 0 the fourth, so item 3 reads 1 0.
        ASSERT_EQ(editor.lstMatFaces->count(), 4);
        EXPECT_EQ(editor.lstMatFaces->item(0)->text(), "0 0");
        EXPECT_EQ(editor.lstMatFaces->item(3)->text(), "1 0");
    });
    EXPECT_TRUE(win.t.errors.reported.empty());
}

// The colour boxes form one run with three boxes per colour row, so index 3 is the red of the
// diffuse row and index 4 its green. Apply has to accept all boxes before it stores any of them.
TEST(MaterialEditorUi, ApplyStoresTheBoxesAndNextAndPreviousWrap)
{
    Window win;
    win.editLine(2, [&](frmMaterials &editor) {
        EXPECT_EQ(editor.mtrLifName->text(), "Material 2 name: hull");
        editor.txtColours[3]->setText("12.5");
        editor.txtFullAmbient->setText("-3");
        editor.txtMtrKAlpha->setText("9");
        editor.chkFlags[2]->setChecked(!editor.chkFlags[2]->isChecked());
        const bool twoSided = editor.chkFlags[2]->isChecked();
        QTest::mouseClick(editor.cmdApply, Qt::LeftButton);
        // A reference, so the checks after the second Apply see the model as it is then. It stays
        // valid as long as no material is added or removed.
        const PeoMaterial &m = win.ship.model.materials[2];
        // 12.5 is a tie and goes to the even neighbour, 12.
        EXPECT_EQ(m.diffuse.red, 12);
        EXPECT_EQ(m.fullAmbient, -3);
        // An entry of 9 ends up as 0.5, and the editor shows 0.5 when it comes back to this
        // material below.
        EXPECT_EQ(m.kAlpha, 0.5f);
        EXPECT_EQ(m.twoSided, twoSided);

        // A box out of range: reported, nothing stored.
        editor.txtColours[0]->setText("300");
        // 77 would be accepted by itself. Because box 0 fails, it must not be stored either, and
        // green keeps the 2 from the fixture.
        editor.txtColours[4]->setText("77");
        QTest::mouseClick(editor.cmdApply, Qt::LeftButton);
        EXPECT_EQ(win.t.errors.reported.size(), 1u);
        EXPECT_EQ(win.t.errors.reported.back().context.errProcedure, "cmdApply_Click");
        EXPECT_EQ(m.diffuse.green, 2);

        QTest::mouseClick(editor.cmdNext, Qt::LeftButton); // from the last line to the first
        EXPECT_EQ(win.list()->currentRow(), 0);
        // The list selection and the editor move together, and loading the other material replaces
        // the refused 300 by the stored 10.
        EXPECT_EQ(editor.mtrLifName->text(), "Material 0 name: hull");
        EXPECT_EQ(editor.txtColours[0]->text(), "10");     // the stored value again
        QTest::mouseClick(editor.cmdPrev, Qt::LeftButton); // and back to the last
        EXPECT_EQ(win.list()->currentRow(), 2);
        EXPECT_EQ(editor.txtColours[3]->text(), "12");
        EXPECT_EQ(editor.txtMtrKAlpha->text(), "0.5");
    });
}

// Swatch k belongs to the boxes 3k to 3k + 2, so row 2 uses the boxes 6, 7 and 8.
TEST(MaterialEditorUi, EachRowsSwatchFollowsApply)
{
    struct Case {
        int row;
        const char *red, *green, *blue;
        QColor shown;
    };
    const Case cases[] = {
        {0, "200", "100", "50", QColor(200, 100, 50)},
        {1, "0", "255", "7", QColor(0, 255, 7)},
        {2, "12.5", "1", "254", QColor(12, 1, 254)}, // as stored: rounded half to even
    };
    Window win;
    win.editLine(0, [&](frmMaterials &editor) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.row);
            const auto box = [&](int k) { return editor.txtColours[std::size_t(3 * c.row + k)]; };
            box(0)->setText(c.red);
            box(1)->setText(c.green);
            box(2)->setText(c.blue);
            QTest::mouseClick(editor.cmdApply, Qt::LeftButton);
            // The names compare as #rrggbb, so only the three colour bytes count.
            EXPECT_EQ(editor.picADS[std::size_t(c.row)]->palette().color(QPalette::Window).name(),
                      c.shown.name());
        }
        // An Apply that stores nothing leaves the swatch showing what is stored.
        editor.txtColours[0]->setText("9");
        // The 9 would pass alone, but 300 makes the whole Apply fail, so the swatch keeps 200,
        // 100, 50 from the first case.
        editor.txtColours[1]->setText("300");
        QTest::mouseClick(editor.cmdApply, Qt::LeftButton);
        EXPECT_EQ(win.t.errors.reported.size(), 1u);
        EXPECT_EQ(editor.picADS[0]->palette().color(QPalette::Window).name(),
                  QColor(200, 100, 50).name());
    });
}

TEST(MaterialEditorUi, TheSwatchOpensTheColourChooser)
{
    Window win;
    std::vector<std::uint32_t> started;
    // The chooser takes and returns a colour as one number with red in the lowest byte: red + 256
    // * green + 65536 * blue.
    std::optional<std::uint32_t> answer = 200u + 256u * 100u + 65536u * 50u;
    // Takes the place of the dialog. Both variables are captured by reference, so the reset
    // further down changes what the next call returns.
    win.page().colourChooser = [&](std::uint32_t start) {
        started.push_back(start);
        return answer;
    };
    win.editLine(1, [&](frmMaterials &editor) {
        editor.txtColours[3]->setText("007");
        editor.txtColours[4]->setText("8");
        editor.txtColours[5]->setText("9");
        QTest::mouseClick(editor.picADS[1], Qt::LeftButton);
        EXPECT_EQ(editor.txtColours[3]->text(), "200");
        EXPECT_EQ(editor.txtColours[4]->text(), "100");
        EXPECT_EQ(editor.txtColours[5]->text(), "50");
        EXPECT_EQ(editor.picADS[1]->palette().color(QPalette::Window), QColor(200, 100, 50));

        // Cancelled: the start colour, written back in plain decimal.
        answer.reset();
        editor.txtColours[6]->setText("007");
        editor.txtColours[7]->setText("0");
        editor.txtColours[8]->setText("1");
        QTest::mouseClick(editor.picADS[2], Qt::LeftButton);
        EXPECT_EQ(editor.txtColours[6]->text(), "7");
        EXPECT_EQ(editor.picADS[2]->palette().color(QPalette::Window), QColor(7, 0, 1));

        // A box that is no colour byte opens no dialog.
        editor.txtColours[0]->setText("x");
        QTest::mouseClick(editor.picADS[0], Qt::LeftButton);
    });
    // Two starts only: 007, 8, 9 gives 7 + 2048 + 589824 = 591879, and 007, 0, 1 gives 7 + 65536 =
    // 65543. The click with x in the red box adds none.
    EXPECT_EQ(started, (std::vector<std::uint32_t>{7u + 256u * 8u + 65536u * 9u, 7u + 65536u}));
    // The chooser fills the boxes and the swatch but not the model. Without Apply the material
    // keeps the diffuse colour it was made with.
    EXPECT_EQ(win.ship.model.materials[1].diffuse, test::makeMaterial(1, 21).diffuse);
    EXPECT_EQ(win.t.prompts.asked.size(), 1u);
}

TEST(MaterialEditorUi, AFaceLineOpensTheGeometryWindow)
{
    Window win;
    QStringList corners;
    int normalRows = 0;
    QString title;
    win.editLine(1, [&](frmMaterials &editor) {
        ASSERT_EQ(editor.lstMatFaces->count(), 4);
        // Material 1 is used by Hull's face 1 and then by Wing's faces, so item 1 is face 0 of
        // object 2.
        QListWidgetItem *line = editor.lstMatFaces->item(1);
        EXPECT_EQ(line->text(), "2 0");
        editor.txtColours[0]->setText("99"); // typed, not applied
        // Queued from inside the editor's own handler and before the click below, so the modal
        // window it meets is the geometry window on top of the editor.
        test::WhenModal([&](QWidget *modal) {
            auto *geometry = qobject_cast<frmGeometry *>(modal);
            ASSERT_NE(geometry, nullptr);
            title = geometry->windowTitle();
            for (int i = 0; i < geometry->ListView1->topLevelItemCount(); ++i)
                corners << geometry->ListView1->topLevelItem(i)->text(0);
            normalRows = geometry->ListView2->topLevelItemCount();
            geometry->close();
        });
        QTest::mouseClick(editor.lstMatFaces->viewport(), Qt::LeftButton, {},
                          editor.lstMatFaces->visualItemRect(line).center());
        // Active again, the editor shows the stored material.
        EXPECT_NE(editor.txtColours[0]->text(), "99");
    });
    EXPECT_EQ(title, "Geometry inspection");
    EXPECT_EQ(corners, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(normalRows, 3);
    EXPECT_TRUE(win.t.errors.reported.empty());
}

TEST(MaterialEditorUi, TheGeometryWindowShowsEveryNumberWhole)
{
    // The widest numbers the lists show: seven digits with a sign, a point and an exponent.
    test::TestServices t;
    Ship ship;
    PeoObject o = test::makeObject("Hull", 1);
    o.vertices = {{-13.85812f, 1234567.0f, -0.1234567f, 1, 0},
                  {-1.234568e+07f, -9.876543e-05f, 100.0f, 1, 0},
                  {0.5f, -123.4567f, -4.321e+15f, 1, 0}};
    o.nVertices = 3;
    o.nFaceNormals = 1;
    // All three corners share this one normal, so the second list gets three rows as well.
    o.vertexNormals = {{-0.7071068f, -0.5773503f, -1.5e-07f}};
    ship.model.objects.push_back(o);
    frmGeometry geometry(ship, t.services);
    // These two labels tell the window which object and face to show, so they are set before it
    // opens.
    geometry.lblObjNo->setText("0");
    geometry.lblFaceNo->setText("0");
    geometry.show();
    // A turn of the event loop lets the window fill its lists and settle its size before anything
    // is measured.
    QTest::qWait(1);
    ASSERT_TRUE(t.errors.reported.empty());
    for (const QTreeWidget *view : {geometry.ListView1, geometry.ListView2}) {
        ASSERT_EQ(view->topLevelItemCount(), 3) << view->objectName().toStdString();
        const QHeaderView *header = view->header();
        const QFontMetrics metrics(view->font());
        // What the item view adds around a cell's text.
        const int margins =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int c = 0; c < view->columnCount(); ++c) {
            // Whole within its column, and the column whole within the view.
            EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                      view->viewport()->width())
                << view->objectName().toStdString() << " column " << c;
            for (int r = 0; r < view->topLevelItemCount(); ++r) {
                const QString text = view->topLevelItem(r)->text(c);
                // The text needs its margins on both sides: a style margin of 2 adds 2 * (2 + 1) =
                // 6 pixels.
                EXPECT_LE(metrics.horizontalAdvance(text) + margins, header->sectionSize(c))
                    << view->objectName().toStdString() << " '" << text.toStdString() << "'";
            }
        }
    }
    // The window grew with its lists, the close button along its right edge.
    EXPECT_LE(geometry.ListView1->geometry().right(), geometry.width());
    EXPECT_LE(geometry.cmdClose->geometry().right(), geometry.width());
}

// Hull has the faces 0 to 2, so 99 fails. The failed fill must not be repeated on each activation,
// because closing an error window activates this one again and would bring up the next error.
TEST(MaterialEditorUi, AFaceOutsideTheListsIsReportedOnce)
{
    Window win;
    frmGeometry geometry(win.ship, win.t.services);
    geometry.lblObjNo->setText("1");
    geometry.lblFaceNo->setText("99");
    test::WhenModal([&](QWidget *modal) {
        // Activation comes and goes as the error window would make it.
        modal->activateWindow();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(modal, &activate);
        QApplication::processEvents();
        modal->close();
    });
    geometry.exec();
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errModule, "frmGeometry");
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "Form_Activate");
    EXPECT_EQ(geometry.ListView1->topLevelItemCount(), 0);
    // The headings are in place although no row was added.
    EXPECT_EQ(geometry.ListView1->headerItem()->text(4), "Normal");
}

TEST(MaterialEditorUi, TheGeometryRowsBeforeABadVertexNormalStay)
{
    Window win;
    PeoObject &o = win.ship.model.objects.at(1);
    ASSERT_GE(o.polygons.size(), 1u);
    o.nFaceNormals = 0;
    o.vertexNormals = {{0, 0, 1}};
    for (PeoVertex &v : o.vertices)
        v.normal = 0;
    // With no face normals and a single vertex normal only index 0 can be found, so 7 on the
    // second corner fails.
    o.vertices.at(static_cast<std::size_t>(o.polygons[0].vertex1)).normal = 7;
    frmGeometry geometry(win.ship, win.t.services);
    geometry.lblObjNo->setText("1");
    geometry.lblFaceNo->setText("0");
    test::WhenModal([](QWidget *modal) { modal->close(); });
    geometry.exec();
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "Form_Activate");
    // The second corner gets its row, with the index 7 in it, before its normal is looked up. That
    // leaves two rows in the first list and one in the normals list.
    EXPECT_EQ(geometry.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(geometry.ListView2->topLevelItemCount(), 1);
    EXPECT_EQ(geometry.ListView1->topLevelItem(1)->text(4), "7");
}

TEST(MaterialEditorUi, AnEditorWithoutASelectedLineReportsItOnce)
{
    Window win;
    win.list()->setCurrentRow(-1);
    bool opened = false;
    test::WhenModal([&](QWidget *modal) {
        opened = true;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(modal, &activate);
        QApplication::processEvents();
        modal->close();
    });
    // Called directly, because a double-click on a line would select that line again.
    win.page().lstMaterial_DblClick();
    EXPECT_TRUE(opened);
    ASSERT_EQ(win.t.errors.reported.size(), 1u);
    EXPECT_EQ(win.t.errors.reported[0].context.errProcedure, "ShowMatInfo");
    // The step carries the row the editor tried to show, here -1 for no selection.
    EXPECT_EQ(win.t.errors.reported[0].context.errStep, "-1");
}

} // namespace
} // namespace hf
