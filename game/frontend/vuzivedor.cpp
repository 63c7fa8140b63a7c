/*
 * Runs the town map, where the player picks a place, starts its game or goes shopping. Enter reads
 * the profile, settles the coins, places the buildings and starts the first slide; Leave takes it
 * all down. In between, Tick works through countdown counters: one stage runs per update, and a
 * slide that reaches zero sets off what follows. Mouse moves mark the outline under the pointer
 * and clicks act on that mark, so moves must be handled first. Input is ignored during animations,
 * and buttons, Escape and double clicks all end in OnButtonReleased.
 */
#include "game/frontend/vuzivedor.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/particle_system.h"
#include "engine/effects/screen_fader.h"
#include "game/app/difficulty.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/construction_bit.h"
#include "game/pieces/playing_base.h"
#include "game/frontend/screen_fade.h"
#include "game/screen/factory_guide.h"
#include "game/screen/glorp_fader.h"
#include "game/screen/particle_presets.h"
#include "platform/input_time.h"
#include "sound/sound_handle.h"

namespace {

constexpr const char* kFolder = "states/vuzivedor/";
constexpr const char* kSong = "music/vuzivedor_song.ogg";
constexpr const char* kCoinSound = "states/playing/frenzy/coin.ogg";
constexpr const char* kConstructionSound = "states/vuzivedor/construction.ogg";
// Twenty pixels below the bottom edge of the 600-pixel screen, where the toolbars wait before
// sliding in.
constexpr int kOffScreenY = 620;
constexpr int kButtonFlags = 3;  // hover look and disabled look: four tiles
constexpr int kGuideReminderPage = 6;
// Fits a signed 32-bit integer, so an amount clamped to it survives the casts to int32 in
// SettleCoins and SpendCoins.
constexpr std::int64_t kMostCoins = 999999999;

std::string Art(const std::string& name) { return std::string(kFolder) + name; }

// The spawn areas of the two crowds.
const GlorpPeople::SpawnArea kNearAreas[] = {
    {378, 254, 406, 283, 5}, {601, 202, 621, 219, 2}, {625, 216, 646, 235, 2}, {634, 239, 657, 260, 3},
    {139, 336, 161, 349, 3}, {227, 187, 259, 211, 3}, {357, 195, 368, 209, 2}, {116, 350, 129, 359, 2},
    {236, 222, 322, 246, 4}, {405, 265, 450, 284, 4}, {176, 259, 204, 276, 2}, {98, 240, 123, 282, 5},
    {182, 168, 207, 184, 2}, {47, 268, 76, 349, 10}, {0, 222, 43, 355, 10},  {47, 432, 85, 446, 3},
};
const GlorpPeople::SpawnArea kFarAreas[] = {
    {59, 358, 104, 372, 3}, {169, 305, 210, 338, 4}, {216, 276, 256, 315, 3}, {268, 307, 379, 317, 5},
    {688, 233, 791, 253, 10},
};

// The imps of the factory colour groups 1..8.
constexpr int kImpOfGroup[9] = {-1, 15, 16, 17, 18, 20, 19, 21, 22};

}  // namespace

Vuzivedor::Vuzivedor() : KrEvent() {
    // Lower layers lie nearer the viewer: the background goes on 21, buildings on 20, the near
    // crowd on 16, and the outlines on 7 in front of the icons on 8.
    for (KrOverlay& b : buildings_) b.SetLayer(20);
    for (KrOverlay& i : icons_) i.SetLayer(8);
    for (KrOverlay& b : broken_) b.SetLayer(20);
    for (LocationSelector& h : highlights_) h.SetLayer(7);
    nearCrowd_.SetLayer(16);
    farCrowd_.SetLayer(21);
    cash_.SetLayer(8);
    popup_.SetLayer(13);
}

Vuzivedor::~Vuzivedor() = default;

// ---- Profile.

int Vuzivedor::ProfileInt(const char* key) { return TheApp().GetProfileInt(nullptr, key); }

// ---- One-time set-up.

void Vuzivedor::TakeArt(KrOverlay& overlay, const std::string& path, int layer) {
    TuzzlesBase& app = TheApp();
    // Art that is already loaded is copied; the file is read only when there is none or it holds
    // no picture.
    if (KrOverlay* art = app.FindLoadedArt(path); art != nullptr && art->HasImage()) {
        overlay.CopyAttributes(*art);
    } else {
        overlay.LoadImage(path);
    }
    // Set after either path, so the layer given by the caller stands whatever the source overlay
    // carried.
    overlay.SetLayer(layer);
    overlay.SetPos(0, 0);
}

void Vuzivedor::MakeToolbarButton(KrFontButton& button, const char* strip, const char* caption) {
    TuzzlesBase& app = TheApp();
    // The cast gives null both for art that is not loaded and for art that is not tiled; either
    // way the button reads the strip from its file.
    auto* tiles = dynamic_cast<KrTiledOverlay*>(app.FindLoadedArt(Art(strip)));
    if (tiles == nullptr || !button.InitFromStripOverlay(*tiles, kButtonFlags)) button.InitFromStrip(kButtonFlags, Art(strip));
    button.SetFont(app.m_fntMono14);
    button.SetCaption(caption);
    button.SetLayer(8);
    button.RefreshState();
}

