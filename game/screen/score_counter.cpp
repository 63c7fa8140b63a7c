/*
 * These counters turn game values into moving pictures: a score that rolls upwards, a combo popup
 * that wobbles and expires, and coins that tick up or down. Each has an update that changes its
 * shown state and a Draw that paints that state without advancing it. The popup's pictures keep
 * their countdown, centre and base scale in the words of the wobbler, so WobbleStart must run
 * before WobbleStep has a meaningful scale to work from. Fonts and pictures come from what was set
 * on the object or, failing that, from the application and its bank. The score source and the
 * pointer query are shared by all displays of their kind.
 */
#include "game/screen/score_counter.h"
#include "game/screen/combo_pointer_query.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/text/kr_font.h"
#include "foundation/text/kr_string.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/hud_sounds.h"
#include "platform/random.h"

// ---- Wobble.

namespace Hud {

int WobbleCountdown(const KrWobbler& w) { return w.wobble[0]; }
// A negative value is stored as 0, which WobbleStep treats as a wobble that has run out.
void SetWobbleCountdown(KrWobbler& w, int updates) { w.wobble[0] = std::max(updates, 0); }
int WobbleTicks(const KrWobbler& w) { return w.wobble[3]; }
void SetWobbleTicks(KrWobbler& w, int ticks) { w.wobble[3] = ticks; }

// The low half of the double is in word 4 and the high half in word 5. Each word goes through
// uint32 before it is widened; otherwise a negative low word would sign-extend and fill the high
// half with ones.
double WobbleBaseScale(const KrWobbler& w) {
    const std::uint64_t bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(w.wobble[4])) |
                               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w.wobble[5])) << 32);
    return std::bit_cast<double>(bits);
}

namespace {
// The exact inverse of WobbleBaseScale: the bits are split, not rounded, so the scale read back at
// each step is identical to the one given.
void SetBaseScale(KrWobbler& w, double scale) {
    const auto bits = std::bit_cast<std::uint64_t>(scale);
    w.wobble[4] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    w.wobble[5] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}
}  // namespace

// Tile 0 is selected here, so a caller that wants another tile must call SetTile after this, as
// GlorpComboDisplay::Show does. The countdown also has to be set separately, or the picture stands
// still at its base scale.
void WobbleStart(KrWobbler& w, int x, int y, double scale, const KrOverlay& source) {
    w.CopyAttributes(source);
    // A plain overlay has no tile grid to copy, so it becomes a grid of one tile; without that the
    // wobbler would keep the grid of the picture it showed before.
    if (const auto* tiled = dynamic_cast<const KrTiledOverlay*>(&source))
        w.SetTiles(tiled->GetTileCount(), tiled->GetRows(), tiled->GetColumns());
    else
        w.SetTiles(1, 1, 1);
    w.SetTile(0);
    w.wobble[1] = x;
    w.wobble[2] = y;
    SetBaseScale(w, scale);
    w.SetScale(scale, scale);
    w.SetCenter(x, y);
}

void WobbleStep(KrWobbler& w) {
    if (w.wobble[0] > 0) {
        // The decrease comes first, so a countdown of 25 runs k from 24 down to 0. On the last
        // step sin(0) is 0 and the picture ends exactly at its base scale, with no separate reset.
        const int k = --w.wobble[0];
        const double s = WobbleBaseScale(w) + 0.05 * std::sin(k * 0.5);
        w.SetScale(s, s);
        // The centre is taken from the kept words after each change of scale, so the picture
        // swells around a fixed point instead of drifting.
        w.SetCenter(w.wobble[1], w.wobble[2]);
    }
    // The counter stops at INT32_MAX. Wrapping round would be signed overflow, and a negative
    // count would make a long expired popup count as showing again.
    if (w.wobble[3] < INT32_MAX) ++w.wobble[3];
}

}  // namespace Hud

// ---- ScoreDisplay.

