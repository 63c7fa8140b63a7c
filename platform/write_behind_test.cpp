#include "platform/write_behind.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/writer_gate.h"

namespace platform {
namespace {

class WriteBehind : public ::testing::Test {
protected:
    ~WriteBehind() override { SetWriteBehind(false); }

    std::function<void()> Recorder(const std::string& name) {
        return [this, name] {
            std::lock_guard<std::mutex> g(lock_);
            ran_.push_back(name);
        };
    }
    std::vector<std::string> Ran() {
        std::lock_guard<std::mutex> g(lock_);
        return ran_;
    }

    std::mutex lock_;
    std::vector<std::string> ran_;
};

// A newer write of a file replaces its older one still to run and takes the
// last place: the files reach the disk in the order of the moments they
// hold (a, then b, then a again: b lands before a's newest).
TEST_F(WriteBehind, ANewerWriteOfAFileGoesBehindTheWritesQueuedBeforeIt) {
    SetWriteBehind(true);
    {
        testing::WriterGate gate;
        ASSERT_TRUE(QueueWrite("running", Recorder("running")));
        gate.WaitForWrites(1);
        ASSERT_TRUE(QueueWrite("a", Recorder("a (older)")));
        ASSERT_TRUE(QueueWrite("b", Recorder("b")));
        ASSERT_TRUE(QueueWrite("a", Recorder("a (newer)")));
    }
    FinishQueuedWrites();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"running", "b", "a (newer)"}));
}

// Without a writer nothing is queued, and nothing runs on the caller's
// behalf: the caller writes itself, with the locks it holds.
TEST_F(WriteBehind, WithoutAWriterAWriteIsNeitherQueuedNorRun) {
    EXPECT_FALSE(QueueWrite("a", Recorder("a")));
    SetWriteBehind(true);
    SetWriteBehind(false);
    EXPECT_FALSE(QueueWrite("a", Recorder("a")));
    EXPECT_TRUE(Ran().empty());
}

}  // namespace
}  // namespace platform
