/*
 * Exercises the container half of the widget tree: child order by priority, adding and removing,
 * the update pass while widgets change the tree from inside their own update, the flag word below
 * a modal widget, and the hit test. The update tests hang actions on a widget's update event, run
 * a step through the manager and compare the event log, filtered by Only, with the expected order.
 * Most widgets live on the stack or in the fixture, so trees are mostly taken apart with deletion
 * off.
 */
#include "framework/app/widget_container.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/fake_widget_host.h"
#include "framework/app/testing/logging_widget.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using testing::EventLog;
using testing::FakeWidgetHost;
using testing::LoggingWidget;
using testing::WidgetTreeTest;

// A widget with a name and a priority, for order tests.
struct Named : Widget {
    Named(std::string n, int p) : name(std::move(n)) { priority = p; }
    std::string name;
};

// Lists the names front to back, which is bottom to top on the screen. The cast is unchecked, so
// the container may hold nothing but Named children.
std::vector<std::string> Order(const WidgetContainer& c) {
    std::vector<std::string> names;
    for (Widget* w : c.children) names.push_back(static_cast<Named*>(w)->name);
    return names;
}

// Keeps only the log lines with the given event name ("A.update" matches
// "update").
std::vector<std::string> Only(const EventLog& log, const std::string& event) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        auto dot = line.find('.');
        // A line without a dot is compared whole: find gives npos, and npos + 1 wraps round to 0.
        auto rest = line.substr(dot + 1);
        // The second test accepts an event followed by arguments: with event fraction, a rest of
        // "fraction 0.5" matches, while "fractions" does not, because the space is part of the
        // prefix.
        if (rest == event || rest.rfind(event + " ", 0) == 0) out.push_back(line);
    }
    return out;
}

class ChildOrderTest : public ::testing::Test {
protected:
    WidgetContainer root;
    Named a{"a5", 5}, b{"b1", 1}, c{"c5", 5}, d{"d3", 3};

    void SetUp() override {
        // Added as 5, 1, 5, 3, so b and d must be sorted in below widgets that are already there.
        for (Named* w : {&a, &b, &c, &d}) root.AddWidget(w);
    }
    void TearDown() override { root.RemoveAllWidgets(false, false); }
};

TEST_F(ChildOrderTest, AddKeepsPriorityOrderWithLaterEqualOnTop) {
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "a5", "c5"));
}

TEST_F(ChildOrderTest, LowerToBottomStaysAboveLowerPriorities) {
    // Only a shares priority 5 with c, so c passes a and stops above d, whose priority is 3.
    root.LowerToBottom(&c);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "c5", "a5"));
}

TEST_F(ChildOrderTest, RaiseToTopIsTopOfItsPriorityOnly) {
    // e is local to this test and is destroyed before TearDown runs, hence the removal by hand at
    // the end.
    Named e{"e9", 9};
    root.AddWidget(&e);
    root.RaiseToTop(&a);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "c5", "a5", "e9"));
    root.RemoveWidget(&e);
}

TEST_F(ChildOrderTest, PlaceBelowHigherPriorityRefGoesToTopOfOwnGroup) {
    // b has priority 1 and c has 5, so b cannot go directly under c; it goes to the top of the
    // priority-1 group, where it is already alone.
    root.PlaceBelow(&b, &c);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "a5", "c5"));
    Named b2{"b2", 1};
    // Now the group is b1, b2, and the same kind of call has a visible effect: b moves over b2 but
    // stays under d3.
    root.AddWidget(&b2);
    root.PlaceBelow(&b, &a);
    EXPECT_THAT(Order(root), ElementsAre("b2", "b1", "d3", "a5", "c5"));
    root.RemoveWidget(&b2);
}

TEST_F(ChildOrderTest, PlaceBelowAndAboveWithinEqualPriority) {
    root.PlaceBelow(&c, &a);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "c5", "a5"));
    root.PlaceAbove(&c, &a);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "a5", "c5"));
}

TEST_F(ChildOrderTest, ZOrderOnNonChildDoesNothing) {
    Named stranger{"x", 5};
    root.RaiseToTop(&stranger);
    root.LowerToBottom(&stranger);
    root.PlaceBelow(&stranger, &a);
    root.PlaceAbove(&stranger, &a);
    EXPECT_THAT(Order(root), ElementsAre("b1", "d3", "a5", "c5"));
}

TEST_F(ChildOrderTest, ZOrderCallsOnZOrderChangedAndMarksNothing) {
    EventLog log;
    LoggingWidget w("W", &log);
    WidgetContainer parent;
    parent.AddWidget(&w);
    // Cleared after AddWidget, so that a flag found set below could come only from RaiseToTop.
    w.dirty = false;
    parent.dirty = false;
    parent.RaiseToTop(&w);
    EXPECT_THAT(log, ElementsAre("W.zorder"));
    EXPECT_FALSE(w.dirty);
    EXPECT_FALSE(parent.dirty);
    parent.RemoveWidget(&w);
}

