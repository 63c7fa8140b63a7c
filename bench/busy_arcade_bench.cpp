// One update of a busy Arcade game: the whole application, headless over
// the generated content (the game test harness), on the in-game screen with
// a full board, a move under way that has chained merges (a held piece
// pulled by the pointer, the chain's glows), and the bonuses of the chain
// on show (points popups, a SuperGlorp star, a column bonus sweeping, a big
// merge, coins popups, debris bits).  Every 50 updates the scene is laid
// out again, outside the timing, so the board stays busy.
//
// BusyArcadeUpdate is one engine update of the application (the engine's
// sprites, the in-game screen's Tick, the application's per-update hook).
// The reference is one plain copy of an opaque 800 x 600 picture.
// Goal on one core: the update under 0.1 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/screen_copy.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"

namespace {

constexpr int kRelayEvery = 50;

// A full board: columns of one colour each, so that a held piece has
// neighbours to merge with, sizes mixed.
void LayOutBusyScene(game_testing::GameHarness& game, Playing& p) {
    CauldraGrid& grid = p.grid;
    if (p.moveUnderWay) p.EndMove();
    grid.Clear();
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            grid.PlaceItem(std::make_unique<Tuzzle>(c % 7, (c + r) % 3), GridCell{c, r});
    p.dropQueue.clear();
    p.m_DropsPending = false;
    p.m_Settling = false;
    p.playSubstate = Playing::kPlaying;

    // A chain of merges down column 2, held at its end.
    p.moveUnderWay = true;
    p.m_MoveUndoable = true;
    GameItem* held = grid.GetCell(2, 0);
    for (int r = 1; r < 5 && held != nullptr; ++r) {
        GameItem* next = grid.GetCell(2, r);
        if (next == nullptr || !next->CanMergeWith(held)) break;
        held->StartDrag(false);
        p.SpawnGlowySquare(p.chainCount, 2, r);
        if (!p.MergeItems(*held, *next)) break;
        held = next;
    }
    if (held != nullptr && p.moveUnderWay) {
        held->StartDrag(false);
        p.m_DraggedItem = held;
    }
    // The bonuses of a chain on show.
    p.AwardColBonus(5, 4, -1);
    p.AwardRowBonus(4, 5, 1);
    for (int i = 0; i < 6; ++i) p.AddPoints(10, i, true, 250 + 60 * i, 300);
    p.SpawnLilRocks(400, 300, 30);
    game.Step(1);
}

void BusyArcadeUpdate(benchmark::State& state) {
    game_testing::GameHarness& game = game_testing::GameHarness::Shared();
    game.StartAtTitle();
    // The chains the scene is laid out with earn awards: their popups are
    // closed as a player would (outside the timing, where the scene ends its
    // move), or their modal loop would wait for a click for ever.
    game.AnswerDialogs(std::vector<int>(100000, 1));
    Playing& p = game.StartMode(0, 1);
    if (!game.StepUntil([&] { return p.playSubstate == Playing::kPlaying; }, 3000)) {
        state.SkipWithError("the Arcade game did not start");
        return;
    }
    int n = 0;
    std::int64_t chained = 0;
    for (auto _ : state) {
        if (n++ % kRelayEvery == 0) {
            state.PauseTiming();
            LayOutBusyScene(game, p);
            chained += p.chainCount;
            state.ResumeTiming();
        }
        game.Step(1);
    }
    state.counters["objects"] = static_cast<double>(TheApp().m_ObjectList.size());
    state.counters["chain"] = n > 0 ? static_cast<double>(chained) / ((n + kRelayEvery - 1) / kRelayEvery) : 0.0;
}
BENCHMARK(BusyArcadeUpdate)->Unit(benchmark::kMicrosecond);

BENCHMARK(ReferenceScreenCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
