/*
 * Drives KrButton and KrSizeableButton through clicks, hover calls and mouse positions, then reads
 * back the shown tile, the registry and the play counts. The fixture installs its registry and two
 * counting sounds as process-wide state before a test body runs and removes them afterwards. Most
 * tests first build a one-column strip of tiles at (100, 100), so a tile number, a source row and
 * a mouse hit can all be worked out by hand. Time comes from a manual clock that moves only when a
 * test advances it.
 */
#include "engine/kr_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/sizeable_button.h"
#include "engine/testing/overlay_fixture.h"
#include "platform/clock.h"
#include "sound/sound_handle.h"

namespace {

using engine_testing::OverlayTest;

// A sound that counts its plays.
class CountingSound : public CDirectSound {
public:
    // The counter is borrowed, not owned, so it has to outlive the sound.
    explicit CountingSound(int* plays) : CDirectSound({}, 0, nullptr), plays_(plays) {}
    HRESULT Play(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t) override {
        ++*plays_;
        return 0;
    }

private:
    int* plays_;
};

// Records what the registry is told.
class FakeRegistry : public ButtonRegistry {
public:
    void SetButtonRegistered(KrButton* button, bool on) override {
        // Erasing first keeps one entry per button even when it is registered twice, and makes
        // switching off an unknown button do nothing.
        std::erase(buttons, button);
        if (on) buttons.push_back(button);
    }
    bool IsButtonRegistered(const KrButton* button) const override {
        return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
    }
    std::vector<KrButton*> buttons;
};

class ButtonTest : public OverlayTest {
protected:
    ButtonTest() {
        // The body runs after the members are built, so the process-wide pointers set here refer
        // to live objects.
        SetButtonRegistry(&registry);
        clickSound.SetSound(std::make_unique<CountingSound>(&clicks));
        hoverSound.SetSound(std::make_unique<CountingSound>(&hovers));
        KrButton::SetClickSound(&clickSound);
        KrButton::SetHoverSound(&hoverSound);
    }
    ~ButtonTest() override {
        // The shared pointers are cleared while the members still exist; otherwise a later button
        // could reach a destroyed sound or registry.
        KrButton::SetClickSound(nullptr);
        KrButton::SetHoverSound(nullptr);
        SetButtonRegistry(nullptr);
    }
    // A 10-pixel-wide one-column strip of the button's tiles at (100, 100).
    void Strip(KrButton& b, int flags) {
        const int tiles = KrButton::TileCount(flags);
        // Tiles are stacked 10 pixels apart, so tile n starts at row 10 * n; five tiles make a
        // picture of 10 x 50.
        host.AddSolidPicture("/game/Pictures\\button.png", 10, 10 * tiles, 0xFF808080);
        b.InitFromStrip(flags, "button.png");
        b.SetPos(100, 100);
    }
    void MouseAt(int x, int y) {
        host.hasMouse = true;
        host.mouseX = x;
        host.mouseY = y;
    }

    platform::ScopedManualClock clock{10000};
    FakeRegistry registry;
    // The counters stand before the sound handles because members are destroyed in reverse order
    // and the sounds hold the counters' addresses.
    int clicks = 0;
    int hovers = 0;
    SoundHandle clickSound;
    SoundHandle hoverSound;
};

TEST_F(ButtonTest, TileTableByStyle) {
    struct Case {
        int flags;
        // The number of looks while enabled, which is also the index of the disabled tile because
        // that tile comes after them.
        int looks;
        int tiles;
    };
    // Hover adds one look to a plain button but two to a toggle, one for each checked state. Hover
    // with the disabled look gives looks 0 to 2 and the disabled tile 3, so 4 tiles.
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
        // Without its own disabled tile a disabled button stays on tile 0. With all three flags
        // the disabled tile is 4 and its source starts at row 40.
        EXPECT_EQ(b.GetCurrentTile(), disabledLook ? c.looks : 0);
        EXPECT_EQ(b.CurrentStateIndex(), disabledLook ? std::min(c.looks, 4) : 0);
        EXPECT_EQ(b.GetSourceRect().top, disabledLook ? 10 * c.looks : 0);
    }
}

