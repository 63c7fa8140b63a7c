/*
 * Checks the chambers that fill as a level goes on: the milestones of their common base, the
 * splash sprite thrown at a milestone, and five kinds of chamber. The tests set a chamber's
 * inputs, directly or through the pointers in its link, call Update a counted number of times and
 * then look at its flags, levels and thrown splashes. Splashes show up in two places, the list
 * filled by the observer and the fixture's objects. The saving tests load a record into a fresh
 * object, save that again and expect the same bytes.
 */
#include "game/screen/progress_chamber.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/screen/testing/vessel_fixture.h"

namespace {

using vessel_testing::VesselTest;

// A function's static list, so the observer lambda can reach it without capturing the fixture. It
// outlives a test, which is why SetUp clears it.
std::vector<int>& Splashes() {
    static std::vector<int> splashes;
    return splashes;
}

// A chamber whose fill the test sets.
class FakeChamber : public TuzzleChamber {
public:
    void AddBalls(int) override {}
    void AddBallsOfKind(int, int) override {}
    bool IsFilled() override { return filled; }
    // Apart from IsFilled on purpose: a test can report 100 percent while filled is still false,
    // and the two must count differently.
    bool IsFilledPercent(int p) override { return percent >= p; }
    bool IsDraining() override { return false; }
    void Release() override {}
    KrPoint GetFillPoint() override { return KrPoint{90, 300}; }
    void Layout() override {}
    // Clearing the block also forgets which milestones were thrown, so the next Update may throw
    // them again.
    void Reset() override { ClearChamberBlock(); }
    void Update() override { CheckMilestones(); }
    bool Serialize(SaveStream stream) override { return SerializeChamberBlock(stream); }
    int percent = 0;
    bool filled = false;
};

class ProgressChamberTest : public VesselTest {
protected:
    void SetUp() override {
        VesselTest::SetUp();
        Splashes().clear();
        // The observer belongs to the class, not to one chamber, so it sees the splashes of any
        // chamber a test makes. TearDown takes it out again so that it does not reach into later
        // tests.
        TuzzleChamber::SetSplashObserver([](int p) { Splashes().push_back(p); });
    }
    void TearDown() override {
        TuzzleChamber::SetSplashObserver(nullptr);
        VesselTest::TearDown();
    }
};

TEST_F(ProgressChamberTest, AFillPastTheTopThrowsAllFourSplashesInOrderOnce) {
    FakeChamber chamber;
    // 120 is past every threshold at once, so a single Update has all four milestones to throw,
    // the highest first.
    chamber.percent = 120;
    chamber.filled = true;
    EXPECT_FALSE(chamber.IsFull()) << "full only once an update saw it";
    chamber.Update();
    EXPECT_EQ(Splashes(), (std::vector<int>{100, 75, 50, 25}));
    EXPECT_TRUE(chamber.IsFull());
    // An ASSERT, because objects[0] and objects[3] are read below and a shorter list must end the
    // test here.
    ASSERT_EQ(objects.size(), 4u);
    auto* first = dynamic_cast<SplashBonus*>(objects[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->image, &bank->Cauldra.Normal.Progress.P100);
    EXPECT_EQ(first->GetLayer(), 5);
    EXPECT_EQ(dynamic_cast<SplashBonus*>(objects[3].get())->image, &bank->Cauldra.Normal.Progress.P25);
    // One sound goes with each splash, even when four are thrown in the same update.
    EXPECT_EQ(CountSounds("states/playing/progress.ogg", VesselSounds::Action::kPlayOnce), 4);
    chamber.Update();
    EXPECT_EQ(Splashes().size(), 4u) << "each milestone once until Reset";
    chamber.Reset();
    chamber.Update();
    // Reset gave back all four milestones with the fill unchanged, so the count goes from 4 to 8.
    EXPECT_EQ(Splashes().size(), 8u);
}

TEST_F(ProgressChamberTest, MilestonesComeOneByOneAsThePileRises) {
    FakeChamber chamber;
    const struct {
        int percent;
        bool filled;
        // The whole list since the test began, not what one step adds, as Splashes is not cleared
        // between steps. At 100 percent with filled false the 75 arrives but the 100 does not; it
        // waits for IsFilled.
        std::vector<int> thrown;
    } steps[] = {{10, false, {}}, {30, false, {25}}, {74, false, {25, 50}},
                 {100, false, {25, 50, 75}}, {100, true, {25, 50, 75, 100}}};
    for (const auto& s : steps) {
        chamber.percent = s.percent;
        chamber.filled = s.filled;
        chamber.Update();
        EXPECT_EQ(Splashes(), s.thrown) << s.percent;
    }
    FakeChamber forced;
    // No Update runs here and the percent stays 0, so the full flag comes from ForceFull alone.
    forced.ForceFull();
    EXPECT_TRUE(forced.IsFull());
}

TEST_F(ProgressChamberTest, SplashPopsFadesInAndEndsAfterEightyUpdates) {
    SplashBonus splash;
    splash.Start(&bank->Cauldra.Normal.Progress.P50, 90, 300);
    splash.Update();
    EXPECT_GT(splash.GetImage() != nullptr ? 1 : 0, 0);
    EXPECT_LT(splash.GetScaleY(), 1.0);
    // Update 1 has already run, so the loop brings the total to 10, when the growing picture
    // reaches its full height.
    for (int n = 2; n <= 10; ++n) splash.Update();
    EXPECT_DOUBLE_EQ(splash.GetScaleY(), 1.0);
    EXPECT_EQ(splash.GetCenterX(), 90);
    // This ends after update kLife - 1 with the splash still alive; the single Update below is
    // number kLife and finishes it.
    for (int n = 11; n < SplashBonus::kLife; ++n) {
        splash.Update();
        EXPECT_FALSE(splash.dead) << n;
    }
    splash.Update();
    EXPECT_TRUE(splash.dead);
}

TEST_F(ProgressChamberTest, SplashRecordRoundTripsAndRefusesDamage) {
    SplashBonus splash;
    splash.Start(&bank->Cauldra.Normal.Progress.P75, 88, 240);
    for (int n = 0; n < 12; ++n) splash.Update();
    const std::vector<std::uint8_t> saved = SaveRecord(splash);
    // The picture is saved as an id, an int32 at byte 12, since an address would mean nothing in a
    // later run. Loading turns the id back into the bank's picture, as the check on copy.image
    // shows.
    EXPECT_EQ(Pieces::GetInt32(saved.data() + 12), SplashBonus::kP75Id);
    SplashBonus copy;
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.image, &bank->Cauldra.Normal.Progress.P75);
    EXPECT_EQ(SaveRecord(copy), saved);
    CheckDamage<SplashBonus>(saved, [] { return std::make_unique<SplashBonus>(); });
}

// The game saves a splash on its last update too, finished: it reads back
// as it was, to be removed with the other finished objects.
TEST_F(ProgressChamberTest, ASplashSavedOnItsLastUpdateReadsBackFinished) {
    SplashBonus splash;
    splash.Start(&bank->Cauldra.Normal.Progress.P25, 88, 240);
    // Exactly kLife updates, the one that sets dead included, so the record is taken in the
    // finished state.
    for (int n = 0; n < SplashBonus::kLife; ++n) splash.Update();
    ASSERT_TRUE(splash.dead);
    const std::vector<std::uint8_t> saved = SaveRecord(splash);
    SplashBonus copy;
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_TRUE(copy.dead);
    EXPECT_EQ(SaveRecord(copy), saved);
}

TEST_F(ProgressChamberTest, BallChamberFillsFromItsQuotaAndSavesItsBlocks) {
    // The link holds pointers, so these locals are declared before the chamber and outlive it.
    std::int32_t quota = 510;
    std::vector<std::int32_t> colours = {1, 4};
    BallProgressChamber chamber;
    chamber.link.quota = &quota;
    chamber.link.kinds = &colours;
    chamber.Layout();
    EXPECT_EQ(chamber.GetX(), 37);
    EXPECT_EQ(chamber.GetY(), 119);
    chamber.Show();
    // Show makes this chamber's container the current one, which BallContainer keeps for the whole
    // program.
    EXPECT_EQ(BallContainer::Current(), &chamber.container);
    chamber.AddBallsOfKind(10, 2);
    chamber.AddBalls(32);
    // Both ways of adding reach the same container: 10 + 32 = 42.
    EXPECT_EQ(chamber.container.BallCount(), 42);
    for (int u = 0; u < 300; ++u) chamber.Update();
    EXPECT_FALSE(chamber.IsFull());
    // Either outcome passes: the glow is shown, or the fill point is still lower on the screen
    // than y 400.
    EXPECT_TRUE(chamber.glowShown || chamber.GetFillPoint().y > 400);
    const std::vector<std::uint8_t> saved = SaveRecord(chamber);
    // The size depends on the balls held: each of the 42 costs its block and one byte more. The
    // two fixed blocks of the chamber follow them.
    EXPECT_EQ(saved.size(), BallContainer::kStateSize + 4 + 16 + 42 * (Ball::kBlockSize + 1) +
                                NormalTuzzleChamber::kGlowBlockSize + TuzzleChamber::kChamberBlockSize);
    BallProgressChamber copy;
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveRecord(copy), saved);
    // The tail after the container: the glow block and the chamber block.
    std::vector<std::uint8_t> damaged = saved;
    // The last byte belongs to the chamber block, and 2 is not a value it may hold.
    damaged[saved.size() - 1] = 2;
    BallProgressChamber bad;
    EXPECT_FALSE(LoadRecord(bad, damaged));
    // Starts again from the good record, so that the next refusal can come from the one byte
    // changed below.
    damaged = saved;
    damaged[saved.size() - 20] = 1;
    EXPECT_FALSE(LoadRecord(bad, damaged)) << "the unused words stay 0";
    chamber.Release();
    EXPECT_TRUE(chamber.IsDraining());
    // Release only starts the draining; the glow goes with the update that follows.
    chamber.Update();
    EXPECT_FALSE(chamber.glowShown) << "no glow while draining";
}

