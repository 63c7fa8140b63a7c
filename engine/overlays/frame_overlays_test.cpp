/*
 * Draws fading and toggle-frame overlays into a recording image and compares the recorded calls as
 * text. Tiles are 10 pixels wide, so the left edge of a source rectangle divided by 10 names the
 * tile. The fixture sets the shared update counter to a known value and puts it back to 0, and the
 * fade tests advance it by hand to pass time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/overlays/fading_tiled_overlay.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "engine/overlays/toggle_frame_overlay.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using engine_testing::OverlayTest;
using Pyxa::testing::RecordingImage;

class FrameOverlaysTest : public OverlayTest {
protected:
    // The graphics object takes the screen's address, so the screen is declared, and therefore
    // built, before it.
    FrameOverlaysTest() : g(&screen) { EngineUpdateCounter = 1000; }
    ~FrameOverlaysTest() override { EngineUpdateCounter = 0; }

    // Each call as "src x,y alpha", the source rectangle's left edge naming the tile.
    std::vector<std::string> Draw(KrOverlay& o) {
        // Drops earlier calls so that the result holds this draw alone.
        screen.Clear();
        o.Draw(g);
        std::vector<std::string> out;
        for (const auto& c : screen.calls)
            out.push_back("tile " + std::to_string(c.src.x / 10) + " at " + std::to_string(static_cast<int>(c.x)) +
                          "," + std::to_string(static_cast<int>(c.y)) + " alpha " + std::to_string(c.colour.alpha) +
                          (c.mode == 2 ? " additive" : ""));
        return out;
    }

    RecordingImage screen{800, 600};
    Pyxa::Graphics g;
};

TEST_F(FrameOverlaysTest, CrossFadeDrawsBothTilesThenSettles) {
    KrFadingTiledOverlay o;
    o.CreateImage(40, 10);
    o.SetTiles(4, 1, 4);
    o.SetPos(5, 5);
    o.SetFadeTime(10);
    EXPECT_EQ(o.GetLayer(), 31);
    o.CrossFadeTo(3);
    EngineUpdateCounter += 4;
    // Four of 10 updates make 40 percent. The shown tile has transparency 40, alpha 255 * 0.6 =
    // 153, and the target has transparency 60, alpha 102.
    EXPECT_EQ(Draw(o), (std::vector<std::string>{"tile 0 at 5,5 alpha 153", "tile 3 at 5,5 alpha 102"}));
    // Drawing the target switches tiles only for the moment; the old tile stays current until the
    // fade ends.
    EXPECT_EQ(o.GetCurrentTile(), 0);
    // Ten updates in all reach 100 percent, so the next draw settles on the target and draws once.
    EngineUpdateCounter += 6;
    EXPECT_EQ(Draw(o), (std::vector<std::string>{"tile 3 at 5,5 alpha 255"}));
    EXPECT_EQ(o.GetCurrentTile(), 3);
    EXPECT_EQ(o.TargetTile(), -1);
}

TEST_F(FrameOverlaysTest, PlainSetTileCancelsTheCrossFade) {
    KrFadingTiledOverlay o;
    o.CreateImage(40, 10);
    o.SetTiles(4, 1, 4);
    o.CrossFadeTo(3);
    // Half of the default fade time of 30, so the draw below happens in mid-fade and leaves the
    // overlay partly transparent.
    EngineUpdateCounter += 15;
    Draw(o);
    EXPECT_TRUE(o.SetTile(2));
    EXPECT_EQ(o.TargetTile(), -1);
    // Alpha 255 shows that SetTile also cleared the transparency left by the fade.
    EXPECT_EQ(Draw(o), (std::vector<std::string>{"tile 2 at 0,0 alpha 255"}));
    o.SetFadeTime(0);  // no fade time: the target waits and the shown tile draws
    o.CrossFadeTo(1);
    EXPECT_EQ(Draw(o), (std::vector<std::string>{"tile 2 at 0,0 alpha 255"}));
}

class ToggleFrameTest : public FrameOverlaysTest {
protected:
    ToggleFrameTest() {
        // Corners 10 x 10, vertical edges 10 x 30, horizontal edges 10 wide too
        // (the recording names tiles by x / 10: tile 1 is at x 10).
        for (int i = 1; i <= KrToggleFrameOverlay::kParts; ++i) {
            const bool vertical = i == KrToggleFrameOverlay::kLeftEdge || i == KrToggleFrameOverlay::kRightEdge;
            const bool horizontal = i == KrToggleFrameOverlay::kTopEdge || i == KrToggleFrameOverlay::kBottomEdge;
            // Parts are numbered from 1, while the recorded calls count from 0.
            KrTiledOverlay& part = frame.GetPart(i);
            part.CreateImage(20, vertical ? 30 : 10);
            part.SetTiles(2, 1, 2);
            // The stretched edge puts the right-hand parts at x 100 + 10 + 50 = 160; the 30-pixel
            // vertical edges put the bottom parts at y 200 + 10 + 30 = 240.
            if (horizontal) part.SetScale(5.0, 1.0);  // 50 wide when drawn
        }
        frame.SetPos(100, 200);
    }
    KrToggleFrameOverlay frame;
};

TEST_F(ToggleFrameTest, PartsArePlacedAroundTheFrameAndToggledByLevel) {
    // At level 0 no part is lit, and an unlit part shows tile 1.
    frame.SetLevel(0);
    const std::vector<std::string> off = Draw(frame);
    ASSERT_EQ(off.size(), 8u);
    // Stretched parts record their destination; the rest their position.
    EXPECT_EQ(off[0], "tile 1 at 100,200 alpha 255");  // top-left
    EXPECT_EQ(off[1], "tile 1 at 100,210 alpha 255");  // left edge
    // The top edge is scaled, so its own position is checked instead of the recorded call.
    EXPECT_EQ(frame.GetPart(KrToggleFrameOverlay::kTopEdge).GetPos(), (KrPoint{110, 200}));
    EXPECT_EQ(off[3], "tile 1 at 100,240 alpha 255");  // bottom-left
    EXPECT_EQ(off[4], "tile 1 at 160,200 alpha 255");  // top-right
    EXPECT_EQ(off[5], "tile 1 at 160,210 alpha 255");  // right edge
    EXPECT_EQ(frame.GetPart(KrToggleFrameOverlay::kBottomEdge).GetPos(), (KrPoint{110, 240}));
    EXPECT_EQ(off[7], "tile 1 at 160,240 alpha 255");  // bottom-right

    frame.SetLevel(8);
    for (const std::string& call : Draw(frame)) EXPECT_EQ(call.substr(0, 6), "tile 0");
    frame.SetLevel(3);
    const std::vector<std::string> three = Draw(frame);
    // Level n lights the first n parts in drawing order: at level 3, calls 0 to 2 show tile 0 and
    // the other five tile 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(three[static_cast<size_t>(i)].substr(0, 6), i < 3 ? "tile 0" : "tile 1") << i;
}

TEST_F(ToggleFrameTest, HighlightDrawsThePartAgainAdditively) {
    frame.SetLevel(4);
    // The highlight takes effect here because its index equals the level.
    frame.SetHighlight(4, 30);
    std::vector<std::string> calls = Draw(frame);
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[3], "tile 0 at 100,240 alpha 255");
    // The extra call comes directly after the part's normal one. A strength of 30 gives alpha 255
    // * 0.3 = 76.5, rounded to 77.
    EXPECT_EQ(calls[4], "tile 0 at 100,240 alpha 77 additive");
    // The tint and blend mode are changed only for the extra draw and must be back afterwards, or
    // the next frame's normal draw would be affected.
    EXPECT_EQ(frame.GetPart(4).GetTint(), 0xFFFFFFFFu);
    EXPECT_FALSE(frame.GetPart(4).IsAdditive());

    frame.SetHighlight(3, 30);  // index and level disagree: no highlight
    EXPECT_EQ(Draw(frame).size(), 8u);
    frame.SetHighlight(0, 250);  // all, at a strength out of range: transparency kept
    frame.SetHighlightAll(true);
    calls = Draw(frame);
    // Each of the 8 parts is drawn twice, normal then additive, so call 1 is the highlight of the
    // first part.
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls[1], "tile 0 at 100,200 alpha 255 additive");
}

TEST_F(ToggleFrameTest, TransparencyReachesEveryPart) {
    frame.CreateImage(4, 4);
    frame.SetTransparency(50);
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(frame.GetTint() >> 24, 128u);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(frame.GetPart(i).GetTint() >> 24, 128u);
    frame.SetTransparency(120);  // out of range: nobody changes
    EXPECT_EQ(frame.GetTint() >> 24, 128u);
    EXPECT_EQ(frame.GetPart(1).GetTint() >> 24, 128u);
}

}  // namespace
