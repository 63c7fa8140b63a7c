/*
 * Animates the bonus pictures, score numbers and coin pop-ups shown over the puzzle board, along
 * with a target marker, a tutorial pointer and a percentage display. Each sprite keeps its
 * animation state in one block: setup code fills it, Update moves it on by one step, and the Draw
 * methods here read it without changing it. Saving and loading pass that block through
 * SerializeBlock, so the limits in a Problem method must cover whatever the matching Update can
 * produce, or a saved game is refused. Pictures and fonts are shared through the overlay bank and
 * the application, and a missing bank or font means the parts that depend on it are not drawn.
 */
#include "game/screen/bonus_popups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/text/kr_font.h"
#include "foundation/files/save_stream.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/saved_pointers.h"
#include "game/screen/screen_draw.h"

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;
using ScreenDraw::Look;

namespace {

using ScreenDraw::Trunc;

// Both limits are exclusive, unlike InRange and InScale, which accept their end values.
bool InBonusCoords(std::int32_t v) { return v > -kPopupCoordLimit && v < kPopupCoordLimit; }
bool InRange(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }
bool InScale(double v, double low, double high) { return v >= low && v <= high; }  // false for NaN

// Writes the flag as exactly 0 or 1 and zeroes the bytes after it, so equal blocks give equal
// bytes. The comparison in SerializeBlock depends on this.
void PutFlag(std::uint8_t* at, bool on, int padding) {
    at[0] = on ? 1 : 0;
    for (int i = 1; i <= padding; ++i) at[i] = 0;
}

// Saves or loads a block and then the game sprite's layers.  Loading reads
// the whole block, checks it, puts it in place and then loads the layers
// below (whose first step is the sprite's Reset, which may read the block).
template <class B>
bool SerializeBlock(GameSprite& sprite, B& block, SaveStream stream, bool (*base)(GameSprite&, SaveStream)) {
    // The buffer starts uninitialized, so Write must set all kSize bytes. A gap would save stray
    // memory and make the comparison on loading fail.
    std::uint8_t bytes[B::kSize];
    if (!stream.loading) {
        block.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        // The base call stands first so that the sprite's own layers are still written when the
        // block failed; the result is true only if both succeeded.
        return base(sprite, stream) && ok;
    }
    const std::string name = sprite.SavedClassName();
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its block");
    B loaded;
    // Blocks that hold a saved pointer have a Read that returns false for a refused id; the others
    // return void. The choice is made at compile time, because a void result cannot be tested.
    if constexpr (std::is_same_v<decltype(loaded.Read(bytes)), bool>) {
        if (!loaded.Read(bytes)) return Pieces::NoteLoadFailure(name + ": a picture or font number is not in the table");
    } else {
        loaded.Read(bytes);
    }
    // The checks run on a local copy, so a refused record leaves the sprite's block as it was.
    if (const char* problem = loaded.Problem()) return Pieces::NoteLoadFailure(name + ": " + problem);
    // Flags are 0 or 1 and padding 0: a loaded block saves the bytes it was read from.
    std::uint8_t again[B::kSize];
    loaded.Write(again);
    // For example, a flag byte of 2 reads as true and is written back as 1, so the two buffers
    // differ and the load is refused.
    if (std::memcmp(again, bytes, B::kSize) != 0)
        return Pieces::NoteLoadFailure(name + ": a flag or padding byte is damaged");
    // From here on the sprite holds the loaded block, even if the base layers then fail to load.
    block = loaded;
    return base(sprite, stream);
}

// The qualified name selects the base class's own Serialize. A plain virtual call would reach the
// derived sprite's Serialize again and never end.
bool SpriteBase(GameSprite& sprite, SaveStream stream) { return sprite.GameSprite::Serialize(stream); }

using Pieces::Bank;

}  // namespace

// ===================================================================== PopupPoint

void PopupPoint::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, age);
    PutInt32(at + 4, life);
    PutInt32(at + 8, centerX);
    PutInt32(at + 12, baseY);
    PutInt32(at + 16, points);
    PutInt32(at + 20, rise);
    // The flag takes byte 24 and its padding bytes 25 to 27, which puts the font number at offset
    // 28 and the end of the record at 32.
    PutFlag(at + 24, riseFlag, 3);
    // A font is saved as a number, since its address would mean nothing when the game is loaded
    // again.
    PutInt32(at + 28, SavedPointers::IdOf(font));
}

bool PopupPoint::Block::Read(const std::uint8_t* at) {
    age = GetInt32(at + 0);
    life = GetInt32(at + 4);
    centerX = GetInt32(at + 8);
    baseY = GetInt32(at + 12);
    points = GetInt32(at + 16);
    rise = GetInt32(at + 20);
    riseFlag = at[24] != 0;
    const std::int32_t id = GetInt32(at + 28);
    // Cleared first, so that a null id and a refused id both leave no font behind.
    font = nullptr;
    if (id == SavedPointers::kNull) return true;
    const std::string& name = SavedPointers::NameOf(id);
    // Only the two fonts used for popup points are accepted, so a damaged id cannot select some
    // other saved object.
    if (name != "&m_fntPopupPoints" && name != "&m_fntBigPopupPoints") return false;
    // Null without an application: the number then draws nothing.
    font = dynamic_cast<KrFont*>(SavedPointers::OverlayOf(id));
    return true;
}

const char* PopupPoint::Block::Problem() const {
    // The life is checked before the age because it serves as the upper limit for the age.
    if (!InRange(life, 1, kMaxLife)) return "its life is out of range";
    if (!InRange(age, 0, life)) return "its age is out of range";
    if (!InBonusCoords(centerX) || !InBonusCoords(baseY)) return "its position is out of range";
    if (!InRange(rise, 0, kPopupCoordLimit)) return "its rise is out of range";
    return nullptr;
}

PopupPoint::PopupPoint() : GameSprite(kLayer, true) {}

