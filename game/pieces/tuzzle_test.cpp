// The tuzzle: its merge rules, sounds, antics, hover thought and saved form.

#include "game/pieces/tuzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/pieces/glorp_merge.h"
#include "game/pieces/testing/tuzzle_fixture.h"

namespace {

using pieces_testing::TuzzleTest;

// Restarts the level clock for each test, so the times that tests add with Advance count from a
// fresh level start.
class TuzzleRules : public TuzzleTest {
protected:
    TuzzleRules() { playing.levelClock.Restart(); }
};

TEST_F(TuzzleRules, MergeSizeRule) {
    struct Case {
        int aSize, aAmount, bSize, bAmount, size, amount;
    };
    // The amounts simply add up in each row, while the size follows a rule of its own. The last
    // row shows that the absorber can be the smaller one: size 0 with 1 unit takes in size 4 with
    // 5 units and becomes size 4 with 6.
    const Case cases[] = {
        {1, 2, 1, 2, 3, 4},    // two medium ones make a size 3
        {2, 3, 1, 2, 3, 5},    // larger one plus one
        {3, 4, 3, 4, 4, 8},    // capped at 4
        {4, 6, 4, 5, 5, 11},   // ten and more: size 5
        {4, 9, 5, 6, 6, 15},   // fifteen and more: size 6
        {0, 1, 0, 1, 1, 2},
        {0, 1, 4, 5, 4, 6},
    };
    for (const Case& c : cases) {
        Tuzzle a(kRed, c.aSize), b(kRed, c.bSize);
        // The amounts are set by hand because a row may pair a size with an amount other than the
        // one the constructor gives it.
        a.Data().amount = c.aAmount;
        b.Data().amount = c.bAmount;
        a.ApplyMergeSize(b);
        EXPECT_EQ(a.Size(), c.size) << c.aSize << "+" << c.bSize;
        EXPECT_EQ(a.Amount(), c.amount) << c.aSize << "+" << c.bSize;
    }
}

// The red tuzzle in the middle is tested against all eight neighbouring cells, so diagonal contact
// counts as adjacent too. Each candidate has its own cell, which lets them all stay on the grid
// together.
TEST_F(TuzzleRules, PartnerTable) {
    Tuzzle& red = PutTuzzle(2, 2, kRed);
    struct Case {
        int column, row;
        std::unique_ptr<GameItem> item;
        bool merges;
    };
    // Filled with push_back because a Case owns a unique_ptr, and an initializer list could only
    // be copied from.
    std::vector<Case> cases;
    cases.push_back({1, 2, std::make_unique<Tuzzle>(kRed, 0), true});
    cases.push_back({3, 2, std::make_unique<Tuzzle>(kRainbow, 0), true});
    cases.push_back({2, 1, std::make_unique<TestItem>(PieceType::ColorblastTuzzle), true});
    cases.push_back({2, 3, std::make_unique<TestItem>(PieceType::GlorpmassTuzzle), true});
    cases.push_back({1, 1, std::make_unique<TestItem>(PieceType::ExplodingTuzzle), true});
    cases.push_back({3, 3, std::make_unique<Tuzzle>(kBlue, 0), false});
    cases.push_back({1, 3, std::make_unique<TestItem>(PieceType::Coin), false});
    cases.push_back({3, 1, std::make_unique<TestItem>(PieceType::RockonGrunt), false});
    for (Case& c : cases) {
        // Ownership moves to the grid here, leaving c.item empty; the returned raw pointer is what
        // the checks use.
        GameItem* item = Grid().PlaceItem(std::move(c.item), GridCell{c.column, c.row});
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(red.CanMergeWith(item), c.merges) << c.column << "," << c.row;
    }
    // Not next to it, or dead: never.
    GameItem* far = Grid().PlaceItem(std::make_unique<Tuzzle>(kRed, 0), GridCell{5, 5});
    EXPECT_FALSE(red.CanMergeWith(far));
    // This red tuzzle was accepted as a partner in the loop above, so the dead flag alone accounts
    // for the changed answer.
    GameItem* near = Grid().GetCell(1, 2);
    near->dead = true;
    EXPECT_FALSE(red.CanMergeWith(near));
    EXPECT_FALSE(red.CanMergeWith(nullptr));
}

// When just one of the two is a rainbow, the result takes the other's colour, whichever side
// absorbs. Two rainbows stay rainbow and count as an ordinary merge without a flash.
TEST_F(TuzzleRules, RainbowColourRule) {
    struct Case {
        int a, b, colour;
        bool flash;
    };
    const Case cases[] = {
        {kRainbow, kBlue, kBlue, true},
        {kBlue, kRainbow, kBlue, true},
        {kRainbow, kRainbow, kRainbow, false},
        {kBlue, kBlue, kBlue, false},
    };
    for (const Case& c : cases) {
        Tuzzle& a = PutTuzzle(2, 2, c.a);
        Tuzzle& b = PutTuzzle(3, 2, c.b);
        ASSERT_TRUE(a.Absorb(b));
        EXPECT_EQ(a.Colour(), c.colour);
        EXPECT_EQ(a.Data().state, c.flash ? Tuzzle::kFlash : Tuzzle::kBounce);
        // The two states start their tick count differently: a flash begins at 0, a bounce at
        // kStateTicks.
        EXPECT_EQ(a.Data().stateTicks, c.flash ? 0 : Tuzzle::kStateTicks);
        EXPECT_EQ(std::count(soundLog.begin(), soundLog.end(), "rainbow.ogg play"), c.flash ? 1 : 0);
        soundLog.clear();
        // The next case puts its pair into the same two cells, so the grid has to be emptied
        // first; a and b must not be used after this.
        Grid().Clear();
    }
}

// The expected frequency is 44000 plus 5000 for each step of the chain, with a ceiling of 100000.
// Chain 3 gives 59000, while chain 12 would give 104000 and is held at 100000.
TEST_F(TuzzleRules, AbsorbSoundByAmountAtTheChainsFrequency) {
    struct Case {
        int amount, chain;
        std::string sound;
        int hz;
    };
    const Case cases[] = {
        {12, 3, "merge3.ogg", 59000}, {12, 12, "merge3.ogg", 100000}, {1, 0, "merge.ogg", 44000},
        {4, 1, "merge.ogg", 49000},   {5, 0, "merge2.ogg", 44000},    {15, 2, "merge4.ogg", 54000},
    };
    for (const Case& c : cases) {
        playing.chainCount = c.chain;
        Tuzzle& a = PutTuzzle(2, 2, kGreen, 0);
        Tuzzle& b = PutTuzzle(2, 3, kGreen, 0);
        // The row's amount belongs to the absorbed tuzzle. With 4 units it still gives merge.ogg,
        // with 5 merge2.ogg, with 12 merge3.ogg and with 15 merge4.ogg.
        b.Data().amount = c.amount;
        ASSERT_TRUE(a.Absorb(b));
        // The whole log is compared, so the order counts as well: the frequency must be set before
        // the sound starts.
        EXPECT_EQ(soundLog, (std::vector<std::string>{c.sound + " freq " + std::to_string(c.hz), c.sound + " play"}))
            << c.amount << " at chain " << c.chain;
        soundLog.clear();
        Grid().Clear();
    }
}

// A false return here does not mean that nothing happened: the absorber is dead afterwards, so a
// caller must not go on using it as the merged tuzzle.
TEST_F(TuzzleRules, AbsorbingASpecialKillsTheAbsorber) {
    Tuzzle& a = PutTuzzle(2, 2, kGreen, 0);
    // TestItem stands in for the real piece, with IsSpecial overridden so that Absorb sees a
    // special one.
    struct Special : TestItem {
        Special() : TestItem(PieceType::ColorblastTuzzle) {}
        bool IsSpecial() override { return true; }
    };
    GameItem* s = Grid().PlaceItem(std::make_unique<Special>(), GridCell{2, 3});
    EXPECT_FALSE(a.Absorb(*s));
    EXPECT_TRUE(a.dead);
    EXPECT_TRUE(soundLog.empty());
}

// Two size 3 tuzzles of 4 units each make size 4 with 8 units, which is enough for a shove. The
// blue one in the column to the left is pushed 15 further left over 15 ticks; the coin stays put
// because only tuzzles are shoved.
TEST_F(TuzzleRules, ABigMergeShovesTheTuzzlesAround) {
    Tuzzle& a = PutTuzzle(2, 2, kGreen, 3);
    a.Data().amount = 4;
    Tuzzle& b = PutTuzzle(2, 3, kGreen, 3);
    b.Data().amount = 4;
    Tuzzle& left = PutTuzzle(1, 2, kBlue);
    TestItem& coin = Put(3, 1, PieceType::Coin);
    ASSERT_TRUE(a.Absorb(b));
    ASSERT_EQ(a.Size(), 4);
    EXPECT_EQ(left.Motion().shoveTargetX, -15);
    EXPECT_EQ(left.Motion().shoveTicks, 15);
    EXPECT_EQ(coin.Motion().shoveTicks, 0);
}

TEST_F(TuzzleRules, SpawnMergeSpriteHandsTheAbsorbedPictureToAMergeSprite) {
    Tuzzle& a = PutTuzzle(2, 2, kYellow, 1);
    Tuzzle& b = PutTuzzle(3, 2, kYellow, 2);
    a.SpawnMergeSprite(b);
    EXPECT_TRUE(b.dead);
    // The absorbed tuzzle is only marked dead and is still there to be read, while the sprite that
    // replaces its picture joins the object list.
    ASSERT_EQ(objects.size(), 1u);
    auto* merge = dynamic_cast<GlorpMerge*>(objects[0].get());
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->GetLayer(), 15);
    EXPECT_EQ(merge->State().size, 2);
    // The direction runs from the absorbed tuzzle to the absorber: from column 3 to column 2 is
    // -1. The size checked above is likewise that of the absorbed one, 2, and not the absorber's
    // 1.
    EXPECT_EQ(merge->State().dx, -1);
}

