/*
 * Runs and draws three machines at the edge of the playing screen: a box that turns pieces into
 * prizes, an energy beam, and a machine that slides up from the bottom. Each keeps what must
 * survive a save in a State block, and one shared template writes, reads and checks all three
 * blocks. In the box, added pieces move it from frame to frame until the egg breaks; a prize then
 * flies to its place, fades in and brings a new box. Drawing reads that state and takes pictures
 * from the shared bank when needed, so a missing bank leaves them undrawn.
 */
#include "game/screen/hud_machines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "foundation/math/kr_math.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/lil_rock.h"
#include "game/screen/screen_draw.h"
#include "game/screen/screen_effects.h"

using Pieces::GetInt32;
using Pieces::PutInt32;
using ScreenDraw::Look;

namespace {

constexpr const char* kSoundNextStep = "states/playing/mystery_box/next_step_revealed.ogg";
constexpr const char* kSoundCracks = "states/playing/mystery_box/box_cracks_open.ogg";
constexpr const char* kSoundFloats = "states/playing/mystery_box/egg_floats.ogg";
constexpr const char* kSoundBreaks = "states/playing/mystery_box/egg_breaks.ogg";
constexpr const char* kSoundAppears = "states/playing/mystery_box/glorpmal_appears.ogg";
constexpr const char* kSoundReappears = "states/playing/mystery_box/box_reappears.ogg";

// The flight ends at these points, which are centres for the flying light. The three tables below
// are the drawing positions of the prizes themselves. All four are indexed by the prize's number
// within its series.
constexpr KrPoint kPrizeTargets[MysteryBox::kPrizePlaces] = {{634, 34}, {764, 40}, {749, 570}, {170, 536}, {30, 570}};
constexpr KrPoint kCritterPlaces[MysteryBox::kPrizePlaces] = {{568, -6}, {695, -13}, {673, 508}, {111, 478}, {0, 508}};
constexpr KrPoint kShadePlaces[MysteryBox::kPrizePlaces] = {{657, 41}, {743, 12}, {712, 545}, {148, 499}, {59, 521}};
constexpr KrPoint kHatPlaces[MysteryBox::kPrizePlaces] = {{638, 19}, {728, 1}, {724, 548}, {136, 489}, {39, 499}};
constexpr int kEggX = 721;
constexpr int kEggY = 353;
// Saved positions must stay strictly inside this limit on either side, so the differences taken
// during a flight stay far from overflowing 32 bits.
constexpr std::int32_t kCoordLimit = 1 << 20;
// Update counters count on for years of play below this; a saved one beyond it is damage.
constexpr std::int32_t kMaxCounter = 1 << 30;

using ScreenDraw::Trunc;
bool In(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }
bool InCoords(std::int32_t v) { return v > -kCoordLimit && v < kCoordLimit; }

using Pieces::Bank;

// Writes one byte per flag. Callers pass false for padding, which is how padding comes to be saved
// as 0.
void PutFlags(std::uint8_t* at, std::initializer_list<bool> flags) {
    for (bool f : flags) *at++ = f ? 1 : 0;
}

// S supplies Write, Read and Problem, and N is its block size. On loading, the caller's state is
// assigned only after every check has passed, so a refused record leaves it as it was.
template <class S, std::size_t N>
bool SerializeState(S& state, SaveStream stream, const char* name) {
    std::uint8_t bytes[N] = {};
    if (!stream.loading) {
        state.Write(bytes);
        return Kr::SerializeBytes(bytes, N, stream);
    }
    const std::string who = name;
    if (!Kr::SerializeBytes(bytes, N, stream)) return Pieces::NoteLoadFailure(who + ": the record ends inside its block");
    S loaded;
    loaded.Read(bytes);
    if (const char* problem = loaded.Problem()) return Pieces::NoteLoadFailure(who + ": " + problem);
    // Flags are 0 or 1 and padding 0: a loaded block saves the bytes it was read from.
    std::uint8_t again[N] = {};
    loaded.Write(again);
    // A flag byte of 2, for example, reads as true but is written back as 1, so the two blocks
    // differ and the record is refused.
    if (std::memcmp(again, bytes, N) != 0) return Pieces::NoteLoadFailure(who + ": a flag or padding byte is damaged");
    state = loaded;
    return true;
}

}  // namespace

