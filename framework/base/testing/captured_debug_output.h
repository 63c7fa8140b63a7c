#pragma once
// A test fixture that captures everything written to the debug output.
#include <gtest/gtest.h>

#include <string>

#include "framework/base/debug_output.h"

namespace Pyxa {

class CapturedDebugOutput : public ::testing::Test {
protected:
    void SetUp() override { SetDebugOutputCaptureForTesting(&captured_); }
    void TearDown() override { SetDebugOutputCaptureForTesting(nullptr); }
    std::string captured_;
};

}  // namespace Pyxa
