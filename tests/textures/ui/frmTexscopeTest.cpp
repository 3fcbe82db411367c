/*
 * Drives the texture viewer window through its real widgets and checks what it draws, which
 * controls it enables and what it reports. Textures are built in memory, written to a scratch
 * folder and opened there; the checks then read labels, menu actions and pixels back by object
 * name. The window, the ship and the test services are shared within one test, so a step such as
 * choosing a view or a colour carries over to the steps after it. Most pixel checks rest on one
 * generated pattern, where a pixel's coordinates give its palette index and so its colour.
 */
#include "textures/ui/frmTexscope.h"

#include "base/Paths.h"
#include "platform/ui/Twips.h"
#include "ship/Ship.h"
#include "support/TestServices.h"
#include "textures/LifBuilder.h"
#include "textures/LifDrawing.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace hf {
namespace {

using test::LifBuilder;

// A w x h skin whose palette index i is (i, 2i, 3i); pixel (x, y) takes index (x + y) % 64.
// Index 1 is marked for Team0 and index 2 for Team1.
LifBuilder skin(int w, int h)
{
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    // Entries 64 to 255 stay zero, which is enough because the pixels use indices 0 to 63. The
    // largest component is 3 * 63 = 189, so no value wraps in its byte.
    for (int i = 0; i < 64; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i), 0};
    std::vector<std::uint8_t> px;
    // Pixels go in row by row, so x must be the inner loop. In a 4 x 2 skin the first row is 0, 1,
    // 2, 3 and the second 1, 2, 3, 4.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(std::uint8_t((x + y) % 64));
    // The team tables are looked up by palette index, not by pixel position: marking index 1
    // affects each pixel where (x + y) % 64 is 1, such as (1, 0) and (0, 1).
    std::array<std::uint8_t, 256> team0{}, team1{};
    team0[1] = 255;
    team1[2] = 255;
    return LifBuilder::Canonical(w, h, px, palette, team0, team1);
}

// Member order matters. The viewer is built from ship and ts and is given a pointer to list, so it
// is declared last: it is constructed after them and destroyed before them.
struct Viewer : ::testing::Test {
    test::TempFolder dir;
    test::TestServices ts;
    Ship ship;
    TextureRows list;
    frmTexscope viewer{ship, ts.services};

    Viewer()
    {
        // The two team colours differ in each component, so a drawing or a preference that took
        // the wrong one shows up in the checks.
        ts.prefs.PlayerBaseColor = {200, 100, 50, 0};
        ts.prefs.PlayerStripeColor = {10, 20, 30, 0};
        // This folder is where a bare file name such as "bad.LiF" is looked up and where an
        // exported bitmap is expected.
        viewer.setCurrentFolder(dir.path);
        viewer.setTextureList(&list);
    }
    // The name must be that of an existing child of type T: findChild gives null otherwise, and
    // the callers use the result directly.
    template <class T> T *child(const char *name) { return viewer.findChild<T *>(name); }
    QAction *action(const char *name) { return child<QAction>(name); }
    // The label's pixmap keeps its own size even when the label stretches it, so this gives the
    // drawing in texture pixels.
    QImage shown() { return child<QLabel>("Image1")->pixmap().toImage(); }
    void open(const std::string &path)
    {
        // The path is set before the window is shown, since showing it is what loads the file
        // here. Tests that change the file of a window already open call ShowLif themselves.
        viewer.setShownPath(path);
        viewer.show();
    }
};

TEST_F(Viewer, StartsWithNothingShown)
{
    viewer.show();
    EXPECT_EQ(viewer.windowTitle(), "Texscope v1.3");
    EXPECT_FALSE(child<QMenu>("mnuView")->isEnabled());
    EXPECT_FALSE(action("mnuFileExportBMP")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdPrev")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdNext")->isEnabled());
}