// ===================================================================== MysteryBox

void MysteryBox::State::Write(std::uint8_t* at) const {
    // The layout is four flag bytes, eight words from 4, four flag bytes at 36 and sixteen words
    // from 40, ending at byte 103. Read lists the same fields in the same order, and a change to
    // one must be made in both.
    PutFlags(at, {animating, crossFade, false, false});
    const std::int32_t words[] = {stageFrame, current, next, last, duration, frameCountdown, fade, piecesAdded};
    for (std::size_t i = 0; i < 8; ++i) PutInt32(at + 4 + 4 * i, words[i]);
    PutFlags(at + 36, {shadesComplete, crittersComplete, false, false});
    const std::int32_t rest[] = {seriesPrizes, shades,          hats,           newestOpacity, charge,
                                 updateCounter, flightCounter, flightWait,     prizeCountdown, flightCountdown,
                                 prizeX,        prizeY,         startX,         startY,         targetX,
                                 targetY};
    for (std::size_t i = 0; i < 16; ++i) PutInt32(at + 40 + 4 * i, rest[i]);
}

// Padding is not looked at here; SerializeState finds damage there by writing the block again.
void MysteryBox::State::Read(const std::uint8_t* at) {
    animating = at[0] != 0;
    crossFade = at[1] != 0;
    std::int32_t* words[] = {&stageFrame, &current, &next, &last, &duration, &frameCountdown, &fade, &piecesAdded};
    for (std::size_t i = 0; i < 8; ++i) *words[i] = GetInt32(at + 4 + 4 * i);
    shadesComplete = at[36] != 0;
    crittersComplete = at[37] != 0;
    std::int32_t* rest[] = {&seriesPrizes, &shades,  &hats,    &newestOpacity, &charge,  &updateCounter,
                            &flightCounter, &flightWait, &prizeCountdown, &flightCountdown, &prizeX, &prizeY,
                            &startX,        &startY,     &targetX,        &targetY};
    for (std::size_t i = 0; i < 16; ++i) *rest[i] = GetInt32(at + 40 + 4 * i);
}

const char* MysteryBox::State::Problem() const {
    // -1 means that no box is drawn, the state between the breaking of the egg and the new box.
    if (!In(stageFrame, -1, kFrames - 1)) return "its stage frame is out of range";
    // next may be one past the last frame: a sequence that ends at frame 12 leaves current at 12
    // and next at 13.
    if (!In(current, -1, kFrames - 1) || !In(next, 0, kFrames) || !In(last, 0, kFrames - 1))
        return "a frame is out of range";
    // Keeping the countdown within the duration keeps the progress in UpdateAnimation between 0
    // and 1, and so the fade between 0 and 100.
    if (!In(duration, 0, 300) || !In(frameCountdown, 0, duration)) return "its frame timing is out of range";
    // A running sequence must be able to end.
    if (animating && (frameCountdown < 1 || current >= last || next != current + 1))
        return "its running sequence cannot end";
    if (!In(fade, 0, 100) || !In(newestOpacity, 0, 100)) return "an opacity is out of range";
    if (!In(piecesAdded, 0, 9)) return "its piece count is out of range";
    if (!In(seriesPrizes, 0, kPrizePlaces) || !In(shades, 0, 5) || !In(hats, 0, 5)) return "a prize count is out of range";
    if (!In(charge, 0, kMaxCharge)) return "its charge is out of range";
    if (!In(updateCounter, 0, kMaxCounter) || !In(flightCounter, 0, kMaxCounter)) return "a counter is out of range";
    if (!In(flightWait, 0, kFlightWait) || !In(prizeCountdown, 0, kPrizeFade) || !In(flightCountdown, 0, kFlightUpdates))
        return "a flight countdown is out of range";
    for (std::int32_t v : {prizeX, prizeY, startX, startY, targetX, targetY})
        if (!InCoords(v)) return "a flight position is out of range";
    return nullptr;
}

