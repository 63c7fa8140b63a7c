/*
 * Checks the fatal-error code at two levels. The first tests call the filter, the naming functions
 * and the location lookup directly, with the process-wide state reset around those that touch it.
 * The later ones are death tests: a child process runs an app whose Run crashes in a chosen way,
 * and the parent matches the exit status and the text on stderr. The status tells the outcomes
 * apart, since a finished report exits with kFatalAbortExitCode while a declined fault dies by its
 * signal.
 */
#include "foundation/errors/fatal_error.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/text/kr_string.h"
#include "foundation/app/kr_win_app.h"
#include "platform/fault_signals.h"
#include "platform/files.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"

namespace {

// The first fatal message stays until it is reset, so without this a text left by one test would
// decide the result of the next one in the same process.
class FatalErrorStateTest : public ::testing::Test {
protected:
    void SetUp() override { Kr::ResetFatalErrorState(); }
    void TearDown() override { Kr::ResetFatalErrorState(); }
};

// The language-exception code is among the unknown ones because it has no table entry. That is the
// text shown for a thrown value that carries no message.
TEST_F(FatalErrorStateTest, EachCodeHasItsTextAndOthersAreUnknown) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, "!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "!!!! EXCEPTION_INT_DIVIDE_BY_ZERO !!!!\n"},
        {EXCEPTION_STACK_OVERFLOW, "!!!! EXCEPTION_STACK_OVERFLOW !!!!\n"},
        {STATUS_CONTROL_C_EXIT, "!!!! CONTROL_C_EXIT !!!!\n"},
        {kLanguageExceptionCode, "!!!! TOTALLY UNKNOWN EXCEPTION !!!!\n"},
        {0x12345678u, "!!!! TOTALLY UNKNOWN EXCEPTION !!!!\n"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Kr::FatalExceptionText(c.code), c.text) << std::hex << c.code;
}

TEST_F(FatalErrorStateTest, SignalsMapToTheirExceptionCodes) {
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGSEGV, SEGV_MAPERR), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGBUS, BUS_ADRALN), EXCEPTION_DATATYPE_MISALIGNMENT);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGBUS, BUS_ADRERR), EXCEPTION_IN_PAGE_ERROR);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGFPE, FPE_INTDIV), EXCEPTION_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGFPE, FPE_FLTDIV), EXCEPTION_FLT_DIVIDE_BY_ZERO);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGILL, ILL_PRVOPC), EXCEPTION_PRIV_INSTRUCTION);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGILL, ILL_ILLOPC), EXCEPTION_ILLEGAL_INSTRUCTION);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGTRAP, TRAP_BRKPT), EXCEPTION_BREAKPOINT);
    EXPECT_EQ(Kr::ExceptionCodeOfSignal(SIGTRAP, TRAP_TRACE), EXCEPTION_SINGLE_STEP);
}

TEST_F(FatalErrorStateTest, TheFirstMessageStaysAndTheLastAddressWins) {
    // This call sets both message and address. The next one replaces only the address, because the
    // filter stores it before it looks for an existing message.
    EXPECT_EQ(FatalErrorFilter({EXCEPTION_ACCESS_VIOLATION, 0x100, nullptr}), 1);
    EXPECT_EQ(FatalErrorFilter({EXCEPTION_INT_DIVIDE_BY_ZERO, 0x200, nullptr}), 1);
    EXPECT_STREQ(Kr::GetFatalMessage(), "!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n");
    EXPECT_EQ(Kr::GetFaultAddress(), 0x200u);
    RecordFatalMessage("later text");
    EXPECT_STREQ(Kr::GetFatalMessage(), "!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n");
}

TEST_F(FatalErrorStateTest, BreakpointAndSingleStepArePassedOn) {
    EXPECT_EQ(FatalErrorFilter({EXCEPTION_BREAKPOINT, 0x10, nullptr}), 0);
    // The first call has recorded the breakpoint's text. With a message present the filter answers
    // 1 whatever the code, so the state is cleared before the second check.
    Kr::ResetFatalErrorState();
    EXPECT_EQ(FatalErrorFilter({EXCEPTION_SINGLE_STEP, 0x10, nullptr}), 0);
}

