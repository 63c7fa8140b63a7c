// The loading task list in the whole application over the generated
// content: what it fills, what it counts, and a close request while it runs.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "game/frontend/loading.h"
#include "game/app/dialog_kit.h"
#include "game/app/options_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/testing/game_harness.h"

namespace {

class LoadedGame : public game_testing::GameTest {};

// The loading screen counts the start-up steps against the configured
// total less the play pictures, which load after the title.
TEST_F(LoadedGame, CountedEveryStartupStepAgainstTheConfiguredTotal) {
    EXPECT_EQ(App().loadingDone.load(), CountedSteps(LoadingPhase::kStartup));
    EXPECT_EQ(App().loadingTotal.load(), kLoadingSteps - CountedSteps(LoadingPhase::kPlay));
    EXPECT_TRUE(App().m_PlayPictures.Done());
    EXPECT_FALSE(App().loadingCancelled.load());
    EXPECT_TRUE(App().IsLoaded());
}

TEST_F(LoadedGame, EveryBankMemberTheListFillsHasItsPictureAndTiles) {
    Overlays& bank = App().m_Overlays;
    int checked = 0;
    for (const BankMember& m : BankMembers()) {
        if (m.source != BankSource::kLoadingList && m.source != BankSource::kCopy) continue;
        ++checked;
        KrOverlay* o = m.In(bank);
        if (m.kind == BankKind::kToggleFrame) {
            auto* frame = static_cast<KrToggleFrameOverlay*>(o);
            for (int part = 1; part <= KrToggleFrameOverlay::kParts; ++part) {
                EXPECT_FALSE(frame->GetPart(part).IsImageMissing()) << m.path << " part " << part;
                EXPECT_EQ(frame->GetPart(part).GetTileCount(), 2) << m.path << " part " << part;
            }
            continue;
        }
        EXPECT_NE(o->GetImage(), nullptr) << m.path;
        EXPECT_FALSE(o->IsImageMissing()) << m.path << " (" << m.file << ")";
        if (m.kind != BankKind::kPicture) {
            auto* tiles = static_cast<KrTiledOverlay*>(o);
            EXPECT_EQ(tiles->GetTileCount(), m.tiles) << m.path;
            EXPECT_EQ(tiles->GetRows(), m.rows) << m.path;
            EXPECT_EQ(tiles->GetColumns(), m.columns) << m.path;
        }
    }
    EXPECT_EQ(checked, 568 + 11);  // loaded, and the copies of shared pictures
    EXPECT_EQ(bank.Cauldra.Normal.TubeBottom.GetX(), 149);
    EXPECT_EQ(bank.Cauldra.Normal.TubeBottom.GetY(), 560);
}

TEST_F(LoadedGame, FontsSoundsFramesAndScreenArtAreLoaded) {
    for (KrFont* font : std::initializer_list<KrFont*>{&App().m_fntBigTitle, &App().m_fntHint, &App().m_fntCashSmall,
                                                       &App().m_fntMono12, &App().m_fntMono24, &App().m_fntComic14,
                                                       &App().m_fntMono18Black, &App().m_fntMono24Dark}) {
        EXPECT_NE(font->GetImage(), nullptr);
        EXPECT_FALSE(font->IsImageMissing());
        EXPECT_GT(font->TextWidth("0"), 0);
    }
    EXPECT_EQ(App().m_fntMono12.GetColour(), 0xC8FFC8u);
    EXPECT_EQ(App().m_fntMono18.GetColour(), 0xFFFFFFu);
    EXPECT_EQ(App().m_fntMono18Black.GetColour(), 0x000000u);
    EXPECT_EQ(App().m_fntMono24Dark.GetColour(), 0x191919u);
    EXPECT_EQ(App().m_fntComic14.GetColour(), 0x000000u);
    EXPECT_EQ(App().m_fntWelcome.GetSpacing(), -4);

    for (std::size_t i = 0; i < App().m_Sounds.size(); ++i) EXPECT_NE(App().m_Sounds[i], nullptr) << i;
    // Both "rowcolbonus" members are handles of their own.
    EXPECT_NE(App().m_Sounds[54], App().m_Sounds[55]);

    for (SlicedFrame9& frame : App().m_DialogFrames) {
        EXPECT_FALSE(frame.PieceAt(SlicedFrame9::kCenter).IsImageMissing());
        EXPECT_NE(frame.PieceAt(SlicedFrame9::kTopLeft).GetImage(), nullptr);
    }
    EXPECT_FALSE(App().m_ButtonHolder.PieceAt(SlicedFrame3::kMiddle).IsImageMissing());

    LoadedArt& art = App().GetLoading()->Art();
    std::set<std::string> distinct;
    for (const LoadingEntry& e : UiArtLoadingList()) {
        if (e.kind == LoadingKind::kArt || e.kind == LoadingKind::kPopupPanel) distinct.insert(LoadingPathKey(e.file));
    }
    EXPECT_EQ(art.Size(), distinct.size());
    for (const char* file : {"states/intro/intro_888.jp2", "States/HIGHSCORE/highscore_888.jpg",
                             "states/vuzivedor/locations/MT_GLORPMORE.png", "States/INTRO/popup"}) {
        KrTiledOverlay* picture = art.Find(file);
        ASSERT_NE(picture, nullptr) << file;
        EXPECT_NE(picture->GetImage(), nullptr) << file;
        EXPECT_FALSE(picture->IsImageMissing()) << file;
    }
    EXPECT_GE(art.Find("States/INTRO/popup")->GetImageHeight(), kPopupPanelHeight);
    EXPECT_EQ(art.Find("states/vuzivedor/little_glorps.png")->GetTileCount(), 28);
}

// The lists' pictures were decoded ahead on workers: every one of them was
// asked for by its step (the paths the list gives the workers are the ones
// the steps load), none was decoded for nothing.
TEST_F(LoadedGame, EveryPictureDecodedAheadWasAskedForByItsStep) {
    const ImageLib::DecodeAhead::Counts& counts = App().GetLoading()->DecodeAheadCounts();
    std::set<std::string> startupPictures;
    for (const std::string& file : LoadingPictureFiles(LoadingPhase::kStartup)) startupPictures.insert(LoadingPathKey(file));
    EXPECT_EQ(counts.queued, static_cast<int>(startupPictures.size()));
    if (ImageLib::DecodeAhead::DefaultWorkers() == 0) GTEST_SKIP() << "one processor: no workers";
    EXPECT_EQ(counts.handedOver + counts.leftToLoad, counts.queued);
    EXPECT_GT(counts.handedOver, 0);
    EXPECT_EQ(counts.unused, 0);
}

// Loading ends before the splash's three seconds here: the title follows at
// once, and the splash goes with the other pictures.
TEST_F(LoadedGame, TheLoadingScreenLetGoOfItsPictures) {
    Loading* loading = App().GetLoading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->Background().GetImage(), nullptr);
    EXPECT_FALSE(loading->ShowsSplash());
}

