/*
 * Checks how picture names become paths and what an overlay holds after loading, creating, filling
 * or copying an image. The fake host serves solid pictures registered by full path and lists each
 * requested pair of colour and alpha paths, so no real files are needed. Several tests turn on the
 * holder that copied overlays share: loading through one copy changes the others until one
 * attaches a holder of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/missing_picture.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/dd_image.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using engine_testing::OverlayTest;

constexpr std::uint32_t kRed = 0xFFFF0000;

TEST(PicturePathTest, RelativeNamesGoUnderPicturesOthersStayAsTheyAre) {
    engine_testing::FakeEngineHost host;
    host.rootDir = "/game/";
    struct Case {
        const char* name;
        const char* path;
    };
    // A name starting with a slash, a backslash or a drive letter is taken as absolute and kept,
    // as is the empty name. Others get the root and the picture folder in front, with their own
    // separators untouched.
    const Case cases[] = {
        {"tiles/a.png", "/game/Pictures\\tiles/a.png"},
        {"UI\\b.png", "/game/Pictures\\UI\\b.png"},
        {"x", "/game/Pictures\\x"},
        {"C:\\x.png", "C:\\x.png"},
        {"C:/x.png", "C:/x.png"},
        {"\\x.png", "\\x.png"},
        {"/x.png", "/x.png"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host.GetPicturePath(c.name), c.path) << c.name;
}

TEST(MissingPictureTextTest, RootIsCutOnlyWhenThePathReallyStartsWithIt) {
    EXPECT_EQ(MissingPictureText("/game/Pictures\\a.png", "/game/"), "File missing: Pictures\\a.png");
    // The root is compared without regard to case, yet the rest of the path keeps its spelling.
    EXPECT_EQ(MissingPictureText("/GAME/Pictures\\a.png", "/game/"), "File missing: Pictures\\a.png");
    // Shorter than the root, so cutting by the root's length alone would run past its end.
    EXPECT_EQ(MissingPictureText("/x.png", "/game/"), "File missing: /x.png");
    EXPECT_EQ(MissingPictureText("/other/long/path.png", "/game/"), "File missing: /other/long/path.png");
    EXPECT_EQ(MissingPictureText("", "/game/"), "File missing: ");
}

class OverlayImageTest : public OverlayTest {};

TEST_F(OverlayImageTest, LoadAsksForBothNamesUnderThePictureFolder) {
    host.AddSolidPicture("/game/Pictures\\a.png", 3, 2, 0xFF102030);
    KrOverlay o(31);
    EXPECT_TRUE(o.LoadImage("a.png", "dir/a_alpha.png"));
    // Each name is resolved separately, so the alpha picture may lie in another folder than the
    // colour picture.
    EXPECT_THAT(host.loads, ElementsAre(Pair("/game/Pictures\\a.png", "/game/Pictures\\dir/a_alpha.png")));
    EXPECT_EQ(o.GetImageWidth(), 3);
    EXPECT_EQ(o.GetSourceRect(), (KrRect{0, 0, 3, 2}));
    EXPECT_FALSE(o.IsImageMissing());
    EXPECT_EQ(PixelAt(o, 2, 1), 0xFF102030u);
}

TEST_F(OverlayImageTest, AbsoluteNameIsUsedUnchangedAndAlphaOnlyLoadPassesAnEmptyColour) {
    KrOverlay o(31);
    o.LoadImage("/abs/b.png");
    o.LoadImage("", "mask.png");
    // The unused half of each pair must be empty; putting the picture folder in front of an empty
    // name would ask for the folder itself.
    EXPECT_THAT(host.loads, ElementsAre(Pair("/abs/b.png", ""), Pair("", "/game/Pictures\\mask.png")));
}

TEST_F(OverlayImageTest, MissingFileGivesTheRedPlaceholderAndTheFlag) {
    KrOverlay o(31);
    EXPECT_FALSE(o.LoadImage("gone.png"));
    EXPECT_TRUE(o.HasImage());
    EXPECT_TRUE(o.IsImageMissing());
    EXPECT_EQ(o.GetImageWidth(), 400);
    EXPECT_EQ(o.GetImageHeight(), 50);
    EXPECT_EQ(o.GetSourceRect(), (KrRect{0, 0, 400, 50}));
    EXPECT_EQ(PixelAt(o, 399, 0), kRed);
    EXPECT_EQ(PixelAt(o, 0, 49), kRed);
    EXPECT_FALSE(o.HasTransparency());
    // Some text was written in the row band at y 15.
    int other = 0;
    // Counts pixels that are not background along one row through the text; more than 10 proves
    // writing without depending on the shape of the letters.
    for (int x = 0; x < 200; ++x)
        if (PixelAt(o, x, 20) != kRed) ++other;
    EXPECT_GT(other, 10);
    // A placeholder shows whole: tile selection leaves it alone.
    o.SetSourceRect(KrRect{0, 0, 10, 10});
    EXPECT_EQ(o.GetSourceRect(), (KrRect{0, 0, 400, 50}));
    // A later good load keeps the flag.
    host.AddSolidPicture("/game/Pictures\\ok.png", 2, 2, kRed);
    EXPECT_TRUE(o.LoadImage("ok.png"));
    EXPECT_TRUE(o.IsImageMissing());
}

TEST_F(OverlayImageTest, LoadingWithNeitherNameLoadsNothing) {
    KrOverlay o(31);
    // Both names are empty, so the host is not asked and no placeholder appears, which sets this
    // apart from a missing file.
    EXPECT_FALSE(o.LoadImage(""));
    EXPECT_FALSE(o.HasImage());
    EXPECT_FALSE(o.IsImageMissing());
    EXPECT_TRUE(host.loads.empty());
}

TEST_F(OverlayImageTest, CopiesShareTheHolderUntilOneAttachesANewImage) {
    host.AddSolidPicture("/game/Pictures\\one.png", 2, 2, 0xFF000001);
    host.AddSolidPicture("/game/Pictures\\two.png", 3, 3, 0xFF000002);
    host.AddSolidPicture("/game/Pictures\\three.png", 4, 4, 0xFF000003);
    KrOverlay bank(31);
    bank.LoadImage("one.png");
    KrOverlay a(bank), b(bank);
    // Loads into the holder shared by all three, so b and bank change as well: the bank's picture
    // is now 3 wide instead of 2.
    a.LoadImage("two.png");
    EXPECT_EQ(b.GetImage(), a.GetImage());
    EXPECT_EQ(bank.GetImage()->GetWidth(), 3);
    b.AttachNewImage();
    EXPECT_FALSE(b.HasImage());
    b.LoadImage("three.png");
    EXPECT_EQ(a.GetImage()->GetWidth(), 3);
    EXPECT_EQ(b.GetImage()->GetWidth(), 4);
}

TEST_F(OverlayImageTest, CreateImageWithAndWithoutPixels) {
    KrOverlay a(31);
    a.CreateImage(0, 5);
    EXPECT_FALSE(a.HasImage());
    // Disabled first, to show that creating an image enables the overlay again.
    a.Disable();
    a.CreateImage(6, 5, true, true);
    EXPECT_TRUE(a.IsEnabled());
    EXPECT_TRUE(a.HasTransparency());
    KrOverlay b(a);
    // b shares a's holder at this point. Without pixels it must move to an empty one, or a would
    // lose its picture.
    b.CreateImage(7, 7, false);
    EXPECT_FALSE(b.HasImage());
    EXPECT_EQ(b.GetSourceRect(), (KrRect{0, 0, 7, 7}));
    EXPECT_TRUE(a.HasImage());
}

TEST_F(OverlayImageTest, FillCreatesAnImageOfTheImageSizeAndKeepsAlpha) {
    KrOverlay empty(31);
    empty.CreateImage(10, 10, false);
    empty.Fill(0x00332211);  // red in the low byte
    ASSERT_TRUE(empty.HasImage());
    EXPECT_EQ(empty.GetImage()->GetWidth(), 10);
    EXPECT_EQ(PixelAt(empty, 9, 9) & 0xFFFFFF, 0x112233u);

    KrOverlay shaped(31);
    SetPixels(shaped, 2, 1, {0x80FFFFFF, 0x00FFFFFF});
    shaped.Fill(0x000000FF);
    // The fill 0x000000FF is pure red with red in the low byte, while pixels store red above green
    // and blue. The alpha 0x80 survives, and so does the 0 beside it.
    EXPECT_EQ(PixelAt(shaped, 0, 0), 0x80FF0000u);
    EXPECT_EQ(PixelAt(shaped, 1, 0) >> 24, 0u);
}

TEST_F(OverlayImageTest, CopyImageFromCopiesPixelsAndAttributes) {
    KrOverlay source(31);
    SetPixels(source, 2, 2, {0xFF000001, 0x00000000, 0xFF000003, 0xFF000004});
    source.SetSourceRect(KrRect{1, 0, 2, 2});
    source.SetMirrored(true);
    source.SetAngle(250);
    source.SetScale(2.0, 3.0);
    KrOverlay copy(31);
    copy.CopyImageFrom(source);
    // Unlike the copy constructor, this makes separate pixels, so later changes to one picture do
    // not show in the other.
    EXPECT_NE(copy.GetImage(), source.GetImage());
    EXPECT_EQ(PixelAt(copy, 1, 1), 0xFF000004u);
    EXPECT_TRUE(copy.HasTransparency());
    EXPECT_EQ(copy.GetSourceRect(), (KrRect{1, 0, 2, 2}));
    EXPECT_TRUE(copy.IsMirrored());
    EXPECT_EQ(copy.GetAngle(), 250);
    EXPECT_EQ(copy.GetScaleY(), 3.0);
    // The scale factors come across, but the copy does not count as scaled.
    EXPECT_FALSE(copy.IsScaled());

    KrOverlay nothing(31);
    // A source without an image changes nothing: the pixel copied earlier is still there.
    copy.CopyImageFrom(nothing);
    EXPECT_EQ(PixelAt(copy, 0, 0), 0xFF000001u);
}

}  // namespace
