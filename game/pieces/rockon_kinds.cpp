/*
 * Gives the four kinds their animations, their moods and, for three of them, their eating turns.
 * Static tables of rows are built into lists, which the constructors hand to the players. An
 * eating turn runs from Act, which tests CanEat and starts the chomp, through EatBelow, which
 * marks the tuzzle dead, to MoveDownAfterChomp, which takes its cell. The warrior and the spoon
 * rockon reuse these glutton steps through Body, IdleName and ChompName, and pace them with
 * actCount. Saved and pattern-change data must be read back in the order they were written.
 */
#include "game/pieces/rockon_kinds.h"

#include <string>
#include <vector>

#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "platform/random.h"

namespace {

// The highest turn count accepted from a save or a state buffer, 1048576. It rejects damaged
// values and keeps the later increment far from overflow.
constexpr std::int32_t kMaxActCount = 1 << 20;
constexpr const char* kPopSound = "states/playing/tuzzle/popsmall.ogg";

using Specs = std::vector<RockonAnimationSpec>;

// A row holds name, strip file, frames, offsets and delay. Where offsets are listed one by one
// they pair with the frames: GRUNT_HIT has eight of both, and its second frame sits one lower, at
// y 16 instead of 15.
const Specs& GruntBody() {
    static const Specs s = {
        {"GRUNT_IDLE", "sprites/rockons/rockongrunt.png", "1", "(10,15)", -1},
        {"GRUNT_HIT", "sprites/rockons/rockongrunt.png", "1;2;1;1;1;1;1;1",
         "(10,15);(10,16);(10,15);(10,15);(10,15);(10,15);(10,15);(10,15)", 8},
        {"GRUNT_WORRIED", "sprites/rockons/grunt_worried_shake_strip.png", "1-20", "(10,15)", 4},
        {"GRUNT_BLINK", "sprites/rockons/grunt_blink_strip.png", "1-4;2;1", "(11,15)", 4},
        {"GRUNT_STEAMED", "sprites/rockons/grunt_steamed_strip.jp2", "1-42", "(9,-26)", 4},
        {"GRUNT_GLOW", "sprites/rockons/grunt_eyeglow_strip.png", "1-24", "(11,15)", 4},
    };
    return s;
}
const Specs& GruntExtra() {
    static const Specs s = {{"GRUNT_SWEAT", "sprites/rockons/grunt_worried_sweat_strip.png", "1-8", "(-14,-2)", 4}};
    return s;
}
const Specs& GruntArmour() {
    static const Specs s = {{"ARMOR_IDLE", "sprites/rockons/grunt_armor.png", "1", "(8,12)", -1},
                            {"ARMOR_EATING", "sprites/rockons/grunt_armor.png", "1", "(8,12)", -1}};
    return s;
}
// Frame text mixes ranges and repeats: "2-6;7;7;2" stands for eight frames, 2 3 4 5 6 7 7 2,
// matching the eight chomp offsets, and "1;2*5" is tile 1 followed by tile 2 five times. Change
// frames and offsets together.
const Specs& GluttonBody() {
    static const Specs s = {
        {"GLUTTON_IDLE", "sprites/rockons/rockonglutton.png", "1", "(2,-26)", -1},
        {"GLUTTON_CHOMP", "sprites/rockons/rockonglutton.png", "2-6;7;7;2",
         "(2,-26+10);(2,-26+30);(2,-26+70);(2,-26+72);(2,-26+74);(2,-26+79);(2,-26+83);(2,-26+83);", 8},
        {"GLUTTON_BLINK", "sprites/rockons/glutton_blink_strip.png", "1;2*5", "(6,17)", 4},
        {"GLUTTON_BLINK2", "sprites/rockons/glutton_blink_strip.png", "2*5;1*3;2*19", "(6,17)", 4},
        {"GLUTTON_GLOW", "sprites/rockons/glutton_gloweyes_strip.png", "1-3;4;4;3;2;1;1;1-3;4;4;3;2;1;1;", "(6,15)",
         8},
        {"GLUTTON_GRIND", "sprites/rockons/glutton_grind_strip.png",
         "1;1;2;2;3;3;4;4;5*8;4*3;3*3;2*6;3*3;4*3;5*3;4*3;3*3;2*3;1*3;6*5;7*4;8*13;7*4;6*6", "(0,17)", -1},
    };
    return s;
}
// The eating row repeats its one tile eight times at delay 8, the frame count and delay of
// GLUTTON_CHOMP, so the armour moves down in step with the body. A change to the chomp's length
// belongs here too.
const Specs& GluttonArmour() {
    static const Specs s = {
        {"ARMOR_IDLE", "sprites/rockons/glutton_armor.png", "1", "(4,14)", -1},
        {"ARMOR_EATING", "sprites/rockons/glutton_armor.png", "1*8",
         "(4,14+15);(4,14+29);(4,14+58);(4,14+48);(4,14+35);(4,14+80);(4,14+80);(4,14+80);", 8},
    };
    return s;
}
// Shared by the warrior's and the spoon rockon's chomps, eight offsets for eight frames. The -7 is
// the y of both idle rows, so the number added is the drop below rest: 4 in the first frame, 80
// from the sixth on.
constexpr const char* kChompOffsets =
    "(0,-7+4);(0,-7+14);(0,-7+25);(0,-7+37);(0,-7+55);(0,-7+80);(0,-7+80);(0,-7+80);";
const Specs& WarriorBody() {
    static const Specs s = {
        {"WARRIOR_IDLE", "sprites/rockons/warrior_bite_strip.png", "1", "(0,-7)", -1},
        {"WARRIOR_CHOMP", "sprites/rockons/warrior_bite_strip.png", "2-6;7;7;8", kChompOffsets, 8},
        {"WARRIOR_BLINK", "sprites/rockons/warrior_blink_strip.png", "1;2;3;4;4;5;4;2", "(10,15)", 4},
    };
    return s;
}
const Specs& WarriorApron() {
    static const Specs s = {
        {"WARRIOR_APRON_IN", "sprites/rockons/warrior_apron_strip.png", "1-7;6;5;8;9;8;5", "(-4,52)", 8},
        {"WARRIOR_APRON_IDLE", "sprites/rockons/warrior_apron_strip.png", "5", "(-4,52)", -1},
    };
    return s;
}
const Specs& WarriorFork() {
    static const Specs s = {
        {"WARRIOR_FORK_IN", "sprites/rockons/warrior_spoonfork_strip.png", "1-14", "(-16,-8)", 4},
        {"WARRIOR_FORK_IDLE", "sprites/rockons/warrior_spoonfork_strip.png", "14", "(-16,-8)", -1},
        {"WARRIOR_FORK_AWAY", "sprites/rockons/warrior_spoonforkaway_strip.png", "1-13", "(-48,15)", 4},
    };
    return s;
}
const Specs& WarriorArmour() {
    static const Specs s = {
        {"ARMOR_IDLE", "sprites/rockons/warrior_armor.png", "1", "(8,14)", -1},
        {"ARMOR_EATING", "sprites/rockons/warrior_armor.png", "1*8",
         "(8,14+9);(8,14+13);(8,14+22);(8,14+29);(8,14+38);(8,14+80);(8,14+80);(8,14+80);", 8},
    };
    return s;
}
const Specs& SpoonBig() {
    static const Specs s = {
        {"BIGSPOON_IN", "sprites/rockons/big_spoon.png", "1-9", "(-16,-8)", 4},
        {"BIGSPOON_IDLE", "sprites/rockons/big_spoon.png", "9", "(-16,-8)", -1},
        {"BIGSPOON_AWAY", "sprites/rockons/big_spoon_away.png", "1-7", "(-16,8)", 4},
    };
    return s;
}
const Specs& SpoonBody() {
    static const Specs s = {
        {"SPOON_IDLE", "sprites/rockons/spoon_warrior.png", "1", "(0,-7)", -1},
        {"SPOON_CHOMP", "sprites/rockons/spoon_warrior.png", "2-6;7;7;8", kChompOffsets, 8},
    };
    return s;
}

using List = SMARTPTR<KrFrameAnimationList>;

struct WarriorLists {
    List body, apron, fork, armour;
};

// A kind's list over the image bank's strips, built at its first use.
template <const Specs& (*Rows)()>
const List& BankList() {
    // The static belongs to one instantiation of the template, so a table such as GruntBody gets
    // its own cache, shared by the rockons that use it.
    static AppCache<List> list(AppCacheScope::kImageBank);
    return list.Get([] { return BuildAnimationList(Rows()); });
}

// The warrior has its own builder because some of its animations are clones of table rows with
// another delay or successor. All warriors share these lists, so a change made to one here shows
// on all of them.
const WarriorLists& TheWarriorLists() {
    static AppCache<WarriorLists> lists(AppCacheScope::kImageBank);
    return lists.Get([] {
        WarriorLists w{BuildAnimationList(WarriorBody()), BuildAnimationList(WarriorApron()),
                       BuildAnimationList(WarriorFork()), BuildAnimationList(WarriorArmour())};
        SMARTPTR<KrFrameAnimation> slow = w.body->CloneAs("WARRIOR_SLOW_BLINK", "WARRIOR_BLINK");
        // The plain blink has delay 4, so this one holds its frames three times as long.
        slow->delay = 12;
        w.body->Append(slow);
        w.fork->Append(w.fork->CloneAs("WARRIOR_FORK_USELESS", "WARRIOR_FORK_IN"));
        SMARTPTR<KrFrameAnimation> away = w.fork->CloneAs("WARRIOR_FORK_USELESS_AWAY", "WARRIOR_FORK_AWAY");
        away->delay = 8;
        w.fork->Append(away);
        // The blink comes from the body list but goes into the fork's, because the fork player
        // runs it as the last link of the chain below.
        w.fork->Append(w.body->CloneAs("WARRIOR_FORK_USELESS_BLINK", "WARRIOR_BLINK"));
        // Chains the idle show: the fork comes in, goes away, then the blink follows. The links go
        // by name, so the clones are appended first.
        w.fork->SetNext("WARRIOR_FORK_USELESS", "WARRIOR_FORK_USELESS_AWAY");
        w.fork->SetNext("WARRIOR_FORK_USELESS_AWAY", "WARRIOR_FORK_USELESS_BLINK");
        return w;
    });
}

// Starts an animation with tweening on. The tween offsets are zeroed so that a shift left from an
// earlier animation does not carry over into this one.
void PlayTweened(AnimationPlayer& player, const char* name) {
    player.SetAnimation(name, false);
    player.tween = true;
    player.tweenDx = 0;
    player.tweenDy = 0;
}

// On failure the note names the class and the player, for example "RockonWarrior: its fork
// animation is short or damaged". Callers stop loading on a false result.
bool LoadPlayer(AnimationPlayer& player, SaveStream stream, const char* who, const char* what) {
    if (player.Serialize(stream)) return true;
    return Pieces::NoteLoadFailure(std::string(who) + ": its " + what + " animation is short or damaged");
}

}  // namespace

