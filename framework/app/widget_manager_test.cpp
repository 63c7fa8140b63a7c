/*
 * Drives a WidgetManager with hand-made pointer, button, key and focus calls and checks what the
 * widgets are told. LoggingWidget writes each event it receives into a shared log, and most tests
 * compare that log with an exact ordered list, so a missing, extra or misplaced event fails. The
 * log is often cleared after the setup steps, which leaves only the events of the step under test.
 * Later groups cover modal layers and popups, then handlers that detach widgets while the manager
 * is still delivering an event. The last tests build a manager without the fixture to check
 * coordinate mapping and teardown.
 */
#include "framework/app/widget_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/fake_widget_host.h"
#include "framework/app/testing/logging_widget.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using testing::EventLog;
using testing::FakeWidgetHost;
using ::testing::IsEmpty;
using testing::LoggingWidget;
using testing::WidgetTreeTest;

// A click code packs button and click count into one signed number. The log shows them as b and c:
// 1 is b0 c1, 2 is b0 c2, -1 is b1 c1, -2 is b1 c2 and 3 is b2 c1.
constexpr int kLeft = 1;
constexpr int kLeftDouble = 2;
constexpr int kRight = -1;
constexpr int kMiddle = 3;

// Two side-by-side widgets A (0..49) and B (100..149) on a 200 x 100 screen;
// input logs only (the update and draw passes are not logged).
class InputTest : public WidgetTreeTest {
protected:
    // Events carry widget-local coordinates. A sits at the origin, so its local and manager
    // coordinates agree, while B's local x is the manager x minus 100. The strip from x 50 to 99
    // belongs to neither, and tests use it as empty space.
    LoggingWidget a{"A", &log, 0, 0, 50, 50};
    LoggingWidget b{"B", &log, 100, 0, 50, 50};

    // The base set-up runs first because the widgets are added to the manager it prepares. Adding
    // them leaves no entries, so a test can match the log from its first event.
    void SetUp() override {
        WidgetTreeTest::SetUp();
        AddQuietly({&a, &b});
    }
};

// A widget is entered before its first move, and the old widget is left before the new one is
// entered. Manager x 110 becomes 10 in B. The move to x 75 lands in the gap and already leaves B,
// so MouseExit adds no second leave.
TEST_F(InputTest, EnterMoveAndLeaveFollowThePointer) {
    manager.MouseMove(10, 10);
    manager.MouseMove(12, 10);
    manager.MouseMove(12, 10);  // no motion, no event
    manager.MouseMove(110, 5);
    manager.MouseMove(75, 5);
    manager.MouseExit();
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.move 12,10", "A.leave", "B.enter",
                                 "B.move 10,5", "B.leave"));
    EXPECT_FALSE(a.isOver);
    EXPECT_FALSE(manager.mouseIn);
}

// The host records one cursor change per crossing: 1 on entering A, then 0 when the pointer
// reaches the gap at x 60.
TEST_F(InputTest, HandCursorFollowsEnterAndLeave) {
    a.handCursorOnOver = true;
    manager.MouseMove(10, 10);
    EXPECT_TRUE(a.isOver);
    manager.MouseMove(60, 10);
    EXPECT_THAT(host.cursors, ElementsAre(1, 0));
}

// The pressed widget gets drags and the release wherever the pointer is, in its own coordinates,
// so A sees x 110 although it is 50 wide. The drag is delivered before the leave it causes. B is
// entered only after the release, at local 110 - 100 = 10.
TEST_F(InputTest, PressDragAndReleaseAcrossWidgetsKeepsCapture) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    EXPECT_TRUE(a.isDown);
    manager.MouseMove(60, 10);
    manager.MouseMove(110, 10);  // over B: B is told nothing during the drag
    manager.MouseUp(110, 10, kLeft);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c1", "A.drag 60,10", "A.leave",
                                 "A.drag 110,10", "A.up 110,10 b0 c1", "B.enter", "B.move 10,10"));
    EXPECT_FALSE(a.isDown);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.overWidget, &b);
}

