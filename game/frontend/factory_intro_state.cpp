/*
 * Turns the player's level into the picture and the input of the factory map. Init places the art
 * once and builds the tube paths; Enter then settles level_ and progress_, on which the windows,
 * lamps, tubes, treadmill and guide page all depend. Tick moves the drops, flashes and tube timers
 * until Leave hides everything and empties the application's object list. Leaving by button or key
 * goes through a fader, and InputBlocked holds off further input while one is at work. Overlays
 * and object list belong to the application and are shared with other screens, so Leave must undo
 * what Enter showed.
 */
#include "game/frontend/factory_intro_state.h"

#include <algorithm>

#include "engine/effects/particle_system.h"
#include "engine/effects/screen_fader.h"
#include "foundation/math/kr_math.h"
#include "game/app/awards.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/factory_popups.h"
#include "game/frontend/screen_fade.h"
#include "game/pieces/playing_base.h"
#include "game/screen/factory_guide.h"
#include "game/screen/glorp_fader.h"
#include "game/screen/particle_presets.h"
#include "sound/sound_handle.h"

namespace {

constexpr int kIntroButtonFlags = 1;  // three looks: normal, pressed, hover
constexpr int kTubeLayer = 16;
constexpr int kAwardPowerOn = 9;
constexpr int kAwardFactoryComplete = 10;
constexpr int kAwardEverything = 11;

struct Place {
    int x, y;
};
constexpr Place kPowerWindow{37, 38};
constexpr Place kMainFrame{30, 29};
// Entry c belongs to group c + 1, since group 0 is the power room with its own window and frame.
// kFrames runs in the same order.
constexpr Place kWindows[FactoryIntroState::kGroups] = {{260, 102}, {430, 100}, {600, 101}, {101, 248},
                                                        {268, 248}, {449, 271}, {619, 271}, {197, 419}};
constexpr Place kFrames[FactoryIntroState::kGroups] = {{253, 94}, {423, 94}, {593, 94}, {93, 240},
                                                       {263, 240}, {443, 265}, {613, 265}, {190, 415}};
constexpr Place kTreadmill{374, 419};

Overlays::FactorySet& FactoryArt() { return TheApp().m_Overlays.Factory; }

// Does nothing for an overlay already shown, so Enable and Show are called together and not
// repeated. HideOverlay mirrors this.
void ShowOverlay(KrOverlay& o) {
    if (o.IsShown()) return;
    o.Enable();
    o.Show();
}

void HideOverlay(KrOverlay& o) {
    if (!o.IsShown()) return;
    o.Disable();
    o.Hide();
}

// When the strip cannot be taken the button is left as it was and its state is not refreshed.
void TakeStrip(KrButton& button, KrTiledOverlay& strip) {
    if (!button.InitFromStripOverlay(strip, kIntroButtonFlags)) return;
    button.RefreshState();
}

}  // namespace

FactoryIntroState::FactoryIntroState() = default;

FactoryIntroState::~FactoryIntroState() = default;

// Levels 1, 9 and 17 give k = 0, levels 8 and 16 give k = 7, and those between are goals. Level 73
// would also come out as sunshine, so Enter tests for the last level before it asks for a kind.
FactoryIntroState::Kind FactoryIntroState::KindOf(int level) {
    const int k = (level - 1) % 8;
    return k == 0 ? kSunshine : k == 7 ? kSwitches : kGoal;
}

