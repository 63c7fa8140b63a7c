/*
 * Exercises ImageFont through real files: each test writes a short font descriptor or widths file
 * into a temporary folder, loads it and checks the parsed FontData, the active layers, the metrics
 * or the blits recorded by a RecordingImage. The fixture saves the strip image that the common
 * descriptor names, and Load puts that descriptor in front of the commands under test.
 * TestFontHost stands between the font and the disk and collects error texts, so tests that expect
 * a good load first check that its list is empty.
 */
#include "framework/assets/image_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

// Loads layer images from disk as memory images and records error popups.
class TestFontHost : public FontHost {
public:
    std::shared_ptr<Image> AcquireImage(const std::string& path, bool* newlyLoaded) override {
        // A failed load returns null without touching newlyLoaded, which is how the missing image
        // case reaches its error message.
        ImageLib::ImagePtr loaded = ImageLib::LoadImageFile(path, false);
        if (!loaded) return nullptr;
        auto image = std::make_shared<MemoryImage>();
        // The pixels are handed to a MemoryImage, so the font gets an image it can stretch and
        // draw from.
        image->SetBits(loaded->GetBits(), loaded->GetWidth(), loaded->GetHeight(), true);
        *newlyLoaded = true;
        return image;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> errors;
};

// A 20 x 10 glyph strip holding A, V, B and C (widths 5, 5, 4, 6).
constexpr const char* kBase =
    "CreateLayer Main;\n"
    "LayerSetImage Main \"strip.png\";\n"
    "CreateHorzSpanRectList Rects (0 0 0 10) (5 5 4 6);\n"
    "LayerSetImageMap Main (\"A\" \"V\" \"B\" \"C\") Rects;\n"
    "LayerSetCharWidths Main (\"A\" \"V\" \"B\" \"C\") (5 5 4 6);\n"
    "LayerSetAscent Main 8;\n";

class ImageFontTest : public ::testing::Test {
protected:
    // Runs before each test body, so the strip exists before any descriptor asks for it. Every one
    // of the 20 x 10 = 200 pixels carries its own index, so no two are equal.
    void SetUp() override {
        ImageLib::ImagePtr strip = ImageLib::CreateImage(20, 10);
        for (int i = 0; i < 200; ++i) strip->GetBits()[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
        ASSERT_TRUE(ImageLib::SavePngFile(folder.File("strip.png"), *strip));
    }

    std::string WriteText(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out. Binary mode keeps the line ends as written.
        std::ofstream(folder.File(name), std::ios::binary) << text;
        return folder.File(name);
    }

    std::unique_ptr<ImageFont> Load(const std::string& extra) {
        const std::string path = WriteText("font.txt", std::string(kBase) + extra);
        return std::make_unique<ImageFont>(&host, nullptr, path);
    }

    kr_testing::TempDir folder;
    TestFontHost host;
    Rgba white{255, 255, 255, 255};
};

TEST_F(ImageFontTest, CommandsBuildLayerGlyphsAndMetrics) {
    // Height 0 makes the font fall back to the default height, here the 10 pixels of the glyphs.
    auto font = Load("LayerSetHeight Main 0; SetCharMap (\"a\") (\"A\");");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    FontData* data = font->GetFontData();
    ASSERT_TRUE(data->initialized);
    ASSERT_EQ(data->layers.size(), 1u);
    const FontLayer& layer = *data->layers[0];
    EXPECT_EQ(data->layerNames.at("MAIN"), &layer);
    // B follows A and V, which are 5 wide each, so it starts at 10.
    EXPECT_EQ(layer.glyphs['B'].x, 10);
    EXPECT_EQ(layer.glyphs['B'].width, 4);
    EXPECT_EQ(layer.glyphs['C'].height, 10);
    EXPECT_EQ(layer.defaultHeight, 10);
    EXPECT_EQ(data->charMap['a'], 'A');
    // The list was defined as Rects, so finding it as rects shows that the lookup ignores case.
    // Each x is the sum of the widths before it: 0, 5, 10, 14.
    EXPECT_EQ(font->GetDefineText("rects"), "((0, 0, 5, 10), (5, 0, 5, 10), (10, 0, 4, 10), (14, 0, 6, 10))");
    EXPECT_EQ(font->GetAscent(), 8);
    EXPECT_EQ(font->GetHeight(), 10);
    // The final a is measured as A through the character map.
    EXPECT_EQ(font->TextWidth(L"ABCa"), 5 + 4 + 6 + 5);
    EXPECT_EQ(font->GlyphWidth(L'V'), 5);
}

TEST_F(ImageFontTest, CommandErrorsShowTheirMessages) {
    // The rectangle (16 0 5 10) ends at 21, one past the 20-pixel strip, while (4 0 -3 10) fails
    // for its negative width. The string "AB" fails because a width entry names a single
    // character.
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"Bogus 1;", "Unknown Command"},
        {"LayerSetAscent Main;", "Invalid Number of Parameters"},
        {"LayerSetDrawMode Main 2;", "Invalid Paramater Type"},
        {"SetCharMap (\"a\" \"b\") (\"c\");", "List Size Mismatch"},
        {"LayerSetAscent Nope 3;", "Undefined Layer"},
        {"CreateLayer Empty; LayerSetImageMap Empty (\"A\") ((0 0 1 1));", "Layer image not set"},
        {"LayerSetImageMap Main (\"A\") ((16 0 5 10));", "Image rectangle out of bounds"},
        {"LayerSetImage Main \"missing.png\";", "Failed to Load Image"},
        {"LayerSetImageMap Main (\"A\") ((4 0 -3 10));", "Image rectangle out of bounds"},
        {"LayerSetCharWidths Main (\"AB\") (3);", "Invalid Paramater Type"},
    };
    for (const auto& c : cases) {
        // The host is shared by all the cases, so messages of the previous one must go first.
        host.errors.clear();
        auto font = Load(c.command);
        ASSERT_FALSE(host.errors.empty()) << c.command;
        bool shown = false;
        for (const std::string& e : host.errors)
            shown = shown || e.find(std::string("\r\n") + c.message + " on Line ") != std::string::npos;
        EXPECT_TRUE(shown) << c.command << ": " << host.errors.back();
        // A failing command leaves the data uninitialized, so no layer becomes active and text has
        // no width.
        EXPECT_FALSE(font->GetFontData()->initialized) << c.command;
        EXPECT_EQ(font->TextWidth(L"A"), 0);
    }
}

