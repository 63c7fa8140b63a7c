// The play screen's parts as the running program makes and wires them: the
// combo popup's pointer, a chain's glows, each mode's clock face, a stacked rockon's
// greeting, turned pictures and the switch flash on the 2D display, and a
// dying sunshine squeezed into its funnel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/orvex_widget.h"
#include "engine/overlays/engine_host.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_image.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/stacker.h"
#include "game/pieces/sunshine.h"
#include "game/pieces/tractor_beam.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/factory_guide.h"
#include "game/screen/glowy_square.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

using game_testing::Frame;

// Each test starts a real mode through the harness, waits for the state it needs, then reads the
// live objects or compares drawn frames.
class PlayScreenWiringTest : public game_testing::GameTest {
protected:
    // The game is used here, so the base teardown comes last. The constant seed wipes out the
    // effect of however many random numbers the test drew.
    void TearDown() override {
        Game().StartAtTitle();
        platform::SeedRandom(1);
        GameTest::TearDown();
    }
    // The mode's level under way; a factory guide page it opens with is read and closed.
    Playing& Start(int type, int level = 1) {
        Playing& playing = Game().StartMode(type, level);
        // A level that never gets under way is recorded as a failure after 3000 steps, but the
        // test still goes on with the returned screen.
        EXPECT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
        Game().CloseFactoryGuide();
        return playing;
    }
    // Pixels of the rectangle that differ between two frames.
    static int Changed(const Frame& a, const Frame& b, const KrRect& r) {
        // The rectangle is clipped to the first frame only, so both frames must have the same
        // size. Right and bottom are exclusive, and the top byte of a pixel is ignored.
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(a.height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(a.width, r.right); ++x)
                n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF) ? 1 : 0;
        return n;
    }
    // The mean over all pixels of red + green + blue, from 0 for black to 765 for white. The frame
    // must hold at least one pixel.
    static int Brightness(const Frame& f) {
        long long sum = 0;
        for (std::uint32_t p : f.pixels) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        return static_cast<int>(sum / static_cast<long long>(f.pixels.size()));
    }
};

TEST_F(PlayScreenWiringTest, TheComboPopupGoesWhenThePointerTouchesIt) {
    Playing& playing = Start(kArcadeGame);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
    // The pointer is parked in a corner first, so that it does not already touch the popup when it
    // shows.
    Game().MouseMove(5, 5);
    GlorpComboDisplay& combo = playing.m_ComboDisplay;
    combo.anchorX = 400;
    combo.anchorY = 300;
    combo.Show(12);
    Game().Step(3);
    EXPECT_EQ(combo.count, 12) << "the pointer is elsewhere";
    const KrPoint digit = combo.parts[GlorpComboDisplay::kUnits].GetCenter();
    Game().MouseMove(digit.x, digit.y);
    EXPECT_EQ(combo.count, 0) << "brushed away by the pointer";
}

TEST_F(PlayScreenWiringTest, AChainsGlowsStayLitWhileTheDragGoesOnAndGoOutAfterIt) {
    // Puzzle 1: three red tuzzles in row 2, columns 1 to 3.
    Playing& playing = Start(kPuzzleGame, 1);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 2000));
    // CellToPixel gives the cell's corner; half a square each way leads to its middle.
    const auto centre = [&](int column, int row) {
        const KrPoint corner = playing.grid.CellToPixel(GridCell{column, row});
        return KrPoint{corner.x + playing.grid.square_size / 2, corner.y + playing.grid.square_size / 2};
    };
    // Null and dead entries can stand in the object list, so they are skipped. The type check
    // comes before the cast, which checks nothing itself.
    const auto glows = [&] {
        int lit = 0;
        for (GameSprite* sprite : App().m_ObjectList)
            if (sprite != nullptr && !sprite->dead && sprite->GetType() == GlowySquare::kType &&
                static_cast<GlowySquare*>(sprite)->Opacity() > 0)
                ++lit;
        return lit;
    };
    Pyxa::WidgetManager& input = *App().widgetManager;
    const KrPoint from = centre(1, 2);
    const KrPoint to = centre(2, 2);
    // The clock passes the widget's click guard by 10 ms, so that the press is not held back by
    // it.
    Game().AdvanceClock(KrOrvexWidget::kClickGuardMs + 10);
    Game().MouseMove(from.x, from.y);
    input.MouseDown(from.x, from.y, 1);
    Game().Step(1);
    // The drag covers one cell in eight equal parts with a step after each. Multiplying before
    // dividing keeps the fractions, and s = 8 lands exactly on the target. Both cells are in row
    // 2, so y stays put.
    for (int s = 1; s <= 8; ++s) {
        input.MouseMove(from.x + (to.x - from.x) * s / 8, from.y);
        Game().Step(1);
    }
    ASSERT_TRUE(Game().StepUntil([&] { return playing.chainCount >= 1; }, 60)) << "the first merge";
    // Held well past the glow's flare and the longest fade-out delay.
    Game().Step(GlowySquare::kFlareUpdates + 60);
    // The glows read this flag through the query that Playing's constructor sets. Had the drag
    // ended by now, the next check would prove nothing about holding them lit.
    ASSERT_TRUE(playing.moveUnderWay);
    EXPECT_GE(glows(), 1) << "lit while the chain is built";
    input.MouseUp(to.x, to.y, 1);
    Game().Step(GlowySquare::kFadeUpdates + 60);
    EXPECT_EQ(glows(), 0) << "out once the drag has ended";
}

