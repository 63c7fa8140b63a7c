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
#include "game/pieces/balloon_text.h"
#include "game/pieces/testing/tuzzle_fixture.h"
#include "platform/testing/temp_dir.h"

namespace {

using pieces_testing::TuzzleTest;

// Sets up a bank with a white 240 x 120 talk bubble and a light 200 x 100 thought bubble; the
// widths, anchors and pixels expected below follow from these sizes. The bank and the font are
// members that the balloon code reaches through pointers.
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
            // The font's picture comes from a host of its own. The usual host is put back before
            // that one goes out of scope, so no pointer to it is left behind.
            SetEngineHost(&pictures);
            pictures.AddArt("balloon_font.png", std::vector<std::string>(14, "##########.##########."));
            EXPECT_TRUE(font.LoadMonoFont("AB", "balloon_font.png"));
            SetEngineHost(&host);
        }
        font.SetColour(0);
        Balloon::Phrase::SetFont(&font);
        host.AddSolidPicture(host.GetPicturePath(Balloon::Phrase::kTailPicture), 32, 32, 0xFF808080);
    }
    // Runs before the members are destroyed, so the pointers to font and bank are cleared while
    // both still exist. The shared tail goes too, and the next test loads it from its own host.
    ~BalloonTest() override {
        Balloon::Phrase::FreeShared();
        Balloon::Phrase::SetFont(nullptr);
        Pieces::SetBank(nullptr);
    }
    Tuzzle& Speaker(int column = 2, int row = 2) {
        Tuzzle& t = PutTuzzle(column, row, kRed);
        t.Data().anticsEnabled = false;
        return t;
    }
    int Balloons() const { return static_cast<int>(objects.size()); }
    // Null when the newest object is not a phrase. The list must not be empty, since back() needs
    // an element.
    Balloon::Phrase* LastPhrase() { return dynamic_cast<Balloon::Phrase*>(objects.back().get()); }

    Overlays bank;
    KrMonoFont font;
};

TEST_F(BalloonTest, OneUtteranceATenSecondsWithTheFirstFree) {
    Tuzzle& t = Speaker();
    t.Say("HELLO", 0);
    EXPECT_EQ(Balloons(), 1);
    EXPECT_EQ(t.countdown, 240);
    // Closes the first balloon, so that the refusals below come from the clock and not from a
    // balloon still open.
    for (int i = 0; i < 240; ++i) t.Update();
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    EXPECT_TRUE(objects[0]->dead);
    // The manual clock stands at 5, 10 and then 11 seconds after the first utterance; the third
    // step is the one let through.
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
    // A minute is well past the throttle, but the second phrase has had no updates and is still
    // open, so no thought is added.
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
    // The clock has not moved since the first phrase; closing it after 240 updates is all an
    // unthrottled talker waits for.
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
    // The text "A" is beside the point here; the 10 is the x offset that must show up in the
    // anchor.
    t.Say("A", 10);
    Balloon::Popup* b = t.CurrentBalloon();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Anchor(), (KrPoint{t.GetX() + 10, t.GetY() - 40}));
    // Moves the speaker by (7, 80); one update must carry the anchor along with the same offsets.
    t.SetPos(t.GetX() + 7, t.GetY() + 80);
    t.Update();
    EXPECT_EQ(b->Anchor(), (KrPoint{t.GetX() + 10, t.GetY() - 40}));
    // With the update above this makes 239, so the balloon is still open; the next one is the
    // 240th and closes it.
    for (int i = 0; i < 238; ++i) t.Update();
    EXPECT_EQ(t.CurrentBalloon(), b);
    t.Update();
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    // b may still be read: the balloon is marked dead, but the objects list still owns it.
    EXPECT_TRUE(b->dead);
}

