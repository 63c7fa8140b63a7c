// The draw pass and dirty marking, checked with a recording image: every
// logging widget fills its rectangle in its own colour, so the recorded fills
// tell which widgets were painted and where.

#include <climits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/logging_widget.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using testing::EventLog;
using ::testing::IsEmpty;
using testing::LoggingWidget;
using testing::WidgetTreeTest;
using testing::RecordingImage;
using ::testing::UnorderedElementsAre;

class DrawPassTest : public WidgetTreeTest {
protected:
    RecordingImage screen{200, 100};

    void SetUp() override {
        WidgetTreeTest::SetUp();
        manager.screenImage = &screen;
    }

    // Adds a top-level widget whose fill colour's red channel is its id.
    LoggingWidget* Add(LoggingWidget& w, int id) {
        w.fill = Rgba(id, 0, 0);
        // Keeps the widget's own events out of the log; tests that need them switch this on again.
        w.logPasses = false;
        manager.AddWidget(&w);
        return &w;
    }

    // Paints a frame and returns "id:(x,y,w,h)" for every fill, in order.
    std::vector<std::string> Paint() {
        screen.Clear();
        manager.PaintScreen();
        std::vector<std::string> out;
        for (const auto& c : screen.calls) {
            if (c.op != "FillRect") continue;
            // Red holds the id given to Add, and the rectangle is in screen coordinates, after
            // translation and clipping.
            out.push_back(std::to_string(c.colour.red) + ":" + testing::RecordedCall::R(c.rect));
        }
        return out;
    }
};

TEST_F(DrawPassTest, FirstFrameDrawsEverythingThenNothing) {
    LoggingWidget a("A", &log, 0, 0, 50, 50), b("B", &log, 100, 0, 50, 50);
    Add(a, 1);
    Add(b, 2);
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,50,50)", "2:(100,0,50,50)"));
    EXPECT_THAT(Paint(), IsEmpty());
    // The return value says whether a widget was drawn, and by now no child is dirty.
    EXPECT_FALSE(manager.PaintScreen());
}

TEST_F(DrawPassTest, OnlyTheChangedWidgetIsPainted) {
    LoggingWidget a("A", &log, 0, 0, 50, 50), b("B", &log, 100, 0, 50, 50);
    Add(a, 1);
    Add(b, 2);
    Paint();
    // SetColor marks the widget dirty but leaves fill alone, so the recorded id stays 2.
    b.SetColor(0, Rgba(1, 2, 3));
    EXPECT_THAT(Paint(), ElementsAre("2:(100,0,50,50)"));
}

TEST_F(DrawPassTest, ChangeRedrawsWidgetsAboveThatOverlapIt) {
    LoggingWidget low("L", &log, 0, 0, 100, 100), mid("M", &log, 20, 20, 20, 20),
        above("A", &log, 30, 30, 20, 20), apart("P", &log, 150, 0, 10, 10);
    for (auto [w, id] : {std::pair{&low, 1}, {&mid, 2}, {&above, 3}, {&apart, 4}}) Add(*w, id);
    Paint();
    // M covers 20 to 40 on both axes and A starts at 30, so A is painted over it again. L is
    // hidden under the opaque M, and P does not touch it.
    mid.DirtySelf();
    EXPECT_THAT(Paint(), ElementsAre("2:(20,20,20,20)", "3:(30,30,20,20)"));
}

TEST_F(DrawPassTest, HidingRedrawsWhatLayBeneath) {
    LoggingWidget low("L", &log, 0, 0, 100, 100), top("T", &log, 10, 10, 20, 20);
    Add(low, 1);
    Add(top, 2);
    Paint();
    // L is repainted in full, not just where T was, and T itself is skipped as hidden.
    top.SetVisible(false);
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,100,100)"));
}

TEST_F(DrawPassTest, ShowingRedrawsOnlyTheWidgetAndWhatIsAbove) {
    LoggingWidget low("L", &log, 0, 0, 100, 100), shown("S", &log, 10, 10, 20, 20),
        above("A", &log, 25, 25, 10, 10);
    Add(low, 1);
    Add(shown, 2);
    Add(above, 3);
    Paint();
    shown.SetVisible(false);
    // Settles the hiding first, so that the last frame shows the effect of showing alone.
    Paint();
    shown.SetVisible(true);
    // L stays out because the opaque S covers the whole area that changed; A overlaps S from 25 to
    // 30.
    EXPECT_THAT(Paint(), ElementsAre("2:(10,10,20,20)", "3:(25,25,10,10)"));
}

