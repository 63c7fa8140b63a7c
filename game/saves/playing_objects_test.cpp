// The object part of a saved game on the whole application: real games of
// each mode saved mid-play, their objects cleared and read back; the count
// patch, the class-name table, the screen's own members and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/sprite.h"
#include "foundation/files/memory_file.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/movie_player.h"
#include "game/playing/playing.h"
#include "game/saves/playing_objects.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/glowy_square.h"
#include "game/screen/lil_rock.h"
#include "game/screen/progress_drops.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Starts from an empty memory file on each call. A refused write fails the test without stopping
// it, so the caller still gets the bytes written up to that point.
Bytes Save(const PlayingObjects& parts) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(SerializePlayingObjects(SaveStream(file, false), parts)) << Pieces::LoadFailure();
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// Hands the result back instead of checking it, because the tests of refused and damaged files
// expect false here.
bool Load(const PlayingObjects& parts, const Bytes& bytes) {
    return SerializePlayingObjects(SaveStream(KrMemoryFile::Open(bytes), true), parts);
}

// The caller must make sure that at + 4 does not pass the end of bytes. Copying the four bytes,
// rather than casting the pointer, allows any offset, aligned or not.
std::int32_t Int32At(const Bytes& bytes, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // the test machine is little-endian, like the file
    return v;
}

void PutInt32(Bytes& out, std::int32_t v) {
    // Low byte first: 258 becomes 2, 1, 0, 0. The value is made unsigned before the shift, so a
    // negative one goes out as its two's complement bytes.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// The length goes first and no terminator follows: "LILROCK" takes 11 bytes, the 7 as an int32 and
// then seven letters.
void PutString(Bytes& out, const std::string& s) {
    PutInt32(out, static_cast<std::int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// One sprite's own record, as a list writes it after the class name.
Bytes Record(GameSprite& sprite) {
    // The sprite is written on its own here, outside SerializePlayingObjects, so the identities
    // have to be begun by hand for each record.
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(sprite.Serialize(SaveStream(file, false)));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// The side-stack counts seen as the grid's items are made.
std::vector<std::int32_t> g_stackSeen;
// Takes the place of the grid's usual maker during a load. The count is noted before the item is
// made, so the first entry is the count that stood before any grid item existed; the item itself
// is then made in the ordinary way.
GameItem* StackWitness(std::string_view name) {
    g_stackSeen.push_back(Stacker::StackCount());
    return MakeGridItemByName(name);
}

class PlayingObjectsTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A fixed seed keeps the boards the same from run to run, and clearing the failure text
        // keeps an earlier test's message out of this one's.
        platform::SeedRandom(5);
        Pieces::ClearLoadFailure();
    }
    void TearDown() override {
        // Forget works through playing_, which stays null in a test that stopped before starting a
        // game. The side-stack count is global, so it is reset below even then.
        if (playing_ != nullptr) Forget();
        Game().StartAtTitle();
        Stacker::StackCount() = 0;
        platform::SeedRandom(1);
        GameTest::TearDown();
    }

    // A game of the type at its level, played until it takes input.
    Playing& Start(int type, int level = 1) {
        // Waits in two stages, first for the playing substate and then for input. The pointer is
        // kept because Forget, Describe and TearDown all work on the game started last.
        playing_ = &Game().StartMode(type, level);
        EXPECT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }, 4000));
        Game().CloseFactoryGuide();
        EXPECT_TRUE(Game().StepUntil([&] { return playing_->CanAcceptInput(); }, 4000)) << "type " << type;
        return *playing_;
    }

    // What leaving the screen clears, and the popup slots the next Enter empties.
    void Forget() {
        playing_->ClearPlayfield();
        // The slots are plain pointers to popups that stand in the object list as well, so they
        // are emptied together with the playfield.
        playing_->m_TutorialPopups.fill(nullptr);
        Stacker::StackCount() = 0;
    }

    CauldraGrid& Grid() { return playing_->grid; }
    std::vector<GameSprite*>& Objects() { return App().m_ObjectList; }

    // Works in pixels: with an origin of 100 and squares of 40, column 2 has its centre at 100 +
    // 80 + 20 = 200.
    KrPoint Centre(int column, int row) {
        return KrPoint{Grid().grid_x_origin + column * Grid().square_size + Grid().square_size / 2,
                       Grid().grid_y_origin + row * Grid().square_size + Grid().square_size / 2};
    }

    // Drags the first tuzzle that has a same-coloured neighbour onto it:
    // a merge with its popup, its merge sprite and perhaps a scrub.
    bool PlayOneMerge() {
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 6; ++r) {
                GameItem* a = Grid().GetCell(c, r);
                if (a == nullptr || !a->IsTuzzle()) continue;
                // Looking only right and down is enough, since each neighbouring pair is then met
                // once, from its left or upper member.
                for (const GridCell n : {GridCell{c + 1, r}, GridCell{c, r + 1}}) {
                    // At c = 5 or r = 5 the neighbour lies outside the range scanned here, so null
                    // is an expected answer.
                    GameItem* b = Grid().ItemAt(n);
                    if (b == nullptr || !b->IsTuzzle() || !a->CanMergeWith(b)) continue;
                    const KrPoint from = Centre(c, r), to = Centre(n.column, n.row);
                    Game().Drag(from.x, from.y, to.x, to.y, 8);
                    return true;
                }
            }
        // No pair on the board can merge. The callers ignore this result and go on without a
        // merge.
        return false;
    }

    // The game's objects as text: the grid, then each listed object's
    // class and position, then the side-stack count.
    std::string Describe() {
        // Two games are compared by this text, so a mismatch prints readably. Objects appear in
        // list order, which means that a load bringing them back in another order is caught too.
        std::string out = playing_->BoardToText() + "\n";
        for (GameSprite* o : Objects()) {
            // A merge sprite places itself from its own block.
            const KrPoint p = o->GetType() == PieceType::GlorpMerge ? KrPoint{} : o->GetStoredPos();
            out += std::string(o->SavedClassName()) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        }
        // Drips and chain displays are compared by number only, not by place or content.
        out += "\ndrips " + std::to_string(App().m_EnabledObjectList.size());
        out += "\nstack " + std::to_string(Stacker::StackCount());
        out += "\nchains " + std::to_string(playing_->m_ChainDisplays.size());
        out += "\nshown score " + std::to_string(playing_->m_ScoreDisplay.shown);
        return out;
    }

    // Not owned. It is set by Start, or by a test that calls StartMode itself.
    Playing* playing_ = nullptr;
};

