/*
 * Checks how an image holds its pixels in several forms (32-bit, palettised, display format,
 * mirrored, or only in a texture) and how GetBits brings the 32-bit pixels back from whichever is
 * left. Most tests fill an image, ask for a conversion or a derived buffer, and then look directly
 * at the fields to see which buffers exist, so they pin internal state as well as results. Others
 * follow the transparency flags, which change when a scan runs after a change is marked. A fake
 * host plays the application and controls the display, the 3D mode and the texture read-back.
 */
#include "framework/graphics/memory_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/display_format.h"
#include "framework/graphics/testing/fake_image_host.h"

namespace Pyxa {
namespace {

using testing::Display565;
using testing::Display8888;
using testing::FakeImageHost;
using testing::MakeImage;

// Works for any buffer with one 32-bit value per pixel. The pointer must have width * height
// entries; the guard word behind them is not copied.
std::vector<uint32_t> Pixels(const MemoryImage& image, const uint32_t* p) {
    return std::vector<uint32_t>(p, p + image.width * image.height);
}

// Widens the bytes to int, so that the counts compare with plain lists of numbers.
std::vector<int> Runs(const uint8_t* runs, int count) { return std::vector<int>(runs, runs + count); }

// The host is declared outside the inner scope because it must outlive the image, which takes
// itself off the host's list when destroyed.
TEST(MemoryImageTest, RegistersWithItsApplicationForItsLifetime) {
    FakeImageHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.images.count(&image), 1u);
    }
    EXPECT_TRUE(host.images.empty());
    EXPECT_EQ(host.released.size(), 1u);
}

TEST(MemoryImageTest, ConstructorWithoutArgumentsBindsToTheDefaultApplication) {
    FakeImageHost host;
    SetDefaultImageHost(&host);
    {
        MemoryImage image;
        EXPECT_EQ(image.app, &host);
        EXPECT_EQ(host.images.size(), 1u);
    }
    // The default is global state. Leaving it set would give later tests a pointer to a host that
    // no longer exists.
    SetDefaultImageHost(nullptr);
}

TEST(MemoryImageTest, CreateThenGetBitsGivesAClearedImageWithGuardWord) {
    MemoryImage image(nullptr);
    image.Create(4, 4);
    // A new image starts with both flags set, which fits its cleared pixels until something is
    // drawn.
    EXPECT_TRUE(image.hasTransparency);
    EXPECT_TRUE(image.hasTranslucency);
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(Pixels(image, bits), std::vector<uint32_t>(16, 0u));
    // Entry 16 is the first one past the 4 x 4 pixels.
    EXPECT_EQ(bits[16], MemoryImage::kGuardWord);
}

TEST(MemoryImageTest, NegativeOrZeroSizesGiveAnEmptyImage) {
    MemoryImage image(nullptr);
    image.Create(-3, 5);
    EXPECT_EQ(image.width, 0);
    // An empty image still returns a valid buffer; with no pixels before it, the guard word is the
    // first entry.
    EXPECT_EQ(image.GetBits()[0], MemoryImage::kGuardWord);
    image.SetBits(nullptr, 0, -1, true);
    EXPECT_EQ(image.PixelCount(), 0);
    // A pixel count beyond the int range (a damaged file's header) is no size either.
    image.Create(70000, 70000);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    // The product is exactly 2 to the power 32, which would wrap to 0 in 32 bits, so the size has
    // to be checked in a wider type. No pixels are passed, so the size must be refused before
    // anything is copied.
    image.SetBits(nullptr, 65536, 65536, false);
    EXPECT_EQ(image.PixelCount(), 0);
}

// Each entry is the number of equal-class pixels from there to the end of the run, limited by the
// byte it is kept in. Pixel 45 has exactly 255 left in the row and pixel 46 has 254, which is
// where the cap stops showing.
TEST(MemoryImageTest, AlphaRunsOfLongOpaqueRowAreCappedAt255) {
    auto image = MakeImage(300, 1, std::vector<uint32_t>(300, 0xFF102030));
    const std::vector<int> runs = Runs(image->GetAlphaRuns(), 300);
    for (int i = 0; i < 46; ++i) ASSERT_EQ(runs[i], 255) << i;
    for (int i = 46; i < 300; ++i) ASSERT_EQ(runs[i], 300 - i) << i;
}