// Leave and enter still follow the pointer for the pressed widget during a drag. Coming back gives
// a drag and then an enter, with no separate move event.
TEST_F(InputTest, DragBackOntoThePressedWidgetEntersItAgain) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseMove(60, 10);
    manager.MouseMove(20, 10);
    manager.MouseUp(20, 10, kLeft);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c1", "A.drag 60,10", "A.leave",
                                 "A.drag 20,10", "A.enter", "A.up 20,10 b0 c1"));
}

// The child logs to its own list, so A's events do not mix in. Its origin is A's x 10 plus 5 and y
// 0 plus 5, that is (15, 5). Pointer (20, 10) is therefore local 5,5, and (30, 30) is local 15,25,
// which is below its height of 20 and so leaves it.
TEST_F(InputTest, DragCoordinatesAreLocalToNestedWidget) {
    EventLog inner;
    LoggingWidget child("C", &inner, 5, 5, 20, 20);
    child.logPasses = false;
    a.AddWidget(&child);
    a.x = 10;
    manager.MouseMove(20, 10);
    manager.MouseDown(20, 10, kLeft);
    manager.MouseMove(30, 30);
    EXPECT_THAT(inner, ElementsAre("C.enter", "C.move 5,5", "C.down 5,5 b0 c1", "C.drag 15,25", "C.leave"));
    manager.MouseUp(30, 30, kLeft);
    a.RemoveWidget(&child);
}

// Capture lasts until the last held button is up. Releasing the left button while the right is
// still down keeps A pressed, so the next move is again a drag for A and makes B leave. B is
// entered for good only after the second release.
TEST_F(InputTest, SecondButtonGoesToThePressedWidgetUntilBothAreUp) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseMove(110, 10);
    // The press first moves the pointer there (B is entered for the moment),
    // but A holds the mouse and gets the press.
    manager.MouseDown(110, 10, kRight);
    manager.MouseUp(110, 10, kLeft);
    EXPECT_EQ(manager.pressedWidget, &a);
    manager.MouseMove(120, 10);
    manager.MouseUp(120, 10, kRight);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c1", "A.drag 110,10", "A.leave",
                                 "B.enter", "B.move 10,10", "A.down 110,10 b1 c1", "A.up 110,10 b0 c1",
                                 "B.leave", "A.drag 120,10", "A.up 120,10 b1 c1", "B.enter", "B.move 20,10"));
    EXPECT_EQ(manager.downMask, 0);
}

// The count comes from the code of each call, not from the press before it: a press with code 2
// logs c2, and its release with code 1 logs c1.
TEST_F(InputTest, ClickCodesReachTheFourArgumentForms) {
    manager.MouseMove(10, 10);
    log.clear();
    manager.MouseDown(10, 10, kLeftDouble);
    manager.MouseUp(10, 10, kLeft);
    manager.MouseDown(10, 10, kMiddle);
    manager.MouseUp(10, 10, kMiddle);
    manager.MouseDown(10, 10, -2);
    manager.MouseUp(10, 10, kRight);
    EXPECT_THAT(log, ElementsAre("A.down 10,10 b0 c2", "A.up 10,10 b0 c1", "A.down 10,10 b2 c1",
                                 "A.up 10,10 b2 c1", "A.down 10,10 b1 c2", "A.up 10,10 b1 c1"));
}

// A release is matched against the buttons recorded as down. A stray one, such as after a press
// that happened outside the window, is dropped even though A is under the pointer.
TEST_F(InputTest, ReleaseOfAButtonNotDownReachesNobody) {
    manager.MouseMove(10, 10);
    log.clear();
    manager.MouseUp(10, 10, kLeft);
    EXPECT_THAT(log, IsEmpty());
}

