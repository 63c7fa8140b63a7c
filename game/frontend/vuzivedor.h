#pragma once
// The town of Vuzivedor (state 8), the game's home between matches: a map of
// 29 locations.  The four play locations start Arcade (The Gate), Karma (The
// Temple), Puzzle (University) and Factory (Power Station); the others are
// bought in the town's shop with the coins games earn; the eight factory
// imps build themselves as factory groups are completed.
//
// The screen is always in one mode: the map, the shop, a 60-update slide
// between them, or a construction.  Input during a slide, construction,
// selection flight, glorp wipe or screen fade is dropped.
//
// What the town keeps in the player's profile: "BOUGHT_LOC<i>",
// "HasVistiedLocation_<i>", "LastMapLocation", "FactoryLevelsCompleted",
// "HasBeenShopping", "ShoppingReminderCount", and in [COINS] "TotalCoins"
// and "CoinsEarnedThisGame".  Values read from it are clamped before use.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/kr_button.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/text/text_box.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/threads/kr_event.h"
#include "foundation/time/tick_count.h"
#include "game/app/kr_game_app.h"
#include "game/frontend/glorp_people.h"
#include "game/frontend/location_selector.h"
#include "game/frontend/town_locations.h"
#include "game/screen/score_counter.h"

class Vuzivedor : public KrGameApp::State, public KrEvent {
public:
    // A picture of the map (a building, an icon), kept in arrays.
    struct MapPicture : KrOverlay {
        MapPicture() : KrOverlay(31) {}
    };

    static constexpr int kSlideUpdates = 60;
    static constexpr int kBigConstruction = 300;
    static constexpr int kSmallConstruction = 120;
    // Two clicks on the picked place at most this far apart start its
    // mode: a double click at a person's pace, the desktop's usual time.
    static constexpr std::uint32_t kDoubleClickMs = 500;
    static constexpr int kShopSlots = 3;
    static constexpr int kEscape = 27;
    static constexpr const char* kSelectFirst = "PLEASE SELECT A LOCATION FIRST";
    static constexpr const char* kTooFewCoins =
        "SORRY. YOU DON'T HAVE ENOUGH COINS. EARN MORE BY PLAYING AVAILABLE LEVELS.";

    // The popup that advertises a play location not yet bought.
    class LocationPopup : public KrOverlay {
    public:
        LocationPopup();
        void Fill(const std::string& name, const std::string& price, const std::string& prompt, const KrOverlay& icon);
        void OnMove(int dx, int dy) override;
        void SetTransparency(int percent) override;
        void Draw(Pyxa::Graphics& g) override;
        // The parts drawn over the background (public for the layout and tests).
        KrTextBox name, price, prompt;
        KrOverlay icon;
        std::int32_t fade = 0;
    };

    // Overlays without a picture of their own that draw the town's marker
    // and construction stars in their place among the layers.
    class NewMarkerOverlay : public KrOverlay {
    public:
        NewMarkerOverlay() : KrOverlay(7) {}
        void Draw(Pyxa::Graphics& g) override;
    };
    class RevealStarsOverlay : public KrOverlay {
    public:
        RevealStarsOverlay() : KrOverlay(7) {}
        void Draw(Pyxa::Graphics& g) override;
    };

    struct ShopSlot {
        std::int32_t location = -1;
        bool visible = false;
        KrOverlay frame{10};
        KrFontButton button;
        KrOverlay icon{8};
    };

    Vuzivedor();
    ~Vuzivedor() override;

    // ---- The state.
    void Init() override;
    void Enter() override;
    void Leave(int next) override;
    void Tick() override;
    void HandleKey(int keyCode) override;
    void OnButtonReleased(EngineButton* button) override;
    void LeftClick(int x, int y) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;
    // The screen fader's arrival (a fade to the title or the factory map).
    void OnEvent(KrEvent* sender, int code) override;

    // ---- Locations.
    void LoadLocations();
    void PlaceBoughtBuildings();
    // Buys (or, for an imp, builds) location i.
    void Construct(int index);
    void SettleCoins();
    void SpendCoins(std::int32_t amount);
    // The coins the shop may spend: shown + pending addition - pending subtraction.
    std::int64_t AvailableCoins() const;
    void ShowSelectedLocation();
    void PopulateTown();

    // ---- Layout and modes.
    void LayoutToolbars();
    void LayoutButtons();
    void SlideMapIn();
    void SlideMapOut();
    void SlideShopIn();
    void SlideShopOut();
    bool IsAnimating() const { return mapIn != 0 || shopIn != 0 || shopOut != 0 || mapOut != 0 || construction != 0; }
    bool IsSelectionFlying() const;
    // True while input is dropped (glorp wipe, screen fade, slide, construction).
    bool InputBlocked() const;

