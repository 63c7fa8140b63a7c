/*
 * Checks the physics objects by setting their block directly, stepping them a known number of
 * updates and comparing positions, velocities, layers and hit counts with values worked out by
 * hand. A small test object with a path of its own stands for the general case, and the glorp ball
 * is tested with its real chute and sound. The second fixture builds on the first and covers the
 * saved form: byte offsets, round trips and records that must be refused with a reason.
 */
#include "game/pieces/physical_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "game/pieces/testing/rockon_fixture.h"

namespace {

using pieces_testing::RockonTest;

// A free-flying object of 20 x 20 pixels with the path a test gives it.
class TestObject : public Physical::Object {
public:
    // At 20 pixels across, each edge lies 10 from the centre, which the wall, stair and region
    // numbers below rely on.
    TestObject() {
        CreateImage(20, 20);
        SetTiles(1, 1, 1);
    }
    void Reset() override {}
    I_PFUNCTION* CreatePath() override { return path.Get(); }
    void PathFinished() override { ++finished; }
    const char* SavedClassName() const override { return "ExcessGlorpBall"; }

    // Returned by CreatePath, so a test decides here whether a loaded object finds a path to
    // follow.
    SMARTPTR<I_PFUNCTION> path;
    int finished = 0;
};

class PhysicsTest : public RockonTest {
protected:
    // At rest at (x, y), running, with velocity (vx, vy).
    static void Fly(Physical::Object& o, double x, double y, double vx, double vy) {
        // Writing to the block does not move the sprite; the next Update places it. All four
        // values replace the unset marker.
        Physical::Object::Block& b = o.Physics();
        b.x = x, b.y = y, b.vx = vx, b.vy = vy;
        b.running = true;
    }
};

TEST_F(PhysicsTest, StartDelayOfOneEnablesAndMovesInTheFirstUpdate) {
    TestObject o;
    Fly(o, 100, 100, 2, 0);
    o.Physics().startDelay = 1;
    o.Disable();
    // The delay drops to 0 in this call and the step follows: 100 + 2 = 102.
    o.Update();
    EXPECT_TRUE(o.IsEnabled());
    EXPECT_DOUBLE_EQ(o.Physics().x, 102);
    EXPECT_EQ(o.Physics().counter, 1u);

    TestObject waiting;
    Fly(waiting, 100, 100, 2, 0);
    waiting.Physics().startDelay = 2;
    waiting.Disable();
    // The delay drops from 2 to 1, so nothing else happens yet.
    waiting.Update();
    EXPECT_FALSE(waiting.IsEnabled());
    EXPECT_DOUBLE_EQ(waiting.Physics().x, 100);
}

TEST_F(PhysicsTest, VelocityStepUsesTheMidpointOfTheAcceleration) {
    TestObject o;
    Fly(o, 100, 100, 1, 0);
    o.Physics().ay = 0.5;
    o.Update();
    EXPECT_DOUBLE_EQ(o.Physics().vy, 0.5);
    // Half of the new speed 0.5, as the object started with no vertical speed.
    EXPECT_DOUBLE_EQ(o.Physics().y, 100.25);
    EXPECT_DOUBLE_EQ(o.Physics().x, 101);
}

TEST_F(PhysicsTest, ExactPathEndIsStillOnThePathAndTheNextUpdateLeavesIt) {
    TestObject o;
    o.path = new KrParametricStraightLine(100, 100, 110, 100);
    o.Physics().running = true;
    o.SetPath(o.path.Get(), 5 * 125);  // 5 pixels an update
    EXPECT_DOUBLE_EQ(o.Physics().x, 100);
    // The three updates evaluate the path at 0, 5 and 10. The last equals the length and still
    // counts as on the path, while pathPosition has moved on to 15.
    for (double x : {100.0, 105.0, 110.0}) {
        o.Update();
        EXPECT_DOUBLE_EQ(o.Physics().x, x);
        EXPECT_NE(o.Path(), nullptr);
    }
    EXPECT_FLOAT_EQ(o.Physics().pathPosition, 15.0f);
    EXPECT_EQ(o.Physics().counter, 0u) << "no life count on the path";
    // Position 15 is past length 10. The direction is taken from the point at 10 - 2 * 5 = 0 to x
    // 110, giving vx 5, and the free step in the same call brings x to 115.
    o.Update();
    EXPECT_EQ(o.Path(), nullptr);
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.Physics().pathSpeed, 0.0f);
    // Leaves along the path's last stretch at the path speed.
    EXPECT_DOUBLE_EQ(o.Physics().vx, 5);
    EXPECT_DOUBLE_EQ(o.Physics().vy, 0);
    EXPECT_DOUBLE_EQ(o.Physics().x, 115);
    EXPECT_EQ(o.SpeedPerSecond(), 625);
}

