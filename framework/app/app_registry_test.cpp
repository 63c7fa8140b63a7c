/*
 * Checks how the application maps value names to registry keys, which types its readers accept,
 * and how its settings survive loading and saving. The tests work on a temporary registry, and the
 * Raw helpers go to it directly, so a mistake shared by the application's reader and writer cannot
 * hide itself. The fixture gives the application a key before each test; a test then plants raw
 * values, calls the application and compares its fields or the raw values left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/app/testing/test_app.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa::testing {
namespace {

using namespace platform;

// The raw value under HKEY_CURRENT_USER\path, read past the application.
bool RawDword(const std::string& path, const std::string& name, std::uint32_t* value) {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::uint32_t type = 0, size = sizeof *value;
    // A value of another type counts as absent, even if its bytes would fit.
    const bool ok = RegQueryValue(key, name.c_str(), &type, value, &size) == ERROR_SUCCESS && type == REG_DWORD;
    RegCloseKey(key);
    return ok;
}

void RawSet(const std::string& path, const std::string& name, std::uint32_t type, const void* data,
            std::uint32_t size) {
    HKEY key = nullptr;
    // A failed assertion here leaves this helper alone; the calling test carries on with the
    // failure recorded.
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValue(key, name.c_str(), type, data, size);
    RegCloseKey(key);
}

void RawSetDword(const std::string& path, const std::string& name, std::uint32_t value) {
    RawSet(path, name, REG_DWORD, &value, sizeof value);
}

class RegistryTest : public ::testing::Test {
protected:
    // The trailing backslash is deliberate: the paths expected below have none, so they also prove
    // that it is stripped.
    RegistryTest() { app.registryKey = "Maker\\Game\\"; }

    // Members are built in this order and destroyed in reverse, so the fake windows and the
    // registry exist before the application and outlast it.
    platform::testing::ScopedFakeWindowSystem windows;
    platform::testing::TempRegistry registry;
    TestApp app;
};

TEST_F(RegistryTest, ValueNamesWithABackslashNameASubKey) {
    std::string valueName;
    EXPECT_EQ(app.RegistryKeyPath("Test3D\\RuntimeError", &valueName), "SOFTWARE\\Maker\\Game\\Test3D");
    EXPECT_EQ(valueName, "RuntimeError");
    EXPECT_EQ(app.RegistryKeyPath("ScreenMode", &valueName), "SOFTWARE\\Maker\\Game");
    EXPECT_EQ(valueName, "ScreenMode");

    ASSERT_TRUE(app.WriteRegistryInt("Test3D\\RuntimeError", 3));
    std::uint32_t raw = 0;
    ASSERT_TRUE(RawDword("Software\\maker\\GAME\\test3d", "runtimeerror", &raw));  // names ignore case
    EXPECT_EQ(raw, 3u);

    app.EraseRegistryValue(L"Test3D\\RuntimeError");
    EXPECT_FALSE(RawDword("SOFTWARE\\Maker\\Game\\Test3D", "RuntimeError", &raw));
}

TEST_F(RegistryTest, TypedReadsFollowTheFrameworksRules) {
    const std::string key = "SOFTWARE\\Maker\\Game";
    RawSetDword(key, "Two", 2);
    RawSetDword(key, "Zero", 0);
    // The size of 3 counts the two digits and the terminating zero. Text that looks like a number
    // must still be refused as an integer.
    RawSet(key, "Text", REG_SZ, "12", 3);
    RawSet(key, "Short", REG_BINARY, "ab", 2);
    // Exactly the size of a DWORD, so the type check alone can reject it.
    RawSet(key, "Four", REG_BINARY, "abcd", 4);

    int number = -1;
    EXPECT_TRUE(app.ReadRegistryInt("Two", &number));
    EXPECT_EQ(number, 2);
    bool flag = false;
    EXPECT_TRUE(app.ReadRegistryBool("Two", &flag));
    EXPECT_TRUE(flag);  // any value but 0
    EXPECT_TRUE(app.ReadRegistryBool("Zero", &flag));
    EXPECT_FALSE(flag);

    // Wrong types and missing values leave the target alone.
    for (const char* name : {"Text", "Short", "Four", "Missing"}) {
        // Reset for each name, so that a target overwritten in one pass cannot affect the next.
        number = -1;
        EXPECT_FALSE(app.ReadRegistryInt(name, &number)) << name;
        EXPECT_EQ(number, -1) << name;
    }

    EXPECT_TRUE(app.WriteRegistryString("Name", "abc"));
    char text[8] = {};
    // The capacity goes in as 8 and must come back as the 4 bytes stored.
    std::uint32_t type = 0, size = sizeof text;
    ASSERT_TRUE(app.ReadRegistryValue("Name", &type, text, &size));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u);  // with its terminating zero
    EXPECT_STREQ(text, "abc");
}

TEST_F(RegistryTest, AnEmptyKeyReadsAndWritesNothing) {
    app.registryKey.clear();
    EXPECT_FALSE(app.WriteRegistryInt("ScreenMode", 1));
    // A value that no default would produce, which shows that the failed read did not write to it.
    int number = 7;
    EXPECT_FALSE(app.ReadRegistryInt("ScreenMode", &number));
    EXPECT_EQ(number, 7);
    app.LoadRegistrySettings();
    EXPECT_TRUE(app.settingsLoaded);
    app.SaveRegistrySettings();
    HKEY key = nullptr;
    // Even the parent key is absent, so neither the load nor the save above created anything.
    EXPECT_NE(RegOpenKey(HKEY_CURRENT_USER, "SOFTWARE", KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, LoadingReadsTheSettingsAndMarksTheRun) {
    const std::string key = "SOFTWARE\\Maker\\Game";
    RawSetDword(key, "ScreenMode", 5);  // anything but 0 is full screen
    RawSetDword(key, "PreferredX", 120);
    RawSet(key, "PreferredY", REG_SZ, "80", 3);  // the wrong type: the default stays
    RawSetDword(key, "CustomCursors", 1);
    // Stored as 2 on purpose: it loads as true and is written back as 1 by the save below.
    RawSetDword(key, "WaitForVSync", 2);

    app.LoadRegistrySettings();
    EXPECT_TRUE(app.settingsLoaded);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.preferredX, 120);
    // The application's default, kept because the stored text was refused.
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_TRUE(app.customCursors);
    EXPECT_TRUE(app.waitForVSync);
    std::uint32_t raw = 0;
    ASSERT_TRUE(RawDword(key, "InProgress", &raw));
    EXPECT_EQ(raw, 1u);

    // These three fields change between load and save, while preferredX and waitForVSync keep what
    // was loaded. The table below therefore checks new and carried-over values together, and
    // InProgress falling from 1 to 0.
    app.windowed = true;
    app.preferredY = 33;
    app.customCursors = false;
    app.SaveRegistrySettings();
    const struct {
        const char* name;
        std::uint32_t value;
    } expected[] = {{"ScreenMode", 0}, {"PreferredX", 120}, {"PreferredY", 33},
                    {"CustomCursors", 0}, {"InProgress", 0}, {"WaitForVSync", 1}};
    for (const auto& e : expected) {
        ASSERT_TRUE(RawDword(key, e.name, &raw)) << e.name;
        EXPECT_EQ(raw, e.value) << e.name;
    }
}

TEST_F(RegistryTest, TheTextTableMayNameTheKeyAndScreensaversLeaveNoMark) {
    app.SetString("RegistryKey", L"Other\\Place");
    app.screenSaverMode = true;
    // Planted under the other key only, so windowed can turn false only if loading switched keys
    // before reading.
    RawSetDword("SOFTWARE\\Other\\Place", "ScreenMode", 1);
    app.LoadRegistrySettings();
    EXPECT_EQ(app.registryKey, "Other\\Place");
    EXPECT_FALSE(app.windowed);
    std::uint32_t raw = 0;
    EXPECT_FALSE(RawDword("SOFTWARE\\Other\\Place", "InProgress", &raw));
}

}  // namespace
}  // namespace Pyxa::testing