// A held button makes every move a drag even when no widget took the press. Nothing is entered on
// the way to A, and the release then enters it at the current position.
TEST_F(InputTest, PressOnEmptySpaceThenDragEntersNothing) {
    manager.MouseMove(70, 10);
    manager.MouseDown(70, 10, kLeft);
    manager.MouseMove(10, 10);
    EXPECT_THAT(log, IsEmpty());
    manager.MouseUp(10, 10, kLeft);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10"));
}

// T is added last and lies above A. While disabled it still takes the hit at (10, 10) but gets no
// events, and the press does not fall through to A.
TEST_F(InputTest, DisabledWidgetOnTopBlocksThePress) {
    LoggingWidget top("T", &log, 0, 0, 30, 30);
    top.logPasses = false;
    manager.AddWidget(&top);
    top.SetDisabled(true);
    log.clear();
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseUp(10, 10, kLeft);
    manager.MouseMove(40, 10);  // outside the disabled one: A beneath
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 40,10"));
    manager.RemoveWidget(&top);
}

// Changing the disabled state rechecks the pointer at its last position, so T is entered without
// any new mouse call.
TEST_F(InputTest, EnablingUnderThePointerEntersIt) {
    LoggingWidget top("T", &log, 0, 0, 30, 30);
    top.logPasses = false;
    manager.AddWidget(&top);
    top.SetDisabled(true);
    manager.MouseMove(10, 10);
    log.clear();
    top.SetDisabled(false);
    EXPECT_THAT(log, ElementsAre("T.enter", "T.move 10,10"));
    manager.RemoveWidget(&top);
}

// Hiding also rechecks the pointer. T is left before A beneath it is entered, and A gets a move at
// the unchanged position.
TEST_F(InputTest, HidingTheWidgetUnderThePointerEntersTheOneBeneath) {
    LoggingWidget top("T", &log, 0, 0, 30, 30);
    top.logPasses = false;
    manager.AddWidget(&top);
    manager.MouseMove(10, 10);
    log.clear();
    top.SetVisible(false);
    EXPECT_THAT(log, ElementsAre("T.leave", "A.enter", "A.move 10,10"));
    manager.RemoveWidget(&top);
}

TEST_F(InputTest, WheelGoesToTheFocusWidgetNotThePointer) {
    manager.SetFocus(&b);
    manager.MouseMove(10, 10);
    log.clear();
    manager.MouseWheel(-2);
    EXPECT_THAT(log, ElementsAre("B.wheel -2"));
}

// --- Focus and keys ---------------------------------------------------------

TEST_F(InputTest, ClickGivesFocusToWidgetsThatAcceptIt) {
    // Only a widget with acceptsFocus takes the focus on a click. Pressing B while it lacks the
    // flag leaves the focus with A instead of clearing it.
    a.acceptsFocus = true;
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseUp(10, 10, kLeft);
    manager.MouseMove(110, 10);
    manager.MouseDown(110, 10, kLeft);  // B does not take the focus
    manager.MouseUp(110, 10, kLeft);
    EXPECT_EQ(manager.focusWidget, &a);
    EXPECT_TRUE(a.hasFocus);
    b.acceptsFocus = true;
    manager.MouseDown(110, 10, kLeft);
    EXPECT_EQ(manager.focusWidget, &b);
    EXPECT_FALSE(a.hasFocus);
    manager.MouseUp(110, 10, kLeft);
    // Focus comes before the press itself.
    EXPECT_THAT(log, ::testing::IsSupersetOf({"A.gotFocus", "A.lostFocus", "B.gotFocus"}));
    // The log also holds enter, move and button events, so the check above ignores order. This one
    // pins the order that matters: B.gotFocus must be directly followed by B's press.
    auto gotB = std::find(log.begin(), log.end(), "B.gotFocus");
    ASSERT_NE(gotB, log.end());
    EXPECT_EQ(*(gotB + 1), "B.down 10,10 b0 c1");
}

