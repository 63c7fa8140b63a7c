/*
 * Simulates small balls dropping into a box with slanted walls, piling up, and draining when its
 * floor opens. Balls are queued into the least loaded lane, released one at a time by the box's
 * step, and collide only with balls of their own lane. The box then counts settled and resting
 * balls, and a countdown decides when to measure the pile and raise the fill line. Ball methods
 * find their box, its walls and the common radius through one shared physics record, so a box must
 * be current while its balls move. Saving writes the box state, the queue and the lanes in that
 * order; loading checks each value and empties the box on failure.
 */
#include "game/screen/ball_container.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "foundation/math/kr_math.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/vessel_sounds.h"
#include "platform/random.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

// Restarted for each new batch of queued balls, with a pitch that climbs from one release to the
// next.
constexpr const char* kShootSound = "sfx/ball_shoots_in.ogg";
constexpr const char* kHitSound = "sfx/ball_hits_container.ogg";

// Saved positions farther off the screen than this are damage.
constexpr double kBallFarAway = 100000.0;
// Applied to the x and y speed of a loaded ball separately, not to their combined length.
constexpr double kMaxSpeed = 1000.0;
// More balls than the capacity may live for a moment (at least 5 are let in
// while the box is not filled); a saved box holds at most this many more.
constexpr int kCountSlack = 64;

// The physics of the current container.
struct Physics {
    // Not owned. Balls reach walls, floor and lane mates through it, and the destructor of the box
    // it names clears it.
    BallContainer* current = nullptr;
    // One radius for every ball in every box; 4.5 makes balls 9 across.
    double r = 4.5;
    // Counts Ball objects of all boxes together, queued and disabled ones included.
    int liveBalls = 0;
};

// The record is built on first use, so it does not depend on the order in which static objects of
// different source files are set up.
Physics& World() {
    static Physics physics;
    return physics;
}

// The limit itself is accepted, and it holds in both directions; NaN and infinities are refused.
bool Finite(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Gives null when there is no picture bank or the kind is outside 0 to kKinds - 1, in which case
// TakePicture leaves the overlay as it is.
KrOverlay* BallPicture(int kind) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr || kind < 0 || kind >= Ball::kKinds) return nullptr;
    return &bank->Cauldra.Normal.Progress.Ball[static_cast<std::size_t>(kind)];
}

}  // namespace

// ---- The wall tables.

const BallContainerDesc BallContainerDesc::kBallChamber = {105, 125, 500, 4, 38, 140, 62, 140, 15, 30, 13, 10,
                                                           510, 10,  3000, 0.4, 0.02};
const BallContainerDesc BallContainerDesc::kSwitchChamber = {245, 270, 500, 4, 40, 150, 62, 138, 15, 30, 13, 10,
                                                             310, 10,  3000, 0.4, 0.02};
const BallContainerDesc BallContainerDesc::kEndLevelJar = {0,   115, 330, 3, 207, 268, 200, 277, 15, 10, 23, 10,
                                                           172, 5,   3000, 0.4, 0.02};

// Fills 80 bytes: fifteen int32 at 0 to 59, a zero word at 60, and two doubles at 64 and 72. The
// order of the integers must stay the same as in Read, or saved tables stop matching.
void BallContainerDesc::Write(std::uint8_t* at) const {
    const std::int32_t ints[15] = {topY,         fullY,  bottomY,      lanes,         leftTopX,
                                   rightTopX,    leftBottomX,  rightBottomX, window,        releaseSpeed,
                                   spare,        releaseSpread, capacity,    releasePeriod, frequencyStep};
    for (std::size_t i = 0; i < 15; ++i) PutInt32(at + 4 * i, ints[i]);
    // Brings the doubles to a multiple of eight. ReadState checks this word too, at 224 + 60 = 284
    // in the state block.
    PutInt32(at + 60, 0);
    PutDouble(at + 64, restitution);
    PutDouble(at + 72, gravity);
}

// Takes the values as they come, without checking them or the zero word; ReadState compares the
// result with the box's own table.
void BallContainerDesc::Read(const std::uint8_t* at) {
    std::int32_t* fields[15] = {&topY,   &fullY,        &bottomY,  &lanes,         &leftTopX,
                                &rightTopX, &leftBottomX, &rightBottomX, &window,  &releaseSpeed,
                                &spare,  &releaseSpread, &capacity, &releasePeriod, &frequencyStep};
    for (std::size_t i = 0; i < 15; ++i) *fields[i] = GetInt32(at + 4 * i);
    restitution = GetDouble(at + 64);
    gravity = GetDouble(at + 72);
}

// Returns the text of the first broken rule, or null when the table is usable. The rules protect
// later arithmetic, such as divisions by the height of the walls.
const char* BallContainerDesc::Problem() const {
    if (lanes < 1 || lanes > BallContainer::kLanes) return "its lane count is outside 1..4";
    if (bottomY <= topY || fullY < topY || fullY > bottomY) return "its lines are out of order";
    if (leftTopX >= rightTopX || leftBottomX >= rightBottomX) return "its walls cross";
    if (capacity < 1 || capacity > 10000) return "its capacity is out of range";
    // Step wraps its release counter at this value; a period of 1 allows a release on every step.
    if (releasePeriod < 1) return "its release period is not positive";
    // Written as negated ranges so that NaN, which fails every comparison, is reported as well.
    if (!(restitution >= 0.0 && restitution <= 1.0) || !(gravity > 0.0 && gravity < 1.0))
        return "its restitution or gravity is out of range";
    return nullptr;
}

// ---- Ball.

Ball::Ball(int kind) : KrOverlay(kBackLayer) {
    // The kind is kept only as an image offset, a multiple of kImageStride, which is also how it
    // is saved. Kinds out of range are pulled to the nearest valid one.
    imageOffset = std::clamp(kind, 0, kKinds - 1) * kImageStride;
    TakePicture();
    // Paired with the decrement in the destructor; AddBallsOfKind limits new balls by this count.
    ++World().liveBalls;
}

Ball::~Ball() { --World().liveBalls; }

void Ball::TakePicture() {
    if (KrOverlay* picture = BallPicture(Kind())) CopyAttributes(*picture);
}

// A quarter of the scaled width becomes the radius, so an image 18 wide gives 4.5. A width of zero
// or less keeps the old radius, and a change affects balls already in play.
void Ball::SetRadiusFromImage(const KrOverlay& image) {
    const int w = image.ScaledWidth();
    if (w > 0) World().r = w / 4.0;
}

double Ball::Radius() { return World().r; }
int Ball::LiveCount() { return World().liveBalls; }

double Ball::Speed() const { return std::sqrt(vx * vx + vy * vy); }

// A ball that is already wobbling starts over from its normal size.
void Ball::StartWobble() {
    wobbling = true;
    wobbleScale = 1.0;
    wobbleStep = 0.05;
    wobbleCount = 0;
}

bool Ball::HasNeighbour(int other) const {
    for (int i = 0; i < neighbourCount; ++i)
        if (neighbours[static_cast<std::size_t>(i)] == other) return true;
    return false;
}

// A full list or an index already in it leaves the list unchanged, without telling the caller.
void Ball::AddNeighbour(int other) {
    if (neighbourCount >= kMaxNeighbours || HasNeighbour(other)) return;
    neighbours[static_cast<std::size_t>(neighbourCount++)] = other;
}

