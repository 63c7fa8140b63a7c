/*
 * Keeps the players of the game as numbered files in one data folder, a profile and its saved
 * games for each, and gives typed access to the profile in use. SelectPlayer sets the shared pair
 * of current number and open profile, which the getters, setters and save checks then work on, so
 * a player has to be selected first. Creating takes the lowest free number; deleting removes the
 * files and renames those of later players to close the gap. When a profile cannot be written, the
 * player can live in an in-memory map for the run, and each path checks that map before the disk.
 * Puzzle rewards and score clean-up go out through hooks and the score tables.
 */
#include "game/app/profiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/app/kr_win_app.h"
#include "foundation/app/write_moments.h"
#include "foundation/files/path.h"
#include "foundation/ini/ini_text.h"
#include "game/app/kr_game_app.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/random.h"

namespace {

constexpr const char* kNoSection = KrIniText::kGlobalSectionName;
constexpr int kMaxCoins = 999999999;
constexpr int kMaxCount = 1000000;

// A text equal to the prefix matches too; a shorter one never does.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && KrIniText::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The Ongoing tables of a game type: the normal one and, for Arcade and
// Karma, the Expert one (a player has one saved game per type, whichever
// difficulty it is played at).  None for other types.
std::vector<int> OngoingTablesOf(int game_type) {
    // Type 0, for example, gives two tables, so a clean-up for it has to touch both; an unlisted
    // type gives an empty list and the caller's loop does nothing.
    switch (game_type) {
        case 0: return {kArcadeOngoingTable, kExpertArcadeOngoingTable};
        case 2: return {kKarmaOngoingTable, kExpertKarmaOngoingTable};
        case 4: return {kSpeedyOngoingTable};
        default: return {};
    }
}

}  // namespace

// run_only may be null. Then no player is ever run-only, and CreatePlayer has no fallback when the
// file cannot be made.
PlayerProfiles::PlayerProfiles(KrInifile& profile, std::int32_t& current_player, KrReg& app_registry,
                               std::string data_dir, HighScoreTables& tables, Hooks hooks, RunOnlyPlayers* run_only)
    : profile_(profile),
      current_player_(current_player),
      registry_(app_registry),
      data_dir_(std::move(data_dir)),
      tables_(tables),
      scores_(app_registry.GetWriteKey()),
      hooks_(std::move(hooks)),
      run_only_(run_only) {
    // Guarantees a document to work on from the start. It has no path, so HasPlayer still answers
    // false.
    if (!profile_.GetDocument()) profile_ = KrInifile::CreateEmpty();
}

// ---- Checks -------------------------------------------------------------------

std::string PlayerProfiles::SanitizePlayerName(std::string_view name) {
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes are dropped wherever they stand. Bytes above 0x7F stay, so names in
        // multi-byte encodings come through whole.
        if (byte < 0x20 || byte == 0x7F) continue;
        clean += c;
    }
    // The INI layer trims values as it reads them; a name is stored as it
    // will read back.  A leading '[' goes with the blanks before it.
    std::size_t start = clean.find_first_not_of(" [");
    // A name made only of blanks and '[' ends up empty.
    if (start == std::string::npos) return {};
    // This cannot fail, as a character other than a blank was found above. "  [Ann ] " becomes
    // "Ann ]": only the front loses its brackets.
    std::size_t end = clean.find_last_not_of(' ');
    return clean.substr(start, end - start + 1);
}