// The focused widget receives the key down first and the focus moves afterwards, so the matching
// key up goes to the new focus widget. Key 16 being down selects tabPrevious instead of tabNext. A
// null target leaves the focus where it is.
TEST_F(InputTest, TabAndShiftTabFollowTheTabTargets) {
    a.tabNext = &b;
    b.tabPrevious = &a;
    manager.SetFocus(&a);
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &b);
    manager.KeyUp(9);
    manager.KeyDown(16);
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &a);
    manager.KeyUp(9);
    manager.KeyUp(16);
    manager.KeyDown(9);  // A has no tabNext any more after we clear it
    EXPECT_EQ(manager.focusWidget, &b);
    b.tabNext = nullptr;
    manager.KeyDown(9);
    EXPECT_EQ(manager.focusWidget, &b);
    EXPECT_THAT(log, ElementsAre("A.gotFocus", "A.keyDown 9", "A.lostFocus", "B.gotFocus", "B.keyUp 9",
                                 "B.keyDown 16", "B.keyDown 9", "B.lostFocus", "A.gotFocus", "A.keyUp 9",
                                 "A.keyUp 16", "A.keyDown 9", "A.lostFocus", "B.gotFocus", "B.keyDown 9"));
}

// While key 17 is down, a tab character goes to ctrlTabWidget rather than to the focus widget, but
// other characters such as x (120) still go to A. Once 17 is up, the tab character goes to A
// again.
TEST_F(InputTest, CtrlTabGoesToTheCtrlTabWidget) {
    manager.SetFocus(&a);
    manager.ctrlTabWidget = &b;
    manager.KeyDown(17);
    manager.KeyChar(L'\t');
    manager.KeyUp(9);  // swallowed while Ctrl is down
    manager.KeyChar(L'x');
    manager.KeyUp(17);
    manager.KeyChar(L'\t');
    EXPECT_THAT(
        log, ElementsAre("A.gotFocus", "A.keyDown 17", "B.char 9", "A.char 120", "A.keyUp 17", "A.char 9"));
    // With no target set, the tab character under Ctrl is dropped. It does not fall back to the
    // focused A.
    manager.ctrlTabWidget = nullptr;
    manager.KeyDown(17);
    log.clear();
    manager.KeyChar(L'\t');
    EXPECT_THAT(log, IsEmpty());
}

// The key table has kKeyCount entries, so indexes 0 to 254 are valid. Keys 300 and -5 must not
// index it, and asking about -5 answers false.
TEST_F(InputTest, KeysWithoutFocusAreDroppedButRecorded) {
    manager.KeyDown(65);
    EXPECT_TRUE(manager.IsKeyDown(65));
    manager.KeyDown(300);  // forwarded, not recorded
    manager.KeyDown(-5);
    EXPECT_FALSE(manager.IsKeyDown(-5));
    manager.KeyUp(65);
    EXPECT_FALSE(manager.IsKeyDown(65));
    EXPECT_THAT(log, IsEmpty());
}

// Held keys are released before the focus loss is reported, so a widget is not left with a key it
// believes is down. The table is cleared as well.
TEST_F(InputTest, LosingAppFocusReleasesHeldKeysFirst) {
    manager.SetFocus(&a);
    manager.KeyDown(32);
    manager.KeyDown(65);
    log.clear();
    manager.AppLostFocus();
    manager.AppLostFocus();  // only once
    EXPECT_THAT(log, ElementsAre("A.keyUp 32", "A.keyUp 65", "A.lostFocus"));
    EXPECT_FALSE(manager.IsKeyDown(32));
    log.clear();
    // A was already told of the loss when the application went inactive and is told again when the
    // focus moves, so LostFocus handlers must cope with a repeat. B hears GotFocus only once the
    // application is active.
    manager.SetFocus(&b);  // inactive app: focus moves, GotFocus waits
    EXPECT_THAT(log, ElementsAre("A.lostFocus"));
    manager.AppGotFocus();
    EXPECT_THAT(log, ElementsAre("A.lostFocus", "B.gotFocus"));
}