void PopupPoint::Update() {
    if (dead) return;
    // With the flag off, rise keeps its present value and the number stays at one height. The test
    // on life guards the division below.
    if (block.riseFlag && block.life > 0) {
        const int glyph = block.font != nullptr ? block.font->GetLineHeight() : 0;
        // The number climbs quickly at first and then slows, towards three line heights. At age 25
        // of 100 with a line height of 20, the root is 0.5 and the rise is 30. The age is used
        // before it is increased, so an update at age 0 gives a rise of 0.
        block.rise = Trunc(std::sqrt(static_cast<double>(block.age) / block.life) * 3.0 * glyph);
    }
    ++block.age;
    if (block.age >= block.life) dead = true;
}

void PopupPoint::Draw(Pyxa::Graphics& g) {
    if (block.font == nullptr) return;
    const std::string text = std::to_string(block.points);
    const int w = block.font->TextWidth(text);
    // Half the text width is taken off so that the number is centred on centerX, and subtracting
    // the rise moves it up.
    block.font->DrawAt(block.centerX - w / 2, block.baseY - block.rise, &g, text, KrFont::kLeft);
}

bool PopupPoint::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== EarnedPopup

void EarnedPopup::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, countdown);
    PutInt32(at + 4, drop);
    PutInt32(at + 8, opacity);
    PutInt32(at + 12, delay);
    PutInt32(at + 16, glowOpacity);
    PutInt32(at + 20, coins);
    // The six integers before it fill 24 bytes, so the double lies on a multiple of 8 and the
    // record is 32 bytes long.
    PutDouble(at + 24, glowScale);
}

void EarnedPopup::Block::Read(const std::uint8_t* at) {
    countdown = GetInt32(at + 0);
    drop = GetInt32(at + 4);
    opacity = GetInt32(at + 8);
    delay = GetInt32(at + 12);
    glowOpacity = GetInt32(at + 16);
    coins = GetInt32(at + 20);
    glowScale = GetDouble(at + 24);
}

const char* EarnedPopup::Block::Problem() const {
    if (!InRange(countdown, 0, kLife)) return "its countdown is out of range";
    if (!InRange(drop, 0, 15)) return "its drop is out of range";
    if (!InRange(opacity, 0, 100) || !InRange(glowOpacity, 0, 100)) return "an opacity is out of range";
    if (!InRange(delay, 0, kMaxDelay)) return "its delay is out of range";
    if (!InScale(glowScale, 0.0, 3.0)) return "its glow scale is out of range";
    return nullptr;
}

// Invisible until its delay has passed (opacity 0 until the first step).
EarnedPopup::EarnedPopup() : GameSprite(kLayer, true) { block.opacity = 0; }

void EarnedPopup::Update() {
    if (dead) return;
    // The delay holds back the whole animation. With a delay of 2, two updates only count it down
    // and the third is the first to touch the countdown.
    if (block.delay > 0) {
        --block.delay;
        return;
    }
    // The countdown reaches 0 in one update and the sprite dies in the next, so the final faded
    // state is still stored for one step.
    if (block.countdown <= 0) {
        dead = true;
        return;
    }
    --block.countdown;
    // x is the finished share of the life and reaches 1 when the countdown is 0.
    const double x = 1.0 - static_cast<double>(block.countdown) / kLife;
    if (x > 0.5) {
        // Stretches the second half of the life to run from 0 to 1. At x = 0.75, y is 0.5, the
        // opacity is 50 and the drop is about 10.
        const double y = 2.0 * (x - 0.5);
        block.opacity = Trunc(100.0 - 100.0 * y);
        // Draw subtracts this value from each vertical position, so a growing drop lifts the popup
        // while it fades.
        block.drop = Trunc(15.0 * std::sqrt(y));
        block.glowOpacity = 0;
    } else {
        block.opacity = 100;
        // The glow shrinks from three times its size to its normal size while it fades in. At x =
        // 0.15, z is 0.5, the scale 2.5 and the opacity 25. From 0.3 to 0.5 it keeps its last
        // values, and the second half switches it off.
        if (x < 0.3) {
            const double z = x / 0.3;
            block.glowScale = 3.0 - 2.0 * z * z;
            block.glowOpacity = Trunc(100.0 * z * z);
        }
    }
}

void EarnedPopup::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr || block.delay > 0) return;
    Look look;
    look.opacity = block.opacity;
    ScreenDraw::At(g, &bank->MoneyPopupPlus, 12, 46 - block.drop, look);
    // Without the application there is no number, and the zero width puts the coin at x = 15.
    int w = 0;
    if (TuzzlesBase* app = TheAppOrNull()) {
        KrFont& font = app->m_fntCash;
        const std::string text = std::to_string(block.coins);
        w = font.TextWidth(text);
        ScreenDraw::Restore keep(font);
        // The font takes transparency rather than opacity, so the value is turned round: an
        // opacity of 30 becomes a transparency of 70. The font is shared, which is why keep is
        // created before this change.
        font.SetTransparency(100 - block.opacity);
        font.DrawAt(20, 36 - block.drop, &g, text, KrFont::kLeft);
    }
    KrTiledOverlay& coin = bank->MoneyPopupCoin;
    look.tile = 0;
    // The coin follows the number, so its position depends on the measured width of the text.
    ScreenDraw::At(g, &coin, w + 15, 32 - block.drop, look);
    // The glow is placed by its middle at the coin's middle, so it stays centred there while its
    // scale changes.
    const int cx = w + 15 + coin.GetTileWidth() / 2;
    const int cy = 32 - block.drop + coin.GetTileHeight() / 2;
    Look glow;
    glow.tile = 1;
    glow.scaleX = glow.scaleY = block.glowScale;
    glow.opacity = block.glowOpacity;
    ScreenDraw::Centered(g, &coin, cx, cy, glow);
    // The coin picture is shared, so it is left on tile 0 after the glow has asked for tile 1.
    coin.SetTile(0);
}