TEST_F(FatalErrorStateTest, AFoundationErrorIsCapturedWithItsCodeAddress) {
    FatalErrorInfo info;
    Kr::CopyToField(info.message, sizeof info.message, "!!! BROKEN !!!");
    Kr::CopyToField(info.function, sizeof info.function, "Fn::Name");
    Kr::CopyToField(info.detail, sizeof info.detail, "detail");
    info.code_address = 0x4321;
    // The exception says 0x999 and the record says 0x4321. The record's address has to win, as the
    // check on the fault address shows.
    EXPECT_EQ(FatalErrorFilter({kFoundationErrorCode, 0x999, &info}), 1);
    FatalErrorInfo captured{};
    ASSERT_TRUE(Kr::GetCapturedFoundationError(&captured));
    EXPECT_STREQ(captured.message, "!!! BROKEN !!!");
    EXPECT_STREQ(captured.function, "Fn::Name");
    EXPECT_EQ(Kr::GetFaultAddress(), 0x4321u);
    // A captured record does not set the fatal message, which is how the report tells the two
    // sources apart.
    EXPECT_EQ(Kr::GetFatalMessage(), nullptr);
}

TEST_F(FatalErrorStateTest, ARecordedMessageKeeps1022Characters) {
    // The buffer has 1023 bytes and the last is the terminator, so 1022 of the 2000 characters
    // remain.
    RecordFatalMessage(std::string(2000, 'x').c_str());
    EXPECT_EQ(std::strlen(Kr::GetFatalMessage()), 1022u);
}

TEST_F(FatalErrorStateTest, FaultLocationNamesTheModuleAndTheOffset) {
    // The fixture has just cleared the address to 0, which stands for an unknown location.
    EXPECT_EQ(ComputeFaultLocation(), "Unknown fault location");
    // The address of a function linked into this program leads the lookup to the executable
    // itself.
    FatalErrorFilter({EXCEPTION_ACCESS_VIOLATION, reinterpret_cast<std::uintptr_t>(&ModuleBaseOf), nullptr});
    const std::string location = ComputeFaultLocation();
    std::string exe = platform::ExecutablePath();
    KrString::ToUpper(exe);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(location.rfind(exe + "+0x", 0), 0u) << location;
    // Skips the path and the three characters of +0x, leaving the digits. They are padded to
    // eight, and a larger offset may need more.
    const std::string digits = location.substr(exe.size() + 3);
    EXPECT_GE(digits.size(), 8u);
    EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
}

TEST_F(FatalErrorStateTest, AnAddressInASharedLibraryNamesThatLibrary) {
    // getpid lives in the C library, so the lookup has to find a module other than the executable.
    FatalErrorFilter({EXCEPTION_ACCESS_VIOLATION, reinterpret_cast<std::uintptr_t>(&getpid), nullptr});
    EXPECT_NE(ComputeFaultLocation().find("LIBC"), std::string::npos) << Kr::GetFaultLocationText();
}

TEST(OperatingSystemTextTest, HasTheVersionLines) {
    // The numbers differ between machines, so only the fixed labels are compared.
    const std::string text = OperatingSystemText();
    EXPECT_EQ(text.rfind("Operating System information:\nMajor version: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nMinor version: "), std::string::npos);
    EXPECT_NE(text.find("\nBuild number:  "), std::string::npos);
}

TEST(FormatSystemMessageTest, GivesTheSystemTextWithoutTrailingDots) {
    // Neither text ends in a character that FormatSystemMessage strips, so both come back whole.
    EXPECT_EQ(FormatSystemMessage(ENOENT), "No such file or directory");
    EXPECT_EQ(FormatSystemMessage(EACCES), "Permission denied");
}

// --- The report, in child processes -----------------------------------------

class CrashingApp : public KrWinApp {
public:
    explicit CrashingApp(void (*crash)()) : KrWinApp("FatalTestApp"), crash_(crash) {}
    int InitKrApp() override { return 1; }
    int Run() override {
        crash_();
        return 0;
    }
    void ShutdownKrApp() override {}
    // The base class adds its block first, so the app's line comes last. The expected reports rely
    // on that order.
    void AppendDiagnostics(std::string& text) override {
        KrWinApp::AppendDiagnostics(text);
        text += "App diagnostics\n";
    }

private:
    void (*crash_)();
};