TEST_F(PhysicsTest, PathOfNoLengthOrWithoutDirectionLeavesTheObjectAtRest) {
    TestObject o;
    o.path = new KrParametricStraightLine(50, 60, 50, 60);
    o.Physics().running = true;
    o.SetPath(o.path.Get(), 250);
    o.Update();
    // The first update still sits at position 0 of a path of length 0; this one leaves it. Both
    // points are the same, so the distance is 0 and must not be divided by.
    o.Update();
    EXPECT_EQ(o.Path(), nullptr);
    EXPECT_EQ(o.finished, 1);
    EXPECT_TRUE(std::isfinite(o.Physics().vx) && std::isfinite(o.Physics().vy));
    EXPECT_DOUBLE_EQ(o.Physics().vx, 0);
    EXPECT_DOUBLE_EQ(o.Physics().x, 50);

    // A path end whose last points fall on one pixel.
    TestObject slow;
    slow.path = new KrParametricStraightLine(50, 60, 50.4f, 60);
    slow.Physics().running = true;
    // 12.5 / 125 is 0.1 pixel per update on a path 0.4 long, so six updates are enough to leave
    // it. All x values truncate to 50, which gives a distance of 0 again.
    slow.SetPath(slow.path.Get(), 12.5);
    for (int i = 0; i < 6; ++i) slow.Update();
    EXPECT_EQ(slow.Path(), nullptr);
    EXPECT_TRUE(std::isfinite(slow.Physics().x) && std::isfinite(slow.Physics().vx));
}

TEST_F(PhysicsTest, OnlyTheFirstObstacleHitBouncesInOneUpdate) {
    TestObject o;
    Fly(o, 100, 100, 4, 3);
    // After the step the centre is at 104 and the right edge at 114, past both walls. The wall at
    // 112 acts because it was added first, although the one at 110 is nearer; its restitution 0.5
    // turns (4, 3) into (-2, 1.5).
    o.AddObstacle(std::make_unique<Physical::Wall>(2, 112, 0.5));
    o.AddObstacle(std::make_unique<Physical::Wall>(2, 110, 1.0));
    o.Update();
    EXPECT_DOUBLE_EQ(o.Physics().vx, -2);
    EXPECT_DOUBLE_EQ(o.Physics().vy, 1.5);
    EXPECT_EQ(o.Obstacles()[0].hits, 1u);
    EXPECT_EQ(o.Obstacles()[1].hits, 0u);
}

// x is the centre at the moment of the collision test, not at the start.
struct WallCase {
    const char* name;
    std::int32_t side;
    double vx;
    double x;
    bool bounces;
};

