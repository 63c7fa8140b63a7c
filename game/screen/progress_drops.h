#pragma once
// The small sprites of a progress chamber: ProgressDrip, a drop of glorp
// that falls into the chamber, bouncing off its side walls, and stops being
// drawn below the chamber's bottom; ProgressBubble, a bubble that rises in
// the chamber, growing through five tiles, until it leaves at the top.
//
// Saved forms (little-endian), each followed by the game sprite's layers:
//   ProgressDrip    left, top, right, bottom, delay (int32), then x speed,
//                   y speed, gravity, x, y (doubles): 60 bytes
//   ProgressBubble  left, top, right, bottom (int32), then y speed, x, y
//                   (doubles): 40 bytes
// Every value is checked on loading.

#include <cstddef>
#include <cstdint>

#include "game/pieces/game_sprite.h"

class KrTiledOverlay;

class ProgressDrip : public GameSprite {
public:
    static constexpr int kType = 36;
    static constexpr int kMaxDelay = 65;
    static constexpr std::size_t kBlockSize = 60;

    ProgressDrip();

    // A drop of the tile somewhere along the top of the chamber's box,
    // after a random delay of up to 65 updates.
    void Start(int tile, int left, int top, int right, int bottom);

    void Update() override;
    void Reset() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "ProgressDrip"; }
    bool Serialize(SaveStream stream) override;

    int Delay() const { return delay_; }
    double X() const { return x_; }
    double Y() const { return y_; }
    double SpeedX() const { return vx_; }
    double SpeedY() const { return vy_; }

private:
    std::int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::int32_t delay_ = 0;
    double vx_ = 0, vy_ = 0, gravity_ = 0, x_ = 0, y_ = 0;
};

class ProgressBubble : public GameSprite {
public:
    static constexpr int kType = 37;
    static constexpr int kTiles = 5;
    static constexpr std::size_t kBlockSize = 40;

    ProgressBubble();

    // The chamber's box, the bubble's centre and its (negative) y speed.
    void Set(int left, int top, int right, int bottom, double x, double y, double speedY);

    void Update() override;
    void Reset() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "ProgressBubble"; }
    bool Serialize(SaveStream stream) override;

    // The tile for the bubble's height in the chamber: one more for each
    // fifth risen, at most 4.
    int FrameFor(double y) const;
    double Y() const { return y_; }

private:
    std::int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    double vy_ = 0, x_ = 0, y_ = 0;
};
