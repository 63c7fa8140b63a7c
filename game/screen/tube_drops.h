#pragma once
// The glass tubes at the left of the cauldra and the glorp that runs down
// them.  When a full tuzzle is scrubbed out of the grid, a slider takes its
// glorp to the tube's mouth (game/pieces/scrubber.h) and hands it here:
// SpawnTubeDrops sends a train of fifteen TubeDrops, 6 pixels apart, down
// the tube of the mode; the last drop of the train reports its arrival to
// the in-game screen (PlayingBase::SpawnExcessGlorpBall), which turns the
// glorp into balls for the chamber.
//
// The four tube curves (Swirly, Shorty, Bottom, Inside) are Catmull-Rom
// splines through fixed control points, sampled at 100 steps into paths
// with arc length; the application keeps them for the whole run in its
// members m_pSmoothLeftTube... (TubeCurves::Create / Delete).
//
// Saved form of a TubeDrop (little-endian): distance, speed (float32),
// pause, slot, colour (int32), ended byte and 3 zero bytes (24 bytes), then
// the curve's id (int32: 36 Swirly, 37 Shorty, 38 Bottom, 39 Inside, the
// saved games' pointer table), then the game sprite's layers.  A curve id
// that names no curve, or a curve the application has not built, fails the
// load (a drop without a path could not move).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sprites/parametric_function.h"
#include "foundation/math/kr_rect.h"
#include "game/pieces/game_sprite.h"

class TuzzlesBase;

namespace TubeCurves {

enum Curve { kSwirly = 0, kShorty = 1, kBottom = 2, kInside = 3, kCurves = 4 };
inline constexpr int kSamples = 100;
// The saved id of a curve (36..39) and back (-1: none).
inline constexpr std::int32_t kFirstId = 36;
std::int32_t IdOf(int curve);
int CurveOfId(std::int32_t id);

const std::vector<KrPoint>& ControlPoints(int curve);
// The curve's path: the spline through its control points in 100 samples.
std::unique_ptr<KrSmoothParametricFunction> Build(int curve);

// Builds the four curves into the application's members, once (nothing
// when the Swirly member is already set).
void Create(TuzzlesBase& app);
// Deletes them and clears the members.
void Delete(TuzzlesBase& app);

// The application's path of a curve (null without one), and the curve a
// path is (-1 for another).
const KrSmoothParametricFunction* Path(int curve);
int CurveOf(const KrSmoothParametricFunction* path);
// Tests give their own paths (null: the application's again).
void SetPathSource(std::function<const KrSmoothParametricFunction*(int curve)> source);

}  // namespace TubeCurves

class TubeDrop : public GameSprite {
public:
    static constexpr int kType = 20;
    static constexpr int kLayer = 19;
    static constexpr int kTrain = 15;
    static constexpr int kSpacing = 6;
    static constexpr int kLayerPause = 4;
    static constexpr std::size_t kBlockSize = 24;

    TubeDrop();

    // A drop of the colour on the curve at a distance, moving by speed.
    void Setup(int colour, int curve, float speed, float distance);
    void Reset() override;
    void Update() override;
    int GetType() override { return kType; }
    bool IsTubeDrop() override { return true; }
    const char* SavedClassName() const override { return "TubeDrop"; }
    bool Serialize(SaveStream stream) override;

    // The display layer of a drop on the Swirly curve at a distance: behind
    // (17) and in front of (19) the tube's windings.
    static int SwirlyLayer(float distance);

    float distance = 0;
    float speed = 0;
    std::int32_t pause = 0;
    std::int32_t slot = -1;
    std::int32_t colour = 0;
    bool ended = false;
    // 0..3, TubeCurves::Curve.
    std::int32_t curve = TubeCurves::kSwirly;

private:
    void PlaceOnPath();
};

namespace TubeDrops {

// The curve and speed of the running game's mode: Puzzle and factory
// sunshine levels Shorty (length / 192), factory switch levels Bottom
// (length / 100), factory goal levels Inside (length / 100), all others
// Swirly (length / 192).
int CurveForMode(int gameType, int factorySubType);
float SpeedOn(int curve);

// A train of fifteen drops of the colour; the last one carries the report
// for the slot.  In Puzzle the slot's glorp is counted at once (the puzzle
// arrival hook) and no drop reports.  The drops go to the application's
// object list.
void SpawnTubeDrops(int colour, int slot);

// What Puzzle does with a slot whose train set off (the in-game screen
// counts its colours and frees the slot).  Without one the slot is freed.
void SetPuzzleArrival(std::function<void(int slot)> arrival);

// Makes the sliders of the scrubbers hand their glorp to SpawnTubeDrops.
void InstallSliderSink();

}  // namespace TubeDrops
