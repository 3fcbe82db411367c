// The keyboard on the main window's tab sets: a clicked tab takes the focus and the arrow keys
// move along its row; Ctrl+Tab and Ctrl+PageDown (Ctrl+Shift+Tab and Ctrl+PageUp backwards)
// switch the tabs of the set that holds the focus, or of the main set from anywhere else.
#include "frame/ui/frmHullforge.h"

#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hf {
namespace {

struct Window {
    test::TestServices t;
    test::FakePorts fakes;
    Ship ship;
    test::ScratchFolder folder;
    std::unique_ptr<frmHullforge> w;
    QTabWidget *main = nullptr;
    QTabWidget *objects = nullptr;

    Window()
    {
        t.prefs.AlwaysShowBackup = false;
        FrameEnvironment env{folder.path(), {}, {}, [] {}};
        w = std::make_unique<frmHullforge>(ship, t.services, fakes.ports(), env);
        w->pipeline().now = [] { return "today"; };
        w->Form_Load();
        main = w->findChild<QTabWidget *>("SSTab1");
        objects = w->findChild<QTabWidget *>("SSTab2");
        // As after a load: every main tab open; the "Keyframes" page stays closed.
        for (int i = 0; i < main->count(); ++i)
            main->setTabEnabled(i, true);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
};

TEST(TabKeys, CtrlKeysSwitchTheTabsOfTheSetThatHoldsTheFocus)
{
    struct Case {
        const char *what;
        bool inObjectTree; // else in the log box of the "General" tab
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int mainIndex;
        int objectsIndex;
    };
    const Case cases[] = {
        {"Ctrl+Tab from the log box", false, Qt::Key_Tab, Qt::ControlModifier, 1, 0},
        {"Ctrl+PageDown from the log box", false, Qt::Key_PageDown, Qt::ControlModifier, 1, 0},
        {"Ctrl+PageUp from the log box wraps", false, Qt::Key_PageUp, Qt::ControlModifier, 7, 0},
        {"Ctrl+Shift+Tab from the log box", false, Qt::Key_Tab,
         Qt::ControlModifier | Qt::ShiftModifier, 7, 0},
        {"Ctrl+PageDown from the object tree", true, Qt::Key_PageDown, Qt::ControlModifier, 2, 1},
        // The closed "Keyframes" page is passed over.
        {"Ctrl+PageUp from the object tree", true, Qt::Key_PageUp, Qt::ControlModifier, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window win;
        QWidget *focus = win.w->findChild<QPlainTextEdit *>("Text1");
        if (c.inObjectTree) {
            win.main->setCurrentIndex(2);
            focus = win.w->findChild<QTreeWidget *>("treeHierarchy");
        }
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(win.main->currentIndex(), c.mainIndex);
        EXPECT_EQ(win.objects->currentIndex(), c.objectsIndex);
    }
}

TEST(TabKeys, AClickedTabTakesTheFocusAndTheArrowsMoveAlongTheRow)
{
    Window win;
    QTabBar *bar = win.main->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(win.main->currentIndex(), 3);
    EXPECT_TRUE(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(win.main->currentIndex(), 4);
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(win.main->currentIndex(), 2);
}

} // namespace
} // namespace hf
