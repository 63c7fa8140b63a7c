// Every picture and font through the program's own loaders, from the loose
// game folder and from the packed archive.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "content/content_manifest.h"
#include "content/testing/content_fixture.h"
#include "content/testing/engine_font_layout.h"
#include "foundation/files/archive_open.h"
#include "framework/assets/image_lib.h"
#include "platform/testing/temp_dir.h"
#include "sound/ogg_file.h"

namespace {

using content_testing::BuiltManifest;
using content_testing::GameFile;
using content_testing::GlyphRect;
using Content::Kind;

// Loads one entry under the given root, which comes without its closing slash because the lambda
// adds one. The archive tests rely on the root being the only difference between a loose and a
// packed load.
ImageLib::ImagePtr LoadPicture(const Content::ManifestEntry& e, const std::string& root) {
    const auto path = [&](const std::string& file) { return root + "/" + Content::ProgramPath(e, file); };
    // A mask font passes an empty colour path and its own file as the alpha, so its glyphs can be
    // judged by the top byte of each pixel, like any other picture's.
    if (e.kind == Kind::Font && e.Param("layout") == "mask")
        return ImageLib::LoadImageAndAlpha("", path(e.path));  // the file is the glyphs' alpha
    return ImageLib::LoadImageAndAlpha(path(e.path), e.Alpha().empty() ? "" : path(e.Alpha()));
}

// The whole PCM of a sound as the sound layer decodes it: music streamed
// piece by piece, effects decoded whole.  Empty when it does not open.
struct DecodedSound {
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> pcm;
    // Tells a sound that did not open from one that opened and gave no samples; both leave pcm
    // empty.
    bool opened = false;
};

DecodedSound DecodeSound(const Content::ManifestEntry& e, const std::string& root) {
    const std::string path = root + "/" + Content::ProgramPath(e, e.path);
    DecodedSound out;
    std::unique_ptr<CSoundFile> file;
    if (e.kind == Kind::Music)
        file = std::make_unique<CStreamingOggFile>();
    else
        file = std::make_unique<COggFile>();
    // A file that opens but reports no format counts as not opened, so callers may use the format
    // once opened is true.
    if (file->Open(path.c_str()) != S_OK || !file->GetFormat()) return out;
    out.opened = true;
    // Copied by value, since the decoder behind the pointer is destroyed when this function
    // returns.
    out.format = *file->GetFormat();
    std::uint8_t chunk[1 << 16];
    std::uint32_t got = 0;
    // A read shorter than the 65,536-byte chunk marks the end. A sound of 150,000 bytes comes as
    // 65,536, 65,536 and 18,928; one of exactly 131,072 needs a third read that brings nothing.
    do {
        // A failed read keeps what was decoded so far and leaves opened true, so it shows to the
        // callers only as a shorter sound.
        if (file->Read(chunk, sizeof chunk, &got) != S_OK) break;
        out.pcm.insert(out.pcm.end(), chunk, chunk + got);
    } while (got == sizeof chunk);
    return out;
}

TEST(ContentLoad, SoundsDecodeThroughTheSoundLayer) {
    std::size_t sounds = 0;
    for (const auto& e : BuiltManifest().Entries()) {
        if (!e.IsSound()) continue;
        ++sounds;
        SCOPED_TRACE(e.path);
        const DecodedSound s = DecodeSound(e, KR_GAME_DIR);
        ASSERT_TRUE(s.opened);
        // The manifest's parameters are text, so the numbers are compared as decimal strings: a
        // rate has to be written as plain "44100" to match.
        EXPECT_EQ(std::to_string(s.format.nSamplesPerSec), e.Param("rate"));
        EXPECT_EQ(std::to_string(s.format.nChannels), e.Param("channels"));
        EXPECT_EQ(s.format.wBitsPerSample, 16);
        // Bytes over bytes per second: 44.1 kHz 16-bit stereo runs at 176,400 bytes a second, so
        // the 0.02 s floor is 3,528 bytes and the 5 s floor for music 882,000.
        const double seconds = static_cast<double>(s.pcm.size()) / s.format.nAvgBytesPerSec;
        EXPECT_GT(seconds, 0.02);
        if (e.kind == Kind::Music) {
            EXPECT_GT(seconds, 5.0);
        }
        // Faded in: no click at the start.
        ASSERT_GE(s.pcm.size(), 4u);
        // Joins the low byte and then the high byte of the first channel's first sample: 0x10,
        // 0x27 gives 0x2710, or 10,000, and 0xFF, 0xFF gives -1.
        const auto first = static_cast<std::int16_t>(s.pcm[0] | (s.pcm[1] << 8));
        if (e.kind == Kind::Sound) {
            EXPECT_LT(std::abs(first), 2000);
        }
    }
    // An exact count, so an empty or shortened manifest cannot pass by looping over too little. It
    // has to change whenever a sound is added or removed.
    EXPECT_EQ(sounds, 105u);
}

// True at the first pixel of at least half alpha (128 of 255). Right and bottom are exclusive, and
// the rectangle must lie inside the picture, since no bounds are checked here.
bool HasStrongInk(const ImageLib::Image& image, const GlyphRect& g) {
    for (std::int32_t y = g.top; y < g.bottom; ++y)
        for (std::int32_t x = g.left; x < g.right; ++x)
            if ((image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x] >> 24) >= 128) return true;
    return false;
}

