/*
 * Drives Awards over a profile file in a temporary directory and over documents without a path.
 * The fixture's popup hook records each award index and message in shown_, in the order they come,
 * so a test can check both what was granted and in which sequence. shown_ grows through a whole
 * test unless the test clears it.
 */
#include "game/app/awards.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace {

class AwardsTest : public ::testing::Test {
protected:
    AwardsTest() {
        profile_ = KrInifile::OpenEx((data_ / "player0.plr").c_str(), false, true);
    }
    Awards Make() {
        // The hook captures the fixture and the Awards object refers to profile_, so neither may
        // be used after the fixture is gone.
        return Awards(profile_, [this](const std::string& message, int index) { shown_.emplace_back(index, message); });
    }
    std::vector<int> ShownIndexes() const {
        std::vector<int> indexes;
        for (const auto& shown : shown_) indexes.push_back(shown.first);
        return indexes;
    }

    kr_testing::TempDir data_;
    KrInifile profile_;
    std::vector<std::pair<int, std::string>> shown_;
};

TEST_F(AwardsTest, CombosGrantTheirAwardsInOrderAndKeepTheLargest) {
    Awards awards = Make();
    // 55 lies above the thresholds 39 and 49 but not 59, hence awards 0 and 1 from one report.
    EXPECT_TRUE(awards.Check(55, Awards::kCombo));
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(shown_[1].second, "CONGRATULATIONS! YOU JUST EARNED THE 50 GLORP COMBO AWARD");
    EXPECT_EQ(awards.LargestCombo(), 55);
    EXPECT_TRUE(awards.IsEarned(0) && awards.IsEarned(1) && !awards.IsEarned(2));
    shown_.clear();
    // Awards 0 is already earned and 45 is below the stored 55, so neither a flag nor the record
    // changes.
    EXPECT_FALSE(awards.Check(45, Awards::kCombo));
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(awards.LargestCombo(), 55);
    // The flags are in the profile's file.
    const std::string text = kr_testing::TempDir::Read(data_ / "player0.plr");
    EXPECT_NE(text.find("ACM_50=1"), std::string::npos) << text;
    EXPECT_NE(text.find("LargestCombo=55"), std::string::npos) << text;
}

TEST_F(AwardsTest, ChainsOfFiveEarnAndShorterOnesOnlyRaiseTheRecord) {
    Awards awards = Make();
    EXPECT_FALSE(awards.Check(4, Awards::kChain));
    EXPECT_EQ(awards.LongestChain(), 4);
    EXPECT_TRUE(awards.Check(5, Awards::kChain));
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{4}));
    EXPECT_EQ(awards.LongestChain(), 5);
    EXPECT_TRUE(awards.Check(20, Awards::kChain));
    // shown_ was not cleared, so the 4 comes from the chain of 5; the chain of 20 adds only 5, 6
    // and 7.
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(AwardsTest, PuzzleAndFactoryReports) {
    Awards awards = Make();
    EXPECT_FALSE(awards.Check(0, Awards::kPuzzles));
    EXPECT_TRUE(awards.Check(1, Awards::kPuzzles));
    EXPECT_TRUE(awards.Check(2, Awards::kFactory));
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(shown_[1].second, "CONGRATULATIONS! YOU JUST RECIEVED THE POWER ON AWARD");
    // 7 is no report kind; with awards still missing, nothing is granted however large the value.
    EXPECT_FALSE(awards.Check(99, 7));
}

TEST_F(AwardsTest, TheLastOfTheElevenAlsoGrantsEveryAwardOnce) {
    Awards awards = Make();
    awards.Check(70, Awards::kCombo);
    awards.Check(20, Awards::kChain);
    awards.Check(1, Awards::kFactory);
    EXPECT_FALSE(awards.IsEarned(11));
    // The earlier factory report of 1 earned award 9 only; this one adds award 10 and leaves the
    // puzzle award as the last one missing.
    awards.Check(2, Awards::kFactory);
    EXPECT_FALSE(awards.AllEarned());
    shown_.clear();
    EXPECT_TRUE(awards.Check(1, Awards::kPuzzles));
    // One report brings two popups, the puzzle award first, since award 11 is tried after the
    // reported kind is dealt with.
    EXPECT_EQ(ShownIndexes(), (std::vector<int>{8, 11}));
    EXPECT_TRUE(awards.AllEarned() && awards.IsEarned(11));
    shown_.clear();
    EXPECT_FALSE(awards.Check(100, Awards::kCombo));
    EXPECT_TRUE(shown_.empty());
}

TEST(Awards, WithoutAPlayerTheFlagsGoToThePathlessDocument) {
    KrInifile profile;  // no document at all
    Awards awards(profile);
    EXPECT_TRUE(awards.Check(5, Awards::kChain));
    EXPECT_TRUE(awards.IsEarned(4));
    ASSERT_NE(profile.GetDocument(), nullptr);
    EXPECT_TRUE(profile.GetDocument()->GetPath().empty());
}

TEST(Awards, DamagedRecordsReadInRange) {
    KrInifile profile = KrInifile::CreateEmpty();
    KrInifile::SetString(profile, "NO_SECTION", "LongestChain", "-40");
    // The number doesn't fit an int, so the check below asks only that the record stays within the
    // upper limit.
    KrInifile::SetString(profile, "NO_SECTION", "LargestCombo", "99999999999");
    Awards awards(profile);
    EXPECT_EQ(awards.LongestChain(), 0);
    EXPECT_LE(awards.LargestCombo(), 1000000);
    awards.Check(3, Awards::kChain);
    EXPECT_EQ(awards.LongestChain(), 3);
    EXPECT_FALSE(awards.IsEarned(-1));
    EXPECT_FALSE(awards.IsEarned(12));
    EXPECT_FALSE(awards.Grant(12, 5, 0));
}

}  // namespace
