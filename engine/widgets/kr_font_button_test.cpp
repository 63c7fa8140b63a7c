/*
 * Checks where a button's caption lands, which font draws it, and how transparency and naming
 * behave. Drawing tests set the button up, draw it once into a recording image and compare the
 * logged blits, the tile's first and then one for each letter. The fixture's button has three 20 x
 * 10 tiles and the caption "ab", so the expected positions can be worked out by hand.
 */
#include "engine/widgets/kr_font_button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Pyxa::testing::RecordingImage;

class FontButtonTest : public engine_testing::FontTest {
protected:
    FontButtonTest() : g(&screen) {
        LoadAbc(font);
        // A two-look strip of 20 x 10 tiles, with the disabled look.
        KrTiledOverlay strip(31);
        strip.CreateStrip(20, 3, 10);
        button.InitFromStripOverlay(strip, KrButton::kDisabledLook);
        button.SetPos(100, 50);
        button.SetFont(font);
        button.SetCaption("ab");  // 5 pixels wide, 3 high
    }

    // The blits of one draw of the button, the tile's first.
    std::vector<std::string> Draw() {
        screen.Clear();
        button.Draw(g);
        return screen.Log();
    }
    // The looks lie one under another in the strip, so look t starts at y = 10 x t.
    static std::string Tile(int t) { return "Blt 100,50 src (0," + std::to_string(10 * t) + ",20,10)"; }

    KrMonoFont font;
    KrFontButton button;
    // Declared before g, which is built from its address.
    RecordingImage screen{800, 600};
    Pyxa::Graphics g;
};

// Without offsets the caption starts at (7, 3) within the tile. An offset of -3 leaves y at 0,
// which still draws; -4 gives -1, which does not, and the pressed shift of 2 cannot bring it back
// because it is added after the check.
TEST_F(FontButtonTest, CaptionIsCentredOnTheTilePlusOffsetsAndMovesWhilePressed) {
    struct Case {
        const char* what;
        int offsetX, offsetY;
        int state;
        std::vector<std::string> blits;
    };
    const std::vector<Case> cases = {
        {"centred: (20 - 5) / 2, (10 - 3) >> 1", 0, 0, 0,
         {Tile(0), "Blt 107,53 src (0,0,2,3)", "Blt 109,53 src (3,0,3,3)"}},
        {"pressed moves 2 down", 0, 0, 1, {Tile(1), "Blt 107,55 src (0,0,2,3)", "Blt 109,55 src (3,0,3,3)"}},
        {"offsets", 3, -3, 0, {Tile(0), "Blt 110,50 src (0,0,2,3)", "Blt 112,50 src (3,0,3,3)"}},
        {"negative y: no caption", 0, -4, 0, {Tile(0)}},
        {"negative y before the pressed shift: no caption", 0, -4, 1, {Tile(1)}},
        {"negative x: no caption", -8, 0, 0, {Tile(0)}},
        {"the disabled look is no pressed look", 0, 0, 2,
         {Tile(2), "Blt 107,53 src (0,0,2,3)", "Blt 109,53 src (3,0,3,3)"}},
    };
    for (const Case& c : cases) {
        button.captionOffsetX = c.offsetX;
        button.captionOffsetY = c.offsetY;
        button.SetState(c.state);
        EXPECT_THAT(Draw(), ElementsAreArray(c.blits)) << c.what;
    }
}

TEST_F(FontButtonTest, ACaptionWiderThanTheTileIsLeftOut) {
    button.SetCaption("abcabcabc");  // 18 pixels: centred at 1
    EXPECT_EQ(button.CaptionPlace().x, 1);
    // (20 - 23) / 2 is -1, which drops the caption. The division cuts toward zero, so 21 pixels
    // would still give 0 and draw.
    button.SetCaption("abcabcabcab");  // 23 pixels
    EXPECT_THAT(Draw(), ElementsAre(Tile(0)));
}

TEST_F(FontButtonTest, TheDisabledFontDrawsWhileInputIsOffWhenItHasAPicture) {
    KrMonoFont dim;
    // The letters sit 3 pixels further right than in the normal font's picture and are equally
    // wide, so only the source x tells which font drew.
    host.AddArt("dim.png", {"...##.###", "...##.###", "...##.###"});
    dim.LoadMonoFont("ab", "dim.png");
    // Without a picture in the disabled font the normal font goes on drawing.
    button.SetEnabled(false);
    EXPECT_THAT(Draw(), ElementsAre(Tile(2), "Blt 107,53 src (0,0,2,3)", "Blt 109,53 src (3,0,3,3)"));
    button.SetDisabledFont(dim);
    EXPECT_THAT(Draw(), ElementsAre(Tile(2), "Blt 107,53 src (3,0,2,3)", "Blt 109,53 src (6,0,3,3)"));
    button.SetEnabled(true);
    EXPECT_THAT(Draw(), ElementsAre(Tile(0), "Blt 107,53 src (0,0,2,3)", "Blt 109,53 src (3,0,3,3)"));
}

TEST_F(FontButtonTest, TransparencyReachesTheButtonAndBothFonts) {
    button.SetDisabledFont(font);
    button.SetTransparency(40);  // alpha 255 - 40 x 255 / 100 = 153
    EXPECT_EQ(button.GetTint() >> 24, 153u);
    EXPECT_EQ(button.font.GetTint() >> 24, 153u);
    EXPECT_EQ(button.disabledFont.GetTint() >> 24, 153u);
    // The button hands 101 on to its fonts as well, and the alpha checked below stays as it was.
    button.SetTransparency(101);  // out of range: nothing changes
    EXPECT_EQ(button.GetTint() >> 24, 153u);
    EXPECT_EQ(button.font.GetTint() >> 24, 153u);
}

TEST_F(FontButtonTest, SetCaptionNamesTheButtonAndANullTextChangesNothing) {
    button.SetCaption("OPTIONS");
    EXPECT_EQ(button.Caption(), "OPTIONS");
    EXPECT_EQ(button.name, "OPTIONS");
    // The cast picks the const char* overload; a std::string could not carry a null.
    button.SetCaption(static_cast<const char*>(nullptr));
    EXPECT_EQ(button.Caption(), "OPTIONS");
    // The defaults the dialogs rely on.
    KrFontButton fresh;
    EXPECT_EQ(fresh.pressedShiftY, 2);
    EXPECT_EQ(fresh.pressedShiftX, 0);
    EXPECT_EQ(fresh.captionOffsetX, 0);
    EXPECT_EQ(fresh.captionOffsetY, 0);
    EXPECT_FALSE(fresh.ScrollsWithPlane());
}

}  // namespace
