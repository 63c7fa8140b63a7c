/*
 * Reports SDL as the library behind both display and sound, so the two answers are the same text.
 */
#include "platform/library_versions.h"

#include <SDL.h>

#include <string>

namespace platform {
namespace {

std::string LinkedSdlVersion() {
    SDL_version version;
    // Asks the library loaded at run time, not the headers compiled against.
    SDL_GetVersion(&version);
    return "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

}  // namespace

std::string DisplayLibraryVersion() { return LinkedSdlVersion(); }
std::string SoundLibraryVersion() { return LinkedSdlVersion(); }

}  // namespace platform