// Only places and prepares; showing is left to Enter. The positions set here stay valid for later
// visits, except those of the kind and back buttons, which Enter sets each time.
void FactoryIntroState::Init() {
    Overlays::FactorySet& art = FactoryArt();
    treadmill_.Setup();
    treadmill_.SetPos(kTreadmill.x, kTreadmill.y);
    treadmill_.SetLayer(14);
    TakeStrip(kindButtons_[kSunshine], art.BtnSunshine);
    TakeStrip(kindButtons_[kGoal], art.BtnGoal);
    TakeStrip(kindButtons_[kSwitches], art.BtnSwitch);
    art.PowerWindow.SetPos(kPowerWindow.x, kPowerWindow.y);
    art.PowerWindow.SetFadeTime(kPowerFade);
    for (int c = 0; c < kGroups; ++c) {
        KrFadingTiledOverlay& window = art.Room[static_cast<std::size_t>(c)];
        window.SetPos(kWindows[c].x, kWindows[c].y);
        window.SetFadeTime(kWindowFade);
        LampFrame& frame = frames_[static_cast<std::size_t>(c)];
        // The last window's frame is copied from Frame[2] and the other seven from Frame[1], but
        // all eight take the layer of Frame[1].
        CopyFrame(art.Frame[c == kGroups - 1 ? 2 : 1], frame);
        frame.SetPos(kFrames[c].x, kFrames[c].y);
        frame.SetLayer(art.Frame[1].GetLayer());
    }
    CopyFrame(art.Frame[0], mainFrame_);
    mainFrame_.SetPos(kMainFrame.x, kMainFrame.y);
    art.LeftTube.AlignBottomLeft(TheApp().GetScreenRect());
    art.TopTube.AlignTopRight(TheApp().GetScreenRect());
    art.LeftTube.SetLayer(kTubeLayer);
    art.TopTube.SetLayer(kTubeLayer);
    for (int t = 0; t < factory_map::kTubes; ++t) tubePaths_[static_cast<std::size_t>(t)] = factory_map::BuildTubePath(t);
}

// The level comes from one of two sources. After play it is the running game's level, which is
// already the next one to play; from elsewhere it is the stored count plus one. Only the first way
// can set progress_, which turns on the flashes, sounds and lamp pulses.
void FactoryIntroState::Enter() {
    TuzzlesBase& app = TheApp();
    const int previous = app.CurrentStateIndex();
    app.m_Game.pick = 72;
    const int completed = std::clamp(app.GetProfileInt(nullptr, "FactoryLevelsCompleted"), 0, 72);
    progress_ = false;
    if (previous == kPlayingState) {
        app.m_Game.score = 0;
        app.m_Game.gameOver = false;
        level_ = std::clamp(app.m_Game.level, 1, kLastLevel);
        // Coming back at level 9 with 7 levels stored gives 7 < 8, so level 8 has just been won
        // and 8 is stored. Coming back again at level 9 gives 8 < 8, and nothing is celebrated
        // twice.
        progress_ = completed < level_ - 1;
        if (progress_ && level_ != kLastLevel) app.SetProfileInt(nullptr, "FactoryLevelsCompleted", level_ - 1);
    } else {
        level_ = std::min(completed + 1, kLastLevel);
    }
    app.m_Game.level = level_;
    app.m_Cursor.Reset(app.GetScreenRect());

    // Level 20 gives n = 19, group 2 and three lamps, with the button on Room[1]. Level 73 gives g
    // = 9, which has no window, hence the min that keeps the index at 7.
    const int n = level_ - 1;
    const int g = n / 8;
    Overlays::FactorySet& art = FactoryArt();
    KrOverlay& centre = g == 0 ? static_cast<KrOverlay&>(art.PowerWindow)
                               : static_cast<KrOverlay&>(art.Room[static_cast<std::size_t>(std::min(g, kGroups) - 1)]);
    // All three buttons are centred, though at most one is activated below.
    for (KrButton& button : kindButtons_) button.CenterOnOverlay(centre);

    ShowOverlay(g == 0 ? static_cast<KrOverlay&>(art.BackDark) : static_cast<KrOverlay&>(art.BackLit));
    ShowOverlay(art.PowerWindow);
    for (KrFadingTiledOverlay& window : art.Room) ShowOverlay(window);
    ShowOverlay(mainFrame_);
    for (LampFrame& frame : frames_) ShowOverlay(frame);

    if (level_ < kLastLevel) {
        static const char* const kNames[3] = {"SUNSHINE", "GOAL", "SWITCHES"};
        const Kind kind = KindOf(level_);
        kindButtons_[kind].Activate(kNames[kind]);
    }
    TakeStrip(back_, art.BtnBack[g == 0 ? 0 : 1]);
    back_.AlignBottomLeft(app.GetScreenRect());
    back_.MoveBy(10, -10);
    back_.Activate("BACK");

    ShowWindowsAndLamps(n);

    // The dark power room has neither tubes nor treadmill; both come with group 1, at level 9.
    if (g >= 1) {
        ShowOverlay(art.LeftTube);
        ShowOverlay(art.TopTube);
        treadmill_.Enable();
        treadmill_.ShowFor(level_);
        StartTubeTimers();
    }

    // A return from play without progress opens no page, so the story is not told again after a
    // lost or abandoned level.
    if ((previous == kPlayingState && progress_) || previous == kVuzivedorState) {
        const int page = FactoryPopupFor(level_);
        if (page >= 0 && app.m_pFactoryGuide != nullptr) {
            // Back stays disabled until the guide's OK is handled in OnButtonReleased, so the
            // player cannot leave past an open page that way.
            back_.SetEnabled(false);
            app.m_pFactoryGuide->SetPage(page, false, g == 0);
            if (!app.m_pFactoryGuide->IsShown()) {
                app.m_pFactoryGuide->Enable();
                app.m_pFactoryGuide->Show();
            }
        }
    }
}

