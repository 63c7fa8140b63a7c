/*
 * Tests the buttons at two levels. ButtonTest uses a lone button with a simulated mouse, a manual
 * clock and a sound that counts its plays, and covers the tile table, click limits, toggles, strip
 * images and pixel-exact hits. ButtonAppTest starts the engine application and sends mouse events
 * and posted releases through it to a recording widget. Both reset the global or application state
 * that points at fixture members before those members go away.
 */
#include "engine/widgets/kr_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/app/orvex_widget.h"
#include "engine/widgets/sizeable_button.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "platform/clock.h"
#include "platform/input_time.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"

namespace {

using engine_testing::OverlayTest;

// A sound that counts its plays.
class CountingSound : public CDirectSound {
public:
    // The counter belongs to the caller and must outlive the sound, which a SoundHandle owns.
    explicit CountingSound(int* plays) : CDirectSound({}, 0, nullptr), plays_(plays) {}
    HRESULT Play(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t) override {
        ++*plays_;
        return 0;
    }

private:
    int* plays_;
};

class ButtonTest : public OverlayTest {
protected:
    ButtonTest() {
        // An application shut down by an earlier test silences all sound.
        SoundOn = true;
        clickSound.SetSound(std::make_unique<CountingSound>(&clicks));
        SetEngineClickSound(&clickSound);
    }
    ~ButtonTest() override {
        // The global click sound points at a member and has to be cleared before that member is
        // destroyed.
        SetEngineClickSound(nullptr);
        SoundOn = soundWasOn;
    }
    // A 10-pixel-wide one-column strip of the button's tiles at (100, 100).
    void Strip(KrButton& b, int flags) {
        // The picture is made as high as the flags need, 10 pixels per tile, so a tile's top edge
        // in the image is 10 times its index.
        const int tiles = KrButton::TileCount(flags);
        host.AddSolidPicture("/game/Pictures\\button.png", 10, 10 * tiles, 0xFF808080);
        b.InitFromStrip(flags, "button.png");
        b.SetPos(100, 100);
    }
    void MouseAt(int x, int y) {
        host.hasMouse = true;
        host.mouseX = x;
        host.mouseY = y;
    }

