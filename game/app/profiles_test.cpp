/*
 * Exercises PlayerProfiles over a temporary data folder and registry, and checks results both
 * through the class and in the files and values it leaves behind. The fixture owns the objects the
 * view refers to, so a test can change a member to play the part of the game and read another to
 * see what was paid or logged. Most tests make a view first and then create or select a player,
 * because typed access to a profile does nothing without one. Saves, damaged profiles and
 * obstacles are planted straight on disk. Read and write faults last as long as their scope
 * objects, so what lies inside and outside those blocks matters.
 */
#include "game/app/profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/app/kr_reg.h"
#include "platform/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"

namespace {

using kr_testing::TempDir;

// The view returned by Make keeps references into this object, so the fixture must outlive it.
// GoogleTest builds a new fixture for each TEST_F, but a test that calls Make more than once gets
// views over the same folder, current number and run-only players, and has to clear up between
// rounds itself.
class ProfilesTest : public ::testing::Test {
protected:
    // The hooks read the members when they are called, not when Make runs. A test can therefore
    // change game_type_, puzzle_count_, state_ or version_ok_ after making the view, and the next
    // call sees the new value.
    PlayerProfiles Make() {
        PlayerProfiles::Hooks hooks;
        hooks.add_coins = [this](int coins) { coins_.push_back(coins); };
        hooks.playing_game_type = [this] { return game_type_; };
        hooks.count_puzzles = [this] { return puzzle_count_; };
        hooks.current_state = [this] { return state_; };
        // The handle is tested before it is used, so an empty handle or a closed stream is refused
        // whatever version_ok_ says.
        hooks.check_save_version = [this](FileHandle& save) { return save && save->IsOpen() && version_ok_; };
        hooks.log = [this](const std::string& line) { log_.push_back(line); };
        return PlayerProfiles(profile_, current_, app_, data_.Path(), tables_, hooks, &run_only_);
    }
    std::string File(const std::string& name) const { return TempDir::Read(data_ / name); }
    bool Exists(const std::string& name) const { return platform::PathExists(data_ / name); }
    // The starting value 12345 is a number no test expects, so a read that leaves it untouched
    // cannot pass for a registered player.
    std::uint32_t RegisteredPlayer() const {
        std::uint32_t value = 12345;
        app_.ReadDword("CurrentPlayer", value);
        return value;
    }

