// Saving a running game and continuing it, on the whole application: what
// is saved when, what a continue restores, and what becomes of a save that
// cannot be read or written.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ini/ini_section.h"
#include "foundation/time/tick_count.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/pieces/saved_bytes.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "engine/text/text_box.h"
#include "engine/effects/particle_system.h"
#include "game/screen/scaly_letters.h"
#include "game/playing/payment_rules.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace {

using game_testing::GameTest;

// The in-game menu's SAVE AND QUIT.
constexpr int kSaveAndQuitId = 6;

using saves_testing::Contents;
using saves_testing::Put;

class SaveFlowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RemovePlayers();
        App().CreatePlayer("SAVER");
    }
    void TearDown() override {
        Game().StartAtTitle();
        App().saveFiles = nullptr;
        RemovePlayers();
        App().m_Game.Reset();
    }
    void RemovePlayers() {
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }

    // A game of the type under way, with a session a new game never has
    // (Speedy from its first level, where its clock is set).
    Playing& PlayAWhile(int type) {
        Playing& playing = Game().StartMode(type, type == kSpeedyGame ? 1 : 3, type != kSpeedyGame);
        Game().Step(200);
        App().m_Game.score = 4321;
        App().m_Game.stackHeight = 2;
        App().m_Game.cycleIndex = 3;
        return playing;
    }

    // A game of the type saved part-way, its file changed by damage.
    std::vector<std::uint8_t> SaveDamaged(int type, const std::function<void(std::vector<std::uint8_t>&)>& damage) {
        PlayAWhile(type);
        EXPECT_TRUE(App().SaveGame());
        std::vector<std::uint8_t> bytes = Contents(App().SavePath(type));
        damage(bytes);
        Put(App().SavePath(type), bytes);
        return bytes;
    }
    // The refused save is gone from its place and kept beside it as it was;
    // a new game of the type runs and comes to take input.
    void ExpectRefusedAndANewGame(int type, const std::vector<std::uint8_t>& damaged) {
        const std::string path = App().SavePath(type);
        EXPECT_FALSE(platform::PathExists(path));
        EXPECT_EQ(Contents(Saves::DamagedSavePath(path)), damaged) << "the damaged save is kept beside the saves";
        EXPECT_EQ(Game().InGame().gameType, type);
        EXPECT_EQ(App().m_Game.score, 0);
        EXPECT_EQ(App().m_Game.level, 1);
        EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput(); }, 3000));
        platform::RemoveFile(Saves::DamagedSavePath(path));
    }

    // From the town, the type started again and the dialog answered.
    void StartFromTown(int type, std::vector<int> answers) {
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs(std::move(answers));
        App().StartGame(type);
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
        // A refused save is told once the wipe has left the screen.
        ASSERT_TRUE(Game().StepUntil([&] { return App().m_GlorpFader.IsIdle(); }, 500));
        Game().Step(5);
    }
};

TEST_F(SaveFlowTest, AContinuedGameHasItsSessionBackAndKeepsItsSave) {
    for (const int type : {kArcadeGame, kKarmaGame}) {
        PlayAWhile(type);
        ASSERT_TRUE(App().SaveGame());
        const std::string path = App().SavePath(type);
        ASSERT_TRUE(platform::PathExists(path));
        // The state part's fixed layout in the real file.
        const std::vector<std::uint8_t> bytes = Contents(path);
        ASSERT_GT(bytes.size(), static_cast<std::size_t>(Saves::kListsOffset));
        EXPECT_EQ(Pieces::GetInt32(&bytes[Saves::kSessionOffset]), 4321);
        EXPECT_EQ(Pieces::GetInt32(&bytes[Saves::kGameBlockOffset + 4]), type);

        const int answered = Game().DialogsAnswered();
        StartFromTown(type, {StartOrContinueDlg::kContinue});
        EXPECT_EQ(Game().DialogsAnswered(), answered + 1) << "the continue question, and no other";
        EXPECT_EQ(Game().InGame().gameType, type);
        EXPECT_EQ(App().m_Game.score, 4321) << type;
        EXPECT_EQ(App().m_Game.level, 3) << type;
        EXPECT_EQ(App().m_Game.stackHeight, 2) << type;
        EXPECT_EQ(App().m_Game.cycleIndex, 3) << type;
        EXPECT_TRUE(App().m_Game.expert) << type;
        EXPECT_FALSE(App().m_PendingSave);
        EXPECT_TRUE(platform::PathExists(path)) << "a continued game keeps its save";

        // Game over deletes it.
        Game().InGame().StartGameOver();
        EXPECT_FALSE(platform::PathExists(path));
        Game().StartAtTitle();
    }
}

