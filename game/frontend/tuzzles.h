#pragma once
// Tuzzles: the game's application object.  It owns the nine states and
// runs the game's start-up (InitKrApp: settings, the states, "game.ini",
// particle layers, cursor, fader and flash sheet, the stored player and the
// widescreen flag, then the loading screen), the per-update hook, focus,
// minimising, close and quit with the autosave rule, starting a game and the
// shutdown.  States are reached by their index (GameStateIndex).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/app/tuzzles_base.h"
#include "game/app/unwritten_notice.h"
#include "game/frontend/play_pictures.h"
#include "game/screen/factory_guide.h"
#include "game/screen/glorp_fader.h"
#include "game/screen/particle_presets.h"

class Loading;
namespace Saves {
class SaveFileSystem;
}

class Tuzzles : public TuzzlesBase {
public:
    static constexpr const char* kTitle = "Tuzzles";
    // The factory guide's display layer once it has its pictures.
    static constexpr int kFactoryGuideLayer = 5;

    Tuzzles();
    ~Tuzzles() override;

    StateEntry* GetStates(int& count) override;
    // The town starts loading the play pictures; every screen but the
    // loading screen, the title and the town waits for them.
    void BeforeStateSwitch(int index) override;

    int InitKrApp() override;
    void ShutdownKrApp() override;
    void AppendDiagnostics(std::string& text) override;

    void RunLoadingTasks() override;
    void OnLoadingThreadCompleted() override;
    // Once, after loading (nothing when loading was stopped by a close): lays
    // out the dialogs that keep their layout for the run (the options
    // dialog with its two in-game button rows, the puzzle's end-of-level
    // dialog), builds and discards the start-or-continue and new-player
    // dialogs and asks for the message box's frames and button, so that
    // their first showing finds them cached; then the title.
    void FinishStartup();
    void OnMinimizedChanged() override;
    bool CanClose() override;
    void OnQuit() override;
    void OnForegroundChanged(bool foreground) override;
    void OnMouse(int x, int y, bool leftHeld, bool rightHeld) override;
    void OnUpdate() override;
    // Whether a box the program opens by itself (a notice, a refused save)
    // can show now: the loading is done, no dialog is open, and the screen
    // stands still under the player: no fade, wipe or switch of screens on
    // its way, the current screen taking the input.  A box opened during a
    // fade or a wipe would have the new screen take over under it.
    bool CanTellNow() const;
    // Opens the one notice that waits, when CanTellNow: the data folder
    // that cannot be written and the settings file that cannot be read (on
    // the title), the current player's file that cannot be read (once per
    // file), the saved game refused (tuzzles_notices.cpp).
    void TellWaitingNotices();

    // Starts a game of the type (GameType): offers to continue a saved game
    // of the type, asks the difficulty when Expert may be played, resets the
    // running game and goes, through the glorp wipe, to the demonstration
    // (a player's normal Arcade games until they turn it off) or the game;
    // a Factory game fades from the town to the factory map.  Cancelling a
    // question starts nothing.
    void StartGame(int type) override;
    // The loading screen's pictures by path.
    KrOverlay* FindLoadedArt(std::string_view path) override;
    SoundHandle* FindLoadedSound(std::string_view file) override;
    // The screen a new game of the type goes to (kPlayingState,
    // kTutorialState or kFactoryIntroState), given the expert choice.
    int StartTarget(int type, bool expert) const;
    // The game data of a new game of the type: the session reset (level 1,
    // pick -1), the tips flag from the profile, the expert flag, and for
    // Puzzle the cycle index 0..3 and the number of puzzle files.
    void ResetGameSession(int type, bool expert);
    // The number of "config\puzzles\puzzle%02d.ini" files, counted from 01.
    int CountPuzzleFiles();
    // A boolean of the current profile's top section ("TRUE" or "1"); false without a profile.
    bool GetProfileFlag(const std::string& key) const;

    // The options dialog from the title (label "CANCEL") or the in-game
    // menu ("QUIT" or "SAVE AND QUIT"): APPLY keeps the sound settings,
    // anything else puts back those of the registry.  The id of the button
    // that ended it; 6 asks to quit.
    int ShowOptionsDialog(const std::string& label = "CANCEL") override;
    void SetPendingHighscoreRank(int rank) override;

    // Once per installation, in full screen on a display wider than the
    // game's screen: asks whether to correct the aspect ratio (the title
    // screen calls it on every update).
    void AskWidescreen();

    // The loading screen.
    Loading* GetLoading();