TEST_F(ProgressChamberTest, SwitchChamberRecordIsItsBoxAndItsBlock) {
    std::int32_t quota = 100;
    FactorySwitchesProgressChamber chamber;
    chamber.link.quota = &quota;
    chamber.Layout();
    // Layout places the bank's own pictures here, so the test reads the positions from the bank
    // and not from the chamber.
    EXPECT_EQ(bank->Cauldra.Switch.LeftTop.GetX(), 20);
    EXPECT_EQ(bank->Cauldra.Switch.LeftGlass.GetY(), 269);
    chamber.Show();
    chamber.AddBallsOfKind(3, 5);
    for (int u = 0; u < 50; ++u) chamber.Update();
    const std::vector<std::uint8_t> saved = SaveRecord(chamber);
    // No glow block in this record: after the balls come just 20 bytes. The ball count is asked of
    // the container rather than written as a number.
    EXPECT_EQ(saved.size(), BallContainer::kStateSize + 4 + 16 +
                                static_cast<std::size_t>(chamber.container.BallCount()) * (Ball::kBlockSize + 1) + 20);
    FactorySwitchesProgressChamber copy;
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveRecord(copy), saved);
}

TEST_F(ProgressChamberTest, NullChamberIsItsFlag) {
    NullProgressChamber chamber;
    chamber.ForceFull();
    EXPECT_TRUE(chamber.IsFull());
    const std::vector<std::uint8_t> saved = SaveRecord(chamber);
    ASSERT_EQ(saved.size(), 1u);
    NullProgressChamber copy;
    ASSERT_TRUE(LoadRecord(copy, saved));
    EXPECT_TRUE(copy.IsFull());
    // Layout also clears the full flag, so a chamber laid out anew starts unfilled even after a
    // load.
    copy.Layout();
    EXPECT_FALSE(copy.IsFull());
    CheckDamage<NullProgressChamber>(saved, [] { return std::make_unique<NullProgressChamber>(); });
}