// A save written before the game's save version was raised.
TEST_F(SaveFlowTest, ASaveOfAnotherVersionIsNotOfferedAndIsDeleted) {
    PlayAWhile(kKarmaGame);
    ASSERT_TRUE(App().SaveGame());
    const std::string path = App().SavePath(kKarmaGame);
    const std::int32_t written = Saves::SaveGameVersion(App().m_GameIni);
    ASSERT_EQ(Pieces::GetInt32(Contents(path).data()), written);
    const KrInifile::SectionHandle top = KrInifile::GetGlobalSection(App().m_GameIni);
    ASSERT_TRUE(top.SetInt("SaveGameVersion", written + 1));
    struct RestoreVersion {
        const KrInifile::SectionHandle& top;
        std::int32_t version;
        ~RestoreVersion() { top.SetInt("SaveGameVersion", version); }
    } restore{top, written};

    FileHandle probe;
    EXPECT_FALSE(App().SaveExists(probe, kKarmaGame));
    probe = FileHandle();
    std::vector<std::string> told;
    DialogScript script(App());
    script.RecordInformation(told, 4);
    const int answered = Game().DialogsAnswered();
    StartFromTown(kKarmaGame, {});
    EXPECT_EQ(Game().DialogsAnswered(), answered) << "no question was asked";
    EXPECT_TRUE(told.empty()) << "nothing is told";
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_FALSE(platform::PathExists(Saves::DamagedSavePath(path)));
    EXPECT_EQ(App().m_Game.score, 0);
    EXPECT_EQ(App().m_Game.level, 1);
}

// A save whose first bytes are damaged (too short to hold a version, or a
// version no build of the game wrote) is not offered either, but it is not
// lost: it is kept aside, the player is told, and a new game starts.
TEST_F(SaveFlowTest, ASaveWithADamagedVersionIsKeptAsideAndThePlayerIsTold) {
    const std::int32_t version = Saves::SaveGameVersion(App().m_GameIni);
    struct Case {
        const char* what;
        int cutTo;             // bytes left; -1: the whole file
        std::int32_t written;  // the version word written, when the whole file stays
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"cut to 1 byte", 1, 0},
        {"cut to 3 bytes", 3, 0},
        {"version 0", -1, 0},
        {"a negative version", -1, -version},
        {"a version above the game's", -1, version + 1},
        {"the version word overwritten", -1, 0x41414141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> damaged = SaveDamaged(kKarmaGame, [&](std::vector<std::uint8_t>& bytes) {
            if (c.cutTo >= 0) {
                bytes.resize(static_cast<std::size_t>(c.cutTo));
            } else {
                Pieces::PutInt32(bytes.data(), c.written);
            }
        });
        std::vector<std::string> told;
        DialogScript script(App());
        script.RecordInformation(told, 4);
        const int answered = Game().DialogsAnswered();
        StartFromTown(kKarmaGame, {});
        EXPECT_EQ(Game().DialogsAnswered(), answered) << "no question was asked";
        EXPECT_EQ(told, std::vector<std::string>{Tuzzles::kRefusedSaveText});
        EXPECT_TRUE(platform::PathExists(Saves::DamagedSavePath(App().SavePath(kKarmaGame))));
        ExpectRefusedAndANewGame(kKarmaGame, damaged);
        Game().StartAtTitle();
    }
}

