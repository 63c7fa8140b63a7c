/*
 * Exercises loading, alpha merging, PNG decoding and PNG writing with small pictures built in
 * memory. Most tests write encoded bytes under a chosen name into a TempDir, load them through the
 * library's public functions and compare pixels as 0xAARRGGBB. Damaged inputs are made by cutting
 * good files, by patching header bytes or by assembling chunks by hand. TracingApp captures the
 * log lines of failed loads. Where a test changes the current folder or AlphaOnlyColor, which the
 * whole process shares, it restores the value before checking the result.
 */
#include "framework/assets/image_lib.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/app/kr_win_app.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/folder_sync_recorder.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using testing::EncodePng;
using kr_testing::TempDir;

// A w x h RGBA PNG whose every pixel is (r, g, b, a).
std::vector<std::uint8_t> SolidPng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < w * h; ++i) samples.insert(samples.end(), {r, g, b, a});
    return EncodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, samples);
}

TEST(ImageLibDispatch, ExtensionPicksLoaderAndOpensLowerCaseName) {
    TempDir dir;
    dir.WriteBytes("pic.png", SolidPng(1, 1, 1, 2, 3));
    // The extension ".PNG" matches its loader in any case, but the name then opened is the base
    // plus the table's own ".png".
    ImagePtr image = LoadImageFile(dir.File("pic.PNG"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF010203u);
    // An extension in the path is binding: .tif has no loader and .gif has no file, and neither
    // falls back to the pic.png beside them.
    EXPECT_FALSE(LoadImageFile(dir.File("pic.tif"), false));
    EXPECT_FALSE(LoadImageFile(dir.File("pic.gif"), false));
}

TEST(ImageLibDispatch, NoExtensionTriesLoadersInOrderAndNeverTga) {
    TempDir dir;
    dir.WriteBytes("pic.tga", SolidPng(1, 1, 9, 9, 9));  // never loads, whatever it holds
    EXPECT_FALSE(LoadImageFile(dir.File("pic"), false));
    dir.WriteBytes("pic.png", SolidPng(2, 1, 0, 0, 0));
    // A BMP later in the order loses to the PNG.
    dir.WriteBytes("pic.bmp", SolidPng(3, 1, 0, 0, 0));
    // The .tga comes first in the order and fails, so the search has to go on past a damaged file
    // to reach the PNG, known by its width of 2.
    ImagePtr image = LoadImageFile(dir.File("pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 2);
}

TEST(ImageLibDispatch, DotInFolderIsNoExtension) {
    TempDir dir;
    dir.WriteBytes("dir.old/pic.png", SolidPng(1, 1, 5, 6, 7));
    // If the folder's dot counted, the extension would be ".old/pic", which matches no loader, and
    // the load would fail.
    ImagePtr image = LoadImageFile(dir.File("dir.old/pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF050607u);
}

TEST(ImageLibAlpha, AlphaSearchTriesFileNameThenWholePath) {
    TempDir dir;
    dir.WriteBytes("fonts/big.png", SolidPng(1, 1, 10, 20, 30));
    const std::string colour = dir.File("fonts/big.png");
    // Only the alpha picture's blue byte, 0x40, is used. The colour 10, 20, 30 is 0A, 14, 1E in
    // hex, which gives 0x400A141E.
    dir.WriteBytes("fonts/_big.png", SolidPng(1, 1, 0, 0, 0x40));
    ImagePtr image = LoadImageFile(colour, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x400A141Eu);
}

TEST(ImageLibAlpha, WholePathAlphaUsedWhenFileNameAlphaMissing) {
    TempDir dir;
    const std::string root = dir.File("");
    dir.WriteBytes("fonts/big.png", SolidPng(1, 1, 10, 20, 30));
    dir.WriteBytes("_fonts/big.png", SolidPng(1, 1, 0, 0, 0x22));
    // Relative names make "_" + whole path land in the folder.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    // The first candidate, "fonts/_big.png", does not exist here, so the search moves on to
    // "_fonts/big.png" with blue 0x22.
    ImagePtr image = LoadImageFile("fonts/big.png", true);
    // Restored before the ASSERT below, which would leave the test early on failure and keep later
    // tests in the wrong folder.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x220A141Eu);
}

TEST(ImageLibAlpha, AlphaOnlyGivesWhiteWithBlueAsAlpha) {
    TempDir dir;
    dir.WriteBytes("_pic.png", SolidPng(2, 2, 0xAA, 0xBB, 0x33));
    // There is no pic.png, so the colour load fails, yet the call succeeds with the alpha picture
    // alone. Its red and green, AA and BB, are dropped in favour of white.
    ImagePtr image = LoadImageFile(dir.File("pic.png"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[3], 0x33FFFFFFu);
}

// The pair 2 x 1 and 1 x 2 has equal pixel counts, so this also shows that width and height are
// compared, not just the totals.
TEST(ImageLibAlpha, MergeRules) {
    auto make = [](int w, int h, std::uint32_t value) {
        ImagePtr image = CreateImage(w, h);
        for (int i = 0; i < w * h; ++i) image->GetBits()[i] = value;
        return image;
    };
    EXPECT_FALSE(MergeAlpha(nullptr, nullptr));
    EXPECT_EQ(MergeAlpha(make(1, 1, 0x11223344), nullptr)->GetBits()[0], 0x11223344u);
    EXPECT_EQ(MergeAlpha(make(2, 1, 0xFF223344), make(2, 1, 0x00000080))->GetBits()[1], 0x80223344u);
    // Another size leaves the colour image's own alpha.
    EXPECT_EQ(MergeAlpha(make(2, 1, 0x7F223344), make(1, 2, 0x00000080))->GetBits()[0], 0x7F223344u);
    AlphaOnlyColor = 0x123456;
    ImagePtr alphaOnly = MergeAlpha(nullptr, make(1, 1, 0xFFFFFF40));
    // The merge has already written the fill into the pixels, so the white default can come back
    // before the check.
    AlphaOnlyColor = 0xFFFFFF;
    EXPECT_EQ(alphaOnly->GetBits()[0], 0x40123456u);
}

TEST(ImageLibAlpha, NamedAlphaMustLoad) {
    TempDir dir;
    dir.WriteBytes("c.png", SolidPng(1, 1, 1, 1, 1));
    dir.WriteBytes("a.png", SolidPng(1, 1, 0, 0, 0x10));
    // A named file that is missing fails the load on either side, even though the other picture is
    // good. An empty path, as in the checks that follow, means that side is not wanted.
    EXPECT_FALSE(LoadImageAndAlpha(dir.File("c.png"), dir.File("missing.png")));
    EXPECT_FALSE(LoadImageAndAlpha(dir.File("missing.png"), dir.File("a.png")));
    EXPECT_EQ(LoadImageAndAlpha(dir.File("c.png"), "")->GetBits()[0], 0xFF010101u);
    EXPECT_EQ(LoadImageAndAlpha(dir.File("c.png"), dir.File("a.png"))->GetBits()[0], 0x10010101u);
    EXPECT_EQ(LoadImageAndAlpha("", dir.File("a.png"))->GetBits()[0], 0x10FFFFFFu);
}

TEST(ImageLibPng, GreyIsOpaqueGreyAndPaletteKeepsTransparency) {
    TempDir dir;
    dir.WriteBytes("grey.png", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80}));
    ImagePtr grey = LoadPng(dir.File("grey.png"));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetBits()[1], 0xFF808080u);
    // The six palette bytes are two RGB entries. Only the first has a transparency value, 0; PNG
    // treats entries beyond that list as opaque, hence FF for the second.
    dir.WriteBytes("pal.png", EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, false, {1, 2, 3, 4, 5, 6}, {0x00}));
    ImagePtr pal = LoadPng(dir.File("pal.png"));
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->GetBits()[0], 0x00010203u);
    EXPECT_EQ(pal->GetBits()[1], 0xFF040506u);
}

TEST(ImageLibPng, SixteenBitAndInterlacedFilesDecode) {
    TempDir dir;
    std::vector<std::uint8_t> wide;
    // Samples are 16 bits with the high byte first, and the decoder keeps that byte: 12 00 becomes
    // 12. The side of 9 goes beyond one 8 x 8 interlace block, and pixel 80, the last one, lies in
    // the partial block.
    for (int i = 0; i < 9 * 9; ++i) wide.insert(wide.end(), {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0xFF, 0xFF});
    dir.WriteBytes("wide.png", EncodePng(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, wide, true));
    ImagePtr image = LoadPng(dir.File("wide.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[80], 0xFF123456u);
}

TEST(ImageLibPng, DamagedFilesGiveNothing) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = SolidPng(64, 64, 1, 2, 3);
    // The cuts leave nothing, the signature alone, part of the header chunk (which ends at byte
    // 33), half the file, and a file without its 12-byte end chunk and the 8 bytes before it.
    for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{30}, bytes.size() / 2, bytes.size() - 20}) {
        dir.WriteBytes("cut.png", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(LoadPng(dir.File("cut.png"))) << cut;
    }
    // A header claiming a huge size is refused before any allocation.
    std::vector<std::uint8_t> huge = SolidPng(1, 1, 0, 0, 0);
    huge[16] = 0x7F;  // width's top byte, with the header's checksum made good
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, 17 in all, and is
    // stored at 29 with its high byte first. Left stale, it could get the file refused for the
    // checksum and not for the size.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    dir.WriteBytes("huge.png", huge);
    EXPECT_FALSE(LoadPng(dir.File("huge.png")));
}

// A PNG chunk: its length (the data's own unless given), type, data and
// checksum (left out when the data is cut short of the length).
std::vector<std::uint8_t> PngChunk(const char* type, const std::vector<std::uint8_t>& data,
                                   std::int64_t declared = -1) {
    // A declared length that differs from the data's makes a chunk that ends inside what it claims
    // to hold.
    const auto length = static_cast<std::uint32_t>(declared < 0 ? static_cast<std::int64_t>(data.size()) : declared);
    std::vector<std::uint8_t> chunk;
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (length != data.size()) return chunk;
    // A PNG checksum covers type and data but not the length, so the first 4 bytes are skipped.
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return chunk;
}

// A 1 x 1 PNG's signature and header chunk, then a zTXt chunk that declares
// 2 GB and ends there: 41 bytes.
std::vector<std::uint8_t> PngDeclaringAHugeTextChunk() {
    return testing::Cat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                         PngChunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}),
                         PngChunk("zTXt", {}, 0x7FFFFFFF)});
}