TEST_F(PlayScreenWiringTest, EachTimedModeShowsItsOwnClockFace) {
    Overlays& bank = App().m_Overlays;
    struct Case {
        int type;
        KrOverlay* face;
    };
    const Case cases[] = {
        {kFactoryGame, &bank.Timer.FactoryClock},
        {kSpeedyGame, &bank.Timer.SpeedyClock},
        {kArcadeGame, &bank.Timer.FrenzyClock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(c.face->HasImage());
        // StartMode is called directly, since the face is checked after two steps without waiting
        // for play to begin.
        Playing& playing = Game().StartMode(c.type);
        Game().Step(2);
        EXPECT_EQ(playing.m_Timer.reveal.Clock(), c.face);
    }
    // The three faces are three pictures.
    const auto pixels = [](KrOverlay& o) {
        const std::uint32_t* bits = o.GetImage()->GetBits();
        return std::vector<std::uint32_t>(bits, bits + o.GetImageWidth() * o.GetImageHeight());
    };
    // The check above compares addresses only, and two overlays could still hold the same image.
    // So the pixels are compared as well.
    EXPECT_NE(pixels(bank.Timer.FactoryClock), pixels(bank.Timer.FrenzyClock));
    EXPECT_NE(pixels(bank.Timer.SpeedyClock), pixels(bank.Timer.FrenzyClock));
}

TEST_F(PlayScreenWiringTest, AStackedRockonGreetsOnePlaceUpTheStackWhateverItsKind) {
    Playing& playing = Start(kArcadeGame);
    std::vector<int> balloonHeights;
    for (int type : {PieceType::RockonGrunt, PieceType::RockonGlutton, PieceType::RockonWarrior}) {
        SCOPED_TRACE(type);
        // Every pass starts from an empty stack, so each kind in turn is the first rockon on it
        // and greets.
        Stacker::StackCount() = 0;
        auto* rockon = static_cast<Rockon*>(type == PieceType::RockonGrunt     ? MakeRockon<RockonGrunt>()
                                            : type == PieceType::RockonGlutton ? MakeRockon<RockonGlutton>()
                                                                               : MakeRockon<RockonWarrior>());
        rockon->SetPos(playing.grid.CellToPixel(GridCell{5, 5}).x, 500);
        // BecomeStacker leaves the new Stacker at the end of the object list, where it is fetched
        // before anything else can be added. The rockon has done its part and is deleted here.
        rockon->BecomeStacker();
        delete rockon;
        auto* stacker = dynamic_cast<Stacker*>(App().m_ObjectList.back());
        ASSERT_NE(stacker, nullptr);
        ASSERT_TRUE(Game().StepUntil([&] { return stacker->stacked; }, 2000));
        Balloon::Popup* balloon = stacker->CurrentBalloon();
        ASSERT_NE(balloon, nullptr) << "the first rockon on the stack greets";
        // The anchor lies 47 pixels above the stacker's y, with the draw offset of its kind's
        // picture taken off.
        EXPECT_EQ(balloon->Anchor().y, stacker->GetY() - 47 - stacker->DrawOffsetY());
        balloonHeights.push_back(balloon->Anchor().y);
        // The pointer leaves the list before the object is deleted; otherwise the game would go on
        // using it, and clearing the play field would delete it a second time.
        App().m_ObjectList.erase(std::find(App().m_ObjectList.begin(), App().m_ObjectList.end(), stacker));
        delete stacker;
    }
    EXPECT_EQ(std::count(balloonHeights.begin(), balloonHeights.end(), balloonHeights[0]), 3)
        << "every kind's picture stands on the same floor";
}

TEST_F(PlayScreenWiringTest, TheSuperGlorpStarsTurnOnThe2DDisplay) {
    ASSERT_FALSE(GetEngineHost().IsHardware3DOn());
    Start(kArcadeGame);
    const auto draw = [&](int spin) {
        // The object lives for a single frame, so no two draws show two of them at once.
        SuperGlorp super;
        super.Setup(400, 300, SuperGlorp::kSuper);
        super.SetLayer(0);
        super.block.starScale = 0.5;  // the three stars at 0.5, 0.7 and 0.9
        super.block.spin = spin;
        return Game().DrawFrame();
    };
    const Frame still = draw(0);
    const Frame turned = draw(20);
    const KrRect stars{300, 200, 500, 400};
    // The control: the same spin drawn twice must match exactly, so the difference measured next
    // comes from the turn and not from something else moving.
    EXPECT_EQ(Changed(turned, draw(20), stars), 0);
    EXPECT_GT(Changed(still, turned, stars), 500) << "the scaled stars turn";
}

TEST_F(PlayScreenWiringTest, ThrowingAFactorySwitchFlashesTheScreenOnThe2DDisplay) {
    ASSERT_FALSE(GetEngineHost().IsHardware3DOn());
    // Set before the start, so that the level is built as a switch level; the vessel is then
    // looked up with the same sub-type, 2.
    Game().InGame().factorySubType = 2;  // the switch level of the power room
    Playing& playing = Start(kFactoryGame, 8);
    CauldraParts& vessel = playing.m_Cauldras.At(Playing::ModeLayoutFor(kFactoryGame, 2).cauldra);
    auto* switches = dynamic_cast<FactorySwitchBaseCauldra*>(&vessel);
    ASSERT_NE(switches, nullptr);
    const Frame before = Game().DrawFrame();
    switches->ActivateSwitch(0);
    // Only the clock moves and no update is stepped, so the flash has to run on time and drawing
    // alone.
    Game().AdvanceClock(240);
    const Frame flash = Game().DrawFrame();
    EXPECT_GT(Brightness(flash), Brightness(before) + 20) << "the white sheet shows";
    // Three more advances of 100 ms bring the clock to 540 ms after the throw, by which time the
    // sheet must have finished.
    for (int i = 0; i < 3; ++i) {
        Game().AdvanceClock(100);
        Game().DrawFrame();
    }
    EXPECT_TRUE(App().m_FlashSheet.IsIdle());
}

TEST_F(PlayScreenWiringTest, ADyingSunshineInItsFunnelLeavesTheFunnelsPixelsAround) {
    Playing& playing = Start(kFactoryGame, 1);
    SunshineTuzzle* sunshine = nullptr;
    for (const auto& item : playing.grid.items)
        if (auto* s = dynamic_cast<SunshineTuzzle*>(item.get()); s != nullptr && !s->dead) sunshine = s;
    // The level may have no living sunshine on the board yet, so one is placed at column 2, row 5.
    // The grid owns it, and the pointer is only borrowed.
    if (sunshine == nullptr) {
        sunshine = static_cast<SunshineTuzzle*>(
            playing.grid.PlaceItem(std::make_unique<SunshineTuzzle>(), GridCell{2, 5}));
    }
    ASSERT_NE(sunshine, nullptr);
    auto* dying = new DyingSunshineTuzzle();
    dying->Start(*sunshine, true);
    // From here the object list owns the dying sunshine and the screen's clearing deletes it, so
    // the test must not.
    App().m_ObjectList.push_back(dying);
    ASSERT_TRUE(Game().StepUntil([&] { return dying->State().state == DyingSunshineTuzzle::kFunnelling; }, 200));
    const KrRect funnel{DyingSunshineTuzzle::kFunnelCentres[dying->State().column] - 50,
                        DyingSunshineTuzzle::kFunnelTop,
                        DyingSunshineTuzzle::kFunnelCentres[dying->State().column] + 50,
                        DyingSunshineTuzzle::kFunnelBottom};
    int worst = 0;
    // Every fourth tick is sampled, stopping short of the end so that the sunshine is still in the
    // funnel.
    for (int step = 0; step < DyingSunshineTuzzle::kFunnelTicks - 2; step += 4) {
        const Frame with = Game().DrawFrame();
        // Nothing is stepped between the two frames, so they differ by the sunshine alone. It is
        // enabled again before the next step.
        dying->Disable();
        const Frame without = Game().DrawFrame();
        dying->Enable();
        int blackened = 0;
        for (int y = funnel.top; y < funnel.bottom; ++y)
            for (int x = funnel.left; x < funnel.right; ++x) {
                // Only pixels that are black with the sunshine and not black without it count;
                // black that belongs to the funnel's own picture does not.
                const bool black = (with.At(x, y) & 0xFFFFFF) == 0;
                blackened += black && (without.At(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
            }
        // The worst single frame is kept, not a sum, so the limit of 100 pixels holds for each
        // sampled frame.
        worst = std::max(worst, blackened);
        Game().Step(4);
    }
    EXPECT_LT(worst, 100) << "pixels of the funnel the squeezed sunshine turned black";
}

}  // namespace