    const bool soundWasOn = SoundOn;
    platform::ScopedManualClock clock{10000};
    int clicks = 0;
    SoundHandle clickSound;
};

// The disabled look sits right after the others, so its index equals their number. A toggle with
// hover and a disabled look has 4 other looks and 5 tiles; switched off it shows tile 4, whose
// source starts at row 40. Styles without that look stay on tile 0.
TEST_F(ButtonTest, TileTableByStyle) {
    struct Case {
        int flags;
        int looks;
        int tiles;
    };
    const Case cases[] = {
        {0, 2, 2},
        {KrButton::kHoverHighlight, 3, 3},
        {KrButton::kDisabledLook, 2, 3},
        {KrButton::kHoverHighlight | KrButton::kDisabledLook, 3, 4},
        {KrButton::kToggle, 2, 2},
        {KrButton::kToggle | KrButton::kHoverHighlight, 4, 4},
        {KrButton::kToggle | KrButton::kDisabledLook, 2, 3},
        {KrButton::kToggle | KrButton::kHoverHighlight | KrButton::kDisabledLook, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(KrButton::EnabledStateCount(c.flags), c.looks);
        EXPECT_EQ(KrButton::DisabledState(c.flags), c.looks);
        EXPECT_EQ(KrButton::TileCount(c.flags), c.tiles);
        KrButton b;
        Strip(b, c.flags);
        EXPECT_EQ(b.GetTileCount(), c.tiles);
        EXPECT_EQ(b.GetTileHeight(), 10);
        b.SetEnabled(false);
        const bool disabledLook = (c.flags & KrButton::kDisabledLook) != 0;
        EXPECT_EQ(b.GetCurrentTile(), disabledLook ? c.looks : 0);
        EXPECT_EQ(b.CurrentStateIndex(), disabledLook ? std::min(c.looks, 4) : 0);
        EXPECT_EQ(b.GetSourceRect().top, disabledLook ? 10 * c.looks : 0);
    }
}

TEST_F(ButtonTest, RepeatLimitRejectsQuickSecondClicks) {
    KrButton b;
    Strip(b, 0);
    b.clickRepeatLimit = 500;
    // The click timer started with the button, so the first click also needs the limit to have
    // passed.
    clock->Advance(1000);
    EXPECT_TRUE(b.ClickCheck());
    clock->Advance(300);
    // The refused click does not restart the timer: the next one, 300 ms later, is measured from
    // the accepted click and passes.
    EXPECT_FALSE(b.ClickCheck());
    clock->Advance(300);  // 600 ms after the accepted click
    EXPECT_TRUE(b.ClickCheck());
    EXPECT_EQ(clicks, 2);
    // Clicks a busy update takes at once count from when they were made.
    clock->Advance(2000);
    const std::uint32_t now = clock->Now();
    // The last accepted click was 2000 ms ago, so these three fall 800, 1400 and 1700 ms after it.
    // The first passes and becomes the new reference, the second comes 600 ms later and passes,
    // and the third comes only 300 ms after that. Measured by the current clock, the second would
    // have been refused as simultaneous.
    for (const std::uint32_t madeAt : {now - 1200, now - 600, now - 300}) {
        platform::ScopedInputTime input(madeAt);
        b.ClickCheck();
    }
    EXPECT_EQ(clicks, 4) << "600 ms apart: both; 300 ms after the second: refused";
    // A paused click timer refuses clicks however much time goes by.
    b.clickTimer.Pause();
    clock->Advance(5000);
    EXPECT_FALSE(b.ClickCheck());
}

TEST_F(ButtonTest, OwnSoundAndSoundFlag) {
    int own = 0;
    SoundHandle ownSound;
    ownSound.SetSound(std::make_unique<CountingSound>(&own));
    KrButton b;
    Strip(b, 0);
    b.ownSound = &ownSound;
    EXPECT_TRUE(b.ClickCheck());
    EXPECT_EQ(own, 1);
    // The button's own sound replaces the engine's click sound; the two do not play together.
    EXPECT_EQ(clicks, 0);
    b.soundOn = false;
    // The repeat limit is 0 by default, so this click is accepted without moving the clock.
    // soundOn silences the click but does not refuse it.
    EXPECT_TRUE(b.ClickCheck());
    EXPECT_EQ(own, 1);
}

TEST_F(ButtonTest, ToggleFlipsOnEachAcceptedClick) {
    KrButton b;
    Strip(b, KrButton::kToggle | KrButton::kHoverHighlight | KrButton::kDisabledLook);
    b.clickRepeatLimit = 100000;  // toggles do not wait for the repeat limit
    std::vector<int> tiles;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(b.ClickCheck());
        tiles.push_back(b.GetCurrentTile());
    }
    // The mouse is not over the button, so off shows tile 0 and not the hover tile 2.
    EXPECT_EQ(tiles, (std::vector<int>{1, 0, 1, 0}));
    b.checked = 2;  // before its first refresh a toggle does not flip
    b.Toggle();
    EXPECT_EQ(b.GetCurrentTile(), 0);
    b.SetEnabled(false);
    EXPECT_EQ(b.GetCurrentTile(), 4);
}

TEST_F(ButtonTest, StripOverlayOfSeveralColumnsIsRefused) {
    KrTiledOverlay wide(31);
    wide.CreateImage(20, 20);
    wide.SetTiles(4, 2, 2);
    KrButton b;
    // Four tiles in two columns are 10 wide in an image 20 wide, and that mismatch is what gets
    // the overlay refused.
    EXPECT_FALSE(b.InitFromStripOverlay(wide, 0));
    KrTiledOverlay column(31);
    column.CreateImage(10, 30);
    column.SetTiles(3, 3, 1);
    EXPECT_TRUE(b.InitFromStripOverlay(column, KrButton::kHoverHighlight));
    // The same pointer on both sides shows that the image is shared, not duplicated.
    EXPECT_EQ(b.GetImage(), column.GetImage());
    EXPECT_EQ(b.styleFlags, KrButton::kHoverHighlight);
    EXPECT_EQ(b.checked, 0);
    KrButton copy;
    copy.CopyFrom(b);
    EXPECT_EQ(copy.GetTileCount(), 3);
    EXPECT_EQ(copy.styleFlags, KrButton::kHoverHighlight);
}

TEST_F(ButtonTest, MouseOverIsPixelExact) {
    KrButton b;
    std::vector<std::uint32_t> pixels(10 * 20, 0xFF808080);
    // Index 5 is column 5 of the top row, which lies at screen position (105, 100) once the button
    // is placed.
    pixels[5] = 0;  // a transparent pixel in the normal look
    SetPixels(b, 10, 20, pixels);
    b.SetTiles(2, 2, 1);
    b.SetPos(100, 100);
    MouseAt(104, 100);
    EXPECT_TRUE(b.IsMouseOverButton());
    MouseAt(105, 100);
    EXPECT_FALSE(b.IsMouseOverButton());
    // The button covers x 100 to 109, so 110 is the first column outside.
    MouseAt(110, 100);
    EXPECT_FALSE(b.IsMouseOverButton());
}

// The end pieces are 20 wide each and the 16-wide centre repeats until the asked width is covered,
// so the width is 40 plus a multiple of 16. Asking for 100 leaves 60, which takes four centres: 40
// + 64 = 104. Asking for 57 leaves 17 and takes two, giving 72; anything up to 40 gives the two
// ends alone. The two looks of 12 rows stack to 24.
TEST_F(ButtonTest, SizeableWidthTable) {
    for (int i = 1; i <= 2; ++i) {
        host.AddSolidPicture("/game/Pictures\\ui/btn_left_" + std::to_string(i) + ".png", 20, 12, 0xFF0000FF);
        host.AddSolidPicture("/game/Pictures\\ui/btn_center_" + std::to_string(i) + ".png", 16, 12, 0xFF00FF00);
        host.AddSolidPicture("/game/Pictures\\ui/btn_right_" + std::to_string(i) + ".png", 20, 12, 0xFFFF0000);
    }
    struct Case {
        int asked;
        int width;
    };
    for (const Case& c : {Case{100, 104}, Case{56, 56}, Case{57, 72}, Case{40, 40}, Case{10, 40}}) {
        SCOPED_TRACE(c.asked);
        KrSizeableButton b;
        // The blanks around the name are trimmed, as the first load checked at the end shows.
        b.Create(" ui/btn ", c.asked, 0);
        EXPECT_EQ(b.GetImageWidth(), c.width);
        EXPECT_EQ(b.GetImageHeight(), 24);
        EXPECT_EQ(b.GetTileCount(), 2);
    }
    KrSizeableButton b;
    b.Create("ui/btn.png", 100, 0);
    EXPECT_EQ(PixelAt(b, 0, 0), 0xFF0000FFu);
    // In the 104-wide strip the left end covers columns 0 to 19, the centre 20 to 83 and the right
    // end 84 to 103. Rows 13 and 23 belong to the second look.
    EXPECT_EQ(PixelAt(b, 20, 13), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(b, 83, 13), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(b, 84, 23), 0xFFFF0000u);
    EXPECT_EQ(host.loads.front().first, "/game/Pictures\\ui/btn_left_1.png");
}

// Buttons in the running engine: activation, clicks through the engine
// widget, and releases posted for buttons that may be gone.
class ButtonAppTest : public engine_testing::EngineAppFixture {
protected:
    void SetUp() override {
        StartApp();
        SetFocus(true);
        widget.Resize(0, 0, 800, 600);
        app->SetCurrentWidget(&widget);
        clock->Advance(1000);
        pixels.assign(20 * 30, 0xFF808080);
    }
    // The widget is a member of this fixture and is destroyed before the base class, so the
    // application must let go of it first.
    void TearDown() override { app->SetCurrentWidget(nullptr); }
    // A 20 x 10 button of three looks (normal, pressed, hover) at (x, y).
    void Make(KrButton& b, int x, int y) {
        b.CreateImage(20, 30);
        // The pixels are all opaque, so the pixel-exact mouse test hits anywhere inside the
        // button.
        b.GetImage()->SetBits(pixels.data(), 20, 30, true);
        b.styleFlags = KrButton::kHoverHighlight;
        b.SetTiles(3, 3, 1);
        b.SetPos(x, y);
    }
    void Pump() {
        app->PumpMessages();
        app->ReplayQueuedMessages();
    }

