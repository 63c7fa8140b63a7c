/*
 * Walks rockons and a miner along the board's columns and onto a stack beside it, where rockons
 * pile up and a miner smashes the one beneath it. The shared update advances the animation and,
 * once that has ended, applies its movement and picks the next step: hop on or pause up to column
 * 5, climb while below the target place, then settle through OnStacked. The pieces share one count
 * of stacked rockons, from which each takes its target place. They find one another through the
 * global object list. Saving writes the animation first, then the stack block, then the base
 * class's part.
 */
#include "game/pieces/stacker.h"

#include <cstring>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "platform/random.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
constexpr const char* kSmashedByMinerSound = "states/playing/rockon/rockon_smashed_byminer.ogg";

// Shared by the four rockon kinds. Offsets move just the drawing: the position changes in
// StackerUpdate when the animation is over.
constexpr const char* kHopToStackOffsets = "(0,0);(0,0);(25,-60);(52,-120);(80,-100);(102,-87)";

// The kinds differ only in their two pictures and the beamed offset. Offsets are listed one per
// frame, as in the three of "1*3", or as a single entry, or left empty. StackerUpdate compares
// these names as text, so renaming one here breaks its branch there.
std::vector<RockonAnimationSpec> RockonKindSpecs(const char* body, const char* beamed, const char* beamedOffsets) {
    return {
        {"IDLE", body, "1", "", -1},
        {"PAUSE_IDLE", body, "1*10", "", 3},
        {"STACK_HOP", body, "1*3", "(0,0);(0,-55);(0,-47)", 16},
        {"HOP", body, "1;1;1;1;1", "(0,0);(20,-12);(40,-15);(60,-12);(80,0)", 8},
        {"HOP_TO_STACK", body, "1;1;1;1;1;1", kHopToStackOffsets, 12},
        {"BEAMED", beamed, "1-4;4-1", beamedOffsets, 8},
    };
}

const std::vector<RockonAnimationSpec>& GruntSpecs() {
    static const auto specs = RockonKindSpecs("sprites/rockons/rockongrunt.png", "sprites/rockons/grunt_beamed.png", "");
    return specs;
}
const std::vector<RockonAnimationSpec>& GluttonSpecs() {
    static const auto specs =
        RockonKindSpecs("sprites/rockons/rockonglutton.png", "sprites/rockons/glutton_beamed.png", "(-2,33)");
    return specs;
}
const std::vector<RockonAnimationSpec>& WarriorSpecs() {
    static const auto specs =
        RockonKindSpecs("sprites/rockons/warrior_bite_strip.png", "sprites/rockons/warrior_beamed.png", "(0,21)");
    return specs;
}
const std::vector<RockonAnimationSpec>& SpoonSpecs() {
    static const auto specs =
        RockonKindSpecs("sprites/rockons/spoon_warrior.png", "sprites/rockons/spoon_warrior_beamed.png", "(0,21)");
    return specs;
}

// Has no IDLE and no BEAMED, which only rockons play. SMASH has twelve frames, since frame 11 is
// shown twice, and twelve offsets written as sums: -63+47-6 is -22.
const std::vector<RockonAnimationSpec>& MinerSpecs() {
    static const std::vector<RockonAnimationSpec> specs = {
        {"PAUSE_IDLE", "sprites/miner/miner_rest.png", "1*10", "", 3},
        {"STACK_HOP", "sprites/miner/miner_kwipup_strip.jp2", "1;2;3;4;5;6;7;8;9;10",
         "(0,0);(0,0);(0,0);(0,0);(0,-70);(0,-68);(0,-65);(0,-47);(0,-47);(0,-47)", 8},
        {"HOP", "sprites/miner/miner_hop_strip.png", "1-5;1", "(0,0);(0,0);(0,-10);(40,-12);(60,-10);(80,0);", 8},
        {"HOP_TO_STACK", "sprites/miner/miner_hop_strip.png", "1-5;1",
         "(0,0);(0,0);(25,-60);(52,-120);(80,-100);(106,-82)", 12},
        {"SMASH", "sprites/miner/miner_smash_strip.jp2", "1-11;11",
         "(0,-63);(0,-63);(0,-63);(0,-63);(0,-63);(0,-63);(0,-63+23);(0,-63+47);(20,-63+47);(40,-63+47-2);"
         "(60,-63+47-4);(80,-63+47-6);",
         8},
    };
    return specs;
}