MysteryBox::MysteryBox() : KrOverlay(12) {}

// The duration counts for each step and not for the whole sequence: frames 4 to 8 at 150 take four
// steps, 600 updates. stageFrame moves to the last frame at once, but Draw ignores it until the
// sequence is over. The duration must be above 0, or UpdateAnimation will not advance.
void MysteryBox::PlayFrames(int duration, int first, int last, bool crossFade) {
    state.animating = true;
    state.crossFade = crossFade;
    state.current = first;
    state.next = first + 1;
    state.last = state.stageFrame = last;
    state.duration = state.frameCountdown = duration;
}

void MysteryBox::AddPiece() {
    if (IsFinished()) return;
    // The count before this piece selects the step, so the ninth piece arrives with 8 and breaks
    // the egg. EndBoxCycle sets the count back to 0 with the new box.
    const int s = state.piecesAdded;
    if (s > 8) return;  // the egg has broken: nothing until the new box
    ++state.piecesAdded;
    switch (s) {
        case 0:
        case 1:
        case 2:
            PlayFrames(300, s, s + 1, false);
            ScreenEffects::PlaySound(kSoundNextStep);
            break;
        case 3:
            PlayFrames(300, 3, 4, false);
            ScreenEffects::PlaySound(kSoundNextStep);
            ScreenEffects::PlaySound(kSoundCracks);
            break;
        case 4:
            PlayFrames(150, 4, 8, false);
            ScreenEffects::PlaySound(kSoundNextStep);
            break;
        case 5:
            // No sequence is started here. One still running plays on, and frame 9 shows when it
            // ends. Reaching stage 9 also lets UpdateCharge begin to raise the egg.
            state.stageFrame = 9;
            ScreenEffects::PlaySound(kSoundFloats);
            ScreenEffects::PlaySound(kSoundNextStep);
            break;
        case 6:
        case 7:
            // Piece 6 plays frames 10 to 11 and piece 7 plays 11 to 12.
            PlayFrames(300, s + 4, s + 5, false);
            ScreenEffects::PlaySound(kSoundNextStep);
            break;
        default:
            BreakEgg();
            break;
    }
}

// Scatters the bits, pays the coins and starts the prize's flight. The target is fixed now, from
// the number of prizes already in the series, before CountPrize raises that number on landing.
void MysteryBox::BreakEgg() {
    Overlays* bank = Bank();
    for (int i = 0; i < kEggBits; ++i) {
        auto bit = std::make_unique<LILROCK>();
        const int x = kEggX + RandomInt(-30, 30);
        const int y = kEggY + RandomInt(-30, 30);
        bit->Launch(bank != nullptr ? &bank->Mystery.Eggbits : nullptr, 1.0, x, y);
        Pieces::AppendObject(std::move(bit));
    }
    ScreenEffects::Burst({0, ScreenEffects::Emitter::kPulse, ScreenEffects::Particle::kStandard,
                          bank != nullptr ? &bank->Pulse : nullptr, kEggX, kEggY});
    ScreenEffects::PlaySound(kSoundBreaks);
    if (PlayingBase* playing = Pieces::Playing()) playing->AddCoins(kEggCoins, 0);
    // The box is gone: no frame of it is drawn any more.
    state.stageFrame = -1;
    // Stops a sequence that may still be running; otherwise Draw would go on showing its frames
    // instead of the empty stage.
    state.animating = false;
    state.flightWait = kFlightWait;
    state.startX = state.prizeX = kEggX;
    state.startY = state.prizeY = kEggY;
    // The count may reach kPrizePlaces, one past the table's last index, hence the clamp.
    const KrPoint target = kPrizeTargets[std::clamp(state.seriesPrizes, 0, kPrizePlaces - 1)];
    state.targetX = target.x;
    state.targetY = target.y;
}