TEST_F(Viewer, ShowsTheFileAndSwitchesLayers)
{
    skin(4, 2).write(dir.path / "hull.LiF");
    open((dir.path / "hull.LiF").string());
    // Panel 4 holds the number of the current view: 1 on opening, 7 after mnuViewAll and 3 after
    // mnuViewTeam0. Panels 2 and 3 hold the width and the height.
    EXPECT_EQ(viewer.panelText(4), "1");
    EXPECT_EQ(viewer.panelText(2), "4");
    EXPECT_EQ(viewer.panelText(3), "2");
    EXPECT_TRUE(child<QMenu>("mnuView")->isEnabled());
    EXPECT_TRUE(action("mnuFileExportBMP")->isEnabled());
    EXPECT_TRUE(action("mnuViewAll")->isEnabled());
    EXPECT_FALSE(action("mnuViewAlpha")->isEnabled());
    ASSERT_EQ(shown().size(), QSize(4, 2));
    // Pixel (1, 0) has index 1, so the base view shows palette entry (1, 2, 3) and ignores the
    // team mark on that index.
    EXPECT_EQ(shown().pixel(1, 0), qRgb(1, 2, 3));

    action("mnuViewAll")->trigger();
    EXPECT_EQ(viewer.panelText(4), "7");
    EXPECT_EQ(shown().pixel(1, 0), qRgb(0, 0, 0));    // Team0 255: black
    EXPECT_EQ(shown().pixel(2, 0), qRgb(10, 20, 30)); // Team1 255: the stripe colour
    EXPECT_FALSE(child<QLabel>("picTeam0")->isHidden());
    EXPECT_FALSE(child<QLabel>("picTeam1")->isHidden());

    action("mnuViewTeam0")->trigger();
    EXPECT_EQ(viewer.panelText(4), "3");
    // The Team1 swatch stays in sight although this view draws Team0; the base view is the one
    // that hides both.
    EXPECT_FALSE(child<QLabel>("picTeam1")->isHidden());
    // Index 0 has no Team0 mark, so its pixel is light grey, the opposite end from the black of a
    // full mark.
    EXPECT_EQ(shown().pixel(0, 0), qRgb(240, 240, 240));

    action("mnuViewBase")->trigger();
    EXPECT_TRUE(child<QLabel>("picTeam0")->isHidden());
    EXPECT_TRUE(child<QLabel>("picTeam1")->isHidden());
    EXPECT_EQ(shown().pixel(2, 0), qRgb(2, 4, 6));
}

TEST_F(Viewer, DamagedFileShowsTheWarningAndOffersTheRepair)
{
    LifBuilder damaged = skin(4, 2);
    // Size, palette and pixels stay as built, so the warning can come from the flags alone.
    damaged.flags = 0;
    damaged.write(dir.path / "bad.LiF");
    open((dir.path / "bad.LiF").string());
    EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), kCorruptLifWarning);
    // The ship's own record of the control and the real menu action must agree, so both are
    // checked.
    EXPECT_TRUE(ship.lifControls.texscope.mnuFixLif);
    EXPECT_TRUE(action("mnuFixLif")->isEnabled());
}

TEST_F(Viewer, FixLifRepairsTheShownFileAndKeepsShowingIt)
{
    LifBuilder damaged = LifBuilder::ThreeByte(2, 2, {{9, 9, 9}, {1, 1, 1}, {9, 9, 9}, {1, 1, 1}});
    damaged.flags = 0;
    damaged.write(dir.path / "bad.LiF");
    open("bad.LiF");
    std::vector<std::pair<std::string, std::int32_t>> done;
    viewer.setRepairDone(
        [&](const std::string &name, std::int32_t flags) { done.emplace_back(name, flags); });
    ASSERT_TRUE(action("mnuFixLif")->isEnabled());

    action("mnuFixLif")->trigger();

    // The message after the check is evaluated only on failure, when the list has an entry, so
    // reading reported[0] is in range.
    EXPECT_TRUE(ts.errors.reported.empty()) << ts.errors.reported[0].description;
    EXPECT_EQ(ship.thumbSelection.caption, "bad");
    // The callback must run exactly once, with the name without its extension and the flags 50 in
    // place of the 0 written above.
    EXPECT_EQ(done, (std::vector<std::pair<std::string, std::int32_t>>{{"bad", 50}}));
    EXPECT_EQ(std::filesystem::file_size(dir.path / "bad.LiF"), 4u + 1584u);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "bad.old"));
    // The viewer was showing a file: the report is a message box and the viewer stays open on
    // the repaired texture, its warning gone.
    ASSERT_EQ(ts.prompts.asked.size(), 1u);
    EXPECT_EQ(ts.prompts.asked[0].text, "Fixed bad.LiF");
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.panelText(1), "bad.LiF");
    EXPECT_EQ(child<QLabel>("Label1")->text(), "");
    EXPECT_EQ(shown().pixel(0, 0), qRgb(9, 9, 9));
}