TEST_F(ProgressChamberTest, SunshineMeterStepsOneUnitEveryFifthUpdate) {
    std::int32_t delivered = 1, required = 2;
    FactoryWiresProgressChamber meter;
    meter.link.delivered = &delivered;
    meter.link.required = &required;
    meter.Layout();
    const int bottom = meter.meterTopY;
    const int height = bank->Cauldra.Wires.LeftGuageFill.GetImageHeight();
    for (int u = 1; u <= 100; ++u) {
        meter.Update();
        // The first update of each five moves the meter: updates 1 to 5 give level 1, update 6
        // gives 2, and update 100 gives 104 / 5 = 20. That is half of the 40 levels, as 1 of 2 is
        // delivered.
        EXPECT_EQ(meter.level, (u + 4) / 5) << u;
    }
    // Filling moves the top edge up, so y gets smaller: level 20 of 40 takes off half the
    // picture's height.
    EXPECT_EQ(meter.meterTopY, bottom - height / 2);
    EXPECT_FALSE(meter.sunShown);
    EXPECT_FALSE(meter.IsFull());
    delivered = 0;
    for (int u = 0; u < 5; ++u) meter.Update();
    EXPECT_EQ(meter.level, 19) << "down one unit per step";
    delivered = 2;
    // From 19 to 40 is 21 steps, or about 105 updates; the rest of the 200 show that the meter
    // stops at 40.
    for (int u = 0; u < 200; ++u) meter.Update();
    EXPECT_EQ(meter.level, 40);
    EXPECT_TRUE(meter.IsFull());
    EXPECT_TRUE(meter.sunShown);
    EXPECT_EQ(meter.meterTopY, bottom - height);

    std::int32_t none = 0;
    FactoryWiresProgressChamber idle;
    idle.link.delivered = &delivered;
    idle.link.required = &none;
    idle.Layout();
    const int rest = idle.meterTopY;
    for (int u = 0; u < 50; ++u) idle.Update();
    EXPECT_EQ(idle.meterTopY, rest) << "a requirement of 0 leaves the meter where Reset put it";

    const std::vector<std::uint8_t> saved = SaveRecord(meter);
    ASSERT_EQ(saved.size(), 29u);
    FactoryWiresProgressChamber copy;
    ASSERT_TRUE(LoadRecord(copy, saved));
    EXPECT_EQ(SaveRecord(copy), saved);
    CheckDamage<FactoryWiresProgressChamber>(saved, [] { return std::make_unique<FactoryWiresProgressChamber>(); });
}