TEST_F(ImageFontTest, ErrorTextNamesFileLineAndCommand) {
    auto font = Load("LayerSetDrawMode Main 2;");
    ASSERT_EQ(host.errors.size(), 1u);
    const std::string expected = "Font Descriptor Error in " + folder.File("font.txt") +
                                 "\r\nInvalid Paramater Type on Line 7:\r\n\r\nLayerSetDrawMode Main 2";
    EXPECT_EQ(host.errors[0].substr(0, expected.size()), expected);
}

// Layer names ignore case, so main clashes with Main. Unlike the errors above, this one doesn't
// stop the load: the second layer still joins the list, but the name keeps leading to the first,
// which receives ascent 9.
TEST_F(ImageFontTest, DuplicateLayerNameIsReportedAndLoadingContinues) {
    auto font = Load("CreateLayer main; LayerSetAscent Main 9;");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Layer Already Exists"), std::string::npos);
    FontData* data = font->GetFontData();
    EXPECT_TRUE(data->initialized);
    EXPECT_EQ(data->layers.size(), 2u);
    EXPECT_EQ(data->layers[0]->ascent, 9);
}

TEST_F(ImageFontTest, PointRangeAndTagsChooseLayers) {
    // Ranged and Bold are copied before Main gets its excluded tag, so the exclusion applies to
    // Main alone.
    auto font = Load(
        "CreateLayerFrom Ranged Main; LayerPointRange Ranged 10 14;"
        "CreateLayerFrom Bold Main; LayerRequireTags Bold (\"bold\");"
        "LayerExcludeTags Main (\"shadow\");");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    // Reads the layers as they stand and doesn't rebuild them, so EnsureLayers has to run before
    // each use.
    auto activeBases = [&] {
        std::vector<FontLayer*> out;
        for (const auto& a : font->ActiveLayers()) out.push_back(a->base);
        return out;
    };
    FontData* d = font->GetFontData();
    FontLayer* mainLayer = d->layerNames.at("MAIN");
    FontLayer* ranged = d->layerNames.at("RANGED");
    FontLayer* bold = d->layerNames.at("BOLD");

    font->SetPointSize(12);
    font->EnsureLayers();
    EXPECT_EQ(activeBases(), (std::vector<FontLayer*>{mainLayer, ranged}));
    // 16 lies above the range of 10 to 14, so Ranged drops out.
    font->SetPointSize(16);
    font->EnsureLayers();
    EXPECT_EQ(activeBases(), (std::vector<FontLayer*>{mainLayer}));

    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    // HasTag compares exactly, and the tag was stored as BOLD.
    EXPECT_FALSE(font->HasTag("bold"));
    EXPECT_FALSE(font->AddTag("BOLD"));
    font->EnsureLayers();
    EXPECT_EQ(activeBases(), (std::vector<FontLayer*>{mainLayer, bold}));
    EXPECT_TRUE(font->AddTag("Shadow"));
    font->EnsureLayers();
    // Main excludes the new tag and Ranged is still out of range, leaving Bold.
    EXPECT_EQ(activeBases(), (std::vector<FontLayer*>{bold}));
    // RemoveTag ignores case, and the second call finds nothing left to remove.
    EXPECT_TRUE(font->RemoveTag("shadow"));
    EXPECT_FALSE(font->RemoveTag("shadow"));
}

