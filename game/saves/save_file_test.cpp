#include "game/saves/save_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/files/memory_file.h"
#include "game/saves/game_state_part.h"
#include "game/saves/testing/file_bytes.h"
#include "game/saves/testing/sample_state.h"
#include "platform/folder_sync.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/testing/temp_dir.h"

namespace {

using saves_testing::Contents;
using saves_testing::Put;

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

// A save folder that cannot be written or a full disk, through the
// platform's files: the old save stays whole, no temporary file is left,
// and the error of the failed step tells the cause.
TEST(SaveFileTest, AnUnwritableFolderOrAFullDiskKeepsTheOldSaveAndSaysWhy) {
    struct Case {
        platform::WriteFault fault;
        std::size_t size;  // of the new save: within a stream's buffer or beyond it
        std::uint32_t error;
    };
    for (const Case c : {Case{platform::WriteFault::kNotWritable, 3000, platform::ERROR_ACCESS_DENIED},
                         Case{platform::WriteFault::kDiskFull, 3000, platform::ERROR_DISK_FULL},
                         Case{platform::WriteFault::kDiskFull, 50000, platform::ERROR_DISK_FULL}}) {
        SCOPED_TRACE(c.error);
        kr_testing::TempDir dir;
        const std::string path = dir / "save0-2.dat";
        const std::vector<std::uint8_t> oldSave = {7, 0, 0, 0, 1, 2, 3};
        Put(path, oldSave);
        std::uint32_t error = 0;
        {
            platform::ScopedWriteFault fault(dir.Path(), c.fault);
            EXPECT_FALSE(Saves::WriteFileAtomically(path, std::vector<std::uint8_t>(c.size, 0xCD),
                                                    Saves::SaveFileSystem::Default(), &error));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Contents(path), oldSave);
        EXPECT_EQ(platform::ListDirectory(dir.Path()).size(), 1u) << "no temporary file is left";
        EXPECT_TRUE(Saves::WriteFileAtomically(path, {9}, Saves::SaveFileSystem::Default(), &error));
        EXPECT_EQ(error, platform::ERROR_SUCCESS);
    }
}

// Ends the process abruptly right before the chosen step of putting a file
// on the disk (1: creating the temporary file, then each write, the sync,
// the close, the rename, the folder's sync); the steps are counted as they
// come.  A kill in the middle of the write leaves half the bytes written.
class DyingFiles : public Saves::SaveFileSystem {
public:
    static constexpr int kDied = 42;
    explicit DyingFiles(int dieAt) : dieAt_(dieAt) { current_ = this; }
    ~DyingFiles() override { current_ = nullptr; }

    std::FILE* CreateTemp(const std::string& path, std::string* temp) override {
        Step();
        return SaveFileSystem::CreateTemp(path, temp);
    }
    bool Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count) override {
        Step();
        const std::size_t half = count / 2;
        if (!SaveFileSystem::Write(file, bytes, half)) return false;
        // The first half is on its way to the disk when the kill comes.
        if (steps_ + 1 == dieAt_) std::fflush(file);
        Step();
        return SaveFileSystem::Write(file, bytes + half, count - half);
    }
    bool Sync(std::FILE* file) override {
        Step();
        return SaveFileSystem::Sync(file);
    }
    bool Close(std::FILE* file) override {
        Step();
        return SaveFileSystem::Close(file);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        Step();
        return SaveFileSystem::Rename(from, to);
    }
    // The rename syncs the folder; the file layer's hook sees it done.
    static void FolderSynced(const std::string&) {
        if (current_ != nullptr) current_->Step();
    }

private:
    void Step() {
        if (++steps_ == dieAt_) _exit(kDied);
    }
    static inline DyingFiles* current_ = nullptr;
    int dieAt_;
    int steps_ = 0;
};

TEST(SaveFileTest, KillingTheSaveAtAnyStepLeavesTheOldSaveOrTheNewOneWhole) {
    // Two real state parts of different lengths.
    Saves::GameStatePart older = saves_testing::SamplePart();
    Saves::GameStatePart newer = saves_testing::SamplePart();
    newer.session.score = 999999;
    newer.colourList.assign(600, 3);
    const auto bytesOf = [](const Saves::GameStatePart& part) {
        FileHandle file = KrMemoryFile::Open();
        EXPECT_TRUE(Saves::WriteGameState(part, SaveStream(file, false)));
        return static_cast<KrMemoryFile&>(*file).Bytes();
    };
    const std::vector<std::uint8_t> oldSave = bytesOf(older), newSave = bytesOf(newer);
    ASSERT_NE(oldSave.size(), newSave.size());

    kr_testing::TempDir dir;
    const std::string path = dir / "save0-2.dat";
    bool finished = false;
    int step = 1;
    for (; !finished && step < 20; ++step) {
        Put(path, oldSave);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child only saves and ends, without running anything of the test's.
            platform::SetFolderSyncHookForTesting(&DyingFiles::FolderSynced);
            DyingFiles files(step);
            _exit(Saves::WriteFileAtomically(path, newSave, files) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "step " << step;
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == DyingFiles::kDied || code == 0) << "step " << step << ": the save failed";
        finished = code == 0;

        // The save reads back whole: the old one or the new one.
        const std::vector<std::uint8_t> onDisk = Contents(path);
        FileHandle file = OpenFileObject(kOpenReadOnly, path);
        Saves::GameStatePart read;
        std::string why;
        ASSERT_TRUE(Saves::ReadGameState(SaveStream(file, true), saves_testing::kSampleVersion, -1, read, &why))
            << "step " << step << ": " << why;
        EXPECT_EQ(Kr::SaveStreamBytesLeft(SaveStream(file, true)), 0u) << "step " << step;
        EXPECT_TRUE(onDisk == oldSave || onDisk == newSave) << "step " << step << ": " << onDisk.size() << " bytes";
        // Up to the rename the old save stays; from it on the new one is there.
        EXPECT_EQ(read.session.score, step <= 6 ? older.session.score : newer.session.score) << "step " << step;

        // The next save clears what a killed one left and puts its file in place.
        ASSERT_TRUE(Saves::WriteFileAtomically(path, newSave));
        EXPECT_EQ(Contents(path), newSave);
        EXPECT_EQ(platform::ListDirectory(dir.Path()).size(), 1u) << "step " << step;
    }
    EXPECT_TRUE(finished);
    // Open, two writes, sync, close, rename, folder sync; the eighth run saves.
    EXPECT_EQ(step - 1, 8);
}

}  // namespace