namespace {

constexpr int kScoreLayer = 31;

// The static inside the function is built on first use, so it can be set or read at any moment of
// start-up. An empty function means that the application's own score is used.
std::function<std::int32_t()>& ScoreSource() {
    static std::function<std::int32_t()> source;
    return source;
}

// With neither a source nor an application the score is 0, which leaves a display at 0 or above
// unchanged.
std::int32_t CurrentScore() {
    if (ScoreSource()) return ScoreSource()();
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? app->m_Game.score : 0;
}

KrOverlay* BankScoreboard() {
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? &bank->Cauldra.Normal.Scoreboard : nullptr;
}

// One place per character of the zero-padded number, so a digit's place follows from its value:
// units are at index 6 however short the number is, and thousands at index 3.
constexpr std::array<KrPoint, 7> kDigitOffsets = {
    KrPoint{11, 27}, KrPoint{30, 25}, KrPoint{45, 24}, KrPoint{60, 24},
    KrPoint{79, 24}, KrPoint{94, 25}, KrPoint{109, 27}};

}  // namespace

ScoreDisplay::ScoreDisplay() : KrOverlay(kScoreLayer), highlightCopy_(kScoreLayer) {}

void ScoreDisplay::SetScoreSource(std::function<std::int32_t()> source) { ScoreSource() = std::move(source); }

void ScoreDisplay::Update() { UpdateTowards(CurrentScore()); }

void ScoreDisplay::UpdateTowards(std::int32_t score) {
    // The display never rolls down: with 500 shown and a score of 200 it stays at 500. Lowering it
    // takes a direct write to shown.
    if (shown >= score) return;
    const std::int64_t gap = static_cast<std::int64_t>(score) - shown;
    // The larger the gap, the smaller the fraction covered in one update. A gap of 2500 is divided
    // by 20, giving 125 + 1 = 126. The added 1 keeps the last few points moving, since a gap below
    // 10 divides to 0. The 64-bit arithmetic holds the gap even if shown is negative.
    const std::int64_t d = gap <= 1000 ? 10 : gap <= 10000 ? 20 : gap <= 100000 ? 40 : 60;
    const std::int64_t next = shown + gap / d + 1;
    shown = static_cast<std::int32_t>(std::min<std::int64_t>(next, score));
}

std::vector<ScoreDisplay::Glyph> ScoreDisplay::DigitGlyphs(std::int32_t value) {
    // Formatted under the program's formatting lock.
    const std::string text = KrString::Format("%07d", value);
    std::vector<Glyph> glyphs;
    bool drawn = false;
    for (std::size_t i = 0; i < 7 && i < text.size(); ++i) {
        // Zeros are skipped only until the first digit is drawn, so 1000000 keeps its six zeros
        // while 0 gives no glyphs at all.
        if (text[i] == '0' && !drawn) continue;
        drawn = true;
        const KrPoint at = kDigitOffsets[i];
        glyphs.push_back(Glyph{std::string(1, text[i]), at.x, at.y + 2});
        if (i == 0) glyphs.push_back(Glyph{",", 21, 24 + 2});
        // Reached only when the digit before it was drawn, so a comma never stands alone: 999 has
        // none, while 1234 puts its 1 at x 60 and the comma at 74.
        if (i == 3) glyphs.push_back(Glyph{",", 74, 23 + 2});
    }
    return glyphs;
}

// The application's font is looked up on each call and not stored, so a later SetFont takes effect
// at the next draw.
KrFont* ScoreDisplay::Font() const {
    if (font_ != nullptr) return font_;
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? &app->m_fntScore : nullptr;
}

void ScoreDisplay::DrawDigits(Pyxa::Graphics& g, std::int32_t value) {
    KrFont* font = Font();
    if (font == nullptr) return;
    for (const Glyph& glyph : DigitGlyphs(value)) font->DrawAt(GetX() + glyph.x, GetY() + glyph.y, &g, glyph.text);
}

void ScoreDisplay::Draw(Pyxa::Graphics& g) {
    KrOverlay::Draw(g);
    DrawDigits(g, shown);
    KrOverlay* highlight = highlight_;
    if (highlight == nullptr) {
        Overlays* bank = Pieces::Bank();
        if (bank != nullptr) highlight = &bank->Cauldra.Normal.ScoreHilight;
    }
    if (highlight == nullptr || !highlight->HasImage()) return;
    // The highlight is drawn last, over the digits, through a private copy. Moving the bank's own
    // picture to the panel would change an object that others share; copying again at each draw
    // also follows a change of the source picture.
    highlightCopy_.CopyAttributes(*highlight);
    highlightCopy_.SetPos(GetX() + 8, GetY() + 14);
    highlightCopy_.Draw(g);
}

