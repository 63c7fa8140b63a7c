/*
 * Implements the timer's countdown, the covers' show and hide steps, their drawing and their saved
 * blocks. GlorpTimer::Update first steps the reveal and goes no further until it is fully shown;
 * then a freeze, a refill, a count-up and the countdown are handled in that order, and a refill or
 * count-up uses up the whole update. The setters change the time at once and leave refillPosition
 * and countUp behind for Update to work off. Drawing falls back on the bank's pictures and the
 * application's font when none were set.
 */
#include "game/screen/game_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/text/kr_font.h"
#include "foundation/text/kr_string.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/hud_sounds.h"

namespace {

// Filler bytes are written as zero, so a block with anything else there is refused rather than
// changed by loading and saving it.
bool AllZero(const std::uint8_t* at, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (at[i] != 0) return false;
    return true;
}

bool IsFlag(std::uint8_t b) { return b <= 1; }

}  // namespace

// ---- TimerRotatingCover.

TimerRotatingCover::TimerRotatingCover() : KrOverlay(kBackLayer), scratch_(kBackLayer) {}

// The state changes at once, but progress keeps its old value until the first Animate after the
// delay.
void TimerRotatingCover::Begin(State target, bool atOnce, int delayUpdates, bool withSound) {
    step = 0;
    instant = atOnce;
    delay = std::max(delayUpdates, 0);
    soundPending = withSound;
    state = target;
}

void TimerRotatingCover::Animate() {
    // A delay of 2 uses up two calls; the third makes the first step.
    if (delay > 0) {
        --delay;
        return;
    }
    const bool showing = state == kShowing;
    if ((!showing && state != kHiding) || step >= kSteps) return;
    if (instant) {
        progress = showing ? 1.0 : 0.0;
        state = showing ? kShown : kHidden;
    } else {
        ++step;
        // Squaring makes the motion start slowly: step 5 of 25 gives 0.04 when showing and 0.96
        // when hiding.
        const double f = static_cast<double>(step) / kSteps;
        progress = showing ? f * f : 1.0 - f * f;
        if (step == kSteps) state = showing ? kShown : kHidden;
    }
    // Reached on the first call after the delay, so the sound goes with the first visible change,
    // and clearing the flag keeps it to one request.
    if (soundPending) {
        soundPending = false;
        Hud::Request(showing ? Hud::Sound::kCoverClose : Hud::Sound::kCoverOpen, Hud::SoundAction::kPlayOnce);
    }
}

void TimerRotatingCover::Draw(Pyxa::Graphics& g) {
    if (state != kHidden) DrawCover(g);
}

double TimerRotatingCover::GrowthOf(double p) {
    // Written as a negation so that a NaN also gives 0. Above it, 0.5 gives 0.5, and from 0.75 on
    // the growth is full.
    if (!(p > 0.25)) return 0.0;
    return std::min((p - 0.25) * 2.0, 1.0);
}

void TimerRotatingCover::WriteBlock(std::uint8_t* at) const {
    Pieces::PutInt32(at + 0, delay);
    Pieces::PutInt32(at + 4, step);
    at[8] = soundPending ? 1 : 0;
    at[9] = instant ? 1 : 0;
    // The caller's buffer is not initialised, so the filler must be cleared here; IsValidBlock
    // refuses anything but zeros.
    for (int i = 10; i < 16; ++i) at[i] = 0;
    Pieces::PutDouble(at + 16, progress);
    Pieces::PutInt32(at + 24, state);
    Pieces::PutInt32(at + 28, 0);
}

bool TimerRotatingCover::IsValidBlock(const std::uint8_t* at) {
    const std::int32_t d = Pieces::GetInt32(at + 0);
    const std::int32_t s = Pieces::GetInt32(at + 4);
    const double p = Pieces::GetDouble(at + 16);
    const std::int32_t st = Pieces::GetInt32(at + 24);
    // A negative zero would not save as it loaded.
    return d >= 0 && s >= 0 && s <= kSteps && IsFlag(at[8]) && IsFlag(at[9]) && AllZero(at + 10, 6) &&
           AllZero(at + 28, 4) && p >= 0.0 && p <= 1.0 && !std::signbit(p) && st >= kHidden && st <= kShowing;
}