    // Stands before app_ because members are constructed in declaration order and destroyed in
    // reverse: the temporary registry exists before the key is made and outlives it.
    platform::testing::TempRegistry registry_;
    TempDir data_;
    KrReg app_{"Tuzzles profile tests"};
    KrInifile profile_;
    // Lives in the fixture rather than in the view, so the map can be inspected directly and is
    // carried from one Make to the next.
    PlayerProfiles::RunOnlyPlayers run_only_;
    std::int32_t current_ = -1;
    HighScoreTables tables_{};
    // One entry for each call of add_coins, so a single payment of 20 differs from several smaller
    // ones, and no payment at all is an empty vector.
    std::vector<int> coins_;
    std::vector<std::string> log_;
    int game_type_ = -1;
    int puzzle_count_ = 0;
    int state_ = 0;
    bool version_ok_ = true;
};

TEST_F(ProfilesTest, CreatingPlayersTakesTheFirstFreeNumberAndSelectsIt) {
    PlayerProfiles profiles = Make();
    EXPECT_FALSE(profiles.HasPlayer());
    EXPECT_EQ(profiles.CreatePlayer("Ann"), 0);
    EXPECT_EQ(profiles.CreatePlayer("Bob"), 1);
    EXPECT_TRUE(profiles.HasPlayer());
    EXPECT_EQ(current_, 1);
    EXPECT_EQ(RegisteredPlayer(), 1u);
    EXPECT_EQ(profiles.GetPlayerName(), "Bob");
    EXPECT_EQ(profiles.GetPlayerNameAt(0), "Ann");
    EXPECT_EQ(profiles.GetPlayerNameAt(5), "");
    EXPECT_TRUE(profiles.PlayerNameExists("Ann"));
    EXPECT_FALSE(profiles.PlayerNameExists("ann"));
    EXPECT_FALSE(profiles.PlayerNameExists("Cid"));

    // The file holds the name and a 31-bit identifier, nothing else.
    const std::string text = File("player1.plr");
    // Position 0 matters: the name has to stand before any section header, among the keys that are
    // read with a null section or as "NO_SECTION".
    EXPECT_EQ(text.find("Name=Bob"), 0u) << text;
    const std::size_t id_at = text.find("ID=");
    ASSERT_NE(id_at, std::string::npos);
    // Parsed as a 64-bit number so that an identifier slightly too large fails the range check
    // below instead of throwing, as a 32-bit parse would. The 3 skips "ID=".
    const long long id = std::stoll(text.substr(id_at + 3));
    EXPECT_GE(id, 0);
    EXPECT_LT(id, 1LL << 31);

    profiles.SelectPlayer(-1);
    EXPECT_FALSE(profiles.HasPlayer());
    // The number -1 is stored as an unsigned 32-bit value, so "none" reads back as 0xFFFFFFFF.
    EXPECT_EQ(RegisteredPlayer(), 0xFFFFFFFFu);
}

TEST_F(ProfilesTest, WithoutAPlayerReadsGiveDefaultsAndWritesAreDropped) {
    PlayerProfiles profiles = Make();
    profiles.SetProfileInt("COINS", "TotalCoins", 50);
    profiles.SetProfileFlag(nullptr, "ExpertUnlocked");
    EXPECT_EQ(profiles.GetTotalCoins(), 0);
    EXPECT_FALSE(profiles.GetProfileFlag(nullptr, "ExpertUnlocked"));
    EXPECT_EQ(profiles.GetPlayerName(), "");
    EXPECT_EQ(profiles.GetLastPuzzlePlayed(), 1);
    // The missing value is -1 and not 0, because 0 is itself a location that can be stored; the
    // next test writes it and reads it back.
    EXPECT_EQ(profiles.GetProfileInt(nullptr, "LastMapLocation"), -1);
    // A dropped write must not leave a file behind either.
    EXPECT_TRUE(platform::ListDirectory(data_.Path()).empty());
}

TEST_F(ProfilesTest, ANewPlayerHasNoLocationSelected) {
    PlayerProfiles profiles = Make();
    profiles.CreatePlayer("Ann");
    EXPECT_EQ(profiles.GetProfileInt(nullptr, "LastMapLocation"), -1);
    EXPECT_EQ(profiles.GetProfileInt(nullptr, "FactoryLevelsCompleted"), 0);
    profiles.SetProfileInt(nullptr, "LastMapLocation", 0);
    EXPECT_EQ(profiles.GetProfileInt(nullptr, "LastMapLocation"), 0);
}

// Ann, Bob and Cid hold numbers 0, 1 and 2. Deleting 0 makes Bob 0 and Cid 1, so save1-2 becomes
// save0-2 and save2-0 becomes save1-0: the player part of the name changes and the game type
// stays.
TEST_F(ProfilesTest, DeletingAPlayerMovesLaterPlayersAndTheirSavesDown) {
    PlayerProfiles profiles = Make();
    profiles.CreatePlayer("Ann");
    profiles.CreatePlayer("Bob");
    profiles.CreatePlayer("Cid");
    data_.Write("save0-0.dat", "ann arcade");
    data_.Write("save1-2.dat", "bob karma");
    data_.Write("save2-0.dat", "cid arcade");
    data_.Write("save2-3.dat", "cid factory");
    // Shares its type with Bob's Karma save, which moves to save0-2.dat. Left in place, Ann's
    // damaged file would afterwards sit beside Bob's save as if it were his.
    data_.Write("save0-2.dat.damaged", "ann damaged karma");
    data_.Write("save2-4.dat.damaged", "cid damaged speedy");
    profiles.SetProfileInt("COINS", "TotalCoins", 7);  // Cid, the current player

    EXPECT_TRUE(profiles.DeletePlayer(0));
    EXPECT_EQ(profiles.GetPlayerNameAt(0), "Bob");
    EXPECT_EQ(profiles.GetPlayerNameAt(1), "Cid");
    EXPECT_FALSE(Exists("player2.plr"));
    EXPECT_EQ(File("save0-2.dat"), "bob karma");
    EXPECT_EQ(File("save1-0.dat"), "cid arcade");
    EXPECT_EQ(File("save1-3.dat"), "cid factory");
    EXPECT_FALSE(Exists("save0-0.dat"));
    EXPECT_FALSE(Exists("save2-0.dat"));
    // A damaged save kept aside goes and moves with its player's saves.
    EXPECT_FALSE(Exists("save0-2.dat.damaged"));
    EXPECT_EQ(File("save1-4.dat.damaged"), "cid damaged speedy");
    // The current player followed the profile.
    EXPECT_EQ(current_, 1);
    EXPECT_EQ(RegisteredPlayer(), 1u);
    EXPECT_EQ(profiles.GetPlayerName(), "Cid");
    EXPECT_EQ(profiles.GetTotalCoins(), 7);
    // Writing after the move shows that the open profile follows its file: the value has to arrive
    // in player1.plr, not under the old name.
    profiles.SetProfileInt("COINS", "TotalCoins", 8);
    EXPECT_NE(File("player1.plr").find("TotalCoins=8"), std::string::npos);
    // The log hook receives the steps that failed, so a deletion that goes through leaves it
    // empty.
    EXPECT_TRUE(log_.empty());
}

TEST_F(ProfilesTest, DeletingTheCurrentPlayerLeavesNoPlayerAndTheRegistryAsItWas) {
    PlayerProfiles profiles = Make();
    profiles.CreatePlayer("Ann");
    profiles.CreatePlayer("Bob");
    EXPECT_TRUE(profiles.DeletePlayer(1));
    EXPECT_FALSE(profiles.HasPlayer());
    EXPECT_EQ(current_, -1);
    // Only the number in memory becomes -1. "CurrentPlayer" still holds 1, although player1.plr is
    // gone.
    EXPECT_EQ(RegisteredPlayer(), 1u);
    EXPECT_FALSE(Exists("player1.plr"));
    EXPECT_EQ(profiles.GetPlayerNameAt(0), "Ann");
}

// A move that cannot be made (here a file in the way, which a rename never
// replaces) is undone whole and the moving stops: the player is deleted,
// and every later player keeps its number, its saves and its place in the
// list.  A player's files that cannot be removed keep the player whole.
TEST_F(ProfilesTest, ADeletionThatCannotMoveOrRemoveAFileHidesNoPlayer) {
    PlayerProfiles profiles = Make();
    // Dee is created last and so is the current player, which lets the test see whether the
    // selection survives a move that is undone and then follows one that works.
    for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) profiles.CreatePlayer(name);
    // Puzzle saves are not deleted with their player, so Ann's is still in
    // the way of Bob's.
    data_.Write("save0-1.dat", "ann puzzle");
    data_.Write("save1-1.dat", "bob puzzle");
    // Nothing is in the way of this save, since Ann has no save0-0.dat. Finding it under its old
    // name afterwards shows that one blocked file holds back the player's other files as well.
    data_.Write("save1-0.dat", "bob arcade");

