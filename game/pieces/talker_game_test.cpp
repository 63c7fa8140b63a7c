// Speech and thought balloons that talkers open at the screen's edges, on
// the program a player runs: each stays whole on the screen and still leads
// to its speaker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/screen_shake.h"
#include "game/pieces/balloon.h"
#include "game/pieces/miner.h"
#include "game/pieces/rockon.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::Frame;

class BalloonsAtTheEdges : public game_testing::OnePlayerGameTest {
protected:
    BalloonsAtTheEdges() : OnePlayerGameTest("BALLOONS") {}
    // The unit tests of this folder set the pieces' surroundings (their
    // grid, their object list) to their own and run without the program: a
    // program of its own for these tests, gone when they are done, with the
    // tail picture its balloons loaded.
    static void SetUpTestSuite() {
        game_testing::GameHarness::TearDown();
        // The speech balloons' tail as the program loads it, not a unit
        // test's picture.
        Balloon::Phrase::FreeShared();
    }
    static void TearDownTestSuite() {
        game_testing::GameHarness::TearDown();
        Balloon::Phrase::FreeShared();
    }

    // An Arcade game whose board has filled and takes input, with no more
    // drops to come.
    Playing& StartBoard() {
        App().SetProfileFlag(nullptr, "HasSeenTutorial");
        Playing& playing = Game().StartMode(kArcadeGame, 1);
        EXPECT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput() && playing.IsBoardReady(); }, 3000));
        playing.m_DropsPending = false;
        playing.dropQueue.clear();
        return playing;
    }
    // The piece at the cell replaced by a new one; every other rockon of the
    // board becomes a tuzzle, so that the chatter has one speaker.
    template <typename Piece>
    Piece* PutAt(Playing& playing, GridCell cell, std::unique_ptr<Piece> piece) {
        for (int column = 0; column < CauldraGrid::kColumns; ++column)
            for (int row = 0; row < CauldraGrid::kRows; ++row) {
                GameItem* item = playing.grid.GetCell(column, row);
                const bool here = column == cell.column && row == cell.row;
                if (item == nullptr || (!here && item->IsTuzzle())) continue;
                playing.grid.DeleteItem(*item);
                if (!here) playing.grid.PlaceItem(std::make_unique<Tuzzle>(kGreen, 0), GridCell{column, row});
            }
        return static_cast<Piece*>(playing.grid.PlaceItem(std::move(piece), cell));
    }
};

// How a balloon looks on the screen, measured from the frame drawn with it
// and without it.
struct Seen {
    KrRect balloon{};
    KrRect tail{};  // phrases only
    Frame::Difference drawn;
    // The end of the balloon nearest its speaker: the middle of the lowest
    // row it draws (the tail's tip, the last puff of a cloud).
    KrPoint end{};
    // The most separate runs of drawn pixels in a row below the body.
    int runsBelowBody = 0;
};

