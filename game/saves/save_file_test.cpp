#include "game/saves/save_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/files/memory_file.h"
#include "platform/files.h"
#include "platform/testing/temp_dir.h"

namespace {

std::vector<std::uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(SaveFileTest, TheVersionCheckReadsTheFirstWordAndKeepsThePosition) {
    FileHandle file = KrMemoryFile::Open({7, 0, 0, 0, 9, 9, 9});
    ASSERT_TRUE(file->Seek(5, kSeekFromStart));
    EXPECT_TRUE(Saves::CheckSaveVersion(file, 7));
    EXPECT_EQ(file->Tell(), 5);
    EXPECT_FALSE(Saves::CheckSaveVersion(file, 8));
    EXPECT_EQ(file->Tell(), 5);
    EXPECT_FALSE(Saves::CheckSaveVersion(KrMemoryFile::Open({7, 0}), 7)) << "shorter than a word";
    EXPECT_FALSE(Saves::CheckSaveVersion(FileHandle(), 0));
}

TEST(SaveFileTest, CloseAndDeleteReleasesTheHandleAndRemovesTheFile) {
    kr_testing::TempDir dir;
    const std::string path = dir / "save0-0.dat";
    Put(path, {1, 0, 0, 0});
    FileHandle file = OpenFileObject(kOpenReadOnly, path);
    ASSERT_TRUE(file && file->IsOpen());
    EXPECT_TRUE(Saves::CloseAndDeleteFile(file));
    EXPECT_FALSE(file);
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_FALSE(Saves::CloseAndDeleteFile(file)) << "an empty handle";
    FileHandle memory = KrMemoryFile::Open({1});
    EXPECT_FALSE(Saves::CloseAndDeleteFile(memory)) << "no path: nothing to remove";
}

// Fails the chosen step of putting a file on the disk.
class FailingFiles : public Saves::SaveFileSystem {
public:
    enum Step { kNone, kCreate, kWrite, kSync, kClose, kRename };
    explicit FailingFiles(Step step) : step_(step) {}
    std::FILE* CreateTemp(const std::string& path, std::string* temp) override {
        return step_ == kCreate ? nullptr : SaveFileSystem::CreateTemp(path, temp);
    }
    bool Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) override {
        if (step_ == kWrite) {
            // Half the bytes reach the temporary file before the failure.
            SaveFileSystem::Write(file, bytes, count / 2);
            return false;
        }
        return SaveFileSystem::Write(file, bytes, count);
    }
    bool Sync(std::FILE* file) override { return step_ != kSync && SaveFileSystem::Sync(file); }
    bool Close(std::FILE* file) override {
        const bool closed = SaveFileSystem::Close(file);
        return step_ != kClose && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return step_ != kRename && SaveFileSystem::Rename(from, to);
    }

private:
    Step step_;
};

TEST(SaveFileTest, AFailureAtAnyStepLeavesTheOldSaveAndNoTemporaryFile) {
    const std::vector<std::uint8_t> oldSave = {1, 2, 3, 4, 5};
    const std::vector<std::uint8_t> newSave(5000, 0xAB);
    for (const auto step : {FailingFiles::kCreate, FailingFiles::kWrite, FailingFiles::kSync, FailingFiles::kClose,
                            FailingFiles::kRename}) {
        kr_testing::TempDir dir;
        const std::string path = dir / "save1-2.dat";
        Put(path, oldSave);
        FailingFiles files(step);
        EXPECT_FALSE(Saves::WriteFileAtomically(path, newSave, files)) << "step " << step;
        EXPECT_EQ(Contents(path), oldSave) << "step " << step;
        const auto names = platform::ListDirectory(dir.Path());
        ASSERT_EQ(names.size(), 1u) << "step " << step;
        EXPECT_EQ(names[0].name, "save1-2.dat");
    }
    kr_testing::TempDir dir;
    const std::string path = dir / "save1-2.dat";
    Put(path, oldSave);
    FailingFiles none(FailingFiles::kNone);
    EXPECT_TRUE(Saves::WriteFileAtomically(path, newSave, none));
    EXPECT_EQ(Contents(path), newSave);
    EXPECT_EQ(platform::ListDirectory(dir.Path()).size(), 1u);
    EXPECT_TRUE(Saves::WriteFileAtomically(dir / "save0-0.dat", {9}));
    EXPECT_EQ(Contents(dir / "save0-0.dat"), std::vector<std::uint8_t>{9}) << "a new file";
}

}  // namespace