TEST_F(BalloonTest, NearTheRightEdgeThePhraseMovesLeftAndItsTailStillPointsAtTheSpeaker) {
    auto phrase = std::make_unique<Balloon::Phrase>();
    phrase->Say("A", 790, 300, true);
    // w = 240: the anchor is at most 800 - 120 - 18.
    EXPECT_EQ(phrase->Anchor().x, 662);
    // The shift is -128, and anchor less shift gives back 790, the x the tail aims at.
    EXPECT_EQ(phrase->State().xShift, 662 - 790);
    EXPECT_EQ(phrase->GetX(), 662 - 120);
    EXPECT_EQ(phrase->GetY(), 300 - 120);
    // A phrase with room on both sides keeps its anchor, so its shift is 0.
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

TEST_F(BalloonTest, ABalloonKeepsItsPlaceWhereItFitsElseMovesTheLeastThatKeepsItWhole) {
    // 800 x 600; a 240 x 54 balloon widens by up to 18 in its pop-in.
    EXPECT_EQ(Balloon::Popup::PopInWidening(240), 18);
    // The balloon's own place is anchor x - 120 and anchor y - 54. The furthest right it may start
    // is 800 - 240 - 18 = 542, the lowest 600 - 54 = 546; the cases beyond an edge end on one of
    // these or on 0.
    struct Case {
        const char* where;
        KrPoint anchor;
        KrPoint topLeft;
    } const cases[] = {
        {"inside", {400, 300}, {280, 246}},
        {"at the top edge", {400, 54}, {280, 0}},
        {"over the top edge: down", {400, 18}, {280, 0}},
        {"above the screen: down", {400, -80}, {280, 0}},
        {"over the left edge: right", {60, 300}, {0, 246}},
        {"over the right edge: left", {790, 300}, {542, 246}},
        {"in the top right corner", {790, 10}, {542, 0}},
        {"below the screen: up", {400, 640}, {280, 546}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Balloon::Popup::FitOnScreen(c.anchor, 240, 54, 800, 600), c.topLeft) << c.where;
    // Its place would begin at -400 and the lower limit is -100; the final max with 0 keeps the
    // top in sight.
    EXPECT_EQ(Balloon::Popup::FitOnScreen({400, 300}, 240, 700, 800, 600).y, 0) << "taller than the screen: top on it";
}

TEST_F(BalloonTest, APhraseOverTheTopEdgeMovesDownAndItsTailStillHangsFromItToTheSpeaker) {
    Balloon::Phrase phrase;
    // The body is 120 high, so over an anchor at y 18 it would begin at -102.
    phrase.Say("A", 300, 18, true);
    EXPECT_EQ(phrase.Anchor(), (KrPoint{300, 18})) << "the place over the speaker is what is saved";
    EXPECT_EQ(phrase.GetY(), 0);
    EXPECT_EQ(phrase.GetX(), 300 - 120);
    // The tail: from the moved body's bottom, 10 right of the speaker.
    const Balloon::Phrase::TailPlace tail = Balloon::Phrase::PlaceTail(300, 120, 1.0, 32, 800);
    EXPECT_EQ(tail.x, 310);
    EXPECT_EQ(tail.y, 113);
    EXPECT_FALSE(tail.mirrored);
}

TEST_F(BalloonTest, ATailThatWouldLeaveTheScreenIsMirroredWithItsTipWhereItWas) {
    // The edge lies between 758 and 759: a tail at 768 ends exactly at 800, one at 769 would end
    // at 801. Mirrored, the tail starts at speaker + 13 - 28, written here as + 17 - 32. For 795
    // that is 780, which is pulled back to 768.
    struct Case {
        int speakerX;
        int x;
        bool mirrored;
    } const cases[] = {
        {700, 710, false},
        {758, 768, false},  // its right side on the screen's edge
        {759, 759 + 17 - 32, true},
        {780, 780 + 17 - 32, true},
        {795, 768, true},  // no room left for the tip: kept on the screen
        {-40, 0, false},
    };
    for (const Case& c : cases) {
        const Balloon::Phrase::TailPlace tail = Balloon::Phrase::PlaceTail(c.speakerX, 200, 1.0, 32, 800);
        EXPECT_EQ(tail.x, c.x) << c.speakerX;
        EXPECT_EQ(tail.mirrored, c.mirrored) << c.speakerX;
        // Holds for the mirrored and the clamped cases too: no tail may end past the screen.
        EXPECT_LE(tail.x + 32, 800) << c.speakerX;
    }
    // The tip (3 pixels in from the tail's pointed side) stays 13 right of the speaker.
    const Balloon::Phrase::TailPlace plain = Balloon::Phrase::PlaceTail(700, 200, 1.0, 32, 800);
    const Balloon::Phrase::TailPlace mirrored = Balloon::Phrase::PlaceTail(770, 200, 1.0, 32, 800);
    EXPECT_EQ(plain.x + 3, 713);
    // 31 is the mirrored tail's last column, so its tip lies 28 in: 755 + 28 = 783, which is 770 +
    // 13.
    EXPECT_EQ(mirrored.x + 31 - 3, 783);
}

TEST_F(BalloonTest, AThoughtThatWouldLeaveTheScreenOpensMirroredOnTheThinkersOtherSide) {
    // A cloud whose left half is light and right half dark, to see it mirrored.
    std::vector<std::uint32_t> pixels(200 * 100);
    // The two halves differ, so one pixel near each end tells which way round the cloud was drawn.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) pixels[static_cast<std::size_t>(y * 200 + x)] = x < 100 ? 0xFFEEEEEE : 0xFF222222;
    SetPixels(bank.ThoughtBubble, 200, 100, pixels);
    bank.ThoughtBubble.SetTiles(1, 1, 1);
    host.AddSolidPicture(host.GetPicturePath(Balloon::Thought::PictureName(1)), 10, 10, 0xFF0000FF);
    // Loaded before any Show, because the picture is drawn into the cloud as the balloon opens.
    ASSERT_EQ(Balloon::Thought::LoadImages(), 1);

    Balloon::Thought fits;
    // The boundary itself: 685 - 100 + 200 + 15 = 800 still counts as fitting.
    fits.Show(685, 300, true, 565);  // right edge 785 + the pop-in's 15: just fits
    EXPECT_FALSE(fits.Mirrored());
    EXPECT_EQ(fits.Anchor(), (KrPoint{685, 300}));
    EXPECT_EQ(PixelAt(fits, 5, 50), 0xFFEEEEEEu);
    EXPECT_EQ(PixelAt(fits, 59, 30), 0xFF0000FFu);

    Balloon::Thought beyond;
    // The cloud would reach 815, so the anchor is reflected about the thinker: 2 * 580 - 700 =
    // 460.
    beyond.Show(700, 300, true, 580);
    EXPECT_TRUE(beyond.Mirrored());
    EXPECT_EQ(beyond.Anchor(), (KrPoint{460, 300})) << "as far left of the thinker as it was right";
    EXPECT_EQ(beyond.State().xShift, 460 - 700);
    EXPECT_EQ(beyond.GetX(), 360);
    // Column 5 now shows what was in column 194, from the dark half.
    EXPECT_EQ(PixelAt(beyond, 5, 50), 0xFF222222u) << "the cloud's image mirrored";
    EXPECT_EQ(PixelAt(beyond, 195, 50), 0xFFEEEEEEu);
    // Column 140 is the mirror of 59 in a cloud 200 wide.
    EXPECT_EQ(PixelAt(beyond, 199 - 59, 30), 0xFF0000FFu) << "its picture in the mirrored middle, not mirrored";

    // A saved mirrored thought comes back mirrored; an old one (no shift) as it was.
    for (Balloon::Thought* saved : {&fits, &beyond}) {
        // Both sides go through a save: the mirrored state is not stored by itself but follows
        // from the sign of the saved shift.
        const std::vector<std::uint8_t> bytes = SaveSprite(*saved);
        Balloon::Thought loaded;
        ASSERT_TRUE(LoadSprite(loaded, bytes)) << Pieces::LoadFailure();
        EXPECT_EQ(loaded.Mirrored(), saved->Mirrored());
        EXPECT_EQ(loaded.Anchor(), saved->Anchor());
        EXPECT_EQ(PixelAt(loaded, 5, 50), PixelAt(*saved, 5, 50));
        // Saving the loaded balloon must give the same bytes, so a save does not change by being
        // loaded and saved again.
        EXPECT_EQ(SaveSprite(loaded), bytes);
    }
    // The fixture's end frees the shared tail but not the thought pictures, so the test lets go of
    // its own.
    Balloon::Thought::FreeImages();
}

TEST_F(BalloonTest, BRSplitsTwoCentredLinesAndAWideLineWidensTheBalloon) {
    Balloon::Phrase one;
    one.Say("AB", 300, 300, true);
    ASSERT_EQ(one.Lines().size(), 1u);
    // One 14-pixel line centred on row 28 starts at 21.
    EXPECT_EQ(one.FirstLineTop(), 28 - 14 / 2);
    EXPECT_EQ(one.GetTileWidth(), 240);

    Balloon::Phrase two;
    // The second "<BR>" stays in the second line as plain text. Say takes literal text as it is,
    // so such a phrase can be built here.
    two.Say("AB<BR>BA<BR>A", 300, 300, true);
    ASSERT_EQ(two.Lines().size(), 2u);
    EXPECT_EQ(two.Lines()[0], "AB");
    EXPECT_EQ(two.Lines()[1], "BA<BR>A");
    EXPECT_EQ(two.FirstLineTop(), 28 - 2 * 14 / 2);

    const std::string wide(30, 'A');
    Balloon::Phrase widened;
    widened.Say(wide, 300, 300, true);
    const int w = font.TextWidth(wide);
    // Makes sure the line really is too wide for the bubble; without this the width check below
    // could pass for the wrong reason.
    ASSERT_GT(w, 240 - 20);
    EXPECT_EQ(widened.GetTileWidth(), (w + 20) & ~1);
    EXPECT_EQ(widened.GetTileCount(), 1);
    // The ends are the bank picture's, the text is written into the middle.
    EXPECT_EQ(PixelAt(widened, 0, 0), 0xFFFFFFFFu);
    const int mid = widened.GetTileWidth() / 2;
    bool inked = false;
    // Looks down the whole column for black ink, so the check does not depend on the exact rows of
    // the text.
    for (int y = 0; y < 120; ++y) inked |= (PixelAt(widened, mid - 3, y) & 0x00FFFFFF) == 0;
    EXPECT_TRUE(inked);
    // Fails if the balloon still shared the bank's picture when the text was drawn.
    EXPECT_EQ(PixelAt(bank.TalkBubble, 120, 60), 0xFFFFFFFFu) << "the bank's picture is left alone";
}

TEST_F(BalloonTest, PopInAndPointerDismissalAfterFiftyTicks) {
    // The values cover both curves: 0.025 is half way up the square, 0.95 + 0.15 * 0.25 = 0.9875,
    // and 0.05 already belongs to the falling part, 1.1 - 0.05.
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0), 0.95);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.025), 0.9875);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.05), 1.05);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.09), 1.01);
    EXPECT_DOUBLE_EQ(Balloon::Popup::PopScale(0.5), 1.0);

    Balloon::Phrase p;
    p.Say("A", 300, 300, true);
    for (int i = 0; i < 5; ++i) p.Update();
    // At tick 5 the square is 0.25, so the height is 0.9 + 0.1 * 0.25.
    EXPECT_DOUBLE_EQ(p.GetScaleY(), 0.925);
    EXPECT_DOUBLE_EQ(p.GetScaleX(), Balloon::Popup::PopScale(5.0 / 240));
    host.hasMouse = true;
    // Ticks 6 to 50, with the pointer moving inside the balloon's box all the time; an armed
    // balloon would be gone.
    for (int i = 0; i < 45; ++i) {
        host.mouseX = 250 + i;
        host.mouseY = 250;
        p.Update();
    }
    EXPECT_TRUE(p.IsEnabled()) << "not armed during the first 50 ticks";
    // Tick 51 arms the balloon, but after its pointer check, and the pointer has rested since tick
    // 50.
    p.Update();
    EXPECT_TRUE(p.IsEnabled()) << "armed, but the pointer did not move";
    // The move to 301 is made while the movie substate holds and is noted without effect, so
    // dismissal afterwards needs another move, to 302.
    playing.playSubstate = 8;
    host.mouseX = 301;
    p.Update();
    EXPECT_TRUE(p.IsEnabled()) << "not during a movie";
    playing.playSubstate = 2;
    host.mouseX = 302;
    p.Update();
    EXPECT_FALSE(p.IsEnabled());
    // Well past tick 240, where the pop-in ends and the scale is plainly 1.
    for (int i = 0; i < 300; ++i) p.Update();
    EXPECT_DOUBLE_EQ(p.GetScaleX(), 1.0);
}

