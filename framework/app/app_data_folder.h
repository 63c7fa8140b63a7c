#pragma once
// The per-user data folder of the framework: set once at start-up on the main
// thread, read afterwards.

#include <string>

namespace Pyxa {

// A copy of the stored folder; empty until set.
std::string GetAppDataFolder();

// Stores path with "\" appended unless it ends in a separator.  Only on
// systems for which IsVistaOrLater holds; elsewhere nothing changes.
void SetAppDataFolder(const std::string& path);

}  // namespace Pyxa