// The start-up after loading: dialogs laid out once, the message box's and
// the start-or-continue question's frames and button cached, the title.
// Run again on the loaded application with those cache entries taken out.
TEST_F(LoadedGame, StartUpLaysOutTheDialogsAndFillsTheCaches) {
    Tuzzles& app = App();
    const std::pair<int, std::pair<int, int>> frames[] = {
        {kFrameDialog, {495, 280}}, {kFramePurpleBox, {392, 176}}, {kFrameDialog, {570, 200}}};
    const auto takeOut = [&] {
        for (const auto& key : frames) app.m_Frame9Cache.erase(key);
        app.m_Frame3Cache.erase(350);
        app.m_SizedButtonCache.erase({kSizedButtonDialog, 130});
    };
    PuzzleEndLevelDlg& endLevel = *static_cast<Playing*>(app.GetState(kPlayingState))->m_EndLevelDialog;
    ASSERT_NE(endLevel.Background(), nullptr);
    const auto endLevelAt = [&] {
        const KrRect r = endLevel.Background()->GetRect();
        return std::make_pair(r.left, r.top);
    };
    const KrRect r = endLevel.Background()->GetRect();
    EXPECT_EQ(endLevelAt(), std::make_pair(400 - (r.right - r.left) / 2, 135)) << "placed at the first start-up";

    // Loading stopped by a close: nothing.
    takeOut();
    endLevel.Move(0, 0);
    app.SwitchToState(kVuzivedorState);
    app.loadingCancelled = true;
    app.FinishStartup();
    app.loadingCancelled = false;
    EXPECT_EQ(Game().State(), kVuzivedorState);
    for (const auto& key : frames) EXPECT_EQ(app.m_Frame9Cache.count(key), 0u);
    EXPECT_EQ(app.m_Frame3Cache.count(350), 0u);
    EXPECT_EQ(app.m_SizedButtonCache.count({kSizedButtonDialog, 130}), 0u);
    EXPECT_EQ(endLevelAt(), std::make_pair(0, 0));

    app.FinishStartup();
    EXPECT_EQ(Game().State(), kIntroState);
    for (const auto& key : frames) EXPECT_EQ(app.m_Frame9Cache.count(key), 1u) << key.second.first;
    EXPECT_EQ(app.m_Frame3Cache.count(350), 1u);
    EXPECT_EQ(app.m_SizedButtonCache.count({kSizedButtonDialog, 130}), 1u);
    EXPECT_EQ(endLevelAt(), std::make_pair(400 - (r.right - r.left) / 2, 135));
    // The options dialog ends laid out with the in-game row.
    ASSERT_NE(app.m_pOptionsDlg, nullptr);
    ASSERT_NE(app.m_pOptionsDlg->Background(), nullptr);
    ASSERT_GE(app.m_pOptionsDlg->OwnedButtons().size(), 2u);
}

