/*
 * Writes a minimal HOD file to a scratch folder, triggers the window's report action on it with a
 * scripted file choice, and checks the folder the question opened in, the closing message and the
 * two files written beside the HOD.
 */
#include "frame/ui/frmHullforge.h"
#include "hod/HodByteBuilder.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <QAction>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(HodReportCommandUi, ReportOnHodAsksForAFileInTheProgramFolderAndWritesTheReportBesideIt)
{
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder program;
    test::ScratchFolder ships;
    test::HodBytes hier;
    // This zero leaves the hierarchy without objects, the case the report's "without hierarchy
    // objects" line covers.
    hier.i32(0);
    test::HodBytes b = test::versAndName();
    b.form("DTRM", test::HodBytes().plain("HIER", hier));
    const std::string hod = ships.write("frigate.hod", std::string(b.bytes.begin(), b.bytes.end()));
    FrameEnvironment env{program.path(), "", {}, [] {}};
    frmHullforge w(ship, t.services, fakes.ports(), env);

    auto *item = w.findChild<QAction *>("mnuOpenHOD");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Report on &HOD");
    // The answer must be in place before the trigger, which runs the command to its end.
    t.prompts.files = {hod};
    item->trigger();

    ASSERT_EQ(t.prompts.fileChoices.size(), 1u);
    EXPECT_EQ(t.prompts.fileChoices[0].initialDir, TextFromPath(program.path()));
    ASSERT_EQ(t.prompts.asked.size(), 1u);
    EXPECT_EQ(t.prompts.asked[0].text, "HOD report ready");
    // Binary mode keeps CR LF as written; text mode on Windows would turn it into LF and the
    // search below would fail.
    std::ifstream in(ships.path() / "frigate.HODreport.rtf", std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(doc.find("Report on frigate HOD file:  without hierarchy objects.\\par\r\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(ships.path() / "HIER1.obj"));
}

} // namespace
} // namespace hf