TEST_F(ImageFontTest, LayerOfDoublePointSizeBuildsHalfSizeStrip) {
    // The default size of 12 against the layer's 24 gives a factor of 0.5.
    auto font = Load("LayerSetPointSize Main 24; LayerSetAscentPadding Main 3; SetDefaultPointSize 12;");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_EQ(font->GetPointSize(), 12);
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    const ActiveFontLayer& active = *font->ActiveLayers()[0];
    EXPECT_TRUE(active.ownsScaledImage);
    // Widths 5, 4, 6 and 5 are halved and truncated one by one, giving 9 rather than the 10 that
    // half of the full strip would be.
    EXPECT_EQ(active.image->GetWidth(), 2 + 2 + 2 + 3);
    EXPECT_EQ(active.image->GetHeight(), 5);
    EXPECT_EQ(active.glyphRects['B'].x, 2);  // in code order: A, B, C, V
    EXPECT_EQ(active.glyphRects['B'].width, 2);
    EXPECT_EQ(font->GetAscent(), 4);
    EXPECT_EQ(font->GetHeight(), 5);
    // Half of 3 is 1.5, truncated to 1.
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GlyphAdvance('C'), 3);
}

TEST_F(ImageFontTest, KerningPairNarrowsOnlyThatPair) {
    auto font = Load("LayerSetKerningPairs Main (\"AV\") (-2);");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    // V is 5 wide, less 2 after A. The pair works in one direction only, which is why "VA" below
    // keeps its full 10.
    EXPECT_EQ(font->KernedGlyphAdvance('V', 'A'), 3);
    EXPECT_EQ(font->KernedGlyphAdvance('B', 'A'), 4);
    EXPECT_EQ(font->TextWidth(L"AV"), 8);
    EXPECT_EQ(font->TextWidth(L"VA"), 10);
    // The base per-glyph width ignores the previous character.
    EXPECT_EQ(font->KernedGlyphWidth(L'V', L'A'), 5);
    font->SetScale(2.0);
    // At scale 2 the A takes 10 and the V takes 10 - 4 = 6.
    EXPECT_EQ(font->TextWidth(L"AV"), 16);
}