TEST_F(SaveFlowTest, NewGameDeletesTheSave) {
    PlayAWhile(kArcadeGame);
    ASSERT_TRUE(App().SaveGame());
    const std::string path = App().SavePath(kArcadeGame);
    App().SwitchToState(kVuzivedorState);
    Game().AnswerDialogs({StartOrContinueDlg::kNewGame, 1, 1});
    App().StartGame(kArcadeGame);
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_FALSE(App().m_PendingSave);
    // A new normal Arcade game: the wipe leads to the demonstration.
    EXPECT_TRUE(Game().WaitForState(kTutorialState, 2000));
}

TEST_F(SaveFlowTest, WhatIsSavedOnClosingAndFromTheMenu) {
    struct Case {
        int type;
        bool over;
        bool saved;
    };
    for (const Case c : {Case{kArcadeGame, false, true}, Case{kKarmaGame, false, true}, Case{kArcadeGame, true, false},
                         Case{kPuzzleGame, false, false}, Case{kFactoryGame, false, false}}) {
        PlayAWhile(c.type);
        const std::string path = App().SavePath(c.type);
        platform::RemoveFile(path);
        App().m_Game.gameOver = c.over;
        App().OnQuit();
        EXPECT_EQ(platform::PathExists(path), c.saved) << c.type << " over " << c.over;
        platform::RemoveFile(path);
        App().m_Game.gameOver = false;
        Game().StartAtTitle();
    }
    // A Puzzle game is never saved, whoever asks.
    PlayAWhile(kPuzzleGame);
    EXPECT_FALSE(App().SaveGame());
    EXPECT_FALSE(platform::PathExists(App().SavePath(kPuzzleGame)));
    // Without a player nothing is saved.
    PlayAWhile(kArcadeGame);
    RemovePlayers();
    EXPECT_FALSE(App().SaveGame());
}

TEST_F(SaveFlowTest, AFailedWriteKeepsTheOldSave) {
    PlayAWhile(kArcadeGame);
    ASSERT_TRUE(App().SaveGame());
    const std::string path = App().SavePath(kArcadeGame);
    const std::vector<std::uint8_t> before = Contents(path);

    class NoRename : public Saves::SaveFileSystem {
    public:
        bool Rename(const std::string&, const std::string&) override { return false; }
    } noRename;
    const std::size_t files = platform::ListDirectory(platform::FolderOf(path)).size();
    App().saveFiles = &noRename;
    App().m_Game.score = 99999;
    EXPECT_FALSE(App().SaveGame());
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(platform::ListDirectory(platform::FolderOf(path)).size(), files) << "no temporary file is left";
    App().saveFiles = nullptr;
    EXPECT_TRUE(App().SaveGame());
    EXPECT_NE(Contents(path), before);
}

// The save folder as a read-only folder or a full disk leaves it, and what
// the player is told of each.
struct UnwritableSaves {
    platform::WriteFault fault;
    const char* told;
};
const UnwritableSaves kUnwritableSaves[] = {
    {platform::WriteFault::kNotWritable, Tuzzles::kUnsavedFolderText},
    {platform::WriteFault::kDiskFull, Tuzzles::kUnsavedDiskFullText},
};

// The cause the platform reports of a failed write, in the player's words.
TEST(UnsavedGameTextTest, TellsAFullDiskFromAFolderThatCannotBeWritten) {
    struct Case {
        std::uint32_t error;
        const char* told;
    };
    for (const Case c : {Case{platform::ERROR_DISK_FULL, Tuzzles::kUnsavedDiskFullText},
                         Case{platform::ERROR_ACCESS_DENIED, Tuzzles::kUnsavedFolderText},
                         Case{platform::ERROR_GEN_FAILURE, Tuzzles::kUnsavedText},
                         Case{platform::ERROR_SUCCESS, Tuzzles::kUnsavedText}})
        EXPECT_EQ(Tuzzles::UnsavedGameText(c.error), c.told) << c.error;
}

