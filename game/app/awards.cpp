/*
 * Turns reported combos, chains, puzzle and factory results into flags in a profile document.
 * Check tries each award of the reported kind through Grant, which stores the flag and calls the
 * popup hook, then raises the matching record for combos and chains, and last tries the award for
 * having all the others. No flag or record is kept in the object: it reads and writes the profile
 * through a reference, so the profile must outlive it.
 */
#include "game/app/awards.h"

#include <algorithm>
#include <utility>

#include "foundation/ini/ini_text.h"

namespace {

// Records above this are taken as damage and read as this.
constexpr int kMaxRecord = 1000000;

}  // namespace

const std::array<Awards::Award, Awards::kCount>& Awards::Table() {
    static const std::array<Award, kCount> table = {{
        {0, "ACM_40", "CONGRATULATIONS! YOU JUST EARNED THE 40 GLORP COMBO AWARD"},
        {1, "ACM_50", "CONGRATULATIONS! YOU JUST EARNED THE 50 GLORP COMBO AWARD"},
        {2, "ACM_60", "CONGRATULATIONS! YOU JUST EARNED THE 60 GLORP COMBO AWARD"},
        {3, "ACM_70", "CONGRATULATIONS! YOU JUST EARNED THE 70 GLORP COMBO AWARD"},
        {4, "ACH_05", "CONGRATULATIONS! YOU JUST EARNED THE LENGTH 5 CHAIN AWARD"},
        {5, "ACH_10", "CONGRATULATIONS! YOU JUST EARNED THE LENGTH 10 CHAIN AWARD"},
        {6, "ACH_15", "CONGRATULATIONS! YOU JUST EARNED THE LENGTH 15 CHAIN AWARD"},
        {7, "ACH_20", "CONGRATULATIONS! YOU JUST EARNED THE LENGTH 20 CHAIN AWARD"},
        {8, "APS_01", "CONGRATULATIONS! YOU SOLVED ALL THE PUZZLES"},
        {9, "AFP_01", "CONGRATULATIONS! YOU JUST RECIEVED THE POWER ON AWARD"},
        {10, "AFC_01", "CONGRATULATIONS! YOU JUST RECEIVED THE FACTORY COMPLETE AWARD"},
        {11, "AAW_01", "CONGRATULATIONS! YOU HAVE NOW EARNED EVERY AWARD!"},
    }};
    return table;
}

Awards::Awards(KrInifile& profile, PopupHook popup) : profile_(profile), popup_(std::move(popup)) {
    // The assignment goes through the reference, so the caller's own handle gets the new document
    // too.
    if (!profile_.GetDocument()) profile_ = KrInifile::CreateEmpty();
}

KrInifile::SectionHandle Awards::Profile() const {
    return KrInifile::SectionHandle::Open(profile_, KrIniText::kGlobalSectionName);
}

bool Awards::IsEarned(int index) const {
    if (index < 0 || index >= kCount) return false;
    return Profile().GetBool(Table()[index].key, false);
}

bool Awards::AllEarned() const {
    // Stops at 10 because award 11 is granted on this result and can't be its own condition.
    for (int i = 0; i <= 10; ++i)
        if (!IsEarned(i)) return false;
    return true;
}

bool Awards::Grant(int index, int value, int threshold) {
    if (index < 0 || index >= kCount || IsEarned(index) || value <= threshold) return false;
    // The flag is stored before the popup runs, so a report made from inside the hook can't grant
    // the same award again.
    Profile().SetString(Table()[index].key, "1");
    if (popup_) popup_(Table()[index].message, index);
    return true;
}

int Awards::LargestCombo() const { return std::clamp(Profile().GetDecimal("LargestCombo", 0), 0, kMaxRecord); }
int Awards::LongestChain() const { return std::clamp(Profile().GetDecimal("LongestChain", 0), 0, kMaxRecord); }

void Awards::RaiseRecord(const char* key, int value) {
    // Clamping before the comparison lets a damaged record recover: a stored -40 reads as 0, so a
    // report of 3 replaces it.
    const int stored = std::clamp(Profile().GetDecimal(key, 0), 0, kMaxRecord);
    if (stored < value) Profile().SetInt(key, value);
}

bool Awards::Check(int value, int kind) {
    bool granted = false;
    switch (kind) {
        case kChain: {
            static constexpr int kThresholds[] = {4, 9, 14, 19};
            // A chain of 10 passes 4 and 9 and so tries awards 4 and 5 with success. The |= on
            // bool doesn't short-circuit, so every Grant still runs after one has succeeded.
            for (int i = 0; i < 4; ++i) granted |= Grant(4 + i, value, kThresholds[i]);
            RaiseRecord("LongestChain", value);
            break;
        }
        case kCombo: {
            static constexpr int kThresholds[] = {39, 49, 59, 69};
            for (int i = 0; i < 4; ++i) granted |= Grant(i, value, kThresholds[i]);
            RaiseRecord("LargestCombo", value);
            break;
        }
        case kPuzzles: granted |= Grant(8, value, 0); break;
        case kFactory:
            granted |= Grant(9, value, 0);
            // A value of 1 earns award 9 alone; a value of 2 earns both in one report.
            granted |= Grant(10, value, 1);
            break;
        default: break;
    }
    if (AllEarned()) granted |= Grant(11, 1, 0);
    return granted;
}