TEST_F(PhysicsTest, WallsStopOrPassObjectsBySide) {
    // The wall stands at x 200; the object is 20 wide.
    const WallCase cases[] = {
        {"right mover reaching a wall of side 2", 2, 3, 190, true},
        {"right mover short of it", 2, 3, 189, false},
        {"right mover past it", 2, 3, 201, false},
        {"left mover reaching it", 2, -3, 210, true},
        {"left mover short of it", 2, -3, 211, false},
        {"side 0 lets left movers through", 0, -3, 208, false},
        {"side 0 stops right movers", 0, 3, 192, true},
        {"side 4 lets right movers through", 4, 3, 192, false},
        {"side 4 stops left movers", 4, -3, 208, true},
    };
    for (const WallCase& c : cases) {
        TestObject o;
        // Starts one step back so that the update ends exactly at c.x and also places the sprite
        // there.
        Fly(o, c.x - c.vx, 300, c.vx, 0);
        // The wall is not added to the object, so Update leaves it alone and the call below is the
        // only one, with its result visible. Restitution 1.0 makes a bounce a plain change of
        // sign.
        Physical::Wall wall(c.side, 200, 1.0);
        o.Update();
        EXPECT_EQ(wall.Collide(o), c.bounces) << c.name;
        EXPECT_DOUBLE_EQ(o.Physics().vx, c.bounces ? -c.vx : c.vx) << c.name;
    }
}

TEST_F(PhysicsTest, StairsScatterFallingObjectsAndAreUsedUpOnTheSecondBounce) {
    TestObject o;
    o.AddObstacle(std::make_unique<Physical::Stair>(400, 0.5));
    for (int bounce = 0; bounce < 2; ++bounce) {
        ASSERT_EQ(o.Obstacles().size(), 1u) << bounce;
        // Set anew for each bounce: y goes from 388 to 392, the lower edge to 402, past the stair
        // at 400. vy 4 times 0.5 gives -2 upwards.
        Fly(o, 100, 388, -2, 4);
        o.Update();
        EXPECT_DOUBLE_EQ(o.Physics().vy, -2) << bounce;
        // Moving left: within 150 % of vx either way.
        EXPECT_LE(std::fabs(o.Physics().vx), 3.0) << bounce;
        // vx -2 is below the 0.8 cap and keeps its size, so 50 to 150 percent of it lies between 1
        // and 3.
        EXPECT_GE(std::fabs(o.Physics().vx), 1.0) << bounce;
    }
    EXPECT_TRUE(o.Obstacles().empty());

    // Rising objects pass a stair.
    TestObject rising;
    Physical::Stair stair(400, 0.5);
    // The lower edge at 405 is past the stair, so only the upward velocity can be what prevents
    // the bounce.
    Fly(rising, 100, 395, 0, -1);
    EXPECT_FALSE(stair.Collide(rising));
}

