#pragma once
// TuzzlesBase: the members of the application object whose types live in
// game/app or below, and the operations lower game code reaches it by.  The
// application class itself, Tuzzles (game/frontend), derives from it, owns
// the states and the members of higher layers (the glorp wipe, the factory
// guide, the emitter prototypes, the tube curves) and sets the plain
// pointers below to them.  Everything in the game reaches the one
// application object through TheApp().
//
// The constructor loads nothing and touches no file, window or device; the
// loading task list fills the fonts, the bank, the sound bank and the frame
// sets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/effects/flasher.h"
#include "engine/widgets/kr_cursor.h"
#include "engine/text/kr_font.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/screen_fader.h"
#include "engine/overlays/sliced_frame.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/file_object.h"
#include "foundation/ini/ini_file.h"
#include "game/app/game_session.h"
#include "game/app/awards.h"
#include "game/app/highscores.h"
#include "game/app/kr_game_app.h"
#include "game/app/overlays.h"
#include "game/app/profiles.h"
#include "sound/wave_group.h"

class SoundHandle;
class KrSmoothParametricFunction;
// Owned by Tuzzles (higher layers).
class GlorpFader;
class FactoryGuide;
class OptionsDlg;
class GameSprite;
struct ParticlePrototypes;

// Game types (the number the in-game screen keeps).
enum GameType : int { kArcadeGame = 0, kPuzzleGame = 1, kKarmaGame = 2, kFactoryGame = 3, kSpeedyGame = 4 };

// The state table's indexes.
enum GameStateIndex : int {
    kIntroState = 0,
    kFactoryIntroState = 1,
    kLoadingState = 2,
    kPlayingState = 3,
    kPlayingPausedState = 4,
    kTimedModalState = 5,
    kHighscoreState = 6,
    kTutorialState = 7,
    kVuzivedorState = 8,
    kStateCount = 9,
};

class TuzzlesBase : public KrGameApp {
public:
    // A mono font that is white from construction on.
    class ConstKrMonoFont : public KrMonoFont {
    public:
        ConstKrMonoFont() { SetColour(0xFFFFFF); }
    };

    static constexpr int kSoundBankSize = 106;
    static constexpr int kParticleSystemCount = 4;
    // The least time between two draws (ms) of a screen a player may leave
    // alone for long that still moves a little (the title, the town): about
    // 66 frames a second, every other update, its animations at their pace.
    static constexpr int kRestingDrawInterval = 15;

    explicit TuzzlesBase(const char* title);
    ~TuzzlesBase() override;

    // ---- Operations of higher layers (Tuzzles overrides them).
    // Starts a game of the type (GameType) from the town.
    virtual void StartGame(int type) { (void)type; }
    // A picture of the screens and dialogs that the loading list keeps by
    // path ("UI/dialogbox_art/attachement.png" ...), or null.
    virtual KrOverlay* FindLoadedArt(std::string_view path) { (void)path; return nullptr; }
    // The handle of a sound or song that the loading list loaded
    // ("states/playing/frenzy/coin.ogg" ...; any case, either separator), or null.
    virtual SoundHandle* FindLoadedSound(std::string_view file) { (void)file; return nullptr; }
    // The options dialog with the label of its second button ("QUIT",
    // "SAVE AND QUIT" in a game); its result (2: closed).
    virtual int ShowOptionsDialog(const std::string& label) { (void)label; return 2; }
    // The rank a finished game's score took in its highscore table, for the
    // highscore screen to show (-1: none).
    virtual void SetPendingHighscoreRank(int rank) { (void)rank; }
    // Saved games (Tuzzles gives the bodies; game/saves).  SaveGame writes
    // the running game to the current player's save of its type (false when
    // no player is selected or a step fails; the old save then stays).
    // LoadPendingGame reads the pending save's object part into the running
    // game and lets the pending save go, whatever the result.
    // DeletePendingSave closes and deletes the pending save's file.
    // DeleteSave deletes the current player's save of the running game's type.
    virtual bool SaveGame() { return false; }
    // After a SaveGame that could not write the save: tells the player, in
    // a message box, that the game was not saved and why; true when it did.
    // False when the last SaveGame wrote its save or had nothing to write.
    virtual bool TellUnsavedGame() { return false; }
    virtual bool LoadPendingGame() { m_PendingSave = FileHandle(); return false; }
    virtual void DeletePendingSave() { m_PendingSave = FileHandle(); }
    virtual void DeleteSave() {}
    // True once the loading task list has run.
    bool IsLoaded() const { return m_Loaded; }

