/*
 * Builds a menu over plain buttons of known sizes and checks its layout, its opening and closing,
 * and which buttons it runs. The fixture records each entry run together with the panel's layer at
 * that moment, and shows MENU and a second button before a test begins. The tests call Show and
 * HandleButton directly and step the fader by hand.
 */
#include "game/frontend/popup_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/screen_fader.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "game/testing/game_harness.h"

namespace {

// A button of one look, w x h, at (x, y).
void MakeButton(KrButton& button, int w, int h, int x, int y, int looks = 1) {
    // The looks share one picture: a height of 40 with 2 looks makes it 80 high, cut into two
    // tiles of 40.
    button.CreateImage(w, h * looks);
    button.SetTiles(looks, looks, 1);
    button.SetPos(x, y);
}

class IntroMenuTest : private game_testing::WithoutSharedGame, public engine_testing::EngineAppFixture {
protected:
    IntroMenuTest() {
        StartApp();
        // The title's MENU button and another of its buttons.
        MakeButton(anchor, 140, 56, 655, 533);
        MakeButton(other, 92, 92, 354, 332);
        MakeButton(look, IntroMenu::kEntryWidth, 40, 0, 0, 2);
        look.styleFlags = EngineButton::kHoverHighlight;
        // The panel needs its size, and MENU its place, before Build, which aligns the panel and
        // then the entries from them.
        menu.Panel().CreateImage(190, 300);
        menu.Build(&anchor, look, font, &fader);
        // The layer is read inside the runner because HandleButton changes it again before
        // returning.
        menu.SetEntryRunner([this](IntroMenu::Entry e) {
            ran.push_back(e);
            layersDuringRun.push_back(menu.Panel().GetLayer());
        });
        anchor.Activate("MENU");
        other.Activate("PLAY");
    }

    KrButton anchor;
    KrButton other;
    KrButton look;
    KrMonoFont font;
    KrScreenFader fader;
    IntroMenu menu;
    std::vector<IntroMenu::Entry> ran;
    std::vector<int> layersDuringRun;
};

// MENU ends at 655 + 140 = 795 across and 533 + 56 = 589 down, so the panel's foot is 589 - 54 =
// 535; its 190 x 300 picture gives left 605 and top 235.
TEST_F(IntroMenuTest, EntriesStandInOneColumnAboveTheMenuButton) {
    // The panel's right edge is MENU's; its foot 26 + 56 / 2 above MENU's foot.
    EXPECT_EQ(menu.Panel().GetRect(), (KrRect{605, 235, 795, 535}));
    // Centring gives 605 + 14 = 619. The first entry stands at 460, and each next one is 40 - 2 =
    // 38 higher: 422, 384, 346.
    const int x = 605 + (190 - IntroMenu::kEntryWidth) / 2;
    const struct {
        IntroMenu::Entry entry;
        int y;
        const char* caption;
    } expected[] = {{IntroMenu::kOptions, 535 - 40 - 35, "OPTIONS"},
                    {IntroMenu::kPlayers, 535 - 40 - 35 - 38, "PLAYERS"},
                    {IntroMenu::kScores, 535 - 40 - 35 - 2 * 38, "SCORES"},
                    {IntroMenu::kCredits, 535 - 40 - 35 - 3 * 38, "CREDITS"}};
    for (const auto& e : expected) {
        KrFontButton& b = menu.EntryButton(e.entry);
        EXPECT_EQ(b.GetPos(), (KrPoint{x, e.y})) << e.caption;
        EXPECT_EQ(b.Caption(), e.caption);
        EXPECT_EQ(b.GetTileCount(), 2) << "a copy of the sized button";
        EXPECT_FALSE(b.IsShown());
    }
}

TEST_F(IntroMenuTest, OpeningSuspendsTheOtherButtonsAndDarkens) {
    menu.Show(true);
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(fader.Target(), IntroMenu::kDarkness);
    EXPECT_FALSE(other.acceptsInput);
    // Show deactivates MENU before suspending the rest and activates it afterwards, so it must be
    // registered again too.
    EXPECT_TRUE(anchor.acceptsInput) << "MENU stays usable";
    EXPECT_TRUE(app->IsRegistered(&anchor));
    EXPECT_EQ(menu.Panel().GetLayer(), IntroMenu::kOpenLayer);
    EXPECT_EQ(anchor.GetLayer(), IntroMenu::kOpenLayer);
    for (int i = 0; i < IntroMenu::kEntryCount; ++i) {
        KrFontButton& b = menu.EntryButton(static_cast<IntroMenu::Entry>(i));
        EXPECT_TRUE(b.IsShown());
        EXPECT_TRUE(app->IsRegistered(&b));
        EXPECT_TRUE(b.acceptsInput);
    }
    menu.Show(true);  // already open: nothing more is suspended
    EXPECT_EQ(app->suspendedButtonSets.size(), 1u);

    // More updates than the 30 of the fade, so darkening is over before closing turns it round.
    for (int i = 0; i < 100; ++i) fader.Update();
    EXPECT_EQ(fader.Current(), IntroMenu::kDarkness);
    menu.Show(false);
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_TRUE(other.acceptsInput);
    EXPECT_TRUE(app->suspendedButtonSets.empty());
    EXPECT_EQ(fader.Direction(), -1) << "fading back out";
    EXPECT_EQ(anchor.GetLayer(), IntroMenu::kClosedLayer);
    for (int i = 0; i < IntroMenu::kEntryCount; ++i)
        EXPECT_FALSE(app->IsRegistered(&menu.EntryButton(static_cast<IntroMenu::Entry>(i))));
    menu.Show(false);  // already closed: nothing is given back twice
    EXPECT_TRUE(other.acceptsInput);
}

TEST_F(IntroMenuTest, HandleButtonRunsOnlyEntriesOfAnOpenMenu) {
    EXPECT_FALSE(menu.HandleButton(&menu.EntryButton(IntroMenu::kOptions))) << "closed";
    EXPECT_TRUE(ran.empty());
    menu.Show(true);
    // An open menu goes to layer 4 before the entry is looked for, and to 20 whether or not one is
    // found.
    EXPECT_FALSE(menu.HandleButton(&other));
    EXPECT_EQ(menu.Panel().GetLayer(), IntroMenu::kClosedLayer) << "a non-entry leaves the menu on layer 20";
    const IntroMenu::Entry entries[] = {IntroMenu::kOptions, IntroMenu::kPlayers, IntroMenu::kScores,
                                        IntroMenu::kCredits};
    // Running an entry does not close the menu, so all four run from one opening.
    for (IntroMenu::Entry e : entries) EXPECT_TRUE(menu.HandleButton(&menu.EntryButton(e)));
    EXPECT_EQ(ran, std::vector<IntroMenu::Entry>(std::begin(entries), std::end(entries)));
    EXPECT_EQ(layersDuringRun, std::vector<int>(4, IntroMenu::kDialogLayer)) << "behind the entry's dialog";
    EXPECT_EQ(menu.Panel().GetLayer(), IntroMenu::kClosedLayer);
}

}  // namespace