// At frame 9 the charge grows by one on updates divisible by 3. On reaching its maximum it starts
// the cross-fade to frame 10, which makes stageFrame 10 at once, so from the next update the
// charge falls by 2 each time. At other frames it stays as it is.
void MysteryBox::UpdateCharge() {
    if (state.stageFrame == 9) {
        // The order of the conditions matters: the charge is raised only after the first two hold,
        // and the sequence starts only on the update that reaches the maximum.
        if (state.charge < kMaxCharge && state.updateCounter % 3 == 0 && ++state.charge == kMaxCharge)
            PlayFrames(30, 9, 10, true);
    } else if (state.stageFrame == 10) {
        state.charge = std::max(0, state.charge - 2);
    }
}

void MysteryBox::Sparkle(int x, int y) {
    Overlays* bank = Bank();
    ScreenEffects::Burst({0, ScreenEffects::Emitter::kSparkle, ScreenEffects::Particle::kAdditive,
                          bank != nullptr ? &bank->Sparkles : nullptr, x, y});
}

void MysteryBox::UpdateAnimation() {
    // The test of the duration also guards the division below.
    if (!state.animating || state.duration <= 0) return;
    const int k = state.frameCountdown;
    const double r = 1.0 - static_cast<double>(k) / state.duration;
    // Squaring makes the next frame come in slowly and then faster: halfway through a step the
    // fade is 25, not 50.
    state.fade = Trunc(r * r * 100.0);
    if (k % 10 == 0) Sparkle(RandomInt(672, 770), RandomInt(296, 376));
    if (--state.frameCountdown > 0) return;
    // The frame that was fading in becomes the current one as the fade returns to 0, so the
    // picture does not jump between steps.
    ++state.current;
    ++state.next;
    state.fade = 0;
    if (state.current >= state.last)
        state.animating = false;
    else
        state.frameCountdown = state.duration;
}

// Prizes come in three rounds of five. The first raises only seriesPrizes, the second also counts
// shades, and the third, once shadesComplete is set, counts hats.
void MysteryBox::CountPrize() {
    if (state.crittersComplete && state.shades < 5) {
        ++state.seriesPrizes;
        ++state.shades;
    } else {
        if (state.shadesComplete) ++state.hats;
        ++state.seriesPrizes;
    }
    state.seriesPrizes = std::min(state.seriesPrizes, kPrizePlaces);
    state.hats = std::min(state.hats, 5);
    // Hides the new prize at first; UpdatePieceFlight brings it up to 100 while it fades in.
    state.newestOpacity = 0;
}

void MysteryBox::EndBoxCycle() {
    // After the fifth hat of the third round no new box comes: the stage stays empty and
    // piecesAdded stays at 9.
    if (!(state.shadesComplete && state.hats == 5)) {
        state.duration = state.frameCountdown = kBoxFade;
        // From -1 to 0 is a one-step sequence that fades the closed box in over nothing.
        state.current = -1;
        state.next = 0;
        state.stageFrame = 0;
        state.last = 0;
        state.animating = true;
        state.crossFade = false;
        ScreenEffects::PlaySound(kSoundReappears);
        state.piecesAdded = 0;
    }
    state.newestOpacity = 100;
    // The count starts again for the next round. The prizes already won stay on screen because
    // Draw shows a completed strip in full whatever the count says.
    if (state.seriesPrizes == kPrizePlaces) {
        state.seriesPrizes = 0;
        if (state.crittersComplete)
            state.shadesComplete = true;
        else
            state.crittersComplete = true;
    }
}

