#include "tools/content_check/factory_player.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/merge_rules.h"
#include "platform/random.h"
#include "tools/content_check/factory_board.h"
#include "tools/content_check/greedy_chain_player.h"

namespace content_check {

namespace {

using game_testing::Chain;

constexpr int kMaxMerges = 8;

// What the player weighs on the board as it stands.
class Judge {
public:
    explicit Judge(Playing& playing) : board_(playing), playing_(playing), grid_(playing.grid) {
        for (int column = 0; column < CauldraGrid::kColumns; ++column) {
            int sunshine = kNone;
            for (int row = 0; row < CauldraGrid::kRows; ++row) {
                under_[Index(column, row)] = sunshine;
                GameItem* item = grid_.GetCell(column, row);
                if (IsSunshine(item)) sunshine = item->WantsToAct() ? kUnlit : kLit;
            }
        }
    }

    int Score(const Chain& chain) const {
        const int amount = board_.Glorp(chain);
        const int merges = static_cast<int>(chain.size()) - 1;
        int score = amount + 3 * merges;
        if (board_.goal() == MergeRules::kGetChains && merges + 1 >= playing_.m_GoalParam) score += 400;
        if (board_.goal() == MergeRules::kGetPoints) score += 10 * merges * merges + board_.Bonuses(chain).Points() / 10;
        score += 400 * board_.GlorpGoalSteps(chain);
        // A lit sunshine that reaches the floor is delivered, an unlit one
        // takes one away: empty the cells under the lit ones, leave those
        // under the unlit ones until a full tuzzle has lit them.
        if (playing_.factorySubType == kSunshineLevel)
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                const int above = under_[Index(chain[i].column, chain[i].row)];
                score += above == kLit ? 150 : above == kUnlit ? -40 : 0;
            }
        score += 500 * board_.LineBonuses(chain);
        // Short of a full tuzzle, the piece is built up where a full one
        // will be worth most, as a person aims at the goal's column.
        if (amount >= grid_.tuzzle_merges)
            score += FullTuzzleWorth(chain.back()) + ComboWorth(chain.back(), amount);
        else if (grid_.tuzzle_merges > 0)
            score += std::max(0, GoalWorth(chain.back())) * amount / (2 * grid_.tuzzle_merges);
        return score;
    }

private:
    static std::size_t Index(int column, int row) { return static_cast<std::size_t>(column * CauldraGrid::kRows + row); }

    // A full tuzzle at the cell is sent down its column.
    int FullTuzzleWorth(GridCell at) const {
        return 20 * (CauldraGrid::kRows - at.row) + GoalWorth(at);  // it scrubs the column below on its way
    }

    // A full tuzzle sent down from the cell that makes the level's combo.
    int ComboWorth(GridCell at, int amount) const {
        if (board_.goal() != MergeRules::kGlorpCombo) return 0;
        const int combo = board_.ComboFrom(at, amount);
        return combo >= playing_.m_GoalParam ? 600 : 10 * combo;
    }

    // What a full tuzzle sent down from the cell does for the level's goal.
    int GoalWorth(GridCell at) const {
        int worth = 0;
        for (int row = at.row + 1; row < CauldraGrid::kRows; ++row) {
            GameItem* item = grid_.GetCell(at.column, row);
            if (IsLiveItem(item) && item->IsRockon()) worth += board_.goal() == MergeRules::kKillRockons ? 400 : 40;
            // The first hit lights a sunshine, the second ends it.
            if (IsSunshine(item)) worth += item->WantsToAct() ? 900 : -600;
        }
        if (board_.goal() == MergeRules::kHitTargets && board_.HasTarget(at.column)) worth += 800;
        const int state = board_.SwitchState(at.column);
        if (state == LevelEndRules::kArmed) worth += 2000;
        if (state == LevelEndRules::kLocked) worth -= 300;
        if (state == LevelEndRules::kIdle && board_.AnyArmed()) worth -= 100;
        return worth;
    }

