// Player data: a profile file read through the profile accessors and the
// awards, and a stored highscore text parsed into rows.  The first byte
// chooses which; the rest is the file or the text.

#include <string>

#include "foundation/app/kr_reg.h"
#include "fuzz/fuzz_target.h"
#include "game/app/awards.h"
#include "game/app/highscores.h"
#include "game/app/profiles.h"

namespace {

// Reads damaged player data and checks that what comes out stays within its ranges. The profile
// path puts the input into a scratch file, opens it as one ini document and lets PlayerProfiles
// and then Awards read that same document. The highscore path parses the text into rows, formats
// them and parses the result again, so that the stored form is shown to be stable.
const char* const kProfileKeys[] = {"LastMapLocation", "FactoryLevelsCompleted", "LastPuzzlePlayed",
                                    "DifficultyToPlay", "LongestChain", "LargestCombo", "LastMovieSeen",
                                    "ShoppingReminderCount", "HasSeenTutorial", "ExpertUnlocked", "ID"};

void ReadProfile(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".plr");
    // The folder keeps its closing slash. Without a slash in the path, npos + 1 wraps to 0 and the
    // folder is empty.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    KrInifile profile = KrInifile::OpenEx(path.c_str(), false, false);
    std::int32_t current = 0;
    KrReg registry;
    // Static, so one set of tables serves every input of the process and is not reset between
    // them.
    static HighScoreTables tables;
    PlayerProfiles::Hooks hooks;
    int paid = 0;
    // The hook holds a reference to paid, so paid must be declared before profiles and outlive it.
    hooks.add_coins = [&paid](int coins) { paid += coins; };
    hooks.count_puzzles = [] { return 60; };
    hooks.log = [](const std::string&) {};
    PlayerProfiles profiles(profile, current, registry, folder, tables, hooks);
    fuzz::Check(profiles.HasPlayer(), "a profile opened from a file is a player's");
    profiles.GetPlayerName();
    // The results are dropped: this pass only shows that each key can be looked up whatever its
    // text holds. The two keys with a known range are read again below.
    for (const char* key : kProfileKeys) profiles.GetProfileInt(nullptr, key);
    const int location = profiles.GetProfileInt(nullptr, "LastMapLocation");
    fuzz::Check(location >= -1 && location <= PlayerProfiles::kMaxMapLocation, "map location in range");
    const int levels = profiles.GetProfileInt(nullptr, "FactoryLevelsCompleted");
    fuzz::Check(levels >= 0 && levels <= PlayerProfiles::kMaxFactoryLevels, "factory levels in range");
    fuzz::Check(profiles.GetTotalCoins() >= 0, "coins never negative");
    const int last = profiles.GetLastPuzzlePlayed();
    fuzz::Check(last >= 1 && last <= PlayerProfiles::kMaxPuzzle, "last puzzle in range");
    for (int n = 1; n <= 60; ++n) {
        const int stars = profiles.GetPuzzleStars(n);
        fuzz::Check(stars >= 0 && stars <= 4, "stars in range");
        profiles.IsPuzzleSolved(n);
        profiles.IsPuzzleHinted(n);
    }
    profiles.AllPuzzlesSolved();
    // The document is not write-through: sets stay in memory.
    profiles.SetPuzzleStars(4, 50);
    // Only the add_coins hook changes paid, so the bound covers all coins handed out since the
    // profile was opened.
    fuzz::Check(paid >= 0 && paid <= 85, "a payout is at most the whole row");

    Awards awards(profile);
    for (int i = 0; i < Awards::kCount; ++i) awards.IsEarned(i);
    awards.AllEarned();
    fuzz::Check(awards.LargestCombo() >= 0 && awards.LongestChain() >= 0, "records never negative");
}

void ReadHighScores(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HighScoreTable rows;
    // Rows start with a recognisable name and a positive score, so a row that ParseRows leaves
    // untouched can be told from one it cleared.
    for (HighScoreEntry& row : rows) row = {"stale", 7, {}};
    HighScores::ParseRows(text, rows.data(), kHighScoreRows);
    int count = 0;
    while (count < kHighScoreRows && rows[count].score > 0 && rows[count].name != "stale") ++count;
    // With two rows read, count stops at 2 and rows[2] must have score 0; an untouched row still
    // has 7 and fails. The test for a full table comes first, as rows[count] would then lie past
    // the end.
    fuzz::Check(count == kHighScoreRows || rows[count].score == 0, "no stale row behind the last one read");
    // The comparison is with the formatted text and not with the input, which may be malformed and
    // need not come back as it was.
    const std::string stored = HighScores::FormatRows(rows.data(), kHighScoreRows);
    HighScoreTable again;
    HighScores::ParseRows(stored, again.data(), kHighScoreRows);
    fuzz::Check(HighScores::FormatRows(again.data(), kHighScoreRows) == stored, "stored rows read back as stored");
    fuzz::Check(HighScores::CheckValueOf(text).size() == 32, "a check value is 32 digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SlowInputGuard slow("a player or highscore file");
    if (size == 0) return 0;
    // Only the lowest bit counts: the seeds' 'P' is 0x50 and goes to the profile, 'Q' is 0x51 and
    // goes to the highscores.
    if (data[0] & 1) {
        ReadHighScores(data + 1, size - 1);
    } else {
        ReadProfile(data + 1, size - 1);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The second seed has a number too large for 32 bits and negative values, to reach the range
    // checks; the last has a score that is no number and a row cut short.
    return {
        std::string("P") + "Name=Ann\r\nID=12345\r\nLastMapLocation=4\r\nLongestChain=7\r\nACM_40=1\r\n"
                           "[COINS]\r\nTotalCoins=120\r\n[PUZZLE01]\r\nSolved=1\r\nStars=3\r\n",
        std::string("P") + "Name=Bob\nFactoryLevelsCompleted=99999999999\nLastPuzzlePlayed=-3\n[PUZZLE50]\nStars=-1\n",
        std::string("Q") + "King Pebulon?100000?19800101000000?Ann?500?20240203040506",
        std::string("Q") + "A?1?20240203040506?B?x?2024?C",
    };
}
