#pragma once
// Tuzzle: the glorp creature the player merges.  It has a colour (0..6, 7
// rainbow), a size class 0..6 and a glorp amount; when one tuzzle absorbs a
// neighbour the amounts add up and the absorber grows.  It idles, lands with
// a drop or a squash, bounces, flashes when a rainbow is involved, glows
// under the pointer (and after five seconds of hovering thinks a little
// picture), blinks, and a small one plays the antics of its colour.
//
// Saved form: the body and eyes animation players, an 88-byte block (offsets
// in brackets), the idle offset (int32), then the Talker and GameItem layers:
//   [0] state, [4] colour, [8] hover ticks (int32), [12] spoken (1 byte, 3
//   zero), [16] state ticks (int32), [20] reserved flag, [21] antics
//   enabled (1 byte each, 2 zero), [24] opacity, [28] size, [32] amount
//   (int32), [36] visible, [37] reserved flag, [38] image set (always 0)
//   (1 byte each, 1 zero), [40] glow-in ticks, [44] glow-out ticks (int32),
//   [48] hovered (1 byte, 7 zero), [56] glow, [64] scale x, [72] scale y
//   (double), [80] flash ticks, [84] tick counter (int32).
// Every value is checked on loading (a size outside 0..6 or a colour
// outside 0..7 fails the load with a reason).

#include <cstddef>
#include <cstdint>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/talker.h"

class KrTiledOverlay;

class Tuzzle : public Talker<GameItem> {
public:
    static constexpr std::size_t kBlockSize = 88;
    static constexpr int kSizes = 7;
    static constexpr int kRainbow = 7;
    enum State : std::int32_t { kIdle = 0, kLanding = 1, kBounce = 2, kFlash = 3 };
    // Ticks of a landing squash or a bounce, of the glow, of the flash.
    static constexpr int kStateTicks = 60;
    static constexpr int kGlowTicks = 20;
    static constexpr int kFlashTicks = 40;
    // Hover ticks before the tuzzle thinks (five seconds).
    static constexpr int kHoverThinkTicks = 625;
    static constexpr int kHoverLayer = 8;

    struct Block {
        std::int32_t state = kIdle;
        std::int32_t colour = 0;
        std::int32_t hoverTicks = 0;
        bool spoken = false;
        std::int32_t stateTicks = 0;
        std::uint8_t reserved20 = 0;
        bool anticsEnabled = true;
        std::int32_t opacity = 100;
        std::int32_t size = 0;
        std::int32_t amount = 1;
        bool visible = false;
        std::uint8_t reserved37 = 0;
        std::uint8_t imageSet = 0;
        std::int32_t glowIn = 0, glowOut = 0;
        bool hovered = false;
        double glow = 0;
        double scaleX = 1, scaleY = 1;
        std::int32_t flashTicks = 0;
        std::int32_t tickCounter = 0;

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        // False when a byte that must be 0 or 1 is neither (the fields are then unspecified).
        bool Read(const std::uint8_t (&bytes)[kBlockSize]);
        const char* Problem() const;
    };

    // A fresh visible size-0 red tuzzle (amount 1); binds the players to the
    // shared lists and draws its idle offset.
    Tuzzle();
    // A tuzzle of a drop record: the colour and size, amount size + 1.
    Tuzzle(int colour, int size);
    ~Tuzzle() override;

    // A fresh size-0 tuzzle of the colour.
    void Reset(int colour);
    // Nothing to derive again after a load.
    void Reset() override {}

    static bool IsColourCompatible(int a, int b) { return a == b || a == kRainbow || b == kRainbow; }
    bool IsColourCompatible(const Tuzzle& partner) const { return IsColourCompatible(m_.colour, partner.m_.colour); }
    void ApplyMergeSize(const Tuzzle& absorbed);
    // False (and this tuzzle dead) when the absorbed piece is special.
    bool Absorb(GameItem& absorbed);
    void SpawnMergeSprite(GameItem& absorbed);
    void AddGlorpUnit();
    void Shrink();
    void Splat();
    void StartColourFlash();
    void StartHover();
    void EndFirstIdle();
    void PlayBlink(int index);
    bool PlayColourAntic(int index);

    // --- Slots
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Update() override;
    int GetType() override { return PieceType::Tuzzle; }
    bool IsTuzzle() override { return true; }
    void StartFalling() override;
    void Landed() override;
    bool DragsSmoothly() override { return true; }
    bool IsDraggable() override { return true; }
    bool IsLanding() override { return m_.state == kLanding; }
    bool CanMergeWith(GameItem* partner) override;
    int GlorpAmount() override { return m_.amount; }
    void ClearFlagAfterMove() override { m_.reserved20 = 0; }
    void ClearFlagAfterSettle() override { m_.reserved37 = 0; }
    const char* SavedClassName() const override { return "Tuzzle"; }

    Block& Data() { return m_; }
    const Block& Data() const { return m_; }
    int Colour() const { return m_.colour; }
    int Size() const { return m_.size; }
    int Amount() const { return m_.amount; }
    std::int32_t IdleOffset() const { return idleOffset_; }
    AnimationPlayer& Body() { return body_; }
    AnimationPlayer& Eyes() { return eyes_; }

    // The antics period of an index (0, 1, 2), and the index at e ms into
    // the level (-1: no antics yet).
    static int AnticPeriod(int index);
    static int AnticIndex(std::uint32_t levelMs);

    // A tuzzle's glorp and size once it has absorbed another tuzzle of the
    // given glorp and size: at 10 glorp it is a super glorp (size 5), at 15
    // a mega glorp (size 6).
    struct Growth {
        int amount = 0;
        int size = 0;
    };
    static Growth GrowthAfterAbsorbing(int amount, int size, int otherAmount, int otherSize);

private:
    void ApplySizeRule(int otherAmount, int otherSize);
    void IdleAndAntics();
    void HoverStep();
    void StateStep();
    void DrawIdleAnims(Pyxa::Graphics& g);
    void DrawBody(Pyxa::Graphics& g, double sx, double sy, int opacity);
    void DrawEyes(Pyxa::Graphics& g, int x, int y);
    KrTiledOverlay* BodyPicture() const;
    bool Moving() const;

    Block m_;
    AnimationPlayer body_;
    AnimationPlayer eyes_;
    std::int32_t idleOffset_ = 0;
};

// A new tuzzle for the grid's loader.
GameItem* MakeTuzzle();
