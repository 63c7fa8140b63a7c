/*
 * Takes a program from its registry settings to a running game and back down. Initialize checks in
 * turn the archive, the program's own files, the data home, the data folder and the mark against a
 * second copy, and then calls Start; a check that stops the start shows a message first and
 * answers false. Start and RunAndShutdown run the game's code under fatal error guards, whose
 * callback finds the application through one global pointer. The mark taken during Initialize is
 * remembered in the object and released by its destructor.
 */
#include "foundation/app/kr_win_app.h"

#include <cerrno>
#include <cstdio>

#include "foundation/files/archive_open.h"
#include "foundation/errors/debug_log.h"
#include "foundation/errors/fatal_error.h"
#include "foundation/ini/ini_file.h"
#include "foundation/app/kr_dialog.h"
#include "foundation/files/path.h"
#include "foundation/files/special_folders.h"
#include "foundation/app/startup_objects.h"
#include "platform/clock.h"
#include "platform/crash_handoff.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/random.h"
#include "platform/readable_tree.h"
#include "platform/user_folders.h"

namespace {

// The application constructed last. It is not owned; it lets plain callback functions reach the
// object.
KrWinApp* g_instance = nullptr;

constexpr const char* kDefaultCompanyName = "Krandell Games";
// A title of this length or longer gets no mark, so a second copy of such a program is not
// noticed.
constexpr std::size_t kMaxTitleForInstanceMark = 260;
// The program's version block.
constexpr const char* kProgramFileVersion = "1, 2, 8, 4";

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// Handed to the ini code as a plain function, so it looks the application up at each call and
// gives an empty string when there is none.
KrString RootDirOfInstance() {
    KrWinApp* app = KrWinApp::Instance();
    return app ? app->GetRootDir() : KrString();
}

[[noreturn]] void ReportForInstance() {
    if (KrWinApp* app = KrWinApp::Instance()) app->ReportFatalErrorAndAbort();
    // Reached only without an application; the report then holds just the operating system text.
    ShowFatalErrorAndAbort(OperatingSystemText());
}

void ShowFolderError(const KrString& title, const std::string& folder, const std::string& reason) {
    const KrString text = KrString::Format("Directory : %s\ncould not be created\nReason: %s", folder.c_str(), reason.c_str());
    platform::MessageBox(text.c_str(), (title + " Error").c_str(), platform::MB_OK | platform::MB_ICONERROR);
}

void ShowArchiveError(const KrString& title, const std::string& path, const std::string& reason) {
    platform::MessageBox(ArchiveErrorText(path, reason).c_str(), (title + " Error").c_str(),
                         platform::MB_OK | platform::MB_ICONERROR);
}

// The data home (where every program keeps its players' files) cannot be
// used at all: nothing could be kept or locked, so the start ends here.
void ShowDataHomeError(const KrString& title, const std::string& problem) {
    const std::string home = platform::DataHome();
    std::string text = title + " cannot start: the folder for your game data";
    // An empty home means there is no folder to name, so the message leaves it out and asks for
    // the environment variables to be set instead.
    if (!home.empty()) text += ", \"" + home + "\",";
    text += " cannot be used, because " + problem + ".\n\n";
    text += home.empty() ? std::string("Set HOME or XDG_DATA_HOME to a folder of yours")
                         : "Make \"" + home + "\" a folder you can write to, or set XDG_DATA_HOME to such a folder,";
    text += " and start " + title + " again.";
    platform::MessageBox(text.c_str(), (title + " Error").c_str(), platform::MB_OK | platform::MB_ICONERROR);
}

}  // namespace

std::string ArchiveErrorText(const std::string& path, const std::string& reason) {
    return "The game's pictures and sounds cannot be read from\n" + path + "\n" + reason +
           "\nPlease install the game again.";
}

std::string ProgramFileErrorText(const std::string& path, const std::string& reason) {
    return "The game's file cannot be read:\n" + path + "\n" + reason + "\nPlease install the game again.";
}

