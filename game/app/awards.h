#pragma once
// Awards: twelve trophies a player earns, each a flag in the player's
// profile ("1" once earned), and the two records the trophy room shows,
// "LargestCombo" and "LongestChain".
//
// The in-game screen reports each finished combo, chain, the solving of
// every puzzle and the factory's events to Check.  Awards work on the
// profile document they are given (the application's current profile),
// without asking whether a player is selected: with no player the flags go
// to the pathless document and last only until a player is selected.  The
// congratulation popup is a dialog of a higher layer; it comes in as a hook.

#include <array>
#include <functional>
#include <string>

#include "foundation/ini/ini_file.h"

class Awards {
public:
    struct Award {
        int index;
        const char* key;      // the profile flag
        const char* message;  // shown in the popup
    };
    static constexpr int kCount = 12;
    static const std::array<Award, kCount>& Table();

    // Report kinds of Check.
    enum Kind : int { kCombo = 0, kChain = 1, kPuzzles = 2, kFactory = 3 };

    // Shows the modal award popup (message, award index); unset: no popup.
    using PopupHook = std::function<void(const std::string& message, int index)>;

    // A profile handle on no document is given an empty pathless one.
    Awards(KrInifile& profile, PopupHook popup = {});

    bool IsEarned(int index) const;
    // Every award 0 to 10 earned.
    bool AllEarned() const;
    // When the award is not earned and value > threshold: stores the flag,
    // shows the popup, true.  Otherwise false.
    bool Grant(int index, int value, int threshold);
    // Grants what the report earns (see the table's thresholds), keeps the
    // records, then grants the last award when every other is earned.  True
    // when any award was granted.
    bool Check(int value, int kind);

    // The stored records (0 when missing, never negative).
    int LargestCombo() const;
    int LongestChain() const;

private:
    KrInifile::SectionHandle Profile() const;
    void RaiseRecord(const char* key, int value);

    KrInifile& profile_;
    PopupHook popup_;
};