Seen Look(game_testing::GameHarness& game, Balloon::Popup& balloon) {
    // A shake of the screen (a stacker's landing) moves on as frames are
    // drawn: run out first, so that every drawing below lies still.
    for (int guard = 0; guard < 200 && TheScreenShake().IsActive(); ++guard) {
        game.Step();
        game.DrawFrame();
    }
    Seen seen;
    const Frame with = game.DrawFrame();
    seen.balloon = balloon.GetRect();
    KrRect area = seen.balloon;
    if (dynamic_cast<Balloon::Phrase*>(&balloon) != nullptr) {
        seen.tail = Balloon::Phrase::Tail().GetRect();
        area = KrRect{std::min(area.left, seen.tail.left), std::min(area.top, seen.tail.top),
                      std::max(area.right, seen.tail.right), std::max(area.bottom, seen.tail.bottom)};
    }
    area = KrRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, with.width),
                  std::min(area.bottom, with.height)};
    balloon.Disable();
    const Frame without = game.DrawFrame();
    balloon.Enable();
    const Frame again = game.DrawFrame();
    // Only what lies where the balloon and its tail are, plainly changed by
    // them: pixels that the screen's own effects (the stack's light) change
    // from one drawing to the next are left out, and so are the clear
    // pixels around a scaled tail, which round the colours under them by a
    // step or two.
    const auto differ = [](std::uint32_t a, std::uint32_t b) {
        int difference = 0;
        for (int shift : {0, 8, 16})
            difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        return difference > 12;
    };
    const auto changed = [&](int x, int y) {
        return with.At(x, y) == again.At(x, y) && differ(with.At(x, y), without.At(x, y));
    };
    KrRect& box = seen.drawn.box;
    box = KrRect{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (!changed(x, y)) continue;
            ++seen.drawn.pixels;
            box = KrRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                         std::max(box.bottom, y + 1)};
        }
    if (seen.drawn.pixels == 0) return seen;
    const int bottom = box.bottom - 1;
    int first = -1, last = -1;
    for (int x = box.left; x < box.right; ++x)
        if (changed(x, bottom)) {
            if (first < 0) first = x;
            last = x;
        }
    seen.end = KrPoint{(first + last) / 2, bottom};
    // Runs of drawn pixels in each row below the body; a gap of a pixel or
    // two (the tail's colour where it happens to match what is under it) or
    // of pixels that the screen's effects change does not part them.
    const auto unstable = [&](int x, int y) { return with.At(x, y) != again.At(x, y); };
    for (int y = seen.balloon.bottom; y < box.bottom; ++y) {
        int runs = 0, gap = 0;
        bool inRun = false;
        for (int x = box.left; x < box.right; ++x) {
            if (changed(x, y)) {
                if (!inRun || gap > 2) ++runs;
                inRun = true;
                gap = 0;
            } else if (!unstable(x, y)) {
                ++gap;
            }
        }
        seen.runsBelowBody = std::max(seen.runsBelowBody, runs);

    }
    return seen;
}

bool Inside(const KrRect& r, const KrRect& screen) {
    return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
}

int DistanceTo(const KrRect& r, KrPoint p) {
    const int dx = std::max({r.left - p.x, 0, p.x - (r.right - 1)});
    const int dy = std::max({r.top - p.y, 0, p.y - (r.bottom - 1)});
    return std::max(dx, dy);
}

