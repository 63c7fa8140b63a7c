// The settings and the players' files as the program writes them: once a
// moment and only when they change, whole (a high-score table with its
// check value, a purchase with its price), and, when the disk refuses them,
// told once and written as soon as it takes them again.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/app/write_moments.h"
#include "foundation/ini/ini_file.h"
#include "game/app/highscores.h"
#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "game/app/unwritten_notice.h"
#include "game/frontend/town_locations.h"
#include "game/frontend/vuzivedor.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/registry_file.h"
#include "platform/write_behind.h"

namespace player_data_writes {

using game_testing::GameHarness;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the writes of each file as they run, and calls a hook before each.
class WriteWatch {
public:
    WriteWatch() {
        Current() = this;
        platform::SetWriteRunHookForTesting(&Ran);
    }
    ~WriteWatch() {
        platform::SetWriteRunHookForTesting(nullptr);
        Current() = nullptr;
    }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    std::map<std::string, int> Take() {
        std::lock_guard<std::mutex> g(lock_);
        std::map<std::string, int> taken;
        taken.swap(counts_);
        return taken;
    }
    std::function<void(const std::string& file)> beforeEach;

private:
    static WriteWatch*& Current() {
        static WriteWatch* current = nullptr;
        return current;
    }
    static void Ran(const std::string& file) {
        WriteWatch* watch = Current();
        if (watch == nullptr) return;
        {
            std::lock_guard<std::mutex> g(watch->lock_);
            ++watch->counts_[file];
        }
        if (watch->beforeEach) watch->beforeEach(file);
    }

