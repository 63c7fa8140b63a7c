// Level start, level end and the next level, for every mode: the level's
// reset and parameters, chain displays, timer and covers, background, first
// drops and title plate; at the end the frozen board, win music, level
// bonus and text, the Puzzle end-of-level dialog or the wait before the next
// level (or the way back to a map screen).

#include <algorithm>
#include <cctype>

#include "foundation/ini/ini_file.h"
#include "foundation/ini/ini_section.h"
#include "game/app/awards.h"
#include "game/app/difficulty.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "sound/sound_handle.h"

namespace {

// Chain displays of Arcade and Karma: {award, chain length}.
constexpr int kChainAwards[][2] = {{4, 5}, {5, 10}, {6, 15}, {7, 20}};

constexpr const char* kWinSong = "music/song_win.ogg";
constexpr const char* kSpeedyWinSong = "music/song_win_speedy.ogg";
constexpr int kDefaultJingleFrequency = 44000;
constexpr int kMaxFrequency = 100000;

// Writes progress as well as the state, so the cover stands at its end position at once, 1.0 for
// shown and 0.0 for hidden.
void SetCoverAtOnce(TimerRotatingCover& cover, bool shown) {
    cover.Begin(shown ? TimerRotatingCover::kShown : TimerRotatingCover::kHidden, true, 0, false);
    cover.progress = shown ? 1.0 : 0.0;
}

// Sets the fields directly instead of going through Begin, which also drops a delay or a sound
// still pending from an earlier level.
void ClearCover(TimerRotatingCover& cover) {
    cover.delay = 0;
    cover.step = 0;
    cover.soundPending = false;
    cover.instant = false;
    cover.progress = 0.0;
    cover.state = TimerRotatingCover::kHidden;
}

KrInifile::SectionHandle ProfileTop() { return KrInifile::GetGlobalSection(TheApp().m_Profile); }

bool ProfileFlag(const std::string& key) { return ProfileTop().GetBool(key, false); }

void SetProfileFlag(const std::string& key) { TheApp().SetProfileFlag(nullptr, key.c_str()); }

}  // namespace

// ---- Pure rules.

std::string Playing::BackgroundPathFromValue(const std::string& value) {
    // At most six characters are taken, so a short value is no problem, and upper-casing them
    // makes speedy3 and SPEEDY3 the same. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    std::string head = value.substr(0, std::min<std::size_t>(value.size(), 6));
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head != "SPEEDY" && head != "ARCADE") return "background/puzzle_888.jp2";
    int n = 1;
    // The seventh character picks the picture if it is 1 to 6: ARCADE4 gives arcade4, while
    // SPEEDY9 falls back to speedy1.
    if (value.size() > 6 && value[6] >= '1' && value[6] <= '6') n = value[6] - '0';
    return "background/" + std::string(head == "SPEEDY" ? "speedy" : "arcade") + std::to_string(n) + "_888.jp2";
}

std::string Playing::LevelBackgroundPath(int type, int l) {
    // Three levels share a picture and six pictures go round: levels 1 to 3 give 1, 16 to 18 give
    // 6, and 19 gives 1 again. Levels below 1 count as 1.
    const int n = ((std::max(l, 1) - 1) / 3) % 6 + 1;
    switch (type) {
        case kKarmaGame:
        case kSpeedyGame: return "background/speedy" + std::to_string(n) + "_888.jp2";
        case kArcadeGame: return "background/arcade" + std::to_string(n) + "_888.jp2";
        case kPuzzleGame: return "background/puzzle_888.jp2";
        default: return std::string();
    }
}

int Playing::WinJingleFrequency(int l, int ownFrequency) {
    if (l <= 1) return ownFrequency;
    // Adds 4000 for each level past the first: from 44000, level 3 plays at 52000 and level 15
    // reaches the cap of 100000. The sum is made in long long so that it cannot overflow before
    // the cap applies.
    const long long f = static_cast<long long>(ownFrequency) + static_cast<long long>(l - 1) * 4000;
    return static_cast<int>(std::min<long long>(f, kMaxFrequency));
}

