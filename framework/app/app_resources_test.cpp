// The resource manager loading through the application: shared images with
// alpha files, cels and animation, system, referenced and descriptor fonts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/app/testing/test_app.h"
#include "framework/assets/image_font.h"
#include "framework/assets/image_lib.h"
#include "framework/assets/resource_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/image_animation.h"

namespace Pyxa::testing {
namespace {

// Runs the resource manager inside an initialised application, with its files in a gfx folder of
// the temporary directory.
class AppResourcesTest : public AppFixture {
protected:
    AppResourcesTest() {
        InitApp();
        // The folder must exist before the helpers below can write into it.
        std::filesystem::create_directories(dir.File("gfx"));
    }

    // Fills the whole image with one colour, so a test can predict any pixel after the alpha has
    // been merged.
    void WritePng(const std::string& name, int w, int h, std::uint32_t argb) {
        ImageLib::Image image(w, h);
        for (int i = 0; i < w * h; ++i) image.GetBits()[i] = argb;
        ASSERT_TRUE(ImageLib::SavePngFile(dir.File(name), image));
    }
    void WriteText(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed and complete when the statement ends.
        // Binary mode keeps the line ends as given.
        std::ofstream(dir.File(name), std::ios::binary) << text;
    }
    // Wraps the body in a manifest with the single group "G", whose default path makes "strip.png"
    // mean gfx/strip.png. Parsing only records the resources; LoadGroup reads the files.
    bool Parse(const std::string& body) {
        const std::string text = "<ResourceManifest><Resources id=\"G\">\n<SetDefaults path=\"" + dir.Path() +
                                 "gfx\"/>\n" + body + "</Resources></ResourceManifest>\n";
        return app.resourceManager->ParseResourcesText(text, "res.xml");
    }
    ResourceManager& Manager() { return *app.resourceManager; }
};

TEST_F(AppResourcesTest, ImagesLoadAsSharedImagesWithAlphaCelsAndAnimation) {
    WritePng("gfx/strip.png", 4, 2, 0xFF123456);
    // The alpha comes from the low byte of this image: 0x40 here, merged with the colour 0x123456
    // to 0x40123456.
    WritePng("gfx/_strip_alpha.png", 4, 2, 0xFF000040);
    // One cell of the alpha grid. The strip is 4 wide with 2 columns, so a cell is 2 by 2 and the
    // mask is repeated for each column.
    WritePng("gfx/cell.png", 2, 2, 0xFF000020);
    ASSERT_TRUE(Parse("<Image id=\"STRIP\" path=\"strip.png\" alphaimage=\"" + dir.File("gfx/_strip_alpha.png") +
                      "\" rows=\"1\" cols=\"2\" anim=\"loop\" framedelay=\"5\" a8r8g8b8=\"\"/>\n"
                      "<Image id=\"GRID\" path=\"strip.png\" variant=\"g\" cols=\"2\" alphagrid=\"" +
                      dir.File("gfx/cell.png") + "\"/>\n"))
        << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadGroup("G")) << Manager().GetErrorText();
    EXPECT_TRUE(Manager().IsGroupLoaded("G"));

    SharedImageHandle strip = Manager().GetImage("STRIP");
    DDImage* image = strip.GetDDImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0x40123456u);
    EXPECT_EQ(image->numCols, 2);
    ASSERT_NE(image->animation, nullptr);
    EXPECT_EQ(image->animation->type, ImageAnimation::Loop);
    // One row of two columns gives two frames.
    EXPECT_EQ(image->animation->numFrames, 2);
    EXPECT_EQ(image->textureFormatHint & kHintNever565, kHintNever565);
    // Pixel 3 ends the first row and lies in the second cell, so its alpha of 0x20 shows that the
    // mask was repeated. GRID uses the same file as STRIP, but its variant keeps it a separate
    // image with its own alpha.
    EXPECT_EQ(Manager().GetImage("GRID").GetDDImage()->GetBits()[3], 0x20123456u);