bool EarnedPopup::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== SuperGlorp

void SuperGlorp::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, centerX);
    PutInt32(at + 4, centerY);
    PutInt32(at + 8, countdown);
    PutInt32(at + 12, spin);
    PutDouble(at + 16, starScale);
    PutDouble(at + 24, titleScale);
    PutInt32(at + 32, kind);
    // These last four bytes hold no field. Read skips them, and a value other than 0 there makes
    // the comparison in SerializeBlock fail.
    PutInt32(at + 36, 0);
}

void SuperGlorp::Block::Read(const std::uint8_t* at) {
    centerX = GetInt32(at + 0);
    centerY = GetInt32(at + 4);
    countdown = GetInt32(at + 8);
    spin = GetInt32(at + 12);
    starScale = GetDouble(at + 16);
    titleScale = GetDouble(at + 24);
    kind = GetInt32(at + 32);
}

const char* SuperGlorp::Block::Problem() const {
    if (!InBonusCoords(centerX) || !InBonusCoords(centerY)) return "its position is out of range";
    if (!InRange(countdown, 0, kLife)) return "its countdown is out of range";
    if (!InRange(spin, 0, 30)) return "its spin is out of range";
    // These bounds match the curves in Update: 0.4 to 0.8 for the stars and 0.6 to 0.8 for the
    // title. A changed curve needs changed bounds.
    if (!InScale(starScale, 0.4, 0.8) || !InScale(titleScale, 0.6, 0.8)) return "a scale is out of range";
    if (kind != kSuper && kind != kMega) return "its kind is out of range";
    return nullptr;
}

SuperGlorp::SuperGlorp() : GameSprite(kLayer, true) {}

void SuperGlorp::Setup(int x, int y, int kind) {
    SetLayer(kLayer);
    // Starts from a fresh block so that nothing from an earlier burst carries over.
    block = Block{};
    block.centerX = x;
    block.centerY = y;
    block.countdown = kLife;
    // A kind other than kMega becomes kSuper, so the stored value is one that Problem accepts.
    block.kind = kind == kMega ? kMega : kSuper;
}

void SuperGlorp::Update() {
    if (dead) return;
    // A finished burst ends itself (it draws nothing any more), so no
    // finished burst stays in the object list or in a saved game.
    if (block.countdown <= 0 || --block.countdown == 0) {
        dead = true;
        return;
    }
    // The countdown is at least 1 here, so x stays below 1 and the scales stay inside the limits
    // in Problem.
    const double x = 1.0 - static_cast<double>(block.countdown) / kLife;
    block.starScale = 0.4 + 0.4 * x * x;
    block.spin = Trunc(30.0 * x);
    // The title grows fast over the first 40 percent of the life and then holds. At x = 0.1 the
    // root is 0.5 and the scale is 0.7.
    block.titleScale = x < 0.4 ? 0.6 + 0.2 * std::sqrt(x / 0.4) : 0.8;
}

void SuperGlorp::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr || block.countdown <= 0) return;
    // The three stars share one centre, each 0.2 larger than the one before. A starScale of 0.4
    // gives 0.4, 0.6 and 0.8.
    for (int i = 0; i < 3; ++i) {
        Look star;
        star.scaleX = star.scaleY = block.starScale + 0.2 * i;
        // The middle star turns against the other two: a spin of 15 gives 15000, -15000 and 15000.
        star.angle = (i % 2 == 0 ? block.spin : -block.spin) * 1000;
        ScreenDraw::Centered(g, &bank->SuperGlorpStar, block.centerX, block.centerY, star);
    }
    Look title;
    title.scaleX = title.scaleY = block.titleScale;
    const bool mega = block.kind == kMega;
    // The title lies 80 above the centre and the points 80 below it. Both use the same scale, so
    // they grow together.
    ScreenDraw::Centered(g, mega ? &bank->MegaGlorpPopup : &bank->SuperGlorpPopup, block.centerX, block.centerY - 80,
                         title);
    ScreenDraw::Centered(g, mega ? &bank->MegaGlorpPoints : &bank->SuperGlorpPoints, block.centerX, block.centerY + 80,
                         title);
}

bool SuperGlorp::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== RowColBonusSprite

void RowColBonusSprite::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, sweepOffset);
    PutFlag(at + 4, mini, 3);
    PutInt32(at + 8, firstX);
    PutInt32(at + 12, firstY);
    PutInt32(at + 16, titleX);
    PutInt32(at + 20, titleY);
    PutInt32(at + 24, clip.left);
    PutInt32(at + 28, clip.top);
    PutInt32(at + 32, clip.right);
    PutInt32(at + 36, clip.bottom);
}

void RowColBonusSprite::Block::Read(const std::uint8_t* at) {
    sweepOffset = GetInt32(at + 0);
    mini = at[4] != 0;
    firstX = GetInt32(at + 8);
    firstY = GetInt32(at + 12);
    titleX = GetInt32(at + 16);
    titleY = GetInt32(at + 20);
    clip = KrRect{GetInt32(at + 24), GetInt32(at + 28), GetInt32(at + 32), GetInt32(at + 36)};
}

const char* RowColBonusSprite::Block::Problem() const {
    // The clip edges are checked along with the positions, since DrawPartInside does arithmetic on
    // all of them.
    for (std::int32_t v : {sweepOffset, firstX, firstY, titleX, titleY, clip.left, clip.top, clip.right, clip.bottom})
        if (!InBonusCoords(v)) return "a position is out of range";
    return nullptr;
}

RowColBonusSprite::RowColBonusSprite() : GameSprite(1, true) {}

void RowColBonusSprite::Setup(int line, int firstCell) {
    SetLayer(kLayer);
    block = Block{};
    // Start must come after the block is replaced, because it fills in the placement that a fresh
    // block would wipe out. The row and column sprites each supply their own Start.
    Start(line, firstCell);
}