// ---- The class-name table

TEST(SavedObjectClasses, TheTableStartsWithTheSavedGamesNamesEachMakingItsOwnClass) {
    const std::vector<std::string> names = {
        "LILROCK", "ExcessGlorpBall", "GlorpmassTuzzle::Sprayer", "StackingRockonGrunt", "StackingRockonWarrior",
        "StackingRockonGlutton", "StackingRockonSpoon", "StackingMiner", "TargetBonus", "ProgressBubble",
        "FunnelSlider", "DownScrubber", "SideScrubber", "SunshineClearer", "DyingSunshineTuzzle", "PopupImage",
        "PopupTimeBonus", "EarnedPopup", "PopupPoint", "TutorialPopup", "SuperGlorp", "TubeDrop", "GlowySquare",
        "SplashBonus", "DyingMiner", "DyingRockonGrunt", "DyingRockonGlutton", "DyingRockonWarrior",
        "DyingRockonSpoon"};
    const std::vector<SavedObjectClass> table = SavedObjectClasses();
    // The names are a required beginning, not the whole table: later entries may follow, and the
    // loop checks them as well, only without a fixed position.
    ASSERT_GE(table.size(), names.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name = table[i].name;
        if (i < names.size()) {
            EXPECT_EQ(name, names[i]) << i;
        }
        std::unique_ptr<GameSprite> made(MakeSavedObject(name));
        EXPECT_TRUE(table[i].known) << name;
        EXPECT_EQ(made != nullptr, table[i].known) << name;
        if (made != nullptr) {
            EXPECT_EQ(std::string(made->SavedClassName()), name);
        }
        // The two lists take separate classes, so no name of the first list's table may make a
        // drip.
        EXPECT_EQ(MakeSavedDrip(name), nullptr) << name;
    }
    std::unique_ptr<GameSprite> drip(MakeSavedDrip("ProgressDrip"));
    ASSERT_NE(drip, nullptr);
    EXPECT_STREQ(drip->SavedClassName(), "ProgressDrip");
    // Names must match exactly: another case or a trailing space is refused, and so is
    // ProgressDrip, which belongs to the second list only.
    for (const char* refused : {"ProgressDrip", "Balloon::Phrase", "Balloon::Thought", "Tuzzle", "lilrock", "LILROCK ",
                                "", "FrenzyBonusIndicator", "GlorpTimer"})
        EXPECT_EQ(MakeSavedObject(refused), nullptr) << refused;
}