TEST_F(DrawPassTest, OpaqueCoverStopsTheMarkingBeneathIt) {
    LoggingWidget bottom("B", &log, 0, 0, 100, 100), cover("C", &log, 5, 5, 50, 50),
        top("T", &log, 10, 10, 20, 20);
    Add(bottom, 1);
    Add(cover, 2);
    Add(top, 3);
    Paint();
    // T's area, 10 to 30, lies wholly inside the opaque C, 5 to 55, so nothing of B can show
    // through and the marking ends at C.
    top.SetVisible(false);
    EXPECT_THAT(Paint(), ElementsAre("2:(5,5,50,50)"));
}

TEST_F(DrawPassTest, TranslucentOrTransparentCoverDoesNotStopTheMarking) {
    for (int variant = 0; variant < 2; ++variant) {
        LoggingWidget bottom("B", &log, 0, 0, 100, 100), cover("C", &log, 5, 5, 50, 50),
            top("T", &log, 10, 10, 20, 20);
        // Either property lets B show through C, so the marking has to go on down to B. The first
        // round tests translucent, the second transparentAreas.
        if (variant == 0) cover.translucent = true;
        if (variant == 1) cover.transparentAreas = true;
        Add(bottom, 1);
        Add(cover, 2);
        Add(top, 3);
        Paint();
        top.SetVisible(false);
        EXPECT_THAT(Paint(), ElementsAre("1:(0,0,100,100)", "2:(5,5,50,50)")) << variant;
        manager.RemoveAllWidgets(false, false);
    }
}

TEST_F(DrawPassTest, TransparentAreasRedrawWhatLiesBeneathOnAnyChange) {
    LoggingWidget low("L", &log, 0, 0, 100, 100), glass("G", &log, 10, 10, 20, 20);
    glass.transparentAreas = true;
    Add(low, 1);
    Add(glass, 2);
    Paint();
    // G has neither moved nor been hidden; its holes are reason enough to paint L first, as old
    // pixels would otherwise remain in them.
    glass.DirtySelf();
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,100,100)", "2:(10,10,20,20)"));
}

TEST_F(DrawPassTest, MovingRedrawsOldAreaAndWhatIsAboveTheNewOne) {
    LoggingWidget low("L", &log, 0, 0, 40, 40), right("R", &log, 100, 0, 40, 40),
        mover("M", &log, 10, 10, 10, 10), cap("C", &log, 115, 15, 10, 10);
    Add(low, 1);
    Add(right, 2);
    Add(mover, 3);
    Add(cap, 4);
    Paint();
    // The old place, 10 to 20, uncovers L. The new one runs from 110 to 120 across and 10 to 20
    // down, and C at (115,15) overlaps its corner.
    mover.Move(110, 10);
    // R lies beneath the new place and is covered by the opaque mover.
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,40,40)", "3:(110,10,10,10)", "4:(115,15,10,10)"));
    mover.Move(110, 10);  // unchanged: nothing
    EXPECT_THAT(Paint(), IsEmpty());
}

TEST_F(DrawPassTest, NestedChangeRedrawsItsTopLevelTreeClippedAndTranslated) {
    LoggingWidget dialog("D", &log, 50, 20, 60, 40), button("B", &log, 10, 10, 100, 10),
        other("O", &log, 150, 0, 10, 10);
    Add(dialog, 1);
    Add(other, 3);
    button.fill = Rgba(2, 0, 0);
    button.logPasses = false;
    dialog.AddWidget(&button);
    Paint();
    // PaintScreen looks only at top-level flags, so a change in B must mark D. On the screen B
    // starts at 50 + 10 = 60, and D ends at 110, which cuts B's width from 100 to 50.
    button.SetColor(0, Rgba(9, 9, 9));
    // The dialog is drawn with its children; the button is clipped to the
    // dialog's rectangle and placed in screen coordinates.
    EXPECT_THAT(Paint(), ElementsAre("1:(50,20,60,40)", "2:(60,30,50,10)"));
    dialog.RemoveWidget(&button);
}

TEST_F(DrawPassTest, ClipBitOffOrClipsChildrenOffLetsChildrenOverflow) {
    LoggingWidget dialog("D", &log, 50, 20, 60, 40), button("B", &log, 10, 10, 100, 10);
    Add(dialog, 1);
    button.fill = Rgba(2, 0, 0);
    button.logPasses = false;
    dialog.AddWidget(&button);
    dialog.clipsChildren = false;
    EXPECT_THAT(Paint(), ElementsAre("1:(50,20,60,40)", "2:(60,30,100,10)"));
    dialog.clipsChildren = true;
    // The pass word starts from defaultFlags, so without ClipBit no widget clips, even with
    // clipsChildren on again; B keeps its full width of 100.
    manager.defaultFlags &= ~ClipBit;
    dialog.DirtySelf();
    EXPECT_THAT(Paint(), ElementsAre("1:(50,20,60,40)", "2:(60,30,100,10)"));
    dialog.RemoveWidget(&button);
}

