/*
 * Checks the hardware 3D test against a software display whose adapter, desktop and errors the
 * tests can set. The fixture gives each test its own folder and registry, and Run makes a new
 * tester, so an outcome reaches a later run only through the registry record. Tests change that
 * record with StoreDword and StoreText, drop it with ForgetOutcome and look at it with Stored.
 * CardListText needs none of this, and the last test goes through DDInterface instead of the
 * tester.
 */
#include "framework/graphics/d3d_tester.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/graphics/d3d_card_list.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/ddraw_config.h"
#include "platform/registry.h"
#include "platform/testing/recording_d3d_device.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa {
namespace {

constexpr const char* kKey = "Krandell\\TesterTest";

// Runs in a throw-away folder (where the card lists are looked for) with a
// throw-away registry.
class D3DTesterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder belongs to the whole process, so it is remembered here and put back
        // in TearDown, before folder_ is destroyed.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    void CardList(const char* name, const std::string& text) { std::ofstream(name) << text; }
    void ForgetOutcome() {
        platform::RegDeleteKey(platform::HKEY_CURRENT_USER, (std::string("SOFTWARE\\") + kKey).c_str());
    }

    // The returned reference is valid only until the next Run, which replaces tester_. The null
    // DirectDraw makes the tester create its own object, and the memory cases are built around the
    // limits of 6 and 14 MB.
    D3DTester& Run() {
        tester_ = std::make_unique<D3DTester>();
        tester_->SetVideoMemory(6, 14);
        tester_->applicationKey = kKey;
        tester_->RunTest(nullptr, nullptr);
        return *tester_;
    }

    // Marks a missing key and a missing value with different texts, so that both can be told from
    // a stored empty text.
    std::string Stored(const char* name) {
        platform::HKEY key = nullptr;
        if (platform::RegOpenKey(platform::HKEY_CURRENT_USER, (std::string("SOFTWARE\\") + kKey + "\\Test3D").c_str(),
                                 platform::KEY_READ, &key) != 0)
            return "<no key>";
        char text[512] = {};
        uint32_t type = 0, size = sizeof text - 1;
        std::string out = "<none>";
        if (platform::RegQueryValue(key, name, &type, text, &size) == 0) out = text;
        platform::RegCloseKey(key);
        return out;
    }
    void StoreDword(const char* name, uint32_t value) {
        platform::HKEY key = nullptr;
        platform::RegCreateKey(platform::HKEY_CURRENT_USER, (std::string("SOFTWARE\\") + kKey + "\\Test3D").c_str(),
                               platform::KEY_ALL_ACCESS, &key);
        platform::RegSetValue(key, name, platform::REG_DWORD, &value, 4);
        platform::RegCloseKey(key);
    }
    void StoreText(const char* name, const std::string& text) {
        platform::HKEY key = nullptr;
        platform::RegCreateKey(platform::HKEY_CURRENT_USER, (std::string("SOFTWARE\\") + kKey + "\\Test3D").c_str(),
                               platform::KEY_ALL_ACCESS, &key);
        platform::RegSetValue(key, name, platform::REG_SZ, text.c_str(), static_cast<uint32_t>(text.size() + 1));
        platform::RegCloseKey(key);
    }

    platform::testing::TempRegistry registry_;
    kr_testing::TempDir folder_;
    platform::ddraw::ScopedDDrawConfig config_;
    std::filesystem::path previous_;
    // Declared last and so destroyed first, while the registry and the display configuration still
    // exist.
    std::unique_ptr<D3DTester> tester_;
};

TEST_F(D3DTesterTest, TheSoftwareDevicePassesEveryScene) {
    D3DTester& t = Run();
    EXPECT_EQ(t.failureReason, "");
    // No card list and no driver file: the card is not one the test recommends.
    EXPECT_EQ(t.warning, "Unsupported video card: Software Rasterizer");
    EXPECT_TRUE(t.fresh);
    EXPECT_EQ(Stored("FailureReason"), "");
    EXPECT_EQ(Stored("Warning"), "Unsupported video card: Software Rasterizer");
    EXPECT_EQ(Stored("DisplayGUIDString").size(), 38u);
    EXPECT_EQ(t.surface, nullptr);  // everything is released after the run

    // The next run takes the stored outcome.
    D3DTester& again = Run();
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.failureReason, "");
    EXPECT_EQ(again.warning, "Unsupported video card: Software Rasterizer");
}

