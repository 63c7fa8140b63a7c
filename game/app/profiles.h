#pragma once
// Player profiles.
//
// A profile is one INI document per player, "player<n>.plr" in the per-user
// data folder, numbered from 0.  A deletion moves the later players down
// to close its gap; where a move cannot be made (a rename the disk refuses,
// a program killed part way) a gap stays, and the players after it are
// still found and listed (PlayerNumbers).  One profile is current at a
// time; the registry value "CurrentPlayer" (REG_DWORD in the application's
// key, -1 for none) names it for the next start.  The current profile is
// opened write-through: every set rewrites the whole file atomically (the
// INI layer writes a temporary file, syncs it, renames it over the old one
// and syncs the folder).
//
// PlayerProfiles is a light view over the application's state: it works on
// the profile handle and current-player number it is given (the application
// object's m_Profile and m_CurrentPlayer), a data folder, the application's
// registry key and the application's highscore tables, so tests run it over
// a temporary folder and a temporary registry.  What only higher layers
// know (the in-game screen's coins and game type, the puzzle count, the
// saved game's version check) comes in through Hooks.
//
// A player whose profile file cannot be made (a data folder that cannot be
// written, a full disk) is made all the same, in memory for this run only:
// it plays every mode, and nothing of it is kept.  Such players follow the
// numbers of the players on file, are never recorded as "CurrentPlayer" and
// have no saved games.
//
// Values read from a profile are checked before use: every integer the game
// keeps in a profile is clamped to its range (ClampProfileValue), so a
// damaged or edited file reads as far as it is sound and the rest as the
// defaults.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/app/kr_reg.h"
#include "foundation/files/file_object.h"
#include "foundation/ini/ini_file.h"
#include "game/app/highscores.h"

class PlayerProfiles {
public:
    struct Hooks {
        // The in-game screen's AddCoins(coins, kind 0): counts coins earned in
        // this game and shows the popup.  Unset: the payout goes nowhere.
        std::function<void(int coins)> add_coins;
        // The in-game screen's game type; unset: -1 (no game).
        std::function<int()> playing_game_type;
        // The number of puzzles; unset: 0.
        std::function<int()> count_puzzles;
        // The current game state; unset: KrGameApp::GetGameStateIndex().
        std::function<int()> current_state;
        // The saved game's version check on an open save stream; unset: no
        // save can be continued.
        std::function<bool(FileHandle& save)> check_save_version;
        // A line for the debug log; unset: the application's DebugTrace.
        std::function<void(const std::string& line)> log;
    };

    // The highest puzzle number and factory level a profile may name.
    static constexpr int kMaxPuzzle = 999;
    static constexpr int kMaxFactoryLevels = 72;
    static constexpr int kMaxMapLocation = 28;
    // Payout in coins for going from k to k + 1 stars, by puzzle range.
    static constexpr int kStarPayouts[3][4] = {{5, 3, 4, 5}, {5, 5, 10, 20}, {5, 10, 20, 50}};

    // The players of this run only, by number: profiles with no file.
    using RunOnlyPlayers = std::map<int, KrInifile>;

    // data_dir ends with a separator.  profile and current_player are the
    // application's members; a profile handle on no document is given an
    // empty pathless one.  Without run_only, a player whose file cannot be
    // made is not made.
    PlayerProfiles(KrInifile& profile, std::int32_t& current_player, KrReg& app_registry, std::string data_dir,
                   HighScoreTables& tables, Hooks hooks = {}, RunOnlyPlayers* run_only = nullptr);

