#pragma once
// What the player is told when the settings (scores and options) or a
// player's file could not be written, or a new player's file could not be
// made: once each in a run, in plain words,
// as soon as a box can show.  The changes stay in memory and are written as
// soon as the disk takes them (foundation/app/write_moments.h).

#include <cstdint>
#include <string>

class UnwrittenNotice {
public:
    // The text to show now, or empty: a failure not told yet.  Errors are
    // platform/last_error.h codes, 0 for none; runOnlyPlayer: the current
    // player's file could not even be made, so it is kept for this run only.
    std::string Next(std::uint32_t settingsError, std::uint32_t playerError, bool runOnlyPlayer);

    static std::string SettingsText(std::uint32_t error);
    static std::string PlayerText(std::uint32_t error, bool runOnlyPlayer);

private:
    bool toldSettings_ = false;
    bool toldPlayer_ = false;
    bool toldRunOnlyPlayer_ = false;
};