TEST(ImageLibPng, AChunkThatDeclaresGigabytesIsRefusedWithoutTheMemory) {
    const std::vector<std::uint8_t> bytes = PngDeclaringAHugeTextChunk();
    // 8 bytes of signature, 25 of header chunk (4 length, 4 type, 13 data, 4 checksum) and 8 of
    // the zTXt chunk's length and type.
    ASSERT_EQ(bytes.size(), 41u);
    // The same bytes are a kept input of the PNG fuzz target.
    std::ifstream kept(KR_SOURCE_DIR "/fuzz/png/crashes/crash-ztxt-declares-2gb", std::ios::binary);
    // A kept file that cannot be opened reads as empty and fails this comparison too.
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(kept), {}), bytes);
    // Some versions of libpng allocate and clear the chunk's 2 GB before
    // their read fails; the file is damaged whichever libpng reads it.
    LoadError why = LoadError::kNone;
    // ChunksFitTheFile refuses this before libpng is set up: at offset 33 the chunk claims
    // 0x7FFFFFFF bytes, while 41 - 33 - 8 = 0 remain.
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), &why));
    EXPECT_EQ(why, LoadError::kDamaged);
}

TEST(ImageLibPng, LargeOrInflatingTextChunksAreSkippedAndThePictureLoads) {
    const std::vector<std::uint8_t> good = SolidPng(2, 2, 1, 2, 3);
    // 4 MB of text, and a compressed text that inflates to 8 MB.
    std::vector<std::uint8_t> text = {'k', 0};
    // Four times kPngChunkBytes, so libpng has to skip the chunk and not keep it.
    text.resize(text.size() + (4u << 20), 'x');
    // A zTXt chunk holds the keyword, a zero byte, the compression method 0 and then the zlib
    // stream added below.
    std::vector<std::uint8_t> bomb = {'k', 0, 0};
    {
        const std::vector<std::uint8_t> zeros(8u << 20, 0);
        uLongf packed = compressBound(static_cast<uLong>(zeros.size()));
        std::vector<std::uint8_t> deflated(packed);
        // packed goes in as the buffer's capacity and comes back as the stream's real length,
        // which limits the copy below.
        ASSERT_EQ(compress2(deflated.data(), &packed, zeros.data(), static_cast<uLong>(zeros.size()), Z_BEST_SPEED), Z_OK);
        bomb.insert(bomb.end(), deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(packed));
    }
    for (const auto& extra : {PngChunk("tEXt", text), PngChunk("zTXt", bomb)}) {
        // The extra chunk goes before the picture data, so the decoder has to get past it to reach
        // any pixel.
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + 33);  // signature and header chunk
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        bytes.insert(bytes.end(), good.begin() + 33, good.end());
        LoadError why = LoadError::kNone;
        ImagePtr image = DecodePng(bytes.data(), bytes.size(), &why);
        ASSERT_TRUE(image) << LoadErrorText(why);
        EXPECT_EQ(image->GetBits()[3], 0xFF010203u);
    }
}

