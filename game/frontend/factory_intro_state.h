#pragma once
// The factory map (state 1), the hub of Factory mode: the power room with
// its power window and eight colour windows, one per group of eight of the
// 73 factory levels, each in a frame of eight lamps that light as the
// group's levels are done.  The player starts the next level from here with
// its kind button (sunshine, goal or switches) or goes back to the town.
//
// Level L belongs to group g = (L - 1) / 8 (0 the power room, 1..8 the
// colours RED ... RAINBOW); its kind is k = (L - 1) mod 8: 0 sunshine,
// 1..6 goal, 7 switches.  L = 73: every level is done.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/overlays/fading_tiled_overlay.h"
#include "engine/widgets/kr_button.h"
#include "engine/overlays/kr_overlay.h"
#include "foundation/threads/kr_event.h"
#include "game/app/kr_game_app.h"
#include "game/frontend/factory_treadmill.h"
#include "game/frontend/factory_tubes.h"
#include "game/frontend/lamp_frame.h"

class FactoryIntroState : public KrGameApp::State, public KrEvent {
public:
    static constexpr int kGroups = 8;
    static constexpr int kLastLevel = 73;
    static constexpr int kPowerFade = 30;
    static constexpr int kWindowFade = 375;
    enum Kind { kSunshine = 0, kGoal = 1, kSwitches = 2 };

    struct TubeTimer {
        std::int32_t countdown = 0;
        bool fired = false;
    };

    FactoryIntroState();
    ~FactoryIntroState() override;

    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    void Tick() override;
    void OnButtonReleased(EngineButton* button) override;
    void HandleKey(int keyCode) override;
    void OnEvent(KrEvent* sender, int code) override;

    // The kind of a level's button: sunshine, goal or switches.
    static Kind KindOf(int level);
    void SpawnTubeDrops(int tube, int colour);

    // ---- For the screen's tests.
    int Level() const { return level_; }
    bool ProgressMade() const { return progress_; }
    LampFrame& MainFrame() { return mainFrame_; }
    LampFrame& WindowFrame(int group) { return frames_[static_cast<std::size_t>(group)]; }
    KrButton& KindButton(Kind kind) { return kindButtons_[static_cast<std::size_t>(kind)]; }
    KrButton& BackButton() { return back_; }
    FactoryTreadmill& Treadmill() { return treadmill_; }
    std::array<TubeTimer, factory_map::kTubes>& TubeTimers() { return tubeTimers_; }
    int Groups() const { return (level_ - 1) / 8; }

private:
    void StartTubeTimers();
    void RunTubeTimers();
    void ShowWindowsAndLamps(int n);
    void LampLit(LampFrame& frame);
    bool InputBlocked() const;
    void PlaySound(const char* file);

    std::array<KrButton, 3> kindButtons_;
    KrButton back_;
    LampFrame mainFrame_;
    std::array<LampFrame, kGroups> frames_;
    FactoryTreadmill treadmill_;
    std::array<std::unique_ptr<KrSmoothParametricFunction>, factory_map::kTubes> tubePaths_;
    std::array<TubeTimer, factory_map::kTubes> tubeTimers_;
    int level_ = 1;
    bool progress_ = false;
};
