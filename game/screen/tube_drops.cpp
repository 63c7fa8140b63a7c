/*
 * Builds four tube curves from control points and runs trains of drops along them. SpawnTubeDrops
 * picks a curve by game mode and appends the drops to the object list; each drop then advances by
 * its speed on every update until the curve ends, and one with a slot reports it to the in-game
 * state. Paths come from the path source if one is set, else from the application, where Create
 * must have put them first. Drops save their curve as an id and look the path up again by number.
 */
#include "game/screen/tube_drops.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <utility>

#include "engine/sprites/spline.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/scrubber.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

std::function<const KrSmoothParametricFunction*(int)>& PathSource() {
    static std::function<const KrSmoothParametricFunction*(int)> source;
    return source;
}

std::function<void(int)>& PuzzleArrival() {
    static std::function<void(int)> arrival;
    return arrival;
}

// One mapping from curve number to application member, shared by Create, Delete and Path. Unknown
// numbers fall to the swirly member, so callers check the range themselves.
KrSmoothParametricFunction* TuzzlesBase::*Member(int curve) {
    switch (curve) {
        case TubeCurves::kShorty: return &TuzzlesBase::m_pSmoothLeftTubeShorty;
        case TubeCurves::kBottom: return &TuzzlesBase::m_pSmoothLeftTubeBottom;
        case TubeCurves::kInside: return &TuzzlesBase::m_pSmoothLeftTubeInside;
        default: return &TuzzlesBase::m_pSmoothLeftTubeSwirly;
    }
}

// The greatest distance along a tube that a loaded drop may have.
constexpr float kFarAlong = 100000.0f;

}  // namespace

// ---- The curves.

namespace TubeCurves {

// Rows are indexed by curve number, so their order must follow the TubeCurves constants. A number
// out of range is clamped to the first or last row.
const std::vector<KrPoint>& ControlPoints(int curve) {
    static const std::array<std::vector<KrPoint>, kCurves> points = {
        std::vector<KrPoint>{{285, 585}, {265, 585}, {177, 585}, {162, 568}, {141, 536}, {103, 530}, {83, 547},
                             {58, 545},  {32, 541},  {17, 524},  {23, 502},  {43, 490},  {69, 480},  {130, 470},
                             {153, 457}, {165, 441}, {156, 434}, {146, 431}, {111, 427}, {77, 421},  {48, 411},
                             {32, 394},  {40, 373},  {63, 361},  {89, 353},  {115, 346}, {140, 339}, {162, 330},
                             {140, 325}, {114, 323}, {80, 318},  {53, 311},  {31, 301},  {27, 279},  {46, 264},
                             {74, 253},  {104, 244}, {129, 236}, {157, 225}, {133, 220}, {109, 218}, {77, 214},
                             {50, 207},  {28, 199},  {20, 180},  {34, 163},  {59, 151},  {87, 141},  {112, 125},
                             {122, 90},  {124, 46},  {115, 19},  {87, 13},   {73, 33},   {72, 69},   {72, 79}},
        std::vector<KrPoint>{{285, 585}, {265, 585}, {178, 585}, {147, 541}, {98, 519}, {98, 365}, {94, 275},
                             {35, 241},  {18, 215},  {24, 187},  {55, 165},  {75, 165}},
        std::vector<KrPoint>{{176, 670}, {123, 670}, {85, 651}, {48, 614},  {17, 566}, {10, 534}, {18, 493}, {33, 448},
                             {18, 331},  {-10, 273}, {-9, 223}, {30, 205},  {89, 206}, {90, 236}, {90, 246}},
        std::vector<KrPoint>{{285, 585}, {265, 585}, {178, 585}, {147, 541}, {91, 555}, {42, 516}, {31, 498}, {41, 479},
                             {62, 467},  {67, 413},  {66, 358},  {64, 319},  {38, 298}, {31, 278}, {58, 246}, {77, 231}},
    };
    return points[static_cast<std::size_t>(std::clamp(curve, 0, kCurves - 1))];
}

// Saved records hold kFirstId plus the curve number; CurveOfId reverses this and gives -1 for an
// id outside the range.
std::int32_t IdOf(int curve) { return curve >= 0 && curve < kCurves ? kFirstId + curve : 0; }

int CurveOfId(std::int32_t id) { return id >= kFirstId && id < kFirstId + kCurves ? id - kFirstId : -1; }

std::unique_ptr<KrSmoothParametricFunction> Build(int curve) {
    KrCatmullRomSpline spline;
    for (const KrPoint& p : ControlPoints(curve)) spline.AddPoint(p.x, p.y);
    return std::make_unique<KrSmoothParametricFunction>(spline, kSamples);
}

void Create(TuzzlesBase& app) {
    // The swirly path stands for the whole set: once it exists a second call does nothing, since
    // building again would overwrite pointers the application owns and leak them.
    if (app.m_pSmoothLeftTubeSwirly != nullptr) return;
    for (int c = 0; c < kCurves; ++c) app.*Member(c) = Build(c).release();
}

void Delete(TuzzlesBase& app) {
    for (int c = 0; c < kCurves; ++c) {
        delete (app.*Member(c));
        // Cleared so that Path reports no tube and Create can build the set again.
        app.*Member(c) = nullptr;
    }
}

const KrSmoothParametricFunction* Path(int curve) {
    if (curve < 0 || curve >= kCurves) return nullptr;
    if (PathSource()) return PathSource()(curve);
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? app->*Member(curve) : nullptr;
}

// Compares addresses, not shapes, so a path source must hand out the same pointer each time for
// its curves to be recognised.
int CurveOf(const KrSmoothParametricFunction* path) {
    for (int c = 0; c < kCurves; ++c)
        if (path != nullptr && Path(c) == path) return c;
    return -1;
}

void SetPathSource(std::function<const KrSmoothParametricFunction*(int)> source) { PathSource() = std::move(source); }

}  // namespace TubeCurves