TEST_F(TuzzleRules, GlorpUnitsShrinkAndSplat) {
    Tuzzle& t = PutTuzzle(0, 5, kPink, 0);
    t.AddGlorpUnit();
    EXPECT_EQ(t.Size(), 1);
    EXPECT_EQ(t.Amount(), 2);
    t.AddGlorpUnit();
    t.AddGlorpUnit();  // only sizes 0 and 1 grow
    EXPECT_EQ(t.Size(), 2);
    EXPECT_EQ(t.Amount(), 3);
    // Fourteen is the edge case, since one more unit would make 15, the amount at which a tuzzle
    // is full.
    t.Data().amount = 14;
    t.Data().size = 1;
    t.AddGlorpUnit();  // never reaches tuzzle_merges
    EXPECT_EQ(t.Amount(), 14);
    t.Shrink();
    EXPECT_EQ(t.Size(), 1);
    // The amount drops from 14 straight to 2, so shrinking sets it to suit the new size instead of
    // taking one unit away.
    EXPECT_EQ(t.Amount(), 2);
    soundLog.clear();
    t.Splat();
    EXPECT_EQ(soundLog, std::vector<std::string>{"popmed.ogg play"});
    EXPECT_EQ(bursts.back(), "splat 6");
}

// Sets the tick counter so that the next update's counter is at (offset +
// counter) = a multiple of the period plus extra, with the idle loop running.
void Arm(Tuzzle& t, int period, int extra) {
    // Clears the eyes and restarts the idle loop, the state in which PlayedSomething reports
    // false, so anything it reports later comes from the update under test.
    t.Eyes().Stop();
    t.Body().SetAnimation("TUZZ_ANIM_IDLE_S1", true);
    // The counter is set one short because Update raises it before testing it. For period 3750 and
    // extra 0 the tuzzle's offset plus the counter is then 375000, an exact multiple; extra 1
    // misses it by one tick.
    const int next = period * 100 - t.IdleOffset() + extra;
    t.Data().tickCounter = next - 1;
}