void Vuzivedor::Init() {
    TuzzlesBase& app = TheApp();
    TakeArt(background_, Art("back.png"), 21);
    TakeArt(locationBar_, Art("location_toolbar.png"), 13);
    TakeArt(moneyBar_, Art("money_toolbar.png"), 10);
    TakeArt(buttonBar_, Art("button_toolbar.png"), 13);
    TakeArt(instructions_, Art("instructions.png"), 13);
    TakeArt(shopBar_, Art("button_toolbar_shop.png"), 13);
    TakeArt(firstVisit_, Art("initial_instructions.png"), 9);
    TakeArt(purchaseBack_, Art("purchase_popup_back.png"), 13);
    TakeArt(cash_.coinIcon, Art("coin.png"), 8);
    cash_.SetFonts(&app.m_fntCash, &app.m_fntCashSmall);
    for (int i = 0; i < town::kLocationCount; ++i) {
        const std::string key = town::LocationKey(i);
        // The gate has an icon but no building picture, so its overlay stays empty.
        if (i != town::kTheGate) TakeArt(buildings_[static_cast<std::size_t>(i)], Art("locations/" + key + ".png"), 20);
        TakeArt(icons_[static_cast<std::size_t>(i)], Art("icons/" + key + ".png"), 8);
    }
    for (int b = 0; b < 3; ++b) {
        // The order must agree with town::BrokenIndex, which LoadLocations uses to pick from
        // broken_; swapping two entries would show the wrong ruin.
        static const int kOwners[3] = {town::kTheTemple, town::kPowerStation, town::kUniversity};
        TakeArt(broken_[static_cast<std::size_t>(b)], Art(std::string("locations/") + town::BrokenKey(kOwners[b]) + ".png"),
                20);
    }
    for (int h = 0; h < town::kHighlightCount; ++h) {
        TakeArt(highlights_[static_cast<std::size_t>(h)], Art(std::string("highlights/") + town::HighlightKey(h) + ".png"),
                7);
        // MouseInput passes this threshold to HitTest, so nearly transparent pixels around an
        // outline do not count as a hit.
        highlights_[static_cast<std::size_t>(h)].SetHitAlphaThreshold(32);
    }
    const auto takeStrip = [&](KrTiledOverlay& strip, const char* name, int count, int rows, int columns) {
        // Hands the strip its own layer back, so TakeArt leaves it unchanged. The tiles are cut
        // once the picture is there; the count is rows times columns, as in 4 x 7 = 28.
        TakeArt(strip, Art(name), strip.GetLayer());
        strip.SetTiles(count, rows, columns);
    };
    takeStrip(markerImage_, "new.png", 6, 2, 3);
    takeStrip(starImage_, "reveal_star.png", 1, 1, 1);
    takeStrip(cloudImage_, "building_cloud.png", 1, 1, 1);
    takeStrip(toolImage_, "hammer_saw.png", 2, 1, 2);
    takeStrip(nearCrowd_.Image(), "little_glorps.png", 28, 4, 7);
    // The far crowd reuses the near crowd's picture, which therefore has to be loaded first.
    farCrowd_.Image().CopyAttributes(nearCrowd_.Image());
    farCrowd_.Image().SetTiles(28, 4, 7);

    // The location panel's texts, then the purchase popup's; a name's
    // shadow has a font of its own, recoloured.
    const struct {
        KrTextBox* box;
        int width, height;
        const KrMonoFont& font;
        std::uint32_t colour;
        bool ownFont, wrap;
    } texts[] = {
        {&panelName_, 198, 44, app.m_fntMono14, 0xFFFFFF, false, false},
        {&panelShadow_, 198, 44, app.m_fntMono14, 0x623B3C, true, false},
        {&panelKind_, 267, 35, app.m_fntMono12, 0xFFFFFF, false, false},
        {&panelDescription_, 268, 100, app.m_fntMono12, 0xFFEBF5, false, true},
        {&purchaseName_, 198, 34, app.m_fntMono14, 0xFFFFFF, false, false},
        {&purchaseShadow_, 198, 34, app.m_fntMono14, 0x623B3C, true, false},
        {&purchaseKindNote_, 267, 32, app.m_fntMono12, 0xDCFFDC, false, false},
        {&purchasePrice_, 267, 32, app.m_fntMono12, 0xDCFFFF, false, false},
        {&purchaseText_, 267, 99, app.m_fntMono12, 0xFFFFFF, false, true},
    };
    for (const auto& t : texts) {
        // Texts with their own font can be recoloured without changing the font that the other
        // boxes share.
        if (t.ownFont) {
            t.box->CreateWithOwnFont(t.width, t.height, t.font);
        } else {
            t.box->Create(t.width, t.height, t.font);
        }
        t.box->SetTextColour(t.colour);
        t.box->SetWrap(t.wrap);
        t.box->SetLayer(13);
    }

    MakeToolbarButton(exit_, "btn_toolbar.png", "EXIT");
    MakeToolbarButton(shop_, "btn_toolbar_green.png", "SHOP");
    MakeToolbarButton(back_, "btn_toolbar.png", "BACK");
    for (ShopSlot& slot : slots_) {
        TakeArt(slot.frame, Art("purchase_back.png"), 10);
        MakeToolbarButton(slot.button, "btn_toolbar.png", "UNSET");
        slot.icon.SetLayer(8);
    }
    // The PLAY button's four looks are one picture, cut here.
    TakeArt(playStrip_, Art("btn_play.png"), 8);
    playStrip_.SetTiles(4, 4, 1);
    // Cut from the strip already loaded above; the file is read again only if that fails.
    if (!play_.InitFromStripOverlay(playStrip_, kButtonFlags)) play_.InitFromStrip(kButtonFlags, Art("btn_play.png"));
    play_.SetLayer(8);
    play_.RefreshState();

    LayoutLocationPopup();
}

