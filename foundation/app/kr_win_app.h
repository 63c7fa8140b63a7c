#pragma once
// KrWinApp: the foundation's application base.  It owns the application's
// registry key, its title and company word, the per-user data folder, the
// packed archive, the debug-trace switch and the life cycle the program's
// entry point drives:
//
//     construct; if (!app->Initialize()) { delete app; exit(-1); }
//     int code = app->RunAndShutdown(); delete app; exit(code);
//
// RunKrWinApp does exactly that.  One application object exists per
// process; KrWinApp::Instance gives it.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_object.h"
#include "foundation/app/kr_reg.h"
#include "foundation/app/write_moments.h"
#include "foundation/text/kr_string.h"
#include "platform/dialog.h"

class KrWinApp : public KrReg {
public:
    // Opens "Software\Krandell\" + title, becomes the instance and reads
    // "TraceToLogFile" (written as 0 when absent).
    explicit KrWinApp(const char* title);
    virtual ~KrWinApp();

    // The derived application's initialisation (non-zero: success), shutdown
    // and main loop (its value is the process's exit code).
    virtual int InitKrApp() = 0;
    virtual void ShutdownKrApp() = 0;
    virtual int Run() = 0;

    // Appends diagnostic text for the fatal report; the base appends the
    // operating-system block.  It reads what the program already knows and
    // calls into no window system: the report is gathered whole whatever
    // state the display is in.
    virtual void AppendDiagnostics(std::string& text);
    // Readies the program for its fatal report's box when this process shows
    // it, once the report's text is gathered (base: nothing).  A fault's box
    // is shown by a copy of the program, and this is not called.
    virtual void BeforeFatalReportBox() {}
    // The program's root folder: the "RootDir" value with a separator
    // appended when it has none, else the executable's folder.  Computed on
    // every call.
    virtual KrString GetRootDir();
    // Base true; false asks for the single-instance check.
    virtual bool AllowMultipleInstances() { return true; }
    // True when the application can run without its data folder: a folder
    // that cannot be created is then a line in the debug log, where it
    // otherwise ends the start with the folder error.
    virtual bool CanRunWithoutDataFolder() { return false; }
    // True when the application's files can come from the folder tree when
    // its archive is missing (base: always); false ends the start with the
    // archive error, as for an archive that cannot be read.
    virtual bool CanRunWithoutArchive() { return true; }
    // The program's own files and folders in its root folder that must be
    // readable whole when they are there (base: "game.ini"): one that
    // cannot be read ends the start with the archive's kind of message,
    // naming it and the reason.  A missing one is left to its reader.  A
    // folder's name ends with a separator.
    virtual std::vector<std::string> OwnFilesToRead() { return {"game.ini"}; }
    // Base false.  There is no COM here: nothing is set up either way.
    virtual bool UsesCOM() { return false; }
    // The executable's file name without folder and extension + ".DAT".
    virtual KrString GetArchivePath();
    // The parent of the program's own dialogs; base: the desktop.
    virtual platform::HWND GetMainWindow() { return platform::GetDesktopWindow(); }
    // One trace line (see debug_log.h): the formatted text appended as it is
    // to the log beside the executable, while "TraceToLogFile" is on.
    virtual void DebugTrace(const char* format, ...) KR_PRINTF_FORMAT(2, 3);
    // Unused hook.
    virtual void ExtensionHook(void* data) {}

    static KrWinApp* Instance();

    KrString GetTitle() const { return title; }
    const KrString& GetCompanyName() const { return companyName; }
    // AppData + company + "/" + title + "/", computed on every call.
    KrString GetDataDir();

    // Archive, company word, data folder, single instance (marked on the
    // data folder), random seed, then Start.  False on the first failure.
    // An archive that exists but cannot be read whole
    // (Kr::ProcessArchiveFault), or a missing one when the application
    // cannot run without it, is told in the archive error (ArchiveErrorText)
    // and fails the start.
    bool Initialize();
    // InitKrApp under the fatal-error guards; its value.
    int Start();
    // Run then ShutdownKrApp under the fatal-error guards; Run's value.
    int RunAndShutdown();

    // Opens a program file (a relative path under the root folder): with
    // archive_first and an open archive holding it, the archive's entry;
    // else the plain file, memory-mapped when mapped, else read-only with
    // archive_first, else read-write.  A null path gives an empty handle.
    FileHandle OpenFile(const char* path, bool mapped, bool archive_first);
    // Makes the file at path (relative: under the root folder) the process's
    // archive when it exists; whether it exists.
    bool OpenArchive(const KrString& path);

    // Shows the "Unrecoverable Error" report with this application's
    // diagnostics and ends the process.
    [[noreturn]] void ReportFatalErrorAndAbort();

    // The trace switch, cleared atomically when the log fails.
    std::atomic<std::int32_t>& TraceFlag() { return traceToLogFile; }

protected:
    KrString title;                               // fixed at construction
    KrString companyName;                         // empty until Initialize reads it
    std::atomic<std::int32_t> traceToLogFile{0};  // non-zero: tracing on

private:
    std::string markedDataFolder;  // the data folder this copy marked, until it is destroyed
};

// The text of the archive error: the archive's full path and the reason,
// one sentence ("The file is missing." or a Kr::ProcessArchiveFault).  Its
// caption is the title + " Error".
std::string ArchiveErrorText(const std::string& path, const std::string& reason);
// The same for one of the program's own files beside the archive.
std::string ProgramFileErrorText(const std::string& path, const std::string& reason);

// What the player is told when the data folder cannot be marked as in use.
std::string UnmarkedDataText(const std::string& title, const std::string& dataFolder);

// The single-instance test: true when another copy already marks the data
// folder as in use (or this process marked it before with this title).  The
// mark is on the folder itself (the nearest existing folder above it when it
// does not exist), so every copy working on the same data finds it, however
// its environment names the folder, and copies on other data never do.  The
// mark stays until ReleaseRunningMark (an application object gives up the
// mark it took when it is destroyed) or the process ends.  A title of 260
// characters or more always answers false.  `unmarked`, when given, is set
// when no mark could be taken at all (nothing on the folder's disk can be
// locked): another copy would not be stopped.
bool IsAlreadyRunning(const char* title, const std::string& dataFolder, bool* unmarked = nullptr);
void ReleaseRunningMark(const char* title, const std::string& dataFolder);

// The program file's version: "1.0" unless the version text parses.
KrString ReadFileVersion();
namespace Kr {
// "a, b, c, d" to "a.b.c.d" (parts trimmed, trailing dots dropped).
KrString ParseFileVersion(const std::string& text);

// The program's entry sequence for an application made by `make` (a new
// object, as a std::unique_ptr or a plain pointer that is handed over): -1
// when Initialize fails, else RunAndShutdown's value.  The application is
// destroyed before it returns.
template <typename MakeApp>
int RunKrWinApp(MakeApp make) {
    // Its settings and players' files are written once a moment, away from
    // the frames, and whatever is left once as it ends (write_moments.h).
    const RunOfWrites writes;
    const std::unique_ptr<KrWinApp> app(make());
    if (!app->Initialize()) return -1;
    return app->RunAndShutdown();
}
}  // namespace Kr
