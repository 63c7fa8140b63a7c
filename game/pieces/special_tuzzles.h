#pragma once
// Special tuzzles: grid items the in-game screen drops like tuzzles but that
// do something drastic when used.
//
// SpecialTuzzle adds Trigger(partner).  A sliding special (the exploding and
// the colour-blast tuzzle) can be dragged and merges only with a tuzzle; the
// screen either hands it the tuzzle it was merged onto (TakeOver: the
// special hops into that cell on its next update and triggers there, the
// colour blast on the colour of the tuzzle it took over) or triggers it with
// the tuzzle merged into it.  Either way round a colour blast fires on the
// colour of the tuzzle it met.
//
// ExplodingTuzzle blows up: debris, particles, a shove of everything within
// three cells and a screen shake, then over 30 updates it hits its eight
// neighbours in a shuffled order (counts 16, 18, ..., 30) and dies.  Killed
// instead of triggered, it hits every other cell of its row at once.
// ColorblastTuzzle charges for 20 updates, then zaps from tuzzle to tuzzle
// of the partner's colour, always the nearest one left, 10 updates a hop.
//
// Effects go through the pieces' seams (tuzzle_effects.h, rockon_hooks.h):
// particle bursts "explosion" (the explosion emitter with explosion
// particles), "pulse" (pulse emitter, standard particles), and for the glorp
// mass "fast_pulse", "flash" and "spray" (the spray emitter with droplets,
// in the second particle system); debris bits name their strip by the image
// bank's member path for the bomb pieces ("BombPieceMedCenter", ...) and by
// file otherwise (the clock's pieces: ClockBonus::OwnPicture).
//
// Saved forms (little-endian):
//   sliding base  16 bytes: colour, hop timer, target column, target row
//                 (int32), then the GameItem layers.
//   exploding     the blast order (int32 count, 0 or 8, then each int32
//                 0..7), 16 bytes: exploding, blasting, done (1 byte each,
//                 1 zero), update count, flash angle, blast index (int32),
//                 then the sliding base.
//   colour blast  the bolt (Lightning, 32 bytes), 36 bytes: reserved (0),
//                 timer, search count, blast colour, target column, target
//                 row, origin column, origin row, state (int32), then the
//                 sliding base.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/app/app_caches.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/lightning.h"
#include "game/pieces/rockon.h"

class Tuzzle;

namespace Specials {

// The neighbour table of the exploding tuzzle and the glorp-mass sprayer:
// index -> (column step, row step).
inline constexpr std::array<CellStep, 8> kNeighbours{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}}};

// Swaps from the end down: for i from n - 1 to 1, j = RandomInt(0, i) and
// entries i and j change places.
void ShuffleIntList(std::vector<std::int32_t>& list);
// 0..n-1 shuffled.
std::vector<std::int32_t> ShuffledOrder(int n);

// A list of int32 as the specials save it: the count, then each entry.
// Loading refuses a count other than 0 and `size` and an entry outside
// 0..size-1 (the entries index the neighbour table).
bool SerializeOrder(std::vector<std::int32_t>& list, std::size_t size, SaveStream stream);

// The live tuzzle of a cell of the current grid (null: none, or off the board).
Tuzzle* LiveTuzzleAt(int column, int row);

// The image bank's pictures of the specials that their users fill (the
// exploding tuzzle, the colour blast, the blast flash), loaded on first use.
// Their files, as the content manifest names them:
inline constexpr const char* kExplodingPicture = "sprites/special/exploding_tuzzle.png";
inline constexpr const char* kColorblastPicture = "sprites/special/colorblast_tuzzle.png";
inline constexpr const char* kBlastFlashPicture = "sprites/special/blast_flash.png";
void LoadPictures();

// A class-wide animation list over the image bank's strips (found by their
// files), built at its first use and kept while the bank it was built from
// stands (an AppCache of scope kImageBank, app_caches.h); players keep the
// list they were given.
class BankAnimationList {
public:
    explicit BankAnimationList(std::vector<RockonAnimationSpec> specs)
        : specs_(std::move(specs)), list_(AppCacheScope::kImageBank) {}
    const SMARTPTR<KrFrameAnimationList>& Get();
    const std::vector<RockonAnimationSpec>& Specs() const { return specs_; }

private:
    std::vector<RockonAnimationSpec> specs_;
    AppCache<SMARTPTR<KrFrameAnimationList>> list_;
};

}  // namespace Specials