// The in-game menu's SAVE AND QUIT when the save cannot be written: the
// player is told why, the old save stays whole, and the game goes on, so
// that nothing more is lost; once the save can be written, SAVE AND QUIT
// leaves for the town as ever and the save holds the game as it was left.
TEST_F(SaveFlowTest, SaveAndQuitThatCannotWriteTellsWhyKeepsTheOldSaveAndStaysInTheGame) {
    for (const UnwritableSaves& c : kUnwritableSaves) {
        SCOPED_TRACE(c.told);
        Playing& playing = PlayAWhile(kArcadeGame);
        ASSERT_TRUE(App().SaveGame());
        const std::string path = App().SavePath(kArcadeGame);
        const std::vector<std::uint8_t> before = Contents(path);
        const std::size_t files = platform::ListDirectory(platform::FolderOf(path)).size();
        const std::string ongoing = PaymentRules::OngoingTable(kArcadeGame, App().m_Game.expert);
        App().GetHighScores().DeleteTable(ongoing.c_str());
        App().m_Game.score = 185;

        std::vector<std::string> told;
        {
            platform::ScopedWriteFault fault(platform::FolderOf(path), c.fault);
            DialogScript script(App());
            script.Then([](KrDxDialog& d) {
                if (dynamic_cast<OptionsDlg*>(&d) == nullptr) return false;
                d.EndDialog(kSaveAndQuitId);
                return true;
            });
            script.RecordInformation(told, 4);
            Game().MouseMove(playing.m_MenuButton.GetCenterX(), playing.m_MenuButton.GetCenterY());
            Game().Click(playing.m_MenuButton.GetCenterX(), playing.m_MenuButton.GetCenterY());
            Game().Step(20);
        }
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(Game().State(), kPlayingState) << "the player stays in the game";
        EXPECT_EQ(App().m_Game.score, 185);
        EXPECT_EQ(Contents(path), before) << "the old save is whole";
        EXPECT_EQ(platform::ListDirectory(platform::FolderOf(path)).size(), files) << "no temporary file is left";
        std::array<HighScoreEntry, 10> rows{};
        App().GetHighScores().Load(ongoing.c_str(), rows.data(), 10);
        EXPECT_EQ(rows[0].score, 0) << "an unsaved game is not listed as ongoing";
        EXPECT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 500)) << "the game goes on";

        // The folder writable again: SAVE AND QUIT works as ever.
        Game().AnswerDialogs({kSaveAndQuitId});
        Game().Click(playing.m_MenuButton.GetCenterX(), playing.m_MenuButton.GetCenterY());
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 500));
        Saves::GameStatePart part;
        FileHandle file = OpenFileObject(kOpenReadOnly, path);
        ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), Saves::SaveGameVersion(App().m_GameIni),
                                         kArcadeGame, part));
        EXPECT_EQ(part.session.score, 185) << "the save holds the game as it was left";
        App().GetHighScores().Load(ongoing.c_str(), rows.data(), 10);
        EXPECT_EQ(rows[0].score, 185);
        App().GetHighScores().DeleteTable(ongoing.c_str());
        platform::RemoveFile(path);
        Game().StartAtTitle();
    }
}

