// Games saved at every kind of moment of real play come back: a scripted
// player plays each saved mode through its first levels (the refill, the
// frenzy, the level end and its tally, a level's movie, boards settling
// after merges), the game is saved every few updates as the close button
// would save it, and saves taken from each moment are continued from the
// town as a player continues them.  Each must come back with its level,
// score and board and play on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/widgets/kr_cursor.h"
#include "foundation/files/memory_file.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/pieces/balloon.h"
#include "game/pieces/balloon_text.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/pieces/talker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/playing_objects.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/saves/testing/objects_aside.h"
#include "game/screen/testing/idle_playing.h"
#include "game/testing/board_cells.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {


const char* SubstateName(int substate) {
    switch (substate) {
        case Playing::kCountdown: return "countdown";
        case Playing::kPlaying: return "playing";
        case Playing::kFrenzy: return "frenzy";
        case Playing::kRefill: return "refill";
        case Playing::kLevelDone: return "level end";
        case Playing::kTally: return "tally";
        case Playing::kMovie: return "movie";
        default: return "?";
    }
}

// The state part of a save as the game writes it again, without its level
// timers (a continued game restarts them from the moment it goes on) and
// its music track (a game continued on level 1, 4, 7... moves on to the
// next song, as a level start there does); empty when it does not read.
std::vector<std::uint8_t> StatePart(const std::vector<std::uint8_t>& save, std::int32_t version, int type) {
    FileHandle file = KrMemoryFile::Open(save);
    Saves::GameStatePart part;
    if (!Saves::ReadGameState(SaveStream(file, true), version, type, part)) return {};
    for (auto& timer : part.timers) timer.fill(0);
    part.session.cycleIndex = 0;
    FileHandle out = KrMemoryFile::Open();
    if (!Saves::WriteGameState(part, SaveStream(out, false))) return {};
    return static_cast<KrMemoryFile&>(*out).Bytes();
}

// The objects of a save (those the object part holds before the in-game
// screen's own members) read into empty lists and an empty grid, as the
// save's reader reads them, and let go; the reason when they do not read.
std::string ObjectsRefused(const std::vector<std::uint8_t>& save, std::int32_t version, int type) {
    FileHandle file = KrMemoryFile::Open(save);
    Saves::GameStatePart part;
    std::string why;
    if (!Saves::ReadGameState(SaveStream(file, true), version, type, part, &why)) return why;
    saves_testing::ObjectsAside aside;
    Pieces::ClearLoadFailure();
    if (!aside.Read(SaveStream(file, true))) why = "its objects: " + Pieces::LoadFailure();
    return why;
}

// The values of the running game's talkers and their open balloons that
// the reader checks a range of, as a save writes them: where each balloon
// is anchored and shifted, the talker's offset to it, and the longest line
// of a phrase (of the chatter file, or said as written by a movie's actor).
void AddBalloonRanges(const Playing& playing, const TuzzlesBase& app, std::vector<Saves::SavedRange>& ranges) {
    Saves::SavedRange anchorX{"balloon anchor x", -Balloon::kMaxAnchor, Balloon::kMaxAnchor, {}, {}};
    Saves::SavedRange anchorY{"balloon anchor y", -Balloon::kMaxAnchor, Balloon::kMaxAnchor, {}, {}};
    Saves::SavedRange shift{"balloon x shift", -Balloon::kMaxOffset, 0, {}, {}};
    Saves::SavedRange offsetX{"talker offset x", -Balloon::kMaxOffset, Balloon::kMaxOffset, {}, {}};
    Saves::SavedRange offsetY{"talker offset y", -Balloon::kMaxOffset, Balloon::kMaxOffset, {}, {}};
    Saves::SavedRange chatter{"chatter line length", 0, static_cast<std::int32_t>(Balloon::kMaxChatterLine), {}, {}};
    Saves::SavedRange written{"movie line length", 0, static_cast<std::int32_t>(Balloon::kMaxWrittenLine), {}, {}};
    const auto take = [&](auto& talker) {
        offsetX.values.push_back(talker.offsetX);
        offsetY.values.push_back(talker.offsetY);
        const Balloon::Popup* balloon = talker.CurrentBalloon();
        if (balloon == nullptr) return;
        anchorX.values.push_back(balloon->State().anchorX);
        anchorY.values.push_back(balloon->State().anchorY);
        shift.values.push_back(balloon->State().xShift);
        if (const auto* phrase = dynamic_cast<const Balloon::Phrase*>(balloon)) {
            std::size_t longest = 0;
            for (const std::string& line : phrase->Lines()) longest = std::max(longest, line.size());
            (talker.unthrottled ? written : chatter).values.push_back(static_cast<std::int32_t>(longest));
        }
    };
    for (const std::unique_ptr<GameItem>& item : playing.grid.items)
        if (auto* talker = dynamic_cast<Talker<GameItem>*>(item.get())) take(*talker);
    for (GameSprite* object : app.m_ObjectList)
        if (auto* talker = dynamic_cast<Talker<GameSprite>*>(object)) take(*talker);
    for (Saves::SavedRange* r : {&anchorX, &anchorY, &shift, &offsetX, &offsetY, &chatter, &written})
        ranges.push_back(std::move(*r));
}