    std::vector<std::uint32_t> pixels;
    engine_testing::RecordingWidget widget;
};

TEST_F(ButtonAppTest, ActivationRegistersAndShowsWhileShowAndHideDoNothing) {
    KrButton b("ok");
    Make(b, 100, 100);
    b.Show();
    EXPECT_FALSE(b.IsShown());
    b.Disable();
    b.Activate("");
    // An empty name passed to Activate keeps the one given at construction.
    EXPECT_EQ(b.name, "ok");
    EXPECT_TRUE(b.IsShown());
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_TRUE(app->IsRegistered(&b));
    b.Hide();
    EXPECT_TRUE(b.IsShown());
    b.Deactivate();
    EXPECT_FALSE(b.IsShown());
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_FALSE(app->IsRegistered(&b));
    {
        KrButton gone;
        gone.Activate("gone");
        ASSERT_TRUE(app->IsRegistered(&gone));
    }
    EXPECT_TRUE(app->registeredButtons.empty());  // a destroyed button leaves the registry
}

TEST_F(ButtonAppTest, ClickThroughTheEngineWidget) {
    KrButton b;
    Make(b, 100, 100);
    b.Activate("go");
    app->widgetManager->MouseMove(105, 105);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kHover);
    app->widgetManager->MouseDown(105, 105, 1);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kPressed);
    app->widgetManager->MouseUp(105, 105, 1);
    EXPECT_EQ(widget.released, std::vector<EngineButton*>{&b});
    // The pointer is still over the button when it is let go, so the refresh picks hover and not
    // normal.
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kHover);
    b.Deactivate();
}

// Three releases are posted, but only the one for kept may arrive: gone is destroyed before the
// queue is pumped, and inactive was never registered. If reborn lands on the address gone had, it
// is registered there, so looking up the address alone would hand it a release meant for another
// button.
TEST_F(ButtonAppTest, APostedReleaseReachesOnlyALiveRegisteredButton) {
    auto kept = std::make_unique<KrButton>();
    auto gone = std::make_unique<KrButton>();
    KrButton inactive;
    Make(*kept, 0, 0);
    Make(*gone, 30, 0);
    kept->Activate("kept");
    gone->Activate("gone");
    app->PostButtonRelease(kept.get());
    app->PostButtonRelease(gone.get());
    app->PostButtonRelease(&inactive);
    gone.reset();
    auto reborn = std::make_unique<KrButton>();  // may take the old address
    reborn->Activate("reborn");
    Pump();
    EXPECT_EQ(widget.released, std::vector<EngineButton*>{kept.get()});
    kept->Deactivate();
    reborn->Deactivate();
}

}  // namespace