void RowColBonusSprite::Update() {
    if (dead) return;
    block.sweepOffset += kSweepStep;
    // The offset begins at minus the sweeper's length, so the run covers that length plus
    // kSweepCells cells. The cell size is read from the grid at every update, not saved in the
    // block.
    if (block.sweepOffset > kSweepCells * Pieces::CurrentGrid().square_size) dead = true;
}

bool RowColBonusSprite::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

namespace {

// A missing picture counts as size 0, so Start can work out a placement without a bank.
int WidthOf(KrOverlay* o) { return o != nullptr ? o->ScaledWidth() : 0; }
int HeightOf(KrOverlay* o) { return o != nullptr ? o->ScaledHeight() : 0; }

// Draws the part of o placed at (x, y) that lies inside clip.
void DrawPartInside(Pyxa::Graphics& g, KrOverlay* o, int x, int y, const KrRect& clip) {
    if (o == nullptr) return;
    const KrRect& src = o->GetSourceRect();
    const int w = src.right - src.left;
    const int h = src.bottom - src.top;
    const int left = std::max(x, clip.left);
    const int top = std::max(y, clip.top);
    const int right = std::min(x + w, clip.right);
    const int bottom = std::min(y + h, clip.bottom);
    // With no overlap there is nothing to draw, and the source rectangle below would be empty or
    // inverted.
    if (left >= right || top >= bottom) return;
    // What is cut off on the screen is cut off in the picture too. A picture at x = 50 with a clip
    // starting at 80 loses its first 30 columns and is drawn at 80.
    o->DrawPartAt(g, KrRect{src.left + left - x, src.top + top - y, src.left + right - x, src.top + bottom - y}, left,
                  top);
}

}  // namespace

KrOverlay* RowBonus::Title() const {
    Overlays* bank = Bank();
    if (bank == nullptr) return nullptr;
    // The cast gives both branches one pointer type, which the conditional needs when the two
    // pictures are of different classes.
    return block.mini ? static_cast<KrOverlay*>(&bank->MiniRowBonus) : &bank->RowBonus;
}
KrOverlay* RowBonus::Sweeper() const { return Bank() != nullptr ? &Bank()->RowBonusSweeper : nullptr; }
KrOverlay* ColBonus::Title() const {
    Overlays* bank = Bank();
    if (bank == nullptr) return nullptr;
    return block.mini ? static_cast<KrOverlay*>(&bank->MiniColumnBonus) : &bank->ColumnBonus;
}
KrOverlay* ColBonus::Sweeper() const { return Bank() != nullptr ? &Bank()->ColumnBonusSweeper : nullptr; }

void RowBonus::Start(int row, int firstColumn) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const int cs = grid.square_size;
    // A firstColumn of 0 or more means a five-cell bonus starting there; a negative one means the
    // whole six-cell row. This must be set before Title is called below, because Title picks the
    // picture by it.
    block.mini = firstColumn >= 0;
    const int span = block.mini ? 5 : 6;
    // The sweeper starts wholly to the left of the first cell, where the clip hides it.
    block.sweepOffset = -WidthOf(Sweeper());
    block.firstX = grid.grid_x_origin + (block.mini ? firstColumn : 0) * cs;
    block.firstY = grid.grid_y_origin + row * cs;
    // Half the title's width is taken off to centre it. For a full row with firstX 100, cells of
    // 60 and a title 200 wide, this is 100 + 180 - 100 = 180.
    block.titleX = block.firstX + (span / 2) * cs - WidthOf(Title()) / 2;
    block.titleY = block.firstY + cs / 2 - HeightOf(Title()) / 2;
    // The clip covers just the bonus cells, so the sweeper shows only while it crosses them.
    block.clip = KrRect{block.firstX, block.firstY, block.firstX + span * cs, block.firstY + cs};
}

void ColBonus::Start(int column, int firstRow) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const int cs = grid.square_size;
    // As for a row, a negative firstRow means the whole column, and the flag must be set before
    // Title is called.
    block.mini = firstRow >= 0;
    const int span = block.mini ? 5 : 6;
    // The column version moves downwards, so it starts one sweeper height above the first cell.
    block.sweepOffset = -HeightOf(Sweeper());
    block.firstX = grid.grid_x_origin + column * cs;
    block.firstY = grid.grid_y_origin + (block.mini ? firstRow : 0) * cs;
    block.titleX = block.firstX + cs / 2 - WidthOf(Title()) / 2;
    block.titleY = block.firstY + (span / 2) * cs - HeightOf(Title()) / 2;
    block.clip = KrRect{block.firstX, block.firstY, block.firstX + cs, block.firstY + span * cs};
}

void RowBonus::Draw(Pyxa::Graphics& g) {
    KrOverlay* title = Title();
    KrOverlay* sweeper = Sweeper();
    if (title != nullptr) {
        // This is the sweeper's right edge. The title is uncovered up to it, as if the sweeper
        // were painting it.
        const int edge = block.firstX + block.sweepOffset + WidthOf(sweeper);
        if (block.titleX < edge) {
            // With the title at 100 and the edge at 130, the first 30 columns show. The minimum
            // stops the strip at the title's full width once the sweeper has passed.
            const int w = std::min(edge - block.titleX, WidthOf(title));
            DrawPartInside(g, title, block.titleX, block.titleY,
                        KrRect{block.titleX, block.titleY, block.titleX + w, block.titleY + HeightOf(title)});
        }
    }
    // Drawn after the title, so the sweeper covers the edge where the title is being uncovered.
    DrawPartInside(g, sweeper, block.firstX + block.sweepOffset, block.firstY, block.clip);
}

