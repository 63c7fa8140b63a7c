/*
 * Checks the answers message boxes give without a user: from a script, from the default button on
 * stderr, and as a closed box once the session has ended. The type table is tested on the request
 * alone, so no box is needed there. Tests that change the environment, the missing-display note or
 * the session flag are acting on state of the whole process, which later tests would see.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/display_presence.h"
#include "platform/session_end.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

TEST(MessageBox, AScriptAnswersInOrderThenWithTheDefault) {
    ScopedMessageBoxScript script({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBox("Save?", "Tuzzles", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox("Really?", "Tuzzles", MB_YESNOCANCEL), IDCANCEL);
    // Both scripted answers are used up, so this box takes its default, Yes.
    EXPECT_EQ(MessageBox("Again?", "Tuzzles", MB_YESNO), IDYES);
    auto shown = script.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Save?");
    EXPECT_EQ(shown[0].caption, "Tuzzles");
    // The third box was MB_YESNO: Yes and No, without Cancel.
    EXPECT_EQ(shown[2].buttons.size(), 2u);
}

// Each row names a type and the button ids, default, escape and icon it must produce. Rows without
// an icon bit expect kNone.
TEST(MessageBox, ButtonSetsAndIconsFollowTheType) {
    struct Case {
        std::uint32_t type;
        std::vector<int> ids;
        int default_id;
        int escape_id;
        MessageBoxRequest::Icon icon;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, {IDOK}, IDOK, IDOK, MessageBoxRequest::Icon::kError},
        {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, IDOK, IDCANCEL, MessageBoxRequest::Icon::kWarning},
        {MB_YESNO | MB_ICONINFORMATION, {IDYES, IDNO}, IDYES, IDNO, MessageBoxRequest::Icon::kInformation},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL, MessageBoxRequest::Icon::kNone},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, MessageBoxRequest::Icon::kNone},
    };
    for (const Case& c : cases) {
        // The null caption is deliberate: it must turn into "Error".
        MessageBoxRequest r = MakeMessageBoxRequest("t", nullptr, c.type);
        std::vector<int> ids;
        for (const auto& b : r.buttons) ids.push_back(b.id);
        // Compares the order as well as the ids, because buttons are listed from left to right.
        EXPECT_EQ(ids, c.ids) << c.type;
        EXPECT_EQ(r.default_id, c.default_id) << c.type;
        EXPECT_EQ(r.escape_id, c.escape_id) << c.type;
        EXPECT_EQ(r.icon, c.icon) << c.type;
        EXPECT_EQ(r.caption, "Error");
    }
}

TEST(MessageBox, WithoutADisplayTheBoxGoesToStderrAndTakesItsDefault) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // On a real desktop this box would open a window and wait for somebody, so the test runs only
    // with the dummy driver.
    if (driver == nullptr || std::strcmp(driver, "dummy") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    ::testing::internal::CaptureStderr();
    int answer = MessageBox("Disk full", "Tuzzles", MB_OKCANCEL);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_NE(err.find("[Tuzzles] Disk full"), std::string::npos);
}

// A display is named but cannot be reached: nobody could see a box, so it
// goes to stderr with its answer, whatever helper programs the machine has
// (the display's own box may hand the box to zenity, which cannot open
// that display either and ends as a closed box does).
TEST(MessageBox, ABoxNoDisplayCanShowGoesToStderrWithOrWithoutHelperPrograms) {
    kr_testing::TempDir helpers;
    const std::string zenity =
        helpers.Write("with/zenity", "#!/bin/sh\necho \"cannot open display: $DISPLAY\" >&2\nexit 1\n");
    // Without the execute bit the script could not be run from PATH and the first case would test
    // nothing.
    ASSERT_EQ(chmod(zenity.c_str(), 0755), 0);
    // Writing a file gives the second case a directory to name that holds no zenity.
    helpers.Write("without/nothing", "");
    const char* path = std::getenv("PATH");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a zenity that cannot open the display on PATH", helpers / "with:" + (path ? path : "/usr/bin:/bin")},
        {"no helper program on PATH", helpers / "without"},
    };
    // Names a display nobody is expected to serve, with Wayland and the driver choice removed so
    // that SDL cannot turn to those settings instead.
    kr_testing::ScopedEnv display("DISPLAY", ":987654");
    kr_testing::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    kr_testing::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    // The note is process-wide, so it is emptied for this test and put back at the end.
    const std::string missing = MissingDisplay();
    NoteMissingDisplay("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kr_testing::ScopedEnv helperPath("PATH", c.path);
        // The display must still count as real here; otherwise the box would go to stderr without
        // trying a window, and the fallback would not be tested.
        ASSERT_TRUE(HasRealDisplay());
        ::testing::internal::CaptureStderr();
        const int answer = MessageBox("Disk full", "Tuzzles", MB_OKCANCEL);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, IDOK);
        // The answered line shows that the box came through the stderr path, and not from a
        // helper's ending taken for a choice.
        EXPECT_NE(err.find("[Tuzzles] Disk full\n  (answered: OK)"), std::string::npos) << err;
    }
    NoteMissingDisplay(missing);
}

TEST(MessageBox, AfterASignalNoBoxAsksAndEachAnswersAsClosed) {
    // These answers must stay unused: they differ from the closed-box answers expected below, so a
    // script that was consulted would show.
    ScopedMessageBoxScript script({IDYES, IDRETRY});
    SetSessionEnded(true);
    ::testing::internal::CaptureStderr();
    const int yesNo = MessageBox("Keep it?", "Tuzzles", MB_YESNO);
    const int retry = MessageBox("Upload failed", "Tuzzles", MB_RETRYCANCEL);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Reset before the checks, so that a failing one cannot leave the session ended for later
    // tests.
    SetSessionEnded(false);
    EXPECT_EQ(yesNo, IDNO);
    EXPECT_EQ(retry, IDCANCEL);
    // An ended session is handled before the script, so nothing was recorded.
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_NE(err.find("[Tuzzles] Keep it?"), std::string::npos);
    EXPECT_NE(err.find("not asked"), std::string::npos);
}

}  // namespace
}  // namespace platform
