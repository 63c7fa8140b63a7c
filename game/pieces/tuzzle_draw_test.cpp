// Tuzzles drawn through the engine on the game harness (the real image bank),
// against a reference drawn from the same bank pictures placed by hand; and
// their speech balloons, measured as a player sees them: one body, one tail
// joined to it, the text in the body's middle.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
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

// The pixels of a frame that differ from another, in the rectangle around them.
struct Changes {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<char> on;

    Changes(const game_testing::Frame& before, const game_testing::Frame& after) {
        const game_testing::Frame::Difference d = after.DifferenceFrom(before);
        left = d.box.left;
        top = d.box.top;
        width = d.box.right - d.box.left;
        height = d.box.bottom - d.box.top;
        on.assign(static_cast<std::size_t>(std::max(width, 0) * std::max(height, 0)), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                on[Index(x, y)] = before.At(left + x, top + y) != after.At(left + x, top + y);
    }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[Index(x, y)]; }

    // The runs of changed pixels in a row.
    int RunsInRow(int y) const {
        int runs = 0;
        for (int x = 0; x < width; ++x) runs += At(x, y) && !At(x - 1, y) ? 1 : 0;
        return runs;
    }
    int CountInRow(int y) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += At(x, y) ? 1 : 0;
        return n;
    }
    // The number of separate pieces (pixels joined side by side).
    int Pieces() const {
        std::vector<char> seen(on.size(), 0);
        int pieces = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!At(x, y) || seen[Index(x, y)]) continue;
                ++pieces;
                std::vector<std::pair<int, int>> todo{{x, y}};
                seen[Index(x, y)] = 1;
                while (!todo.empty()) {
                    const auto [cx, cy] = todo.back();
                    todo.pop_back();
                    for (const auto& [nx, ny] : {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}}) {
                        if (!At(nx, ny) || seen[Index(nx, ny)]) continue;
                        seen[Index(nx, ny)] = 1;
                        todo.push_back({nx, ny});
                    }
                }
            }
        return pieces;
    }
};

// A phrase opened with its pop-in over, so it is drawn whole and opaque.
void OpenFully(Balloon::Phrase& phrase, const std::string& text) {
    phrase.Say(text, 400, 300, true);
    for (int i = 0; i < Balloon::Popup::kPopTicks; ++i) phrase.Update();
}

// The body: the rows of the balloon drawn at least nine tenths as wide as its widest row.
struct Rows {
    int first = -1, last = -1;
    double Middle() const { return (first + last) / 2.0; }
};

Rows BodyRows(const Changes& balloon) {
    int widest = 0;
    for (int y = 0; y < balloon.height; ++y) widest = std::max(widest, balloon.CountInRow(y));
    Rows rows;
    for (int y = 0; y < balloon.height; ++y) {
        if (balloon.CountInRow(y) * 10 < widest * 9) continue;
        if (rows.first < 0) rows.first = y;
        rows.last = y;
    }
    return rows;
}

TEST_F(TuzzleDrawTest, ASpeechBalloonIsOneBodyWithOneTailJoinedBelowIt) {
    const game_testing::Frame before = Game().DrawFrame();
    Balloon::Phrase phrase;
    OpenFully(phrase, "HELLO THERE!");
    const Changes balloon(before, Game().DrawFrame());
    phrase.dead = true;
    phrase.Disable();
    ASSERT_GT(balloon.width, 100);

    EXPECT_EQ(balloon.Pieces(), 1) << "the tail is joined to the body, and there is nothing else";
    const Rows body = BodyRows(balloon);
    ASSERT_GE(body.first, 0);
    int tailRows = 0;
    for (int y = body.last + 1; y < balloon.height; ++y) {
        EXPECT_LE(balloon.RunsInRow(y), 1) << "one tail, " << y - body.last << " rows below the body";
        tailRows += balloon.RunsInRow(y) == 1 ? 1 : 0;
    }
    EXPECT_GE(tailRows, 12) << "a tail that points down from the body";
}

