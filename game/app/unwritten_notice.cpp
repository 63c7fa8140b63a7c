/*
 * Turns write errors into sentences for the player and lets each of three kinds of failure speak
 * once per object. Next looks at the settings first and then at the player's file, and sets the
 * matching flag as it returns the text.
 */
#include "game/app/unwritten_notice.h"

#include "platform/last_error.h"

namespace {

// The reason, as a player can act on it.
std::string Reason(std::uint32_t error) {
    switch (error) {
        case platform::ERROR_DISK_FULL: return "the disk is full.";
        case platform::ERROR_ACCESS_DENIED: return "the folder cannot be written to.";
        default: return "the disk reported an error.";
    }
}

}  // namespace

std::string UnwrittenNotice::SettingsText(std::uint32_t error) {
    return "Your scores and options could not be saved: " + Reason(error) +
           " They are kept while you play and saved as soon as the disk takes them.";
}

std::string UnwrittenNotice::PlayerText(std::uint32_t error, bool runOnlyPlayer) {
    if (runOnlyPlayer)
        return "This player could not be saved: " + Reason(error) +
               " You can play, but the player and its progress are not kept after this game.";
    return "Your player's coins and progress could not be saved: " + Reason(error) +
           " They are kept while you play and saved as soon as the disk takes them.";
}

std::string UnwrittenNotice::Next(std::uint32_t settingsError, std::uint32_t playerError, bool runOnlyPlayer) {
    // One text per call: with both errors set, the first call returns the settings text and the
    // second the player's.
    if (settingsError != 0 && !toldSettings_) {
        toldSettings_ = true;
        return SettingsText(settingsError);
    }
    // A reference, so setting told below marks the member itself.
    bool& told = runOnlyPlayer ? toldRunOnlyPlayer_ : toldPlayer_;
    if (playerError != 0 && !told) {
        told = true;
        return PlayerText(playerError, runOnlyPlayer);
    }
    return {};
}
