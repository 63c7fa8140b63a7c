// Saved games holding the balloons of talking pieces, on the whole
// application: a save whose balloon the game could never have written is
// refused at CONTINUE like any other damaged save (kept aside, the player
// told, a new game); a balloon the reader takes comes back and the game
// saves it again in a form the reader takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/text_box.h"
#include "foundation/files/memory_file.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/pieces/balloon.h"
#include "game/pieces/balloon_text.h"
#include "game/pieces/rockon.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/save_file.h"
#include "game/saves/testing/file_bytes.h"
#include "game/saves/testing/objects_aside.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"

namespace {

using saves_testing::Contents;
using saves_testing::Put;

// Where a balloon's record starts in a save: after the first class name of
// its kind that its owner's balloon wrote (the record begins with the text
// for a phrase, the picture index for a thought).
std::size_t RecordAfter(const std::vector<std::uint8_t>& bytes, const std::string& name,
                        const std::function<bool(std::size_t)>& mine) {
    auto from = bytes.begin();
    for (;;) {
        const auto at = std::search(from, bytes.end(), name.begin(), name.end());
        if (at == bytes.end()) return 0;
        const auto record = static_cast<std::size_t>(at - bytes.begin()) + name.size();
        if (mine(record)) return record;
        from = at + 1;
    }
}

// With KR_WRITE_SAVE_SEEDS set, a save is kept among the inputs the save
// reader's fuzz target replays (fuzz/saves/crashes).
void KeepForTheFuzzTarget(const char* name, const std::vector<std::uint8_t>& bytes) {
    if (std::getenv("KR_WRITE_SAVE_SEEDS") != nullptr)
        Put(std::string(KR_SOURCE_DIR) + "/fuzz/saves/crashes/" + name, bytes);
}

class BalloonSavesTest : public game_testing::OnePlayerGameTest {
protected:
    BalloonSavesTest() : OnePlayerGameTest("TALKER") {}
    void SetUp() override {
        OnePlayerGameTest::SetUp();
        // A refused save starts a new game at once, without the demonstration.
        App().SetProfileFlag(nullptr, "ShowSelfPlayingDemo");
        App().SetProfileFlag(nullptr, "HasSeenTutorial");
    }
    void TearDown() override {
        Stacker::StackCount() = 0;
        OnePlayerGameTest::TearDown();
    }

    // An Arcade game whose board has filled and takes input.
    Playing& StartBoard() {
        Playing& playing = Game().StartMode(kArcadeGame, 1);
        EXPECT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput() && playing.IsBoardReady(); }, 3000));
        return playing;
    }
    // A tuzzle of the board, its first utterance still free.
    Tuzzle* BoardTuzzle(Playing& playing) {
        for (GameItem* item : playing.grid.cells)
            if (auto* tuzzle = dynamic_cast<Tuzzle*>(item); tuzzle != nullptr && tuzzle->row >= 1) {
                tuzzle->firstUtterance = true;
                return tuzzle;
            }
        return nullptr;
    }

    // The running game saved and its save file changed by damage; the
    // damaged bytes.
    std::vector<std::uint8_t> SaveDamaged(const std::function<void(std::vector<std::uint8_t>&)>& damage) {
        EXPECT_TRUE(App().SaveGame());
        std::vector<std::uint8_t> bytes = Contents(App().SavePath(kArcadeGame));
        damage(bytes);
        Put(App().SavePath(kArcadeGame), bytes);
        return bytes;
    }

    // From the town, Arcade started again and CONTINUE chosen; the texts of
    // the information boxes shown meanwhile.
    std::vector<std::string> ContinueFromTown() {
        std::vector<std::string> told;
        DialogScript script(App());
        script.RecordInformation(told, 4);
        Game().StartAtTitle();
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Stacker::StackCount() = 0;
        Game().AnswerDialogs({StartOrContinueDlg::kContinue});
        App().StartGame(kArcadeGame);
        EXPECT_TRUE(Game().WaitForState(kPlayingState, 2000));
        // A refused save is told once the wipe has left the screen.
        EXPECT_TRUE(Game().StepUntil([&] { return App().m_GlorpFader.IsIdle(); }, 500));
        Game().Step(5);
        return told;
    }
};

