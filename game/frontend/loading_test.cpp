// The loading task list (its steps, files and targets), the runner's stop
// at a close request, and the loading screen's splash and bar.

#include "game/frontend/loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/overlays/testing/fake_engine_host.h"
#include "foundation/ini/ini_file.h"
#include "foundation/ini/ini_section.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "game/app/tuzzles_base.h"
#include "game/testing/game_harness.h"
#include "platform/clock.h"
#include "platform/testing/temp_dir.h"

namespace {

using K = LoadingKind;

// One parsed manifest line. The path is not kept here because it is the key of the map; a line
// without a grid field keeps the 1x1 default, and one without an alpha field keeps an empty alpha.
struct ManifestFile {
    std::string kind;
    int rows = 1;
    int columns = 1;
    std::string alpha;
    std::string chars;  // escapes undone
};

// Undoes the manifest's backslash escapes: \n becomes a newline, \s a space, and any other escaped
// character stands for itself, so a doubled backslash gives one. A lone backslash at the very end
// has nothing to escape and is kept. For example, a\sb becomes "a b".
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 's' ? ' ' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Parses the manifest on the first call and hands out the same map afterwards. Keys go through
// LoadingPathKey, so lookups must do the same. A manifest that cannot be opened gives an empty
// map, which the test using it has to check for.
const std::map<std::string, ManifestFile>& Manifest() {
    static const std::map<std::string, ManifestFile> files = [] {
        std::map<std::string, ManifestFile> out;
        std::ifstream in(KR_CONTENT_MANIFEST);
        std::string line;
        while (std::getline(in, line)) {
            // The chars field is split off before the rest is read word by word, so it has to be
            // the last field on its line. Without it, find returns npos and substr takes the whole
            // line.
            const std::size_t charsAt = line.find(" chars=");
            std::istringstream fields(line.substr(0, charsAt));
            std::string kind, path, field;
            // Skips blank lines, lines with a single word and lines whose first word begins with
            // '#'.
            if (!(fields >> kind >> path) || kind.empty() || kind[0] == '#') continue;
            ManifestFile f;
            f.kind = kind;
            // 7 is the length of " chars=" with its leading space; everything after it, to the end
            // of the line, is the value.
            if (charsAt != std::string::npos) f.chars = Unescape(line.substr(charsAt + 7));
            while (fields >> field) {
                // rfind with position 0 can match only at the start, so it serves as a prefix
                // test. "grid=2x3" gives 2 rows and 3 columns, in that order.
                if (field.rfind("grid=", 0) == 0) std::sscanf(field.c_str() + 5, "%dx%d", &f.rows, &f.columns);
                if (field.rfind("alpha=", 0) == 0) f.alpha = field.substr(6);
            }
            // If two lines give the same path, apart from case and separators, the later one
            // replaces the earlier.
            out[LoadingPathKey(path)] = f;
        }
        return out;
    }();
    return files;
}

// Counts the entries of one kind, hooks included, whereas CountedSteps leaves hooks out.
int Count(const std::vector<LoadingEntry>& list, K kind) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [kind](const LoadingEntry& e) { return e.kind == kind; }));
}

// Ties the step constants to the lists and breaks them down by kind, so adding or removing an
// entry means updating both. The first list adds up as 568 + 19 + 94 + 12 + 4 + 1 = 698, with its
// 4 hooks outside the sum; the UI art as 166 + 1 + 1 = 168.
TEST(LoadingList, CountsEightHundredSixtySixSteps) {
    const auto& main = MainLoadingList();
    const auto& ui = UiArtLoadingList();
    EXPECT_EQ(CountedSteps(main), kMainLoadingSteps);
    EXPECT_EQ(Count(main, K::kHook), 4);
    EXPECT_EQ(CountedSteps(ui), kUiArtLoadingSteps);
    // The plain size equals the counted steps, so the UI art list holds no hooks.
    EXPECT_EQ(static_cast<int>(ui.size()), kUiArtLoadingSteps);
    EXPECT_EQ(kLoadingSteps, 866);
    EXPECT_EQ(Count(main, K::kBank), 568);
    EXPECT_EQ(Count(main, K::kFont), kLoadingFonts);
    EXPECT_EQ(Count(main, K::kSound), kLoadingSounds);
    EXPECT_EQ(Count(main, K::kMusic), kLoadingSongs);
    EXPECT_EQ(Count(main, K::kFrame9), 4);
    EXPECT_EQ(Count(main, K::kFrame3), 1);
    EXPECT_EQ(Count(ui, K::kArt), 166);
    EXPECT_EQ(Count(ui, K::kPopupPanel), 1);
    EXPECT_EQ(Count(ui, K::kCountOnly), 1);
    // The sound bank holds every sound and song.
    EXPECT_EQ(kLoadingSounds + kLoadingSongs, TuzzlesBase::kSoundBankSize);
}

