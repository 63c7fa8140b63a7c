#pragma once
// The two glass tubes of the factory map and the trains of coloured drops
// that run through them once two colour groups are done; more groups bring
// the trains more often.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/sprites/parametric_function.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/pieces/game_sprite.h"

namespace factory_map {

inline constexpr int kTubes = 2;  // 0 left, 1 top
inline constexpr int kTrain = 5;
inline constexpr int kTrainSpacing = 6;
inline constexpr float kDropSpeed = 2.0f;

// The tube's path: a Catmull-Rom spline through its control points in 100 samples.
std::unique_ptr<KrSmoothParametricFunction> BuildTubePath(int tube);

// The updates until the next train with g groups begun (g >= 2):
// 1000 / (g - 1) .. 1375 / (g - 1).
int NextTrainDelay(int groups);

}  // namespace factory_map

// A drop running along one of the factory map's tubes; it is finished at
// the end of its path (the map then deletes it).  Not part of saved games.
class MapTubeDrop : public GameSprite {
public:
    MapTubeDrop(const KrSmoothParametricFunction& path, int colour, float distance);

    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return 20; }
    bool IsTubeDrop() override { return true; }
    const char* SavedClassName() const override { return "TubeDrop"; }

    bool finished = false;
    float distance = 0.0f;
    float speed = factory_map::kDropSpeed;
    std::int32_t colour = 0;

private:
    void Place();
    const KrSmoothParametricFunction& path_;
    KrTiledOverlay image_;
};