int Playing::FactoryNextState(int nextLevel) {
    const int done = nextLevel - 1;
    // The map screen comes after a finished group of eight, except the first: going on to 17 means
    // 16 levels done and leads there, while 9 goes to the factory intro like a level inside a
    // group.
    if (done > 0 && done % 8 == 0 && done / 8 <= 8 && nextLevel != 9 && nextLevel != 73) return kVuzivedorState;
    return kFactoryIntroState;
}

int Playing::PuzzleStarsFor(int score, const std::array<std::int32_t, 3>& t) {
    // Tested from the top, so the thresholds must rise. With {96, 289, 482} a score of 95 gives 1,
    // 96 gives 2, 300 gives 3 and 482 gives 4; a finished puzzle gets at least 1.
    if (score >= t[2]) return 4;
    if (score >= t[1]) return 3;
    if (score >= t[0]) return 2;
    return 1;
}

std::vector<int> Playing::ChainDisplayLengths(const std::function<bool(int award)>& earned) {
    std::vector<int> lengths;
    // An award already earned needs no display. The lengths keep the order of the table, shortest
    // first.
    for (const auto& row : kChainAwards) {
        if (!earned(row[0])) lengths.push_back(row[1]);
    }
    return lengths;
}

// ---- Level start.

void Playing::AddChainDisplay(int length, bool numbers) {
    auto* display = new ChainBonusDisplay();
    display->Create();
    display->chainLength = length;
    display->showNumbers = numbers;
    m_ChainDisplays.push_back(display);
}

