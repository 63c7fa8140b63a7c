/*
 * Exercises the link check and both opening calls, with a recorder installed wherever something
 * would otherwise be opened, so no desktop handler starts. The recording tests compare the
 * recorder's whole list at the end, which shows that refused requests leave no entry behind.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

TEST(ShellTest, OnlyWebAndMailLinksAreOpenable) {
    // The \x7f literal is split in two because a hex escape takes in each hex digit that follows,
    // and 'b' is one.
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
    // The link check comes before the recorder: a refused link gives null even while recording.
    EXPECT_EQ(OpenLink("file:///etc/passwd"), nullptr);
    EXPECT_EQ(recorder.Opened(), std::vector<std::string>{"https://example.org/?q=\"a b\""});
}

TEST(ShellTest, DocumentsOpenByTheirResolvedAbsolutePathOnly) {
    kr_testing::TempDir dir;
    const std::string page = dir.Write("Docs/Instructions.html", "<html></html>");
    ScopedLinkRecorder recorder;
    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {dir.Path() + "docs\\instructions.HTML", true},  // separators and letter case as data files write them
        {dir.Path() + "Docs/missing.html", false},
        {dir.Path() + "Docs", false},  // a folder
        {"", false},
        {dir.Path() + "Docs/Instructions.html\n", false},
    };
    for (const auto& c : cases) {
        Handle opened = OpenDocument(c.path);
        EXPECT_EQ(opened != nullptr, c.opens) << c.path;
        if (opened) CloseHandle(opened);
    }
    // Five requests leave one entry, and it has the spelling Write returned, not the one that was
    // asked for.
    EXPECT_EQ(recorder.Opened(), std::vector<std::string>{page});
}

}  // namespace
}  // namespace platform