TEST_F(ButtonTest, ActivationRegistersAndShowsWhileShowAndHideDoNothing) {
    KrButton b("ok");
    Strip(b, 0);
    b.Show();
    EXPECT_FALSE(b.IsShown());
    // Disabled beforehand so that the enabled check below proves that activation enables the
    // button.
    b.Disable();
    b.Activate("");
    EXPECT_EQ(b.name, "ok");
    EXPECT_TRUE(b.IsShown());
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_TRUE(registry.IsButtonRegistered(&b));
    b.Hide();
    EXPECT_TRUE(b.IsShown());
    b.Deactivate();
    EXPECT_FALSE(b.IsShown());
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_FALSE(registry.IsButtonRegistered(&b));
    {
        // The button dies at the end of this scope while still registered, with no Deactivate
        // call.
        KrButton gone;
        gone.Activate("gone");
        ASSERT_EQ(registry.buttons.size(), 1u);
    }
    EXPECT_TRUE(registry.buttons.empty());  // a destroyed button leaves the registry
}

TEST_F(ButtonTest, RepeatLimitRejectsQuickSecondClicks) {
    KrButton b;
    Strip(b, 0);
    b.clickRepeatLimit = 500;
    // Moves beyond the 500 ms limit so that the first click is accepted.
    clock->Advance(1000);
    EXPECT_TRUE(b.ClickCheck());
    clock->Advance(300);
    // 300 ms is under the limit. A refused click must not restart the timer: counted from here,
    // the next click would also come after only 300 ms and be refused.
    EXPECT_FALSE(b.ClickCheck());
    clock->Advance(300);  // 600 ms after the accepted click
    EXPECT_TRUE(b.ClickCheck());
    // Three calls but two sounds: the refused click is silent.
    EXPECT_EQ(clicks, 2);
    // A paused timer gains no time, so even 5000 ms on the clock does not reach the limit.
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
    // The button's own sound replaces the shared click sound instead of playing along with it.
    b.ownSound = &ownSound;
    EXPECT_TRUE(b.ClickCheck());
    EXPECT_EQ(own, 1);
    EXPECT_EQ(clicks, 0);
    // The flag silences the sound only; the click itself is still accepted.
    b.soundOn = false;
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
    // The toggle starts unchecked, so the first click shows tile 1 and the following ones
    // alternate.
    EXPECT_EQ(tiles, (std::vector<int>{1, 0, 1, 0}));
    b.checked = 2;  // before its first refresh a toggle does not flip
    b.Toggle();
    // The fourth click left tile 0, so tile 0 here means that Toggle changed nothing.
    EXPECT_EQ(b.GetCurrentTile(), 0);
    b.SetEnabled(false);
    // A hover toggle has four enabled looks, tiles 0 to 3, which puts the disabled tile at 4.
    EXPECT_EQ(b.GetCurrentTile(), 4);
}

TEST_F(ButtonTest, HoverLooksAndHoverSound) {
    KrButton b;
    Strip(b, KrButton::kHoverHighlight);
    // Inside the button, which covers 10 x 10 pixels from (100, 100).
    MouseAt(105, 105);
    b.HoverUpdate(true);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kHover);
    b.HoverUpdate(true);  // no change of look, no second sound
    EXPECT_EQ(hovers, 1);
    MouseAt(300, 300);
    b.HoverUpdate(false);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kNormal);
    b.pressed = true;
    b.HoverUpdate(true);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kPressed);
    b.HoverUpdate(false);
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kNormal);
    // The pressed look takes precedence over hover, and reaching it plays no hover sound, so the
    // count stays at 1.
    EXPECT_EQ(hovers, 1);
    MouseAt(105, 105);
    // RefreshState finds the hover from the mouse position, where HoverUpdate is told it by its
    // argument.
    EXPECT_TRUE(b.RefreshState());
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kHover);
    b.inputEnabled = false;  // a button without input shows no hover
    b.RefreshState();
    EXPECT_EQ(b.GetCurrentTile(), KrButton::kNormal);

    KrButton t;
    Strip(t, KrButton::kToggle | KrButton::kHoverHighlight);
    t.checked = 1;
    t.HoverUpdate(true);
    EXPECT_EQ(t.GetCurrentTile(), KrButton::kToggleOnHover);
    t.HoverUpdate(false);
    EXPECT_EQ(t.GetCurrentTile(), KrButton::kPressed);
    t.ShowPressedLook();
    EXPECT_EQ(t.GetCurrentTile(), KrButton::kToggleOnHover);
    // RestoreLook returns to the plain checked tile even though the mouse position is still over
    // the button.
    t.RestoreLook();
    EXPECT_EQ(t.GetCurrentTile(), KrButton::kPressed);
}