// The frame's level must already be set, because the pulse is placed on the piece that Level()
// names. Callers skip level 0, for which FramePieceCentre gives the point (0, 0) and not a lamp.
void FactoryIntroState::LampLit(LampFrame& frame) {
    frame.StartFlash(false);
    TuzzlesBase& app = TheApp();
    const KrPoint at = FramePieceCentre(frame, frame.Level());
    if (app.m_pParticlePrototypes != nullptr) {
        ParticlePrototypes& p = *app.m_pParticlePrototypes;
        KrParticleSystem::AddEmitter(p.m_StandardParticle, p.m_PulseEmitter, app.m_ParticleSystems[0],
                                     &app.m_Overlays.SquarePulse, at.x, at.y);
    }
    PlaySound("states/playing/factory/frame_on.ogg");
}

// Takes the zero-based level n. Tile 0 is the dark look of a window, 1 the lit one and 2 the
// completed one.
void FactoryIntroState::ShowWindowsAndLamps(int n) {
    TuzzlesBase& app = TheApp();
    Overlays::FactorySet& art = FactoryArt();
    const int g = n / 8;
    const int k = n % 8;
    if (g == 0) {
        art.PowerWindow.SetTile(0);
        mainFrame_.SetLevel(k);
        if (progress_ && k > 0) LampLit(mainFrame_);
        for (std::size_t c = 0; c < art.Room.size(); ++c) {
            art.Room[c].SetTile(0);
            frames_[c].SetLevel(0);
        }
        return;
    }
    // True just once on the way up: level 8 has been won and the power room is complete.
    if (g == 1 && k == 0 && progress_) {
        PlaySound("states/playing/factory/room_on.ogg");
        mainFrame_.StartFlash(true);
        PlaySound("states/playing/factory/window_on.ogg");
    }
    // The colour windows fade in once per profile. The flag is stored as the fade starts, so later
    // visits set tile 1 directly.
    const bool fadeIn = g == 1 && k == 0 && !app.GetProfileFlag(nullptr, "HaveFadedFactoryColorWindows");
    if (fadeIn) {
        art.PowerWindow.SetTile(0);
        art.PowerWindow.CrossFadeTo(1);
        for (KrFadingTiledOverlay& window : art.Room) {
            window.SetTile(0);
            window.CrossFadeTo(1);
        }
        app.SetProfileFlag(nullptr, "HaveFadedFactoryColorWindows");
    } else {
        art.PowerWindow.SetTile(1);
        for (KrFadingTiledOverlay& window : art.Room) window.SetTile(1);
    }
    mainFrame_.SetLevel(8);
    // The groups before g are complete; the one that ended just before this
    // level turns complete before the player's eyes.
    const int done = std::min(g - 1, kGroups);
    // At level 17, g is 2 and one group is done. Its window c = 0 equals g - 2 with k = 0, so it
    // fades from tile 1 to 2; at level 18 k is 1 and it starts at tile 2.
    for (int c = 0; c < done; ++c) {
        KrFadingTiledOverlay& window = art.Room[static_cast<std::size_t>(c)];
        LampFrame& frame = frames_[static_cast<std::size_t>(c)];
        frame.SetLevel(8);
        const bool justEnded = (k == 0 && c == g - 2) || (level_ == kLastLevel && c == kGroups - 1);
        if (justEnded) {
            window.SetTile(1);
            window.CrossFadeTo(2);
            // The fade also runs when the player comes from the town, but flash and sound are kept
            // for a level won just now.
            if (progress_) {
                frame.StartFlash(true);
                PlaySound("states/playing/factory/window_on.ogg");
            }
        } else {
            window.SetTile(2);
        }
    }
    if (level_ < kLastLevel && g >= 1 && g <= kGroups) {
        LampFrame& frame = frames_[static_cast<std::size_t>(g - 1)];
        frame.SetLevel(k);
        if (progress_ && k > 0) LampLit(frame);
    }
}

