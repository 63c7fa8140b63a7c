/*
 * Checks the countdown's timing, pictures and sounds, the plate's layout, and the saved form of
 * both displays. The fixture supplies a picture bank and records the requested sounds, so no sound
 * handle is needed. Save and Load pass a display through a memory file; the tests compare the
 * bytes, then shorten or alter them and expect the load to be refused.
 */
#include "game/screen/hud_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/sprite.h"
#include "foundation/files/memory_file.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/screen/hud_sounds.h"
#include "game/screen/score_counter.h"
#include "game/testing/game_harness.h"

namespace {

// The shared application goes first: the fixture turns the sprite manager
// on and sets its own bank.
class HudTextTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    void SetUp() override {
        KrSprite::ResetManager();
        Pieces::ClearLoadFailure();
        bank = std::make_unique<Overlays>();
        // ready, set and go of different widths, so the picture shown tells the stage
        for (int i = 0; i < 3; ++i) bank->Timer.Bonus[static_cast<std::size_t>(i)].CreateImage(100 + 50 * i, 80);
        Pieces::SetBank(bank.get());
        // Keeps the sounds in the order of the requests and drops the action.
        Hud::SetSoundObserver([this](Hud::Sound s, Hud::SoundAction) { sounds.push_back(s); });
    }
    // The observer holds this fixture's address and the bank pointer refers to its member, so both
    // must be taken back before the fixture goes away.
    void TearDown() override {
        Hud::SetSoundObserver(nullptr);
        Pieces::SetBank(nullptr);
        KrSprite::ResetManager();
    }

    template <typename T>
    static std::vector<std::uint8_t> Save(T& display) {
        // The file is opened as a memory file, which is what makes the cast to KrMemoryFile below
        // valid.
        FileHandle file = KrMemoryFile::Open();
        EXPECT_TRUE(display.Serialize(SaveStream(file, false)));
        return static_cast<KrMemoryFile*>(file.Get())->Bytes();
    }
    template <typename T>
    static bool Load(T& display, const std::vector<std::uint8_t>& bytes) {
        return display.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
    }

    std::unique_ptr<Overlays> bank;
    std::vector<Hud::Sound> sounds;
};

// READY is entered on update 1 and held for 80 more, to 81; SET runs from 82 to 82 + 70 = 152, GO
// from 153 to 153 + 60 = 213, and update 214 finishes.
TEST_F(HudTextTest, CountdownTimeline) {
    ReadySetGo rsg;
    rsg.Restart();
    // Slot 0 is unused, so that an index is the number of the update.
    std::vector<int> stageAt(215, -1);
    for (int update = 1; update <= 214; ++update) {
        rsg.Update();
        stageAt[static_cast<std::size_t>(update)] = rsg.stage;
    }
    for (int u = 1; u <= 81; ++u) EXPECT_EQ(stageAt[static_cast<std::size_t>(u)], ReadySetGo::kReady) << u;
    for (int u = 82; u <= 152; ++u) EXPECT_EQ(stageAt[static_cast<std::size_t>(u)], ReadySetGo::kSet) << u;
    for (int u = 153; u <= 213; ++u) EXPECT_EQ(stageAt[static_cast<std::size_t>(u)], ReadySetGo::kGo) << u;
    EXPECT_EQ(stageAt[214], ReadySetGo::kFinished);
    EXPECT_TRUE(rsg.IsFinished());
    // Comparing the whole list also shows that no sound is asked for twice and that finishing asks
    // for none.
    EXPECT_EQ(sounds, (std::vector<Hud::Sound>{Hud::Sound::kReady, Hud::Sound::kSet, Hud::Sound::kGo}));
}

TEST_F(HudTextTest, PicturesPopCentredAndWobble) {
    ReadySetGo rsg;
    rsg.Restart();
    rsg.Update();
    EXPECT_EQ(rsg.picture.GetImageWidth(), 100);
    EXPECT_EQ(rsg.picture.GetCenterX(), 400);
    EXPECT_EQ(rsg.picture.GetCenterY(), 200);
    EXPECT_EQ(rsg.hold, 80);
    EXPECT_EQ(Hud::WobbleCountdown(rsg.picture), 30);
    // Eighty updates use up READY's hold and the 81st enters SET, whose picture is 150 wide.
    for (int i = 0; i < 81; ++i) rsg.Update();
    EXPECT_EQ(rsg.picture.GetImageWidth(), 150);
    EXPECT_EQ(Hud::WobbleCountdown(rsg.picture), 40);
    EXPECT_EQ(Hud::WobbleTicks(rsg.picture), 0);
}

