/*
 * These tests drive the counters without a running game: they set the public fields, call the
 * update the needed number of times and compare the result with values worked out by hand. The
 * fixture supplies a bank of blank pictures with known sizes, a fixed random seed and an observer
 * that records each requested sound. Score source, pointer query, bank and observer are global, so
 * whatever a test or the fixture installs has to be removed again before the objects it refers to
 * are gone.
 */
#include "game/screen/score_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/sprites/sprite.h"
#include "foundation/files/memory_file.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/hud_sounds.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

// The shared application goes first: the fixture turns the sprite manager
// on and sets its own bank.
class CounterTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    // The tile grids matter more than the pictures: star and badge have five frames for the five
    // tiers, while the combo word stays a plain overlay and so takes the single-tile path of
    // WobbleStart.
    void SetUp() override {
        KrSprite::ResetManager();
        Pieces::ClearLoadFailure();
        platform::SeedRandom(7);
        bank = std::make_unique<Overlays>();
        bank->ComboNumbers.CreateImage(550, 60);
        bank->ComboNumbers.SetTiles(11, 1, 11);  // 50 x 60 frames
        bank->ComboText.CreateImage(100, 40);
        bank->ComboStar.CreateImage(300, 60);
        bank->ComboStar.SetTiles(5, 1, 5);
        bank->ComboPoints.CreateImage(400, 30);
        bank->ComboPoints.SetTiles(5, 1, 5);
        bank->Cauldra.Normal.Scoreboard.CreateImage(130, 50);
        Pieces::SetBank(bank.get());
        Hud::SetSoundObserver([this](Hud::Sound s, Hud::SoundAction a) { sounds.push_back({s, a}); });
    }
    // The observer captures this fixture, the pointer query can capture a test's local variable,
    // and the bank is owned here. All three are unset before those objects are destroyed, so no
    // later call can reach them.
    void TearDown() override {
        Hud::SetSoundObserver(nullptr);
        GlorpComboDisplay::SetPointerQuery(nullptr);
        Pieces::SetBank(nullptr);
        KrSprite::ResetManager();
    }

    std::unique_ptr<Overlays> bank;
    std::vector<std::pair<Hud::Sound, Hud::SoundAction>> sounds;
};

TEST_F(CounterTest, WobbleEndsAtTheBaseScaleAfter25Steps) {
    KrWobbler w;
    Hud::WobbleStart(w, 100, 80, 0.5, bank->ComboStar);
    Hud::SetWobbleCountdown(w, Hud::kWobbleUpdates);
    Hud::SetWobbleTicks(w, 0);
    EXPECT_EQ(w.GetCenterX(), 100);
    // The countdown goes from 25 to 24 before it is used, so the first step already shows the sine
    // of 24 x 0.5.
    Hud::WobbleStep(w);
    EXPECT_DOUBLE_EQ(w.GetScaleX(), 0.5 + 0.05 * std::sin(24 * 0.5));
    // The 24 steps here bring the total to 25. The last one has k = 0, so the scale is the base
    // again and not just close to it.
    for (int i = 1; i < 25; ++i) Hud::WobbleStep(w);
    EXPECT_DOUBLE_EQ(w.GetScaleX(), 0.5);
    EXPECT_EQ(Hud::WobbleCountdown(w), 0);
    EXPECT_EQ(Hud::WobbleTicks(w), 25);
    Hud::WobbleStep(w);
    EXPECT_DOUBLE_EQ(w.GetScaleX(), 0.5) << "steady once the countdown is out";
    EXPECT_EQ(Hud::WobbleTicks(w), 26);
}

TEST_F(CounterTest, ScoreRollsUpByGapTable) {
    struct Row {
        int shown, score, next;
    };
    // The rows sit on both sides of the table's limits: a gap of 1000 gives 1000 / 10 + 1 = 101,
    // while 1001 falls into the next band and gives 1001 / 20 + 1 = 51. A gap of 5 divides to 0
    // and still advances by 1, and a lower score leaves 500 alone.
    for (const Row& r : {Row{0, 2500, 126}, Row{0, 1000, 101}, Row{0, 1001, 51}, Row{0, 10001, 251},
                         Row{0, 100001, 1667}, Row{95, 100, 96}, Row{99, 100, 100}, Row{500, 200, 500},
                         Row{100, 100, 100}}) {
        ScoreDisplay d;
        d.shown = r.shown;
        d.UpdateTowards(r.score);
        EXPECT_EQ(d.shown, r.next) << r.shown << " -> " << r.score;
    }
}