// The number of loading tasks is written both in game.ini and in the code, and the two must agree.
// The fallback of 0 makes a missing key fail the test.
TEST(LoadingList, TheGameConfigurationCountsTheSameStepsAndGivesTheGrid) {
    const KrInifile ini = KrInifile::Open((std::string(KR_GAME_DIR) + "/game.ini").c_str());
    EXPECT_EQ(KrInifile::GetGlobalSection(ini).GetInt("LoadingTasks", 0), kLoadingSteps);
    const struct {
        const char* key;
        const char* value;
    } grid[] = {{"grid_x_origin", "175"}, {"grid_y_origin", "58"},         {"square_size", "80"},
                {"tuzzle_merges", "15"},  {"allow_diagonal_merges", "1"}};
    // The values are compared as text, so even a change of spelling such as "080" for "80" would
    // fail.
    for (const auto& g : grid) EXPECT_STREQ(KrInifile::GetString(ini, "Game_Params", g.key).c_str(), g.value) << g.key;
}

// The start-up and the play pictures split the lists: every step is in one
// of them, a file's steps all in the same one, and only bank pictures of the
// in-game screens and the factory map wait for the play phase.
TEST(LoadingList, ThePlayPicturesAreBankPicturesOfThePlayScreensAlone) {
    // With 363 play steps out of 866, 503 are left for the start-up. The UI art has no play steps,
    // so the play phase concerns the first list alone.
    EXPECT_EQ(CountedSteps(LoadingPhase::kAll), kLoadingSteps);
    EXPECT_EQ(CountedSteps(LoadingPhase::kStartup) + CountedSteps(LoadingPhase::kPlay), kLoadingSteps);
    EXPECT_EQ(CountedSteps(UiArtLoadingList(), LoadingPhase::kPlay), 0);
    EXPECT_EQ(CountedSteps(LoadingPhase::kPlay), 363);
    std::map<std::string, bool> phaseOfFile;
    for (const LoadingEntry& e : MainLoadingList()) {
        const bool play = IsPlayPicture(e);
        // Two bools that differ mean the entry belongs to exactly one of the two phases; hooks are
        // checked here too.
        EXPECT_NE(InPhase(e, LoadingPhase::kStartup), InPhase(e, LoadingPhase::kPlay)) << e.file;
        EXPECT_TRUE(InPhase(e, LoadingPhase::kAll));
        if (play) {
            EXPECT_EQ(e.kind, K::kBank) << e.file;
        }
        // emplace leaves an existing value alone, so for a file met again "it" points at the phase
        // of its first entry, and "first" is false. That earlier phase is what the repeated entry
        // is compared with.
        const auto [it, first] = phaseOfFile.emplace(LoadingPathKey(e.file), play);
        if (!first) {
            EXPECT_EQ(it->second, play) << e.file;
        }
    }
    const struct {
        LoadingKind kind;
        const char* file;
        bool play;
    } cases[] = {
        {K::kBank, "background/arcade1_888.jp2", true},
        {K::kBank, "States/FACTORY_INTRO/back_dark_888.jp2", true},
        {K::kBank, "states/playing/cauldra/base.jp2", true},
        {K::kBank, "sprites/tuzzle/splits/split_red.jp2", true},
        {K::kBank, "sprites/tuzzle/funnel_red.jp2", true},
        {K::kBank, "sprites/rockons/helmet.png", true},
        {K::kBank, "sprites/miner/miner_kwipdown_strip.jp2", true},
        {K::kBank, "sprites/special/bonus_coin.jp2", true},
        // The title's tuzzles, tube drops and miner, the town's particles and
        // the title's dialogs.
        {K::kBank, "sprites/tuzzle/glorp_sm_red.png", false},
        {K::kBank, "sprites/tuzzle/idles/glorp_sm_red_idle1.png", true},
        {K::kBank, "sprites/tuzzle/glorp_med_red.png", true},
        {K::kBank, "sprites/tuzzle/glorp_huge_rainbow.png", true},
        {K::kBank, "particles/mist.png", false},
        {K::kBank, "states/playing/small_tube_drops.png", false},
        {K::kBank, "sprites/miner/miner_rest.png", false},
        {K::kBank, "sprites/miner/miner_poked.png", false},
        // The factory guide, which the town shows too.
        {K::kBank, "States/PLAYING/factory/guide/miner.jp2", false},
        {K::kBank, "States/PLAYING/factory/guide/balloon_text_0411.png", false},
        {K::kBank, "UI/dialogbox_art/awards/trophy1.png", false},
        {K::kArt, "States/PLAYING/puzzle/solved_text.png", false},
        {K::kFont, "font/cashfont.png", false},
        {K::kHook, "special tuzzles", false},
    };
    // The entry is built from kind and file alone, with the other fields at their defaults, so
    // these cases show that those two are enough to choose the phase.
    for (const auto& c : cases) EXPECT_EQ(IsPlayPicture(LoadingEntry{c.kind, c.file}), c.play) << c.file;

    // The pictures decoded ahead: the two phases' lists are the whole one's.
    std::multiset<std::string> split;
    // A multiset keeps repeats, so a file listed twice must also turn up twice across the phases.
    // Order is deliberately lost: joining the phases does not give back the list order.
    for (LoadingPhase phase : {LoadingPhase::kStartup, LoadingPhase::kPlay}) {
        for (const std::string& f : LoadingPictureFiles(phase)) split.insert(f);
    }
    const std::vector<std::string> all = LoadingPictureFiles();
    EXPECT_EQ(split, std::multiset<std::string>(all.begin(), all.end()));
}