TEST_F(DrawPassTest, DrawStateChangesDoNotReachChildren) {
    struct Tinting : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        // The shift stays in the dialog's Graphics when Draw returns; the child at (10,10) must
        // still land at 50 + 10, 20 + 10.
        void Draw(Graphics& g) override {
            LoggingWidget::Draw(g);
            g.Translate(1000, 1000);  // must not move the children
        }
    } dialog("D", &log, 50, 20, 60, 40);
    LoggingWidget button("B", &log, 10, 10, 10, 10);
    Add(dialog, 1);
    button.fill = Rgba(2, 0, 0);
    button.logPasses = false;
    dialog.AddWidget(&button);
    EXPECT_THAT(Paint(), ElementsAre("1:(50,20,60,40)", "2:(60,30,10,10)"));
    dialog.RemoveWidget(&button);
}

TEST_F(DrawPassTest, HiddenChildrenAreSkippedAndAppRectOffsetsTheScreen) {
    // The application area starts at (10,5) and its corner is taken off each position, so A at
    // (20,20) is painted at (10,15).
    manager.SetMouseRects(Rect(0, 0, 200, 100), Rect(10, 5, 180, 90));
    LoggingWidget a("A", &log, 20, 20, 10, 10), hidden("H", &log, 0, 0, 10, 10), kid("K", &log, 1, 1, 2, 2);
    Add(a, 1);
    kid.fill = Rgba(3, 0, 0);
    kid.visible = false;
    a.AddWidget(&kid);
    Add(hidden, 2);
    hidden.SetVisible(false);
    EXPECT_THAT(Paint(), ElementsAre("1:(10,15,10,10)"));
    a.RemoveWidget(&kid);
}

TEST_F(DrawPassTest, WidgetsBelowTheModalWidgetDrawWithTheBelowModalWord) {
    LoggingWidget w0("W0", &log, 0, 0, 10, 10), w1("W1", &log, 20, 0, 10, 10),
        modal("M", &log, 40, 0, 10, 10), w3("W3", &log, 60, 0, 10, 10);
    Add(w0, 1);
    Add(w1, 2);
    Add(modal, 3);
    Add(w3, 4);
    // W0 and W1 are dirty and visible, but lose DrawBit until the pass reaches M.
    manager.AddBaseModal(&modal, FlagsMod{0, DrawBit});
    EXPECT_THAT(Paint(), ElementsAre("3:(40,0,10,10)", "4:(60,0,10,10)"));
    manager.RemoveBaseModal(&modal);
}

TEST_F(DrawPassTest, StretchModeFollowsTheHardware3DPath) {
    struct Probe : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        void Draw(Graphics& g) override {
            nearest = g.nearestStretch;
            linear = g.linearFiltering;
        }
        bool nearest = false, linear = false;
    } probe("P", &log, 0, 0, 10, 10);
    Add(probe, 1);
    manager.PaintScreen();
    EXPECT_TRUE(probe.nearest);
    EXPECT_FALSE(probe.linear);
    host.hardware3D = true;
    // Without the mark the widget would not be drawn again, and probe would keep the values of the
    // first frame.
    probe.DirtySelf();
    manager.PaintScreen();
    EXPECT_FALSE(probe.nearest);
    EXPECT_TRUE(probe.linear);
}

TEST_F(DrawPassTest, SurfaceScreenImageIsLockedForTheWholePass) {
    // PaintScreen locks the screen image only if it is a DDImage, so this one derives from it and
    // logs both calls.
    struct LockProbe : DDImage {
        LockProbe() : DDImage(nullptr) {}
        bool LockSurface() override {
            events->push_back("lock");
            return lockWorks;
        }
        bool UnlockSurface() override {
            events->push_back("unlock");
            return true;
        }
        EventLog* events = nullptr;
        bool lockWorks = true;
    } surfaceScreen;
    surfaceScreen.events = &log;
    manager.screenImage = &surfaceScreen;
    LoggingWidget a("A", &log, 0, 0, 10, 10);
    Add(a, 1);
    a.logPasses = true;
    a.fill = Rgba(0, 0, 0, 0);  // draws nothing: the image's own locks stay out of the log
    manager.PaintScreen();
    EXPECT_THAT(log, ElementsAre("lock", "A.draw", "unlock"));
    log.clear();
    // No widget is dirty in this frame, yet the lock is still tried; after a failure there must be
    // no unlock.
    surfaceScreen.lockWorks = false;  // a failed lock is not undone
    manager.PaintScreen();
    EXPECT_THAT(log, ElementsAre("lock"));
    manager.screenImage = &screen;
}

