// Saving a running game and continuing it, on the whole application: what
// is saved when, what a continue restores, and what becomes of a save that
// cannot be read or written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/time/tick_count.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/pieces/saved_bytes.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/testing/game_harness.h"
#include "engine/effects/particle_system.h"
#include "game/screen/scaly_letters.h"
#include "platform/files.h"

namespace {

using game_testing::GameTest;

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

    // A game of the type under way, with a session a new game never has.
    Playing& PlayAWhile(int type) {
        Playing& playing = Game().StartMode(type, 3, type != kSpeedyGame);
        Game().Step(200);
        App().m_Game.score = 4321;
        App().m_Game.stackHeight = 2;
        App().m_Game.cycleIndex = 3;
        return playing;
    }

    // From the town, the type started again and the dialog answered.
    void StartFromTown(int type, std::vector<int> answers) {
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs(std::move(answers));
        App().StartGame(type);
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 2000));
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

TEST_F(SaveFlowTest, ASaveOfAnotherVersionIsNotOfferedAndIsDeleted) {
    PlayAWhile(kKarmaGame);
    ASSERT_TRUE(App().SaveGame());
    const std::string path = App().SavePath(kKarmaGame);
    std::vector<std::uint8_t> bytes = Contents(path);
    Pieces::PutInt32(bytes.data(), Saves::SaveGameVersion(App().m_GameIni) + 1);
    Put(path, bytes);

    FileHandle probe;
    EXPECT_FALSE(App().SaveExists(probe, kKarmaGame));
    probe = FileHandle();
    const int answered = Game().DialogsAnswered();
    StartFromTown(kKarmaGame, {});
    EXPECT_EQ(Game().DialogsAnswered(), answered) << "no question was asked";
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_EQ(App().m_Game.score, 0);
    EXPECT_EQ(App().m_Game.level, 1);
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

TEST_F(SaveFlowTest, ADamagedSaveStartsANewGameOfTheSameTypeAndIsDeleted) {
    struct Case {
        const char* what;
        bool stateReads;  // the damage lies in the object part
    };
    for (const Case c : {Case{"cut in the state part", false}, Case{"cut in the object part", true}}) {
        PlayAWhile(kKarmaGame);
        ASSERT_TRUE(App().SaveGame());
        const std::string path = App().SavePath(kKarmaGame);
        std::vector<std::uint8_t> bytes = Contents(path);
        // The object part starts after the lists; a cut a few bytes into it
        // leaves the state part whole.
        Saves::GameStatePart part;
        {
            FileHandle file = OpenFileObject(kOpenReadOnly, path);
            ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), Saves::SaveGameVersion(App().m_GameIni),
                                             kKarmaGame, part));
            const std::int32_t objects = file->Tell();
            bytes.resize(c.stateReads ? static_cast<std::size_t>(objects) + 6 : 2000);
        }
        Put(path, bytes);

        StartFromTown(kKarmaGame, {StartOrContinueDlg::kContinue, 1, 1});
        EXPECT_EQ(Game().InGame().gameType, kKarmaGame) << c.what;
        EXPECT_EQ(App().m_Game.score, 0) << c.what;
        EXPECT_EQ(App().m_Game.level, 1) << c.what;
        EXPECT_EQ(App().m_Game.stackHeight, 0) << c.what;
        EXPECT_FALSE(App().m_PendingSave) << c.what;
        EXPECT_FALSE(platform::PathExists(path)) << c.what;
        Game().StartAtTitle();
    }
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

}  // namespace