    // ---- Members, in construction order.
    // Game configuration, "game.ini" (opened by InitKrApp).
    KrInifile m_GameIni;
    // The image bank.
    Overlays m_Overlays;

    // Opaque fonts.
    KrOpaqueFont m_fntPopupPoints;      // "font\points.png"
    KrOpaqueFont m_fntPointsGreen;      // "font\points_green.png"
    KrOpaqueFont m_fntHint;             // "font\hintfont.png"
    KrOpaqueFont m_fntBigPopupPoints;   // "font\bigpoints.png"
    KrOpaqueFont m_fntClock;            // "font\clock_numbers.png"
    KrOpaqueFont m_fntCombo;            // "font\combo.png"
    KrOpaqueFont m_fntScrubCombo;       // "font\scrubcombo.png"
    KrOpaqueFont m_fntFrenzyPercent;    // "font\bigfrenzypercent.png"
    KrOpaqueFont m_fntScore;            // "font\scorefont.png"
    KrOpaqueFont m_fntBloaty;           // "font\bloatyfont.png"
    KrOpaqueFont m_fntBigTitle;         // "font\mandingo_36_green_shadow.png"
    KrOpaqueFont m_fntWelcome;          // "font\mandingo_welcome_shadow.png"
    KrOpaqueFont m_fntCash;             // "font/cashfont.png"
    KrOpaqueFont m_fntCashSmall;        // "font/cashfont_small.png"
    // Mono fonts.
    ConstKrMonoFont m_fntMono12;        // "font\mandingo_12_mono.png"
    ConstKrMonoFont m_fntMono14;        // "font\mandingo_14_mono.png"
    ConstKrMonoFont m_fntMono18;        // "font\mandingo_18_mono.png", the dialog text font
    ConstKrMonoFont m_fntMono24;        // "font\mandingo_24_mono.png"
    ConstKrMonoFont m_fntComic14;       // "font\blambot_14_mono.png"
    ConstKrMonoFont m_fntMono24Dark;    // copy of mono 24, colour 0x191919
    ConstKrMonoFont m_fntMono18Black;   // copy of mono 18, colour 0
    KrMonoFont* m_pDialogFont = &m_fntMono18;

    KrScreenFader m_ScreenFader;
    KrFlasher m_FlashSheet;
    // The glorp wipe (Tuzzles owns it; null until that layer exists).
    GlorpFader* m_pGlorpFader = nullptr;
    // The pointer; its picture is the image bank's cursor picture.
    KrCursor m_Cursor;
    // Layers 6, 15, 1 and 15 (set by InitKrApp).
    std::array<KrParticleSystem, kParticleSystemCount> m_ParticleSystems;
    // One prototype of every emitter and particle kind (Tuzzles owns them;
    // null until the play-screen layer provides the kinds).
    ParticlePrototypes* m_pParticlePrototypes = nullptr;

