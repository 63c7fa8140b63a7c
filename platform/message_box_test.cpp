#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/session_end.h"

namespace platform {
namespace {

TEST(MessageBox, AScriptAnswersInOrderThenWithTheDefault) {
    ScopedMessageBoxScript script({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBox("Save?", "Tuzzles", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox("Really?", "Tuzzles", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox("Again?", "Tuzzles", MB_YESNO), IDYES);
    auto shown = script.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Save?");
    EXPECT_EQ(shown[0].caption, "Tuzzles");
    EXPECT_EQ(shown[2].buttons.size(), 2u);
}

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
        MessageBoxRequest r = MakeMessageBoxRequest("t", nullptr, c.type);
        std::vector<int> ids;
        for (const auto& b : r.buttons) ids.push_back(b.id);
        EXPECT_EQ(ids, c.ids) << c.type;
        EXPECT_EQ(r.default_id, c.default_id) << c.type;
        EXPECT_EQ(r.escape_id, c.escape_id) << c.type;
        EXPECT_EQ(r.icon, c.icon) << c.type;
        EXPECT_EQ(r.caption, "Error");
    }
}

TEST(MessageBox, WithoutADisplayTheBoxGoesToStderrAndTakesItsDefault) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::strcmp(driver, "dummy") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    ::testing::internal::CaptureStderr();
    int answer = MessageBox("Disk full", "Tuzzles", MB_OKCANCEL);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_NE(err.find("[Tuzzles] Disk full"), std::string::npos);
}

TEST(MessageBox, AfterASignalNoBoxAsksAndEachAnswersAsClosed) {
    ScopedMessageBoxScript script({IDYES, IDRETRY});
    SetSessionEnded(true);
    ::testing::internal::CaptureStderr();
    const int yesNo = MessageBox("Keep it?", "Tuzzles", MB_YESNO);
    const int retry = MessageBox("Upload failed", "Tuzzles", MB_RETRYCANCEL);
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetSessionEnded(false);
    EXPECT_EQ(yesNo, IDNO);
    EXPECT_EQ(retry, IDCANCEL);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_NE(err.find("[Tuzzles] Keep it?"), std::string::npos);
    EXPECT_NE(err.find("not asked"), std::string::npos);
}

}  // namespace
}  // namespace platform