// Runs the three phases of a prize one after another: the wait after the egg breaks, the flight to
// its place, and the fade-in there. Each phase sets the countdown of the next when it ends, and
// the end of the fade closes the box cycle.
void MysteryBox::UpdatePieceFlight() {
    if (!IsFlightActive()) return;
    if (state.flightWait > 0) {
        ++state.flightCounter;
        if (--state.flightWait == 0) state.flightCountdown = kFlightUpdates;
    } else if (state.prizeCountdown > 0) {
        ++state.flightCounter;
        const int e = --state.prizeCountdown;
        // With half of the fade left the opacity is 50; at the last update it is exactly 100.
        state.newestOpacity = Trunc((1.0 - e / static_cast<double>(kPrizeFade)) * 100.0);
        if (e == 0) EndBoxCycle();
    } else {
        ++state.flightCounter;
        const int e = --state.flightCountdown;
        const double f = 1.0 - e / static_cast<double>(kFlightUpdates);
        // The wobble moves the prize by at most a pixel. It is 1, not 0, at the end of the flight,
        // so the exact target is written again on landing.
        const double wobble = std::cos(2.0 * std::numbers::pi * f);
        state.prizeX = Trunc(state.startX + (state.targetX - state.startX) * f + wobble);
        state.prizeY = Trunc(state.startY + (state.targetY - state.startY) * f + wobble);
        if (e == 0) {
            state.prizeCountdown = kPrizeFade;
            state.prizeX = state.targetX;
            state.prizeY = state.targetY;
            ScreenEffects::PlaySound(kSoundAppears);
            CountPrize();
        }
    }
    // Sparkles follow the prize in all three phases. During the wait it still stands where the egg
    // broke.
    if (state.updateCounter % 10 == 0)
        Sparkle(state.prizeX + RandomInt(-10, 10), state.prizeY + RandomInt(-10, 10));
}

// Frames 0 to 3 are the box itself, 4 to 7 the box with its lid moving, 8 the open box, 9 the egg
// in it and 10 to 12 the egg alone. Other values, such as -1 or 13, draw nothing, and the
// sequences rely on that.
void MysteryBox::DrawFrame(Pyxa::Graphics& g, int frame, int opacity) {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& m = bank->Mystery;
    Look look;
    look.opacity = opacity;
    const auto at = [&](KrTiledOverlay& o, int tile, int x, int y) {
        Look l = look;
        l.tile = tile;
        ScreenDraw::At(g, &o, x, y, l);
    };
    // Called after the egg is drawn, so the light and the cover lie over it.
    const auto eggLightAndCover = [&] {
        Look light;
        light.tile = 0;
        light.additive = true;
        // The light swings between about a quarter and a third of the given opacity, so it fades
        // along with its frame.
        light.opacity = Trunc(opacity * (0.3 + 0.05 * std::sin(state.updateCounter / 20.0)));
        ScreenDraw::At(g, &m.EggLight, 693, 141, light);
        at(m.EggCover, 0, 698, 311);
    };
    // The charge lifts the egg by one pixel per point: a charge of 10 draws it at 310.
    const int eggY = 320 - state.charge;
    if (frame >= 0 && frame <= 3) {
        at(m.TheBox, frame, 678, 305);
    } else if (frame >= 4 && frame <= 7) {
        at(m.TheBox, 3, 678, 305);
        at(m.BoxLid, frame - 4, 676, 241);
    } else if (frame == 8) {
        at(m.TheBox, 3, 678, 305);
        at(m.BoxLid, 3, 676, 241);
        eggLightAndCover();
    } else if (frame == 9) {
        at(m.TheBox, 3, 678, 305);
        at(m.BoxLid, 3, 676, 241);
        at(m.TheEgg, 2, 697, eggY);
        eggLightAndCover();
    } else if (frame == 10) {
        at(m.TheEgg, state.charge > 0 ? 1 : 0, 697, eggY);
    } else if (frame == 11) {
        at(m.TheEgg, 3, 697, eggY);
    } else if (frame == 12) {
        at(m.TheEgg, 4, 697, eggY);
    }
}