// Closes the gap so the used entries stay at the front, in their order; an index not in the list
// changes nothing.
void Ball::ForgetNeighbour(int other) {
    for (int i = 0; i < neighbourCount; ++i) {
        if (neighbours[static_cast<std::size_t>(i)] != other) continue;
        for (int k = i; k + 1 < neighbourCount; ++k)
            neighbours[static_cast<std::size_t>(k)] = neighbours[static_cast<std::size_t>(k + 1)];
        // The freed slot is zeroed because loading refuses a ball whose unused neighbour slots
        // hold anything else.
        neighbours[static_cast<std::size_t>(--neighbourCount)] = 0;
        return;
    }
}

// Neighbours are positions within the ball's own lane, looked up in the current box; without one
// the answer is false.
bool Ball::HasSettledNeighbour() const {
    const BallContainer* box = World().current;
    if (box == nullptr) return false;
    const std::vector<Ball*>& mine = box->Lane(lane);
    for (int i = 0; i < neighbourCount; ++i) {
        const auto k = static_cast<std::size_t>(neighbours[static_cast<std::size_t>(i)]);
        // Loaded indexes are checked only against the capacity plus slack, so one may lie past the
        // end of this lane and is then skipped.
        if (k < mine.size() && mine[k]->settled) return true;
    }
    return false;
}

// Advances one ball by one update: wobble, movement, floor, ceiling, walls, then a last test for
// coming to rest. Collisions with other balls follow later, from the box's CollideLane.
void Ball::Step() {
    const double g0 = World().current != nullptr ? World().current->desc_.gravity : 0.02;
    if (wobbling) {
        const double step = wobbleStep;
        // The change of scale shrinks from the full step to a fifth of it over 125 updates: with a
        // step of 0.05 it is 0.05 at count 0 and 0.01 from count 125 on.
        wobbleScale += step + std::min(wobbleCount / 125.0, 1.0) * (step / 5 - step);
        // The scale swings between about 0.8 and 1.2 by turning the step round at either end.
        if (wobbleScale >= 1.2)
            wobbleStep = -0.05;
        else if (wobbleScale <= 0.8)
            wobbleStep = 0.05;
        ++wobbleCount;
        // The wobble may end from its 125th update, and only once the scale is within half a step,
        // 0.025, of normal, so the size does not jump visibly.
        if (wobbleCount > 124 && std::fabs(wobbleScale - 1.0) < std::fabs(step) / 2) {
            wobbling = false;
            wobbleScale = 1.0;
        }
    }
    BallContainer* box = World().current;
    // Placed after the wobble, so a settled ball still finishes wobbling while its position stays
    // put.
    if (settled || !IsEnabled() || box == nullptr) return;
    const double r = World().r;
    const double e = box->restitution_;
    bounced = false;
    prevX = x;
    prevY = y;
    // Speed takes the whole gravity first and the move then gives half of it back, which is the
    // exact path under constant acceleration. From vy 1.3 with gravity 0.02, the speed becomes
    // 1.32 and the ball moves 1.31.
    vy += gravity;
    x += vx;
    y += vy - gravity / 2;

    // The lane's floor.
    const double floorLine = box->floorY_ - 3.0 * lane;
    // Each lane's floor lies 3 above that of the lane before it, so the lanes look stacked in
    // depth.
    if (y + r >= floorLine) {
        if (vy > 0) {
            const double over = y + r - floorLine;
            // Takes back the sideways travel made after the floor was passed. With an overshoot of
            // 1 at vy 2, half of vx is undone; the cap stops the ball from going back more than
            // one step.
            x -= vx * std::min(1.0, over / vy);
            y = floorLine - r;
            vy = -e * vy;
            bounced = true;
            // A weak bounce ends here: coming in at 0.4 with restitution 0.4 leaves 0.16, so vy
            // becomes 0 and the next block settles the ball. With restitution 1, the open floor,
            // this is skipped.
            if (e < 1.0 && std::fabs(vy) < 0.2) {
                gravity = 0;
                vy = 0;
            } else if (std::fabs(vy) > 1.0) {
                StartWobble();
            }
        }
        if (vy == 0) {
            // A lossy floor makes the ball settle. On a floor with restitution 1 it only loses its
            // gravity and may go on sliding.
            if (e < 1.0) {
                y = floorLine - r;
                vx = 0;
                settled = true;
            } else {
                gravity = 0;
            }
        }
    }
    // The ceiling.
    if (vy < 0 && y - r <= box->desc_.topY - 3.0 * lane) vy = -vy * e;

    // The walls.
    hitLeftWall = hitRightWall = false;
    // Left wall first, then right. WallContact sets the hit flags that were just cleared, and
    // those are read below and in CheckRest.
    for (int side = 0; side < 2; ++side) WallContact(side);

    // Catches a ball on the floor whose sideways speed has fallen below 0.2 after the wall
    // contacts. Its vertical speed is not part of the test.
    if (!settled && e < 1.0 && y + r >= floorLine && std::fabs(vx) < 0.2) {
        y = floorLine - r;
        // Puts the centre where the ball just touches the wall at its final height, since y may
        // have changed.
        if (hitLeftWall) x = box->WallX(0, y);
        if (hitRightWall) x = box->WallX(1, y);
        vx = vy = 0;
        gravity = 0;
        settled = true;
    }
    // A ball that lost its gravity on the floor but no longer touches it, and has not settled,
    // must fall again.
    if (!settled && gravity == 0 && e < 1.0 && !(y + r >= floorLine)) gravity = g0;
}

// Bounces the ball off one slanted wall, side 0 being the left. It needs a current box, which Step
// has checked before calling.
void Ball::WallContact(int side) {
    BallContainer* box = World().current;
    const BallContainer::Wall& w = box->walls_[static_cast<std::size_t>(side)];
    const double r = World().r;
    // Distance of the centre from the wall line, measured along the normal that points into the
    // box; it goes negative once the centre is through the wall.
    const double d = (x - w.x0) * w.nx + (y - w.y0) * w.ny;
    const double vn = vx * w.nx + vy * w.ny;
    // A ball out of reach or already moving away is left alone, so one contact is not reflected
    // twice. Moving exactly along the wall still counts as contact.
    if (d > r || vn > 0) return;
    (side == 0 ? hitLeftWall : hitRightWall) = true;
    const double into = -vn;
    if (into > 2.0) VesselSounds::PlayOnce(kHitSound);
    if (into > 0.5) StartWobble();
    const double e = box->restitution_;
    // Turns only the speed across the wall and keeps the speed along it. With vn -1 and
    // restitution 0.4 the change is 1.4, so the ball leaves at 0.4.
    vx -= (1.0 + e) * vn * w.nx;
    vy -= (1.0 + e) * vn * w.ny;
    // Moves the centre to exactly one radius from the wall.
    x += (r - d) * w.nx;
    y += (r - d) * w.ny;
}

