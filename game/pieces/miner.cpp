/*
 * Runs the miner as a chain of named animations timed by one tick counter: starting an animation
 * resets the counter, and the end of one picks the next. Gameplay hangs on the same counter, so
 * the smash removes the item below at a fixed tick of its animation. At the floor or on being
 * killed the miner marks himself dead and appends a separate sprite, a stacking miner or a
 * tumbling DyingMiner, to carry on. Loading checks values in locals before they reach the fields
 * they guard.
 */
#include "game/pieces/miner.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/stacker.h"
#include "platform/random.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
// The dying miner's angle is not wrapped as it grows, so a saved one can exceed a full turn. At no
// more than 3 degrees an update, this bound lies over 660000 updates away.
constexpr std::int32_t kMaxMinerAngle = 2000000;

using Pieces::IsBool;

bool InFactoryGoalLevel(const PlayingBase* playing) {
    return playing != nullptr && playing->gameType == 3 && playing->factorySubType == 1;
}

// The list is a function-local static, built on the first call rather than at program start, and
// all miners share it.
const SMARTPTR<KrFrameAnimationList>& MainList() {
    static Specials::BankAnimationList list(Miner::Animations());
    return list.Get();
}
const SMARTPTR<KrFrameAnimationList>& BlastList() {
    static Specials::BankAnimationList list(Miner::BlastAnimations());
    return list.Get();
}
const SMARTPTR<KrFrameAnimationList>& DyingList() {
    static Specials::BankAnimationList list(DyingMiner::Animations());
    return list.Get();
}

// This leaves the owner's tick alone, so a second player can be started without disturbing the
// first.
void Tweened(AnimationPlayer& player, const char* name, bool loop) {
    player.SetAnimation(name, loop);
    player.tween = true;
    player.tweenDx = 0;
    player.tweenDy = 0;
}

}  // namespace

// --- Miner

const std::vector<RockonAnimationSpec>& Miner::Animations() {
    // Each row gives a name, a strip, the tile order, the drawing offsets and the ticks per tile.
    // SMASH plays its first six tiles at 8 ticks each, which is the 48 of kSmashHitTick; changing
    // either the order or the pace means changing that constant too.
    static const std::vector<RockonAnimationSpec> specs = {
        {"IDLE", "sprites/miner/miner_rest.png", "1", "(3,4)", -1},
        {"FALLING_START", "sprites/miner/miner_kwipdown_strip.jp2", "1-4",
         "(-5,-15);(-5,-15+10-4);(-5,-15+23-8);(-5,-15+39-12)", 6},
        {"FALLING_IDLE", "sprites/miner/miner_kwipdown_strip.jp2", "4", "(-5,-15)", -1},
        {"FALLING_STOP", "sprites/miner/miner_kwipdown_strip.jp2", "5-22",
         "(-5,-15+2);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);"
         "(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);(-5,-15);",
         6},
        {"BATON", "sprites/miner/miner_baton_strip.png", "1-6;6;6;6;6;6;1;5;6;1;4;6;6;6;6;1;3;4", "(3,4)", 15},
        {"LIGHT", "sprites/miner/miner_light_strip.png", "1-5", "(-5,-18)", 10},
        {"KILL_START", "sprites/miner/miner_popstart_strip.png", "1;2;3", "(-1,-27)", 6},
        {"KILL", "sprites/miner/miner_armsflailing_strip.jp2", "1-15", "", 6},
        {"POKED", "sprites/miner/miner_poked.png", "1;4;9-1", "(2,3)", 4},
        {"SWAY", "sprites/miner/miner_sway_strip.png", "1-3;3-1;4;4-7;7-4", "(1,4)", 10},
        {"SMASH", "sprites/miner/miner_smash_strip.jp2", "1-6;5;4;3;2;1", "(0,-63)", 8},
    };
    return specs;
}

const std::vector<RockonAnimationSpec>& Miner::BlastAnimations() {
    // The five x entries take up 5 x 8 = 40 ticks, so tile 1 comes up shortly before the hit at
    // tick 48. The pace has to stay equal to SMASH's for the two to keep together.
    static const std::vector<RockonAnimationSpec> specs = {
        {"SMASH_BLAST", "sprites/miner/miner_smashblast_strip.jp2", "x;x;x;x;x;1;2;3;4;5", "(-90,-107)", 8},
    };
    return specs;
}

int Miner::HopHeight() {
    // Without a bank the height counts as 0, which moves the floor test but keeps it usable.
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? bank->Miner.Hop.ScaledHeight() : 0;
}

Miner::Miner() {
    body.SetList(MainList(), "<unnamed>");
    blast.SetList(BlastList(), "<unnamed>");
}