// The play pictures load on their own thread into a bank of their own while
// this thread loads the start-up pictures into another: each bank ends as
// the application's.  A load stopped half way is loaded whole by Wait.
TEST_F(LoadedGame, ThePlayPicturesLoadBesideOtherLoadsAndAfterAStop) {
    const auto sameAsTheApplications = [this](Overlays& bank, LoadingPhase phase) {
        int compared = 0;
        std::map<std::string, bool> playFile;
        for (const LoadingEntry& e : MainLoadingList()) {
            if (e.kind == LoadingKind::kBank) playFile[LoadingPathKey(e.file)] = IsPlayPicture(e);
        }
        for (const BankMember& m : BankMembers()) {
            if (m.source != BankSource::kLoadingList || m.kind == BankKind::kToggleFrame) continue;
            const bool play = playFile[LoadingPathKey(m.file)];
            if (play != (phase == LoadingPhase::kPlay)) {
                EXPECT_EQ(m.In(bank)->GetImage(), nullptr) << m.path << " loaded in the wrong phase";
                continue;
            }
            const KrOverlay& want = *m.In(App().m_Overlays);
            const KrOverlay& got = *m.In(bank);
            EXPECT_NE(m.In(bank)->GetImage(), nullptr) << m.path;
            EXPECT_EQ(got.GetImageWidth(), want.GetImageWidth()) << m.path;
            EXPECT_EQ(got.GetImageHeight(), want.GetImageHeight()) << m.path;
            EXPECT_EQ(got.IsImageMissing(), want.IsImageMissing()) << m.path;
            ++compared;
        }
        return compared;
    };
    auto playBank = std::make_unique<Overlays>();
    auto startupBank = std::make_unique<Overlays>();
    {
        PlayPictures play(playBank.get());
        play.Start();
        EXPECT_TRUE(play.Running());
        LoadingTargets targets;
        targets.bank = startupBank.get();
        std::atomic<int> done{0};
        EXPECT_TRUE(Loading::RunLoadingList(targets, [] { return false; }, done, -1, nullptr, LoadingPhase::kStartup));
        play.Wait();
        EXPECT_TRUE(play.Done());
        EXPECT_FALSE(play.Running());
        play.Start();  // nothing more to do
        EXPECT_FALSE(play.Running());
    }
    EXPECT_GT(sameAsTheApplications(*playBank, LoadingPhase::kPlay), 150);
    EXPECT_GT(sameAsTheApplications(*startupBank, LoadingPhase::kStartup), 150);

    auto stoppedBank = std::make_unique<Overlays>();
    PlayPictures stopped(stoppedBank.get());
    stopped.Start();
    stopped.Stop();
    EXPECT_FALSE(stopped.Running());
    stopped.Wait();
    EXPECT_TRUE(stopped.Done());
    EXPECT_GT(sameAsTheApplications(*stoppedBank, LoadingPhase::kPlay), 150);
}

