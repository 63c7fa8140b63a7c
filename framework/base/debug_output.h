#pragma once
// The framework's debug output: progress and statistics lines for a
// developer, never a file.  Written to standard error when the environment
// variable PYXA_DEBUG is set, dropped otherwise; tests capture it.

#include <string>

namespace Pyxa {

// Writes text to the debug output as it is (no line break added).
void OutputDebugText(const std::string& text);

// Formats like wprintf, converts to bytes (WideToNarrow) and writes the result
// to the debug output.
void DebugPrint(const wchar_t* fmt, ...);

// Test seam: while set, every debug line is appended to *sink instead.
void SetDebugOutputCaptureForTesting(std::string* sink);

}  // namespace Pyxa