TEST_F(SaveFlowTest, ADamagedSaveStartsANewGameOfTheSameTypeIsKeptAsideAndTold) {
    struct Case {
        const char* what;
        bool stateReads;  // the damage lies in the object part
    };
    for (const Case c : {Case{"cut in the state part", false}, Case{"cut in the object part", true}}) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> damaged = SaveDamaged(kKarmaGame, [&](std::vector<std::uint8_t>& bytes) {
            // The object part starts after the lists; a cut a few bytes into
            // it leaves the state part whole.
            Saves::GameStatePart part;
            FileHandle file = OpenFileObject(kOpenReadOnly, App().SavePath(kKarmaGame));
            ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), Saves::SaveGameVersion(App().m_GameIni),
                                             kKarmaGame, part));
            const std::int32_t objects = file->Tell();
            bytes.resize(c.stateReads ? static_cast<std::size_t>(objects) + 6 : 2000);
        });
        std::vector<std::string> told;
        DialogScript script(App());
        script.RecordInformation(told, 4);
        StartFromTown(kKarmaGame, {StartOrContinueDlg::kContinue});
        Game().Step(5);
        EXPECT_EQ(told, std::vector<std::string>{Tuzzles::kRefusedSaveText});
        EXPECT_FALSE(App().m_PendingSave);
        ExpectRefusedAndANewGame(kKarmaGame, damaged);
        Game().StartAtTitle();
    }
}

// A save holding what no writer writes is refused at CONTINUE, however
// well it reads: a finished game (it could never take input again), a
// countdown longer than any the game sets, and counters the game adds up at
// the top of 32 bits.
TEST_F(SaveFlowTest, ASaveNoWriterWritesIsRefusedKeptAsideAndThePlayerIsTold) {
    struct Case {
        const char* what;
        int type;
        std::size_t at;
        std::int32_t word;  // written at `at`; -2: only the byte there set to 1
    };
    const Case cases[] = {
        {"the game-over byte", kKarmaGame, 26, -2},
        {"a first countdown of a million updates", kKarmaGame, 785, 1000000},
        {"a scrub counter at the top of 32 bits", kKarmaGame, 165, INT_MAX},
        {"the drop count at the top of 32 bits", kKarmaGame, 533, INT_MAX},
        {"a drop counter at the top of 32 bits", kSpeedyGame, 541, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> damaged = SaveDamaged(c.type, [&](std::vector<std::uint8_t>& bytes) {
            if (c.word == -2) {
                bytes[c.at] = 1;
            } else {
                Pieces::PutInt32(&bytes[c.at], c.word);
            }
        });
        std::vector<std::string> told;
        DialogScript script(App());
        script.RecordInformation(told, 4);
        StartFromTown(c.type, {StartOrContinueDlg::kContinue});
        EXPECT_EQ(told, std::vector<std::string>{Tuzzles::kRefusedSaveText});
        ExpectRefusedAndANewGame(c.type, damaged);
        Game().StartAtTitle();
    }
}

// A continued game that reads well but never comes to take input (here a
// board kept from settling) is refused after a bounded time, and a new game
// starts; meanwhile the in-game menu works as ever.
TEST_F(SaveFlowTest, AContinuedGameThatNeverTakesInputIsRefusedAndTheMenuWorksMeanwhile) {
    const std::vector<std::uint8_t> saved = SaveDamaged(kKarmaGame, [](std::vector<std::uint8_t>&) {});
    std::vector<std::string> told;
    bool menuOpened = false;
    DialogScript script(App());
    script.Then([&menuOpened](KrDxDialog& d) {
        if (dynamic_cast<OptionsDlg*>(&d) == nullptr) return false;
        menuOpened = true;
        d.EndDialog(5);  // APPLY: back to the game
        return true;
    });
    script.RecordInformation(told, 4);
    Playing& playing = Game().InGame();
    const std::function<void()> before = App().afterUpdate;
    App().afterUpdate = [&] {
        if (before) before();
        if (told.empty() && App().m_Game.score == 4321 && Game().State() == kPlayingState) playing.m_Settling = true;
    };
    StartFromTown(kKarmaGame, {StartOrContinueDlg::kContinue});
    ASSERT_EQ(App().m_Game.score, 4321) << "the save was continued";
    Game().Step(100);
    Game().Click(playing.m_MenuButton.GetCenterX(), playing.m_MenuButton.GetCenterY());
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(Game().State(), kPlayingState);
    EXPECT_TRUE(Game().StepUntil([&] { return !told.empty(); }, Tuzzles::kMaxUpdatesToInput + 200));
    App().afterUpdate = before;
    EXPECT_EQ(told, std::vector<std::string>{Tuzzles::kRefusedSaveText});
    ExpectRefusedAndANewGame(kKarmaGame, saved);
}

// A game saved while a piece is held (the window closed in mid-drag) goes
// on without the hand that held it: the piece drops back into the board,
// and the game takes input.
TEST_F(SaveFlowTest, AGameSavedInMidDragGoesOnAndTakesInput) {
    Playing& playing = Game().StartMode(kKarmaGame, 3, false);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 4000));
    GameItem* held = nullptr;
    for (int row = CauldraGrid::kRows - 1; row >= 0 && held == nullptr; --row)
        for (int column = 0; column < CauldraGrid::kColumns && held == nullptr; ++column)
            if (GameItem* item = playing.grid.GetCell(column, row); item != nullptr && item->IsDraggable()) held = item;
    ASSERT_NE(held, nullptr);
    const KrPoint at = game_testing::CellCentre(playing.grid, GridCell{held->column, held->row});
    Game().MouseMove(at.x, at.y);
    App().widgetManager->MouseDown(at.x, at.y, 1);
    Game().Step(1);
    for (int i = 1; i <= 4; ++i) {
        App().widgetManager->MouseMove(at.x, at.y - 6 * i);
        Game().Step(1);
    }
    ASSERT_TRUE(held->dragged) << "a piece is held";
    ASSERT_TRUE(App().SaveGame());
    App().widgetManager->MouseUp(at.x, at.y - 24, 1);
    Game().Step(1);

    StartFromTown(kKarmaGame, {StartOrContinueDlg::kContinue});
    Playing& continued = Game().InGame();
    EXPECT_TRUE(Game().StepUntil([&] { return continued.CanAcceptInput(); }, 1000));
    for (const auto& item : continued.grid.items) EXPECT_FALSE(item->dragged);
    EXPECT_TRUE(platform::PathExists(App().SavePath(kKarmaGame))) << "a sound save is kept";
    platform::RemoveFile(App().SavePath(kKarmaGame));
}

