// The in-game movies on the whole application: movie 0 from the level
// start to idle, the skip sign, and the movie player's saved record.

#include "game/playing/movie_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/widgets/kr_cursor.h"
#include "foundation/ini/ini_section.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/stacker.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/testing/game_harness.h"

namespace {

using pieces_testing::LoadSpriteBytes;
using pieces_testing::SaveSpriteBytes;

class MoviePlayerTest : public game_testing::GameTest {
protected:
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
        App().m_Profile = savedProfile_;
        Stacker::StackCount() = 0;
    }
    KrInifile::SectionHandle UseProfile() {
        savedProfile_ = App().m_Profile;
        App().m_Profile = KrInifile::CreateEmpty();
        return KrInifile::GetGlobalSection(App().m_Profile);
    }
    // Arcade level 2 up to the start of its movie (movie 0), with two
    // rockons standing on the side stack.
    MoviePlayer& StartMovieZero(Playing*& playing) {
        playing = &Game().StartMode(kArcadeGame, 2);
        EXPECT_TRUE(playing->m_LevelHasMovie);
        EXPECT_EQ(playing->m_MovieNumber, 0);
        for (int level = 0; level < 2; ++level) {
            auto* rockon = new StackingRockonGrunt;
            rockon->stacked = true;
            rockon->level = rockon->stackTarget = level;
            rockon->posX = 719;
            rockon->stackPlayer.SetAnimation("IDLE", true);
            App().m_ObjectList.push_back(rockon);
            stacked_.push_back(rockon);
        }
        Stacker::StackCount() = 2;
        const bool started = Game().StepUntil([&] { return playing->playSubstate == Playing::kMovie; }, 3000);
        EXPECT_TRUE(started);
        return *playing->m_MoviePlayer;
    }
    static int StackersListed(const std::vector<GameSprite*>& list) {
        int n = 0;
        for (GameSprite* s : list) n += s->IsStacker() ? 1 : 0;
        return n;
    }

    KrInifile savedProfile_;
    std::vector<StackingRockonGrunt*> stacked_;
};