TEST_F(CounterTest, ScoreNeverOvershootsAndArrives) {
    ScoreDisplay d;
    ScoreDisplay::SetScoreSource([] { return 123457; });
    int updates = 0;
    std::int32_t last = 0;
    // The bound of 1000 turns a roll-up that stops short into a failed check instead of an endless
    // loop.
    while (d.shown != 123457 && updates < 1000) {
        d.Update();
        EXPECT_GE(d.shown, last);
        EXPECT_LE(d.shown, 123457);
        last = d.shown;
        ++updates;
    }
    // The source is shared by all displays, so it is removed before the checks; the next test then
    // starts with the default.
    ScoreDisplay::SetScoreSource(nullptr);
    EXPECT_EQ(d.shown, 123457);
    EXPECT_LT(updates, 200);
}

std::string Texts(const std::vector<ScoreDisplay::Glyph>& glyphs) {
    std::string s;
    for (const auto& g : glyphs) s += g.text;
    return s;
}

TEST_F(CounterTest, DigitsSkipLeadingZerosAndPlaceCommas) {
    EXPECT_TRUE(ScoreDisplay::DigitGlyphs(0).empty());
    EXPECT_EQ(Texts(ScoreDisplay::DigitGlyphs(999)), "999");
    EXPECT_EQ(Texts(ScoreDisplay::DigitGlyphs(1234)), "1,234");
    EXPECT_EQ(Texts(ScoreDisplay::DigitGlyphs(1234567)), "1,234,567");
    EXPECT_EQ(Texts(ScoreDisplay::DigitGlyphs(12345678)), "1,234,567") << "only the first seven characters";
    EXPECT_EQ(Texts(ScoreDisplay::DigitGlyphs(1000000)), "1,000,000");
    const auto g = ScoreDisplay::DigitGlyphs(1234);
    ASSERT_EQ(g.size(), 5u);
    // 1234 is padded to "0001234", so its 1 is character 3 at x 60 and its 4 is character 6 at x
    // 109. Two pixels are added to each height in the tables: 24 becomes 26 for the digit and 23
    // becomes 25 for the comma.
    EXPECT_EQ(g[0], (ScoreDisplay::Glyph{"1", 60, 26}));
    EXPECT_EQ(g[1], (ScoreDisplay::Glyph{",", 74, 25}));
    EXPECT_EQ(g[4], (ScoreDisplay::Glyph{"4", 109, 29}));
    const auto m = ScoreDisplay::DigitGlyphs(1234567);
    EXPECT_EQ(m[0], (ScoreDisplay::Glyph{"1", 11, 29}));
    EXPECT_EQ(m[1], (ScoreDisplay::Glyph{",", 21, 26}));
}

// The cast is valid because the handle was opened as a memory file just above. The bytes are
// returned by value, so they outlast the file.
std::vector<std::uint8_t> SaveScore(ScoreDisplay& d) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(d.Serialize(SaveStream(file, false)));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

bool LoadScore(ScoreDisplay& d, const std::vector<std::uint8_t>& bytes) {
    return d.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
}

TEST_F(CounterTest, ScoreBlockRoundTripsAndRefusesDamage) {
    ScoreDisplay d;
    d.SetPos(20, 540);
    d.shown = 70000;
    const auto bytes = SaveScore(d);
    // Each number is stored with its lowest byte first: 540 is 2 x 256 + 28, and 70000 is 0x11170,
    // giving 0x70, 0x11, 1, 0.
    ASSERT_EQ(bytes, (std::vector<std::uint8_t>{20, 0, 0, 0, 28, 2, 0, 0, 0x70, 0x11, 1, 0}));
    ScoreDisplay back;
    ASSERT_TRUE(LoadScore(back, bytes));
    EXPECT_EQ(back.shown, 70000);
    EXPECT_EQ(back.GetX(), 20);
    EXPECT_EQ(back.GetImageWidth(), 130) << "takes the scoreboard again";
    EXPECT_EQ(SaveScore(back), bytes);
    // Every length from 0 to 11 bytes must be refused, and the value must still be 0 afterwards,
    // which shows that nothing is stored before the block is complete.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ScoreDisplay c;
        EXPECT_FALSE(LoadScore(c, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)));
        EXPECT_EQ(c.shown, 0);
    }
    auto negative = bytes;
    // Byte 11 is the top byte of the shown value, so 0x80 sets its sign bit and makes it negative,
    // while the block keeps its full length.
    negative[11] = 0x80;
    ScoreDisplay n;
    EXPECT_FALSE(LoadScore(n, negative));
    EXPECT_FALSE(Pieces::LoadFailure().empty());
}

