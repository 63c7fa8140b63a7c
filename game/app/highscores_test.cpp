/*
 * Saves, loads, edits and merges high score tables and compares the results as plain text or as
 * name and score pairs. The fixture joins a HighScores to an application key, so a test can work
 * through it or go round it: StoreRaw plants a text and its check by hand, Stored reads the raw
 * text. Rows turns pairs into a table and Listed turns it back, so a whole table compares at once.
 * The last two suites need no fixture and call free functions only.
 */
#include "game/app/highscores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app/kr_reg.h"
#include "platform/testing/temp_registry.h"
#include "platform/write_behind.h"

namespace {

HighScoreTime TimeOf(int year, int month, int day, int hour, int minute, int second) {
    HighScoreTime time;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.hour = static_cast<std::uint16_t>(hour);
    time.minute = static_cast<std::uint16_t>(minute);
    time.second = static_cast<std::uint16_t>(second);
    return time;
}

// Times stay at the default, which Save writes as 19800101000000. The caller must not give more
// pairs than the table has rows.
HighScoreTable Rows(const std::vector<std::pair<std::string, int>>& rows) {
    HighScoreTable table;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        table[i].name = rows[i].first;
        table[i].score = rows[i].second;
    }
    return table;
}

std::vector<std::pair<std::string, int>> Listed(const HighScoreTable& table) {
    std::vector<std::pair<std::string, int>> rows;
    for (const HighScoreEntry& row : table) {
        // Score 0 marks the end of a table, so rows behind the first such row are not seen.
        if (row.score == 0) break;
        rows.emplace_back(row.name, row.score);
    }
    return rows;
}

class HighScoresTest : public ::testing::Test {
protected:
    HighScoresTest() { scores_.SetClock([this] { return now_; }); }

    std::string Stored(const char* name) {
        KrConstReg key;
        std::string text;
        if (!key.Open(app_.GetWriteKey(), HighScores::kSubKey) || !key.ReadString(name, text)) return "<none>";
        return text;
    }
    // Text and check need not belong together, which lets a test plant a damaged pair. The check
    // of "Karma" goes into "KarmaCheck".
    void StoreRaw(const char* name, const std::string& text, const std::string& check) {
        KrReg key;
        ASSERT_TRUE(KrReg::OpenSub("Highscores", app_.GetWriteKey(), key));
        key.WriteString(name, text);
        key.WriteString((std::string(name) + "Check").c_str(), check);
    }
    HighScoreTable Loaded(const char* name) {
        HighScoreTable rows;
        scores_.Load(name, rows.data(), kHighScoreRows);
        return rows;
    }

    // scores_ is built from the key of app_, so app_ must be declared before it.
    platform::testing::TempRegistry registry_;
    KrReg app_{"Tuzzles highscore tests"};
    HighScores scores_{app_.GetWriteKey()};
    HighScoreTime now_ = TimeOf(2024, 2, 3, 4, 5, 6);
};

TEST_F(HighScoresTest, TablesAreStoredAsTextWithACheckAndReadBack) {
    // A question mark separates the stored fields, so one inside a name is written as a space:
    // "Who? Me" becomes "Who  Me" with two spaces. A line break turns into a space too.
    HighScoreTable rows = Rows({{"Who? Me", 500}, {"Line\nbreak", 40}});
    rows[0].time = TimeOf(2023, 12, 31, 23, 59, 58);
    scores_.Save("Arcade", rows.data(), kHighScoreRows);
    EXPECT_EQ(Stored("Arcade"), "Who  Me?500?20231231235958?Line break?40?19800101000000");

    const HighScoreTable loaded = Loaded("Arcade");
    EXPECT_EQ(Listed(loaded), (std::vector<std::pair<std::string, int>>{{"Who  Me", 500}, {"Line break", 40}}));
    EXPECT_EQ(loaded[0].time, rows[0].time);
    EXPECT_EQ(loaded[1].time, HighScoreTime());
    EXPECT_EQ(HighScores::CheckValueOf("x").size(), 32u);
}