// Applied when a number is read, in GetProfileInt; SetProfileInt stores what it is given. A stored
// Stars of 9 therefore reads as 4. Keys and sections with no rule here pass unchanged.
int PlayerProfiles::ClampProfileValue(std::string_view section, std::string_view key, int value) {
    const auto eq = [](std::string_view a, std::string_view b) { return KrIniText::EqualsNoCase(a, b); };
    // A prefix match, because each puzzle has its own section, such as "PUZZLE07".
    if (StartsWithNoCase(section, "PUZZLE")) {
        if (eq(key, "Stars")) return std::clamp(value, 0, 4);
        return value;
    }
    if (eq(section, "COINS")) return std::clamp(value, 0, kMaxCoins);
    if (!eq(section, kNoSection)) return value;
    // An out-of-range location is not moved to the nearest bound but becomes -1, the value that
    // means none was selected.
    if (eq(key, "LastMapLocation")) return (value >= 0 && value <= kMaxMapLocation) ? value : -1;
    if (eq(key, "FactoryLevelsCompleted")) return std::clamp(value, 0, kMaxFactoryLevels);
    if (eq(key, "LastPuzzlePlayed")) return std::clamp(value, 0, kMaxPuzzle);
    // Only a stored 1 is a standing Expert choice; anything else is Normal.
    if (eq(key, "DifficultyToPlay")) return value == 1 ? 1 : 0;
    if (eq(key, "LongestChain") || eq(key, "LargestCombo") || eq(key, "LastMovieSeen"))
        return std::clamp(value, 0, kMaxCount);
    if (eq(key, "ShoppingReminderCount")) return std::clamp(value, 0, kMaxCount);
    return value;
}

// ---- Files and selection ----------------------------------------------------------

std::string PlayerProfiles::ProfilePath(int n) const { return data_dir_ + "player" + std::to_string(n) + ".plr"; }

// Player 2 and game type 4 give "save2-4.dat". The folder is put in front as it is, so data_dir_
// has to end with a separator. Two ints of up to 11 characters each fit the buffer with room to
// spare.
std::string PlayerProfiles::SavePath(int player, int game_type) const {
    char name[48];
    std::snprintf(name, sizeof name, "save%d-%d.dat", player, game_type);
    return data_dir_ + name;
}

// The presence of the file is enough; whether it can be read is a separate question, answered by
// IsPlayerUnreadable.
bool PlayerProfiles::PlayerExists(int n) const {
    return n >= 0 && (IsRunOnlyPlayer(n) || platform::PathExists(ProfilePath(n)));
}

