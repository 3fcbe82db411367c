/*
 * Tests the round trip between the options dialog's controls, the shared preferences record, the
 * unstored switches and the preferences store. Showing the dialog copies the record into the
 * controls; OK copies the controls back, writes the store, asks for the normals display if a
 * normals switch is on, and hides the dialog last. Swatch colours, switches and the 3D view's
 * background take effect before OK. Cancel does not undo the colours and switches, while the
 * background returns at the next showing. The tests drive a bare dialog through a fixture, except
 * the last, which goes through the main window's menu action.
 */
#include "frame/ui/frmOptions.h"

#include "base/Error.h"
#include "frame/HullforgePrefs.h"
#include "base/MemoryPrefsStore.h"
#include "frame/OptionsDialog.h"
#include "frame/ui/frmHullforge.h"
#include "platform/rm/Frame.h"
#include "platform/ui/RMCanvas.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"
#include "ui/ModalHelpers.h"

#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <deque>

namespace hf {
namespace {

// The dialog on scripted services and an in-memory store, with the 3D view's background, the
// text editor and the colour dialog recorded instead of run.
struct Dialog {
    // The services and the store are declared before the dialog that is built on them. Members are
    // destroyed in reverse order, so the dialog goes first and both outlive it.
    test::TestServices t;
    MemoryPrefsStore store;
    std::vector<int> backgrounds;
    std::vector<std::string> editorCalls;
    std::deque<std::optional<std::uint32_t>> colours; // the colour dialog's answers
    // The colour each call of the chooser was given to start with, in call order.
    std::vector<std::uint32_t> colourStarts;
    std::unique_ptr<frmOptions> d;