void Playing::StartLevel() {
    TuzzlesBase& app = TheApp();

    m_ComboDisplay.count = 0;
    ResetChamber();

    const std::string played = "HasPlayedBefore" + std::to_string(gameType);
    if (!ProfileFlag(played)) SetProfileFlag(played);

    // Removes the displays of the level before, or the ones added below would pile up behind them.
    DeleteChainDisplays();
    RemoveTargetBonuses();

    // Must come before the switch on the mode, which reads level, goalKind and m_GoalParam, and
    // before the test for an empty drop queue.
    SetUpLevelData();
    // Read once the level is set up: in Puzzle mode that makes the player's
    // last puzzle the level, whatever level the game was entered with.
    const int l = app.m_Game.level;
    m_FrenzyOff = !FrenzyFromProfile();

    switch (gameType) {
        case kArcadeGame:
        case kKarmaGame: {
            Awards awards = app.GetAwards();
            for (int length : ChainDisplayLengths([&](int award) { return awards.IsEarned(award); })) {
                AddChainDisplay(length, false);
            }
            SetCoverAtOnce(m_TimerCover, false);
            SetCoverAtOnce(m_TimerCoverMeter, false);
            m_Timer.Init(0);
            break;
        }
        case kSpeedyGame:
            // Later Speedy levels leave the timer alone here: LevelDone has already set their
            // time, m_SpeedyLevelTime times 125, so 40 gives 5000.
            if (l == 1) {
                m_Timer.Init(12500);
                SetCoverAtOnce(m_TimerCover, true);
                SetCoverAtOnce(m_TimerCoverMeter, true);
            }
            break;
        case kFactoryGame:
            m_Timer.Init(level * 125);
            SetCoverAtOnce(m_TimerCover, true);
            SetCoverAtOnce(m_TimerCoverMeter, true);
            if (factorySubType == 1 && goalKind == kGetChainsGoal) AddChainDisplay(m_GoalParam, true);
            break;
        case kPuzzleGame:
            ClearCover(m_TimerCover);
            ClearCover(m_TimerCoverMeter);
            m_Timer.Init(0);
            break;
        default: break;
    }

    SetLevelBackground();
    // A puzzle's set-up fills the queue with its board, and that must not be mixed with generated
    // drops.
    if (dropQueue.empty()) GenerateFirstDrops();

    Overlays::CauldraSet::NormalSet& normal = app.m_Overlays.Cauldra.Normal;
    const auto plate = [&](int pieces) {
        m_LevelText.SetPlate(pieces, normal.TopbarLeft.ScaledWidth(), normal.TopbarCenter.ScaledWidth(),
                             normal.TopbarRight.ScaledWidth());
    };
    if (gameType == kPuzzleGame) {
        plate(11);
        m_LevelText.SetText(PuzzleName());
        // Shown for the puzzle that starts: a page turn's countdown stops.
        ShowPuzzleSelect();
        // Four puzzles to a page, counted from 1: puzzle 4 is on page 1, puzzle 5 on page 2.
        ShowPuzzlePage((l - 1) / 4 + 1);
        m_UndoHistory.clear();
        m_UndoButton.SetEnabled(false);
        m_ResetButton.SetEnabled(false);
        m_UndoButton.RefreshState();
        m_ResetButton.RefreshState();
        m_HintButton.SetEnabled(PuzzleHasHints());
        m_HintButton.RefreshState();
    } else if (gameType == kFactoryGame) {
        plate(8);
        if (factorySubType == 0) {
            m_LevelText.SetText("SUNSHINE LEVEL");
        } else if (factorySubType == 1) {
            // The number is the place within the group of eight: level 12 gives 11 % 8 = 3.
            m_LevelText.SetText("GOAL " + std::to_string((l - 1) % 8) + " OF 6");
        } else {
            m_LevelText.SetText("SWITCH LEVEL");
        }
    } else {
        plate(5);
        m_LevelText.SetText("LEVEL " + std::to_string(l));
    }

    if (gameType == kPuzzleGame) {
        m_PuzzleStars = app.GetPuzzleStars(l);
        // A stored value outside 0 to 4 is replaced by 0 in the profile too, so the bad one is not
        // read again.
        if (m_PuzzleStars < 0 || m_PuzzleStars > 4) {
            m_PuzzleStars = 0;
            app.SetPuzzleStars(0, l);
        }
    } else if (l == 1 && !m_TutorialDone) {
        if (ProfileFlag("HasSeenTutorial") && !ProfileFlag("AlwaysPlayTutorial")) m_TutorialDone = true;
    }

    // A profile without the entry reads as -1, which is below movie 0, so even the first movie
    // counts as new.
    if (m_LevelHasMovie && ProfileTop().GetDecimal("LastMovieSeen", -1) >= m_MovieNumber &&
        ProfileFlag("OnlyPlayNewMovies")) {
        m_LevelHasMovie = false;
    }
    if (!m_LevelHasMovie) StartMusic();

    PlayingUtils::ResetCursor(app.m_Cursor, app.GetScreenRect());
    RefreshChamberGoal();

    if (gameType == kArcadeGame && l == 11 && !ProfileFlag("ExpertUnlocked")) {
        ShowIconPopup("Congratulations!\nYou are considered\nan expert player!");
        SetProfileFlag("ExpertUnlocked");
    }
}

void Playing::SetLevelBackground() {
    const int l = TheApp().m_Game.level;
    KrOverlay* picture = nullptr;
    if (gameType == kFactoryGame) {
        if (factorySubType == 0) {
            picture = GetBackground("SUNSHINE");
        } else {
            // Levels 1 to 8 are group 0, the power picture. Each further eight levels take the
            // next colour: level 12 is in group 1 and uses colour 0.
            const int group = (l - 1) / 8;
            picture = GetBackground(group == 0 ? "POWER" : ColorName(group - 1, true));
        }
    } else {
        picture = BankImage(LevelBackgroundPath(gameType, l));
    }
    if (picture != nullptr) m_Background.CopyAttributes(*picture);
}