    std::mutex lock_;
    std::map<std::string, int> counts_;
};

// Every high-score table in a settings file's text with its check value:
// false when a table is there without the check value of its own rows, as
// a start would find it damaged.
bool TablesAreWhole(const std::string& settingsFile) {
    bool unreadable = false;
    const platform::RegistryTree tree = platform::LoadRegistryFile(settingsFile, &unreadable);
    std::function<bool(const platform::RegistryKey&, bool)> whole = [&](const platform::RegistryKey& key,
                                                                         bool scores) {
        if (scores) {
            for (const auto& [name, value] : key.values) {
                if (name.size() >= 5 && name.compare(name.size() - 5, 5, "Check") == 0) continue;
                const auto check = key.values.find(name + "Check");
                if (check == key.values.end()) return false;
                const std::string text(value.data.begin(), value.data.end());
                const std::string sum(check->second.data.begin(), check->second.data.end());
                if (sum.c_str() != HighScores::CheckValueOf(text.c_str())) return false;
            }
        }
        for (const auto& [name, sub] : key.sub_keys)
            if (!whole(*sub, name == HighScores::kSubKey)) return false;
        return true;
    };
    return whole(tree.root, false);
}

// A player's file's value as its text holds it ("" when missing).
std::string ProfileValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

constexpr int kStartCoins = 500;

// The shared application with one player holding coins, in the town.
class PlayerDataWritesTest : public game_testing::OnePlayerGameTest {
protected:
    PlayerDataWritesTest() : OnePlayerGameTest("WRITER") {}
    void SetUp() override {
        OnePlayerGameTest::SetUp();
        App().SetProfileInt("COINS", "TotalCoins", kStartCoins);
    }
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    bool EnterTown() {
        if (!Game().EnterTownFromTitle()) return false;
        Game().CloseFactoryGuide();
        return true;
    }
    std::string PlayerFile() const { return game_->DataDir() + "player0.plr"; }
    void InsertHighScore(const char* name, int score) {
        HighScoreTable rows;
        App().GetHighScores().Insert("Arcade", rows.data(), kHighScoreRows, true, name, score);
    }
};

// Each moment writes each file at most once, the files it changed exactly
// once, and nothing when nothing changed.
TEST_F(PlayerDataWritesTest, EachMomentWritesEachFileItChangedOnce) {
    ASSERT_TRUE(EnterTown());
    struct Moment {
        const char* name;
        std::function<void()> run;
        int settingsWrites;  // -1: at most one
        int playerWrites;
    };
    const Moment moments[] = {
        {"an update of the town", [&] { Game().Step(1); }, 0, 0},
        {"the current player chosen again", [&] { App().SelectPlayer(App().m_CurrentPlayer); }, 0, 0},
        {"a high score", [&] { InsertHighScore("WRITER", 2000000); }, 1, 0},
        {"the same coins set again", [&] { App().SetProfileInt("COINS", "TotalCoins", App().GetTotalCoins()); }, 0, 0},
        {"a purchase", [&] { Town().Construct(town::kGlorpBridge); }, 0, 1},
        {"options APPLY",
         [&] {
             Game().AnswerDialogs({5});
             App().ShowOptionsDialog();
         },
         -1, -1},
        {"a new player", [&] { App().CreatePlayer("SECOND"); }, 1, 1},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        WriteWatch watch;
        {
            const Kr::WriteMoment moment;
            m.run();
        }
        int settings = 0;
        int players = 0;
        for (const auto& [file, count] : watch.Take()) {
            EXPECT_LE(count, 1) << file;
            if (file == Game().RegistryFile()) settings += count;
            if (file.find(".plr") != std::string::npos) players += count;
        }
        if (m.settingsWrites >= 0) {
            EXPECT_EQ(settings, m.settingsWrites);
        }
        if (m.playerWrites >= 0) {
            EXPECT_EQ(players, m.playerWrites);
        }
    }
    // The purchase and its price reached the file in its one write.
    const std::string text = FileText(PlayerFile());
    EXPECT_EQ(ProfileValue(text, "BOUGHT_LOC1"), "1");
    EXPECT_EQ(ProfileValue(text, "TotalCoins"), std::to_string(kStartCoins - Town().locations[town::kGlorpBridge].price));
}

// A first start writes its settings once, whatever it sets up.
class StartUpWritesTest : public game_testing::FreshGameTest {
protected:
    void Prepare(GameHarness&) override { watch_.emplace(); }
    void TearDown() override {
        watch_.reset();
        FreshGameTest::TearDown();
    }
    std::optional<WriteWatch> watch_;
};

TEST_F(StartUpWritesTest, WritesEachFileOnce) {
    const std::map<std::string, int> counts = watch_->Take();
    EXPECT_EQ(counts.count(Game().RegistryFile()), 1u);
    for (const auto& [file, count] : counts) EXPECT_EQ(count, 1) << file;
}

// What a start would find at any instant, a write killed or failed
// included, is the state before a moment or after it: a table always with
// its own check value, a building never without its price paid.
TEST_F(PlayerDataWritesTest, AStartNeverFindsHalfAMoment) {
    ASSERT_TRUE(EnterTown());
    std::vector<std::string> settingsSeen;
    std::vector<std::string> playerSeen;
    WriteWatch watch;
    watch.beforeEach = [&](const std::string&) {
        settingsSeen.push_back(FileText(Game().RegistryFile()));
        playerSeen.push_back(FileText(PlayerFile()));
    };
    const int price = Town().locations[town::kGlorpBridge].price;
    // A write that fails part way (a full disk) leaves the state before.
    {
        const Kr::WriteMoment moment;
        InsertHighScore("FIRST", 3000000);
        Town().Construct(town::kGlorpBridge);
        const platform::ScopedWriteFault full(platform::FolderOf(Game().RegistryFile()), platform::WriteFault::kDiskFull);
        const platform::ScopedWriteFault fullToo(Game().DataDir(), platform::WriteFault::kDiskFull);
        Kr::CommitWrites();
        EXPECT_TRUE(TablesAreWhole(Game().RegistryFile()));
        EXPECT_EQ(ProfileValue(FileText(PlayerFile()), "BOUGHT_LOC1"), "");
        InsertHighScore("SECOND", 2500000);
    }
    settingsSeen.push_back(FileText(Game().RegistryFile()));
    playerSeen.push_back(FileText(PlayerFile()));
    for (const std::string& text : playerSeen) {
        const bool bought = ProfileValue(text, "BOUGHT_LOC1") == "1";
        EXPECT_EQ(ProfileValue(text, "TotalCoins"), std::to_string(bought ? kStartCoins - price : kStartCoins)) << text;
    }
    EXPECT_EQ(ProfileValue(playerSeen.back(), "BOUGHT_LOC1"), "1");
    platform::SetRegistryFile(Game().RegistryFile());  // as a new start reads it
    HighScoreTable rows;
    App().GetHighScores().Load("Arcade", rows.data(), kHighScoreRows);
    EXPECT_EQ(rows[0].name, "FIRST");
    EXPECT_EQ(rows[1].name, "SECOND");
    for (std::size_t i = 0; i < settingsSeen.size(); ++i) {
        const std::string copy = Game().DataDir() + "seen_registry.txt";
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << settingsSeen[i];
        EXPECT_TRUE(TablesAreWhole(copy)) << "the file as it stood before write " << i;
        platform::RemoveFile(copy);
    }
}

// One table of disk faults: a write of the settings or of a player's file
// that fails is told once, in plain words; what it held stays in play and is
// written as soon as the disk takes it, at the latest at the end of the run.
// A new player whose file cannot be made plays for this run only, and is
// told so.
class RefusedWritesTest : public ::testing::Test {
protected:
    void SetUp() override { game_ = &GameHarness::Loaded(GameHarness::kClockStart); }
    void TearDown() override { GameHarness::TearDown(); }
    GameHarness& Game() { return *game_; }
    game_testing::HarnessApp& App() { return game_->App(); }
    GameHarness* game_ = nullptr;
};

TEST_F(RefusedWritesTest, AreToldOnceAndWrittenWhenTheDiskTakesThem) {
    App().CreatePlayer("ANN");
    App().SetProfileInt("COINS", "TotalCoins", kStartCoins);
    ASSERT_TRUE(Game().EnterTownFromTitle());
    Game().CloseFactoryGuide();
    Vuzivedor& town = *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState));
    const std::string settingsFolder = platform::FolderOf(Game().RegistryFile());
    const std::string playerFile = Game().DataDir() + "player0.plr";

    struct Case {
        const char* what;
        bool settings;  // else the data folder
        platform::WriteFault fault;
        std::function<void()> change;
        std::function<bool()> written;  // the change found in its file
        std::string told;               // "" when told already
    };
    const auto tableHolds = [&](const char* name) {
        return [&, name] { return FileText(Game().RegistryFile()).find(name) != std::string::npos; };
    };
    const auto insert = [&](const char* name, int score) {
        return [&, name, score] {
            HighScoreTable rows;
            App().GetHighScores().Insert("Arcade", rows.data(), kHighScoreRows, true, name, score);
        };
    };
    const Case cases[] = {
        {"a high score, the settings' folder read-only", true, platform::WriteFault::kNotWritable,
         insert("HIGHEST", 5000000), tableHolds("HIGHEST"),
         UnwrittenNotice::SettingsText(platform::ERROR_ACCESS_DENIED)},
        {"a high score, the disk full", true, platform::WriteFault::kDiskFull, insert("HIGHER", 4000000),
         tableHolds("HIGHER"), ""},
        {"a purchase, the disk full", false, platform::WriteFault::kDiskFull,
         [&] { town.Construct(town::kGlorpBridge); },
         [&] { return ProfileValue(FileText(playerFile), "BOUGHT_LOC1") == "1"; },
         UnwrittenNotice::PlayerText(platform::ERROR_DISK_FULL, false)},
        {"coins, the data folder read-only", false, platform::WriteFault::kNotWritable,
         [&] { App().SetProfileInt("COINS", "TotalCoins", 7); },
         [&] { return ProfileValue(FileText(playerFile), "TotalCoins") == "7"; }, ""},
    };
    std::vector<std::string> told;
    DialogScript script(App());
    script.RecordInformation(told, 8);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const platform::ScopedWriteFault fault(c.settings ? settingsFolder : Game().DataDir(), c.fault);
            {
                const Kr::WriteMoment moment;
                c.change();
            }
            Game().Step(10);
            EXPECT_FALSE(c.written()) << "nothing of it reached the file";
            Game().Step(10);
        }
        if (!c.told.empty()) expected.push_back(c.told);
        EXPECT_EQ(told, expected);
        // The disk takes it again: the next moment with a change writes it
        // (the run's end would, too).
        {
            const Kr::WriteMoment moment;
            App().m_Game.score = App().m_Game.score + 1;  // a moment that changes no file
        }
        Kr::FinishWrites();
        EXPECT_TRUE(c.written());
    }
    HighScoreTable rows;
    App().GetHighScores().Load("Arcade", rows.data(), kHighScoreRows);
    EXPECT_EQ(rows[0].name, "HIGHEST");
    EXPECT_EQ(rows[1].name, "HIGHER");

    // A new player on a full disk: kept for this run only, and told.
    int made = -1;
    {
        const platform::ScopedWriteFault full(Game().DataDir(), platform::WriteFault::kDiskFull);
        const Kr::WriteMoment moment;
        made = App().CreatePlayer("BOB");
    }
    EXPECT_TRUE(App().IsRunOnlyPlayer(made));
    Game().Step(20);
    expected.push_back(UnwrittenNotice::PlayerText(platform::ERROR_DISK_FULL, true));
    EXPECT_EQ(told, expected);
    Kr::FinishWrites();
    EXPECT_FALSE(platform::PathExists(Game().DataDir() + "player" + std::to_string(made) + ".plr"));
}

}  // namespace player_data_writes