// Joins the tables in a fixed order into one vector, built once. The warrior's cloned animations
// are absent, but they use strips that are already listed.
const std::vector<RockonAnimationSpec>& RockonKindAnimations() {
    static const Specs all = [] {
        Specs v;
        for (const Specs* s : {&GruntBody(), &GruntExtra(), &GruntArmour(), &GluttonBody(), &GluttonArmour(),
                               &WarriorBody(), &WarriorApron(), &WarriorFork(), &WarriorArmour(), &SpoonBig(),
                               &SpoonBody()})
            v.insert(v.end(), s->begin(), s->end());
        return v;
    }();
    return all;
}

// --- Grunt

RockonGrunt::RockonGrunt() {
    m_RockonAnimations.SetList(BankList<&GruntBody>(), "m_RockonAnimations");
    m_IdleExtraAnimations.SetList(BankList<&GruntExtra>(), "m_IdleExtraAnimations");
    m_ArmorAnimations.SetList(BankList<&GruntArmour>(), "<unnamed>");
    // The armour player gets a list but is not added here; these two are the grunt's own body and
    // extra.
    players.push_back(&m_RockonAnimations);
    players.push_back(&m_IdleExtraAnimations);
    PlayIdle();
}

// bodyTick restarts together with the animation, because AdvanceAnimations feeds that tick to the
// players.
void RockonGrunt::PlayIdle() {
    bodyTick = 0;
    m_RockonAnimations.SetAnimation("GRUNT_IDLE", true);
}