void Ball::Separate(Ball& lower, double dx, double dy, double d) {
    // This is the upper ball: out of the lower one along the line of centres,
    // then back inside the walls.
    const double r = World().r;
    // The depth of the overlap: at radius 4.5 and centres 8 apart, the upper ball moves by 1 and
    // the lower one stays where it is.
    const double push = 2 * r - d;
    // Centres that nearly coincide give no usable direction, and dividing by d would blow up, so
    // the ball goes straight up instead.
    if (d > 1e-9) {
        x += dx / d * push;
        y += dy / d * push;
    } else {
        y -= push;
    }
    (void)lower;
    BallContainer* box = World().current;
    // The push may have driven the ball into a wall. Only its position is corrected here; speeds
    // are left to Collide and WallContact.
    for (int side = 0; side < 2; ++side) {
        const BallContainer::Wall& w = box->walls_[static_cast<std::size_t>(side)];
        const double dw = (x - w.x0) * w.nx + (y - w.y0) * w.ny;
        if (dw < r) {
            x += (r - dw) * w.nx;
            y += (r - dw) * w.ny;
        }
    }
}

// Handles one pair from the same lane. With radius 4.5, centres from 8.99 to 9.1 apart only test
// for rest, while anything closer makes the two neighbours, separates them and exchanges speed.
void Ball::Collide(Ball& b) {
    if (!IsEnabled() || !b.IsEnabled()) return;
    const double r = World().r;
    const double dx = x - b.x;
    const double dy = y - b.y;
    const double reach = 2 * r + 0.1;
    // A cheap test on each axis spares most distant pairs the square root.
    if (std::fabs(dx) > reach || std::fabs(dy) > reach) return;
    const double d = std::sqrt(dx * dx + dy * dy);
    BallContainer* box = World().current;
    const double e = box->restitution_;
    if (d > reach) {
        ForgetNeighbour(b.index);
        b.ForgetNeighbour(index);
        return;
    }
    if (d >= 2 * r - 0.01) {
        // The balls touch without overlapping, so no speed changes hands; this is where a quiet
        // pile gets its chance to settle and then rest.
        if (e < 1.0) {
            CheckRest();
            b.CheckRest();
        }
        return;
    }
    // Recorded on both sides and before the speeds are worked out, because the settling test below
    // looks for settled neighbours.
    AddNeighbour(b.index);
    b.AddNeighbour(index);
    if (e < 1.0) {
        // The smaller y is higher on the screen, so the upper ball is the one moved; at equal
        // heights this one moves. The differences change sign with the roles.
        if (y <= b.y)
            Separate(b, dx, dy, d);
        else
            b.Separate(*this, -dx, -dy, d);
    }
    // Settled balls count as immovable, so a hit cannot set them going again; two such balls have
    // nothing left to exchange.
    const bool fixedA = settled || resting;
    const bool fixedB = b.settled || b.resting;
    if (fixedA && fixedB) return;
    // The normal points from b to this ball. For coinciding centres it is straight up, which
    // agrees with the direction Separate uses.
    const double nx = d > 1e-9 ? dx / d : 0.0;
    const double ny = d > 1e-9 ? dy / d : -1.0;
    // Normal speeds; this ball approaches b when (va - vb) . n < 0.
    const double va = vx * nx + vy * ny;
    const double vb = b.vx * nx + b.vy * ny;
    // The pair is already moving apart, or not closing, so an exchange would pull the balls
    // together.
    if (va - vb >= 0) return;
    const double g = box->desc_.gravity;
    // Gives a ball its new speed, or stops it for good when that speed is below seven times
    // gravity, 0.14 at gravity 0.02, and it has a settled neighbour to lie on. Speeds over 1 start
    // a wobble.
    auto take = [&](Ball& ball, double newVx, double newVy) {
        const double speed = std::sqrt(newVx * newVx + newVy * newVy);
        if (speed < 7 * g && ball.HasSettledNeighbour()) {
            ball.vx = ball.vy = 0;
            ball.gravity = 0;
            ball.settled = true;
            return;
        }
        ball.vx = newVx;
        ball.vy = newVy;
        if (speed > 1.0) ball.StartWobble();
    };
    // Against an immovable ball the normal speed is reversed and reduced: va -2 with restitution
    // 0.4 becomes 0.8.
    if (fixedB) {
        take(*this, vx - (1 + e) * va * nx, vy - (1 + e) * va * ny);
    } else if (fixedA) {
        take(b, b.vx - (1 + e) * vb * nx, b.vy - (1 + e) * vb * ny);
    } else {
        // Two free balls of equal mass. With restitution 0.4, e1 is 0.7 and e2 is 0.3; va -2 and
        // vb 1 become 0.1 and -1.1. The sum stays -1, and the gap of 3 closing becomes 1.2
        // opening.
        const double e1 = (1 + e) / 2, e2 = (1 - e) / 2;
        const double na = e2 * va + e1 * vb;
        const double nb = e1 * va + e2 * vb;
        const double ax = vx + (na - va) * nx, ay = vy + (na - va) * ny;
        const double bx = b.vx + (nb - vb) * nx, by = b.vy + (nb - vb) * ny;
        // This ball goes first: if it settles here, it can already count as the settled neighbour
        // when b is judged.
        take(*this, ax, ay);
        take(b, bx, by);
    }
}

// Moves a ball one stage on at most: from moving to settled, or from settled to resting. Settled
// balls no longer move by themselves; resting ones also let CollideLane skip the bottom of the
// pile.
void Ball::CheckRest() {
    BallContainer* box = World().current;
    if (box == nullptr) return;
    const double limit = 7 * box->desc_.gravity;
    const std::vector<Ball*>& mine = box->Lane(lane);
    auto neighbour = [&](int i) -> Ball* {
        const auto k = static_cast<std::size_t>(neighbours[static_cast<std::size_t>(i)]);
        return k < mine.size() ? mine[k] : nullptr;
    };
    if (!settled) {
        if (Speed() >= limit) return;
        bool ok = HasSettledNeighbour();
        // Without a settled neighbour, a slow ball may still settle when it has neighbours and
        // none of them is faster than the limit, so a quiet group can come to rest together.
        if (!ok && neighbourCount > 0) {
            ok = true;
            for (int i = 0; i < neighbourCount; ++i)
                if (Ball* n = neighbour(i); n != nullptr && n->Speed() > limit) ok = false;
        }
        if (ok) {
            settled = true;
            vx = vy = 0;
            gravity = 0;
        }
        return;
    }
    if (resting) return;
    int settledNeighbours = 0;
    for (int i = 0; i < neighbourCount; ++i)
        if (Ball* n = neighbour(i); n != nullptr && n->settled) ++settledNeighbours;
    // Three settled neighbours hold a ball in place, or two when it also leans on a wall.
    if (settledNeighbours > ((hitLeftWall || hitRightWall) ? 1 : 2)) {
        resting = true;
        return;
    }
    const double r = World().r;
    int above = 0;
    // Otherwise three settled balls above it, no more than a radius to either side, are enough.
    // Only later balls of the lane are looked at, since index is the ball's own position there.
    for (std::size_t k = static_cast<std::size_t>(index) + 1; k < mine.size(); ++k) {
        const Ball* o = mine[k];
        if (o->settled && o->y < y && std::fabs(o->x - x) <= r) ++above;
    }
    if (above >= 3) resting = true;
}

