// Start-up in a game folder whose pictures and sounds are only in the
// content archive, without the loose "Pictures" and "Sounds" folders: a
// missing or damaged archive is told and ends the program; an archive that
// lacks one picture starts the game, and that picture gets its placeholder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/archive_format.h"
#include "game/frontend/intro.h"
#include "game/testing/game_harness.h"
#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameHarness;

const std::string kBuiltArchive = std::string(KR_GAME_DIR) + "/tuzzles.DAT";

// The real archive copied to path, then cut to its first bytes (when given).
void CopyBuiltArchive(const std::string& path, std::uintmax_t keep = 0) {
    // Zero means uncut, so an empty file cannot be asked for here; the "Empty" case makes one
    // itself. copy_file throws when path already exists.
    fs::copy_file(kBuiltArchive, path);
    if (keep != 0) fs::resize_file(path, keep);
}

// The real archive copied to path with the byte at offset turned over.
void CopyBuiltArchiveFlipping(const std::string& path, std::streamoff offset) {
    CopyBuiltArchive(path);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(offset);
    const char byte = static_cast<char>(~file.get());
    // Reading moved the position past the byte, so it is set back before writing. Inverting every
    // bit guarantees a change: 0x10 becomes 0xEF.
    file.seekp(offset);
    file.put(byte);
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct ArchiveCase {
    const char* name;
    std::function<void(const std::string& archive)> make;  // the game folder's "tuzzles.DAT"
    const char* reason;
};

// Nothing touches the disk while the list is built; the file work waits in the lambdas until a
// case runs. The flips hit the second byte of a field: offset 9 lies in the count that starts at
// 8, and kEntries + 1 in the first entry's size. A flipped count byte b becomes 255 - b, so the
// count is off by at least 256.
std::vector<ArchiveCase> ArchiveCases() {
    constexpr std::streamoff kEntries = KrArchiveFormat::kHeaderSize;
    const char* const damaged = "The file is damaged or cut short.";
    const char* const notAnArchive = "The file is not the game's archive or its start is damaged.";
    return {
        {"Missing", [](const std::string&) {}, "The file is missing."},
        {"Empty", [](const std::string& a) { std::ofstream{a}; }, "The file is empty."},
        {"CutInHalf", [](const std::string& a) { CopyBuiltArchive(a, fs::file_size(kBuiltArchive) / 2); }, damaged},
        {"CutToItsHeader", [=](const std::string& a) { CopyBuiltArchive(a, kEntries); }, damaged},
        {"HeaderSizeFlipped", [](const std::string& a) { CopyBuiltArchiveFlipping(a, 0); }, notAnArchive},
        {"VersionFlipped", [](const std::string& a) { CopyBuiltArchiveFlipping(a, 5); }, notAnArchive},
        {"CountFlipped", [](const std::string& a) { CopyBuiltArchiveFlipping(a, 9); }, damaged},
        {"FirstEntrySizeFlipped", [=](const std::string& a) { CopyBuiltArchiveFlipping(a, kEntries + 1); }, damaged},
        {"AFolderInItsPlace", [](const std::string& a) { fs::create_directory(a); },
         "The file cannot be opened: Is a directory."},
    };
}

// The game's root folder: "game.ini" beside the archive that make leaves.
void MakeArchiveGameFolder(GameHarness& game, const kr_testing::TempDir& root,
                    const std::function<void(const std::string&)>& make) {
    fs::copy_file(std::string(KR_GAME_DIR) + "/game.ini", root.File("game.ini"));
    make(root.File("tuzzles.DAT"));
    // A failed ASSERT only leaves this function, so the caller goes on regardless.
    ASSERT_TRUE(game.App().WriteString("RootDir", root.Path()));
}

class DamagedArchiveTest : public ::testing::TestWithParam<ArchiveCase> {
protected:
    // This runs before the fixture's members are destroyed, so the temporary folder still exists
    // while the harness is taken down.
    void TearDown() override { GameHarness::TearDown(); }
    kr_testing::TempDir root_;
};

TEST_P(DamagedArchiveTest, IsToldNamingTheFileAndTheProgramEnds) {
    const GameHarness::Refusal refusal =
        GameHarness::RefusedStart([this](GameHarness& g) { MakeArchiveGameFolder(g, root_, GetParam().make); });
    // A parent process on POSIX sees just the low eight bits of an exit code, so 256 would pass
    // for success.
    EXPECT_NE(refusal.exitCode & 0xFF, 0);
    const std::vector<platform::MessageBoxRequest>& boxes = refusal.boxes;
    // Stops the test before boxes[0] is read from an empty list, and rejects a second box as well.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Tuzzles Error");
    EXPECT_EQ(boxes[0].text, "The game's pictures and sounds cannot be read from\n" + root_.File("tuzzles.DAT") +
                                 "\n" + GetParam().reason + "\nPlease install the game again.");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxRequest::Icon::kError);
}