void FactoryIntroState::Leave(int next) {
    (void)next;
    TuzzlesBase& app = TheApp();
    // The list owns its sprites through raw pointers, so they are deleted before the pointers are
    // dropped. This takes in every sprite in the list, not just the tube drops.
    for (GameSprite* sprite : app.m_ObjectList) delete sprite;
    app.m_ObjectList.clear();
    if (app.m_pFactoryGuide != nullptr && app.m_pFactoryGuide->IsShown()) {
        app.m_pFactoryGuide->Disable();
        app.m_pFactoryGuide->Hide();
    }
    Overlays::FactorySet& art = FactoryArt();
    HideOverlay(art.PowerWindow);
    for (KrFadingTiledOverlay& window : art.Room) HideOverlay(window);
    // Enter shows one of the two backgrounds depending on the level, so both are hidden here.
    HideOverlay(art.BackDark);
    HideOverlay(art.BackLit);
    HideOverlay(treadmill_);
    HideOverlay(mainFrame_);
    for (LampFrame& frame : frames_) HideOverlay(frame);
    HideOverlay(art.LeftTube);
    HideOverlay(art.TopTube);
    for (KrButton& button : kindButtons_) button.Deactivate();
    back_.Deactivate();
    for (TubeTimer& timer : tubeTimers_) timer = TubeTimer{};
}