void RockonGrunt::AdvanceAnimations() {
    m_RockonAnimations.Advance(bodyTick);
    m_IdleExtraAnimations.Advance(bodyTick);
}

// Level 0 is always the steamed look. Level 1 picks glow or worried, and other levels pick blink
// or sweat, with even odds. Sweat runs on the extra player, so the body animation is left as it
// is.
void RockonGrunt::PlayIdleExtra(int level) {
    if (level == 0) {
        m_RockonAnimations.SetAnimation("GRUNT_STEAMED", false);
    } else if (level == 1) {
        m_RockonAnimations.SetAnimation(RandomInt(1, 2) == 1 ? "GRUNT_GLOW" : "GRUNT_WORRIED", false);
    } else if (RandomInt(1, 2) == 1) {
        m_RockonAnimations.SetAnimation("GRUNT_BLINK", false);
    } else {
        m_IdleExtraAnimations.SetAnimation("GRUNT_SWEAT", false);
    }
}

void RockonGrunt::OnHit() {
    Rockon::OnHit();
    bodyTick = 0;
    m_RockonAnimations.SetAnimation("GRUNT_HIT", false);
}

// The extra is drawn second so that the sweat lies over the body.
void RockonGrunt::DrawBody(Pyxa::Graphics& g) {
    m_RockonAnimations.Draw(g, DrawnX(), DrawnY());
    m_IdleExtraAnimations.Draw(g, DrawnX(), DrawnY());
}