// ---- TubeDrop.

TubeDrop::TubeDrop() : GameSprite(kLayer, true) {}

// Leaves slot, pause and ended as they are. The colour must be set before Reset, which uses it as
// the tile number, and the curve and distance before PlaceOnPath.
void TubeDrop::Setup(int c, int onCurve, float s, float d) {
    colour = std::clamp(c, 0, kTuzzleColours - 1);
    curve = std::clamp(onCurve, 0, TubeCurves::kCurves - 1);
    speed = s;
    distance = d;
    Reset();
    SetLayer(kLayer);
    PlaceOnPath();
}

void TubeDrop::Reset() {
    Overlays* bank = Pieces::Bank();
    if (bank != nullptr) {
        CopyAttributes(bank->SmallTubeDrops);
        SetTiles(bank->SmallTubeDrops.GetTileCount(), bank->SmallTubeDrops.GetRows(),
                 bank->SmallTubeDrops.GetColumns());
    }
    SetTile(colour);
}

void TubeDrop::PlaceOnPath() {
    const KrSmoothParametricFunction* path = TubeCurves::Path(curve);
    if (path == nullptr) return;
    KrFloatPoint p;
    path->Evaluate(p, distance);
    SetCenter(static_cast<int>(p.x), static_cast<int>(p.y));
}

// The bands are tried in rising order and each upper bound is exclusive: 295.5 gives layer 17, 296
// gives 19, and 1400 or more falls through to 17. The drop thus passes in turn behind and in front
// of whatever is drawn between the two layers.
int TubeDrop::SwirlyLayer(float d) {
    static constexpr struct {
        float below;
        int layer;
    } kBands[] = {{296, 17}, {468, 19}, {620, 17}, {784, 19}, {936, 17}, {1080, 19}, {1232, 17}, {1400, 19}};
    for (const auto& band : kBands)
        if (d < band.below) return band.layer;
    return 17;
}

void TubeDrop::Update() {
    if (pause > 0) {
        --pause;
        return;
    }
    const KrSmoothParametricFunction* path = TubeCurves::Path(curve);
    // The drop goes without reporting its slot.
    if (path == nullptr) {
        dead = true;
        return;
    }
    if (!ended) {
        // A step that would reach or pass the end is not taken: with length 100, distance 98 and
        // speed 2, 100 < 100 is false, so the drop stays at 98 and ends in this same update.
        if (distance + speed < path->Length()) {
            distance += speed;
            PlaceOnPath();
        } else {
            ended = true;
        }
    }
    PlayingBase* playing = Pieces::Playing();
    if (curve == TubeCurves::kSwirly) {
        if (!ended) {
            // Moving from 295 to 297 changes the layer from 17 to 19, and the drop then stands
            // still for kLayerPause updates.
            const int layer = SwirlyLayer(distance);
            if (layer != GetLayer()) {
                SetLayer(layer);
                pause = kLayerPause;
            }
            return;
        }
        // On the swirly curve the slot is reported just for tiles below 8; the other curves have
        // no such test. A negative slot reports nothing.
        if (slot >= 0 && GetCurrentTile() < 8 && playing != nullptr) playing->SpawnExcessGlorpBall(slot);
        dead = true;
        return;
    }
    if (!ended) return;
    if (slot >= 0 && playing != nullptr) playing->SpawnExcessGlorpBall(slot);
    dead = true;
}