// A table and its check value reach the file in one write, also when a
// player's rows are taken out of it: a table is never found on the disk
// without its own check value.
TEST_F(HighScoresTest, ATableAndItsCheckAreWrittenInOneWrite) {
    const HighScoreTable first = Rows({{"Ann", 500}, {"Bob", 40}});
    scores_.Save("Arcade", first.data(), kHighScoreRows);
    // Static because the member functions of a local class cannot use an automatic variable of the
    // function around it.
    static int writes = 0;
    struct Counting {
        Counting() { platform::SetWriteRunHookForTesting([](const std::string&) { ++writes; }); }
        ~Counting() { platform::SetWriteRunHookForTesting(nullptr); }
    } const counting;
    writes = 0;
    const HighScoreTable second = Rows({{"Ann", 600}, {"Bob", 40}});
    scores_.Save("Arcade", second.data(), kHighScoreRows);
    EXPECT_EQ(writes, 1);
    writes = 0;
    scores_.RemoveName("Arcade", "Ann");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Listed(Loaded("Arcade")), (std::vector<std::pair<std::string, int>>{{"Bob", 40}}));
}

TEST_F(HighScoresTest, AYearBeforeOneThousandKeepsItsFourDigitsAndReadsBack) {
    HighScoreTable rows = Rows({{"Ann", 5}});
    // Year 990 is written as 0990 to keep the time at 14 digits, since a time that is too short
    // ends the table when read.
    rows[0].time = TimeOf(990, 1, 2, 3, 4, 5);
    scores_.Save("Arcade", rows.data(), kHighScoreRows);
    EXPECT_EQ(Stored("Arcade"), "Ann?5?09900102030405");
    EXPECT_EQ(Loaded("Arcade")[0].time, rows[0].time);
}

TEST_F(HighScoresTest, EditedTextOrCheckLoadsEmptyAndTheNextStartPutsTheDefaultsBack) {
    const HighScoreTable rows = Rows({{"Ann", 300}, {"Bob", 200}});
    for (const char* table : {"Arcade", "Expert Arcade", "Arcade Ongoing"}) scores_.Save(table, rows.data(), 10);
    const std::string text = Stored("Arcade");
    // Ann's 300 becomes 900 under the check value of the old text, so text and check no longer
    // agree.
    StoreRaw("Arcade", "Ann?900?20240203040506?Bob?200?19800101000000", HighScores::CheckValueOf(text));
    StoreRaw("Expert Arcade", text, "0123456789abcdef0123456789abcdef");
    StoreRaw("Arcade Ongoing", text, "");
    for (const char* table : {"Arcade", "Expert Arcade", "Arcade Ongoing"}) EXPECT_EQ(Loaded(table)[0].score, 0) << table;

    HighScoreTables tables{};
    scores_.LoadAll(tables);
    EXPECT_EQ(tables[kArcadeTable][0].name, "King Pebulon");
    // No Karma table was stored in this test, so a missing table gets its defaults just as a
    // damaged one does.
    EXPECT_EQ(tables[kKarmaTable][9].name, "Orange Glorp");
    EXPECT_EQ(tables[kExpertArcadeTable][2].name, "Expert Rainbow");
    EXPECT_EQ(tables[kExpertKarmaTable][2].name, "Rainbow Glorp");
    EXPECT_EQ(tables[kExpertArcadeTable][9].score, 10000);
    EXPECT_EQ(tables[kArcadeOngoingTable][0].score, 0);
    // The defaults were saved at once and now load as they are.
    EXPECT_EQ(Listed(Loaded("Expert Arcade")), Listed(ExpertDefaultHighScores()));
    EXPECT_EQ(Stored("Speedy"), "<none>");
}