    FactoryBoard board_;
    Playing& playing_;
    CauldraGrid& grid_;
    // The nearest sunshine above each cell.
    static constexpr int kNone = 0, kUnlit = 1, kLit = 2;
    std::array<int, CauldraGrid::kCells> under_{};
};

}  // namespace

Chain ChooseFactoryChain(Playing& playing) {
    const Judge judge(playing);
    Chain best;
    int bestScore = -1000000;
    game_testing::ForEachMergeChain(playing.grid, kMaxMerges, [&](const Chain& chain) {
        const int score = judge.Score(chain);
        if (score > bestScore) {
            bestScore = score;
            best = chain;
        }
    });
    return best;
}

const char* PlayerName(FactoryPlayerKind kind) { return kind == FactoryPlayerKind::kAiming ? "aiming" : "greedy"; }

bool FactoryPlayer::DragMove() {
    const Chain chain = kind_ == FactoryPlayerKind::kAiming ? ChooseFactoryChain(playing_) : ChooseGreedyChain(playing_);
    if (chain.empty()) return false;
    // The moves' fingerprint (FNV-1a over the cells of each chain).
    for (const GridCell cell : chain)
        for (const int v : {cell.column, cell.row}) movesPrint_ = (movesPrint_ ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    movesPrint_ = (movesPrint_ ^ 0xFFu) * 1099511628211ull;
    std::vector<KrPoint> points;
    for (const GridCell cell : chain) points.push_back(game_testing::CellCentre(playing_.grid, cell));
    game_.DragThrough(points, 8);
    return true;
}

FactoryRun PlayFactoryLevel(game_testing::GameHarness& game, int level, unsigned seed, FactoryPlayerKind kind) {
    game.StartAtTitle();
    platform::SeedRandom(seed);
    Playing& playing = game.StartMode(kFactoryGame, level);
    game.DrawEvery(kUpdatesPerFrame);
    FactoryRun run;
    // The first level of a kind opens with the guide's page on it, read and
    // closed as a player does.
    game.StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 5000);
    game.CloseFactoryGuide();
    if (!game.StepUntil([&] { return playing.playSubstate == Playing::kPlaying && playing.m_Timer.running; }, 5000)) {
        game.StartAtTitle();
        return run;
    }
    FactoryPlayer player(game, playing, kind);
    const auto reached = [&] { return playing.countdowns[Playing::kLevelEndWait].value > 0; };
    const auto over = [&] {
        return TheApp().m_Game.gameOver || playing.playSubstate != Playing::kPlaying || game.State() != kPlayingState;
    };
    // The clock stands still during the switch holds: a generous bound.
    const int bound = 3 * playing.m_Timer.total + 125 * 60;
    const int start = game.App().updates;
    int lastMove = start - kUpdatesPerMove;
    const int total = std::max(playing.m_Timer.total, 1);
    const auto note = [&] {
        const int progress = GoalProgress(playing);
        if (progress > (run.steps.empty() ? 0 : run.steps.back().progress))
            run.steps.push_back({static_cast<double>(total - playing.m_Timer.remaining) / kUpdatesPerSecond, progress});
    };
    while (!reached() && !over() && game.App().updates - start < bound) {
        note();
        if (game.App().updates - lastMove >= kUpdatesPerMove && playing.CanAcceptInput()) {
            lastMove = game.App().updates;
            if (player.PlayMove(1)) continue;
        }
        game.Step(1);
    }
    note();
    run.won = reached();
    run.moves = player.MovesPlayed();
    run.movesPrint = player.MovesPrint();
    run.progress = GoalProgress(playing);
    run.required = GoalRequired(playing);
    if (run.won) run.timeShare = static_cast<double>(total - playing.m_Timer.remaining) / total;
    game.StartAtTitle();
    platform::SeedRandom(1);
    return run;
}

}  // namespace content_check
