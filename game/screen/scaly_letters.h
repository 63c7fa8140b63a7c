#pragma once
// Scaly letters: level labels and end-of-level messages ("LEVEL\nUP!",
// "GAME\nOVER!") shown as big picture letters that drop one after another
// onto the play area, land with a splash of droplets and a splat sound, and
// slide a little further down, leaving a dripping splat mark.
//
// The glyph table (256 pictures by character code) is filled once by the
// loading list.  MakeText turns a text of at most three lines into letters
// in one application-wide list, centred over the current grid; StepAll
// steps every letter once per update (the application's per-update hook),
// in every state.  Slot i of the list holds the i-th letter of the most
// recent texts: a shorter text leaves the older letters past its end until
// the list is emptied.  The table and the list go with the application
// (game/app/app_caches.h).
//
// Timeline of letter i of a text, counting StepAll calls from 1: its delay
// ends on step 1 + 10i (the splat shows its preview mark), it first shows
// on step 12 + 10i, lands on step 41 + 10i and rests on step 80 + 10i.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/sprites/sprite.h"
#include "foundation/time/tick_count.h"

class Splat : public KrSprite {
public:
    static constexpr int kLayer = 5;
    Splat();
    // Dripping tile frame - 2 (10 pixels above the point) when frame > 1,
    // then the splatter tile frame at the point moved down by the offset.
    void Draw(Pyxa::Graphics& g) override;

    std::int32_t frame = 0;
    std::int32_t offset = 0;
    // The splat's point (its position is a point, not an image's corner).
    int x = -1000;
    int y = -1000;
};

class KrScalyLogicSprite : public KrSprite {
public:
    static constexpr int kLayer = 4;
    static constexpr int kMarkUpdates = 10;
    static constexpr int kZoomUpdates = 30;
    static constexpr int kSlideUpdates = 40;

    // Layer 1, shown, countdowns 0, slide distance RandomInt(20, 30), splat
    // frame RandomInt(2, 6); the splat is made on layer 5.
    KrScalyLogicSprite();
    ~KrScalyLogicSprite() override;
    KrScalyLogicSprite(const KrScalyLogicSprite&) = delete;
    KrScalyLogicSprite& operator=(const KrScalyLogicSprite&) = delete;

    // One step of the letter's phases.
    void Step();

    KrCountdown delay;
    KrCountdown zoom;
    KrCountdown mark;
    KrCountdown slide;
    std::int32_t centerX = 0;
    std::int32_t y = 0;
    std::int32_t slideDistance = 0;
    std::int32_t splatFrame = 0;
    std::unique_ptr<Splat> splat;

    // The letter's opacity in percent (0 before it shows).
    int Opacity() const { return opacity_; }

private:
    int opacity_ = 0;
};

namespace ScalyLetters {

inline constexpr int kMaxLines = 3;
inline constexpr int kLineSpacing = 100;
inline constexpr int kSpaceWidth = 20;

// The glyph of a character code (an empty overlay when it has no picture).
KrOverlay& Glyph(unsigned char code);
// Fills the glyph table: "font\scaly_letters\1\A.png" .. "Z.png", "0.png" ..
// "9.png", and for every other code except "a".."z" the file
// "font\scaly_letters\1\X%02X.png" when it exists.
void LoadImages();
// Empties the glyph table (tests).
void ClearImages();

// Makes the letters of a text of at most three lines ("\n" separated);
// more lines make nothing.  y is the centre of the first line.
void MakeText(std::string_view text, int y);
// One step of every letter in slot order.
void StepAll();
// Releases every letter (and its splat).
void Clear();

// The letter list (slots hold shared holders; a slot may be empty).
const std::vector<std::shared_ptr<KrScalyLogicSprite>>& Letters();

}  // namespace ScalyLetters