int RunCrashing(void (*crash)()) {
    CrashingApp app(crash);
    return app.RunAndShutdown();
}

// A bad address that is not null (a null store would be reported by the
// undefined-behaviour checker before it faults).
volatile std::uintptr_t g_bad_address = 16;

// Address 16 is far from the stack pointer, so the fault is named an access violation and not a
// stack overflow.
void AccessViolation() { *reinterpret_cast<volatile int*>(g_bad_address) = 1; }
void ThrowKrString() { throw KrString("The thrown text"); }
// A string literal is thrown as const char*, which the pointer handler in GuardedBody catches.
void ThrowText() { throw "A thrown pointer"; }
// An int matches neither text handler and reaches only the catch-all, so no message is recorded
// for it.
void ThrowOther() { throw 42; }
void FoundationError() { RaiseFoundationError("!!! TEST FAILURE !!!", "Test::Raise", "the detail"); }
// A signal sent by raise does not carry TRAP_TRACE, so it maps to the breakpoint code, which the
// filter passes on.
void Breakpoint() { raise(SIGTRAP); }

class FatalReportTest : public ::testing::Test {
protected:
    // In this style the child starts the test program afresh, so it does not inherit recorded
    // state or threads from the parent.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalReportTest, AnAccessViolationShowsItsNameAndLocation) {
    // The pattern needs the test program to be called foundation_test, since the location holds
    // its path in upper case. The first of the three newlines after the description belongs to the
    // table text.
    EXPECT_EXIT(RunCrashing(&AccessViolation), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "\\[Unrecoverable Error\\] We apologize but an unrecoverable error has occured. \n\n"
                "Error description:\n!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n\n\nDetails:\n"
                "Operating System information:.*App diagnostics\r\n\r\nFault Location: \r\n==============\r\n"
                "/[^+]*FOUNDATION_TEST\\+0x[0-9A-F]{8,}\r\n");
}

TEST_F(FatalReportTest, AThrownKrStringBecomesTheDescription) {
    // A thrown exception has no faulting address, so the location is unknown even though the
    // description is.
    EXPECT_EXIT(RunCrashing(&ThrowKrString), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "Error description:\nThe thrown text\n.*App diagnostics\r\n\r\nFault Location: \r\n"
                "==============\r\nUnknown fault location\r\n");
}

TEST_F(FatalReportTest, AThrownTextBecomesTheDescription) {
    EXPECT_EXIT(RunCrashing(&ThrowText), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "Error description:\nA thrown pointer\n");
}

TEST_F(FatalReportTest, AnyOtherExceptionIsTotallyUnknown) {
    EXPECT_EXIT(RunCrashing(&ThrowOther), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "Error description:\n!!!! TOTALLY UNKNOWN EXCEPTION !!!!\n");
}

TEST_F(FatalReportTest, AFoundationErrorShowsItsMessageDetailAndFunction) {
    // The detail follows the app's diagnostics because the report appends it there. The function
    // name stands on the location line, and the offset comes from the address in the record.
    EXPECT_EXIT(RunCrashing(&FoundationError), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "Error description:\n!!! TEST FAILURE !!!\n.*App diagnostics\r\nthe detail\r\n"
                "Fault Location: Test::Raise\r\n==============\r\n/[^+]*FOUNDATION_TEST\\+0x[0-9A-F]{8,}\r\n");
}

