// Screenshots and the screen copied to the clipboard: the picture is the
// next numbered file, and the clipboard (text only here) gets its path.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/app_data_folder.h"
#include "framework/app/testing/test_app.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clipboard.h"
#include "platform/ddraw.h"
#include "platform/ddraw_config.h"
#include "platform/files.h"

namespace Pyxa::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ScreenshotNumberTest, OneAboveTheHighestImageNumber) {
    // In the fourth row each name fails for its own reason: the extension, the capital I, no
    // digits at all, and a letter before the digits. In the last row the long number stops being
    // read at INT_MAX and is dropped, so image2.png decides and gives 3.
    const struct {
        std::vector<std::string> names;
        int next;
    } cases[] = {
        {{}, 1},
        {{"image1.png", "image7.png", "shot.png"}, 8},
        {{"image12x.png", "image3.PNG"}, 13},  // what follows the number is ignored
        {{"image9.jpg", "Image4.png", "image.png", "imagex2.png"}, 1},
        {{"image99999999999999999999.png", "image2.png"}, 3},  // too large to count up from
    };
    for (const auto& c : cases) EXPECT_EQ(PyxaAppBase::NextScreenshotNumber(c.names), c.next) << c.names.size();
}

// Runs the app with its data folder in a temporary directory and with a recorder in place of the
// real clipboard.
class ScreenCopyTest : public AppFixture {
protected:
    // The old folder is read in the initialiser list, before InitApp can change it.
    ScreenCopyTest() : previousFolder_(GetAppDataFolder()) {
        InitApp();
        SetAppDataFolder(dataDir.Path());  // after Init, which sets its own
    }
    // The data folder is not a member of the app, so it is put back for the tests that follow.
    ~ScreenCopyTest() override { SetAppDataFolder(previousFolder_); }

    // Gives the display a white draw surface of 64 x 48 pixels.
    void GiveDrawSurface() {
        IDirectDraw* dd = nullptr;
        // A failed ASSERT leaves only this helper, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        DDSURFACEDESC desc;
        // The flags tell CreateSurface which fields of the description are filled in.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = 64;
        desc.height = 48;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface* surface = nullptr;
        ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        // The surface stays in use after this reference to its maker is given up.
        dd->Release();
        DDSURFACEDESC locked;
        ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        // Rows start pitch bytes apart, which can be more than the visible width needs. Filling
        // the whole pitch with 0xFF makes each pixel white whatever the pixel size.
        for (std::uint32_t y = 0; y < locked.height; ++y) {
            std::memset(static_cast<std::uint8_t*>(locked.surface) + y * static_cast<std::uint32_t>(locked.pitch), 0xFF,
                        static_cast<std::size_t>(locked.pitch));
        }
        surface->Unlock(nullptr);
        DDInterfaceProbe(*app.display).SetDrawSurface(surface);  // the display releases it
    }
    std::string ShotPath(int n) {
        return platform::ResolvePath(dataDir.Path() + "_screenshots/image" + std::to_string(n) + ".png");
    }

    platform::ddraw::ScopedDDrawConfig config;
    platform::ScopedClipboardRecorder clipboard;
    kr_testing::TempDir dataDir;

private:
    std::string previousFolder_;
};

// The second call finds image1.png in the folder and so writes image2.png; the recorder holds both
// paths in that order.
TEST_F(ScreenCopyTest, TheScreenIsSavedAsTheNextScreenshotAndItsPathCopied) {
    ASSERT_NO_FATAL_FAILURE(GiveDrawSurface());
    app.CopyScreenToClipboard();
    app.CopyScreenToClipboard();
    EXPECT_THAT(clipboard.Texts(), ElementsAre(ShotPath(1), ShotPath(2)));
    ImageLib::ImagePtr shot = ImageLib::LoadImageFile(ShotPath(2), false);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 64);
    // Index 64 * 48 - 1 is the bottom right pixel, so a copy cut short would show here. The mask
    // leaves the top byte out of the comparison.
    EXPECT_EQ(shot->GetBits()[64 * 48 - 1] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ScreenCopyTest, WithoutADrawSurfaceNothingIsSavedOrCopied) {
    app.CopyScreenToClipboard();
    EXPECT_THAT(clipboard.Texts(), IsEmpty());
    // The missing surface is noticed before the folder is made or a number chosen.
    EXPECT_FALSE(platform::PathExists(ShotPath(1)));
}

TEST_F(ScreenCopyTest, AScreenshotThatCannotBeWrittenIsReportedAndNothingIsCopied) {
    ASSERT_NO_FATAL_FAILURE(GiveDrawSurface());
    // The data folder is a file: no folder can be made in it.
    const std::string blocked = dataDir.Path() + "blocked";
    // Opening for writing and closing at once leaves an empty file under the name that is then
    // used as a folder.
    std::FILE* file = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    SetAppDataFolder(blocked + "/");
    app.CopyScreenToClipboard();
    EXPECT_THAT(clipboard.Texts(), IsEmpty());
    // One box is expected for the one attempt.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace Pyxa::testing