void MysteryBox::Draw(Pyxa::Graphics& g) {
    if (state.animating) {
        // Without a cross-fade the old frame stays fully opaque under the new one, so the box does
        // not turn see-through halfway.
        DrawFrame(g, state.current, state.crossFade ? 100 - state.fade : 100);
        DrawFrame(g, state.next, state.fade);
    } else {
        DrawFrame(g, state.stageFrame, 100);
    }
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& m = bank->Mystery;
    // Draws the first count prizes, or all of them for a completed strip. With a count of 3,
    // prizes 0 and 1 are opaque and prize 2, the newest, has newestOpacity.
    const auto prizes = [&](KrTiledOverlay& strip, const KrPoint* places, int count, bool complete) {
        for (int i = 0; i < kPrizePlaces; ++i) {
            if (!(i < count || complete)) continue;
            Look l;
            l.tile = i;
            l.opacity = (i < count - 1 || complete) ? 100 : state.newestOpacity;
            ScreenDraw::At(g, &strip, places[i].x, places[i].y, l);
        }
    };
    prizes(m.Critters, kCritterPlaces, state.seriesPrizes, state.crittersComplete);
    prizes(m.Shades, kShadePlaces, state.shades, state.shadesComplete);
    // Hats have no later round, so they are never marked complete; their count stays at 5 instead.
    prizes(m.Hats, kHatPlaces, state.hats, false);
    // Two copies of the light turn in opposite directions, each swelling between 2 and 4 times its
    // size. They show only in flight, since the countdown is 0 while waiting and fading in.
    if (state.flightCountdown > 0) {
        Look ray;
        ray.additive = true;
        ray.angle = state.flightCounter * 1000;
        ray.scaleX = ray.scaleY = 3.0 + std::sin(state.updateCounter / 10.0);
        ScreenDraw::Centered(g, &bank->SunshineClear, state.prizeX, state.prizeY, ray);
        ray.angle = -state.flightCounter * 1000;
        ray.scaleX = ray.scaleY = 3.0 + std::cos(state.updateCounter / 10.0);
        ScreenDraw::Centered(g, &bank->SunshineClear, state.prizeX, state.prizeY, ray);
    }
}

bool MysteryBox::Serialize(SaveStream stream) {
    return SerializeState<State, kBlockSize>(state, stream, "MysteryBox");
}

// ===================================================================== EnergyBeam

void EnergyBeam::State::Write(std::uint8_t* at) const {
    PutInt32(at + 0, updateCounter);
    PutInt32(at + 4, level);
    // All four bytes are flags here, so this block has no padding.
    PutFlags(at + 8, {rings, upperRings, beamlets, smallRings});
    PutInt32(at + 12, x);
    PutInt32(at + 16, y);
}

void EnergyBeam::State::Read(const std::uint8_t* at) {
    updateCounter = GetInt32(at + 0);
    level = GetInt32(at + 4);
    rings = at[8] != 0;
    upperRings = at[9] != 0;
    beamlets = at[10] != 0;
    smallRings = at[11] != 0;
    x = GetInt32(at + 12);
    y = GetInt32(at + 16);
}

const char* EnergyBeam::State::Problem() const {
    if (!In(updateCounter, 0, kMaxCounter)) return "its update counter is out of range";
    // The top level is accepted too; Draw then shows nothing but the heating pin.
    if (!In(level, 0, kMaxLevel)) return "its level is out of range";
    if (!InCoords(x) || !InCoords(y)) return "its position is out of range";
    return nullptr;
}

EnergyBeam::EnergyBeam() : KrOverlay(12) {}

// Both set-ups assign all four switches, the layer and the position, so either can follow the
// other without leaving anything behind.
void EnergyBeam::SetUpArcade() {
    state.beamlets = state.smallRings = state.rings = true;
    state.upperRings = false;
    SetLayer(12);
    state.x = 724;
    state.y = 167;
}

void EnergyBeam::SetUpPuzzle() {
    state.rings = state.upperRings = true;
    state.beamlets = state.smallRings = false;
    SetLayer(17);
    state.x = 724;
    state.y = 109;
}

void EnergyBeam::SetLevel(int level) { state.level = std::clamp(level, 0, kMaxLevel); }

// An override of 0 or more wins, then the running game's stack height; without an application the
// saved level stands in. Each result is capped at kMaxLevel.
int EnergyBeam::PowerLevel() const {
    if (powerOverride >= 0) return std::min(powerOverride, kMaxLevel);
    if (TuzzlesBase* app = TheAppOrNull()) return std::clamp(app->m_Game.stackHeight, 0, kMaxLevel);
    return state.level;
}

