#pragma once
// The system's special folders, each located once per process and cached.
//
// AppData is the per-user data folder under which the program keeps its
// player files: platform::DataHome ($XDG_DATA_HOME when absolute, else
// ~/.local/share, the home from the password database when HOME is not
// set), created when missing.
// Windows is the system folder named by the WINDIR environment variable,
// which this system only has when someone sets it.  A folder that cannot be
// located raises the foundation error; the cache is filled only after a
// folder has been located, so a later call tries again.

#include <string>

namespace SpecialFolders {

// The system folder ("WINDIR" when it names an existing folder that is not a
// root), ending with a separator.  Otherwise raises
// "Can't Locate Windows Directory".
const std::string& Windows();

// The per-user data folder, ending with a separator, made when missing; a
// folder that cannot be made (a read-only disk) is answered all the same.
// Raises "\"Application Data\" folder not found" when no home is known or
// something other than a folder stands in its way.
const std::string& AppData();

// Why AppData cannot be found, in plain words ("\"/home/ann\" is a file,
// not a folder"), making the folder when it is missing; empty when AppData
// will answer.  Raises nothing.
std::string AppDataProblem();

// Forgets both cached folders (for tests that change the environment).
void ResetCache();

}  // namespace SpecialFolders

// The logged-on user's name.  Raises "CAN'T GET USER NAME" when there is
// none, and "!!! UNICODE UNSUPPORTED !!!" for a name holding "?".
std::string GetCurrentUserName();
