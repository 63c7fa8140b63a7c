/*
 * Checks the popups against a small picture bank: their course through pop, hold and fade, the
 * number of updates they live, and the bytes they save. The tests count updates exactly, so a
 * change to the tick constants or to the order of the saved fields shows up here. Saved records
 * are also damaged at chosen fields to see that loading refuses them and, for the plain popup,
 * gives a reason.
 */
#include "game/screen/popup_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "game/app/tuzzles_base.h"
#include "game/screen/saved_pointers.h"
#include "game/screen/testing/screen_fixture.h"

namespace {

class PopupImageTest : public screen_testing::ScreenTest {
protected:
    void SetUp() override {
        // The two pictures differ in width, so a test can tell from the width alone which one a
        // popup shows.
        Picture(bank->Target.Popup, 100, 40);
        Picture(bank->TimeBonusPopup, 148, 50);
    }
};

TEST_F(PopupImageTest, PopsRisingThenHoldsThenFadesAndEnds) {
    PopupImage popup;
    popup.Setup(&bank->Target.Popup, 400, 300);
    EXPECT_EQ(popup.GetImageWidth(), 100) << "it shows the picture it was given";
    EXPECT_EQ(popup.GetType(), 30);
    // tick: (scale, opacity, centre y) after that many updates.
    struct Step {
        int updates;
        double scale;
        int opacity;
        int centreY;
    };
    const Step steps[] = {
        {1, PopupImage::PopScale(1), 100, 299},   // swelling, a pixel up
        {7, PopupImage::PopScale(7), 100, 293},   // t = 7/15: close to 1.1
        {13, PopupImage::PopScale(13), 100, 287}, // settling back
        {14, 1.0, 100, 286},                      // the hold: risen 14 pixels
        {79, 1.0, 100, 286},                      // the end of the hold (14 + 65)
        {80, PopupImage::FadeScale(9), 90, 286},  // fading
        {88, PopupImage::FadeScale(1), 10, 286},
    };
    // Carried over from step to step, so updates is a total: going from 1 to 7 runs six more.
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.updates; ++done) popup.Update();
        EXPECT_NEAR(popup.GetScaleX(), s.scale, 1e-9) << s.updates;
        EXPECT_EQ(popup.GetCenterX(), 400) << s.updates;
        // A pixel of slack allows for rounding when a scaled picture is centred.
        EXPECT_NEAR(popup.GetCenterY(), s.centreY, 1) << s.updates;
        EXPECT_FALSE(popup.dead) << s.updates;
    }
    popup.Update();
    EXPECT_TRUE(popup.dead) << "14 + 65 + 10 updates";
    EXPECT_NEAR(PopupImage::PopScale(0), 0.9, 1e-12);
    EXPECT_NEAR(PopupImage::PopScale(7), 0.9 + 0.2 * (14.0 / 15) * (14.0 / 15), 1e-12);
    EXPECT_GT(PopupImage::PopScale(8), 1.05);
    EXPECT_NEAR(PopupImage::FadeScale(0), 0.9, 1e-12);
}

TEST_F(PopupImageTest, LifeSetsTheTicksBeforeTheFade) {
    // Lives of 0 and 14 both last 24 updates, as the pop runs its 14 ticks in either case; 80
    // lasts 90 and 200 lasts 210.
    for (const int life : {0, 14, 80, 200}) {
        PopupImage popup;
        popup.Setup(&bank->Target.Popup, 10, 10);
        popup.SetLife(life);
        int n = 0;
        // The limit of 1000 keeps a popup that fails to die from hanging the test.
        while (!popup.dead && n < 1000) {
            popup.Update();
            ++n;
        }
        EXPECT_EQ(n, std::max(life, PopupImage::kPopTicks) + PopupImage::kFadeTicks) << life;
    }
}