// Saving writes all the parts even after one fails, because &= does not short-circuit and the base
// call stands before "&& ok". Loading stops at the first bad part, leaving the later ones unread.
bool RockonGrunt::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = m_IdleExtraAnimations.Serialize(stream);
        ok &= m_RockonAnimations.Serialize(stream);
        return Rockon::Serialize(stream) && ok;
    }
    if (!LoadPlayer(m_IdleExtraAnimations, stream, "RockonGrunt", "extra")) return false;
    if (!LoadPlayer(m_RockonAnimations, stream, "RockonGrunt", "body")) return false;
    return Rockon::Serialize(stream);
}

// The body comes before the extra here, the reverse of the order in Serialize. RestoreState has to
// follow this one.
void RockonGrunt::SaveState(PieceStateBuffer& buffer) {
    Rockon::SaveState(buffer);
    PutPlayerState(buffer, m_RockonAnimations);
    PutPlayerState(buffer, m_IdleExtraAnimations);
}

void RockonGrunt::RestoreState(PieceStateBuffer& buffer) {
    Rockon::RestoreState(buffer);
    GetPlayerState(buffer, m_RockonAnimations);
    GetPlayerState(buffer, m_IdleExtraAnimations);
}

// --- Glutton

RockonGlutton::RockonGlutton() {
    m_Animations.SetList(BankList<&GluttonBody>(), "m_Animations");
    m_ArmorAnimations.SetList(BankList<&GluttonArmour>(), "m_ArmorAnimations");
    players.push_back(&m_Animations);
    // During this constructor virtual calls reach the glutton's own Body and IdleName, even when a
    // warrior or spoon rockon is being built. Those kinds therefore start their own idle in their
    // constructors.
    PlayIdle();
}

// Not overridden by the warrior or the spoon rockon: Body and IdleName choose the right player and
// animation for them.
void RockonGlutton::PlayIdle() {
    bodyTick = 0;
    Body().SetAnimation(IdleName(), true);
}

void RockonGlutton::PlayIdleExtra(int level) {
    if (level == 0)
        m_Animations.SetAnimation("GLUTTON_GLOW", false);
    else if (level == 1)
        m_Animations.SetAnimation("GLUTTON_GRIND", false);
    else
        m_Animations.SetAnimation(platform::Random() % 2 == 1 ? "GLUTTON_BLINK" : "GLUTTON_BLINK2", false);
}