// ---- The first list's count patch

TEST_F(PlayingObjectsTest, AFirstListOfOnlyBalloonsAndTutorialPopupsIsWrittenAsCountZero) {
    Start(kArcadeGame);
    PlayingObjects parts = PlayingObjects::OfApplication();
    std::vector<GameSprite*> list = {new Balloon::Thought, new TutorialPopup, new Balloon::Phrase, new TutorialPopup};
    std::vector<GameSprite*> none;
    // Only the first list is swapped for the test's own. Everything else in the two saves comes
    // from the same untouched game, so any difference between the files must come from this list.
    parts.objects = &list;
    const Bytes withBalloons = Save(parts);
    parts.objects = &none;
    const Bytes without = Save(parts);
    // These sprites were never put in the application's list, so the test has to delete them
    // itself.
    for (GameSprite* o : list) delete o;
    // The cursor record is the same in both; the count that follows it is 0
    // and the records after it start right behind it, as in a file without.
    EXPECT_EQ(withBalloons, without);
    FileHandle cursorOnly = KrMemoryFile::Open();
    ASSERT_TRUE(App().m_Cursor.Serialize(SaveStream(cursorOnly, false)));
    // The cursor is the first record of the file, so the length of a cursor written alone is the
    // offset of the first list's count.
    const std::size_t countAt = static_cast<KrMemoryFile*>(cursorOnly.Get())->Bytes().size();
    EXPECT_EQ(Int32At(withBalloons, countAt), 0);
}

TEST_F(PlayingObjectsTest, ThePatchedCountIsTheRecordsWrittenWithBalloonsBetweenThem) {
    Start(kArcadeGame);
    Forget();
    auto* rock = new LILROCK;
    rock->SetPos(120, 130);
    auto* square = new GlowySquare;
    square->SetPos(300, 310);
    auto* drip = new ProgressDrip;  // not of the first list's classes: left out too
    // Six objects of which two are written, the rock and the square. The skipped ones stand
    // before, between and after them, so a count taken from the list's size would read 6 instead
    // of 2.
    Objects() = {new Balloon::Thought, rock, new TutorialPopup, drip, square, new Balloon::Phrase};
    const Bytes saved = Save(PlayingObjects::OfApplication());

    FileHandle cursorOnly = KrMemoryFile::Open();
    ASSERT_TRUE(App().m_Cursor.Serialize(SaveStream(cursorOnly, false)));
    const std::size_t countAt = static_cast<KrMemoryFile*>(cursorOnly.Get())->Bytes().size();
    EXPECT_EQ(Int32At(saved, countAt), 2);
    EXPECT_EQ(Int32At(saved, countAt + 4), 7);  // "LILROCK" right after the count
    // Four bytes of count and four of name length come first, so the seven letters lie from
    // countAt + 8 up to countAt + 15.
    EXPECT_EQ(std::string(saved.begin() + static_cast<long>(countAt) + 8, saved.begin() + static_cast<long>(countAt) + 15),
              "LILROCK");

    Forget();
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), saved)) << Pieces::LoadFailure();
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_STREQ(Objects()[0]->SavedClassName(), "LILROCK");
    EXPECT_EQ(Objects()[0]->GetStoredPos(), (KrPoint{120, 130}));
    EXPECT_STREQ(Objects()[1]->SavedClassName(), "GlowySquare");
    EXPECT_EQ(Objects()[1]->GetStoredPos(), (KrPoint{300, 310}));
    EXPECT_FALSE(KrSprite::IsLoading());
}

// ---- The screen's own members