// Real saves of each saved mode: their state part reads back whole, and
// with KR_WRITE_SAVE_SEEDS set they become the save fuzz target's seeds.
TEST_F(SaveFlowTest, RealSavesOfEachModeReadBackAndSeedTheFuzzTarget) {
    struct Mode {
        int type;
        const char* seed;
    };
    const bool writeSeeds = std::getenv("KR_WRITE_SAVE_SEEDS") != nullptr;
    for (const Mode m : {Mode{kArcadeGame, "arcade.sav"}, Mode{kKarmaGame, "karma.sav"},
                         Mode{kSpeedyGame, "speedy.sav"}}) {
        PlayAWhile(m.type);
        ASSERT_TRUE(App().SaveGame()) << m.seed;
        const std::string path = App().SavePath(m.type);
        FileHandle file = OpenFileObject(kOpenReadOnly, path);
        Saves::GameStatePart part;
        std::string why;
        ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), Saves::SaveGameVersion(App().m_GameIni), m.type,
                                         part, &why))
            << m.seed << ": " << why;
        EXPECT_GT(Kr::SaveStreamBytesLeft(SaveStream(file, true)), 0u) << "the object part follows";
        file = FileHandle();
        if (writeSeeds) Put(std::string(KR_SOURCE_DIR) + "/fuzz/saves/seeds/" + m.seed, Contents(path));
        platform::RemoveFile(path);
        Game().StartAtTitle();
    }
}