// A stacker's greeting 60 characters longer than any chatter line, a
// thought anchored where its placement would leave the reader's range, and
// a balloon whose sprite is drawn flipped: each is refused at CONTINUE,
// kept aside as it was, the player told, and a new game takes input.
TEST_F(BalloonSavesTest, ABalloonTheGameCouldNeverWriteIsRefusedKeptAsideAndThePlayerIsTold) {
    struct Case {
        const char* what;
        const char* input;  // the save kept for the save reader's fuzz target
        // Opens the balloon in the running game and damages its save.
        std::function<std::vector<std::uint8_t>(Playing&)> make;
    };
    const Case cases[] = {
        {"a stacker's greeting 60 characters longer", "arcade-stacker-greeting-60-longer",
         [&](Playing& playing) -> std::vector<std::uint8_t> {
             Stacker::StackCount() = 0;
             std::unique_ptr<GameItem> rockon(MakeRockon<RockonGrunt>());
             rockon->SetPos(playing.grid.CellToPixel(GridCell{5, 5}).x, 500);
             static_cast<Rockon&>(*rockon).BecomeStacker();
             rockon.reset();
             auto* stacker = dynamic_cast<Stacker*>(App().m_ObjectList.back());
             EXPECT_NE(stacker, nullptr);
             if (stacker == nullptr) return {};
             EXPECT_TRUE(Game().StepUntil([&] { return stacker->CurrentBalloon() != nullptr; }, 2000));
             const auto* greeting = dynamic_cast<const Balloon::Phrase*>(stacker->CurrentBalloon());
             EXPECT_NE(greeting, nullptr);
             if (greeting == nullptr) return {};
             const std::string text = greeting->Text();
             EXPECT_FALSE(text.empty());
             return SaveDamaged([&](std::vector<std::uint8_t>& bytes) {
                 const std::size_t record = RecordAfter(bytes, "Balloon::Phrase", [&](std::size_t at) {
                     return at + 4 + text.size() <= bytes.size() &&
                            Pieces::GetInt32(&bytes[at]) == static_cast<std::int32_t>(text.size()) &&
                            std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
                 });
                 ASSERT_NE(record, 0u);
                 const std::string more(60, 'R');
                 Pieces::PutInt32(&bytes[record], static_cast<std::int32_t>(text.size() + more.size()));
                 bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(record + 4 + text.size()), more.begin(),
                              more.end());
             });
         }},
        {"a thought whose placement would leave the reader's range", "arcade-thought-placed-out-of-range",
         [&](Playing& playing) -> std::vector<std::uint8_t> {
             Tuzzle* thinker = BoardTuzzle(playing);
             EXPECT_NE(thinker, nullptr);
             if (thinker == nullptr) return {};
             thinker->Think(playing.grid.square_size * 3 / 2);
             EXPECT_NE(thinker->CurrentBalloon(), nullptr);
             return SaveDamaged([&](std::vector<std::uint8_t>& bytes) {
                 const std::size_t record = RecordAfter(bytes, "Balloon::Thought", [](std::size_t) { return true; });
                 ASSERT_NE(record, 0u);
                 // Anchored at the far end of a balloon's reach, unmirrored:
                 // loaded, it would open mirrored beyond the reader's range.
                 Pieces::PutInt32(&bytes[record + 4 + 4], Balloon::kMaxAnchor);
                 Pieces::PutInt32(&bytes[record + 4 + 12], 0);
             });
         }},
        {"a balloon drawn flipped", "arcade-balloon-sprite-mirrored",
         [&](Playing& playing) -> std::vector<std::uint8_t> {
             Tuzzle* speaker = BoardTuzzle(playing);
             EXPECT_NE(speaker, nullptr);
             if (speaker == nullptr) return {};
             speaker->unthrottled = true;
             speaker->Say("HI!", playing.grid.square_size / 2);
             Balloon::Popup* balloon = speaker->CurrentBalloon();
             EXPECT_NE(balloon, nullptr);
             if (balloon == nullptr) return {};
             balloon->SetMirrored(true);
             return SaveDamaged([](std::vector<std::uint8_t>&) {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playing& playing = StartBoard();
        const std::vector<std::uint8_t> damaged = c.make(playing);
        ASSERT_FALSE(damaged.empty());
        KeepForTheFuzzTarget(c.input, damaged);
        const std::vector<std::string> told = ContinueFromTown();
        EXPECT_EQ(told, std::vector<std::string>{Tuzzles::kRefusedSaveText});
        const std::string path = App().SavePath(kArcadeGame);
        EXPECT_FALSE(platform::PathExists(path));
        EXPECT_EQ(Contents(Saves::DamagedSavePath(path)), damaged) << "the damaged save is kept beside the saves";
        EXPECT_EQ(App().m_Game.level, 1);
        EXPECT_EQ(App().m_Game.score, 0);
        EXPECT_TRUE(Game().StepUntil([&] { return Game().InGame().CanAcceptInput(); }, 3000));
        platform::RemoveFile(Saves::DamagedSavePath(path));
        Game().StartAtTitle();
    }
}

// A thought saved unmirrored at the far right edge of a piece's reach (as
// far as the reader takes a piece) opens mirrored on its thinker's other
// side when the game is continued; the game goes on and its next save,
// made while the thought is still up, is read again.
TEST_F(BalloonSavesTest, AThoughtAtTheEdgeOfAPiecesReachComesBackAndTheNextSaveReads) {
    Playing& playing = StartBoard();
    Tuzzle* thinker = BoardTuzzle(playing);
    ASSERT_NE(thinker, nullptr);
    thinker->Think(playing.grid.square_size * 3 / 2);
    ASSERT_NE(thinker->CurrentBalloon(), nullptr);
    const int thinkerX = thinker->GetX();
    const std::int32_t anchorX = KrSprite::kMaxPosition - 100;
    const std::string name = "Balloon::Thought";
    SaveDamaged([&](std::vector<std::uint8_t>& bytes) {
        const std::size_t record = RecordAfter(bytes, name, [](std::size_t) { return true; });
        ASSERT_NE(record, 0u);
        Pieces::PutInt32(&bytes[record + 4 + 4], anchorX);
        Pieces::PutInt32(&bytes[record + 4 + 12], 0);
        // The talker's offset x, 8 bytes into its block before the class name.
        const std::size_t block = record - name.size() - 4 - 20;
        Pieces::PutInt32(&bytes[block + 8], anchorX - thinkerX);
    });
    KeepForTheFuzzTarget("arcade-thought-at-a-pieces-reach", Contents(App().SavePath(kArcadeGame)));
    const std::vector<std::string> told = ContinueFromTown();
    EXPECT_TRUE(told.empty()) << told.front();
    const std::string path = App().SavePath(kArcadeGame);
    ASSERT_FALSE(platform::PathExists(Saves::DamagedSavePath(path))) << "the save was refused";

    const Balloon::Thought* thought = nullptr;
    for (GameSprite* object : App().m_ObjectList)
        if (auto* t = dynamic_cast<const Balloon::Thought*>(object); t != nullptr && !t->dead) thought = t;
    ASSERT_NE(thought, nullptr) << "the thought came back";
    EXPECT_TRUE(thought->Mirrored());
    Game().Step(20);
    ASSERT_TRUE(App().SaveGame());
    const std::vector<std::uint8_t> again = Contents(path);
    const std::string saved(again.begin(), again.end());
    EXPECT_NE(saved.find(name), std::string::npos) << "saved while the thought is up";
    FileHandle file = KrMemoryFile::Open(again);
    Saves::GameStatePart part;
    std::string why;
    ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), Saves::SaveGameVersion(App().m_GameIni), kArcadeGame,
                                     part, &why))
        << why;
    saves_testing::ObjectsAside aside;
    Pieces::ClearLoadFailure();
    EXPECT_TRUE(aside.Read(SaveStream(file, true))) << Pieces::LoadFailure();
}

}  // namespace