TEST_F(PlayingObjectsTest, ATutorialPopupComesBackThroughTheScreensMembersAndIsListedAgain) {
    Playing& playing = Start(kArcadeGame);
    auto* popup = new TutorialPopup;
    popup->Setup(2, 410, 220);
    popup->Update();
    Objects().push_back(popup);
    // The popup has to be in both places: the first list leaves tutorial popups out, so it is
    // through this slot that it gets into the file.
    playing.m_TutorialPopups[2] = popup;
    // A slot whose popup was closed and deleted already is saved empty.
    playing.m_TutorialPopups[0] = reinterpret_cast<TutorialPopup*>(&playing);
    const std::size_t listed = Objects().size();
    // Copied now, because the popup itself does not outlive Forget.
    const TutorialPopup::Block block = popup->block;
    const Bytes saved = Save(PlayingObjects::OfApplication());
    playing.m_TutorialPopups[0] = nullptr;

    Forget();
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), saved)) << Pieces::LoadFailure();
    EXPECT_EQ(playing.m_TutorialPopups[0], nullptr);
    EXPECT_EQ(playing.m_TutorialPopups[1], nullptr);
    EXPECT_EQ(playing.m_TutorialPopups[3], nullptr);
    TutorialPopup* back = playing.m_TutorialPopups[2];
    ASSERT_NE(back, nullptr);
    // The size noted before the save already included the popup, so an equal size means it was
    // added once and nothing else was lost.
    EXPECT_EQ(Objects().size(), listed);
    EXPECT_EQ(Objects().back(), back) << "appended after the first list's own objects";
    EXPECT_EQ(std::count(Objects().begin(), Objects().end(), back), 1);
    EXPECT_EQ(back->block.age, block.age);
    EXPECT_EQ(back->block.centerX, 410);
    EXPECT_EQ(back->block.image, block.image);
}

// ---- Reading order and refusals

TEST_F(PlayingObjectsTest, TheSideStackCountIsRestoredBeforeTheGridsItemsAreMade) {
    Start(kArcadeGame);
    // Forget sets the count back to 0, so a 4 seen during the load can only have come from the
    // file.
    Stacker::StackCount() = 4;
    PlayingObjects parts = PlayingObjects::OfApplication();
    const Bytes saved = Save(parts);
    // Without items on the grid the witness would not be called and the test would have nothing to
    // show.
    ASSERT_FALSE(Grid().items.empty());
    Forget();
    g_stackSeen.clear();
    parts.gridMaker = &StackWitness;
    ASSERT_TRUE(Load(parts, saved)) << Pieces::LoadFailure();
    ASSERT_FALSE(g_stackSeen.empty());
    EXPECT_EQ(g_stackSeen.front(), 4);
    EXPECT_EQ(Stacker::StackCount(), 4);
}

