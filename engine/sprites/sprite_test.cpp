/*
 * Drives sprites through TickAll, UpdateAttached, StepFractional or a direct Update, then checks
 * the update order, the positions and the trajectory callbacks. LoggingSprite writes its id and
 * its trajectory ends into a log owned by the fixture, so a whole tick is compared as one list of
 * strings. The manager and the update counter are process-wide, so the fixture puts both into a
 * known state before each test.
 */
#include "engine/sprites/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/time/engine_update_counter.h"

namespace {

// Sprites that record their updates into a shared log.
class LoggingSprite : public KrSprite {
public:
    // TickAll passes over sprites without an image, so each logging sprite gets a small one here.
    LoggingSprite(std::string id, int layer, std::vector<std::string>* log) : KrSprite(layer), id_(std::move(id)), log_(log) {
        CreateImage(4, 4);
    }
    // The id is logged before the hook and the base update run, so a sprite's own trajectory end
    // follows its id.
    void Update() override {
        log_->push_back(id_);
        if (onUpdate) onUpdate();
        KrSprite::Update();
    }
    void OnPositionTrajectoryEnd() override { log_->push_back(id_ + " end"); }
    void OnRotationTrajectoryEnd() override { log_->push_back(id_ + " turned"); }

    // Runs in the middle of a tick, which lets a test change the manager's list while TickAll
    // walks it.
    std::function<void()> onUpdate;

private:
    std::string id_;
    std::vector<std::string>* log_;
};

class SpriteTest : public engine_testing::OverlayTest {
protected:
    // DisableManager lasts for the rest of the run; without the reset, one test's switch-off would
    // reach the next.
    SpriteTest() {
        EngineUpdateCounter = 1000;
        KrSprite::ResetManager();
    }
    ~SpriteTest() override { KrSprite::ResetManager(); }

    // The sprite is built hidden and shown last, so it enters the manager with its plane already
    // set. Among equal keys, the order of the Make calls decides.
    std::unique_ptr<LoggingSprite> Make(const std::string& id, int plane, int layer) {
        auto s = std::make_unique<LoggingSprite>(id, layer, &log);
        s->SetPlane(plane);
        s->Show();
        return s;
    }

    std::vector<std::string> log;
};

// Plane outranks layer: d leads with plane 3 although its layer is 0. Then come layers 31 and 10,
// and a before c because a was shown first.
TEST_F(SpriteTest, ManagerTicksBackToFront) {
    auto a = Make("a", 0, 5);
    auto b = Make("b", 0, 10);
    auto c = Make("c", 0, 5);
    auto d = Make("d", 3, 0);
    auto e = Make("e", 0, 31);
    KrSprite::TickAll();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "e", "b", "a", "c"}));

    // A layer change sorts the sprite again, after the equal keys.
    log.clear();
    b->SetLayer(5);
    KrSprite::TickAll();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "e", "a", "c", "b"}));

    // Hidden, disabled or imageless sprites are not updated.
    log.clear();
    a->Hide();
    c->Disable();
    e->AttachNewImage();
    KrSprite::TickAll();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "b"}));
}

TEST_F(SpriteTest, HidingTheNextSpriteDuringATick) {
    auto a = Make("a", 0, 10);
    auto b = Make("b", 0, 5);
    auto c = Make("c", 0, 1);
    // b is the entry right after a, so this removes the very place the running tick would visit
    // next; c must still get its turn.
    a->onUpdate = [&] { b->Hide(); };
    KrSprite::TickAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));

    // Deleting the next sprite is as safe.
    log.clear();
    b->Show();
    a->onUpdate = [&] { b.reset(); };
    KrSprite::TickAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(SpriteTest, DeleteAfterTick) {
    // A raw pointer, because the manager deletes this sprite itself; a second owner would delete
    // it twice.
    auto* doomed = new LoggingSprite("doomed", 5, &log);
    doomed->Show();
    doomed->deleteAfterTick = true;
    auto keeper = Make("keeper", 0, 1);
    // Counted once both sprites exist, so the drop by one can only be the doomed sprite.
    const int live = KrOverlay::LiveOverlayCount();
    KrSprite::TickAll();
    EXPECT_EQ(KrOverlay::LiveOverlayCount(), live - 1);
    EXPECT_EQ(KrSprite::ManagerOrder(), (std::vector<KrSprite*>{keeper.get()}));
}

