#include "engine/effects/screen_fader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/app/startup_objects.h"

namespace {

using engine_testing::OverlayTest;

// Records the fader's value each time it is told, and may act from OnEvent.
class FadeListener : public KrEvent {
public:
    explicit FadeListener(KrScreenFader& fader) : fader_(fader) {}
    void OnEvent(KrEvent* sender, int code) override {
        EXPECT_EQ(sender, &fader_);
        EXPECT_EQ(code, Kr::FaderEventCode());
        values.push_back(fader_.GetListenerValue());
        if (onEvent) onEvent();
    }
    std::vector<int> values;
    std::function<void()> onEvent;

private:
    KrScreenFader& fader_;
};

// Updates until the fader turns idle; the number of updates it took.
int UpdatesToArrive(KrScreenFader& fader) {
    int n = 0;
    while (!fader.IsIdle() && n < 1000) {
        fader.Update();
        ++n;
    }
    return n;
}

class ScreenFaderTest : public OverlayTest {};

TEST_F(ScreenFaderTest, RampsArriveOnTheirSchedule) {
    struct Case {
        int start;  // darkness reached first with an instant ramp
        int updates;
        int target;
        bool fadeOut;
        int expectedUpdates;
        int expectedStep;
        int expectedExtra;
    };
    const Case cases[] = {
        {0, 30, 100, false, 30, 3, 3},   // 3 a update and 1 more every third
        {0, 60, 50, false, 50, 0, 1},    // 1 a update
        {0, 100, 100, false, 100, 0, 1},
        {0, 50, 25, false, 50, 0, 2},    // 1 every other update
        {100, 0, 0, true, 96, 1, 20},    // fade-out: 1 a update and 1 more every 20th
        {0, 0, 70, false, 1, 100, 0},    // no updates to spread over: lands at once
        {100, 10, 0, false, 1, 10, 0},   // from idle it heads up, so a lower target lands at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " over " << c.updates);
        KrScreenFader fader;
        if (c.start != 0) {
            fader.FadeTo(0, c.start);
            fader.Update();
            ASSERT_EQ(fader.Current(), c.start);
        }
        if (c.fadeOut)
            fader.FadeOut();
        else
            fader.FadeTo(c.updates, c.target);
        EXPECT_EQ(fader.Step(), c.expectedStep);
        EXPECT_EQ(fader.ExtraPeriod(), c.expectedExtra);
        EXPECT_EQ(UpdatesToArrive(fader), c.expectedUpdates);
        EXPECT_EQ(fader.Current(), c.target);
    }
}

TEST_F(ScreenFaderTest, ValuePassesMonotonicallyAndDimsOnlyLayersAbove) {
    KrOverlay front(2), back(9);
    front.CreateImage(4, 4);
    back.CreateImage(4, 4);
    front.Show();
    back.Show();
    KrScreenFader fader;
    fader.SetLayer(3);
    fader.FadeTo(30, 100);
    int last = 0;
    for (int i = 0; i < 15; ++i) {
        fader.Update();
        EXPECT_GE(fader.Current(), last);
        last = fader.Current();
    }
    EXPECT_EQ(last, 50);  // 15 x 3 + 5 extra units
    EXPECT_EQ(back.GetTint(), 0xFF7F7F7Fu);
    EXPECT_EQ(front.GetTint(), 0xFFFFFFFFu);
}

TEST_F(ScreenFaderTest, RampHeadingAwayFromItsTargetLandsInOneUpdate) {
    KrScreenFader fader;
    fader.FadeTo(60, 50);
    for (int i = 0; i < 10; ++i) fader.Update();  // rising, at 10
    fader.FadeTo(60, 5);                         // moving and above: falls
    EXPECT_EQ(fader.Direction(), -1);
    for (int i = 0; i < 11; ++i) fader.Update();  // one unit every 12 updates
    EXPECT_EQ(fader.Current(), 10);
    fader.Update();
    EXPECT_EQ(fader.Current(), 9);
    fader.FadeTo(100, 100);  // still falling although the target lies above
    EXPECT_EQ(fader.Direction(), -1);
    fader.Update();
    EXPECT_EQ(fader.Current(), 100);
    EXPECT_TRUE(fader.IsIdle());
}

TEST_F(ScreenFaderTest, ListenerIsToldOnceOnArrivalWithItsValue) {
    KrScreenFader fader;
    FadeListener listener(fader);
    fader.FadeToAndNotify(10, 100, &listener, 7);
    for (int i = 0; i < 9; ++i) fader.Update();
    EXPECT_TRUE(listener.values.empty());
    fader.Update();
    EXPECT_EQ(listener.values, std::vector<int>{7});
    EXPECT_EQ(fader.GetListenerValue(), 0);
    EXPECT_FALSE(fader.HasListeners());
    fader.FadeTo(10, 0);
    UpdatesToArrive(fader);
    EXPECT_EQ(listener.values.size(), 1u);
}

TEST_F(ScreenFaderTest, NewRampTellsTheWaitingListenerFirst) {
    KrScreenFader fader;
    FadeListener first(fader), second(fader);
    fader.FadeToAndNotify(30, 100, &first, 4);
    fader.Update();
    fader.FadeToAndNotify(30, 100, &second, 5);
    EXPECT_EQ(first.values, std::vector<int>{4});
    EXPECT_TRUE(second.values.empty());
    EXPECT_EQ(fader.GetListenerValue(), 5);
    fader.FadeOut();  // tells the second at once
    EXPECT_EQ(second.values, std::vector<int>{5});
    EXPECT_EQ(fader.Direction(), -1);
}

TEST_F(ScreenFaderTest, FadeOutFromZeroStartsNothing) {
    KrScreenFader fader;
    fader.FadeOut();
    EXPECT_TRUE(fader.IsIdle());
    fader.Update();
    EXPECT_EQ(fader.Current(), 0);
}

TEST_F(ScreenFaderTest, ListenerMayStartTheNextWaitFromItsEvent) {
    KrScreenFader fader;
    FadeListener listener(fader);
    FadeListener next(fader);
    // The usual screen change: dark, switch, then brighten with a new wait.
    listener.onEvent = [&] { fader.FadeToAndNotify(5, 0, &next, 9); };
    fader.FadeToAndNotify(0, 100, &listener, 3);
    fader.Update();
    EXPECT_EQ(listener.values, std::vector<int>{3});
    EXPECT_EQ(fader.GetListenerValue(), 9);
    EXPECT_EQ(fader.Direction(), 1);  // idle when re-armed: heads up, lands on 0
    UpdatesToArrive(fader);
    EXPECT_EQ(fader.Current(), 0);
    EXPECT_EQ(next.values, std::vector<int>{9});
}

}  // namespace
