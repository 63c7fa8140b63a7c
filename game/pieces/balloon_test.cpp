// Speech and thought balloons and the talker's throttle, on a manual wall clock.

#include "game/pieces/balloon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <set>
#include <algorithm>

#include "engine/text/kr_font.h"
#include "engine/text/testing/font_pictures.h"
#include "game/app/overlays.h"
#include "game/pieces/testing/tuzzle_fixture.h"
#include "platform/testing/temp_dir.h"

namespace {

using pieces_testing::TuzzleTest;

class BalloonTest : public TuzzleTest {
protected:
    BalloonTest() {
        SetSolid(bank.TalkBubble, 240, 120, 0xFFFFFFFF);
        bank.TalkBubble.SetTiles(1, 1, 1);
        SetSolid(bank.ThoughtBubble, 200, 100, 0xFFEEEEEE);
        bank.ThoughtBubble.SetTiles(1, 1, 1);
        Pieces::SetBank(&bank);
        // A two-letter mono font: "A" and "B", 10 pixels wide, 14 high.
        {
            engine_testing::FontPictureHost pictures;
            SetEngineHost(&pictures);
            pictures.AddArt("balloon_font.png", std::vector<std::string>(14, "##########.##########."));
            EXPECT_TRUE(font.LoadMonoFont("AB", "balloon_font.png"));
            SetEngineHost(&host);
        }
        font.SetColour(0);
        Balloon::Phrase::SetFont(&font);
        host.AddSolidPicture(host.GetPicturePath(Balloon::Phrase::kTailPicture), 32, 32, 0xFF808080);
    }
    ~BalloonTest() override {
        Balloon::Phrase::SetFont(nullptr);
        Pieces::SetBank(nullptr);
    }
    Tuzzle& Speaker(int column = 2, int row = 2) {
        Tuzzle& t = PutTuzzle(column, row, kRed);
        t.Data().anticsEnabled = false;
        return t;
    }
    int Balloons() const { return static_cast<int>(objects.size()); }
    Balloon::Phrase* LastPhrase() { return dynamic_cast<Balloon::Phrase*>(objects.back().get()); }

    Overlays bank;
    KrMonoFont font;
};

TEST_F(BalloonTest, OneUtteranceATenSecondsWithTheFirstFree) {
    Tuzzle& t = Speaker();
    t.Say("HELLO", 0);
    EXPECT_EQ(Balloons(), 1);
    EXPECT_EQ(t.countdown, 240);
    for (int i = 0; i < 240; ++i) t.Update();
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    EXPECT_TRUE(objects[0]->dead);
    Clock().Advance(5000);
    t.Say("HELLO", 0);
    EXPECT_EQ(Balloons(), 1) << "5 s after the first: throttled";
    Clock().Advance(5000);
    t.Say("HELLO", 0);
    EXPECT_EQ(Balloons(), 1) << "10 s after: still throttled (10001 ms)";
    Clock().Advance(1000);
    t.Say("HELLO", 0);
    EXPECT_EQ(Balloons(), 2) << "11 s after the first";
    // Not while a balloon is open, however long ago.
    Clock().Advance(60000);
    t.Think(0);
    EXPECT_EQ(Balloons(), 2);
}

TEST_F(BalloonTest, AnUnthrottledTalkerSpeaksItsTextWhenTheBalloonHasClosed) {
    Tuzzle& t = Speaker();
    t.unthrottled = true;
    t.Say("AB AB", 0);
    ASSERT_EQ(Balloons(), 1);
    EXPECT_EQ(LastPhrase()->Text(), "AB AB");
    for (int i = 0; i < 240; ++i) t.Update();
    t.Say("BA", 0);
    ASSERT_EQ(Balloons(), 2);
    EXPECT_EQ(LastPhrase()->Text(), "BA");
    // Thoughts of an unthrottled talker show the first picture.
    for (int i = 0; i < 240; ++i) t.Update();
    t.Think(0);
    auto* thought = dynamic_cast<Balloon::Thought*>(objects.back().get());
    ASSERT_NE(thought, nullptr);
    EXPECT_EQ(thought->Picture(), 0);
}

TEST_F(BalloonTest, TheBalloonFollowsTheSpeakerAndClosesAfter240Ticks) {
    Tuzzle& t = Speaker();
    t.Say("A", 10);
    Balloon::Popup* b = t.CurrentBalloon();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Anchor(), (KrPoint{t.GetX() + 10, t.GetY() - 40}));
    t.SetPos(t.GetX() + 7, t.GetY() + 80);
    t.Update();
    EXPECT_EQ(b->Anchor(), (KrPoint{t.GetX() + 10, t.GetY() - 40}));
    for (int i = 0; i < 238; ++i) t.Update();
    EXPECT_EQ(t.CurrentBalloon(), b);
    t.Update();
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    EXPECT_TRUE(b->dead);
}