TEST_F(PlayingObjectsTest, AFileWithAClassTheListDoesNotTakeIsRefusedAndLeavesNothingBehind) {
    Start(kArcadeGame);
    Forget();
    FileHandle cursorOnly = KrMemoryFile::Open();
    ASSERT_TRUE(App().m_Cursor.Serialize(SaveStream(cursorOnly, false)));
    const Bytes cursor = static_cast<KrMemoryFile*>(cursorOnly.Get())->Bytes();
    LILROCK rock;
    GlowySquare square;
    ProgressDrip drip;
    const Bytes rockBody = Record(rock), squareBody = Record(square), dripBody = Record(drip);
    struct Case {
        const char* what;
        bool secondList;
        std::string name;
        const Bytes* body;
    };
    // Where the name is what should be refused, the body is a rock's valid one. The shortened name
    // carries its own length of 6, so the bytes after it stay in step and the failure is about the
    // name alone.
    const Case cases[] = {
        {"a glowy square in the second list", true, "GlowySquare", &squareBody},
        {"a progress drip in the first list", false, "ProgressDrip", &dripBody},
        {"a balloon", false, "Balloon::Phrase", &rockBody},
        {"an unknown class", false, "Nothing", &rockBody},
        {"a name cut short", false, "LILROC", &rockBody},
    };
    for (const Case& c : cases) {
        // A good rock first, so that the failure has something to take back.
        Bytes file = cursor;
        // For the second list the file holds one rock, a count of 1 and then the case. For the
        // first it holds two records, rock and case, and the 0 written at the end is the second
        // list's count.
        PutInt32(file, c.secondList ? 1 : 2);
        PutString(file, "LILROCK");
        file.insert(file.end(), rockBody.begin(), rockBody.end());
        if (c.secondList) PutInt32(file, 1);
        PutString(file, c.name);
        file.insert(file.end(), c.body->begin(), c.body->end());
        PutInt32(file, 0);
        // Not 0, so that the 0 expected below shows the failed load resetting it.
        Stacker::StackCount() = 3;
        EXPECT_FALSE(Load(PlayingObjects::OfApplication(), file)) << c.what;
        // These files end without a grid and would fail sooner or later anyway. The class name in
        // the failure text shows that the refusal came from the name.
        EXPECT_NE(Pieces::LoadFailure().find(c.name), std::string::npos) << c.what << ": " << Pieces::LoadFailure();
        EXPECT_TRUE(Objects().empty()) << c.what;
        EXPECT_TRUE(App().m_EnabledObjectList.empty()) << c.what;
        EXPECT_EQ(Stacker::StackCount(), 0) << c.what;
        EXPECT_FALSE(KrSprite::IsLoading()) << c.what;
    }
    // The same file with a drip in the second list reads.
    Bytes good = cursor;
    PutInt32(good, 1);
    PutString(good, "LILROCK");
    good.insert(good.end(), rockBody.begin(), rockBody.end());
    PutInt32(good, 1);
    PutString(good, "ProgressDrip");
    good.insert(good.end(), dripBody.begin(), dripBody.end());
    PutInt32(good, 0);
    // Unlike the refused files, this one must be complete. Its tail is cut from a real save with
    // two empty lists, skipping the cursor and three int32s, 12 bytes, whose counterparts were
    // written by hand above.
    const Bytes rest = [&] {
        PlayingObjects none = PlayingObjects::OfApplication();
        std::vector<GameSprite*> empty;
        none.objects = &empty;
        none.drips = &empty;
        const Bytes all = Save(none);
        return Bytes(all.begin() + static_cast<long>(cursor.size()) + 12, all.end());  // grid and members
    }();
    good.insert(good.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), good)) << Pieces::LoadFailure();
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(App().m_EnabledObjectList.size(), 1u);
}

// ---- Real games

TEST_F(PlayingObjectsTest, AGameSavedDuringAMovieGoesOnWithIt) {
    // Start is not used because it waits until the game takes input, while this test needs the
    // movie still running.
    playing_ = &Game().StartMode(kArcadeGame, 2);
    MoviePlayer& movie = *playing_->m_MoviePlayer;
    if (!Game().StepUntil([&] { return !movie.IsIdle(); }, 2000)) GTEST_SKIP() << "no movie at Arcade level 2";
    Game().Step(400);
    ASSERT_FALSE(movie.IsIdle());
    const std::string before = Describe();
    const Bytes saved = Save(PlayingObjects::OfApplication());
    // Stopped by hand, as Forget does not touch the player itself. The idle check below then
    // proves that a movie running after the load came from the file.
    movie.Stop();
    Forget();
    ASSERT_TRUE(movie.IsIdle());
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), saved)) << Pieces::LoadFailure();
    EXPECT_FALSE(movie.IsIdle());
    EXPECT_EQ(Describe(), before);
    EXPECT_TRUE(Game().StepUntil([&] { return movie.IsIdle(); }, 20000)) << "the movie plays to its end";
}

// Adds only the parameter, the game type that the test passes to Start; all helpers come from the
// fixture above.
class PlayingObjectsModeTest : public PlayingObjectsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayingObjectsModeTest, AGameSavedMidPlayReadsBackAsItWasAndDrawsTheSame) {
    const int type = GetParam();
    Playing& playing = Start(type);
    PlayOneMerge();
    Game().Step(3);
    playing.SpawnLilRocks(300, 260, 2);
    playing.AddPoints(25, 1, true, 320, 300);
    auto* popup = new TutorialPopup;
    popup->Setup(1, 400, 200);
    // Listed and put in its slot, as both are needed for it to be saved and found again.
    Objects().push_back(popup);
    playing.m_TutorialPopups[1] = popup;
    // A count other than 0 makes the stack line of Describe differ once Forget has run.
    Stacker::StackCount() = 2;
    Game().Step(2);