TEST(ContentLoad, FontsGiveOneGlyphPerCharacter) {
    std::size_t fonts = 0;
    for (const auto& e : BuiltManifest().Entries()) {
        if (e.kind != Kind::Font) continue;
        ++fonts;
        SCOPED_TRACE(e.path);
        const auto image = LoadPicture(e, KR_GAME_DIR);
        ASSERT_TRUE(image);
        const std::string chars = e.Chars();
        const bool mask = e.Param("layout") == "mask";
        const auto glyphs = mask ? content_testing::FindMaskGlyphs(*image, chars)
                                 : content_testing::FindMarkerGlyphs(*image, chars);
        // Line breaks in the character list separate rows and have no glyph: "AB\nCD" stands for
        // four glyphs in two rows.
        std::string printable;
        for (char c : chars)
            if (c != '\n') printable += c;
        // Has to stop the test on a mismatch, because the loops below use one index for both the
        // glyphs and the characters.
        ASSERT_EQ(glyphs.size(), printable.size());
        const std::int32_t rows = 1 + static_cast<std::int32_t>(std::count(chars.begin(), chars.end(), '\n'));
        const std::int32_t line = std::stoi(e.Param("line"));
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const GlyphRect& g = glyphs[i];
            SCOPED_TRACE(std::string("character '") + printable[i] + "'");
            EXPECT_GT(g.right - g.left, 0);
            EXPECT_LE(g.right, image->GetWidth());
            EXPECT_EQ(g.bottom - g.top, line);
            // The blank is the one character allowed to have no ink.
            if (printable[i] != ' ') {
                EXPECT_TRUE(HasStrongInk(*image, g));
            }
        }
        if (mask) {
            // Nothing follows the last glyph of a row: a glyph split in two
            // would leave ink behind and shift every later character.
            std::int32_t row = 0;
            // Here i walks the list with its line breaks while c counts glyphs only. For "AB\nC"
            // the row ends are checked at i = 1 with c = 1, and at i = 3 with c = 2 in row 1.
            for (std::size_t i = 0, c = 0; i < chars.size(); ++i) {
                if (chars[i] == '\n') {
                    ++row;
                    continue;
                }
                const bool last_in_row = i + 1 == chars.size() || chars[i + 1] == '\n';
                if (last_in_row) {
                    EXPECT_FALSE(content_testing::RowHasInkFrom(*image, glyphs[c].right, row * line, (row + 1) * line))
                        << "row " << row;
                }
                ++c;
            }
            EXPECT_EQ(image->GetHeight(), rows * line);
        } else {
            EXPECT_EQ(content_testing::MarkerRuns(*image), static_cast<std::int32_t>(printable.size()));
            EXPECT_EQ(glyphs.back().right, image->GetWidth());
            // A marker font has one pixel row more per text row than a mask font: two rows of line
            // height 20 make 42 pixels, against 40.
            EXPECT_EQ(image->GetHeight(), rows * (line + 1));
        }
    }
    EXPECT_EQ(fonts, 19u);
}

