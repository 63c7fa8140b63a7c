#pragma once
// The loading task list: every picture, font, sound and song the game loads
// at start-up, in order, one counted step each.  The first list fills the
// image bank, the fonts, the sound bank and the dialog frames; the second
// (the "UI art") the pictures of the screens and dialogs, kept in a
// LoadedArt by path until their screens take them.
//
// LoadingRunner runs a list on the loading thread.  Before each step it asks
// whether a close was requested and stops there; after each step it reports
// the step done.  A picture that fails leaves its member with the engine's
// placeholder; a sound that fails leaves a silent handle; either way the step
// is counted and the list goes on.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/kr_font.h"
#include "engine/overlays/sliced_frame.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"

class SoundHandle;
class KrSoundGroup;
class KrMusicGroup;

enum class LoadingKind : std::uint8_t {
    kBank,        // a member of the image bank, found by its file
    kFont,        // one of the application's fonts
    kSound,       // a sound effect into the sound group
    kMusic,       // a song, streamed, into the music group
    kFrame9,      // a nine-piece dialog frame
    kFrame3,      // the three-piece button holder
    kArt,         // a picture of a screen or dialog, kept by path
    kPopupPanel,  // the title's pop-up menu panel, a vertical three-piece frame
    kCountOnly,   // work of a dialog that counts as a step
    kHook,        // a loader of another piece, run in its place, not counted
};

struct LoadingEntry {
    LoadingKind kind;
    const char* file;
    const char* alpha = "";
    int tiles = 1;  // tile count, grid rows x columns
    int rows = 1;
    int columns = 1;
    const char* chars = nullptr;  // fonts: the characters in picture order
    bool mono = false;            // fonts: the file is the glyph mask
    int voices = 1;               // sounds
};

// The steps of the first list (698), the UI art (168) and both.
constexpr int kMainLoadingSteps = 698;
constexpr int kUiArtLoadingSteps = 168;
constexpr int kLoadingSteps = kMainLoadingSteps + kUiArtLoadingSteps;
// The height the title's pop-up menu panel is built to.
constexpr int kPopupPanelHeight = 285;
// Fonts, sounds (rows and columns bonus twice) and songs of the first list.
constexpr int kLoadingFonts = 19;
constexpr int kLoadingSounds = 94;
constexpr int kLoadingSongs = 12;

const std::vector<LoadingEntry>& MainLoadingList();
const std::vector<LoadingEntry>& UiArtLoadingList();

// Which steps of the lists a run takes.  The title, the town and their
// dialogs need only the start-up steps; the play pictures (the pictures of
// the in-game screens, the factory map and their pieces, which nothing shows
// before a game or the factory map starts) can follow later.
enum class LoadingPhase : std::uint8_t {
    kAll,      // every step, in list order
    kStartup,  // every step but the play pictures
    kPlay,     // the play pictures alone
};
// Whether an entry is one of the play pictures: a bank picture of the
// in-game screens, the level backgrounds, the factory map, the rock
// creatures, the miner, the special tuzzles, the tuzzles' funnels and
// splits, their idle strips and their bodies but the small one; not the few
// the title shows too (its tube drops and miner).
bool IsPlayPicture(const LoadingEntry& entry);
// Whether a run of phase takes the entry (hooks belong to the start-up).
bool InPhase(const LoadingEntry& entry, LoadingPhase phase);
// The steps of a list that count (all but the hooks) in a phase.
int CountedSteps(const std::vector<LoadingEntry>& list, LoadingPhase phase = LoadingPhase::kAll);
// The counted steps of both lists in a phase.
int CountedSteps(LoadingPhase phase);

// Pictures of screens and dialogs, by path (letter case and separators do
// not matter), each a tiled overlay on layer 31.
class LoadedArt {
public:
    // The picture loaded from path, or null.
    KrTiledOverlay* Find(std::string_view path) const;
    // The overlay for path, made empty on first use.
    KrTiledOverlay& Slot(std::string_view path);
    std::size_t Size() const { return pictures_.size(); }

private:
    std::map<std::string, std::unique_ptr<KrTiledOverlay>, std::less<>> pictures_;
};

// What the lists fill.  Any target may be null: its steps then load nothing
// but still count.
struct LoadingTargets {
    Overlays* bank = nullptr;
    // The fonts of the first list, in its order.
    std::array<KrFont*, kLoadingFonts> fonts{};
    // Copies made from the loaded mono fonts: a black dialog text font and a
    // dark 24-point font.
    KrMonoFont* dialogFontBlack = nullptr;
    KrMonoFont* mono24Dark = nullptr;
    KrSoundGroup* soundGroup = nullptr;
    KrMusicGroup* musicGroup = nullptr;
    // The sound bank: the sounds, then the songs, in list order.
    SoundHandle** sounds = nullptr;
    int soundSlots = 0;
    std::array<SlicedFrame9*, 4> dialogFrames{};
    SlicedFrame3* buttonHolder = nullptr;
    LoadedArt* art = nullptr;
    // Loaders of other pieces the first list runs in their places, without
    // counting them: the thought balloons' pictures, the scaly letters and
    // the special tuzzles' pictures (among the effects), and the factory
    // guide's background (after the dialog frames).  Empty ones are skipped.
    std::function<void()> thoughtBalloons;
    std::function<void()> scalyLetters;
    std::function<void()> specialTuzzles;
    std::function<void()> factoryGuideBackground;
};

// Where the loaded tubes of the play vessel are placed.
struct TubePlacement {
    const char* member;
    int x;
    int y;
};
extern const TubePlacement kTubePlacements[6];

class LoadingRunner {
public:
    // stopRequested is asked before every step; stepDone is told after it.
    // Only the steps of phase are run (and counted).
    LoadingRunner(LoadingTargets& targets, std::function<bool()> stopRequested, std::function<void()> stepDone,
                  LoadingPhase phase = LoadingPhase::kAll);

    // Runs the list's steps of the runner's phase; false when a stop request
    // ended it early.
    bool Run(const std::vector<LoadingEntry>& list);
    // The first list, the set-up of the mono fonts, then the UI art (the
    // play phase: the first list's play pictures alone).
    bool RunAll();
    // Loads one entry without asking or counting.
    void Load(const LoadingEntry& entry);
    // Colours and spacings of the mono fonts, and the two copies (not counted).
    void SetUpFonts();

    // The bank member a bank entry fills next (null when its file names
    // none, or all its members are filled).
    const BankMember* NextBankMember(const LoadingEntry& entry) const;
    // Entries that found no target (a bank file without a member, a font or
    // sound beyond the slots).
    int Unmatched() const { return unmatched_; }

private:
    LoadingTargets& targets_;
    std::function<bool()> stopRequested_;
    std::function<void()> stepDone_;
    LoadingPhase phase_;
    // Bank members by file key, in record order; how many are filled.
    std::map<std::string, std::vector<const BankMember*>, std::less<>> bankByFile_;
    std::map<std::string, std::size_t, std::less<>> bankUsed_;
    std::map<std::string, std::vector<const BankMember*>, std::less<>> copiesByFile_;
    int fontsLoaded_ = 0;
    int soundsLoaded_ = 0;
    int framesLoaded_ = 0;
    int unmatched_ = 0;
};

// Paths compared without regard to case or separator.
std::string LoadingPathKey(std::string_view path);

// The picture files (picture-root relative, alpha pictures after their
// colour pictures) the bank and art steps of both lists load in a phase, in
// list order: what the loading thread may have decoded ahead of it.
std::vector<std::string> LoadingPictureFiles(LoadingPhase phase = LoadingPhase::kAll);