TEST_F(SpriteTest, DisabledManagerLeavesTicksToOwners) {
    auto a = Make("a", 0, 5);
    KrSprite::DisableManager();
    EXPECT_FALSE(KrSprite::IsManagerOn());
    // Made after the switch-off, so showing it does not enter it in the manager; a, entered
    // earlier, was taken out by DisableManager.
    auto b = Make("b", 0, 5);
    KrSprite::TickAll();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(KrSprite::ManagerOrder().empty());
    b->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(SpriteTest, ChildrenFollowTheirParents) {
    auto parent = Make("p", 0, 5);
    auto child = Make("c", 0, 5);
    auto grandchild = Make("g", 0, 5);
    parent->SetStoredPos(50, 50);
    child->SetStoredPos(100, 100);
    grandchild->SetStoredPos(110, 90);
    child->SetParent(parent.get());
    grandchild->SetParent(child.get());

    // The parent moves by (30, 20) from where it stood at the attachment. One UpdateAttached call
    // must carry that through both levels: the child goes from (100, 100) to (130, 120), the
    // grandchild from (110, 90) to (140, 110).
    parent->SetStoredPos(80, 70);
    KrSprite::UpdateAttached();
    EXPECT_EQ(child->GetStoredPos(), (KrPoint{130, 120}));
    EXPECT_EQ(grandchild->GetStoredPos(), (KrPoint{140, 110}));

    // Detaching stops the following; a sprite never follows its own child.
    child->SetParent(parent.get());  // re-attach records the current places
    grandchild->SetParent(nullptr);
    // The child already hangs from parent, so this would close a loop; the request is refused and
    // parent stays without one.
    parent->SetParent(child.get());
    EXPECT_EQ(parent->GetParent(), nullptr);
    // Measured from the re-attachment at (80, 70), the move is (-80, -70), which takes the child
    // from (130, 120) to (50, 50).
    parent->SetStoredPos(0, 0);
    KrSprite::UpdateAttached();
    EXPECT_EQ(child->GetStoredPos(), (KrPoint{50, 50}));
    EXPECT_EQ(grandchild->GetStoredPos(), (KrPoint{140, 110}));

    // A destroyed parent lets its children go.
    parent.reset();
    EXPECT_EQ(child->GetParent(), nullptr);
    KrSprite::UpdateAttached();
}

TEST_F(SpriteTest, VelocityAndFractions) {
    auto s = Make("s", 0, 5);
    s->SetStoredPos(10, 10);
    s->velocityX = 0.4f;
    s->velocityY = -1.5f;
    s->accelerationY = 0.5f;
    s->Update();
    EXPECT_EQ(s->GetStoredPos(), (KrPoint{10, 9}));  // 10.4, 8.5 rounded halves away
    EXPECT_FLOAT_EQ(s->GetXf(), 10.4f);
    // The move uses the old velocity and the acceleration comes after it: y went by -1.5, and only
    // then did the velocity become -1.0.
    EXPECT_FLOAT_EQ(s->velocityY, -1.0f);
    s->Update();
    EXPECT_EQ(s->GetStoredPos(), (KrPoint{11, 8}));  // 10.8, 7.5
    EXPECT_FLOAT_EQ(s->GetVelocityX(), 0.4f * 125.0f);

    // Fractional sprites move only in the fractional step.
    s->SetFractionalMotion(true);
    s->Update();
    EXPECT_EQ(s->GetStoredPos(), (KrPoint{11, 8}));
    // Half a step at 0.4 adds 0.2 to the unrounded 10.8, giving 11.0.
    KrSprite::StepFractional(0.5f);
    EXPECT_FLOAT_EQ(s->GetXf(), 11.0f);

    s->frozen = true;
    // Outside the fractional step Update would integrate the velocity again, so only the frozen
    // flag holds the sprite at 11.0.
    s->SetFractionalMotion(false);
    s->Update();
    EXPECT_FLOAT_EQ(s->GetXf(), 11.0f);
}

TEST_F(SpriteTest, HugeVelocitiesStopAtTheFarthestPosition) {
    constexpr int kFar = KrSprite::kMaxPosition;
    struct Case {
        const char* what;
        float vx, vy, ax, ay;
        KrPoint at;
    };
    const Case cases[] = {
        {"velocity", 3e38f, -3e38f, 0.0f, 0.0f, {kFar, -kFar}},
        {"acceleration", 0.5f, 0.0f, 1e30f, -1e38f, {kFar, -kFar}},
        {"infinite velocity", INFINITY, -INFINITY, 0.0f, 0.0f, {kFar, -kFar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Make("s", 0, 5);
        s->CreateImage(64, 32);
        s->SetStoredPos(10, 10);
        s->velocityX = c.vx;
        s->velocityY = c.vy;
        s->accelerationX = c.ax;
        s->accelerationY = c.ay;
        // The acceleration case needs several updates. On y the first only raises the speed to the
        // limit, the second reaches 10 - 16777216 = -16777206, and the third stops at -16777216.
        for (int i = 0; i < 4; ++i) {
            s->Update();
            KrSprite::StepFractional(0.0f);
        }
        EXPECT_EQ(s->GetStoredPos(), c.at);
        EXPECT_LE(std::fabs(s->velocityX), static_cast<float>(kFar));
        EXPECT_LE(std::fabs(s->velocityY), static_cast<float>(kFar));
        const KrRect r = s->GetRect();
        EXPECT_EQ(r.right - r.left, 64);
        // Setting the centre to where it already lies must not shift the sprite, even at the
        // limit.
        s->SetStoredCenter(s->GetCenterX(), s->GetCenterY());
        EXPECT_EQ(s->GetStoredPos(), c.at);
    }
}

TEST_F(SpriteTest, TrajectoriesMoveAndTurn) {
    auto s = Make("s", 0, 5);
    KrStraightLine& line = s->PositionLine();
    // Init sets the duration to 0, so SetDuration has to come after it.
    line.Init({0, 0}, {100, 50});
    line.SetDuration(10);
    line.Start(0);
    s->SetPositionTrajectory(&line);
    KrStraightLine& turn = s->RotationLine();
    turn.Init({0, 0}, {12, 0});
    // With a duration of 0 the turn finishes at the first update and answers its end point; the x
    // of 12 becomes an angle of 12000.
    turn.SetDuration(0);
    turn.Start(0);
    s->SetRotationTrajectory(&turn);
    auto child = Make("c", 0, 5);
    child->SetParent(s.get());

    // 4 of 10 updates have passed, so the line stands at 0.4 of (100, 50), which is (40, 20).
    EngineUpdateCounter += 4;
    s->Update();
    EXPECT_EQ(s->GetStoredPos(), (KrPoint{40, 20}));
    EXPECT_EQ(s->GetAngle(), 12000);
    EXPECT_EQ(log, (std::vector<std::string>{"s", "s turned"}));

    EngineUpdateCounter += 6;
    log.clear();
    s->Update();
    EXPECT_EQ(s->GetStoredPos(), (KrPoint{100, 50}));
    // Only s is updated here, so "c end" shows that a parent's finished trajectory is reported to
    // its children too. The turn ended earlier and is not reported again.
    EXPECT_EQ(log, (std::vector<std::string>{"s", "s end", "c end"}));

    // A centred line places the centre of the sprite.
    line.Init({0, 0}, {20, 20});
    line.SetCentred(true);
    line.SetDuration(1);
    // Starting 5 units into a duration of 1 makes the next update finish the line at its end
    // point.
    line.Start(5);
    s->Update();
    EXPECT_EQ(s->GetCenter(), (KrPoint{20, 20}));
}

TEST_F(SpriteTest, ClassNames) {
    KrSprite plain;
    EXPECT_EQ(KrSprite::GetClassName(plain), "KrSprite");
    KrSerialSprite serial;
    EXPECT_EQ(KrSprite::GetClassName(serial), "KrSerialSprite");
}

}  // namespace
