// Start-up over a missing or damaged "game.ini", over a data folder that
// cannot be written, and over settings and player files that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/special_folders.h"
#include "engine/text/text_box.h"
#include "foundation/ini/ini_section.h"
#include "game/app/testing/dialog_script.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/testing/temp_dir.h"

namespace {

using game_testing::FreshGameTest;
using game_testing::GameHarness;

struct ConfigCase {
    const char* name;
    bool present;      // false: the root folder has no "game.ini"
    std::string text;  // its bytes
    int loadingTasks;
    TuzzlesBase::GridParams grid;
};

const TuzzlesBase::GridParams kDefaults{};

std::vector<ConfigCase> Cases() {
    std::string binary;
    for (int i = 0; i < 600; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    return {
        {"Missing", false, "", 866, kDefaults},
        {"Empty", true, "", 866, kDefaults},
        {"Binary", true, binary, 866, kDefaults},
        {"BinaryInsideValues", true,
         std::string("LoadingTasks=\x01\xff\x80\n[Game_Params]\nsquare_size=8") + '\0' +
             "0\ngrid_x_origin=\xfe\xfe\n",
         // The reader ends a line's text at its first zero byte.
         866, {0, 0, 175, 58, 15, 8, true}},
        {"HugeAndNegative", true,
         "LoadingTasks=99999999999999999999999\n[Game_Params]\nx_border_size=-5\ny_border_size=4000000000\n"
         "grid_x_origin=-99999999999999999999\ngrid_y_origin=2147483648\ntuzzle_merges=-1\n"
         "square_size=0\nallow_diagonal_merges=7\n",
         10000, {0, 300, 0, 600, 0, 8, true}},
        {"NotNumbers", true,
         "LoadingTasks=many\n[Game_Params]\ngrid_x_origin=12abc\ngrid_y_origin= \nsquare_size=0x40\n"
         "tuzzle_merges=1.5\nallow_diagonal_merges=yes\n",
         866, kDefaults},
        {"Plain", true,
         "LoadingTasks= 12 \n[Game_Params]\nx_border_size=3\ny_border_size=4\ngrid_x_origin=100\n"
         "grid_y_origin=50\ntuzzle_merges=9\nsquare_size=64\nallow_diagonal_merges=0\n",
         12, {3, 4, 100, 50, 9, 64, false}},
    };
}

class GameIniTest : public FreshGameTest, public ::testing::WithParamInterface<ConfigCase> {
protected:
    // The game's root folder becomes a folder of this test holding the
    // case's "game.ini" beside the real content archive.
    void Prepare(GameHarness& game) override {
        const ConfigCase& c = GetParam();
        const std::string real = std::string(KR_GAME_DIR) + "/tuzzles.DAT";
        std::filesystem::create_symlink(real, root_.File("tuzzles.DAT"));
        if (c.present) root_.Write("game.ini", c.text);
        ASSERT_TRUE(game.App().WriteString("RootDir", root_.Path()));
    }

    kr_testing::TempDir root_;
};

TEST_P(GameIniTest, StartsWithSaneValues) {
    const ConfigCase& c = GetParam();
    ASSERT_EQ(Game().State(), kLoadingState);
    const TuzzlesBase::GridParams& grid = App().m_GridParams;
    EXPECT_EQ(grid.xBorderSize, c.grid.xBorderSize);
    EXPECT_EQ(grid.yBorderSize, c.grid.yBorderSize);
    EXPECT_EQ(grid.gridXOrigin, c.grid.gridXOrigin);
    EXPECT_EQ(grid.gridYOrigin, c.grid.gridYOrigin);
    EXPECT_EQ(grid.tuzzleMerges, c.grid.tuzzleMerges);
    EXPECT_EQ(grid.squareSize, c.grid.squareSize);
    EXPECT_EQ(grid.allowDiagonalMerges, c.grid.allowDiagonalMerges);
    // The loading list reads the step count as the top section's number.
    EXPECT_EQ(KrInifile::GetGlobalSection(App().m_GameIni).GetInt("LoadingTasks", 0), c.loadingTasks);
    // The game goes on updating.
    Game().Step(5);
    EXPECT_FALSE(App().shutDown);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameIniTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

class ShippedConfigTest : public FreshGameTest {};

TEST_F(ShippedConfigTest, GivesItsOwnValues) {
    const TuzzlesBase::GridParams& grid = App().m_GridParams;
    EXPECT_EQ(grid.gridXOrigin, 175);
    EXPECT_EQ(grid.gridYOrigin, 58);
    EXPECT_EQ(grid.squareSize, 80);
    EXPECT_EQ(grid.tuzzleMerges, 15);
    EXPECT_TRUE(grid.allowDiagonalMerges);
    EXPECT_EQ(KrInifile::GetGlobalSection(App().m_GameIni).GetInt("LoadingTasks", 0), 866);
    EXPECT_TRUE(App().m_DataFolderUsable);
}

// A data folder that cannot be written: a link to a folder of the process
// file system, where nobody (not even the super-user, which the tests may run
// as) can create a file; or a plain file where the folder must be, so that
// it cannot even be created.
enum class BadDataFolder { kUnwritable, kAFileInItsPlace };

class UnwritableDataFolderTest : public FreshGameTest, public ::testing::WithParamInterface<BadDataFolder> {
protected:
    void Prepare(GameHarness& game) override {
        const std::string company = "Krandell Games";  // the company when "game.ini" names none
        const std::filesystem::path folder =
            std::filesystem::path(SpecialFolders::AppData()) / company / game.App().GetTitle().c_str();
        std::filesystem::create_directories(folder.parent_path());
        if (GetParam() == BadDataFolder::kUnwritable) {
            std::filesystem::create_directory_symlink("/proc/self/fdinfo", folder);
        } else {
            std::ofstream(folder) << "not a folder";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableDataFolderTest,
                         ::testing::Values(BadDataFolder::kUnwritable, BadDataFolder::kAFileInItsPlace));

TEST_P(UnwritableDataFolderTest, TheGameStartsPlaysAndTellsOnce) {
    ASSERT_EQ(Game().State(), kLoadingState);
    ASSERT_NE(Game().DataDir().find("Krandell Games"), std::string::npos) << Game().DataDir();
    EXPECT_FALSE(App().m_DataFolderUsable);
    EXPECT_FALSE(platform::CreateNewFile(Game().DataDir() + "probe"));

    // A new player is made for this run, and no file is.
    App().CreatePlayer("Ann");
    EXPECT_TRUE(App().PlayerExists(0));
    EXPECT_EQ(App().GetPlayerName(), "Ann");
    EXPECT_FALSE(std::filesystem::exists(Game().DataDir() + "player0.plr"));

    // The loading list, then the title: the popup comes once and is answered.
    Game().AnswerDialogs({1});
    App().loaderStarted = true;
    App().RunLoadingTasks();
    App().loaderFinished = true;
    ASSERT_TRUE(Game().WaitForState(kIntroState));
    ASSERT_TRUE(Game().StepUntil([&] { return Game().DialogsAnswered() == 1; }, 500));
    EXPECT_TRUE(App().m_ToldDataFolderUnusable);
    Game().Step(50);
    EXPECT_EQ(Game().DialogsAnswered(), 1);
    EXPECT_EQ(Game().State(), kIntroState);
}

// A data folder where a save could not be written, as a read-only folder
// or a full disk leaves it (a full disk still takes an empty file): the
// start-up check finds it, leaves nothing behind, and the player is told
// once at the title.
class FaultedDataFolderTest : public FreshGameTest, public ::testing::WithParamInterface<platform::WriteFault> {
protected:
    void Prepare(GameHarness& game) override {
        const std::filesystem::path folder =
            std::filesystem::path(SpecialFolders::AppData()) / "Krandell Games" / game.App().GetTitle().c_str();
        std::filesystem::create_directories(folder);
        fault_.emplace(folder.string(), GetParam());
    }
    void TearDown() override {
        fault_.reset();
        FreshGameTest::TearDown();
    }
    std::optional<platform::ScopedWriteFault> fault_;
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultedDataFolderTest,
                         ::testing::Values(platform::WriteFault::kNotWritable, platform::WriteFault::kDiskFull),
                         [](const ::testing::TestParamInfo<platform::WriteFault>& info) {
                             return info.param == platform::WriteFault::kDiskFull ? "DiskFull" : "NotWritable";
                         });

TEST_P(FaultedDataFolderTest, TheStartUpCheckFindsItAndThePlayerIsToldOnce) {
    ASSERT_EQ(Game().State(), kLoadingState);
    ASSERT_NE(Game().DataDir().find("Krandell Games"), std::string::npos) << Game().DataDir();
    EXPECT_FALSE(App().m_DataFolderUsable);
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(Game().DataDir()))
        EXPECT_EQ(entry.name.find(".write_check"), std::string::npos) << "the probe is left: " << entry.name;

    std::vector<std::string> told;
    DialogScript script(App());
    script.RecordInformation(told);
    App().loaderStarted = true;
    App().RunLoadingTasks();
    App().loaderFinished = true;
    ASSERT_TRUE(Game().WaitForState(kIntroState));
    ASSERT_TRUE(Game().StepUntil([&] { return !told.empty(); }, 500));
    Game().Step(50);
    EXPECT_EQ(told, std::vector<std::string>{TuzzlesBase::DataFolderUnusableText()});
    EXPECT_EQ(Game().State(), kIntroState);
}

// The notice's promise kept: after it, PLAY makes a player from the name
// entered, for this run only, and every mode plays; nothing is written.
TEST_P(FaultedDataFolderTest, APlayerIsMadeForThisRunAndPlaysEveryMode) {
    std::vector<std::string> told;
    DialogScript script(App());
    script.RecordInformation(told).Wait(3);
    for (char c : std::string("ann\r")) script.Key(static_cast<unsigned char>(c));
    App().loaderStarted = true;
    App().RunLoadingTasks();
    App().loaderFinished = true;
    ASSERT_TRUE(Game().WaitForState(kIntroState));
    ASSERT_TRUE(Game().StepUntil([&] { return !told.empty(); }, 500));
    ASSERT_TRUE(Game().EnterTownFromTitle());
    EXPECT_TRUE(script.Done());
    ASSERT_TRUE(App().HasPlayer());
    EXPECT_EQ(App().GetPlayerName(), "ANN");
    EXPECT_EQ(App().m_CurrentPlayer, 0);

    // The player's values live for the run.
    App().SetProfileInt("COINS", "TotalCoins", 400);
    EXPECT_EQ(App().GetTotalCoins(), 400);
    for (const int mode : {kArcadeGame, kKarmaGame, kPuzzleGame, kFactoryGame}) {
        SCOPED_TRACE(mode);
        Game().AnswerDialogs({1, 1, 1, 1});
        Playing& playing = Game().StartMode(mode);
        Game().Step(200);
        EXPECT_EQ(Game().State(), kPlayingState);
        EXPECT_EQ(playing.gameType, mode);
        EXPECT_TRUE(App().HasPlayer());
        if (mode == kPuzzleGame || mode == kFactoryGame) continue;
        // MENU, SAVE AND QUIT: back to the town, the game left unsaved.
        Game().AnswerDialogs({6});
        Game().Click(playing.m_MenuButton.GetCenterX(), playing.m_MenuButton.GetCenterY());
        EXPECT_TRUE(Game().WaitForState(kVuzivedorState, 500));
        EXPECT_FALSE(App().SaveExists(mode));
    }
    App().SwitchToState(kIntroState);
    EXPECT_EQ(App().GetTotalCoins(), 400);

    // PLAY goes straight to the town with the player of this run.
    ASSERT_TRUE(Game().EnterTownFromTitle());
    EXPECT_EQ(App().GetPlayerName(), "ANN");
    // Nothing of it was written, nor named for the next start.
    fault_.reset();
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(Game().DataDir()))
        EXPECT_TRUE(entry.name.find("player") == std::string::npos && entry.name.find("save") == std::string::npos)
            << entry.name;
    std::uint32_t recorded = 0;
    EXPECT_TRUE(!App().ReadDword("CurrentPlayer", recorded) || recorded == 0xFFFFFFFFu);
}

TEST_F(ShippedConfigTest, TheStartUpCheckLeavesNothingInTheDataFolder) {
    EXPECT_TRUE(App().m_DataFolderUsable);
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(Game().DataDir()))
        EXPECT_EQ(entry.name.find(".write_check"), std::string::npos) << "the probe is left: " << entry.name;
}

// A settings file and a player's file that are there but cannot be read
// (another account's, as after a start through sudo, or without read
// permission): the game plays on its defaults, each is told once in plain
// words, and neither file is ever written over, so the player gets
// everything back once the file is readable again.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files that cannot be opened (another account's) and files whose read
// fails part way (a failing disk) alike.
class UnreadableFilesTest : public FreshGameTest, public ::testing::WithParamInterface<platform::ReadFault> {
protected:
    void Prepare(GameHarness& game) override {
        ASSERT_TRUE(game.App().WriteDword(1, "AskedWidescreen"));
        ASSERT_TRUE(game.App().WriteDword(0, "CurrentPlayer"));
        // The data folder as the start-up will find it (the company when
        // "game.ini" names none).
        const std::string folder =
            SpecialFolders::AppData() + "Krandell Games/" + game.App().GetTitle().c_str() + "/";
        std::filesystem::create_directories(folder);
        player_ = folder + "player0.plr";
        std::ofstream(player_) << "Name=Ann\n[COINS]\nTotalCoins=400\n";
        settingsBytes_ = Bytes(game.RegistryFile());
        playerBytes_ = Bytes(player_);
        settingsDenied_.emplace(game.RegistryFile(), GetParam());
        playerDenied_.emplace(player_, GetParam());
        platform::SetRegistryFile(game.RegistryFile());  // read afresh: now it cannot be
    }
    void TearDown() override {
        settingsDenied_.reset();
        playerDenied_.reset();
        FreshGameTest::TearDown();
    }
    std::string player_, settingsBytes_, playerBytes_;
    std::optional<platform::ScopedReadDenied> settingsDenied_, playerDenied_;
};

INSTANTIATE_TEST_SUITE_P(ReadFaults, UnreadableFilesTest,
                         ::testing::Values(platform::ReadFault::kDenied, platform::ReadFault::kFailsPartWay),
                         [](const ::testing::TestParamInfo<platform::ReadFault>& info) {
                             return info.param == platform::ReadFault::kDenied ? "CannotBeOpened" : "FailsPartWay";
                         });

TEST_P(UnreadableFilesTest, AreKeptAsTheyAreAndToldOnce) {
    ASSERT_EQ(Game().State(), kLoadingState);
    EXPECT_TRUE(App().m_SettingsUnreadable);
    EXPECT_FALSE(App().m_AskedWidescreen);  // the defaults
    EXPECT_EQ(App().m_CurrentPlayer, -1);

    std::vector<std::string> told;
    DialogScript script(App());
    script.RecordInformation(told, 2);
    App().loaderStarted = true;
    App().RunLoadingTasks();
    App().loaderFinished = true;
    ASSERT_TRUE(Game().WaitForState(kIntroState));
    ASSERT_TRUE(Game().StepUntil([&] { return !told.empty(); }, 500));
    EXPECT_EQ(told, std::vector<std::string>{TuzzlesBase::SettingsUnreadableText(Game().RegistryFile())});

    // The player is chosen from the list: its file is there, but unreadable.
    App().SelectPlayer(0);
    EXPECT_EQ(App().GetTotalCoins(), 0);
    EXPECT_EQ(App().UnreadablePlayerFile(), player_);
    ASSERT_TRUE(Game().StepUntil([&] { return told.size() == 2; }, 500));
    EXPECT_EQ(told[1], TuzzlesBase::PlayerFileUnreadableText(player_));
    // Every letter of both, for the usual places of the files, is one the
    // box's font can draw.
    for (const std::string& text :
         {TuzzlesBase::SettingsUnreadableText("/home/ann/.config/krandell/registry.txt"),
          TuzzlesBase::PlayerFileUnreadableText("/home/ann/.local/share/Krandell Games/Tuzzles/player0.plr")})
        for (char c : text) EXPECT_TRUE(c == ' ' || App().m_pDialogFont->HasCharacter(c)) << "'" << c << "' in " << text;

    // Play goes on in memory; nothing reaches either file, and each is told
    // only once.
    App().SetProfileInt("COINS", "TotalCoins", 150);
    EXPECT_EQ(App().GetTotalCoins(), 150);
    std::uint32_t value = 0;
    ASSERT_TRUE(App().WriteDword(7, "AskedWidescreen"));
    EXPECT_TRUE(App().ReadDword("AskedWidescreen", value));
    EXPECT_EQ(value, 7u);
    Game().Step(50);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(Bytes(Game().RegistryFile()), settingsBytes_);
    EXPECT_EQ(Bytes(player_), playerBytes_);
    EXPECT_FALSE(std::filesystem::exists(Game().RegistryFile() + ".damaged"));

    // Readable again, the settings are all there.
    settingsDenied_.reset();
    platform::SetRegistryFile(Game().RegistryFile());
    EXPECT_FALSE(platform::RegistryFileUnreadable());
    EXPECT_TRUE(App().ReadDword("AskedWidescreen", value));
    EXPECT_EQ(value, 1u);
}

}  // namespace