// The KrReg base opens the registry key named by the title before the body runs, which lets the
// body read its settings at once.
KrWinApp::KrWinApp(const char* title_text) : KrReg(title_text), title(title_text ? title_text : "") {
    Kr::EnsureStartupObjects();
    // Set before the ini source is registered, because that source reads through this pointer.
    g_instance = this;
    Kr::SetIniRootDirSource(&RootDirOfInstance);
    bool trace = false;
    // On a first start this also writes the switch as 0, so it is there in the registry to be
    // turned on.
    ReadBoolOrDefault(trace, "TraceToLogFile", false);
    if (trace) traceToLogFile.store(1);
}

KrWinApp::~KrWinApp() {
    // The mark goes with the application, as it would with the process.
    if (!markedDataFolder.empty()) ReleaseRunningMark(title.c_str(), markedDataFolder);
    // An application constructed later may have taken over the pointer; its registration must not
    // be undone here.
    if (g_instance == this) {
        g_instance = nullptr;
        Kr::SetIniRootDirSource(nullptr);
    }
}

KrWinApp* KrWinApp::Instance() { return g_instance; }

void KrWinApp::AppendDiagnostics(std::string& text) { text += OperatingSystemText(); }

KrString KrWinApp::GetRootDir() {
    std::string root;
    if (ReadString("RootDir", root)) {
        // Callers append file names directly to the result, so it has to end in a separator.
        if (!EndsWithSeparator(root)) root += '/';
        return root;
    }
    const std::string exe = platform::ExecutablePath();
    const std::size_t cut = exe.find_last_of('/');
    // Cutting after the last slash keeps it: "/opt/game/prog" gives "/opt/game/".
    return cut == std::string::npos ? KrString("/") : KrString(exe.substr(0, cut + 1));
}

KrString KrWinApp::GetArchivePath() {
    // A bare file name; callers place it under the root directory.
    return Path::GetFileName(platform::ExecutablePath()) + ".DAT";
}

void KrWinApp::DebugTrace(const char* format, ...) {
    // Leaves before the arguments are touched, so a trace call costs little while tracing is off.
    if (traceToLogFile.load() == 0) return;
    va_list args;
    va_start(args, format);
    Kr::WriteDebugLog(traceToLogFile, format, args);
    va_end(args);
}

KrString KrWinApp::GetDataDir() {
    return SpecialFolders::AppData() + companyName + "/" + title + "/";
}

bool KrWinApp::OpenArchive(const KrString& path) {
    KrString full = path;
    // Relative paths count from the root directory, not from the working directory, which depends
    // on how the program was started.
    if (Path::IsRelative(full)) full = GetRootDir() + full;
    return Kr::OpenProcessArchive(full);
}

FileHandle KrWinApp::OpenFile(const char* path, bool mapped, bool archive_first) {
    if (path == nullptr) return FileHandle();
    KrString full = path;
    if (Path::IsRelative(full)) full = GetRootDir() + full;
    return Kr::OpenProgramFile(full, mapped, archive_first);
}