// Positions are cut to whole pixels, and the overlay's scale and centre are set again only when
// that pixel changes or the ball wobbles.
void Ball::Draw(Pyxa::Graphics& g) {
    const int cx = Pyxa::TruncToInt(x);
    const int cy = Pyxa::TruncToInt(y);
    if (cx != drawnX_ || cy != drawnY_ || wobbling) {
        SetScale(wobbleScale, wobbleScale);
        SetCenter(cx, cy);
        drawnX_ = cx;
        drawnY_ = cy;
    }
    KrOverlay::Draw(g);
}

// ---- BallContainer.

BallContainer::BallContainer(const BallContainerDesc& desc, const std::int32_t* quota)
    : KrOverlay(kBackLayer), desc_(desc), quota_(quota) {
    // The walls follow from the table alone and Reset leaves them as they are, so they are built
    // before the first Reset. The quota is kept as a pointer and read at each AddBalls, so it must
    // outlive those calls.
    BuildWalls();
    Reset();
}

// Deletes the box's balls and, if the box is current, clears the shared pointer so later ball code
// cannot follow it.
BallContainer::~BallContainer() {
    DeleteBalls();
    if (World().current == this) World().current = nullptr;
}

// Derives direction, length, angle and inward normal from the wall ends. A wall running 3 across
// and 4 down has length 5 and direction (0.6, 0.8); as a left wall its normal is (0.8, -0.6), as a
// right wall (-0.8, 0.6).
void BallContainer::BuildWalls() {
    const double top = desc_.topY, bottom = desc_.bottomY;
    const double xs[2][2] = {{static_cast<double>(desc_.leftTopX), static_cast<double>(desc_.leftBottomX)},
                             {static_cast<double>(desc_.rightTopX), static_cast<double>(desc_.rightBottomX)}};
    for (int side = 0; side < 2; ++side) {
        Wall& w = walls_[static_cast<std::size_t>(side)];
        w.x0 = xs[side][0];
        w.y0 = top;
        w.x1 = xs[side][1];
        w.y1 = bottom;
        const double ddx = w.x1 - w.x0, ddy = w.y1 - w.y0;
        w.length = std::sqrt(ddx * ddx + ddy * ddy);
        // A wall of no length gets the direction straight down instead of a division by zero.
        w.dx = w.length > 0 ? ddx / w.length : 0;
        w.dy = w.length > 0 ? ddy / w.length : 1;
        w.angle = std::atan2(w.dy, w.dx);
        // The normal points into the box: to the right of the left wall.
        w.nx = side == 0 ? w.dy : -w.dy;
        w.ny = side == 0 ? -w.dx : w.dx;
    }
    largestWidth_ = desc_.rightTopX - desc_.leftTopX;
    smallestWidth_ = desc_.rightBottomX - desc_.leftBottomX;
    // A box may be wider at the bottom than at the top, so the two are put in order.
    if (largestWidth_ < smallestWidth_) std::swap(largestWidth_, smallestWidth_);
}

// The box owns its balls, whether queued or in a lane, and each ball is in one place only, so each
// is deleted once.
void BallContainer::DeleteBalls() {
    for (Ball* b : queue_) delete b;
    queue_.clear();
    for (auto& lane : lanes_) {
        for (Ball* b : lane) delete b;
        lane.clear();
    }
    counts_ = {};
}

// Empties the box and returns everything Release or play has changed to the table's values: floor,
// restitution, window and pitch step. Both the constructor and loading start from here.
void BallContainer::Reset() {
    DeleteBalls();
    releaseCounter_ = 0;
    floorY_ = desc_.bottomY;
    fillX_ = (desc_.leftBottomX + desc_.rightBottomX) / 2;
    // A fill line on the floor means empty; smaller y means fuller.
    fillY_ = desc_.bottomY;
    // Zero marks that no ball has been queued since the reset; QueueBalls then takes the size from
    // the radius.
    diameter_ = 0;
    frequency_ = kStartFrequency;
    window_ = desc_.window;
    frequencyStep_ = desc_.frequencyStep;
    restitution_ = desc_.restitution;
    settle_ = {};
    pileStarted_ = false;
    drainOrder_ = false;
}

void BallContainer::MakeCurrent() { World().current = this; }

BallContainer* BallContainer::Current() { return World().current; }

// Used as the clip rectangle of every ball, reaching 10 above the top line. ReleaseOne places
// centres 20 above that line, so balls come into view at the upper edge.
KrRect BallContainer::Bounds() const {
    return KrRect{std::min(desc_.leftTopX, desc_.leftBottomX), desc_.topY - 10,
                  std::max(desc_.rightTopX, desc_.rightBottomX), desc_.bottomY};
}

// Gives the x at which a ball's centre touches the wall at height y. The radius is divided by the
// normal's x part because the offset is sideways: 4.5 / 0.9 = 5. Heights beyond the wall's ends
// continue its line.
double BallContainer::WallX(int side, double y) const {
    const Wall& w = walls_[static_cast<std::size_t>(side)];
    const double t = w.y1 != w.y0 ? (y - w.y0) / (w.y1 - w.y0) : 0.0;
    const double wx = w.x0 + (w.x1 - w.x0) * t;
    // The centre of a ball touching the wall lies r along the wall's normal.
    const double r = World().r;
    return wx + r / (std::fabs(w.nx) > 1e-9 ? std::fabs(w.nx) : 1.0) * (side == 0 ? 1 : -1);
}

// Compares the risen part of the fill line with the way from floor to full line, in whole percent
// rounded down. With the floor at 500, full at 125 and the line at 350, that is 150 * 100 / 375 =
// 40.
bool BallContainer::IsFilledPercent(int percent) const {
    const int span = desc_.bottomY - desc_.fullY;
    if (span <= 0) return IsFilled();
    return (desc_.bottomY - fillY_) * 100 / span >= percent;
}

int BallContainer::BallCount() const {
    int n = static_cast<int>(queue_.size());
    for (const auto& lane : lanes_) n += static_cast<int>(lane.size());
    return n;
}

int BallContainer::QueuedInLane(int lane) const {
    int n = 0;
    for (const Ball* b : queue_) n += b->lane == lane;
    return n;
}

// Splits the amount into 16 equal portions and a remainder, each with its own random kind: 40
// gives sixteen portions of 2 and one of 8. Without kinds, kind 0 is used; without a positive
// quota nothing happens.
void BallContainer::AddBalls(int count, const std::vector<std::int32_t>& kinds) {
    if (quota_ == nullptr || *quota_ <= 0 || count <= 0) return;
    auto pick = [&]() -> int {
        if (kinds.empty()) return 0;
        return kinds[static_cast<std::size_t>(RandomInt(0, static_cast<int>(kinds.size()) - 1))];
    };
    for (int i = 0; i < 16; ++i) AddBallsOfKind(count / 16, pick());
    AddBallsOfKind(count % 16, pick());
}

