#include "game/frontend/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/app/message_box.h"
#include "game/frontend/tuzzles.h"
#include "game/testing/game_harness.h"
#include "platform/message_box.h"

namespace {

using game_testing::GameTest;

class IntroTest : public GameTest {
protected:
    // Every test starts with a fresh visit to the title: its logo from the start.
    void SetUp() override {
        GameTest::SetUp();
        Revisit();
    }
    void Revisit() {
        App().SwitchToState(kTutorialState);
        App().SwitchToState(kIntroState);
        Game().Step(1);
    }
    Intro& Title() { return *static_cast<Intro*>(App().GetState(kIntroState)); }
    static KrPoint CentreOf(KrOverlay& o) { return o.GetCenter(); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    int BoxesWith(const std::string& text) {
        int n = 0;
        for (const auto& box : Game().Boxes()) {
            if (box.text.find(text) != std::string::npos) ++n;
        }
        return n;
    }
};

TEST_F(IntroTest, PicturesButtonsAndTextStandWhereTheTitleSays) {
    Intro& t = Title();
    for (int i = 0; i < Intro::kPictureCount; ++i) {
        const Intro::PictureSpec& entry = Intro::kPictures[i];
        KrOverlay& o = t.PictureOverlay(static_cast<Intro::Picture>(i));
        EXPECT_TRUE(o.IsShown()) << entry.file;
        EXPECT_TRUE(o.HasImage() && !o.IsImageMissing()) << entry.file;
        EXPECT_EQ(o.GetLayer(), entry.layer) << entry.file;
        if (i != Intro::kElevatorPad) {
            EXPECT_EQ(o.GetPos(), (KrPoint{entry.x, entry.y})) << entry.file;
        }
    }
    EXPECT_EQ(t.Button(Intro::kMenuButton).name, "MENU");
    EXPECT_EQ(t.Button(Intro::kQuitButton).name, "QUIT");
    EXPECT_EQ(t.Button(Intro::kPlayButton).GetTileCount(), 4);
    EXPECT_EQ(t.Logo().GetPos(), (KrPoint{198, 57}));
    EXPECT_EQ(t.Logo().GetLayer(), 20);
    EXPECT_EQ(t.WelcomeLine().GetPos(), (KrPoint{0, 540}));
    EXPECT_EQ(t.WelcomeLine().ScaledWidth(), 800);
    EXPECT_EQ(t.WelcomeLine().GetText().rfind("WELCOME", 0), 0u);
    ASSERT_NE(t.Miner(), nullptr);
    EXPECT_EQ(t.Miner()->GetPos(), (KrPoint{34, 360}));
    EXPECT_EQ(t.Miner()->GetLayer(), 23);
    ASSERT_NE(t.TubePath(), nullptr);
    EXPECT_FLOAT_EQ(t.TubeSpeed(), t.TubePath()->Length() / 232.0f);
    // The path runs from the left edge to straight above the funnel.
    KrFloatPoint end;
    t.TubePath()->Evaluate(end, t.TubePath()->Length());
    EXPECT_NEAR(end.x, 730.0f, 1.0f);
    EXPECT_NEAR(end.y, 383.0f, 8.0f);
}

TEST_F(IntroTest, SoundsAreTheOnesTheLoadingListLoaded) {
    for (int i = 0; i < Intro::kSoundCount; ++i) {
        SoundHandle* handle = Title().GetSound(static_cast<Intro::Sound>(i));
        ASSERT_NE(handle, nullptr) << Intro::kSoundFiles[i];
        EXPECT_NE(std::find(App().m_Sounds.begin(), App().m_Sounds.end(), handle), App().m_Sounds.end())
            << Intro::kSoundFiles[i];
    }
}

TEST(IntroLinkArea, ParsedFromTheConfigurationAndHitWithoutItsRightAndBottomEdges) {
    EXPECT_EQ(Intro::LinkAreaFrom(""), Intro::kNoLinkArea);
    EXPECT_EQ(Intro::LinkAreaFrom("  "), Intro::kNoLinkArea);
    const KrRect area = Intro::LinkAreaFrom(" (10, 20, 5*20, 40+10) ");
    EXPECT_EQ(area, (KrRect{10, 20, 100, 50}));
    const struct {
        int x, y;
        bool in;
    } cases[] = {{10, 20, true}, {99, 49, true}, {100, 30, false}, {50, 50, false}, {9, 30, false}, {50, 19, false}};
    for (const auto& c : cases) EXPECT_EQ(Intro::InLinkArea(area, c.x, c.y), c.in) << c.x << "," << c.y;
    // Out of reach of every click on the screen.
    for (const auto& p : {std::pair{0, 0}, std::pair{799, 599}, std::pair{400, 300}})
        EXPECT_FALSE(Intro::InLinkArea(Intro::kNoLinkArea, p.first, p.second));
}

TEST_F(IntroTest, WelcomeLineNamesThePlayerInCapitals) {
    EXPECT_EQ(Intro::WelcomeText(false, "ann"), "WELCOME");
    EXPECT_EQ(Intro::WelcomeText(true, "Ann b"), "WELCOME ANN B");
}

TEST_F(IntroTest, TheSongWaitsForTheLogoAndDropsForFifteenSeconds) {
    Intro& t = Title();
    ASSERT_FALSE(App().shutDown);
    ASSERT_EQ(Game().State(), kIntroState);
    // The drop timer runs from the screen's construction on, through loading
    // and earlier visits; here it starts with the visit.
    t.DropTimer().Restart();
    Game().Step(190);
    EXPECT_FALSE(t.Logo().IsFinished()) << t.Logo().Stage();
    EXPECT_FALSE(t.MusicStarted());
    Game().Step(10);
    EXPECT_TRUE(t.Logo().IsFinished());
    EXPECT_TRUE(t.MusicStarted());
    EXPECT_TRUE(t.PassingFigures().empty());

    // A batch of six drops once the drop timer has run 15 s.
    ASSERT_TRUE(Game().StepUntil([&] { return !t.PassingFigures().empty(); }, 2000));
    ASSERT_EQ(t.PassingFigures().size(), 6u);
    const int colour = static_cast<IntroTubeDrop*>(t.PassingFigures().front())->colour;
    EXPECT_GE(colour, 0);
    EXPECT_LE(colour, 6);
    // The leading drop reaches the funnel: the batch goes, a tuzzle of its colour drops out.
    ASSERT_TRUE(Game().StepUntil([&] { return t.OwnFigures().size() == 2; }, 400));
    const auto* tuzzle = static_cast<const IntroTuzzle*>(t.OwnFigures().back());
    EXPECT_EQ(tuzzle->colour, colour);
    Game().Step(2);
    EXPECT_TRUE(t.PassingFigures().empty());
    // It falls onto the pad, waits 5 s, rides down to 463 and is gone.
    Game().Step(20);
    EXPECT_EQ(tuzzle->GetY(), 372);
    KrOverlay& pad = t.PictureOverlay(Intro::kElevatorPad);
    EXPECT_EQ(pad.GetY(), 421);
    ASSERT_TRUE(Game().StepUntil([&] { return t.ElevatorReturning(); }, 1500));
    EXPECT_EQ(pad.GetY(), 463);
    EXPECT_EQ(t.OwnFigures().size(), 1u);
    // From 10 s after the landing the empty pad comes back up.
    ASSERT_TRUE(Game().StepUntil([&] { return !t.ElevatorReturning(); }, 1500));
    EXPECT_EQ(pad.GetY(), 421);
}

TEST_F(IntroTest, MenuOpensAndEscapeClosesItBeforeAskingToQuit) {
    Intro& t = Title();
    KrButton& menu = t.Button(Intro::kMenuButton);
    const int answered = Game().DialogsAnswered();
    ClickOn(menu);
    ASSERT_TRUE(t.Menu().IsOpen());
    EXPECT_FALSE(t.Button(Intro::kPlayButton).acceptsInput);
    // The entries stand above MENU, CREDITS at the top.
    EXPECT_LT(t.Menu().EntryButton(IntroMenu::kCredits).GetY(), t.Menu().EntryButton(IntroMenu::kOptions).GetY());
    EXPECT_LT(t.Menu().EntryButton(IntroMenu::kOptions).GetRect().bottom, menu.GetY());
    Game().TypeChar(27);
    Game().Step(2);
    EXPECT_FALSE(t.Menu().IsOpen());
    EXPECT_TRUE(t.Button(Intro::kPlayButton).acceptsInput);
    EXPECT_EQ(Game().DialogsAnswered(), answered) << "no question yet";
    // The quit question, answered NO.
    Game().AnswerDialogs({kMessageBoxNo});
    Game().TypeChar(27);
    Game().Step(2);
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_EQ(Game().State(), kIntroState) << "answered no";
    EXPECT_FALSE(App().shutDown);
}

TEST_F(IntroTest, MenuEntriesOpenTheirDialogsAndCloseTheMenu) {
    Intro& t = Title();
    const struct {
        IntroMenu::Entry entry;
        const char* what;
    } cases[] = {{IntroMenu::kOptions, "options"},
                 {IntroMenu::kPlayers, "player profiles"},
                 {IntroMenu::kScores, "highscores"},
                 {IntroMenu::kCredits, "credits"}};
    for (const auto& c : cases) {
        ClickOn(t.Button(Intro::kMenuButton));
        ASSERT_TRUE(t.Menu().IsOpen());
        // Each entry runs its dialog (answered here at once).
        const int answered = Game().DialogsAnswered();
        Game().AnswerDialogs({2});
        ClickOn(t.Menu().EntryButton(c.entry));
        EXPECT_EQ(Game().DialogsAnswered(), answered + 1) << c.what;
        EXPECT_EQ(BoxesWith("not built"), 0) << c.what;
        EXPECT_FALSE(t.Menu().IsOpen()) << c.what;
        EXPECT_TRUE(t.Button(Intro::kAwardsButton).acceptsInput) << c.what;
    }
    // A press outside the menu closes it; one inside its panel keeps it open.
    ClickOn(t.Button(Intro::kMenuButton));
    KrOverlay& panel = t.Menu().Panel();
    Game().Click(panel.GetX() + panel.ScaledWidth() / 2, panel.GetY() + 20);
    EXPECT_TRUE(t.Menu().IsOpen());
    Game().Click(300, 200);
    EXPECT_FALSE(t.Menu().IsOpen());
}

// Saves a frame as raw 0xAARRGGBB words when KR_FRAME_DUMP_DIR names a
// folder, for looking at the screen by eye.
void DumpFrame(const game_testing::Frame& frame, const char* name) {
    const char* dir = std::getenv("KR_FRAME_DUMP_DIR");
    if (dir == nullptr) return;
    std::ofstream out(std::string(dir) + "/" + name + ".argb", std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.pixels.data()),
              static_cast<std::streamsize>(frame.pixels.size() * sizeof(std::uint32_t)));
}

TEST_F(IntroTest, TheOpenMenuIsDrawnOverTheDarkenedScreen) {
    Intro& t = Title();
    Game().Step(300);
    const game_testing::Frame closed = Game().DrawFrame();
    DumpFrame(closed, "title");
    ClickOn(t.Button(Intro::kMenuButton));
    Game().Step(60);
    const game_testing::Frame open = Game().DrawFrame();
    DumpFrame(open, "title_menu");
    // The entries show over the panel, undimmed; the rest of the screen is darker.
    KrFontButton& options = t.Menu().EntryButton(IntroMenu::kOptions);
    EXPECT_EQ(options.GetTint() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Button(Intro::kMenuButton).GetTint() & 0xFFFFFF, 0xFFFFFFu);
    KrOverlay& panel = t.Menu().Panel();
    panel.Hide();
    const game_testing::Frame withoutPanel = Game().DrawFrame();
    panel.Show();
    // An opaque entry drawn over the panel lets a trace of what is under it
    // through the blend's rounding (a level in a channel); a panel drawn over
    // the entry changes its face plainly.
    const int bx = options.GetX() + 30, by = options.GetCenterY();
    const auto channelGap = [](std::uint32_t a, std::uint32_t b) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
        return most;
    };
    EXPECT_LE(channelGap(open.At(bx, by), withoutPanel.At(bx, by)), 2) << "the panel is behind its entries";
    const auto brightness = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_LT(brightness(open.At(100, 100)), brightness(closed.At(100, 100)));
    ClickOn(t.Button(Intro::kMenuButton));
    EXPECT_FALSE(t.Menu().IsOpen());
}

