/*
 * Checks how handles move a record's count, when the listener is asked for a clean-up, and which
 * image a handle returns. The records are plain locals without an image, so their counts can be
 * read after each step. The fixture installs its flag as the listener before each test and removes
 * it afterwards.
 */
#include "framework/graphics/shared_image.h"

#include <gtest/gtest.h>

#include "framework/graphics/image.h"

namespace Pyxa {
namespace {

class CleanupFlag : public SharedImageCleanupListener {
public:
    void RequestSharedImageCleanup() override { requested = true; }
    bool requested = false;
};

class SharedImageTest : public ::testing::Test {
protected:
    void SetUp() override { SetSharedImageCleanupListener(&flag_); }
    // The listener is a global pointer to a member of this fixture, so it must be cleared before
    // the fixture goes.
    void TearDown() override { SetSharedImageCleanupListener(nullptr); }
    CleanupFlag flag_;
};

TEST_F(SharedImageTest, LastHandleToLetGoRequestsCleanup) {
    SharedImageRecord record;
    // On the heap so that it can be destroyed while the copy made from it still lives.
    auto* first = new SharedImageHandle();
    first->Share(&record);
    {
        SharedImageHandle second(*first);
        EXPECT_EQ(record.refCount, 2);
        delete first;
        EXPECT_EQ(record.refCount, 1);
        EXPECT_FALSE(flag_.requested);
    }
    EXPECT_EQ(record.refCount, 0);
    EXPECT_TRUE(flag_.requested);
}

TEST_F(SharedImageTest, AssignmentMovesTheCountToTheNewRecord) {
    SharedImageRecord a, b;
    SharedImageHandle ha, hb;
    ha.Share(&a);
    hb.Share(&b);
    ha = hb;
    EXPECT_EQ(a.refCount, 0);
    EXPECT_EQ(b.refCount, 2);
    EXPECT_TRUE(flag_.requested);
    flag_.requested = false;
    ha = ha;  // self-assignment keeps the count
    EXPECT_EQ(b.refCount, 2);
    // The count goes from 2 to 3 and back to 2, so it does not reach 0.
    hb = ha;  // same record
    EXPECT_EQ(b.refCount, 2);
    EXPECT_FALSE(flag_.requested);
}

TEST_F(SharedImageTest, OwnImageComesFirstAndIsNotTakenByAssignment) {
    SharedImageRecord record;
    Image own;
    SharedImageHandle h;
    h.SetOwnImage(&own);
    // Set directly, because Share would first release the own image. The count is raised by hand
    // to match the destructor's decrement.
    h.record = &record;  // both an own image and a record
    ++record.refCount;
    EXPECT_EQ(h.GetImage(), &own);
    EXPECT_EQ(h.GetDDImage(), nullptr);  // the record holds no image yet

    SharedImageHandle copy(h);
    EXPECT_EQ(copy.GetImage(), &own);  // a copy carries the pointer
    EXPECT_FALSE(copy.ownsImage);
    SharedImageHandle assigned;
    assigned = h;
    EXPECT_EQ(assigned.GetImage(), nullptr);  // assignment takes the record only
    // The three are h, copy and assigned.
    EXPECT_EQ(record.refCount, 3);
}

TEST_F(SharedImageTest, ReleaseDeletesTheOwnImageOnlyWhenOwned) {
    SharedImageHandle h;
    h.SetOwnImage(new Image());
    h.ownsImage = true;
    h.Release();  // deleted here (the leak checker would see it otherwise)
    EXPECT_EQ(h.GetImage(), nullptr);
    EXPECT_TRUE(h.ownsImage);  // left as it was

    Image kept;
    SharedImageHandle borrower;
    borrower.SetOwnImage(&kept);
    borrower.Release();
    EXPECT_EQ(borrower.GetImage(), nullptr);
}

TEST_F(SharedImageTest, DefaultHandleIsEmptyAndReleasingItChangesNothing) {
    SharedImageHandle h;
    EXPECT_EQ(h.GetImage(), nullptr);
    EXPECT_EQ(h.GetDDImage(), nullptr);
    h.Release();
    EXPECT_FALSE(flag_.requested);
}

}  // namespace
}  // namespace Pyxa
