#pragma once
// The versions of the libraries behind the display and sound interfaces,
// as the crash report lists them ("SDL 2.26.5").

#include <string>

namespace platform {

// The library that presents the display surfaces (empty when unknown).
std::string DisplayLibraryVersion();
// The library that plays the mixed sound (empty when unknown).
std::string SoundLibraryVersion();

}  // namespace platform