bool TubeDrop::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize + 4] = {};
    // The block goes before the base sprite's record, and loading reads in the same order. Floats
    // are stored as their bit patterns, so they come back exactly; bytes 21 to 23 stay zero.
    if (!stream.loading) {
        PutInt32(b, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(distance)));
        PutInt32(b + 4, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(speed)));
        PutInt32(b + 8, pause);
        PutInt32(b + 12, slot);
        PutInt32(b + 16, colour);
        b[20] = ended ? 1 : 0;
        PutInt32(b + 24, TubeCurves::IdOf(curve));
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        // The base record is written even when the block failed, and the result is true just when
        // both succeeded.
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("TubeDrop: the record ends inside its block");
    // Values are held in locals until all checks pass, so a refused block leaves the drop's own
    // fields untouched.
    const float d = std::bit_cast<float>(static_cast<std::uint32_t>(GetInt32(b)));
    const float s = std::bit_cast<float>(static_cast<std::uint32_t>(GetInt32(b + 4)));
    const std::int32_t p = GetInt32(b + 8), sl = GetInt32(b + 12), c = GetInt32(b + 16);
    const int onCurve = TubeCurves::CurveOfId(GetInt32(b + 24));
    // The isfinite tests are needed because a NaN would pass the range comparisons, each being
    // false for it.
    if (!std::isfinite(d) || d < 0 || d > kFarAlong || !std::isfinite(s) || s < 0 || s > 1000.0f)
        return Pieces::NoteLoadFailure("TubeDrop: its place or speed on the tube is out of range");
    if (p < 0 || p > kLayerPause) return Pieces::NoteLoadFailure("TubeDrop: its pause is out of range");
    if (sl < -1 || sl > (1 << 20)) return Pieces::NoteLoadFailure("TubeDrop: its slot is out of range");
    if (c < 0 || c >= kTuzzleColours) return Pieces::NoteLoadFailure("TubeDrop: its colour is outside 0..7");
    if (b[20] > 1 || b[21] != 0 || b[22] != 0 || b[23] != 0) return Pieces::NoteLoadFailure("TubeDrop: its ended flag is damaged");
    // A drop whose tube cannot be found could never move: refuse it.
    if (onCurve < 0 || TubeCurves::Path(onCurve) == nullptr)
        return Pieces::NoteLoadFailure("TubeDrop: its tube is not one of the four curves");
    distance = d;
    speed = s;
    pause = p;
    slot = sl;
    colour = c;
    ended = b[20] != 0;
    curve = onCurve;
    return GameSprite::Serialize(stream);
}

// ---- Trains.

namespace TubeDrops {

// A factory subtype other than 0, 1 or 2 shares the swirly curve with the remaining game types.
int CurveForMode(int gameType, int factorySubType) {
    if (gameType == kPuzzleGame) return TubeCurves::kShorty;
    if (gameType == kFactoryGame) {
        if (factorySubType == 0) return TubeCurves::kShorty;
        if (factorySubType == 2) return TubeCurves::kBottom;
        if (factorySubType == 1) return TubeCurves::kInside;
    }
    return TubeCurves::kSwirly;
}

float SpeedOn(int curve) {
    const KrSmoothParametricFunction* path = TubeCurves::Path(curve);
    if (path == nullptr) return 0.0f;
    const bool slow = curve == TubeCurves::kSwirly || curve == TubeCurves::kShorty;
    // Dividing by the length makes travel time independent of it: a path of 960 gives 5 per update
    // over about 192 updates on a slow curve, or 9.6 over about 100 on the others. Layer pauses
    // come on top.
    return path->Length() / (slow ? 192.0f : 100.0f);
}

void SetPuzzleArrival(std::function<void(int)> arrival) { PuzzleArrival() = std::move(arrival); }

void SpawnTubeDrops(int colour, int slot) {
    PlayingBase* playing = Pieces::Playing();
    const int type = playing != nullptr ? playing->gameType : kArcadeGame;
    const int sub = playing != nullptr ? playing->factorySubType : 0;
    const int curve = CurveForMode(type, sub);
    const bool puzzle = type == kPuzzleGame;
    // A set arrival callback replaces FreeScrubSlot and is called even for a negative slot.
    auto arrive = [&] {
        if (PuzzleArrival())
            PuzzleArrival()(slot);
        else if (playing != nullptr && slot >= 0)
            playing->FreeScrubSlot(slot);
    };
    if (TubeCurves::Path(curve) == nullptr) {
        // Without the tube the glorp still arrives.
        if (puzzle)
            arrive();
        else if (playing != nullptr && slot >= 0)
            playing->SpawnExcessGlorpBall(slot);
        return;
    }
    const float speed = SpeedOn(curve);
    // Drop k starts kSpacing * k along the tube, so the foremost is appended first and k = 0
    // trails the train. Outside puzzle games that last drop carries the slot, which is reported
    // once it reaches the end; in a puzzle game the arrival is reported at once, while the train
    // is being made.
    for (int k = TubeDrop::kTrain - 1; k >= 0; --k) {
        auto drop = std::make_unique<TubeDrop>();
        drop->Setup(colour, curve, speed, static_cast<float>(TubeDrop::kSpacing * k));
        if (k == 0) {
            if (puzzle)
                arrive();
            else
                drop->slot = slot;
        }
        Pieces::AppendObject(std::move(drop));
    }
}

void InstallSliderSink() { Scrubbers::SetTubeDropSink(&SpawnTubeDrops); }

}  // namespace TubeDrops
