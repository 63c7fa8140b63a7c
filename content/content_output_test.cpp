// The generated game folder against the manifest, and the manifest against
// the game's loading list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "content/content_manifest.h"
#include "content/testing/content_fixture.h"
#include "framework/assets/image_lib.h"
#include "platform/testing/temp_dir.h"

namespace {

using content_testing::BuiltManifest;
using content_testing::Extension;
using content_testing::GameFile;
using Content::Kind;

// The file's first bytes match its extension's format.
bool HasFormatOf(const std::string& bytes, const std::string& ext) {
    // compare clamps the length to what bytes holds, so a file shorter than the magic simply
    // counts as unequal.
    auto starts = [&](const std::string& magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (ext == ".png") return starts("\x89PNG\r\n\x1a\n");
    if (ext == ".jpg") return starts("\xFF\xD8\xFF");
    // The length 12 is given because a string built from the bare literal would end at its first
    // zero byte.
    if (ext == ".jp2") return starts(std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)) || starts("\xFF\x4F\xFF\x51");
    if (ext == ".gif") return starts("GIF87a") || starts("GIF89a");
    if (ext == ".bmp") return starts("BM");
    if (ext == ".ogg") return starts("OggS");
    // These formats have no signature to compare, so a zero byte is taken as the sign of a wrong
    // file.
    if (ext == ".ini" || ext == ".dat" || ext == ".txt") return bytes.find('\0') == std::string::npos;
    return false;
}

TEST(ContentOutput, ManifestListsTheWholeGame) {
    const auto& entries = BuiltManifest().Entries();
    std::size_t pictures = 0, fonts = 0, sounds = 0, music = 0;
    for (const auto& e : entries) {
        // Each comparison adds 0 or 1; data entries are not counted.
        pictures += e.kind == Kind::Image;
        fonts += e.kind == Kind::Font;
        sounds += e.kind == Kind::Sound;
        music += e.kind == Kind::Music;
    }
    EXPECT_GT(pictures, 800u);
    EXPECT_EQ(fonts, 19u);
    EXPECT_EQ(sounds, 93u);
    EXPECT_EQ(music, 12u);
}

TEST(ContentOutput, EveryFileAndAlphaFileExistsInItsFormat) {
    for (const auto& e : BuiltManifest().Entries()) {
        std::vector<std::string> files = {e.path};
        if (!e.Alpha().empty()) files.push_back(e.Alpha());
        for (const auto& f : files) {
            const std::string bytes = kr_testing::TempDir::Read(GameFile(e, f));
            ASSERT_FALSE(bytes.empty()) << f << " (manifest line " << e.line << ") is missing";
            EXPECT_TRUE(HasFormatOf(bytes, Extension(f))) << f << " is not a " << Extension(f) << " file";
        }
    }
}

// Every account may read the built game: its files are at least as readable
// as a file made here under the same umask (0644 under the usual 022).
TEST(ContentOutput, EveryFileAndTheArchiveAreReadableAsANewFileIs) {
    namespace fs = std::filesystem;
    kr_testing::TempDir scratch;
    scratch.Write("new", "x");
    // Takes the expected read bits from a file just made, so the test follows the umask in force;
    // a new file of mode 0644 gives 0444.
    const fs::perms readable = fs::status(scratch.File("new")).permissions() &
                               (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_NE(readable, fs::perms::none);
    std::vector<std::string> files = {KR_GAME_ARCHIVE};
    for (const auto& e : BuiltManifest().Entries()) {
        files.push_back(GameFile(e, e.path));
        if (!e.Alpha().empty()) files.push_back(GameFile(e, e.Alpha()));
    }
    for (const auto& f : files) {
        const fs::perms perms = fs::status(f).permissions();
        // Every expected bit must be set: with 0444 expected, a file of mode 0600 leaves 0400 and
        // fails, while extra bits do no harm.
        EXPECT_TRUE((perms & readable) == readable) << f << " has mode 0" << std::oct << static_cast<unsigned>(perms);
    }
}

TEST(ContentOutput, PicturesHaveTheirSizeAndTileGrid) {
    for (const auto& e : BuiltManifest().Entries()) {
        if (!e.IsPicture()) continue;
        SCOPED_TRACE(e.path);
        const auto image = ImageLib::LoadImageFile(GameFile(e, e.path), false);
        ASSERT_TRUE(image);
        ASSERT_TRUE(e.Height().has_value());
        EXPECT_EQ(image->GetHeight(), *e.Height());
        // Fonts with size=*xH state no width, so only their height is compared.
        if (e.Width()) {
            EXPECT_EQ(image->GetWidth(), *e.Width());
        }
        // These two checks must be fatal: a 0 in the grid would make the remainders below divide
        // by zero.
        ASSERT_GT(e.Rows(), 0);
        ASSERT_GT(e.Columns(), 0);
        EXPECT_EQ(image->GetWidth() % e.Columns(), 0) << "tiles must be of equal width";
        EXPECT_EQ(image->GetHeight() % e.Rows(), 0) << "tiles must be of equal height";
        if (!e.Alpha().empty()) {
            const auto alpha = ImageLib::LoadImageFile(GameFile(e, e.Alpha()), false);
            ASSERT_TRUE(alpha) << e.Alpha();
            EXPECT_EQ(alpha->GetWidth(), image->GetWidth()) << e.Alpha();
            EXPECT_EQ(alpha->GetHeight(), image->GetHeight()) << e.Alpha();
        }
    }
}

// The loading list and the image bank, as the game names them.
struct ListedFile {
    std::string path, alpha, tiles;
    int line;
};

// Reads lines of the form path | alpha | tiles, skipping empty lines and those starting with '#'.
// A file that cannot be opened gives an empty list, which the caller has to check.
std::vector<ListedFile> LoadingList() {
    std::ifstream in(std::string(KR_SOURCE_DIR) + "/content/testing/loading_list.txt");
    std::vector<ListedFile> files;
    std::string line;
    int number = 0;
    auto trim = [](std::string s) {
        // For a string of blanks only, find_first_not_of returns npos and everything is erased;
        // npos + 1 in the next line then wraps to 0, a valid position in the empty string.
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // The first and the last '|' bound the middle field: "a.png | - | 1x3" gives "a.png", "-"
        // and "1x3".
        const auto a = line.find('|'), b = line.rfind('|');
        files.push_back({trim(line.substr(0, a)), trim(line.substr(a + 1, b - a - 1)), trim(line.substr(b + 1)), number});
    }
    return files;
}

TEST(ContentOutput, EveryNameOfTheLoadingListIsInTheManifest) {
    const auto listed = LoadingList();
    // Also catches a list that could not be opened, for which the loop below would pass without
    // checking anything.
    ASSERT_GT(listed.size(), 900u);
    for (const auto& f : listed) {
        SCOPED_TRACE(f.path);
        const Content::ManifestEntry* e = BuiltManifest().Find(f.path);
        ASSERT_NE(e, nullptr) << "not in the manifest";
        if (f.tiles == "font") {
            EXPECT_EQ(e->kind, Kind::Font);
        } else if (f.tiles == "sound") {
            // Sound, music and data entries all pass here; only images and fonts are refused.
            EXPECT_FALSE(e->IsPicture());
        } else {
            const std::string grid = std::to_string(e->Rows()) + "x" + std::to_string(e->Columns());
            // A button loaded without a tile count is cut by its flags.
            if (!(f.tiles == "1x1" && e->Param("note") == "states_ours")) {
                EXPECT_EQ(grid, f.tiles);
            }
            // "-" stands for no alpha file and must meet an empty Alpha(); other names are
            // compared as keys, so case and separators do not matter.
            EXPECT_EQ(Content::PathKey(e->Alpha()), f.alpha == "-" ? "" : Content::PathKey(f.alpha));
        }
    }
}

}  // namespace