bool TimerRotatingCover::ReadBlock(const std::uint8_t* at) {
    if (!IsValidBlock(at)) return false;
    const std::int32_t d = Pieces::GetInt32(at + 0);
    const std::int32_t s = Pieces::GetInt32(at + 4);
    const double p = Pieces::GetDouble(at + 16);
    const std::int32_t st = Pieces::GetInt32(at + 24);
    delay = d;
    step = s;
    soundPending = at[8] != 0;
    instant = at[9] != 0;
    progress = p;
    state = st;
    return true;
}

bool TimerRotatingCover::Serialize(SaveStream stream) {
    std::uint8_t bytes[kSavedSize];
    if (!stream.loading) {
        WriteBlock(bytes);
        return Kr::SerializeBytes(bytes, sizeof bytes, stream);
    }
    // The two failures are told apart: a record that is too short, and a complete one with a bad
    // field, which leaves the cover as it was.
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("timer cover: the record ends inside its block");
    if (!ReadBlock(bytes)) return Pieces::NoteLoadFailure("timer cover: a field is out of range");
    return true;
}

// ---- The three covers.

int TimerCover::FirstColumn(double p, int width) { return Pyxa::TruncToInt((1.0 - p) * width); }

void TimerCover::DrawCover(Pyxa::Graphics& g) {
    if (state == kShown) {
        KrOverlay::Draw(g);
        return;
    }
    const int w = GetImageWidth();
    const int b = std::clamp(FirstColumn(progress, w), 0, w);
    if (b >= w) return;
    const KrRect& src = GetSourceRect();
    // The source and the target are both moved by b, so each column appears where it lies in the
    // full lid and nothing is stretched.
    DrawPartAt(g, KrRect{src.left + b, src.top, src.right, src.bottom}, GetX() + b, GetY());
}

void TimerCoverMeter::DrawCover(Pyxa::Graphics& g) {
    if (state == kShown) {
        SetScale(1.0, 1.0);
        KrOverlay::Draw(g);
        return;
    }
    const double e = GrowthOf(progress);
    if (e <= 0.0) return;
    const int w = GetImageWidth();
    // The stretched picture is drawn through the scratch overlay, so the gauge's own scale and
    // position stay untouched.
    scratch_.CopyAttributes(*this);
    scratch_.SetScale(e, 1.0);
    // A gauge 100 wide at growth 0.4 is moved right by 100 - 40 = 60; the shift reaches 0 at full
    // growth.
    scratch_.SetPos(GetX() + w - Pyxa::TruncToInt(w * e), GetY());
    scratch_.Draw(g);
}

// Pictures that were set win over the bank's. With neither the result is null, which callers must
// check.
KrOverlay* TimerReveal::Clock() const {
    if (clock_ != nullptr) return clock_;
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? &bank->Timer.FrenzyClock : nullptr;
}

void TimerReveal::DrawCover(Pyxa::Graphics& g) {
    KrOverlay* clock = Clock();
    if (clock == nullptr) return;
    // Copied anew for each drawing, so scale and position have to be set after it.
    scratch_.CopyAttributes(*clock);
    if (state == kShown) {
        scratch_.SetScale(1.0, 1.0);
        scratch_.SetPos(GetX(), GetY());
        scratch_.Draw(g);
        return;
    }
    const double e = GrowthOf(progress);
    if (e <= 0.0) return;
    KrOverlay* gauge = gauge_;
    if (gauge == nullptr) {
        Overlays* bank = Pieces::Bank();
        if (bank != nullptr) gauge = &bank->Timer.MeterGuage;
    }
    // Placed by the gauge's width, as the gauge beside it grows.
    const int gaugeWidth = gauge != nullptr ? gauge->GetImageWidth() : clock->GetImageWidth();
    scratch_.SetScale(e, 1.0);
    // With a clock 80 wide, a gauge 100 wide and growth 0.5 the shift is 80 - 50 = 30.
    scratch_.SetPos(GetX() + clock->GetImageWidth() - Pyxa::TruncToInt(gaugeWidth * e), GetY());
    scratch_.Draw(g);
}

// ---- GlorpTimer.

GlorpTimer::GlorpTimer() : GameSprite(kLayer, false), scratch_(kBackLayer) { reveal.SetPos(kClockX, kClockTop); }

