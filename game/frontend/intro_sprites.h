#pragma once
// The small moving figures of the title screen: the glorp drops that run
// along the tube, the little tuzzle that drops out of the funnel, and the
// miner that can be poked (and, poked once too often, flies off).  They show
// the play pieces' pictures from the image bank (or load them when the bank
// has not got them) and are advanced by the title screen once per update.
// Main thread only.

#include "engine/overlays/kr_overlay.h"
#include "engine/sprites/parametric_function.h"
#include "engine/overlays/tiled_overlay.h"

// The title's figures, told apart by the title screen.
class IntroFigure : public KrTiledOverlay {
public:
    // Kinds as the play pieces number them: 1 a tuzzle, 6 the miner.
    enum Kind { kTubeDrop = 0, kTuzzle = 1, kMiner = 6, kFlyingMiner = 100 };
    explicit IntroFigure(int layer) : KrTiledOverlay(layer) {}
    virtual int GetType() const = 0;
    virtual void Update() {}
    bool IsTubeDrop() const { return GetType() == kTubeDrop; }
    // Set when the figure is done; the title screen then deletes it.
    bool dead = false;

protected:
    // Takes the bank member's picture and tiles, or loads file as count
    // tiles in one row when the bank has none.
    void TakePicture(const char* bankPath, const char* file, int count);
};

// One glorp drop running along the tube path.
class IntroTubeDrop : public IntroFigure {
public:
    static constexpr const char* kPicture = "states/playing/small_tube_drops.png";
    IntroTubeDrop(int colour, const I_PFUNCTION* path, float speed, float distance);
    int GetType() const override { return kTubeDrop; }
    // Advances by speed while the next step stays on the path; otherwise
    // stands still and sets ended.
    void Update() override;
    void PlaceOnPath();
    int colour;
    float speed;
    float distance;
    bool ended = false;

private:
    const I_PFUNCTION* path_;
};

// The small tuzzle that falls out of the funnel and rides the elevator.
class IntroTuzzle : public IntroFigure {
public:
    explicit IntroTuzzle(int layer);
    int GetType() const override { return kTuzzle; }
    // A fresh small tuzzle of the colour (0..7; others give red).
    void Reset(int colour);
    // Breathes through its idle frames.
    void Update() override;
    int colour = 0;

private:
    int frame_ = 0;
    int wait_ = 0;
};

// The miner standing on the left; a poke plays his startled frames.
class IntroMiner : public IntroFigure {
public:
    static constexpr const char* kRestPicture = "sprites/miner/miner_rest.png";
    static constexpr const char* kPokedPicture = "sprites/miner/miner_poked.png";
    IntroMiner(int x, int y, int layer);
    int GetType() const override { return kMiner; }
    void Poke();
    void Update() override;
    bool IsPoked() const { return pokedFrame_ >= 0; }
    // The knocked-out miner, flying off the screen (the caller owns it).
    IntroFigure* Kill();

private:
    int pokedFrame_ = -1;
    int wait_ = 0;
};

// The miner knocked out by the fourth poke: he tumbles up and falls away.
class IntroFlyingMiner : public IntroFigure {
public:
    IntroFlyingMiner(const IntroMiner& miner);
    int GetType() const override { return kFlyingMiner; }
    void Update() override;

private:
    float x_, y_, vx_ = 2.0f, vy_ = -7.0f;
    int spin_ = 0;
};