// Checks the list against the bank's own description in both directions. The targets are all null,
// so nothing is loaded, yet Load still moves the runner on to the next member of a shared file.
// NextBankMember therefore has to be asked before Load.
TEST(LoadingList, EveryBankEntryFillsItsOwnMemberAsTheBankDescribesIt) {
    LoadingTargets none;
    LoadingRunner runner(none, nullptr, nullptr);
    std::set<std::string> filled;
    for (const LoadingEntry& e : MainLoadingList()) {
        if (e.kind != K::kBank) continue;
        const BankMember* m = runner.NextBankMember(e);
        // This must stop the test rather than just record a failure, because m is dereferenced
        // below.
        ASSERT_NE(m, nullptr) << e.file;
        // insert reports false for a path already present, so a member filled by two entries fails
        // here. A file shared by several members needs one entry for each.
        EXPECT_TRUE(filled.insert(m->path).second) << m->path;
        EXPECT_EQ(m->tiles, e.tiles) << e.file;
        EXPECT_EQ(m->rows, e.rows) << e.file;
        EXPECT_EQ(m->columns, e.columns) << e.file;
        EXPECT_EQ(LoadingPathKey(m->alpha), LoadingPathKey(e.alpha)) << e.file;
        runner.Load(e);
    }
    EXPECT_EQ(runner.Unmatched(), 0);
    // The reverse direction: members whose source is the loading list must have been filled, and
    // members with another source must not have been.
    for (const BankMember& m : BankMembers()) {
        EXPECT_EQ(filled.count(m.path) == 1, m.source == BankSource::kLoadingList) << m.path;
    }
}

