#pragma once
// The glass box of coloured balls that the progress chambers and the puzzle
// end-level dialog show.  Balls wait in a queue, are shot in one at a time
// over the top of the box, fall, bounce off the two slanted side walls, the
// floor and each other, come to rest and pile up.  The container measures
// how high the pile has grown (the fill line): the chambers turn it into
// their percentage and their "full" state.
//
// BallContainerDesc  the box's wall table (three fixed tables below).
// BallContainer      the box: walls, queue, four lanes of live balls, the
//                    release of queued balls, the settle check and the fill
//                    line.  It owns every ball in its queue and lanes.
// Ball               one ball: position, velocity and contact state.
//
// One container at a time is the current one (BallContainer::MakeCurrent):
// the physics reads its walls, bounds and restitution, and the ball radius
// follows the current ball picture (Ball::SetRadiusFromImage, a quarter of
// its width).  Main thread only.
//
// Saved form (little-endian), inside the owner's record:
//   304 bytes  the container's state block (offsets in BallContainer::Serialize)
//   int32      queued ball count, then each queued ball's record
//   4 x        int32 ball count of lane 0..3, then each ball's record
//   ball       144 bytes (Ball::kBlockSize) and one enabled byte
// Loading resets the container first and checks every value: counts beyond
// the box's capacity, a ball image offset that names no ball picture, lanes
// outside the table, positions off any screen and values that are not
// numbers fail the load (false) and leave the container empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/time/tick_count.h"

class BallContainer;

// The wall table: fifteen int32 fields, 4 bytes of padding, two doubles
// (80 bytes saved).
struct BallContainerDesc {
    static constexpr std::size_t kSavedSize = 80;
    std::int32_t topY = 0;          // upper edge; balls enter 20 above it
    std::int32_t fullY = 0;         // fill line at which the box counts as filled
    std::int32_t bottomY = 0;       // floor line
    std::int32_t lanes = 0;         // lanes that receive balls (1..4)
    std::int32_t leftTopX = 0;      // left wall at the top
    std::int32_t rightTopX = 0;     // right wall at the top
    std::int32_t leftBottomX = 0;   // left wall at the bottom
    std::int32_t rightBottomX = 0;  // right wall at the bottom
    std::int32_t window = 0;        // resting balls per lane left out of the collision pass
    std::int32_t releaseSpeed = 0;  // percent applied to the horizontal release speed
    std::int32_t spare = 0;         // kept with the table, read by nothing
    std::int32_t releaseSpread = 0; // width of the release zone
    std::int32_t capacity = 0;      // most balls alive; also the balls of a full quota
    std::int32_t releasePeriod = 0; // updates between two releases
    std::int32_t frequencyStep = 0; // pitch rise of the release sound per ball
    double restitution = 0;         // bounce factor
    double gravity = 0;             // pixels per update squared

    void Write(std::uint8_t* at) const;
    void Read(const std::uint8_t* at);
    // Null when the table can drive a box; else what is wrong with it.
    const char* Problem() const;
    bool operator==(const BallContainerDesc&) const = default;

    static const BallContainerDesc kBallChamber;
    static const BallContainerDesc kSwitchChamber;
    static const BallContainerDesc kEndLevelJar;
};

class Ball : public KrOverlay {
public:
    static constexpr std::size_t kBlockSize = 144;
    static constexpr int kKinds = 8;
    // Byte distance between two kinds' pictures in the saved image offset.
    static constexpr std::int32_t kImageStride = 1112;
    static constexpr int kMaxNeighbours = 6;

    // A ball of a kind (0..7) clipped to the current container's bounds;
    // counts itself among the live balls.
    explicit Ball(int kind);
    ~Ball() override;

    // One update of the ball alone: wobble, fall, floor, ceiling, walls.
    void Step();
    // The pair (this, other) of one lane meets (or not).
    void Collide(Ball& other);
    // The settled and resting tests of one ball of a touching pair.
    void CheckRest();
    // Draws the ball at its position and wobble scale.
    void Draw(Pyxa::Graphics& g) override;

    int Kind() const { return static_cast<int>(imageOffset / kImageStride); }
    double Speed() const;
    bool IsOnPile() const { return settled || resting; }

    // The ball picture that fixes the radius (a quarter of its scaled width).
    static void SetRadiusFromImage(const KrOverlay& image);
    static double Radius();
    // Balls alive in all containers.
    static int LiveCount();

    std::int32_t lane = 0;
    std::int32_t index = 0;
    std::int32_t scan = 0;
    double x = 0, y = 0;
    double prevX = 0, prevY = 0;
    double vx = 0, vy = 0;
    double gravity = 0;
    bool settled = false;
    bool resting = false;
    bool wasResting = false;
    bool hitRightWall = false;
    bool hitLeftWall = false;
    bool bounced = false;
    bool wobbling = false;
    double wobbleScale = 1.0;
    double wobbleStep = 0.0;
    std::int32_t wobbleCount = 0;
    // kind x 1112.
    std::int32_t imageOffset = 0;
    std::int32_t neighbourCount = 0;
    std::array<std::int32_t, kMaxNeighbours> neighbours{};

private:
    friend class BallContainer;
    void StartWobble();
    void AddNeighbour(int other);
    void ForgetNeighbour(int other);
    bool HasNeighbour(int other) const;
    bool HasSettledNeighbour() const;
    void Separate(Ball& lower, double dx, double dy, double d);
    void WallContact(int side);
    void TakePicture();
    int drawnX_ = -100000, drawnY_ = -100000;
};

