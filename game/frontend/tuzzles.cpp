#include "game/frontend/tuzzles.h"

#include <cstdio>

#include "engine/widgets/dx_dialog.h"
#include "engine/sprites/sprite.h"
#include "foundation/app/write_moments.h"
#include "foundation/ini/ini_section.h"
#include "foundation/time/tick_count.h"
#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "game/app/difficulty.h"
#include "game/app/highscores.h"
#include "game/app/message_box.h"
#include "game/app/options_dlg.h"
#include "game/app/profiles.h"
#include "game/frontend/factory_intro_state.h"
#include "game/frontend/game_services.h"
#include "game/frontend/highscore_state.h"
#include "game/frontend/intro.h"
#include "game/frontend/loading.h"
#include "game/frontend/loading_list.h"
#include "game/screen/chain_bonus_display.h"
#include "game/screen/scaly_letters.h"
#include "game/frontend/playing_paused.h"
#include "game/frontend/timed_modal_state.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/app/dialog_kit.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/frontend/player_dialogs.h"
#include "game/frontend/tutorial_state.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/playing.h"
#include "game/saves/save_file.h"
#include "foundation/math/kr_math.h"
#include "platform/registry.h"

Tuzzles::Tuzzles() : TuzzlesBase(kTitle) {
    m_pGlorpFader = &m_GlorpFader;
    m_pParticlePrototypes = &m_ParticlePrototypes;
    m_pFactoryGuide = &m_FactoryGuide;
    m_ProfileHooks.check_save_version = [this](FileHandle& save) { return CheckSaveVersion(save); };
}

Tuzzles::~Tuzzles() {
    m_PlayPictures.Stop();
    // States still here (the initialisation failed after making them, or no
    // shutdown ran) go now.
    if (CurrentWidget() != nullptr) SetCurrentWidget(nullptr);
    // Dialogs must not move a cursor that is gone.
    KrDxDialog::SetDialogPointer(nullptr);
    delete m_pOptionsDlg;
    m_pOptionsDlg = nullptr;
    for (StateEntry& entry : states_) {
        delete entry.state;
        entry.state = nullptr;
    }
}

KrGameApp::StateEntry* Tuzzles::GetStates(int& count) {
    count = kStateCount;
    return states_.data();
}

void Tuzzles::BeforeStateSwitch(int index) {
    if (index == kLoadingState || index == kIntroState) return;
    if (index == kVuzivedorState) {
        if (m_Loaded) m_PlayPictures.Start();
        return;
    }
    if (m_PlayPictures.Done() && !m_PlayPictures.Running()) return;
    const double waited = m_PlayPictures.Wait();
    Pyxa::OutputDebugText(Pyxa::FormatString("Play pictures: waited %.0f ms before screen %d.\r\n", waited, index));
}

Loading* Tuzzles::GetLoading() { return static_cast<Loading*>(states_[kLoadingState].state); }

KrOverlay* Tuzzles::FindLoadedArt(std::string_view path) {
    Loading* loading = GetLoading();
    return loading != nullptr ? loading->Art().Find(path) : nullptr;
}

// ---- Start-up.