// Row 5 is the lowest a chomp can reach, so the last one starts from row 4. A miner directly above
// or below prevents eating, and so does an empty cell, a special item or another rockon below.
// Passing this test does not promise a meal, since EatBelow takes tuzzles alone.
bool RockonGlutton::CanEat() {
    if (row >= 5) return false;
    const CauldraGrid& grid = Pieces::CurrentGrid();
    GameItem* below = grid.GetCell(column, row + 1);
    GameItem* above = grid.GetCell(column, row - 1);
    if ((below != nullptr && below->GetType() == PieceType::Miner) ||
        (above != nullptr && above->GetType() == PieceType::Miner))
        return false;
    return below != nullptr && !below->IsSpecial() && !below->IsRockon();
}

// Zeroing the three ticks together keeps helmet, armour and body in step through the chomp. The
// body's own chomp is left to the caller, because its animation differs by kind.
void RockonGlutton::StartEating() {
    helmetTick = armourTick = bodyTick = 0;
    if (flags.hasArmour) m_ArmorAnimations.SetAnimation("ARMOR_EATING", false);
    const char* helmet = nullptr;
    // A rubber helmet is looked at before a metal one, and any rubberState other than 2 shows the
    // busted version.
    if (flags.hasRubberHelmet)
        helmet = flags.rubberState == 2 ? "RUBBER_EATING" : "RUBBER_EATING_BUSTED";
    else if (flags.hasMetalHelmet)
        helmet = "METAL_EATING";
    if (helmet != nullptr) PlayTweened(m_HelmetAnimations, helmet);
    SetLayer(14);
}

// Both flags describe the latest turn, so they are cleared even when nothing can be eaten. eating
// stays false while the chomp plays and turns true in MoveDownAfterChomp.
void RockonGlutton::Act() {
    eating = false;
    ateSomething = false;
    if (CanEat() && row != 5) {
        StartEating();
        PlayTweened(m_Animations, "GLUTTON_CHOMP");
    }
}

void RockonGlutton::EatBelow() {
    GameItem* below = Pieces::CurrentGrid().GetCell(column, row + 1);
    // The cell is looked up again because its content may have changed since Act. With nothing
    // there, or an item that is no tuzzle, ateSomething stays false and the failure is spoken
    // after the move.
    if (below == nullptr || !below->IsTuzzle()) return;
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const auto* tuzzle = dynamic_cast<Tuzzle*>(below);
    // The burst sits at the centre of the eaten cell. With squares of 80 and an x origin of 10,
    // column 2 gives 160 + 10 + 40 = 210.
    Pieces::Burst("chomp", tuzzle != nullptr ? tuzzle->Colour() : 0,
                  column * grid.square_size + grid.grid_x_origin + grid.square_size / 2,
                  (row + 1) * grid.square_size + grid.grid_y_origin + grid.square_size / 2);
    Rockons::PlaySound(kPopSound);
    ateSomething = true;
    // The item is only marked, not deleted. The mark must be set before MoveDownAfterChomp, since
    // a live item would keep the rockon out of the cell.
    below->dead = true;
}

// eating becomes true even if the grid refuses the move, and CanLeaveBottom then answers false
// until the next Act clears it.
void RockonGlutton::MoveDownAfterChomp() {
    eating = true;
    // The grid refuses a cell that another live item holds (a coin the chomp
    // could not eat): the rockon then stays where it is.
    Pieces::CurrentGrid().MoveItem(*this, std::nullopt, column, row + 1);
    if (!ateSomething) {
        const int offset = Pieces::CurrentGrid().square_size / 2;
        Rockons::NoteSpeech(*this, offset, 0, "FAILED_TO_EAT");
        Say("FAILED_TO_EAT", offset);
    }
}

void RockonGlutton::ReleaseHeldItem() {
    // The name alone is not enough, as a finished chomp can still be the player's current
    // animation; it must also be running.
    if (!IsBusy() || !Body().IsPlaying()) return;
    // Unlike EatBelow this marks whatever item is there, without a type test, burst or sound, and
    // leaves ateSomething alone.
    if (GameItem* below = Pieces::CurrentGrid().GetCell(column, row + 1)) below->dead = true;
}