bool KrWinApp::Initialize() {
    KrString archive = GetArchivePath();
    if (Path::IsRelative(archive)) archive = GetRootDir() + archive;
    std::string archiveFault;
    // An archive that opens may still report a fault, and that stops the start even for a game
    // that can run without one. A missing archive counts as a fault only when the game needs it.
    if (OpenArchive(archive)) {
        archiveFault = Kr::ProcessArchiveFault();
    } else if (!CanRunWithoutArchive()) {
        archiveFault = "The file is missing.";
    }
    if (!archiveFault.empty()) {
        ShowArchiveError(title, archive, archiveFault);
        return false;
    }
    // The game's own files beside the archive: one that is there but cannot
    // be read would otherwise pass for a missing one, and the game would
    // play on made-up defaults.
    for (const std::string& name : OwnFilesToRead()) {
        if (const auto unreadable = platform::FirstUnreadable(GetRootDir() + name)) {
            platform::MessageBox(ProgramFileErrorText(unreadable->path, unreadable->reason).c_str(),
                                 (title + " Error").c_str(), platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
    }

    // Has to pass before the data folder is worked out, since that folder lies below the data
    // home.
    if (const std::string problem = SpecialFolders::AppDataProblem(); !problem.empty()) {
        ShowDataHomeError(title, problem);
        return false;
    }

    const KrInifile ini = KrInifile::OpenEx((GetRootDir() + "game.ini").c_str(), true, false);
    // Read before GetDataDir is called because the company name is part of that path: with the
    // default name and the title "Tuzzles", the folder ends in "Krandell Games/Tuzzles/".
    companyName = KrInifile::GetString(ini, "NO_SECTION", "CompanyName");
    if (companyName.empty()) companyName = kDefaultCompanyName;

    const KrString folder = GetDataDir();
    std::string bare = folder;  // a file in the folder's place is found without the trailing separator
    while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
    std::string folderError;
    if (!FileExists(bare)) {
        // Cleared so that a leftover code is not reported as the reason. If the folder is still no
        // directory and errno stayed 0, ENOTDIR is shown instead.
        errno = 0;
        if (!MakeDirs(folder) || !IsDirectory(bare)) folderError = FormatSystemMessage(errno ? errno : ENOTDIR);
    } else if (!IsDirectory(bare)) {
        folderError = "Path exists but is not a directory";
    }
    if (!folderError.empty()) {
        // A game that can do without the folder carries on with only a trace line; folderError
        // stays set, which keeps the crash report folder from being set below.
        if (!CanRunWithoutDataFolder()) {
            ShowFolderError(title, folder, folderError);
            return false;
        }
        DebugTrace("The data folder %s could not be created (%s); running without it\n", folder.c_str(),
                   folderError.c_str());
    }
    // A crash's report goes to the account's own data folder, never into
    // the program's folder, which other accounts share or cannot write.
    if (folderError.empty()) platform::SetCrashReportFolder(folder);

    // One copy per data folder: the mark is taken in the folder (a lock
    // file there, or the folder itself), so any copy that works on it
    // finds the mark, whatever its environment.
    if (!AllowMultipleInstances()) {
        bool unmarked = false;
        // Three outcomes: true means another copy holds the mark, false with unmarked clear lets
        // the start go on quietly, and false with unmarked set means that the lock could not be
        // taken.
        if (IsAlreadyRunning(title.c_str(), folder, &unmarked)) {
            CAlreadyRunningDlg dialog;
            dialog.text = "\"" + title + "\" is already running";
            dialog.DoModal();
            return false;
        }
        // Recorded only after the check above has passed. A copy that stops because another one is
        // running leaves this empty, and so its destructor does not try to release that copy's
        // mark.
        markedDataFolder = folder;
        // Nothing on that disk can be locked: the player is told that a
        // second copy would not be stopped, and this one plays on.
        if (unmarked) {
            platform::MessageBox(UnmarkedDataText(title, folder).c_str(), title.c_str(),
                                 platform::MB_OK | platform::MB_ICONWARNING);
        }
    }

    // Seeded before Start, so the game's own initialization already draws from a seeded generator.
    platform::SeedRandom(platform::GetTickCount());
    // Start answers a number, and zero means that the game refused to start.
    return Start() != 0;
}

int KrWinApp::Start() {
    return Kr::RunUnderFatalErrorGuards([this] { return InitKrApp(); }, &ReportForInstance);
}

int KrWinApp::RunAndShutdown() {
    return Kr::RunUnderFatalErrorGuards(
        [this] {
            // The last error is cleared before running and again before shutdown, so that a code
            // left by one phase is not taken for a result of the next.
            platform::SetLastError(0);
            // Kept in a variable because shutdown runs before it is returned and must not change
            // the exit code.
            const int code = Run();
            platform::SetLastError(0);
            ShutdownKrApp();
            return code;
        },
        &ReportForInstance);
}

void KrWinApp::ReportFatalErrorAndAbort() {
    std::string diagnostics;
    AppendDiagnostics(diagnostics);
    // After a hardware fault this hook is skipped and the report comes up directly. The
    // diagnostics are collected before the hook, so they show the state that it found.
    if (!Kr::FaultWasHardware()) BeforeFatalReportBox();
    ShowFatalErrorAndAbort(diagnostics);
}

namespace {

// The folder a copy's mark is taken on: the data folder, or when it could
// not be made the nearest folder above it that exists, which every copy
// meant for it finds as well (only its own data folder gets a lock file).
std::string MarkedFolder(const std::string& dataFolder, platform::LockPlace* place) {
    // Each round strips trailing separators, tests the folder and otherwise cuts back to its
    // parent. With only "/a" existing, "/a/b/c/" is tried as "/a/b/c", then "/a/b", then "/a",
    // which is returned as a folder-only place. The size test keeps a lone "/" whole, and a
    // relative name without a separator ends as an empty string.
    std::string folder = dataFolder;
    *place = platform::LockPlace::kFileInFolder;
    for (;;) {
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        if (folder.empty() || IsDirectory(folder)) return folder;
        const std::size_t cut = folder.find_last_of("/\\");
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
        *place = platform::LockPlace::kFolderOnly;
    }
}

}  // namespace

std::string UnmarkedDataText(const std::string& title, const std::string& dataFolder) {
    return "\"" + title + "\" cannot mark its game data in\n" + dataFolder +
           "\nas in use, so another copy started on the same data would not be stopped.\nRun one copy of " + title +
           " at a time.";
}

// Takes the mark as well as testing for it: when this answers false the caller may now hold the
// lock, which ReleaseRunningMark gives back.
bool IsAlreadyRunning(const char* title, const std::string& dataFolder, bool* unmarked) {
    if (unmarked != nullptr) *unmarked = false;
    const std::string name = title ? title : "";
    // Leaves before any lock is tried, with unmarked still false, so no warning follows.
    if (name.size() >= kMaxTitleForInstanceMark) return false;
    platform::LockPlace place{};
    const std::string folder = MarkedFolder(dataFolder, &place);
    const platform::InstanceLockResult result = platform::AcquireInstanceLock("KrandellGames" + name, folder, place);
    // A failed lock is not the same as a running copy, so the answer stays false and the failure
    // is reported separately to a caller that asked for it.
    if (result == platform::InstanceLockResult::kFailed && unmarked != nullptr) *unmarked = true;
    return result == platform::InstanceLockResult::kHeldElsewhere;
}

void ReleaseRunningMark(const char* title, const std::string& dataFolder) {
    platform::LockPlace place{};
    // Lock name and folder are built in the same way as in IsAlreadyRunning; the two must be
    // changed together, or the release would miss the lock.
    platform::ReleaseInstanceLock("KrandellGames" + std::string(title ? title : ""), MarkedFolder(dataFolder, &place));
}

KrString Kr::ParseFileVersion(const std::string& text) {
    std::string rest = text;
    KrString version;
    for (int part = 0; part < 4; ++part) {
        std::string piece = KrString::SplitOff(rest, ",");
        KrString::TrimLeft(piece, kBlanks);
        KrString::TrimRight(piece, kBlanks);
        if (part > 0) version += ".";
        version += piece;
    }
    while (!version.empty() && version.back() == '.') version.pop_back();
    // Dots left by empty parts at the end are gone by now, so text without any parts arrives here
    // empty and gets "1.0".
    return version.empty() ? KrString("1.0") : version;
}

KrString ReadFileVersion() {
    // Parsed once, on the first call; later calls return the stored result.
    static const KrString version = Kr::ParseFileVersion(kProgramFileVersion);
    return version;
}
