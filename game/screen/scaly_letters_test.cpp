/*
 * These tests check how a text becomes dropping letters: where MakeText puts each letter, when
 * StepAll moves it from one phase to the next, and what its landing sets off. The letter list and
 * the glyph table are application-wide, so the fixture empties the list before each test and both
 * of them after it. Its pictures have fixed widths, which makes the pixel positions computable by
 * hand. Most tests make a text, step it and read the letters back through L(); sounds and droplet
 * bursts are read from the records of the base fixture.
 */
#include "game/screen/scaly_letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screen/testing/screen_fixture.h"

namespace {

class ScalyTest : public screen_testing::ScreenTest {
protected:
    // Letters are 40 wide and the exclamation mark is 20, so a line's width is a simple sum. No
    // lower-case glyph gets a picture, which the test of a missing picture relies on.
    ScalyTest() {
        ScalyLetters::Clear();
        for (char c = 'A'; c <= 'Z'; ++c) ScalyLetters::Glyph(static_cast<unsigned char>(c)).CreateImage(40, 56);
        ScalyLetters::Glyph('!').CreateImage(20, 56);
    }
    ~ScalyTest() override {
        ScalyLetters::Clear();
        ScalyLetters::ClearImages();
    }
    static const std::vector<std::shared_ptr<KrScalyLogicSprite>>& L() { return ScalyLetters::Letters(); }
};

TEST_F(ScalyTest, LevelUpMakesEightLettersCentredOverTheGridInTwoLines) {
    ScalyLetters::MakeText("LEVEL\nUP!", 220);
    ASSERT_EQ(L().size(), 8u);
    // The delay index runs on across the line break: the U of the second line is letter 5 and
    // waits 51 steps.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(L()[i]->delay.count, 1 + 10 * static_cast<int>(i)) << i;
    // "LEVEL" is 200 wide over the board 175..655: the pen starts at 315.
    const int centres[] = {335, 375, 415, 455, 495, 385, 425, 455};
    // The second line is 40 + 40 + 20 = 100 wide, so its pen starts at 415 - 50 = 365, and the
    // narrower "!" is centred at 445 + 10 = 455.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(L()[i]->centerX, centres[i]) << i;
        EXPECT_EQ(L()[i]->y, i < 5 ? 220 : 320) << i;
        EXPECT_EQ(L()[i]->GetLayer(), KrScalyLogicSprite::kLayer);
        EXPECT_EQ(L()[i]->GetX(), -1000) << "off screen until it drops in";
        EXPECT_EQ(L()[i]->splat->GetLayer(), Splat::kLayer);
        EXPECT_GE(L()[i]->slideDistance, 20);
        EXPECT_LE(L()[i]->slideDistance, 30);
        EXPECT_GE(L()[i]->splatFrame, 2);
        EXPECT_LE(L()[i]->splatFrame, 6);
    }
}

TEST_F(ScalyTest, FourLinesMakeNothing) {
    ScalyLetters::MakeText("AB", 100);
    // This copies the list of shared holders, so the comparison below is by letter identity: equal
    // means the very same letters, not merely similar ones.
    const auto before = L();
    ScalyLetters::MakeText("A\nB\nC\nD", 100);
    EXPECT_EQ(L(), before);
}

TEST_F(ScalyTest, BlankLinesAndEdgeSpaces) {
    ScalyLetters::MakeText("  A \n   \n\tB", 100);
    ASSERT_EQ(L().size(), 2u);
    // Spaces at the ends of a line take no width. Counted in, the line would be 100 wide and A
    // would sit at 365 + 40 + 20 = 425 instead of 415.
    EXPECT_EQ(L()[0]->centerX, 175 + 240);
    EXPECT_EQ(L()[0]->y, 100);
    EXPECT_EQ(L()[1]->y, 300) << "a line of spaces still moves the next line down";
    ScalyLetters::Clear();
    ScalyLetters::MakeText("A B", 0);
    ASSERT_EQ(L().size(), 2u);
    EXPECT_EQ(L()[0]->centerX, 415 - 50 + 20);  // 40 + 20 + 40 wide
    EXPECT_EQ(L()[1]->centerX, 415 - 50 + 60 + 20);
    EXPECT_EQ(L()[1]->delay.count, 11) << "a space makes no letter";
}