TEST_F(D3DTesterTest, CardLists) {
    struct Case {
        const char* refused;  // null: no file
        const char* allowed;
        const char* description;
        bool accepted;
    };
    // A match ignores case and surrounding blanks. The third case has an allowed list that does
    // not name the card; the last three have no lists, so the description decides.
    const Case cases[] = {
        {nullptr, "\n  software RASTERIZER  \n", "Software Rasterizer", true},
        {"software", "software rasterizer\n", "Software Rasterizer", false},  // the refused list wins
        {nullptr, "nvidia\n", "Software Rasterizer", false},
        {nullptr, nullptr, "ATI RADEON 9800", true},
        {nullptr, nullptr, "Ati Technologies", true},
        {nullptr, nullptr, "Some Card", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("vhwb.dat");
        std::filesystem::remove("vhw.dat");
        if (c.refused != nullptr) CardList("vhwb.dat", c.refused);
        if (c.allowed != nullptr) CardList("vhw.dat", c.allowed);
        config_->adapterDescription = c.description;
        // A stored record is not matched on the adapter's description, so without this the outcome
        // of the case before could be taken over.
        ForgetOutcome();
        D3DTester& t = Run();
        EXPECT_EQ(t.failureReason, "") << c.description;
        EXPECT_EQ(t.warning, c.accepted ? "" : std::string("Unsupported video card: ") + c.description) << c.description;
    }
}

// A line is cut at a zero byte or at kLongestCardLine characters, and the rest is dropped, not
// turned into another entry. The zero-byte case passes its length, since a plain C string would
// end at the zero.
TEST(CardListText, LinesBecomeTrimmedEntries) {
    const std::string longLine(kLongestCardLine + 10, 'x');
    const struct {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"\n \t\n", {}},
        {" radeon \r\nnvidia", {"radeon", "nvidia"}},
        {std::string("ati\0 rage\nmore", 15), {"ati", "more"}},
        {longLine + "\nnext\n", {std::string(kLongestCardLine, 'x'), "next"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCardList(c.text), c.entries) << c.text.substr(0, 20);
}

TEST_F(D3DTesterTest, TheDriverFilesYearCountsWithoutCardLists) {
    const std::string driver = folder_.Write("drivers/card.drv", "driver");
    config_->adapterDescription = "Some Card";
    config_->adapterDriver = driver;
    const auto written = [&](int year) {
        // A date in mid-year keeps the year the same in every time zone.
        const std::chrono::sys_days day = std::chrono::year(year) / 6 / 1;
        std::filesystem::last_write_time(driver, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(day)));
        // The file time is not part of the stored record, so the record has to go for the new year
        // to be looked at.
        ForgetOutcome();
    };
    written(2001);
    EXPECT_EQ(Run().warning, "Unsupported video card: Some Card");
    EXPECT_EQ(tester_->driverYear, 2001);
    written(2005);
    EXPECT_EQ(Run().warning, "");
}

TEST_F(D3DTesterTest, VideoMemory) {
    // This name is accepted without lists, so the card warning does not replace the memory warning
    // under test.
    config_->adapterDescription = "NVIDIA";
    config_->desktopWidth = 1024;
    config_->desktopHeight = 768;
    config_->totalVideoMemory = 8u << 20;  // (8 MB + 3 MB of desktop) >> 20 = 11
    EXPECT_EQ(Run().warning, "Low video memory.");
    // The small desktop adds less than 1 MB and the sum rounds down to 1, below the minimum of 6.
    // The memory check comes before the record is read, so the stored success need not be
    // forgotten.
    config_->totalVideoMemory = 1u << 20;
    config_->desktopWidth = 320;
    config_->desktopHeight = 240;
    D3DTester& t = Run();
    EXPECT_EQ(t.failureReason, "Not enough video memory.");
    EXPECT_FALSE(t.fresh);  // a record was stored before
    EXPECT_EQ(Stored("FailureReason"), "Not enough video memory.");
}

TEST_F(D3DTesterTest, TextureFormatsAndDepths) {
    config_->adapterDescription = "NVIDIA";
    config_->textureFormats = platform::ddraw::kTextureA4R4G4B4;
    D3DTester& t = Run();
    EXPECT_EQ(t.failureReason, "");  // the scenes pass in 4-4-4-4 too
    EXPECT_EQ(t.warning, "A8R8G8B8 texture format not supported.");
    EXPECT_FALSE(D3DTester::texturesAre8888);

    // The run above was stored as a success and would be reused, so the next formats would not be
    // examined.
    ForgetOutcome();
    config_->textureFormats = platform::ddraw::kTextureR5G6B5;
    EXPECT_EQ(Run().failureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");

    config_->textureFormats = 0xF;
    // The depth is noticed only in ReadBackSurface, after the first scene has been drawn, and its
    // exception becomes the failure reason.
    config_->desktopBits = 24;
    ForgetOutcome();
    EXPECT_EQ(Run().failureReason, "Can't test 24-bit mode.");
}

TEST_F(D3DTesterTest, ADeviceErrorFailsTheScene) {
    platform::testing::ScopedD3DRecorder recorder;
    // Only DrawPrimitive fails, so the error comes up inside the first scene and the text carries
    // the context given to Check.
    recorder.SetFailure([](const platform::testing::D3DCall& call) {
        return call.name == "DrawPrimitive" ? DDERR_SURFACELOST : D3D_OK;
    });
    EXPECT_EQ(Run().failureReason, "DXError - DrawPrimitive: DDERR_SURFACELOST");
    EXPECT_EQ(Stored("FailureReason"), "DXError - DrawPrimitive: DDERR_SURFACELOST");
}

TEST_F(D3DTesterTest, StoredOutcomes) {
    Run();
    // Another version: ignored, the test runs again.
    StoreDword("Version", 1);
    // This text would appear in the warning if the record were taken in spite of its version.
    StoreText("Warning", "stale");
    D3DTester& t = Run();
    EXPECT_TRUE(t.fresh);
    EXPECT_EQ(t.warning, "Unsupported video card: Software Rasterizer");
    // Other memory limits: ignored too.
    StoreDword("RecVidMemory", 99);
    // The run before rewrote the record with the right version, so the changed limit alone causes
    // the repeat here.
    EXPECT_TRUE(Run().fresh);
    // A stored failure makes the test run again; the result is not fresh.
    StoreText("FailureReason", "Alpha blend Not Supported");
    D3DTester& rerun = Run();
    EXPECT_FALSE(rerun.fresh);
    EXPECT_EQ(rerun.failureReason, "");
    EXPECT_EQ(Stored("FailureReason"), "");
}

TEST_F(D3DTesterTest, TheDisplaysDecision) {
    testing::FakeDisplayHost host;
    host.registryKey = kKey;
    struct Case {
        const char* allowed;  // vhw.dat, null: none
        bool automatic, test, given;
        bool expected;
    };
    const Case cases[] = {
        {"software rasterizer", true, false, false, true},  // recommended: on
        {"software rasterizer", false, true, false, false},  // only asked to test
        {nullptr, true, false, true, false},                 // a fresh warning turns it off
    };
    for (const Case& c : cases) {
        std::filesystem::remove("vhw.dat");
        ForgetOutcome();
        if (c.allowed != nullptr) CardList("vhw.dat", c.allowed);
        host.automatic3D = c.automatic;
        host.test3D = c.test;
        DDInterface display(&host);
        display.Set3D(c.given);
        EXPECT_TRUE(display.DecideHardware3D(nullptr));
        EXPECT_EQ(display.Is3D(), c.expected) << (c.allowed ? c.allowed : "-");
    }
    // A stored warning leaves the application's choice as it was.
    DDInterface display(&host);
    display.Set3D(true);
    // The loop's last case left a warning in the registry, so this display finds that record and
    // its tester is not fresh.
    EXPECT_TRUE(display.DecideHardware3D(nullptr));
    EXPECT_FALSE(display.GetTester()->fresh);
    EXPECT_TRUE(display.Is3D());
}

}  // namespace
}  // namespace Pyxa
