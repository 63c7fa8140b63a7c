/*
 * Keeps ten-row score tables as registry text, each with a digest stored beside it. Saving turns
 * rows into '?'-separated fields and signs that text; loading accepts the text only when a freshly
 * computed digest agrees, then parses it back. Inserting, testing and removing scores start from
 * such a load. A score of 0 or less ends a table, and the searches rely on rows sorted from high
 * to low. A separate merge builds the dialog's lines without touching the registry.
 */
#include "game/app/highscores.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>

#include "foundation/app/kr_reg.h"
#include "foundation/text/int_expression.h"
#include "foundation/text/md5.h"

namespace {

// The check value's two fixed strings.  They only make casual edits of the
// stored tables detectable.  Never change them: every stored table would
// read as empty and the main tables go back to their defaults.
constexpr std::string_view kCheckPrefix = "Tuzzles keeps its glorp tables tidy: row, row!";
constexpr std::string_view kCheckSuffix = "..and signs them twice, so a stray edit shows.";
// Stops the build when an edit changes the length of either string; an edit that keeps the length
// still compiles.
static_assert(kCheckPrefix.size() == 46 && kCheckSuffix.size() == 46);

// The order must follow HighScoreTableIndex, since the index picks the name: Expert Karma is 1 + 3
// = 4 and its Ongoing table 4 + 6 = 10.
constexpr const char* kTableNames[kHighScoreTableCount] = {
    "Arcade",         "Karma",         "Speedy",         "Expert Arcade",         "Expert Karma", "Expert Speedy",
    "Arcade Ongoing", "Karma Ongoing", "Speedy Ongoing", "Expert Arcade Ongoing", "Expert Karma Ongoing", ""};

// Scores fall from 100000 in row 0 to 10000 in row 9, so the rows are sorted and none counts as
// empty.
HighScoreTable MakeDefaults(const std::array<const char*, kHighScoreRows>& names) {
    HighScoreTable rows;
    for (int i = 0; i < kHighScoreRows; ++i) {
        rows[i].name = names[i];
        rows[i].score = 100000 - 10000 * i;
    }
    return rows;
}

bool IsEmptyRow(const HighScoreEntry& row) { return row.score <= 0; }

// A name as stored: '?' separates the fields, and a NUL or a line break would
// not survive the registry's text value, so each becomes a blank.
void AppendStoredName(const std::string& name, std::string& out) {
    for (const char c : name) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // fall below 0x20 and turn into blanks.
        const auto byte = static_cast<unsigned char>(c);
        out += (c == '?' || byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
}

// The next field of text from pos up to the next '?' (or the end); pos moves
// past the separator.
std::string_view NextField(std::string_view text, std::size_t& pos) {
    // A pos beyond the size means the text is used up, while a pos equal to the size still yields
    // one empty last field. For "A?5" the calls answer "A" (pos 2), "5" (pos 4), then nothing. The
    // view points into text and must not outlive it.
    if (pos > text.size()) return {};
    const std::size_t end = text.find('?', pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    const std::string_view field = text.substr(pos, stop - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    return field;
}

// Expects digits only; ParseTime checks the characters first and passes at most four, so the value
// cannot overflow.
int DigitsValue(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Checks the length and the digits, not calendar ranges, and leaves time untouched on failure.
// 19800101000000 gives year 1980, month 1, day 1 and midnight. Weekday and milliseconds are not in
// the text and keep the values time came with.
bool ParseTime(std::string_view field, HighScoreTime& time) {
    if (field.size() != 14) return false;
    for (const char c : field)
        if (c < '0' || c > '9') return false;
    time.year = static_cast<std::uint16_t>(DigitsValue(field.substr(0, 4)));
    time.month = static_cast<std::uint16_t>(DigitsValue(field.substr(4, 2)));
    time.day = static_cast<std::uint16_t>(DigitsValue(field.substr(6, 2)));
    time.hour = static_cast<std::uint16_t>(DigitsValue(field.substr(8, 2)));
    time.minute = static_cast<std::uint16_t>(DigitsValue(field.substr(10, 2)));
    time.second = static_cast<std::uint16_t>(DigitsValue(field.substr(12, 2)));
    return true;
}

}  // namespace

// Weekday and milliseconds count here but are not stored, so a row stamped by the system clock can
// differ from the same row after a reload.
bool operator==(const HighScoreTime& a, const HighScoreTime& b) {
    return a.year == b.year && a.month == b.month && a.day_of_week == b.day_of_week && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds;
}

bool operator==(const HighScoreEntry& a, const HighScoreEntry& b) {
    return a.name == b.name && a.score == b.score && a.time == b.time;
}

bool operator==(const HighScoreListLine& a, const HighScoreListLine& b) {
    return a.text == b.text && a.alternate == b.alternate;
}

const char* HighScoreTableName(int index) {
    if (index < 0 || index >= kHighScoreTableCount) return "";
    return kTableNames[index];
}

const HighScoreTable& NormalDefaultHighScores() {
    static const HighScoreTable rows =
        MakeDefaults({"King Pebulon", "Mighty Miner", "Rainbow Glorp", "White Delight", "Mint Green", "Blueberry",
                      "Raspberry Red", "Yellow Lemon", "Pink Passion", "Orange Glorp"});
    return rows;
}

const HighScoreTable& ExpertDefaultHighScores() {
    static const HighScoreTable rows =
        MakeDefaults({"King Pebulon", "Mighty Miner", "Expert Rainbow", "Expert White", "Expert Mint",
                      "Super Blueberry", "Super Raspberry", "Super Lemon", "Pink Power", "Expert Orange"});
    return rows;
}

// Page and table numbers part after page 1: page 2 shows table 3 and page 3 table 4, because the
// Speedy tables have no page.
int HighScorePageTable(int page) {
    static constexpr int kTables[] = {kArcadeTable, kKarmaTable, kExpertArcadeTable, kExpertKarmaTable};
    return page >= 0 && page < 4 ? kTables[page] : -1;
}

std::vector<HighScoreListLine> MergeHighScoreLines(const HighScoreTable& table, const HighScoreTable& ongoing,
                                                   int rank) {
    std::vector<HighScoreListLine> lines;
    std::size_t t = 0;
    std::size_t o = 0;
    while (lines.size() < static_cast<std::size_t>(kHighScoreRows)) {
        const HighScoreEntry* finished = t < table.size() && !IsEmptyRow(table[t]) ? &table[t] : nullptr;
        const HighScoreEntry* active = o < ongoing.size() && !IsEmptyRow(ongoing[o]) ? &ongoing[o] : nullptr;
        if (!finished && !active) break;
        const int number = static_cast<int>(lines.size()) + 1;
        HighScoreListLine line;
        // The strict comparison lets a finished row win a tie. When this test fails, finished
        // cannot be null, as the break above has handled both being absent.
        if (active && (!finished || finished->score < active->score)) {
            line.text = std::to_string(number) + "\t" + active->name + "\t*Active\t" + std::to_string(active->score);
            ++o;
        } else {
            line.text = std::to_string(number) + "\t" + finished->name + "\t\t" + std::to_string(finished->score);
            line.alternate = static_cast<int>(t) == rank;
            ++t;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

HighScores::HighScores(platform::HKEY app_key) : app_key_(app_key), clock_(&HighScores::CurrentUtcTime) {}

// An empty clock falls back to the system's, because Insert calls clock_ without a test and an
// empty std::function would throw.
void HighScores::SetClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(&HighScores::CurrentUtcTime); }

HighScoreTime HighScores::CurrentUtcTime() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    // Flooring to the day makes the remainder the time since midnight, which hh_mm_ss then splits.
    const sys_days day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{floor<milliseconds>(now - day)};
    HighScoreTime time;
    time.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    time.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    time.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    time.day_of_week = static_cast<std::uint16_t>(weekday{day}.c_encoding());
    time.hour = static_cast<std::uint16_t>(clock.hours().count());
    time.minute = static_cast<std::uint16_t>(clock.minutes().count());
    time.second = static_cast<std::uint16_t>(clock.seconds().count());
    time.milliseconds = static_cast<std::uint16_t>(clock.subseconds().count());
    return time;
}

// A row Ann with 500 points and the default time becomes "Ann?500?19800101000000". Each row is
// written with a closing '?' that joins it to the next, and the one left at the end is stripped.
std::string HighScores::FormatRows(const HighScoreEntry* rows, int count) {
    std::string text;
    if (!rows) return text;
    for (int i = 0; i < count && !IsEmptyRow(rows[i]); ++i) {
        const HighScoreEntry& row = rows[i];
        AppendStoredName(row.name, text);
        char fields[80];
        // The score is positive here, at most 10 digits, and each 16-bit time field takes at most
        // 5, so the longest result is 43 characters.
        std::snprintf(fields, sizeof fields, "?%d?%04d%02d%02d%02d%02d%02d?", static_cast<int>(row.score),
                      static_cast<int>(row.time.year), static_cast<int>(row.time.month),
                      static_cast<int>(row.time.day), static_cast<int>(row.time.hour),
                      static_cast<int>(row.time.minute), static_cast<int>(row.time.second));
        text += fields;
    }
    while (!text.empty() && text.back() == '?') text.pop_back();
    return text;
}

std::string HighScores::CheckValueOf(const std::string& text) {
    std::string signed_text;
    signed_text.reserve(kCheckPrefix.size() + text.size() + kCheckSuffix.size());
    signed_text.append(kCheckPrefix).append(text).append(kCheckSuffix);
    return CMD5Checksum::HexDigest(signed_text.data(), signed_text.size());
}

void HighScores::ParseRows(const std::string& text, HighScoreEntry* rows, int count) {
    if (!rows || count < 1) return;
    std::size_t pos = 0;
    // Declared outside the loop so that after a break it names the first row not read.
    int i = 0;
    for (; i < count; ++i) {
        HighScoreEntry& row = rows[i];
        const std::string_view name = NextField(text, pos);
        // The copy supplies the terminating NUL that c_str needs; the view itself ends in the
        // middle of text.
        const std::string score_text(NextField(text, pos));
        const std::int32_t score = Kr::ParseInt32Prefix(score_text.c_str());
        if (score <= 0) break;
        HighScoreTime time;
        // A row is filled only after its score and time have both passed. Past the end of the text
        // the fields come back empty, and an empty time fails here at the latest.
        if (!ParseTime(NextField(text, pos), time)) break;
        row.name.assign(name);
        row.score = score;
        row.time = time;
    }
    // The row after the last one read ends the table: nothing of an earlier
    // load may show behind it.  A row whose time field is damaged is not read.
    if (i < count) rows[i].score = 0;
}

void HighScores::Load(const char* table, HighScoreEntry* rows, int count) const {
    if (!rows || count < 1 || !table) return;
    KrConstReg key;
    std::string text;
    std::string check;
    if (!key.Open(app_key_, kSubKey) || !key.ReadString(table, text) || text.empty()) {
        // Clearing the first score is enough to empty the table, since readers stop at the first
        // empty row; whatever the caller had behind it stays in memory.
        rows[0].score = 0;
        return;
    }
    if (!key.ReadString((std::string(table) + "Check").c_str(), check) || check != CheckValueOf(text)) {
        rows[0].score = 0;
        return;
    }
    ParseRows(text, rows, count);
}

void HighScores::Save(const char* table, const HighScoreEntry* rows, int count) const {
    if (!table) return;
    // The table and its check value are written in one piece: a table
    // found without its own check value would read as damaged.
    const platform::RegistryWriteBatch together;
    KrReg key;
    if (!KrReg::OpenSub(kSubKey, app_key_, key)) return;
    // Null rows or an empty first row are stored as an empty text, which Load treats like a
    // missing table.
    const std::string text = FormatRows(rows, count);
    key.WriteString(table, text);
    key.WriteString((std::string(table) + "Check").c_str(), CheckValueOf(text));
}

// Load replaces the caller's rows before the search. With 900, 700 and 500 stored, a new 700
// passes the equal row and lands at position 2, moving 500 to position 3.
int HighScores::Insert(const char* table, HighScoreEntry* rows, int count, bool save, const std::string& player_name,
                       std::int32_t score) const {
    if (score <= 0 || !rows || count < 1) return -1;
    Load(table, rows, count);
    int position = -1;
    for (int i = 0; i < count; ++i) {
        // Rows after the first empty one count as empty.
        if (IsEmptyRow(rows[i]) || rows[i].score < score) {
            position = i;
            break;
        }
    }
    if (position >= 0) {
        // Runs from the end so that no row is overwritten before it is copied; the last row of a
        // full table drops out. When the place found is the first empty row, that row moves one
        // down and still ends the table.
        for (int i = count - 1; i > position; --i) rows[i] = rows[i - 1];
        rows[position].name = player_name;
        rows[position].score = score;
        rows[position].time = clock_();
    }
    if (save) Save(table, rows, count);
    return position;
}

bool HighScores::Qualifies(const char* table, std::int32_t score) const {
    if (score <= 0) return false;
    HighScoreTable rows;
    Load(table, rows.data(), kHighScoreRows);
    // Applies the same test as Insert to a local copy. In a full table ending at 10000, a score of
    // 10000 is refused and 10001 enters.
    for (const HighScoreEntry& row : rows) {
        if (IsEmptyRow(row)) return true;
        if (row.score < score) return true;
    }
    return false;
}

void HighScores::RemoveName(const char* table, const std::string& player_name) const {
    HighScoreTable stored;
    Load(table, stored.data(), kHighScoreRows);
    // Rows beyond kept_count keep their default score of 0, which ends the table when it is saved.
    HighScoreTable kept;
    int kept_count = 0;
    for (const HighScoreEntry& row : stored) {
        if (IsEmptyRow(row)) break;
        if (row.name != player_name) kept[kept_count++] = row;
    }
    const platform::RegistryWriteBatch together;
    DeleteTable(table);
    // With nothing kept, the table stays deleted, and for a main table the next LoadAll puts the
    // default rows back.
    if (kept_count > 0) Save(table, kept.data(), kHighScoreRows);
}

void HighScores::DeleteTable(const char* table) const {
    if (!table) return;
    KrReg key;
    if (!KrReg::OpenSub(kSubKey, app_key_, key)) return;
    // The check value left behind has no effect: Load gives up on the missing text before reading
    // it, and the next Save replaces it.
    key.DeleteValue(table);
}

void HighScores::LoadAll(HighScoreTables& tables) const {
    // The Speedy tables and the unused index are not in the list, so their slots in tables stay as
    // the caller had them.
    static constexpr int kOrder[] = {kArcadeTable,      kKarmaTable,        kArcadeOngoingTable,
                                     kKarmaOngoingTable, kExpertArcadeTable, kExpertKarmaTable,
                                     kExpertArcadeOngoingTable, kExpertKarmaOngoingTable};
    for (const int index : kOrder) {
        HighScoreTable& rows = tables[index];
        Load(kTableNames[index], rows.data(), kHighScoreRows);
        const bool has_defaults = index == kArcadeTable || index == kKarmaTable || index == kExpertArcadeTable ||
                                  index == kExpertKarmaTable;
        if (!has_defaults || !IsEmptyRow(rows[0])) continue;
        const HighScoreTable& defaults =
            index == kExpertArcadeTable ? ExpertDefaultHighScores() : NormalDefaultHighScores();
        for (int i = 0; i < kHighScoreRows; ++i) {
            rows[i].name = defaults[i].name;
            rows[i].score = defaults[i].score;
        }
        // Insert reloads from the registry, so defaults kept only in memory would vanish at the
        // first new score.
        Save(kTableNames[index], rows.data(), kHighScoreRows);
    }
}
