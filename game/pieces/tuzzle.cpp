/*
 * Runs one tuzzle: how it merges and grows, what it does each tick, how it is drawn and how it is
 * saved. Nearly all its state sits in one Block, m_, which events such as Absorb, StartHover and
 * Landed change and which Update then advances tick by tick. Two animation players run beside it,
 * and IdleAndAntics starts the idle loop for the present size whenever the body player has nothing
 * current. Drawing borrows pictures from a bank the tuzzle does not own, so their tile, scale and
 * transparency are set at draw time. A load goes through Block::Read and Block::Problem before m_
 * is replaced.
 */
#include "game/pieces/tuzzle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/errors/foundation_error.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/glorp_merge.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle_animations.h"
#include "game/pieces/tuzzle_effects.h"
#include "platform/random.h"
#include "sound/sound_handle.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

// Indexed by size class, so the order matters and a missing entry would be a null name.
// EndFirstIdle compares against these names as well.
constexpr const char* kIdleNames[Tuzzle::kSizes] = {"TUZZ_ANIM_IDLE_S1", "TUZZ_ANIM_IDLE_S2", "TUZZ_ANIM_IDLE_S3",
                                                    "TUZZ_ANIM_IDLE_S4", "TUZZ_ANIM_IDLE_S5", "TUZZ_ANIM_IDLE_S6",
                                                    "TUZZ_ANIM_IDLE_S7"};
// Sizes 0 to 2 only; from size 3 up, Landed uses the squash of kLanding instead of a drop
// animation.
constexpr const char* kDropNames[3] = {"TUZZ_DROP_S1", "TUZZ_DROP_S2", "TUZZ_DROP_S3"};
// Picked by the absorbed glorp amount divided by 5: 0 to 4 gives the first, 5 to 9 the second, 10
// to 14 the third, 15 and more the last.
constexpr const char* kAbsorbSounds[4] = {"states/playing/tuzzle/merge.ogg", "states/playing/tuzzle/merge2.ogg",
                                          "states/playing/tuzzle/merge3.ogg", "states/playing/tuzzle/merge4.ogg"};
constexpr const char* kSplatSounds[3] = {"states/playing/tuzzle/popsmall.ogg", "states/playing/tuzzle/popmed.ogg",
                                         "states/playing/tuzzle/popbig.ogg"};
constexpr const char* kFlashSound = "states/playing/tuzzle/rainbow.ogg";

// The antics of a small tuzzle by colour and index; a second name is the
// other half of a coin toss, null entries play nothing.
struct Antic {
    const char* first;
    const char* second;
};
// Rows follow the colour numbers, with the rainbow (7) last; columns are the results of
// AnticIndex. An entry with a null first name makes PlayColourAntic return false, and the caller
// then plays a blink.
constexpr Antic kAntics[kTuzzleColours][3] = {
    {{"RED_HOPLOOK", nullptr}, {"RED_ANGRY", "RED_QUICK_LOOK_AROUND"}, {"RED_LOOK_AROUND", nullptr}},
    {{nullptr, nullptr}, {nullptr, nullptr}, {"GREEN_SLEEPY", "GREEN_YAWN"}},
    {{"BLUE_SPIN", nullptr}, {"BLUE_HOP", nullptr}, {"BLUE_LOOK", nullptr}},
    {{"YELLOW_DANCE", nullptr}, {nullptr, nullptr}, {"YELLOW_SWAY", nullptr}},
    {{"ORANGE_BOUNCE", nullptr}, {"ORANGE_HOP", nullptr}, {nullptr, nullptr}},
    {{"WHITE_POP_DANCE", nullptr}, {"WHITE_POP_SLAMFAST", "WHITE_POP_SLAM"}, {nullptr, nullptr}},
    {{"PINK_POSTULE1", nullptr}, {"PINK_POSTULE2", nullptr}, {nullptr, nullptr}},
    {{"RAINBOW_SPIKE_BLINK", "RAINBOW_SPIKE_WAVE"}, {"RAINBOW_CYCLE3", nullptr}, {"RAINBOW_CYCLE1", "RAINBOW_CYCLE2"}},
};

// Ceiling for the glorp amount, the hover ticks and the tick counter. The code that raises them
// stops here, and Problem refuses anything above, so changing it in one place only could make a
// saved tuzzle unloadable.
constexpr std::int32_t kMaxCount = 1 << 24;
constexpr double kMaxTuzzleScale = 100.0;

using Pieces::IsBool;

// Puts a bank picture back to no turn, full size and fully opaque, since a scale or transparency
// left on it would show in the next draw that uses the same picture.
void ResetLook(KrOverlay& o) {
    o.SetAngle(0);
    o.SetScale(1, 1);
    o.SetTransparency(0);
}

}  // namespace