// Maps the used share of the time to the clock's height. It falls from 29 to 269 over the first 80
// % (half used gives 179), bounces up to 260 by 90 % and drops back to 269 at the end. The clamp
// covers a remaining time above the total.
int GlorpTimer::ClockY(std::int32_t r, std::int32_t t) {
    if (t <= 0) return kClockTop;
    const double u = std::clamp(1.0 - static_cast<double>(r) / t, 0.0, 1.0);
    if (u < 0.8) return Pyxa::TruncToInt(u / 0.8 * 240.0 + 29.0);
    if (u < 0.9) return Pyxa::TruncToInt(269.0 - 9.0 * std::sqrt((u - 0.8) / 0.1));
    const double f = (u - 0.9) / 0.1;
    return Pyxa::TruncToInt(260.0 + 9.0 * f * f);
}

std::string GlorpTimer::Text(std::int32_t v) {
    // Whole seconds, rounded down: 7499 units show "59", 7500 show "1:00", and a negative time
    // shows "00".
    const std::int32_t s = std::max(v, 0) / kUnitsPerSecond;
    if (s < 60) return KrString::Format("%02d", s);
    return KrString::Format("%d:%02d", s / 60, s % 60);
}

int GlorpTimer::TickInterval(std::int32_t r) {
    // The integer division comes before the multiplication, so the interval moves in steps of 125:
    // 22500 left gives 1250, 7500 gives 375, and below 2250 the 0 is raised to 125.
    const std::int64_t interval = (static_cast<std::int64_t>(r) * 10 / 22500) * 125;
    return static_cast<int>(std::clamp<std::int64_t>(interval, 125, 1250));
}

double GlorpTimer::Fraction(std::int32_t time) const {
    return total > 0 ? static_cast<double>(time) / total : 0.0;
}

void GlorpTimer::StopFrozenSound() { Hud::Request(Hud::Sound::kPaused, Hud::SoundAction::kStop); }

// Leaves the timer stopped with a full meter, the clock in view at once for a positive duration
// and hidden for 0. Restart or Finish sets it running.
void GlorpTimer::Init(std::int32_t duration) {
    duration = std::clamp(duration, 0, kMaxTime);
    running = frozen = false;
    tickCountdown = freezeCountdown = refillPosition = countUp = 0;
    reveal.Begin(TimerRotatingCover::kHidden, false, 0, false);
    reveal.progress = 0.0;
    clockY = kClockTop;
    reveal.SetPos(kClockX, kClockTop);
    total = remaining = duration;
    // A full refill takes about 250 updates, two seconds: 7500 units give steps of 30. At least 1,
    // so that short times still move.
    refillStep = std::max(duration / 250, 1);
    if (duration > 0) {
        reveal.state = TimerRotatingCover::kShown;
        reveal.instant = true;
        reveal.progress = 1.0;
    }
    StopFrozenSound();
}

void GlorpTimer::Restart(std::int32_t duration) {
    StopFrozenSound();
    total = remaining = std::clamp(duration, 0, kMaxTime);
    refillStep = std::max(total / 250, 1);
    clockY = kClockTop;
    reveal.Begin(TimerRotatingCover::kShowing, false, 0, true);
    // Running is set at once, but Update holds the countdown until the reveal has finished its 25
    // steps.
    running = true;
    tickCountdown = kUnitsPerSecond;
}

void GlorpTimer::AddTime(int seconds) {
    // Taken before the total changes, because it is the height from which the clock must start to
    // climb.
    const double q = Fraction(remaining);  // 0 without a total
    const auto t = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(remaining + static_cast<std::int64_t>(seconds) * kUnitsPerSecond, 0, kMaxTime));
    if (t <= total) {
        remaining = t;
        // With 3000 of 7500 left, adding 10 seconds makes remaining 4250 while the refill starts
        // at 3000.
        refillPosition = Pyxa::TruncToInt(q * total);
        return;
    }
    total = remaining = t;
    refillStep = std::max(t / 250, 1);
    // The old share of the new total keeps the clock in place: 6000 of 7500 plus 20 seconds gives
    // a total of 8500 and a position of 6800.
    refillPosition = Pyxa::TruncToInt(q * t);
    clockY = ClockY(refillPosition, t);
    countUp = t - refillPosition;
}

// Stops the timer and gives it a new full time, with the clock still at the old share. Update goes
// on climbing although the timer is stopped: 3000 of 7500 set to 5000 starts at 2000 and rises by
// 20 an update.
void GlorpTimer::SetTime(std::int32_t duration) {
    const double q = Fraction(remaining);  // 0 without a total
    const std::int32_t d = std::clamp(duration, 0, kMaxTime);
    total = remaining = d;
    refillStep = std::max(d / 250, 1);
    refillPosition = Pyxa::TruncToInt(q * d);
    countUp = 0;
    clockY = ClockY(refillPosition, d);
    running = frozen = false;
    StopFrozenSound();
}