int Tuzzles::InitKrApp() {
    prefer3D = true;
    videoMode = 3;
    updateRate = 125;
    m_SoundGroup.SetDefaultVolume(70);
    m_MusicGroup.SetDefaultVolume(50);

    m_GameIni = KrInifile::Open((std::string(GetRootDir().c_str()) + "game.ini").c_str());
    if (KrGameApp::InitKrApp() == 0) return 0;
    ConnectGameServices(*this);
    // Without a readable "game.ini" an empty one in memory takes its place;
    // ReadGridParams fills in the defaults.
    if (m_GameIni.GetDocument() == nullptr) {
        DebugTrace("game.ini cannot be read; the defaults are used\n");
        m_GameIni = KrInifile::CreateEmpty();
    }
    CheckDataFolder();
    m_SettingsUnreadable = platform::RegistryFileUnreadable();

    KrSprite::DisableManager();

    // The states, in the order they are made.
    const auto place = [this](int index, State* state) {
        state->Resize(0, 0, ScreenWidth(), ScreenHeight());
        states_[static_cast<std::size_t>(index)] = StateEntry{state, false};
    };
    place(kLoadingState, new Loading());
    place(kIntroState, new Intro());
    place(kFactoryIntroState, new FactoryIntroState());
    place(kPlayingState, CreatePlayingState());
    place(kPlayingPausedState, new PlayingPaused());
    place(kTimedModalState, new TimedModalState());
    place(kHighscoreState, new HighscoreState());
    place(kTutorialState, new TutorialState());
    place(kVuzivedorState, new Vuzivedor());

    ReadGridParams();

    // Particle layers, then each shown.
    static constexpr int kLayers[kParticleSystemCount] = {6, 15, 1, 15};
    for (int i = 0; i < kParticleSystemCount; ++i) m_ParticleSystems[static_cast<std::size_t>(i)].SetLayer(kLayers[i]);
    for (int i : {2, 0, 1, 3}) {
        KrParticleSystem& system = m_ParticleSystems[static_cast<std::size_t>(i)];
        system.Enable();
        if (!system.IsShown()) system.Show();
    }

    // The cursor: the image bank's cursor picture (the demonstration's
    // pointer shares it too), 30 tiles in 3 rows of 10; the pointer on
    // layer 0, centred.
    KrTiledOverlay& cursorPicture = m_Overlays.Cursor;
    cursorPicture.LoadImage("UI/cursor.png");
    if (cursorPicture.GetImage() != nullptr) cursorPicture.SetTiles(30, 3, 10);
    m_Cursor.CopyAttributes(cursorPicture);
    if (m_Cursor.GetImage() != nullptr) m_Cursor.SetTiles(30, 3, 10);
    m_Cursor.SetLayer(0);
    m_Cursor.Reset(GetScreenRect());
    m_Cursor.CenterIn();
    KrDxDialog::SetDialogPointer(&m_Cursor);
    KrDxDialog::SetDialogLayer(2);

    m_GlorpFader.LoadImages();
    m_GlorpFader.Enable();
    if (!m_GlorpFader.IsShown()) m_GlorpFader.Show();

    m_FlashSheet.MakeWhiteSheet();
    m_FlashSheet.SetLayer(3);
    m_FlashSheet.Enable();
    if (!m_FlashSheet.IsShown()) m_FlashSheet.Show();
    m_ScreenFader.SetLayer(3);

    // The player of the last run, when that profile still exists.
    std::uint32_t stored = 0;
    if (ReadDword("CurrentPlayer", stored) && static_cast<std::int32_t>(stored) >= 0) {
        PlayerProfiles profiles(m_Profile, m_CurrentPlayer, *this, GetDataDir().c_str(), m_HighScores);
        if (profiles.PlayerExists(static_cast<int>(stored))) profiles.SelectPlayer(static_cast<int>(stored));
    }
    HighScores(GetWriteKey()).LoadAll(m_HighScores);
    m_pOptionsDlg = new OptionsDlg();
    // The tube curves are made here once they exist.

    ReadBoolOrDefault(m_AskedWidescreen, "AskedWidescreen", false);

    SwitchToState(kLoadingState);
    return 1;
}

void Tuzzles::RunLoadingTasks() {
    if (Loading* loading = GetLoading()) loading->RunLoadingTasks();
}

SoundHandle* Tuzzles::FindLoadedSound(std::string_view file) {
    const std::string key = LoadingPathKey(file);
    std::size_t slot = 0;
    for (const LoadingEntry& e : MainLoadingList()) {
        if (e.kind != LoadingKind::kSound && e.kind != LoadingKind::kMusic) continue;
        if (LoadingPathKey(e.file) == key) return slot < m_Sounds.size() ? m_Sounds[slot] : nullptr;
        ++slot;
    }
    return nullptr;
}

void Tuzzles::GiveScreenEffectsTheirSounds() {
    m_GlorpFader.SetSounds(FindLoadedSound("sfx/fader_blow.ogg"), FindLoadedSound("sfx/fader_pop.ogg"),
                           FindLoadedSound("sfx/wipe_trickle.ogg"));
    ChainBonusDisplay::SetChainSound(FindLoadedSound("states/playing/bonus/chainbonus.ogg"));
}

void Tuzzles::OnLoadingThreadCompleted() {
    m_Loaded = true;
    GiveScreenEffectsTheirSounds();
    ConnectLoadedPictures();
    // The guide's figure and OK button from the bank, on the layer above the screens it visits.
    m_FactoryGuide.SetBackground();
    m_FactoryGuide.SetLayer(kFactoryGuideLayer);
    if (Loading* loading = GetLoading()) loading->OnLoadingThreadCompleted();
    FinishStartup();
}

