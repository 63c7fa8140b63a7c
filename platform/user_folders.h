#pragma once
// Where the account's own files go: its home folder, and under it the
// folders for settings and for data, as the desktop's base directory rules
// name them.
//
// The home is $HOME when that is an absolute path, else the account's entry
// in the password database (a program started without HOME, by cron or
// "env -i", still finds the account's own home, never a folder shared by
// every account).  $XDG_CONFIG_HOME and $XDG_DATA_HOME are used only when
// they are absolute paths; a relative one is ignored, as the rules say.
// Every function answers without a trailing separator, or empty when no
// home can be found.

#include <string>

namespace platform {

std::string HomeFolder();
// $XDG_CONFIG_HOME, else <home>/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, else <home>/.local/share.
std::string DataHome();

// Why a folder cannot be made or used, in plain words for a person, or
// empty when it is a folder or could be made: the nearest part of its path
// that exists is a file, not a folder ("\"/home/ann\" is a file, not a
// folder").  Creates nothing.
std::string FolderBlocker(const std::string& folder);

}  // namespace platform