// The result is sorted and free of duplicates. DeletePlayer depends on the rising order when it
// closes the gap.
std::vector<int> PlayerProfiles::PlayerNumbers() const {
    std::vector<int> numbers;
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(data_dir_)) {
        // "player<n>.plr" as the game names them: n in plain decimals.
        const std::string& name = entry.name;
        constexpr std::string_view kPrefix = "player";
        constexpr std::string_view kSuffix = ".plr";
        // The length test demands at least one character between prefix and suffix, and it has to
        // come first: it keeps the position given to compare inside the name.
        if (entry.is_directory || name.size() <= kPrefix.size() + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        // Seven digits at most keep std::stoi within int. Leading zeros are refused because
        // "player07.plr" would yield 7, whose path is "player7.plr", another file; a lone "0" is
        // accepted.
        if (digits.size() > 7 || (digits.size() > 1 && digits[0] == '0') ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        numbers.push_back(std::stoi(digits));
    }
    if (run_only_ != nullptr)
        for (const auto& entry : *run_only_) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());
    // std::unique drops only neighbours, hence the sort before it. A number can occur twice when
    // it has both a file and a run-only entry.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Opens the file to find out, so it costs a read. A run-only or absent player counts as readable.
bool PlayerProfiles::IsPlayerUnreadable(int n) const {
    if (IsRunOnlyPlayer(n) || !PlayerExists(n)) return false;
    const KrInifile file = KrInifile::OpenEx(ProfilePath(n).c_str(), false, false);
    return file.GetDocument() != nullptr && file.GetDocument()->IsUnreadable();
}

bool PlayerProfiles::IsRunOnlyPlayer(int n) const { return run_only_ != nullptr && run_only_->count(n) != 0; }

std::string PlayerProfiles::GetPlayerNameAt(int n) const {
    // The in-memory player comes first and hides a file with the same number.
    if (IsRunOnlyPlayer(n)) return KrInifile::GetString(run_only_->at(n), kNoSection, "Name");
    if (!PlayerExists(n)) return {};
    const KrInifile file = KrInifile::OpenEx(ProfilePath(n).c_str(), false, false);
    return KrInifile::GetString(file, kNoSection, "Name");
}

// Names are compared exactly, case included, and each profile is opened in turn until one matches.
bool PlayerProfiles::PlayerNameExists(const std::string& name) const {
    for (const int n : PlayerNumbers())
        if (GetPlayerNameAt(n) == name) return true;
    return false;
}

// A negative number deselects. Selecting the player already in use keeps the open profile and only
// records the number again, so unsaved changes in it are not replaced by a fresh read.
void PlayerProfiles::SelectPlayer(int n) {
    if (n < 0) {
        current_player_ = -1;
        profile_ = KrInifile::CreateEmpty();
    } else if (IsRunOnlyPlayer(n)) {
        // Kept for this run only: the next start does not look for it.
        profile_ = run_only_->at(n);
        current_player_ = n;
        // Returning here leaves the recorded number alone; the write below would name a player
        // with no file at the next start.
        return;
    } else if (n != current_player_) {
        profile_ = KrInifile::OpenEx(ProfilePath(n).c_str(), false, true);
        current_player_ = n;
    }
    // With no player, -1 is stored as 0xFFFFFFFF.
    registry_.WriteDword(static_cast<std::uint32_t>(current_player_), "CurrentPlayer");
}

// A profile from disk is known by its path. A run-only one has none and is known by identity: the
// open document must be the very one held in the map for the current number.
bool PlayerProfiles::HasPlayer() const {
    const KrInifile::INIFILE* document = profile_.GetDocument();
    if (document == nullptr) return false;
    return !document->GetPath().empty() ||
           (IsRunOnlyPlayer(current_player_) && run_only_->at(current_player_).GetDocument() == document);
}

std::string PlayerProfiles::GetPlayerName() const {
    if (!HasPlayer()) return {};
    return KrInifile::GetString(profile_, kNoSection, "Name");
}

int PlayerProfiles::CreatePlayer(const std::string& name) {
    // Takes the lowest free number: with players 0, 1 and 3 the new one is 2.
    int n = 0;
    while (PlayerExists(n)) ++n;
    std::uint32_t recorded = 0;
    // Read before SelectPlayer overwrites it, so the old record can be put back if the file cannot
    // be made.
    const bool wasRecorded = registry_.ReadDword("CurrentPlayer", recorded);
    SelectPlayer(n);
    const std::string clean = SanitizePlayerName(name);
    SetProfileString(kNoSection, "Name", clean);
    std::uint32_t id = 0;
    // Only 31 bits are drawn, so the number also fits a signed 32-bit int.
    for (int bit = 0; bit < 31; ++bit)
        if (platform::Random() & 1) id |= 1u << bit;
    SetProfileString(kNoSection, "ID", std::to_string(id));
    // The file is made now, whatever the moment holds: the players are the
    // files there are.
    const bool made = HasPlayer() && KrInifile::Save(profile_);
    // Without a run-only map a failed write leaves the player selected but not kept anywhere else.
    if (run_only_ != nullptr && !made) {
        // No file could be made: the player lives in memory for this run.
        Log("The profile \"" + ProfilePath(n) + "\" cannot be written (error " +
            std::to_string(platform::GetLastError()) + "); player " + std::to_string(n) + " is kept for this run only.");
        KrInifile memory = KrInifile::CreateEmpty();
        memory.SetString(kNoSection, "Name", clean.c_str());
        memory.SetString(kNoSection, "ID", std::to_string(id).c_str());
        (*run_only_)[n] = memory;
        profile_ = memory;
        // When nothing had been recorded, 0xFFFFFFFF is written, the same value as for no player.
        registry_.WriteDword(wasRecorded ? recorded : 0xFFFFFFFFu, "CurrentPlayer");
    }
    // Scores are filed by name, so rows left by an earlier player of the same name are cleared
    // before the new one starts.
    RemoveOngoingScores(clean, 0);
    RemoveOngoingScores(clean, 4);
    RemoveOngoingScores(clean, 2);
    return n;
}

bool PlayerProfiles::DeletePlayer(int n) {
    if (n < 0) return false;
    // Logs the platform's last error, so it has to be called straight after the step that failed.
    const auto fail = [this](const std::string& what, const std::string& path) {
        Log("Deleting a player stopped: cannot " + what + " \"" + path + "\" (error " +
            std::to_string(platform::GetLastError()) + "); every file is kept as it is.");
        return false;
    };
    // A file that cannot be read is no player the list could name: it stays.
    if (IsPlayerUnreadable(n)) {
        // Sets an error by hand because fail prints the last one, and the check above need not
        // have left one that fits.
        platform::SetLastError(platform::ERROR_ACCESS_DENIED);
        return fail("read", ProfilePath(n));
    }
    // The players' files move under their numbers: every change held for
    // them is written first, to the file it was made to, and one that could
    // not be is given up, never to be written over the player moved there.
    Kr::FinishWrites();
    // The callback picks the profiles whose number is n or higher, the ones about to be deleted or
    // renamed. Paths are compared in full form; changes held for lower numbers are left alone.
    KrInifile::AbandonUnsaved([this, n](const std::string& path) {
        for (const int k : PlayerNumbers())
            if (k >= n && path == std::string(Path::FullPath(ProfilePath(k)))) return true;
        return false;
    });
    // The name is read while the profile still exists; the score clean-up below needs it after the
    // file is gone.
    const std::string name = GetPlayerNameAt(n);
    if (!IsRunOnlyPlayer(n)) {
        // The saves (and the damaged ones kept beside them) first, the
        // profile last: a player whose profile stays keeps its number.
        for (const int type : {0, 2, 3, 4}) {
            for (const std::string& save : {SavePath(n, type), DamagedSavePath(SavePath(n, type))})
                if (platform::PathExists(save) && !platform::RemoveFile(save)) return fail("delete", save);
        }
        if (platform::PathExists(ProfilePath(n)) && !platform::RemoveFile(ProfilePath(n)))
            return fail("delete", ProfilePath(n));
    }
    RemoveOngoingScores(name, 0);
    RemoveOngoingScores(name, 4);
    RemoveOngoingScores(name, 2);
    if (n == current_player_) {
        profile_ = KrInifile::CreateEmpty();
        current_player_ = -1;
    }
    // Erased only now, because the checks above still rely on the entry to tell that this player
    // has no files.
    if (IsRunOnlyPlayer(n)) run_only_->erase(n);  // it has no files

    // The later players move down one by one, each whole or not at all.
    const std::vector<int> numbers = PlayerNumbers();
    // The number that is vacant at the moment. Deleting 1 from 0, 1, 2, 3 moves 2 to 1, which
    // frees 2, then 3 to 2. Deleting 0 from 0, 1, 3 moves 1 to 0 and stops, since 3 is not the one
    // after the freed 1.
    int free = n;
    for (const int k : numbers) {
        if (k <= n) continue;
        if (k != free + 1) break;  // a gap from before: the players after it keep their numbers
        if (IsRunOnlyPlayer(k)) {
            (*run_only_)[k - 1] = run_only_->at(k);
            run_only_->erase(k);
        } else if (!MovePlayerDown(k)) {
            // Later players cannot follow, as the number below them is still taken.
            break;
        }
        // The current player keeps playing under the new number. As it differs from the recorded
        // one, SelectPlayer opens the profile at its new path.
        if (k == current_player_) SelectPlayer(k - 1);
        free = k;
    }
    // Also reached when moving down stopped early: the deletion itself was done.
    return true;
}

// The number below k has to be vacant, so k is at least 1. Returns true only when all of the
// player's files were moved.
bool PlayerProfiles::MovePlayerDown(int k) {
    // Every file of player k, the profile last; what was moved goes back
    // when a step fails.
    std::vector<std::pair<std::string, std::string>> moves;
    for (int type = 0; type <= 4; ++type)
        for (const std::string& save : {SavePath(k, type), DamagedSavePath(SavePath(k, type))})
            if (platform::PathExists(save)) moves.emplace_back(save, save == SavePath(k, type)
                                                                        ? SavePath(k - 1, type)
                                                                        : DamagedSavePath(SavePath(k - 1, type)));
    // The profile file is what makes a player exist, so it changes number only once the saves are
    // in place.
    moves.emplace_back(ProfilePath(k), ProfilePath(k - 1));
    // If the step at i fails, i counts back down and the earlier renames are undone in reverse
    // order, starting with i - 1.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (platform::RenameFileNoReplace(moves[i].first, moves[i].second)) continue;
        // The error is logged before the undo, whose own renames could change it.
        Log("Moving player " + std::to_string(k) + " down stopped: cannot rename \"" + moves[i].first + "\" to \"" +
            moves[i].second + "\" (error " + std::to_string(platform::GetLastError()) +
            "); the players from there on keep their numbers.");
        while (i-- > 0) platform::RenameFileNoReplace(moves[i].second, moves[i].first);
        return false;
    }
    return true;
}