// An antic can show in either place: as a blink on the eyes, or as a body animation that replaces
// the idle loop.
bool PlayedSomething(Tuzzle& t) { return t.Eyes().current || !t.Body().IsPlaying("TUZZ_ANIM_IDLE_S1"); }

// The index depends on the time since the level began: below 30000 ms it is -1, meaning no antics,
// then 0 up to 119999, 1 from 120000 and 2 from 240000.
TEST_F(TuzzleRules, AnticsWaitThirtySecondsThenComeOnePeriodApartOneTimeInFour) {
    EXPECT_EQ(Tuzzle::AnticIndex(29999), -1);
    EXPECT_EQ(Tuzzle::AnticIndex(30000), 0);
    EXPECT_EQ(Tuzzle::AnticIndex(119999), 0);
    EXPECT_EQ(Tuzzle::AnticIndex(120000), 1);
    EXPECT_EQ(Tuzzle::AnticIndex(240000), 2);
    EXPECT_EQ(Tuzzle::AnticPeriod(1), 3750);

    Tuzzle& t = PutTuzzle(0, 5, kRed, 0);
    // The first 30 s: nothing, even on the period's ticks.
    Clock().Advance(29000);
    for (int trial = 0; trial < 200; ++trial) {
        // 11250 is three times 3750, so this tick is a multiple of both. At one chance in four,
        // 200 silent trials in a row could hardly be luck.
        Arm(t, 11250, 0);
        t.Update();
        ASSERT_FALSE(PlayedSomething(t));
    }
    // Between 2 and 4 minutes: only on multiples of 3750, about one time in four.
    Clock().Advance(150000 - 29000);
    int played = 0;
    // Even trials land on the period and odd ones beside it: their extra runs from 2 to 400, which
    // never reaches the next multiple of 3750. That leaves 200 real chances.
    for (int trial = 0; trial < 400; ++trial) {
        Arm(t, 3750, trial % 2 == 0 ? 0 : 1 + trial % 3749);
        t.Update();
        const bool on = trial % 2 == 0;
        if (!on) {
            ASSERT_FALSE(PlayedSomething(t)) << trial;
        }
        played += PlayedSomething(t) ? 1 : 0;
    }
    // One in four of 200 chances is 50 on average, with a standard deviation near 6. The limits
    // lie about four deviations or more away, so a chance failure is very unlikely.
    EXPECT_GT(played, 25);
    EXPECT_LT(played, 80);
    // Not while dragged, nor without antics.
    t.dragged = true;
    for (int trial = 0; trial < 100; ++trial) {
        Arm(t, 3750, 0);
        t.Update();
        ASSERT_FALSE(PlayedSomething(t));
    }
}

