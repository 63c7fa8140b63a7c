/*
 * Runs a crowd of walkers as small state machines around fixed home points. Spawn areas are filled
 * first and used up by Spawn; Update then lets idle walkers choose a state through Decide and
 * carries out walks, returns and hops at their own rates. Draw adds the walk offset and the hop
 * offset to the home point, so neither movement changes the home itself.
 */
#include "game/frontend/glorp_people.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "foundation/math/kr_math.h"

namespace {

// Where the burger queue stands, front first.
constexpr std::array<std::array<int, 2>, 13> kBurgerQueue{{{118, 351},
                                                           {123, 350},
                                                           {126, 348},
                                                           {129, 345},
                                                           {132, 342},
                                                           {135, 339},
                                                           {136, 338},
                                                           {139, 336},
                                                           {142, 333},
                                                           {145, 330},
                                                           {149, 328},
                                                           {151, 327},
                                                           {153, 323}}};
constexpr std::array<std::array<int, 2>, 3> kFixedGlorps{{{133, 102}, {127, 110}, {123, 114}}};

// Sorting by home rather than current position keeps the drawing order steady while walkers
// wander.
bool CompareWalkerDepth(const GlorpPeople::Walker& a, const GlorpPeople::Walker& b) { return a.homeY < b.homeY; }

GlorpPeople::Walker IdleWalker(int x, int y, int frame, bool mayWalk) {
    GlorpPeople::Walker w;
    w.state = GlorpPeople::kIdle;
    w.homeX = x;
    w.homeY = y;
    w.frame = frame;
    w.mayWalk = mayWalk;
    return w;
}

int StepTowardZero(int v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

int PickRandomEntry(int count) { return count <= 0 ? 0 : RandomInt(0, count - 1); }

GlorpPeople::GlorpPeople() : KrOverlay(31), image_(31) {}

GlorpPeople::~GlorpPeople() = default;

void GlorpPeople::Clear() {
    areas_.clear();
    walkers_.clear();
}

// Areas without room are left out, so each stored area can take at least one walker.
void GlorpPeople::AddSpawnArea(const SpawnArea& area) {
    if (area.capacity > 0) areas_.push_back(area);
}

void GlorpPeople::Spawn(int n, bool queue) {
    std::vector<Walker> born;
    for (int i = 0; i < n && !areas_.empty(); ++i) {
        const int pick = RandomInt(0, static_cast<int>(areas_.size()) - 1);
        SpawnArea& area = areas_[static_cast<std::size_t>(pick)];
        const int x = RandomInt(area.x1, area.x2);
        const int y = RandomInt(area.y1, area.y2);
        born.push_back(IdleWalker(x, y, RandomInt(0, kOrdinaryFrames - 1), true));
        // A full area leaves the list, which also ends the loop early once none is left. The erase
        // invalidates the area reference, so it must stay the last use of it.
        if (--area.capacity <= 0) areas_.erase(areas_.begin() + pick);
    }
    if (queue && RandomInt(0, 2) == 0) {
        // The upper limit of 13 is the length of kBurgerQueue; a larger one would read past its
        // end.
        const int k = RandomInt(4, 13);
        for (int i = 0; i < k; ++i) {
            const auto& p = kBurgerQueue[static_cast<std::size_t>(i)];
            born.push_back(IdleWalker(p[0] + 2, p[1] - 2, RandomInt(0, kOrdinaryFrames - 1), false));
        }
    }
    // Only the walkers of this call are sorted; they are appended behind earlier ones without
    // merging the two groups.
    std::stable_sort(born.begin(), born.end(), CompareWalkerDepth);
    walkers_.insert(walkers_.end(), born.begin(), born.end());
}

void GlorpPeople::AddFixedGlorps() {
    for (const auto& p : kFixedGlorps) walkers_.push_back(IdleWalker(p[0], p[1], RandomInt(21, 23), false));
}

void GlorpPeople::Decide(Walker& w) {
    // Eight slots are just enough for the fullest case, 3 + 4 + 1. Repeated entries act as
    // weights: a walker away from home returns with chance 3/8, idles with 4/8 and hops with 1/8.
    std::array<std::int32_t, 8> choices{};
    int count = 0;
    const auto add = [&](std::int32_t state, int times) {
        for (int i = 0; i < times; ++i) choices[static_cast<std::size_t>(count++)] = state;
    };
    if (w.offsetX != 0 || w.offsetY != 0) {
        add(kReturning, 3);
    } else if (w.mayWalk) {
        add(kWalking, 3);
    }
    add(kIdle, 4);
    add(kHopping, 1);
    w.state = choices[static_cast<std::size_t>(PickRandomEntry(count))];
    if (w.state == kWalking) {
        // Both directions are nonzero, so a walk is always diagonal. It starts only at offset 0
        // and therefore ends after three steps, at 3 pixels on both axes.
        w.dirX = RandomInt(0, 1) == 0 ? -1 : 1;
        w.dirY = RandomInt(0, 1) == 0 ? -1 : 1;
    } else if (w.state == kHopping) {
        w.dirX = 0;
        w.dirY = -1;
        w.hopX = 0;
        w.hopY = 0;
    }
}

void GlorpPeople::Update(std::uint32_t elapsed) {
    // 120 is a multiple of 40 and 10, so a walker that decides also takes its first step in the
    // same update. A walk chosen at 120 steps at 120, 160 and 200, then idles until the next
    // decision at 240.
    const bool decide = elapsed % kDecideEvery == 0;
    const bool walk = elapsed % kWalkEvery == 0;
    const bool hop = elapsed % kHopEvery == 0;
    for (Walker& w : walkers_) {
        if (decide && w.state == kIdle) Decide(w);
        if (walk && w.state == kReturning) {
            w.offsetX = StepTowardZero(w.offsetX);
            w.offsetY = StepTowardZero(w.offsetY);
            if (w.offsetX == 0 && w.offsetY == 0) w.state = kIdle;
        } else if (walk && w.state == kWalking) {
            w.offsetX += w.dirX;
            w.offsetY += w.dirY;
            if (std::abs(w.offsetX) >= 3 || std::abs(w.offsetY) >= 3) w.state = kIdle;
        }
        if (hop && w.state == kHopping) {
            w.hopX += w.dirX;
            w.hopY += w.dirY;
            // Three steps up turn the hop round and three more bring it back to 0, so a hop lasts
            // six steps of 10 updates.
            if (w.hopY <= -3) {
                w.dirX = 0;
                w.dirY = 1;
            } else if (w.hopY >= 0 && w.dirY > 0) {
                w.hopY = 0;
                w.state = kIdle;
            }
        }
    }
}

void GlorpPeople::Draw(Pyxa::Graphics& g) {
    if (!image_.HasImage()) return;
    for (const Walker& w : walkers_) {
        image_.SetTile(w.frame);
        image_.SetCenter(w.homeX + w.offsetX + w.hopX, w.homeY + w.offsetY + w.hopY);
        image_.Draw(g);
    }
}