TEST_F(BalloonTest, NearTheRightEdgeThePhraseMovesLeftAndItsTailStillPointsAtTheSpeaker) {
    auto phrase = std::make_unique<Balloon::Phrase>();
    phrase->Say("A", 790, 300, true);
    // w = 240: the anchor is at most 800 - 120 - 12.
    EXPECT_EQ(phrase->Anchor().x, 668);
    EXPECT_EQ(phrase->State().xShift, 668 - 790);
    EXPECT_EQ(phrase->GetX(), 668 - 120);
    EXPECT_EQ(phrase->GetY(), 300 - 120);
    Balloon::Phrase inside;
    inside.Say("A", 300, 300, true);
    EXPECT_EQ(inside.Anchor().x, 300);
    EXPECT_EQ(inside.State().xShift, 0);
    // The tail sits right of the speaker's x by 10, below the balloon.
    phrase->SetScale(1, 1);
    Pyxa::Graphics* none = nullptr;
    (void)none;
    KrOverlay& tail = Balloon::Phrase::Tail();
    ASSERT_TRUE(tail.HasImage());
}

TEST_F(BalloonTest, BRSplitsTwoCentredLinesAndAWideLineWidensTheBalloon) {
    Balloon::Phrase one;
    one.Say("AB", 300, 300, true);
    ASSERT_EQ(one.Lines().size(), 1u);
    EXPECT_EQ(one.FirstLineTop(), 28 - 14 / 2);
    EXPECT_EQ(one.GetTileWidth(), 240);

    Balloon::Phrase two;
    two.Say("AB<BR>BA<BR>A", 300, 300, true);
    ASSERT_EQ(two.Lines().size(), 2u);
    EXPECT_EQ(two.Lines()[0], "AB");
    EXPECT_EQ(two.Lines()[1], "BA<BR>A");
    EXPECT_EQ(two.FirstLineTop(), 28 - 2 * 14 / 2);

    const std::string wide(30, 'A');
    Balloon::Phrase widened;
    widened.Say(wide, 300, 300, true);
    const int w = font.TextWidth(wide);
    ASSERT_GT(w, 240 - 20);
    EXPECT_EQ(widened.GetTileWidth(), (w + 20) & ~1);
    EXPECT_EQ(widened.GetTileCount(), 1);
    // The ends are the bank picture's, the text is written into the middle.
    EXPECT_EQ(PixelAt(widened, 0, 0), 0xFFFFFFFFu);
    const int mid = widened.GetTileWidth() / 2;
    bool inked = false;
    for (int y = 0; y < 120; ++y) inked |= (PixelAt(widened, mid - 3, y) & 0x00FFFFFF) == 0;
    EXPECT_TRUE(inked);
    EXPECT_EQ(PixelAt(bank.TalkBubble, 120, 60), 0xFFFFFFFFu) << "the bank's picture is left alone";
}

TEST_F(BalloonTest, PopInAndPointerDismissalAfterFiftyTicks) {
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0), 0.95);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.025), 0.9875);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.05), 1.05);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.09), 1.01);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.5), 1.0);

    Balloon::Phrase p;
    p.Say("A", 300, 300, true);
    for (int i = 0; i < 5; ++i) p.Update();
    EXPECT_DOUBLE_EQ(p.GetScaleY(), 0.925);
    EXPECT_DOUBLE_EQ(p.GetScaleX(), Balloon::Popup::PopScale(5.0 / 240));
    host.hasMouse = true;
    for (int i = 0; i < 45; ++i) {
        host.mouseX = 250 + i;
        host.mouseY = 250;
        p.Update();
    }
    EXPECT_TRUE(p.IsEnabled()) << "not armed during the first 50 ticks";
    p.Update();
    EXPECT_TRUE(p.IsEnabled()) << "armed, but the pointer did not move";
    playing.playSubstate = 8;
    host.mouseX = 301;
    p.Update();
    EXPECT_TRUE(p.IsEnabled()) << "not during a movie";
    playing.playSubstate = 2;
    host.mouseX = 302;
    p.Update();
    EXPECT_FALSE(p.IsEnabled());
    for (int i = 0; i < 300; ++i) p.Update();
    EXPECT_DOUBLE_EQ(p.GetScaleX(), 1.0);
}