TEST(ContentLoad, SpritesHaveTransparencyAndBackdropsDoNot) {
    for (const auto& e : BuiltManifest().Entries()) {
        if (e.kind != Kind::Image) continue;
        const bool backdrop = e.Param("sized") == "screen" && e.Param("recipe") == "backdrop";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test on the path key.
        const bool sprite = e.Param("sized") == "square" && Content::PathKey(e.path).rfind("sprites/", 0) == 0;
        if (!backdrop && !sprite) continue;
        SCOPED_TRACE(e.path);
        const auto image = LoadPicture(e, KR_GAME_DIR);
        ASSERT_TRUE(image);
        std::size_t clear = 0, solid = 0;
        const std::size_t n = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t a = image->GetBits()[i] >> 24;
            clear += a == 0;
            solid += a == 255;
        }
        if (backdrop) {
            EXPECT_EQ(solid, n);
        } else {
            EXPECT_GT(clear, n / 10) << "a sprite needs a transparent surround";
            EXPECT_GT(solid + (n - clear), n / 50) << "a sprite needs something to show";
        }
    }
}

// The packed archive alone in a folder of its own: every file must come out
// of it byte for byte, and every picture must load from it as from the
// loose file.
class ContentArchive : public ::testing::Test {
protected:
    // The link is the only thing in the fresh folder, so a file asked for under Root() has no
    // loose copy there to be found instead. The link must exist before the archive is opened
    // through it.
    void SetUp() override {
        const std::string link = folder_ / std::filesystem::path(KR_GAME_ARCHIVE).filename().string();
        std::filesystem::create_symlink(KR_GAME_ARCHIVE, link);
        ASSERT_TRUE(Kr::OpenProcessArchive(KrString(link)));
    }
    // The open archive is shared by the whole process, so each test closes it before the next
    // opens its own; this also runs before the folder is removed with the fixture.
    void TearDown() override { Kr::CloseProcessArchive(); }

    // The folder, without its closing '/'.
    std::string Root() const { return folder_.Path().substr(0, folder_.Path().size() - 1); }

    kr_testing::TempDir folder_;
};

TEST_F(ContentArchive, HoldsEveryFileByteForByte) {
    for (const auto& e : BuiltManifest().Entries()) {
        if (e.InRootFolder()) continue;  // loose beside the archive
        std::vector<std::string> files = {e.path};
        if (!e.Alpha().empty()) files.push_back(e.Alpha());
        for (const auto& f : files) {
            SCOPED_TRACE(f);
            const FileHandle entry =
                Kr::OpenProgramFile(KrString(Root() + "/" + Content::ProgramPath(e, f)), false, true);
            ASSERT_TRUE(entry->IsOpen());
            std::string packed(entry->GetSize(), '\0');
            // Cuts the buffer to the bytes really read, so a short read fails the comparison
            // instead of being hidden by padding.
            packed.resize(entry->Read(packed.data(), 1, packed.size()));
            // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary
            // files.
            EXPECT_TRUE(packed == kr_testing::TempDir::Read(GameFile(e, f)));
        }
    }
}

TEST_F(ContentArchive, EverySoundDecodesFromIt) {
    for (const auto& e : BuiltManifest().Entries()) {
        if (!e.IsSound()) continue;
        SCOPED_TRACE(e.path);
        const DecodedSound packed = DecodeSound(e, Root());
        const DecodedSound loose = DecodeSound(e, KR_GAME_DIR);
        ASSERT_TRUE(packed.opened);
        EXPECT_TRUE(packed.pcm == loose.pcm);
    }
}

TEST_F(ContentArchive, EveryPictureLoadsFromIt) {
    for (const auto& e : BuiltManifest().Entries()) {
        if (!e.IsPicture() || e.InRootFolder()) continue;
        SCOPED_TRACE(e.path);
        const auto packed = LoadPicture(e, Root());
        const auto loose = LoadPicture(e, KR_GAME_DIR);
        ASSERT_TRUE(packed);
        ASSERT_TRUE(loose);
        // The sizes must agree before the pixels are compared, as n comes from the loose picture
        // and is used to walk both buffers.
        ASSERT_EQ(packed->GetWidth(), loose->GetWidth());
        ASSERT_EQ(packed->GetHeight(), loose->GetHeight());
        const std::size_t n = static_cast<std::size_t>(loose->GetWidth()) * loose->GetHeight();
        EXPECT_TRUE(std::equal(packed->GetBits(), packed->GetBits() + n, loose->GetBits()));
    }
}

}  // namespace