    // ---- Files and selection.
    // "player" + n + ".plr" in the data folder.
    std::string ProfilePath(int n) const;
    // "save<player>-<type>.dat" in the data folder.
    std::string SavePath(int player, int game_type) const;
    // A profile file, or a player of this run only.
    bool PlayerExists(int n) const;
    // The numbers of every player, in order: the profile files in the data
    // folder, gaps and all, and the players of this run only.
    std::vector<int> PlayerNumbers() const;
    // Player n's file is there but cannot be read whole (another account's,
    // without read permission, a failing disk): nothing of it is known, not
    // even its name.
    bool IsPlayerUnreadable(int n) const;
    bool IsRunOnlyPlayer(int n) const;
    // "Name" of player n's file, read through a separate document; empty
    // when the file does not exist.  The current profile is unchanged.
    std::string GetPlayerNameAt(int n) const;
    // Whether any existing player (0, 1, ... while the file exists) has
    // exactly this name (case-sensitive).
    bool PlayerNameExists(const std::string& name) const;
    // Makes player n current (n < 0: none) and writes "CurrentPlayer".
    void SelectPlayer(int n);
    bool HasPlayer() const;
    std::string GetPlayerName() const;
    // Creates and selects a profile under the first free number with the
    // name (sanitised), a random 31-bit "ID", and clears the name's Ongoing
    // rows.  When its file cannot be made, the player is one of this run
    // only (with run_only).  The number given.
    int CreatePlayer(const std::string& name);
    // Deletes player n with its saved games (the saves first, the profile
    // last), then moves every later player (profile and saves) down by one.
    // False, the player kept, when its file cannot be read (the list
    // cannot name it) or one of its files cannot be removed.  A move that
    // fails is undone and the moving stops there, the player deleted all
    // the same: the gap stays, every other player is still listed, and the
    // debug log says which step failed.  A rename never replaces a file.
    bool DeletePlayer(int n);
    // Removes the rows of the name from the Ongoing tables of the game type
    // (0 Arcade and Expert Arcade, 2 Karma and Expert Karma, 4 Speedy;
    // others nothing) and reloads those tables.
    void RemoveOngoingScores(const std::string& name, int game_type);
    // RemoveOngoingScores for the current player's name.
    void RemoveOngoingScores(int game_type) { RemoveOngoingScores(GetPlayerName(), game_type); }
    // The name a save that could not be read is kept under, beside the
    // saves; it goes and moves with its player's saves.
    static std::string DamagedSavePath(const std::string& save) { return save + ".damaged"; }
    // Whether a saved game of the type can be continued; opens it into slot.
    // A save that cannot be read whole is not (SaveUnreadable).
    bool SaveExists(FileHandle& slot, int game_type) const;
    // The current player's save of the type is there but cannot be read
    // whole (another account's, without read permission, a failing disk):
    // it is left as it is, neither offered nor written over.
    bool SaveUnreadable(int game_type) const;
    // The most bytes of a save that are read.
    static constexpr std::size_t kMaxSaveBytes = 64u << 20;

    // ---- Typed access to the current profile (nothing without a player).
    // Integers are clamped to their keys' ranges (ClampProfileValue).
    int GetProfileInt(const char* section, const char* key) const;
    void SetProfileInt(const char* section, const char* key, int value) const;
    // A key that is missing, empty or neither true nor false reads as missing.
    bool GetProfileFlag(const char* section, const char* key, bool missing = false) const;
    // Writes "1".
    void SetProfileFlag(const char* section, const char* key) const;
    int GetTotalCoins() const;
    // Writes a text value (the name and the identifier go this way).
    void SetProfileString(const char* section, const char* key, const std::string& value) const;

    // ---- Puzzle records (numbers from 1; sections "PUZZLE%02d").
    static std::string PuzzleSection(int n);
    bool IsPuzzleSolved(int n) const;
    void SetPuzzleSolved(int n) const;
    bool IsPuzzleHinted(int n) const;
    void SetPuzzleHinted(int n) const;
    int GetPuzzleStars(int n) const;
    // Stores the stars (1..4; others ignored) and, for a rise on a puzzle
    // solved without a hint, pays the payout steps through add_coins.
    void SetPuzzleStars(int stars, int n) const;
    // Coins for going from `from` to `to` stars on puzzle n (0 unless from < to).
    static int StarPayout(int n, int from, int to);
    bool AllPuzzlesSolved() const;
    // 1 without a player; else "LastPuzzlePlayed" raised to at least 1.
    int GetLastPuzzlePlayed() const;
    // Writes "LastPuzzlePlayed" while the in-game screen plays a Puzzle game.
    void SetLastPuzzlePlayed(int n) const;

    // ---- Checks.
    // The name as stored: control characters (line breaks among them)
    // removed, blanks trimmed and no leading '[', so it can never add keys or
    // sections to a profile.
    static std::string SanitizePlayerName(std::string_view name);
    // A value read from a profile, clamped to its key's range.
    static int ClampProfileValue(std::string_view section, std::string_view key, int value);

    HighScores& Scores() { return scores_; }

private:
    KrInifile::SectionHandle Section(const char* section) const;
    void Log(const std::string& line) const;
    int CurrentState() const;
    // Moves player k's profile and saves to number k - 1, all or none
    // (DeletePlayer); false, nothing moved, when a rename fails.
    bool MovePlayerDown(int k);

    KrInifile& profile_;
    std::int32_t& current_player_;
    KrReg& registry_;
    std::string data_dir_;
    HighScoreTables& tables_;
    HighScores scores_;
    Hooks hooks_;
    RunOnlyPlayers* run_only_;
};