// --- Block

void Tuzzle::Block::Write(std::uint8_t (&b)[kBlockSize]) const {
    // Zeroes the whole block first, so the gaps between the fields are saved as 0; Read rejects a
    // record whose gap bytes are anything else.
    std::fill(std::begin(b), std::end(b), std::uint8_t{0});
    PutInt32(b + 0, state);
    PutInt32(b + 4, colour);
    PutInt32(b + 8, hoverTicks);
    b[12] = spoken ? 1 : 0;
    PutInt32(b + 16, stateTicks);
    b[20] = reserved20;
    b[21] = anticsEnabled ? 1 : 0;
    PutInt32(b + 24, opacity);
    PutInt32(b + 28, size);
    PutInt32(b + 32, amount);
    b[36] = visible ? 1 : 0;
    b[37] = reserved37;
    b[38] = imageSet;
    PutInt32(b + 40, glowIn);
    PutInt32(b + 44, glowOut);
    b[48] = hovered ? 1 : 0;
    PutDouble(b + 56, glow);
    PutDouble(b + 64, scaleX);
    PutDouble(b + 72, scaleY);
    PutInt32(b + 80, flashTicks);
    PutInt32(b + 84, tickCounter);
}

// Checks the flag and gap bytes before it fills any field. Ranges are left to Problem, which has
// to be called afterwards; the bytes at 20 and 37 are taken over unchecked.
bool Tuzzle::Block::Read(const std::uint8_t (&b)[kBlockSize]) {
    for (int at : {12, 21, 36, 48})
        if (!IsBool(b[at])) return false;
    for (int at : {13, 14, 15, 22, 23, 39, 49, 50, 51, 52, 53, 54, 55})
        if (b[at] != 0) return false;
    state = GetInt32(b + 0);
    colour = GetInt32(b + 4);
    hoverTicks = GetInt32(b + 8);
    spoken = b[12] != 0;
    stateTicks = GetInt32(b + 16);
    reserved20 = b[20];
    anticsEnabled = b[21] != 0;
    opacity = GetInt32(b + 24);
    size = GetInt32(b + 28);
    amount = GetInt32(b + 32);
    visible = b[36] != 0;
    reserved37 = b[37];
    imageSet = b[38];
    glowIn = GetInt32(b + 40);
    glowOut = GetInt32(b + 44);
    hovered = b[48] != 0;
    glow = GetDouble(b + 56);
    scaleX = GetDouble(b + 64);
    scaleY = GetDouble(b + 72);
    flashTicks = GetInt32(b + 80);
    tickCounter = GetInt32(b + 84);
    return true;
}

// Returns the first rule the block breaks, or nullptr when it keeps them all. The ranges for
// colour and size matter most, as both serve as array indexes when drawing and when choosing
// animations.
const char* Tuzzle::Block::Problem() const {
    if (state < kIdle || state > kFlash) return "its state is outside 0..3";
    if (colour < 0 || colour >= kTuzzleColours) return "its colour is outside 0..7";
    if (size < 0 || size >= kSizes) return "its size is outside 0..6";
    if (amount < 0 || amount > kMaxCount) return "its glorp amount is out of range";
    if (hoverTicks < 0 || hoverTicks > kMaxCount) return "its hover ticks are out of range";
    if (stateTicks < 0 || stateTicks > kStateTicks) return "its state ticks are outside 0..60";
    if (opacity < 0 || opacity > 100) return "its opacity is outside 0..100";
    if (imageSet != 0) return "its image set is not 0";
    if (glowIn < 0 || glowIn > kGlowTicks || glowOut < 0 || glowOut > kGlowTicks) return "its glow ticks are outside 0..20";
    if (flashTicks < 0 || flashTicks > kFlashTicks) return "its flash ticks are outside 0..40";
    if (tickCounter < 0 || tickCounter > kMaxCount) return "its tick counter is out of range";
    // The finite test comes first because a NaN would slip through both comparisons.
    if (!std::isfinite(glow) || glow < -1 || glow > 1) return "its glow is out of range";
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || std::fabs(scaleX) > kMaxTuzzleScale ||
        std::fabs(scaleY) > kMaxTuzzleScale)
        return "a scale is out of range";
    return nullptr;
}

// --- Tuzzle

Tuzzle::Tuzzle() {
    body_.SetList(TuzzleAnimations::BodyList(), "<unnamed>");
    eyes_.SetList(TuzzleAnimations::EyesList(), "<unnamed>");
    // Gives 3750 to 7500 inclusive, the same range Serialize accepts on loading. The spread keeps
    // tuzzles created together from reaching their antic ticks together.
    idleOffset_ = 3750 + platform::Random() % 3751;
    Reset(kRed);
}