// Green has no antic at index 0 or 1, so PlayColourAntic returns false there and the caller learns
// that nothing was started.
TEST_F(TuzzleRules, ColourAnticsAndBlinksByColourAndIndex) {
    Tuzzle& t = PutTuzzle(0, 5, kGreen, 0);
    EXPECT_FALSE(t.PlayColourAntic(0));
    EXPECT_FALSE(t.PlayColourAntic(1));
    EXPECT_TRUE(t.PlayColourAntic(2));
    // Index 2 may start either of the two green animations, so the test accepts both.
    EXPECT_TRUE(t.Body().IsPlaying("GREEN_SLEEPY") || t.Body().IsPlaying("GREEN_YAWN"));
    t.Data().colour = kBlue;
    EXPECT_TRUE(t.PlayColourAntic(1));
    EXPECT_TRUE(t.Body().IsPlaying("BLUE_HOP"));
    t.Data().size = 1;
    EXPECT_FALSE(t.PlayColourAntic(0));
    // Rows are sizes and columns are antic indices. The index matters for size 0 only; sizes 1 and
    // 2 have a single blink each.
    const char* blinks[3][3] = {{"SMALL_EYE_JIGGLE", "SMALL_BLINK", "SMALL_SLEEPY_BLINK"},
                                {"MED_BLINK", "MED_BLINK", "MED_BLINK"},
                                {"LARGE_BLINK", "LARGE_BLINK", "LARGE_BLINK"}};
    for (int size = 0; size < 3; ++size)
        for (int i = 0; i < 3; ++i) {
            t.Data().size = size;
            t.PlayBlink(i);
            EXPECT_TRUE(t.Eyes().IsPlaying(blinks[size][i]));
        }
    // Without this stop, the last blink of the loop would still be current and hide whether size 3
    // starts one. It must not.
    t.Eyes().Stop();
    t.Data().size = 3;
    t.PlayBlink(1);
    EXPECT_FALSE(t.Eyes().current);
}

