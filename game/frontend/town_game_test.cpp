// The town played through as a player would, from the title, with the mouse:
// PLAY, The Gate, the self-playing demonstration closed with OK, an Arcade
// game played by drags until it has paid for a building, SAVE AND QUIT back
// to the town with exactly the coins the game paid, and the building bought
// in the shop with them.  A player who owns The Temple walks there from the
// title, plays a Karma level to its end and on into the next until the game
// has paid 250 coins, and brings them back to the shop.  And a player who
// owns the Power Station walks from the title through the town to the
// factory map and into its first level.  The town's song plays at the
// music's level on every visit, whichever way the player came back.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/frontend/factory_intro_state.h"
#include "game/frontend/tutorial_state.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/playing.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/dsound_config.h"
#include "platform/random.h"
#include "sound/sound_handle.h"
#include "sound/streaming_sound.h"

namespace {


constexpr const char* kTownSong = "music/vuzivedor_song.ogg";
// The sound device's frames in one 8 ms update.
constexpr std::uint32_t kFramesPerUpdate = 353;

// The in-game menu's SAVE AND QUIT.
constexpr int kSaveAndQuit = 6;
// Offered once the bridge and The Temple are bought.
constexpr int kBridgeLights = 2;
constexpr int kLandscaping = 4;

class TownGameTest : public game_testing::OnePlayerGameTest {
protected:
    TownGameTest() : OnePlayerGameTest("ROAMER") {}
    void TearDown() override {
        OnePlayerGameTest::TearDown();
        platform::SeedRandom(1);
    }
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    int Coins(const char* key) { return App().GetProfileInt("COINS", key); }
    void ClickOn(KrOverlay& overlay) {
        Game().MouseMove(overlay.GetCenterX(), overlay.GetCenterY());
        Game().Click(overlay.GetCenterX(), overlay.GetCenterY());
    }
    // The title's PLAY, once its buttons are there, then the town at rest.
    void PlayFromTheTitle() {
        ASSERT_TRUE(Game().EnterTownFromTitle());
        SettleTown();
    }
    void SettleTown() {
        ASSERT_EQ(Game().State(), kVuzivedorState);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating() && App().m_ScreenFader.IsIdle(); }, 1000));
        Game().CloseFactoryGuide();
    }
    // MENU, SAVE AND QUIT: back to the town, which takes the game's coins.
    void SaveAndQuitToTown(Playing& playing, int earned) {
        Game().AnswerDialogs({kSaveAndQuit});
        const int answered = Game().DialogsAnswered();
        ClickOn(playing.m_MenuButton);
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 500))
            << "menus answered: " << Game().DialogsAnswered() - answered;
        SettleTown();
        EXPECT_EQ(Coins("TotalCoins"), earned);
        EXPECT_EQ(Coins("CoinsEarnedThisGame"), 0);
        ASSERT_TRUE(Game().StepUntil([&] { return Town().Cash().shownCoins == earned; }, 3000));
    }
    void OpenShop() {
        Vuzivedor& t = Town();
        ClickOn(t.ShopButton());
        ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 400));
    }
    // A play location picked on the map, then the town's PLAY.
    void PlayAt(int location) {
        const int highlight = Town().locations[static_cast<std::size_t>(location)].highlight;
        ASSERT_GE(highlight, 0);
        ClickOn(Town().Highlights()[static_cast<std::size_t>(highlight)]);
        ASSERT_EQ(Town().selected, location);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsSelectionFlying(); }, 200));
        Game().Step(60);  // longer than a double click
        ClickOn(Town().PlayButton());
    }
};

