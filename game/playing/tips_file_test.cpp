/*
 * Checks how TipsFile turns an ini file into tip sections for one game type, and what it reports
 * about damaged input. Most cases write a small file into a temporary folder, open it as a
 * KrInifile and compare the sections and errors that Read returns with exact expectations. Two
 * further cases go through TipsFile::Open: one checks which folder wins, the other checks the tips
 * in the game folder itself.
 */
#include "game/playing/tips_file.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"

namespace {

// Joins the errors into one text for a failure message, so a failed check shows what was reported
// and not just a count.
std::string TipTexts(const std::vector<LevelFileError>& errors) {
    std::string out;
    for (const LevelFileError& e : errors) out += e.Text() + "\n";
    return out;
}

std::vector<std::string> Names(const std::vector<TipsFile::Section>& sections) {
    std::vector<std::string> names;
    for (const TipsFile::Section& s : sections) names.push_back(s.name);
    return names;
}

class TipsFileTest : public ::testing::Test {
protected:
    // The file stays on disk for the whole test because dir_ is a fixture member. A second call
    // within one test would replace the first file, as the name is fixed.
    KrInifile Write(const std::string& text) {
        const std::string path = dir_.Write("tips.ini", text);
        return KrInifile::OpenEx(path.c_str(), false, false);
    }
    kr_testing::TempDir dir_;
};

// The doubled backslash puts a backslash and an n into the file, not a line break. It comes back
// unchanged inside one tip, so ARCADE_0 counts two tips although its text could show as three
// lines.
TEST_F(TipsFileTest, ASectionBelongsToEveryModeWhoseNumberItsNameHolds) {
    const KrInifile file = Write(
        "; tips\r\n[ARCADE_0]\r\nMerge!\r\nChain\\nmerges\r\n[KARMA_2]\r\nCalm.\r\n[MORE_ARCADE_0]\r\n  Again  \r\n");
    std::vector<LevelFileError> errors;
    const std::vector<TipsFile::Section> arcade = TipsFile::Read(file, "tips.ini", 0, &errors);
    EXPECT_EQ(Names(arcade), (std::vector<std::string>{"ARCADE_0", "MORE_ARCADE_0"}));
    ASSERT_EQ(arcade.size(), 2u);
    EXPECT_EQ(arcade[0].tips, "Merge!\nChain\\nmerges\n");
    EXPECT_EQ(arcade[0].count, 2);
    EXPECT_EQ(arcade[1].tips, "Again\n") << "tips are trimmed";
    EXPECT_EQ(Names(TipsFile::Read(file, "tips.ini", 2, &errors)), (std::vector<std::string>{"KARMA_2"}));
    EXPECT_TRUE(TipsFile::Read(file, "tips.ini", 1, &errors).empty()) << "no Puzzle section: no tip page";
    EXPECT_TRUE(errors.empty()) << TipTexts(errors);
    // The digits are taken one by one and returned in ascending order: "10" means modes 1 and 0,
    // not mode ten. A 9 matches no mode and gives an empty list.
    EXPECT_EQ(TipsFile::TypesOfName("TIPS_10"), (std::vector<int>{0, 1}));
    EXPECT_TRUE(TipsFile::TypesOfName("TIPS_9").empty());
}

TEST_F(TipsFileTest, DamageIsReportedWithFileAndLineAndOnlyTheGoodTipsAreKept) {
    // One character over the limit, the shortest tip that must be refused.
    const std::string longTip(TipsFile::kMaxTipLength + 1, 'x');
    const std::string text = std::string("stray tip\n") +    // 1
                             "[ARCADE_0]\n" +                 // 2
                             "Good one\n" +                   // 3
                             "; a comment\n" +                // 4
                             longTip + "\n" +                 // 5
                             "a\\nb\\nc\\nd\\ne\\nf\\ng\n" +  // 6
                             "bad\x01tip\n" +                 // 7
                             "[NOTHING]\n" +                  // 8
                             "Never shown\n" +                // 9
                             "[TIPS_10]\n" +                  // 10
                             "Arcade or Puzzle\n" +           // 11
                             "[EMPTY_0]\n" +                  // 12
                             "// only comments\n" +           // 13
                             "[arcade_0]\n" +                 // 14
                             "Twice\n";                       // 15
    const KrInifile file = Write(text);
    std::vector<LevelFileError> errors;
    const std::vector<TipsFile::Section> arcade = TipsFile::Read(file, "Config\\tips.ini", 0, &errors);
    EXPECT_EQ(Names(arcade), (std::vector<std::string>{"ARCADE_0", "TIPS_10"}));
    ASSERT_FALSE(arcade.empty());
    EXPECT_EQ(arcade[0].tips, "Good one\n");

    struct Expected {
        int line;
        const char* words;
    };
    const Expected expected[] = {
        {1, "before the first section"}, {5, "longer than"},       {6, "more than 6 lines"},
        {7, "control character"},        {9, "names no game type"}, {11, "several modes: Arcade, Puzzle"},
        {0, "[EMPTY_0] holds no tip"},   {0, "[arcade_0] appears again"},
    };
    // Stops the test on a different count, since the loop below uses the same index for both
    // lists.
    ASSERT_EQ(errors.size(), std::size(expected)) << TipTexts(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].file, "Config\\tips.ini");
        EXPECT_EQ(errors[i].line, expected[i].line) << errors[i].Text();
        EXPECT_NE(errors[i].message.find(expected[i].words), std::string::npos) << errors[i].Text();
    }
}