// A small tuzzle lands by playing its drop row, size 2 using the one ending in S3, and never
// enters the landing state. A large one has no drop row and is squashed by scaling instead.
TEST_F(TuzzleRules, LandingDropsTheSmallAndSquashesTheLarge) {
    Tuzzle& small = PutTuzzle(0, 5, kRed, 2);
    small.Landed();
    EXPECT_TRUE(small.Body().IsPlaying("TUZZ_DROP_S3"));
    EXPECT_FALSE(small.IsLanding());
    Tuzzle& big = PutTuzzle(1, 5, kRed, 4);
    big.Landed();
    EXPECT_TRUE(big.IsLanding());
    bool squashed = false;
    // The squash lasts 60 updates: 59 here and a last one below that restores the scale exactly.
    // The flag gathers over the loop because a single tick may pass through a scale of 1.0.
    for (int i = 0; i < 59; ++i) {
        big.Update();
        squashed |= big.Data().scaleY != 1.0;
        EXPECT_EQ(big.Data().scaleX, 1.0);
    }
    EXPECT_TRUE(squashed);
    big.Update();
    EXPECT_FALSE(big.IsLanding());
    EXPECT_EQ(big.Data().scaleY, 1.0);
}

TEST_F(TuzzleRules, HoveringFiveSecondsThinksOnceUntilTheHoverEnds) {
    Tuzzle& t = PutTuzzle(1, 1, kOrange, 0);
    host.hasMouse = true;
    // The cells are 80 pixels wide and the grid starts at (217, 68), so this is the middle of
    // column 1, row 1. The pointer has to stay over the cell for the hover to last.
    host.mouseX = 217 + 80 + 40;
    host.mouseY = 68 + 80 + 40;
    t.StartHover();
    EXPECT_EQ(t.GetLayer(), Tuzzle::kHoverLayer);
    // Five seconds are 625 ticks of 8 ms. After 624 nothing may have appeared; the next update
    // brings the balloon.
    for (int i = 0; i < 624; ++i) t.Update();
    EXPECT_TRUE(objects.empty());
    t.Update();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NE(dynamic_cast<Balloon::Thought*>(objects[0].get()), nullptr);
    // The balloon closes after 240 ticks; no second thought while hovering.
    for (int i = 0; i < 2000; ++i) t.Update();
    // The closed balloon stays in the object list, marked dead, so a count of one proves that no
    // second thought was made.
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0]->dead);
    // Leaving the cell fades the glow out and ends the hover.
    host.mouseX = 10;
    for (int i = 0; i < 22; ++i) t.Update();
    EXPECT_FALSE(t.Data().hovered);
    EXPECT_EQ(t.GetLayer(), GridSprite::kGridLayer);
    // Clearing this flag when the hover ends is what allows a later hover to bring a new thought.
    EXPECT_FALSE(t.Data().spoken);
}

TEST_F(TuzzleRules, NoHoverWhileAMoveIsUnderWay) {
    Tuzzle& t = PutTuzzle(1, 1, kOrange, 0);
    playing.moveUnderWay = true;
    t.StartHover();
    EXPECT_FALSE(t.Data().hovered);
}

// --- Saved form

class TuzzleSave : public TuzzleRules {
protected:
    // A tuzzle in the middle of things: grown, hovered, flashing, blinking, with a thought balloon.
    Tuzzle& Busy() {
        // Gives the save tests a tuzzle with many parts in use at once, since fields left at their
        // defaults could be lost in a save without any comparison noticing.
        Tuzzle& t = PutTuzzle(2, 3, kBlue, 2);
        t.Data().amount = 3;
        host.hasMouse = true;
        // Five pixels inside column 2, row 3, so the hover survives the updates that follow.
        host.mouseX = 217 + 2 * 80 + 5;
        host.mouseY = 68 + 3 * 80 + 5;
        t.StartHover();
        for (int i = 0; i < 30; ++i) t.Update();
        t.PlayBlink(1);
        t.StartColourFlash();
        t.Update();
        t.Think(40);
        EXPECT_NE(t.CurrentBalloon(), nullptr);
        return t;
    }
    // Returns only the tuzzle's own fixed-size block, without the sprite data saved around it, so
    // tests can check its layout or find it in a longer save.
    static std::vector<std::uint8_t> BlockOf(const Tuzzle& t) {
        std::uint8_t b[Tuzzle::kBlockSize];
        t.Data().Write(b);
        return std::vector<std::uint8_t>(b, b + sizeof b);
    }
    // Gives the position of the first match, or npos if the part does not occur; callers check for
    // npos before using it as an offset.
    static std::size_t Find(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part) {
        auto it = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
        return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
    }
};