// One release is sent per held button, here b0 and b2, at the last pointer position. Afterwards
// both the button mask and the pressed widget are cleared, so the manager is ready for a fresh
// press.
TEST_F(InputTest, ReleaseMouseCaptureReleasesHeldButtons) {
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseDown(10, 10, kMiddle);
    log.clear();
    manager.ReleaseMouseCapture();
    EXPECT_THAT(log, ElementsAre("A.up 10,10 b0 c1", "A.up 10,10 b2 c1"));
    EXPECT_EQ(manager.downMask, 0);
    EXPECT_EQ(manager.pressedWidget, nullptr);
}

// --- Modal layers and popups ------------------------------------------------

TEST_F(InputTest, ModalLayerBlocksWhatIsBeneathAndGivesFocusBack) {
    LoggingWidget dialog("D", &log, 0, 60, 50, 30);
    dialog.logPasses = false;
    manager.SetFocus(&a);
    manager.MouseMove(10, 10);
    manager.AddWidget(&dialog);
    log.clear();

    // A loses the pointer and the focus at once, without any further input, because the default
    // below-modal flags take MouseBit and FocusBit away from it.
    manager.AddBaseModal(&dialog);
    EXPECT_THAT(log, ElementsAre("A.leave", "A.lostFocus"));
    log.clear();

    manager.MouseDown(10, 10, kLeft);  // beneath the modal layer: nobody
    manager.MouseUp(10, 10, kLeft);
    manager.MouseMove(110, 10);
    manager.MouseMove(10, 70);
    manager.MouseDown(10, 70, kLeft);
    manager.MouseUp(10, 70, kLeft);
    manager.KeyDown(65);
    // Only the dialog appears here: (10, 70) minus its origin (0, 60) is local 10,10. Key 65 is
    // missing because A gave up the focus and the dialog never took it.
    EXPECT_THAT(log, ElementsAre("D.enter", "D.move 10,10", "D.down 10,10 b0 c1", "D.up 10,10 b0 c1"));
    log.clear();

    manager.RemoveBaseModal(&dialog);
    EXPECT_THAT(log, ElementsAre("A.gotFocus"));
    EXPECT_EQ(manager.focusWidget, &a);
    manager.KeyUp(65);
    manager.RemoveWidget(&dialog);
}

// The saved focus is a fallback. It is restored in the previous test because nothing held the
// focus, but here the dialog does, so A does not take it back.
TEST_F(InputTest, RemovingTheModalLayerKeepsFocusTakenMeanwhile) {
    LoggingWidget dialog("D", &log, 0, 60, 50, 30);
    manager.AddWidget(&dialog);
    manager.SetFocus(&a);
    manager.AddBaseModal(&dialog);
    manager.SetFocus(&dialog);
    manager.RemoveBaseModal(&dialog);
    EXPECT_EQ(manager.focusWidget, &dialog);
    EXPECT_FALSE(a.hasFocus);
    manager.RemoveWidget(&dialog);
}

// A new modal layer must not leave a widget beneath it holding the mouse. A gets its leave, then a
// release for the held button, and the mask returns to zero without a MouseUp call.
TEST_F(InputTest, ModalWithPressHeldBeneathReleasesIt) {
    LoggingWidget dialog("D", &log, 0, 60, 50, 30);
    manager.AddWidget(&dialog);
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    log.clear();
    manager.AddBaseModal(&dialog);
    EXPECT_THAT(log, ElementsAre("A.leave", "A.up 10,10 b0 c1"));
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.downMask, 0);
    manager.RemoveWidget(&dialog);
}