// A game saved at one moment, with what a continue must bring back.
struct SavedMoment {
    std::vector<std::uint8_t> bytes;
    int level = 0;
    int score = 0;
    int substate = 0;
    bool settling = false;
    bool moveUnderWay = false;
    std::vector<int> board;

    // The kind of moment: the substate, a settling board on its own.
    std::string Kind() const { return settling ? std::string("settling board") : SubstateName(substate); }
};

class ContinueSavesTest : public game_testing::OnePlayerGameTest {
protected:
    ContinueSavesTest() : OnePlayerGameTest("KEEPER") {}
    void SetUp() override {
        OnePlayerGameTest::SetUp();
        // A refused save starts a new game at once, without the demonstration.
        App().SetProfileFlag(nullptr, "ShowSelfPlayingDemo");
    }

    // The running game saved now (false when it could not be).
    bool SaveNow(int type, SavedMoment& moment) {
        if (!App().SaveGame()) return false;
        Playing& playing = Game().InGame();
        moment.bytes = saves_testing::Contents(App().SavePath(type));
        moment.level = App().m_Game.level;
        moment.score = App().m_Game.score;
        moment.substate = playing.playSubstate;
        moment.settling = playing.m_Settling;
        moment.moveUnderWay = playing.moveUnderWay;
        moment.board = game_testing::BoardCells(playing.grid);
        return !moment.bytes.empty();
    }

    // The save put back as the player's save of the type and continued
    // from the town (CONTINUE, then OK on any box); the in-game screen must
    // come.  False, with the reason, when the save was refused or came
    // back other than it was saved.
    ::testing::AssertionResult Continue(int type, const SavedMoment& moment) {
        const std::string path = App().SavePath(type);
        saves_testing::Put(path, moment.bytes);
        Game().StartAtTitle();
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs({StartOrContinueDlg::kContinue, 1, 1, 1, 1});
        App().StartGame(type);
        const bool shown = Game().WaitForState(kPlayingState, 2000);
        const std::string kept = Saves::DamagedSavePath(path);
        if (platform::PathExists(kept)) {
            platform::RemoveFile(kept);
            return ::testing::AssertionFailure() << "the save was refused";
        }
        if (!shown) return ::testing::AssertionFailure() << "no game screen";
        Playing& playing = Game().InGame();
        if (App().m_Game.level != moment.level || App().m_Game.score != moment.score)
            return ::testing::AssertionFailure() << "level " << App().m_Game.level << " score " << App().m_Game.score
                                                 << " came back for level " << moment.level << " score "
                                                 << moment.score;
        if (playing.playSubstate != moment.substate)
            return ::testing::AssertionFailure() << "substate " << playing.playSubstate << " came back for "
                                                 << moment.substate;
        if (game_testing::BoardCells(playing.grid) != moment.board)
            return ::testing::AssertionFailure() << "another board came back";
        // Saved again as it came back, it saves what it was saved from; a
        // game saved in mid-move (the window closed during a drag) comes
        // back with the piece let go and the move ended.
        if (moment.moveUnderWay) return ::testing::AssertionSuccess();
        if (!App().SaveGame()) return ::testing::AssertionFailure() << "the continued game does not save";
        const std::int32_t version = Saves::SaveGameVersion(App().m_GameIni);
        const std::vector<std::uint8_t> before = StatePart(moment.bytes, version, type);
        const std::vector<std::uint8_t> after = StatePart(saves_testing::Contents(path), version, type);
        if (before != after) {
            std::size_t at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
            return ::testing::AssertionFailure() << "the continued game saves otherwise, from byte " << at << " of "
                                                 << before.size() << " (" << after.size() << ")";
        }
        return ::testing::AssertionSuccess();
    }

