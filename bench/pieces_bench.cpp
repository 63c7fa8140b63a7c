// A full cauldra: 36 tuzzles of every size and colour on the 6 x 6 grid,
// idling, blinking and playing their antics, with a merge sliding one into
// another and one held and pulled by the pointer, on a windowed 800 x 600
// display in 2D.  The image bank is made in memory: every tiled member a
// grid of soft 80 x 80 blobs, every picture one blob.
//
// PiecesUpdate is one game tick of the board (the grid's update with every
// item's tick and fall, the merge sprite's tick and the drag's pointer step);
// PiecesDraw is one draw of every shown overlay onto the screen image.  The
// reference is one plain copy of an opaque 800 x 600 picture onto the same
// screen.  Goals on one core: the update under 0.05 ms, the draw under 1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_image_set.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "game/app/overlays.h"
#include "game/pieces/glorp_merge.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/testing/recording_playing_base.h"
#include "game/pieces/tuzzle.h"
#include "platform/random.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kTile = 80;

class ScreenHost : public EngineHost {
public:
    ScreenHost() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        displayHost.width = kScreenW;
        displayHost.height = kScreenH;
        displayHost.imageHost = &images;
        images.SetDisplay(&display);
        display.Set3D(false);
        ready = display.Init(nullptr, true) == Pyxa::DDInterface::RESULT_OK && !display.Is3D();
    }
    ~ScreenHost() override { images.SetDisplay(nullptr); }
    int ScreenWidth() const override { return kScreenW; }
    int ScreenHeight() const override { return kScreenH; }
    KrRect GameArea() const override { return KrRect{0, 0, kScreenW, kScreenH}; }
    KrRect VisibleArea() const override { return GameArea(); }
    Pyxa::DDInterface* Display() const override { return const_cast<Pyxa::DDInterface*>(&display); }
    bool IsHardware3DOn() const override { return false; }

    Pyxa::testing::FakeDisplayHost displayHost;
    Pyxa::DisplayImageSet images;
    Pyxa::DDInterface display{&displayHost};
    bool ready = false;
};

// A grid of soft round blobs, one a tile, their colour from the seed.
void FillBlobs(KrOverlay& overlay, int rows, int columns, std::uint32_t seed) {
    const int w = columns * kTile, h = rows * kTile;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    const std::uint32_t colour = 0x404040u | (seed * 0x9E3779B1u & 0xBFBFBFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x % kTile + 0.5 - kTile / 2.0, y % kTile + 0.5 - kTile / 2.0) / (kTile / 2.0);
            const double a = std::clamp(1.25 - d, 0.0, 1.0);
            pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(a * 255) << 24 | colour;
        }
    overlay.CreateImage(w, h, true, true);
    overlay.GetImage()->transparencyForced = false;
    overlay.GetImage()->SetBits(pixels.data(), w, h, true);
}

void FillBank(Overlays& bank) {
    std::uint32_t seed = 1;
    for (const BankMember& m : BankMembers()) {
        KrOverlay* o = m.In(bank);
        if (o == nullptr) continue;
        if (m.kind == BankKind::kTiles) {
            auto* tiles = dynamic_cast<KrTiledOverlay*>(o);
            if (tiles == nullptr || m.rows * m.columns > 64) continue;
            FillBlobs(*tiles, std::max(m.rows, 1), std::max(m.columns, 1), seed++);
            tiles->SetTiles(std::max(m.tiles, 1), std::max(m.rows, 1), std::max(m.columns, 1));
        } else if (m.kind == BankKind::kPicture) {
            FillBlobs(*o, 1, 1, seed++);
        }
    }
}