// Expands each entry into the picture, font, sound or music files it stands for and looks them up
// in the manifest. An entry that names a frame or panel stands for several files, whose names are
// built from its own.
TEST(LoadingList, EveryFileIsInTheManifestWithItsTilesAlphaAndCharacters) {
    const auto& manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    // Compares one file with its manifest line and returns that line, or null after recording the
    // failure. Failures do not end the test, so one run reports all the mismatches.
    const auto expect = [&](const std::string& file, const char* kind, int rows, int columns, const std::string& alpha) {
        auto it = manifest.find(LoadingPathKey(file));
        if (it == manifest.end()) {
            ADD_FAILURE() << file << " is not in the manifest";
            // The lambda's return type is deduced, and both returns must agree on it, so the null
            // is cast to the pointer type of the other one.
            return static_cast<const ManifestFile*>(nullptr);
        }
        EXPECT_EQ(it->second.kind, kind) << file;
        EXPECT_EQ(it->second.rows, rows) << file;
        EXPECT_EQ(it->second.columns, columns) << file;
        EXPECT_EQ(LoadingPathKey(it->second.alpha), LoadingPathKey(alpha)) << file;
        return &it->second;
    };
    // The suffixes of a nine-piece frame, put between the entry's name without its extension and
    // ".png".
    const char* const nine[] = {"_topleft",      "_topright",    "_bottomleft",  "_bottomright", "_topcenter",
                                "_bottomcenter", "_leftcenter", "_rightcenter", "_center"};
    std::vector<LoadingEntry> all = MainLoadingList();
    all.insert(all.end(), UiArtLoadingList().begin(), UiArtLoadingList().end());
    for (const LoadingEntry& e : all) {
        const std::string file = e.file;
        // Cuts the extension off, so a frame entry "x.png" leads to "x_left.png" and so on. With
        // no dot, rfind gives npos and the stem is the whole name.
        const std::string stem = file.substr(0, file.rfind('.'));
        switch (e.kind) {
            case K::kBank:
                // Without a dot the entry names a folder, and its pieces are t.png, bl.png and the
                // like inside it, each a single row of two tiles.
                if (file.find('.') == std::string::npos) {  // a frame of eight pieces
                    for (const char* p : {"t", "b", "l", "r", "tl", "tr", "bl", "br"})
                        expect(file + "/" + p + ".png", "image", 1, 2, "");
                } else {
                    expect(file, "image", e.rows, e.columns, e.alpha);
                }
                break;
            case K::kArt:
                // The grid and alpha are compared only for art of more than one tile; for the rest
                // it is enough that the file is listed.
                if (e.tiles > 1) {
                    expect(file, "image", e.rows, e.columns, e.alpha);
                } else if (manifest.count(LoadingPathKey(file)) == 0) {
                    // Whole pictures; a button's users cut its strip by their style.
                    ADD_FAILURE() << file << " is not in the manifest";
                }
                break;
            case K::kFont:
                // The characters can be compared only when the file was found. A font entry must
                // set chars, since its default is null and a std::string cannot be compared with a
                // null pointer.
                if (const ManifestFile* f = expect(file, "font", 1, 1, "")) {
                    EXPECT_EQ(f->chars, e.chars) << file;
                }
                break;
            case K::kSound:
                expect(file, "sound", 1, 1, "");
                break;
            case K::kMusic:
                expect(file, "music", 1, 1, "");
                break;
            case K::kFrame9:
                for (const char* p : nine) expect(stem + p + ".png", "image", 1, 1, "");
                break;
            case K::kFrame3:
                for (const char* p : {"_left", "_right", "_center"}) expect(stem + p + ".png", "image", 1, 1, "");
                break;
            case K::kPopupPanel:
                // Unlike the frames, the panel's entry is used as the base name directly, without
                // cutting an extension off.
                for (const char* p : {"_top", "_middle", "_bottom"}) expect(file + p + ".png", "image", 1, 1, "");
                break;
            // Neither kind stands for a file in the manifest: one is only counted, the other runs
            // a loader.
            case K::kCountOnly:
            case K::kHook:
                break;
        }
    }
}