TEST_F(DrawPassTest, DeferredOnTopRequestsDrawAfterLowerOverlayLevels) {
    struct Requesting : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        void Draw(Graphics& g) override {
            LoggingWidget::Draw(g);
            // Asked for during Draw, while the pass is running; PaintScreen drops requests made
            // before it starts.
            manager->RequestDrawOnTop(this, requestPriority);
        }
        void DrawOnTop(Graphics& g, int p) override {
            // Adds 100 to the id, so an overlay fill can be told from the widget's normal one: F
            // gives 101, S gives 102.
            g.SetColor(Rgba(100 + fill.red, 0, 0));
            g.FillRect(0, 0, 1, 1);
        }
        int requestPriority = 0;
    } first("F", &log, 0, 0, 10, 10), second("S", &log, 20, 0, 10, 10);
    LoggingWidget level5("L5", &log, 40, 0, 10, 10), last("Z", &log, 60, 0, 10, 10);
    // The request with the higher number is made first, so the result shows ordering by priority
    // and not by request.
    first.requestPriority = 7;
    second.requestPriority = 3;
    level5.overlayLevel = 5;
    last.overlayLevel = 10;
    Add(first, 1);
    Add(second, 2);
    Add(level5, 5);
    Add(last, 6);
    // Priority 3 comes out before the level-5 widget, 7 before the level-10 one.
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,10,10)", "2:(20,0,10,10)", "102:(20,0,1,1)", "5:(40,0,10,10)",
                                     "101:(0,0,1,1)", "6:(60,0,10,10)"));
    // The pass must leave no request behind and no pointer to its Graphics, which was local to
    // PaintScreen.
    EXPECT_TRUE(manager.deferredOnTop.empty());
    EXPECT_EQ(manager.pendingOnTopPriority, INT_MAX);
    EXPECT_EQ(manager.currentGraphics, nullptr);
}

TEST_F(DrawPassTest, OnTopRequestsLeftOverAreDrawnAtTheEnd) {
    struct Requesting : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        void Draw(Graphics& g) override {
            LoggingWidget::Draw(g);
            // No widget above has an overlay level that would bring this out earlier, so it waits
            // for the final call in PaintScreen and covers T, though T lies above W.
            manager->RequestDrawOnTop(this, 50);
        }
        void DrawOnTop(Graphics& g, int p) override {
            g.SetColor(Rgba(99, 0, 0));
            g.FillRect(0, 0, 1, 1);
        }
    } w("W", &log, 30, 30, 10, 10);
    LoggingWidget top("T", &log, 0, 0, 100, 100);
    Add(w, 1);
    Add(top, 2);
    EXPECT_THAT(Paint(), ElementsAre("1:(30,30,10,10)", "2:(0,0,100,100)", "99:(30,30,1,1)"));
}

TEST_F(DrawPassTest, DirtyEverythingRepaintsTheWholeTree) {
    LoggingWidget a("A", &log, 0, 0, 50, 50), b("B", &log, 100, 0, 50, 50);
    Add(a, 1);
    Add(b, 2);
    Paint();
    manager.DirtyEverything();
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,50,50)", "2:(100,0,50,50)"));
}

TEST_F(DrawPassTest, UpdateStepReportsTheManagersDirtyFlag) {
    LoggingWidget a("A", &log, 0, 0, 50, 50);
    Add(a, 1);
    Paint();
    // PaintScreen does not reset this flag, and UpdateStep returns it as it stands.
    manager.dirty = false;
    EXPECT_FALSE(manager.UpdateStep());
    a.On("update", [&] { a.DirtySelf(); });
    // Add turned the events off, and the action hangs on the update event.
    a.logPasses = true;
    EXPECT_TRUE(manager.UpdateStep());
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,50,50)"));
}

TEST_F(DrawPassTest, RemovedWidgetAreaIsRepainted) {
    LoggingWidget low("L", &log, 0, 0, 100, 100), top("T", &log, 10, 10, 20, 20);
    Add(low, 1);
    Add(top, 2);
    Paint();
    // The widget goes away between two frames, in the update pass; L must be marked by the
    // removal, as T is no longer there to be painted.
    top.On("update", [&] { manager.RemoveWidget(&top); });
    top.logPasses = true;
    manager.UpdateStep();
    EXPECT_THAT(Paint(), ElementsAre("1:(0,0,100,100)"));
}

}  // namespace
}  // namespace Pyxa