// A new display starts at kFinished, so updates without a Restart must neither move the stage nor
// ask for a sound.
TEST_F(HudTextTest, NeverResetStaysFinished) {
    ReadySetGo rsg;
    for (int i = 0; i < 300; ++i) rsg.Update();
    EXPECT_EQ(rsg.stage, ReadySetGo::kFinished);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(HudTextTest, LoadingDuringSetShowsSet) {
    ReadySetGo rsg;
    rsg.Restart();
    for (int i = 0; i < 100; ++i) rsg.Update();
    ASSERT_EQ(rsg.stage, ReadySetGo::kSet);
    const auto bytes = Save(rsg);
    ASSERT_EQ(bytes.size(), 8u);
    // SET is entered on update 82 with hold 70. By update 100 another 18 have passed, leaving 52.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{2, 0, 0, 0, 52, 0, 0, 0}));
    ReadySetGo back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.picture.GetImageWidth(), 150);
    EXPECT_EQ(back.picture.GetCenterX(), 400);
    EXPECT_EQ(Save(back), bytes);
    // Each shorter record must be refused and leave the new display at its starting stage.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ReadySetGo c;
        EXPECT_FALSE(Load(c, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)));
        EXPECT_EQ(c.stage, ReadySetGo::kFinished);
    }
    // In turn: stage 5, a negative stage, hold 81 (one above the longest) and a negative hold. The
    // high byte of an int32 carries its sign.
    for (auto [at, value] : {std::pair{0, 5}, std::pair{3, 0x80}, std::pair{4, 81}, std::pair{7, 0xFF}}) {
        auto damaged = bytes;
        damaged[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        ReadySetGo c;
        EXPECT_FALSE(Load(c, damaged)) << at;
    }
}

// With no middle piece the plate is 40 + 50 = 90 wide and starts at 422 - 45 = 377; the right
// piece follows at 377 + 40 = 417.
TEST_F(HudTextTest, PlatePieces) {
    // left 40, centre 30, right 50
    EXPECT_EQ(TuzzleTextDisplay::PieceLefts(0, 90, 40, 30), (std::vector<int>{377, 417}))
        << "the right piece directly after the left";
    EXPECT_EQ(TuzzleTextDisplay::PieceLefts(2, 150, 40, 30), (std::vector<int>{347, 387, 417, 447}));
    TuzzleTextDisplay plate;
    plate.SetPlate(5, 40, 30, 50);
    EXPECT_EQ(plate.middlePieces, 5);
    EXPECT_EQ(plate.plateWidth, 240);
    plate.SetPlate(-3, 40, 30, 50);
    EXPECT_EQ(plate.middlePieces, 0);
}

TEST_F(HudTextTest, PlateBlockRoundTripsAndRefusesDamage) {
    TuzzleTextDisplay plate;
    plate.SetPlate(11, 40, 30, 50);
    plate.SetText("GOAL 3 OF 6");
    const auto bytes = Save(plate);
    // Two int32 values, the text length and the 11 characters of the text.
    ASSERT_EQ(bytes.size(), 8u + 4u + 11u);
    TuzzleTextDisplay back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.Text(), "GOAL 3 OF 6");
    EXPECT_EQ(back.middlePieces, 11);
    EXPECT_EQ(Save(back), bytes);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TuzzleTextDisplay c;
        EXPECT_FALSE(Load(c, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut))) << cut;
        EXPECT_TRUE(c.Text().empty());
    }
    // In turn: 65 middle pieces, a negative count, a width of 8356 (420 with its second byte made
    // 0x20), a length of 12 with only 11 bytes left, a negative length, and a zero byte inside the
    // text, which starts at offset 12.
    for (auto [at, value] : {std::pair{0, 65}, std::pair{3, 0x80}, std::pair{5, 0x20}, std::pair{8, 12},
                             std::pair{11, 0x80}, std::pair{14, 0}}) {
        auto damaged = bytes;
        damaged[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        TuzzleTextDisplay c;
        EXPECT_FALSE(Load(c, damaged)) << at;
    }
    // An empty text is saved as length 0 with no bytes after it, and must load back as such.
    TuzzleTextDisplay empty;
    const auto none = Save(empty);
    TuzzleTextDisplay emptyBack;
    ASSERT_TRUE(Load(emptyBack, none));
    EXPECT_EQ(Save(emptyBack), none);
}

// Request reaches the sound source only for sounds without a handle of their own. The source here
// notes the file and returns null, so the request ends without playing.
TEST_F(HudTextTest, SoundsWithoutAHandleComeFromTheLoadingListsFiles) {
    std::vector<std::string> asked;
    Pieces::SetSoundSource([&](std::string_view file) -> SoundHandle* {
        asked.emplace_back(file);
        return nullptr;
    });
    Hud::Request(Hud::Sound::kTick2, Hud::SoundAction::kPlayOnce);
    Hud::Request(Hud::Sound::kGo, Hud::SoundAction::kPlayOnce);
    Hud::Request(Hud::Sound::kCoin, Hud::SoundAction::kPlayOnce);
    // The source refers to the local list, so it must be removed before the test returns.
    Pieces::SetSoundSource(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"states/playing/timer/tick2.ogg", "states/playing/frenzy/go.ogg",
                                               "states/playing/frenzy/coin.ogg"}));
}

}  // namespace