INSTANTIATE_TEST_SUITE_P(Archives, DamagedArchiveTest, ::testing::ValuesIn(ArchiveCases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) { return info.param.name; });

// The real archive without one entry, written whole (its count one less).
void CopyBuiltArchiveWithout(const std::string& path, const std::string& name) {
    // Entries are walked from the front and copied whole, header and data, except the named one.
    // Bytes 0 to 7 are kept and the count is written after them, which makes twelve bytes of
    // header; a longer kHeaderSize would need its other bytes copied too.
    const std::string bytes = kr_testing::TempDir::Read(kBuiltArchive);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t count = KrArchiveFormat::ReadU32(raw + 8);
    std::string kept = bytes.substr(0, 8);
    // Lowest byte first: a count of 0x0102 becomes 0x0101 and is written as 01 01 00 00.
    for (int i = 0; i < 4; ++i) kept += static_cast<char>(((count - 1) >> (8 * i)) & 0xFF);
    std::size_t offset = KrArchiveFormat::kHeaderSize;
    bool dropped = false;
    while (offset + KrArchiveFormat::kEntryHeaderSize <= bytes.size()) {
        const std::uint32_t size = KrArchiveFormat::ReadU32(raw + offset);
        // The stored size covers the data alone, so the entry's own header is added to reach the
        // next one.
        const std::size_t next = offset + KrArchiveFormat::kEntryHeaderSize + size;
        // The name starts after the four size bytes and ends at its first zero. Each entry of this
        // name is dropped but the count falls by one, so the name must occur once.
        if (std::string(bytes.c_str() + offset + 4) == name) {
            dropped = true;
        } else {
            kept += bytes.substr(offset, next - offset);
        }
        offset = next;
    }
    // A misspelt name would otherwise leave all entries in place under a count that is one too
    // low. Nothing is written in that case.
    ASSERT_TRUE(dropped) << name;
    std::ofstream(path, std::ios::binary) << kept;
}

class ArchiveWithoutOnePictureTest : public game_testing::FreshGameTest {
protected:
    void Prepare(GameHarness& game) override {
        const auto make = [](const std::string& a) {
            // Compared byte for byte with the stored name, so the backslashes and the letter case
            // matter.
            CopyBuiltArchiveWithout(a, "Pictures\\states\\INTRO\\intro_888.jp2");
        };
        MakeArchiveGameFolder(game, root_, make);
    }
    kr_testing::TempDir root_;
};

TEST_F(ArchiveWithoutOnePictureTest, StartsAndThatPictureGetsThePlaceholder) {
    // A single missing picture is not worth a message box, unlike an unreadable archive.
    EXPECT_TRUE(Game().Boxes().empty());
    auto* title = dynamic_cast<Intro*>(App().GetState(kIntroState));
    ASSERT_NE(title, nullptr);
    // Loading reports failure, yet the overlay still has an image to draw: the placeholder counts
    // as both missing and present.
    EXPECT_FALSE(title->LoadPicture(Intro::kBackground));
    EXPECT_TRUE(title->PictureOverlay(Intro::kBackground).IsImageMissing());
    EXPECT_TRUE(title->PictureOverlay(Intro::kBackground).HasImage());
    // The counterpart: a picture still in the archive loads normally, so the failure above comes
    // from the dropped entry and not from a badly rewritten archive.
    EXPECT_TRUE(title->LoadPicture(Intro::kTubeGlass));
    EXPECT_FALSE(title->PictureOverlay(Intro::kTubeGlass).IsImageMissing());
}

}  // namespace