    Dialog() { make(); }
    // The hooks are set after the constructor has run, so the lists hold what the dialog sends
    // from then on. They capture this, so a Dialog must stay where it was built: a moved one would
    // still record into the old object.
    void make()
    {
        d = std::make_unique<frmOptions>(t.services, &store);
        d->setViewBackground = [this](int b) { backgrounds.push_back(b); };
        d->setColourChooser([this](std::uint32_t start) -> std::optional<std::uint32_t> {
            colourStarts.push_back(start);
            // An empty queue answers like a cancelled colour dialog, so a test that queues nothing
            // still runs through.
            if (colours.empty())
                return std::nullopt;
            auto c = colours.front();
            colours.pop_front();
            return c;
        });
    }
    // Hides first because show() on a visible widget does nothing, and it is the showing that
    // refreshes the controls.
    void showAgain()
    {
        d->hide();
        d->show();
    }
    std::string stored(const char *name) const
    {
        // The marker keeps a value that was not stored apart from one stored as empty text.
        return store.text(kPrefsKeyPath, name).value_or("<absent>");
    }
};

TEST(frmOptions, AfterLoadTheControlsShowTheRecordOfAFirstStart)
{
    Dialog x;
    frmOptions &d = *x.d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Hullforge v2.0 beta 2 options");
    ASSERT_EQ(d.SSTab1->count(), 5);
    const char *tabs[] = {"General", "Logging", "Textures", "Mex Display", "Advanced"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.SSTab1->tabText(i), tabs[i]);
    EXPECT_EQ(d.SSTab1->currentIndex(), 0);
    // Item i stands for size i + 2, so the 49 items run from 2 to 50 and the default size 3 is
    // item 1.
    ASSERT_EQ(d.cmbNavLightSize->count(), 49);
    EXPECT_EQ(d.cmbNavLightSize->itemText(0), "2");
    EXPECT_EQ(d.cmbNavLightSize->itemText(48), "50");
    EXPECT_EQ(d.cmbNavLightSize->currentText(), "3");
    EXPECT_EQ(d.cmbBackgroundColour->currentText(), "Black");
    EXPECT_EQ(d.cmbBackgroundColour->count(), 3);
    EXPECT_EQ(d.cmbFileType->currentText(), "PEO");
    EXPECT_EQ(d.cmbMouseControl->currentText(), "Vexel");
    EXPECT_EQ(d.lblWarning->text(), "");
    EXPECT_TRUE(d.optLogging[1]->isChecked());
    EXPECT_EQ(d.optLogging[1]->text(), "Extra");
    for (QCheckBox *box : {d.chkDrawTeam, d.chkAlwaysShowBackup, d.chkCreateGunChunkOnClone,
                           d.chkShowMexObjects, d.chkObjectSharing, d.chkVNs})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    for (QCheckBox *box :
         {d.chkCustomDirectory, d.chkDuplicateMaterials, d.chkMEXload, d.chkSwitchClrs,
          d.chkSHIPfilePEO, d.chkBTBpolys, d.chkSaveKeyframesXrotInvert,
          d.chkShowVisibleVertNormals, d.chkShowVisibleFaceNorms})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // Ticked but disabled: the box shows the value, and the user cannot change it here.
    EXPECT_FALSE(d.chkShowMexObjects->isEnabled());
    EXPECT_FALSE(d.txtCustomStartDir->isEnabled());
    EXPECT_TRUE(d.picTeam0->isEnabled());
    // A swatch colour is packed with red in the low byte, then green, then blue. This one is red
    // 0, green 128, blue 255.
    EXPECT_EQ(frmOptions::swatchColour(d.picTeam0), 0u + 128 * 256 + 255 * 65536);
    EXPECT_EQ(frmOptions::swatchColour(d.picTeam1), 160u * 65536);
    EXPECT_EQ(frmOptions::swatchColour(d.picSelectColour), 255u);
    // The option buttons can also be found by object name, with the array index as the suffix.
    EXPECT_EQ(d.findChild<QRadioButton *>("optLogging_3"), d.optLogging[3]);
    // Loading and showing both put the stored background on the 3D view.
    ASSERT_FALSE(x.backgrounds.empty());
    // The background number is the combo index plus one, so the first item, Black, is 1.
    EXPECT_EQ(x.backgrounds.back(), 1);
    // Nothing is stored by just showing.
    EXPECT_FALSE(x.store.hasKey(kPrefsKeyPath));
}

TEST(frmOptions, ShowingPutsAChangedRecordIntoTheControls)
{
    Dialog x;
    Preferences &p = x.t.prefs;
    p.DrawTeamColours = false;
    p.LogLevel = 3;
    p.UseCustomStartDir = true;
    p.CustomStartDir = "C:\\Ships";
    p.NavLightSize = 0; // shown as, and made, the smallest size
    p.DefaultFileType = 1;
    p.MouseControl = 1;
    p.DuplicateMaterials = 1;
    p.RenderBackground = 0; // no item
    p.PlayerBaseColor = {12.6f, 0, 300};
    x.d->show();
    frmOptions &d = *x.d;
    EXPECT_FALSE(d.chkDrawTeam->isChecked());
    EXPECT_FALSE(d.picTeam0->isEnabled());
    EXPECT_FALSE(d.Label1->isEnabled());
    EXPECT_TRUE(d.optLogging[3]->isChecked());
    EXPECT_TRUE(d.chkCustomDirectory->isChecked());
    EXPECT_TRUE(d.txtCustomStartDir->isEnabled());
    EXPECT_EQ(d.txtCustomStartDir->text(), "C:\\Ships");
    // Showing corrects the record itself, not just the display: the 0 set above has become 2
    // before any OK.
    EXPECT_EQ(p.NavLightSize, 2);
    EXPECT_EQ(d.cmbNavLightSize->currentText(), "2");
    EXPECT_EQ(d.cmbFileType->currentText(), "SHP");
    EXPECT_EQ(d.lblWarning->text(), "Warning, this control system disables viewport panning.");
    EXPECT_TRUE(d.chkDuplicateMaterials->isChecked());
    EXPECT_EQ(d.cmbBackgroundColour->currentIndex(), -1);
    // The view is handed the record's number as it is, even when no combo item matches it.
    EXPECT_EQ(x.backgrounds.back(), 0);
    // Components are rounded and limited to a byte: 12.6 becomes 13 and 300 becomes 255, giving 13
    // + 0 * 256 + 255 * 65536.
    EXPECT_EQ(frmOptions::swatchColour(d.picTeam0), 13u + 255 * 65536);
}

TEST(frmOptions, AValueWithoutAControlItemIsReportedAndTheLaterControlsKeepTheirState)
{
    Dialog x;
    // No option button stands for level 7, so filling the controls stops at this step. The failure
    // is caught and reported instead of reaching the caller.
    x.t.prefs.LogLevel = 7;
    x.t.prefs.ObjectSharing = false;
    x.d->ShowCurrentPrefs();
    ASSERT_EQ(x.t.errors.reported.size(), 1u);
    EXPECT_EQ(x.t.errors.reported[0].context.errModule, "frmOptions");
    EXPECT_EQ(x.t.errors.reported[0].context.errProcedure, "cmdOK_Click");
    EXPECT_TRUE(x.d->chkObjectSharing->isChecked()); // a later step, not reached
}

TEST(frmOptions, OkCopiesTheControlsBackAndStoresAllSeventeenValues)
{
    Dialog x;
    frmOptions &d = *x.d;
    d.show();
    d.chkDrawTeam->setChecked(false);
    d.optLogging[2]->setChecked(true);
    d.chkCreateGunChunkOnClone->setChecked(false);
    d.chkAlwaysShowBackup->setChecked(false);
    d.chkCustomDirectory->setChecked(true);
    d.txtCustomStartDir->setText("D:\\Models");
    // Index 8 is size 8 + 2 = 10, the value expected in the record and the store below.
    d.cmbNavLightSize->setCurrentIndex(8);
    d.chkObjectSharing->setChecked(false);
    d.cmbFileType->setCurrentIndex(1);
    d.cmbMouseControl->setCurrentIndex(1);
    d.chkDuplicateMaterials->setChecked(true);
    d.cmbBackgroundColour->setCurrentIndex(2);
    // One answer for each of the three swatch clicks, taken in order. With red in the low byte,
    // 0x030201 is red 1, green 2, blue 3 and is stored as "1 2 3".
    x.colours = {0x030201u, 0x060504u, 0x090807u};
    // Calling the handlers directly sets the colours even though team colours were switched off
    // above.
    d.picTeam0_Click();
    d.picTeam1_Click();
    d.picSelectColour_Click();
    x.t.prefs.DefaultFileFormat = 1280; // not the dialog's, but stored with the rest
    d.cmdOK->click();

    EXPECT_FALSE(d.isVisible());
    const Preferences &p = x.t.prefs;
    EXPECT_FALSE(p.DrawTeamColours);
    EXPECT_EQ(p.LogLevel, 2);
    EXPECT_EQ(p.NavLightSize, 10);
    EXPECT_EQ(p.RenderBackground, 3);
    EXPECT_EQ(p.CustomStartDir, "D:\\Models");
    const std::pair<const char *, const char *> expected[] = {
        {"PlayerBaseColor", "1 2 3"},
        {"PlayerStripeColor", "4 5 6"},
        {"DrawTeamColours", "0"},
        {"AlwaysShowBackup", "0"},
        {"CreateGunChunkOnClone", "0"},
        {"ShowMexObjects", "1"},
        {"LogLevel", "2"},
        {"UseCustomStartDir", "1"},
        {"CustomStartDir", "D:\\Models"},
        {"NavLightSize", "10"},
        {"selectionColour", "7 8 9"},
        {"ObjectSharing", "0"},
        {"DefaultFileType", "1"},
        {"RenderBackground", "3"},
        {"DefaultFileFormat", "1280"},
        {"MouseControl", "1"},
        {"DuplicateMaterials", "1"},
    };
    // Ties the table to the list of preference names, so a preference added there fails here until
    // it gets a row. The size check after the loop catches stray entries in the store.
    ASSERT_EQ(std::size(expected), kPrefNames.size());
    for (const auto &[name, text] : expected)
        EXPECT_EQ(x.stored(name), text) << name;
    EXPECT_EQ(x.store.key(kPrefsKeyPath).size(), 17u);
}

TEST(frmOptions, OkWithAnEmptyStartFolderStoresABlankAndShowsAnEmptyBoxAgain)
{
    Dialog x;
    x.d->show();
    x.d->txtCustomStartDir->setText("");
    x.d->cmdOK_Click();
    // An empty folder becomes a single space in both the store and the record, and the showing
    // below turns it back into an empty box.
    EXPECT_EQ(x.stored("CustomStartDir"), " ");
    EXPECT_EQ(x.t.prefs.CustomStartDir, " ");
    // Without this text the box would still be empty from before, and the last check would pass
    // even if showing did not touch it.
    x.d->txtCustomStartDir->setText("left over");
    x.showAgain();
    EXPECT_EQ(x.d->txtCustomStartDir->text(), "");
}

TEST(frmOptions, CancelStoresNothingAndTheNextShowingShowsTheRecordAgain)
{
    Dialog x;
    frmOptions &d = *x.d;
    d.show();
    // A copy, not a reference, so that changes to the live record would show up in the comparisons
    // below.
    const Preferences before = x.t.prefs;
    d.chkObjectSharing->setChecked(false);
    d.cmbNavLightSize->setCurrentIndex(20);
    d.optLogging[0]->setChecked(true);
    d.cmbBackgroundColour->setCurrentIndex(1);
    EXPECT_EQ(x.backgrounds.back(), 2); // the view turns grey at once
    d.cmdCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(x.store.hasKey(kPrefsKeyPath));
    EXPECT_EQ(x.t.prefs.ObjectSharing, before.ObjectSharing);
    EXPECT_EQ(x.t.prefs.NavLightSize, before.NavLightSize);
    // Picking a background changes the view but not the record, which is why the next showing can
    // put Black back.
    EXPECT_EQ(x.t.prefs.RenderBackground, before.RenderBackground);
    // Moves off the first tab so that the return to it at the next showing can be seen.
    d.SSTab1->setCurrentIndex(3);
    d.show();
    EXPECT_EQ(d.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(d.chkObjectSharing->isChecked());
    EXPECT_EQ(d.cmbNavLightSize->currentText(), "3");
    EXPECT_TRUE(d.optLogging[1]->isChecked());
    EXPECT_EQ(x.backgrounds.back(), 1);
}

TEST(frmOptions, TheUnstoredSwitchesAreServicesSwitchesAndKeepTheirStateAcrossShowings)
{
    Dialog x;
    frmOptions &d = *x.d;
    d.show();
    d.chkMEXload->setChecked(true);
    d.chkVNs->setChecked(false);
    d.chkShowVisibleFaceNorms->setChecked(true);
    // Read by other code at once, before OK.
    EXPECT_TRUE(x.t.switches.chkMEXload);
    EXPECT_FALSE(x.t.switches.chkVNs);
    d.cmdCancel_Click();
    // Changed while the dialog is hidden: showing must read the switches again, or OK would write
    // the old box state over this one.
    x.t.switches.chkBTBpolys = true; // changed elsewhere meanwhile
    d.show();
    EXPECT_TRUE(d.chkMEXload->isChecked());
    EXPECT_FALSE(d.chkVNs->isChecked());
    EXPECT_TRUE(d.chkShowVisibleFaceNorms->isChecked());
    EXPECT_TRUE(d.chkBTBpolys->isChecked());
    d.cmdOK_Click();
    EXPECT_TRUE(x.t.switches.chkMEXload);
    EXPECT_FALSE(x.t.switches.chkVNs);
    EXPECT_TRUE(x.t.switches.chkShowVisibleFaceNorms);
    // None of them is stored.
    EXPECT_EQ(x.store.key(kPrefsKeyPath).count("chkMEXload"), 0u);
}

TEST(frmOptions, ASwatchTakesTheColourTheColourDialogClosesWithAtOnce)
{
    Dialog x;
    frmOptions &d = *x.d;
    d.show();
    // The second answer is a cancel.
    x.colours = {0x102030u, std::nullopt};
    d.picTeam0_Click();
    EXPECT_EQ(x.t.prefs.PlayerBaseColor.red, 0x30);
    EXPECT_EQ(x.t.prefs.PlayerBaseColor.blue, 0x10);
    // A cancel gives the colour the dialog opened with: the one chosen last, in any swatch.
    d.picSelectColour_Click();
    // The first start is 0, not the colour the swatch shows; the second is the colour just chosen
    // for the other swatch.
    EXPECT_EQ(x.colourStarts, (std::vector<std::uint32_t>{0u, 0x102030u}));
    EXPECT_EQ(frmOptions::swatchColour(d.picSelectColour), 0x102030u);
    EXPECT_EQ(x.t.prefs.selectionColour.green, 0x20);
    // Cancel of the dialog does not undo it, and nothing is stored.
    d.cmdCancel_Click();
    EXPECT_EQ(x.t.prefs.PlayerBaseColor.red, 0x30);
    EXPECT_FALSE(x.store.hasKey(kPrefsKeyPath));
}

TEST(frmOptions, MouseControlWarnsOnlyForGm)
{
    Dialog x;
    // The dialog has not been shown: the warning follows the combo's change of index by itself.
    x.d->cmbMouseControl->setCurrentIndex(1);
    EXPECT_EQ(x.d->lblWarning->text(), "Warning, this control system disables viewport panning.");
    x.d->cmbMouseControl->setCurrentIndex(0);
    EXPECT_EQ(x.d->lblWarning->text(), "");
}

TEST(frmOptions, ViewLogOpensTheShipLogAndSaysWhenThereIsNoneYet)
{
    Dialog x;
    std::vector<std::string> opened;
    // Captured by reference, so flipping it later changes what the same hook answers.
    bool editorFound = true;
    x.d->openInTextEditor = [&](const std::string &path) {
        opened.push_back(path);
        return editorFound;
    };
    test::ScratchFolder folder;
    const std::string log = folder.write("a.log", "[1] loaded");
    // Before the first load there is no ship log: no editor is started, and none is missed.
    for (const std::string &path : {std::string(), folder.text() + "b.log"}) {
        x.t.prompts.asked.clear();
        x.d->shipLogPath = [&] { return path; };
        x.d->cmdViewLog->click();
        ASSERT_EQ(x.t.prompts.asked.size(), 1u) << path;
        EXPECT_EQ(x.t.prompts.asked[0].text, kNoShipLogYet);
        EXPECT_EQ(x.t.prompts.asked[0].buttons, MsgButtons::OK);
        EXPECT_EQ(x.t.prompts.asked[0].title, "Hullforge v2.0 beta 2");
    }
    EXPECT_TRUE(opened.empty());

    x.t.prompts.asked.clear();
    x.d->shipLogPath = [&] { return log; };
    x.d->cmdViewLog_Click();
    EXPECT_EQ(opened, std::vector<std::string>{log});
    EXPECT_TRUE(x.t.prompts.asked.empty());
    // A log that is there but nothing opens it: then the editor is missing.
    editorFound = false;
    x.d->cmdViewLog_Click();
    ASSERT_EQ(x.t.prompts.asked.size(), 1u);
    EXPECT_EQ(x.t.prompts.asked[0].text, "No text editor found!");
}

TEST(frmOptions, AFailingOkIsReportedAndLeavesTheDialogOpen)
{
    Dialog x;
    x.d->show();
    x.d->chkShowVisibleFaceNorms->setChecked(true);
    // Stands in for a normals display that fails. OK catches the error and reports it, and the
    // step that hides the dialog is not reached.
    x.d->showVisibleNormals = [] { throw Error("Subscript out of range"); };
    x.d->cmdOK_Click();
    ASSERT_EQ(x.t.errors.reported.size(), 1u);
    EXPECT_EQ(x.t.errors.reported[0].description, "Subscript out of range");
    EXPECT_TRUE(x.d->isVisible());
    // The values were stored before the normals display was asked for.
    EXPECT_EQ(x.stored("LogLevel"), "1");

    // Without a normals switch the display is not asked for.
    x.d->chkShowVisibleFaceNorms->setChecked(false);
    x.d->cmdOK_Click();
    // The list still holds the first report alone. The throwing hook is still in place, so a call
    // to it would have added a second.
    EXPECT_EQ(x.t.errors.reported.size(), 1u);
    EXPECT_FALSE(x.d->isVisible());
}

TEST(frmOptions, ToolsOptionsShowsOneDialogForTheRunAndOkStoresThroughTheWindowsStore)
{
    test::TestServices t;
    t.prefs.AlwaysShowBackup = false;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    MemoryPrefsStore store;
    // The window gets its store through the environment. The store is declared before the window,
    // so it is destroyed after it.
    FrameEnvironment env{folder.path(), {}, {}, [] {}, &store};
    frmHullforge w(ship, t.services, fakes.ports(), env);
    w.Form_Load();

    frmOptions *shown = nullptr;
    // Set up before the menu action is triggered, so that it is waiting when the dialog opens.
    // Clicking OK inside it closes the dialog.
    test::WhenModal([&](QWidget *modal) {
        shown = qobject_cast<frmOptions *>(modal);
        ASSERT_NE(shown, nullptr);
        shown->cmbBackgroundColour->setCurrentIndex(1);
        shown->chkMEXload->setChecked(true);
        shown->cmdOK->click();
    });
    w.mnuToolsOptions->trigger();
    // Checked again out here because a failed ASSERT inside the callback leaves the callback, not
    // the test.
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible());
    // Index 1 is background 2, the grey one, which the scene shows with a red part of 127.
    EXPECT_EQ(rm::GetRed(w.RMCanvas1->GetScene()->GetSceneBackground()), 127);
    EXPECT_EQ(store.text(kPrefsKeyPath, "RenderBackground"), "2");
    EXPECT_TRUE(t.switches.chkMEXload);

    frmOptions *again = nullptr;
    test::WhenModal([&](QWidget *modal) {
        again = qobject_cast<frmOptions *>(modal);
        modal->close(); // the close button acts as Cancel
    });
    w.mnuToolsOptions->trigger();
    // The same object comes up again, so a pointer to the dialog taken from one showing still
    // holds at the next.
    EXPECT_EQ(again, shown);
    EXPECT_EQ(&w.options(), shown);
    EXPECT_TRUE(shown->chkMEXload->isChecked());
}

} // namespace
} // namespace hf