TEST_F(BalloonTest, ChatterLinesComeFromTheChatterFileSection) {
    kr_testing::TempDir root;
    std::filesystem::create_directories(root.Path() + "config");
    // Carries Windows line ends, a comment and a blank line; none of them may turn up in a spoken
    // line.
    std::ofstream(root.Path() + "config/rockon_chatter.ini")
        << "[HELLO]\r\nAB\r\n; a comment\r\n\r\nBA\r\n[EMPTY]\r\n";
    host.rootDir = root.Path();
    std::set<std::string> seen;
    // Fifty draws from two lines: with even odds the chance of missing one of them is negligible.
    for (int i = 0; i < 50; ++i) seen.insert(Balloon::Phrase::ChatterLine("HELLO"));
    EXPECT_EQ(seen, (std::set<std::string>{"AB", "BA"}));
    EXPECT_EQ(Balloon::Phrase::ChatterLine("EMPTY"), "");
    EXPECT_EQ(Balloon::Phrase::ChatterLine("MISSING"), "");
    // A root without the file gives the same empty answer as a missing section.
    host.rootDir = root.Path() + "nowhere/";
    EXPECT_EQ(Balloon::Phrase::ChatterLine("HELLO"), "");
}

TEST_F(BalloonTest, BalloonsRoundTripAndRefuseDamage) {
    Balloon::Phrase p;
    p.Say("AB<BR>BA", 400, 200, true);
    // Twenty ticks, so the block saved differs from a fresh one and the comparison covers running
    // values.
    for (int i = 0; i < 20; ++i) p.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(p);
    Balloon::Phrase copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.Text(), "AB<BR>BA");
    EXPECT_EQ(copy.Lines().size(), 2u);
    EXPECT_EQ(SaveSprite(copy), saved);
    // Cuts the record after every possible byte, from nothing to one short of the end. Each cut
    // must be refused and leave a reason, whichever layer it falls in.
    for (std::size_t n = 0; n < saved.size(); ++n) {
        Pieces::ClearLoadFailure();
        Balloon::Phrase cut;
        ASSERT_FALSE(LoadSprite(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + n))) << n;
        EXPECT_FALSE(Pieces::LoadFailure().empty());
    }

    Balloon::Thought t;
    // No pictures are loaded here; the index 0 is saved all the same.
    t.Show(100, 100, true);
    std::vector<std::uint8_t> thought = SaveSprite(t);
    Balloon::Thought again;
    ASSERT_TRUE(LoadSprite(again, thought));
    EXPECT_EQ(SaveSprite(again), thought);
    // -2 and 99 lie just outside the range -1..98. The index is the first int32 of the record, so
    // it is overwritten at the start of the bytes.
    for (std::int32_t bad : {-2, 99, 1 << 30}) {
        Pieces::PutInt32(thought.data(), bad);
        Pieces::ClearLoadFailure();
        Balloon::Thought damaged;
        EXPECT_FALSE(LoadSprite(damaged, thought)) << bad;
        EXPECT_NE(Pieces::LoadFailure().find("picture index"), std::string::npos);
    }
}