// The classes are alpha 0, alpha 255 and everything between; colour does not matter, so the first
// two pixels form one run of 2. In the narrow image the two opaque pixels stand in different rows
// and must not join.
TEST(MemoryImageTest, AlphaRunsFollowTheThreeClassesAndStopAtRowEnds) {
    auto image = MakeImage(4, 2, {0x00000000, 0x00FFFFFF, 0xFF000000, 0x80000000,  //
                                  0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    EXPECT_EQ(Runs(image->GetAlphaRuns(), 8), (std::vector<int>{2, 1, 1, 1, 4, 3, 2, 1}));
    auto narrow = MakeImage(1, 3, {0xFF000000, 0xFF000000, 0});
    EXPECT_EQ(Runs(narrow->GetAlphaRuns(), 3), (std::vector<int>{1, 1, 1}));
}

// The first two pixels add nothing and form a run of 2, although only one of them is clear. The
// other three each leave some colour and form a run of 3, whatever their alpha.
TEST(MemoryImageTest, AdditiveRunsFollowTheColourBitsOfTheDisplayFormat) {
    // Alpha 0 premultiplies the colour away; black adds nothing.
    auto image = MakeImage(5, 1, {0xFF000000, 0x00FFFFFF, 0xFF010000, 0xFF000100, 0x80808080});
    const NativeDisplay display = Display8888();
    EXPECT_EQ(Runs(image->GetAdditiveRuns(&display), 5), (std::vector<int>{2, 1, 3, 2, 1}));
}

TEST(MemoryImageTest, DisplayFormatConversionTable) {
    struct Case {
        uint32_t argb;
        bool use565;
        uint32_t native;
        uint32_t back;
    };
    // Converting multiplies the colour by alpha, and converting back cannot restore the lost bits:
    // at alpha 1, red 255 is stored as 1 and returns as 128. In the 565 rows the alpha stays in
    // the top byte. For the last row the multiplied channels 0x80, 0x40 and 0x20 shrink to 16, 16
    // and 4, which pack to 0x8204.
    const Case cases[] = {
        {0xFFFFFFFF, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x00FFFFFF, false, 0x00000000, 0x00000000},
        {0x80FF8040, false, 0x80804020, 0x80FE7F3F},
        {0x01FF0000, false, 0x01010000, 0x01800000},
        {0xFFFFFFFF, true, 0xFF00FFFF, 0xFFF8FCF8},
        {0x80FF8040, true, 0x80008204, 0x80F87C38},
    };
    for (const Case& c : cases) {
        const NativeDisplay d = c.use565 ? Display565() : Display8888();
        EXPECT_EQ(ToDisplayFormat(c.argb, d), c.native) << std::hex << c.argb;
        EXPECT_EQ(FromDisplayFormat(c.native, d), c.back) << std::hex << c.argb;
    }
}

TEST(MemoryImageTest, PalettizeSucceedsWithExactly256Colours) {
    std::vector<uint32_t> pixels;
    // The greys run from white down to black, so first appearance is the reverse of order by
    // value, and indices taken from the sorted position would fail below. The pixel added after
    // the loop repeats a known colour and must not count as a 257th.
    for (uint32_t i = 0; i < 256; ++i) pixels.push_back(0xFF000000 | (255 - i) * 0x10101);
    pixels.push_back(pixels[3]);
    auto image = MakeImage(257, 1, pixels);
    ASSERT_TRUE(image->Palettize());
    EXPECT_TRUE(image->palettizeWanted);
    EXPECT_FALSE(image->bits);
    // Indices follow the order of first appearance.
    EXPECT_EQ(image->paletteIndices[0], 0);
    EXPECT_EQ(image->paletteIndices[255], 255);
    EXPECT_EQ(image->paletteIndices[256], 3);
    EXPECT_EQ(image->palette[1], pixels[1]);

    // Expanding gives the same pixels back and drops the palette; the wish
    // survives and is carried out again.
    EXPECT_EQ(Pixels(*image, image->GetBits()), pixels);
    EXPECT_FALSE(image->palette);
    EXPECT_TRUE(image->palettizeWanted);
    image->ApplyPendingConversions();
    EXPECT_TRUE(image->IsPalettised());
}

TEST(MemoryImageTest, PalettizeFailsWith257ColoursAndKeepsTheBits) {
    std::vector<uint32_t> pixels;
    // Steps of 97 stay below 24 bits (256 * 97 = 24832), so all 257 colours differ and the last
    // one has no room.
    for (uint32_t i = 0; i < 257; ++i) pixels.push_back(0xFF000000 | i * 97);
    auto image = MakeImage(257, 1, pixels);
    EXPECT_FALSE(image->Palettize());
    EXPECT_FALSE(image->palettizeWanted);
    EXPECT_FALSE(image->palette);
    EXPECT_FALSE(image->paletteIndices);
    // A fatal check, because the comparison below only means something if the original bits were
    // never given up.
    ASSERT_TRUE(image->bits);
    EXPECT_EQ(Pixels(*image, image->GetBits()), pixels);
}

// Clear and opaque pixels give runs of 1 and 2 although the buffers hold only indices. Building
// the runs and the display format must not expand the image, so it is still palettised at the end.
TEST(MemoryImageTest, PalettisedImageIsReadThroughItsPaletteByTheCaches) {
    auto image = MakeImage(3, 1, {0x00000000, 0xFF123456, 0xFF123456});
    ASSERT_TRUE(image->Palettize());
    EXPECT_EQ(Runs(image->GetAlphaRuns(), 3), (std::vector<int>{1, 2, 1}));
    const NativeDisplay d = Display8888();
    const uint32_t* native = image->GetDisplayFormatBits(&d);
    EXPECT_EQ(native[1], 0xFF123456u);  // palette entry 1
    EXPECT_TRUE(image->IsPalettised());
}

// Each row is reversed by itself and the rows keep their order. The mirrored buffer ends with the
// guard word too, and turning the option off brings the original order back.
TEST(MemoryImageTest, KeepMirroredBitsHandsOutReversedRowsUntilTurnedOff) {
    auto image = MakeImage(3, 2, {1, 2, 3, 4, 5, 6});
    image->SetKeepMirroredBits(true);
    const uint32_t* mirrored = image->GetBits();
    EXPECT_EQ(Pixels(*image, mirrored), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(mirrored[6], MemoryImage::kGuardWord);
    image->SetKeepMirroredBits(false);
    EXPECT_EQ(Pixels(*image, image->GetBits()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(MemoryImageTest, ForcedTransparencyFlagsSurviveSetBitsWithCommit) {
    MemoryImage image(nullptr);
    // The pixels hold one clear and one opaque pixel, so a scan would give exactly the opposite of
    // both forced flags. The commit in SetBits must therefore leave them alone.
    image.SetTransparencyFlags(false, true);
    const std::vector<uint32_t> pixels = {0, 0xFF000000};
    image.SetBits(pixels.data(), 2, 1, true);
    EXPECT_FALSE(image.hasTransparency);
    EXPECT_TRUE(image.hasTranslucency);
    EXPECT_TRUE(image.transparencyForced);
}

// Alpha 0 sets only the transparency flag and a partial alpha such as 0x7F only the translucency
// flag, so the mixed image needs one pixel of each.
TEST(MemoryImageTest, RescanFindsTransparentAndTranslucentPixels) {
    auto opaque = MakeImage(2, 1, {0xFF000000, 0xFFFFFFFF});
    EXPECT_FALSE(opaque->hasTransparency);
    EXPECT_FALSE(opaque->hasTranslucency);
    auto mixed = MakeImage(2, 1, {0x00000000, 0x7F000000});
    EXPECT_TRUE(mixed->hasTransparency);
    EXPECT_TRUE(mixed->hasTranslucency);
}

// Changes confined to areas: an image known to be opaque is scanned only
// where it changed, and the flags still follow the pixels exactly.
TEST(MemoryImageTest, AreaChangesAreScannedExactly) {
    constexpr uint32_t kOpaque = 0xFF112233, kClear = 0x00000000, kHalf = 0x80445566;
    struct Poke {
        int x, y;
        uint32_t value;
    };
    // The image is 8 x 6 and opaque, apart from the one pixel that may start clear. The last two
    // cases start with a clear pixel, so scanning the marked area alone is not enough: the flag
    // must go when that pixel is covered and stay when the change lies elsewhere.
    const struct Case {
        const char* name;
        bool startTransparent;    // pixel (7, 5) starts transparent
        std::vector<Poke> pokes;
        std::vector<Rect> areas;  // each marked with MarkBitsChangedIn
        bool markWhole;           // then MarkBitsChanged
        bool transparency, translucency;
    } cases[] = {
        {"translucent pixel in the area", false, {{2, 1, kHalf}}, {Rect(1, 1, 3, 2)}, false, false, true},
        {"transparent pixel in the area", false, {{3, 2, kClear}}, {Rect(1, 1, 3, 2)}, false, true, false},
        {"opaque redraw stays opaque", false, {{2, 1, kOpaque}}, {Rect(0, 0, 8, 6)}, false, false, false},
        {"first of two areas", false, {{0, 0, kHalf}}, {Rect(0, 0, 1, 1), Rect(6, 4, 2, 2)}, false, false, true},
        {"last of two areas", false, {{7, 5, kClear}}, {Rect(0, 0, 1, 1), Rect(6, 4, 2, 2)}, false, true, false},
        {"area beyond the image", false, {{7, 5, kHalf}}, {Rect(5, 3, 100, 100)}, false, false, true},
        {"a whole change scans everything", false, {{7, 5, kHalf}}, {Rect(0, 0, 1, 1)}, true, false, true},
        {"covering the only transparent pixel", true, {{7, 5, kOpaque}}, {Rect(7, 5, 1, 1)}, false, false, false},
        {"transparency elsewhere stays", true, {{0, 0, kHalf}}, {Rect(0, 0, 1, 1)}, false, true, true},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> start(8 * 6, kOpaque);
        // The last entry, 5 * 8 + 7 = 47, is pixel (7, 5).
        if (c.startTransparent) start.back() = kClear;
        MemoryImage image(nullptr);
        image.SetBits(start.data(), 8, 6, true);
        ASSERT_EQ(image.hasTransparency, c.startTransparent) << c.name;
        // All pixels are written before an area is marked, since writing through GetBits tells the
        // image nothing. The marks must then add up: with two areas, a change in either one has to
        // be found.
        for (const Poke& p : c.pokes) image.GetBits()[p.y * 8 + p.x] = p.value;
        for (const Rect& area : c.areas) image.MarkBitsChangedIn(area);
        if (c.markWhole) image.MarkBitsChanged();
        EXPECT_TRUE(image.rescanPending) << c.name;
        image.RescanTransparency();
        EXPECT_EQ(image.hasTransparency, c.transparency) << c.name;
        EXPECT_EQ(image.hasTranslucency, c.translucency) << c.name;
        EXPECT_FALSE(image.rescanPending) << c.name;
    }
}

// A cleared rectangle marks where it cleared: the next scan of an opaque
// screen finds it, wherever it lies.
TEST(MemoryImageTest, AClearedRectangleIsFoundByTheNextScan) {
    const std::vector<uint32_t> opaque(40 * 30, 0xFF000000);
    // The last two rectangles cross the edge of the screen and leave one pixel each, (39, 29) and
    // (0, 10), so the marked area must be clipped in the same way as the clearing.
    for (const Rect& cleared : {Rect(0, 0, 1, 1), Rect(30, 20, 4, 3), Rect(39, 29, 5, 5), Rect(-3, 10, 4, 1)}) {
        MemoryImage screen(nullptr);
        screen.SetBits(opaque.data(), 40, 30, true);
        screen.FillRect(Rect(0, 0, 40, 30), Rgba(1, 2, 3, 255), 0);
        // Settles the screen as opaque first, so the scan after ClearRect depends on the area that
        // call marked.
        screen.RescanTransparency();
        ASSERT_FALSE(screen.hasTransparency);
        screen.ClearRect(cleared);
        screen.RescanTransparency();
        EXPECT_TRUE(screen.hasTransparency) << cleared.x << "," << cleared.y;
    }
}

TEST(MemoryImageTest, MarkBitsChangedDropsDerivedBuffersAndCounts) {
    auto image = MakeImage(2, 1, {0xFF000000, 0});
    image->GetAlphaRuns();
    image->GetAdditiveRuns(nullptr);
    image->SetKeepMirroredBits(true);
    // Read after the buffers are built, so that the single step up can come only from
    // MarkBitsChanged.
    const int before = image->bitsChangedCount;
    image->MarkBitsChanged();
    EXPECT_EQ(image->bitsChangedCount, before + 1);
    EXPECT_TRUE(image->rescanPending);
    EXPECT_FALSE(image->alphaRuns);
    EXPECT_FALSE(image->additiveRuns);
    EXPECT_FALSE(image->nativeBits);
    EXPECT_FALSE(image->mirroredBits);
}

// The 32-bit pixels may go because the display format takes their place. Both pixels are opaque,
// so multiplying by alpha changes nothing and GetBits returns them exactly.
TEST(MemoryImageTest, DropBitsOnSoftwareDisplayKeepsTheDisplayFormat) {
    FakeImageHost host;
    const NativeDisplay d = Display8888();
    host.display = &d;
    auto image = MakeImage(2, 1, {0xFF112233, 0xFFFFFFFF}, &host);
    image->DropBits();
    EXPECT_TRUE(image->dropBitsWanted);
    EXPECT_FALSE(image->bits);
    ASSERT_TRUE(image->nativeBits);
    EXPECT_EQ(Pixels(*image, image->GetBits()), (std::vector<uint32_t>{0xFF112233, 0xFFFFFFFF}));
}

TEST(MemoryImageTest, DropBitsInHardware3DKeepsBitsUnlessTheTextureIsCurrent) {
    FakeImageHost host;
    host.hardware3D = true;
    auto image = MakeImage(1, 1, {0xFF0000FF}, &host);
    image->DropBits();  // no texture data
    EXPECT_TRUE(image->bits);
    // The image must see a texture record that is not null, and the fake host answers the
    // questions about it, so another object's address will do here.
    image->textureData = reinterpret_cast<TextureData*>(&host);  // stands for the 3D path's record
    host.textureCurrent = false;
    image->DropBits();
    EXPECT_TRUE(image->bits);
    // The bits may go only now: while the texture is out of date, they are the only correct copy
    // of the pixels.
    host.textureCurrent = true;
    image->DropBits();
    EXPECT_FALSE(image->bits);
    // GetBits reads the pixels back from the texture.
    host.readBackSucceeds = true;
    host.readBackPixel = 0xFF0000FF;
    EXPECT_EQ(image->GetBits()[0], 0xFF0000FFu);
    EXPECT_EQ(host.readBacks, 1);
    // The pointer never led to a real texture record, so it is cleared before the image is
    // destroyed.
    image->textureData = nullptr;
}

// The host is not told to let the read-back succeed. GetBits must still return a buffer of full
// size, and the old pixels are lost: blue comes back as zeros.
TEST(MemoryImageTest, FailedReadBackLeavesZeroedPixels) {
    FakeImageHost host;
    host.hardware3D = true;
    host.textureCurrent = true;
    auto image = MakeImage(2, 1, {0xFF0000FF, 0xFF0000FF}, &host);
    image->textureData = reinterpret_cast<TextureData*>(&host);
    image->DropBits();
    EXPECT_EQ(Pixels(*image, image->GetBits()), (std::vector<uint32_t>{0, 0}));
    image->textureData = nullptr;
}

// After DropBits the pixels live on only in another form, so that form may be freed only once the
// 32-bit bits are rebuilt from it.
TEST(MemoryImageTest, DropSoftwareBuffersRebuildsBitsFirst) {
    auto image = MakeImage(1, 1, {0xFF445566});
    image->DropBits();
    ASSERT_FALSE(image->bits);
    image->GetAlphaRuns();
    image->DropSoftwareBuffers();
    EXPECT_EQ(image->bits[0], 0xFF445566u);
    EXPECT_FALSE(image->nativeBits);
    EXPECT_FALSE(image->alphaRuns);
    image->GetAlphaRuns();
    image->GetAdditiveRuns(nullptr);
    // The lighter clean-up: it frees the additive runs and keeps the alpha runs, while
    // DropSoftwareBuffers above frees the alpha runs too.
    image->DropExtraBuffers();
    EXPECT_TRUE(image->alphaRuns);
    EXPECT_FALSE(image->additiveRuns);
}

TEST(MemoryImageTest, ClearMakesEveryPixelTransparentBlack) {
    auto image = MakeImage(2, 1, {0xFF445566, 0x12345678});
    image->Clear();
    EXPECT_EQ(Pixels(*image, image->GetBits()), (std::vector<uint32_t>{0, 0}));
}

}  // namespace
}  // namespace Pyxa