// ---- Enter and leave.

void Vuzivedor::ShowAll(bool show) {
    // A repeated call does nothing, so overlays are not shown or hidden twice.
    if (show == shown_) return;
    shown_ = show;
    const auto flip = [show](KrOverlay& o) {
        if (show) {
            o.Show();
        } else {
            o.Hide();
        }
    };
    for (KrOverlay* o : {&background_, &locationBar_, &moneyBar_, &buttonBar_, &instructions_, &shopBar_, &firstVisit_,
                         &selectedIcon_, &purchaseBack_, &purchaseIcon_, static_cast<KrOverlay*>(&popup_),
                         static_cast<KrOverlay*>(&nearCrowd_), static_cast<KrOverlay*>(&farCrowd_),
                         static_cast<KrOverlay*>(&cash_), static_cast<KrOverlay*>(&marker_),
                         static_cast<KrOverlay*>(&stars_)}) {
        flip(*o);
    }
    // Each name's shadow goes in first, so the name is drawn over it.
    for (KrTextBox* box : {&panelShadow_, &panelName_, &panelKind_, &panelDescription_, &purchaseShadow_, &purchaseName_,
                           &purchaseKindNote_, &purchasePrice_, &purchaseText_}) {
        flip(*box);
    }
    for (KrOverlay& b : buildings_) flip(b);
    for (KrOverlay& b : broken_) flip(b);
    for (LocationSelector& h : highlights_) flip(h);
    for (ShopSlot& slot : slots_) {
        flip(slot.frame);
        flip(slot.icon);
    }
    for (KrFontButton* button : {&exit_, &shop_, &back_, &slots_[0].button, &slots_[1].button, &slots_[2].button}) {
        if (show) {
            // Activate wants a caption, so each button is given back the one it already has.
            button->Activate(button->Caption());
        } else {
            button->Deactivate();
        }
    }
    if (show) {
        play_.Activate("PLAY");
    } else {
        play_.Deactivate();
    }
    // Enabled, the marker and stars overlays decide themselves whether they draw.
    marker_.Enable();
    stars_.Enable();
    nearCrowd_.Enable();
    farCrowd_.Enable();
    cash_.Enable();
    background_.Enable();
    // The first-visit note, the selected icon and the buildings are missing here on purpose:
    // Enter, ShowSelectedLocation and PlaceBoughtBuildings enable those according to the player's
    // progress.
    for (KrOverlay* o : {&locationBar_, &moneyBar_, &buttonBar_, &instructions_, &shopBar_}) o->Enable();
    for (KrTextBox* box : {&panelName_, &panelShadow_, &panelKind_, &panelDescription_}) box->Enable();
}

void Vuzivedor::Enter() {
    TuzzlesBase& app = TheApp();
    // Read while the application still reports the state being left; StartFactoryProgress needs it
    // to tell a finished factory group from an ordinary visit.
    previousState_ = app.CurrentStateIndex();
    purchaseMade = false;
    shopMode = false;
    blinkTick = 0;
    blinkPhase = 0;
    mapIn = shopIn = shopOut = mapOut = construction = 0;
    constructionTarget = 0;
    hovered = -1;
    for (LocationSelector& h : highlights_) h.SetLayer(7);
    ShowAll(true);

    selected = ProfileInt("LastMapLocation");
    // A stored place outside the table counts as none, so later lookups by this index stay within
    // it. With no place chosen, the first-visit note is shown.
    if (selected < 0 || selected >= town::kLocationCount) selected = -1;
    if (selected == -1) {
        firstVisit_.Enable();
    } else {
        firstVisit_.Disable();
    }
    groupCompleted_ = false;
    // Must come before LoadLocations, which reads the level count that this call may raise.
    StartFactoryProgress(previousState_);

    LoadLocations();
    // Places and coins come first because the panel, the shop and the crowds are built from them.
    // The toolbars are laid out before the buttons, whose positions are taken from the bars.
    SettleCoins();
    ShowSelectedLocation();
    LayoutToolbars();
    FillShop();
    LayoutButtons();
    // Starts the countdown that SlideMapIn works down, one step per update.
    mapIn = kSlideUpdates;
    HidePurchasePopup();
    PopulateTown();

    if (groupCompleted_) {
        const int completed = std::clamp(ProfileInt("FactoryLevelsCompleted"), 0, 72);
        // Sixteen levels give 16 / 8 - 1 = 1 and the first imp in the table, 72 give 8 and the
        // last. Eight levels give 0, so the first group finished brings no imp.
        const int group = completed / 8 - 1;
        if (group >= 1 && group <= 8) {
            Construct(kImpOfGroup[group]);
            // Tick serves the slide first, so the building work begins only when the bars have
            // arrived.
            construction = kBigConstruction;
            PlaySound(kConstructionSound);
        }
    }

    // The waterfall and its mist, and the factory's steam once it runs.
    if (app.m_pParticlePrototypes != nullptr) {
        ParticlePrototypes& p = *app.m_pParticlePrototypes;
        Overlays& bank = app.m_Overlays;
        KrParticleSystem& system = app.m_ParticleSystems[0];
        KrParticleSystem::AddEmitter(p.m_WaterfallParticle, p.m_WaterfallEmitter, system, &bank.Steam, 545, 74);
        KrParticleSystem::AddEmitter(p.m_WaterfallMistParticle, p.m_WaterfallMistEmitter, system, &bank.Mist, 542, 122);
        // Eight levels are one finished group. Both vents share one emitter preset, whose strength
        // LoadLocations has already set from the number of groups.
        if (ProfileInt("FactoryLevelsCompleted") >= 8) {
            KrParticleSystem::AddEmitter(p.m_SteamParticle, p.m_SteamEmitter, system, &bank.Steam, 227, 258);
            KrParticleSystem::AddEmitter(p.m_SteamParticle, p.m_SteamEmitter, system, &bank.Steam, 187, 298);
        }
    }
    // The song from its start at the music's own level: the fade on the way
    // out of the last visit left the stream at the fade's last step.
    if (SoundHandle* song = app.FindLoadedSound(kSong)) {
        song->Stop();
        song->RestartLoop();
    }
    ShowShoppingReminder();
    // The town at rest draws every other update, as the title does: its
    // walkers, water and steam move as smoothly, at half the drawing.
    app.minDrawInterval = TuzzlesBase::kRestingDrawInterval;
}

