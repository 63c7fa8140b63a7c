#pragma once
// The crash catcher: the last stop of a fault or an exception that nothing
// else takes (a bad access on the loading thread or a worker thread, an
// exception escaping a thread, a foundation error outside every guard).
//
// The crashed process does only async-signal-safe work: it saves the
// registers and frames and hands them to a fresh copy of the program
// (platform/crash_handoff.h).  That copy writes the report: it builds the
// text (crash_report.h), puts it on the clipboard, annotates it from the
// program's ".map" file when there is one, writes "crash.txt" whole or not
// at all, confirms it to the crashed process, and shows the "Fatal Error!"
// window while the clipboard keeps the text.  When its window closes, both
// end; the crashed process with CrashExitStatus of the exception code.
//
// A fault inside the copy ends the copy at once, and the crashed process
// then writes a short report of its own, so a report is never lost.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/app/crash_report.h"
#include "platform/crash_payload.h"

namespace Pyxa {

// Links the catcher's start-up object into the program: before the
// program's entry point runs, it writes the report and ends the process in
// a copy started for that, and installs the catcher in any other process.
void EnsureCrashCatcher();

// Installs the catcher (once).
void InstallCrashCatcher();

// Puts the previous handlers back (a normal exit).
void RemoveCrashCatcher();

// Keeps the application's texts for a crash to come: its crash-report
// details, its diagnostics, its product name and version.  Call again
// whenever they change.
void PublishCrashReportDetails(const std::string& details, const std::string& diagnostics,
                               const std::string& productName = std::string(),
                               const std::string& productVersion = std::string());

// The exit status of a process that crashed with the code (its low byte,
// as 8-bit statuses keep it).
int CrashExitStatus(std::uint32_t code);

// The exception code of a fault signal (si_code decides between kinds).
std::uint32_t CrashCodeOfSignal(int signal_number, int code, std::uintptr_t data_address,
                                std::uintptr_t stack_pointer);

// The crashed process's own short report: the exception line, the saved
// frames' addresses and the registers.  Async-signal-safe; returns the
// length written (at most size).
std::size_t FormatFallbackCrashReport(const platform::CrashHeader& header, const platform::CrashFrame* frames,
                                      std::size_t count, char* buffer, std::size_t size);

// What the copy did with one report.
struct CrashReportOutcome {
    CrashReport report;            // as built
    std::string annotatedText;     // as written to "crash.txt" and shown
    std::string mapFile;           // the map used, empty when none
    std::string reportPath;        // the "crash.txt" written to
    bool written = false;          // "crash.txt" holds it
    bool hasApplication = false;   // the crashed process had its application object
    std::string productName;       // the application's, for the upload
    std::string productVersion;
};

// The copy's work short of the window: builds the report, puts it on the
// clipboard, annotates it from the first ".map" file of the folder, and
// writes "crash.txt" (the text and a line break) whole into reportFolder, or
// into the folder when reportFolder is empty.
CrashReportOutcome WriteCrashReport(const platform::CrashPayload& payload, const CrashSystemFacts& facts,
                                    const std::string& folder, const std::string& reportFolder = std::string());

// Puts the report on the clipboard (a program started by a test writes it
// to the file KR_CLIPBOARD_RECORD_FILE names instead).  The clipboard takes
// it only once the copy's window system is up, so the window puts it there
// again when it opens.
void PutCrashReportOnClipboard(const std::string& text);

// Shows the report window and returns once it is closed.  The start-up
// object installs the framework's window (crash_window.h); without one, or
// without a display, nothing shows.
using CrashWindowRunner = void (*)(const CrashReportOutcome& outcome);
void SetCrashWindowRunner(CrashWindowRunner runner);

// In a copy started to write a report: does everything above and ends the
// process.  False at once in any other process.
bool RunCrashReportCopyIfAsked();

}  // namespace Pyxa