// Out-of-range arguments are clamped, not refused: size 9 becomes 6. The amount then follows as
// size + 1, so size 2 starts with 3 glorp.
Tuzzle::Tuzzle(int colour, int size) : Tuzzle() {
    m_.colour = std::clamp(colour, 0, kTuzzleColours - 1);
    m_.size = std::clamp(size, 0, kSizes - 1);
    m_.amount = m_.size + 1;
}

Tuzzle::~Tuzzle() {
    body_.Stop();
    eyes_.Stop();
}

// Sets the identity, the scales and the two reserved flags. Hover, glow, flash ticks, opacity, the
// antics switch and both animation players keep what they had.
void Tuzzle::Reset(int colour) {
    m_.state = kIdle;
    m_.colour = std::clamp(colour, 0, kTuzzleColours - 1);
    m_.size = 0;
    m_.amount = 1;
    m_.visible = true;
    m_.scaleX = m_.scaleY = 1.0;
    m_.reserved20 = m_.reserved37 = 0;
}

// A refusal by the base class is final. The three special types then merge with a tuzzle of any
// colour; an ordinary partner must be a Tuzzle of the same colour, or one of the two must be a
// rainbow.
bool Tuzzle::CanMergeWith(GameItem* partner) {
    if (!GameItem::CanMergeWith(partner)) return false;
    const int type = partner->GetType();
    if (type == PieceType::ColorblastTuzzle || type == PieceType::GlorpmassTuzzle ||
        type == PieceType::ExplodingTuzzle)
        return true;
    if (!partner->IsTuzzle()) return false;
    const auto* other = dynamic_cast<const Tuzzle*>(partner);
    return other != nullptr && IsColourCompatible(*other);
}

// Applies the growth rule alone, without the sound, the shove, the colour change or the bounce
// that Absorb adds.
void Tuzzle::ApplyMergeSize(const Tuzzle& absorbed) { ApplySizeRule(absorbed.m_.amount, absorbed.m_.size); }

Tuzzle::Growth Tuzzle::GrowthAfterAbsorbing(int amount, int size, int otherAmount, int otherSize) {
    // Added in 64 bits, so two large amounts cannot overflow before the cap is applied.
    const std::int64_t sum = static_cast<std::int64_t>(amount) + otherAmount;
    Growth grown;
    grown.amount = static_cast<int>(std::min<std::int64_t>(sum, kMaxCount));
    // From 10 glorp on, the amount alone decides the size. Below that the larger size goes up by
    // one and stops at 4, except that two of size 1 skip to 3. For example, two tuzzles of size 1
    // with 2 glorp each give amount 4, size 3; amounts 9 and 3 give 12 and so size 5, whatever the
    // sizes were.
    if (grown.amount >= 10)
        grown.size = grown.amount >= 15 ? 6 : 5;
    else if (size == 1 && otherSize == 1)
        grown.size = 3;
    else
        grown.size = std::min(std::max(size, otherSize) + 1, 4);
    return grown;
}

void Tuzzle::ApplySizeRule(int otherAmount, int otherSize) {
    const Growth grown = GrowthAfterAbsorbing(m_.amount, m_.size, otherAmount, otherSize);
    m_.amount = static_cast<std::int32_t>(grown.amount);
    m_.size = static_cast<std::int32_t>(grown.size);
}