TEST_F(IntroTest, ButtonsWaitWhileAFadeWaitsToSwitchAndTheFadeSwitchesAndBrightens) {
    Intro& t = Title();
    KrScreenFader& fader = App().m_ScreenFader;
    ASSERT_TRUE(Game().StepUntil([&] { return fader.IsIdle() && fader.Current() == 0; }, 200));
    // What PLAY starts: a fade to black that tells the title to switch.
    fader.FadeToAndNotify(30, 100, &t, kIntroState);
    ClickOn(t.Button(Intro::kMenuButton));
    EXPECT_FALSE(t.Menu().IsOpen()) << "a second click during the fade is ignored";
    Game().TypeChar(27);
    EXPECT_TRUE(Game().Boxes().empty());
    ASSERT_TRUE(Game().StepUntil([&] { return !fader.HasListeners(); }, 200));
    EXPECT_EQ(fader.GetListenerValue(), 0);
    EXPECT_EQ(Game().State(), kIntroState);
    ASSERT_TRUE(Game().StepUntil([&] { return fader.Current() == 0 && fader.IsIdle(); }, 200));
    ClickOn(t.Button(Intro::kMenuButton));
    EXPECT_TRUE(t.Menu().IsOpen());
    ClickOn(t.Button(Intro::kMenuButton));
    EXPECT_FALSE(t.Menu().IsOpen());
}