void Tuzzles::FinishStartup() {
    if (loadingCancelled.load()) return;
    // The options dialog is laid out from the loaded pictures, with both
    // rows the in-game menu shows.
    if (m_pOptionsDlg != nullptr) {
        m_pOptionsDlg->Build();
        m_pOptionsDlg->BuildButtonRow(kLabelsApplyQuit);
        m_pOptionsDlg->BuildButtonRow(kLabelsApplySaveQuit);
    }
    if (auto* playing = static_cast<Playing*>(GetState(kPlayingState)); playing != nullptr && playing->m_EndLevelDialog) {
        PuzzleEndLevelDlg& endLevel = *playing->m_EndLevelDialog;
        endLevel.SetupFonts();
        endLevel.Layout();
        endLevel.CenterHorizontally(100);
        endLevel.MoveBy(0, 35);
    }
    // Built and thrown away: what stays is their frames and buttons in the caches.
    {
        StartOrContinueDlg question;
        question.Layout();
    }
    {
        CreatePlayerDlg newPlayer;
        newPlayer.Build();
    }
    GetFrame9(kFrameDialog, 495, 280);
    GetFrame9(kFramePurpleBox, 392, 176);
    GetFrame3(350);
    GetSizedButton(kSizedButtonDialog, 130);
    SwitchGameState(kIntroState);
}

// ---- While running.

void Tuzzles::OnUpdate() {
    // The boxes the program opens by itself wait for a moment the player
    // can answer them in (tuzzles_notices.cpp).
    TellWaitingNotices();
    // A continued game is watched until it takes input.
    if (!IsModalDialogOpen()) WatchContinuedGame();
    m_ScreenFader.Update();
    // The wipe switches the state when it has covered the screen.
    m_GlorpFader.Update();
    for (int i = 0; i < 3; ++i) m_ParticleSystems[static_cast<std::size_t>(i)].Update();
    ScalyLetters::StepAll();
}

void Tuzzles::SetPendingHighscoreRank(int rank) {
    static_cast<HighscoreState*>(states_[kHighscoreState].state)->pendingRank = rank;
}

void Tuzzles::OnMouse(int x, int y, bool, bool) { m_Cursor.SetPos(x, y); }

void Tuzzles::OnMinimizedChanged() {
    if (CurrentStateIndex() != kIntroState) return;
    if (IsMinimised()) {
        KrTickCount::PauseAll();
    } else {
        KrTickCount::ResumeAll();
    }
}

void Tuzzles::OnForegroundChanged(bool foreground) {
    if (!foreground && CurrentStateIndex() == kPlayingState && !IsModalDialogOpen()) SwitchToState(kPlayingPausedState);
}

bool Tuzzles::CanClose() {
    if (!KrGameApp::CanClose()) return false;
    if (CurrentStateIndex() == kTimedModalState) {
        static_cast<TimedModalState*>(states_[kTimedModalState].state)->End();
        Quit();
        return false;
    }
    return true;
}

void Tuzzles::OnQuit() {
    if (CurrentStateIndex() == kPlayingPausedState) {
        // As a click on the pause screen: back to the game.
        SwitchToState(kPlayingState);
    }
    const auto* playing = static_cast<const Playing*>(GetState(kPlayingState));
    const int type = runningGameType ? runningGameType() : playing != nullptr ? playing->gameType : -1;
    if (CurrentStateIndex() == kPlayingState && (type == kArcadeGame || type == kKarmaGame || type == kSpeedyGame)) {
        if (!m_Game.gameOver) {
            // The save runs on live counters, and the pause comes back
            // whether or not it worked.
            const bool paused = KrTickCount::GlobalPauseDepth() > 0;
            if (paused) KrTickCount::ResumeAll();
            const bool saved = saveRunningGame ? saveRunningGame() : SaveGame();
            if (!saved) DebugTrace("The running game could not be saved on quitting\n");
            if (paused) KrTickCount::PauseAll();
            // A save that could not be written is told before the program
            // ends, so that the player knows the game is lost.
            if (!saved) TellUnsavedGame();
        }
        GetState(kPlayingState)->Leave(0);
        return;
    }
    if (State* state = GetState(CurrentStateIndex())) state->Leave(-1);
}

