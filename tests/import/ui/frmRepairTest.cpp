// The PEO repair window as the main window shows it: Tools > "&Repair PEO file" opens "Repair
// PEO tool", which shows a damaged file's header, objects and normals without changing it,
// writes only its count fields on "Repair Materials", and hands it to the load.
#include "frame/ui/frmHullforge.h"

#include "base/MemoryPrefsStore.h"
#include "frame/LifTexturePort.h"
#include "frame/PeoModelPort.h"
#include "import/PeoImportFixtures.h"
#include "import/ui/frmRepair.h"
#include "support/FakeFrame.h"
#include "ui/ModalHelpers.h"
#include "ui/TexturedMainWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace hf {
namespace {

using MainWindow = test::TexturedMainWindow;

// Four public materials declared where five lie before the first polygon list.
std::string brokenFile(const test::ScratchFolder &folder)
{
    // Separate services keep the building of the file out of the lists that the window tests
    // inspect.
    test::TestServices quiet;
    Ship ship = test::secondShip();
    // These two bring the ship to five materials, which is the number the repair must work out
    // from the file's layout.
    ship.model.materials.push_back(test::makeMaterial(0, 11));
    ship.model.materials.push_back(test::makeMaterial(1, 12));
    test::finishTables(ship);
    std::vector<std::uint8_t> bytes = BuildPEO(ship, quiet.services, false);
    const std::int32_t four = 4;
    // Offset 24 is the public material count. Only this field is falsified; the five records and
    // the polygon list offset stay as built, so the file still shows how many materials it has
    // room for.
    std::memcpy(bytes.data() + 24, &four, 4);
    const fs::path path = folder.path() / "broken.peo";
    WriteFileAtomically(path, bytes);
    return path.string();
}

TEST(frmRepairWindow, ShowsRepairsAndLoadsAFile)
{
    MainWindow m;
    const std::string path = brokenFile(m.folder);
    const std::vector<std::uint8_t> before = ReadFileBytes(path);
    // The write time is kept as well as the bytes, since rewriting identical content would not
    // show in a comparison of bytes.
    const auto written = fs::last_write_time(path);
    bool shown = false;
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmRepair *>(modal);
        ASSERT_NE(window, nullptr);
        shown = true;
        EXPECT_EQ(window->windowTitle(), "Repair PEO tool");
        EXPECT_FALSE(window->mnuFileLoadIntoHullforge->isEnabled());
        m.t.prompts.files.push_back(path);
        window->mnuFileOpen->trigger();
        EXPECT_EQ(m.t.prompts.fileChoices.back().filter,
                  "All Files (*.*)|*.*|Grenmarch PEO file (*.peo)|*.peo");
        EXPECT_EQ(window->statusText(), path);
        EXPECT_EQ(window->txtVersion->text(), "1026");
        EXPECT_EQ(window->txtNumberOfObjects->text(), "3");
        // The declared count, 4, stands beside the calculated one, 5; this difference is what
        // enables the repair button.
        EXPECT_EQ(window->txtMats->text(), "4");
        EXPECT_EQ(window->lblMatSize->text(), "5");
        EXPECT_EQ(window->lblMatOffset->text(), "Calc Mats: 5");
        // Positions are shown counted from one, so the record at byte 68 appears as 69. A record
        // of this format takes 112 bytes, which puts the second at 69 + 112 = 181.
        EXPECT_EQ(window->Label4->text(), "69");
        EXPECT_TRUE(window->cmdRepairMats->isEnabled());
        ASSERT_EQ(window->lstObjects->count(), 3);
        EXPECT_EQ(window->lstObjects->item(1)->text(), "2 @ 181");

        // Showing an object reads the file and changes nothing of it.
        window->lstObjects_Click(1);
        EXPECT_EQ(window->Label5->text(), "turret");
        const int normals = window->txtObjInfo[5]->text().toInt();
        EXPECT_GT(normals, 0);
        // The table has one row for each vertex normal that the record declares.
        EXPECT_EQ(window->ListView1->topLevelItemCount(), normals);
        EXPECT_EQ(window->ListView1->headerItem()->text(4), "X");
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(fs::last_write_time(path), written);

        window->cmdRepairMats->click();
        const std::vector<std::uint8_t> after = ReadFileBytes(path);
        // The sizes must match before the loop, which indexes both buffers with the same i.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                // Bytes 24 to 31 are the two four-byte material counts, public and local. Going
                // from 4 to 5 changes a single byte of them.
                EXPECT_TRUE(i >= 24 && i < 32) << "byte " << i;
            }
        EXPECT_EQ(window->txtMats->text(), "5");
        // After the repair the counts agree, so there is nothing left to write and the button goes
        // off.
        EXPECT_FALSE(window->cmdRepairMats->isEnabled());

        window->mnuFileLoadIntoHullforge->trigger();
        EXPECT_FALSE(window->isVisible());
    });
    m.w->mnuToolsRepair->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(m.t.errors.reported.empty())
        << (m.t.errors.reported.empty() ? "" : m.t.errors.reported[0].description);
    // The load is checked only once the modal window is gone and trigger() has returned. The five
    // materials below come from the corrected count, as the file declared four before.
    EXPECT_EQ(m.w->currentFilePath(), path);
    EXPECT_EQ(m.ship.model.nObjects, 3);
    EXPECT_EQ(m.ship.model.nMaterials, 5);
    EXPECT_EQ(m.w->txtPublic->text(), "5");
}

TEST(frmRepairWindow, ATruncatedFileIsReportedAndNeverWritten)
{
    MainWindow m;
    // Fifty bytes do not even fill the 68 that precede the first object record.
    const std::string path = m.folder.write("cut.peo", std::string(50, '\1'));
    test::WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<frmRepair *>(modal);
        ASSERT_NE(window, nullptr);
        m.t.prompts.files.push_back(path);
        window->mnuFileOpen->trigger();
        EXPECT_FALSE(window->cmdRepairMats->isEnabled());
        EXPECT_FALSE(window->mnuFileLoadIntoHullforge->isEnabled());
        // The handler is called directly because click() does nothing on a disabled button. This
        // shows that the handler refuses by itself and does not depend on the button's state.
        window->cmdRepairMats_Click();
        window->mnuFileExit->trigger();
    });
    m.w->mnuToolsRepair->trigger();
    // One entry comes from opening and one from the forced repair, in that order.
    ASSERT_EQ(m.t.errors.reported.size(), 2u);
    EXPECT_NE(m.t.errors.reported[0].description.find("too short"), std::string::npos);
    EXPECT_EQ(m.t.errors.reported[0].context.errProcedure, "GetPeoInfo");
    EXPECT_EQ(m.t.errors.reported[1].context.errProcedure, "cmdRepairMats_Click");
    // With parentheses this is fifty bytes of value 1, the content written above; braces would
    // make a vector of two elements.
    EXPECT_EQ(ReadFileBytes(path), std::vector<std::uint8_t>(50, 1));
    EXPECT_TRUE(m.ship.model.objects.empty());
}

} // namespace
} // namespace hf