// For the warrior and the spoon rockon this part still stores m_Animations, the inherited player,
// because their own body players are saved in their overrides.
bool RockonGlutton::Serialize(SaveStream stream) {
    std::uint8_t block[2];
    if (!stream.loading) {
        block[0] = eating ? 1 : 0;
        block[1] = ateSomething ? 1 : 0;
        bool ok = m_Animations.Serialize(stream);
        ok &= Kr::SerializeBytes(block, sizeof block, stream);
        return Rockon::Serialize(stream) && ok;
    }
    if (!LoadPlayer(m_Animations, stream, SavedClassName(), "glutton body")) return false;
    // The flags are written as 0 or 1, so a larger byte means damage and fails the load. Neither
    // member is changed until both bytes have passed.
    if (!Kr::SerializeBytes(block, sizeof block, stream) || block[0] > 1 || block[1] > 1)
        return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": its eating flags are short or damaged");
    eating = block[0] != 0;
    ateSomething = block[1] != 0;
    return Rockon::Serialize(stream);
}

// Reads into a local first, so actCount keeps its old value when the data is short or the number
// lies outside 0 to kMaxActCount.
bool RockonGlutton::LoadActCount(SaveStream stream, std::int32_t& actCount) {
    std::int32_t loaded = 0;
    if (!Kr::SerializeValue(loaded, stream) || loaded < 0 || loaded > kMaxActCount)
        return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": its turn count is short or out of range");
    actCount = loaded;
    return true;
}

void RockonGlutton::SaveState(PieceStateBuffer& buffer) {
    Rockon::SaveState(buffer);
    PutPlayerState(buffer, m_Animations);
    const std::uint8_t block[2] = {static_cast<std::uint8_t>(eating), static_cast<std::uint8_t>(ateSomething)};
    PutStateBytes(buffer, block, sizeof block);
}

void RockonGlutton::RestoreState(PieceStateBuffer& buffer) {
    Rockon::RestoreState(buffer);
    GetPlayerState(buffer, m_Animations);
    std::uint8_t block[2];
    // If the bytes are missing the flags keep their values. A byte other than 1 reads as false
    // here, where Serialize would reject it.
    if (GetStateBytes(buffer, block, sizeof block)) {
        eating = block[0] == 1;
        ateSomething = block[1] == 1;
    }
}

// --- Warrior

RockonWarrior::RockonWarrior() {
    // The glutton's constructor has already run, so its body player is in players and its armour
    // list is set; the armour list is replaced below.
    const WarriorLists& w = TheWarriorLists();
    m_WarriorAnimations.SetList(w.body, "m_WarriorAnimations");
    m_ApronAnim.SetList(w.apron, "m_ApronAnim");
    m_ForkAnim.SetList(w.fork, "m_ForkAnim");
    m_ArmorAnimations.SetList(w.armour, "m_ArmorAnimations");
    players.push_back(&m_ApronAnim);
    players.push_back(&m_ForkAnim);
    players.push_back(&m_WarriorAnimations);
    // The base constructor started the glutton's idle on m_Animations, so the warrior's own body
    // player still needs its first animation.
    bodyTick = 0;
    m_WarriorAnimations.SetAnimation("WARRIOR_IDLE", true);
}

// An apron or fork being put on or away for a meal does not count as animating. The two idle fork
// shows do, though the blink that ends their chain does not.
bool RockonWarrior::IsAnimating() {
    return m_WarriorAnimations.IsPlaying() ||
           (m_ForkAnim.IsPlaying() &&
            (m_ForkAnim.name == "WARRIOR_FORK_USELESS" || m_ForkAnim.name == "WARRIOR_FORK_USELESS_AWAY"));
}