void ColBonus::Draw(Pyxa::Graphics& g) {
    KrOverlay* title = Title();
    KrOverlay* sweeper = Sweeper();
    if (title != nullptr) {
        // The same uncovering as in RowBonus, but from top to bottom, following the sweeper's
        // lower edge.
        const int edge = block.firstY + block.sweepOffset + HeightOf(sweeper);
        if (block.titleY < edge) {
            const int h = std::min(edge - block.titleY, HeightOf(title));
            DrawPartInside(g, title, block.titleX, block.titleY,
                        KrRect{block.titleX, block.titleY, block.titleX + WidthOf(title), block.titleY + h});
        }
    }
    DrawPartInside(g, sweeper, block.firstX, block.firstY + block.sweepOffset, block.clip);
}

// ===================================================================== RockSmasherBonus

void RockSmasherBonus::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, phase);
    PutInt32(at + 4, countdown);
    PutInt32(at + 8, kind);
    PutInt32(at + 12, x);
    PutInt32(at + 16, y);
    // The reserved fields have no range check, but they are kept and written back as read;
    // dropping them would make the comparison on loading fail.
    PutInt32(at + 20, reserved);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Each image record is 24 bytes long and follows a 24-byte header, so the second starts at
        // 48. The scale at r + 8 thus lies on a multiple of 8.
        std::uint8_t* r = at + 24 + 24 * i;
        PutInt32(r + 0, images[i].frame);
        PutInt32(r + 4, images[i].reserved);
        PutDouble(r + 8, images[i].scale);
        PutInt32(r + 16, images[i].opacity);
        PutInt32(r + 20, images[i].offset);
    }
}

void RockSmasherBonus::Block::Read(const std::uint8_t* at) {
    phase = GetInt32(at + 0);
    countdown = GetInt32(at + 4);
    kind = GetInt32(at + 8);
    x = GetInt32(at + 12);
    y = GetInt32(at + 16);
    reserved = GetInt32(at + 20);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::uint8_t* r = at + 24 + 24 * i;
        images[i].frame = GetInt32(r + 0);
        images[i].reserved = GetInt32(r + 4);
        images[i].scale = GetDouble(r + 8);
        images[i].opacity = GetInt32(r + 16);
        images[i].offset = GetInt32(r + 20);
    }
}

const char* RockSmasherBonus::Block::Problem() const {
    if (!InRange(phase, 0, 2)) return "its phase is out of range";
    // The phase has to be checked first, because here it is used as an index into kPhaseUpdates.
    if (!InRange(countdown, 0, kPhaseUpdates[static_cast<std::size_t>(phase)])) return "its countdown is out of range";
    if (!InRange(kind, 0, 2)) return "its kind is out of range";
    if (!InBonusCoords(x) || !InBonusCoords(y)) return "its position is out of range";
    for (const Image& image : images) {
        if (!InRange(image.frame, 0, 1)) return "a frame is out of range";
        if (!InScale(image.scale, 0.5, 1.5)) return "a scale is out of range";
        if (!InRange(image.opacity, 0, 100)) return "an opacity is out of range";
        if (!InRange(image.offset, -100, 100)) return "an offset is out of range";
    }
    return nullptr;
}

RockSmasherBonus::RockSmasherBonus() : GameSprite(1, true) {}

void RockSmasherBonus::Setup(KrPoint at, int kind) {
    block = Block{};
    block.x = at.x;
    block.y = at.y;
    // Draw knows three kinds, and Problem refuses others, so a kind outside 0 to 2 is moved to the
    // nearest one.
    block.kind = std::clamp(kind, 0, 2);
    SetLayer(kLayer);
    block.phase = 0;
    block.countdown = kPhaseUpdates[0];
}

void RockSmasherBonus::Update() {
    if (dead) return;
    if (block.countdown <= 0) {
        dead = true;
        return;
    }
    // c is the count left in the present phase after this step. The phase changes only at the
    // bottom, so the curves below can reach their end values at c = 0.
    const int c = --block.countdown;
    auto& im = block.images;
    switch (block.phase) {
        case 0: {
            // The divisor stands for the length of this phase, so it and kPhaseUpdates[0] must be
            // changed together. At c = 10, d is 0.5: the opacity is 50, the title scale 0.625, the
            // smasher scale 1.375, and the offsets are about 29 and -29.
            const double d = 1.0 - c / 20.0;
            const double e = std::sqrt(d);
            for (Image& i : im) {
                i.frame = 0;
                i.opacity = Trunc(100.0 * d);
            }
            im[kTitle].scale = 0.5 + 0.5 * d * d;
            im[kSmasher].scale = 1.5 - 0.5 * d * d;
            im[kRock].scale = im[kPoints].scale = 1.0;
            // The rock slides in from the right and the points from the left. Both offsets reach 0
            // when e is 1.
            im[kRock].offset = Trunc(100.0 - 100.0 * e);
            im[kPoints].offset = Trunc(100.0 * e - 100.0);
            break;
        }
        case 1:
            // Only the frame changes here. Scale, opacity and offset keep the values from the last
            // step of phase 0.
            for (Image& i : im) i.frame = 1;
            break;
        default:
            for (Image& i : im) {
                i.frame = 1;
                i.scale = 1.0;
                i.offset = 0;
                // Fades out evenly over a count of 40: at c = 10 the opacity is 25.
                i.opacity = Trunc(100.0 - 100.0 * (1.0 - c / 40.0));
            }
            break;
    }
    // The next phase gets its count in the same update, so the death test at the top does not fire
    // between phases. After phase 2 the count stays 0 and the next update ends the sprite.
    if (c == 0 && block.phase < 2) {
        ++block.phase;
        block.countdown = kPhaseUpdates[static_cast<std::size_t>(block.phase)];
    }
}