    // The running game.
    GameSession m_Game;
    // The twelve highscore tables (see highscores.h for the indexes).
    HighScoreTables m_HighScores{};
    // Game objects the in-game screen updates: all, and those updated only while enabled.
    std::vector<GameSprite*> m_ObjectList;
    std::vector<GameSprite*> m_EnabledObjectList;
    // The sound bank, filled by the loading task list.
    std::array<SoundHandle*, kSoundBankSize> m_Sounds{};
    KrMusicGroup m_MusicGroup;
    KrSoundGroup m_SoundGroup;
    // The current player's profile and index (-1: none).
    KrInifile m_Profile;
    std::int32_t m_CurrentPlayer = -1;
    // The game's options dialog (null until that dialog exists).
    OptionsDlg* m_pOptionsDlg = nullptr;
    // The factory guide (Tuzzles owns it; null until that layer exists).
    FactoryGuide* m_pFactoryGuide = nullptr;
    // Dialog frames: "UI/dialogbox_art/dialog.png", "purple_box.png",
    // "sunken_box.png", "dialog_display.png"; and "btnholder.png".
    std::array<SlicedFrame9, 4> m_DialogFrames;
    SlicedFrame3 m_ButtonHolder;
    // Caches of built dialog pieces by (kind, width[, height]); ClearDialogCaches empties them.
    std::map<std::pair<int, int>, std::unique_ptr<KrOverlay>> m_SizedButtonCache;
    std::map<std::pair<int, std::pair<int, int>>, std::unique_ptr<KrOverlay>> m_Frame9Cache;
    std::map<int, std::unique_ptr<KrOverlay>> m_Frame3Cache;
    // The widescreen question was asked ("AskedWidescreen").
    bool m_AskedWidescreen = false;
    // The save stream of a game being continued.
    FileHandle m_PendingSave;
    // Pointers of saved games by name.
    std::vector<std::pair<std::string, void*>> m_SavedPointers;
    // Tube curves (Tuzzles creates them; null until that layer exists).
    KrSmoothParametricFunction* m_pSmoothLeftTubeBottom = nullptr;
    KrSmoothParametricFunction* m_pSmoothLeftTubeInside = nullptr;
    KrSmoothParametricFunction* m_pSmoothLeftTubeShorty = nullptr;
    KrSmoothParametricFunction* m_pSmoothLeftTubeSwirly = nullptr;

    // The grid's values from "game.ini" [Game_Params]; the in-game screen's
    // grid takes them.  A missing, unreadable or out-of-range value gives the
    // default below (or is clamped into its range) and a debug-log line.
    struct GridParams {
        std::int32_t xBorderSize = 0;
        std::int32_t yBorderSize = 0;
        std::int32_t gridXOrigin = 175;
        std::int32_t gridYOrigin = 58;
        std::int32_t tuzzleMerges = 15;
        std::int32_t squareSize = 80;
        bool allowDiagonalMerges = true;
    };
    GridParams m_GridParams;
    // The loading list's step count when "game.ini" names none usable.
    static constexpr std::int32_t kDefaultLoadingTasks = 866;
    // Checks every number of the game configuration that the game uses: each
    // missing, unreadable or out-of-range one is replaced in m_GameIni (in
    // memory only) by its default or the nearest bound and written to the
    // debug log, so every reader gets a sane value; fills m_GridParams.
    void ReadGridParams();
    // The number under key (section "NO_SECTION" for the top) when it is a
    // plain decimal integer within [low, high]; otherwise fallback (not a
    // number) or the nearest bound (outside), with a debug-log line.
    std::int32_t ReadConfigNumber(const char* section, const char* key, std::int32_t fallback, std::int32_t low,
                                  std::int32_t high);

    // False when the data folder cannot be written (checked by
    // CheckDataFolder at start-up): the game plays on, but profiles and the
    // settings kept there are not stored.  The player is told once.
    bool m_DataFolderUsable = true;
    bool m_ToldDataFolderUnusable = false;
    // A data folder that cannot even be created is treated like one that
    // cannot be written: the game starts and plays.
    bool CanRunWithoutDataFolder() override { return true; }
    // Without its archive the game runs only from loose pictures beside it
    // (a "Pictures" folder in the root folder); otherwise the start ends
    // with the archive error, rather than a title of placeholders.
    bool CanRunWithoutArchive() override;
    // The settings, the build number and the play files beside the archive.
    std::vector<std::string> OwnFilesToRead() override { return {"game.ini", "version.dat", "config/"}; }
    // Tries to write a file of a save's size in the data folder and removes
    // it; sets and answers m_DataFolderUsable and writes a debug-log line
    // when it fails (a folder that cannot be written, a full disk).
    bool CheckDataFolder();
    // The size of the data folder's probe: a running game's save (some 19 KB).
    static constexpr std::size_t kDataFolderProbeBytes = 20480;
    // The text the player is shown when the data folder cannot be written.
    static std::string DataFolderUnusableText();