// The reset makes the new animation play from its start. The blast player is advanced with the
// same tick, so it has to be started after this call, not before.
void Miner::PlayTweened(const char* name, bool loop) {
    Tweened(body, name, loop);
    tick = 0;
}

// Update raises the tick before calling this, so a fresh IDLE gets its first chance at tick 250,
// not at once. About three chances in ten lead to an antic, picked evenly from the three;
// otherwise the next chance comes 250 ticks later.
void Miner::IdleAntics() {
    if (!body.IsPlaying("IDLE") || tick % kAnticPeriod != 0) return;
    if (platform::Random() / 32767.0 >= 0.3) return;
    static constexpr const char* kAntics[3] = {"BATON", "SWAY", "LIGHT"};
    PlayTweened(kAntics[RandomInt(2, 0)], false);
}

void Miner::Update() {
    Talker<GameItem>::Update();
    // The counter stops at kMaxTick, which avoids overflow and keeps it within the range that
    // loading accepts.
    if (tick < kMaxTick) ++tick;
    IdleAntics();
    body.Advance(tick);
    blast.Advance(tick);
    // A killed miner only sinks 3 pixels an update; the floor test and the animation chain are
    // skipped.
    if (killed) {
        MoveBy(0, 3);
        return;
    }
    PlayingBase* playing = Pieces::Playing();
    // The sum is made in 64 bits so that an extreme position cannot overflow. With a hop height of
    // 60, for example, the floor is reached once y passes 495.
    if (leaving && std::int64_t{GetY()} + HopHeight() - 8 > kFloorY) {
        if (InFactoryGoalLevel(playing)) {
            // Outside the active phase nothing happens yet; the miner stays and the test is
            // repeated on the next update.
            if (playing->IsPhaseActive()) {
                playing->ShakeCauldra(0.5f, Rockons::Sound(kFloorClankSound));
                Kill(2);
            }
        } else if (playing == nullptr || playing->playSubstate != 6) {
            BecomeStacker();
        }
        return;
    }
    if (!body.IsPlaying()) {
        // The name is copied because the calls below start another animation on the same player.
        const std::string last = body.name;
        if (last == "FALLING_START") {
            // The falling strip draws its motion inside the tiles, so the sprite itself moves only
            // here, by 43 pixels in one go when the strip ends.
            MoveBy(0, 43);
            PlayTweened("FALLING_IDLE", false);
        } else if (last == "KILL_START") {
            PlayTweened("KILL", false);
        } else {
            PlayTweened("IDLE", true);
        }
    } else if (tick == kSmashHitTick && body.name == "SMASH") {
        CauldraGrid& grid = Pieces::CurrentGrid();
        // The cell is looked up again because 48 updates have passed since Act, and the item may
        // have gone. In that case the swing plays on without a hit.
        GameItem* below = grid.GetCell(column, row + 1);
        if (below == nullptr) return;
        // The victim is marked dead and its centre noted before the miner moves into its cell; the
        // rocks then fly from where it stood.
        below->dead = true;
        const int half = grid.square_size / 2;
        const int bx = below->GetX() + half;
        const int by = below->GetY() + half;
        grid.MoveItem(*this, std::nullopt, column, row + 1);
        if (playing != nullptr) playing->SpawnLilRocks(bx, by, 30);
        Rockons::PlaySound(kSmashedSound);
    }
}

void Miner::Act() {
    // The cell below must exist: row 5 is the bottom one, so row 4 is the lowest from which he can
    // strike.
    if (row < 0 || row > 4) return;
    GameItem* below = Pieces::CurrentGrid().GetCell(column, row + 1);
    if (below == nullptr || !below->IsRockon()) return;
    // Body first, blast second: PlayTweened resets the tick that both players run on.
    PlayTweened("SMASH", false);
    Tweened(blast, "SMASH_BLAST", false);
}

void Miner::StartFalling() {
    GameItem::StartFalling();
    // A miner leaving through the floor keeps his resting pose instead of the falling one.
    if (leaving)
        PlayTweened("IDLE", true);
    else
        PlayTweened("FALLING_START", false);
}

void Miner::Landed() {
    GameItem::Landed();
    PlayTweened("FALLING_STOP", false);
    // Landing in row 0 returns before the draw, so it does not use up his one chance to greet.
    if (greeted || unthrottled || row == 0) return;
    if (RandomInt(3, 0) == 0) {
        const int offset = Pieces::CurrentGrid().square_size / 2;
        Rockons::NoteSpeech(*this, offset, 0, "MINER_HELLO");
        Say("MINER_HELLO", offset);
    }
    // Set whether or not he spoke, so the one-in-four chance is taken a single time per miner.
    greeted = true;
}