KrOverlay* Playing::GetBackground(const std::string& key) {
    if (!m_BackgroundsRead) {
        // Set before reading, so the file is opened once for the life of this object and later
        // changes to it are not seen.
        m_BackgroundsRead = true;
        KrInifile file = KrInifile::Open("Config\\factory_data.ini");
        KrInifile::SectionHandle section = KrInifile::SectionHandle::Open(file, "BACKGROUNDS");
        for (const char* name : {"SUNSHINE", "POWER", "RED", "GREEN", "BLUE", "YELLOW", "ORANGE", "WHITE", "PINK",
                                 "RAINBOW"}) {
            m_Backgrounds[name] = BackgroundPathFromValue(section.GetString(name).c_str());
        }
    }
    const auto found = m_Backgrounds.find(key);
    return BankImage(found != m_Backgrounds.end() ? found->second : BackgroundPathFromValue(""));
}

// Looks the picture up by its file path and returns a pointer into the application's overlays,
// which the caller must not delete. Null means no member has that path; SetLevelBackground then
// keeps the current picture.
KrOverlay* Playing::BankImage(const std::string& path) {
    for (const BankMember& member : BankMembers()) {
        if (member.file == path) return member.In(TheApp().m_Overlays);
    }
    return nullptr;
}

// ---- Level end.

void Playing::LevelDone() {
    TuzzlesBase& app = TheApp();
    RemoveTargetBonuses();
    countdowns[kTargetBonusWait] = Countdown{};

    // Puzzle keeps its phase and its pieces here, as the board is replaced later, when
    // RunPuzzleLevelEnd restarts a level.
    if (gameType != kPuzzleGame) {
        playSubstate = kLevelDone;
        grid.ReleaseAllItems();
    }
    StopLevelSong();

    if (gameType == kSpeedyGame) {
        SoundHandle* jingle = Pieces::SoundNamed(kSpeedyWinSong);
        // Read once and kept, so each level's pitch is worked out from the same base instead of
        // from the raised one. 0 stands for not read yet, a value OwnFrequency does not return.
        if (m_WinJingleFrequency == 0) m_WinJingleFrequency = OwnFrequency(jingle);
        if (jingle != nullptr) {
            jingle->SetFrequency(WinJingleFrequency(app.m_Game.level, m_WinJingleFrequency));
            Pieces::PlayOnce(jingle);
        }
    } else {
        Pieces::PlayOnce(Pieces::SoundNamed(kWinSong));
    }

    if (gameType == kPuzzleGame) {
        // The dialog and the start of the following puzzle happen inside this call, so nothing of
        // the old level may be done after it.
        RunPuzzleLevelEnd();
        return;
    }

    // The wait before StepNextLevel moves on is 250 updates with the music volume at zero and 625
    // otherwise.
    countdowns[kNextLevelWait].value = app.m_MusicGroup.Volume() == 0 ? 250 : 625;
    countdowns[kNextLevelWait].on = false;
    const LevelEndBonus bonus = LevelEndBonusFor(gameType, factorySubType, app.m_Game.level);
    if (bonus.coins > 0) AddCoins(bonus.coins, 0);
    MakeScalyText(bonus.text, bonus.size);
    ReleaseChamberBalls();
    if (gameType == kSpeedyGame) m_Timer.SetTime(m_SpeedyLevelTime * 125);
}

Playing::LevelEndBonus Playing::LevelEndBonusFor(int type, int subType, int l) {
    if (type == kFactoryGame) {
        if (subType == 0) return {50, "SUN\nPOWER\nFILLED!", 180};
        if (subType == 1) return {20, "WELL\nDONE!", 220};
        if (l <= 8) return {50, "MAIN\nPOWER\nON!", 180};
        // Colours begin with the second group: level 16 gives 15 / 8 - 1 = 0, level 24 gives 23 /
        // 8 - 1 = 1.
        return {50, ColorName((l - 1) / 8 - 1, true) + "\nMACHINE\nFIXED!", 180};
    }
    return {0, "LEVEL\nUP!", 220};
}

