/*
 * Checks the popup sprites by calling Update by hand and comparing the public block fields with
 * values worked out from each timeline. The first tests follow one sprite class or family from
 * set-up to its end, with LifeOf counting the updates left until dead is set. The later ones save
 * sprites in mid-animation, load them into fresh copies and compare the bytes, then damage single
 * fields and expect a refusal with a reason. The last test pins the pointer numbers those saves
 * rely on. Pictures come from the fixture's bank and must be sized before a Setup that measures
 * them.
 */
#include "game/screen/bonus_popups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/text/kr_font.h"
#include "game/app/tuzzles_base.h"
#include "game/screen/saved_pointers.h"
#include "game/screen/testing/screen_fixture.h"

namespace {

// A font of a given line height without a picture.
class HighFont : public KrOpaqueFont {
public:
    // PopupPoint scales its rise by the font's line height, so a bare height is enough to test it:
    // 20 gives a full rise of 60.
    explicit HighFont(int height) { metrics_->lineHeight = height; }
};

// Counts the further updates a sprite needs to mark itself dead; a sprite that is already dead
// gives 0. The limit keeps a sprite that never ends from hanging the test, and it then comes back
// as the result, so an exact expected count also proves that the sprite ended.
template <class T>
int LifeOf(T& sprite, int limit = 5000) {
    int n = 0;
    while (!sprite.dead && n < limit) {
        sprite.Update();
        ++n;
    }
    return n;
}

class PopupTest : public screen_testing::ScreenTest {};

TEST_F(PopupTest, PointRisesThreeGlyphHeightsFastAtFirst) {
    HighFont font(20);
    PopupPoint p;
    p.block.life = 80;
    p.block.font = &font;
    p.block.points = 250;
    // The step uses the age before it is raised: the first update measures age 0, so 21 updates
    // are needed to measure age 20.
    for (int i = 0; i < 21; ++i) p.Update();
    EXPECT_EQ(p.block.rise, 30);  // sqrt(20 / 80) x 60: half the rise after a quarter of the life
    EXPECT_FALSE(p.dead);
    EXPECT_EQ(LifeOf(p), 80 - 21);
    // sqrt(79 / 80) x 60 is 59.6, cut to 59, so the full 60 is never reached.
    EXPECT_EQ(p.block.rise, 59);  // the last step measured age 79
    PopupPoint still;
    still.block.life = 10;
    // With the flag off the point stays in place for its whole life, even though it has a font to
    // measure.
    still.block.riseFlag = false;
    still.block.font = &font;
    EXPECT_EQ(LifeOf(still), 10);
    EXPECT_EQ(still.block.rise, 0);
    EXPECT_EQ(p.GetType(), PieceType::Bonus);
}

TEST_F(PopupTest, EarnedPopupWaitsItsDelayThenGlowsStaysAndFades) {
    EarnedPopup e;
    e.block.delay = 10;
    e.block.coins = 7;
    for (int i = 0; i < 10; ++i) e.Update();
    EXPECT_EQ(e.block.countdown, 250) << "nothing moves during the delay";
    EXPECT_EQ(e.block.opacity, 0) << "and nothing shows";
    // The first update after the delay is the first to move the countdown. It measures x = 1 /
    // 250, so the glow is only just below 3.
    e.Update();
    EXPECT_EQ(e.block.countdown, 249);
    EXPECT_EQ(e.block.opacity, 100);
    EXPECT_NEAR(e.block.glowScale, 3.0, 0.01);  // the glow starts three times as big
    for (int i = 0; i < 74; ++i) e.Update();     // x = 0.3
    // The last glow step was at x = 0.296: nearly settled on the coin.
    const double settled = e.block.glowScale;
    // Both values follow the square of 0.296 / 0.3, which is 0.9735: 3 - 2 x 0.9735 gives 1.053,
    // and 100 x 0.9735 is cut to 97. The glow stops one step short of 1.0 and 100, and keeps these
    // values.
    EXPECT_NEAR(settled, 1.053, 0.001);
    EXPECT_EQ(e.block.glowOpacity, 97);
    for (int i = 0; i < 50; ++i) e.Update();
    EXPECT_EQ(e.block.glowScale, settled) << "steady after the first 30 %";
    EXPECT_EQ(e.block.opacity, 100);
    // 1 + 74 + 50 updates have used 125 of the countdown. The remaining 125 bring it to 0 and one
    // more marks the popup dead, unlike SuperGlorp, which dies on the update that reaches 0.
    EXPECT_EQ(LifeOf(e), 250 - 125 + 1);
    EXPECT_EQ(e.block.opacity, 0);
    EXPECT_EQ(e.block.drop, 15);
}

TEST_F(PopupTest, SuperGlorpGrowsSpinsAndEndsItselfAfter85Updates) {
    SuperGlorp s;
    s.Setup(300, 200, SuperGlorp::kMega);
    EXPECT_EQ(s.GetLayer(), 5);
    // 34 of 85 updates are 0.4 of the life. The spin of 12 is 0.4 x 30 degrees, and 30 is also the
    // largest spin a load accepts; the star grows with the square of x, hence 0.16.
    for (int i = 0; i < 34; ++i) s.Update();  // x = 0.4
    EXPECT_NEAR(s.block.titleScale, 0.8, 1e-9);
    EXPECT_EQ(s.block.spin, 12);
    EXPECT_NEAR(s.block.starScale, 0.4 + 0.4 * 0.16, 1e-9);
    // 34 + 50 = 84 updates leave the countdown at 1, the last value at which the burst is still
    // alive.
    for (int i = 0; i < 50; ++i) s.Update();
    EXPECT_EQ(s.block.countdown, 1);
    EXPECT_FALSE(s.dead);
    s.Update();
    EXPECT_TRUE(s.dead) << "a finished burst leaves the object list";
    // An unknown kind must not be stored as given, because a saved block with a kind above 1 is
    // refused on loading.
    SuperGlorp odd;
    odd.Setup(0, 0, 7);
    EXPECT_EQ(odd.block.kind, SuperGlorp::kSuper);
}

TEST_F(PopupTest, RowAndColumnBonusesPlaceTitleAndClip) {
    // The titles are centred by their picture sizes and the sweep starts one sweeper length before
    // the first cell, so the pictures need their sizes before Setup runs.
    Picture(bank->RowBonus, 200, 40);
    Picture(bank->MiniRowBonus, 120, 40);
    Picture(bank->RowBonusSweeper, 100, 80);
    Picture(bank->ColumnBonus, 40, 200);
    Picture(bank->MiniColumnBonus, 40, 120);
    Picture(bank->ColumnBonusSweeper, 80, 100);
    // Cells are 80 pixels wide and high, and the board's first cell is at (175, 58). Row 2 from
    // column 1 therefore starts at x = 175 + 80 = 255 and y = 58 + 160 = 218. The clip covers the
    // swept cells: 400 pixels for five, 480 for six.
    struct Case {
        bool column;
        int line, first;
        bool mini;
        int firstX, firstY, titleX, titleY;
        KrRect clip;
    };
    // Both -1 and -3 stand for the whole line, since just the sign of the first cell matters. A
    // full title is centred three cells in, and a column title is centred by its height along the
    // column.
    const Case cases[] = {
        // A mini row bonus from column 1 spans columns 1..5 and centres its title 2 cells in.
        {false, 2, 1, true, 255, 218, 255 + 160 - 60, 218 + 40 - 20, {255, 218, 255 + 400, 298}},
        {false, 0, -1, false, 175, 58, 175 + 240 - 100, 58 + 40 - 20, {175, 58, 175 + 480, 138}},
        {true, 3, 0, true, 415, 58, 415 + 40 - 20, 58 + 160 - 60, {415, 58, 495, 58 + 400}},
        {true, 5, -3, false, 575, 58, 575 + 40 - 20, 58 + 240 - 100, {575, 58, 655, 538}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RowColBonusSprite> b;
        if (c.column)
            b = std::make_unique<ColBonus>();
        else
            b = std::make_unique<RowBonus>();
        b->Setup(c.line, c.first);
        EXPECT_EQ(b->GetLayer(), 15);
        EXPECT_EQ(b->block.mini, c.mini);
        // The sweeper is 100 long in its direction of travel for both classes: the row's width and
        // the column's height.
        EXPECT_EQ(b->block.sweepOffset, -100);
        EXPECT_EQ(b->block.firstX, c.firstX) << c.line;
        EXPECT_EQ(b->block.firstY, c.firstY) << c.line;
        EXPECT_EQ(b->block.titleX, c.titleX) << c.line;
        EXPECT_EQ(b->block.titleY, c.titleY) << c.line;
        EXPECT_EQ(b->block.clip, c.clip) << c.line;
        // -100 + 12 n > 18 x 80 first at n = 129.
        EXPECT_EQ(LifeOf(*b), 129);
    }
}

TEST_F(PopupTest, RockSmasherRunsItsThreePhases) {
    RockSmasherBonus r;
    r.Setup(KrPoint{400, 300}, 2);
    EXPECT_EQ(r.GetLayer(), 5);
    // After one of the 20 updates of phase 0 the progress is 0.05, and its root 0.2236 leaves an
    // offset of 77.6. The rock closes in from the positive side and the points from the negative
    // one.
    r.Update();
    EXPECT_EQ(r.block.images[RockSmasherBonus::kRock].offset, 77);  // trunc(100 - 100 sqrt(0.05))
    EXPECT_LT(r.block.images[RockSmasherBonus::kPoints].offset, 0);
    for (int i = 1; i < 20; ++i) r.Update();
    // The 20th update already moves to phase 1 and loads its countdown of 80, so a phase never
    // rests at 0 before the next begins.
    EXPECT_EQ(r.block.phase, 1);
    EXPECT_EQ(r.block.countdown, 80);
    for (const auto& image : r.block.images) {
        EXPECT_EQ(image.opacity, 100);
        EXPECT_EQ(image.frame, 0);
    }
    EXPECT_EQ(r.block.images[RockSmasherBonus::kRock].offset, 0);
    EXPECT_NEAR(r.block.images[RockSmasherBonus::kSmasher].scale, 1.0, 1e-9);
    // Frames start to change in phase 1; phase 0 leaves them at 0.
    r.Update();
    EXPECT_EQ(r.block.images[0].frame, 1);
    for (int i = 1; i < 80; ++i) r.Update();
    EXPECT_EQ(r.block.phase, 2);
    // Half of the last phase's 40 updates fade the title to half opacity.
    for (int i = 0; i < 20; ++i) r.Update();
    EXPECT_EQ(r.block.images[RockSmasherBonus::kTitle].opacity, 50);
    // 20 updates finish the fade and one more marks the sprite dead.
    EXPECT_EQ(LifeOf(r), 20 + 1);
    EXPECT_EQ(r.block.images[RockSmasherBonus::kTitle].opacity, 0);
}

TEST_F(PopupTest, BigMergeFliesApartAfter50Updates) {
    BigMergeBonus b;
    b.Setup(KrPoint{400, 300});
    for (int i = 0; i < 10; ++i) b.Update();
    EXPECT_EQ(b.block.phase, 1);
    EXPECT_EQ(b.block.titleOpacity, 100);
    EXPECT_NEAR(b.block.pointsScale, 1.0, 1e-9);
    // The title and points stand still for these 40 updates; the spread is still 0 when phase 2
    // begins and then grows by the end of its 10 updates to 100.
    for (int i = 0; i < 40; ++i) b.Update();
    EXPECT_EQ(b.block.phase, 2);
    EXPECT_EQ(b.block.spread, 0);
    for (int i = 0; i < 10; ++i) b.Update();
    EXPECT_EQ(b.block.spread, 100);
    EXPECT_EQ(b.block.spreadCopy, 100);
    EXPECT_EQ(b.block.pointsOpacity, 0);
    // Fully faded is not yet dead: the sprite lives for 61 updates, one more than the three phases
    // add up to.
    EXPECT_FALSE(b.dead);
    b.Update();
    EXPECT_TRUE(b.dead);
}

TEST_F(PopupTest, TargetStarFlipsEvery40Updates) {
    TargetBonus t;
    t.block.column = 2;
    t.block.life = 200;
    std::vector<int> flips;
    int frame = t.block.starFrame;
    for (int i = 1; i <= 200; ++i) {
        t.Update();
        if (t.block.starFrame != frame) flips.push_back(i);
        frame = t.block.starFrame;
    }
    // Updates are counted from 1. The first flip comes at 39, one short of the period, and each
    // later one 40 updates after the one before.
    EXPECT_EQ(flips, (std::vector<int>{39, 79, 119, 159, 199}));
    EXPECT_TRUE(t.dead);
    EXPECT_EQ(t.GetType(), PieceType::TargetBonus);
}

TEST_F(PopupTest, TutorialPopupPopsInAndShrinksAwayWhenClosed) {
    Tiles(bank->TutorialPopup[2], 120, 60, 1, 1);
    TutorialPopup t;
    t.Setup(2, 400, 300);
    // Setup leaves the popup disabled; the first update enables it together with its first scale.
    EXPECT_FALSE(t.IsEnabled());
    t.Update();
    EXPECT_TRUE(t.IsEnabled());
    // With x = age / 15 the scale is 0.95 + 0.1 (2x)² in the first half and 1.05 - 0.1 (x - 0.5)
    // in the second. Both give 1.05 at x = 0.5, so the picture overshoots smoothly and then
    // settles at 1.0.
    EXPECT_NEAR(t.GetScaleX(), 0.95 + 0.1 * (2.0 / 15) * (2.0 / 15), 1e-9);
    for (int i = 1; i < 14; ++i) t.Update();
    EXPECT_NEAR(t.GetScaleX(), 1.05 - 0.1 * (14.0 / 15 - 0.5), 1e-9);
    for (int i = 0; i < 100; ++i) t.Update();
    EXPECT_FALSE(t.dead) << "shown until closed";
    t.Close();
    // Closing takes exactly the 35 updates that Close loads, with no extra one at the end.
    EXPECT_EQ(LifeOf(t), 35);
    EXPECT_TRUE(t.IsKeptOutOfSaveLists());
}

TEST_F(PopupTest, FrenzyPercentClimbsOnePointPerUpdateAndCelebratesAFullBoard) {
    FrenzyBonusIndicator f;
    // 18 of 36 cells are 50 percent. The shown number is 49 after 49 updates and must then stop at
    // 50, however many updates follow.
    f.block.coinsCounted = 18;
    f.block.delay = 200;
    for (int i = 0; i < 49; ++i) f.Update();
    EXPECT_EQ(f.block.shownPercent, 49);
    for (int i = 0; i < 100; ++i) f.Update();
    EXPECT_EQ(f.block.shownPercent, 50);
    f.block.coinsCounted = 36;
    f.block.celebrating = true;
    f.StartCelebration();
    // The percent needs just 50 of these updates to climb from 50 to 100, while the rings use all
    // 100 and half of the 200 hold updates remain.
    for (int i = 0; i < 100; ++i) f.Update();
    EXPECT_EQ(f.block.shownPercent, 100);
    EXPECT_EQ(f.block.celebration, 0) << "the rings run 100 updates";
    EXPECT_EQ(f.block.delay, 100);
    EXPECT_NEAR(f.block.ring2Scale, 2.0, 1e-9);
    EXPECT_EQ(f.block.ring1Opacity, 0);
    for (int i = 0; i < 300; ++i) f.Update();
    EXPECT_EQ(f.block.shownPercent, 100) << "never beyond 100";
    EXPECT_EQ(f.block.delay, 0) << "the celebration shows 200 updates";
}

// ---- Saved blocks.

TEST_F(PopupTest, BlocksSaveFieldByFieldAndLoadBackByteForByte) {
    // Each sprite is stopped in the middle of its course so that its saved fields differ from a
    // new sprite's; a field left out of the save or load would otherwise go unnoticed.
    Tiles(bank->TutorialPopup[2], 120, 60, 1, 1);
    std::vector<std::unique_ptr<GameSprite>> sprites;
    auto point = std::make_unique<PopupPoint>();
    point->block.points = -70;
    point->block.centerX = 321;
    point->Update();
    auto earned = std::make_unique<EarnedPopup>();
    earned->block.coins = 12;
    for (int i = 0; i < 40; ++i) earned->Update();
    auto super = std::make_unique<SuperGlorp>();
    super->Setup(10, 20, 1);
    for (int i = 0; i < 30; ++i) super->Update();
    auto row = std::make_unique<RowBonus>();
    row->Setup(4, 0);
    row->Update();
    auto col = std::make_unique<ColBonus>();
    col->Setup(1, -1);
    auto rock = std::make_unique<RockSmasherBonus>();
    rock->Setup(KrPoint{100, 100}, 1);
    for (int i = 0; i < 25; ++i) rock->Update();
    auto merge = std::make_unique<BigMergeBonus>();
    merge->Setup(KrPoint{7, 8});
    for (int i = 0; i < 55; ++i) merge->Update();
    auto target = std::make_unique<TargetBonus>();
    target->block.column = 4;
    target->block.life = 500;
    for (int i = 0; i < 45; ++i) target->Update();
    auto tutorial = std::make_unique<TutorialPopup>();
    tutorial->Setup(2, 50, 60);
    for (int i = 0; i < 20; ++i) tutorial->Update();
    tutorial->Close();
    tutorial->Update();
    auto frenzy = std::make_unique<FrenzyBonusIndicator>();
    frenzy->block.coinsCounted = 36;
    frenzy->block.coinsWon = 90;
    frenzy->block.celebrating = true;
    frenzy->StartCelebration();
    for (int i = 0; i < 30; ++i) frenzy->Update();

    struct Expect {
        GameSprite* sprite;
        std::size_t blockSize;
        std::size_t offset;
        std::int32_t value;
    };
    // The values follow from the updates above: the burst's countdown is 85 - 30 = 55, the
    // tutorial's closing 35 - 1 = 34 and the celebration 100 - 30 = 70. The tutorial picture is
    // saved as 25, because the four pictures start at number 23 and this is index 2.
    const Expect expects[] = {
        {point.get(), 32, 16, -70},  {point.get(), 32, 8, 321},     {earned.get(), 32, 20, 12},
        {super.get(), 40, 32, 1},    {super.get(), 40, 8, 55},      {row.get(), 40, 8, 175},
        {col.get(), 40, 8, 255},     {rock.get(), 120, 0, 1},       {rock.get(), 120, 8, 1},
        {merge.get(), 48, 0, 2},     {target.get(), 20, 0, 4},      {target.get(), 20, 16, 1},
        {tutorial.get(), 20, 16, 25}, {tutorial.get(), 20, 12, 34}, {frenzy.get(), 64, 4, 90},
        {frenzy.get(), 64, 28, 70},
    };
    for (const Expect& e : expects) {
        const std::vector<std::uint8_t> saved = Save(*e.sprite);
        // The save must be longer than the block, because the sprite's layers follow it.
        ASSERT_GT(saved.size(), e.blockSize) << e.sprite->SavedClassName();
        EXPECT_EQ(At(saved, e.offset), e.value) << e.sprite->SavedClassName() << " +" << e.offset;
    }
    // Flag bytes and their padding.
    EXPECT_EQ(Save(*row)[4], 1);
    EXPECT_EQ(Save(*frenzy)[56], 1);
    // Padding has to be written as zeros; stray bytes there would make two saves of the same state
    // differ.
    for (std::size_t i = 57; i < 64; ++i) EXPECT_EQ(Save(*frenzy)[i], 0) << i;

    // Saving the copy again and comparing all bytes covers the layers and the fields not listed
    // above. A failed ASSERT leaves just this lambda, so the other sprites are still checked.
    const auto roundTrip = [&](GameSprite& sprite, GameSprite& copy) {
        const std::vector<std::uint8_t> saved = Save(sprite);
        ASSERT_TRUE(Load(copy, saved)) << sprite.SavedClassName() << ": " << Pieces::LoadFailure();
        EXPECT_EQ(Save(copy), saved) << sprite.SavedClassName();
    };
    PopupPoint p2;
    roundTrip(*point, p2);
    EarnedPopup e2;
    roundTrip(*earned, e2);
    SuperGlorp s2;
    roundTrip(*super, s2);
    RowBonus r2;
    roundTrip(*row, r2);
    ColBonus c2;
    roundTrip(*col, c2);
    RockSmasherBonus k2;
    roundTrip(*rock, k2);
    BigMergeBonus m2;
    roundTrip(*merge, m2);
    TargetBonus t2;
    roundTrip(*target, t2);
    TutorialPopup u2;
    roundTrip(*tutorial, u2);
    EXPECT_EQ(u2.block.image, &bank->TutorialPopup[2]) << "the picture comes back by its number";
    EXPECT_EQ(u2.GetImageWidth(), 120) << "and is taken again by the reset";
    FrenzyBonusIndicator f2;
    roundTrip(*frenzy, f2);
}

TEST_F(PopupTest, DamagedBlocksFailCleanly) {
    // Fields out of range: (offset, value).
    struct Bad {
        std::size_t offset;
        std::int32_t value;
    };
    // Damages one field at a time in an otherwise valid save, so a refusal can be put down to that
    // field. The old reason is cleared before each load, or it would satisfy the check for a later
    // case that gave none.
    const auto expectRefused = [&](GameSprite& sprite, GameSprite& copy, std::initializer_list<Bad> bads) {
        const std::vector<std::uint8_t> saved = Save(sprite);
        for (const Bad& bad : bads) {
            std::vector<std::uint8_t> damaged = saved;
            Put(damaged, bad.offset, bad.value);
            Pieces::ClearLoadFailure();
            EXPECT_FALSE(Load(copy, damaged)) << sprite.SavedClassName() << " +" << bad.offset;
            EXPECT_FALSE(Pieces::LoadFailure().empty()) << sprite.SavedClassName() << " +" << bad.offset;
        }
    };
    PopupPoint point, p2;
    // Age 81 is refused for exceeding the default life of 80, not a fixed limit. Pointer number 10
    // is in the table but names a picture, so the kind of object is checked as well as the range.
    expectRefused(point, p2, {{0, -1}, {4, 0}, {0, 81}, {28, 41}, {28, 10}, {28, -1}});
    EarnedPopup earned, e2;
    expectRefused(earned, e2, {{0, 251}, {8, 101}, {12, -1}});
    SuperGlorp super, s2;
    super.Setup(1, 2, 0);
    expectRefused(super, s2, {{8, 86}, {32, 2}, {12, 31}});
    RockSmasherBonus rock, k2;
    rock.Setup(KrPoint{1, 1}, 0);
    // Offsets from 24 on lie in the image records: 24 is the title's frame and 40 = 24 + 16 its
    // opacity. Countdown 21 is more than phase 0 can hold.
    expectRefused(rock, k2, {{0, 3}, {4, 21}, {8, 3}, {24, 2}, {40, 101}});
    TargetBonus target, t2;
    // With a life of 10, an age of 11 is the first value past the end.
    target.block.life = 10;
    expectRefused(target, t2, {{0, 6}, {0, -1}, {12, 20}, {16, 2}, {4, 11}});
    TutorialPopup tutorial, u2;
    // Numbers 10 and 35 exist in the table but belong to another picture and a font, so neither
    // may be loaded as a tutorial picture.
    expectRefused(tutorial, u2, {{12, 36}, {16, 41}, {16, 10}, {16, 35}});
    FrenzyBonusIndicator frenzy, f2;
    expectRefused(frenzy, f2, {{0, 37}, {12, 101}, {8, 201}, {28, 101}});
}

TEST_F(PopupTest, EveryCutAndByteChangeIsHandled) {
    {
        // The class is named in each call because the helper receives just the saved bytes, from
        // which the type cannot be deduced.
        PopupPoint s;
        s.block.points = 40;
        s.Update();
        ExpectDamageHandled<PopupPoint>(Save(s));
    }
    {
        EarnedPopup s;
        s.block.delay = 3;
        ExpectDamageHandled<EarnedPopup>(Save(s));
    }
    {
        SuperGlorp s;
        s.Setup(5, 5, 0);
        s.Update();
        ExpectDamageHandled<SuperGlorp>(Save(s));
    }
    {
        RowBonus s;
        s.Setup(1, 1);
        ExpectDamageHandled<RowBonus>(Save(s));
    }
    {
        ColBonus s;
        s.Setup(1, -1);
        ExpectDamageHandled<ColBonus>(Save(s));
    }
    {
        RockSmasherBonus s;
        s.Setup(KrPoint{3, 3}, 1);
        s.Update();
        ExpectDamageHandled<RockSmasherBonus>(Save(s));
    }
    {
        BigMergeBonus s;
        s.Setup(KrPoint{3, 3});
        ExpectDamageHandled<BigMergeBonus>(Save(s));
    }
    {
        TargetBonus s;
        s.block.life = 60;
        ExpectDamageHandled<TargetBonus>(Save(s));
    }
    {
        TutorialPopup s;
        s.Setup(0, 3, 3);
        ExpectDamageHandled<TutorialPopup>(Save(s));
    }
    {
        FrenzyBonusIndicator s;
        s.block.coinsCounted = 5;
        ExpectDamageHandled<FrenzyBonusIndicator>(Save(s));
    }
}

TEST_F(PopupTest, SavedPointerNumbersFollowTheTable) {
    // Saved games hold these numbers in place of pointers, so a changed order would make existing
    // saves point to other objects. Entries run from 1 to 40, and 0 means no object.
    EXPECT_EQ(SavedPointers::NameOf(10), "&m_Overlays.RockBit");
    EXPECT_EQ(SavedPointers::NameOf(40), "&m_Overlays.Mystery.Eggbits");
    EXPECT_EQ(SavedPointers::NameOf(0), "");
    EXPECT_EQ(SavedPointers::NameOf(41), "");
    EXPECT_EQ(SavedPointers::IdOf(&bank->Mystery.Eggbits), 40);
    EXPECT_EQ(SavedPointers::IdOf(&bank->TutorialPopup[0]), 23);
    EXPECT_EQ(SavedPointers::IdOf(&bank->SquareGlow), 0) << "a picture without a name saves as none";
    EXPECT_EQ(SavedPointers::IdOf(nullptr), 0);
    EXPECT_EQ(SavedPointers::ObjectOf(12), &bank->LittleRockBit);
    // Font numbers resolve through the application, so a null result can be expected just when
    // there is none.
    if (TheAppOrNull() == nullptr) {
        EXPECT_EQ(SavedPointers::ObjectOf(35), nullptr) << "no application: no fonts";
    }
    EXPECT_FALSE(SavedPointers::IsValidId(-1));
    EXPECT_FALSE(SavedPointers::IsValidId(41));
}

}  // namespace