bool Miner::Kill(int reason) {
    (void)reason;
    killed = true;
    Rockons::PlaySound(kDiesSound);
    // The tumbling sprite starts at the miner's own position, and dead then retires the miner
    // himself, so the two swap places without a visible jump.
    auto* dying = new DyingMiner;
    dying->Start(GetX(), GetY());
    Rockons::Append(dying);
    dead = true;
    return true;
}

// Counts those already stacking and those still on their way out of the grid, so two miners
// leaving together cannot both claim the same rockon. The comparison is strict: one miner and one
// rockon refuses him, one miner and two rockons lets him go.
bool Miner::CanLeaveBottom() {
    const PlayingBase* playing = Pieces::Playing();
    if (InFactoryGoalLevel(playing)) return true;
    int miners = 0, rockons = 0;
    for (GameSprite* sprite : Rockons::ObjectList()) {
        if (sprite == nullptr || sprite->dead) continue;
        if (sprite->GetType() == PieceType::StackingMiner) ++miners;
        if (sprite->GetType() == PieceType::StackingRockon) ++rockons;
    }
    const CauldraGrid& grid = Pieces::CurrentGrid();
    miners += grid.CountLeaving(&GameSprite::IsMiner);
    rockons += grid.CountLeaving(&GameSprite::IsRockon);
    return miners < rockons;
}

void Miner::BecomeStacker() {
    auto* stacker = new StackingMiner;
    stacker->SetLayer(7);
    stacker->posX = GetX() + stacker->DrawOffsetX();
    // Leaving the draw offset aside, y plus the hop height comes to 548, one pixel past kFloorY,
    // so the stacker takes over at the floor line however far the miner overshot it.
    stacker->posY = stacker->DrawOffsetY() - HopHeight() + 548;
    stacker->SetPos(stacker->posX, stacker->posY);
    stacker->Advance();
    Rockons::Append(stacker);
    dead = true;
}

void Miner::SaveState(PieceStateBuffer& buffer) {
    const std::uint8_t b = greeted ? 1 : 0;
    buffer.Put(&b, 1);
}

void Miner::RestoreState(PieceStateBuffer& buffer) {
    std::uint8_t b = 0;
    // If the buffer has run out, the flag keeps its present value.
    if (buffer.Get(&b, 1)) greeted = b != 0;
}

void Miner::Draw(Pyxa::Graphics& g) {
    body.Draw(g, DrawnX(), DrawnY());
    blast.Draw(g, DrawnX(), DrawnY());
}

bool Miner::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = body.Serialize(stream);
        // The call stands before "&& ok" so that later parts are still written after an earlier
        // one fails.
        ok = blast.Serialize(stream) && ok;
        std::uint8_t b[7];
        b[0] = greeted ? 1 : 0;
        b[1] = killed ? 1 : 0;
        // The tick takes bytes 2 to 5, between the flags, and so is not aligned; it goes through
        // PutInt32 rather than a struct copy.
        PutInt32(b + 2, tick);
        b[6] = flag;
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return Talker<GameItem>::Serialize(stream) && ok;
    }
    if (!body.Serialize(stream)) return Pieces::NoteLoadFailure("Miner: its body animation is short or damaged");
    if (!blast.Serialize(stream)) return Pieces::NoteLoadFailure("Miner: its blast animation is short or damaged");
    std::uint8_t b[7];
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("Miner: the record ends inside its flags");
    const std::int32_t t = GetInt32(b + 2);
    // The flags and the tick are all checked before any of them is stored.
    if (!IsBool(b[0]) || !IsBool(b[1]) || !IsBool(b[6])) return Pieces::NoteLoadFailure("Miner: a flag is damaged");
    if (t < 0 || t > kMaxTick) return Pieces::NoteLoadFailure("Miner: its tick is out of range");
    greeted = b[0] != 0;
    killed = b[1] != 0;
    tick = t;
    flag = b[6];
    return Talker<GameItem>::Serialize(stream);
}

// --- DyingMiner

const std::vector<RockonAnimationSpec>& DyingMiner::Animations() {
    static const std::vector<RockonAnimationSpec> specs = {
        {"PopOff", "sprites/miner/miner_popstart_strip.png", "1;2;3", "(-1,-27)", 4},
        {"Flailing", "sprites/miner/miner_armsflailing_strip.jp2", "1-15", "(-1-17,-27+30)", 4},
    };
    return specs;
}

DyingMiner::DyingMiner() : GameSprite(1, true) { player.SetList(DyingList(), "<unnamed>"); }