void Playing::StepNextLevel() {
    TuzzlesBase& app = TheApp();
    if (gameType == kPuzzleGame) {
        PuzzleNextStep();
        return;
    }
    // Goes on when the wait has run out, which the flag shows; with no wait started, nothing
    // happens.
    if (PlayingUtils::StepCountdown(countdowns[kNextLevelWait]) || !countdowns[kNextLevelWait].on) return;
    ClearScalyLetters();
    const int next = ++app.m_Game.level;
    if (gameType == kFactoryGame) {
        app.SwitchToState(FactoryNextState(next));
        return;
    }
    if (gameType == kArcadeGame || gameType == kKarmaGame || gameType == kSpeedyGame) StartLevel();
}

// ---- The Puzzle level end.

void Playing::RunPuzzleLevelEnd() {
    TuzzlesBase& app = TheApp();
    const int result = RunEndLevelDialog();
    const int n = app.m_Game.level;

    if (!app.IsPuzzleSolved(n)) {
        app.SetPuzzleSolved(n);
        if (app.AllPuzzlesSolved()) {
            Awards awards = app.GetAwards();
            awards.Grant(8, 1, 0);
            // Asked after award 8 has been granted, so that award can be the last one missing for
            // award 11.
            if (awards.AllEarned()) awards.Grant(11, 1, 0);
        }
    }

    const int stars = PuzzleStarsFor(app.m_Game.score, m_StarThresholds);
    // The stored stars can rise but not fall: a weaker replay leaves the better result.
    if (stars > m_PuzzleStars) {
        m_PuzzleStars = stars;
        app.SetPuzzleStars(stars, n);
    }

    RefreshPuzzleThumbnails();
    // Cleared after the stars, which are worked out from the score, so that the following puzzle
    // starts at 0.
    m_LevelScore = 0;
    app.m_Game.score = 0;
    m_ScoreDisplay.shown = 0;
    m_UndoHistory.clear();

    const int count = app.m_Game.pick;
    if (result == 4) {
        RestartLevel(n);
        return;
    }
    if (n < count) {
        RestartLevel(n + 1);
        return;
    }
    // Past the last puzzle, the search runs downwards for one still unsolved: with 24 puzzles and
    // 5 and 17 open, finishing 24 leads to 17. If none is found, the player is asked about the
    // main menu, and a refusal restarts the same puzzle.
    for (int k = std::min(n, count) - 1; k >= 1; --k) {
        if (!app.IsPuzzleSolved(k)) {
            RestartLevel(k);
            return;
        }
    }
    grid.Clear();
    app.m_ScreenFader.FadeTo(30, 50);
    MessageBoxArgs args;
    args.text = "ALL PUZZLES SOLVED\nRETURN TO MAIN MENU?";
    if (ShowMessageBox(args)) {
        app.SwitchToState(kIntroState);
    } else {
        RestartLevel(n);
    }
    app.m_ScreenFader.FadeOut();
}

// ---- The level song.

std::string Playing::LevelSongFile(int index) {
    // Indexes 0 to 3 name song_01 to song_04; one outside takes the nearest, so 9 gives song_04.
    return "music/song_0" + std::to_string(std::clamp(index, 0, 3) + 1) + ".ogg";
}

void Playing::StopLevelSong() {
    if (SoundHandle* song = Pieces::SoundNamed(LevelSongFile(TheApp().m_Game.cycleIndex))) song->Stop();
}

void Playing::FadeOutLevelSong(int milliseconds) {
    if (SoundHandle* song = Pieces::SoundNamed(LevelSongFile(TheApp().m_Game.cycleIndex))) {
        song->FadeOut(static_cast<std::uint32_t>(milliseconds));
    }
}

// Asking has a side effect: the sound is reset to its own frequency on the way. Without a sound,
// on a failed reset or with a rate that is not positive, the result is 44000, so it is above 0 in
// each case.
int Playing::OwnFrequency(SoundHandle* sound) {
    std::int32_t rate = -1;
    if (sound == nullptr || !sound->ResetFrequency(&rate) || rate <= 0) return kDefaultJingleFrequency;
    return rate;
}
