/*
 * Checks that a new thread starts with ERROR_SUCCESS and that the code it sets leaves the first
 * thread's value alone.
 */
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_ALREADY_EXISTS);
    std::uint32_t seen = 1;
    std::thread([&] {
        seen = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_EQ(seen, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), 183u);
}

}  // namespace
}  // namespace platform