TEST_F(ButtonTest, StripOverlayOfSeveralColumnsIsRefused) {
    KrTiledOverlay wide(31);
    wide.CreateImage(20, 20);
    // The arguments are tile count, rows and columns; two columns cannot serve as a strip.
    wide.SetTiles(4, 2, 2);
    KrButton b;
    EXPECT_FALSE(b.InitFromStripOverlay(wide, 0));
    KrTiledOverlay column(31);
    column.CreateImage(10, 30);
    column.SetTiles(3, 3, 1);
    EXPECT_TRUE(b.InitFromStripOverlay(column, KrButton::kHoverHighlight));
    // The button takes over the overlay's image itself, not a copy of its pixels.
    EXPECT_EQ(b.GetImage(), column.GetImage());
    EXPECT_EQ(b.styleFlags, KrButton::kHoverHighlight);
    EXPECT_EQ(b.checked, 0);
    KrButton copy;
    copy.CopyFrom(b);
    EXPECT_EQ(copy.GetTileCount(), 3);
    EXPECT_EQ(copy.styleFlags, KrButton::kHoverHighlight);
}

TEST_F(ButtonTest, PostedReleaseFindsOnlyLiveButtons) {
    auto b = std::make_unique<KrButton>();
    // The serial is read while the button lives, since it is the only key left for the lookup
    // after destruction.
    const std::uint64_t serial = b->Serial();
    EXPECT_EQ(KrButton::FindLive(serial), b.get());
    b.reset();
    EXPECT_EQ(KrButton::FindLive(serial), nullptr);
    KrButton next;  // even at the same address, a new button has a new serial
    EXPECT_NE(next.Serial(), serial);
}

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
    // The two ends take 20 pixels each and centre pieces of 16 are added until the asked width is
    // covered. For 100, the remaining 60 need 4 pieces: 40 + 64 = 104. For 57, 17 need 2 pieces:
    // 72. At 40 or less only the ends remain.
    for (const Case& c : {Case{100, 104}, Case{56, 56}, Case{57, 72}, Case{40, 40}, Case{10, 40}}) {
        SCOPED_TRACE(c.asked);
        KrSizeableButton b;
        b.Create(" ui/btn ", c.asked, 0);
        EXPECT_EQ(b.GetImageWidth(), c.width);
        // Two tiles of 12 rows each, one above the other.
        EXPECT_EQ(b.GetImageHeight(), 24);
        EXPECT_EQ(b.GetTileCount(), 2);
    }
    KrSizeableButton b;
    b.Create("ui/btn.png", 100, 0);
    EXPECT_EQ(PixelAt(b, 0, 0), 0xFF0000FFu);
    // Rows 12 to 23 belong to the second tile. The centre runs from x 20 to 83, so these checks
    // touch both of its borders and the first column of the right end.
    EXPECT_EQ(PixelAt(b, 20, 13), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(b, 83, 13), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(b, 84, 23), 0xFFFF0000u);
    // The first load came from the name with spaces around it, so this also shows that they were
    // trimmed.
    EXPECT_EQ(host.loads.front().first, "/game/Pictures\\ui/btn_left_1.png");
}

}  // namespace