struct Scene {
    Scene() {
        platform::SeedRandom(2024);
        KrOverlay::ResetDisplayState();
        FillBank(*bank);
        Pieces::SetBank(bank.get());
        Pieces::SetObjectSink([this](std::unique_ptr<GameSprite> o) { made.push_back(std::move(o)); });
        playing.playSubstate = 2;
        playing.levelClock.Restart();
        // Every size 0..6 and colour 0..7 once round, resting in their cells.
        for (int c = 0; c < CauldraGrid::kColumns; ++c)
            for (int r = 0; r < CauldraGrid::kRows; ++r) {
                const int i = c * CauldraGrid::kRows + r;
                auto* t = static_cast<Tuzzle*>(
                    playing.grid.PlaceItem(std::make_unique<Tuzzle>(i % kTuzzleColours, (i * 5) % 7), GridCell{c, r}));
                tuzzles.push_back(t);
            }
        // Blinks and colour flashes spread over the board.
        for (std::size_t i = 0; i < tuzzles.size(); i += 3) tuzzles[i]->PlayBlink(1);
        for (std::size_t i = 1; i < tuzzles.size(); i += 5) tuzzles[i]->StartColourFlash();
        held = tuzzles[14];
        held->StartDrag(false);
        RestartMerge();
        for (int i = 0; i < 50; ++i) Update();  // past the first settling
        background.CreateImage(kScreenW, kScreenH, true, false);
        background.Fill(0x203040u);
    }
    ~Scene() {
        merge.reset();
        playing.grid.Clear();
        made.clear();
        Pieces::SetObjectSink(nullptr);
        Pieces::SetBank(nullptr);
        KrOverlay::ResetDisplayState();
    }

    void RestartMerge() {
        merge = std::make_unique<GlorpMerge>();
        merge->Start(GridCell{3, 3}, playing.grid.CellToPixel({2, 3}), playing.grid.CellToPixel({3, 3}),
                     GridCell{2, 3}, kGreen, 2);
    }

    void Update() {
        playing.grid.Update();
        merge->Update();
        if (merge->dead) RestartMerge();
        // The pointer pulls the held tuzzle to and fro, never far enough to move it.
        ++tick;
        CellStep step;
        const int swing = (tick / 20) % 2 == 0 ? 30 : -30;
        held->UpdateDrag(held->GetX() + 40 + swing, held->GetY() + 40 + swing / 2, step);
        if (made.size() > 64) made.clear();
    }

    ScreenHost host;
    ScopedEngineHost installed{&host};
    std::unique_ptr<Overlays> bank = std::make_unique<Overlays>();
    RecordingPlayingBase playing;
    std::vector<Tuzzle*> tuzzles;
    Tuzzle* held = nullptr;
    std::unique_ptr<GlorpMerge> merge;
    std::vector<std::unique_ptr<GameSprite>> made;
    KrOverlay background{31};
    int tick = 0;
};

Scene* TheScene() {
    static Scene* scene = new Scene;  // lives for the whole run
    return scene;
}

void PiecesUpdate(benchmark::State& state) {
    Scene& scene = *TheScene();
    if (!scene.host.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    for (auto _ : state) scene.Update();
    state.counters["items"] = static_cast<double>(scene.playing.grid.items.size());
}

void PiecesDraw(benchmark::State& state) {
    Scene& scene = *TheScene();
    if (!scene.host.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    Pyxa::Image* screen = scene.host.display.GetScreenImage();
    Pyxa::Graphics g(screen);
    // What one draw covers of a black screen (the board is drawn, not empty).
    auto* pixels = static_cast<Pyxa::MemoryImage*>(screen);
    pixels->FillRect(Pyxa::Rect(0, 0, kScreenW, kScreenH), Pyxa::Rgba(0, 0, 0), 0);
    KrOverlay::DrawAll(g);
    if (const std::uint32_t* bits = pixels->GetBits()) {
        int covered = 0;
        for (int i = 0; i < kScreenW * kScreenH; ++i) covered += (bits[i] & 0xFFFFFFu) != 0;
        state.counters["covered_pixels"] = covered;
    }
    int frame = 0;
    for (auto _ : state) {
        // The board moves on between draws (not timed), as it does in play.
        state.PauseTiming();
        if (++frame % 2 == 0) scene.Update();
        state.ResumeTiming();
        KrOverlay::DrawAll(g);
    }
}

// One plain copy of an opaque full-screen picture.
void FullScreenCopyReference(benchmark::State& state) {
    Scene& scene = *TheScene();
    if (!scene.host.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    Pyxa::Graphics g(scene.host.display.GetScreenImage());
    Pyxa::DDImage* image = scene.background.GetImage();
    for (auto _ : state) {
        g.SetDrawMode(0);
        g.DrawImage(image, 0, 0);
    }
}

}  // namespace

BENCHMARK(PiecesUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(PiecesDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(FullScreenCopyReference)->Unit(benchmark::kMillisecond);