TEST_F(ImageFontTest, DrawTextBlitsGlyphsAtPenPositions) {
    auto font = Load("LayerSetKerningPairs Main (\"AV\") (-2); LayerSetOffset Main (1 2);");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    std::vector<Rect> rects;
    int width = -1;
    font->DrawTextMeasured(&g, 10, 50, L"AVB", white, Rect(0, 0, 200, 100), &rects, &width);
    // The x offset of 1 shifts each glyph but not the pen: the pen stands at 10, 13 and 18, the
    // glyphs at 11, 14 and 19. The top is 50 - (8 - 2) = 44.
    EXPECT_EQ(target.Log(), (std::vector<std::string>{"Blt 11,44 src (0,0,5,10)", "Blt 14,44 src (5,0,5,10)",
                                                      "Blt 19,44 src (10,0,4,10)"}));
    // The pen moves by 3, 5 and 4, the first step being A's 5 less the kerning of 2.
    EXPECT_EQ(width, 12);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].x, 14);
    EXPECT_EQ(rects[1].width, 5);
    // Drawing turns tinting on for its blits, so the flag must be back at its former value.
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(ImageFontTest, ColourMultAndAddTintTheGlyphs) {
    auto font = Load("LayerSetColorMult Main (0.5 0.5 0.5 1); LayerSetColorAdd Main (0.25 0 0 0);"
                     "CreateLayer Packed; LayerSetImage Packed \"strip.png\"; LayerSetColorMult Packed 0x80FF0000;"
                     "LayerSetImageMap Packed (\"A\") ((0 0 5 10)); LayerSetDrawMode Packed 1;");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    // An unusual colour makes it visible below whether drawing puts the caller's colour back.
    g.SetColor(Rgba(1, 2, 3, 4));
    font->DrawText(&g, 0, 20, L"A", white, Rect(0, 0, 200, 100));
    // Two active layers draw the single A once each, in layer order, as both have the same glyph
    // order.
    ASSERT_EQ(target.calls.size(), 2u);
    const Rgba& c = target.calls[0].colour;
    // Half of white is 127 and the added quarter gives 63, together 190.
    EXPECT_EQ(c.red, 190);
    EXPECT_EQ(c.green, 127);
    EXPECT_EQ(c.blue, 127);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(target.calls[0].mode, 0);
    const Rgba& p = target.calls[1].colour;
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 0);
    // The packed colour holds alpha first, so 0x80 becomes 128 and the red byte 255.
    EXPECT_EQ(p.alpha, 128);
    EXPECT_EQ(target.calls[1].mode, 1);
    EXPECT_EQ(g.GetColor().red, 1);
    EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST_F(ImageFontTest, OrdersClampToOuterBucketsAndTiesKeepTextOrder) {
    auto font = Load("LayerSetCharOrders Main (\"A\" \"V\") (200 -200);");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    font->DrawText(&g, 0, 8, L"ABVC", white, Rect(0, 0, 200, 100));
    // A is pushed to the last bucket and V to the first, while B and C share the middle one in
    // text order. The positions still follow the text: A at 0, B at 5, V at 9, C at 14.
    EXPECT_EQ(target.Log(), (std::vector<std::string>{"Blt 9,0 src (5,0,5,10)", "Blt 5,0 src (10,0,4,10)",
                                                      "Blt 14,0 src (14,0,6,10)", "Blt 0,0 src (0,0,5,10)"}));
}

TEST_F(ImageFontTest, DrawingStopsWhenTheRecordPoolIsFull) {
    auto font = Load("");
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    int width = 0;
    // Ten characters more than the pool has records. With one layer each character uses one
    // record, so the pen stops after 4096 steps of 4.
    const std::wstring text(ImageFont::kMaxDrawRecords + 10, L'B');
    font->DrawTextMeasured(&g, 0, 8, text, white, Rect(0, 0, 200, 100), nullptr, &width);
    EXPECT_EQ(width, 4 * ImageFont::kMaxDrawRecords);
}