TEST_F(CounterTest, ComboTiersScalesAndParts) {
    struct Row {
        int n, count;
        double s;
        int tier;
        std::vector<GlorpComboDisplay::Part> parts;
    };
    using P = GlorpComboDisplay;
    const std::vector<P::Part> small = {P::kWord, P::kUnits};
    const std::vector<P::Part> big = {P::kStar, P::kTens, P::kWord, P::kUnits, P::kBadge};
    // The counts stand at the edges of the rules: 9 and 10 for the second digit, 49 and 50 for the
    // top tier, 150 for the cap at 99. For 49 the scale is 0.3 + 0.1 x 4 = 0.7 and the tier 4 - 1
    // = 3; for 99 the sum of 1.2 is cut to 1.0.
    for (const Row& r : {Row{9, 9, 0.3, 0, small}, Row{10, 10, 0.4, 0, big}, Row{25, 25, 0.5, 1, big},
                         Row{49, 49, 0.7, 3, big}, Row{50, 50, 0.8, 4, big}, Row{150, 99, 1.0, 4, big}}) {
        GlorpComboDisplay c;
        c.anchorX = 400;
        c.anchorY = 300;
        c.Show(r.n);
        EXPECT_EQ(c.count, r.count) << r.n;
        EXPECT_DOUBLE_EQ(c.digitScale, r.s) << r.n;
        EXPECT_EQ(c.parts[P::kStar].GetCurrentTile(), r.tier) << r.n;
        EXPECT_EQ(c.parts[P::kBadge].GetCurrentTile(), r.tier) << r.n;
        EXPECT_EQ(c.parts[P::kUnits].GetCurrentTile(), r.count % 10) << r.n;
        // A count below 10 never starts the tens part, so its tile is not defined by Show and is
        // not checked.
        if (r.count >= 10) {
            EXPECT_EQ(c.parts[P::kTens].GetCurrentTile(), r.count / 10) << r.n;
        }
        EXPECT_DOUBLE_EQ(c.parts[P::kStar].GetScaleX(), std::min(2 * r.s, 1.0)) << r.n;
        EXPECT_EQ(c.VisibleParts(), r.parts) << r.n;
    }
    GlorpComboDisplay none;
    none.Show(0);
    EXPECT_TRUE(none.VisibleParts().empty());
}

TEST_F(CounterTest, ComboStaysOneSecond) {
    GlorpComboDisplay c;
    c.anchorX = 400;
    c.anchorY = 300;
    c.Show(12);
    // After 124 updates the tick counter is 124, still below the limit of 125; the next update
    // reaches it. No pointer query is set here, so nothing but time can end the popup.
    for (int i = 0; i < 124; ++i) c.Update();
    EXPECT_TRUE(c.IsShowing());
    c.Update();
    EXPECT_FALSE(c.IsShowing());
    EXPECT_TRUE(c.VisibleParts().empty());
    EXPECT_EQ(c.count, 12) << "expired, not hidden";
}