std::string Describe(const KrRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The balloon once its pop-in has grown it to its full size.
template <typename Talking>
Balloon::Popup* Popped(game_testing::GameHarness& game, Talking& talker) {
    game.StepUntil([&] { return talker.CurrentBalloon() != nullptr && talker.CurrentBalloon()->State().ticks >= 30; },
                   1000);
    return talker.CurrentBalloon();
}

// What every balloon must show: whole on the screen, one tail at most, its
// end at its speaker.
void ExpectWholeAndLeadingTo(game_testing::GameHarness& game, Balloon::Popup& balloon, const KrRect& speaker,
                             const std::string& name) {
    SCOPED_TRACE(name);
    const KrRect screen = game.App().GetScreenRect();
    const Seen seen = Look(game, balloon);
    EXPECT_TRUE(Inside(seen.balloon, screen)) << "the balloon at " << Describe(seen.balloon);
    const bool phrase = dynamic_cast<Balloon::Phrase*>(&balloon) != nullptr;
    if (phrase) {
        EXPECT_TRUE(Inside(seen.tail, screen)) << "the tail at " << Describe(seen.tail);
        EXPECT_EQ(seen.runsBelowBody, 1) << "one tail below the body";
    }
    ASSERT_GT(seen.drawn.pixels, (seen.balloon.right - seen.balloon.left) * (seen.balloon.bottom - seen.balloon.top) / 4)
        << "drawn: " << Describe(seen.drawn.box);
    EXPECT_LE(DistanceTo(speaker, seen.end), 30)
        << "the balloon ends at (" << seen.end.x << "," << seen.end.y << "), its speaker is at " << Describe(speaker)
        << "; the balloon at " << Describe(seen.balloon);
    const KrPoint middle{(seen.balloon.left + seen.balloon.right) / 2, (seen.balloon.top + seen.balloon.bottom) / 2};
    EXPECT_LT(DistanceTo(speaker, seen.end), DistanceTo(speaker, middle)) << "its end is the side nearest the speaker";
    const std::string shot = name;
    std::string file;
    for (char c : shot) file += (c == ' ' || c == ',') ? '_' : c;
    game.DrawFrame().SavePng(std::string(KR_BINARY_DIR) + "/game/screenshots/balloon_" + file + ".png");
}

KrRect CellRect(const CauldraGrid& grid, GridCell cell) {
    const KrPoint at = grid.CellToPixel(cell);
    return KrRect{at.x, at.y, at.x + grid.square_size, at.y + grid.square_size};
}

enum class Voice { kThought, kChatter, kMovieLine, kMinerHello };

struct EdgeCase {
    const char* name;
    Voice voice;
    GridCell cell;
};

TEST_F(BalloonsAtTheEdges, EveryBalloonOfTheBoardStaysWholeAndLeadsToItsSpeakerAtTheEdges) {
    const EdgeCase cases[] = {
        {"thought top left", Voice::kThought, {0, 0}},
        {"thought top right", Voice::kThought, {5, 0}},
        {"thought bottom left", Voice::kThought, {0, 5}},
        {"thought bottom right", Voice::kThought, {5, 5}},
        {"chatter right", Voice::kChatter, {5, 1}},
        {"chatter bottom left", Voice::kChatter, {0, 5}},
        {"movie line top right", Voice::kMovieLine, {5, 0}},
        {"movie line top left", Voice::kMovieLine, {0, 0}},
        {"miner hello right", Voice::kMinerHello, {5, 5}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Playing& playing = StartBoard();
        const int square = playing.grid.square_size;
        const KrRect speaker = CellRect(playing.grid, c.cell);
        Balloon::Popup* balloon = nullptr;
        switch (c.voice) {
            case Voice::kThought: {
                Tuzzle* tuzzle = PutAt(playing, c.cell, std::make_unique<Tuzzle>(kRed, 0));
                Game().MouseMove((speaker.left + speaker.right) / 2, (speaker.top + speaker.bottom) / 2);
                balloon = Popped(Game(), *tuzzle);
                break;
            }
            case Voice::kChatter: {
                Rockon* rockon = PutAt(playing, c.cell, std::make_unique<RockonGrunt>());
                Game().AdvanceClock(10500);
                balloon = Popped(Game(), *rockon);
                break;
            }
            case Voice::kMovieLine: {
                Rockon* rockon = PutAt(playing, c.cell, std::make_unique<RockonGrunt>());
                rockon->unthrottled = true;
                rockon->Say("WHAT A NICE<BR>CAULDRA!", square / 2);
                balloon = Popped(Game(), *rockon);
                break;
            }
            case Voice::kMinerHello: {
                Miner* miner = PutAt(playing, c.cell, std::make_unique<Miner>());
                miner->Say("MINER_HELLO", square / 2);
                balloon = Popped(Game(), *miner);
                break;
            }
        }
        ASSERT_NE(balloon, nullptr);
        ExpectWholeAndLeadingTo(Game(), *balloon, speaker, c.name);
        Game().MouseMove(1, 1);
    }
}

TEST_F(BalloonsAtTheEdges, AStackersGreetingRightOfTheCauldraStaysWholeAndLeadsToIt) {
    Playing& playing = StartBoard();
    Stacker::StackCount() = 0;
    std::unique_ptr<GameItem> rockon(MakeRockon<RockonGrunt>());
    rockon->SetPos(playing.grid.CellToPixel(GridCell{5, 5}).x, 500);
    static_cast<Rockon&>(*rockon).BecomeStacker();
    rockon.reset();
    auto* stacker = dynamic_cast<Stacker*>(App().m_ObjectList.back());
    ASSERT_NE(stacker, nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return stacker->stacked; }, 2000));
    Balloon::Popup* balloon = Popped(Game(), *stacker);
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_ScreenFader.IsIdle(); }, 200));
    const int square = playing.grid.square_size;
    const KrRect speaker{stacker->GetX(), stacker->GetY(), stacker->GetX() + square, stacker->GetY() + square};
    ExpectWholeAndLeadingTo(Game(), *balloon, speaker, "stacker greeting");
    App().m_ObjectList.erase(std::find(App().m_ObjectList.begin(), App().m_ObjectList.end(), stacker));
    delete stacker;
    Stacker::StackCount() = 0;
}

}  // namespace