    // True when the settings file is there but cannot be read (checked at
    // start-up): the game plays on its defaults, changes are kept for this
    // run only and the file is never written over.  The player is told once.
    bool m_SettingsUnreadable = false;
    bool m_ToldSettingsUnreadable = false;
    // The texts the player is shown for a settings file (path: the file;
    // empty when there is no home folder to keep one in) and for the
    // current player's file that cannot be read.
    static std::string SettingsUnreadableText(const std::string& path);
    static std::string PlayerFileUnreadableText(const std::string& path);
    // The unreadable player file last told of, so each is told once.
    std::string m_ToldUnreadablePlayerFile;
    // The current player's file when it is there but cannot be read (its
    // values read as the defaults and it is never written over); else empty.
    std::string UnreadablePlayerFile();

    // Set once the loading task list has run (OnLoadingThreadCompleted).
    bool m_Loaded = false;

    // Deletes every cached button and frame; the maps stay.
    void ClearDialogCaches();

    // ---- Player data: every read and write of a player's data goes through
    // these (tuzzles_base_profiles.cpp; the rules are in profiles.h,
    // highscores.h and awards.h).
    // What only higher layers know (coins of the running game, its game type,
    // the puzzle count, the saved game's version check); Tuzzles fills them.
    PlayerProfiles::Hooks m_ProfileHooks;
    // The players made while their files could not be written, for this run.
    PlayerProfiles::RunOnlyPlayers m_RunOnlyPlayers;
    // Shows the award popup (message, award index); Tuzzles sets it.
    Awards::PopupHook m_AwardPopup;

    // The stores over this application's members, data folder and registry key.
    PlayerProfiles Profiles();
    HighScores GetHighScores();
    Awards GetAwards();

    bool PlayerExists(int n);
    // Every player's number, in order (gaps and all; PlayerProfiles::PlayerNumbers).
    std::vector<int> PlayerNumbers();
    // Player n's file is there but cannot be read.
    bool IsPlayerUnreadable(int n);
    // Player n was made for this run only (its file could not be written).
    bool IsRunOnlyPlayer(int n);
    std::string GetPlayerNameAt(int n);
    bool PlayerNameExists(const std::string& name);
    void SelectPlayer(int n);
    bool HasPlayer();
    std::string GetPlayerName();
    // The number given; the name is stored sanitised (PlayerProfiles::SanitizePlayerName).
    int CreatePlayer(const std::string& name);
    bool DeletePlayer(int n);
    void RemoveOngoingScores(const std::string& name, int gameType);
    void RemoveOngoingScores(int gameType);
    // Opens the save into m_PendingSave when it can be continued.
    bool SaveExists(int gameType);
    bool SaveExists(FileHandle& slot, int gameType);
    // The current player's save of the type is there but cannot be read.
    bool SaveUnreadable(int gameType);
    // A null section is the top section ("NO_SECTION").
    int GetProfileInt(const char* section, const char* key);
    void SetProfileInt(const char* section, const char* key, int value);
    bool GetProfileFlag(const char* section, const char* key, bool missing = false);
    void SetProfileFlag(const char* section, const char* key);
    int GetTotalCoins();
    bool IsPuzzleSolved(int n);
    void SetPuzzleSolved(int n);
    bool IsPuzzleHinted(int n);
    void SetPuzzleHinted(int n);
    int GetPuzzleStars(int n);
    void SetPuzzleStars(int stars, int n);
    bool AllPuzzlesSolved();
    int GetLastPuzzlePlayed();
    void SetLastPuzzlePlayed(int n);
    // Start-up: selects the player the registry's "CurrentPlayer" names when
    // that profile exists; otherwise the game starts without a player.
    void SelectRegisteredPlayer();
    // Start-up: the highscore tables into m_HighScores, defaults where empty.
    void LoadHighScores();
};

// The application object.
TuzzlesBase& TheApp();
// The application object, or null when none exists (tests, tools).
TuzzlesBase* TheAppOrNull();