TEST_F(TipsFileTest, ManyProblemsAreSummedUpAfterTheFirstForty) {
    std::string text = "[T_0]\n";
    for (int i = 0; i < 100; ++i) text += std::string(TipsFile::kMaxTipLength + 5, 'y') + "\n";
    std::vector<LevelFileError> errors;
    // The 100 long tips give 100 errors, and the section left without a tip gives one more. Of
    // these 101 the first 40 are listed and the closing entry counts the other 61.
    EXPECT_TRUE(TipsFile::Read(Write(text), "t.ini", 0, &errors).empty());
    ASSERT_EQ(errors.size(), static_cast<std::size_t>(TipsFile::kMaxErrors) + 1);
    EXPECT_EQ(errors.back().message, "61 more problems");
}

TEST_F(TipsFileTest, TheRootFolderIsAskedFirstThenTheDataFolder) {
    kr_testing::TempDir root;
    kr_testing::TempDir data;
    // Starts with old text to prove that Open clears it when neither folder has the file.
    std::string shown = "stale";
    EXPECT_EQ(TipsFile::Open(root.Path(), data.Path(), &shown).GetDocument(), nullptr);
    EXPECT_EQ(shown, "");

    data.Write("Config/tips.ini", "[D_0]\nfrom data\n");
    EXPECT_EQ(TipsFile::Read(TipsFile::Open(root.Path(), data.Path(), &shown), shown, 0, nullptr).at(0).name, "D_0");
    EXPECT_EQ(shown, data.Path() + TipsFile::kFile);

    // The data folder's file is still there, so getting R_0 proves the order. The odd case of the
    // name shows that the lookup ignores case, while the shown path keeps the spelling of kFile.
    root.Write("config/TIPS.INI", "[R_0]\nfrom root\n");
    EXPECT_EQ(TipsFile::Read(TipsFile::Open(root.Path(), data.Path(), &shown), shown, 0, nullptr).at(0).name, "R_0");
    EXPECT_EQ(shown, root.Path() + TipsFile::kFile);
}

// The tips the game ships, read from the generated game folder.
TEST(ShippedTipsTest, EveryModeHasTipsAndEverySectionNamesOneModeOnly) {
    std::string shown;
    const KrInifile file = TipsFile::Open(std::string(KR_GAME_DIR) + "/", std::string(), &shown);
    // Without the file the loop below would only report missing sections, so the test stops here
    // with the path it looked in.
    ASSERT_FALSE(shown.empty()) << "no " << TipsFile::kFile << " in " << KR_GAME_DIR;
    for (int type = 0; type < 5; ++type) {
        std::vector<LevelFileError> errors;
        const std::vector<TipsFile::Section> sections = TipsFile::Read(file, shown, type, &errors);
        EXPECT_TRUE(errors.empty()) << TipTexts(errors);
        ASSERT_FALSE(sections.empty()) << "game type " << type;
        for (const TipsFile::Section& s : sections) {
            // A name with a second mode digit would return two types and fail here, even though
            // Read accepts such a section.
            EXPECT_EQ(TipsFile::TypesOfName(s.name), std::vector<int>{type}) << s.name;
            EXPECT_GE(s.count, 3) << s.name;
        }
    }
}

}  // namespace