void Vuzivedor::StartFactoryProgress(int previousState) {
    TuzzlesBase& app = TheApp();
    // Without a playing state of the expected type, or after a game of another mode, there is no
    // factory progress to record.
    const auto* playing = dynamic_cast<const PlayingBase*>(app.GetState(kPlayingState));
    if (playing == nullptr || playing->gameType != kFactoryGame) return;
    const int level = app.m_Game.level;
    // The level is the next one to play, so a group has just ended at 9, 17 and so on: (9 - 1) % 8
    // is 0. The end of the whole factory arrives from the factory map instead, at level 73.
    const bool groupEnd = previousState == kPlayingState && (level - 1) % 8 == 0;
    const bool allDone = previousState == kFactoryIntroState && level == 73;
    if (!groupEnd && !allDone) return;
    const int completed = std::clamp(ProfileInt("FactoryLevelsCompleted"), 0, 72);
    // Progress only grows. Level 17 with 8 stored writes 16 and marks the group as completed;
    // level 9 with 16 stored changes nothing. Level 1 also passes the test above but stops here,
    // since 0 is not more than any stored count.
    if (level - 1 > completed && level - 1 <= 72) {
        app.SetProfileInt(nullptr, "FactoryLevelsCompleted", level - 1);
        groupCompleted_ = true;
    }
}

void Vuzivedor::ShowShoppingReminder() {
    TuzzlesBase& app = TheApp();
    if (app.GetProfileFlag(nullptr, "HasBeenShopping")) return;
    // No reminder until the player can pay for the bridge. The total read here already includes
    // the coins that SettleCoins moved in.
    if (app.GetTotalCoins() < locations[town::kGlorpBridge].price) return;
    const int count = std::max(0, ProfileInt("ShoppingReminderCount"));
    // Shown on the first eligible visit and then on every fourth, at counts 0, 4, 8 and so on. The
    // count goes up even when the guide is not shown.
    if (count % 4 == 0 && app.m_pFactoryGuide != nullptr) {
        app.m_pFactoryGuide->SetPage(kGuideReminderPage, false, false);
        if (!app.m_pFactoryGuide->IsShown()) {
            app.m_pFactoryGuide->Enable();
            app.m_pFactoryGuide->Show();
        }
    }
    if (count < 1000000) app.SetProfileInt(nullptr, "ShoppingReminderCount", count + 1);
}

void Vuzivedor::EndGuide() {
    TuzzlesBase& app = TheApp();
    if (app.m_pFactoryGuide != nullptr && app.m_pFactoryGuide->IsShown()) {
        app.m_pFactoryGuide->Disable();
        app.m_pFactoryGuide->Hide();
    }
}

void Vuzivedor::Leave(int next) {
    (void)next;
    TuzzlesBase& app = TheApp();
    // Ends the half-rate drawing set by Enter, which would otherwise carry over into the next
    // state.
    app.minDrawInterval = 0;
    EndGuide();
    if (SoundHandle* song = app.FindLoadedSound(kSong)) song->FadeOut(1000);
    // The list owns its sprites. It is cleared right after the deletion, so no dangling pointers
    // stay behind for the next state.
    for (GameSprite* sprite : app.m_ObjectList) delete sprite;
    app.m_ObjectList.clear();
    ShowAll(false);
    for (KrParticleSystem& system : app.m_ParticleSystems) system.RemoveAllEmitters();
    nearCrowd_.Clear();
    farCrowd_.Clear();
}

// ---- Locations.

