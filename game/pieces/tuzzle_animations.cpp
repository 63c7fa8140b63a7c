/*
 * Constant tables describe the body and eye animations as text: frame list, offsets, delay and the
 * bank path of a strip. On demand these rows become two KrFrameAnimationList objects: BodyList and
 * EyesList both go through TheLists, whose cached builder looks up the strips in the pieces' bank,
 * fills the lists in table order and then links the follow-ups. The row queries read the tables
 * directly and need no bank.
 */
#include "game/pieces/tuzzle_animations.h"

#include <cstring>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"

namespace TuzzleAnimations {
namespace {

// A range includes both ends and may run backwards, and n*k holds picture n for k frames. Numbers
// count from 1 while parsed tiles count from 0, so 1-20 must become 0 to 19 to fit a 20-tile
// strip. Row order is the list order, which the tests check at both ends.
constexpr Row kBody[] = {
    {"TUZZ_ANIM_IDLE_S1", "1-20;19-2;", "", 8, nullptr},
    {"TUZZ_ANIM_IDLE_S2", "1-20;19-2;", "", 8, nullptr},
    {"TUZZ_ANIM_IDLE_S3", "1-20;19-2;", "", 8, nullptr},
    {"TUZZ_ANIM_IDLE_S4", "1;", "", -1, nullptr},
    {"TUZZ_ANIM_IDLE_S5", "1;", "", -1, nullptr},
    {"TUZZ_ANIM_IDLE_S6", "1;", "", -1, nullptr},
    {"TUZZ_ANIM_IDLE_S7", "1;", "", -1, nullptr},
    {"TUZZ_DROP_S1", "10;20;10;1;5;10;15;20;15;10;5;3;", "", 3, nullptr},
    {"TUZZ_DROP_S2", "10;20;10;1;5;10;15;20;15;10;5;3;", "", 3, nullptr},
    {"TUZZ_DROP_S3", "10;20;10;1;5;10;15;20;15;10;5;3;", "", 3, nullptr},
    {"RED_ANGRY", "1-30", "(0,-2);", 8, "Idle.Red[0]"},
    {"RED_HOPLOOK", "43-55;1-43;", "(0,-7);", 4, "Idle.Red[1]"},
    {"RED_LOOK_AROUND", "15-1;1*5;1-31;31*5;31-15;", "(0,3);", 4, "Idle.Red[2]"},
    {"RED_QUICK_LOOK_AROUND", "15-10;10-20;20-15;", "(0,3);", 4, "Idle.Red[2]"},
    {"GREEN_YAWN", "1-54", "(1,1)", 4, "Idle.Green[0]"},
    {"GREEN_SLEEPY", "1-16;16*15", "(1,1)", 4, "Idle.Green[1]"},
    {"CA_GREEN_SLEEPY_BL", "1-11", "(1,1)", 4, "Idle.Green[2]"},
    {"BLUE_HOP", "1-14", "(0,-3)", 6, "Idle.Blue[0]"},
    {"BLUE_SPIN", "1-64", "(2,-4)", 4, "Idle.Blue[1]"},
    {"BLUE_LOOK",
     "1-11;12*5;13-15;16*9;17-19;20*13;21-22;23*10;24;25;26*4;27;28;29;28;27;26*2;25;24;", "(-1,-3)", 6,
     "Idle.Blue[2]"},
    {"ORANGE_BOUNCE", "1-90", "", 4, "Idle.Orange[0]"},
    {"ORANGE_HOP", "1-30", "(1,-3)", 4, "Idle.Orange[1]"},
    {"PINK_POSTULE1", "1-6;7*20;8-12;13*20;17-34", "(1,-6)", 4, "Idle.Pink[0]"},
    {"PINK_POSTULE2", "1-6;7*5;8-19;20*20;21-27", "(0,-2)", 4, "Idle.Pink[1]"},
    {"YELLOW_DANCE", "5-1;1-9;9-1;1-9;9-1;1-9;9-5", "", 4, "Idle.Yellow[0]"},
    {"YELLOW_SWAY", "1-50;1-50;", "(-1,1)", 4, "Idle.Yellow[1]"},
    {"WHITE_POP_SLAMFAST", "1-19", "", 4, "Idle.White[0]"},
    {"WHITE_POP_DANCE", "1-19", "", 4, "Idle.White[0]"},
    {"WHITE_POP_SLAM", "1-19", "", 4, "Idle.White[0]"},
    {"CA_WHITE_SLAMFAST", "1-23", "", 4, "Idle.White[1]"},
    {"CA_WHITE_DANCE", "1-29", "", 4, "Idle.White[2]"},
    {"CA_WHITE_SLAM", "1-46", "", 4, "Idle.White[3]"},
    {"RAINBOW_CYCLE1", "1-9;1-9;1-9", "", 4, "Idle.Rainbow[0]"},
    {"RAINBOW_CYCLE2", "1-15;1-15", "", 4, "Idle.Rainbow[1]"},
    {"RAINBOW_CYCLE3", "1-22;1-22", "", 4, "Idle.Rainbow[2]"},
    {"RAINBOW_SPIKE_BLINK", "1-22", "", 4, "Idle.Rainbow[3]"},
    {"RAINBOW_SPIKE_WAVE", "1-22", "", 4, "Idle.Rainbow[3]"},
    {"CA_RAINBOW_BLINK", "1-4;4*2;1-4;4*5", "", 4, "Idle.Rainbow[4]"},
    {"CA_RAINBOW_SPIKE", "1-7;7-1;1-7;7-1", "", 4, "Idle.Rainbow[5]"},
    {"CA_RAINBOW_SPIKERETRACT", "1-7", "", 4, "Idle.Rainbow[6]"},
};

constexpr Row kEyes[] = {
    {"SMALL_BLINK", "1-3;3-1;", "", 4, "EyesSm"},
    {"MED_BLINK", "1-3;3-1;", "", 4, "EyesMed"},
    {"LARGE_BLINK", "1-3;3-1;", "", 4, "EyesLrg"},
    {"SMALL_SLEEPY_BLINK", "1-11;", "", 8, "EyesSmSleepy"},
    {"SMALL_EYE_JIGGLE", "1-28;", "", 4, "EyesSmJiggle"},
};

// Pairs are matched by name, which is why the three WHITE_POP rows exist separately despite
// sharing strip and frames: each leads to a different successor. Links can chain:
// RAINBOW_SPIKE_WAVE goes to CA_RAINBOW_SPIKE, then to CA_RAINBOW_SPIKERETRACT, which has no pair
// and ends the chain.
constexpr Follow kFollowUps[] = {
    {"GREEN_SLEEPY", "CA_GREEN_SLEEPY_BL"},
    {"WHITE_POP_SLAMFAST", "CA_WHITE_SLAMFAST"},
    {"WHITE_POP_DANCE", "CA_WHITE_DANCE"},
    {"WHITE_POP_SLAM", "CA_WHITE_SLAM"},
    {"RAINBOW_SPIKE_WAVE", "CA_RAINBOW_SPIKE"},
    {"CA_RAINBOW_SPIKE", "CA_RAINBOW_SPIKERETRACT"},
    {"RAINBOW_SPIKE_BLINK", "CA_RAINBOW_BLINK"},
    {"CA_RAINBOW_BLINK", "CA_RAINBOW_SPIKERETRACT"},
};

// The result is null for a missing bank, a null path, or an entry that is not a KrTiledOverlay;
// the caller cannot tell these apart.
KrTiledOverlay* StripOf(Overlays* bank, const char* path) {
    if (bank == nullptr || path == nullptr) return nullptr;
    return dynamic_cast<KrTiledOverlay*>(bank->Find(path));
}

struct Lists {
    SMARTPTR<KrFrameAnimationList> body;
    SMARTPTR<KrFrameAnimationList> eyes;
};

// A row is appended even when its strip comes back null, so list positions and counts keep
// matching the table.
SMARTPTR<KrFrameAnimationList> Build(std::span<const Row> rows, Overlays* bank) {
    SMARTPTR<KrFrameAnimationList> list(new KrFrameAnimationList);
    for (const Row& row : rows)
        list->Append(KrFrameAnimation::Create(row.name, StripOf(bank, row.strip), row.frames, row.offsets, row.delay));
    return list;
}

// Built at the first use over the bank the pieces draw from, and kept while
// that bank stands.
const Lists& TheLists() {
    static AppCache<Lists> lists(AppCacheScope::kImageBank);
    return lists.Get([] {
        Lists l;
        // The bank is fetched inside the builder, so a rebuild takes the bank current at that
        // moment, and both lists share it.
        Overlays* bank = Pieces::Bank();
        l.body = Build(kBody, bank);
        l.eyes = Build(kEyes, bank);
        // Linking waits until Build has added all body rows, so both names of a pair are already
        // in the list.
        for (const Follow& f : kFollowUps) l.body->SetNext(f.animation, f.next);
        return l;
    });
}

}  // namespace

std::span<const Row> BodyRows() { return kBody; }
std::span<const Row> EyesRows() { return kEyes; }
std::span<const Follow> BodyFollowUps() { return kFollowUps; }

// Searches the body table only, so an eye name such as SMALL_BLINK gives null. The pointer refers
// to a static row and stays valid for the whole run.
const Row* FindBodyRow(const std::string& name) {
    for (const Row& row : kBody)
        if (name == row.name) return &row;
    return nullptr;
}

// False covers two cases: a body-picture row such as TUZZ_DROP_S1, and a name with no body row at
// all.
bool HasOwnStrip(const std::string& name) {
    const Row* row = FindBodyRow(name);
    return row != nullptr && row->strip != nullptr;
}

SMARTPTR<KrFrameAnimationList> BodyList() { return TheLists().body; }
SMARTPTR<KrFrameAnimationList> EyesList() { return TheLists().eyes; }

}  // namespace TuzzleAnimations
