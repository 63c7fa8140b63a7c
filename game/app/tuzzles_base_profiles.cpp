// TuzzlesBase's player-data accessors: thin doors onto the profile store,
// the highscore tables and the awards over the application's own members.

#include "game/app/tuzzles_base.h"

// Builds a fresh PlayerProfiles, HighScores or Awards object for each call and forwards to it,
// keeping no helper between calls. Whatever has to last is therefore in the members handed over
// here, such as m_Profile, m_CurrentPlayer and m_HighScores. SelectRegisteredPlayer ties the
// accessors together: it reads a stored number, checks it with PlayerExists and passes it to
// SelectPlayer, each through a PlayerProfiles object of its own.
PlayerProfiles TuzzlesBase::Profiles() {
    return PlayerProfiles(m_Profile, m_CurrentPlayer, *this, GetDataDir(), m_HighScores, m_ProfileHooks,
                          &m_RunOnlyPlayers);
}

HighScores TuzzlesBase::GetHighScores() { return HighScores(GetWriteKey()); }

Awards TuzzlesBase::GetAwards() { return Awards(m_Profile, m_AwardPopup); }

bool TuzzlesBase::PlayerExists(int n) { return Profiles().PlayerExists(n); }
std::vector<int> TuzzlesBase::PlayerNumbers() { return Profiles().PlayerNumbers(); }
bool TuzzlesBase::IsPlayerUnreadable(int n) { return Profiles().IsPlayerUnreadable(n); }
bool TuzzlesBase::IsRunOnlyPlayer(int n) { return Profiles().IsRunOnlyPlayer(n); }
std::string TuzzlesBase::GetPlayerNameAt(int n) { return Profiles().GetPlayerNameAt(n); }
bool TuzzlesBase::PlayerNameExists(const std::string& name) { return Profiles().PlayerNameExists(name); }
void TuzzlesBase::SelectPlayer(int n) { Profiles().SelectPlayer(n); }
bool TuzzlesBase::HasPlayer() { return Profiles().HasPlayer(); }
std::string TuzzlesBase::GetPlayerName() { return Profiles().GetPlayerName(); }
int TuzzlesBase::CreatePlayer(const std::string& name) { return Profiles().CreatePlayer(name); }
bool TuzzlesBase::DeletePlayer(int n) { return Profiles().DeletePlayer(n); }
void TuzzlesBase::RemoveOngoingScores(const std::string& name, int gameType) {
    Profiles().RemoveOngoingScores(name, gameType);
}
void TuzzlesBase::RemoveOngoingScores(int gameType) { Profiles().RemoveOngoingScores(gameType); }
// Checks the application's own m_PendingSave; the overload below takes a slot from the caller. The
// slot is a non-const reference, so the call may change it.
bool TuzzlesBase::SaveExists(int gameType) { return SaveExists(m_PendingSave, gameType); }
bool TuzzlesBase::SaveExists(FileHandle& slot, int gameType) { return Profiles().SaveExists(slot, gameType); }
bool TuzzlesBase::SaveUnreadable(int gameType) { return Profiles().SaveUnreadable(gameType); }
int TuzzlesBase::GetProfileInt(const char* section, const char* key) { return Profiles().GetProfileInt(section, key); }
void TuzzlesBase::SetProfileInt(const char* section, const char* key, int value) {
    Profiles().SetProfileInt(section, key, value);
}
bool TuzzlesBase::GetProfileFlag(const char* section, const char* key, bool missing) {
    return Profiles().GetProfileFlag(section, key, missing);
}
void TuzzlesBase::SetProfileFlag(const char* section, const char* key) { Profiles().SetProfileFlag(section, key); }
int TuzzlesBase::GetTotalCoins() { return Profiles().GetTotalCoins(); }
bool TuzzlesBase::IsPuzzleSolved(int n) { return Profiles().IsPuzzleSolved(n); }
void TuzzlesBase::SetPuzzleSolved(int n) { Profiles().SetPuzzleSolved(n); }
bool TuzzlesBase::IsPuzzleHinted(int n) { return Profiles().IsPuzzleHinted(n); }
void TuzzlesBase::SetPuzzleHinted(int n) { Profiles().SetPuzzleHinted(n); }
int TuzzlesBase::GetPuzzleStars(int n) { return Profiles().GetPuzzleStars(n); }
// The stars come first and the puzzle second. Both are plain ints, so swapped arguments would
// still compile.
void TuzzlesBase::SetPuzzleStars(int stars, int n) { Profiles().SetPuzzleStars(stars, n); }
bool TuzzlesBase::AllPuzzlesSolved() { return Profiles().AllPuzzlesSolved(); }
int TuzzlesBase::GetLastPuzzlePlayed() { return Profiles().GetLastPuzzlePlayed(); }
void TuzzlesBase::SetLastPuzzlePlayed(int n) { Profiles().SetLastPuzzlePlayed(n); }

// Leaves the current player as it is when the stored number cannot be read, is negative or belongs
// to no existing player.
void TuzzlesBase::SelectRegisteredPlayer() {
    std::uint32_t stored = 0;
    // Without this return a failed read would go on with the initial 0 and could select player 0.
    if (!ReadDword("CurrentPlayer", stored)) return;
    // The value is stored unsigned; the cast brings a negative number back, so 0xFFFFFFFF becomes
    // -1 and fails the test below.
    const auto n = static_cast<std::int32_t>(stored);
    if (n >= 0 && PlayerExists(n)) SelectPlayer(n);
}

// Fills the same m_HighScores that Profiles() hands to PlayerProfiles.
void TuzzlesBase::LoadHighScores() { GetHighScores().LoadAll(m_HighScores); }