void Vuzivedor::LoadLocations() {
    TuzzlesBase& app = TheApp();
    const int completed = std::clamp(ProfileInt("FactoryLevelsCompleted"), 0, 72);
    // The places go back to their defaults first; the loop below then lays the player's purchases
    // and visits over them.
    town::ResetLocations(locations, completed);
    for (LocationSelector& h : highlights_) h.Disable();
    for (KrOverlay& b : broken_) {
        b.SetTransparency(0);
        b.Disable();
        b.SetLayer(20);
    }
    const int groups = completed / 8 - 1;
    // With 24 levels the strength is 24 / 8 - 1 = 2, and with all 72 it is 8. Below eight levels
    // the value is -1 and the preset is left as it is.
    if (groups >= 0 && app.m_pParticlePrototypes != nullptr) {
        app.m_pParticlePrototypes->m_SteamEmitter.SetStrength(static_cast<std::uint32_t>(std::min(groups, 8)));
    }
    for (int i = 0; i < town::kLocationCount; ++i) {
        town::Location& l = locations[static_cast<std::size_t>(i)];
        buildings_[static_cast<std::size_t>(i)].SetLayer(l.kind == "DECORATIVE" ? 18 : 20);
        // The gate counts as bought from the start, without a flag in the profile.
        const bool bought = i == town::kTheGate || app.GetProfileFlag(nullptr, ("BOUGHT_LOC" + std::to_string(i)).c_str());
        // Null for a place whose outline number is out of range; both branches below allow for
        // that.
        LocationSelector* highlight =
            l.highlight >= 0 && l.highlight < town::kHighlightCount ? &highlights_[static_cast<std::size_t>(l.highlight)]
                                                                     : nullptr;
        if (bought) {
            l.bought = true;
            l.forSale = false;
            if (highlight != nullptr) {
                highlight->SetPos(l.highlightX, l.highlightY);
                highlight->Enable();
                // The pointer may have moved off while the outline was not being updated, so an
                // old hover mark is removed and the outline made fully transparent.
                const bool over = highlight->IsMouseOver();
                if (highlight->hovered && !over) {
                    highlight->fade = 0;
                    highlight->SetTransparency(100);
                }
                highlight->hovered = over;
            }
        } else if (highlight != nullptr) {
            // The outline is placed but not enabled, because MouseInput still needs its rectangle
            // to show the popup of a place that cannot be selected. A place with a ruin shows it
            // where the building will stand.
            highlight->SetPos(l.highlightX, l.highlightY);
            const int broken = town::BrokenIndex(i);
            if (broken >= 0) {
                KrOverlay& b = broken_[static_cast<std::size_t>(broken)];
                b.SetPos(l.buildingX, l.buildingY);
                b.Enable();
            }
        }
        // StartFlight writes this key with the same spelling; changing it in one place would lose
        // the visits already stored in profiles.
        l.visited = app.GetProfileFlag(nullptr, ("HasVistiedLocation_" + std::to_string(i)).c_str());
    }
    // Runs after the loop so that the rules see the bought and visited flags of all the places,
    // not only of those with a lower index.
    town::ApplyUnlockRules(locations);
    PlaceBoughtBuildings();
}

void Vuzivedor::PlaceBoughtBuildings() {
    for (int i = 0; i < town::kLocationCount; ++i) {
        town::Location& l = locations[static_cast<std::size_t>(i)];
        KrOverlay& building = buildings_[static_cast<std::size_t>(i)];
        // Places not bought, and those without a building, show nothing and do not become
        // selectable here.
        if (!l.bought || !l.hasBuilding) {
            building.Disable();
            continue;
        }
        building.SetPos(l.buildingX, l.buildingY);
        building.Enable();
        if (town::IsPlayable(l)) l.selectable = true;
    }
}

std::int64_t Vuzivedor::AvailableCoins() const {
    // What the player really has, including coins still being counted up or down on screen. The
    // sum is formed in 64 bits.
    return static_cast<std::int64_t>(cash_.shownCoins) + cash_.toAdd - cash_.toRemove;
}

void Vuzivedor::SettleCoins() {
    TuzzlesBase& app = TheApp();
    const std::int64_t earned = std::clamp<std::int64_t>(app.GetProfileInt("COINS", "CoinsEarnedThisGame"), 0, kMostCoins);
    const std::int64_t total = std::clamp<std::int64_t>(app.GetProfileInt("COINS", "TotalCoins"), 0, kMostCoins);
    // With 100 in total and 30 earned, 130 is stored at once, while the display starts at 100 with
    // 30 still to add. Leaving during the count-up therefore loses no coins. At the limit only the
    // part that fits is added.
    const std::int64_t settled = std::min(total + earned, kMostCoins);
    cash_.shownCoins = static_cast<std::int32_t>(total);
    cash_.toAdd = static_cast<std::int32_t>(settled - total);
    cash_.toRemove = 0;
    app.SetProfileInt("COINS", "TotalCoins", static_cast<int>(settled));
    // Cleared once the coins are in the total, or the next visit would add them again.
    app.SetProfileInt("COINS", "CoinsEarnedThisGame", 0);
}

void Vuzivedor::SpendCoins(std::int32_t amount) {
    // Pending coins are included before the price comes off: 100 shown plus 30 to add, less 50,
    // leaves 80. The display jumps there and the count-up ends. A larger amount leaves 0, not a
    // debt.
    const std::int64_t left = std::clamp<std::int64_t>(AvailableCoins() - amount, 0, kMostCoins);
    cash_.shownCoins = static_cast<std::int32_t>(left);
    cash_.toAdd = 0;
    cash_.toRemove = 0;
    TheApp().SetProfileInt("COINS", "TotalCoins", static_cast<int>(left));
}

void Vuzivedor::ShowSelectedLocation() {
    // With no place selected, the panel is emptied so that it does not keep the last place's
    // texts.
    if (selected < 0 || selected >= town::kLocationCount) {
        selectedIcon_.Disable();
        for (KrTextBox* box : {&panelName_, &panelShadow_, &panelKind_, &panelDescription_}) box->SetText("");
        return;
    }
    const town::Location& l = locations[static_cast<std::size_t>(selected)];
    panelName_.SetText(l.name);
    panelShadow_.SetText(l.name);
    panelKind_.SetText(l.kind);
    panelDescription_.SetText(l.description);
    selectedIcon_.CopyAttributes(icons_[static_cast<std::size_t>(selected)]);
    // Set again because the copied icon may have brought its own attributes.
    selectedIcon_.SetLayer(8);
    selectedIcon_.Enable();
    selectedIcon_.SetPos(locationBar_.GetX() + 221, locationBar_.GetY() + 12);
}