// Turns an amount into balls so that the whole quota corresponds to the capacity. Capacity 510 and
// quota 300 give 1.7 balls per unit, so an amount of 5 asks for 8.5.
void BallContainer::AddBallsOfKind(int count, int kind) {
    if (quota_ == nullptr || *quota_ <= 0 || count <= 0) return;
    const double ratio = static_cast<double>(desc_.capacity) / *quota_;
    const double exact = ratio * count;
    // A huge quota of glorp never asks for more balls than the box holds.
    int n = static_cast<int>(std::min(std::floor(exact), static_cast<double>(desc_.capacity)));
    // The fraction becomes the chance of one more ball, so 8.5 yields 8 or 9 about equally often
    // and small amounts are not lost to rounding.
    if (platform::Random() / static_cast<double>(platform::kRandomMax) < exact - std::floor(exact)) ++n;
    if (n <= 0) return;
    // More balls per unit make the pitch climb in smaller steps: 3000 / 1.7 gives 1764. The
    // table's step is the upper limit, which ReadState relies on.
    frequencyStep_ = std::min(static_cast<std::int32_t>(desc_.frequencyStep / ratio), desc_.frequencyStep);
    const int live = Ball::LiveCount();
    // When the capacity would be passed, only the remaining room is used, but at least 5 while the
    // box is not filled. With 508 live of 510 and 20 wanted, that is 5, or 2 once filled.
    if (live + n > desc_.capacity) n = IsFilled() ? std::max(desc_.capacity - live, 0) : std::max(desc_.capacity - live, 5);
    if (n > 0) QueueBalls(n, std::clamp(kind, 0, Ball::kKinds - 1));
}

void BallContainer::QueueBalls(int n, int kind) {
    // On the first batch after a reset, the whole-number diameter is taken, 9 for radius 4.5, and
    // the fill line starts one ball above the floor.
    if (diameter_ == 0) {
        diameter_ = static_cast<std::int32_t>(2 * World().r);
        fillX_ = (desc_.leftBottomX + desc_.rightBottomX) / 2;
        fillY_ = desc_.bottomY - diameter_;
    }
    // Each batch starts its rising pitch over from the beginning.
    VesselSounds::Stop(kShootSound);
    frequency_ = kStartFrequency;
    const int lanes = std::clamp(desc_.lanes, 1, kLanes);
    std::array<int, kLanes> load{};
    // Balls still waiting are counted as well, or a large batch would be spread by lane contents
    // that are out of date.
    for (int l = 0; l < lanes; ++l)
        load[static_cast<std::size_t>(l)] = static_cast<int>(lanes_[static_cast<std::size_t>(l)].size()) + QueuedInLane(l);
    for (int i = 0; i < n; ++i) {
        int best = 0;
        // The least loaded lane takes the ball; on a tie the lowest numbered one does.
        for (int l = 1; l < lanes; ++l)
            if (load[static_cast<std::size_t>(l)] < load[static_cast<std::size_t>(best)]) best = l;
        auto* ball = new Ball(kind);
        ball->SetClipRect(Bounds());
        ball->lane = best;
        ++load[static_cast<std::size_t>(best)];
        queue_.push_back(ball);
    }
    // A countdown already running is left alone, so further batches do not put off its end.
    if (settle_.value == 0) settle_.value = kSettleUpdates;
    Recount();
}

// Moves the oldest queued ball into its lane and throws it in. The queue must not be empty; Step
// checks that before calling.
void BallContainer::ReleaseOne() {
    Ball* ball = queue_.front();
    queue_.pop_front();
    const int centre = (desc_.leftTopX + desc_.rightTopX) / 2;
    ball->x = RandomInt(centre - desc_.releaseSpread / 2, centre + desc_.releaseSpread / 2);
    // The ball starts above the ceiling line, which stops only balls moving up; with vy 1.3
    // downwards it passes through.
    ball->y = desc_.topY - 20;
    ball->prevX = ball->x;
    ball->prevY = ball->y;
    // Sideways speed is 5 to 10 hundredths of the release speed: at 30 that is 1.5 to 3.0, to
    // either side with equal chance.
    ball->vx = RandomInt(5, 10) * desc_.releaseSpeed / 100.0;
    if (platform::Random() % 2 == 0) ball->vx = -ball->vx;
    ball->vy = 1.3;
    ball->gravity = desc_.gravity;
    std::vector<Ball*>& lane = lanes_[static_cast<std::size_t>(ball->lane)];
    // The index is the ball's position in the lane. It stays true because single balls are not
    // taken out; lanes are only appended to or emptied whole.
    ball->index = static_cast<std::int32_t>(lane.size());
    lane.push_back(ball);
    VesselSounds::PlayOnce(kShootSound);
    // The pitch played is capped while frequency_ itself goes on climbing; rates from 1 to 99 are
    // not passed on.
    const int rate = std::min(frequency_, kTopFrequency);
    if (rate == 0 || rate > 99) VesselSounds::SetFrequency(kShootSound, rate);
    frequency_ += frequencyStep_;
}

void BallContainer::CollideLane(int l) {
    std::vector<Ball*>& lane = lanes_[static_cast<std::size_t>(l)];
    // Leaves out the oldest balls at the bottom of a settled pile: with 50 resting and a window of
    // 15, pairs start at index 35. This keeps the pairwise loop affordable as the box fills.
    const int start = std::max(0, counts_[static_cast<std::size_t>(l)].resting - window_);
    const int n = static_cast<int>(lane.size());
    for (int j = start; j < n; ++j)
        for (int k = j + 1; k < n; ++k) lane[static_cast<std::size_t>(j)]->Collide(*lane[static_cast<std::size_t>(k)]);
}

// Rebuilds the counts from the balls themselves. Queued balls count as live in their lane, so such
// a lane cannot appear fully settled before they have been released.
void BallContainer::Recount() {
    counts_ = {};
    for (std::size_t l = 0; l < kLanes; ++l) {
        for (const Ball* b : lanes_[l]) {
            ++counts_[l].live;
            counts_[l].settled += b->settled;
            counts_[l].resting += b->resting;
        }
    }
    for (const Ball* b : queue_) ++counts_[static_cast<std::size_t>(b->lane)].live;
}

// One update of the box: move the balls, collide them, release one, then judge the pile. Counts
// are rebuilt after each stage that changes them, since the next one reads them.
void BallContainer::Step() {
    BallContainer* previous = World().current;
    World().current = this;
    const bool draining = IsDraining();
    const double half = diameter_ / 2.0;
    for (int l = 0; l < kLanes; ++l) {
        for (Ball* b : lanes_[static_cast<std::size_t>(l)]) {
            if (!b->IsEnabled()) continue;
            // Set once a ball's centre is within half a diameter of its lane's floor, judged
            // before that ball moves in this update.
            if (!pileStarted_ && floorY_ - 3.0 * l - b->y <= half) pileStarted_ = true;
            b->Step();
            // Drained balls are disabled, not removed, so the indexes of the others in the lane
            // stay valid.
            if (draining && b->y > kDrainedY) b->Disable();
        }
    }
    Recount();
    // Balls falling out through the open floor no longer collide or get judged for rest.
    if (!draining) {
        for (int l = 0; l < kLanes; ++l)
            if (counts_[static_cast<std::size_t>(l)].settled != counts_[static_cast<std::size_t>(l)].live) CollideLane(l);
        Recount();
    }
    // At most one ball enters per release period, and none once the box is filled.
    if (releaseCounter_ == 0 && !queue_.empty() && !IsFilled()) {
        ReleaseOne();
        Recount();
    }
    // The counter also runs while nothing is queued, so a new ball may wait for the next round.
    if (++releaseCounter_ >= desc_.releasePeriod) releaseCounter_ = 0;
    if (!draining) CheckSettled();
    // Once the countdown is over and the box is filled, the waiting balls could not get in any
    // more, so they are deleted.
    if (!queue_.empty() && settle_.value == 0 && IsFilled()) {
        for (Ball* b : queue_) delete b;
        queue_.clear();
        Recount();
    }
    // Gives the place back to the box that was current before; if there was none, this one stays.
    World().current = previous != nullptr ? previous : this;
}