// Takes the glorp of the other piece into this tuzzle and sets off the effects. A special piece
// ends it at once: this tuzzle is marked dead and nothing else changes. The absorbed piece is left
// alive here; SpawnMergeSprite is what marks it dead.
bool Tuzzle::Absorb(GameItem& absorbed) {
    if (absorbed.IsSpecial()) {
        dead = true;
        return false;
    }
    const auto* other = dynamic_cast<const Tuzzle*>(&absorbed);
    const int otherAmount = absorbed.GlorpAmount();
    const int soundIndex = std::clamp(otherAmount / 5, 0, 3);
    if (SoundHandle* sound = Pieces::SoundNamed(kAbsorbSounds[soundIndex])) {
        const PlayingBase* playing = Pieces::Playing();
        const std::int64_t chain = playing != nullptr ? std::max(playing->chainCount, 0) : 0;
        // The pitch rises with the chain: chain 3 plays at 59000, chain 11 at 99000, and from
        // chain 12 the cap of 100000 holds. The 64-bit product cannot overflow for a huge chain
        // count.
        sound->SetFrequency(static_cast<std::uint32_t>(std::min<std::int64_t>(chain * 5000 + 44000, 100000)));
        Pieces::PlayOnce(sound);
    }
    m_.reserved20 = 0;
    // Must come before the shove below, which tests and passes on the new size. A piece that is
    // not a Tuzzle counts as size 0.
    ApplySizeRule(otherAmount, other != nullptr ? other->m_.size : 0);
    // A result of size 4 or more pushes the tuzzles in the eight surrounding cells outwards: dc
    // and dr are both the offset of the neighbour and the direction of its shove.
    if (m_.size >= 4) {
        CauldraGrid& grid = Pieces::CurrentGrid();
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                if (dc == 0 && dr == 0) continue;
                GameItem* item = grid.GetCell(column + dc, row + dr);
                if (item != nullptr && item->IsTuzzle()) item->StartShove(dc, dr, m_.size);
            }
    }
    // A piece that is not a Tuzzle counts as having this tuzzle's own colour, so it can neither
    // recolour it nor start a flash.
    const int otherColour = other != nullptr ? other->m_.colour : m_.colour;
    const bool thisRainbow = m_.colour == kRainbow;
    const bool otherRainbow = otherColour == kRainbow;
    // True when exactly one side is a rainbow. The plain colour wins: a rainbow takes the other's
    // colour, and a plain tuzzle that absorbs a rainbow keeps its own. The flash starts before the
    // colour changes, so its sparkle is asked for in the old colour.
    if (thisRainbow != otherRainbow) {
        StartColourFlash();
        if (!otherRainbow) m_.colour = otherColour;
    } else if (m_.state == kIdle) {
        m_.state = kBounce;
        m_.stateTicks = kStateTicks;
    }
    // The animations belonged to the old size; IdleAndAntics picks the idle loop for the new one
    // once the body player has nothing current.
    body_.Stop();
    eyes_.Stop();
    return true;
}

// Starts the flying sprite from where both pieces are drawn at this moment, then marks the
// absorbed piece dead. The sprite gets its own copies of cell, position, colour and size, so it
// does not need the piece afterwards.
void Tuzzle::SpawnMergeSprite(GameItem& absorbed) {
    const auto* other = dynamic_cast<const Tuzzle*>(&absorbed);
    auto merge = std::make_unique<GlorpMerge>();
    merge->Start(GridCell{column, row}, KrPoint{absorbed.DrawnX(), absorbed.DrawnY()}, KrPoint{DrawnX(), DrawnY()},
                 GridCell{absorbed.column, absorbed.row}, other != nullptr ? other->m_.colour : m_.colour,
                 other != nullptr ? other->m_.size : 0);
    merge->SetLayer(15);
    Pieces::AppendObject(std::move(merge));
    absorbed.dead = true;
}

// Grows a tuzzle of size 0 or 1 by one size; larger ones are left alone.
void Tuzzle::AddGlorpUnit() {
    if (m_.size > 1) return;
    ++m_.amount;
    ++m_.size;
    // Takes the unit back when the amount would reach the grid's tuzzle_merges, while the size
    // still grows. With a limit of 3, amount 1 goes to 2 and stays, but amount 2 goes to 3 and
    // back to 2.
    if (m_.amount >= Pieces::CurrentGrid().tuzzle_merges) --m_.amount;
    Pieces::Burst("glorp", m_.colour, CenterX(), CenterY());
    if (m_.state == kIdle) {
        m_.state = kBounce;
        m_.stateTicks = kStateTicks;
    }
}

void Tuzzle::Shrink() {
    if (dragged || m_.size <= 0) return;
    const int old = m_.size;
    m_.size = old - 1;
    // The amount is set from the new size plus one, not reduced by one: size 3 with 7 glorp
    // becomes size 2 with 3 glorp.
    m_.amount = old;
    if (m_.state == kIdle) {
        m_.state = kBounce;
        m_.stateTicks = kStateTicks;
    }
    Pieces::Burst("glorp", m_.colour, CenterX(), CenterY());
}

void Tuzzle::Splat() {
    // Keeps the size inside the three entries of kSplatSounds. The method only makes the sound and
    // the burst; removing the tuzzle is up to the caller.
    if (m_.size < 0 || m_.size > 2) return;
    Pieces::PlayOnce(Pieces::SoundNamed(kSplatSounds[m_.size]));
    Pieces::Burst("splat", m_.colour, CenterX(), CenterY());
}

void Tuzzle::StartColourFlash() {
    // Back to 0 because StateStep leaves the counter at kFlashTicks when a flash ends. The new
    // state replaces a landing or bounce in progress.
    m_.flashTicks = 0;
    m_.state = kFlash;
    Pieces::Burst("sparkle", m_.colour, CenterX(), CenterY());
    Pieces::PlayOnce(Pieces::SoundNamed(kFlashSound));
}