TEST_F(PopupImageTest, SavesFieldByFieldWithThePictureByNumber) {
    PopupImage popup;
    popup.Setup(&bank->Target.Popup, 321, 222);
    for (int i = 0; i < 20; ++i) popup.Update();
    const std::vector<std::uint8_t> saved = Save(popup);
    ASSERT_GT(saved.size(), 28u);
    // The state after 20 updates: the pop's 14 ticks and 6 of the hold. The anchor is saved as
    // given, without the rise, and the fade is still untouched at 10.
    const std::int32_t expected[] = {20, 65, 321, 222, 10, 0, SavedPointers::IdOf(&bank->Target.Popup)};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(At(saved, 4 * i), expected[i]) << i;
    EXPECT_EQ(SavedPointers::NameOf(At(saved, 24)), "&m_Overlays.Target.Popup");

    PopupImage copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.block.image, &bank->Target.Popup);
    EXPECT_EQ(copy.GetImageWidth(), 100);
    EXPECT_EQ(copy.GetCenterY(), 222 - 14);
    EXPECT_EQ(Save(copy), saved);

    struct Bad {
        std::size_t offset;
        std::int32_t value;
    };
    // Each entry puts one field outside its range: 80 ticks is one more than 14 + 65, and 11 fade
    // ticks one more than the 10 there are.
    for (const Bad bad : {Bad{0, -1}, Bad{0, 80}, Bad{4, -1}, Bad{8, 1 << 21}, Bad{16, 11}, Bad{20, 1}, Bad{24, 41}}) {
        std::vector<std::uint8_t> damaged = saved;
        Put(damaged, bad.offset, bad.value);
        PopupImage other;
        // Emptied first, so the reason found below comes from this load and not from the one
        // before.
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(Load(other, damaged)) << bad.offset;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << bad.offset;
    }
    ExpectDamageHandled<PopupImage>(saved);
}

TEST_F(PopupImageTest, TimeBonusWritesItsSecondsIntoItsOwnCopyAndRebuildsItOnLoading) {
    PopupTimeBonus bonus;
    bonus.Setup(15, 500, 200);
    EXPECT_EQ(bonus.GetLayer(), 5);
    EXPECT_EQ(bonus.GetType(), 30);
    EXPECT_EQ(bonus.GetImageWidth(), 148);
    EXPECT_NE(bonus.GetImage(), bank->TimeBonusPopup.GetImage()) << "its own pixels, not the bank's";
    // Without a loaded font no digits can be expected, so the pixels are compared only when there
    // is one.
    if (TheAppOrNull() != nullptr && TheApp().m_fntPopupPoints.GetLineHeight() > 0) {
        const std::uint32_t* mine = bonus.GetImage()->GetBits();
        const std::uint32_t* plain = bank->TimeBonusPopup.GetImage()->GetBits();
        EXPECT_NE(std::memcmp(mine, plain, 148 * 50 * 4), 0) << "the seconds are drawn in";
    }
    int n = 0;
    while (!bonus.dead && n < 1000) {
        bonus.Update();
        ++n;
    }
    EXPECT_EQ(n, PopupTimeBonus::kLife + PopupImage::kFadeTicks);

    PopupTimeBonus running;
    running.Setup(7, 50, 60);
    for (int i = 0; i < 30; ++i) running.Update();
    const std::vector<std::uint8_t> saved = Save(running);
    EXPECT_EQ(At(saved, 0), 7) << "the seconds first";
    EXPECT_EQ(At(saved, 4), 30) << "then the popup's body";
    // The body starts 4 bytes in, after the seconds, and the picture number is 24 bytes into the
    // body.
    EXPECT_EQ(At(saved, 4 + 24), 0) << "its own picture saves as none";
    PopupTimeBonus copy;
    ASSERT_TRUE(Load(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.seconds, 7);
    EXPECT_EQ(copy.GetImageWidth(), 148) << "the reset built the picture again";
    EXPECT_EQ(Save(copy), saved);
    std::vector<std::uint8_t> damaged = saved;
    Put(damaged, 0, -5);
    PopupTimeBonus bad;
    EXPECT_FALSE(Load(bad, damaged));
    ExpectDamageHandled<PopupTimeBonus>(saved);
}

}  // namespace
