#pragma once
// The four rockon kinds.  The grunt only sits and shows its mood.  The
// glutton eats: once the board has settled it chomps the tuzzle in the cell
// below and drops into that cell.  The warrior and the spoon rockon are
// gluttons that prepare first: the warrior puts on an apron and takes up a
// fork (at most every third turn is a chomp), the spoon rockon brings out a
// big spoon (at most every second turn).
//
// Saved forms (each kind's part, then its base's; Rockon's last):
//   RockonGrunt    extra player, body player
//   RockonGlutton  body player, eating and ateSomething (1 byte each)
//   RockonWarrior  warrior body, apron, fork players, actCount (int32)
//   RockonSpoon    spoon body, big-spoon players, actCount (int32)
// Pattern-change state, after Rockon's: grunt body, extra; glutton body,
// 2 bytes; warrior: the glutton's, then warrior body, apron, fork, actCount;
// spoon: the glutton's, then spoon body, big spoon, actCount.

#include <cstdint>
#include <string>

#include "game/pieces/rockon.h"

class RockonGrunt : public Rockon {
public:
    RockonGrunt();
    void Reset() override {}
    int GetType() override { return PieceType::RockonGrunt; }
    const char* SavedClassName() const override { return "RockonGrunt"; }
    bool Serialize(SaveStream stream) override;
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;

    void DrawBody(Pyxa::Graphics& g) override;
    std::string HelloPhraseKey() override { return "HELLO"; }
    bool IsAnimating() override { return m_RockonAnimations.IsPlaying() || m_IdleExtraAnimations.IsPlaying(); }
    void PlayIdle() override;
    void AdvanceAnimations() override;
    void PlayIdleExtra(int level) override;
    void OnHit() override;

    AnimationPlayer m_RockonAnimations;
    AnimationPlayer m_IdleExtraAnimations;
};

class RockonGlutton : public Rockon {
public:
    static constexpr int kEatTick = 40;

    RockonGlutton();
    void Reset() override {}
    int GetType() override { return PieceType::RockonGlutton; }
    const char* SavedClassName() const override { return "RockonGlutton"; }
    bool Serialize(SaveStream stream) override;
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;

    bool IsBusy() override { return Body().name == ChompName(); }
    bool WantsToAct() override { return true; }
    void Act() override;
    bool CanLeaveBottom() override { return !eating; }
    void DrawBody(Pyxa::Graphics& g) override { Body().Draw(g, DrawnX(), DrawnY()); }
    std::string HelloPhraseKey() override { return "HELLO_GLUTTON"; }
    bool IsAnimating() override { return Body().IsPlaying(); }
    void PlayIdle() override;
    void AdvanceAnimations() override { m_Animations.Advance(bodyTick); }
    void PlayIdleExtra(int level) override;
    int EatDelay() override { return kEatTick; }
    void MoveDownAfterChomp() override;
    void EatBelow() override;
    // A rockon whose chomp runs lets go of the item below (it is marked dead).
    void ReleaseHeldItem() override;

    // The rockon can eat the item in the cell below.
    bool CanEat();
    // Helmet, armour and body ticks restart, the protection follows the
    // chomp down, and the rockon goes to layer 14.
    void StartEating();

    AnimationPlayer m_Animations;
    bool eating = false;
    bool ateSomething = false;

protected:
    // The kind's body player, its idle and chomp names.
    virtual AnimationPlayer& Body() { return m_Animations; }
    virtual const char* IdleName() const { return "GLUTTON_IDLE"; }
    virtual const char* ChompName() const { return "GLUTTON_CHOMP"; }
    bool LoadActCount(SaveStream stream, std::int32_t& actCount);
};

class RockonWarrior : public RockonGlutton {
public:
    RockonWarrior();
    int GetType() override { return PieceType::RockonWarrior; }
    const char* SavedClassName() const override { return "RockonWarrior"; }
    bool Serialize(SaveStream stream) override;
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;

    void Act() override;
    bool IsAnimating() override;
    void AdvanceAnimations() override;
    void PlayIdleExtra(int level) override;
    void DrawFront(Pyxa::Graphics& g) override;

    std::int32_t actCount = 0;
    AnimationPlayer m_WarriorAnimations;
    AnimationPlayer m_ApronAnim;
    AnimationPlayer m_ForkAnim;

protected:
    AnimationPlayer& Body() override { return m_WarriorAnimations; }
    const char* IdleName() const override { return "WARRIOR_IDLE"; }
    const char* ChompName() const override { return "WARRIOR_CHOMP"; }
};

class RockonSpoon : public RockonGlutton {
public:
    RockonSpoon();
    int GetType() override { return PieceType::RockonSpoon; }
    const char* SavedClassName() const override { return "RockonSpoon"; }
    bool Serialize(SaveStream stream) override;
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;

    void Act() override;
    void AdvanceAnimations() override;
    void PlayIdleExtra(int level) override { (void)level; }
    void DrawFront(Pyxa::Graphics& g) override { m_SpoonAnim.Draw(g, DrawnX(), DrawnY()); }

    std::int32_t actCount = 0;
    AnimationPlayer m_SpoonWarriorAnimations;
    AnimationPlayer m_SpoonAnim;

protected:
    AnimationPlayer& Body() override { return m_SpoonWarriorAnimations; }
    const char* IdleName() const override { return "SPOON_IDLE"; }
    const char* ChompName() const override { return "SPOON_CHOMP"; }
};

// A new rockon of the kind (the grid's class table).
template <typename Kind>
GameItem* MakeRockon() {
    return new Kind;
}

// A rockon of a saved class name ("RockonGrunt", "RockonWarrior",
// "RockonGlutton", "RockonSpoon"), or null.
GameItem* MakeRockonByName(std::string_view className);

// The kinds' animations as data (for the tile-count test).
const std::vector<RockonAnimationSpec>& RockonKindAnimations();