TEST_F(BalloonTest, AThoughtSavedByAnEarlierVersionComesBackWholeOnTheScreen) {
    // An earlier version saved a thought at its written place over the
    // anchor, never mirrored: above the screen over the top row, past the
    // right edge beside the last column.
    const KrRect screen{0, 0, host.ScreenWidth(), host.ScreenHeight()};
    struct Case {
        const char* where;
        int column, row;
        bool mirrored;
    } const cases[] = {{"over the top row", 2, 0, false}, {"beside the last column", 5, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        objects.clear();
        Tuzzle& thinker = Speaker(c.column, c.row);
        const int xOffset = 120;
        thinker.Think(xOffset);
        ASSERT_NE(thinker.CurrentBalloon(), nullptr);
        std::vector<std::uint8_t> saved = SaveSprite(thinker);
        // The open balloon's own bytes serve as the pattern for finding its record inside the
        // talker's save.
        const std::vector<std::uint8_t> current = SaveSprite(*thinker.CurrentBalloon());

        Balloon::Thought old;
        const KrPoint anchor{thinker.GetX() + xOffset, thinker.GetY() - 20};
        // The short Show gives the anchor as the thinker's x too, so this thought is not mirrored
        // however far right it is.
        old.Show(anchor.x, anchor.y, true);
        // Undoes the placing done by Show, so the sprite is saved where its anchor puts it, partly
        // off the screen.
        old.SetPos(anchor.x - old.GetTileWidth() / 2, anchor.y - old.GetTileHeight());
        const std::vector<std::uint8_t> earlier = SaveSprite(old);
        // The record is replaced in place, so a different length would shift all that follows it.
        ASSERT_EQ(earlier.size(), current.size());
        const auto at = std::search(saved.begin(), saved.end(), current.begin(), current.end());
        ASSERT_NE(at, saved.end());
        std::copy(earlier.begin(), earlier.end(), at);
        Pieces::PutInt32(saved.data() + 28, xOffset);  // the talker's offset x, after its clock

        Tuzzle copy;
        ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
        const auto* loaded = dynamic_cast<const Balloon::Thought*>(copy.CurrentBalloon());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Mirrored(), c.mirrored);
        // Thirty updates cover the whole wobble, which is over at tick 24.
        for (int tick = 0; tick < 30; ++tick) {
            const KrRect r = loaded->GetRect();
            const int popIn = Balloon::Popup::PopInWidening(loaded->GetTileWidth());
            // Adds the greatest widening to the unscaled width, so the room on the right is
            // checked for the widest tick at once.
            ASSERT_TRUE(r.left >= screen.left && r.top >= screen.top && r.left + loaded->GetTileWidth() + popIn <= screen.right &&
                        r.bottom <= screen.bottom)
                << "at " << r.left << "," << r.top << " on tick " << tick;
            copy.Update();
            ASSERT_EQ(copy.CurrentBalloon(), loaded) << "the thought stays up";
        }
    }
}

