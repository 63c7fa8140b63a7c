#pragma once
// The treadmill of the factory map: in a purple window, small tuzzles of
// the completed colour groups walk left on a moving floor, one more every
// 125 updates until each allowed colour has one.

#include <array>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"

class FactoryTreadmill : public KrOverlay {
public:
    static constexpr int kFloorPattern = 52;
    static constexpr int kSpawnUpdates = 125;
    static constexpr int kMaxWalkers = 8;
    static constexpr int kWalkLength = 519;

    struct Walker {
        std::int32_t colour = 0;  // 0..7
        std::int32_t lift = 0;    // height above the floor line
        std::int32_t x = 0;
        std::int32_t timer = 0;  // updates into the current frame
        std::int32_t frame = 0;
    };

    FactoryTreadmill();

    // Takes the window frame, the floor and the walkers' bodies from the
    // application's image bank.
    void Setup();
    // Shown for a level number: colours = min((level - 1) / 8 - 1, 8).
    void ShowFor(int level);
    void Tick();
    void Draw(Pyxa::Graphics& g) override;
    void OnMove(int dx, int dy) override;

    // A walker of an allowed colour beyond the right edge; the walkers are
    // then ordered by lift, highest first.
    void NewWalker(Walker& walker);

    std::int32_t scroll = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t colours = 0;
    std::int32_t count = 0;
    std::array<Walker, kMaxWalkers> walkers{};
    std::int32_t spawnTimer = 0;

private:
    void RefreshEdges();
    void SortWalkers();

    KrOverlay floor_;
    KrTiledOverlay body_;
};
