#include "platform/shell.h"

#include <gtest/gtest.h>

#include "platform/kernel.h"

namespace platform {
namespace {

TEST(ShellTest, OnlyWebAndMailLinksAreOpenable) {
    const struct {
        const char* link;
        bool openable;
    } cases[] = {
        {"http://example.org", true},     {"HTTPS://example.org/a b", true}, {"mailto:a@b?Subject=x", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},    {"-help", false},
        {"example.org", false},           {"", false},                       {"https://a\nb", false},
        {"https://a\x7f" "b", false},     {"httpx://a", false},              {":x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.link), c.openable) << c.link;
}

TEST(ShellTest, TheRecorderRecordsInsteadOfOpening) {
    ScopedLinkRecorder recorder;
    Handle opened = OpenLink("https://example.org/?q=\"a b\"");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    CloseHandle(opened);
    EXPECT_EQ(OpenLink("file:///etc/passwd"), nullptr);
    EXPECT_EQ(recorder.Opened(), std::vector<std::string>{"https://example.org/?q=\"a b\""});
}

}  // namespace
}  // namespace platform
