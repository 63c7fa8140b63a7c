/*
 * Drives the abort dialog with scripted button presses and checks the text it shows and the links
 * it opens. The fixture's application object supplies the title and the support-address setting,
 * while the link recorder collects what the report button would open. Link building and the filter
 * for web links are tested directly, without a dialog. The last test starts this test program
 * again as the viewer process and reads what it wrote to stderr.
 */
#include "foundation/errors/abort_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/errors/fatal_error.h"
#include "foundation/app/kr_win_app.h"
#include "platform/testing/temp_dir.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/shell.h"

namespace {

// Has to match the command number that CAbortDlg::OnMessage compares with.
constexpr int kSupportButton = 2001;

// The least application the dialog needs: its name appears in the mail subject as "ReportTestApp
// Bug Report".
class ReportApp : public KrWinApp {
public:
    ReportApp() : KrWinApp("ReportTestApp") {}
    int InitKrApp() override { return 1; }
    int Run() override { return 0; }
    void ShutdownKrApp() override {}
};

class AbortDialogTest : public ::testing::Test {
protected:
    // Cleared before and after, so that one test's abort does not carry over into the next.
    void SetUp() override { Kr::ResetFatalErrorState(); }
    void TearDown() override { Kr::ResetFatalErrorState(); }

    ReportApp app_;
    platform::ScopedLinkRecorder links_;
};

TEST_F(AbortDialogTest, ShowsDescriptionDetailsAndFaultLocation) {
    platform::ScopedMessageBoxScript script;
    ComputeFaultLocation();
    ShowAbortDialog("!!! MESSAGE !!!", "line one\nline two", "Fn::Name");
    const auto shown = script.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Unrecoverable Error");
    // The details keep the CR LF breaks made by AbortDialogDetails, while the headings around them
    // have plain '\n'.
    EXPECT_EQ(shown[0].text,
              "We apologize but an unrecoverable error has occured. \nError description:\n!!! MESSAGE !!!\nDetails:\n"
              "line one\r\nline two\r\nFault Location: Fn::Name\r\n==============\r\nUnknown fault location\r\n");
    ASSERT_EQ(shown[0].buttons.size(), 2u);
    EXPECT_EQ(shown[0].buttons[0].label, "Contact Customer Support");
    // The default is the button that closes the dialog, so a plain Enter sends no report.
    EXPECT_EQ(shown[0].default_id, 1);
    EXPECT_TRUE(links_.Opened().empty());
}

TEST_F(AbortDialogTest, TheSupportButtonMailsTheReportAndKeepsTheDialogOpen) {
    // The first press leaves the dialog open, so it is shown a second time and 1 then closes it:
    // two showings, one link.
    platform::ScopedMessageBoxScript script({kSupportButton, 1});
    ShowAbortDialog("Oops", "a b", "");
    EXPECT_EQ(script.Shown().size(), 2u);
    const auto opened = links_.Opened();
    ASSERT_EQ(opened.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // fault-location text open.
    EXPECT_EQ(opened[0].rfind("mailto:support@krandellgames.invalid?Subject=ReportTestApp%20Bug%20Report&Body=Oops%0D%0Aa%20b%0D%0AFault%20Location%3A%20", 0),
              0u)
        << opened[0];
}

TEST_F(AbortDialogTest, TheSupportAddressIsASetting) {
    ASSERT_TRUE(app_.WriteString(kSupportAddressValue, "help@example.org"));
    platform::ScopedMessageBoxScript script({kSupportButton});
    ShowAbortDialog("Oops", "", "");
    ASSERT_EQ(links_.Opened().size(), 1u);
    EXPECT_EQ(links_.Opened()[0].rfind("mailto:help@example.org?Subject=", 0), 0u);
    // Takes the setting away again, so that the tests expecting the default address do not find
    // it.
    app_.DeleteValue(kSupportAddressValue);
}

TEST_F(AbortDialogTest, AGotoUrlFirstLineDrivesTheButtonAndIsNotShown) {
    platform::ScopedMessageBoxScript script({kSupportButton});
    // Mixed case, a blank after the colon and two blanks at the end: the link must still be
    // recognised and come out bare.
    ShowAbortDialog("Oops", "GotoURL: https://example.org/report?id=1  \nthe rest", "");
    const auto shown = script.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text.find("GotoURL"), std::string::npos);
    EXPECT_NE(shown[0].text.find("Details:\nthe rest\r\n"), std::string::npos) << shown[0].text;
    ASSERT_EQ(links_.Opened().size(), 1u);
    EXPECT_EQ(links_.Opened()[0], "https://example.org/report?id=1");
}

TEST_F(AbortDialogTest, AMailtoFirstLineNamesTheAddress) {
    platform::ScopedMessageBoxScript script({kSupportButton});
    ShowAbortDialog("Oops", "mailto: bugs@example.org\nrest", "");
    ASSERT_EQ(links_.Opened().size(), 1u);
    // The blank after "mailto:" is trimmed; otherwise it would show up as %20 before the address.
    EXPECT_EQ(links_.Opened()[0].rfind("mailto:bugs@example.org?Subject=", 0), 0u);
}

TEST(MailBugReportUrlTest, EncodesEveryPartWhole) {
    // CR LF and a lone LF each give one %0D%0A. Characters with a meaning in a link are encoded,
    // so a '&' in the body (%26) cannot begin another field.
    const struct {
        const char* subject;
        const char* body;
        const char* expected;
    } cases[] = {
        {"S", "a b\r\nc\nd", "mailto:x@y.z?Subject=S&Body=a%20b%0D%0Ac%0D%0Ad"},
        {"A/B \"q\"", "", "mailto:x@y.z?Subject=A%2FB%20%22q%22&Body="},
        {"s", "1&2?3#4%5+6=7", "mailto:x@y.z?Subject=s&Body=1%262%3F3%234%255%2B6%3D7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Kr::MailBugReportUrl("x@y.z", c.subject, c.body), c.expected);
    // A '?' in the address becomes %3F and so cannot begin the query early, while '@' stays
    // readable.
    EXPECT_EQ(Kr::MailBugReportUrl("a?b@c", "s", ""), "mailto:a%3Fb@c?Subject=s&Body=");
}

TEST(OpenUrlInBrowserTest, OpensOnlyWebLinks) {
    platform::ScopedLinkRecorder links;
    EXPECT_FALSE(OpenUrlInBrowser("https://example.org/a b").IsEmpty());
    EXPECT_TRUE(OpenUrlInBrowser("file:///etc/passwd").IsEmpty());
    EXPECT_TRUE(OpenUrlInBrowser("mailto:a@b").IsEmpty());
    // 20 characters of prefix and 32768 more make 32788, above the 32767 that are let through.
    EXPECT_TRUE(OpenUrlInBrowser("https://example.org/" + std::string(32768, 'a')).IsEmpty());
    EXPECT_EQ(links.Opened(), std::vector<std::string>{"https://example.org/a b"});
}

// A process that faulted hands its dialog to a new copy of the program,
// which shows it (here on stderr) before the program's own start-up.
TEST(AbortDialogViewerTest, ANewCopyShowsTheDialogItIsGiven) {
    kr_testing::TempDir scratch;
    const std::string err_path = scratch.File("viewer.err");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads the pipe as its standard input and closes its copy of the writing end; with
    // that copy open it would never see the end of its input.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = platform::ExecutablePath();
    char* argv[] = {program.data(), nullptr};
    // This is the child's whole environment: the marker makes it the viewer, and SDL's dummy
    // driver keeps it from needing a real screen.
    std::string env_text[] = {"KR_ABORT_DIALOG_VIEWER=1", "SDL_VIDEODRIVER=dummy"};
    char* env[] = {env_text[0].data(), env_text[1].data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[0]);
    const std::string payload = std::string("Title") + '\0' + "The description" + '\0' + "The details" + '\0';
    // The few bytes fit into the pipe's buffer, so the write does not have to wait for the child
    // to read.
    ASSERT_EQ(write(pipe_ends[1], payload.data(), payload.size()), static_cast<ssize_t>(payload.size()));
    // Ends the child's input. This must come before waitpid, or parent and child could wait for
    // each other.
    close(pipe_ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string err = kr_testing::TempDir::Read(err_path);
    EXPECT_NE(err.find("[Unrecoverable Error] We apologize"), std::string::npos) << err;
    EXPECT_NE(err.find("Error description:\nThe description\nDetails:\nThe details\n"), std::string::npos) << err;
    // GoogleTest's own main prints this line, so its absence shows that the viewer ended the
    // process before main ran.
    EXPECT_EQ(err.find("Running main()"), std::string::npos);
}

}  // namespace
