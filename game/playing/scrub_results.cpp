// The arrival of a scrub's glorp (Playing::SpawnExcessGlorpBall) and the
// excess glorp balls of full switch chambers.

#include "game/playing/scrub_results.h"

#include <memory>

#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/physical_object.h"
#include "game/playing/playing.h"
#include "platform/random.h"

namespace ScrubResults {

// Arriving glorp is counted for the level and then either feeds the tuzzle chamber or, on a switch
// level whose chamber is full and not draining, piles up as excess. When the pile passes a fifth
// of the quota, PlanExcessBalls draws random balls from it, SpawnExcessGlorpBall turns that plan
// into sprites with walls and stairs, and the pile is emptied. The release rule works in 64 bits
// because 100 times a large count would overflow 32.
bool ExcessReleaseDue(const std::array<std::int32_t, kColours>& excess, std::int32_t quota) {
    std::int64_t sum = 0;
    for (const std::int32_t n : excess) sum += n > 0 ? n : 0;
    return 100 * sum > 20 * std::int64_t{quota};
}

std::vector<ExcessBall> PlanExcessBalls(const std::array<std::int32_t, kColours>& excess, const KrRect& board,
                                        int cellSize) {
    std::vector<ExcessBall> balls;
    int unit = 0;
    for (int colour = 0; colour < kColours; ++colour) {
        const std::int32_t units = excess[static_cast<std::size_t>(colour)];
        for (std::int32_t i = 0; i < units && unit < kMaxUnits; ++i, ++unit) {
            // A unit that gives no ball still advances unit, so gaps in the plan become gaps in
            // the start delays: a factor of 90 at unit 12 waits 90 x 12 / 6 = 180.
            if ((platform::Random() & 3) != 3) continue;
            ExcessBall ball;
            ball.colour = colour;
            ball.unit = unit;
            ball.factor = RandomInt(62, 125);
            ball.delay = ball.factor * unit / 6;
            if ((platform::Random() & 1) != 0) {
                ball.wallX = RandomInt(board.left + 3 * cellSize, board.right);
                ball.wallBounce = 1.0;
            } else {
                ball.wallX = board.right;
                ball.wallBounce = 0.7;
            }
            balls.push_back(ball);
        }
    }
    return balls;
}

}  // namespace ScrubResults

void Playing::SpawnExcessGlorpBall(int index) {
    // A slot the screen never handed out carries no glorp.
    if (index < 0 || index >= kScrubSlots) return;
    const std::array<std::int32_t, kColours>& arrived = m_ScrubCounters[static_cast<std::size_t>(index)];
    const bool switchLevel = gameType == kFactoryGame && factorySubType == 2;
    // Settled before the loop, so glorp that fills the chamber in this very call is not counted as
    // excess.
    const bool excessMode =
        switchLevel && ChamberFull() && !(m_TuzzleChamber != nullptr && m_TuzzleChamber->IsDraining());

    for (int c = 0; c < kColours; ++c) {
        const std::int32_t n = arrived[static_cast<std::size_t>(c)];
        m_DropCounters[static_cast<std::size_t>(c)] += n;
        if (excessMode) m_ExcessGlorp[static_cast<std::size_t>(c)] += n;
        // Fullness is asked again for each colour, so once the chamber is full the later colours
        // add no balls.
        if (m_TuzzleChamber != nullptr && !ChamberFull() && n > 0) m_TuzzleChamber->AddBallsOfKind(n, c);
    }

    if (excessMode && ScrubResults::ExcessReleaseDue(m_ExcessGlorp, m_GlorpQuota)) {
        const int cell = grid.square_size;
        for (const ScrubResults::ExcessBall& plan : ScrubResults::PlanExcessBalls(m_ExcessGlorp, grid.board, cell)) {
            auto ball = std::make_unique<ExcessGlorpBall>();
            ball->Launch(plan.colour);
            ball->Physics().startDelay = static_cast<std::uint32_t>(plan.delay);
            ball->AddObstacle(std::make_unique<Physical::Wall>(0, plan.wallX, plan.wallBounce));
            ball->AddObstacle(std::make_unique<Physical::Wall>(4, grid.board.left, 1.0));
            ball->AddObstacle(std::make_unique<Physical::Stair>(138 + 2 * cell, 0.5));
            ball->AddObstacle(std::make_unique<Physical::Stair>(138 + 3 * cell, 0.5));
            Pieces::AppendObject(std::move(ball));
        }
        // The pile is emptied even if the random plan gave no ball.
        m_ExcessGlorp.fill(0);
    }

    // arrived refers into this slot's own counters, so the slot is freed only after they are read.
    FreeScrubSlot(index);
}