TEST_F(CounterTest, PointerOverAPartRemovesThePopup) {
    GlorpComboDisplay c;
    c.anchorX = 400;
    c.anchorY = 300;
    c.Show(3);
    std::optional<KrPoint> pointer = KrPoint{0, 0};
    // The query captures the variable by reference, so each assignment below moves the pointer
    // without installing a new query.
    GlorpComboDisplay::SetPointerQuery([&] { return pointer; });
    c.Update();
    EXPECT_EQ(c.count, 3) << "far away";
    pointer = std::nullopt;  // no input accepted
    c.Update();
    EXPECT_EQ(c.count, 3);
    KrRect word = c.parts[GlorpComboDisplay::kWord].GetRect();
    pointer = KrPoint{word.right, word.top};  // the right edge is outside
    c.Update();
    EXPECT_EQ(c.count, 3);
    // The rectangle is read again because the update before it changed the word's scale. Update
    // tests the pointer before it steps, so the rectangle read here is the one it compares with.
    word = c.parts[GlorpComboDisplay::kWord].GetRect();
    pointer = KrPoint{word.left, word.top};
    c.Update();
    EXPECT_EQ(c.count, 0);
}

TEST_F(CounterTest, CoinsCountInStepsWithASoundEach) {
    CashDisplay cash;
    cash.shownCoins = 100;
    cash.toAdd = 23;
    std::vector<int> steps;
    // The limit of 400 updates ends the loop even if the coins never run out. In the slowest case
    // the 23 coins need far fewer steps than the 40 this allows.
    for (int update = 1; update <= 400 && cash.toAdd != 0; ++update) {
        const int before = cash.shownCoins;
        cash.Update();
        if (update % 10 != 0) {
            EXPECT_EQ(cash.shownCoins, before);
            continue;
        }
        steps.push_back(cash.shownCoins - before);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(cash.shownCoins, 123);
    EXPECT_EQ(sounds.size(), steps.size());
    std::size_t i = 0;
    int left = 23;
    // The remainder is followed here just as toAdd was in the display, so the switch to single
    // coins is checked at the right step whatever the random sizes were. With steps of 5, 23 goes
    // to 18, 13 and 8, followed by eight single coins.
    for (; i < steps.size() && left > 10; ++i) {
        EXPECT_GE(steps[i], 5);
        EXPECT_LE(steps[i], 9);
        left -= steps[i];
    }
    for (; i < steps.size(); ++i) EXPECT_EQ(steps[i], 1);
}

TEST_F(CounterTest, SpendingBelowZeroStopsAtZeroAndCommitIsAtOnce) {
    CashDisplay cash;
    cash.shownCoins = 3;
    cash.toRemove = 5;
    // A hundred updates make ten steps, though the fourth already goes below zero and clears the
    // remaining amount. The extra steps show that the display then stays at 0.
    for (int i = 0; i < 100; ++i) cash.Update();
    EXPECT_EQ(cash.shownCoins, 0);
    EXPECT_EQ(cash.toRemove, 0);
    cash.shownCoins = 50;
    cash.toAdd = 30;
    cash.toRemove = 12;
    cash.Commit();
    // Gain and spending are settled together, 50 + 30 - 12 = 68, without an update in between.
    EXPECT_EQ(cash.shownCoins, 68);
    EXPECT_EQ(cash.toAdd, 0);
    EXPECT_EQ(cash.toRemove, 0);
}

TEST_F(CounterTest, CoinTextsCapAt9999) {
    // Fixed widths stand in for the fonts: 20 for a large character and 10 for a small one, so the
    // layout can be checked without font data.
    const auto width = [](const std::string& t, bool small) { return static_cast<int>(t.size()) * (small ? 10 : 20); };
    int iconX = 0;
    using T = CashDisplay::Text;
    EXPECT_EQ(CashDisplay::Layout(999, 400, 100, 40, width, &iconX),
              (std::vector<T>{T{"999", false, 350, 117}, T{"x", false, 400, 133}}));
    EXPECT_EQ(iconX, 410);
    // The row is 20 + 30 + 40 = 90 wide, so it starts at 400 - 45 = 355. The small digits follow
    // at 375, the "x" at 405 - 10 = 395 and the icon at 405.
    EXPECT_EQ(CashDisplay::Layout(1000, 400, 100, 40, width, &iconX),
              (std::vector<T>{T{"1", false, 355, 117}, T{"000", true, 375, 123}, T{"x", false, 395, 133}}));
    EXPECT_EQ(iconX, 405);
    // The last argument is left out here, which also covers the case of a caller that does not ask
    // for the icon's position.
    const auto big = CashDisplay::Layout(12345, 400, 100, 40, width);
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(big[0].text, "9");
    EXPECT_EQ(big[1].text, "999");
}

}  // namespace