bool Tuzzle::Moving() const {
    const PlayingBase* playing = Pieces::Playing();
    return playing != nullptr && playing->moveUnderWay;
}

// Refused while a move is under way. Otherwise it lifts the tuzzle to the hover layer and starts
// the glow; HoverStep does the rest, down to putting the layer back when the glow has faded out.
void Tuzzle::StartHover() {
    if (!IsDraggable() || Moving()) return;
    SetLayer(kHoverLayer);
    m_.glowIn = kGlowTicks;
    m_.glowOut = 0;
    m_.hovered = true;
}

// Switches the antics off, and stops the body only if they were on and a small tuzzle is in its
// idle loop. A drop or an antic in progress is left to finish.
void Tuzzle::EndFirstIdle() {
    const bool was = m_.anticsEnabled;
    m_.anticsEnabled = false;
    if (was && m_.size <= 2 && body_.IsPlaying(kIdleNames[m_.size])) body_.Stop();
}

void Tuzzle::PlayBlink(int index) {
    const char* name = nullptr;
    switch (m_.size) {
        case 0: name = index == 0 ? "SMALL_EYE_JIGGLE" : index == 1 ? "SMALL_BLINK" : "SMALL_SLEEPY_BLINK"; break;
        case 1: name = "MED_BLINK"; break;
        case 2: name = "LARGE_BLINK"; break;
        default: return;
    }
    eyes_.SetAnimation(name, false);
}

// Returns false if nothing was started: the size is not 0, the index is outside 0 to 2, or the
// colour has no antic there. Where two names exist, a coin toss chooses.
bool Tuzzle::PlayColourAntic(int index) {
    if (m_.size != 0 || index < 0 || index > 2) return false;
    const Antic& antic = kAntics[m_.colour][index];
    if (antic.first == nullptr) return false;
    const char* name = antic.first;
    if (antic.second != nullptr && platform::Random() % 2 != 0) name = antic.second;
    body_.SetAnimation(name, false);
    return true;
}

int Tuzzle::AnticPeriod(int index) {
    // In ticks. At the 125 a second that kHoverThinkTicks implies (625 for five seconds), these
    // are 90, 30 and 10 seconds, so antics come more often as the level goes on.
    static constexpr int kPeriods[3] = {11250, 3750, 1250};
    return kPeriods[std::clamp(index, 0, 2)];
}

// Nothing in the first 30 seconds, then index 0 up to two minutes, 1 up to four minutes, and 2
// from there on. With no playing state the caller passes 0 ms and so gets no antics.
int Tuzzle::AnticIndex(std::uint32_t levelMs) {
    if (levelMs < 30000) return -1;
    if (levelMs < 120000) return 0;
    if (levelMs < 240000) return 1;
    return 2;
}

void Tuzzle::IdleAndAntics() {
    body_.Advance(m_.tickCounter);
    eyes_.Advance(m_.tickCounter);
    // A follow-up took over: the player names what it plays, so that a save
    // finds it again.
    if (body_.current && body_.current->name != body_.name) body_.name = body_.current->name;
    if (eyes_.current && eyes_.current->name != eyes_.name) eyes_.name = eyes_.current->name;
    if (!body_.current) {
        // Restarting the counter with each new idle loop also restarts the wait for the next
        // antic.
        m_.tickCounter = 0;
        body_.SetAnimation(kIdleNames[std::clamp(m_.size, 0, kSizes - 1)], true);
        if (m_.size <= 2 && body_.current) {
            // Starts the loop at a random frame so that neighbours do not breathe in step. A
            // number at or past the frame count is dropped: with 10 frames, 10 to 15 leave the
            // frame as SetAnimation set it.
            const int start = platform::Random() % 16;
            if (start < body_.current->frameCount) body_.frame = start;
        }
    }
    if (m_.size > 2 || !m_.anticsEnabled) return;
    const PlayingBase* playing = Pieces::Playing();
    const int index = AnticIndex(playing != nullptr ? playing->levelClock.Elapsed() : 0);
    if (index < 0) return;
    // An antic is due when offset plus counter is a multiple of the period. With offset 5000 and
    // period 3750 that first happens at tick 2500, where the sum is 7500.
    const std::int64_t t = static_cast<std::int64_t>(idleOffset_) + m_.tickCounter;
    if (t % AnticPeriod(index) != 0) return;
    const bool firstOdd = platform::Random() % 2 != 0;
    const bool secondOdd = platform::Random() % 2 != 0;
    // Both tosses must come up odd, so one due tick in four goes on. Half of those try the colour
    // antic, with a blink as fallback, and the other half blink.
    if (!firstOdd || !secondOdd || dragged) return;
    if (platform::Random() % 2 == 0) {
        if (!PlayColourAntic(index)) PlayBlink(index);
    } else {
        PlayBlink(index);
    }
}