// Where the record of a talker's balloon starts in the talker's saved bytes
// (after its class name).
std::size_t BalloonRecordAt(const std::vector<std::uint8_t>& saved, const std::string& name) {
    const auto at = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    // 0 stands for "not found". A real answer is at least the length of the name, so the two
    // cannot be confused.
    return at == saved.end() ? 0 : static_cast<std::size_t>(at - saved.begin()) + name.size();
}

// The talker's 20-byte block ends right before its balloon's class name
// (int32 length and bytes): its unthrottled flag is its second byte, its
// offset x 8 bytes in.
std::size_t TalkerBlockAt(std::size_t record, const std::string& name) { return record - name.size() - 4 - 20; }
constexpr std::size_t kTalkerUnthrottled = 1;
constexpr std::size_t kTalkerOffsetX = 8;

TEST_F(BalloonTest, ATalkersPhraseLongerThanAnyItsSourceGivesIsRefused) {
    // A talker says lines of the chatter file (24 characters a line at the
    // most); only a movie's actor says its lines as written (40).
    struct Case {
        std::string text;
        bool asWritten;
        bool loads;
    };
    const std::string a24(24, 'A');
    const std::string a40(40, 'B');
    const Case cases[] = {
        {a24, false, true},
        {"AB<BR>" + a24, false, true},
        {a24 + "A", false, false},
        {"AB<BR>" + a24 + "B", false, false},
        {a24 + std::string(60, 'B'), false, false},
        {std::string(600, 'A'), false, false},
        {std::string(3000, 'A'), false, false},
        {"A<BR>B<BR>A", false, false},
        {a40, true, true},
        {a40 + "<BR>" + a40, true, true},
        {a40 + "A", true, false},
        {a24 + std::string(60, 'B'), true, false},
        {"A<BR>B<BR>A", true, false},
    };
    Tuzzle& t = Speaker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 90) + (c.asWritten ? " as written" : " from the chatter"));
        t.CloseBalloon();
        objects.clear();
        // Set so that the text goes into the balloon unchanged, even where the reader must refuse
        // it later.
        t.unthrottled = true;  // says the text as it is given
        t.Say(c.text, 0);
        ASSERT_NE(t.CurrentBalloon(), nullptr);
        std::vector<std::uint8_t> saved = SaveSprite(t);
        const std::string name = "Balloon::Phrase";
        const std::size_t record = BalloonRecordAt(saved, name);
        ASSERT_NE(record, 0u);
        // The flag is patched in the saved bytes, after the phrase was made; that way one kind of
        // save serves both limits.
        saved[TalkerBlockAt(record, name) + kTalkerUnthrottled] = c.asWritten ? 1 : 0;
        Pieces::ClearLoadFailure();
        Tuzzle copy;
        EXPECT_EQ(LoadSprite(copy, saved), c.loads) << Pieces::LoadFailure();
        if (c.loads) {
            ASSERT_NE(copy.CurrentBalloon(), nullptr);
            EXPECT_EQ(static_cast<const Balloon::Phrase*>(copy.CurrentBalloon())->Text(), c.text);
        } else {
            // The reason must name the text, so a refusal for some other damage does not pass.
            EXPECT_NE(Pieces::LoadFailure().find("text"), std::string::npos) << Pieces::LoadFailure();
        }
    }
}