TEST_F(HighScoresTest, ADamagedTimeEndsTheTableWithoutStaleRowsBehindIt) {
    // Bob's time has 10 digits instead of 14. The check value matches the text, so it is the row
    // that ends the table, and Cid is dropped although his row is well formed.
    const std::string text = "Ann?300?20240203040506?Bob?200?2024020304?Cid?100?20240203040506";
    StoreRaw("Karma", text, HighScores::CheckValueOf(text));
    // Filled beforehand to show that Load clears behind its last row: had it merely stopped after
    // Ann, Old2 would follow her.
    HighScoreTable rows = Rows({{"Old1", 9}, {"Old2", 8}, {"Old3", 7}, {"Old4", 6}});
    scores_.Load("Karma", rows.data(), kHighScoreRows);
    EXPECT_EQ(Listed(rows), (std::vector<std::pair<std::string, int>>{{"Ann", 300}}));
    EXPECT_EQ(rows[0].time, TimeOf(2024, 2, 3, 4, 5, 6));

    // A shorter table than the rows held before ends right after its last row.
    const std::string two = "Ann?300?20240203040506?Bob?200?20240203040506";
    StoreRaw("Karma", two, HighScores::CheckValueOf(two));
    rows = Rows({{"Old1", 9}, {"Old2", 8}, {"Old3", 7}, {"Old4", 6}});
    scores_.Load("Karma", rows.data(), kHighScoreRows);
    EXPECT_EQ(Listed(rows).size(), 2u);

    // A letter among the digits, a time with nothing in it, no time field, and a score that is no
    // number: each spoils the first row, so no row is left.
    for (const std::string bad : {"Ann?300?2024020304050x", "Ann?300?", "Ann?300", "Ann?x?20240203040506"}) {
        StoreRaw("Karma", bad, HighScores::CheckValueOf(bad));
        rows = Rows({{"Old1", 9}});
        scores_.Load("Karma", rows.data(), kHighScoreRows);
        EXPECT_EQ(rows[0].score, 0) << bad;
    }
}

TEST_F(HighScoresTest, InsertPutsTheScoreBelowEqualRowsAndSavesAsAsked) {
    const HighScoreTable stored = Rows({{"A", 500}, {"B", 300}, {"C", 100}});
    scores_.Save("Arcade", stored.data(), 10);
    HighScoreTable rows;
    // New ties with B at 300 and goes below it, to index 2. The caller's array is empty here;
    // Insert fills it from the stored table.
    EXPECT_EQ(scores_.Insert("Arcade", rows.data(), 10, true, "New", 300), 2);
    EXPECT_EQ(Listed(rows), (std::vector<std::pair<std::string, int>>{{"A", 500}, {"B", 300}, {"New", 300}, {"C", 100}}));
    EXPECT_EQ(rows[2].time, now_);
    EXPECT_EQ(Listed(Loaded("Arcade")), Listed(rows));

    // Not saved without the flag: the next insert reloads the stored table.
    EXPECT_EQ(scores_.Insert("Arcade", rows.data(), 10, false, "Top", 900), 0);
    EXPECT_EQ(Loaded("Arcade")[0].name, "A");
    // The stored table holds A, B, New and C, so 1 goes to index 4. Had Top been saved, it would
    // be 5.
    EXPECT_EQ(scores_.Insert("Arcade", rows.data(), 10, false, "Low", 1), 4);
}

TEST_F(HighScoresTest, AScoreThatDoesNotEnterReturnsMinusOne) {
    const HighScoreTable full = NormalDefaultHighScores();
    HighScoreTable rows;
    // Score 0: nothing changes and nothing is written.
    EXPECT_EQ(scores_.Insert("Karma", rows.data(), 10, true, "Zero", 0), -1);
    EXPECT_EQ(Stored("Karma"), "<none>");
    // A full table and a score no higher than its last row: the table is
    // still saved (here a stored text with an eleventh row comes back as ten).
    const std::string ten = HighScores::FormatRows(full.data(), 10);
    const std::string eleven = ten + "?Extra?5?19800101000000";
    // The check value fits the longer text, so it loads, but only ten rows are taken. Finding the
    // shorter text afterwards proves that the table was saved despite the -1.
    StoreRaw("Karma", eleven, HighScores::CheckValueOf(eleven));
    EXPECT_EQ(scores_.Insert("Karma", rows.data(), 10, true, "Low", 10000), -1);
    EXPECT_EQ(Listed(rows), Listed(full));
    EXPECT_EQ(Stored("Karma"), ten);
}

TEST_F(HighScoresTest, QualifyingNeedsARowWithALowerScoreOrAnEmptyRow) {
    EXPECT_FALSE(scores_.Qualifies("Arcade", 0));
    EXPECT_TRUE(scores_.Qualifies("Arcade", 1));
    // The temporary table lives until the end of the statement, so its data pointer holds for the
    // call. Its lowest score is 10000: an equal score does not qualify, 10001 does.
    scores_.Save("Arcade", NormalDefaultHighScores().data(), 10);
    EXPECT_FALSE(scores_.Qualifies("Arcade", 10000));
    EXPECT_TRUE(scores_.Qualifies("Arcade", 10001));
    const HighScoreTable few = Rows({{"A", 500}});
    scores_.Save("Karma", few.data(), 10);
    EXPECT_TRUE(scores_.Qualifies("Karma", 2));
}