void Vuzivedor::PopulateTown() {
    farCrowd_.Clear();
    nearCrowd_.Clear();
    for (const auto& area : kNearAreas) nearCrowd_.AddSpawnArea(area);
    for (const auto& area : kFarAreas) farCrowd_.AddSpawnArea(area);
    int living = 0;
    for (const town::Location& l : locations) {
        // The crowds grow with the town: five such places give ten walkers near and five far,
        // besides the fixed ones. The areas are added first, as Spawn needs somewhere to put them.
        if ((l.selectable || l.bought) && l.populates) ++living;
    }
    nearCrowd_.Spawn(2 * living, locations[town::kGlorpBurger].bought);
    nearCrowd_.AddFixedGlorps();
    farCrowd_.Spawn(living, false);
}

// ---- Layout and slides.

void Vuzivedor::LayoutToolbars() {
    // Slide moves the bars vertically only, so the x positions set here last for the whole visit.
    // The instructions wait above the screen, the other bars below it.
    moneyBar_.SetPos(0, kOffScreenY);
    buttonBar_.SetPos(110, kOffScreenY);
    locationBar_.SetPos(800 - locationBar_.ScaledWidth(), kOffScreenY);
    instructions_.SetPos(800 - instructions_.ScaledWidth(), -instructions_.ScaledHeight());
    shopBar_.SetPos(800 - shopBar_.ScaledWidth(), kOffScreenY);
    const int slotX[kShopSlots] = {267, 444, 621};
    for (int k = 0; k < kShopSlots; ++k) slots_[static_cast<std::size_t>(k)].frame.SetPos(slotX[k], kOffScreenY);
}

void Vuzivedor::LayoutButtons() {
    // Buttons and texts hang at fixed offsets from their bars. Each slide step calls this again,
    // or they would be left behind.
    const KrPoint b = buttonBar_.GetPos();
    exit_.SetPos(b.x + 49, b.y + 35);
    shop_.SetPos(b.x + 141, b.y + 35);
    play_.SetPos(b.x + 239, b.y + 6);
    back_.SetPos(167, shopBar_.GetY() + 5);
    const KrPoint l = locationBar_.GetPos();
    firstVisit_.SetPos(l.x + 15, l.y + 12);
    panelName_.SetPos(l.x + 21, l.y + 20);
    // One pixel right of and below the name, which makes the shadow.
    panelShadow_.SetPos(l.x + 22, l.y + 21);
    panelKind_.SetPos(l.x + 21, l.y + 66);
    panelDescription_.SetPos(l.x + 21, l.y + 103);
    selectedIcon_.SetPos(l.x + 221, l.y + 12);
    cash_.centreX = moneyBar_.GetX() + 77;
    cash_.topY = moneyBar_.GetY() + 10;
    cash_.SetPos(moneyBar_.GetX() + 77, moneyBar_.GetY() + 10);
    for (ShopSlot& slot : slots_) {
        slot.button.SetPos(slot.frame.GetX() + 77, slot.frame.GetY() + 8);
        slot.icon.SetPos(slot.frame.GetX() + 5, slot.frame.GetY() + 6);
    }
}

void Vuzivedor::Slide(KrOverlay& overlay, int counter, bool in, bool fromTop) {
    // The counter runs from kSlideUpdates down to 1. The square root moves a bar quickly at first
    // and then slows it; at 1 it gives exactly 1, so the bar ends on its resting place or fully
    // out.
    const double s = std::sqrt(std::max(0.0, 1.0 - (counter - 1) / static_cast<double>(kSlideUpdates)));
    const double f = in ? s : 1.0 - s;
    const int h = overlay.ScaledHeight();
    if (fromTop) {
        overlay.SetPos(overlay.GetX(), static_cast<int>(-h + h * f));
    } else {
        // A bar 100 high rests at 500: f = 0 puts it at 620, f = 0.5 at 560 and f = 1 at 500.
        const double rest = 600 - h;
        overlay.SetPos(overlay.GetX(), static_cast<int>(kOffScreenY + (rest - kOffScreenY) * f));
    }
}

void Vuzivedor::SlideMapIn() {
    // Takes the value before the decrement, so Slide sees 1 and not 0 on the last step. The other
    // slides do the same.
    const int c = mapIn--;
    for (KrOverlay* bar : {&moneyBar_, &buttonBar_, &locationBar_}) Slide(*bar, c, true);
    Slide(instructions_, c, true, true);
    LayoutButtons();
    if (mapIn == 0) {
        shopMode = false;
        // Reads the places again as the map becomes active, which also checks the outlines against
        // the pointer's present position.
        LoadLocations();
    }
}

void Vuzivedor::SlideMapOut() {
    const int c = mapOut--;
    for (KrOverlay* bar : {&moneyBar_, &buttonBar_, &locationBar_}) Slide(*bar, c, false);
    Slide(instructions_, c, false, true);
    LayoutButtons();
    if (mapOut == 0) {
        // Cleared as the shop is about to open, so that SlideShopOut can tell whether something
        // was bought on this visit.
        purchaseMade = false;
        shopIn = kSlideUpdates;
    }
}