    // The continued game played on by the scripted player for a number of
    // updates; false, with the reason, when its save was refused meanwhile.
    ::testing::AssertionResult PlayOn(int type, int updates) {
        Playing& playing = Game().InGame();
        game_testing::ScriptedPlayer player(Game(), playing);
        player.PlayUntil([] { return false; }, updates);
        const std::string kept = Saves::DamagedSavePath(App().SavePath(type));
        if (platform::PathExists(kept)) {
            platform::RemoveFile(kept);
            return ::testing::AssertionFailure() << "the continued game was refused while it played";
        }
        return ::testing::AssertionSuccess();
    }
};

// An Arcade level played into its frenzy and on to the next level: saved
// during the refill's wait after the last pattern row, the frenzy, the
// tally and the level's end, each comes back where it was.
TEST_F(ContinueSavesTest, AnArcadeGameSavedFromItsRefillToTheNextLevelComesBack) {
    platform::SeedRandom(7);
    Game().AnswerDialogs(std::vector<int>(20, 1));
    Playing& playing = Game().StartMode(kArcadeGame, 1, false);
    std::map<int, SavedMoment> saved;
    game_testing::ScriptedPlayer player(Game(), playing);
    const auto take = [&] {
        const int s = playing.playSubstate;
        const bool wanted = (s == Playing::kRefill && playing.m_PatternRow < -1) || s == Playing::kFrenzy ||
                            s == Playing::kTally || s == Playing::kLevelDone;
        if (wanted && saved.count(s) == 0) SaveNow(kArcadeGame, saved[s]);
        return App().m_Game.level == 2 || App().m_Game.gameOver;
    };
    ASSERT_TRUE(player.PlayUntil(take, 30000)) << "level 1 ended after " << player.MovesPlayed() << " moves";
    ASSERT_FALSE(App().m_Game.gameOver);
    for (const int s : {Playing::kRefill, Playing::kFrenzy, Playing::kTally, Playing::kLevelDone}) {
        SCOPED_TRACE(SubstateName(s));
        ASSERT_EQ(saved.count(s), 1u);
        EXPECT_TRUE(Continue(kArcadeGame, saved[s]));
        EXPECT_TRUE(PlayOn(kArcadeGame, 200));
    }
}

// A Speedy game saved while its board settles after a merge comes back
// settling, and settles: the drops follow and it takes input again.
TEST_F(ContinueSavesTest, ASpeedyGameSavedWhileItsBoardSettlesComesBackAndPlaysOn) {
    platform::SeedRandom(11);
    Game().AnswerDialogs(std::vector<int>(20, 1));
    Playing& playing = Game().StartMode(kSpeedyGame, 1, false);
    game_testing::ScriptedPlayer player(Game(), playing);
    SavedMoment moment;
    ASSERT_TRUE(player.PlayUntil(
        [&] {
            return playing.m_Settling && !playing.moveUnderWay && playing.playSubstate == Playing::kPlaying &&
                   SaveNow(kSpeedyGame, moment);
        },
        10000));
    ASSERT_TRUE(Continue(kSpeedyGame, moment));
    EXPECT_TRUE(Game().InGame().m_Settling);
    EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput() || App().m_Game.gameOver; }, 1500))
        << "the continued board settles and takes input";
    EXPECT_TRUE(PlayOn(kSpeedyGame, 200));
}