// Runs the hover in stages: glow in, hold while the pointer stays on the cell, glow out, end. A
// drag ends it at once from any stage.
void Tuzzle::HoverStep() {
    if (m_.hovered) {
        if (dragged) {
            m_.hovered = false;
            m_.glow = 0;
            m_.spoken = false;
        } else if (m_.glowIn > 0) {
            const double n = --m_.glowIn;
            const double f = 1 - n / kGlowTicks;
            // Eases from about -0.2 up to 0, and Draw uses 1 + glow as the scale. Halfway, with 10
            // ticks left, f is 0.5 and glow -0.15, so the picture is at 0.85 of its size.
            m_.glow = 0.2 * f * f - 0.2;
        } else if (m_.glowOut > 0) {
            const double n = --m_.glowOut;
            m_.glow = -0.2 * std::sqrt(1 - n / kGlowTicks);
            if (m_.glowOut == 0) {
                SetLayer(kGridLayer);
                m_.spoken = false;
                m_.hovered = false;
            }
        } else {
            const CauldraGrid& grid = Pieces::CurrentGrid();
            const int left = column * grid.square_size + grid.grid_x_origin;
            const int top = row * grid.square_size + grid.grid_y_origin;
            int px = 0, py = 0;
            // The pointer is tested against the grid cell, not the drawn position, with the right
            // and bottom edges outside. If the host gives no pointer position, the hover simply
            // holds.
            if (GetEngineHost().GetMousePos(&px, &py) &&
                (px < left || px >= left + grid.square_size || py < top || py >= top + grid.square_size))
                m_.glowOut = kGlowTicks;
        }
    }
    // The hover thought.
    if (m_.hovered && CurrentBalloon() == nullptr) {
        if (m_.hoverTicks < kMaxCount) ++m_.hoverTicks;
    } else {
        m_.hoverTicks = 0;
    }
    // The spoken flag allows one thought per hover and is cleared when the hover ends. During a
    // move the thought is put off, not lost, as the count stays above the threshold.
    if (m_.hoverTicks >= kHoverThinkTicks && !m_.spoken && !Moving()) {
        Think(Pieces::CurrentGrid().square_size * 3 / 2);
        m_.spoken = true;
    }
}

void Tuzzle::StateStep() {
    const double c = m_.tickCounter;
    switch (m_.state) {
        case kFlash:
            ++m_.flashTicks;
            if (m_.flashTicks >= kFlashTicks) {
                m_.flashTicks = kFlashTicks;
                m_.state = kIdle;
                m_.scaleX = m_.scaleY = 1;
            }
            break;
        case kLanding:
        case kBounce: {
            // A loaded tuzzle may be bouncing with 0 ticks left; this then gives -1 and the branch
            // below settles it to idle.
            const int n = --m_.stateTicks;
            if (n > 0) {
                const double t = (kStateTicks - n) / static_cast<double>(kStateTicks);
                // A wobble that dies away: t runs from 0 to 1 and the swing shrinks with it, so at
                // 30 ticks left the scale stays within 0.95 and 1.05. A bounce scales both ways, a
                // landing only the height.
                const double s = 1 + 0.1 * (1 - t) * std::sin(c / (t + 1));
                m_.scaleY = s;
                m_.scaleX = m_.state == kBounce ? s : 1.0;
            } else {
                m_.stateTicks = 0;
                m_.state = kIdle;
                m_.scaleX = m_.scaleY = 1;
            }
            break;
        }
        default: break;
    }
}

void Tuzzle::Update() {
    Talker<GameItem>::Update();
    if (m_.tickCounter < kMaxCount) ++m_.tickCounter;
    IdleAndAntics();
    // Cleared every tick before StateStep sets them again. A flash sets no scale while it runs, so
    // without this a bounce cut off by a flash would stay frozen in its last squash.
    m_.scaleX = m_.scaleY = 1.0;
    HoverStep();
    StateStep();
}

void Tuzzle::StartFalling() {
    m_.reserved20 = 0;
    Talker<GameItem>::StartFalling();
}

void Tuzzle::Landed() {
    Talker<GameItem>::Landed();
    // A bounce or flash already running goes on and swallows the landing effect.
    if (m_.state != kIdle) return;
    if (m_.size <= 2) {
        body_.SetAnimation(kDropNames[std::max(m_.size, 0)], false);
    } else {
        m_.state = kLanding;
        m_.stateTicks = kStateTicks;
    }
}

// --- Drawing

