/*
 * Builds the curves of the two tubes and moves drops along them. BuildTubePath samples a spline
 * into a path measured by distance; a MapTubeDrop adds its speed to its distance in each Update,
 * and both its position and its picture come from evaluating the path there.
 */
#include "game/frontend/factory_tubes.h"

#include <algorithm>

#include "engine/sprites/spline.h"
#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"

namespace factory_map {
namespace {

const std::array<std::vector<KrPoint>, kTubes>& ControlPoints() {
    static const std::array<std::vector<KrPoint>, kTubes> points{{
        {{172, 640}, {172, 630}, {172, 592}, {172, 555}, {165, 524}, {141, 501}, {92, 492}, {67, 479},
         {51, 454}, {48, 425}, {47, 313}, {38, 280}, {11, 256}, {-10, 250}, {-30, 250}},
        {{257, -24}, {257, -12}, {262, 0}, {267, 12}, {275, 26}, {289, 38}, {328, 48}, {385, 48}, {480, 48},
         {600, 48}, {695, 48}, {737, 51}, {764, 69}, {777, 99}, {780, 150}, {792, 180}, {836, 200}, {846, 220}},
    }};
    return points;
}

}  // namespace

std::unique_ptr<KrSmoothParametricFunction> BuildTubePath(int tube) {
    KrCatmullRomSpline spline;
    for (const KrPoint& p : ControlPoints()[static_cast<std::size_t>(std::clamp(tube, 0, kTubes - 1))]) {
        spline.AddPoint(p.x, p.y);
    }
    return std::make_unique<KrSmoothParametricFunction>(spline, 100);
}

// Five groups give a span of 4 and so 250..343 updates; two or fewer give 1000..1375, as the span
// is held at 1 to avoid dividing by zero.
int NextTrainDelay(int groups) {
    const int span = std::max(1, groups - 1);
    return RandomInt(1000 / span, 1375 / span);
}

}  // namespace factory_map

// The drop keeps only a reference to the path, so the path must outlive it.
MapTubeDrop::MapTubeDrop(const KrSmoothParametricFunction& path, int dropColour, float startDistance)
    : GameSprite(19, true), distance(startDistance), colour(dropColour), path_(path), image_(19) {
    image_.CopyAttributes(TheApp().m_Overlays.SmallTubeDrops);
    Place();
}

void MapTubeDrop::Place() {
    KrFloatPoint p;
    path_.Evaluate(p, distance);
    SetCenter(static_cast<int>(p.x), static_cast<int>(p.y));
}

void MapTubeDrop::Update() {
    if (finished) return;
    // The drop finishes instead of stepping onto or past the end: on a path of length 300 at speed
    // 2, it stops at distance 298.
    if (distance + speed >= path_.Length()) {
        finished = true;
        return;
    }
    distance += speed;
    Place();
}

void MapTubeDrop::Draw(Pyxa::Graphics& g) {
    if (finished || !image_.HasImage()) return;
    KrFloatPoint p;
    path_.Evaluate(p, distance);
    image_.SetTile(std::clamp(colour, 0, std::max(0, image_.GetTileCount() - 1)));
    image_.SetCenter(static_cast<int>(p.x), static_cast<int>(p.y));
    image_.Draw(g);
}