// The name is removed from the stored table first and the table in memory is then loaded again, so
// both agree. A game type without Ongoing tables does nothing.
void PlayerProfiles::RemoveOngoingScores(const std::string& name, int game_type) {
    for (const int index : OngoingTablesOf(game_type)) {
        const char* table = HighScoreTableName(index);
        scores_.RemoveName(table, name);
        scores_.Load(table, tables_[static_cast<std::size_t>(index)].data(), kHighScoreRows);
    }
}

bool PlayerProfiles::SaveUnreadable(int game_type) const {
    if (!HasPlayer() || IsRunOnlyPlayer(current_player_)) return false;
    const std::string path = SavePath(current_player_, game_type);
    std::string bytes;
    // errno is looked at right after the failed read. ENOENT means the file vanished after the
    // existence check, which counts as missing and not as unreadable.
    return platform::PathExists(path) && !platform::ReadWholeFile(path, bytes, kMaxSaveBytes) && errno != ENOENT;
}

bool PlayerProfiles::SaveExists(FileHandle& slot, int game_type) const {
    // A player of this run only has no saved games: a file under its number
    // is none of its own.
    if (!HasPlayer() || game_type == 1 || IsRunOnlyPlayer(current_player_)) return false;
    if (game_type == 3 && CurrentState() != 1) return false;
    const std::string path = SavePath(current_player_, game_type);
    if (!platform::PathExists(path) || SaveUnreadable(game_type)) return false;
    // On success the opened file stays in slot for the caller to read from. It can hold an open
    // file after a false result too, when the version check refuses the save.
    slot = OpenFileObject(kOpenReadOnly, path);
    if (!slot || !slot->IsOpen()) return false;
    // Without a version hook no save is accepted.
    return hooks_.check_save_version && hooks_.check_save_version(slot);
}