class BallContainer : public KrOverlay {
public:
    static constexpr int kLanes = 4;
    static constexpr std::size_t kStateSize = 304;
    static constexpr int kStartFrequency = 40000;
    static constexpr int kTopFrequency = 100000;
    static constexpr int kSettleUpdates = 250;
    static constexpr int kResettleUpdates = 125;
    static constexpr int kDrainFloorY = 1000;
    static constexpr int kDrainedY = 650;

    struct Wall {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double length = 0, angle = 0;
        double nx = 0, ny = 0;  // unit normal, into the box
        double dx = 0, dy = 0;  // unit direction, top to bottom
    };

    // quota: the glorp count that fills the box, owned by the caller and
    // read each time it is used (null or 0: the box takes no balls).
    BallContainer(const BallContainerDesc& desc, const std::int32_t* quota);
    ~BallContainer() override;

    // Deletes every ball; the floor back at the bottom, the fill line on it.
    void Reset();
    // This container becomes the one the physics reads.
    void MakeCurrent();
    static BallContainer* Current();

    // count balls in 16 portions of kinds picked at random from kinds (kind
    // 0 when empty).  Nothing with a quota of 0.
    void AddBalls(int count, const std::vector<std::int32_t>& kinds);
    // count glorp of one kind become capacity / quota balls each (never more
    // balls alive than the capacity allows).
    void AddBallsOfKind(int count, int kind);
    void QueueBalls(int n, int kind);
    // One update.
    void Step();
    // Opens the floor: the balls fall out.
    void Release();
    void UpdateFillLine();
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    bool IsFilled() const { return fillY_ <= desc_.fullY; }
    bool IsDraining() const { return floorY_ > 600; }
    // (bottom - fill) x 100 / (bottom - full) >= percent, in integers.
    bool IsFilledPercent(int percent) const;
    int FillX() const { return fillX_; }
    int FillY() const { return fillY_; }
    int FloorY() const { return floorY_; }
    int Frequency() const { return frequency_; }
    int FrequencyStep() const { return frequencyStep_; }
    int SettleCountdown() const { return settle_.value; }
    int Diameter() const { return diameter_; }
    bool PileStarted() const { return pileStarted_; }
    const BallContainerDesc& Desc() const { return desc_; }
    const Wall& LeftWall() const { return walls_[0]; }
    const Wall& RightWall() const { return walls_[1]; }
    const std::deque<Ball*>& Queue() const { return queue_; }
    const std::vector<Ball*>& Lane(int lane) const { return lanes_[static_cast<std::size_t>(lane)]; }
    int BallCount() const;
    // Live, settled and resting balls of a lane (as counted by the physics).
    int LiveIn(int lane) const { return counts_[static_cast<std::size_t>(lane)].live; }
    int SettledIn(int lane) const { return counts_[static_cast<std::size_t>(lane)].settled; }
    int RestingIn(int lane) const { return counts_[static_cast<std::size_t>(lane)].resting; }
    // Where a ball of the lane rests against each wall (x at the ball's y).
    double WallX(int side, double y) const;
    // Box bounds (the clip rectangle of new balls).
    KrRect Bounds() const;

private:
    friend class Ball;
    struct LaneCounts {
        int live = 0, settled = 0, resting = 0;
    };
    struct Countdown {
        std::int32_t value = 0;
        bool reached = false;
    };

    void BuildWalls();
    void DeleteBalls();
    void ReleaseOne();
    void CollideLane(int lane);
    void CheckSettled();
    void Recount();
    int QueuedInLane(int lane) const;
    bool SerializeBall(Ball*& ball, SaveStream stream);
    bool WriteState(SaveStream stream);
    bool ReadState(SaveStream stream);

    BallContainerDesc desc_;
    const std::int32_t* quota_ = nullptr;
    std::int32_t releaseCounter_ = 0;
    std::int32_t frequency_ = kStartFrequency;
    std::int32_t frequencyStep_ = 0;
    std::int32_t floorY_ = 0;
    std::int32_t diameter_ = 0;
    std::int32_t largestWidth_ = 0;
    std::int32_t smallestWidth_ = 0;
    std::int32_t window_ = 0;
    double restitution_ = 0;
    std::array<Wall, 2> walls_{};
    Countdown settle_;
    std::int32_t fillX_ = 0;
    std::int32_t fillY_ = 0;
    std::deque<Ball*> queue_;
    std::array<std::vector<Ball*>, kLanes> lanes_;
    std::array<LaneCounts, kLanes> counts_{};
    bool pileStarted_ = false;
    // Draining: lanes are kept in order of height while balls fall out.
    bool drainOrder_ = false;
};
