#pragma once
// The game timer of the timed modes and the covers over its meter.
//
// TimerRotatingCover: a cover that shows or hides in 25 steps (progress
// (step/25)^2), after an optional delay, or at once; it plays its sound with
// the first step.  TimerCover (the meter's lid) grows in from its right
// edge; TimerCoverMeter (the gauge) and TimerReveal (the clock face) grow
// sideways once the progress passes 0.25.
//
// GlorpTimer: counts the remaining time down in updates (125 a second),
// slides the clock face down the meter, ticks faster as time runs short,
// lights the red lamp past 80 %, can be frozen, and refills the meter when
// time is added.
//
// Saved forms, little-endian, every field checked on loading:
//   cover, 32 bytes: [0] delay, [4] step 0..25, [8] sound pending, [9]
//   instant, [10..15] zero, [16] progress (double, 0..1), [24] state 0..3,
//   [28] zero.
//   timer, the reveal's 32 bytes, then 40 bytes: [0] running, [1] frozen,
//   [2..3] zero, [4] total, [8] remaining, [12] tick countdown, [16] freeze
//   countdown, [20] refill position, [24] refill step, [28] count-up, [32]
//   zero, [36] clock y 29..269; then the game sprite's part.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"
#include "game/pieces/game_sprite.h"

class KrFont;

class TimerRotatingCover : public KrOverlay {
public:
    static constexpr int kSteps = 25;
    static constexpr std::size_t kSavedSize = 32;
    enum State : std::int32_t { kHidden = 0, kShown = 1, kHiding = 2, kShowing = 3 };

    TimerRotatingCover();
    ~TimerRotatingCover() override = default;

    std::int32_t delay = 0;
    std::int32_t step = 0;
    bool soundPending = false;
    bool instant = false;
    double progress = 0.0;
    std::int32_t state = kHidden;

    // Starts showing or hiding (target kShowing or kHiding).
    void Begin(State target, bool atOnce, int delayUpdates, bool withSound);
    void Animate();

    void Draw(Pyxa::Graphics& g) override;
    virtual void DrawCover(Pyxa::Graphics& g) = 0;

    void WriteBlock(std::uint8_t* at) const;
    // False, and nothing changes, when a field is out of range.
    bool ReadBlock(const std::uint8_t* at);
    static bool IsValidBlock(const std::uint8_t* at);
    virtual bool Serialize(SaveStream stream);

    // Sideways growth of the gauge and clock above progress 0.25: 0..1.
    static double GrowthOf(double progress);

protected:
    KrOverlay scratch_;
};

// The meter's lid: its own picture.
class TimerCover : public TimerRotatingCover {
public:
    // First column of the lid drawn at a progress (the lid's width when none).
    static int FirstColumn(double progress, int width);
    void DrawCover(Pyxa::Graphics& g) override;
};

// The gauge: its own picture.
class TimerCoverMeter : public TimerRotatingCover {
public:
    void DrawCover(Pyxa::Graphics& g) override;
};

// The clock face of the game type; placed by the gauge's width.
class TimerReveal : public TimerRotatingCover {
public:
    void SetPictures(KrOverlay* clock, KrOverlay* gauge) {
        clock_ = clock;
        gauge_ = gauge;
    }
    KrOverlay* Clock() const;
    void DrawCover(Pyxa::Graphics& g) override;

private:
    KrOverlay* clock_ = nullptr;
    KrOverlay* gauge_ = nullptr;
};

class GlorpTimer : public GameSprite {
public:
    static constexpr int kType = 21;
    static constexpr int kLayer = 5;
    static constexpr int kUnitsPerSecond = 125;
    static constexpr std::size_t kBlockSize = 40;
    static constexpr int kClockTop = 29;
    static constexpr int kClockBottom = 269;
    static constexpr int kClockX = 656;
    // Times beyond this (about 4.8 hours) are refused on loading.
    static constexpr std::int32_t kMaxTime = 125 * 60 * 60 * 4;

    GlorpTimer();

    bool running = false;
    bool frozen = false;
    std::int32_t total = 0;
    std::int32_t remaining = 0;
    std::int32_t tickCountdown = 0;
    std::int32_t freezeCountdown = 0;
    std::int32_t refillPosition = 0;
    std::int32_t refillStep = 0;
    std::int32_t countUp = 0;
    std::int32_t clockY = kClockTop;
    TimerReveal reveal;

    static int ClockY(std::int32_t remainingTime, std::int32_t totalTime);
    static std::string Text(std::int32_t shownTime);
    // The next tick countdown after a tick at a remaining time.
    static int TickInterval(std::int32_t remainingTime);

    void Init(std::int32_t duration);
    void Restart(std::int32_t duration);
    void AddTime(int seconds);
    void SetTime(std::int32_t duration);
    void Finish();

    // The time the text shows; whether the text and the lamp are drawn.
    std::int32_t ShownTime() const;
    bool ShowsText() const;
    bool LampLit() const;

    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "GlorpTimer"; }
    bool Serialize(SaveStream stream) override;

    void SetFont(KrFont* font) { font_ = font; }
    void SetLamp(KrOverlay* lamp) { lamp_ = lamp; }

private:
    void WriteBlock(std::uint8_t* at) const;
    bool ReadBlock(const std::uint8_t* at);
    static bool IsValidBlock(const std::uint8_t* at);
    // The used fraction, 0 when the total is not positive.
    double Fraction(std::int32_t time) const;
    void StopFrozenSound();

    KrFont* font_ = nullptr;
    KrOverlay* lamp_ = nullptr;
    KrOverlay scratch_;
};