TEST_F(IntroTest, AwardsOpensItsDialogAndPlayWithoutAPlayerAsksForOneFirst) {
    Intro& t = Title();
    const int answered = Game().DialogsAnswered();
    Game().AnswerDialogs({1});
    ClickOn(t.Button(Intro::kAwardsButton));
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_EQ(BoxesWith("awards"), 0);
    if (!App().PlayerExists(0)) {
        Game().AnswerDialogs({2});  // the name entry, cancelled
        ClickOn(t.Button(Intro::kPlayButton));
        EXPECT_EQ(Game().DialogsAnswered(), answered + 2);
        EXPECT_EQ(BoxesWith("town"), 0);
    }
    EXPECT_EQ(Game().State(), kIntroState);
}

TEST_F(IntroTest, TheFourthPokeKnocksTheMinerOutUntilTheNextVisit) {
    Intro& t = Title();
    const int x = 34 + 40, y = 360 + 40;
    Game().AdvanceClock(600);
    Game().Click(x, y);
    EXPECT_EQ(t.Pokes(), 1);
    Game().Click(x, y);  // within 500 ms of the last poke
    EXPECT_EQ(t.Pokes(), 1);
    for (int n = 2; n <= 3; ++n) {
        Game().AdvanceClock(600);
        Game().Click(x, y);
        EXPECT_EQ(t.Pokes(), n);
    }
    Game().AdvanceClock(600);
    Game().Click(x, y);
    EXPECT_EQ(t.Miner(), nullptr);
    Revisit();
    ASSERT_NE(Title().Miner(), nullptr);
    EXPECT_EQ(Title().Pokes(), 0);
}

}  // namespace