// A game saved mid-play, left, and continued from its file (both parts)
// draws its first frame as it drew the last one before the save.  A save
// holds neither the particles nor the splattered words of a level's end
// (Speedy's "TIMES UP!"): they are cleared before the first drawing.
TEST_F(SaveFlowTest, AContinuedGameDrawsAsItWasSaved) {
    for (const int type : {kArcadeGame, kKarmaGame, kSpeedyGame}) {
        SCOPED_TRACE(type);
        // Speedy from its first level, where its clock is set.
        Playing& playing = Game().StartMode(type, type == kSpeedyGame ? 1 : 3, type != kSpeedyGame);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 4000));
        Game().Step(100);
        ASSERT_FALSE(App().m_Game.gameOver);
        for (KrParticleSystem& system : App().m_ParticleSystems) system.RemoveAllEmitters();
        ScalyLetters::Clear();
        const game_testing::Frame before = Game().DrawFrame();
        ASSERT_TRUE(App().SaveGame());
        App().SwitchToState(kVuzivedorState);

        ASSERT_TRUE(App().SaveExists(App().m_PendingSave, type));
        ASSERT_TRUE(Saves::SerializeGameState(SaveStream(App().m_PendingSave, true),
                                              Saves::SaveGameVersion(App().m_GameIni), type, App().m_Game, playing));
        App().SwitchToState(kPlayingState);
        ASSERT_FALSE(App().m_PendingSave);
        for (KrParticleSystem& system : App().m_ParticleSystems) system.RemoveAllEmitters();
        const game_testing::Frame after = Game().DrawFrame();
        EXPECT_EQ(after.DifferenceFrom(before).pixels, 0) << after.DifferenceFrom(before).Describe();
        platform::RemoveFile(App().SavePath(type));
        Game().StartAtTitle();
    }
}

// Closing the window during a game whose save cannot be written: the
// player is told why before the program ends, and the old save stays whole.
// The close ends the application, so the next test builds the shared one
// again.
class SaveFailureCloseTest : public ::testing::Test {
protected:
    void TearDown() override { game_testing::GameHarness::TearDown(); }
};

TEST_F(SaveFailureCloseTest, ClosingDuringAGameThatCannotBeSavedTellsWhyAndEnds) {
    struct Case {
        UnwritableSaves saves;
        bool closedAgain;  // the window closed again while the box is open
    };
    for (const Case& closing : {Case{kUnwritableSaves[0], false}, Case{kUnwritableSaves[1], false},
                                Case{kUnwritableSaves[1], true}}) {
        const UnwritableSaves& c = closing.saves;
        SCOPED_TRACE(c.told);
        SCOPED_TRACE(closing.closedAgain ? "closed again" : "closed once");
        game_testing::GameHarness& game = game_testing::GameHarness::Shared();
        game.StartAtTitle();
        game_testing::HarnessApp& app = game.App();
        for (int guard = 0; guard < 50 && app.PlayerExists(0); ++guard) app.DeletePlayer(0);
        app.CreatePlayer("CLOSER");
        game.StartMode(kKarmaGame, 3, false);
        game.Step(100);
        ASSERT_TRUE(app.SaveGame());
        const std::string path = app.SavePath(kKarmaGame);
        const std::vector<std::uint8_t> before = Contents(path);
        app.m_Game.score = 185;

        std::vector<std::string> told;
        {
            platform::ScopedWriteFault fault(platform::FolderOf(path), c.fault);
            DialogScript script(app);
            script.Then([&](KrDxDialog& d) {
                const KrTextBox* box = DialogScript::InformationText(d);
                if (box == nullptr) return false;
                told.push_back(box->GetText());
                if (closing.closedAgain) {
                    game.RequestClose();
                } else {
                    d.EndDialog(1);
                }
                return true;
            });
            game.RequestClose();
            game.Step(10);
        }
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_TRUE(app.shutDown) << "the program ends once the player has read it";
        EXPECT_EQ(Contents(path), before) << "the old save is whole";
        game_testing::GameHarness::TearDown();
    }
}

}  // namespace
