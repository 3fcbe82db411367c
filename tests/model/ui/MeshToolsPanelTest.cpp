/*
 * Tests the mesh tools panel by itself, without the main frame, by clicking its buttons and
 * reading the prompts, progress texts and mesh changes that follow. The fixture tests share a
 * one-object ship whose mesh lacks a face and has a stray vertex, so the duplicate,
 * watertightness, fix-up and reduction commands each find something to do. A recording rebuild
 * view and a change counter show what the panel passes on after a change. The layout test builds
 * its own panels, because it varies the application's font.
 */
#include "model/ui/MeshToolsPanel.h"

#include "model/Hierarchy.h"
#include "model/LodReduction.h"
#include "ship/Ship.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace hf {
namespace {

const std::string kCrLf = "\r\n";

// The other polygon fields keep their defaults, which matters where a whole polygon is compared,
// as after the hole fix.
PeoPolygon tri(std::int32_t a, std::int32_t b, std::int32_t c)
{
    PeoPolygon p;
    p.vertex0 = a;
    p.vertex1 = b;
    p.vertex2 = c;
    return p;
}

// Object 0: a tetrahedron without its face (0, 2, 3), an x extent of 322.036 and a y extent
// of 161.018, and a duplicate of vertex 0 that nothing uses.
Ship sampleShip()
{
    Ship ship;
    PeoObject o;
    o.name = "hull";
    // Vertex 4 lies 0.1 from vertex 0, near enough to count as its duplicate, while the other
    // vertices are at least 100 apart.
    o.vertices = {{0, 0, 0, 0, 0},
                  {322.036f, 0, 0, 0, 0},
                  {0, 161.018f, 0, 0, 0},
                  {0, 0, 100, 0, 0},
                  {0.1f, 0, 0, 0, 0}};
    // Without (0, 2, 3) the edges 0-2, 0-3 and 2-3 have one face each. They are the rim of three
    // open edges that the watertightness report names.
    o.polygons = {tri(0, 1, 2), tri(0, 3, 1), tri(1, 3, 2)};
    o.nVertices = 5;
    o.nPolygons = 3;
    o.minCorner = {0, 0, 0};
    o.maxCorner = {322.036f, 161.018f, 100};
    ship.model.objects.push_back(o);
    ship.model.nObjects = 1;
    ship.model.materials.resize(1);
    ship.model.nMaterials = 1;
    ship.model.textures = {{"hull", false, nullptr}};
    BuildObjectTree(ship);
    return ship;
}

// Notes the index of each object the panel wants rebuilt, in order, and builds nothing.
class RecordingRebuild : public MeshRebuildView {
public:
    void Add3Dobject(Ship &, Services &, int objIndex) override { built.push_back(objIndex); }
    std::vector<int> built;
};

// Built anew for each test, so a vertex removed in one test is back in the next. The panel works
// on the ship next to it, which lets the tests read mesh changes straight from that ship.
struct Panel : ::testing::Test {
    test::TestServices t;
    Ship ship = sampleShip();
    MeshToolsPanel panel{ship, t.services};
    RecordingRebuild rebuild;
    int changes = 0;