TEST_F(ProgressChamberTest, GoalTextsAndSegmentsNeverDivideByZero) {
    EXPECT_EQ(FactoryGoalProgressChamber::GoalText(5, 3, 0), "[CENTER]3 Super\n[CENTER]or 2 Mega\n[CENTER]Glorps");
    EXPECT_EQ(FactoryGoalProgressChamber::GoalText(9, 4, 3), "[CENTER]Make 4\n[CENTER]Size  3\n[CENTER]Chains");
    // A kind without a text gives an empty string.
    EXPECT_EQ(FactoryGoalProgressChamber::GoalText(10, 1, 1), "");
    EXPECT_EQ(FactoryGoalProgressChamber::PointsStep(100), 1) << "a small goal still counts up";
    // 250 steps of 20 reach a goal of 5000, while the goal of 100 above takes 100 steps of 1.
    EXPECT_EQ(FactoryGoalProgressChamber::PointsStep(5000), 20);

    std::int32_t kind = 0, required = 0, achieved = 0, size = 0, score = 0;
    FactoryGoalProgressChamber goal{FactoryGoalProgressChamber::Unchecked{}};
    goal.link.goalKind = &kind;
    goal.link.goalRequired = &required;
    goal.link.goalAchieved = &achieved;
    goal.link.goalSize = &size;
    goal.link.levelScore = &score;
    goal.Layout();
    goal.RefreshGoal();
    EXPECT_EQ(goal.segmentHeight, 0) << "no requirement, no segments";
    required = 1;
    goal.RefreshGoal();
    // A single item is a case of its own and does not get the whole 200 * 1024 that the division
    // would give.
    EXPECT_EQ(goal.segmentHeight, 1024);
    required = 4;
    goal.RefreshGoal();
    // The height is kept in units of 1/1024: 51200 stands for 50, a quarter of 200.
    EXPECT_EQ(goal.segmentHeight, 200 * 1024 / 4);
    EXPECT_EQ(goal.text.GetText(), "[CENTER]Smash 4\n[CENTER]rockons");
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    achieved = 2;
    // Nothing is compared after this; the call has to get through with 2 of 4 segments achieved.
    goal.Draw(g);

    // The points goal counts its shown points up to the score and splashes once at the goal.
    kind = 3;
    required = 100;
    goal.RefreshGoal();
    score = 60;
    // The step for a goal of 100 is 1, so 60 updates are enough to show 60 points, and the other
    // 40 must not run past the score.
    for (int u = 0; u < 100; ++u) goal.Update();
    // In this kind of goal Update writes the score back through the link, replacing the 2 set
    // above.
    EXPECT_EQ(achieved, 60);
    EXPECT_EQ(goal.shownPoints, 60);
    EXPECT_TRUE(objects.empty());
    score = 150;
    for (int u = 0; u < 100; ++u) goal.Update();
    // The score is 150, but the shown points stop at the goal of 100, and the updates after that
    // add no second splash.
    EXPECT_EQ(goal.shownPoints, 100);
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_TRUE(goal.IsFull());

    const std::vector<std::uint8_t> saved = SaveRecord(goal);
    EXPECT_EQ(saved.size(), 4 + 4 + 4 + goal.text.GetText().size() + 1);
    FactoryGoalProgressChamber copy{FactoryGoalProgressChamber::Unchecked{}};
    ASSERT_TRUE(LoadRecord(copy, saved));
    // The copy has no link set, so its text can only have come from the record.
    EXPECT_EQ(copy.text.GetText(), goal.text.GetText());
    EXPECT_EQ(SaveRecord(copy), saved);
    CheckDamage<FactoryGoalProgressChamber>(
        saved, [] { return std::make_unique<FactoryGoalProgressChamber>(FactoryGoalProgressChamber::Unchecked{}); });
}

}  // namespace