TEST_F(MoviePlayerTest, MovieZeroPlaysItsTimelineToIdleRestoresTheSideStackAndIsRecordedAsSeen) {
    UseProfile();
    Playing* playing = nullptr;
    MoviePlayer& movie = StartMovieZero(playing);

    // Starting: the stack is hidden, the movie cannot be skipped, the cursor is busy.
    EXPECT_EQ(movie.state, MoviePlayer::kStarting);
    EXPECT_FALSE(movie.seen);
    EXPECT_FALSE(movie.skipEnabled);
    EXPECT_TRUE(movie.IsShown());
    EXPECT_EQ(Stacker::StackCount(), 0);
    EXPECT_EQ(movie.savedStackCount, 2);
    EXPECT_EQ(movie.Cast().size(), 2u);
    EXPECT_EQ(StackersListed(App().m_ObjectList), 0);
    for (StackingRockonGrunt* s : stacked_) EXPECT_FALSE(s->IsShown());
    EXPECT_TRUE(PlayingUtils::IsBusyCursorRunning(App().m_Cursor));

    // The border slides in over 62 updates, then the grunt enters column 3.
    Game().Step(61);
    EXPECT_EQ(movie.state, MoviePlayer::kStarting);
    EXPECT_NEAR(movie.extent, 1.0, 0.15);
    Game().Step(1);
    ASSERT_EQ(movie.state, MoviePlayer::kRunning);
    EXPECT_DOUBLE_EQ(movie.extent, 1.0);
    Talker<GameItem>* grunt = movie.Actor(0);
    ASSERT_NE(grunt, nullptr);
    EXPECT_NE(dynamic_cast<RockonGrunt*>(grunt), nullptr);
    EXPECT_EQ(grunt->column, 3);
    EXPECT_EQ(grunt->row, 0);
    EXPECT_TRUE(grunt->unthrottled);

    // The timeline, in updates from the set-up: moves, lines and the leave.
    struct Event {
        int at;
        std::string what;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    int row = 0;
    std::string said;
    int update = 0;
    while (movie.state == MoviePlayer::kRunning && update < 3000) {
        Game().Step(1);
        ++update;
        Talker<GameItem>* actor = movie.Actor(0);
        if (actor == nullptr) {
            if (row >= 0) events.push_back({update, "gone"});
            row = -1;
            continue;
        }
        if (actor->row != row) events.push_back({update, "row " + std::to_string(actor->row)});
        row = actor->row;
        const auto* balloon = dynamic_cast<const Balloon::Phrase*>(actor->CurrentBalloon());
        const std::string text = balloon != nullptr ? balloon->Text() : std::string();
        if (!text.empty() && text != said) events.push_back({update, text});
        said = text;
    }
    const std::vector<Event> expected = {
        {60, "row 1"},
        {120, "row 2"},
        {180, "MUAHAHAHAHA"},
        {430, "A CLEAR PATH TO THE FLOOR!"},
        {730, "I'M GONNA BREAK THIS CAULDRA!"},
        {1030, "row 3"},
        {1090, "row 4"},
        {1150, "row 5"},
        {1210, "gone"},
    };
    EXPECT_EQ(events, expected);
    // After the last step's wait the border slides out over 125 updates.
    EXPECT_EQ(update, 1210 + 250);
    EXPECT_EQ(movie.state, MoviePlayer::kEnding);
    EXPECT_EQ(movie.slideOut, 125);
    EXPECT_EQ(KrInifile::GetGlobalSection(App().m_Profile).GetInt("LastMovieSeen", -1), -1);

    Game().Step(124);
    EXPECT_EQ(movie.state, MoviePlayer::kEnding);
    EXPECT_EQ(playing->playSubstate, Playing::kMovie);
    Game().Step(1);
    EXPECT_TRUE(movie.IsIdle());
    EXPECT_EQ(playing->playSubstate, Playing::kPlaying);
    EXPECT_FALSE(movie.IsShown());
    EXPECT_EQ(KrInifile::GetGlobalSection(App().m_Profile).GetInt("LastMovieSeen", -1), 0);
    // The stack is as before: its two rockons shown and listed again, the
    // movie's own stackers gone, the count and the height back at 2.
    EXPECT_EQ(Stacker::StackCount(), 2);
    EXPECT_EQ(App().m_Game.stackHeight, 2);
    EXPECT_TRUE(movie.Cast().empty());
    EXPECT_EQ(StackersListed(App().m_ObjectList), 2);
    for (StackingRockonGrunt* s : stacked_) {
        EXPECT_TRUE(s->IsShown());
        EXPECT_NE(std::find(App().m_ObjectList.begin(), App().m_ObjectList.end(), s), App().m_ObjectList.end());
    }
    EXPECT_FALSE(PlayingUtils::IsBusyCursorRunning(App().m_Cursor));
    for (int slot = 0; slot < MovieScript::kActors; ++slot) EXPECT_EQ(movie.Actor(slot), nullptr);
}

TEST_F(MoviePlayerTest, OnlyAClickOnTheSkipSignOfASeenMovieSkipsIt) {
    const KrRect sign = MovieBorder::SkipRect();
    const int onX = (sign.left + sign.right) / 2, onY = (sign.top + sign.bottom) / 2;
    struct Case {
        int lastSeen;
        int x, y;
        bool skips;
    };
    const Case cases[] = {
        {-1, onX, onY, false},        // a first viewing cannot be skipped
        {0, onX, onY, true},          // seen: the sign skips
        {3, onX, onY, true},          // a later movie seen counts too
        {3, 400, 300, false},         // a click elsewhere is no skip
        {3, sign.right, onY, false},  // just outside the sign
    };
    for (const Case& c : cases) {
        KrInifile::SectionHandle profile = UseProfile();
        if (c.lastSeen >= 0) profile.SetInt("LastMovieSeen", c.lastSeen);
        Playing* playing = nullptr;
        MoviePlayer& movie = StartMovieZero(playing);
        EXPECT_EQ(movie.seen, c.lastSeen >= 0);
        EXPECT_EQ(movie.skipEnabled, c.lastSeen >= 0);
        Game().Step(100);
        ASSERT_EQ(movie.state, MoviePlayer::kRunning);
        Game().Click(c.x, c.y);
        EXPECT_EQ(movie.IsIdle(), c.skips) << c.lastSeen << " " << c.x << "," << c.y;
        if (c.skips) {
            EXPECT_EQ(Stacker::StackCount(), 2);
            EXPECT_EQ(movie.Cast().size(), 0u);
            EXPECT_TRUE(movie.skipEnabled);
        }
        // A skip leaves the seen value as it was.
        EXPECT_EQ(KrInifile::GetGlobalSection(App().m_Profile).GetInt("LastMovieSeen", -1), c.lastSeen);
        TearDown();
        stacked_.clear();
    }
}

TEST_F(MoviePlayerTest, ARunningMovieSavesAndLoadsByteForByteAndACutOrDamagedRecordFailsCleanly) {
    UseProfile();
    Playing* playing = nullptr;
    MoviePlayer& movie = StartMovieZero(playing);
    // Set-up, then into the step where the grunt speaks at row 2.
    Game().Step(62 + 200);
    ASSERT_EQ(movie.state, MoviePlayer::kRunning);
    ASSERT_NE(movie.Actor(0), nullptr);
    ASSERT_EQ(movie.Actor(0)->row, 2);

    // A loaded tick count starts from the time of the load; the cast's talk
    // clocks start now, so that the records compare byte for byte.
    for (Stacker* member : movie.Cast()) member->clock.Restart();
    const std::vector<std::uint8_t> bytes = SaveSpriteBytes(movie);
    ASSERT_GT(bytes.size(), MoviePlayer::kHeadSize + 8);
    {
        MoviePlayer copy;
        ASSERT_TRUE(LoadSpriteBytes(copy, bytes)) << Pieces::LoadFailure();
        EXPECT_EQ(copy.state, movie.state);
        EXPECT_EQ(copy.step, movie.step);
        EXPECT_EQ(copy.stepDelay, movie.stepDelay);
        EXPECT_EQ(copy.savedStackCount, 2);
        EXPECT_EQ(copy.Actor(0), movie.Actor(0));
        EXPECT_EQ(copy.Cast().size(), 2u);
        const std::vector<std::uint8_t> again = SaveSpriteBytes(copy);
        EXPECT_EQ(again.size(), bytes.size());
        for (std::size_t i = 0; i < std::min(again.size(), bytes.size()); ++i) {
            if (again[i] == bytes[i]) continue;
            ADD_FAILURE() << "the records differ from byte " << i << " of " << bytes.size();
            break;
        }
    }

    // An idle player's record is its 40-byte head.
    {
        MoviePlayer idle;
        EXPECT_EQ(SaveSpriteBytes(idle).size(), MoviePlayer::kHeadSize);
    }

    const auto fails = [&](const std::vector<std::uint8_t>& damaged, const char* reason) {
        Pieces::ClearLoadFailure();
        MoviePlayer copy;
        EXPECT_FALSE(LoadSpriteBytes(copy, damaged)) << reason;
        EXPECT_NE(Pieces::LoadFailure().find(reason), std::string::npos) << Pieces::LoadFailure();
        EXPECT_TRUE(copy.IsIdle());
        EXPECT_TRUE(copy.Cast().empty());
        EXPECT_EQ(copy.Actor(0), nullptr);
    };
    for (const std::size_t cut : {std::size_t{0}, std::size_t{39}, std::size_t{44}, bytes.size() / 2, bytes.size() - 1}) {
        // The reason is the first part's that found the record short.
        fails(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), "");
    }
    std::vector<std::uint8_t> offBoard = bytes;
    offBoard[MoviePlayer::kHeadSize] = 9;  // the actor's column
    fails(offBoard, "off the board");
    std::vector<std::uint8_t> badState = bytes;
    badState[0] = 7;
    fails(badState, "state");
    std::vector<std::uint8_t> noActor = bytes;
    noActor[MoviePlayer::kHeadSize + 4] = 5;  // the actor's row: nobody stands there
    fails(noActor, "no talking piece");
    // The first cast member's class name ("StackingRockonGrunt") made another.
    std::vector<std::uint8_t> badName = bytes;
    const std::size_t name = MoviePlayer::kHeadSize + 8 + 4 + 4;
    ASSERT_EQ(std::string(badName.begin() + name, badName.begin() + name + 8), "Stacking");
    badName[name] = 'X';
    fails(badName, "is not a stacking rockon");
}

}  // namespace