// Counts down to the moment the pile is measured; zero means no countdown is running. At the end,
// the fill line is raised and every lane must be at rest, otherwise a further wait begins.
void BallContainer::CheckSettled() {
    if (settle_.value <= 0) return;
    if (--settle_.value > 0) return;
    settle_.reached = true;
    UpdateFillLine();
    // Read after UpdateFillLine, which may just have filled the box. The queued balls of a filled
    // box are then excused from resting, as they will not be released.
    const bool filled = IsFilled();
    for (int l = 0; l < kLanes; ++l) {
        const LaneCounts& c = counts_[static_cast<std::size_t>(l)];
        // Live counts take in the queued balls of the lane.
        if (c.resting + (filled ? QueuedInLane(l) : 0) != c.live) {
            // Some ball is still unsettled, so the reached mark set above is withdrawn and the
            // pile is measured again after kResettleUpdates steps.
            settle_.value = kResettleUpdates;
            settle_.reached = false;
            return;
        }
    }
}

// Looks for the highest settled ball whose row is nearly full from wall to wall, and updates the
// fill point and the collision window from that height.
void BallContainer::UpdateFillLine() {
    const double r = World().r;
    if (r <= 0) return;
    const double spanY = desc_.bottomY - desc_.topY;
    // WallX gives centre positions, one ball radius or so inside each wall, so a diameter is added
    // to get the width between the walls.
    auto widthAt = [&](double y) { return WallX(1, y) - WallX(0, y) + 2 * r; };
    int best = fillY_;
    bool found = false;
    for (int l = 0; l < kLanes; ++l) {
        const std::vector<Ball*>& lane = lanes_[static_cast<std::size_t>(l)];
        if (lane.size() <= 3) continue;
        // The same window as in CollideLane: balls deep in the resting pile cannot raise the line.
        const int low = std::max(0, counts_[static_cast<std::size_t>(l)].resting - window_);
        for (int i = static_cast<int>(lane.size()) - 1; i >= low; --i) {
            Ball* b = lane[static_cast<std::size_t>(i)];
            if (!b->settled || !b->IsEnabled()) continue;
            const int h = static_cast<int>(b->y);
            if (h >= best) continue;
            int row = 0;
            for (Ball* o : lane) row += o->IsEnabled() && std::fabs(o->y - h) <= r;
            // One ball fewer than fits is enough: a width of 100 at radius 4.5 fits 11, so 10 make
            // a row. All enabled balls within a radius of that height count, settled or not.
            const int needed = static_cast<int>(widthAt(h) / (2 * r)) - 1;
            if (row >= needed) {
                best = h;
                found = true;
            }
        }
    }
    if (!found) {
        // The height with most settled balls, from a ball's width above the floor.
        std::map<int, int> rows;
        for (const auto& lane : lanes_)
            for (Ball* b : lane)
                if (b->settled && b->IsEnabled()) ++rows[static_cast<int>(b->y)];
        int most = 0;
        best = std::min(fillY_, desc_.bottomY - diameter_);
        for (const auto& [h, n] : rows) {
            if (n > most && h <= best) {
                most = n;
                best = h;
            }
        }
    }
    // The line only rises, even if the pile has sunk since the last measurement.
    fillY_ = std::min(fillY_, best);
    const double top = desc_.topY, bottom = desc_.bottomY;
    const double topCentre = (desc_.leftTopX + desc_.rightTopX) / 2.0;
    const double bottomCentre = (desc_.leftBottomX + desc_.rightBottomX) / 2.0;
    // The x on the box's centre line at the fill height, running from the top centre to the bottom
    // centre, for boxes that lean.
    fillX_ = static_cast<std::int32_t>(((bottomCentre - topCentre) * fillY_ + bottom * topCentre - top * bottomCentre) /
                                       (bottom - top));
    const double topWidth = desc_.rightTopX - desc_.leftTopX;
    const double bottomWidth = desc_.rightBottomX - desc_.leftBottomX;
    const double w = bottomWidth + (topWidth - bottomWidth) * (bottom - fillY_) / spanY;
    // The window grows with the width at the fill line, since a wider row holds more balls: width
    // 120 in a box 60 at its narrowest turns a window of 15 into 30.
    window_ = smallestWidth_ > 0 ? static_cast<std::int32_t>(w * desc_.window / smallestWidth_) : desc_.window;
}

// Opens the floor by moving it down to kDrainFloorY. Restitution 1 also switches off the settling
// and separating steps, which apply only below 1, so the balls keep falling.
void BallContainer::Release() {
    restitution_ = 1.0;
    floorY_ = kDrainFloorY;
    drainOrder_ = true;
    settle_ = {};
    for (auto& lane : lanes_) {
        for (Ball* b : lane) {
            b->settled = false;
            b->resting = false;
            // Settled balls have no gravity and no speed, and Step restores gravity only when
            // restitution is below 1; without this they would hang in the air.
            b->gravity = desc_.gravity;
        }
    }
    Recount();
}

// Draws from the last lane to the first, so lane 0 comes out in front. Queued balls are not drawn.
void BallContainer::Draw(Pyxa::Graphics& g) {
    for (int l = kLanes - 1; l >= 0; --l)
        for (Ball* b : lanes_[static_cast<std::size_t>(l)]) b->Draw(g);
}

// ---- Saved form.
//
// State block, offsets in brackets:
//   [0]   release counter, frequency, frequency step, floor y, diameter,
//         largest width, smallest width, collision window (int32)
//   [32]  restitution (double)
//   [40]  left wall, [88] right wall: x0, y0, x1, y1, length, angle (doubles)
//   [136] left normal, left direction, right normal, right direction (doubles)
//   [200] settle countdown (int32), reached byte, 3 zero bytes
//   [208] fill x, fill y (int32)
//   [216] pile-started byte, draining-order byte, 6 zero bytes
//   [224] the wall table (80 bytes)
// Ball record:
//   [0]   lane, index, scan (int32), 4 zero bytes
//   [16]  x, y, previous x, previous y, x speed, y speed, gravity (doubles)
//   [72]  settled, resting, was-resting, hit-right, hit-left, bounced,
//         wobbling (bytes), 1 zero byte
//   [80]  wobble scale, wobble step (doubles)
//   [96]  wobble count, image offset, neighbour count (int32)
//   [108] six neighbour indexes (int32)
//   [132] 12 zero bytes
//   [144] enabled byte