// A list of its own, because the blast plays at the same time as SMASH and needs a second player.
const std::vector<RockonAnimationSpec>& MinerBlastSpecs() {
    static const std::vector<RockonAnimationSpec> specs = {
        {"SMASH_BLAST", "sprites/miner/miner_smashblast_strip.jp2", "x;x;x;x;x;1;2;3;4;5", "(-90,-107)", 8},
    };
    return specs;
}

// Gives 0 without a playing screen. Since only 3 silences the stacked rockons, they keep reacting
// in that case.
int StackerPlaySubstate() {
    const PlayingBase* playing = Pieces::Playing();
    return playing != nullptr ? playing->playSubstate : 0;
}

void SetStackHeight(int height) {
    if (PlayingBase* playing = Pieces::Playing()) playing->SetStackHeight(height, false);
}

using Pieces::IsBool;

}  // namespace

const std::vector<RockonAnimationSpec>& StackerAnimations() {
    // Joined once, on the first call: four kinds of six, five for the miner and his blast make 30
    // entries. Names such as HOP occur several times, so a name alone does not identify an entry.
    static const std::vector<RockonAnimationSpec> all = [] {
        std::vector<RockonAnimationSpec> v;
        for (const auto* specs : {&GruntSpecs(), &GluttonSpecs(), &WarriorSpecs(), &SpoonSpecs(), &MinerSpecs(),
                                  &MinerBlastSpecs()})
            v.insert(v.end(), specs->begin(), specs->end());
        return v;
    }();
    return all;
}

// --- Stacker

std::int32_t& Stacker::StackCount() {
    // One count for the whole process, handed out by reference so that callers change it in place.
    // A rockon raises it on settling, and a miner lowers it when his smash begins.
    static std::int32_t count = 0;
    return count;
}

Stacker::Stacker() : Talker<GameSprite>(1, true) {}

int Stacker::Column() const {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // A grid without a square size would divide by zero, so it counts as column 0. The division
    // cuts towards zero: with an origin of 217 and squares of 80, x = 617 is column 5 and x = 697
    // is column 6, past the board.
    if (grid.square_size <= 0) return 0;
    return (posX - grid.grid_x_origin) / grid.square_size;
}

// Started with false so that it ends, since StackerUpdate takes the next step only after an
// animation has stopped.
void Stacker::PlayTweened(AnimationPlayer& player, const char* name) {
    player.SetAnimation(name, false);
    player.tween = true;
    player.tweenDx = 0;
    player.tweenDy = 0;
}

bool Stacker::AnyStackerMoving() {
    for (GameSprite* sprite : Rockons::ObjectList()) {
        // IsStacker has to be asked before the cast below, as the list holds other sprites too.
        if (sprite == nullptr || sprite->dead || !sprite->IsStacker()) continue;
        if (!static_cast<Stacker*>(sprite)->stacked) return true;
    }
    return false;
}

// Leaves out this piece, null entries and dead ones, so a rockon just smashed no longer counts.
// The pointers are borrowed from the object list and are meant for the current call, not for
// keeping.
std::vector<Stacker*> Stacker::OtherStackers() {
    std::vector<Stacker*> others;
    for (GameSprite* sprite : Rockons::ObjectList()) {
        if (sprite == nullptr || sprite == this || sprite->dead) continue;
        const int type = sprite->GetType();
        if ((type == PieceType::StackingRockon || type == PieceType::StackingMiner) && sprite->IsStacker())
            others.push_back(static_cast<Stacker*>(sprite));
    }
    return others;
}

void Stacker::Land() {
    // Called as a hop starts, which is when the piece's previous animation has just ended. Without
    // a playing screen nothing shakes.
    if (PlayingBase* playing = Pieces::Playing()) playing->ShakeCauldra(ShakeStrength(), Rockons::Sound(LandSound()));
}

// Chooses the next move for a piece still on the board whose animation has ended. Setting tick to
// 0 restarts the clock the new animation is advanced by. A pause is a short animation as well, so
// a waiting piece comes back here and tries again when it ends.
void Stacker::Advance() {
    const std::vector<Stacker*> others = OtherStackers();
    if (Column() == 5) {
        bool otherHopping = false;
        // One piece at a time may be between the board and its place on the stack. A second one
        // climbing would have read the same count and aimed at the same place.
        for (Stacker* s : others) otherHopping |= s->hoppingToStack && !s->stacked;
        tick = 0;
        if (!otherHopping) {
            hoppingToStack = true;
            PlayTweened(stackPlayer, "HOP_TO_STACK");
            SetLayer(IsStackingMiner() ? 10 : 11);
            Land();
        } else {
            stackPlayer.SetAnimation("PAUSE_IDLE", false);
        }
        return;
    }
    bool blocked = false;
    for (Stacker* s : others) {
        // Widened to 64 bits so that the difference of two positions cannot overflow. A piece at
        // the same x blocks, one exactly kHopX ahead does not, and stacked pieces are ignored.
        const std::int64_t gap = std::int64_t{s->posX} - posX;
        blocked |= !s->stacked && gap >= 0 && gap < kHopX;
    }
    tick = 0;
    if (blocked) {
        stackPlayer.SetAnimation("PAUSE_IDLE", false);
        return;
    }
    PlayTweened(stackPlayer, "HOP");
    Land();
}