TEST_F(FatalReportTest, ABreakpointIsNotHandled) {
    // The pattern matches only empty output, so this also proves that no report was begun before
    // the signal ended the process.
    EXPECT_EXIT(RunCrashing(&Breakpoint), ::testing::KilledBySignal(SIGTRAP), "^$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The depth grows from 1, so the recursion runs until the stack is used up. The volatile array
// makes each frame at least 1024 bytes, and adding pad[0] after the call keeps it from becoming a
// loop. Such steps are small against the 64 KiB reach of IsStackOverflow.
int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return depth > 0 ? Recurse(depth + 1) + pad[0] : pad[0];
}
void StackOverflow() { Recurse(1); }

TEST_F(FatalReportTest, AStackOverflowIsReported) {
    EXPECT_EXIT(RunCrashing(&StackOverflow), ::testing::ExitedWithCode(kFatalAbortExitCode),
                "Error description:\n!!!! EXCEPTION_STACK_OVERFLOW !!!!\n");
}
#endif

TEST_F(FatalReportTest, AFaultOutsideTheGuardsGoesToTheUnguardedCatcher) {
    // AccessViolation is called directly and not through RunCrashing, so no guard is in place.
    // Status 9 differs from the report's 3, which shows that the catcher ended the process.
    EXPECT_EXIT(
        {
            platform::SetUnguardedFaultCatcher(
                [](const platform::FaultSignal& fault, void*) -> bool {
                    std::fprintf(stderr, "crash catcher: signal %d\n", fault.signal_number);
                    std::fflush(stderr);
                    _exit(9);
                },
                nullptr);
            AccessViolation();
        },
        ::testing::ExitedWithCode(9), "crash catcher: signal 11");
}

// With a desktop, a process that faulted shows no window itself: a new copy
// of the program shows the dialog (here the desktop cannot be reached, so
// that copy falls back to stderr too, with the answer, whether or not the
// machine has a zenity, which cannot reach that desktop either).
TEST_F(FatalReportTest, AfterAFaultTheDialogIsShownByAnotherProcess) {
    // The folders of helper programs are made once, by the test's own
    // process: the child each death test starts runs the test again and
    // takes them from the environment, so it leaves no folder behind.
    constexpr const char* kHelpers = "KR_FATAL_TEST_HELPERS";
    std::optional<kr_testing::TempDir> made;
    const char* inherited = std::getenv(kHelpers);
    if (inherited == nullptr) {
        made.emplace();
        // The script fails the way a zenity without a reachable desktop does.
        const std::string zenity =
            made->Write("with/zenity", "#!/bin/sh\necho \"cannot open display: $DISPLAY\" >&2\nexit 1\n");
        // The script has to be executable, or a search of PATH would not run it.
        ASSERT_EQ(chmod(zenity.c_str(), 0755), 0);
        made->Write("without/nothing", "");
    }
    // The folder names are appended without a separator, so this path has to end in a slash.
    const std::string helpers = inherited != nullptr ? std::string(inherited) : made->Path();
    kr_testing::ScopedEnv shared(kHelpers, helpers);
    const char* path = std::getenv("PATH");
    // The first value puts the script ahead of the usual folders. The second is the whole PATH, so
    // no zenity is found there.
    const std::string paths[] = {helpers + "with:" + (path ? path : "/usr/bin:/bin"), helpers + "without"};
    for (const std::string& helperPath : paths) {
        SCOPED_TRACE(helperPath);
        // The environment is changed inside the statement, so only the child sees it. The display
        // number leads nowhere and the other two variables are removed, so they cannot offer
        // another way to a desktop.
        EXPECT_EXIT(
            {
                setenv("PATH", helperPath.c_str(), 1);
                setenv("DISPLAY", ":987654", 1);
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
                RunCrashing(&AccessViolation);
            },
            ::testing::ExitedWithCode(kFatalAbortExitCode), "EXCEPTION_ACCESS_VIOLATION.*\\(answered: OK\\)");
    }
}

// Faults twice: once in Run, and again while the report collects its diagnostics.
class FaultyReportApp : public CrashingApp {
public:
    FaultyReportApp() : CrashingApp(&AccessViolation) {}
    void AppendDiagnostics(std::string& text) override { AccessViolation(); }
};

TEST_F(FatalReportTest, AFaultInsideTheReportEndsTheProcessWithoutLooping) {
    // The first fault has set the hardware flag, so the second is declined and the default action
    // kills the process. That is why a signal is expected here and not kFatalAbortExitCode.
    EXPECT_EXIT(
        {
            FaultyReportApp app;
            app.RunAndShutdown();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(FatalReportTest, TheGuardsReturnTheBodysValue) {
    // The report would end the whole test program with status 99, so getting 17 back also shows
    // that it did not run.
    EXPECT_EQ(Kr::RunUnderFatalErrorGuards([] { return 17; }, [] { _exit(99); }), 17);
}

}  // namespace
