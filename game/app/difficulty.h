#pragma once
// The difficulty of a new game and the game's two plain information popups.
//
// Before an Arcade, Karma or Speedy game, ChooseDifficulty decides between
// Normal and Expert from the player's profile and, once Expert is unlocked
// and the player made no standing choice, asks with the NORMAL/EXPERT
// question (which can store a standing choice through "Don't Ask Again").
// DisplayMessage shows a text with an icon and an optional "Never display
// this message again" box bound to a registry value; DisplayLockedMessage
// shows a text beside the lock picture.  Main thread only.

#include <string>

// The icon of DisplayMessage; other values show none.
enum MESSAGE_BOX_TYPE : int { kMessageInfo = 0, kMessageWarning = 1, kMessageExclamation = 2 };

// The answers of the difficulty question.
inline constexpr unsigned kAskExpertExpert = 12;
inline constexpr unsigned kAskExpertNormal = 11;
inline constexpr unsigned kAskExpertCancel = 2;

// What the profile says about the difficulty of a new game.
struct DifficultyProfile {
    bool playedBefore = false;  // "HasPlayedBefore" + game type
    bool alwaysPlay = false;    // "AlwaysPlayDifficulty"
    int difficultyToPlay = 0;   // "DifficultyToPlay": 1 Expert
    bool expertUnlocked = false;  // "ExpertUnlocked"
};
enum class DifficultyDecision { kNormal, kExpert, kAsk };
// The decision table: types other than Arcade, Karma and Speedy, a mode's
// first game and a locked Expert are Normal; a standing choice holds;
// otherwise the player is asked.
DifficultyDecision DecideDifficulty(int gameType, const DifficultyProfile& profile);
// The current player's profile for game type.
DifficultyProfile ReadDifficultyProfile(int gameType);

// False only when the player cancelled the question; expert says the choice
// (the caller sets it false first).
bool ChooseDifficulty(int gameType, bool& expert);
// The NORMAL/EXPERT question: 12 EXPERT, 11 NORMAL, 2 Escape.
unsigned AskExpert();
// The text modally unless the registry DWORD valueName (when given) is not
// 0; its box ticked at the end stores 1 there.
void DisplayMessage(const std::string& text, int type, const char* valueName = nullptr);
// The text beside the lock picture: frame 0 when flag is set, else frame 1.
void DisplayLockedMessage(const std::string& text, bool flag);

// The same popups under the names the in-game screen uses.
inline void ShowOnceMessage(const std::string& text, int type, const char* valueName) {
    DisplayMessage(text, type, valueName);
}
// The lock popup showing its first frame (the in-game screen's expert news).
inline void ShowIconPopup(const std::string& text) { DisplayLockedMessage(text, true); }