    // ---- Saved games (tuzzles_saves.cpp; the file is game/saves).
    // Writes the running game to "save<player>-<type>.dat" in the data
    // folder: built whole in memory, then put on the disk in one piece, so a
    // failure keeps the old save.  False without a player, for a Puzzle
    // game, for a finished game, or when a step fails.
    bool SaveGame() override;
    bool TellUnsavedGame() override;
    // What the player is told of a save that could not be written, from the
    // error of the step that failed (platform/last_error.h).
    static std::string UnsavedGameText(std::uint32_t error);
    static constexpr const char* kUnsavedDiskFullText = "YOUR GAME COULD NOT BE SAVED.\nTHE DISK IS FULL.";
    static constexpr const char* kUnsavedFolderText =
        "YOUR GAME COULD NOT BE SAVED.\nTHE FOLDER CANNOT BE WRITTEN TO.";
    static constexpr const char* kUnsavedText = "YOUR GAME COULD NOT BE SAVED.";
    // Reads the pending save's object part (the state part was read at
    // CONTINUE) and lets the pending save go; a failed read refuses the
    // save (RefuseSave).
    bool LoadPendingGame() override;
    // A save that cannot be continued: closed, kept aside as
    // "save%d-%d.dat.damaged" so that it is not offered again, and the
    // player told (TellRefusedSave, at once or on the next update).
    void RefuseSave(FileHandle& save, const std::string& why);
    // Tells the player that the saved game could not be read and a new game
    // starts, when a refusal is waiting to be told.
    void TellRefusedSave();
    static constexpr const char* kRefusedSaveText = "THE SAVED GAME COULD NOT BE READ.\n\nA NEW GAME STARTS.";
    // A save that is there but cannot be read (another account's, without
    // read permission, a failing disk) is not damaged: it is left as it is,
    // never written over, and offered again once it can be read.
    static constexpr const char* kUnreadableSaveText =
        "THE SAVED GAME CANNOT BE READ.\nIT IS KEPT AS IT IS.\n\nA NEW GAME STARTS.";
    static constexpr const char* kUnsavedUnreadableText =
        "YOUR GAME COULD NOT BE SAVED.\nTHE SAVED GAME THERE CANNOT BE READ.";
    // A continued game must come to take input: one that stays this many
    // updates of its own play in one play substate without taking input
    // (movies, game overs, pauses and dialogs not counted) is refused as
    // damaged, and a new game of its type starts in its place.
    static constexpr int kMaxUpdatesToInput = 2500;
    // One update of that watch (called by OnUpdate).
    void WatchContinuedGame();
    // The running game set up anew (session, level counters, grid) for a
    // game of the type, as a game start does before entering its screen.
    void PrepareNewGame(int type, bool expert);
    void DeletePendingSave() override;
    void DeleteSave() override;
    // The open save's first word is "SaveGameVersion" (its position kept).
    bool CheckSaveVersion(const FileHandle& save);
    // The current player's save of the game type ("" without a player).
    std::string SavePath(int type);

    // Seams of the close request's autosave: the running game's type (unset:
    // the in-game screen's) and its save (unset: SaveGame).
    std::function<int()> runningGameType;
    std::function<bool()> saveRunningGame;
    // The disk steps of a save (null: the platform's).
    Saves::SaveFileSystem* saveFiles = nullptr;

    // The members of the play-screen layer that the application owns
    // (TuzzlesBase reaches them through m_pGlorpFader,
    // m_pParticlePrototypes and m_pFactoryGuide, set by the constructor).
    GlorpFader m_GlorpFader;
    ParticlePrototypes m_ParticlePrototypes;
    // The one factory guide of the run; it takes its pictures once loading
    // has ended (OnLoadingThreadCompleted).
    FactoryGuide m_FactoryGuide;
    // The pictures of the in-game screens and the factory map, loaded after
    // the title (the title's PLAY starts them).
    PlayPictures m_PlayPictures{&m_Overlays};

private:
    // Reads the pending save's state part into the game (the save must be
    // of the type) and starts the wipe into the in-game screen; false, and
    // the file deleted, when it cannot (the game then starts anew).
    bool ContinueSavedGame(int type);
    // Hands the loaded sounds to the glorp wipe (blow, pop, trickle) and
    // to the chain display.
    void GiveScreenEffectsTheirSounds();

    std::array<StateEntry, kStateCount> states_{};
    // Settings or a player's file that could not be written, told once each.
    UnwrittenNotice unwrittenNotice_;
    bool refusedSaveUntold_ = false;
    // The text of the last SaveGame's failed write, until it is told; empty
    // after a save that was written or had nothing to write.
    std::string unsavedGameText_;
    // Updates a continued game has run without taking input; -1 when no
    // continued game is watched.
    int continuedUpdatesWithoutInput_ = -1;
    std::int32_t watchedSubstate_ = 0;
};