TEST_F(TuzzleSave, TheBlockHasItsFieldsAtTheirOffsets) {
    Tuzzle t(kYellow, 2);
    // Four different byte values make the order visible: the block must hold 4, 3, 2, 1, lowest
    // byte first.
    t.Data().hoverTicks = 0x01020304;
    t.Data().spoken = true;
    t.Data().glow = -0.125;
    t.Data().tickCounter = 77;
    t.Data().reserved37 = 1;
    const std::vector<std::uint8_t> b = BlockOf(t);
    // The last field, the tick counter at offset 84, takes four bytes and ends the block at 88.
    // Moving or resizing a field breaks existing saves, which these fixed offsets guard against.
    ASSERT_EQ(b.size(), 88u);
    EXPECT_EQ(b[4], kYellow);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 8, b.begin() + 16)),
              (std::vector<std::uint8_t>{4, 3, 2, 1, 1, 0, 0, 0}));
    EXPECT_EQ(b[21], 1);  // antics on
    EXPECT_EQ(b[24], 100);
    EXPECT_EQ(b[28], 2);
    EXPECT_EQ(b[32], 3);
    EXPECT_EQ(b[36], 1);
    EXPECT_EQ(b[37], 1);
    double glow;
    std::uint64_t raw = 0;
    // Reassembles the eight bytes at offset 56 lowest first, then copies the bits into a double.
    // The value -0.125 is exact in binary, so a plain equality test works.
    for (int i = 0; i < 8; ++i) raw |= static_cast<std::uint64_t>(b[56 + i]) << (8 * i);
    std::memcpy(&glow, &raw, 8);
    EXPECT_EQ(glow, -0.125);
    EXPECT_EQ(b[84], 77);
}

TEST_F(TuzzleSave, RoundTripsByteForByteWithItsBalloon) {
    Tuzzle& t = Busy();
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    const std::size_t before = objects.size();
    Tuzzle copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(objects.size(), before + 1) << "the balloon comes back";
    ASSERT_NE(copy.CurrentBalloon(), nullptr);
    EXPECT_NE(dynamic_cast<Balloon::Thought*>(copy.CurrentBalloon()), nullptr);
    // Saving the copy again and comparing all the bytes also covers fields that have no check of
    // their own here.
    EXPECT_EQ(SaveSprite(copy), saved);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(copy.Colour(), kBlue);
    EXPECT_TRUE(copy.Eyes().IsPlaying("LARGE_BLINK"));
}

// Tries every length from empty to one byte short. None may load, and each must leave a reason.
TEST_F(TuzzleSave, EveryCutFailsWithAReason) {
    Tuzzle& t = Busy();
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    for (std::size_t n = 0; n < saved.size(); ++n) {
        // Cleared for each attempt, otherwise the reason left by the previous length would satisfy
        // the check.
        Pieces::ClearLoadFailure();
        Tuzzle copy;
        ASSERT_FALSE(LoadSprite(copy, std::vector<std::uint8_t>(saved.begin(), saved.begin() + n))) << n;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << n;
    }
}

TEST_F(TuzzleSave, EverySingleByteChangeLoadsWholeOrFailsWithAReason) {
    Tuzzle& t = Busy();
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // The sums wrap within a byte, so the three deltas mean one up, the top bit flipped and
        // one down.
        for (std::uint8_t delta : {std::uint8_t{1}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> damaged = saved;
            damaged[i] = static_cast<std::uint8_t>(damaged[i] + delta);
            Pieces::ClearLoadFailure();
            Tuzzle copy;
            // Either outcome is allowed, as many changed bytes are still valid values. What loads
            // must have its size and colour in range, since they serve as indices, and must get
            // through a few updates.
            if (LoadSprite(copy, damaged)) {
                ASSERT_TRUE(copy.Size() >= 0 && copy.Size() < Tuzzle::kSizes) << i;
                ASSERT_TRUE(copy.Colour() >= 0 && copy.Colour() < kTuzzleColours) << i;
                for (int k = 0; k < 3; ++k) copy.Update();
            } else {
                ASSERT_FALSE(Pieces::LoadFailure().empty()) << i;
            }
        }
    }
}