    // The same file and variant through the application is the same record.
    SharedImageHandle again;
    // Starts as true, so the check below passes only if the call itself clears it.
    bool isNew = true;
    app.AcquireSharedImage(again, dir.File("gfx/strip.png"), "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.GetDDImage(), image);

    Manager().DeleteGroup("G");
    EXPECT_FALSE(Manager().IsGroupLoaded("G"));
    EXPECT_THROW(Manager().GetImage("STRIP"), ResourceManagerException);
}

TEST_F(AppResourcesTest, AnAlphaImageOfTheWrongSizeFailsTheGroup) {
    WritePng("gfx/a.png", 4, 2, 0xFF000000);
    // One pixel narrower than the image it should mask. The manifest is still well formed, so
    // parsing succeeds and the mismatch appears on loading.
    WritePng("gfx/mask.png", 3, 2, 0xFF000000);
    ASSERT_TRUE(Parse("<Image id=\"A\" path=\"a.png\" alphaimage=\"" + dir.File("gfx/mask.png") + "\"/>\n"));
    EXPECT_FALSE(Manager().LoadGroup("G"));
    EXPECT_EQ(Manager().GetErrorText(), "AlphaImage size mismatch between " + dir.File("gfx/a.png") + " and " +
                                            dir.File("gfx/mask.png"));
}

TEST_F(AppResourcesTest, FontsLoadAsSystemReferencedAndDescriptorFonts) {
    WritePng("gfx/glyphs.png", 10, 10, 0xFFFFFFFF);
    WriteText("gfx/font.txt",
              "CreateLayer Main;\nLayerSetImage Main \"glyphs.png\";\n"
              "CreateHorzSpanRectList Rects (0 0 0 10) (5 5);\n"
              "LayerSetImageMap Main (\"A\" \"B\") Rects;\nLayerSetCharWidths Main (\"A\" \"B\") (5 5);\n"
              "LayerSetAscent Main 8;\n");
    // COPY follows DESC, the font it refers to.
    ASSERT_TRUE(Parse("<Font id=\"SYS\" path=\"!sys:Tahoma\" size=\"12\" shadow=\"\"/>\n"
                      "<Font id=\"DESC\" path=\"font.txt\" tags=\"big, shiny\"/>\n"
                      "<Font id=\"COPY\" path=\"!ref:DESC\"/>\n"))
        << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadGroup("G")) << Manager().GetErrorText();
    auto* sys = dynamic_cast<SysFont*>(Manager().GetFont("SYS"));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->shadow);
    auto* desc = dynamic_cast<ImageFont*>(Manager().GetFont("DESC"));
    ASSERT_NE(desc, nullptr);
    // The tags were written in lower case and with a space after the comma, yet they are found in
    // upper case.
    EXPECT_TRUE(desc->HasTag("BIG"));
    EXPECT_TRUE(desc->HasTag("SHINY"));
    // Two glyphs of width 5 each.
    EXPECT_EQ(desc->TextWidth(L"AB"), 10);
    auto* copy = dynamic_cast<ImageFont*>(Manager().GetFont("COPY"));
    ASSERT_NE(copy, nullptr);
    // A reference shares the glyph data of its source instead of loading it again.
    EXPECT_EQ(copy->GetFontData(), desc->GetFontData());

    // The layer's image is the application's shared image of that file.
    SharedImageHandle layer;
    bool isNew = true;
    app.AcquireSharedImage(layer, dir.File("gfx/glyphs.png"), "", &isNew);
    EXPECT_FALSE(isNew);
    // The descriptor named just "glyphs.png", so this also shows that the name was resolved to the
    // gfx folder.
    EXPECT_EQ(layer.GetImage(), desc->GetFontData()->layers[0]->image.get());
}

// Each body parses but fails on loading, and the whole error text is compared.
TEST_F(AppResourcesTest, FontsThatCannotLoadNameTheirFile) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"<Font id=\"R\" path=\"!ref:NOPE\"/>\n", "Ref font not found: NOPE"},
        {"<Font id=\"D\" path=\"missing.txt\"/>\n", "Failed to load font: %sgfx/missing.txt"},
        {"<Font id=\"I\" path=\"w.txt\" image=\"none.png\"/>\n", "Failed to load image: none.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new manager for each case, so neither the group "G" nor an earlier error carries over.
        app.resourceManager = std::make_unique<ResourceManager>(&app);
        ASSERT_TRUE(Parse(c.body));
        EXPECT_FALSE(Manager().LoadGroup("G"));
        std::string expected = c.error;
        // The temporary directory is not known when the table is written, so its path is put in
        // here. Cases without the mark are compared as they stand.
        const size_t at = expected.find("%s");
        if (at != std::string::npos) expected.replace(at, 2, dir.Path());
        EXPECT_EQ(Manager().GetErrorText(), expected);
    }
}

}  // namespace
}  // namespace Pyxa::testing
