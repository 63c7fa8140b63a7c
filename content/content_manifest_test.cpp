/*
 * Checks the manifest parser on short texts held in the tests: field access, path lookup and the
 * messages for malformed lines. Each test fills a Manifest of its own, so none depends on another
 * or on the generated game. The last one asks Load for a file that does not exist.
 */
#include "content/content_manifest.h"

#include <gtest/gtest.h>

namespace {

using Content::Kind;
using Content::Manifest;

TEST(ContentManifest, ReadsEntriesWithTheirFields) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(m.Parse("# comment\n\n"
                        "image sprites/a.png size=160x80 grid=1x2 alpha=sprites/a_.gif recipe=body\n"
                        "font font\\f.png size=*x20 layout=mask recipe=font chars=AB\\nab\\s.\\\\\n"
                        "sound sfx/x.ogg recipe=sfx rate=44100\r\n",
                        &error))
        << error;
    ASSERT_EQ(m.Entries().size(), 3u);
    const auto& image = m.Entries()[0];
    EXPECT_EQ(image.kind, Kind::Image);
    EXPECT_EQ(image.Width(), 160);
    EXPECT_EQ(image.Height(), 80);
    EXPECT_EQ(image.Rows(), 1);
    EXPECT_EQ(image.Columns(), 2);
    EXPECT_EQ(image.Alpha(), "sprites/a_.gif");
    EXPECT_EQ(image.line, 3);
    const auto& font = m.Entries()[1];
    // The '*' in size=*x20 is no number, so the width is absent while the height still reads 20.
    EXPECT_FALSE(font.Width().has_value());
    EXPECT_EQ(font.Height(), 20);
    EXPECT_EQ(font.Chars(), "AB\nab .\\");
    EXPECT_EQ(font.Rows(), 1);
    EXPECT_EQ(m.Entries()[2].Param("rate"), "44100");
    EXPECT_STREQ(Content::RootFolder(Kind::Sound), "Sounds");
    EXPECT_STREQ(Content::RootFolder(Kind::Font), "Pictures");
    EXPECT_EQ(Content::ProgramPath(image, image.Alpha()), "Pictures/sprites/a_.gif");
}

TEST(ContentManifest, AFewFilesSitInTheRootFolder) {
    Manifest m;
    ASSERT_TRUE(m.Parse("image logo.bmp size=8x8 recipe=panel folder=root\n", nullptr));
    EXPECT_TRUE(m.Entries()[0].InRootFolder());
    EXPECT_EQ(Content::ProgramPath(m.Entries()[0], "logo.bmp"), "logo.bmp");
}

TEST(ContentManifest, FindIgnoresSeparatorsAndCase) {
    Manifest m;
    ASSERT_TRUE(m.Parse("image States/PLAYING/x.png size=1x1 recipe=panel\n", nullptr));
    ASSERT_NE(m.Find("states\\playing\\X.PNG"), nullptr);
    EXPECT_EQ(m.Find("states/playing/y.png"), nullptr);
}

TEST(ContentManifest, RefusesMalformedLines) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"picture a.png recipe=x\n", "line 1: expected"},
        {"image\n", "line 1: expected"},
        {"image a.png size\n", "line 1: 'size' is not key=value"},
        {"image a.png =3 recipe=x\n", "line 1: '=3' is not key=value"},
        {"image a.png size=1x1\n", "line 1: no recipe"},
        {"image a.png recipe=x\nimage A.PNG recipe=x\n", "line 2: A.PNG is listed twice"},
    };
    for (const auto& c : cases) {
        Manifest m;
        std::string error;
        EXPECT_FALSE(m.Parse(c.text, &error)) << c.text;
        // rfind from position 0 can match only at the start, which makes this a prefix test; the
        // rest of the message is left open.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_TRUE(m.Entries().empty());
    }
}

TEST(ContentManifest, MissingFileIsAnError) {
    Manifest m;
    std::string error;
    EXPECT_FALSE(m.Load("/nonexistent/manifest.txt", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