// All three players advance first, then one that has run out is moved on: a finished entrance of
// apron or fork turns into its resting pose, so the piece stays in view between turns.
void RockonWarrior::AdvanceAnimations() {
    m_WarriorAnimations.Advance(bodyTick);
    m_ApronAnim.Advance(bodyTick);
    m_ForkAnim.Advance(bodyTick);
    if (!m_ApronAnim.IsPlaying() && m_ApronAnim.name == "WARRIOR_APRON_IN")
        m_ApronAnim.SetAnimation("WARRIOR_APRON_IDLE", true);
    if (!m_ForkAnim.IsPlaying() && m_ForkAnim.name == "WARRIOR_FORK_IN")
        m_ForkAnim.SetAnimation("WARRIOR_FORK_IDLE", true);
    if (!m_ForkAnim.IsPlaying() && m_ForkAnim.name == "WARRIOR_FORK_USELESS_AWAY")
        m_ForkAnim.SetAnimation("WARRIOR_FORK_IN", false);
}

void RockonWarrior::PlayIdleExtra(int level) {
    if (level == 0)
        m_WarriorAnimations.SetAnimation("WARRIOR_BLINK", false);
    else if (level == 1)
        m_ForkAnim.SetAnimation(actCount < 2 ? "WARRIOR_FORK_USELESS" : "WARRIOR_FORK_USELESS_AWAY", false);
    else
        m_WarriorAnimations.SetAnimation("WARRIOR_SLOW_BLINK", false);
}

// With food always below, turn 1 brings the apron, turn 2 the fork and turn 3 the chomp, which
// sets actCount back to 0. If turn 3 is blocked the count goes on to 4, 5 and so on, and the first
// turn with something to eat is the chomp. In row 5 the count stands still.
void RockonWarrior::Act() {
    eating = false;
    ateSomething = false;
    if (row == 5) return;
    ++actCount;
    if (actCount == 1) {
        m_ApronAnim.SetAnimation("WARRIOR_APRON_IN", false);
    } else if (actCount == 2) {
        m_ForkAnim.SetAnimation("WARRIOR_FORK_IN", false);
    } else if (CanEat()) {
        actCount = 0;
        StartEating();
        PlayTweened(m_WarriorAnimations, "WARRIOR_CHOMP");
        m_ForkAnim.SetAnimation("WARRIOR_FORK_AWAY", false);
        m_ApronAnim.Stop();
    }
}

// The fork is drawn after the apron and so lies over it.
void RockonWarrior::DrawFront(Pyxa::Graphics& g) {
    m_ApronAnim.Draw(g, DrawnX(), DrawnY());
    m_ForkAnim.Draw(g, DrawnX(), DrawnY());
}

bool RockonWarrior::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = m_WarriorAnimations.Serialize(stream);
        ok &= m_ApronAnim.Serialize(stream);
        ok &= m_ForkAnim.Serialize(stream);
        ok &= Kr::SerializeValue(actCount, stream);
        return RockonGlutton::Serialize(stream) && ok;
    }
    // The || chain reads the parts in saved order and stops at the first failure, so actCount is
    // not touched unless the three players loaded.
    if (!LoadPlayer(m_WarriorAnimations, stream, "RockonWarrior", "body") ||
        !LoadPlayer(m_ApronAnim, stream, "RockonWarrior", "apron") ||
        !LoadPlayer(m_ForkAnim, stream, "RockonWarrior", "fork") || !LoadActCount(stream, actCount))
        return false;
    return RockonGlutton::Serialize(stream);
}

void RockonWarrior::SaveState(PieceStateBuffer& buffer) {
    RockonGlutton::SaveState(buffer);
    PutPlayerState(buffer, m_WarriorAnimations);
    PutPlayerState(buffer, m_ApronAnim);
    PutPlayerState(buffer, m_ForkAnim);
    std::uint8_t bytes[4];
    Pieces::PutInt32(bytes, actCount);
    PutStateBytes(buffer, bytes, sizeof bytes);
}

void RockonWarrior::RestoreState(PieceStateBuffer& buffer) {
    RockonGlutton::RestoreState(buffer);
    GetPlayerState(buffer, m_WarriorAnimations);
    GetPlayerState(buffer, m_ApronAnim);
    GetPlayerState(buffer, m_ForkAnim);
    std::uint8_t bytes[4];
    if (GetStateBytes(buffer, bytes, sizeof bytes)) {
        const std::int32_t count = Pieces::GetInt32(bytes);
        // An out-of-range count is ignored and the current one kept; the same value in a save
        // makes the load fail.
        if (count >= 0 && count <= kMaxActCount) actCount = count;
    }
}

