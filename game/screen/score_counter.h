#pragma once
// The counters of the heads-up display:
// - the wobble of a popping picture (start and step on the engine's
//   KrWobbler words);
// - ScoreDisplay: the score panel, rolling its shown value up to the game's
//   score;
// - GlorpComboDisplay: the combo popup (digits, word, star, points badge)
//   that stays one second and is brushed away by the pointer;
// - CashDisplay: the town's coin counter, counting gains and spendings in
//   small audible steps.
//
// ScoreDisplay's saved form is 12 bytes: x, y, shown value (int32 LE each).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"

class KrFont;

namespace Hud {

inline constexpr int kWobbleUpdates = 25;

// The wobbler's words: countdown, centre x, centre y, tick counter, base
// scale (a double across the last two).
int WobbleCountdown(const KrWobbler& w);
void SetWobbleCountdown(KrWobbler& w, int updates);
int WobbleTicks(const KrWobbler& w);
void SetWobbleTicks(KrWobbler& w, int ticks);
double WobbleBaseScale(const KrWobbler& w);

// Copies the source's picture and tile grid (tile 0 shown), keeps the centre
// and base scale, sets that scale and centres the picture there.  The
// countdown and tick counter are left as they are.
void WobbleStart(KrWobbler& w, int x, int y, double scale, const KrOverlay& source);
// One update: while the countdown runs, scale = base + 0.05 sin(k 0.5) with
// k the countdown after its decrease, centred again; the tick counter
// always grows by one.
void WobbleStep(KrWobbler& w);

}  // namespace Hud

class ScoreDisplay : public KrOverlay {
public:
    static constexpr std::size_t kSavedSize = 12;
    // Positions beyond this distance from the screen are refused on loading.
    static constexpr int kMaxCoordinate = 10000;

    struct Glyph {
        std::string text;
        int x = 0;  // offset from the panel
        int y = 0;
        bool operator==(const Glyph&) const = default;
    };

    ScoreDisplay();

    std::int32_t shown = 0;

    // The game's score (the application's game session by default).
    static void SetScoreSource(std::function<std::int32_t()> source);

    // One update of the roll-up towards the score.
    void Update();
    // The roll-up towards a score given.
    void UpdateTowards(std::int32_t score);

    // What DrawDigits puts on the panel for a value: the first seven
    // characters of "%07d" without leading zeros, with commas after
    // characters 0 and 3, at offsets from the panel.
    static std::vector<Glyph> DigitGlyphs(std::int32_t value);

    // Panel picture, digits and highlight; score font and highlight from the
    // application unless set.
    void Draw(Pyxa::Graphics& g) override;
    void DrawDigits(Pyxa::Graphics& g, std::int32_t value);
    void SetFont(KrFont* font) { font_ = font; }
    void SetHighlight(KrOverlay* highlight) { highlight_ = highlight; }

    // The 12-byte block; on loading the scoreboard picture is taken again.
    bool Serialize(SaveStream stream);
    static bool IsValidBlock(std::int32_t x, std::int32_t y, std::int32_t shownValue);

private:
    KrFont* Font() const;
    KrFont* font_ = nullptr;
    KrOverlay* highlight_ = nullptr;
    KrOverlay highlightCopy_;
};

class GlorpComboDisplay : public KrOverlay {
public:
    static constexpr int kShowUpdates = 125;
    static constexpr int kMaxCount = 99;
    enum Part { kTens, kUnits, kWord, kStar, kBadge, kParts };

    // The pictures the popup is made of (the application's bank unless set).
    struct Pictures {
        const KrTiledOverlay* digits = nullptr;
        const KrOverlay* word = nullptr;
        const KrTiledOverlay* star = nullptr;
        const KrTiledOverlay* badge = nullptr;
    };

    GlorpComboDisplay();

    std::int32_t count = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    double digitScale = 0.0;
    double wordScale = 0.0;
    std::array<KrWobbler, kParts> parts;

    static int Tier(int count);
    // Show(n) pops the count up; the overlay's own Show stays callable.
    using KrOverlay::Show;
    void Show(int n);
    void SetPictures(const Pictures& pictures) { pictures_ = pictures; }

    // Where the pointer is when the in-game screen accepts input and the
    // window has it (nothing otherwise).
    static void SetPointerQuery(std::function<std::optional<KrPoint>()> query);
    void Update();

    bool IsShowing() const;
    // The parts Draw shows, in drawing order.
    std::vector<Part> VisibleParts() const;
    void Draw(Pyxa::Graphics& g) override;

private:
    Pictures PicturesInUse() const;
    Pictures pictures_;
};

class CashDisplay : public KrOverlay {
public:
    static constexpr int kStepUpdates = 10;

    struct Text {
        std::string text;
        bool small = false;  // drawn with the small coin font
        int x = 0;           // left edge, screen
        int y = 0;
        bool operator==(const Text&) const = default;
    };

    CashDisplay();

    std::int32_t ticks = 0;
    std::int32_t toAdd = 0;
    std::int32_t toRemove = 0;
    std::int32_t shownCoins = 0;
    std::int32_t centreX = 0;
    std::int32_t topY = 0;
    KrOverlay coinIcon;

    void Update();
    // The purchase's commit: the pending fields go into the shown value at once.
    void Commit();

    // The texts of a shown value, given the widths of texts in the large and
    // small fonts and the icon's width; the icon's left edge goes to iconX.
    static std::vector<Text> Layout(std::int32_t coins, int centreX, int topY, int iconWidth,
                                    const std::function<int(const std::string&, bool small)>& width,
                                    int* iconX = nullptr);
    void Draw(Pyxa::Graphics& g) override;
    void SetFonts(KrFont* large, KrFont* small) {
        large_ = large;
        small_ = small;
    }

private:
    KrFont* large_ = nullptr;
    KrFont* small_ = nullptr;
};