// A texture that cannot be read: one error, the window keeps its size, the drawing is empty
// and the status names the reason; the next good texture shows as usual.
TEST_F(Viewer, ABadTextureKeepsTheWindowAndSaysWhy)
{
    skin(4, 2).write(dir.path / "good.LiF");
    open((dir.path / "good.LiF").string());
    // A good texture comes first, to give the size to compare with and a drawing that each bad
    // file has to clear.
    const QSize size = viewer.size();
    ASSERT_TRUE(ts.errors.reported.empty());

    LifBuilder negativeWidth = skin(4, 2);
    negativeWidth.width = -64;
    LifBuilder negativeOffset = skin(4, 2);
    negativeOffset.dataOffset = -100;
    // An image far larger than the file holds (a texture merely cut short reads with zeros
    // instead).
    LifBuilder hugeSide = skin(4, 2);
    // 40000 x 2000 asks for 80 million pixels where the builder holds 8.
    hugeSide.width = 40000;
    hugeSide.height = 2000;
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad = {
        {"huge.LiF", hugeSide.bytes()},
        {"width.LiF", negativeWidth.bytes()},
        {"offset.LiF", negativeOffset.bytes()}};
    for (const auto &[name, bytes] : bad) {
        LifBuilder::WriteBytes(dir.path / name, bytes);
        // Cleared for each file, so that the count of one below belongs to this file and not to
        // the one before.
        ts.errors.reported.clear();
        viewer.setShownPath((dir.path / name).string());
        viewer.ShowLif((dir.path / name).string());
        EXPECT_EQ(ts.errors.reported.size(), 1u) << name;
        EXPECT_EQ(viewer.size(), size) << name;
        const QString status = child<QLabel>("Label1")->text();
        // The count above lets the test go on when it fails; this one stops it before reported[0]
        // is read from an empty list.
        ASSERT_FALSE(ts.errors.reported.empty()) << name;
        EXPECT_TRUE(status.contains(QString::fromStdString(ts.errors.reported[0].description)))
            << name << ": " << status.toStdString();
        EXPECT_FALSE(child<QMenu>("mnuView")->isEnabled()) << name;
        EXPECT_FALSE(action("mnuFileExportBMP")->isEnabled()) << name;
        const QImage empty = shown();
        EXPECT_FALSE(empty.isNull()) << name;
        EXPECT_EQ(child<QLabel>("Image1")->size(), QSize(twips(2295), twips(2295))) << name;
    }
    ts.errors.reported.clear();
    // The path set last still names offset.LiF; ShowLif draws the file it is given.
    viewer.ShowLif((dir.path / "good.LiF").string());
    EXPECT_TRUE(ts.errors.reported.empty());
    EXPECT_EQ(shown().size(), QSize(4, 2));
    EXPECT_TRUE(child<QMenu>("mnuView")->isEnabled());
}

