#pragma once
// The local highscore tables.
//
// Each table is ten rows kept in the per-user registry, under the
// application's key in the sub key "HighScores": one text value per table
// (rows "name?score?YYYYMMDDhhmmss" joined by '?') and beside it a check
// value, the table's name + "Check", that makes hand-edited data load as an
// empty table.  The registry copy is the authority: every insertion or
// removal reloads the table first.  The application object keeps an
// in-memory copy of all twelve tables (HighScoreTables).
//
// HighScores works on any registry key, so tests run it over a temporary
// registry; the application hands it its own key.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"

// The moment a row was entered, in UTC, with the fields of the system's
// time record (16 bits each).  A new row carries 1980-01-01 00:00:00.
struct HighScoreTime {
    std::uint16_t year = 1980;
    std::uint16_t month = 1;
    std::uint16_t day_of_week = 0;
    std::uint16_t day = 1;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};
bool operator==(const HighScoreTime& a, const HighScoreTime& b);

// One row.  A score of 0 marks an empty row and ends the table: rows after
// the first empty one are ignored everywhere.
struct HighScoreEntry {
    std::string name;
    std::int32_t score = 0;
    HighScoreTime time;
};
bool operator==(const HighScoreEntry& a, const HighScoreEntry& b);

inline constexpr int kHighScoreRows = 10;
inline constexpr int kHighScoreTableCount = 12;
using HighScoreTable = std::array<HighScoreEntry, kHighScoreRows>;

// The twelve tables of the application object, by index
// mode + 3 x Expert + 6 x Ongoing (mode 0 Arcade, 1 Karma, 2 Speedy).
using HighScoreTables = std::array<HighScoreTable, kHighScoreTableCount>;

// Table indexes and their registry names.
enum HighScoreTableIndex : int {
    kArcadeTable = 0,
    kKarmaTable = 1,
    kSpeedyTable = 2,
    kExpertArcadeTable = 3,
    kExpertKarmaTable = 4,
    kExpertSpeedyTable = 5,
    kArcadeOngoingTable = 6,
    kKarmaOngoingTable = 7,
    kSpeedyOngoingTable = 8,
    kExpertArcadeOngoingTable = 9,
    kExpertKarmaOngoingTable = 10,
    kUnusedTable = 11,
};
// The registry name of a table index; empty for 11 and indexes out of range.
const char* HighScoreTableName(int index);
// The index of mode (0 Arcade, 1 Karma, 2 Speedy) with its Expert and Ongoing
// flags.
constexpr int HighScoreTableIndexOf(int mode, bool expert, bool ongoing) {
    return mode + (expert ? 3 : 0) + (ongoing ? 6 : 0);
}

// The default rows put into an empty main table at start-up.
const HighScoreTable& NormalDefaultHighScores();
const HighScoreTable& ExpertDefaultHighScores();

// One line of the highscore dialog's list: "%d\t%s\t\t%d" for a finished
// game, "%d\t%s\t*Active\t%d" for an Ongoing one; alternate lines are drawn
// in the list's alternate font (the entry just made).
struct HighScoreListLine {
    std::string text;
    bool alternate = false;
};
bool operator==(const HighScoreListLine& a, const HighScoreListLine& b);
// The table index a dialog page shows (0 Arcade, 1 Karma, 2 Expert Arcade,
// 3 Expert Karma); its Ongoing table is that index + 6.  -1 for other pages.
int HighScorePageTable(int page);
// The list of a page: the table merged with its Ongoing table, at most ten
// lines numbered from 1.  An Ongoing row comes first only when its score is
// higher; the line of the table's row rank (0-based, as HighScores::Insert
// answers it) is alternate, wherever Ongoing lines above put it.  Empty
// when both tables are.
std::vector<HighScoreListLine> MergeHighScoreLines(const HighScoreTable& table, const HighScoreTable& ongoing,
                                                   int rank);

class HighScores {
public:
    // The registry sub key of the tables.
    static constexpr const char* kSubKey = "HighScores";

    // Tables under app_key\HighScores.  app_key must stay open while the
    // object is used; it needs write access for the writing operations.
    explicit HighScores(platform::HKEY app_key);

    // The clock of new rows (tests); the default reads the system's UTC time.
    using Clock = std::function<HighScoreTime()>;
    void SetClock(Clock clock);
    static HighScoreTime CurrentUtcTime();

    // Reads the named table into rows[0..count).  A missing or empty value, or
    // a check value that does not match, leaves the first row empty.  A row
    // whose score is 0 or whose time field is not 14 digits ends the table;
    // the row after the last one read is left empty, so no row of an earlier
    // load survives behind it.  Null rows or a count < 1 do nothing.
    void Load(const char* table, HighScoreEntry* rows, int count) const;
    // Writes rows up to the first empty one (at most count) with the check
    // value in one write of the registry, creating the sub key when it is
    // missing.  Registry failures are not answered here (a held write tells
    // them through the registry).
    void Save(const char* table, const HighScoreEntry* rows, int count) const;
    // Reloads the table into rows, inserts the score below every row with an
    // equal or higher score, and returns the 0-based position; -1 for a score
    // of 0 or below, or one no higher than every stored row.  With save set
    // the table is saved (also when nothing was inserted, but not for a
    // score of 0 or below).
    int Insert(const char* table, HighScoreEntry* rows, int count, bool save, const std::string& player_name,
               std::int32_t score) const;
    // Whether a positive score would enter the stored table.
    bool Qualifies(const char* table, std::int32_t score) const;
    // Removes every row of exactly this name from the stored table; a table
    // left with no rows is deleted.
    void RemoveName(const char* table, const std::string& player_name) const;
    // Deletes the table's value (its check value stays).
    void DeleteTable(const char* table) const;

    // The start-up load of the application's tables: "Arcade", "Karma",
    // "Arcade Ongoing", "Karma Ongoing", "Expert Arcade", "Expert Karma",
    // "Expert Arcade Ongoing", "Expert Karma Ongoing"; each of the four main
    // tables found empty gets its default rows and is saved at once.
    void LoadAll(HighScoreTables& tables) const;

    // The stored text of rows and its check value (tests, the fuzz target).
    static std::string FormatRows(const HighScoreEntry* rows, int count);
    static std::string CheckValueOf(const std::string& text);
    // Parses a stored text that passed its check into rows (see Load).
    static void ParseRows(const std::string& text, HighScoreEntry* rows, int count);

private:
    platform::HKEY app_key_;
    Clock clock_;
};
