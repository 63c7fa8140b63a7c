#include "game/frontend/timed_modal_state.h"

#include <gtest/gtest.h>

#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

struct CountingWidget : KrOrvexWidget {
    void Tick() override { ++ticks; }
    int ticks = 0;
};

class TimedModalStateTest : public GameTest {
protected:
    TimedModalState& Timed() { return *static_cast<TimedModalState*>(App().GetState(kTimedModalState)); }
    // Opens the state over the title with the widget for count updates.
    void Open(KrOrvexWidget* widget, int count) {
        Timed().shownWidget = widget;
        Timed().count = count;
        Timed().returnState = kIntroState;
        App().SwitchToState(kTimedModalState);
    }
};

TEST_F(TimedModalStateTest, TheWidgetIsUpdatedForTheCountThenTheStateReturns) {
    struct Case {
        int count;
        int ticks;
    };
    // A count of 0 ends at the first update without touching the widget; a
    // count below 0 ends as well rather than counting down forever.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{-2, 0}}) {
        SCOPED_TRACE(c.count);
        CountingWidget widget;
        Open(&widget, c.count);
        ASSERT_EQ(Game().State(), kTimedModalState);
        ASSERT_TRUE(Game().WaitForState(kIntroState, 50));
        EXPECT_EQ(widget.ticks, c.ticks);
        EXPECT_EQ(Timed().shownWidget, nullptr);
        EXPECT_EQ(Timed().count, c.count > 0 ? 0 : c.count);
    }
}

}  // namespace