// ---- Typed access --------------------------------------------------------------

KrInifile::SectionHandle PlayerProfiles::Section(const char* section) const {
    // A null section name stands for the keys outside any section.
    return KrInifile::SectionHandle::Open(profile_, section ? section : kNoSection);
}

// Reads, then clamps. With no player or no stored number the result is 0, except -1 for
// LastMapLocation, a value the clamp leaves as it is.
int PlayerProfiles::GetProfileInt(const char* section, const char* key) const {
    if (!key) return 0;
    const char* name = section ? section : kNoSection;
    // A missing "LastMapLocation" means no location was ever selected.
    const int missing =
        KrIniText::EqualsNoCase(name, kNoSection) && KrIniText::EqualsNoCase(key, "LastMapLocation") ? -1 : 0;
    if (!HasPlayer()) return missing;
    // Stored numbers are plain decimals; anything else reads as missing.
    return ClampProfileValue(name, key, Section(name).GetDecimal(key, missing));
}

// Does nothing without a player, so the value is dropped silently. The change goes into the open
// profile document; this call does not save the file.
void PlayerProfiles::SetProfileInt(const char* section, const char* key, int value) const {
    if (!HasPlayer() || !key) return;
    Section(section).SetInt(key, value);
}

// The missing argument answers for an absent player, a null key and an absent entry alike.
bool PlayerProfiles::GetProfileFlag(const char* section, const char* key, bool missing) const {
    if (!HasPlayer() || !key) return missing;
    return Section(section).GetBool(key, missing);
}

// Flags are only ever set here; there is no way to clear one through this method.
void PlayerProfiles::SetProfileFlag(const char* section, const char* key) const {
    if (!HasPlayer() || !key) return;
    Section(section).SetBool(key, true);
}

void PlayerProfiles::SetProfileString(const char* section, const char* key, const std::string& value) const {
    if (!HasPlayer() || !key) return;
    Section(section).SetString(key, value);
}