// Detaching a lower layer leaves its stack entry in place but clears references to it. Removing
// the top layer then unwinds past that dead entry too, which empties the stack. The focus returns
// to A, which was saved when the first layer was added.
TEST_F(InputTest, NestedModalsUnwindOverDetachedLayers) {
    LoggingWidget first("F", &log, 0, 60, 20, 20), second("S", &log, 30, 60, 20, 20);
    manager.AddWidget(&first);
    manager.AddWidget(&second);
    manager.SetFocus(&a);
    manager.AddBaseModal(&first);
    manager.AddBaseModal(&second);
    EXPECT_EQ(manager.modalStack.size(), 2u);
    manager.RemoveWidget(&first);  // the saved previous modal becomes null
    manager.RemoveBaseModal(&second);
    EXPECT_TRUE(manager.modalStack.empty());
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, &a);
    manager.RemoveBaseModal(&second);  // not on the stack: nothing
    manager.RemoveWidget(&second);
}

// Layers come off in reverse order of adding. A request for a layer that is not on top changes
// nothing, so both entries remain until the second is removed and the first becomes the base modal
// again.
TEST_F(InputTest, RemoveBaseModalOnlyUnwindsTheTopEntry) {
    LoggingWidget first("F", &log, 0, 60, 20, 20), second("S", &log, 30, 60, 20, 20);
    manager.AddWidget(&first);
    manager.AddWidget(&second);
    manager.AddBaseModal(&first);
    manager.AddBaseModal(&second);
    manager.RemoveBaseModal(&first);  // not the last entry
    EXPECT_EQ(manager.modalStack.size(), 2u);
    manager.RemoveBaseModal(&second);
    EXPECT_EQ(manager.baseModalWidget, &first);
    manager.RemoveBaseModal(&first);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    manager.RemoveWidget(&first);
    manager.RemoveWidget(&second);
}

TEST_F(InputTest, PressOutsideThePopupRemovesItBeforeThePress) {
    LoggingWidget popup("P", &log, 100, 60, 40, 30);
    popup.logPasses = false;
    manager.AddWidget(&popup);
    manager.SetPopupWidget(&popup);
    manager.MouseMove(110, 70);
    manager.MouseDown(110, 70, kLeft);  // inside: stays
    manager.MouseUp(110, 70, kLeft);
    EXPECT_TRUE(manager.HasWidget(&popup));
    log.clear();
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    // Leave, enter and move come from the MouseMove call. The press then detaches the popup before
    // it reaches A, so A's handler already sees the tree without it.
    EXPECT_THAT(log, ElementsAre("P.leave", "A.enter", "A.move 10,10", "P.detached", "A.down 10,10 b0 c1"));
    EXPECT_FALSE(manager.HasWidget(&popup));
    EXPECT_EQ(manager.popupWidget, nullptr);
    manager.MouseUp(10, 10, kLeft);
}

// Removing the popup by hand must also drop the manager's pointer, or the next press would test a
// widget that is no longer in the tree.
TEST_F(InputTest, DetachingThePopupClearsTheReference) {
    LoggingWidget popup("P", &log, 100, 60, 40, 30);
    manager.AddWidget(&popup);
    manager.SetPopupWidget(&popup);
    manager.RemoveWidget(&popup);
    EXPECT_EQ(manager.popupWidget, nullptr);
}

// The popup lies at (100, 60) in manager coordinates, inside holder. The press at (190, 5) misses
// it, and the popup must be taken out of its own parent, since it is not a direct child of the
// manager.
TEST_F(InputTest, PressOutsideANestedPopupTakesItOutOfItsContainer) {
    LoggingWidget holder("H", &log, 100, 50, 100, 50);
    LoggingWidget popup("P", &log, 0, 10, 40, 30);
    manager.AddWidget(&holder);
    holder.AddWidget(&popup);
    manager.SetPopupWidget(&popup);
    manager.MouseDown(190, 5, kLeft);
    EXPECT_FALSE(holder.HasWidget(&popup));
    EXPECT_EQ(popup.parent, nullptr);
    EXPECT_EQ(popup.manager, nullptr);
    EXPECT_EQ(manager.popupWidget, nullptr);
    manager.MouseUp(190, 5, kLeft);
}

// --- Widgets removed from inside their handlers ------------------------------