// Sets the timer running. A refill or count-up still under way is dropped, and the timer restarts
// with the remaining time as its new total.
void GlorpTimer::Finish() {
    if (refillPosition != 0 || countUp != 0) {
        refillPosition = countUp = 0;
        Restart(remaining);
        return;
    }
    StopFrozenSound();
    running = true;
    tickCountdown = kUnitsPerSecond;
}

void GlorpTimer::Update() {
    // A stopped timer still needs updates while a refill or count-up is left to show.
    if (!running && refillPosition == 0 && countUp == 0) return;
    reveal.Animate();
    if (reveal.state != TimerRotatingCover::kShown) return;
    if (freezeCountdown > 0) {
        if (!frozen) {
            frozen = true;
            Hud::Request(Hud::Sound::kPaused, Hud::SoundAction::kRestartLoop);
        }
        // The update that brings this to 0 also clears frozen, so time counts down again in that
        // same update.
        if (--freezeCountdown == 0) {
            frozen = false;
            StopFrozenSound();
        }
    }
    if (refillPosition != 0 && refillPosition < remaining) {
        refillPosition = std::min(refillPosition + refillStep, remaining);
        clockY = ClockY(refillPosition, total);
        // 0 means that no refill is under way, so arriving must reset the position.
        if (refillPosition == remaining) refillPosition = 0;
        return;
    }
    if (countUp >= 1) {
        // Ten units an update, so a count-up of 1250 takes 125 updates, one second.
        countUp = std::max(countUp - 10, 0);
        return;
    }
    // The remaining time stops at 0, and with it the ticks; running stays set.
    if (running && !frozen && remaining > 0) {
        --remaining;
        clockY = ClockY(remaining, total);
        if (--tickCountdown <= 0) {
            const Hud::Sound tick =
                remaining > 750 ? Hud::Sound::kTick1 : remaining > 375 ? Hud::Sound::kTick2 : Hud::Sound::kTick3;
            Hud::Request(tick, Hud::SoundAction::kPlayOnce);
            tickCountdown = TickInterval(remaining);
        }
    }
}

std::int32_t GlorpTimer::ShownTime() const { return refillPosition > 0 ? refillPosition : remaining - countUp; }

bool GlorpTimer::ShowsText() const {
    // The text stays hidden while a stopped timer refills, as it does after SetTime.
    return reveal.state == TimerRotatingCover::kShown && !(!running && refillPosition != 0);
}

// Without the check on the total, a fraction of 0 would read as fully used and light the lamp. Of
// 1000 units, 199 left lights it and 200 does not.
bool GlorpTimer::LampLit() const { return total > 0 && 1.0 - Fraction(remaining) > 0.8; }

void GlorpTimer::Draw(Pyxa::Graphics& g) {
    if (reveal.state != TimerRotatingCover::kShown) {
        reveal.Draw(g);
        return;
    }
    KrOverlay* clock = reveal.Clock();
    if (clock == nullptr) return;
    // The scratch overlay serves the clock and then the lamp, so each takes its attributes, and
    // then its position, just before it is drawn.
    scratch_.CopyAttributes(*clock);
    scratch_.SetScale(1.0, 1.0);
    scratch_.SetPos(kClockX, clockY);
    scratch_.Draw(g);
    if (!ShowsText()) return;
    KrFont* font = font_;
    if (font == nullptr) {
        if (TuzzlesBase* app = TheAppOrNull()) font = &app->m_fntMono24;
    }
    // Without a font the text is left out, but the lamp below is still drawn.
    if (font != nullptr) {
        const int left = kClockX - 5;
        const int top = clockY + 11;
        font->DrawCenteredInRect(Text(ShownTime()), &g, left, top, left + clock->GetImageWidth(),
                                 top + clock->GetImageHeight());
    }
    if (!LampLit()) return;
    KrOverlay* lamp = lamp_;
    if (lamp == nullptr) {
        if (Overlays* bank = Pieces::Bank()) lamp = &bank->Timer.RedLight;
    }
    if (lamp == nullptr) return;
    scratch_.CopyAttributes(*lamp);
    scratch_.SetPos(710, 420);
    scratch_.Draw(g);
}