// Returns false only when the piece has just died after its smash, and callers must then stop
// working on it. Otherwise it returns true, whether or not a new step began.
bool Stacker::StackerUpdate() {
    // Stops at the limit instead of overflowing, and the loader refuses a tick above that same
    // limit.
    if (tick < Pieces::kMaxTick) ++tick;
    Talker<GameSprite>::Update();
    stackPlayer.Advance(tick);
    if (stackPlayer.IsPlaying()) return true;

    const std::string last = stackPlayer.name;
    if (last == "BEAMED") {
        stackPlayer.SetAnimation("IDLE", true);
    } else if (last == "STACK_HOP") {
        // The climb is over: one level higher, and the target is read again because a miner may
        // have lowered the count meanwhile.
        ++level;
        posY -= kClimbY;
        stackTarget = StackCount();
        SetPos(posX, posY);
    } else if (last == "HOP_TO_STACK") {
        posX += kStackHopX;
        posY -= kStackHopY;
        // The target is the number of rockons already stacked. With two there, the piece arrives
        // at level 0, climbs twice to level 2, sets the height to 3 and raises the count to 3.
        stackTarget = StackCount();
        level = 0;
        SetPos(posX, posY);
    } else if (last == "HOP") {
        posX += kHopX;
    } else if (last == "SMASH") {
        dead = true;
        return false;
    }

    // Tested after the movement above, so the column is the new one. A stacked piece falls through
    // both branches and merely keeps its animation.
    if (Column() < 6) {
        Advance();
    } else if (!stacked) {
        if (stackTarget == level) {
            stacked = true;
            // A miner does not add to the height, and lowers it himself when his smash lands.
            if (!IsStackingMiner()) SetStackHeight(level + 1);
            OnStacked();
        } else {
            tick = 0;
            PlayTweened(stackPlayer, "STACK_HOP");
            Rockons::PlaySound(HopSound());
        }
    }
    return true;
}

void Stacker::Update() { StackerUpdate(); }

void Stacker::Draw(Pyxa::Graphics& g) { stackPlayer.Draw(g, posX, posY); }

bool Stacker::SerializeStackerPart(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        // Clears the bytes that get no value, since the loader demands zeros in bytes 2 and 3.
        std::memset(b, 0, sizeof b);
        b[0] = stacked ? 1 : 0;
        b[1] = hoppingToStack ? 1 : 0;
        PutInt32(b + 4, tick);
        PutInt32(b + 8, posX);
        PutInt32(b + 12, posY);
        PutInt32(b + 16, level);
        PutInt32(b + 20, stackTarget);
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        // The base part is written even if the block failed, because Serialize stands before ok.
        return Talker<GameSprite>::Serialize(stream) && ok;
    }
    const std::string name = SavedClassName();
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its stack block");
    // Values go into locals and are checked before a member is set, so a refused block leaves the
    // stack fields as they were.
    const std::int32_t t = GetInt32(b + 4), x = GetInt32(b + 8), y = GetInt32(b + 12), l = GetInt32(b + 16),
                       target = GetInt32(b + 20);
    if (!IsBool(b[0]) || !IsBool(b[1]) || b[2] != 0 || b[3] != 0)
        return Pieces::NoteLoadFailure(name + ": its stack flags are damaged");
    if (t < 0 || t > Pieces::kMaxTick) return Pieces::NoteLoadFailure(name + ": its tick is out of range");
    if (x < -kMaxPosition || x > kMaxPosition || y < -kMaxPosition || y > kMaxPosition)
        return Pieces::NoteLoadFailure(name + ": its position is out of range");
    // A level of -1 is accepted, meaning a place below the bottom one, while a target starts at 0.
    if (l < -1 || l > kMaxLevel || target < 0 || target > kMaxLevel)
        return Pieces::NoteLoadFailure(name + ": its stack place is out of range");
    stacked = b[0] != 0;
    hoppingToStack = b[1] != 0;
    tick = t;
    posX = x;
    posY = y;
    level = l;
    stackTarget = target;
    return Talker<GameSprite>::Serialize(stream);
}