    // Particles are not part of a saved game.
    for (KrParticleSystem& system : App().m_ParticleSystems) system.RemoveAllEmitters();
    // Text, picture and file are taken with no step between them, so all three describe the same
    // moment.
    const std::string before = Describe();
    const game_testing::Frame drawn = Game().DrawFrame();
    const Bytes saved = Save(PlayingObjects::OfApplication());
    ASSERT_GT(Objects().size(), 3u) << before;

    Forget();
    // Proves that Forget really cleared the game; otherwise the comparison after the load could
    // pass without anything having been read.
    ASSERT_NE(Describe(), before);
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), saved)) << Pieces::LoadFailure();
    EXPECT_EQ(Describe(), before);
    // Read back and saved again, the file is a fixed point.
    const Bytes resaved = Save(PlayingObjects::OfApplication());
    Forget();
    ASSERT_TRUE(Load(PlayingObjects::OfApplication(), resaved)) << Pieces::LoadFailure();
    EXPECT_EQ(Describe(), before);
    // The second save is compared with the third, both made from loaded games. The first, made
    // from the live game, is not required to match byte for byte.
    EXPECT_EQ(Save(PlayingObjects::OfApplication()), resaved) << "saved again byte for byte";
    const game_testing::Frame again = Game().DrawFrame();
    // The same picture, pixel for pixel (particles, which a save leaves
    // out, were cleared before the first drawing).
    EXPECT_EQ(again.DifferenceFrom(drawn).pixels, 0) << again.DifferenceFrom(drawn).Describe();

    // The game goes on.
    Game().Step(200);
    EXPECT_EQ(Game().State(), kPlayingState);
}

INSTANTIATE_TEST_SUITE_P(EachMode, PlayingObjectsModeTest,
                         ::testing::Values(kArcadeGame, kKarmaGame, kPuzzleGame, kFactoryGame, kSpeedyGame));

// ---- Damaged files

TEST_F(PlayingObjectsTest, EveryTruncationAndASampleOfChangedBytesFailCleanly) {
    Playing& playing = Start(kArcadeGame);
    PlayOneMerge();
    Game().Step(2);
    playing.SpawnLilRocks(300, 260, 2);
    playing.AddPoints(25, 1, true, 320, 300);
    const Bytes saved = Save(PlayingObjects::OfApplication());
    Forget();

    // Every cut through the cursor, the lists and the first grid items; then
    // every fifth byte, which still cuts every record of the rest somewhere.
    for (std::size_t size = 0; size < saved.size(); size += size < 4096 ? 1 : 5) {
        const Bytes cut(saved.begin(), saved.begin() + static_cast<long>(size));
        ASSERT_FALSE(Load(PlayingObjects::OfApplication(), cut)) << size;
        ASSERT_TRUE(Objects().empty()) << size;
        ASSERT_TRUE(Grid().items.empty()) << size;
        ASSERT_FALSE(KrSprite::IsLoading()) << size;
        // Emptied by hand after each failed load, so that a slot filled while reading one cut is
        // not carried into the next.
        playing.m_TutorialPopups.fill(nullptr);
    }

    // Changed bytes either read or fail; neither crashes nor leaks (the
    // sanitizer build checks), and a failure leaves nothing behind.
    platform::SeedRandom(11);
    int failed = 0;
    for (int i = 0; i < 400; ++i) {
        Bytes changed = saved;
        // Scales a random number below 32768 to an index into the file: 16384 with 10000 bytes
        // gives 5000. The cast comes first so that the product is computed in size_t.
        const std::size_t at = static_cast<std::size_t>(platform::Random()) * saved.size() / 32768;
        // The mask is 1 to 255 and never 0, so the byte always changes.
        changed[at] = static_cast<std::uint8_t>(changed[at] ^ (1 + platform::Random() % 255));
        if (Load(PlayingObjects::OfApplication(), changed)) {
            // A load that succeeded has built a whole game, which must be cleared before the next
            // round reads into the same lists.
            Forget();
            continue;
        }
        ++failed;
        ASSERT_TRUE(Objects().empty()) << at;
        ASSERT_TRUE(Grid().items.empty()) << at;
        ASSERT_FALSE(KrSprite::IsLoading()) << at;
        Forget();
    }
    // At least one change must have been refused, or the checks after a failure would not have run
    // at all.
    EXPECT_GT(failed, 0);
}

}  // namespace