TEST_F(TownGameTest, CoinsEarnedAtTheGateBuyTheBridge) {
    platform::SeedRandom(777);
    ASSERT_EQ(Coins("TotalCoins"), 0);
    ASSERT_EQ(Coins("CoinsEarnedThisGame"), 0) << "a new player";
    PlayFromTheTitle();
    ASSERT_NO_FATAL_FAILURE(PlayAt(town::kTheGate));

    // A new player first watches the demonstration; OK goes on to the game.
    ASSERT_TRUE(Game().WaitForState(kTutorialState, 1000));
    TutorialState& tutorial = *static_cast<TutorialState*>(App().GetState(kTutorialState));
    ASSERT_TRUE(Game().StepUntil([&] { return tutorial.OkButton().IsShown(); }, 500));
    Game().Step(30);
    ClickOn(tutorial.OkButton());
    ASSERT_TRUE(Game().WaitForState(kPlayingState, 1000));
    Playing& playing = Game().InGame();
    ASSERT_EQ(playing.gameType, kArcadeGame);

    // Merges by the mouse until the game has paid the bridge's 50 coins; an
    // award earned on the way shows its popup, which the player closes.
    Game().AnswerDialogs(std::vector<int>(8, 1));
    game_testing::ScriptedPlayer player(Game(), playing);
    ASSERT_TRUE(player.PlayUntil([&] { return Coins("CoinsEarnedThisGame") >= 50; }, 20000))
        << player.MovesPlayed() << " moves paid " << Coins("CoinsEarnedThisGame") << " coins";
    ASSERT_FALSE(App().m_Game.gameOver);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
    const int earned = Coins("CoinsEarnedThisGame");
    EXPECT_GT(App().m_Game.score, 0);

    ASSERT_NO_FATAL_FAILURE(SaveAndQuitToTown(playing, earned));

    // The shop: the bridge for 50 coins, bought with the mouse.
    Vuzivedor& t = Town();
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    auto& slot = t.Slots()[0];
    ASSERT_EQ(slot.location, town::kGlorpBridge);
    ClickOn(slot.button);
    EXPECT_TRUE(t.purchaseMade);
    EXPECT_EQ(Coins("TotalCoins"), earned - 50);
    EXPECT_TRUE(static_cast<TuzzlesBase&>(App()).GetProfileFlag(nullptr, "BOUGHT_LOC1"));
    ASSERT_TRUE(Game().StepUntil([&] { return t.shopMode && !t.IsAnimating(); }, 600));
    EXPECT_TRUE(t.Buildings()[town::kGlorpBridge].IsEnabled());
}

TEST_F(TownGameTest, KarmaWonAtTheTemplePaysForThePowerStation) {
    // A player who has bought the bridge and The Temple behind it.
    App().SetProfileInt(nullptr, "BOUGHT_LOC1", 1);
    App().SetProfileInt(nullptr, "BOUGHT_LOC3", 1);
    ASSERT_EQ(Coins("TotalCoins"), 0);
    PlayFromTheTitle();
    ASSERT_TRUE(Town().locations[town::kTheTemple].selectable);
    platform::SeedRandom(4242);
    ASSERT_NO_FATAL_FAILURE(PlayAt(town::kTheTemple));

    // The glorp wipe leads straight into the first Karma level.
    ASSERT_TRUE(Game().WaitForState(kPlayingState, 1000));
    Playing& playing = Game().InGame();
    ASSERT_EQ(playing.gameType, kKarmaGame);
    EXPECT_EQ(App().m_Game.level, 1);
    EXPECT_FALSE(App().m_Game.expert) << "a mode's first game is Normal";
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    EXPECT_EQ(Coins("CoinsEarnedThisGame"), 0);

    // Merges by the mouse until the chamber is full and the level ends; an
    // award earned on the way shows its popup, which the player closes.
    Game().AnswerDialogs(std::vector<int>(8, 1));
    game_testing::ScriptedPlayer player(Game(), playing);
    ASSERT_TRUE(player.PlayUntil([&] { return playing.playSubstate == Playing::kLevelDone || App().m_Game.level > 1; },
                                 60000))
        << player.MovesPlayed() << " moves, chamber full: " << playing.m_Chamber->IsFull();
    ASSERT_FALSE(App().m_Game.gameOver);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.level == 2; }, 700));
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying && playing.CanAcceptInput(); },
                                 3000));
    EXPECT_GT(Coins("CoinsEarnedThisGame"), 0);
    EXPECT_GT(App().m_Game.score, 0);
    // Level 2 played on until the game has paid 250 coins.
    ASSERT_TRUE(player.PlayUntil([&] { return Coins("CoinsEarnedThisGame") >= 250 && playing.CanAcceptInput(); },
                                 60000))
        << player.MovesPlayed() << " moves, " << Coins("CoinsEarnedThisGame") << " coins";
    ASSERT_FALSE(App().m_Game.gameOver);
    const int earned = Coins("CoinsEarnedThisGame");

    ASSERT_NO_FATAL_FAILURE(SaveAndQuitToTown(playing, earned));

    // The shop offers what the bridge and The Temple unlocked, in table
    // order: the bridge lights, the landscaping and the Power Station; the
    // Power Station's 250 coins bought with the mouse, and it can be played.
    Vuzivedor& t = Town();
    ASSERT_NO_FATAL_FAILURE(OpenShop());
    ASSERT_EQ(t.Slots()[0].location, kBridgeLights);
    ASSERT_EQ(t.Slots()[1].location, kLandscaping);
    auto& slot = t.Slots()[2];
    ASSERT_EQ(slot.location, town::kPowerStation);
    ASSERT_EQ(t.locations[town::kPowerStation].price, 250);
    ASSERT_GE(earned, 250) << "the level paid for the Power Station";
    ClickOn(slot.button);
    EXPECT_TRUE(t.purchaseMade);
    EXPECT_EQ(Coins("TotalCoins"), earned - 250);
    EXPECT_TRUE(static_cast<TuzzlesBase&>(App()).GetProfileFlag(nullptr, "BOUGHT_LOC14"));
    ASSERT_TRUE(Game().StepUntil([&] { return !t.IsAnimating(); }, 1500));
    EXPECT_TRUE(t.Buildings()[town::kPowerStation].IsEnabled());
    EXPECT_TRUE(t.locations[town::kPowerStation].selectable);
}