bool ScoreDisplay::IsValidBlock(std::int32_t x, std::int32_t y, std::int32_t shownValue) {
    return x >= -kMaxCoordinate && x <= kMaxCoordinate && y >= -kMaxCoordinate && y <= kMaxCoordinate &&
           shownValue >= 0;
}

// On loading, the whole block is read and checked before a member is written, so a short or
// out-of-range record leaves the display as it was.
bool ScoreDisplay::Serialize(SaveStream stream) {
    std::uint8_t bytes[kSavedSize];
    if (!stream.loading) {
        Pieces::PutInt32(bytes + 0, GetX());
        Pieces::PutInt32(bytes + 4, GetY());
        Pieces::PutInt32(bytes + 8, shown);
        return Kr::SerializeBytes(bytes, sizeof bytes, stream);
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("ScoreDisplay: the record ends inside its block");
    const std::int32_t x = Pieces::GetInt32(bytes + 0);
    const std::int32_t y = Pieces::GetInt32(bytes + 4);
    const std::int32_t value = Pieces::GetInt32(bytes + 8);
    if (!IsValidBlock(x, y, value)) return Pieces::NoteLoadFailure("ScoreDisplay: its position or value is out of range");
    if (KrOverlay* board = BankScoreboard(); board != nullptr && board->HasImage()) {
        // The copied attributes would otherwise decide this display's layer, so the layer is put
        // back. The loaded position is set after the copy for the same reason.
        const int layer = GetLayer();
        CopyAttributes(*board);
        SetLayer(layer);
    }
    SetPos(x, y);
    shown = value;
    return true;
}

// ---- GlorpComboDisplay.

namespace {

std::function<std::optional<KrPoint>()>& PointerQuery() {
    static std::function<std::optional<KrPoint>()> query;
    return query;
}

// Right and bottom edges are outside, so two rectangles that touch never both contain the same
// point.
bool Inside(const KrRect& r, const KrPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

GlorpComboDisplay::GlorpComboDisplay() : KrOverlay(kScoreLayer) {}

bool ComboPointerQuerySet() { return static_cast<bool>(PointerQuery()); }

void GlorpComboDisplay::SetPointerQuery(std::function<std::optional<KrPoint>()> query) {
    PointerQuery() = std::move(query);
}

// The result stays within 0 to 4 and is used directly as the tile of the star and the badge. 25
// gives 2 - 1 = 1, 49 gives 3, and the two tests before it cover the ends, where the formula would
// leave that range.
int GlorpComboDisplay::Tier(int n) {
    if (n < 20) return 0;
    if (n >= 50) return 4;
    return n / 10 - 1;
}

// Each picture falls back on its own, so a caller may replace one and keep the bank's others.
// Without a bank an unset picture stays null, which Show has to check.
GlorpComboDisplay::Pictures GlorpComboDisplay::PicturesInUse() const {
    Pictures p = pictures_;
    if (Overlays* bank = Pieces::Bank()) {
        if (p.digits == nullptr) p.digits = &bank->ComboNumbers;
        if (p.word == nullptr) p.word = &bank->ComboText;
        if (p.star == nullptr) p.star = &bank->ComboStar;
        if (p.badge == nullptr) p.badge = &bank->ComboPoints;
    }
    return p;
}

void GlorpComboDisplay::Show(int n) {
    count = n;
    if (n <= 0) {
        count = 0;
        return;
    }
    if (n > kMaxCount) count = kMaxCount;
    // The division is whole, so the size grows in steps of ten: 9 gives 0.3, 25 gives 0.5, and
    // from 70 on it is 1.0. Star and badge use twice that and are at full size from 20.
    const double s = std::min(0.3 + 0.1 * (count / 10), 1.0);
    digitScale = wordScale = s;
    const double s2 = std::min(2.0 * s, 1.0);
    const Pictures pic = PicturesInUse();
    if (pic.digits == nullptr || pic.word == nullptr || pic.star == nullptr || pic.badge == nullptr) return;
    const int wA = pic.digits->GetTileWidth();
    const int hA = pic.digits->GetTileHeight();
    const int wC = pic.word->GetImageWidth();
    const int hC = pic.word->GetImageHeight();
    // The factor 0.8 sets the digits closer than their frames. With frames 50 by 60 and a count of
    // 25, dx is 20 and hh is 12, so the tens stand at X - 10 and the units at X + 10, both centred
    // 12 above the anchor.
    const int dx = Pyxa::TruncToInt(0.8 * wA * s);
    const int hh = Pyxa::TruncToInt(0.8 * hA * s) / 2;
    const int gw = Pyxa::TruncToInt(wC * s);
    const int gh = Pyxa::TruncToInt(hC * s);
    const int X = anchorX;
    const int Y = anchorY;
    KrWobbler& star = parts[kStar];
    KrWobbler& badge = parts[kBadge];
    Hud::WobbleStart(star, X - Pyxa::TruncToInt(gw / 2.5), Y - hh, s2, *pic.star);
    Hud::WobbleStart(badge, X + Pyxa::TruncToInt(gw / 2.5), Y + Pyxa::TruncToInt(1.15 * gh), s2, *pic.badge);
    const int tier = Tier(count);
    // These follow WobbleStart because it selects tile 0. Star and badge are prepared at all
    // counts, though VisibleParts lists them only from 10 up.
    star.SetTile(tier);
    badge.SetTile(tier);
    if (count < 10) {
        Hud::WobbleStart(parts[kUnits], X, Y - hh, s, *pic.digits);
    } else {
        Hud::WobbleStart(parts[kTens], X - dx / 2, Y - hh, s, *pic.digits);
        Hud::WobbleStart(parts[kUnits], X + dx / 2, Y - hh, s, *pic.digits);
        parts[kTens].SetTile(count / 10);
    }
    parts[kUnits].SetTile(count % 10);
    Hud::WobbleStart(parts[kWord], X, Y + gh / 2, s, *pic.word);
    parts[kWord].SetTile(0);
    for (int i = 0; i < kParts; ++i) {
        // Below 10 the tens part was not started and may still hold an earlier popup's picture and
        // place, so it is left out here and in both loops of Update.
        if (i == kTens && count < 10) continue;
        Hud::SetWobbleCountdown(parts[static_cast<std::size_t>(i)], Hud::kWobbleUpdates);
        Hud::SetWobbleTicks(parts[static_cast<std::size_t>(i)], 0);
    }
}

// The units part is the clock of the whole popup because it is started at every count. Expiry
// leaves count unchanged; only Show and a touch by the pointer reset it to 0.
bool GlorpComboDisplay::IsShowing() const {
    return count != 0 && Hud::WobbleTicks(parts[kUnits]) < kShowUpdates;
}

void GlorpComboDisplay::Update() {
    // The query is tested before it is called, since calling an empty std::function throws. The
    // pointer is compared with the rectangles left by the previous step, before this one moves
    // them, and a hit ends the update without a wobble step.
    if (count != 0 && Hud::WobbleTicks(parts[kUnits]) < kShowUpdates && PointerQuery()) {
        if (const std::optional<KrPoint> pointer = PointerQuery()()) {
            for (int i = 0; i < kParts; ++i) {
                if (i == kTens && count < 10) continue;
                if (Inside(parts[static_cast<std::size_t>(i)].GetRect(), *pointer)) {
                    count = 0;
                    return;
                }
            }
        }
    }
    for (int i = 0; i < kParts; ++i) {
        if (i == kTens && count < 10) continue;
        Hud::WobbleStep(parts[static_cast<std::size_t>(i)]);
    }
}

std::vector<GlorpComboDisplay::Part> GlorpComboDisplay::VisibleParts() const {
    if (!IsShowing()) return {};
    if (count < 10) return {kWord, kUnits};
    // Later parts cover earlier ones: the star lies behind everything and the badge on top.
    return {kStar, kTens, kWord, kUnits, kBadge};
}

void GlorpComboDisplay::Draw(Pyxa::Graphics& g) {
    for (Part part : VisibleParts()) parts[part].Draw(g);
}

// ---- CashDisplay.

namespace {
constexpr int kCashLayer = 31;

int RandomStep() { return 5 + platform::Random() % 5; }
}  // namespace

CashDisplay::CashDisplay() : KrOverlay(kCashLayer), coinIcon(kCashLayer) {}

void CashDisplay::Update() {
    // Work is done on every tenth call. The counter also runs while nothing is pending, so a new
    // gain waits between one and ten updates for its first step.
    if (++ticks < kStepUpdates) return;
    ticks = 0;
    if (toAdd != 0) {
        Hud::Request(Hud::Sound::kCoin, Hud::SoundAction::kPlayOnce);
        // Steps of 5 to 9 are taken only while more than 10 remain, so they cannot pass zero; the
        // rest goes one by one. From 23, steps of 7 and 6 would leave 10, followed by ten single
        // coins. Both pending fields are amounts to count down, not signed changes.
        const int step = toAdd <= 10 ? 1 : RandomStep();
        toAdd -= step;
        shownCoins += step;
    }
    if (toRemove != 0) {
        Hud::Request(Hud::Sound::kCoin, Hud::SoundAction::kPlayOnce);
        const int step = toRemove <= 10 ? 1 : RandomStep();
        toRemove -= step;
        shownCoins -= step;
        // Spending more than is shown drops the remainder: with 3 shown and 5 to remove, the
        // fourth step reaches -1, which becomes 0 and ends the countdown.
        if (shownCoins < 0) {
            toRemove = 0;
            shownCoins = 0;
        }
    }
}

void CashDisplay::Commit() {
    shownCoins = shownCoins + toAdd - toRemove;
    toAdd = toRemove = 0;
}

// The number and the coin icon are centred together on cx. The "x" starts 10 pixels before the
// number's end and is not counted in the width. For 999 at 60 wide with an icon of 40 and cx 400,
// the left edge is 350, the "x" is at 400 and the icon at 410.
std::vector<CashDisplay::Text> CashDisplay::Layout(std::int32_t coins, int cx, int ty, int iconWidth,
                                                   const std::function<int(const std::string&, bool)>& width,
                                                   int* iconX) {
    std::vector<Text> texts;
    if (coins < 1000) {
        const std::string t = KrString::Format("%d", coins);
        const int w = width(t, false);
        const int left = cx - (iconWidth + w) / 2;
        texts.push_back(Text{t, false, left, ty + 17});
        texts.push_back(Text{"x", false, left + w - 10, ty + 33});
        if (iconX != nullptr) *iconX = left + w;
        return texts;
    }
    const std::string high = KrString::Format("%d", std::min(coins / 1000, 9));
    // The thousands are capped at 9 and the rest at 999, so 12345 shows as 9 and 999. The padding
    // keeps zeros that matter: 1000 needs "000" after its 1.
    const std::string low = coins >= 10000 ? std::string("999") : KrString::Format("%03d", coins % 1000);
    const int wH = width(high, false);
    const int wL = width(low, true);
    const int left = cx - (wH + wL + iconWidth) / 2;
    texts.push_back(Text{high, false, left, ty + 17});
    texts.push_back(Text{low, true, left + wH, ty + 23});
    texts.push_back(Text{"x", false, left + wH + wL - 10, ty + 33});
    if (iconX != nullptr) *iconX = left + wH + wL;
    return texts;
}

void CashDisplay::Draw(Pyxa::Graphics& g) {
    KrFont* large = large_;
    KrFont* small = small_;
    if (TuzzlesBase* app = TheAppOrNull()) {
        if (large == nullptr) large = &app->m_fntCash;
        if (small == nullptr) small = &app->m_fntCashSmall;
    }
    if (large == nullptr || small == nullptr) return;
    large->SetTransparency(0);
    int iconX = 0;
    // Texts are measured with the same fonts that draw them below; otherwise the pieces would
    // overlap or leave gaps. The icon is placed last because its left edge comes out of Layout.
    const auto width = [&](const std::string& t, bool isSmall) { return (isSmall ? small : large)->TextWidth(t); };
    for (const Text& t : Layout(shownCoins, centreX, topY, coinIcon.ScaledWidth(), width, &iconX))
        (t.small ? small : large)->DrawAt(t.x, t.y, &g, t.text);
    coinIcon.SetPos(iconX, topY);
    coinIcon.Draw(g);
}