TEST_F(ScalyTest, AShorterTextReusesTheFirstSlots) {
    ScalyLetters::MakeText("NINE\nLETTERS", 100);
    ASSERT_EQ(L().size(), 11u);
    // The copy also keeps the replaced letters alive, so a new letter cannot reuse an old address
    // and make the EXPECT_NE checks fail by chance.
    const auto before = L();
    ScalyLetters::MakeText("FIVES", 100);
    ASSERT_EQ(L().size(), 11u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(L()[i], before[i]) << i;
    for (std::size_t i = 5; i < 11; ++i) EXPECT_EQ(L()[i], before[i]) << "older letters stay: " << i;
}

// The third letter is followed because an index of 2 shows the 10-step stagger: its events fall on
// steps 21, 32, 61 and 100. Each variable keeps the first step at which its condition held, with 0
// meaning not yet.
TEST_F(ScalyTest, LetterTimeline) {
    ScalyLetters::MakeText("AB\nC", 200);
    auto& c = *L()[2];  // i = 2
    const int i = 2;
    int shown = 0, landed = 0, rested = 0, markEnded = 0;
    for (int step = 1; step <= 200; ++step) {
        ScalyLetters::StepAll();
        if (markEnded == 0 && c.splat->x == c.centerX) markEnded = step;
        if (shown == 0 && c.GetX() != -1000) shown = step;
        if (landed == 0 && c.slide.count == KrScalyLogicSprite::kSlideUpdates) landed = step;
        // Requiring the landing first keeps a passing match of the centre during the drop from
        // counting as rest.
        if (rested == 0 && landed != 0 && c.GetCenterY() == c.y + c.slideDistance) rested = step;
    }
    EXPECT_EQ(markEnded, 1 + 10 * i);
    EXPECT_EQ(shown, 12 + 10 * i);
    EXPECT_EQ(landed, 41 + 10 * i);
    EXPECT_EQ(rested, 80 + 10 * i);
    EXPECT_EQ(SoundCount("sfx/splat.ogg"), 3);
    // Letters land ten steps apart in slot order, so bursts[2] belongs to C; its y is 200 + 100
    // because C stands on the second line.
    ASSERT_EQ(bursts.size(), 3u);
    EXPECT_EQ(bursts[2].system, 1);
    EXPECT_EQ(bursts[2].emitter, ScreenEffects::Emitter::kTinySplash);
    EXPECT_EQ(bursts[2].particle, ScreenEffects::Particle::kDroplet);
    EXPECT_EQ(bursts[2].image, &bank->GlorpDroplet[kWhite]);
    EXPECT_EQ(bursts[2].x, c.centerX);
    EXPECT_EQ(bursts[2].y, 300);
    EXPECT_EQ(c.splat->frame, c.splatFrame);
    EXPECT_EQ(c.splat->offset, c.slideDistance);
    EXPECT_EQ(c.Opacity(), 100);
    EXPECT_NEAR(c.GetScaleX(), 1.0, 1e-9);
}

TEST_F(ScalyTest, PreviewMarkAndDropInScale) {
    ScalyLetters::MakeText("A", 100);
    auto& a = *L()[0];
    ScalyLetters::StepAll();  // the delay ends
    EXPECT_EQ(a.splat->y, 100 + a.slideDistance);
    std::vector<int> frames;
    for (int s = 0; s < 9; ++s) {
        ScalyLetters::StepAll();
        frames.push_back(a.splat->frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1}));
    ScalyLetters::StepAll();  // the mark ends
    ScalyLetters::StepAll();  // the first drop-in step: t = 2 / 30
    // The scale falls from 3 towards 1 as 3 - 2t, about 2.867 here. The opacity, 100 x t squared,
    // is 0.44 and truncates to 0, so the letter is placed but still invisible.
    EXPECT_NEAR(a.GetScaleX(), 3.0 - 2.0 * 2.0 / 30, 1e-9);
    EXPECT_EQ(a.Opacity(), 0);  // trunc(100 x (1/15)^2)
    EXPECT_EQ(a.splat->frame, 1);
}

// A missing picture counts as zero wide, so the letter's centre is the middle of the board, 415.
// With index 0 it lands on step 41, the last one taken here.
TEST_F(ScalyTest, ACharacterWithoutAPictureStillSplashes) {
    ScalyLetters::MakeText("a", 100);
    ASSERT_EQ(L().size(), 1u);
    EXPECT_EQ(L()[0]->centerX, 415);
    EXPECT_FALSE(L()[0]->HasImage());
    for (int s = 0; s < 41; ++s) ScalyLetters::StepAll();
    EXPECT_EQ(SoundCount("sfx/splat.ogg"), 1);
    EXPECT_EQ(bursts.size(), 1u);
}

// Where char is signed, 0xE9 is -23; used directly as an index it would point before the table
// instead of at entry 233.
TEST_F(ScalyTest, HighCharacterCodesIndexTheTableUnsigned) {
    ScalyLetters::Glyph(0xE9).CreateImage(30, 56);
    ScalyLetters::MakeText("\xE9", 100);
    ASSERT_EQ(L().size(), 1u);
    EXPECT_EQ(L()[0]->GetImageWidth(), 30);
}

TEST_F(ScalyTest, TextsAreCentredOverTheCurrentGrid) {
    playing.grid.grid_x_origin = 217;
    playing.grid.grid_y_origin = 68;
    playing.grid.square_size = 80;
    stateIndex = 3;
    ScalyLetters::MakeText("A", 100);
    EXPECT_EQ(L()[0]->centerX, 217 + 240);
    stateIndex = 7;
    ScalyLetters::MakeText("A", 100);
    EXPECT_EQ(L()[0]->centerX, 175 + 240) << "the tutorial's grid while the tutorial is current";
}

TEST_F(ScalyTest, ClearingTheListReleasesEveryLetter) {
    ScalyLetters::MakeText("GAME\nOVER!", 220);
    // The weak pointer does not keep the letter alive, so its expiry proves that the list was the
    // last owner. The StepAll at the end checks that stepping an empty list does no harm.
    std::weak_ptr<KrScalyLogicSprite> first = L()[0];
    ScalyLetters::Clear();
    EXPECT_TRUE(L().empty());
    EXPECT_TRUE(first.expired());
    ScalyLetters::StepAll();
}

}  // namespace