// A path longer than the window is wide: the window keeps its width, the numbers at the right
// of the status bar and the reason under the drawing show within it; the path in the status
// bar keeps its file's name in sight, with the whole path as the tooltip.
TEST_F(Viewer, ALongPathLeavesTheStatusAndTheReasonWithinTheWindow)
{
    skin(4, 2).write(dir.path / "short.LiF");
    open((dir.path / "short.LiF").string());
    // Runs the event loop briefly so that pending layout work is done before any geometry is read.
    QTest::qWait(1);
    const int width = viewer.width();
    const fs::path deep = dir.path / std::string(30, 'f') / std::string(30, 'g');
    fs::create_directories(deep);
    skin(64, 32).write(deep / "a_long_texture_name.LiF");
    const struct {
        const char *file;
        // False marks a file that is not written, so the loop covers both a long path that loads
        // and one that fails.
        bool shown;
    } cases[] = {{"a_long_texture_name.LiF", true}, {"missing_texture_name.LiF", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QString::fromStdString((deep / c.file).string());
        viewer.setShownPath(path.toStdString());
        viewer.ShowLif(path.toStdString());
        QTest::qWait(1);
        EXPECT_EQ(viewer.width(), width);
        for (int n = 1; n <= 4; ++n) {
            const auto *panel = child<QLabel>(("StatusBar1Panel" + std::to_string(n)).c_str());
            const QRect place(panel->mapTo(&viewer, QPoint(0, 0)), panel->size());
            // QRect::right() is the last column inside the rectangle, hence width - 1: in a window
            // 300 wide the last column is 299.
            EXPECT_LE(place.right(), viewer.width() - 1) << "panel " << n;
            EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()),
                      panel->contentsRect().width())
                << "panel " << n << " '" << panel->text().toStdString() << "'";
            // Panel 1 is left out because its label may hold a shortened path; its ending and
            // tooltip are checked after the loop.
            if (n > 1) { // the numbers show whole
                EXPECT_EQ(panel->text().toStdString(), viewer.panelText(n)) << "panel " << n;
            }
        }
        const auto *pathPanel = child<QLabel>("StatusBar1Panel1");
        EXPECT_TRUE(pathPanel->text().endsWith(c.file)) << pathPanel->text().toStdString();
        EXPECT_EQ(pathPanel->toolTip().toStdString(), path.toStdString());
        // The reason shows whole, in lines that break where they must.
        const auto *reason = child<QLabel>("Label1");
        EXPECT_LE(reason->mapTo(&viewer, reason->rect().bottomRight()).x(), viewer.width() - 1);
        const QRect room = reason->contentsRect();
        // Measures the height the text needs when wrapped to the label's width and compares it
        // with the height there is, so a cut-off last line fails.
        EXPECT_LE(reason->fontMetrics()
                      .boundingRect(room, Qt::TextWordWrap | Qt::TextWrapAnywhere, reason->text())
                      .height(),
                  room.height())
            << reason->text().toStdString();
        EXPECT_EQ(reason->toolTip().toStdString(), "");
        if (!c.shown) {
            EXPECT_EQ(reason->text(), "Not shown: File not found: " + path);
        }
    }
    // A reason longer than its lines hold is whole in the tooltip.
    const std::string beyond = (deep / std::string(200, 'h') / "missing.LiF").string();
    viewer.setShownPath(beyond);
    viewer.ShowLif(beyond);
    EXPECT_EQ(child<QLabel>("Label1")->toolTip().toStdString(),
              "Not shown: File not found: " + beyond);
}

TEST_F(Viewer, SwatchPicksATeamColourAndRedraws)
{
    skin(4, 2).write(dir.path / "hull.LiF");
    open((dir.path / "hull.LiF").string());
    action("mnuViewAll")->trigger();
    std::vector<std::uint32_t> startedFrom;
    // Stands in for the colour dialog: a value means a colour was picked, nullopt that the user
    // cancelled.
    viewer.setColourChooser([&](std::uint32_t start) -> std::optional<std::uint32_t> {
        startedFrom.push_back(start);
        return RGB(90, 80, 70);
    });
    viewer.picTeam1_Click();
    // Red and blue differ in the picked colour, so swapping them on the way to the preferences
    // would fail here.
    EXPECT_EQ(ts.prefs.PlayerStripeColor.red, 90);
    EXPECT_EQ(ts.prefs.PlayerStripeColor.blue, 70);
    EXPECT_EQ(shown().pixel(2, 0), qRgb(90, 80, 70));
    EXPECT_EQ(child<QLabel>("picTeam1")->palette().color(QPalette::Window), QColor(90, 80, 70));

    viewer.setColourChooser([&](std::uint32_t start) -> std::optional<std::uint32_t> {
        startedFrom.push_back(start);
        return std::nullopt;
    });
    viewer.picTeam0_Click();
    EXPECT_EQ(ts.prefs.PlayerBaseColor.red, 200);
    // The first choice starts from 0, and the second from the colour just picked for the other
    // swatch, not from the base colour (200, 100, 50).
    EXPECT_EQ(startedFrom, (std::vector<std::uint32_t>{0, RGB(90, 80, 70)}));
}