void Vuzivedor::SlideShopIn() {
    HidePurchasePopup();
    const int c = shopIn--;
    Slide(shopBar_, c, true);
    Slide(moneyBar_, c, true);
    for (ShopSlot& slot : slots_) {
        // Slots with nothing to offer stay below the screen.
        if (slot.visible) Slide(slot.frame, c, true);
    }
    LayoutButtons();
    if (shopIn == 0) {
        shopMode = true;
        if (KrOrvexApp* app = KrOrvexApp::Instance()) {
            int x = 0;
            int y = 0;
            // The pointer may already rest on a slot, and without a mouse move nothing would
            // report it, so the position is asked for here.
            app->GetMousePos(&x, &y);
            UpdateShopHover(x, y);
        }
    }
}

void Vuzivedor::SlideShopOut() {
    // The popup of the slot under the pointer goes with the shop (Escape
    // leaves the pointer where it was).
    HidePurchasePopup();
    const int c = shopOut--;
    Slide(shopBar_, c, false);
    Slide(moneyBar_, c, false);
    for (ShopSlot& slot : slots_) {
        if (slot.visible) Slide(slot.frame, c, false);
    }
    LayoutButtons();
    if (shopOut != 0) return;
    // Without a purchase the map comes straight back; with one, the building work comes first.
    if (!purchaseMade) {
        mapIn = kSlideUpdates;
    } else {
        StartConstruction();
    }
}

bool Vuzivedor::IsSelectionFlying() const {
    // One outline in flight is enough to hold back the mouse handling in MouseInput and the choice
    // of another place in LeftClick.
    return std::any_of(highlights_.begin(), highlights_.end(), [](const LocationSelector& h) { return h.IsFlying(); });
}

bool Vuzivedor::InputBlocked() const {
    TuzzlesBase* app = TheAppOrNull();
    // With the application gone there is nothing to act on, so input counts as blocked.
    if (app == nullptr) return true;
    if (app->m_pGlorpFader != nullptr) {
        const GlorpFader::Phase phase = app->m_pGlorpFader->GetPhase();
        // Only the growing and wobbling phases block. While the wipe drips away from this screen,
        // the player can already act.
        if (phase == GlorpFader::kGrow || phase == GlorpFader::kWobble) return true;
    }
    // A fade with a listener has a change of state waiting at its end, and a click must not start
    // a second one.
    return app->m_ScreenFader.HasListeners() || IsAnimating();
}

// ---- The per-update dispatch.