void EnergyBeam::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& beam = bank->Beam;
    const int power = PowerLevel();
    const int n = state.updateCounter;
    // The saved level picks pictures, colours and shaking, while the power level sets the beam's
    // length and where the splash sits. The two can differ.
    const int b = state.level;
    const int X = state.x;
    const int Y = state.y;
    const int length = BeamLength(power);
    const double pi = std::numbers::pi;
    if (b > 3) {
        Look pin;
        // At level 4 the counter is halved, so the pin pulses at half the speed of the levels
        // above.
        pin.opacity = 50 + FixedSin((b == 4 ? n / 2 : n) + 90, 50);
        ScreenDraw::At(g, &beam.HeatingPin, 699, 121, pin);
    }
    // This also keeps b below kMaxLevel for the Beamlet lookup that follows.
    if (b >= kMaxLevel) return;
    if (state.beamlets) {
        KrOverlay& beamlet = beam.Beamlet[static_cast<std::size_t>(b)];
        const KrRect src = beamlet.GetSourceRect();
        const int w = src.right - src.left;
        // Segments lie 25 apart and start 35 above the beam's origin, which the two extra ones
        // make up for. A length of 100 gives six, the last starting 90 to 114 down.
        const int segments = length / 25 + 2;
        for (int j = 0; j < segments; ++j) {
            // Each segment moves down one pixel per update. When the remainder wraps to 0, a
            // segment takes the place the one before it was about to reach, so the flow looks
            // unbroken.
            const int m = n % 25 + 25 * j;
            Look look;
            // The first 50 pixels fade in by the square: 25 at m = 25 and 100 from m = 50 on.
            look.opacity = m < 50 ? Trunc(100.0 * (m / 50.0) * (m / 50.0)) : 100;
            const int top = Y + m - 35;
            const int end = Y + length;
            if (top > end) continue;
            if (top + (src.bottom - src.top) > end) {
                ScreenDraw::Restore keep(beamlet);
                ScreenDraw::Apply(beamlet, look);
                // A segment that would pass the beam's end is cut: with its top at 90 and the end
                // at 100, only its first 10 rows are drawn.
                beamlet.DrawPartAt(g, KrRect{src.left, src.top, src.right, src.top + (end - top)}, X - w / 2, top);
            } else {
                const int jitter = Jitter(b) == 0 ? 0 : RandomInt(-Jitter(b), Jitter(b));
                ScreenDraw::At(g, &beamlet, X - w / 2 + jitter, top, look);
            }
        }
    }
    if (state.smallRings && b < 3) {
        for (int k = 0; k <= 35; k += 5) {
            // The rings move one pixel every 4 updates. The wrap at 10 is twice their spacing of
            // 5, so they land on each other's places without a visible jump.
            const int d = k + (n / 4) % 10;
            Look look;
            look.opacity = Trunc(std::fabs(std::sin(d / 50.0 * pi)) * 70.0 + 30.0);
            ScreenDraw::Centered(g, &beam.SmallRing, X, Y + d, look);
        }
    }
    if (state.rings) {
        for (int k = 0; k <= 40; k += 8) {
            const int m = (n / 4) % 8 + k;
            Look look;
            // Taking 30 off again gives 0 at m = 0 and 70 at m = 24, so rings appear from nothing
            // and fade towards the far end.
            look.opacity = Trunc(std::fabs(std::sin(m / 48.0 * pi)) * 70.0 + 30.0) - 30;
            if (b < 4)
                ScreenDraw::Centered(g, &beam.Ring, X, Y + m - 25, look);
            else
                ScreenDraw::Centered(g, &beam.RedRing, X + (b == 5 ? RandomInt(-1, 1) : 0), Y + m - 25, look);
        }
    }
    if (state.upperRings) {
        const int d = (n / 4) % 8;
        for (int k = 0; k <= 40; k += 8) {
            Look look;
            look.opacity = Trunc(std::fabs(std::sin((k + d) / 48.0 * pi)) * 70.0 + 30.0) - 30;
            // The same movement as the lower rings but upside down: these rise as the counter
            // grows.
            ScreenDraw::Centered(g, &beam.Ring, X, Y - k - d + 360, look);
        }
    }
    for (int k = 0; k <= 15; k += 3) {
        // More power slows the splash: the counter is divided by 1 at power 0 and by 4 at power 6.
        // The added 1 also keeps the divisor from being 0.
        const int e = k + (n / (power / 2 + 1)) % 18;
        const double f = e / 40.0;
        // e runs up to 32, so the size grows from 0.2 to about 0.71.
        const double s = 0.2 + 0.8 * f * f;
        Look look;
        look.scaleX = 1.2 * s;
        look.scaleY = s;
        look.opacity = Trunc(std::fabs(std::sin(f * pi)) * 70.0 + 30.0) - 30;
        // Each power level lifts the splash by 46 pixels.
        ScreenDraw::Centered(g, &beam.Splash, X, Y - 46 * power + 290, look);
    }
}