void Tuzzles::AppendDiagnostics(std::string& text) {
    const KrInifile::SectionHandle top = KrInifile::GetGlobalSection(m_GameIni);
    // Appended, so nothing written before is lost.
    const std::string action = top.GetString("AbortAction").c_str();
    if (!action.empty()) text += action + "\r\n";
    KrGameApp::AppendDiagnostics(text);
}

// ---- In-game options.

int Tuzzles::ShowOptionsDialog(const std::string& label) {
    static const ButtonLabel kQuitRow[] = {{"APPLY", 5, 0}, {"QUIT", 6, 0}, {nullptr, 0, 0}};
    static const ButtonLabel kSaveAndQuitRow[] = {{"APPLY", 5, 0}, {"SAVE AND QUIT", 6, 0}, {nullptr, 0, 0}};
    static const ButtonLabel kCancelRow[] = {{"APPLY", 5, 0}, {"CANCEL", 2, 3}, {nullptr, 0, 0}};
    OptionsDlg* dialog = m_pOptionsDlg;
    if (dialog == nullptr || dialog->Background() == nullptr) return 2;
    dialog->BuildButtonRow(label == "QUIT" ? kQuitRow : label == "SAVE AND QUIT" ? kSaveAndQuitRow : kCancelRow);
    const int backgroundWidth = dialog->Background()->GetRect().right - dialog->Background()->GetRect().left;
    dialog->Move(ScreenWidth() / 2 - backgroundWidth / 2, 70);
    dialog->LoadVolumes();
    dialog->SetPlayerOptionsEnabled(HasPlayer());
    // Every showing starts with the full-screen toggle released.
    dialog->FullScreenToggle().SetState(EngineButton::kNormal);
    dialog->FullScreenToggle().checked = 0;
    m_ScreenFader.FadeTo(30, 50);
    const int id = dialog->Run();
    if (id == 5) {
        // A new screen mode goes over every picture: none may be loading then.
        if (dialog->FullScreenToggleLatched()) {
            m_PlayPictures.Wait();
            Enable3D(!windowed);
        }
        SaveSoundSettings();
    } else {
        // Volumes moved in the dialog go back to what the registry holds.
        LoadSoundSettings();
    }
    m_ScreenFader.FadeOut();
    return id;
}

// ---- The widescreen question.

void Tuzzles::AskWidescreen() {
    if (m_AskedWidescreen || windowed || !IsDisplayWider()) return;
    // Stored before the question, so it never comes twice.
    m_AskedWidescreen = true;
    WriteDword(1, "AskedWidescreen");
    m_ScreenFader.FadeTo(30, 50);
    if (ShowYesNoMessage("IT APPEARS YOU HAVE A WIDESCREEN MONITOR. DO YOU WANT TO ADJUST FOR THIS?")) {
        SetFullscreenOptions(AppBitDepth() == 16 ? 16 : 32, true);
    }
    DisplayMessage("TO CHANGE THIS SETTING PLEASE SEE ADVANCED DISPLAY OPTIONS UNDER 'OPTIONS'", kMessageInfo);
    m_ScreenFader.FadeOut();
}

// ---- Shutdown.

void Tuzzles::ShutdownKrApp() {
    m_PlayPictures.Stop();
    // The pieces left in the object lists go with the application, while the
    // screens they play on still stand: shown, they would otherwise stay in
    // the display's list after the application.
    for (std::vector<GameSprite*>* list : {&m_ObjectList, &m_EnabledObjectList}) {
        while (!list->empty()) {
            std::vector<GameSprite*> doomed;
            doomed.swap(*list);
            for (GameSprite* piece : doomed) delete piece;
        }
    }
    if (!loadingCancelled.load()) {
        for (int i : {0, 1, 3, 2}) m_ParticleSystems[static_cast<std::size_t>(i)].RemoveAllEmitters();
        delete m_pOptionsDlg;
        m_pOptionsDlg = nullptr;
        ClearDialogCaches();
    }
    DisconnectGameServices(*this);
    KrDxDialog::SetDialogPointer(nullptr);
    KrGameApp::ShutdownKrApp();
}

// ---- Starting a game.

int Tuzzles::StartTarget(int type, bool expert) const {
    if (type == kFactoryGame) return kFactoryIntroState;
    if (type == kArcadeGame && !expert && !GetProfileFlag("ShowSelfPlayingDemo")) return kTutorialState;
    return kPlayingState;
}