// Fixture for running the list against a fake host and a manual clock. WithoutSharedGame is the
// first base, so it is set up before the members and torn down after them.
class LoadingRun : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    LoadingRun() : scoped_(&host) { KrOverlay::ResetDisplayState(); }
    ~LoadingRun() override {
        // The bank is dropped by hand here, while the host is still in force. Left to the members'
        // own destruction, which runs in reverse order of declaration, it would outlive scoped_.
        bank.reset();
        KrOverlay::ResetDisplayState();
    }

    platform::ScopedManualClock clock;  // the steps' yields return at once
    engine_testing::FakeEngineHost host;
    std::unique_ptr<Overlays> bank = std::make_unique<Overlays>();

private:
    // Declared last so that the host it points to is built before it and destroyed after it.
    ScopedEngineHost scoped_;
};

// The stop points cover the very start, the middle of the first list, the boundary between the
// lists (698), a little into the UI art (701) and the last step (865).
TEST_F(LoadingRun, ACloseRequestStopsTheListAtTheNextStep) {
    LoadingTargets targets;  // nothing to fill: only the counting matters here
    for (int stopAfter : {0, 1, 500, kMainLoadingSteps, kMainLoadingSteps + 3, kLoadingSteps - 1}) {
        std::atomic<int> done{0};
        int asked = 0;
        // Counts the questions and says stop once enough steps are done. With stopAfter 1 it is
        // asked at 0 done, which goes on, and at 1 done, which stops: two questions for one step.
        // Stopping at 701 after exactly 702 questions also shows that the hooks passed on the way
        // are not asked about.
        const auto stop = [&] {
            ++asked;
            return done.load() >= stopAfter;
        };
        EXPECT_FALSE(Loading::RunLoadingList(targets, stop, done)) << stopAfter;
        EXPECT_EQ(done.load(), stopAfter);
        EXPECT_EQ(asked, stopAfter + 1) << "one question per step, and none after the stop";
    }
    std::atomic<int> done{0};
    EXPECT_TRUE(Loading::RunLoadingList(targets, [] { return false; }, done));
    EXPECT_EQ(done.load(), kLoadingSteps);
}

// Each phase counts its own steps; the other loaders run with the start-up.
TEST_F(LoadingRun, APhaseRunsAndCountsItsOwnStepsAlone) {
    for (LoadingPhase phase : {LoadingPhase::kStartup, LoadingPhase::kPlay}) {
        LoadingTargets targets;
        int hooks = 0;
        // The assignments chain from the right, giving all four loaders copies of one lambda. The
        // copies share the same counter by reference, so it totals 4 when each runs once.
        targets.thoughtBalloons = targets.scalyLetters = targets.specialTuzzles = targets.factoryGuideBackground =
            [&hooks] { ++hooks; };
        std::atomic<int> done{0};
        EXPECT_TRUE(Loading::RunLoadingList(targets, [] { return false; }, done, 0, nullptr, phase));
        EXPECT_EQ(done.load(), CountedSteps(phase));
        EXPECT_EQ(hooks, phase == LoadingPhase::kStartup ? 4 : 0);
    }
}

TEST_F(LoadingRun, OtherLoadersRunInTheirPlacesUncounted) {
    LoadingTargets targets;
    std::atomic<int> done{0};
    // Holds each loader's name with the number of steps done when it ran, in order of calling,
    // which pins down both place and sequence.
    std::vector<std::pair<std::string, int>> calls;
    targets.thoughtBalloons = [&] { calls.emplace_back("balloons", done.load()); };
    targets.scalyLetters = [&] { calls.emplace_back("scaly", done.load()); };
    targets.specialTuzzles = [&] { calls.emplace_back("specials", done.load()); };
    targets.factoryGuideBackground = [&] { calls.emplace_back("guide", done.load()); };
    EXPECT_TRUE(Loading::RunLoadingList(targets, [] { return false; }, done));
    EXPECT_EQ(done.load(), kLoadingSteps);
    // Among the effects: before the lightning ball, after the sparkles; the
    // guide's background after the last step of the first list.
    const auto& main = MainLoadingList();
    // The counted steps that come before the first entry with this file, leaving hooks out as the
    // runner does. The name is compared exactly, case included; -1 means the list does not have
    // it.
    const auto stepsBefore = [&](const char* file) {
        int n = 0;
        for (const LoadingEntry& e : main) {
            if (std::string(e.file) == file) return n;
            if (e.kind != K::kHook) ++n;
        }
        return -1;
    };
    // A loader that runs just before a file sees that file's stepsBefore; one that runs after it
    // sees one more, as the file's own step is then done. The scaly letters and the specials share
    // a count, so only their order in the vector tells them apart.
    const std::vector<std::pair<std::string, int>> want = {
        {"balloons", stepsBefore("sprites/lightning_ball.png")},
        {"scaly", stepsBefore("particles/sparkles.png") + 1},
        {"specials", stepsBefore("particles/sparkles.png") + 1},
        {"guide", kMainLoadingSteps},
    };
    EXPECT_EQ(calls, want);
}

