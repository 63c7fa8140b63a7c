#pragma once
// GlorpFader: the wipe that leads into a game.  A blob of glorp grows in
// pulsing steps through five pictures until it covers the screen; then the
// application switches to the target state underneath.  When the new screen
// is ready it calls StartDrip, and the cover slides down off the screen with
// six goo drips hanging from its top edge.
//
// One application member, shown on layer 3 for the whole run; it draws
// nothing while idle and is stepped once per update by the application's
// per-update hook.  Screens ignore the player's input while the glorp grows
// (BlocksInput).
//
// Timeline from Start: grow 10 updates, wobble 20, four times (pictures 1
// to 4 each wobble after growing in), so the screen is covered and the state
// switched 120 updates after Start.  The slide-off takes 80 updates.
//
// Main thread only.

#include <array>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"

class SoundHandle;

class GlorpFader : public KrOverlay {
public:
    static constexpr int kImageCount = 5;
    static constexpr int kDripCount = 6;
    static constexpr int kGrowUpdates = 10;
    static constexpr int kWobbleUpdates = 20;
    static constexpr int kSlideUpdates = 80;
    // The band across the screen each drip hangs in.
    static constexpr int kDripBand = 133;

    enum Phase : std::int32_t { kIdle = 0, kGrow = 1, kWobble = 2, kCovered = 3, kSlideOff = 4 };
    enum class Sound { kBlow, kPop, kTrickle };

    GlorpFader();
    ~GlorpFader() override;

    // Loads the five wipe pictures and the drip picture and moves to layer 3.
    void LoadImages();
    // The three sounds the application loaded: blow, pop and trickle (any
    // may be null).
    void SetSounds(SoundHandle* blow, SoundHandle* pop, SoundHandle* trickle);

    // Starts a wipe towards the state (also while one runs: from picture 0).
    void Start(int targetState);
    // Only while the screen is covered: the cover slides off with its drips.
    void StartDrip();
    // One update.
    void Update();
    void Draw(Pyxa::Graphics& g) override;

    Phase GetPhase() const { return static_cast<Phase>(phase_); }
    bool IsIdle() const { return phase_ == kIdle; }
    // Growing or wobbling: screens take no input meanwhile.
    bool BlocksInput() const { return phase_ == kGrow || phase_ == kWobble; }
    int GetTick() const { return tick_; }
    int GetImageIndex() const { return imageIndex_; }
    double GetScale() const { return scale_; }
    int GetTargetState() const { return targetState_; }
    int GetDripLength(int i) const { return dripLengths_[static_cast<std::size_t>(i)]; }
    int GetDripX(int i) const { return dripOffsets_[static_cast<std::size_t>(i)][0]; }
    int GetDripOffset(int i) const { return dripOffsets_[static_cast<std::size_t>(i)][1]; }
    // The wipe picture's top edge during the slide-off.
    int GetCoverTop() const;
    KrOverlay& WipeImage(int i) { return images_[static_cast<std::size_t>(i)]; }
    KrOverlay& DripImage() { return drip_; }

protected:
    // Seams: the sound played and the state switched to at cover.
    virtual void PlaySound(Sound which);
    virtual void SwitchToTarget(int state);

private:
    KrOverlay& Current() { return images_[static_cast<std::size_t>(imageIndex_)]; }

    double scale_ = 0.0;
    std::int32_t tick_ = 0;
    std::int32_t imageIndex_ = 0;
    std::array<std::int32_t, kDripCount> dripLengths_{};
    std::array<std::array<std::int32_t, 2>, kDripCount> dripOffsets_{};
    std::int32_t targetState_ = 0;
    std::int32_t phase_ = kIdle;
    std::array<KrOverlay, kImageCount> images_;
    KrOverlay drip_;
    SoundHandle* blow_ = nullptr;
    SoundHandle* pop_ = nullptr;
    SoundHandle* trickle_ = nullptr;
};