TEST_F(ChildOrderTest, AddTwiceAndRemoveStranger) {
    root.AddWidget(&a);
    EXPECT_EQ(root.children.size(), 4u);
    Named stranger{"x", 0};
    WidgetContainer other;
    other.AddWidget(&stranger);
    root.RemoveWidget(&stranger);  // not a child: loses its parent, list unchanged
    EXPECT_EQ(stranger.parent, nullptr);
    EXPECT_EQ(root.children.size(), 4u);
    // The call on root cleared the parent link but did not touch the other container's list, so a
    // widget must be removed through the container that holds it.
    EXPECT_TRUE(other.HasWidget(&stranger));
    other.children.clear();
}

TEST(WidgetContainerTest, IsBelowWalksDepthFirst) {
    WidgetContainer root;
    Widget a, a1, b;
    root.AddWidget(&a);
    a.AddWidget(&a1);
    root.AddWidget(&b);
    // The walk visits a, a1, b. The answer is true when the first argument is met before the
    // second.
    EXPECT_TRUE(root.IsBelow(&a, &b));
    EXPECT_TRUE(root.IsBelow(&a1, &b));
    EXPECT_FALSE(root.IsBelow(&b, &a1));
    Widget stranger;
    // The walk meets b without having seen the stranger, so the answer is false; with the stranger
    // as second argument, a is met and the missing one does not matter.
    EXPECT_FALSE(root.IsBelow(&stranger, &b));
    EXPECT_TRUE(root.IsBelow(&a, &stranger));
    EXPECT_FALSE(root.IsBelow(&stranger, nullptr));
    // The non-recursive removal below would leave a1 in a's list, so it is taken out first.
    a.RemoveWidget(&a1);
    root.RemoveAllWidgets(false, false);
}

TEST(WidgetContainerTest, AbsolutePositionAddsParents) {
    WidgetContainer root;
    Widget a, b;
    a.x = 10;
    a.y = 20;
    b.x = 1;
    b.y = 2;
    root.AddWidget(&a);
    a.AddWidget(&b);
    EXPECT_EQ(b.AbsolutePosition(), (Point{11, 22}));
    a.RemoveWidget(&b);
    root.RemoveWidget(&a);
}

TEST(WidgetContainerTest, RemoveAllRecursiveCanDelete) {
    WidgetContainer root;
    // On the heap, because the first argument of RemoveAllWidgets asks for deletion and the second
    // for recursion.
    auto* a = new Widget;
    auto* a1 = new Widget;
    root.AddWidget(a);
    a->AddWidget(a1);
    // a1 is deleted by the recursive pass over a, then a itself.
    root.RemoveAllWidgets(true, true);
    EXPECT_TRUE(root.children.empty());
}

TEST(WidgetContainerTest, DeletingAWidgetStillInATreeTakesItOut) {
    FakeWidgetHost host;
    WidgetManager manager(&host);
    auto parent = std::make_unique<Widget>();
    Widget child;
    manager.AddWidget(parent.get());
    parent->AddWidget(&child);
    manager.SetFocus(&child);
    parent.reset();  // child's parent goes away; child must not point at it
    EXPECT_TRUE(manager.children.empty());
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(child.manager, nullptr);
    // child lost its manager along with its parent, so the manager must let go of it as focus
    // widget even though child still exists.
    EXPECT_EQ(manager.focusWidget, nullptr);
}

// --- Update pass ------------------------------------------------------------

class UpdatePassTest : public WidgetTreeTest {
protected:
    LoggingWidget a{"A", &log, 0, 0, 10, 10};
    LoggingWidget b{"B", &log, 0, 0, 10, 10};
    LoggingWidget c{"C", &log, 0, 0, 10, 10};

    void SetUp() override {
        WidgetTreeTest::SetUp();
        for (LoggingWidget* w : {&a, &b, &c}) manager.AddWidget(w);
        log.clear();
    }
};

TEST_F(UpdatePassTest, EveryWidgetUpdatesOncePerStep) {
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update"));
}