TEST_F(PhysicsTest, StairBounceTakesAtMost0Point8AcrossAndBothSigns) {
    int left = 0, right = 0;
    // Enough rounds for both signs to turn up: with even odds, 40 equal signs in a row have a
    // chance of 2 in 2^40.
    for (int i = 0; i < 40; ++i) {
        TestObject o;
        Physical::Stair stair(400, 1.0);
        // Collide is called without an update, so the object is put where its lower edge, 405,
        // already reaches the stair. vx 5 is capped to 0.8, which leaves 0.4 to 1.2 across.
        Fly(o, 100, 395, 5, 2);
        ASSERT_TRUE(stair.Collide(o));
        EXPECT_LE(std::fabs(o.Physics().vx), 0.8 * 1.5 + 1e-12);
        EXPECT_GE(std::fabs(o.Physics().vx), 0.8 * 0.5 - 1e-12);
        (o.Physics().vx < 0 ? left : right)++;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(PhysicsTest, RegionsGiveTheLayerAndAFifthIsIgnored) {
    TestObject o;
    o.SetLayer(20);
    o.Physics().defaultLayer = 20;
    o.AddRegion(300, 0, 800, 600);
    // Three of these fill slots 1 to 3 and the fourth is dropped. They cover one pixel at the
    // corner and so do not touch the object's flight.
    for (int i = 0; i < 4; ++i) o.AddRegion(0, 0, 1, 1);
    EXPECT_EQ(o.Physics().regionCount, 4);
    EXPECT_EQ(o.Physics().regions[3], (Physical::Object::Region{0, 0, 1, 1, 6}));
    Fly(o, 250, 100, 25, 0);
    o.Update();
    EXPECT_EQ(o.GetLayer(), 20) << "right edge at 285";
    o.Update();
    EXPECT_EQ(o.GetLayer(), 6) << "right edge at 310 meets the region";
    // The centre goes from 300 to 260 and the right edge to 270, clear of the region, so the
    // default layer returns.
    o.Physics().vx = -40;
    o.Update();
    EXPECT_EQ(o.GetLayer(), 20);
}

TEST_F(PhysicsTest, DiesAfterItsLifeOrOffTheScreenUnlessKept) {
    TestObject o;
    Fly(o, 100, 100, 0, 0);
    // The counter must exceed the life: it is 2 after two updates and 3 after the third, which
    // sets dead.
    o.Physics().life = 2;
    o.Update();
    o.Update();
    EXPECT_FALSE(o.dead);
    o.Update();
    EXPECT_TRUE(o.dead);

    TestObject gone, kept;
    // One step takes the centre to 815 and the left edge to 805, beyond the right side of the
    // screen. The two objects differ in keepOffScreen alone.
    for (TestObject* t : {&gone, &kept}) Fly(*t, 795, 100, 20, 0);
    kept.Physics().keepOffScreen = true;
    gone.Update();
    kept.Update();
    EXPECT_TRUE(gone.dead);
    EXPECT_FALSE(kept.dead);
}

TEST_F(PhysicsTest, MovingTheSpriteMovesThePhysicsPositionButDrawingDoesNot) {
    TestObject o;
    Fly(o, 100.75, 100.25, 0, 0);
    // SetPos gives the top left corner, so the centre lands 10 further on each axis, at (310,
    // 210), and OnMove carries it into the block.
    o.SetPos(300, 200);
    EXPECT_DOUBLE_EQ(o.Physics().x, 310);
    EXPECT_DOUBLE_EQ(o.Physics().y, 210);
    o.Physics().x = 50.5;
    // With no velocity this only runs Place, the same step that Draw uses: the sprite takes the
    // truncated 50 and the block keeps 50.5.
    o.Update();
    EXPECT_EQ(o.GetCenterX(), 50);
    EXPECT_DOUBLE_EQ(o.Physics().x, 50.5);
}

TEST_F(PhysicsTest, BallLaunchesDownTheSharedChuteAndGrowsAtItsEnd) {
    ExcessGlorpBall ball;
    ball.Launch(kBlue);
    EXPECT_EQ(ball.Colour(), kBlue);
    EXPECT_FALSE(ball.IsEnabled()) << "hidden until its start delay ends";
    ASSERT_NE(ball.Path(), nullptr);
    EXPECT_EQ(ball.Path(), ball.CreatePath());
    ExcessGlorpBall other;
    EXPECT_EQ(other.CreatePath(), ball.CreatePath());
    // The lower bound allows for the one pixel per second that truncating a float speed can lose.
    EXPECT_GE(ball.SpeedPerSecond(), 299);
    EXPECT_LE(ball.SpeedPerSecond(), 500);
    EXPECT_DOUBLE_EQ(ball.Physics().ay, 0.064);
    EXPECT_EQ(ball.Physics().regionCount, 1);
    EXPECT_EQ(ball.Physics().regions[0].left, 217);
    // The spline runs from its second point to its last but one.
    EXPECT_DOUBLE_EQ(ball.Physics().x, 72);
    EXPECT_DOUBLE_EQ(ball.Physics().y, 219);

    // Launch leaves both of these to its caller. The delay of 1 is what makes the first update
    // enable the ball.
    ball.Physics().running = true;
    ball.Physics().startDelay = 1;
    const float length = ball.Path()->Length();
    int updates = 0;
    // The limit ends the loop if the ball does not leave its path.
    while (ball.Path() != nullptr && updates < 1000) {
        ball.Update();
        ++updates;
        // pathPosition is the value ball.Update has just used to choose the scale, so up to 0.8 of
        // the length no growth may show.
        if (ball.Path() != nullptr && ball.Physics().pathPosition < 0.8f * length) {
            EXPECT_DOUBLE_EQ(ball.GetScaleX(), 1.0);
        }
    }
    ASSERT_EQ(ball.Path(), nullptr);
    EXPECT_TRUE(ball.IsEnabled());
    EXPECT_DOUBLE_EQ(ball.GetScaleX(), 1.5);
    EXPECT_EQ(sounds, (std::vector<std::string>{"states/playing/tuzzle/merge.ogg"}));
    EXPECT_GT(ball.Physics().vx, 0);
    EXPECT_LT(ball.Physics().vy, 0) << "the chute ends rising";
}

// --- Saved form

class PhysicsSaveTest : public PhysicsTest {
protected:
    // A ball in flight with a wall and a used stair, in a region.
    void Dress(ExcessGlorpBall& ball) {
        // Reaches pixel positions at random speeds, so tests compare a ball with its own copy and
        // not with fixed numbers.
        ball.Launch(kPink);
        ball.Physics().running = true;
        ball.Physics().life = 900;
        ball.AddObstacle(std::make_unique<Physical::Wall>(4, 600, 0.75));
        auto stair = std::make_unique<Physical::Stair>(450, 0.5);
        // An arbitrary mark: Collide does not use the field, so only the save can show that it is
        // kept.
        stair->spare = 77;
        ball.AddObstacle(std::move(stair));
        // At no more than 4 pixels per update this covers at most 20 pixels of a chute over 100
        // long, so the ball is still on its path and its obstacles have no hits.
        for (int i = 0; i < 5; ++i) ball.Update();
    }
};

TEST_F(PhysicsSaveTest, BlockKeepsItsByteLayout) {
    Physical::Object::Block b;
    // Four different bytes, so that the lowest one, 0x04, coming first proves the byte order.
    b.counter = 0x01020304;
    b.startDelay = 5;
    b.keepOffScreen = true;
    b.x = 1.5;
    b.ay = 0.064;
    b.running = true;
    b.pathPosition = 2.5f;
    b.pathSpeed = 3.25f;
    b.defaultLayer = 20;
    b.regionCount = 1;
    b.regions[0] = {217, 0, 800, 600, 6};
    std::uint8_t bytes[Physical::Object::kBlockSize];
    b.Write(bytes, true);
    // Copied with memcpy because the doubles start at offsets such as 13, which no double pointer
    // may use.
    const auto i32 = [&](std::size_t o) {
        std::int32_t v;
        std::memcpy(&v, bytes + o, 4);
        return v;
    };
    const auto f64 = [&](std::size_t o) {
        double v;
        std::memcpy(&v, bytes + o, 8);
        return v;
    };
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(i32(4), 5);
    EXPECT_EQ(static_cast<std::uint32_t>(i32(8)), 0xFFFFFFFFu);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(f64(13), 1.5);
    EXPECT_EQ(f64(21), Physical::Object::kUnset);
    EXPECT_EQ(f64(53), 0.064);
    EXPECT_EQ(bytes[61], 0);
    EXPECT_EQ(bytes[62], 1);
    EXPECT_EQ(bytes[63], 0);
    float pos, speed;
    std::memcpy(&pos, bytes + 64, 4);
    std::memcpy(&speed, bytes + 68, 4);
    EXPECT_EQ(pos, 2.5f);
    EXPECT_EQ(speed, 3.25f);
    EXPECT_EQ(i32(72), 1);
    EXPECT_EQ(i32(76), 20);
    EXPECT_EQ(i32(80), 1);
    EXPECT_EQ(i32(84), 217);
    // 84 + 16 is the layer of the first region. Likewise 84 + 3 * 20 + 16 = 160 below is the layer
    // of the unused fourth slot, which must still be written as 0.
    EXPECT_EQ(i32(100), 6);
    EXPECT_EQ(i32(160), 0);
    Physical::Object::Block back;
    bool onPath = false;
    ASSERT_EQ(back.Read(bytes, onPath), nullptr);
    EXPECT_TRUE(onPath);
    std::uint8_t again[Physical::Object::kBlockSize];
    back.Write(again, onPath);
    // Read and Write must undo each other for all 164 bytes, padding included.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
}

TEST_F(PhysicsSaveTest, BallRoundTripsByteForByteOnAndOffItsPath) {
    ExcessGlorpBall onPath;
    Dress(onPath);
    ExcessGlorpBall flying;
    Dress(flying);
    while (flying.Path() != nullptr) flying.Update();
    // One more step, so the saved state is one of free flight with a running counter.
    flying.Update();
    for (ExcessGlorpBall* ball : {&onPath, &flying}) {
        const std::vector<std::uint8_t> saved = SaveSprite(*ball);
        std::int32_t colour;
        std::memcpy(&colour, saved.data(), 4);
        EXPECT_EQ(colour, kPink);
        ExcessGlorpBall copy;
        ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
        // Saving the copy again compares all of the saved state at once.
        EXPECT_EQ(SaveSprite(copy), saved);
        EXPECT_EQ(copy.Path() != nullptr, ball->Path() != nullptr);
        ASSERT_EQ(copy.Obstacles().size(), 2u);
        EXPECT_EQ(static_cast<Physical::Stair&>(*copy.Obstacles()[1].obstacle).spare, 77);
        // Both go on alike.
        for (int i = 0; i < 20; ++i) {
            // Equal bytes after further steps show that nothing the motion needs was left out of
            // the record. Neither ball gets down to the stair at 450, whose random scatter would
            // part them.
            copy.Update();
            ball->Update();
        }
        EXPECT_EQ(SaveSprite(copy), SaveSprite(*ball));
    }
}

TEST_F(PhysicsSaveTest, DamagedRecordsFailWithAReason) {
    ExcessGlorpBall ball;
    Dress(ball);
    const std::vector<std::uint8_t> saved = SaveSprite(ball);
    CheckDamagedRecords(saved, [] { return new ExcessGlorpBall; });

    // Named cases: a region count past 4, an unknown obstacle, a bad colour.
    const auto loadsWith = [&](std::size_t at, std::vector<std::uint8_t> bytes, const char* what) {
        std::vector<std::uint8_t> damaged = saved;
        std::copy(bytes.begin(), bytes.end(), damaged.begin() + static_cast<std::ptrdiff_t>(at));
        ExcessGlorpBall copy;
        // Clears the earlier reason, so the text found below must come from this load.
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(LoadSprite(copy, damaged)) << what;
        EXPECT_NE(Pieces::LoadFailure().find(what), std::string::npos) << Pieces::LoadFailure();
    };
    // The record starts with the 4 bytes of the colour, so block offset 80 is at 84. The name case
    // below skips the colour, the block, the obstacle count and the name's length to reach its
    // first letter.
    loadsWith(4 + 80, {5, 0, 0, 0}, "region count");
    loadsWith(0, {8, 0, 0, 0}, "colour 8");
    // The first obstacle's name "Physical::Wall" starts after the block and the count.
    loadsWith(4 + 164 + 4 + 4, {'X'}, "unknown class");
}

TEST_F(PhysicsSaveTest, ObjectOnAPathItCannotRebuildFailsToLoad) {
    TestObject o;
    o.path = new KrParametricStraightLine(0, 0, 100, 0);
    // Having a path is enough for the saved mark to be 1; the object need not be running.
    o.SetPath(o.path.Get(), 500);
    const std::vector<std::uint8_t> saved = SaveSprite(o);
    // Its CreatePath returns null, so the load has to stop instead of going on in free flight.
    TestObject noPath;
    EXPECT_FALSE(LoadSprite(noPath, saved));
    EXPECT_NE(Pieces::LoadFailure().find("path"), std::string::npos);
    TestObject withPath;
    withPath.path = o.path;
    EXPECT_TRUE(LoadSprite(withPath, saved)) << Pieces::LoadFailure();
}

}  // namespace
