#pragma once
// Rockon: the rock creatures that drop into the cauldra like any item.  They
// cannot be dragged and never merge; they sit in the grid, talk, fall with
// gravity and may wear a rubber or metal helmet and armour that absorb blows.
// One in the bottom row shows a pulsing red glow under its column; one let
// out through the floor becomes a stacking rockon (stacker.h), one killed
// leaves a dying rockon (dying_rockon.h).  The kinds (grunt, warrior, spoon,
// glutton) give the body, its animations and the eating.
//
// Saved form (the kind's own blocks come first):
//   the helmet player, the armour player (AnimationPlayer::Serialize),
//   the 20-byte flag block (Flags below), the 12-byte tick block (bodyTick,
//   helmetTick, armourTick, int32 each), then the talker's part and the
//   GameItem layers (talker.h).
// Pattern-change state (SaveState / RestoreState): the helmet player's
// state, the armour player's, the 20-byte flag block; a player's state is a
// byte 1 when an animation is current, then the loop byte and the
// animation's name with a zero byte.  Each piece goes into the buffer whole
// or not at all, and after the first piece that does not fit nothing more is
// written or read: a long state is cut, never written past the buffer's end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/talker.h"

class Rockon : public Talker<GameItem> {
public:
    static constexpr std::size_t kFlagBlockSize = 20;
    static constexpr std::size_t kTickBlockSize = 12;
    // Blow reasons.
    static constexpr int kOrdinaryBlow = 2;
    static constexpr int kCrushingBlow = 9;
    // The floor line a leaving rockon's bottom reaches.
    static constexpr int kFloorY = 548;
    static constexpr int kGlowTicks = 10;
    static constexpr int kGlowSteps = 8;

    struct Flags {
        bool saidHello = false;        // [0]
        bool goalLevel = false;        // [1]  dropped in a factory goal level
        bool hasMetalHelmet = false;   // [2]
        bool hasRubberHelmet = false;  // [3]
        bool hasArmour = false;        // [4]
        bool atBottom = false;         // [5]
        bool idleExtrasOn = true;      // [6]  ([7] reserved)
        std::int32_t glowTick = 0;     // [8]  0..9
        std::int32_t glowStep = 0;     // [12] 0..7
        std::int32_t rubberState = 2;  // [16] 2 intact, 1 busted

        void Write(std::uint8_t (&bytes)[kFlagBlockSize]) const;
        // False (nothing changed) for a block whose values cannot be used.
        bool Read(const std::uint8_t (&bytes)[kFlagBlockSize]);
    };

    // The helmet player on the class-wide helmet list; the armour player
    // waits for the kind's list.
    Rockon();
    ~Rockon() override = default;

    // --- GameSprite / GridSprite / GameItem
    bool Serialize(SaveStream stream) override;
    void Update() override;
    bool IsRockon() override { return true; }
    void Draw(Pyxa::Graphics& g) override;
    void LeaveGrid(CauldraGrid& grid) override;
    void Landed() override;
    // 2 an ordinary blow, 9 a crushing one; true when the rockon died.
    bool Kill(int reason) override;
    bool CanLeaveBottom() override { return true; }
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;
    bool CanMergeWith(GameItem* other) override {
        (void)other;
        return false;
    }
    void DismissBalloon() override { CloseBalloon(); }

    // --- What the kinds give
    virtual void DrawBody(Pyxa::Graphics& g) = 0;
    virtual void DrawFront(Pyxa::Graphics& g) { (void)g; }
    virtual std::string HelloPhraseKey() = 0;
    // True while the body has a current animation.
    virtual bool IsAnimating() = 0;
    // bodyTick := 0 and the idle loops.
    virtual void PlayIdle() = 0;
    virtual void AdvanceAnimations() = 0;
    virtual void PlayIdleExtra(int level) = 0;
    virtual int EatDelay() { return 0; }
    virtual void MoveDownAfterChomp() {}
    virtual void EatBelow() {}
    // A blow on the helmet.
    virtual void OnHit();

    // --- Set-up by the drop code
    // A rockon of a factory goal level: it dies at the floor instead of
    // stacking up beside the cauldra.
    void MarkGoalRockon() { flags.goalLevel = true; }
    bool IsGoalRockon() const { return flags.goalLevel; }
    void GiveRubberHelmet(bool intact);
    void GiveMetalHelmet();
    void GiveArmour();

    void PlayHelmetIdle();
    void PlayArmourIdle();
    // The first player whose list has the name plays it once.
    void PlayIfKnown(const std::string& name);
    void TickAnimations();
    // The helmet flies off (the flags stay as they are).
    void ShedHelmet();
    // Ten armour pieces fly off; the armour is gone.
    void BreakArmour();
    // The stacking rockon of the kind takes over at the floor; this one is dead.
    void BecomeStacker();

    // The centres of the bottom row's cells, read from the grid at the first
    // construction of a rockon.
    static const std::array<KrPoint, 6>& BottomCellCentres();
    // The helmet list (nine animations).
    static const SMARTPTR<KrFrameAnimationList>& HelmetList();
    // The grunt body's height, which every kind's floor test uses.
    static int GruntBodyHeight();
    static int GruntBodyWidth();

    Flags flags;
    // The rockon's own players: helmet, armour, then the kind's.
    std::vector<AnimationPlayer*> players;
    AnimationPlayer m_HelmetAnimations;
    AnimationPlayer m_ArmorAnimations;
    std::int32_t bodyTick = 0;
    std::int32_t helmetTick = 0;
    std::int32_t armourTick = 0;

protected:
    // Pattern-change helpers for the kinds: a player's state, or raw bytes.
    void PutPlayerState(PieceStateBuffer& buffer, const AnimationPlayer& player);
    void GetPlayerState(PieceStateBuffer& buffer, AnimationPlayer& player);
    void PutStateBytes(PieceStateBuffer& buffer, const void* data, std::size_t size);
    bool GetStateBytes(PieceStateBuffer& buffer, void* data, std::size_t size);

private:
    void DrawArmour(Pyxa::Graphics& g);
    void DrawHelmet(Pyxa::Graphics& g);

    // A piece of the pattern-change state did not fit or was not there.
    bool stateCut_ = false;
};

// The helmet animations as data (name, strip file, frames, offsets, delay).
struct RockonAnimationSpec {
    const char* name;
    const char* strip;
    const char* frames;
    const char* offsets;
    int delay;
};
const std::vector<RockonAnimationSpec>& RockonHelmetAnimations();
// Builds a list from specs, each animation on its strip of the image bank.
SMARTPTR<KrFrameAnimationList> BuildAnimationList(const std::vector<RockonAnimationSpec>& specs);