// A Speedy game whose save says its board settles while the board is full
// (no merge emptied a cell, as only damage writes it): the continued board
// settles, no drop is waited for, and the game takes input at once.
TEST_F(ContinueSavesTest, ASpeedyBoardSavedSettlingWhileFullTakesInputAtOnce) {
    platform::SeedRandom(11);
    Playing& playing = Game().StartMode(kSpeedyGame, 1, false);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 3000));
    SavedMoment moment;
    ASSERT_TRUE(SaveNow(kSpeedyGame, moment));
    ASSERT_FALSE(playing.grid.HasEmptyCell());
    constexpr std::size_t kSettlingFlag = Saves::kFlagsOffset + 24;
    moment.bytes[kSettlingFlag] = 1;
    moment.settling = true;
    ASSERT_TRUE(Continue(kSpeedyGame, moment));
    EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput(); }, 50));
    EXPECT_TRUE(PlayOn(kSpeedyGame, 200));
}

// ---- Every kind of moment of two levels of each saved mode.

// A mode as the town starts it, and the kinds of moment its first two
// levels must pass through.
struct SavedMode {
    const char* name;
    int type;
    bool expert;
    std::uint32_t seed;
    std::vector<std::string> kinds;
    // The scripted player ends the first level and loses the second (no
    // seed tried takes it further in Expert Karma).
    bool lostInLevelTwo = false;
};

void PrintTo(const SavedMode& mode, std::ostream* out) { *out << mode.name; }

const std::vector<std::string> kArcadeKinds = {"countdown", "playing",   "settling board", "refill",
                                               "frenzy",    "tally",     "level end"};
const std::vector<std::string> kLevelEndKinds = {"countdown", "playing", "settling board", "level end"};

std::vector<std::string> With(std::vector<std::string> kinds, const std::string& more) {
    kinds.push_back(more);
    return kinds;
}

// Saves every few updates (3 to 11 in turn), as closing the window saves
// at any moment; the saves of each kind of moment are thinned evenly to at
// most kKeptPerKind as play goes on.
class EverySaveTest : public ContinueSavesTest, public ::testing::WithParamInterface<SavedMode> {
protected:
    static constexpr std::size_t kKeptPerKind = 32;
    // Saves of each kind continued, spread evenly over those kept.
    static constexpr std::size_t kContinuedPerKind = 5;
    static constexpr int kPlayOnUpdates = 200;

    // The values the saves of a mode hold where the reader checks a range.
    struct Reached {
        std::int32_t low = 0;
        std::int32_t high = 0;
        bool any = false;
        Saves::SavedRange range;
    };

    struct Kind {
        int saved = 0;
        int stride = 1;  // every stride-th save of the kind is kept
        std::vector<SavedMoment> kept;
        int continued = 0;
    };

    void Take(int type, std::map<std::string, Kind>& kinds, std::vector<Reached>& reached) {
        SavedMoment moment;
        if (!SaveNow(type, moment)) {
            ADD_FAILURE() << "the game could not be saved";
            return;
        }
        // The reader takes every save the game writes.
        FileHandle file = OpenFileObject(kOpenReadOnly, App().SavePath(type));
        Saves::GameStatePart part;
        std::string why;
        const std::int32_t version = Saves::SaveGameVersion(App().m_GameIni);
        if (!Saves::ReadGameState(SaveStream(file, true), version, type, part, &why))
            ADD_FAILURE() << moment.Kind() << " save of level " << moment.level << " refused: " << why;
        // Made again aside, the objects leave the game's random sequence
        // where it was.
        const std::uint32_t random = platform::RandomState();
        why = ObjectsRefused(moment.bytes, version, type);
        platform::SeedRandom(random);
        if (!why.empty()) ADD_FAILURE() << moment.Kind() << " save of level " << moment.level << " refused: " << why;
        std::vector<Saves::SavedRange> ranges = Saves::SavedRanges(part);
        AddBalloonRanges(Game().InGame(), App(), ranges);
        reached.resize(ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            Reached& r = reached[i];
            r.range = ranges[i];
            for (const std::int32_t v : ranges[i].values) {
                r.low = r.any ? std::min(r.low, v) : v;
                r.high = r.any ? std::max(r.high, v) : v;
                r.any = true;
            }
        }
        Kind& kind = kinds[moment.Kind()];
        if (kind.saved++ % kind.stride != 0) return;
        kind.kept.push_back(std::move(moment));
        if (kind.kept.size() < kKeptPerKind) return;
        std::vector<SavedMoment> thinned;
        for (std::size_t i = 0; i < kind.kept.size(); i += 2) thinned.push_back(std::move(kind.kept[i]));
        kind.kept = std::move(thinned);
        kind.stride *= 2;
    }
};