KrTiledOverlay* Tuzzle::BodyPicture() const {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr || m_.size < 0 || m_.size >= kSizes || m_.colour < 0 || m_.colour >= kTuzzleColours)
        return nullptr;
    // The bank holds the bodies size by size, with the colours together inside each: size 2,
    // colour 3 is entry 2 * 8 + 3 = 19.
    return &bank->TuzzleBody[static_cast<std::size_t>(m_.size * kTuzzleColours + m_.colour)];
}

void Tuzzle::DrawBody(Pyxa::Graphics& g, double sx, double sy, int opacity) {
    KrTiledOverlay* picture = BodyPicture();
    if (picture == nullptr) return;
    int tile = 0;
    // Larger sizes, and animations that bring their own strip, use tile 0 here, since the frame
    // numbers of such a strip do not apply to this picture.
    if (m_.size <= 2 && body_.current && !TuzzleAnimations::HasOwnStrip(body_.current->name) && body_.frame >= 0 &&
        body_.frame < std::min(body_.current->frameCount, KrFrameAnimation::kMaxFrames))
        tile = body_.current->frames[body_.frame];
    // A negative frame means no body is drawn for it.
    if (tile < 0) return;
    picture->SetTile(tile);
    picture->SetAngle(0);
    picture->SetScale(sx, sy);
    picture->SetTransparency(std::clamp(100 - opacity, 0, 100));
    // Scaled about the bottom centre of the cell, so a squash sits on the floor.
    const int w = picture->GetTileWidth();
    const int h = picture->GetTileHeight();
    // With a 64 by 64 tile and both scales 1.1, x moves by -3 and y by -6: the extra width is
    // split between both sides and the extra height goes upwards.
    picture->SetPos(DrawnX() + static_cast<int>(std::lround((w - w * sx) / 2)),
                    DrawnY() + static_cast<int>(std::lround(h - h * sy)));
    picture->KrOverlay::Draw(g);
    ResetLook(*picture);
}

void Tuzzle::DrawEyes(Pyxa::Graphics& g, int x, int y) {
    Overlays* bank = Pieces::Bank();
    // Size 6 gets no separate eyes.
    if (bank == nullptr || m_.size >= 6) return;
    KrTiledOverlay* blink = m_.size == 0 ? &bank->EyesSm : m_.size == 1 ? &bank->EyesMed : &bank->EyesLrg;
    if (eyes_.current) {
        const std::string& name = eyes_.current->name;
        // These two animations are drawn from their own strip; the other blinks take their frames
        // from the picture chosen for the size.
        if (name == "SMALL_SLEEPY_BLINK" || name == "SMALL_EYE_JIGGLE") {
            if (eyes_.current->strip != nullptr) ResetLook(*eyes_.current->strip);
            eyes_.Draw(g, x, y);
        } else {
            ResetLook(*blink);
            eyes_.DrawWithImage(g, x, y, blink);
        }
        return;
    }
    // Open eyes: the breathing strip of the small forms follows the body's frame.
    KrTiledOverlay* open = blink;
    int tile = 0;
    if (m_.size <= 2) {
        open = m_.size == 0 ? &bank->EyesSmIdle : m_.size == 1 ? &bank->EyesMedIdle : &bank->EyesLrgIdle;
        // The same frame test as in DrawBody, so eyes and body stay in step; keep the two alike. A
        // negative frame becomes tile 0 here, and so does a tile past the end of the strip.
        if (body_.current && !TuzzleAnimations::HasOwnStrip(body_.current->name) && body_.frame >= 0 &&
            body_.frame < std::min(body_.current->frameCount, KrFrameAnimation::kMaxFrames))
            tile = std::max(body_.current->frames[body_.frame], 0);
    }
    if (tile >= open->GetTileCount()) tile = 0;
    ResetLook(*open);
    open->SetTile(tile);
    open->SetPos(x, y);
    open->KrOverlay::Draw(g);
}

void Tuzzle::DrawIdleAnims(Pyxa::Graphics& g) {
    if (m_.size > 6) {
        char text[64];
        std::snprintf(text, sizeof text, "%s: size==%d OUT OF RANGE", SavedClassName(), m_.size);
        RaiseFoundationError(text, "Tuzzle::DrawIdleAnims", "");
    }
    // An animation with its own strip replaces the whole picture, so neither the body nor the eyes
    // are drawn over it.
    if (body_.current && TuzzleAnimations::HasOwnStrip(body_.current->name)) {
        if (body_.current->strip != nullptr) ResetLook(*body_.current->strip);
        body_.Draw(g, DrawnX(), DrawnY());
        return;
    }
    DrawBody(g, 1, 1, 100);
    DrawEyes(g, DrawnX(), DrawnY());
}