class LoadingClosed : public game_testing::FreshGameTest {
protected:
    // The files in the data folder, by their paths there.
    std::set<std::string> DataFiles() {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Game().DataDir())) {
            if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(Game().DataDir()).string());
        }
        return files;
    }

    // The main thread's next passes once the loading thread has ended: the
    // end is learnt, then the program ends (without a title), as a
    // cancelled start, writing nothing to the data folder.
    void ExpectTheProgramEndsWithoutATitle(const std::set<std::string>& filesBefore) {
        game_testing::HarnessApp& app = App();
        app.loaderFinished = true;
        Game().Step(3);
        EXPECT_NE(Game().State(), kIntroState);
        app.Process(false);
        EXPECT_TRUE(app.shutDown);
        EXPECT_NE(Game().State(), kIntroState);
        EXPECT_EQ(app.ExitCode(), 1223);
        EXPECT_EQ(DataFiles(), filesBefore);
    }
};

// The window is closed while the loading thread runs: the close is turned
// down, the list stops at the step after it, says so and asks for the
// shutdown, and the program then ends; the title never comes.
TEST_F(LoadingClosed, ACloseRequestStopsTheListAtTheNextStepAndEndsTheProgram) {
    game_testing::HarnessApp& app = App();
    ASSERT_EQ(Game().State(), kLoadingState);
    const std::set<std::string> filesBefore = DataFiles();
    app.loaderStarted = true;
    std::thread loader([&app] { app.RunLoadingTasks(); });
    while (app.loadingDone.load() < 20) std::this_thread::yield();
    Game().RequestClose();
    const int closedAt = app.loadingDone.load();
    loader.join();

    EXPECT_FALSE(app.shutDown);
    EXPECT_TRUE(app.loadingCancelled.load());
    EXPECT_TRUE(app.shutdownRequested.load());
    EXPECT_LE(app.loadingDone.load(), closedAt + 1);
    EXPECT_LT(app.loadingDone.load(), kLoadingSteps);
    ExpectTheProgramEndsWithoutATitle(filesBefore);
}

// A close that comes after the list's last step, while the loading thread
// is still ending, is too late to stop the list: the program ends as soon
// as the main thread learns that the loading has ended.
TEST_F(LoadingClosed, ACloseAfterTheLastStepEndsTheProgramOnceTheLoadingHasEnded) {
    game_testing::HarnessApp& app = App();
    ASSERT_EQ(Game().State(), kLoadingState);
    const std::set<std::string> filesBefore = DataFiles();
    app.loaderStarted = true;
    Game().RequestClose();
    EXPECT_FALSE(app.shutDown);
    EXPECT_TRUE(app.loadingCancelled.load());
    ExpectTheProgramEndsWithoutATitle(filesBefore);
}

}  // namespace