    EXPECT_TRUE(profiles.DeletePlayer(0));
    EXPECT_FALSE(Exists("player0.plr"));
    // The gap at 0 stays, and Cid and Dee keep their numbers too, because the moving stops at Bob.
    EXPECT_EQ(profiles.PlayerNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(profiles.GetPlayerNameAt(1), "Bob");
    EXPECT_EQ(File("save1-0.dat"), "bob arcade") << "the move is undone whole";
    EXPECT_EQ(File("save1-1.dat"), "bob puzzle");
    EXPECT_EQ(File("save0-1.dat"), "ann puzzle");
    EXPECT_FALSE(Exists("save0-0.dat"));
    EXPECT_EQ(profiles.GetPlayerNameAt(3), "Dee");
    EXPECT_EQ(profiles.GetPlayerName(), "Dee") << "the current player stays";
    // One line and no more: after the first failed move the later players are not tried.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("save1-1.dat"), std::string::npos) << log_[0];
    EXPECT_FALSE(profiles.PlayerNameExists("Ann"));
    EXPECT_TRUE(profiles.PlayerNameExists("Dee")) << "names are looked for past the gap";

    // Deleting past the gap closes what it can.
    EXPECT_TRUE(profiles.DeletePlayer(2));
    EXPECT_EQ(profiles.PlayerNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(profiles.GetPlayerNameAt(2), "Dee");
    EXPECT_EQ(current_, 2);

    // A player's files that cannot be removed: nothing goes.
    {
        // The fault ends with this block, so the checks after it read the folder under normal
        // conditions.
        platform::ScopedWriteFault faulted(data_.Path(), platform::WriteFault::kNotWritable);
        EXPECT_FALSE(profiles.DeletePlayer(1));
    }
    EXPECT_EQ(profiles.PlayerNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(File("save1-0.dat"), "bob arcade");
    EXPECT_EQ(profiles.GetPlayerNameAt(1), "Bob");
}

// A player's file that cannot be read, whole or part way, names no one: it
// is never deleted in the place of a player the list could name, and its
// saves stay with it.  A save that cannot be read is neither offered nor
// taken for a damaged one.
TEST_F(ProfilesTest, FilesThatCannotBeReadAreNeitherDeletedNorOffered) {
    for (const platform::ReadFault fault : {platform::ReadFault::kDenied, platform::ReadFault::kFailsPartWay}) {
        SCOPED_TRACE(fault == platform::ReadFault::kDenied ? "denied" : "fails part way");
        // Both rounds use the fixture's one folder, so the files of the round before have to go,
        // or the new Ann would not get number 0.
        for (const auto& entry : std::filesystem::directory_iterator(data_.Path())) std::filesystem::remove(entry);
        // Resets the number left from the previous round, whose profile file has just been
        // removed.
        current_ = -1;
        PlayerProfiles profiles = Make();
        profiles.CreatePlayer("Ann");
        profiles.CreatePlayer("Bob");
        profiles.SelectPlayer(-1);
        data_.Write("save0-0.dat", "ann arcade, long enough to be read part way");
        data_.Write("save1-0.dat", "bob arcade, long enough to be read part way");
        const std::string ann = File("player0.plr");
        {
            platform::ScopedReadDenied denied(data_.Path() + "player0.plr", fault);
            EXPECT_TRUE(profiles.IsPlayerUnreadable(0));
            EXPECT_FALSE(profiles.IsPlayerUnreadable(1));
            EXPECT_EQ(profiles.GetPlayerNameAt(0), "");
            // Refused although Ann's saves could still be removed: the profile is checked before
            // anything is deleted, which the untouched save below confirms.
            EXPECT_FALSE(profiles.DeletePlayer(0));
        }
        // Compared after the block, because the test's own read of the file has to happen without
        // the fault.
        EXPECT_EQ(File("player0.plr"), ann);
        EXPECT_EQ(File("save0-0.dat"), "ann arcade, long enough to be read part way");

        profiles.SelectPlayer(1);
        FileHandle save;
        {
            platform::ScopedReadDenied denied(data_.Path() + "save1-0.dat", fault);
            EXPECT_TRUE(profiles.SaveUnreadable(0));
            EXPECT_FALSE(profiles.SaveExists(save, 0));
        }
        // The answer comes from the file as it is now. Once the fault is lifted, the same save is
        // readable again.
        EXPECT_FALSE(profiles.SaveUnreadable(0));
        EXPECT_FALSE(profiles.SaveUnreadable(2)) << "no save at all";
    }
}

// Players made while their files cannot be written (a folder that cannot be
// written, a full disk) are kept for the run after those on file: chosen,
// changed, deleted and moved down like them, with no file, no saved game
// and no "CurrentPlayer" of their own.
TEST_F(ProfilesTest, PlayersWhoseFilesCannotBeWrittenAreKeptForTheRun) {
    for (const platform::WriteFault fault : {platform::WriteFault::kNotWritable, platform::WriteFault::kDiskFull}) {
        SCOPED_TRACE(fault == platform::WriteFault::kDiskFull ? "full disk" : "not writable");
        PlayerProfiles profiles = Make();
        ASSERT_EQ(profiles.CreatePlayer("Ann"), 0);
        // Set up after Ann is created, so that she has a file and the next two players do not. The
        // optional allows the fault to be lifted and put back in the middle of the test.
        std::optional<platform::ScopedWriteFault> faulted(std::in_place, data_.Path(), fault);
        ASSERT_EQ(profiles.CreatePlayer("Bob"), 1);
        ASSERT_EQ(profiles.CreatePlayer("Cid"), 2);
        EXPECT_TRUE(profiles.IsRunOnlyPlayer(1) && profiles.IsRunOnlyPlayer(2));
        EXPECT_FALSE(Exists("player1.plr") || Exists("player2.plr"));
        EXPECT_EQ(RegisteredPlayer(), 0u) << "the next start takes the player on file";
        EXPECT_TRUE(profiles.HasPlayer());
        EXPECT_EQ(profiles.GetPlayerName(), "Cid");
        profiles.SetProfileInt("COINS", "TotalCoins", 150);
        EXPECT_EQ(profiles.GetTotalCoins(), 150);
        EXPECT_TRUE(profiles.PlayerNameExists("Bob"));

        profiles.SelectPlayer(1);
        EXPECT_EQ(profiles.GetPlayerName(), "Bob");
        // Each run-only player has a document of its own, so the 150 coins given to Cid do not
        // show up for Bob.
        EXPECT_EQ(profiles.GetTotalCoins(), 0);
        FileHandle save;
        // The fault is lifted just long enough to plant a save under Bob's number. A run-only
        // player has no saved games, so a file that happens to match the number must not be
        // offered as his.
        faulted.reset();
        std::ofstream(data_ / "save1-0.dat") << "not Bob's";
        EXPECT_FALSE(profiles.SaveExists(save, 0));
        std::filesystem::remove(data_ / "save1-0.dat");
        faulted.emplace(data_.Path(), fault);

        profiles.SelectPlayer(2);
        ASSERT_TRUE(profiles.DeletePlayer(1));
        // Cid moves from 2 to 1 in memory just as a player on file would, and the name and the 150
        // coins come along.
        EXPECT_EQ(current_, 1);
        EXPECT_EQ(profiles.GetPlayerName(), "Cid");
        EXPECT_EQ(profiles.GetTotalCoins(), 150);
        EXPECT_FALSE(profiles.PlayerExists(2));
        // Number 1 is now Cid, the current player, so this deletion leaves nobody selected
        // although Ann still exists.
        ASSERT_TRUE(profiles.DeletePlayer(1));
        EXPECT_FALSE(profiles.HasPlayer());
        EXPECT_TRUE(run_only_.empty());
        // Ann has a real file, which cannot be removed while the fault stands. Deleting her leaves
        // the folder empty, so the next round starts from number 0 again.
        faulted.reset();
        ASSERT_TRUE(profiles.DeletePlayer(0));
        EXPECT_FALSE(profiles.PlayerExists(0));
    }
}

TEST_F(ProfilesTest, NamesAreStoredWithoutAnythingThatCouldAddKeysOrSections) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    // Trimming blanks and dropping a leading '[' have to repeat until neither applies: " [ [Ann"
    // loses a blank, a bracket, a blank and another bracket. A '[' further in is kept, since only
    // one at the start of a line could open a section. The name with a null character is built
    // with an explicit length of 7, as the text would otherwise end at the null.
    const Case cases[] = {
        {"Bob\r\nTotalCoins=999", "BobTotalCoins=999"},
        {"Eve\n[COINS]\nTotalCoins=999", "Eve[COINS]TotalCoins=999"},
        {"[COINS]", "COINS]"},
        {" [ [Ann", "Ann"},
        {"  Al Bo  ", "Al Bo"},
        {std::string("N\0ul\x01\x1f\x7f", 7), "Nul"},
        {"Zo? =;#", "Zo? =;#"},
        {"\n\r\t", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerProfiles::SanitizePlayerName(c.typed), c.stored) << c.typed;

    PlayerProfiles profiles = Make();
    profiles.CreatePlayer("Eve\n[COINS]\nTotalCoins=999");
    // Deselecting and selecting again makes the name go through the file and back, so the coin
    // check tests what the INI parser makes of the stored line.
    profiles.SelectPlayer(-1);
    profiles.SelectPlayer(0);
    EXPECT_EQ(profiles.GetTotalCoins(), 0);
    EXPECT_EQ(profiles.GetPlayerName(), "Eve[COINS]TotalCoins=999");
    EXPECT_TRUE(profiles.PlayerNameExists("Eve[COINS]TotalCoins=999"));
}

TEST_F(ProfilesTest, StarsPayTheirStepsUnlessHinted) {
    struct Case {
        int puzzle;
        int before;
        bool hinted;
        int stars;
        int paid;    // -1: nothing handed over
        int stored;
    };
    // The payout is the sum of the steps climbed. Puzzle 25 from 0 to 3 pays 5 + 5 + 10 = 20,
    // puzzle 20 from 1 to 3 pays 3 + 4 = 7, and puzzle 41 from 0 to 4 pays 5 + 10 + 20 + 50 = 85.
    // Puzzles 20, 40 and 41 pin the range limits: 20 still pays by the first row, 40 by the second
    // and 41 by the third. A lower result is stored without pay, as 3 to 2 shows, while 0 and 5
    // stars change nothing.
    const Case cases[] = {
        {25, 0, false, 3, 20, 3}, {25, 0, true, 3, -1, 3},  {25, 3, false, 2, -1, 2},
        {5, 0, false, 4, 17, 4},  {41, 0, false, 4, 85, 4}, {20, 1, false, 3, 7, 3},
        {40, 2, false, 4, 30, 4}, {7, 2, false, 0, -1, 2},  {7, 2, false, 5, -1, 2},
    };
    PlayerProfiles profiles = Make();
    profiles.CreatePlayer("Ann");
    for (const Case& c : cases) {
        const std::string section = PlayerProfiles::PuzzleSection(c.puzzle);
        // Written through the plain setter, which pays nothing. Both keys are set in each round
        // because puzzle 25 comes up three times and would otherwise keep the hint or stars of the
        // case before.
        profiles.SetProfileInt(section.c_str(), "Stars", c.before);
        profiles.SetProfileInt(section.c_str(), "Hinted", c.hinted ? 1 : 0);
        coins_.clear();
        profiles.SetPuzzleStars(c.stars, c.puzzle);
        // Expects one call with the whole sum, or no call at all; a payout of 0 handed over would
        // fail too.
        EXPECT_EQ(coins_, c.paid < 0 ? std::vector<int>{} : std::vector<int>{c.paid}) << c.puzzle << " " << c.stars;
        EXPECT_EQ(profiles.GetPuzzleStars(c.puzzle), c.stored) << c.puzzle << " " << c.stars;
    }
    // The two digits are a minimum width: 7 is padded to "07", while 123 is not cut.
    EXPECT_EQ(PlayerProfiles::PuzzleSection(7), "PUZZLE07");
    EXPECT_EQ(PlayerProfiles::PuzzleSection(123), "PUZZLE123");
    EXPECT_NE(File("player0.plr").find("[PUZZLE25]"), std::string::npos);
}

TEST_F(ProfilesTest, PuzzleRecords) {
    PlayerProfiles profiles = Make();
    game_type_ = 1;
    profiles.SetLastPuzzlePlayed(9);  // no player: lost
    profiles.CreatePlayer("Ann");
    EXPECT_EQ(profiles.GetLastPuzzlePlayed(), 1);
    // Neither value is a puzzle number, since those count from 1, so both read as puzzle 1.
    for (const int stored : {0, -4}) {
        profiles.SetProfileInt(nullptr, "LastPuzzlePlayed", stored);
        EXPECT_EQ(profiles.GetLastPuzzlePlayed(), 1);
    }
    profiles.SetLastPuzzlePlayed(12);
    EXPECT_EQ(profiles.GetLastPuzzlePlayed(), 12);
    // With another game type on the screen the write of 3 is dropped and 12 stays.
    game_type_ = 0;
    profiles.SetLastPuzzlePlayed(3);
    EXPECT_EQ(profiles.GetLastPuzzlePlayed(), 12);

    puzzle_count_ = 3;
    profiles.SetPuzzleSolved(1);
    // Leaves a hole at 2, so looking at the last puzzle or the highest solved one would not be
    // enough to pass.
    profiles.SetPuzzleSolved(3);
    EXPECT_FALSE(profiles.AllPuzzlesSolved());
    profiles.SetPuzzleSolved(2);
    EXPECT_TRUE(profiles.AllPuzzlesSolved());
    EXPECT_FALSE(profiles.IsPuzzleHinted(2));
    profiles.SetPuzzleHinted(2);
    EXPECT_TRUE(profiles.IsPuzzleHinted(2));
}

TEST_F(ProfilesTest, ASavedGameCanBeContinuedOnlyWhereTheRulesAllow) {
    PlayerProfiles profiles = Make();
    FileHandle slot;
    data_.Write("save0-0.dat", "x");
    EXPECT_FALSE(profiles.SaveExists(slot, 0));  // no player
    profiles.CreatePlayer("Ann");
    // Types 1 and 3 get files as well, so that their refusal below comes from the rules for the
    // type and not from a missing save.
    for (const int type : {0, 1, 2, 3}) data_.Write("save0-" + std::to_string(type) + ".dat", "x");
    EXPECT_TRUE(profiles.SaveExists(slot, 0));
    EXPECT_TRUE(slot && slot->IsOpen());
    EXPECT_FALSE(profiles.SaveExists(slot, 1));
    EXPECT_FALSE(profiles.SaveExists(slot, 3));
    // The Factory save, type 3, depends on the game state: refused in state 0 just above, offered
    // in state 1 with the same file.
    state_ = 1;
    EXPECT_TRUE(profiles.SaveExists(slot, 3));
    EXPECT_FALSE(profiles.SaveExists(slot, 4));  // no file
    // Type 2 has a file, so here the version check alone turns it down.
    version_ok_ = false;
    EXPECT_FALSE(profiles.SaveExists(slot, 2));
}

TEST_F(ProfilesTest, CreatingOrDeletingAPlayerClearsTheNamesOngoingRows) {
    PlayerProfiles profiles = Make();
    HighScoreTable rows;
    // Rows are entered before any player exists, like those left by an earlier player of the same
    // name. Creating Ann must not let her inherit them.
    profiles.Scores().Insert("Arcade Ongoing", rows.data(), 10, true, "Ann", 500);
    profiles.Scores().Insert("Arcade Ongoing", rows.data(), 10, true, "Bob", 400);
    profiles.Scores().Insert("Karma Ongoing", rows.data(), 10, true, "Ann", 300);
    profiles.Scores().Insert("Expert Arcade Ongoing", rows.data(), 10, true, "Ann", 300);
    profiles.CreatePlayer("Ann");
    // Checks the tables in memory, which are reloaded after the removal: with Ann's 500 gone,
    // Bob's 400 moves up to the first row.
    EXPECT_EQ(tables_[kArcadeOngoingTable][0].name, "Bob");
    EXPECT_EQ(tables_[kKarmaOngoingTable][0].score, 0);
    // The Expert Ongoing rows go the same way.
    EXPECT_EQ(tables_[kExpertArcadeOngoingTable][0].score, 0);
    // Loads the table afresh, to show that the row is gone from the store and not just from the
    // tables in memory.
    profiles.Scores().Load("Expert Arcade Ongoing", rows.data(), 10);
    EXPECT_EQ(rows[0].score, 0);

    profiles.CreatePlayer("Bob");
    // Entered after Bob is created, because creating him clears the Ongoing rows of his name. The
    // deletion below is then what removes this one.
    profiles.Scores().Insert("Karma Ongoing", rows.data(), 10, true, "Bob", 300);
    profiles.DeletePlayer(1);
    profiles.Scores().Load("Karma Ongoing", rows.data(), 10);
    EXPECT_EQ(rows[0].score, 0);
}

TEST_F(ProfilesTest, ADamagedProfileReadsAsFarAsItIsSoundWithValuesInRange) {
    // Holds a null character in the middle, so the string below is built from the array's size,
    // less 1 for the terminator, instead of stopping at the null.
    static const char kBinary[] = "Name=Ann\nLastMapLocation=5\n\0\xff\xfe[\x01\n=\n[COINZ\n\x80\x81=\x82\n";
    struct Case {
        const char* what;
        std::string content;
    };
    // Each content carries the same sound values, name Ann, location 5 and 4 coins, which must
    // survive the damage around them. The truncated one ends without a line break and its last
    // value still counts. The huge level count does not fit in 64 bits, and 2147483647 stars is
    // the largest 32-bit int; both have to come back within their ranges.
    const Case cases[] = {
        {"truncated", "Name=Ann\nID=12\nLastMapLocation=5\n[COINS]\nTotalCoins=4"},
        {"binary", std::string(kBinary, sizeof kBinary - 1) + "[COINS]\nTotalCoins=4\n"},
        {"huge", "Name=Ann\nLastMapLocation=5\nFactoryLevelsCompleted=99999999999999999999\n[COINS]\n"
                 "TotalCoins=4\n[PUZZLE01]\nStars=2147483647\n"},
        {"negative", "Name=Ann\nLastMapLocation=5\nFactoryLevelsCompleted=-3\nLongestChain=-1\n[COINS]\n"
                     "TotalCoins=4\nCoinsEarnedThisGame=-50\n[PUZZLE01]\nStars=-2\n"},
        {"unknown", "Name=Ann\nLastMapLocation=5\nWhatever=1\n[MYSTERY]\nx=y\n[COINS]\nTotalCoins=4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        data.Write("player0.plr", c.content);
        KrInifile profile;
        std::int32_t current = -1;
        // Made without hooks or a run-only map, so the defaults apply. Folder, handle and current
        // number are local to the round, so no case sees the file of another.
        PlayerProfiles profiles(profile, current, app_, data.Path(), tables_);
        profiles.SelectPlayer(0);
        EXPECT_EQ(profiles.GetPlayerName(), "Ann");
        EXPECT_EQ(profiles.GetProfileInt(nullptr, "LastMapLocation"), 5);
        EXPECT_EQ(profiles.GetTotalCoins(), 4);
        const int levels = profiles.GetProfileInt(nullptr, "FactoryLevelsCompleted");
        EXPECT_TRUE(levels >= 0 && levels <= 72) << levels;
        const int stars = profiles.GetPuzzleStars(1);
        EXPECT_TRUE(stars >= 0 && stars <= 4) << stars;
        EXPECT_GE(profiles.GetProfileInt("COINS", "CoinsEarnedThisGame"), 0);
        EXPECT_GE(profiles.GetProfileInt(nullptr, "LongestChain"), 0);

        // A write keeps the rest of the player's data.
        profiles.SetProfileInt("COINS", "TotalCoins", 9);
        // Opened as a separate document, so the checks see what reached the disk and not the
        // values the view holds in memory.
        KrInifile reread = KrInifile::OpenEx((data / "player0.plr").c_str(), false, false);
        EXPECT_EQ(KrInifile::GetString(reread, "NO_SECTION", "Name"), "Ann");
        EXPECT_EQ(KrInifile::GetString(reread, "COINS", "TotalCoins"), "9");
        if (std::string(c.what) == "unknown") {
            EXPECT_EQ(KrInifile::GetString(reread, "MYSTERY", "x"), "y");
        }
    }
}

// ClampProfileValue is static and depends on its arguments alone, so a plain TEST without the
// fixture is enough.
TEST(ProfileValues, ClampedToTheirRanges) {
    struct Case {
        const char* section;
        const char* key;
        int value;
        int clamped;
    };
    // Values out of range are not all treated alike. A level count of 73 goes to the nearest
    // limit, 72, but location 29 becomes -1, no location, and not 28. A difficulty of 2 becomes 0
    // and not 1, so a damaged value cannot turn Expert on. A key without a range, like the one
    // holding -77, passes through unchanged.
    const Case cases[] = {
        {"NO_SECTION", "LastMapLocation", 28, 28},        {"NO_SECTION", "LastMapLocation", 29, -1},
        {"NO_SECTION", "LastMapLocation", -5, -1},        {"NO_SECTION", "FactoryLevelsCompleted", 73, 72},
        {"NO_SECTION", "DifficultyToPlay", 2, 0},         {"NO_SECTION", "LastPuzzlePlayed", 5000, 999},
        {"COINS", "TotalCoins", -1, 0},                   {"coins", "totalcoins", 1234, 1234},
        {"PUZZLE03", "Stars", 9, 4},                      {"NO_SECTION", "ShoppingReminderCount", INT_MAX, 1000000},
        {"NO_SECTION", "SomethingElse", -77, -77},
        // Only 1 is a standing Expert choice.
        {"NO_SECTION", "DifficultyToPlay", 1, 1},         {"NO_SECTION", "DifficultyToPlay", 77, 0},
        {"NO_SECTION", "DifficultyToPlay", -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerProfiles::ClampProfileValue(c.section, c.key, c.value), c.clamped) << c.key << " " << c.value;
}

}  // namespace