TEST_F(UpdatePassTest, SelfRemovalDoesNotSkipNextSibling) {
    // With A gone, B slides into A's place in the list; a loop that simply stepped to the next
    // index would go on to C.
    a.On("update", [&] { manager.RemoveWidget(&a); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update"));
    EXPECT_FALSE(manager.HasWidget(&a));
}

TEST_F(UpdatePassTest, RemovingTheNextSiblingSkipsOnlyIt) {
    a.On("update", [&] { manager.RemoveWidget(&b); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "C.update"));
}

TEST_F(UpdatePassTest, RemovingSelfAndNextSibling) {
    // Takes out the pass's current and next widget in one go, so neither can serve to find the way
    // on.
    b.On("update", [&] {
        manager.RemoveWidget(&b);
        manager.RemoveWidget(&c);
    });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update"));
    EXPECT_EQ(manager.children.size(), 1u);
}

TEST_F(UpdatePassTest, RemovingEveryoneFromInsideAChild) {
    Widget inner;
    b.AddWidget(&inner);
    b.On("update", [&] { manager.RemoveAllWidgets(false, false); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update"));
    EXPECT_TRUE(manager.children.empty());
    b.RemoveWidget(&inner);
}

TEST_F(UpdatePassTest, RaisingSelfDuringUpdateStillUpdatesSiblings) {
    // A moves behind C, so the pass can meet it a second time; the once-per-step rule keeps it
    // from updating again.
    a.On("update", [&] { manager.RaiseToTop(&a); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update"));
}

TEST_F(UpdatePassTest, TwoPathsInOneStepUpdateOnce) {
    // B's update drives A's subtree a second time in the same step.
    b.On("update", [&] {
        FlagsContext ctx;
        a.UpdateTree(ctx);
    });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update"));
    log.clear();
    manager.UpdateStep();
    EXPECT_EQ(Only(log, "update").size(), 3u);
}

TEST_F(UpdatePassTest, ReentrantPassOverSameContainerEndsCleanly) {
    b.On("update", [&] {
        FlagsContext ctx;
        // C may get its update from this inner pass; the outer one then has to pass over it.
        manager.UpdateTree(ctx);  // same container, same step: nothing updates twice
    });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update"));
}

TEST_F(UpdatePassTest, AutoDirtyAndMissingUpdateBit) {
    manager.PaintScreen();  // clears the widgets' dirty flags
    manager.dirty = false;
    // AutoDirtyBit is not in the default word, so it has to be added; the mark on A must also
    // reach the manager.
    a.addFlags = AutoDirtyBit;
    b.removeFlags = UpdateBit;
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "C.update"));
    EXPECT_TRUE(a.dirty);
    EXPECT_TRUE(manager.dirty);
}

TEST_F(UpdatePassTest, FractionRunsEveryVisit) {
    // Two calls with three widgets give six lines: fractions have no once-per-step limit.
    manager.UpdateStepFraction(0.5f);
    manager.UpdateStepFraction(0.5f);
    EXPECT_EQ(Only(log, "fraction").size(), 6u);
}

TEST_F(UpdatePassTest, DetachedWidgetDoesNotUpdate) {
    // No manager stands above this container, and the context has UpdateBit set, so the missing
    // manager is what stops the update.
    WidgetContainer loose;
    LoggingWidget d("D", &log);
    loose.AddWidget(&d);
    FlagsContext ctx;
    loose.UpdateTree(ctx);
    EXPECT_TRUE(Only(log, "update").empty());
    loose.RemoveWidget(&d);
}

TEST_F(UpdatePassTest, ChildRemovingItsOwnParentMidPass) {
    LoggingWidget x("X", &log), y("Y", &log);
    b.AddWidget(&x);
    b.AddWidget(&y);
    log.clear();
    x.On("update", [&] { manager.RemoveWidget(&b); });
    manager.UpdateStep();
    // Y was detached with B before its turn; C, after B, still updates.
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "X.update", "C.update"));
    b.RemoveAllWidgets(false, false);
}

TEST_F(UpdatePassTest, NestedChildRemovingItsNextSibling) {
    LoggingWidget x("X", &log), y("Y", &log), z("Z", &log);
    for (auto* w : {&x, &y, &z}) b.AddWidget(w);
    log.clear();
    x.On("update", [&] { b.RemoveWidget(&y); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "X.update", "Z.update", "C.update"));
    b.RemoveAllWidgets(false, false);
}

TEST_F(UpdatePassTest, AddingDuringUpdateIsVisitedInTheSameStep) {
    LoggingWidget d("D", &log);
    // D goes on top, that is to the end of the list the pass is still walking.
    a.On("update", [&] { manager.AddWidget(&d); });
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("A.update", "B.update", "C.update", "D.update"));
}

// --- Modal flags in the passes ----------------------------------------------

using ModalFlagsTest = WidgetTreeTest;

TEST_F(ModalFlagsTest, WidgetsBelowTheBaseModalGetTheBelowModalWord) {
    LoggingWidget w0("W0", &log, 0, 0, 50, 50), w1("W1", &log, 0, 0, 50, 50), modal("M", &log, 0, 0, 50, 50),
        w3("W3", &log, 60, 0, 10, 10);
    for (auto* w : {&w0, &w1, &modal, &w3}) manager.AddWidget(w);
    // The below-modal word also drops updates, to see it in the update pass.
    manager.AddBaseModal(&modal, FlagsMod{0, MouseBit | FocusBit | UpdateBit});
    log.clear();
    manager.UpdateStep();
    EXPECT_THAT(Only(log, "update"), ElementsAre("M.update", "W3.update"));

    // Hit test: with the modal widget hidden, the area beneath is still shut.
    modal.visible = false;
    // W0 and W1 both cover the point but have lost MouseBit.
    EXPECT_EQ(manager.GetWidgetAt(5, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(65, 5, nullptr, nullptr), &w3);
    modal.visible = true;
    EXPECT_EQ(manager.GetWidgetAt(5, 5, nullptr, nullptr), &modal);

    manager.RemoveBaseModal(&modal);
    modal.visible = false;
    EXPECT_EQ(manager.GetWidgetAt(5, 5, nullptr, nullptr), &w1);
    manager.RemoveAllWidgets(false, false);
}

// --- Hit test ---------------------------------------------------------------

class HitTest : public ::testing::Test {
protected:
    WidgetContainer root;
    Widget low, high, child, grandchild;

    void SetUp() override {
        // In root coordinates high covers 10 to 60 on both axes, child 15 to 35 and grandchild 17
        // to 22, the end excluded; low covers 0 to 100.
        low.x = 0, low.y = 0, low.width = 100, low.height = 100;
        high.x = 10, high.y = 10, high.width = 50, high.height = 50;
        child.x = 5, child.y = 5, child.width = 20, child.height = 20;
        grandchild.x = 2, grandchild.y = 2, grandchild.width = 5, grandchild.height = 5;
        root.AddWidget(&low);
        root.AddWidget(&high);
        high.AddWidget(&child);
        child.AddWidget(&grandchild);
    }
    void TearDown() override { root.RemoveAllWidgets(false, true); }

    Widget* At(int px, int py, int* lx = nullptr, int* ly = nullptr) {
        bool found = false;
        Widget* w = root.FindWidgetAt(px, py, kDefaultWidgetFlags, found, lx, ly);
        EXPECT_EQ(found, w != nullptr);
        return w;
    }
};

TEST_F(HitTest, DeepestWidgetWinsWithLocalCoordinates) {
    int lx = 0, ly = 0;
    EXPECT_EQ(At(18, 18, &lx, &ly), &grandchild);
    // 18 - 10 - 5 - 2 = 1: each level takes off its own offset.
    EXPECT_EQ(lx, 1);
    EXPECT_EQ(ly, 1);
    EXPECT_EQ(At(16, 16), &child);
    EXPECT_EQ(At(12, 12), &high);
    EXPECT_EQ(At(80, 80), &low);
    EXPECT_EQ(At(100, 100), nullptr);  // half-open rectangles
}

TEST_F(HitTest, HiddenAndMouselessWidgetsAreSkipped) {
    high.visible = false;
    EXPECT_EQ(At(18, 18), &low);
    high.visible = true;
    // Without MouseBit the children are shut as well: the point lies in grandchild, yet low
    // answers.
    high.removeFlags = MouseBit;
    EXPECT_EQ(At(18, 18), &low);
}

TEST_F(HitTest, MouseInvisibleWidgetIsNotHitButItsChildrenAre) {
    high.mouseVisible = false;
    EXPECT_EQ(At(12, 12), &low);
    EXPECT_EQ(At(16, 16), &child);
}

TEST_F(HitTest, InsetsShrinkTheHitRectangle) {
    // high now answers from 15 up to 55, so 12 and 58 fall through to low; 54 is inside it and
    // past child's end at 35.
    high.insets = Insets{5, 5, 5, 5};
    EXPECT_EQ(At(12, 12), &low);
    EXPECT_EQ(At(58, 58), &low);
    EXPECT_EQ(At(54, 54), &high);
}

struct HoleWidget : Widget {
    bool HitsPoint(int px, int py) override { return px >= 25; }
};

TEST(HitTestRefusal, RefusedPointFallsThroughToWidgetsBeneath) {
    WidgetContainer root;
    Widget low;
    HoleWidget top;
    low.width = low.height = 50;
    top.width = top.height = 50;
    root.AddWidget(&low);
    root.AddWidget(&top);
    bool found = false;
    EXPECT_EQ(root.FindWidgetAt(10, 10, kDefaultWidgetFlags, found, nullptr, nullptr), &low);
    EXPECT_EQ(root.FindWidgetAt(30, 10, kDefaultWidgetFlags, found, nullptr, nullptr), &top);
    root.RemoveAllWidgets(false, false);
}

}  // namespace
}  // namespace Pyxa