bool Stacker::Serialize(SaveStream stream) { return SerializeStackerPart(stream); }

// --- Stacking rockons

void StackingRockon::OnStacked() {
    // From here the count is one more than this rockon's target, which is how Update recognises
    // the top of the stack.
    ++StackCount();
    tick = 0;
    stackPlayer.SetAnimation("IDLE", true);
    // Stays silent while a miner is about or another rockon is still on its way.
    for (Stacker* s : OtherStackers())
        if (s->IsStackingMiner() || !s->stacked) return;
    // Place 0 is the first, 1 to 3 share a line, 4 has its own, and from 5 up nothing is said.
    const char* key = stackTarget == 0 ? "FIRST_STACKED"
                      : stackTarget <= 3 ? "STACKED"
                      : stackTarget == 4 ? "SECOND_LAST_STACKED"
                                         : nullptr;
    if (key == nullptr) return;
    // The balloon opens one place up the stack, whatever the kind's picture height.
    const int dy = -kClimbY - DrawOffsetY();
    Rockons::NoteSpeech(*this, 23, dy, key);
    SayAt(key, 23, dy);
}

void StackingRockon::Update() {
    if (!StackerUpdate()) return;
    // Only the top rockon reacts. A climbing one has a target equal to the count and fails the
    // first test. Tick 0 is left out because it divides by 500 and 250 and would start a beam at
    // once.
    if (StackCount() != stackTarget + 1 || StackerPlaySubstate() == 3 || tick == 0) return;
    PlayingBase* playing = Pieces::Playing();
    const int bitY = 463 - kClimbY * level;
    // The tick runs on through the beam, so the fourth rockon beams at 500, 1000 and so on, and
    // drops a rock about half the time. The fifth beams twice as often. The random number is drawn
    // whether or not there is a playing screen.
    if (stackTarget == 3 && tick % 500 == 0) {
        stackPlayer.SetAnimation("BEAMED", false);
        if (platform::Random() % 2 == 1 && playing != nullptr) playing->SpawnLilRocks(724, bitY, 1);
    } else if (stackTarget == 4 && tick % 250 == 0) {
        stackPlayer.SetAnimation("BEAMED", false);
        const int r = RandomInt(0, 2);
        if (r > 0 && playing != nullptr) playing->SpawnLilRocks(724, bitY, r);
    }
}

void StackingRockon::Draw(Pyxa::Graphics& g) {
    // Level 0 has no rockon below to cast a shadow on. The picture is shared through the bank, so
    // it is positioned right before drawing, and it goes first to lie under the rockon.
    if (stacked && level > 0) {
        if (Overlays* bank = Pieces::Bank()) {
            bank->Rockon.StackedShadow.SetPos(702, 458 - kClimbY * level);
            bank->Rockon.StackedShadow.Draw(g);
        }
    }
    Stacker::Draw(g);
}

bool StackingRockon::Serialize(SaveStream stream) {
    if (!stream.loading) {
        const bool ok = stackPlayer.Serialize(stream);
        return SerializeStackerPart(stream) && ok;
    }
    if (!stackPlayer.Serialize(stream))
        return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": its animation is short or damaged");
    return SerializeStackerPart(stream);
}

namespace {
template <const std::vector<RockonAnimationSpec>& (*Specs)()>
const SMARTPTR<KrFrameAnimationList>& KindList() {
    // A static inside a template exists once per Specs function, so each kind has its own cached
    // list, built on first use and shared by its pieces.
    static AppCache<SMARTPTR<KrFrameAnimationList>> list(AppCacheScope::kImageBank);
    return list.Get([] { return BuildAnimationList(Specs()); });
}
}  // namespace

StackingRockonGrunt::StackingRockonGrunt() { stackPlayer.SetList(KindList<&GruntSpecs>(), "<unnamed>"); }
StackingRockonGlutton::StackingRockonGlutton() { stackPlayer.SetList(KindList<&GluttonSpecs>(), "<unnamed>"); }
StackingRockonWarrior::StackingRockonWarrior() { stackPlayer.SetList(KindList<&WarriorSpecs>(), "<unnamed>"); }
StackingRockonSpoon::StackingRockonSpoon() { stackPlayer.SetList(KindList<&SpoonSpecs>(), "<unnamed>"); }