void Vuzivedor::Tick() {
    TuzzlesBase& app = TheApp();
    if (app.m_pFactoryGuide != nullptr) app.m_pFactoryGuide->Animate();
    // The phase moves on every tenth update and runs through 0, 1 and 2.
    if (++blinkTick > 9) {
        blinkTick = 0;
        blinkPhase = (blinkPhase + 1) % 3;
    }
    std::vector<GameSprite*>& objects = app.m_ObjectList;
    // Finished bits are removed before the update loop, so it does not touch deleted sprites. The
    // iterator comes from erase, since the old one is no longer valid. Sprites of other types
    // stay.
    for (auto it = objects.begin(); it != objects.end();) {
        auto* bit = dynamic_cast<ConstructionBit*>(*it);
        if (bit != nullptr && bit->finished) {
            delete bit;
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    for (GameSprite* sprite : objects) sprite->Update();

    // Only one stage runs per update, in this order. During slides and building work the crowds,
    // the coin count and the outlines stand still.
    if (mapIn != 0) {
        SlideMapIn();
    } else if (mapOut != 0) {
        SlideMapOut();
    } else if (shopIn != 0) {
        SlideShopIn();
    } else if (shopOut != 0) {
        SlideShopOut();
    } else if (construction != 0) {
        StepConstruction();
        SpawnConstructionBits();
    } else {
        cash_.Update();
        const std::uint32_t elapsed = GetElapsed();
        nearCrowd_.Update(elapsed);
        farCrowd_.Update(elapsed);
        for (LocationSelector& h : highlights_) h.Update();
        if (popup_.IsEnabled()) {
            // The popup fades in over 50 updates: transparency 100 at fade 0, 50 at 25, and 0 from
            // 50 onwards.
            popup_.SetTransparency(100 - static_cast<int>(std::min(popup_.fade / 50.0, 1.0) * 100.0));
            ++popup_.fade;
        }
    }
}

// ---- Input.

void Vuzivedor::HandleKey(int keyCode) {
    if (InputBlocked() || keyCode != kEscape) return;
    // Escape acts as a release of BACK in the shop or EXIT on the map, so it goes through the same
    // checks in OnButtonReleased.
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->PostButtonRelease(shopMode ? &back_ : &exit_);
}

void Vuzivedor::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    (void)leftHeld;
    (void)rightHeld;
    if (InputBlocked() || IsSelectionFlying()) return;
    TuzzlesBase& app = TheApp();
    if (app.m_pFactoryGuide != nullptr && app.m_pFactoryGuide->IsShown()) return;
    if (shopMode) {
        UpdateShopHover(x, y);
        return;
    }
    for (int i = 0; i < town::kLocationCount; ++i) {
        const town::Location& l = locations[static_cast<std::size_t>(i)];
        if (l.highlight < 0 || l.highlight >= town::kHighlightCount) continue;
        const LocationSelector& h = highlights_[static_cast<std::size_t>(l.highlight)];
        // A place that cannot be selected answers with its popup, tested by rectangle because its
        // outline may be disabled. The popup is built on entry only, not on each move, and the
        // outlines below are skipped.
        if (!l.selectable && PointInRect(h.GetRect(), x, y)) {
            if (hovered != i) {
                hovered = i;
                ShowLocationPopup(i);
            }
            return;
        }
        // Reached when the pointer is no longer over the place whose popup is open.
        if (popup_.IsEnabled() && hovered == i) HideLocationPopup();
    }
    LocationSelector* over = nullptr;
    for (LocationSelector& h : highlights_) {
        // The first outline hit wins, so at most one is hovered where they overlap; the others
        // start to fade. The sound plays on entry only.
        if (over == nullptr && h.IsEnabled() && h.HitTest(KrPoint{x, y}, h.GetHitAlphaThreshold())) {
            over = &h;
            if (!h.hovered) {
                h.hovered = true;
                PlaySound("UI/button_over.ogg");
            }
        } else if (h.hovered) {
            h.StartFade();
        }
    }
}

void Vuzivedor::LeftClick(int x, int y) {
    if (InputBlocked()) return;
    if (IsSelectionFlying()) {
        // The outline flies for 400 ms: the second click of a double click
        // on the place comes meanwhile.  Other places wait for it.
        if (selected < 0 || selected >= town::kLocationCount) return;
        const int highlight = locations[static_cast<std::size_t>(selected)].highlight;
        if (highlight < 0 || highlight >= town::kHighlightCount) return;
        // Tested against the outline's home position, since the outline itself has already moved
        // away from under the pointer.
        if (highlights_[static_cast<std::size_t>(highlight)].HomeContains(x, y)) ClickPicked();
        return;
    }
    for (int i = 0; i < town::kLocationCount; ++i) {
        const town::Location& l = locations[static_cast<std::size_t>(i)];
        if (!l.selectable || l.highlight < 0 || l.highlight >= town::kHighlightCount) continue;
        // Relies on the mark set by MouseInput; the click's own coordinates are not tested here.
        if (!highlights_[static_cast<std::size_t>(l.highlight)].hovered) continue;
        // A click on another place selects it. A click on the selected place counts towards a
        // double click.
        if (i != selected) {
            StartFlight(i);
            return;
        }
        ClickPicked();
        return;
    }
}

void Vuzivedor::ClickPicked() {
    // Measured from when the player clicked: a busy update takes both clicks at once.
    const std::uint32_t ago = platform::InputAge();
    if (firstClickCounted_ && doubleClick_.ElapsedAt(ago) < kDoubleClickMs) {
        firstClickCounted_ = false;  // a third click begins no new pair
        // The second click in time acts as a release of PLAY, so the game starts on the same path
        // as with the button.
        if (KrOrvexApp* app = KrOrvexApp::Instance()) app->PostButtonRelease(&play_);
        return;
    }
    firstClickCounted_ = true;
    doubleClick_.Restart(ago);
}

void Vuzivedor::StartFlight(int index) {
    TuzzlesBase& app = TheApp();
    town::Location& l = locations[static_cast<std::size_t>(index)];
    selected = index;
    // The outline number is used unchecked, so callers must pass a place with a valid one, as
    // LeftClick does.
    highlights_[static_cast<std::size_t>(l.highlight)].StartFly();
    PlaySound("UI/button_click.ogg");
    app.SetProfileFlag(nullptr, ("HasVistiedLocation_" + std::to_string(index)).c_str());
    l.visited = true;
    app.SetProfileInt(nullptr, "LastMapLocation", index);
    firstVisit_.Disable();
    ShowSelectedLocation();
    // The selecting click is also the first of a pair, so a double click on a new place selects it
    // and starts its game.
    firstClickCounted_ = true;
    doubleClick_.Restart(platform::InputAge());
}

void Vuzivedor::OnButtonReleased(EngineButton* button) {
    TuzzlesBase& app = TheApp();
    // Tested before InputBlocked, so the guide can be closed while the bars are still sliding in.
    if (app.m_pFactoryGuide != nullptr && button == &app.m_pFactoryGuide->button) {
        app.m_pFactoryGuide->Close();
        return;
    }
    if (InputBlocked()) return;
    if (button == &exit_) {
        // The state changes when the fade reports back: it notifies this object, and OnEvent
        // passes that on to FollowScreenFade.
        app.m_ScreenFader.FadeToAndNotify(30, 100, this, kIntroState);
    } else if (button == &shop_) {
        if (!app.GetProfileFlag(nullptr, "HasBeenShopping")) app.SetProfileFlag(nullptr, "HasBeenShopping");
        // Filled before the map slides out, so the slots are ready when the shop slides in.
        FillShop();
        mapOut = kSlideUpdates;
    } else if (button == &back_) {
        shopOut = kSlideUpdates;
    } else if (button == &play_) {
        const int type = town::GameTypeOf(selected);
        // No selection, or a place without a game, gives a negative type; the player gets a
        // message and no game starts.
        if (type < 0) {
            ShowOnceMessage(kSelectFirst, 2, nullptr);
            return;
        }
        app.StartGame(type);
    } else {
        for (int k = 0; k < kShopSlots; ++k) {
            if (button == &slots_[static_cast<std::size_t>(k)].button) Buy(k);
        }
    }
}

void Vuzivedor::OnEvent(KrEvent* sender, int code) {
    (void)code;
    FollowScreenFade(sender);
}

void Vuzivedor::PlaySound(const char* file) {
    // A sound that is not loaded is skipped silently, so a missing effect does not disturb the
    // screen.
    if (SoundHandle* sound = TheApp().FindLoadedSound(file)) {
        sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    }
}