bool EnergyBeam::Serialize(SaveStream stream) { return SerializeState<State, kBlockSize>(state, stream, "EnergyBeam"); }

// ===================================================================== InterferenceMachine

void InterferenceMachine::State::Write(std::uint8_t* at) const {
    PutInt32(at + 0, offset);
    PutInt32(at + 4, countdown);
    PutInt32(at + 8, done);
}

void InterferenceMachine::State::Read(const std::uint8_t* at) {
    offset = GetInt32(at + 0);
    countdown = GetInt32(at + 4);
    done = GetInt32(at + 8);
}

const char* InterferenceMachine::State::Problem() const {
    // 600 is also the highest offset UpdateSlide sets.
    if (!In(offset, 0, 600)) return "its slide offset is out of range";
    if (!In(countdown, 0, kSlideUpdates)) return "its slide countdown is out of range";
    if (!In(done, 0, 1)) return "its done flag is out of range";
    return nullptr;
}

InterferenceMachine::InterferenceMachine() : KrOverlay(kLayer) {}

// Called before each use instead of once, so a picture that the bank gets later is still taken.
// Once there is one, it is kept.
void InterferenceMachine::TakePicture() {
    if (HasImage()) return;
    if (Overlays* bank = Bank(); bank != nullptr && bank->RockonInterrupter.HasImage())
        CopyAttributes(bank->RockonInterrupter);
}

// Without a picture the height is 0, so a slide still runs its updates and finishes, but the
// offset stays 0 and nothing is drawn.
int InterferenceMachine::MachineHeight() {
    TakePicture();
    return HasImage() ? ScaledHeight() : 0;
}

void InterferenceMachine::UpdateSlide() {
    if (state.countdown <= 0) return;
    const int k = --state.countdown;
    // The square root makes the machine rise fast and then slow down: after a quarter of the
    // updates half of its height is out. At k = 0 it is out in full, up to 600.
    state.offset = std::clamp(Trunc(std::sqrt(1.0 - k / static_cast<double>(kSlideUpdates)) * MachineHeight()), 0, 600);
    if (k == 0) state.done = 1;
}

void InterferenceMachine::EmitZap() {
    Overlays* bank = Bank();
    // The burst sits 7 pixels below the machine's top edge, so it moves with the slide.
    ScreenEffects::Burst({0, ScreenEffects::Emitter::kFastPulse, ScreenEffects::Particle::kStandard,
                          bank != nullptr ? &bank->Pulse : nullptr, 73, 607 - state.offset});
}

void InterferenceMachine::Draw(Pyxa::Graphics& g) {
    if (state.offset == 0) return;
    TakePicture();
    // The position follows from the offset at each drawing: an offset of 200 puts the top at y
    // 400.
    SetPos(-3, 600 - state.offset);
    KrOverlay::Draw(g);
}

bool InterferenceMachine::Serialize(SaveStream stream) {
    return SerializeState<State, kBlockSize>(state, stream, "InterferenceMachine");
}