bool BallContainer::WriteState(SaveStream stream) {
    // Starts as zeros, which supplies the filler bytes ReadState insists on.
    std::uint8_t b[kStateSize] = {};
    const std::int32_t ints[8] = {releaseCounter_, frequency_,    frequencyStep_, floorY_,
                                  diameter_,       largestWidth_, smallestWidth_, window_};
    for (std::size_t i = 0; i < 8; ++i) PutInt32(b + 4 * i, ints[i]);
    PutDouble(b + 32, restitution_);
    for (std::size_t s = 0; s < 2; ++s) {
        const Wall& w = walls_[s];
        // Each wall takes six doubles, 48 bytes, so the left one starts at 40 and the right one at
        // 88.
        const double v[6] = {w.x0, w.y0, w.x1, w.y1, w.length, w.angle};
        for (std::size_t i = 0; i < 6; ++i) PutDouble(b + 40 + 48 * s + 8 * i, v[i]);
    }
    const double nd[8] = {walls_[0].nx, walls_[0].ny, walls_[0].dx, walls_[0].dy,
                          walls_[1].nx, walls_[1].ny, walls_[1].dx, walls_[1].dy};
    for (std::size_t i = 0; i < 8; ++i) PutDouble(b + 136 + 8 * i, nd[i]);
    PutInt32(b + 200, settle_.value);
    b[204] = settle_.reached ? 1 : 0;
    PutInt32(b + 208, fillX_);
    PutInt32(b + 212, fillY_);
    b[216] = pileStarted_ ? 1 : 0;
    b[217] = drainOrder_ ? 1 : 0;
    desc_.Write(b + 224);
    return Kr::SerializeBytes(b, sizeof b, stream);
}

// Reads the whole block and checks every value before the first member is assigned, so a refused
// block leaves the box's fields untouched.
bool BallContainer::ReadState(SaveStream stream) {
    std::uint8_t b[kStateSize];
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("BallContainer: the record ends inside its state");
    BallContainerDesc saved;
    saved.Read(b + 224);
    if (!(saved == desc_) || GetInt32(b + 284) != 0)
        return Pieces::NoteLoadFailure("BallContainer: the record's wall table is not this box's");
    // The walls follow from the table: a saved wall that differs is damage.
    std::uint8_t expected[kStateSize] = {};
    // Lays out the box's own walls just as WriteState does; the two must be changed together.
    for (std::size_t s = 0; s < 2; ++s) {
        const Wall& w = walls_[s];
        const double v[6] = {w.x0, w.y0, w.x1, w.y1, w.length, w.angle};
        for (std::size_t i = 0; i < 6; ++i) PutDouble(expected + 40 + 48 * s + 8 * i, v[i]);
    }
    const double nd[8] = {walls_[0].nx, walls_[0].ny, walls_[0].dx, walls_[0].dy,
                          walls_[1].nx, walls_[1].ny, walls_[1].dx, walls_[1].dy};
    for (std::size_t i = 0; i < 8; ++i) PutDouble(expected + 136 + 8 * i, nd[i]);
    // Compares 160 bytes from offset 40: two walls of 48 and eight doubles of 64 in all. The match
    // is byte for byte, which works because both sides come from the same table through
    // BuildWalls.
    if (std::memcmp(expected + 40, b + 40, 160) != 0)
        return Pieces::NoteLoadFailure("BallContainer: the record's walls are not this box's");
    const std::int32_t counter = GetInt32(b), frequency = GetInt32(b + 4), step = GetInt32(b + 8);
    const std::int32_t floorY = GetInt32(b + 12), diameter = GetInt32(b + 16);
    const std::int32_t largest = GetInt32(b + 20), smallest = GetInt32(b + 24), window = GetInt32(b + 28);
    const double restitution = GetDouble(b + 32);
    const std::int32_t settle = GetInt32(b + 200);
    const std::int32_t fillX = GetInt32(b + 208), fillY = GetInt32(b + 212);
    if (counter < 0 || counter >= desc_.releasePeriod) return Pieces::NoteLoadFailure("BallContainer: its release counter is out of range");
    if (frequency < 0 || frequency > (1 << 30) || step < 0 || step > desc_.frequencyStep)
        return Pieces::NoteLoadFailure("BallContainer: its release pitch is out of range");
    if (floorY != desc_.bottomY && floorY != kDrainFloorY) return Pieces::NoteLoadFailure("BallContainer: its floor is neither shut nor open");
    if (diameter < 0 || diameter > 100) return Pieces::NoteLoadFailure("BallContainer: its ball size is out of range");
    if (largest != largestWidth_ || smallest != smallestWidth_) return Pieces::NoteLoadFailure("BallContainer: its widths are not this box's");
    if (window < 0 || window > 100000) return Pieces::NoteLoadFailure("BallContainer: its collision window is out of range");
    // Stated as what is allowed and then negated, so a NaN is refused too.
    if (!(restitution == desc_.restitution || restitution == 1.0))
        return Pieces::NoteLoadFailure("BallContainer: its restitution is neither the box's nor an open floor's");
    if (settle < 0 || settle > kSettleUpdates || b[204] > 1 || b[205] != 0 || b[206] != 0 || b[207] != 0)
        return Pieces::NoteLoadFailure("BallContainer: its settle countdown is damaged");
    if (fillX < -kBallFarAway || fillX > kBallFarAway || fillY < -kBallFarAway || fillY > kBallFarAway)
        return Pieces::NoteLoadFailure("BallContainer: its fill line is off the screen");
    if (b[216] > 1 || b[217] > 1) return Pieces::NoteLoadFailure("BallContainer: its flags are damaged");
    for (std::size_t i = 218; i < 224; ++i)
        if (b[i] != 0) return Pieces::NoteLoadFailure("BallContainer: its filler bytes are not zero");
    releaseCounter_ = counter;
    frequency_ = frequency;
    frequencyStep_ = step;
    floorY_ = floorY;
    diameter_ = diameter;
    window_ = window;
    restitution_ = restitution;
    settle_.value = settle;
    settle_.reached = b[204] != 0;
    fillX_ = fillX;
    fillY_ = fillY;
    pileStarted_ = b[216] != 0;
    drainOrder_ = b[217] != 0;
    return true;
}

