#pragma once
// A crowd of little glorps in the town: each stands at its home, now and
// then wanders up to three pixels away and back, or hops.  Walkers are
// placed at random in spawn areas (each holding a limited number) and drawn
// in order of depth, lower ones in front.

#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"

class GlorpPeople : public KrOverlay {
public:
    static constexpr int kOrdinaryFrames = 21;  // frames 0..20; 21..23 are the fixed glorps
    static constexpr int kDecideEvery = 120;
    static constexpr int kWalkEvery = 40;
    static constexpr int kHopEvery = 10;

    struct SpawnArea {
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive
        std::int32_t capacity = 0;
    };
    enum WalkerState : std::int32_t { kReturning = 0, kIdle = 1, kWalking = 2, kHopping = 3 };
    struct Walker {
        std::int32_t state = kIdle;
        std::int32_t homeX = 0, homeY = 0;
        std::int32_t offsetX = 0, offsetY = 0;
        std::int32_t hopX = 0, hopY = 0;
        std::int32_t dirX = 0, dirY = 0;
        std::int32_t frame = 0;
        bool mayWalk = true;
    };

    GlorpPeople();
    ~GlorpPeople() override;

    // The walkers' picture strip ("states/vuzivedor/little_glorps.png", 28 tiles).
    KrTiledOverlay& Image() { return image_; }

    void Clear();
    void AddSpawnArea(const SpawnArea& area);
    // Up to n walkers in the areas (fewer once the areas are full); with
    // queue, one time in three a queue of 4..13 stands at the burger bar.
    void Spawn(int n, bool queue);
    // The three glorps that always stand by the tower.
    void AddFixedGlorps();
    // One idle update of the town; elapsed: updates since the town was entered.
    void Update(std::uint32_t elapsed);
    void Draw(Pyxa::Graphics& g) override;

    const std::vector<Walker>& Walkers() const { return walkers_; }
    std::vector<Walker>& Walkers() { return walkers_; }
    const std::vector<SpawnArea>& Areas() const { return areas_; }
    // One decision of a walker (public for tests).
    static void Decide(Walker& walker);

private:
    std::vector<SpawnArea> areas_;
    std::vector<Walker> walkers_;
    KrTiledOverlay image_;
};

// An index 0..count-1 at random; 0 for an empty list.
int PickRandomEntry(int count);