void FactoryIntroState::Tick() {
    TuzzlesBase& app = TheApp();
    if (app.m_pFactoryGuide != nullptr) app.m_pFactoryGuide->Animate();
    if (treadmill_.IsShown()) treadmill_.Tick();
    std::vector<GameSprite*>& objects = app.m_ObjectList;
    for (auto it = objects.begin(); it != objects.end();) {
        // Sprites of other types are passed over and stay in the list.
        auto* drop = dynamic_cast<MapTubeDrop*>(*it);
        if (drop != nullptr) drop->Update();
        if (drop != nullptr && drop->finished) {
            delete drop;
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    mainFrame_.Tick();
    for (LampFrame& frame : frames_) frame.Tick();
    // Must come after the loop above: a train that starts here is pushed into the same vector,
    // which would invalidate the loop's iterator.
    RunTubeTimers();
}

void FactoryIntroState::StartTubeTimers() {
    const int g = Groups();
    for (TubeTimer& timer : tubeTimers_) {
        timer.fired = false;
        // A countdown of 0 means idle. Group 1 has no completed colour yet, so its timers never
        // start.
        timer.countdown = g >= 2 ? factory_map::NextTrainDelay(g) : 0;
    }
}

void FactoryIntroState::RunTubeTimers() {
    const int g = Groups();
    if (g < 2) return;
    for (int t = 0; t < factory_map::kTubes; ++t) {
        TubeTimer& timer = tubeTimers_[static_cast<std::size_t>(t)];
        if (timer.countdown == 0 || --timer.countdown != 0) continue;
        // Trains carry only the colours of completed groups. Group 2 has just colour 0, group 5
        // passes the bounds 0 and 3, and level 73 with g = 9 is capped to 0 and 7.
        const int colour = g == 2 ? 0 : RandomInt(0, std::min(g, kGroups + 1) - 2);
        SpawnTubeDrops(t, colour);
        timer.fired = true;
        timer.countdown = factory_map::NextTrainDelay(g);
    }
}

// Adds one train, its drops set kTrainSpacing apart by their start offset. The object list takes
// ownership; Tick deletes a drop when it finishes and Leave deletes the rest. A tube out of range
// or without a path adds nothing.
void FactoryIntroState::SpawnTubeDrops(int tube, int colour) {
    if (tube < 0 || tube >= factory_map::kTubes || !tubePaths_[static_cast<std::size_t>(tube)]) return;
    TuzzlesBase& app = TheApp();
    for (int i = 0; i < factory_map::kTrain; ++i) {
        app.m_ObjectList.push_back(new MapTubeDrop(*tubePaths_[static_cast<std::size_t>(tube)], colour,
                                                   static_cast<float>(i * factory_map::kTrainSpacing)));
    }
}

// Without an application, input counts as blocked. Otherwise it is blocked while the glorp fader
// grows or wobbles, or while the screen fader has someone to notify, which keeps a second press
// from starting a second exit.
bool FactoryIntroState::InputBlocked() const {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return true;
    if (app->m_pGlorpFader != nullptr) {
        const GlorpFader::Phase phase = app->m_pGlorpFader->GetPhase();
        if (phase == GlorpFader::kGrow || phase == GlorpFader::kWobble) return true;
    }
    return app->m_ScreenFader.HasListeners();
}

void FactoryIntroState::OnButtonReleased(EngineButton* button) {
    if (InputBlocked()) return;
    TuzzlesBase& app = TheApp();
    if (app.m_pFactoryGuide != nullptr && button == &app.m_pFactoryGuide->button) {
        app.m_pFactoryGuide->Close();
        back_.SetEnabled(true);
        const int g = Groups();
        const int k = (level_ - 1) % 8;
        // Progress is 1 at level 9, where the power room is complete, 2 at level 73 and 0
        // elsewhere. Level 10 is in group 1 too, but its k of 1 rules it out.
        const int progress = g == 1 && k == 0 ? 1 : g == 9 ? 2 : 0;
        if (progress == 0) return;
        Awards awards = app.GetAwards();
        awards.Grant(kAwardPowerOn, progress, 0);
        awards.Grant(kAwardFactoryComplete, progress, 1);
        // Asked after both grants, so the final trophy can come with the same press that earns the
        // last of the others.
        if (awards.AllEarned()) awards.Grant(kAwardEverything, 1, 0);
        return;
    }
    if (button == &back_) {
        // Posts the Escape key instead of leaving directly, so button and key share the path
        // through HandleKey.
        if (KrOrvexApp* engine = KrOrvexApp::Instance()) engine->PostKey(27);
        return;
    }
    for (int kind = 0; kind < 3; ++kind) {
        if (button != &kindButtons_[static_cast<std::size_t>(kind)]) continue;
        // The kind is handed over before the fader starts, so that it is set by the time the
        // playing state is entered.
        if (auto* playing = dynamic_cast<PlayingBase*>(app.GetState(kPlayingState))) playing->factorySubType = kind;
        if (app.m_pGlorpFader != nullptr) app.m_pGlorpFader->Start(kPlayingState);
        return;
    }
}

void FactoryIntroState::HandleKey(int keyCode) {
    if (keyCode != 27 || InputBlocked()) return;
    // Only starts the fade. The change of state follows from the fader's notification, which
    // arrives in OnEvent.
    TheApp().m_ScreenFader.FadeToAndNotify(30, 100, this, kVuzivedorState);
}

void FactoryIntroState::OnEvent(KrEvent* sender, int code) {
    (void)code;
    FollowScreenFade(sender);
}

void FactoryIntroState::PlaySound(const char* file) {
    // A sound that is not loaded is skipped silently.
    if (SoundHandle* sound = TheApp().FindLoadedSound(file)) {
        sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    }
}