TEST_F(LoadingRun, MissingPicturesGiveThePlaceholderAndTheListGoesOn) {
    LoadingTargets targets;
    targets.bank = bank.get();
    // Only the coin exists; the first three rock creature steps do not.
    host.AddSolidPicture(host.GetPicturePath("sprites/special/bonus_coin.jp2"), 72, 15, 0xFF00FF00u);
    // The entries are picked out of the real list, so they keep its order and tile data. The size
    // check below fails if one of the files disappears or is listed twice.
    std::vector<LoadingEntry> slice;
    for (const LoadingEntry& e : MainLoadingList()) {
        const std::string f = e.file;
        if (f == "sprites/rockons/helmet.png" || f == "sprites/rockons/metal_helmet.png" ||
            f == "sprites/special/bonus_coin.jp2" || f == "sprites/rockons/grunt_armor.png")
            slice.push_back(e);
    }
    ASSERT_EQ(slice.size(), 4u);
    int steps = 0;
    // An empty stop function is allowed and means the run is never interrupted.
    LoadingRunner runner(targets, nullptr, [&] { ++steps; });
    EXPECT_TRUE(runner.Run(slice));
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(bank->Rockon.Helmet.IsImageMissing());
    // A missing picture still has an image, the placeholder, so the overlay can be used;
    // IsImageMissing is what tells the two apart.
    EXPECT_TRUE(bank->Rockon.Helmet.HasImage());
    EXPECT_TRUE(bank->Rockon.GruntArmor.IsImageMissing());
    EXPECT_FALSE(bank->Coin.IsImageMissing());
    EXPECT_EQ(bank->Coin.GetTileCount(), 54);
}

// Loads only the switch and tube entries, then checks that members 1 to 5 share the image of
// member 0 and that the tubes stand where the table puts them.
TEST_F(LoadingRun, SharedPicturesAreCopiedAndTubesPlaced) {
    LoadingTargets targets;
    targets.bank = bank.get();
    const std::string sw = "states/playing/factory/switch_cauldra/";
    host.AddSolidPicture(host.GetPicturePath(sw + "switch.jpg"), 150, 20, 0xFFFFFFFFu);
    host.AddSolidPicture(host.GetPicturePath(sw + "switch_lock.png"), 8, 8, 0xFFFFFFFFu);
    host.AddSolidPicture(host.GetPicturePath("states/playing/cauldra/tube_bottom.png"), 30, 30, 0xFFFFFFFFu);
    LoadingRunner runner(targets, nullptr, nullptr);
    // Load is called directly, so no stop is asked for and no step is reported. The prefixes are
    // matched with the letter case used in the list.
    for (const LoadingEntry& e : MainLoadingList()) {
        const std::string f = e.file;
        if (f.rfind(sw, 0) == 0 || f.rfind("states/playing/cauldra/tube_", 0) == 0) runner.Load(e);
    }
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(bank->Cauldra.Switch.Switch[i].GetImage(), bank->Cauldra.Switch.Switch[0].GetImage());
        EXPECT_EQ(bank->Cauldra.Switch.Switch[i].GetTileCount(), 30);
        EXPECT_EQ(bank->Cauldra.Switch.Lock[i].GetImage(), bank->Cauldra.Switch.Lock[0].GetImage());
    }
    // Without this, the comparisons above would also pass if all the images were null.
    EXPECT_NE(bank->Cauldra.Switch.Switch[0].GetImage(), nullptr);
    // Only one tube picture was given to the host, yet all the table's positions must hold, so
    // placing a tube does not depend on its picture being found.
    for (const TubePlacement& tube : kTubePlacements) {
        KrOverlay* o = bank->Find(tube.member);
        ASSERT_NE(o, nullptr) << tube.member;
        EXPECT_EQ(o->GetX(), tube.x) << tube.member;
        EXPECT_EQ(o->GetY(), tube.y) << tube.member;
    }
}