class SpecialTuzzle : public GameItem {
public:
    bool IsSpecial() override { return true; }
    // Set off, with the tuzzle merged into it (or null).
    virtual void Trigger(Tuzzle* partner) = 0;
};

class SlidingSpecialTuzzle : public SpecialTuzzle {
public:
    static constexpr std::size_t kBlockSize = 16;

    bool IsSlidingSpecial() override { return true; }
    bool IsDraggable() override { return true; }
    // Exactly a tuzzle.
    bool CanMergeWith(GameItem* other) override;
    // Hops onto the tuzzle's cell on the next update and triggers there.
    virtual void TakeOver(Tuzzle& tuzzle);
    bool Serialize(SaveStream stream) override;
    void Reset() override {}

    bool Hopping() const { return hopTimer > 0; }

    std::int32_t colour = 0;
    std::int32_t hopTimer = 0;
    std::int32_t targetColumn = 0;
    std::int32_t targetRow = 0;

protected:
    // Counts the hop down; at 0 moves into the target cell and goes off
    // there (GoOffAfterHop).
    void HopStep();
    // After the hop: triggers with the live tuzzle the target cell holds (none,
    // as the special holds it now).
    virtual void GoOffAfterHop();
    // Where the picture is centred: on the hop position plus half a cell
    // while hopping, else on the drawn centre.
    KrPoint PictureCentre() const;
};

class ExplodingTuzzle : public SlidingSpecialTuzzle {
public:
    static constexpr std::size_t kBlockSize = 16;
    static constexpr int kExplosionTicks = 30;
    static constexpr int kBlastStart = 15;
    static constexpr const char* kSound = "sfx/factory_explodes.ogg";

    void Trigger(Tuzzle* partner) override;
    // Blows up and hits every other cell of its row; true.  Once only: a
    // second Kill (a neighbour's blast coming back) does nothing more.
    bool Kill(int reason) override;
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    int GetType() override { return PieceType::ExplodingTuzzle; }
    bool IsBusy() override { return exploding || Hopping(); }
    const char* SavedClassName() const override { return "ExplodingTuzzle"; }

    // Debris, particles, shoves and the screen shake.
    void BlowUp();

    bool exploding = false;
    bool blasting = false;
    bool done = false;
    std::int32_t updateCount = 0;
    std::int32_t flashAngle = 0;
    std::int32_t blastIndex = 0;
    std::vector<std::int32_t> blastOrder;

private:
    bool killed_ = false;
};

class ColorblastTuzzle : public SlidingSpecialTuzzle {
public:
    static constexpr std::size_t kBlockSize = 36;
    static constexpr int kChargeTicks = 20;
    static constexpr int kZapTicks = 10;
    enum State : std::int32_t { kIdle = 0, kCharging = 1, kZapping = 2, kFinished = 3 };

    ColorblastTuzzle();

    void Trigger(Tuzzle* partner) override;
    // Starts the charge that blasts the given colour.
    void Charge(int colour);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    int GetType() override { return PieceType::ColorblastTuzzle; }
    bool IsBusy() override { return Hopping() || state == kCharging || state == kZapping; }
    const char* SavedClassName() const override { return "ColorblastTuzzle"; }

    // The nearest live tuzzle of the blast colour from (column, row), not in
    // the special's own cell, first in row-by-row order on ties; it becomes
    // the target.  Counts the search.
    bool FindNearest(int column, int row);

    const Lightning& Bolt() const { return bolt_; }

    std::int32_t reserved = 0;
    std::int32_t timer = 0;
    std::int32_t searchCount = 0;
    std::int32_t blastColour = 0;
    std::int32_t targetC = 0, targetR = 0;
    std::int32_t originC = 0, originR = 0;
    std::int32_t state = kIdle;

protected:
    // Charges on the colour of the tuzzle it took over, as it would with
    // that tuzzle merged into it.
    void GoOffAfterHop() override;

private:
    void Finish();
    KrPoint CellCentre(int column, int row) const;

    Lightning bolt_;
};

// The sliding specials for the grid's loader.
GameItem* MakeExplodingTuzzle();
GameItem* MakeColorblastTuzzle();