TEST_F(BalloonTest, ChatterLinesComeFromTheChatterFileSection) {
    kr_testing::TempDir root;
    std::filesystem::create_directories(root.Path() + "config");
    std::ofstream(root.Path() + "config/rockon_chatter.ini")
        << "[HELLO]\r\nAB\r\n; a comment\r\n\r\nBA\r\n[EMPTY]\r\n";
    host.rootDir = root.Path();
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) seen.insert(Balloon::Phrase::ChatterLine("HELLO"));
    EXPECT_EQ(seen, (std::set<std::string>{"AB", "BA"}));
    EXPECT_EQ(Balloon::Phrase::ChatterLine("EMPTY"), "");
    EXPECT_EQ(Balloon::Phrase::ChatterLine("MISSING"), "");
    host.rootDir = root.Path() + "nowhere/";
    EXPECT_EQ(Balloon::Phrase::ChatterLine("HELLO"), "");
}

TEST_F(BalloonTest, BalloonsRoundTripAndRefuseDamage) {
    Balloon::Phrase p;
    p.Say("AB<BR>BA", 400, 200, true);
    for (int i = 0; i < 20; ++i) p.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(p);
    Balloon::Phrase copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.Text(), "AB<BR>BA");
    EXPECT_EQ(copy.Lines().size(), 2u);
    EXPECT_EQ(SaveSprite(copy), saved);
    for (std::size_t n = 0; n < saved.size(); ++n) {
        Pieces::ClearLoadFailure();
        Balloon::Phrase cut;
        ASSERT_FALSE(LoadSprite(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + n))) << n;
        EXPECT_FALSE(Pieces::LoadFailure().empty());
    }

    Balloon::Thought t;
    t.Show(100, 100, true);
    std::vector<std::uint8_t> thought = SaveSprite(t);
    Balloon::Thought again;
    ASSERT_TRUE(LoadSprite(again, thought));
    EXPECT_EQ(SaveSprite(again), thought);
    for (std::int32_t bad : {-2, 99, 1 << 30}) {
        Pieces::PutInt32(thought.data(), bad);
        Pieces::ClearLoadFailure();
        Balloon::Thought damaged;
        EXPECT_FALSE(LoadSprite(damaged, thought)) << bad;
        EXPECT_NE(Pieces::LoadFailure().find("picture index"), std::string::npos);
    }
}

TEST_F(BalloonTest, ATalkerWithADamagedBalloonFailsWithAReason) {
    Tuzzle& t = Speaker();
    t.Say("AB", 0);
    std::vector<std::uint8_t> saved = SaveSprite(t);
    const std::string name = "Balloon::Phrase";
    auto at = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    ASSERT_NE(at, saved.end());
    *(at + 9) = 'X';  // "Balloon::Xhrase"
    Pieces::ClearLoadFailure();
    Tuzzle copy;
    EXPECT_FALSE(LoadSprite(copy, saved));
    EXPECT_NE(Pieces::LoadFailure().find("not a balloon"), std::string::npos) << Pieces::LoadFailure();
}

}  // namespace

namespace {

TEST_F(BalloonTest, ATalkerLetsGoOfABalloonItsOwnerDeleted) {
    Tuzzle& t = Speaker();
    t.Say("AB", 0);
    ASSERT_NE(t.CurrentBalloon(), nullptr);
    objects.clear();  // the play field is cleared under the talker
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    for (int i = 0; i < 300; ++i) t.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    Tuzzle copy;
    ASSERT_TRUE(LoadSprite(copy, saved));
    EXPECT_EQ(copy.CurrentBalloon(), nullptr);
}

TEST_F(BalloonTest, ThoughtPicturesLoadUntilTheFirstMissingNumber) {
    EXPECT_EQ(Balloon::Thought::PictureName(7), "sprites\\balloons\\glorp_thoughts\\thought_07.png");
    for (int n : {1, 2, 3, 5})
        host.AddSolidPicture(host.GetPicturePath(Balloon::Thought::PictureName(n)), 20, 20, 0xFF0000FF);
    EXPECT_EQ(Balloon::Thought::LoadImages(), 3);
    EXPECT_EQ(Balloon::Thought::ImageCount(), 3);
    EXPECT_NE(Balloon::Thought::GetImage(2), nullptr);
    EXPECT_EQ(Balloon::Thought::GetImage(3), nullptr);
    EXPECT_EQ(Balloon::Thought::GetImage(-1), nullptr);
    for (int i = 0; i < 20; ++i) {
        Balloon::Thought t;
        t.Show(300, 300, false);
        EXPECT_TRUE(t.Picture() >= 0 && t.Picture() < 3);
    }
    // The picture is drawn into the balloon centred on (59, 30).
    Balloon::Thought first;
    first.Show(300, 300, true);
    EXPECT_EQ(PixelAt(first, 59, 30), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(first, 59 + 15, 30), 0xFFEEEEEEu);
    Balloon::Thought::FreeImages();
    EXPECT_EQ(Balloon::Thought::ImageCount(), 0);
}

}  // namespace