// The coloured width is 800 * done / range, truncated and kept within 0 to 800; the dark edge is 4
// wider and the bright one 6 wider, each capped at 800. For 433 of 866 that is 400, 404 and 406;
// for 865 it is 799, and both edges reach the cap.
TEST(LoadingBar, Geometry) {
    const struct {
        int done, range;
        Loading::BarWidths want;
    } cases[] = {
        {0, 866, {6, 4, 0}},          // the edges show from the start
        {866, 866, {800, 800, 800}},  // full
        {433, 866, {406, 404, 400}},
        {1, 866, {6, 4, 0}},          // truncated
        {865, 866, {800, 800, 799}},  // the edges cap at the bar's width
        {2000, 866, {800, 800, 800}}, // more steps than the total
        {-5, 866, {6, 4, 0}},         // done below the base
        {3, 0, {800, 800, 800}},      // a range below 1 counts as 1
    };
    for (const auto& c : cases) {
        const Loading::BarWidths w = Loading::BarGeometry(c.done, c.range);
        EXPECT_EQ(w.bright, c.want.bright) << c.done << "/" << c.range;
        EXPECT_EQ(w.dark, c.want.dark) << c.done << "/" << c.range;
        EXPECT_EQ(w.coloured, c.want.coloured) << c.done << "/" << c.range;
    }
    // The range is the total less the base, and at least 1, so it can be divided by: 866 - 100
    // gives 766, while 10 - 50 would be negative and gives 1.
    EXPECT_EQ(Loading::BarRange(866, 0), 866);
    EXPECT_EQ(Loading::BarRange(866, 100), 766);
    EXPECT_EQ(Loading::BarRange(0, 0), 1);
    EXPECT_EQ(Loading::BarRange(10, 50), 1);
}