TEST_F(Viewer, ZoomStretchesTo256AndBack)
{
    skin(64, 32).write(dir.path / "wide.LiF");
    open((dir.path / "wide.LiF").string());
    QLabel *image = child<QLabel>("Image1");
    QPushButton *zoom = child<QPushButton>("cmdZoom");
    EXPECT_EQ(image->size(), QSize(64, 32));
    QTest::mouseClick(zoom, Qt::LeftButton);
    // Both sides go to 256 whatever the shape: here the width grows four times and the height
    // eight.
    EXPECT_EQ(image->size(), QSize(256, 256));
    EXPECT_TRUE(image->hasScaledContents());
    EXPECT_EQ(zoom->text(), "Zoom Out");
    QTest::mouseClick(zoom, Qt::LeftButton);
    EXPECT_EQ(image->size(), QSize(64, 32));
    EXPECT_FALSE(image->hasScaledContents());
    EXPECT_EQ(zoom->text(), "Zoom In");
}

TEST_F(Viewer, ExportsABitmapThatReadsBackWithTheSamePixels)
{
    test::TempFolder elsewhere;
    // BMP rows are padded to four bytes, and an odd width such as 5 exercises that: at 24 bits a
    // pixel, 15 bytes become 16. The diagonal pattern also tells a flipped picture from an upright
    // one.
    skin(5, 3).write(elsewhere.path / "Hull.LiF");
    open((elsewhere.path / "Hull.LiF").string());
    action("mnuViewAll")->trigger();
    action("mnuFileExportBMP")->trigger();
    // The bitmap goes to the current directory, whatever folder the texture is in.
    const QImage bmp(QString::fromStdString((dir.path / "Hull.bmp").string()));
    ASSERT_FALSE(bmp.isNull());
    ASSERT_EQ(bmp.size(), QSize(5, 3));
    const QImage drawing = shown();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bmp.pixel(x, y), drawing.pixel(x, y)) << x << "," << y;
    EXPECT_FALSE(fs::exists(elsewhere.path / "Hull.bmp"));
}

TEST_F(Viewer, StepsThroughTheTextureList)
{
    for (const char *name : {"a", "b", "c"}) {
        skin(2, 2).write(dir.path / (std::string(name) + ".LiF"));
        list.rows.push_back({name, "2", "2", "50"});
    }
    // Selection counts from 1, so 2 is "b", with a neighbour on either side.
    list.selected = 2;
    const std::string folder = dir.path.string() + "/";
    // Only the folder part of this path matters here: no ship.mex is written, and the textures are
    // expected beside it.
    viewer.setFolderSources([&] { return folder + "ship.mex"; }, [] { return std::string(); });
    viewer.show();
    viewer.UpdateNavButtons();
    QPushButton *prev = child<QPushButton>("cmdPrev");
    QPushButton *next = child<QPushButton>("cmdNext");
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(viewer.panelText(1), folder + "c.LiF");
    EXPECT_EQ(viewer.panelText(4), "1");
    EXPECT_EQ(ship.lifFile.header.width, 2);
    EXPECT_FALSE(next->isEnabled());
    // The slot is called directly because a disabled button ignores mouse clicks, which would
    // leave its own end check untested.
    viewer.cmdNext_Click(); // past the end: nothing happens
    EXPECT_EQ(list.selected, 3);

    QTest::mouseClick(prev, Qt::LeftButton);
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(viewer.panelText(1), folder + "a.LiF");
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    // With one row left and row 1 selected there is no neighbour either way. The buttons follow
    // once UpdateNavButtons is called.
    list.rows.resize(1);
    viewer.UpdateNavButtons();
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(Viewer, DrawsTexturesWhileHidden)
{
    // The texture road draws on the viewer's surface without showing the window.
    skin(3, 1).write(dir.path / "hidden.LiF");
    ASSERT_TRUE(LoadFile(ship, ts.services, dir.path, "hidden.LiF", true));
    // No menu action has chosen a view, so its number is put in the panel by hand before DrawLayer
    // runs. View 1 gives pixel (2, 0) its palette colour (2, 4, 6), not the stripe colour.
    ship.lifControls.texscope.panel(4) = "1";
    DrawLayer(ship, ts.services, dir.path);
    EXPECT_TRUE(viewer.isHidden());
    EXPECT_EQ(ship.lifControls.texscope.picLif1.Pixel(2, 0), RGB(2, 4, 6));
}

} // namespace
} // namespace hf