TEST_F(BalloonTest, ALoadedThoughtIsPlacedWithinTheReadersRangeOrRefused) {
    // A thought saved unmirrored far right of its thinker opens mirrored on
    // the thinker's other side, its talker's offset moved with it.  Placed
    // within what the reader takes, it comes back and saves a game that
    // reads again; placed beyond, the record is refused.
    struct Case {
        const char* what;
        std::int32_t anchorX;
        bool loads;
    };
    const Case cases[] = {
        {"at the edge of a piece's reach", KrSprite::kMaxPosition - 100, true},
        {"at the edge of a balloon's reach", Balloon::kMaxAnchor, false},
    };
    const std::string name = "Balloon::Thought";
    Tuzzle& thinker = Speaker(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thinker.CloseBalloon();
        objects.clear();
        // The clock stands still between the rounds, so the talker is made to count as one that
        // has not spoken yet.
        thinker.firstUtterance = true;
        thinker.Think(120);
        ASSERT_NE(thinker.CurrentBalloon(), nullptr);
        ASSERT_FALSE(static_cast<Balloon::Thought*>(thinker.CurrentBalloon())->Mirrored());
        std::vector<std::uint8_t> saved = SaveSprite(thinker);
        const std::size_t record = BalloonRecordAt(saved, name);
        ASSERT_NE(record, 0u);
        // The block begins after the 4-byte picture index; inside it the anchor x is at 4 and the
        // shift at 12, as Popup::Block::Write lays them out.
        const std::size_t block = record + 4;  // after the picture index
        Pieces::PutInt32(saved.data() + block + 4, c.anchorX);
        Pieces::PutInt32(saved.data() + block + 12, 0);  // no shift
        // The talker's offset to it, as far as the reader takes one.
        const std::int64_t offset = std::int64_t{c.anchorX} - thinker.GetX();
        Pieces::PutInt32(saved.data() + TalkerBlockAt(record, name) + kTalkerOffsetX,
                         static_cast<std::int32_t>(std::min<std::int64_t>(offset, Balloon::kMaxOffset)));

        Pieces::ClearLoadFailure();
        Tuzzle copy;
        ASSERT_EQ(LoadSprite(copy, saved), c.loads) << Pieces::LoadFailure();
        if (!c.loads) {
            EXPECT_NE(Pieces::LoadFailure().find("would open out of range"), std::string::npos)
                << Pieces::LoadFailure();
            continue;
        }
        const auto* thought = dynamic_cast<const Balloon::Thought*>(copy.CurrentBalloon());
        ASSERT_NE(thought, nullptr);
        EXPECT_TRUE(thought->Mirrored());
        // The reflected anchor lies left of the talker itself, far from the place that was saved.
        EXPECT_LT(thought->Anchor().x, thinker.GetX());
        // Lets the talker move its balloon a few times, so the save below holds what the running
        // game makes of the loaded values.
        for (int tick = 0; tick < 20; ++tick) copy.Update();
        ASSERT_NE(copy.CurrentBalloon(), nullptr);
        const std::vector<std::uint8_t> again = SaveSprite(copy);
        Tuzzle reread;
        EXPECT_TRUE(LoadSprite(reread, again)) << "the game saves what it read: " << Pieces::LoadFailure();
    }
}