    // ---- The shop and its construction.
    void FillShop();
    void UpdateShopHover(int x, int y);
    void ShowPurchasePopup();
    void HidePurchasePopup();
    void Buy(int slot);
    void StartConstruction();
    void StepConstruction();
    void SpawnConstructionBits();
    void DrawRevealStars(Pyxa::Graphics& g);

    // ---- Popups and the marker.
    void ShowLocationPopup(int index);
    void HideLocationPopup();
    void LayoutLocationPopup();
    void DrawNewMarker(Pyxa::Graphics& g);
    // The first selectable location not yet visited, or -1.
    int MarkedLocation() const;

    // ---- State (public for the town's tests).
    bool purchaseMade = false;
    bool shopMode = false;
    std::int32_t blinkTick = 0;
    std::int32_t blinkPhase = 0;
    std::int32_t hovered = -1;
    std::int32_t selected = -1;
    std::int32_t mapIn = 0, shopIn = 0, shopOut = 0, mapOut = 0, construction = 0;
    std::int32_t constructionTarget = 0;
    town::Locations locations;

    std::array<MapPicture, town::kLocationCount>& Buildings() { return buildings_; }
    std::array<MapPicture, 3>& BrokenBuildings() { return broken_; }
    std::array<LocationSelector, town::kHighlightCount>& Highlights() { return highlights_; }
    std::array<ShopSlot, kShopSlots>& Slots() { return slots_; }
    LocationPopup& Popup() { return popup_; }
    GlorpPeople& NearCrowd() { return nearCrowd_; }
    GlorpPeople& FarCrowd() { return farCrowd_; }
    CashDisplay& Cash() { return cash_; }
    KrFontButton& ExitButton() { return exit_; }
    KrFontButton& ShopButton() { return shop_; }
    KrFontButton& BackButton() { return back_; }
    KrButton& PlayButton() { return play_; }
    KrOverlay& FirstVisitInstructions() { return firstVisit_; }
    KrOverlay& SelectedIcon() { return selectedIcon_; }
    KrTextBox& PanelName() { return panelName_; }
    KrOverlay& PurchasePopup() { return purchaseBack_; }
    KrTextBox& PurchasePrice() { return purchasePrice_; }
    KrOverlay& LocationToolbar() { return locationBar_; }
    KrOverlay& ButtonToolbar() { return buttonBar_; }
    KrOverlay& MoneyToolbar() { return moneyBar_; }
    KrOverlay& ShopToolbar() { return shopBar_; }

private:
    // Flips every element between shown and hidden (Enter, then Leave).
    void ShowAll(bool show);
    void TakeArt(KrOverlay& overlay, const std::string& path, int layer);
    void MakeToolbarButton(KrFontButton& button, const char* strip, const char* caption);
    void StartFlight(int index);
    // A click on the picked place: the second of a double click plays it.
    void ClickPicked();
    void PlaySound(const char* file);
    void StartFactoryProgress(int previousState);
    void ShowShoppingReminder();
    void Slide(KrOverlay& overlay, int counter, bool up, bool fromTop = false);
    int ProfileInt(const char* key);
    void EndGuide();

    std::array<MapPicture, town::kLocationCount> buildings_;
    std::array<MapPicture, town::kLocationCount> icons_;
    std::array<MapPicture, 3> broken_;
    std::array<LocationSelector, town::kHighlightCount> highlights_;
    KrOverlay background_{21};
    KrOverlay locationBar_{13}, moneyBar_{10}, buttonBar_{13}, instructions_{13}, shopBar_{13};
    KrOverlay firstVisit_{9};
    KrOverlay selectedIcon_{8};
    KrOverlay purchaseBack_{13};
    KrOverlay purchaseIcon_{13};
    std::array<ShopSlot, kShopSlots> slots_;
    LocationPopup popup_;
    GlorpPeople nearCrowd_, farCrowd_;
    CashDisplay cash_;
    KrTextBox panelName_, panelShadow_, panelKind_, panelDescription_;
    KrTextBox purchaseName_, purchaseShadow_, purchaseKindNote_, purchasePrice_, purchaseText_;
    KrFontButton exit_, shop_, back_;
    KrButton play_;
    KrTiledOverlay playStrip_{31};
    KrTickCount doubleClick_{false, false};  // since the last click on the picked place
    bool firstClickCounted_ = false;          // that click may begin a double click
    NewMarkerOverlay marker_;
    RevealStarsOverlay stars_;
    KrTiledOverlay markerImage_{7};
    KrTiledOverlay starImage_{7};
    KrTiledOverlay cloudImage_{31};
    KrTiledOverlay toolImage_{31};
    bool shown_ = false;
    bool groupCompleted_ = false;
    std::int32_t previousState_ = -1;
};