// Works in both directions. Saving only reads the ball; loading sets the pointer to a new ball
// that the caller must take over, and leaves it alone on failure.
bool BallContainer::SerializeBall(Ball*& ball, SaveStream stream) {
    std::uint8_t b[Ball::kBlockSize + 1] = {};
    if (!stream.loading) {
        PutInt32(b, ball->lane);
        PutInt32(b + 4, ball->index);
        PutInt32(b + 8, ball->scan);
        const double d[7] = {ball->x, ball->y, ball->prevX, ball->prevY, ball->vx, ball->vy, ball->gravity};
        for (std::size_t i = 0; i < 7; ++i) PutDouble(b + 16 + 8 * i, d[i]);
        const bool f[7] = {ball->settled, ball->resting, ball->wasResting, ball->hitRightWall,
                           ball->hitLeftWall, ball->bounced, ball->wobbling};
        for (std::size_t i = 0; i < 7; ++i) b[72 + i] = f[i] ? 1 : 0;
        PutDouble(b + 80, ball->wobbleScale);
        PutDouble(b + 88, ball->wobbleStep);
        PutInt32(b + 96, ball->wobbleCount);
        PutInt32(b + 100, ball->imageOffset);
        PutInt32(b + 104, ball->neighbourCount);
        for (std::size_t i = 0; i < Ball::kMaxNeighbours; ++i) PutInt32(b + 108 + 4 * i, ball->neighbours[i]);
        // The enabled flag follows the ball's block as one extra byte, which is why the buffer is
        // one longer than kBlockSize.
        b[Ball::kBlockSize] = ball->IsEnabled() ? 1 : 0;
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("BallContainer: the record ends inside a ball");
    const std::int32_t lane = GetInt32(b), index = GetInt32(b + 4), scan = GetInt32(b + 8);
    const std::int32_t offset = GetInt32(b + 100), count = GetInt32(b + 104), wobbleCount = GetInt32(b + 96);
    // The same bound as for the ball counts, since an index or a neighbour is a position in a
    // lane.
    const int limit = desc_.capacity + kCountSlack;
    // Checked against the lanes this box uses, which may be fewer than kLanes.
    if (lane < 0 || lane >= desc_.lanes) return Pieces::NoteLoadFailure("BallContainer: a ball's lane is outside the box");
    if (index < 0 || index >= limit || scan < 0 || scan >= limit)
        return Pieces::NoteLoadFailure("BallContainer: a ball's index is out of range");
    // The image offset names one of the eight ball pictures, nothing else.
    if (offset < 0 || offset % Ball::kImageStride != 0 || offset / Ball::kImageStride >= Ball::kKinds)
        return Pieces::NoteLoadFailure("BallContainer: a ball's image offset names no ball picture");
    if (count < 0 || count > Ball::kMaxNeighbours) return Pieces::NoteLoadFailure("BallContainer: a ball's neighbour count is out of range");
    for (std::size_t i = 0; i < Ball::kMaxNeighbours; ++i) {
        const std::int32_t n = GetInt32(b + 108 + 4 * i);
        // Slots in use must hold a possible index; the rest must be zero, the form ForgetNeighbour
        // leaves behind.
        if (static_cast<int>(i) < count ? (n < 0 || n >= limit) : n != 0)
            return Pieces::NoteLoadFailure("BallContainer: a ball's neighbours are damaged");
    }
    double d[7];
    for (std::size_t i = 0; i < 7; ++i) d[i] = GetDouble(b + 16 + 8 * i);
    if (!Finite(d[0], kBallFarAway) || !Finite(d[1], kBallFarAway) || !Finite(d[2], kBallFarAway) || !Finite(d[3], kBallFarAway) ||
        !Finite(d[4], kMaxSpeed) || !Finite(d[5], kMaxSpeed) || !Finite(d[6], 1.0))
        return Pieces::NoteLoadFailure("BallContainer: a ball's position or speed is out of range");
    const double wobbleScale = GetDouble(b + 80), wobbleStep = GetDouble(b + 88);
    if (!Finite(wobbleScale, 2.0) || !Finite(wobbleStep, 1.0) || wobbleCount < 0 || wobbleCount > (1 << 24))
        return Pieces::NoteLoadFailure("BallContainer: a ball's wobble is out of range");
    for (std::size_t i = 72; i < 79; ++i)
        if (b[i] > 1) return Pieces::NoteLoadFailure("BallContainer: a ball's flags are damaged");
    if (b[79] != 0 || b[Ball::kBlockSize] > 1 || GetInt32(b + 12) != 0)
        return Pieces::NoteLoadFailure("BallContainer: a ball's filler bytes are not zero");
    for (std::size_t i = 132; i < Ball::kBlockSize; ++i)
        if (b[i] != 0) return Pieces::NoteLoadFailure("BallContainer: a ball's filler bytes are not zero");
    // Created only after the last check, so no refusal above can leak a ball or upset the live
    // count.
    auto* made = new Ball(offset / Ball::kImageStride);
    made->SetClipRect(Bounds());
    made->lane = lane;
    made->index = index;
    made->scan = scan;
    made->x = d[0];
    made->y = d[1];
    made->prevX = d[2];
    made->prevY = d[3];
    made->vx = d[4];
    made->vy = d[5];
    made->gravity = d[6];
    made->settled = b[72] != 0;
    made->resting = b[73] != 0;
    made->wasResting = b[74] != 0;
    made->hitRightWall = b[75] != 0;
    made->hitLeftWall = b[76] != 0;
    made->bounced = b[77] != 0;
    made->wobbling = b[78] != 0;
    made->wobbleScale = wobbleScale;
    made->wobbleStep = wobbleStep;
    made->wobbleCount = wobbleCount;
    made->neighbourCount = count;
    for (std::size_t i = 0; i < Ball::kMaxNeighbours; ++i) made->neighbours[i] = GetInt32(b + 108 + 4 * i);
    if (b[Ball::kBlockSize] == 0) made->Disable();
    ball = made;
    return true;
}

// The record is the state block, the queue's count and balls, then a count and balls for each of
// the kLanes lanes, empty ones included. Loading must follow the same order.
bool BallContainer::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = WriteState(stream);
        std::int32_t queued = static_cast<std::int32_t>(queue_.size());
        ok = ok && Kr::SerializeValue(queued, stream);
        // Once a write has failed, ok keeps all later ones from being tried.
        for (Ball* b : queue_) ok = ok && SerializeBall(b, stream);
        for (auto& lane : lanes_) {
            std::int32_t n = static_cast<std::int32_t>(lane.size());
            ok = ok && Kr::SerializeValue(n, stream);
            for (Ball* b : lane) ok = ok && SerializeBall(b, stream);
        }
        return ok;
    }
    // The box is current only while it loads; the earlier one is put back whether loading succeeds
    // or not.
    BallContainer* previous = World().current;
    World().current = this;
    // The box's present balls are deleted before anything is read, so a failed load does not bring
    // them back.
    Reset();
    const int limit = desc_.capacity + kCountSlack;
    bool ok = ReadState(stream);
    int total = 0;
    // Limits the sum of all counts, not each one alone. With capacity 510 and slack 64 the sum may
    // reach 574, so after 500 balls the next count may be at most 74. After a failure n stays 0.
    auto readCount = [&](std::int32_t& n) {
        if (!ok) return;
        if (!Kr::SerializeValue(n, stream)) {
            ok = Pieces::NoteLoadFailure("BallContainer: the record ends before a ball count");
        } else if (n < 0 || n > limit - total) {
            ok = Pieces::NoteLoadFailure("BallContainer: a ball count is beyond the box's capacity");
        } else {
            total += n;
        }
    };
    std::int32_t queued = 0;
    readCount(queued);
    for (std::int32_t i = 0; ok && i < queued; ++i) {
        Ball* b = nullptr;
        ok = SerializeBall(b, stream);
        if (ok) queue_.push_back(b);
    }
    for (std::size_t l = 0; ok && l < kLanes; ++l) {
        std::int32_t n = 0;
        readCount(n);
        for (std::int32_t i = 0; ok && i < n; ++i) {
            Ball* b = nullptr;
            ok = SerializeBall(b, stream);
            if (!ok) break;
            // Handed to the lane before its place is checked, so that the Reset after a failure
            // deletes it with the others.
            lanes_[l].push_back(b);
            if (b->lane != static_cast<std::int32_t>(l) || b->index != i)
                ok = Pieces::NoteLoadFailure("BallContainer: a ball is not where its lane and index say");
        }
    }
    World().current = previous;
    if (!ok) {
        // Deletes whatever was read so far and leaves an empty, usable box.
        Reset();
        return false;
    }
    // Worked out from the floor's position, which overrides the byte read from the record.
    drainOrder_ = floorY_ > 600;
    // The counts are not in the record and have to be rebuilt from the loaded balls.
    Recount();
    return true;
}