TEST_F(ImageFontTest, HugeScaleLeavesTheStripEmptyInsteadOfAllocating) {
    auto font = Load("");
    font->SetScale(1e9);
    font->EnsureLayers();
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    EXPECT_EQ(font->ActiveLayers()[0]->image->GetWidth(), 0);
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    font->DrawText(&g, 0, 8, L"A", white, Rect(0, 0, 200, 100));
    // The glyph is still queued, but an empty strip gives the target nothing to draw.
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(ImageFontTest, NumbersReadAreHeldToSaneRanges) {
    auto font = Load("LayerSetCharWidths Main (\"A\") (2147483647);"
                     "LayerSetCharOffsets Main (\"V\") ((-2147483647 2147483647));"
                     "LayerSetAscent Main 2147483647; LayerSetSpacing Main -2147483647;"
                     "CreateHorzSpanRectList Wide (2147483000 0 0 10) (2147483647 2147483647);"
                     "LayerSetColorMult Main (2 -1 0.5 300); LayerSetColorAdd Main (-3 0 0 0);");
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    const FontLayer& layer = *font->GetFontData()->layers[0];
    EXPECT_EQ(layer.glyphs['A'].advance, kMaxFontMetric);
    EXPECT_EQ(layer.glyphs['V'].offsetX, -kMaxFontMetric);
    EXPECT_EQ(layer.glyphs['V'].offsetY, kMaxFontMetric);
    EXPECT_EQ(layer.ascent, kMaxFontMetric);
    EXPECT_EQ(layer.spacing, -kMaxFontMetric);
    // The running x is limited too: the second rectangle starts at 32768 again and not at 65536.
    EXPECT_EQ(font->GetDefineText("wide"), "((32768, 0, 32768, 10), (32768, 0, 32768, 10))");
    // The factors 2 and 300 are held to 255, -1 to 0, and 0.5 becomes 127.
    EXPECT_EQ(layer.colourMult, Rgba(255, 0, 127, 255));
    EXPECT_EQ(layer.colourAdd, Rgba(0, 0, 0, 0));
    // A text of many wide glyphs measures without wrapping around.
    EXPECT_GT(font->TextWidth(std::wstring(100000, L'A')), 0);
    // A caller's colour outside 0..255 tints as its nearest value inside.
    auto tinted = Load("LayerSetColorMult Main (2 -1 0.5 300);");
    testing::RecordingImage target(200, 100);
    Graphics g(&target);
    tinted->DrawText(&g, 0, 20, L"B", Rgba(100000000, -5, 300, 255), Rect(0, 0, 200, 100));
    ASSERT_EQ(target.calls.size(), 1u);
    // The caller's red and blue are held to 255 and its green to 0 before multiplying, so blue
    // ends as 127 x 255 / 255 = 127.
    EXPECT_EQ(target.calls[0].colour, Rgba(255, 0, 127, 255));
}

TEST_F(ImageFontTest, ScaledStripsStaySmall) {
    // 26 glyphs a whole 1000 x 100 strip wide: at scale 2 their strip would
    // hold ten million pixels; it stays empty instead.
    ImageLib::ImagePtr big = ImageLib::CreateImage(1000, 100);
    ASSERT_TRUE(ImageLib::SavePngFile(folder.File("big.png"), *big));
    std::string letters, rects;
    // All letters use the same source rectangle, so a small image is enough: the scaled strip
    // gives each glyph a place of its own.
    for (char c = 'A'; c <= 'Z'; ++c) {
        letters += std::string(" \"") + c + "\"";
        rects += " (0 0 1000 100)";
    }
    auto font = std::make_unique<ImageFont>(
        &host, nullptr,
        WriteText("big.txt", "CreateLayer Big; LayerSetImage Big \"big.png\";\nLayerSetImageMap Big (" + letters +
                                 ") (" + rects + ");\n"));
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    // 26 glyphs of 2000 x 200 make 52000 x 200 = 10,400,000 pixels, above the limit of 4,194,304.
    font->SetScale(2);
    font->EnsureLayers();
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    EXPECT_EQ(font->ActiveLayers()[0]->image->GetWidth(), 0);
}

TEST_F(ImageFontTest, CloneSharesDataAndCopiesSettings) {
    auto font = Load("LayerSetPointSize Main 24;");
    font->SetPointSize(12);
    font->AddTag("x");
    // Builds the layers before cloning, so the clone copies finished ones instead of building its
    // own later.
    font->EnsureLayers();
    std::unique_ptr<Font> clone(font->Clone());
    auto* copy = static_cast<ImageFont*>(clone.get());
    FontData* data = font->GetFontData();
    EXPECT_EQ(copy->GetFontData(), data);
    EXPECT_EQ(data->referenceCount, 2);
    EXPECT_EQ(copy->GetPointSize(), 12);
    EXPECT_TRUE(copy->HasTag("X"));
    ASSERT_EQ(copy->ActiveLayers().size(), 1u);
    // Each font owns its scaled strip, although both share the FontData.
    EXPECT_NE(copy->ActiveLayers()[0]->image, font->ActiveLayers()[0]->image);
    EXPECT_EQ(copy->ActiveLayers()[0]->image->GetWidth(), 9);
    font.reset();
    // The clone's reference keeps the data alive, so the pointer taken from the first font remains
    // valid here.
    EXPECT_EQ(data->referenceCount, 1);
    // A and B take 2 each at half size: 2.5 is truncated and 4 is halved exactly.
    EXPECT_EQ(copy->TextWidth(L"AB"), 4);
    EXPECT_EQ(copy->GetAscent(), 4);
}

TEST_F(ImageFontTest, DefineOfARepeatedlyDoubledListIsRefused) {
    std::string text = "Define D0 (1 2);";
    // Each name holds the one before it twice, so the last would expand to 2^40 numbers. The load
    // has to end in an error instead of trying that.
    for (int i = 1; i < 40; ++i)
        text += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + ");";
    auto font = Load(text);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_FALSE(font->GetFontData()->initialized);
}

TEST_F(ImageFontTest, WidthsFileBuildsOneLayerFont) {
    auto image = std::make_shared<MemoryImage>();
    image->Create(20, 10);
    // The first line gives the width of the space, 3, and the ascent, 7.
    const std::string widths = WriteText("widths.txt", "3 7\nA 5\nV 5\nb 4\n");
    ImageFont font(nullptr, image, widths);
    FontData* data = font.GetFontData();
    ASSERT_TRUE(data->initialized);
    EXPECT_EQ(data->fontPath, widths);
    const FontLayer& layer = *data->layers[0];
    EXPECT_EQ(layer.glyphs['b'].x, 10);
    EXPECT_EQ(layer.glyphs['b'].height, 10);
    EXPECT_EQ(data->charMap['a'], 'A');
    EXPECT_EQ(data->charMap['B'], 'b');
    EXPECT_EQ(font.GetAscent(), 7);
    EXPECT_EQ(font.GetHeight(), 10);
    // a is measured as A and B as b, each borrowing the case that the file lists.
    EXPECT_EQ(font.TextWidth(L"aB "), 5 + 4 + 3);

    // Widths never reach past the strip, whatever the file says.
    ImageFont wild(nullptr, image, WriteText("wild.txt", "5 5\nA -7\nB 2147483647\nC 4\n"));
    const FontLayer& w = *wild.GetFontData()->layers[0];
    EXPECT_EQ(w.glyphs['A'].width, 0);
    // A took no room, so B gets all 20 pixels and C starts at the right edge with nothing left.
    EXPECT_EQ(w.glyphs['B'].width, 20);
    EXPECT_EQ(w.glyphs['B'].advance, kMaxFontMetric);
    EXPECT_EQ(w.glyphs['C'].x, 20);
    EXPECT_EQ(w.glyphs['C'].width, 0);

    ImageFont missing(nullptr, image, folder.File("none.txt"));
    // A widths file that can't be opened leaves the data uninitialized, though an image was given.
    EXPECT_FALSE(missing.GetFontData()->initialized);
}

}  // namespace
}  // namespace Pyxa