// --- Stacking miner

StackingMiner::StackingMiner() {
    static AppCache<SMARTPTR<KrFrameAnimationList>> main(AppCacheScope::kImageBank);
    static AppCache<SMARTPTR<KrFrameAnimationList>> blast(AppCacheScope::kImageBank);
    // The offsets are shifted inside the builder because the list is shared. Done in the
    // constructor body, the shift would add up with every new miner.
    stackPlayer.SetList(main.Get([] {
        SMARTPTR<KrFrameAnimationList> list = BuildAnimationList(MinerSpecs());
        list->ShiftStackHopOffsets(KrPoint{-4, -6});
        return list;
    }), "<unnamed>");
    blastPlayer.SetList(blast.Get([] { return BuildAnimationList(MinerBlastSpecs()); }), "<unnamed>");
}

StackingRockon* StackingMiner::RockonBelow() {
    for (Stacker* s : OtherStackers())
        if (!s->IsStackingMiner() && std::int64_t{s->stackTarget} + 1 == stackTarget)
            return static_cast<StackingRockon*>(s);
    return nullptr;
}

void StackingMiner::OnStacked() {
    // Keeps the smash from starting twice. The flag is saved but the blast player is not, so after
    // a load the flag alone holds this rule.
    if (blastPlayer.IsPlaying() || smashStarted) return;
    smashStarted = true;
    // Both animations run on this one clock, so resetting it starts them together.
    tick = 0;
    PlayTweened(stackPlayer, "SMASH");
    PlayTweened(blastPlayer, "SMASH_BLAST");
    // Only a smash that has a rockon to remove takes one off the count.
    if (StackCount() > 0 && RockonBelow() != nullptr) --StackCount();
}

void StackingMiner::Update() {
    if (!StackerUpdate()) return;
    blastPlayer.Advance(tick);
    // The tick rises by one per update after the smash has reset it, so this moment comes once per
    // smash.
    if (!blastPlayer.IsPlaying() || tick != 40) return;
    PlayingBase* playing = Pieces::Playing();
    if (playing != nullptr) playing->SpawnLilRocks(posX + Pieces::CurrentGrid().square_size / 2, posY + 156, 30);
    Rockons::PlaySound(kSmashedByMinerSound);
    // With rockons at 0 and 1 the miner stands at level 2. The one at 1 dies, and the height
    // becomes 1.
    if (StackingRockon* below = RockonBelow()) {
        below->dead = true;
        SetStackHeight(level - 1);
    }
}

void StackingMiner::Draw(Pyxa::Graphics& g) {
    Stacker::Draw(g);
    blastPlayer.Draw(g, posX, posY);
}

bool StackingMiner::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = stackPlayer.Serialize(stream);
        ok &= Kr::SerializeValue(smashStarted, stream);
        return SerializeStackerPart(stream) && ok;
    }
    if (!stackPlayer.Serialize(stream))
        return Pieces::NoteLoadFailure("StackingMiner: its animation is short or damaged");
    // Read as a byte, since a bool holding anything but 0 or 1 would be undefined behaviour.
    // IsBool checks it before it is converted.
    std::uint8_t smash = 0;
    if (!Kr::SerializeValue(smash, stream) || !IsBool(smash))
        return Pieces::NoteLoadFailure("StackingMiner: its smash flag is short or damaged");
    smashStarted = smash != 0;
    return SerializeStackerPart(stream);
}

// --- Makers

Stacker* MakeStackingRockon(int rockonType) {
    // The caller owns the new piece. An unknown type becomes a grunt, so the result is not null.
    switch (rockonType) {
        case PieceType::RockonWarrior: return new StackingRockonWarrior;
        case PieceType::RockonSpoon: return new StackingRockonSpoon;
        case PieceType::RockonGlutton: return new StackingRockonGlutton;
        default: return new StackingRockonGrunt;
    }
}

// Used with class names from a save, so these texts must match the saved ones. Unlike the maker by
// type, it answers an unknown name with null. The caller owns the result.
Stacker* MakeStackerByName(std::string_view className) {
    if (className == "StackingRockonGrunt") return new StackingRockonGrunt;
    if (className == "StackingRockonGlutton") return new StackingRockonGlutton;
    if (className == "StackingRockonWarrior") return new StackingRockonWarrior;
    if (className == "StackingRockonSpoon") return new StackingRockonSpoon;
    if (className == "StackingMiner") return new StackingMiner;
    return nullptr;
}