// The loading screen over copies of the real loading pictures.
class LoadingScreen : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    // A host whose root is a folder chosen by the test, so a picture exists for the loading screen
    // only if the test copied it there.
    struct FolderHost : EngineHost {
        std::string root;
        std::string RootDir() const override { return root; }
    };

    // The root is set in the body, after the Loading object has been made, so the pictures must
    // not be needed before Init.
    LoadingScreen() : scoped_(&host) {
        KrOverlay::ResetDisplayState();
        host.root = dir.Path();
    }
    ~LoadingScreen() override {
        loading.reset();
        KrOverlay::ResetDisplayState();
    }
    // Copies one of the game's pictures into the temporary folder under the same relative name.
    // Both ends treat it as raw bytes; binary mode keeps line-end translation from altering them.
    void CopyPicture(const std::string& name) {
        std::ifstream in(std::string(KR_GAME_DIR) + "/Pictures/" + name, std::ios::binary);
        dir.Write("Pictures/" + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Whether the splash file is present decides whether the screen begins with a splash.
    void CopyLoadingArt(bool withSplash) {
        for (const char* f : {"loading_bg_888.jp2", "bright_888.png", "dark_888.png", "colored_888.jp2"})
            CopyPicture(std::string("states/loading/") + f);
        if (withSplash) CopyPicture("states/loading/splash_888.jp2");
    }
    // Renders one frame and returns its drawing calls. The log is cleared first, so the number of
    // calls belongs to this frame alone.
    std::vector<std::string> Frame() {
        screen.Clear();
        loading->Render(g);
        return screen.Log();
    }

    platform::ScopedManualClock clock{100000};
    kr_testing::TempDir dir;
    FolderHost host;
    // g draws into screen through its address, so screen has to stay declared before it.
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g{&screen};
    std::unique_ptr<Loading> loading = std::make_unique<Loading>();

private:
    ScopedEngineHost scoped_;
};

TEST_F(LoadingScreen, WithoutASplashTheFirstFrameShowsTheEmptyBar) {
    CopyLoadingArt(false);
    loading->Init();
    // The counters are returned by reference, which lets the tests set the progress without
    // running a list.
    loading->TasksTotal() = 866;
    EXPECT_FALSE(loading->ShowsSplash());
    EXPECT_EQ(loading->Background().GetLayer(), 21);
    const auto calls = Frame();
    // There is no fourth call because a coloured bar of width 0 is not drawn; at full progress
    // below it is.
    ASSERT_EQ(calls.size(), 3u) << "background, bright and dark edges";
    EXPECT_EQ(loading->LastBar().bright, 6);
    EXPECT_EQ(loading->LastBar().dark, 4);
    EXPECT_EQ(loading->LastBar().coloured, 0);
    // bright_888.png is 24 high: the bar's top is 271 - 12.
    EXPECT_NE(calls[1].find("0,259"), std::string::npos) << calls[1];

    loading->TasksDone() = 866;
    EXPECT_EQ(Frame().size(), 4u);
    EXPECT_EQ(loading->LastBar().coloured, 800);
}

// The bright edge is the picture left out. The frame has one call fewer than a full one, and the
// widths are worked out as usual.
TEST_F(LoadingScreen, AMissingBarPictureLeavesThatBarInvisible) {
    for (const char* f : {"loading_bg_888.jp2", "dark_888.png", "colored_888.jp2"})
        CopyPicture(std::string("states/loading/") + f);
    loading->Init();
    loading->TasksTotal() = 866;
    loading->TasksDone() = 866;
    const auto calls = Frame();
    EXPECT_EQ(calls.size(), 3u) << "background, dark and coloured bars";
    EXPECT_EQ(loading->LastBar().coloured, 800);
}

TEST_F(LoadingScreen, NoTotalDrawsOnlyTheBackground) {
    CopyLoadingArt(false);
    loading->Init();
    // With a total of 0 there is no bar at all, even though steps have been reported.
    loading->TasksTotal() = 0;
    loading->TasksDone() = 50;
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(LoadingScreen, TheSplashStaysThreeSecondsAndTheBarStartsFromThere) {
    CopyLoadingArt(true);
    loading->Init();
    loading->TasksTotal() = 866;
    ASSERT_TRUE(loading->ShowsSplash());
    loading->TasksDone() = 300;
    // One millisecond short of the splash's 3000, so this frame must still be the splash alone.
    clock->Advance(2999);
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_TRUE(loading->ShowsSplash());
    clock->Advance(1);
    EXPECT_EQ(Frame().size(), 1u) << "the last splash frame";
    EXPECT_FALSE(loading->ShowsSplash());
    // The steps done when the splash ends become the base of the bar, whose range is then 866 -
    // 300 = 566.
    EXPECT_EQ(loading->ProgressBase(), 300);
    Frame();
    EXPECT_EQ(loading->LastBar().coloured, 0) << "the bar starts empty after the splash";
    // 583 done less the base of 300 is 283, half of 566, so the bar is 400 wide.
    loading->TasksDone() = 300 + 283;  // half of 566
    Frame();
    EXPECT_EQ(loading->LastBar().coloured, 400);
    loading->TasksDone() = 866;
    Frame();
    EXPECT_EQ(loading->LastBar().coloured, 800);
}

TEST_F(LoadingScreen, LeaveLetsGoOfThePictures) {
    CopyLoadingArt(false);
    loading->Init();
    // Makes sure there was an image to let go of; otherwise the null check after Leave would prove
    // nothing.
    ASSERT_NE(loading->Background().GetImage(), nullptr);
    loading->Leave(0);
    EXPECT_EQ(loading->Background().GetImage(), nullptr);
}

}  // namespace