void RockSmasherBonus::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& rb = bank->RockBonus;
    // Turns one image's stored state into drawing settings. The offset is left out, because it
    // affects only the positions passed below.
    const auto look = [&](int which) {
        const Image& i = block.images[static_cast<std::size_t>(which)];
        Look l;
        l.tile = i.frame;
        l.scaleX = l.scaleY = i.scale;
        l.opacity = i.opacity;
        return l;
    };
    const Image& rock = block.images[kRock];
    const Image& points = block.images[kPoints];
    ScreenDraw::Centered(g, &rb.Rock, block.x + rock.offset - 40, block.y - 43, look(kRock));
    ScreenDraw::Centered(g, &rb.Smasher, block.x, block.y, look(kSmasher));
    KrTiledOverlay* pts = block.kind == 0 ? &rb.Points500 : block.kind == 1 ? &rb.Points1000 : &rb.Points2000;
    ScreenDraw::Centered(g, pts, block.x + points.offset + 53, block.y + 40, look(kPoints));
    // Kind 0 has no title. The title moves sideways with the points' offset but takes its scale
    // and opacity from its own image.
    if (block.kind >= 1)
        ScreenDraw::Centered(g, block.kind == 1 ? &rb.Super : &rb.Mega, block.x + points.offset - 83, block.y - 91,
                             look(kTitle));
}

bool RockSmasherBonus::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== BigMergeBonus

void BigMergeBonus::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, phase);
    PutInt32(at + 4, countdown);
    PutInt32(at + 8, x);
    PutInt32(at + 12, y);
    PutDouble(at + 16, titleScale);
    PutInt32(at + 24, titleOpacity);
    PutInt32(at + 28, spread);
    PutDouble(at + 32, pointsScale);
    PutInt32(at + 40, pointsOpacity);
    // Update gives this the same value as spread, and Draw reads only spread. It has its own place
    // in the record and must be loaded and saved with it.
    PutInt32(at + 44, spreadCopy);
}

void BigMergeBonus::Block::Read(const std::uint8_t* at) {
    phase = GetInt32(at + 0);
    countdown = GetInt32(at + 4);
    x = GetInt32(at + 8);
    y = GetInt32(at + 12);
    titleScale = GetDouble(at + 16);
    titleOpacity = GetInt32(at + 24);
    spread = GetInt32(at + 28);
    pointsScale = GetDouble(at + 32);
    pointsOpacity = GetInt32(at + 40);
    spreadCopy = GetInt32(at + 44);
}

const char* BigMergeBonus::Block::Problem() const {
    if (!InRange(phase, 0, 2)) return "its phase is out of range";
    // Here too the phase must be known to be a valid index before the table is read.
    if (!InRange(countdown, 0, kPhaseUpdates[static_cast<std::size_t>(phase)])) return "its countdown is out of range";
    if (!InBonusCoords(x) || !InBonusCoords(y)) return "its position is out of range";
    if (!InScale(titleScale, 0.5, 1.0) || !InScale(pointsScale, 1.0, 1.5)) return "a scale is out of range";
    if (!InRange(titleOpacity, 0, 100) || !InRange(pointsOpacity, 0, 100)) return "an opacity is out of range";
    if (!InRange(spread, 0, 100) || !InRange(spreadCopy, 0, 100)) return "its spread is out of range";
    return nullptr;
}

BigMergeBonus::BigMergeBonus() : GameSprite(1, true) {}

void BigMergeBonus::Setup(KrPoint at) {
    block = Block{};
    block.x = at.x;
    block.y = at.y;
    SetLayer(kLayer);
    block.phase = 0;
    block.countdown = kPhaseUpdates[0];
}

void BigMergeBonus::Update() {
    if (dead) return;
    if (block.countdown <= 0) {
        dead = true;
        return;
    }
    --block.countdown;
    // c is the finished share of a phase of 10 updates. Phase 1 does not use it, so only the first
    // and last phases depend on that divisor.
    const double c = 1.0 - block.countdown / 10.0;
    switch (block.phase) {
        case 0:
            block.titleOpacity = block.pointsOpacity = Trunc(100.0 * c);
            // The title grows to full size while the points shrink to it. With 5 updates left, c
            // is 0.5, the scales are 0.625 and 1.375, and both opacities are 50.
            block.titleScale = 0.5 + 0.5 * c * c;
            block.pointsScale = 1.5 - 0.5 * c * c;
            break;
        case 1:
            block.titleScale = block.pointsScale = 1.0;
            block.titleOpacity = block.pointsOpacity = 100;
            break;
        default:
            block.titleOpacity = block.pointsOpacity = Trunc(100.0 - 100.0 * c);
            // The two pictures move apart as they fade: with 5 updates left, both the opacity and
            // the spread are 50.
            block.spread = block.spreadCopy = Trunc(100.0 * c);
            break;
    }
    // Moving on at once gives the next update a count above 0. In the last phase the count stays
    // at 0, which ends the sprite one update later.
    if (block.countdown == 0 && block.phase < 2) {
        ++block.phase;
        block.countdown = kPhaseUpdates[static_cast<std::size_t>(block.phase)];
    }
}

void BigMergeBonus::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    Look title;
    title.scaleX = title.scaleY = block.titleScale;
    title.opacity = block.titleOpacity;
    // The spread lifts the title here and lowers the points below. At a spread of 50 they lie 115
    // above and 115 below the centre.
    ScreenDraw::Centered(g, &bank->BigMerge, block.x, block.y - block.spread - 65, title);
    Look points;
    points.scaleX = points.scaleY = block.pointsScale;
    points.opacity = block.pointsOpacity;
    ScreenDraw::Centered(g, &bank->BigMergePoints, block.x, block.y + block.spread + 65, points);
}

bool BigMergeBonus::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== TargetBonus

void TargetBonus::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, column);
    PutInt32(at + 4, age);
    PutInt32(at + 8, life);
    PutInt32(at + 12, pulse);
    PutInt32(at + 16, starFrame);
}

void TargetBonus::Block::Read(const std::uint8_t* at) {
    column = GetInt32(at + 0);
    age = GetInt32(at + 4);
    life = GetInt32(at + 8);
    pulse = GetInt32(at + 12);
    starFrame = GetInt32(at + 16);
}

