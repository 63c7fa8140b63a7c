// Images from files, texture hints, copies, shared images and the video
// statistics, on the application's fake display.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/app/testing/test_app.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/base/format_string.h"
#include "framework/graphics/dd_image.h"
#include "platform/ddraw_config.h"

namespace Pyxa::testing {
namespace {

// Initialises the application before each test, because loading, copying and sharing give no image
// without a display.
class ImageSetTest : public AppFixture {
protected:
    ImageSetTest() { InitApp(); }

    // A w x h PNG whose pixel i is colour + i, with the given alpha.
    std::string WritePng(const std::string& name, int w, int h, std::uint32_t colour, std::uint32_t alpha = 0xFF) {
        ImageLib::Image image(w, h);
        // The mask keeps a carry out of the alpha: 0xFFFFFF + 1 becomes 0. In a 4 pixel wide image
        // pixel (1, 1) is colour + 5.
        for (int i = 0; i < w * h; ++i) image.GetBits()[i] = (alpha << 24) | ((colour + i) & 0xFFFFFF);
        const std::string path = dir.File(name);
        EXPECT_TRUE(ImageLib::SavePngFile(path, image));
        return path;
    }
};

TEST_F(ImageSetTest, TextureHintsComeFromTheNameBeforeItsFirstDot) {
    struct Case {
        const char* path;
        int hint;
    };
    // The tail has to be the last four characters of the name: _888 is the shortest name that
    // fits, Button_4444 ends in 4444, and a tail in a folder's name does not count.
    const Case cases[] = {
        {"gfx/button_444.png", kHintPrefer4444}, {"button_444.big.png", kHintPrefer4444},
        {"Button_4444.png", 0},                  {"_888.png", kHintNever565},
        {"x_444.PNG", kHintPrefer4444},          {"abc.png", 0},
        {"x_444.d/abc.png", 0},                  {"shot_888", kHintNever565},
        {"BUTTON_444X.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new image per case, since a name without a match leaves the hint as it was.
        DDImage image(app.display.get());
        PyxaAppBase::ApplyTextureHints(&image, c.path);
        EXPECT_EQ(image.textureFormatHint, c.hint);
    }
}

TEST_F(ImageSetTest, LoadImageFindsTheAlphaFileAndRecordsThePath) {
    const std::string path = WritePng("pic_444.png", 3, 2, 0x102030);
    // The underscore in front marks the alpha file for pic_444.png. Its first pixel has blue 0x80,
    // which replaces the 0xFF that the picture itself was saved with.
    WritePng("_pic_444.png", 3, 2, 0x000080);
    const std::unique_ptr<DDImage> image = app.LoadImage(path, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->filePath, path);
    EXPECT_EQ(image->GetBits()[0], 0x80102030u);  // the alpha file's blue is the alpha
    EXPECT_EQ(image->textureFormatHint, 0);       // no hints from LoadImage
    EXPECT_EQ(app.LoadImage(dir.File("missing.png"), true), nullptr);
}

TEST_F(ImageSetTest, LoadImageWithAlphaTakesHintsButNoPath) {
    const std::string colour = WritePng("glow_888.png", 2, 2, 0x405060);
    const std::string alpha = WritePng("mask.png", 2, 2, 0x000011);
    const std::unique_ptr<DDImage> image = app.LoadImageWithAlpha(colour, alpha);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x11405060u);
    EXPECT_EQ(image->textureFormatHint, kHintNever565);
    EXPECT_TRUE(image->filePath.empty());
    EXPECT_EQ(app.LoadImageWithAlpha(colour, dir.File("nomask.png")), nullptr);  // a named alpha must load
}

TEST_F(ImageSetTest, CopyImageRectTakesThePixelsAndTheCels) {
    const std::unique_ptr<DDImage> source = app.LoadImage(WritePng("strip.png", 4, 2, 0x000100), true);
    ASSERT_NE(source, nullptr);
    source->numCols = 4;
    // Row 1, columns 1 and 2 of a 4 pixel wide source: 1 * 4 + 1 = 5, so the part holds pixels 5
    // and 6.
    const std::unique_ptr<DDImage> part = app.CopyImageRect(source.get(), Rect(1, 1, 2, 1));
    ASSERT_EQ(part->GetWidth(), 2);
    ASSERT_EQ(part->GetHeight(), 1);
    EXPECT_EQ(part->GetBits()[0], source->GetBits()[5]);
    EXPECT_EQ(part->GetBits()[1], source->GetBits()[6]);
    // The column count is carried over as it is, though the part is just 2 pixels wide.
    EXPECT_EQ(part->numCols, 4);
    const std::unique_ptr<DDImage> whole = app.DuplicateImage(source.get());
    EXPECT_EQ(std::vector<std::uint32_t>(whole->GetBits(), whole->GetBits() + 8),
              std::vector<std::uint32_t>(source->GetBits(), source->GetBits() + 8));
}

TEST_F(ImageSetTest, SharedImagesIgnoreLetterCaseAndLoadOnce) {
    WritePng("foo.png", 2, 2, 0x123456);
    SharedImageHandle first, second, other;
    bool isNew = false;
    app.AcquireSharedImage(first, dir.File("foo.png"), "v", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetDDImage(), nullptr);
    EXPECT_EQ(first.GetDDImage()->filePath, dir.File("foo.png"));
    // No file was written in this spelling. The lookup finds the record already filled, so nothing
    // is opened.
    app.AcquireSharedImage(second, dir.File("FOO.PNG"), "V", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.record, first.record);
    EXPECT_EQ(first.record->refCount, 2);
    app.AcquireSharedImage(other, dir.File("foo.png"), "w", &isNew);
    EXPECT_TRUE(isNew);  // another variant is another record
    EXPECT_NE(other.record, first.record);
}

TEST_F(ImageSetTest, AnExclamationMarkMakesAnEmptyImageAndAMissingFileNone) {
    SharedImageHandle canvas, missing, again;
    app.AcquireSharedImage(canvas, "!canvas", "", nullptr);
    ASSERT_NE(canvas.GetDDImage(), nullptr);
    // The width is 0 until the caller gives the image a size; no file called !canvas is looked
    // for.
    EXPECT_EQ(canvas.GetDDImage()->GetWidth(), 0);
    EXPECT_TRUE(canvas.GetDDImage()->filePath.empty());

    bool isNew = false;
    app.AcquireSharedImage(missing, dir.File("gone.png"), "", &isNew);
    // New although nothing could be loaded: the flag speaks of the record, not of the image.
    EXPECT_TRUE(isNew);
    EXPECT_EQ(missing.GetImage(), nullptr);
    WritePng("gone.png", 1, 1, 0);  // the record stays without image: no second load
    app.AcquireSharedImage(again, dir.File("gone.png"), "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.record, missing.record);
    EXPECT_EQ(again.GetImage(), nullptr);
}

// Either thread may make the record and either may load it; the other has to wait until the image
// is there.
TEST_F(ImageSetTest, TwoThreadsAskingForOneKeyShareOneLoadedRecord) {
    const std::string path = WritePng("race.png", 64, 64, 0x010203);
    for (int round = 0; round < 20; ++round) {
        // A new variant gives a new key per round; with one key the race would be over after the
        // first round.
        const std::string variant = std::to_string(round);
        SharedImageHandle a, b;
        bool newA = false, newB = false;
        // Holds the second thread back until the first is about to ask, which brings the two calls
        // close together.
        std::atomic<bool> go{false};
        std::thread other([&] {
            while (!go) std::this_thread::yield();
            app.AcquireSharedImage(b, path, variant, &newB);
        });
        go = true;
        app.AcquireSharedImage(a, path, variant, &newA);
        // b and newB belong to the other thread until it is joined.
        other.join();
        EXPECT_NE(newA, newB);
        EXPECT_EQ(a.record, b.record);
        ASSERT_NE(a.GetDDImage(), nullptr);  // both see the filled record
        ASSERT_NE(b.GetDDImage(), nullptr);
        EXPECT_EQ(b.GetDDImage()->GetWidth(), 64);
    }
}

TEST_F(ImageSetTest, FontLayerImagesAreSharedImages) {
    const std::string path = WritePng("layer.png", 8, 8, 0xFFFFFF);
    bool newly = false;
    std::shared_ptr<Image> first = app.AcquireImage(path, &newly);
    EXPECT_TRUE(newly);
    std::shared_ptr<Image> second = app.AcquireImage(path, &newly);
    EXPECT_FALSE(newly);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get());
    SharedImageHandle handle;
    app.AcquireSharedImage(handle, path, "", nullptr);
    // Three: first, second and handle. Each AcquireImage call makes a handle of its own, and
    // dropping the last pointer to it destroys that handle and lowers the count.
    EXPECT_EQ(handle.record->refCount, 3);
    first.reset();
    EXPECT_EQ(handle.record->refCount, 2);
    EXPECT_EQ(app.AcquireImage(dir.File("none.png"), &newly), nullptr);
}

TEST_F(ImageSetTest, VideoStatsCountImagesAndTexturesByFormat) {
    // Being built on the display puts an image into the set that the statistics walk.
    DDImage a(app.display.get()), b(app.display.get());
    TextureData textures[2];
    textures[0].pixelFormat = kFormatA8R8G8B8;
    textures[0].textureMemory = 4096 * 1024;
    textures[1].pixelFormat = kFormatR5G6B5;
    textures[1].textureMemory = 3 * 1024;
    a.textureData = &textures[0];
    b.textureData = &textures[1];
    const std::string text = app.VideoStatsText();
    // The array was declared after the images and is destroyed before them, so their destructors
    // must not find these pointers.
    a.textureData = b.textureData = nullptr;
    EXPECT_NE(text.find("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\n"), std::string::npos) << text;
    // The expected count is read from the set, since the application may hold images of its own.
    EXPECT_NE(text.find(FormatString("Num Images: %d\r\n", static_cast<int>(app.imageSet.size()))), std::string::npos);
    EXPECT_NE(text.find("Video Memory: 0/0 KB\r\n"), std::string::npos);  // no DirectDraw object
    EXPECT_NE(text.find("Texture Memory: 4,099 KB\r\n"), std::string::npos);
    EXPECT_NE(text.find("A8R8G8B8: 1 - 4,096 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 1 - 3 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos);
}

TEST_F(ImageSetTest, F8ShowsTheStatisticsInABox) {
    app.ShowVideoStats();
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Video Stats");
    // rfind with position 0 can match at the start alone, so this is a test for a prefix.
    EXPECT_EQ(shown[0].text.rfind("3D-Mode is", 0), 0u);
}

TEST(AppTexturesTest, In3DTheTexturesKeepTheOnlyCopyOfAnImagesPixels) {
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ddraw::ScopedDDrawConfig config;
    config->desktopWidth = 640;
    config->desktopHeight = 480;
    TestApp app;
    app.display = std::make_unique<DDInterface>(&app);
    app.display->Set3D(true);
    ASSERT_EQ(app.display->Init(nullptr, true), DDInterface::RESULT_OK);
    // Without hardware 3D there would be no textures to hold the pixels, and the rest would prove
    // nothing.
    ASSERT_TRUE(app.IsHardware3DOn());
    {
        // 24 pixels, no two alike: for i = 17 red is 0x10, green 0x10 and blue 0x30, which gives
        // 0xFF101030. A misplaced pixel would therefore show.
        std::vector<std::uint32_t> pixels(6 * 4);
        // Channels with only their high four bits set survive every texture format.
        for (std::uint32_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | (i & 15) << 20 | (i >> 4) << 12 | (i * 3 & 15) << 4;
        DDImage image(app.display.get());
        image.SetBits(pixels.data(), 6, 4, true);
        // Before the textures exist the pixels stay.
        image.DropBits();
        ASSERT_NE(image.bits, nullptr);
        ASSERT_TRUE(app.display->GetD3D()->PrepareImage(&image));
        EXPECT_TRUE(app.TextureHoldsPixels(&image));
        // With the textures holding the pixels, DropBits now frees them; the same call above had
        // to keep them.
        image.DropBits();
        EXPECT_EQ(image.bits, nullptr);
        // Read back from the textures when asked for again.
        const std::uint32_t* back = image.GetBits();
        EXPECT_EQ(std::vector<std::uint32_t>(back, back + pixels.size()), pixels);
        // Changed pixels are no longer in the textures.
        image.MarkBitsChanged();
        EXPECT_FALSE(app.TextureHoldsPixels(&image));
    }
    // The image was destroyed at the end of the block above, before the display it was made for is
    // taken down.
    app.display->Cleanup();
}

}  // namespace
}  // namespace Pyxa::testing