TEST_F(TuzzleDrawTest, TheTextSitsInTheBodysMiddleForOneAndTwoLines) {
    for (const std::string text : {"HELLO THERE!", "WHAT A NICE<BR>CAULDRA!"}) {
        const game_testing::Frame before = Game().DrawFrame();
        Balloon::Phrase empty;
        OpenFully(empty, "");
        const game_testing::Frame blank = Game().DrawFrame();
        empty.dead = true;
        empty.Disable();
        Balloon::Phrase phrase;
        OpenFully(phrase, text);
        const game_testing::Frame written = Game().DrawFrame();
        phrase.dead = true;
        phrase.Disable();

        const Changes balloon(before, blank);
        const Rows body = BodyRows(balloon);
        ASSERT_GE(body.first, 0) << text;
        const Changes ink(blank, written);
        ASSERT_GT(ink.height, 5) << text << ": the text is drawn";
        const double inkMiddle = ink.top + (ink.height - 1) / 2.0;
        const double bodyMiddle = balloon.top + body.Middle();
        EXPECT_NEAR(inkMiddle, bodyMiddle, 2.5) << text << ": the text's rows " << ink.top << ".."
                                                << ink.top + ink.height - 1 << ", the body's "
                                                << balloon.top + body.first << ".." << balloon.top + body.last;
        EXPECT_GE(ink.top, balloon.top + body.first + 3) << text << ": clear of the body's top edge";
        EXPECT_LE(ink.top + ink.height, balloon.top + body.last - 2) << text << ": clear of the body's bottom edge";
    }
}

// A thought opened with its pop-in over.
void OpenFully(Balloon::Thought& thought) {
    thought.Show(400, 300, true);
    for (int i = 0; i < Balloon::Popup::kPopTicks; ++i) thought.Update();
}

TEST_F(TuzzleDrawTest, AThoughtIsOneOutlinedCloudWithItsPictureInside) {
    ASSERT_GT(Balloon::Thought::ImageCount(), 0);
    const game_testing::Frame before = Game().DrawFrame();
    Balloon::Thought thought;
    OpenFully(thought);
    const game_testing::Frame withPicture = Game().DrawFrame();
    // The same cloud without its picture.
    Balloon::Thought::FreeImages();
    thought.Reset();
    const game_testing::Frame bare = Game().DrawFrame();
    EXPECT_GT(Balloon::Thought::LoadImages(), 0);
    thought.dead = true;
    thought.Disable();

    const Changes cloud(before, bare);
    const Changes picture(bare, withPicture);
    ASSERT_GT(cloud.width, 40);
    ASSERT_GT(picture.width, 5) << "the picture is drawn into the cloud";

    // The cloud lies all around the picture: on its row and column, from each
    // of the picture's sides outwards, the cloud goes on for at least 4 pixels.
    const int midX = picture.left + picture.width / 2 - cloud.left;
    const int midY = picture.top + picture.height / 2 - cloud.top;
    const int pl = picture.left - cloud.left, pt = picture.top - cloud.top;
    const int pr = pl + picture.width - 1, pb = pt + picture.height - 1;
    for (int d = 1; d <= 4; ++d) {
        EXPECT_TRUE(cloud.At(pl - d, midY)) << "cloud " << d << " px left of the picture";
        EXPECT_TRUE(cloud.At(pr + d, midY)) << "cloud " << d << " px right of the picture";
        EXPECT_TRUE(cloud.At(midX, pt - d)) << "cloud " << d << " px above the picture";
        EXPECT_TRUE(cloud.At(midX, pb + d)) << "cloud " << d << " px below the picture";
    }

    // One outline: across the picture's row, from the cloud's left end to its
    // right end, a dark rim is crossed twice, once on each side (no circle is
    // drawn across the inside).
    auto luma = [](std::uint32_t c) {
        return static_cast<int>(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF));
    };
    const int y = cloud.top + midY;
    const int right = cloud.left + cloud.width;
    int fill = 0;  // the brightest of the row: the cloud's fill
    for (int x = cloud.left; x < right; ++x) fill = std::max(fill, luma(bare.At(x, y)));
    int rims = 0;
    bool inRim = false;
    for (int x = cloud.left; x < right; ++x) {
        const bool dark = cloud.At(x - cloud.left, midY) && luma(bare.At(x, y)) * 2 < fill;
        rims += dark && !inRim ? 1 : 0;
        inRim = dark;
    }
    EXPECT_EQ(rims, 2) << "outlines crossed along the row through the picture, from one end of the cloud to the other";
}

}  // namespace
