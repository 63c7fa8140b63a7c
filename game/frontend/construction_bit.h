#pragma once
// A cloud of dust or a flying tool rising over a building going up in the
// town: it swells in over the first fifth of its life, shrinks back and
// fades out, then is finished (the town deletes it).

#include <cstdint>

#include "engine/overlays/tiled_overlay.h"
#include "game/pieces/game_sprite.h"

class ConstructionBit : public GameSprite {
public:
    explicit ConstructionBit(int layer);
    ~ConstructionBit() override;

    // The picture to show (copied; a strip keeps its tile grid).
    KrTiledOverlay& Image() { return image_; }
    void Start(double x, double y, double rise, std::int32_t life);

    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return 0; }
    const char* SavedClassName() const override { return "ConstructionBit"; }

    bool finished = false;
    std::int32_t lifeLeft = 0;
    std::int32_t visibility = 100;
    std::int32_t life = 0;
    double x = 0.0;
    double y = 0.0;
    double swell = 1.0;
    double rise = 0.0;

private:
    KrTiledOverlay image_;
};