TEST_F(BalloonTest, ABalloonWhoseSpriteIsMirroredIsRefused) {
    // A thought on its thinker's other side mirrors its own picture; no
    // balloon's sprite is ever drawn flipped.
    Balloon::Phrase phrase;
    phrase.Say("AB", 300, 200, true);
    Balloon::Thought thought;
    thought.Show(300, 200, true);
    for (Balloon::Popup* balloon : std::initializer_list<Balloon::Popup*>{&phrase, &thought}) {
        SCOPED_TRACE(balloon->SavedClassName());
        // Set by hand, since neither Say nor Show mirrors the sprite; this stands for a damaged
        // save.
        balloon->SetMirrored(true);
        const std::vector<std::uint8_t> saved = SaveSprite(*balloon);
        Pieces::ClearLoadFailure();
        std::unique_ptr<Balloon::Popup> copy = Balloon::MakeByName(balloon->SavedClassName());
        EXPECT_FALSE(LoadSprite(*copy, saved));
        EXPECT_NE(Pieces::LoadFailure().find("mirrored"), std::string::npos) << Pieces::LoadFailure();
        balloon->SetMirrored(false);
        // The same balloon without the flag loads, so the flag alone was the reason for the
        // refusal.
        EXPECT_TRUE(LoadSprite(*copy, SaveSprite(*balloon))) << Pieces::LoadFailure();
    }
}

