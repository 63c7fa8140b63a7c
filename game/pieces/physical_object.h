#pragma once
// Simple physics for play-field sprites.
//
// Physical::Object runs first along a fixed path at a constant speed, then
// flies freely under velocity and acceleration, bounces off a short list of
// obstacles (walls and stairs), takes its draw layer from up to four screen
// regions and dies after a set number of updates or once it is off the
// screen.  ExcessGlorpBall is the coloured ball the in-game screen throws out
// of the cauldra when glorp overflows: it rolls down a curved chute, grows at
// its end, shoots out with a sound and falls, bouncing.
//
// Saved form (little-endian):
//   ExcessGlorpBall: colour (int32), then the object.
//   Object: the 164-byte physics block
//     [0] update counter, [4] start delay, [8] life (uint32 each),
//     [12] keep when off screen (1 byte), [13] x, [21] y, [29] vx, [37] vy,
//     [45] ax, [53] ay (double each), [61] placing, [62] running, [63] 0,
//     [64] path position, [68] path speed (float each), [72] path (int32,
//     1 while on the path, else 0), [76] default layer, [80] region count,
//     [84] four regions of left, top, right, bottom, layer (int32 each);
//   then the obstacle count (int32) and per obstacle its class name
//   ("Physical::Wall" or "Physical::Stair"), its 16-byte block and its hit
//   count (uint32); then the GameSprite layers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprites/parametric_function.h"
#include "game/pieces/game_sprite.h"

namespace Physical {

class Object;

// Something an object bounces off.
class IObstacle {
public:
    static constexpr std::size_t kBlockSize = 16;
    virtual ~IObstacle() = default;
    // Bounces the object when it meets the obstacle; true when it did.
    virtual bool Collide(Object& object) = 0;
    // Bounces after which the obstacle is used up.
    virtual std::uint32_t MaxHits() const = 0;
    virtual std::unique_ptr<IObstacle> Clone() const = 0;
    virtual const char* SavedClassName() const = 0;
    // The 16-byte block.  Loading checks the values and fails on a bad one.
    virtual bool Serialize(SaveStream stream) = 0;
};

// A vertical wall at x.  Side 4 lets objects moving right pass, side 0
// objects moving left; other sides stop both.  Never used up.
class Wall : public IObstacle {
public:
    Wall() = default;
    Wall(std::int32_t side, std::int32_t x, double restitution) : side(side), x(x), restitution(restitution) {}
    bool Collide(Object& object) override;
    std::uint32_t MaxHits() const override { return 0xFFFFFFFFu; }
    std::unique_ptr<IObstacle> Clone() const override { return std::make_unique<Wall>(*this); }
    const char* SavedClassName() const override { return "Physical::Wall"; }
    bool Serialize(SaveStream stream) override;

    std::int32_t side = 0;
    std::int32_t x = 0;
    double restitution = 0.0;
};

// A step at y that falling objects bounce off, scattered sideways; used up
// on its second bounce.
class Stair : public IObstacle {
public:
    Stair() = default;
    Stair(std::int32_t y, double restitution) : y(y), restitution(restitution) {}
    bool Collide(Object& object) override;
    std::uint32_t MaxHits() const override { return 2; }
    std::unique_ptr<IObstacle> Clone() const override { return std::make_unique<Stair>(*this); }
    const char* SavedClassName() const override { return "Physical::Stair"; }
    bool Serialize(SaveStream stream) override;

    std::int32_t y = 0;
    std::int32_t spare = 0;  // kept and saved, never read
    double restitution = 0.0;
};

// The obstacle of a saved class name, or null.
std::unique_ptr<IObstacle> MakeObstacleByName(std::string_view className);

class Object : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 164;
    static constexpr int kMaxRegions = 4;
    // The layer a region gives.
    static constexpr int kRegionLayer = 6;
    // Position and velocity before the owner sets them.
    static constexpr double kUnset = -1073741824.0;
    // Obstacles a saved object may list.
    static constexpr std::int32_t kMaxObstacles = 64;

    struct Region {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0, layer = 0;
        bool operator==(const Region&) const = default;
    };
    // The physics block (the path itself is the member below; the block
    // saves only whether there is one).
    struct Block {
        std::uint32_t counter = 0;
        std::uint32_t startDelay = 0;
        std::uint32_t life = 0xFFFFFFFFu;
        bool keepOffScreen = false;
        double x = kUnset, y = kUnset, vx = kUnset, vy = kUnset;
        double ax = 0.0, ay = 0.0;
        bool placing = false;
        bool running = false;
        float pathPosition = 0.0f;
        float pathSpeed = 0.0f;
        std::int32_t defaultLayer = 0;
        std::int32_t regionCount = 0;
        Region regions[kMaxRegions]{};

        void Write(std::uint8_t (&bytes)[kBlockSize], bool onPath) const;
        // Null when the block can be used, else what is wrong with it.
        const char* Read(const std::uint8_t (&bytes)[kBlockSize], bool& onPath);
    };
    struct Entry {
        std::unique_ptr<IObstacle> obstacle;
        std::uint32_t hits = 0;
    };

    // Layer 20, shown.
    Object();

    void Draw(Pyxa::Graphics& g) override;
    bool IsSprite() override { return true; }
    // Moving the sprite by other means moves the physics position.
    void OnMove(int dx, int dy) override;
    bool Serialize(SaveStream stream) override;
    void Update() override;
    int GetType() override { return PieceType::PhysicalObject; }
    // The path to follow, or null for free flight.
    virtual I_PFUNCTION* CreatePath() { return nullptr; }
    // Told once when the path ends.
    virtual void PathFinished() {}

    // Follows the path at speed pixels per second from its start point.
    void SetPath(I_PFUNCTION* path, double speedPerSecond);
    // Appends a region of layer 6 while fewer than four exist.
    void AddRegion(int left, int top, int right, int bottom);
    int SpeedPerSecond() const;
    void AddObstacle(std::unique_ptr<IObstacle> obstacle);

    Block& Physics() { return b_; }
    const Block& Physics() const { return b_; }
    I_PFUNCTION* Path() const { return path_.Get(); }
    const std::vector<Entry>& Obstacles() const { return obstacles_; }

protected:
    Block b_;

private:
    // Centres the sprite on the physics position (placing on meanwhile).
    void Place();
    void LeavePath();

    SMARTPTR<I_PFUNCTION> path_;
    std::vector<Entry> obstacles_;
};

}  // namespace Physical

// The glorp ball thrown out of an overflowing cauldra.
class ExcessGlorpBall : public Physical::Object {
public:
    ExcessGlorpBall() = default;

    // The colour's ball picture, on the chute at a random speed of 300..500
    // pixels a second, with gravity for the flight that follows.
    void Launch(int colour);

    bool Serialize(SaveStream stream) override;
    // Takes the ball picture of the colour and waits hidden (colours 0..7).
    void Reset() override;
    void Update() override;
    // The chute: one path for every ball.
    I_PFUNCTION* CreatePath() override;
    void PathFinished() override;
    const char* SavedClassName() const override { return "ExcessGlorpBall"; }

    int Colour() const { return colour_; }

private:
    std::int32_t colour_ = 0;
};