TEST_F(InputTest, WidgetRemovingItselfInMouseDown) {
    // Detaching a pressed widget sends it a leave and a release before the detach, so its press is
    // balanced. The real MouseUp later adds nothing for A.
    a.On("down", [&] { manager.RemoveWidget(&a); });
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.overWidget, nullptr);
    manager.MouseMove(110, 10);
    manager.MouseUp(110, 10, kLeft);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c1", "A.leave",
                                 "A.up 10,10 b0 c1", "A.detached", "B.enter", "B.move 10,10"));
}

// The widget is really freed here, so any over, pressed or focus pointer the manager kept would be
// used after deletion by the move, release, key and wheel calls below. It is deleted only after
// MouseDown returns, because its own handler runs inside that call.
TEST_F(InputTest, WidgetDeletedAfterRemovingItselfInMouseDown) {
    auto* c = new LoggingWidget("C", &log, 0, 60, 30, 30);
    c->logPasses = false;
    manager.AddWidget(c);
    manager.SetFocus(c);
    c->On("down", [&] { manager.RemoveWidget(c); });
    manager.MouseMove(10, 70);
    manager.MouseDown(10, 70, kLeft);
    delete c;  // as a deferred delete would, after the input pass
    manager.MouseMove(12, 70);
    manager.MouseUp(12, 70, kLeft);
    manager.KeyDown(65);
    manager.MouseWheel(1);
    EXPECT_EQ(manager.focusWidget, nullptr);
    manager.KeyUp(65);
}

// The release goes to A while the pointer is over B, the widget that would be entered next. As A's
// handler detaches B first, the pointer ends over nothing.
TEST_F(InputTest, WidgetRemovingASiblingInMouseUp) {
    a.On("up", [&] { manager.RemoveWidget(&b); });
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseMove(110, 10);
    manager.MouseUp(110, 10, kLeft);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_FALSE(manager.HasWidget(&b));
}

// B is detached between the leave of A and its own enter. The log proves that B gets no enter or
// move after its detach.
TEST_F(InputTest, LeaveHandlerRemovingTheWidgetAboutToBeEntered) {
    a.On("leave", [&] { manager.RemoveWidget(&b); });
    manager.MouseMove(10, 10);
    manager.MouseMove(110, 10);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.leave", "B.detached"));
}

// After the enter handler has run, the manager must not record A as the widget under the pointer.
// Later moves still work, as entering B shows.
TEST_F(InputTest, EnterHandlerRemovingItself) {
    a.On("enter", [&] { manager.RemoveWidget(&a); });
    manager.MouseMove(10, 10);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_FALSE(a.isOver);
    manager.MouseMove(110, 10);
    EXPECT_EQ(manager.overWidget, &b);
}

// Losing the pressed widget does not end the drag, because the button itself is still held. B
// becomes the widget under the pointer by the time the button is up.
TEST_F(InputTest, DragHandlerRemovingItself) {
    a.On("drag", [&] { manager.RemoveWidget(&a); });
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseMove(20, 10);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_EQ(manager.overWidget, nullptr);
    manager.MouseMove(110, 10);  // still a drag: button held, nobody pressed
    manager.MouseUp(110, 10, kLeft);
    EXPECT_EQ(manager.overWidget, &b);
}

// Focus is given before the press is delivered, so A has already left the tree when its press is
// due. It must not become the pressed widget or be marked down.
TEST_F(InputTest, FocusHandlerRemovingTheClickedWidget) {
    a.acceptsFocus = true;
    a.On("gotFocus", [&] { manager.RemoveWidget(&a); });
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseUp(10, 10, kLeft);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.pressedWidget, nullptr);
    EXPECT_FALSE(a.isDown);
}

TEST_F(InputTest, KeyHandlerRemovingItself) {
    manager.SetFocus(&a);
    a.On("keyDown", [&] { manager.RemoveWidget(&a); });
    manager.KeyDown(9);  // the base Tab handling then finds no manager
    EXPECT_EQ(manager.focusWidget, nullptr);
    manager.KeyUp(9);
}