TEST_F(TownGameTest, TheFactoryFromTheTitleThroughTheTownToItsFirstLevel) {
    // A player who has bought the Power Station.
    App().SetProfileInt(nullptr, "BOUGHT_LOC14", 1);
    PlayFromTheTitle();
    ASSERT_TRUE(Town().locations[town::kPowerStation].selectable);
    ASSERT_NO_FATAL_FAILURE(PlayAt(town::kPowerStation));

    // The screen fades to the factory map, on level 1 with its sunshine button.
    ASSERT_TRUE(Game().WaitForState(kFactoryIntroState, 500));
    auto& factory = *static_cast<FactoryIntroState*>(App().GetState(kFactoryIntroState));
    KrButton& sunshine = factory.KindButton(FactoryIntroState::kSunshine);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_ScreenFader.IsIdle() && sunshine.IsShown(); }, 500));
    Game().CloseFactoryGuide();
    ClickOn(sunshine);

    // The glorp wipe leads into the first factory level, which starts.
    ASSERT_TRUE(Game().WaitForState(kPlayingState, 500));
    Playing& playing = Game().InGame();
    EXPECT_EQ(playing.gameType, kFactoryGame);
    EXPECT_EQ(playing.factorySubType, FactoryIntroState::kSunshine);
    EXPECT_EQ(App().m_Game.level, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    Game().CloseFactoryGuide();
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying && playing.CanAcceptInput(); },
                                 3000));
    EXPECT_EQ(playing.m_LevelText.Text(), "SUNSHINE LEVEL");
}

// The sound mixed as it plays, 8 ms of it after every update, while the
// object lives; Rms() is the loudness of what was mixed since the last Rms().
class HeardSound {
public:
    explicit HeardSound(game_testing::HarnessApp& app) : app_(app), before_(app.afterUpdate) {
        app_.afterUpdate = [this] {
            if (before_) before_();
            std::vector<std::int16_t> mix;
            platform::MixAudio(mix, kFramesPerUpdate);
            for (const std::int16_t sample : mix) sum_ += static_cast<double>(sample) * sample;
            samples_ += mix.size();
        };
    }
    ~HeardSound() { app_.afterUpdate = before_; }
    HeardSound(const HeardSound&) = delete;
    HeardSound& operator=(const HeardSound&) = delete;
    double Rms() {
        const double rms = samples_ > 0 ? std::sqrt(sum_ / static_cast<double>(samples_)) : 0.0;
        sum_ = 0.0;
        samples_ = 0;
        return rms;
    }

private:
    game_testing::HarnessApp& app_;
    std::function<void()> before_;
    double sum_ = 0.0;
    std::size_t samples_ = 0;
};