void GlorpTimer::WriteBlock(std::uint8_t* at) const {
    at[0] = running ? 1 : 0;
    at[1] = frozen ? 1 : 0;
    at[2] = at[3] = 0;
    Pieces::PutInt32(at + 4, total);
    Pieces::PutInt32(at + 8, remaining);
    Pieces::PutInt32(at + 12, tickCountdown);
    Pieces::PutInt32(at + 16, freezeCountdown);
    Pieces::PutInt32(at + 20, refillPosition);
    Pieces::PutInt32(at + 24, refillStep);
    Pieces::PutInt32(at + 28, countUp);
    Pieces::PutInt32(at + 32, 0);
    Pieces::PutInt32(at + 36, clockY);
}

bool GlorpTimer::IsValidBlock(const std::uint8_t* at) {
    using Pieces::GetInt32;
    const std::int32_t t = GetInt32(at + 4), r = GetInt32(at + 8), tick = GetInt32(at + 12);
    const std::int32_t freeze = GetInt32(at + 16), pos = GetInt32(at + 20), stepSize = GetInt32(at + 24);
    const std::int32_t up = GetInt32(at + 28), y = GetInt32(at + 36);
    const auto inTime = [](std::int32_t v) { return v >= 0 && v <= kMaxTime; };
    if (!IsFlag(at[0]) || !IsFlag(at[1]) || at[2] != 0 || at[3] != 0 || !AllZero(at + 32, 4)) return false;
    // A refill with a step of 0 is refused because it would never arrive and would hold up the
    // countdown for good. A step of 0 without a refill passes, since a timer that was never
    // initialised saves one.
    return inTime(t) && inTime(r) && r <= t && tick >= 0 && tick <= 1250 && inTime(freeze) && inTime(pos) &&
           pos <= t && inTime(stepSize) && !(pos > 0 && stepSize < 1) && inTime(up) && up <= t && y >= kClockTop &&
           y <= kClockBottom;
}

bool GlorpTimer::ReadBlock(const std::uint8_t* at) {
    if (!IsValidBlock(at)) return false;
    using Pieces::GetInt32;
    const std::int32_t t = GetInt32(at + 4), r = GetInt32(at + 8), tick = GetInt32(at + 12);
    const std::int32_t freeze = GetInt32(at + 16), pos = GetInt32(at + 20), stepSize = GetInt32(at + 24);
    const std::int32_t up = GetInt32(at + 28), y = GetInt32(at + 36);
    running = at[0] != 0;
    frozen = at[1] != 0;
    total = t;
    remaining = r;
    tickCountdown = tick;
    freezeCountdown = freeze;
    refillPosition = pos;
    refillStep = stepSize;
    countUp = up;
    clockY = y;
    return true;
}

bool GlorpTimer::Serialize(SaveStream stream) {
    std::uint8_t cover[TimerRotatingCover::kSavedSize];
    std::uint8_t block[kBlockSize];
    if (!stream.loading) {
        reveal.WriteBlock(cover);
        WriteBlock(block);
        const bool ok = Kr::SerializeBytes(cover, sizeof cover, stream) && Kr::SerializeBytes(block, sizeof block, stream);
        // The sprite's part is written even when a block failed, and the failure is still
        // returned.
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(cover, sizeof cover, stream))
        return Pieces::NoteLoadFailure("GlorpTimer: the record ends inside its cover block");
    if (!Kr::SerializeBytes(block, sizeof block, stream))
        return Pieces::NoteLoadFailure("GlorpTimer: the record ends inside its timer block");
    // Both blocks are read and checked before a cover or timer field changes, so the two ReadBlock
    // calls below cannot fail and a bad record leaves those fields alone.
    if (!TimerRotatingCover::IsValidBlock(cover))
        return Pieces::NoteLoadFailure("GlorpTimer: a cover field is out of range");
    if (!IsValidBlock(block)) return Pieces::NoteLoadFailure("GlorpTimer: a timer field is out of range");
    if (!GameSprite::Serialize(stream)) return false;
    reveal.ReadBlock(cover);
    ReadBlock(block);
    // Update starts the loop when frozen turns true, which a timer loaded as frozen no longer
    // does, so it is started here.
    if (frozen) Hud::Request(Hud::Sound::kPaused, Hud::SoundAction::kRestartLoop);
    if (IsEnabled()) Show();
    return true;
}