const char* TargetBonus::Block::Problem() const {
    // Draw turns the column into a screen position, so it must be a real grid column.
    if (!InRange(column, 0, CauldraGrid::kColumns - 1)) return "its column is out of range";
    if (!InRange(life, 0, kMaxLife)) return "its life is out of range";
    if (!InRange(age, 0, life)) return "its age is out of range";
    if (!InRange(pulse, 0, 19)) return "its pulse is out of range";
    if (!InRange(starFrame, 0, 1)) return "its star frame is out of range";
    return nullptr;
}

TargetBonus::TargetBonus() : GameSprite(kLayer, true) {}

void TargetBonus::Update() {
    if (dead) return;
    // The pulse moves only at even ages; at odd ones the second test, and its increment, is
    // skipped. Twenty steps therefore take 40 updates, after which the pulse restarts and the star
    // changes frame.
    if (block.age % 2 == 0 && ++block.pulse >= 20) {
        block.pulse = 0;
        block.starFrame ^= 1;
    }
    ++block.age;
    if (block.age >= block.life) dead = true;
}

void TargetBonus::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    // The pulse runs from 0 to 19, so p goes from 0 to 0.95 and then jumps back.
    const double p = block.pulse / 20.0;
    // Columns are 80 apart, so column 2 is drawn at x = 375.
    const int x = 215 + 80 * block.column;
    const int y = 545;
    Look star;
    star.tile = block.starFrame;
    star.scaleX = star.scaleY = 1.1 - 0.1 * p;
    ScreenDraw::Centered(g, &bank->Target.Star, x, y, star);
    Look arrow;
    // The arrow shrinks, becomes more opaque and rises during a pulse. At pulse 10, p is 0.5: the
    // scale is 2, the opacity 80 and y is 545 + 65 - 20 = 590.
    arrow.scaleX = arrow.scaleY = 3.0 - 2.0 * p;
    arrow.opacity = Trunc(60.0 + 40.0 * p);
    ScreenDraw::Centered(g, &bank->Target.Arrow, x + 4, y + 65 - 2 * block.pulse, arrow);
}

bool TargetBonus::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== TutorialPopup

void TutorialPopup::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, age);
    PutInt32(at + 4, centerX);
    PutInt32(at + 8, centerY);
    PutInt32(at + 12, closing);
    PutInt32(at + 16, SavedPointers::IdOf(image));
}

bool TutorialPopup::Block::Read(const std::uint8_t* at) {
    age = GetInt32(at + 0);
    centerX = GetInt32(at + 4);
    centerY = GetInt32(at + 8);
    closing = GetInt32(at + 12);
    const std::int32_t id = GetInt32(at + 16);
    image = nullptr;
    if (id == SavedPointers::kNull) return true;
    // Only the four pointer pictures are a tutorial popup's.
    const std::string& name = SavedPointers::NameOf(id);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    if (name.rfind("&m_Overlays.TutorialPopup[", 0) != 0) return false;
    image = dynamic_cast<KrTiledOverlay*>(SavedPointers::OverlayOf(id));
    return true;
}

const char* TutorialPopup::Block::Problem() const {
    // No upper limit is needed for the age, because Update stops raising it at twice kPopUpdates.
    if (age < 0) return "its age is negative";
    if (!InBonusCoords(centerX) || !InBonusCoords(centerY)) return "its position is out of range";
    if (!InRange(closing, 0, kCloseUpdates)) return "its closing count is out of range";
    return nullptr;
}

TutorialPopup::TutorialPopup() : GameSprite(kLayer, true) {}

void TutorialPopup::Setup(int picture, int x, int y) {
    Overlays* bank = Bank();
    block = Block{};
    // A picture number outside 0 to 3, or a missing bank, leaves no image, and Reset then skips
    // copying.
    block.image = bank != nullptr && picture >= 0 && picture < 4 ? &bank->TutorialPopup[static_cast<std::size_t>(picture)]
                                                                 : nullptr;
    block.centerX = x;
    block.centerY = y;
    // Reset must come after the image is chosen, since it copies the attributes and tile layout
    // from it.
    Reset();
}

void TutorialPopup::Reset() {
    if (block.image != nullptr) {
        CopyAttributes(*block.image);
        SetTiles(block.image->GetTileCount(), block.image->GetRows(), block.image->GetColumns());
    }
    // The sprite stays disabled until Update has given it a scale and a centre, so it does not
    // show at the wrong size or place.
    Disable();
}

void TutorialPopup::Update() {
    if (dead) return;
    if (block.age < kPopUpdates * 2) ++block.age;  // counts only as far as it matters
    if (block.age < kPopUpdates) {
        const double b = static_cast<double>(block.age) / kPopUpdates;
        // The picture grows from 0.95 to 1.05 in the first half and settles towards 1 in the
        // second: b = 0.25 gives 0.975, b = 0.5 gives 1.05 and b = 0.75 gives 1.025.
        const double s = b < 0.5 ? 0.95 + 0.1 * (2 * b) * (2 * b) : 1.05 - 0.05 * 2 * (b - 0.5);
        SetScale(s, s);
        // The centre is set again after each change of scale, so the picture grows and shrinks
        // around the same point.
        SetCenter(block.centerX, block.centerY);
        Enable();
    }
    // A closing count other than 0 starts the shrinking. It runs after the opening step, so its
    // scale wins if both apply.
    if (block.closing != 0) {
        // Shrinks fast at first, from 1 towards 0.1. With a quarter of the closing done, the root
        // is 0.5 and the scale 0.55.
        const double s = 1.0 - 0.9 * std::sqrt(1.0 - static_cast<double>(block.closing) / kCloseUpdates);
        SetScale(s, s);
        SetCenter(block.centerX, block.centerY);
        if (--block.closing == 0) dead = true;
    }
}

bool TutorialPopup::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }

// ===================================================================== FrenzyBonusIndicator