TEST_F(TownGameTest, TheSongPlaysAtTheMusicsLevelOnEveryVisitByEveryRoute) {
    // A player who owns the Power Station and has seen the demonstration.
    App().SetProfileInt(nullptr, "BOUGHT_LOC14", 1);
    App().SetProfileInt(nullptr, "ShowSelfPlayingDemo", 1);
    SoundHandle* song = App().FindLoadedSound(kTownSong);
    ASSERT_NE(song, nullptr);
    CStreamingSound* stream = song->GetSound()->AsStream();
    ASSERT_NE(stream, nullptr);
    HeardSound heard(App());

    // Two seconds in the town: the song plays at the level the music is set
    // to, and is heard as loud as on the first visit.
    double firstRms = 0.0;
    const auto listen = [&](const char* visit) {
        heard.Rms();
        Game().Step(250);
        const double rms = heard.Rms();
        std::int32_t volume = 0;
        ASSERT_TRUE(SUCCEEDED(stream->GetVolume(&volume)));
        EXPECT_TRUE(stream->IsPlaying()) << visit;
        EXPECT_EQ(volume, stream->StreamVolume()) << visit;
        if (firstRms == 0.0) firstRms = rms;
        EXPECT_GT(rms, 0.5 * firstRms) << visit << ": heard " << rms << " against " << firstRms;
    };
    // Away from the town until its song has faded out to its end.  The
    // stream's worker thread stops it, woken by the mixing after each
    // update: each update leaves it a moment, for a busy machine.
    const auto fadedOut = [&] {
        const auto stopped = [&] {
            if (!stream->IsPlaying()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return false;
        };
        ASSERT_TRUE(Game().StepUntil(stopped, 5000)) << "the song fades out";
    };
    const auto backToTown = [&] {
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 1000));
        SettleTown();
    };

    struct Route {
        const char* name;
        std::function<void()> leaveAndComeBack;
    };
    const std::vector<Route> routes = {
        {"back from the factory map",
         [&] {
             ASSERT_NO_FATAL_FAILURE(PlayAt(town::kPowerStation));
             ASSERT_TRUE(Game().WaitForState(kFactoryIntroState, 500));
             ASSERT_NO_FATAL_FAILURE(fadedOut());
             auto& factory = *static_cast<FactoryIntroState*>(App().GetState(kFactoryIntroState));
             ASSERT_TRUE(Game().StepUntil([&] { return factory.BackButton().IsShown(); }, 500));
             Game().CloseFactoryGuide();
             Game().Step(30);
             ClickOn(factory.BackButton());
             ASSERT_NO_FATAL_FAILURE(backToTown());
         }},
        {"EXIT, then PLAY on the title",
         [&] {
             ClickOn(Town().ExitButton());
             ASSERT_TRUE(Game().WaitForState(kIntroState, 500));
             ASSERT_NO_FATAL_FAILURE(fadedOut());
             ASSERT_TRUE(Game().EnterTownFromTitle());
             SettleTown();
         }},
        {"SAVE AND QUIT in an Arcade game",
         [&] {
             ASSERT_NO_FATAL_FAILURE(PlayAt(town::kTheGate));
             ASSERT_TRUE(Game().WaitForState(kPlayingState, 1000));
             ASSERT_NO_FATAL_FAILURE(fadedOut());
             Playing& playing = Game().InGame();
             ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 3000));
             Game().AnswerDialogs({kSaveAndQuit});
             ClickOn(playing.m_MenuButton);
             ASSERT_NO_FATAL_FAILURE(backToTown());
         }},
    };

    PlayFromTheTitle();
    ASSERT_NO_FATAL_FAILURE(listen("the first visit"));
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ASSERT_NO_FATAL_FAILURE(route.leaveAndComeBack());
        ASSERT_NO_FATAL_FAILURE(listen(route.name));
    }
}

}  // namespace
