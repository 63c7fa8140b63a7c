// Debug output.
#include <gtest/gtest.h>

#include "framework/base/debug_output.h"
#include "framework/base/testing/captured_debug_output.h"

namespace Pyxa {
namespace {

// The wide format and its %ls argument must reach captured_ as narrow bytes, line break included.
TEST_F(CapturedDebugOutput, DebugPrintFormatsWideTextAsBytes) {
    DebugPrint(L"Mode %dx%d %ls\n", 800, 600, L"ok");
    EXPECT_EQ(captured_, "Mode 800x600 ok\n");
}

}  // namespace
}  // namespace Pyxa