void Tuzzle::Draw(Pyxa::Graphics& g) {
    if (!m_.visible) return;
    // The plain path draws at fixed scale and full opacity; m_.scaleX, m_.scaleY and m_.opacity
    // count only below, when the tuzzle is hovered or in another state.
    if (!m_.hovered && m_.state == kIdle) {
        DrawIdleAnims(g);
        return;
    }
    Overlays* bank = Pieces::Bank();
    const int half = Pieces::CurrentGrid().square_size / 2;
    // Drawn before the body so that the glow lies behind it, centred on the cell. Sizes from 2 up
    // share the large picture.
    if (m_.hovered && bank != nullptr) {
        KrTiledOverlay& glow = m_.size == 0   ? bank->MouseoverSm[static_cast<std::size_t>(m_.colour)]
                               : m_.size == 1 ? bank->MouseoverMed[static_cast<std::size_t>(m_.colour)]
                                              : bank->MouseoverLrg[static_cast<std::size_t>(m_.colour)];
        glow.SetTile(0);
        glow.SetAngle(0);
        glow.SetTransparency(0);
        glow.SetScale(1 + m_.glow, 1 + m_.glow);
        glow.SetCenter(DrawnX() + half, DrawnY() + half);
        glow.KrOverlay::Draw(g);
        ResetLook(glow);
    }
    DrawBody(g, m_.scaleX, m_.scaleY, m_.opacity);
    DrawEyes(g, DrawnX(), DrawnY());
    if (m_.state == kFlash && bank != nullptr) {
        KrOverlay& flash = bank->ColorFlash;
        // ColorFlash borrows the rainbow picture the first time it is needed and keeps it for
        // later flashes.
        if (!flash.HasImage() && bank->RainbowEffect.HasImage()) flash.CopyImageFrom(bank->RainbowEffect);
        const double t = m_.flashTicks / static_cast<double>(kFlashTicks);
        // Over the 40 ticks the flash shrinks from 1.5 to 0.25, turns from 90 to 0 and goes from
        // fully transparent to 35. At tick 10, t is 0.25: scale 1.1875, transparency 68, angle 67
        // times 1000.
        flash.SetScale(1.5 - 1.25 * t, 1.5 - 1.25 * t);
        const int transparency = 100 - static_cast<int>(std::trunc(65 * std::sqrt(t)));
        if (transparency >= 0 && transparency <= 100) flash.SetTransparency(transparency);
        flash.SetAngle(static_cast<int>(std::trunc(90 - 90 * t)) * 1000);
        flash.SetCenter(DrawnX() + half, DrawnY() + half);
        flash.KrOverlay::Draw(g);
    }
}

// --- Saved form

bool Tuzzle::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        // On saving, each call stands before "&& ok", so the later parts are still written after
        // one fails. The order here must match the order of the reads below.
        bool ok = body_.Serialize(stream);
        ok = eyes_.Serialize(stream) && ok;
        m_.Write(bytes);
        ok = Kr::SerializeBytes(bytes, sizeof bytes, stream) && ok;
        std::int32_t offset = idleOffset_;
        ok = Kr::SerializeValue(offset, stream) && ok;
        return Talker<GameItem>::Serialize(stream) && ok;
    }
    // Loads into copies and commits them only once all checks of this layer pass, so a damaged
    // record leaves these members as they were. The copies start from the live players and so keep
    // the lists set in the constructor.
    AnimationPlayer body = body_;
    AnimationPlayer eyes = eyes_;
    if (!body.Serialize(stream)) return Pieces::NoteLoadFailure("Tuzzle: its body animation is short or damaged");
    if (!eyes.Serialize(stream)) return Pieces::NoteLoadFailure("Tuzzle: its eyes animation is short or damaged");
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("Tuzzle: the record ends inside its block");
    Block block;
    if (!block.Read(bytes)) return Pieces::NoteLoadFailure("Tuzzle: a flag or padding byte is damaged");
    if (const char* problem = block.Problem()) return Pieces::NoteLoadFailure(std::string("Tuzzle: ") + problem);
    std::int32_t offset = 0;
    if (!Kr::SerializeValue(offset, stream)) return Pieces::NoteLoadFailure("Tuzzle: the record ends at its idle offset");
    if (offset < 3750 || offset > 7500) return Pieces::NoteLoadFailure("Tuzzle: its idle offset is outside 3750..7500");
    body_ = body;
    eyes_ = eyes;
    m_ = block;
    idleOffset_ = offset;
    // The base layers come last in the record and are read after the commit, so a failure there
    // returns false with the tuzzle's own members already replaced.
    return Talker<GameItem>::Serialize(stream);
}

// The caller owns the returned object and must delete it or hand it to an owner.
GameItem* MakeTuzzle() { return new Tuzzle(); }