TEST(ImageLibPng, SaveThenLoadKeepsEveryPixel) {
    TempDir dir;
    ImagePtr image = CreateImage(3, 2);
    // The values mix alpha levels with unequal channels: swapped red and blue would spoil
    // 0x80FF0000, and colour multiplied by alpha would change 0x12345678.
    const std::uint32_t pixels[] = {0x00000000, 0xFFFFFFFF, 0x80FF0000, 0x4000FF00, 0xC00000FF, 0x12345678};
    std::copy(std::begin(pixels), std::end(pixels), image->GetBits());
    ASSERT_TRUE(SavePngFile(dir.File("out.png"), *image));
    ImagePtr back = LoadPng(dir.File("out.png"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetWidth(), 3);
    ASSERT_EQ(back->GetHeight(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->GetBits()[i], pixels[i]) << i;
    // The temporary file is created beside the target, so a missing folder makes the save fail at
    // its first step.
    EXPECT_FALSE(SavePngFile(dir.File("no/such/folder/out.png"), *image));
}

TEST(ImageLibPngWriter, TheRenameIsMadeDurable) {
    TempDir dir;
    ImagePtr image = CreateImage(2, 2);
    // A rename changes the folder's entries, so it is sure to survive a crash only once the folder
    // itself is synced. The recorder is set up before the save to cover that moment.
    kr_testing::FolderSyncRecorder syncs;
    ASSERT_TRUE(SavePngFile(dir.File("shot.png"), *image));
    EXPECT_TRUE(syncs.Saw(dir.Path()));
}

TEST(ImageLibDispatch, FindsFilesWhateverTheLetterCaseOnDisk) {
    TempDir dir;
    dir.WriteBytes("Pics/X.PNG", SolidPng(1, 1, 1, 2, 3));
    dir.WriteBytes("Pics/y.Jpg", testing::EncodeSolidJpeg(2, 2, 3, {9, 9, 9}));
    // "PICS/x" differs in the folder's case and has no extension, so the .tga and .jpg loaders
    // find nothing before .png matches X.PNG.
    for (const char* name : {"pics/x.png", "PICS/x", "Pics/X.Png"}) {
        ImagePtr image = LoadImageFile(dir.File(name), false);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->GetBits()[0], 0xFF010203u) << name;
    }
    EXPECT_TRUE(LoadImageFile(dir.File("pics/Y.JPG"), false));
    EXPECT_TRUE(LoadImageFile(dir.File("PICS/y"), false));
}

// An application that keeps its debug lines.
class TracingApp : public KrWinApp {
public:
    TracingApp() : KrWinApp("ImageLibTest") {}
    int InitKrApp() override { return 1; }
    void ShutdownKrApp() override {}
    int Run() override { return 0; }
    void DebugTrace(const char* format, ...) override {
        char line[1024];
        va_list args;
        va_start(args, format);
        // vsnprintf cuts a line at 1023 characters and still terminates it, so a very long path
        // would lose its end, where the file name stands.
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

TEST(ImageLibDispatch, AFailedLoadSaysWhyToTheCallerAndTheLog) {
    TempDir dir;
    // Seven bytes are too few for the chunk check in DecodePng, so libpng itself has to turn this
    // file down.
    dir.WriteBytes("damaged.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    // A header declaring a picture far beyond the limits.
    auto huge = testing::EncodeBmp(1, 1, 24, {}, {1, 2, 3, 0});
    // A BMP stores its width at offset 18, low byte first: FF FF FF 00 is 16777215, far above the
    // side limit of 32768 and still positive.
    huge[18] = huge[19] = huge[20] = 0xFF;
    huge[21] = 0x00;
    dir.WriteBytes("huge.bmp", huge);
    TracingApp app;
    struct Case {
        const char* name;
        LoadError why;
        const char* text;
    } cases[] = {
        {"missing.png", LoadError::kMissing, "missing"},
        {"damaged.png", LoadError::kDamaged, "damaged"},
        {"huge.bmp", LoadError::kTooLarge, "too large"},
        {"damaged", LoadError::kDamaged, "damaged"},  // every loader ran; the one that found a file says why
    };
    for (const Case& c : cases) {
        app.lines.clear();
        LoadError why = LoadError::kNone;
        EXPECT_FALSE(LoadImageFile(dir.File(c.name), true, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        // The alpha searches fail as well, but they run without a reason pointer and never reach
        // Report, so one load leaves one line.
        ASSERT_EQ(app.lines.size(), 1u) << c.name;
        EXPECT_NE(app.lines[0].find(c.text), std::string::npos) << app.lines[0];
        EXPECT_NE(app.lines[0].find(c.name), std::string::npos) << app.lines[0];
    }
    LoadError why = LoadError::kNone;
    EXPECT_FALSE(LoadImageAndAlpha(dir.File("missing.png"), "", &why));
    EXPECT_EQ(why, LoadError::kMissing);
}

TEST(ImageLibDispatch, PicturesDecodeFromMemoryWithoutAFile) {
    const auto png = SolidPng(2, 1, 4, 5, 6);
    ImagePtr image = DecodeImage(".PNG", png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[1], 0xFF040506u);
    LoadError why = LoadError::kNone;
    EXPECT_FALSE(DecodeImage(".tif", png.data(), png.size(), &why));
    EXPECT_EQ(why, LoadError::kMissing);
    // The extension alone picks the decoder, not the content: good PNG bytes are damaged data to
    // the GIF decoder, while ".tif" above finds no decoder at all.
    EXPECT_FALSE(DecodeImage(".gif", png.data(), png.size(), &why));
    EXPECT_EQ(why, LoadError::kDamaged);
}

}  // namespace
}  // namespace ImageLib