void FrenzyBonusIndicator::Block::Write(std::uint8_t* at) const {
    PutInt32(at + 0, coinsCounted);
    PutInt32(at + 4, coinsWon);
    PutInt32(at + 8, delay);
    PutInt32(at + 12, shownPercent);
    PutInt32(at + 16, age);
    PutInt32(at + 20, ring1Opacity);
    PutInt32(at + 24, ring2Opacity);
    PutInt32(at + 28, celebration);
    PutDouble(at + 32, bonusScale);
    PutDouble(at + 40, ring1Scale);
    PutDouble(at + 48, ring2Scale);
    // The flag and seven padding bytes fill the record up to 64 bytes.
    PutFlag(at + 56, celebrating, 7);
}

void FrenzyBonusIndicator::Block::Read(const std::uint8_t* at) {
    coinsCounted = GetInt32(at + 0);
    coinsWon = GetInt32(at + 4);
    delay = GetInt32(at + 8);
    shownPercent = GetInt32(at + 12);
    age = GetInt32(at + 16);
    ring1Opacity = GetInt32(at + 20);
    ring2Opacity = GetInt32(at + 24);
    celebration = GetInt32(at + 28);
    bonusScale = GetDouble(at + 32);
    ring1Scale = GetDouble(at + 40);
    ring2Scale = GetDouble(at + 48);
    celebrating = at[56] != 0;
}

const char* FrenzyBonusIndicator::Block::Problem() const {
    if (!InRange(coinsCounted, 0, kCells)) return "its coin count is out of range";
    if (!InRange(delay, 0, kHoldUpdates)) return "its hold countdown is out of range";
    if (!InRange(shownPercent, 0, 100)) return "its percent is out of range";
    if (age < 0) return "its age is negative";
    if (!InRange(ring1Opacity, 0, 100) || !InRange(ring2Opacity, 0, 100)) return "an opacity is out of range";
    if (!InRange(celebration, 0, kCelebrationUpdates)) return "its celebration count is out of range";
    if (!InScale(bonusScale, 0.0, 1.0) || !InScale(ring1Scale, 0.0, 1.5) || !InScale(ring2Scale, 0.0, 2.0))
        return "a scale is out of range";
    return nullptr;
}

FrenzyBonusIndicator::FrenzyBonusIndicator() : GameSprite(kLayer, true) {}

void FrenzyBonusIndicator::StartCelebration() {
    block.bonusScale = 0.9;
    block.ring1Opacity = block.ring2Opacity = 100;
    block.ring1Scale = 0.6;
    block.ring2Scale = 0.5;
    // Two counts start together: celebration drives the scales and fading in Update, while delay
    // decides how long Draw shows the result. Draw also needs the celebrating flag, which is not
    // set here.
    block.celebration = kCelebrationUpdates;
    block.delay = kHoldUpdates;
}

void FrenzyBonusIndicator::Update() {
    // The cap keeps the age from overflowing, as this Update has no end of its own and never marks
    // the sprite dead.
    if (block.age < (1 << 30)) ++block.age;
    if (block.delay > 0) --block.delay;
    const int target = Trunc(static_cast<double>(block.coinsCounted) / kCells * 100.0);
    // The shown number climbs by at most one percent per update, so a jump from 0 to 50 takes 50
    // updates. It does not fall again if the target does.
    if (block.shownPercent < target && block.shownPercent < 100) ++block.shownPercent;
    if (block.celebration > 0) {
        const int k = --block.celebration;
        // b is the finished share of a count of 200. At k = 100 it is 0.5: the rings are at
        // opacity 50 with scales 0.825 and 0.875.
        const double b = 1.0 - k / 200.0;
        block.ring1Opacity = block.ring2Opacity = Trunc(100.0 - 100.0 * b);
        // The bonus picture grows to full size over the first 30 percent and then holds: b = 0.15
        // gives 0.85.
        block.bonusScale = b < 0.3 ? 0.8 + 0.2 * (b / 0.3) * (b / 0.3) : 1.0;
        block.ring1Scale = 0.6 + 0.9 * b * b;
        block.ring2Scale = 0.5 + 1.5 * b * b;
    }
}

void FrenzyBonusIndicator::Draw(Pyxa::Graphics& g) {
    // Until a coin has been counted nothing is drawn, neither the percentage nor the celebration.
    if (block.coinsCounted == 0) return;
    if (TuzzlesBase* app = TheAppOrNull()) {
        const CauldraGrid& grid = Pieces::CurrentGrid();
        const int cs = grid.square_size;
        // The text is centred three cells in from the grid's left edge and placed 150 above the
        // point three cells down.
        app->m_fntFrenzyPercent.DrawAt(grid.grid_x_origin + 3 * cs, grid.grid_y_origin + 3 * cs - 150, &g,
                                       std::to_string(block.shownPercent) + "%", KrFont::kCentre);
    }
    Overlays* bank = Bank();
    // The percentage above is drawn regardless; the rings and the bonus picture show only during a
    // celebration whose hold time has not run out.
    if (bank == nullptr || !block.celebrating || block.delay == 0) return;
    Look ring;
    ring.scaleX = ring.scaleY = block.ring1Scale;
    ring.opacity = block.ring1Opacity;
    ScreenDraw::Centered(g, &bank->Timer.BonusRing, 546, 369, ring);
    // The same settings object serves the second ring, so both its scale and its opacity must be
    // replaced.
    ring.scaleX = ring.scaleY = block.ring2Scale;
    ring.opacity = block.ring2Opacity;
    ScreenDraw::Centered(g, &bank->Timer.BonusRing, 546, 369, ring);
    Look bonus;
    bonus.scaleX = bonus.scaleY = block.bonusScale;
    // Drawn last, so the bonus picture lies over both rings. Its opacity is not set from the
    // block, so it does not fade with them.
    ScreenDraw::Centered(g, &bank->Timer.FrenzyBonus, 546, 369, bonus);
}

bool FrenzyBonusIndicator::Serialize(SaveStream stream) { return SerializeBlock(*this, block, stream, &SpriteBase); }