TEST_F(TuzzleSave, ABadSizeColourOrCountFailsTheLoadByName) {
    Tuzzle& t = PutTuzzle(0, 0, kRed, 1);
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    // The block lies somewhere inside the sprite's save, so it is located by its contents; the
    // offsets in the table count from there.
    const std::size_t at = Find(saved, BlockOf(t));
    ASSERT_NE(at, std::string::npos);
    struct Case {
        std::size_t offset;
        std::int32_t value;
        const char* words;
    };
    // The upper limits are tested just outside: 7 follows the largest size, 6, and 101 the full
    // opacity, 100. Each word must occur in the failure text, so rewording a message can break
    // this test.
    const Case cases[] = {
        {28, 7, "size"}, {28, -1, "size"}, {4, 8, "colour"}, {4, -5, "colour"}, {0, 4, "state"},
        {24, 101, "opacity"}, {80, 41, "flash"}, {16, 61, "state ticks"}, {32, -1, "amount"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = saved;
        Pieces::PutInt32(damaged.data() + at + c.offset, c.value);
        Pieces::ClearLoadFailure();
        Tuzzle copy;
        EXPECT_FALSE(LoadSprite(copy, damaged)) << c.words;
        EXPECT_NE(Pieces::LoadFailure().find(c.words), std::string::npos) << Pieces::LoadFailure();
        // The saved tuzzle has size 1 and a new one size 0, so finding 0 shows that the failed
        // load did not write the size.
        EXPECT_EQ(copy.Size(), 0) << "a failed load leaves the tuzzle as it was";
    }
}

}  // namespace

namespace {

TEST_F(TuzzleSave, ASavedGridOfTuzzlesLoadsByTheGridsOwnClassTable) {
    PutTuzzle(0, 5, kRed, 0);
    PutTuzzle(1, 5, kRainbow, 2).Data().amount = 3;
    PutTuzzle(1, 4, kWhite, 6).Data().amount = 15;
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    CauldraGrid loaded;
    KrSprite::BeginLoadRelinks();
    const bool ok = loaded.Serialize(SaveStream(KrMemoryFile::Open(saved), true));
    // Ends the relinking before the result is asserted, because a failed ASSERT leaves the test at
    // once and would skip this call.
    KrSprite::EndLoadRelinks();
    ASSERT_TRUE(ok) << Pieces::LoadFailure();
    ASSERT_EQ(loaded.items.size(), 3u);
    // The grid hands back a general item, so the cast also shows that the load created a real
    // Tuzzle for that cell.
    auto* big = dynamic_cast<Tuzzle*>(loaded.GetCell(1, 4));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Size(), 6);
    EXPECT_EQ(big->Amount(), 15);
    EXPECT_EQ(loaded.FindFullTuzzle(), big) << "fifteen units: full";
    EXPECT_EQ(SaveGrid(loaded), saved);
}

}  // namespace

namespace {

// The call has a lasting effect, antics off, and a one-time effect, stopping the body. The update
// after it starts the idle again, and the second call must leave that one running.
TEST_F(TuzzleRules, EndFirstIdleStopsTheIdleOnceAndTheAnticsForGood) {
    Tuzzle& t = PutTuzzle(0, 5, kRed, 1);
    t.Update();
    ASSERT_TRUE(t.Body().IsPlaying("TUZZ_ANIM_IDLE_S2"));
    t.EndFirstIdle();
    EXPECT_FALSE(t.Body().current);
    EXPECT_FALSE(t.Data().anticsEnabled);
    t.Update();
    EXPECT_TRUE(t.Body().IsPlaying("TUZZ_ANIM_IDLE_S2")) << "the idle loop comes back on the next update";
    t.EndFirstIdle();
    EXPECT_TRUE(t.Body().current) << "only the first call stops it";
}

}  // namespace
