// Keeps every test of this binary away from the user's own registry file:
// the whole run uses one in a temporary folder.  Child processes (death
// tests, re-executed helpers) inherit the environment and use the same file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "platform/testing/temp_registry.h"

namespace {

class RegistrySandbox : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SetRegistryFlushToDisk(false);
        if (getenv("KR_TEST_REGISTRY_INHERITED") != nullptr) return;
        registry_ = std::make_unique<platform::testing::TempRegistry>();
        setenv("KR_REGISTRY_FILE", registry_->File().c_str(), 1);
        setenv("KR_TEST_REGISTRY_INHERITED", "1", 1);
    }
    void TearDown() override {
        if (!registry_) return;
        registry_.reset();
        unsetenv("KR_REGISTRY_FILE");
        unsetenv("KR_TEST_REGISTRY_INHERITED");
    }

private:
    std::unique_ptr<platform::testing::TempRegistry> registry_;
};

[[maybe_unused]] ::testing::Environment* const g_sandbox = ::testing::AddGlobalTestEnvironment(new RegistrySandbox);

}  // namespace