void DyingMiner::Start(int startX, int startY) {
    SetLayer(7);
    x = startX;
    y = startY;
    // Negative is upwards. With 0.25 added each update, the speed reaches zero after 20 updates
    // and he falls from then on.
    vy = -5.0;
    tick = 0;
    angle = 0;
    spin = RandomInt(3, -3);
    vx = (platform::Random() & 1) ? 2 : -2;
    player.SetAnimation("PopOff", false);
}

void DyingMiner::Update() {
    if (tick < Miner::kMaxTick) ++tick;
    player.Advance(tick);
    // The name test makes this happen once, when PopOff ends after 3 tiles of 4 ticks. The tick
    // goes back to 0 so that Flailing starts at its first tile.
    if (!player.IsPlaying() && player.name == "PopOff") {
        tick = 0;
        player.SetAnimation("Flailing", true);
        const struct {
            const char* file;
            int dx, dy;
        } thrown[2] = {{"sprites/miner/miner_hat.png", 35, -69}, {"sprites/miner/miner_ax.png", 22, -34}};
        for (const auto& t : thrown) {
            Rockons::Bit bit;
            bit.strip = t.file;
            bit.x = x + t.dx;
            bit.y = y + t.dy;
            bit.strength = 1;
            bit.lifetime = 120;
            bit.fading = true;
            Rockons::LaunchBit(bit);
        }
    }
    // The position is whole pixels while the speed keeps its fraction: -4.75 moves him up 4, and
    // the next update uses -4.5.
    y += static_cast<std::int32_t>(std::trunc(vy));
    x += vx;
    vy += 0.25;
    angle += spin;
    if (y > kOffScreenY) dead = true;
}

void DyingMiner::Draw(Pyxa::Graphics& g) {
    if (Overlays* bank = Pieces::Bank()) {
        // SetAngle is given thousandths of a degree, reduced to less than one turn: 370 degrees
        // becomes 10000. The 64-bit product keeps a large angle from overflowing.
        const int thousandths = static_cast<int>(std::int64_t{angle} * 1000 % 360000);
        // The strips belong to the bank and are shared, so the angle is set before each draw;
        // another dying miner may have left its own there.
        bank->Miner.PopStart.SetAngle(thousandths);
        bank->Miner.ArmsFlailing.SetAngle(thousandths);
    }
    player.Draw(g, x, y);
}

bool DyingMiner::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        PutInt32(b + 0, x);
        PutInt32(b + 4, y);
        PutDouble(b + 8, vy);
        PutInt32(b + 16, tick);
        PutInt32(b + 20, spin);
        PutInt32(b + 24, angle);
        PutInt32(b + 28, vx);
        bool ok = player.Serialize(stream);
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return GameSprite::Serialize(stream) && ok;
    }
    if (!player.Serialize(stream)) return Pieces::NoteLoadFailure("DyingMiner: its animation is short or damaged");
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("DyingMiner: the record ends inside its motion block");
    // All values go into locals first, so the motion fields change only after the whole block has
    // passed.
    const std::int32_t px = GetInt32(b + 0), py = GetInt32(b + 4), t = GetInt32(b + 16), s = GetInt32(b + 20),
                       a = GetInt32(b + 24), v = GetInt32(b + 28);
    const double fall = GetDouble(b + 8);
    if (px < -kMaxPosition || px > kMaxPosition || py < -kMaxPosition || py > kMaxPosition)
        return Pieces::NoteLoadFailure("DyingMiner: its position is out of range");
    // The finite test is needed because NaN would pass the comparison that follows it.
    if (!std::isfinite(fall) || std::fabs(fall) > kMaxPosition)
        return Pieces::NoteLoadFailure("DyingMiner: its fall speed is out of range");
    if (t < 0 || t > Miner::kMaxTick) return Pieces::NoteLoadFailure("DyingMiner: its tick is out of range");
    if (s < -3 || s > 3 || v < -2 || v > 2) return Pieces::NoteLoadFailure("DyingMiner: its spin or drift is out of range");
    if (a < -kMaxMinerAngle || a > kMaxMinerAngle) return Pieces::NoteLoadFailure("DyingMiner: its angle is out of range");
    x = px;
    y = py;
    vy = fall;
    tick = t;
    spin = s;
    angle = a;
    vx = v;
    return GameSprite::Serialize(stream);
}

// The caller gets a plain pointer to a new object.
GameItem* MakeMiner() { return new Miner; }

GameSprite* MakeDyingMinerByName(std::string_view className) {
    if (className == "DyingMiner") return new DyingMiner;
    return nullptr;
}