TEST_F(HighScoresTest, RemoveNameTakesOutEveryRowOfExactlyThatNameAndDeletesAnEmptyTable) {
    // Names are compared with their case, so "ann" stays when "Ann" goes, and the remaining rows
    // close up.
    const HighScoreTable rows = Rows({{"Ann", 500}, {"ann", 400}, {"Ann", 300}, {"Bob", 200}});
    scores_.Save("Arcade Ongoing", rows.data(), 10);
    scores_.RemoveName("Arcade Ongoing", "Ann");
    EXPECT_EQ(Listed(Loaded("Arcade Ongoing")), (std::vector<std::pair<std::string, int>>{{"ann", 400}, {"Bob", 200}}));
    scores_.RemoveName("Arcade Ongoing", "ann");
    scores_.RemoveName("Arcade Ongoing", "Bob");
    EXPECT_EQ(Stored("Arcade Ongoing"), "<none>");
}

TEST(HighScoreList, PagesMergeTheirOngoingRowsByScore) {
    const HighScoreTable table = Rows({{"Ann", 500}, {"Bob", 300}, {"Cid", 100}});
    const HighScoreTable ongoing = Rows({{"Dan", 600}, {"Eve", 300}});
    // The two 300s show how a tie is settled: the table's own Bob comes before the Ongoing Eve.
    // Rank -1 names no row, so no line has its alternate flag set.
    const std::vector<HighScoreListLine> lines = MergeHighScoreLines(table, ongoing, -1);
    const std::vector<HighScoreListLine> expected = {
        {"1\tDan\t*Active\t600", false}, {"2\tAnn\t\t500", false}, {"3\tBob\t\t300", false},
        {"4\tEve\t*Active\t300", false}, {"5\tCid\t\t100", false}};
    EXPECT_EQ(lines, expected);
    // The rank marks the line of the table's row it names, wherever the
    // Ongoing lines above it put that line, and no other line.
    const auto marked = [&](int rank) {
        std::vector<int> at;
        const std::vector<HighScoreListLine> merged = MergeHighScoreLines(table, ongoing, rank);
        for (std::size_t i = 0; i < merged.size(); ++i)
            if (merged[i].alternate) at.push_back(static_cast<int>(i));
        return at;
    };
    EXPECT_EQ(marked(0), std::vector<int>{1});  // Ann, below Dan's Ongoing line
    EXPECT_EQ(marked(1), std::vector<int>{2});
    EXPECT_EQ(marked(2), std::vector<int>{4});  // Cid, below Eve's
    EXPECT_TRUE(marked(-1).empty());
    EXPECT_TRUE(MergeHighScoreLines(table, {}, -1).size() == 3);
    EXPECT_TRUE(MergeHighScoreLines({}, {}, 0).empty());
    // Two tables of ten rows would give twenty lines; the list is cut at ten.
    EXPECT_EQ(MergeHighScoreLines(NormalDefaultHighScores(), ExpertDefaultHighScores(), -1).size(), 10u);
    EXPECT_EQ(HighScorePageTable(3), kExpertKarmaTable);
    EXPECT_EQ(HighScorePageTable(4), -1);
}

TEST(HighScoreNames, IndexesNameTheTables) {
    EXPECT_STREQ(HighScoreTableName(HighScoreTableIndexOf(1, true, true)), "Expert Karma Ongoing");
    EXPECT_STREQ(HighScoreTableName(HighScoreTableIndexOf(2, false, true)), "Speedy Ongoing");
    // EXPECT_STREQ tells a null pointer from a string, so an index that names no table must still
    // give a usable text.
    EXPECT_STREQ(HighScoreTableName(kUnusedTable), "");
    EXPECT_STREQ(HighScoreTableName(-1), "");
    EXPECT_STREQ(HighScoreTableName(12), "");
}

}  // namespace
