#pragma once
// The process's command line as one text, the form in which the program
// reads its switches: the executable first, then the arguments, separated
// by blanks; an argument holding a blank or a double quote is put in double
// quotes (its own double quotes dropped, since the reader gives them no
// other meaning).  Also the access-violation fault the "-crash" switch asks
// for.

#include <string>
#include <vector>

namespace platform {

// The arguments joined as described above.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// This process's command line, read from the system; empty when unknown.
std::string ProcessCommandLine();

// Raises an access-violation fault (SIGSEGV) in the calling thread, as a
// bad memory access would, without touching memory.
void RaiseAccessViolation();

}  // namespace platform