void Tuzzles::StartGame(int type) {
    if (type < kArcadeGame || type > kSpeedyGame) return;
    FileHandle save;
    bool newGameChosen = false;
    bool expert = false;
    // A saved game that cannot be read is left as it is, and a new game
    // starts; once readable again it is offered as before.
    if (type != kFactoryGame && SaveUnreadable(type)) {
        DebugTrace("The saved game \"%s\" cannot be read; it is kept as it is and a new game starts\n",
                   SavePath(type).c_str());
        DisplayMessage(kUnreadableSaveText, kMessageInfo);
    }
    if (type != kFactoryGame && SaveExists(save, type)) {
        // A saved game of this mode: continue it, or start anew.
        m_ScreenFader.FadeTo(30, 50);
        int answer = StartOrContinueDlg::kCancel;
        {
            StartOrContinueDlg question;
            question.Layout();
            answer = question.DoModal(20);
        }
        // CANCEL, Escape, and a question ended without an answer (the window
        // closed under it) leave the saved game and its row as they are.
        if (answer != StartOrContinueDlg::kNewGame && answer != StartOrContinueDlg::kContinue) {
            m_ScreenFader.FadeOut();
            return;
        }
        if (answer == StartOrContinueDlg::kNewGame) {
            newGameChosen = true;
            if (!ChooseDifficulty(type, expert)) {
                m_ScreenFader.FadeOut();
                return;
            }
            Saves::CloseAndDeleteFile(save);
        } else if (answer == StartOrContinueDlg::kContinue) {
            m_PendingSave = save;
        }
        RemoveOngoingScores(GetPlayerName(), type);
        m_ScreenFader.FadeOut();
    } else if (save) {
        // Never offered: a save of an earlier version is gone; one whose
        // version is damaged or missing is kept aside and the player told.
        if (Saves::ReadSaveHeader(save, Saves::SaveGameVersion(m_GameIni)) == Saves::SaveHeader::kEarlierVersion) {
            Saves::CloseAndDeleteFile(save);
        } else {
            RefuseSave(save, "its version is damaged or missing");
            TellRefusedSave();
        }
    }
    save = nullptr;
    if (m_PendingSave && ContinueSavedGame(type)) return;
    if (!newGameChosen && !ChooseDifficulty(type, expert)) return;

    PrepareNewGame(type, expert);
    if (type == kFactoryGame) {
        // From the town: its screen-fade handler switches to the factory map.
        auto* town = dynamic_cast<KrEvent*>(GetState(kVuzivedorState));
        m_ScreenFader.FadeToAndNotify(30, 100, town, kFactoryIntroState);
        return;
    }
    m_GlorpFader.Start(StartTarget(type, expert));
}

void Tuzzles::PrepareNewGame(int type, bool expert) {
    Stacker::StackCount() = 0;
    Playing& playing = *static_cast<Playing*>(GetState(kPlayingState));
    if (CurrentStateIndex() == kTutorialState) {
        Pieces::CurrentGrid().Clear();
    } else {
        playing.grid.Clear();
    }
    playing.ResetLevelCounters();
    playing.gameType = type;
    playing.factorySubType = 0;
    ResetGameSession(type, expert);
}

void Tuzzles::ResetGameSession(int type, bool expert) {
    m_Game.Reset();
    const std::string played = "HasPlayedBefore" + std::to_string(type);
    m_Game.tipsAtStart = GetProfileFlag(played) && GetProfileFlag("ShowTipsAtStartup");
    m_Game.expert = expert;
    if (type == kPuzzleGame) {
        m_Game.cycleIndex = RandomInt(0, 3);
        m_Game.pick = CountPuzzleFiles();
    }
}

int Tuzzles::CountPuzzleFiles() {
    // Puzzles are numbered from 01 without gaps; at most 99.
    int count = 0;
    for (int n = 1; n <= 99; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "config\\puzzles\\puzzle%02d.ini", n);
        FileHandle file = OpenFile(name, false, true);
        if (!file || !file->IsOpen()) break;
        count = n;
    }
    return count;
}

bool Tuzzles::GetProfileFlag(const std::string& key) const {
    const KrInifile::SectionHandle top = KrInifile::GetGlobalSection(m_Profile);
    return top.GetBool(key, false);
}