// --- Spoon

RockonSpoon::RockonSpoon() {
    m_SpoonAnim.SetList(BankList<&SpoonBig>(), "m_SpoonAnim");
    m_SpoonWarriorAnimations.SetList(BankList<&SpoonBody>(), "m_SpoonWarriorAnimations");
    // Uses the warrior's armour rows, but through a cache of its own rather than the list inside
    // TheWarriorLists.
    m_ArmorAnimations.SetList(BankList<&WarriorArmour>(), "<unnamed>");
    players.push_back(&m_SpoonAnim);
    players.push_back(&m_SpoonWarriorAnimations);
    bodyTick = 0;
    m_SpoonWarriorAnimations.SetAnimation("SPOON_IDLE", true);
}

void RockonSpoon::AdvanceAnimations() {
    m_SpoonWarriorAnimations.Advance(bodyTick);
    m_SpoonAnim.Advance(bodyTick);
    // The big spoon's entrance gives way to its resting pose, which holds until a chomp sends it
    // away.
    if (!m_SpoonAnim.IsPlaying() && m_SpoonAnim.name == "BIGSPOON_IN") m_SpoonAnim.SetAnimation("BIGSPOON_IDLE", true);
}

// Works like the warrior's turn with one step of preparation: turn 1 brings out the spoon and turn
// 2 chomps if there is food. A blocked turn leaves the spoon out, so the chomp comes on the first
// later turn that allows it.
void RockonSpoon::Act() {
    eating = false;
    ateSomething = false;
    if (row == 5) return;
    ++actCount;
    if (actCount == 1) {
        m_SpoonAnim.SetAnimation("BIGSPOON_IN", false);
    } else if (CanEat()) {
        actCount = 0;
        StartEating();
        PlayTweened(m_SpoonWarriorAnimations, "SPOON_CHOMP");
        m_SpoonAnim.SetAnimation("BIGSPOON_AWAY", false);
    }
}

bool RockonSpoon::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = m_SpoonWarriorAnimations.Serialize(stream);
        ok &= m_SpoonAnim.Serialize(stream);
        ok &= Kr::SerializeValue(actCount, stream);
        return RockonGlutton::Serialize(stream) && ok;
    }
    if (!LoadPlayer(m_SpoonWarriorAnimations, stream, "RockonSpoon", "body") ||
        !LoadPlayer(m_SpoonAnim, stream, "RockonSpoon", "big spoon") || !LoadActCount(stream, actCount))
        return false;
    return RockonGlutton::Serialize(stream);
}

// The glutton's state goes first, then the two players and actCount as four bytes; RestoreState
// takes them back in this order.
void RockonSpoon::SaveState(PieceStateBuffer& buffer) {
    RockonGlutton::SaveState(buffer);
    PutPlayerState(buffer, m_SpoonWarriorAnimations);
    PutPlayerState(buffer, m_SpoonAnim);
    std::uint8_t bytes[4];
    Pieces::PutInt32(bytes, actCount);
    PutStateBytes(buffer, bytes, sizeof bytes);
}

void RockonSpoon::RestoreState(PieceStateBuffer& buffer) {
    RockonGlutton::RestoreState(buffer);
    GetPlayerState(buffer, m_SpoonWarriorAnimations);
    GetPlayerState(buffer, m_SpoonAnim);
    std::uint8_t bytes[4];
    if (GetStateBytes(buffer, bytes, sizeof bytes)) {
        const std::int32_t count = Pieces::GetInt32(bytes);
        if (count >= 0 && count <= kMaxActCount) actCount = count;
    }
}

// Names must match exactly, including case, and are the strings SavedClassName returns. The caller
// owns the new rockon and has to handle null for an unknown name.
GameItem* MakeRockonByName(std::string_view className) {
    if (className == "RockonGrunt") return new RockonGrunt;
    if (className == "RockonWarrior") return new RockonWarrior;
    if (className == "RockonGlutton") return new RockonGlutton;
    if (className == "RockonSpoon") return new RockonSpoon;
    return nullptr;
}