TEST_F(BalloonTest, ChatterLinesTheBalloonCannotShowAreNeverSaid) {
    kr_testing::TempDir root;
    std::filesystem::create_directories(root.Path() + "config");
    // Two lines can be shown; the one of 25 letters is a letter too long and the other has three
    // parts. The last line is allowed because its 24 letters count apart from the "BA" before the
    // break.
    std::ofstream(root.Path() + "config/rockon_chatter.ini")
        << "[HELLO]\r\nAB\r\n" << std::string(25, 'A') << "\r\nA<BR>B<BR>A\r\nBA<BR>" << std::string(24, 'B')
        << "\r\n";
    host.rootDir = root.Path();
    std::set<std::string> seen;
    // Eighty draws, enough for both good lines to turn up and for a bad one to show itself.
    for (int i = 0; i < 80; ++i) seen.insert(Balloon::Phrase::ChatterLine("HELLO"));
    EXPECT_EQ(seen, (std::set<std::string>{"AB", "BA<BR>" + std::string(24, 'B')}));
}

TEST_F(BalloonTest, ATalkerWithADamagedBalloonFailsWithAReason) {
    Tuzzle& t = Speaker();
    t.Say("AB", 0);
    std::vector<std::uint8_t> saved = SaveSprite(t);
    const std::string name = "Balloon::Phrase";
    // The class name is stored as plain bytes in the talker's record, so it can be found by its
    // text.
    auto at = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    ASSERT_NE(at, saved.end());
    *(at + 9) = 'X';  // "Balloon::Xhrase"
    // The changed letter keeps the name's length, so the record still reads in step and the
    // unknown name is what gets refused.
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
    // Deletes the balloon while the talker still holds its pointer; the pair of pointer and serial
    // must now find nothing.
    objects.clear();  // the play field is cleared under the talker
    EXPECT_EQ(t.CurrentBalloon(), nullptr);
    // More updates than a balloon lives, so the talker also passes the tick at which it would have
    // closed it.
    for (int i = 0; i < 300; ++i) t.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(t);
    Tuzzle copy;
    // A talker whose balloon is gone must save as one without a balloon, and load as one.
    ASSERT_TRUE(LoadSprite(copy, saved));
    EXPECT_EQ(copy.CurrentBalloon(), nullptr);
}

TEST_F(BalloonTest, ThoughtPicturesLoadUntilTheFirstMissingNumber) {
    EXPECT_EQ(Balloon::Thought::PictureName(7), "sprites\\balloons\\glorp_thoughts\\thought_07.png");
    // Number 4 is left out, so loading stops after 3 although 5 exists.
    for (int n : {1, 2, 3, 5})
        host.AddSolidPicture(host.GetPicturePath(Balloon::Thought::PictureName(n)), 20, 20, 0xFF0000FF);
    EXPECT_EQ(Balloon::Thought::LoadImages(), 3);
    EXPECT_EQ(Balloon::Thought::ImageCount(), 3);
    // Indexes start at 0: index 2 is picture 3, and index 3 is already past the end.
    EXPECT_NE(Balloon::Thought::GetImage(2), nullptr);
    EXPECT_EQ(Balloon::Thought::GetImage(3), nullptr);
    EXPECT_EQ(Balloon::Thought::GetImage(-1), nullptr);
    // Twenty random thoughts, to see that the choice stays within the three loaded pictures.
    for (int i = 0; i < 20; ++i) {
        Balloon::Thought t;
        t.Show(300, 300, false);
        EXPECT_TRUE(t.Picture() >= 0 && t.Picture() < 3);
    }
    // The picture is drawn into the balloon centred on (59, 30).
    Balloon::Thought first;
    first.Show(300, 300, true);
    EXPECT_EQ(PixelAt(first, 59, 30), 0xFF0000FFu);
    // The 20-pixel picture covers columns 49 to 68, so column 74 must still show the cloud.
    EXPECT_EQ(PixelAt(first, 59 + 15, 30), 0xFFEEEEEEu);
    Balloon::Thought::FreeImages();
    EXPECT_EQ(Balloon::Thought::ImageCount(), 0);
}

}  // namespace