    Panel()
    {
        panel.setRebuildView(&rebuild);
        panel.modelChanged = [this] { ++changes; };
    }
    // Searches by object name and type and gives null when nothing fits, so callers have to check
    // the pointer before they use it, as click does.
    template <class T> T *child(const char *name) { return panel.findChild<T *>(name); }
    void click(const char *name)
    {
        QPushButton *button = child<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(Panel, ControlsCarryTheirNamesAndCaptions)
{
    const std::vector<std::pair<const char *, const char *>> buttons{
        {"remDupes", "Remove"},
        {"checkDupes", "Check"},
        {"cmdWaterProof", "Watertightness"},
        {"cmdFixMesh", "Mesh fix-up"},
        {"CreateLOD1", "LOD1 !"},
        {"CreateLOD2", "LOD2 !"},
        {"CreateLOD3", "LOD3 !"},
        {"CreateLOD4", "LOD4 !"},
        {"cmdGoLOD", "Go !"}};
    for (const auto &[name, caption] : buttons) {
        ASSERT_NE(child<QPushButton>(name), nullptr) << name;
        EXPECT_EQ(child<QPushButton>(name)->text().toStdString(), caption) << name;
    }
    EXPECT_EQ(child<QCheckBox>("xyCheck")->text(), "Keep symmetry in the XY-plane");
    EXPECT_EQ(child<QCheckBox>("yzCheck")->text(), "Keep symmetry in the YZ-plane");
    EXPECT_EQ(child<QCheckBox>("xzCheck")->text(), "Keep symmetry in the XZ-plane");
    EXPECT_NE(child<QLineEdit>("txtHighLOD"), nullptr);
    EXPECT_EQ(child<QLabel>("lblHighLOD")->text(), "Enter higher LOD number");
    EXPECT_TRUE(child<QLabel>("Label20")->text().startsWith("Mesh fix-up removes"));
    EXPECT_TRUE(child<QLabel>("Label26")->text().startsWith("Test whether your mesh"));
}

// Every caption of the panel fits its control and every control lies inside its frame, at the
// usual font and at larger ones (a desktop set to bigger text); the frames stand apart.
TEST(MeshToolsPanelLayout, EveryCaptionFitsInsideItsFrame)
{
    // The font belongs to the whole application. The destructor puts it back even when an ASSERT
    // leaves the test early, so later tests do not run with a larger one.
    struct Restore {
        QFont usual = QApplication::font();
        ~Restore() { QApplication::setFont(usual); }
    } restore;
    for (const int larger : {0, 1, 2}) {
        SCOPED_TRACE("font +" + std::to_string(larger) + " pt");
        QFont font = restore.usual;
        font.setPointSizeF(restore.usual.pointSizeF() + larger);
        QApplication::setFont(font);
        test::TestServices t;
        Ship ship = sampleShip();
        // Built after setFont, so that its layout starts from the font being tried.
        MeshToolsPanel panel{ship, t.services};
        panel.show();
        QTest::qWait(1);
        const QList<QGroupBox *> frames = panel.findChildren<QGroupBox *>();
        ASSERT_EQ(frames.size(), 3);
        for (const QGroupBox *frame : frames) {
            const std::string where = frame->objectName().toStdString();
            EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()) + 16, frame->width())
                << where;
            for (const QGroupBox *other : frames) {
                if (other != frame) {
                    EXPECT_FALSE(frame->geometry().intersects(other->geometry()))
                        << where << " and " << other->objectName().toStdString();
                }
            }
            const QRect inside = frame->contentsRect();
            for (const QWidget *control : frame->findChildren<QWidget *>()) {
                const std::string name = where + " " + control->objectName().toStdString();
                // A control's geometry is given in the coordinates of its parent, so this
                // comparison holds for controls placed directly in the frame.
                EXPECT_TRUE(inside.contains(control->geometry())) << name;
                if (const auto *box = qobject_cast<const QCheckBox *>(control)) {
                    EXPECT_LE(box->sizeHint().width(), box->width()) << name;
                } else if (const auto *label = qobject_cast<const QLabel *>(control)) {
                    const QRect room = label->contentsRect();
                    // A wrapping label is measured within its own width, so too much text shows up
                    // as height. Without wrapping it shows up as width.
                    const QRect needed = label->fontMetrics().boundingRect(
                        room, label->wordWrap() ? int(Qt::TextWordWrap) : 0, label->text());
                    EXPECT_LE(needed.width(), room.width()) << name;
                    EXPECT_LE(needed.height(), room.height()) << name;
                }
            }
        }
    }
}

TEST_F(Panel, DuplicateButtonsShowTheirReport)
{
    click("checkDupes");
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "One redundant vertex found ." + kCrLf);
    EXPECT_EQ(t.prompts.asked[0].icon, MsgIcon::Information);
    EXPECT_EQ(t.prompts.asked[0].title, "Hullforge duplicate vertices check");
    // The check only reports, and the mesh keeps its five vertices. The count of one change at the
    // end belongs to the removal alone.
    EXPECT_EQ(ship.model.objects[0].vertices.size(), 5u);
    click("remDupes");
    EXPECT_EQ(t.prompts.asked.at(1).text, "One redundant vertex removed ." + kCrLf);
    EXPECT_EQ(ship.model.objects[0].vertices.size(), 4u);
    EXPECT_EQ(changes, 1);
}

// Five vertices, six edges and three faces give 5 - 6 + 3 = 2, the count of a closed body, where
// the four used vertices alone would give 1. This is why the report says closed and still names a
// rim.
TEST_F(Panel, WatertightnessOffersTheHoleFix)
{
    // The first prompt is the report and the second the offer to close the hole, so it is the Yes
    // that adds the face.
    t.prompts.answers = {MsgResult::OK, MsgResult::Yes};
    click("cmdWaterProof");
    ASSERT_EQ(t.prompts.asked.size(), 2u);
    // The unused fifth vertex lifts the Euler count to 2.
    EXPECT_EQ(t.prompts.asked[0].text, "Object 'hull' is closed, but it seems to have a rim of 3 "
                                       "'open' edges, which are not double-sided.");
    EXPECT_EQ(ship.model.objects[0].polygons.back(), tri(0, 2, 3));
}

TEST_F(Panel, MeshFixUpShowsItsReport)
{
    click("cmdFixMesh");
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].title, "Hullforge Loose End Fix");
    EXPECT_EQ(t.prompts.asked[0].icon, MsgIcon::Information);
    // The orphan is vertex 4, which no polygon uses. Only the start of the report is compared.
    EXPECT_EQ(t.prompts.asked[0].text.rfind(kCrLf + "One vertex marked as orphaned.", 0), 0u);
}

TEST_F(Panel, LodButtonsTakeTheSymmetryBoxes)
{
    click("CreateLOD1");
    EXPECT_EQ(t.progress.statuses.front(), "Reducing to LOD1");
    // d = 10: vertex 4 merges into vertex 0.
    EXPECT_EQ(t.prompts.asked.at(0).text, "Besides removal of only one vertex," + kCrLf);
    EXPECT_EQ(rebuild.built, (std::vector<int>{0}));

    child<QCheckBox>("xzCheck")->setChecked(true);
    // Emptied so that front() is the first status of the second reduction.
    t.progress.statuses.clear();
    click("CreateLOD4");
    EXPECT_EQ(t.progress.statuses.front(), "Reducing to LOD4");
    // One change for each of the two reductions.
    EXPECT_EQ(changes, 2);
}

// The box is checked as typed and rounded afterwards. Text that is no number brings the prompt, 21
// starts nothing and asks nothing, and 4.5 passes and is rounded to the even 4.
TEST_F(Panel, TheHigherLevelBoxChecksThenRounds)
{
    QLineEdit *box = child<QLineEdit>("txtHighLOD");
    box->setText("abc");
    click("cmdGoLOD");
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "Please enter a number between 5 and 20");
    box->setText("21");
    click("cmdGoLOD");
    EXPECT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_TRUE(t.progress.statuses.empty());
    box->setText("4.5");
    click("cmdGoLOD");
    ASSERT_FALSE(t.progress.statuses.empty());
    EXPECT_EQ(t.progress.statuses.front(), "Reducing to LOD4");
}

} // namespace
} // namespace hf