// Removing A sends it a leave, whose handler removes A again while the first removal is still
// running. Both calls must finish with A detached once and no pointer to it left.
TEST_F(InputTest, LeaveHandlerRemovingTheWidgetBeingRemoved) {
    a.On("leave", [&] { manager.RemoveWidget(&a); });
    manager.MouseMove(10, 10);
    manager.RemoveWidget(&a);
    EXPECT_FALSE(manager.HasWidget(&a));
    EXPECT_EQ(a.manager, nullptr);
    EXPECT_EQ(manager.overWidget, nullptr);
}

// The handler belongs to A but detaches the focused B. B still hears that it lost the focus, and
// the following key reaches nobody.
TEST_F(InputTest, MouseDownRemovingTheFocusedSibling) {
    manager.SetFocus(&b);
    a.On("down", [&] { manager.RemoveWidget(&b); });
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, kLeft);
    manager.MouseUp(10, 10, kLeft);
    manager.KeyDown(65);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_THAT(log, ::testing::Contains("B.lostFocus"));
    manager.KeyUp(65);
}

// --- Coordinates ------------------------------------------------------------

TEST(WidgetManagerCoordinates, SetMouseRectsSizesTheRoot) {
    // The root is its own manager, so code that goes through a widget's manager pointer works on
    // the root as well.
    FakeWidgetHost host;
    WidgetManager manager(&host);
    manager.SetMouseRects(Rect(0, 0, 1000, 600), Rect(100, 0, 800, 600));
    EXPECT_EQ(manager.width, 1000);
    EXPECT_EQ(manager.height, 600);
    EXPECT_EQ(manager.manager, &manager);
}

// The scale is 800 / 1600, so 799 gives 399.5 and becomes 399. Negative input shows the rounding:
// -1 gives -0.5 and becomes 0, and -3 gives -1.5 and becomes -1, where rounding down would give -1
// and -2.
TEST(WidgetManagerCoordinates, MapWindowToAppTruncatesTowardZero) {
    FakeWidgetHost host;
    WidgetManager manager(&host);
    manager.SetMouseRects(Rect(0, 0, 1600, 1200), Rect(0, 0, 800, 600));
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {{0, 0, 0, 0}, {799, 599, 399, 299}, {1599, 1199, 799, 599}, {-1, -3, 0, -1}};
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        manager.MapWindowToApp(x, y);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
    // With offsets, the window origin is subtracted, the rest scaled and the application origin
    // added: (210 - 10) * 640 / 400 + 80 = 400 and (170 - 20) * 480 / 300 + 0 = 240.
    manager.SetMouseRects(Rect(10, 20, 400, 300), Rect(80, 0, 640, 480));
    int x = 210, y = 170;
    manager.MapWindowToApp(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 240);
}

// Without a SetMouseRects call there is no window size to divide by, so the coordinates come back
// unchanged.
TEST(WidgetManagerCoordinates, EmptyWindowRectMapsNothing) {
    FakeWidgetHost host;
    WidgetManager manager(&host);
    int x = 5, y = 6;
    manager.MapWindowToApp(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

// Destroying the manager clears the manager pointer through the whole subtree, not just in its
// direct children. The link between outer and inner is undone by hand at the end, because inner is
// declared last and so destroyed first.
TEST(WidgetManagerLifetime, WidgetsOutlivingTheManagerDoNotReachBack) {
    auto manager = std::make_unique<WidgetManager>(nullptr);
    Widget outer, inner;
    manager->AddWidget(&outer);
    outer.AddWidget(&inner);
    manager.reset();
    EXPECT_EQ(outer.manager, nullptr);
    EXPECT_EQ(outer.parent, nullptr);
    EXPECT_EQ(inner.manager, nullptr);
    outer.RemoveWidget(&inner);
}

}  // namespace
}  // namespace Pyxa
