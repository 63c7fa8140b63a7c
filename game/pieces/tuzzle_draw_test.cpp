// Tuzzles drawn through the engine on the game harness (the real image bank),
// against a reference drawn from the same bank pictures placed by hand.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/overlays/tiled_overlay.h"
#include "game/pieces/balloon.h"
#include "game/pieces/tuzzle.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class TuzzleDrawTest : public GameTest {};

struct TuzzleCell {
    int colour, size, x, y;
};

// A copy of a bank strip showing one tile at (x, y) on a layer.
std::unique_ptr<KrTiledOverlay> PlacedMember(KrTiledOverlay& member, int tile, int x, int y, int layer) {
    auto copy = std::make_unique<KrTiledOverlay>(layer);
    copy->CopyFrom(member, false);
    copy->SetLayer(layer);
    copy->SetAngle(0);
    copy->SetScale(1, 1);
    copy->SetTransparency(0);
    copy->SetTile(tile);
    copy->SetPos(x, y);
    copy->Show();
    return copy;
}

TEST_F(TuzzleDrawTest, ASmallGridOfTuzzlesMatchesTheBankPictures) {
    Overlays& bank = App().m_Overlays;
    ASSERT_TRUE(bank.TuzzleBody[0].HasImage());
    const TuzzleCell cells[] = {
        {kRed, 0, 217, 68}, {kGreen, 1, 297, 68}, {kBlue, 2, 217, 148}, {kYellow, 4, 297, 148}, {kPink, 6, 377, 68},
    };
    const game_testing::Frame before = Game().DrawFrame();

    // Through the engine: each tuzzle idles for a few ticks, then the screen is drawn.
    std::vector<int> tiles;
    game_testing::Frame drawn;
    {
        std::vector<std::unique_ptr<Tuzzle>> tuzzles;
        for (const TuzzleCell& s : cells) {
            auto t = std::make_unique<Tuzzle>(s.colour, s.size);
            t->Data().anticsEnabled = false;
            t->SetPos(s.x, s.y);
            for (int i = 0; i < 3; ++i) t->Update();
            ASSERT_TRUE(t->Body().current);
            tiles.push_back(t->Body().current->frames[t->Body().frame]);
            tuzzles.push_back(std::move(t));
        }
        drawn = Game().DrawFrame();
    }
    EXPECT_NE(drawn.pixels, before.pixels);

    // By hand: the body tile behind, the open eyes of the size in front.
    std::vector<std::unique_ptr<KrTiledOverlay>> reference;
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        const TuzzleCell& s = cells[i];
        const int tile = s.size <= 2 ? tiles[i] : 0;
        reference.push_back(
            PlacedMember(bank.TuzzleBody[static_cast<std::size_t>(s.size * kTuzzleColours + s.colour)], tile, s.x, s.y, 14));
        KrTiledOverlay* eyes = s.size == 0   ? &bank.EyesSmIdle
                               : s.size == 1 ? &bank.EyesMedIdle
                               : s.size == 2 ? &bank.EyesLrgIdle
                               : s.size < 6  ? &bank.EyesLrg
                                             : nullptr;
        if (eyes != nullptr) reference.push_back(PlacedMember(*eyes, s.size <= 2 ? tile : 0, s.x, s.y, 13));
    }
    const game_testing::Frame expected = Game().DrawFrame();
    reference.clear();
    ASSERT_EQ(drawn.width, expected.width);
    int differing = 0;
    for (std::size_t p = 0; p < drawn.pixels.size(); ++p) differing += drawn.pixels[p] != expected.pixels[p] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The tuzzles are gone again.
    EXPECT_EQ(Game().DrawFrame().pixels, before.pixels);
}

TEST_F(TuzzleDrawTest, AnAnticDrawsItsOwnStripAtItsOffsetAndHoverAndFlashDrawMore) {
    Overlays& bank = App().m_Overlays;
    const game_testing::Frame before = Game().DrawFrame();
    int tile = 0;
    game_testing::Frame antic;
    {
        Tuzzle t(kRed, 0);
        t.Data().anticsEnabled = false;
        t.SetPos(457, 228);
        t.Body().SetAnimation("RED_ANGRY", false);
        for (int i = 0; i < 20; ++i) t.Update();
        ASSERT_TRUE(t.Body().IsPlaying("RED_ANGRY"));
        tile = t.Body().current->frames[t.Body().frame];
        antic = Game().DrawFrame();

        // Hovered and flashing: the highlight and the flash overlay join the body.
        t.Body().Stop();
        t.Update();
        const game_testing::Frame idle = Game().DrawFrame();
        t.StartHover();
        t.StartColourFlash();
        for (int i = 0; i < 5; ++i) t.Update();
        EXPECT_NE(Game().DrawFrame().pixels, idle.pixels);
    }
    std::unique_ptr<KrTiledOverlay> strip = PlacedMember(bank.Idle.Red[0], tile, 457, 228 - 2, 13);
    const game_testing::Frame expected = Game().DrawFrame();
    strip.reset();
    EXPECT_NE(antic.pixels, before.pixels);
    EXPECT_EQ(antic.pixels, expected.pixels);
}

TEST_F(TuzzleDrawTest, ThePhrasesOfTheRealChatterFileFitTheBalloonFont) {
    const std::string hello = Balloon::Phrase::ChatterLine("HELLO");
    EXPECT_FALSE(hello.empty()) << "config\\rockon_chatter.ini has a HELLO section";
    Balloon::Phrase phrase;
    phrase.Say("WHAT A NICE<BR>CAULDRA!", 400, 300, true);
    ASSERT_EQ(phrase.Lines().size(), 2u);
    const int h = App().m_fntComic14.GetLineHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(phrase.FirstLineTop(), 28 - h);
    EXPECT_EQ(phrase.GetTileWidth(), App().m_Overlays.TalkBubble.GetTileWidth()) << "two short lines fit";
    phrase.dead = true;
}

}  // namespace
