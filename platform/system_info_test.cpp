/*
 * These tests check the system queries twice, once against the running system and once with
 * answers put in place by ScopedSystemInfo, and then check module lookup and type names.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace platform {
namespace {

struct SampleType {};

TEST(SystemInfoTest, TheRunningSystemNamesItself) {
    const auto version = GetOperatingSystemVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_FALSE(version->name.empty());
    EXPECT_FALSE(version->release.empty());
    const auto account = CurrentUserAccount();
    ASSERT_TRUE(account.has_value());
    EXPECT_FALSE(account->name.empty());
}

TEST(SystemInfoTest, TestsReplaceTheVersionAndTheAccount) {
    {
        // The inner braces end this replacement before the next one is made, so the two never
        // overlap.
        ScopedSystemInfo info(OperatingSystemVersion{"Sys", "5.1.2600", "x"}, UserAccount{"player", "/home/player"});
        EXPECT_EQ(GetOperatingSystemVersion()->release, "5.1.2600");
        EXPECT_EQ(CurrentUserAccount()->home_folder, "/home/player");
    }
    // An empty replacement counts as an answer: both queries must then come back without a value.
    ScopedSystemInfo silent(std::nullopt, std::nullopt);
    EXPECT_FALSE(GetOperatingSystemVersion().has_value());
    EXPECT_FALSE(CurrentUserAccount().has_value());
}

TEST(SystemInfoTest, ACodeAddressLiesInALoadedModule) {
    const auto address = reinterpret_cast<std::uintptr_t>(&GetOperatingSystemVersion);
    const auto module = ModuleContaining(address);
    ASSERT_TRUE(module.has_value());
    // Checked apart, since a base of 0 would pass the comparison below for every address.
    EXPECT_NE(module->base, 0u);
    EXPECT_LE(module->base, address);
    EXPECT_FALSE(ModuleContaining(0).has_value());
}

TEST(SystemInfoTest, TypeNamesReadBack) {
    EXPECT_EQ(DemangledTypeName(typeid(SampleType).name()), "platform::(anonymous namespace)::SampleType");
    // Text that is not a mangled name must come back unchanged.
    EXPECT_EQ(DemangledTypeName("not a type"), "not a type");
}

}  // namespace
}  // namespace platform