int PlayerProfiles::GetTotalCoins() const { return GetProfileInt("COINS", "TotalCoins"); }

// ---- Puzzle records ---------------------------------------------------------------

std::string PlayerProfiles::PuzzleSection(int n) {
    // Two digits at least: 7 gives "PUZZLE07" and 120 gives "PUZZLE120".
    char name[32];
    std::snprintf(name, sizeof name, "PUZZLE%02d", n);
    return name;
}

// The temporary string behind c_str() lives until the whole expression ends, so the pointer is
// valid during the call.
bool PlayerProfiles::IsPuzzleSolved(int n) const { return GetProfileFlag(PuzzleSection(n).c_str(), "Solved"); }
void PlayerProfiles::SetPuzzleSolved(int n) const { SetProfileFlag(PuzzleSection(n).c_str(), "Solved"); }
bool PlayerProfiles::IsPuzzleHinted(int n) const { return GetProfileFlag(PuzzleSection(n).c_str(), "Hinted"); }
void PlayerProfiles::SetPuzzleHinted(int n) const { SetProfileFlag(PuzzleSection(n).c_str(), "Hinted"); }
int PlayerProfiles::GetPuzzleStars(int n) const { return GetProfileInt(PuzzleSection(n).c_str(), "Stars"); }

// Adds up the steps between two ratings, with a row of the table for puzzles up to 20, for 21 to
// 40 and for those above. Puzzle 25 going from 1 to 3 stars earns entries 1 and 2 of the middle
// row. When to is not above from, the sum is 0.
int PlayerProfiles::StarPayout(int n, int from, int to) {
    const int row = n <= 20 ? 0 : (n <= 40 ? 1 : 2);
    from = std::clamp(from, 0, 4);
    to = std::clamp(to, 0, 4);
    int coins = 0;
    for (int k = from; k < to; ++k) coins += kStarPayouts[row][k];
    return coins;
}

// Ratings outside 1 to 4 are ignored. The old rating must be read before the new one is stored,
// since only the steps gained are paid. A hinted puzzle earns no coins but still gets its stars.
void PlayerProfiles::SetPuzzleStars(int stars, int n) const {
    if (stars < 1 || stars > 4) return;
    const int old = GetPuzzleStars(n);
    if (old < stars && !IsPuzzleHinted(n)) {
        const int coins = StarPayout(n, old, stars);
        if (hooks_.add_coins) hooks_.add_coins(coins);
    }
    SetProfileInt(PuzzleSection(n).c_str(), "Stars", stars);
}

bool PlayerProfiles::AllPuzzlesSolved() const {
    // Without the hook the count is 0, the loop never runs and the answer is true.
    const int count = hooks_.count_puzzles ? std::clamp(hooks_.count_puzzles(), 0, kMaxPuzzle) : 0;
    for (int n = count; n >= 1; --n)
        if (!IsPuzzleSolved(n)) return false;
    return true;
}

int PlayerProfiles::GetLastPuzzlePlayed() const {
    if (!HasPlayer()) return 1;
    // A profile without this entry reads as 0, which is raised to puzzle 1.
    return std::max(1, GetProfileInt(kNoSection, "LastPuzzlePlayed"));
}

void PlayerProfiles::SetLastPuzzlePlayed(int n) const {
    // Without the hook the type is -1, so nothing is stored.
    const int type = hooks_.playing_game_type ? hooks_.playing_game_type() : -1;
    if (type != 1) return;
    // Without a player this goes to the pathless document and is lost.
    Section(kNoSection).SetInt("LastPuzzlePlayed", n);
}

// ---- Helpers ---------------------------------------------------------------------

void PlayerProfiles::Log(const std::string& line) const {
    // The hook takes the line when there is one; otherwise it goes to the application's trace, and
    // with neither it is dropped.
    if (hooks_.log) {
        hooks_.log(line);
    } else if (KrWinApp* app = KrWinApp::Instance()) {
        // The line is passed as an argument and not as the format, so a percent sign in a path is
        // printed as it is.
        app->DebugTrace("%s\n", line.c_str());
    }
}

int PlayerProfiles::CurrentState() const {
    return hooks_.current_state ? hooks_.current_state() : KrGameApp::GetGameStateIndex();
}
