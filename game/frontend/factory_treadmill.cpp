/*
 * Animates and draws walkers above a scrolling floor inside a window frame. ShowFor turns a level
 * into a number of colours and restarts the arrivals, Tick advances arrivals, steps and floor by
 * one update, and Draw paints from the same members. The walkers in use are the first count
 * entries of one fixed array. Setup supplies the pictures, so it comes before the first Draw.
 */
#include "game/frontend/factory_treadmill.h"

#include <algorithm>

#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"

namespace {

// Updates a walker's body shows each of its frames.
constexpr int kFrameUpdates = 6;

}  // namespace

FactoryTreadmill::FactoryTreadmill() : KrOverlay(31), floor_(31), body_(31) {}

void FactoryTreadmill::Setup() {
    TuzzlesBase& app = TheApp();
    CopyImageFrom(app.m_Overlays.Factory.PurpleWindowFrame);
    floor_.CopyAttributes(app.m_Overlays.Factory.FloorTread);
    body_.CopyAttributes(app.m_Overlays.TuzzleBody[0]);
    RefreshEdges();
}

void FactoryTreadmill::RefreshEdges() {
    const KrRect r = GetRect();
    right = r.right;
    bottom = r.bottom;
    floor_.SetPos(r.left, bottom - floor_.ScaledHeight() - 18);
}

void FactoryTreadmill::OnMove(int dx, int dy) {
    (void)dy;
    // Walkers hold screen positions, and Tick sends one back to the right when its x equals right
    // - 519, so they must shift together with the window.
    for (Walker& w : walkers) w.x += dx;
    RefreshEdges();
}

void FactoryTreadmill::ShowFor(int level) {
    Show();
    // Level 17 gives 16 / 8 - 1 = 1 colour and level 73 gives 8; levels up to 16 give 0, which
    // leaves the spawn timer stopped.
    colours = std::clamp((level - 1) / 8 - 1, 0, 8);
    count = 0;
    spawnTimer = colours > 0 ? kSpawnUpdates : 0;
    RefreshEdges();
}

void FactoryTreadmill::NewWalker(Walker& walker) {
    walker.colour = colours > 0 ? RandomInt(0, colours - 1) : 0;
    walker.x = right + RandomInt(0, 173);
    walker.lift = RandomInt(20, std::max(20, floor_.ScaledHeight()));
    SortWalkers();
}

void FactoryTreadmill::SortWalkers() {
    std::stable_sort(walkers.begin(), walkers.begin() + std::clamp(count, 0, kMaxWalkers),
                     [](const Walker& a, const Walker& b) { return a.lift > b.lift; });
}

void FactoryTreadmill::Tick() {
    // A timer of 0 means stopped: with three colours, walkers arrive at updates 125, 250 and 375,
    // and then it is not set again.
    if (spawnTimer != 0 && --spawnTimer == 0 && count < kMaxWalkers) {
        Walker& w = walkers[static_cast<std::size_t>(count++)];
        w.frame = RandomInt(0, 15);
        w.timer = 0;
        NewWalker(w);
        if (count < colours) spawnTimer = kSpawnUpdates;
    }
    const int frames = std::max(1, body_.GetTileCount());
    for (int i = 0; i < count; ++i) {
        Walker& w = walkers[static_cast<std::size_t>(i)];
        if (w.x == right - kWalkLength) NewWalker(w);
        --w.x;
        if (++w.timer >= kFrameUpdates) {
            w.timer = 0;
            w.frame = (w.frame + 1) % frames;
        }
    }
    // Scroll runs 0..51; a shift of 52 would put each floor copy where its neighbour started, so
    // the wrap does not show.
    if (++scroll > kFloorPattern - 1) scroll = 0;
}

void FactoryTreadmill::Draw(Pyxa::Graphics& g) {
    TuzzlesBase& app = TheApp();
    const KrRect r = GetRect();
    const KrRect clip{r.left + 12, r.top + 5, r.right - 12, r.bottom - 5};
    floor_.SetClipRect(clip);
    for (int i = 0; i < 10; ++i) {
        floor_.SetPos(right - scroll - kFloorPattern * i, floor_.GetY());
        floor_.Draw(g);
    }
    const int bodyHeight = app.m_Overlays.TuzzleBody[0].ScaledHeight();
    for (int i = 0; i < count; ++i) {
        const Walker& w = walkers[static_cast<std::size_t>(i)];
        KrTiledOverlay& body = app.m_Overlays.TuzzleBody[static_cast<std::size_t>(std::clamp(w.colour, 0, 7))];
        body_.CopyAttributes(body);
        body_.SetTile(w.frame % std::max(1, body_.GetTileCount()));
        body_.SetPos(w.x, bottom - w.lift - bodyHeight - 13);
        body_.SetClipRect(clip);
        body_.Draw(g);
    }
    // The frame goes on last, over the edges of the floor and walkers.
    KrOverlay::Draw(g);
}