TEST_P(EverySaveTest, EverySaveOfTwoLevelsComesBackAndPlaysOn) {
    const SavedMode& mode = GetParam();
    platform::SeedRandom(mode.seed);
    Game().AnswerDialogs(std::vector<int>(40, 1));  // award popups
    Playing& playing = Game().StartMode(mode.type, 1, mode.expert);

    std::map<std::string, Kind> kinds;
    std::vector<Reached> reached;
    int wait = 3;
    int sinceSave = 0;
    const std::function<void()> before = App().afterUpdate;
    App().afterUpdate = [&] {
        if (before) before();
        if (Game().State() != kPlayingState || App().m_Game.gameOver || ++sinceSave < wait) return;
        sinceSave = 0;
        wait = wait == 11 ? 3 : wait + 1;
        Take(mode.type, kinds, reached);
    };
    game_testing::ScriptedPlayer player(Game(), playing);
    const int start = App().updates;
    const bool played = player.PlayUntil([&] { return App().m_Game.level > 2 || App().m_Game.gameOver; }, 60000);
    App().afterUpdate = before;
    const int updates = App().updates - start;
    const bool lost = App().m_Game.gameOver;
    ASSERT_TRUE(played) << "level " << App().m_Game.level << " after " << updates << " updates";
    if (mode.lostInLevelTwo) {
        ASSERT_EQ(App().m_Game.level, 2) << "lost in level " << App().m_Game.level;
    } else {
        ASSERT_FALSE(App().m_Game.gameOver) << "lost in level " << App().m_Game.level;
    }
    for (const std::string& kind : mode.kinds) EXPECT_GT(kinds[kind].saved, 0) << "no save of a " << kind;

    for (auto& [name, kind] : kinds) {
        const std::size_t n = std::min(kContinuedPerKind, kind.kept.size());
        for (std::size_t i = 0; i < n; ++i) {
            const SavedMoment& moment = kind.kept[(i * kind.kept.size()) / n];
            SCOPED_TRACE(name + " save of level " + std::to_string(moment.level) + ", score " +
                         std::to_string(moment.score));
            ++kind.continued;
            EXPECT_TRUE(Continue(mode.type, moment));
            EXPECT_TRUE(PlayOn(mode.type, kPlayOnUpdates));
        }
    }
    std::printf("%s: %d updates, %d moves, %s\n", mode.name, updates, player.MovesPlayed(),
                lost ? "lost in level 2" : "on to level 3");
    for (const auto& [name, kind] : kinds)
        std::printf("  %-15s %5d saved, %2d continued\n", name.c_str(), kind.saved, kind.continued);
    std::printf("  values saved where the reader checks a range (and the range it reads):\n");
    for (const Reached& r : reached) {
        const std::string other = r.range.other ? " or " + std::to_string(*r.range.other) : "";
        if (r.any) {
            std::printf("    %-30s %11d..%-11d (%d..%d%s)\n", r.range.what.c_str(), r.low, r.high, r.range.low,
                        r.range.high, other.c_str());
        } else {
            std::printf("    %-30s %23s (%d..%d%s)\n", r.range.what.c_str(), "none", r.range.low, r.range.high,
                        other.c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SavedModes, EverySaveTest,
    ::testing::Values(SavedMode{"Arcade", kArcadeGame, false, 7, With(kArcadeKinds, "movie")},
                      SavedMode{"ArcadeExpert", kArcadeGame, true, 2, kArcadeKinds},
                      SavedMode{"Karma", kKarmaGame, false, 7, kLevelEndKinds},
                      SavedMode{"KarmaExpert", kKarmaGame, true, 8, kLevelEndKinds, true},
                      SavedMode{"Speedy", kSpeedyGame, false, 7, kLevelEndKinds}),
    [](const ::testing::TestParamInfo<SavedMode>& info) { return std::string(info.param.name); });

}  // namespace
