// The town's shop: three slots offering what is for sale, the purchase
// popup, buying, and the construction that follows on the map.

#include <algorithm>
#include <cmath>

#include "foundation/math/kr_math.h"
#include "game/app/difficulty.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/construction_bit.h"
#include "game/frontend/vuzivedor.h"
#include "sound/sound_handle.h"

namespace {

// Runs the shop from offer to finished building. FillShop puts locations into the slots,
// UpdateShopHover opens and closes the purchase popup, and Buy hands an affordable slot to
// Construct, which records the purchase and the target. StartConstruction then sets the countdown
// that StepConstruction runs down, while the clouds, tools and stars take their timing from the
// same count. Construct has to come before StartConstruction, because the target decides whether
// the long or the short construction runs.
constexpr int kShopButtonFlags = 3;

void Play(const char* file) {
    if (SoundHandle* sound = TheApp().FindLoadedSound(file)) {
        sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    }
}

// A strip already loaded is used first; if it is absent, is not tiled or is refused by the button,
// the strip is taken from its path instead.
void TakeButtonTiles(KrFontButton& button, const char* strip) {
    const std::string path = std::string("states/vuzivedor/") + strip;
    auto* tiles = dynamic_cast<KrTiledOverlay*>(TheApp().FindLoadedArt(path));
    if (tiles == nullptr || !button.InitFromStripOverlay(*tiles, kShopButtonFlags)) button.InitFromStrip(kShopButtonFlags, path);
    button.RefreshState();
}

}  // namespace

// Takes the first three locations for sale in index order; further ones wait until an earlier one
// is bought and the shop is filled again.
void Vuzivedor::FillShop() {
    int offered[kShopSlots] = {-1, -1, -1};
    int count = 0;
    for (int i = 0; i < town::kLocationCount && count < kShopSlots; ++i) {
        if (locations[static_cast<std::size_t>(i)].forSale) offered[count++] = i;
    }
    const std::int64_t available = AvailableCoins();
    for (int k = 0; k < kShopSlots; ++k) {
        ShopSlot& slot = slots_[static_cast<std::size_t>(k)];
        slot.visible = k < count;
        // A hidden slot keeps its old location and button, so visible has to be tested before a
        // slot is used, as UpdateShopHover and Buy do.
        if (!slot.visible) continue;
        slot.location = offered[k];
        const town::Location& l = locations[static_cast<std::size_t>(slot.location)];
        // The red strip marks a price above the available coins; a price equal to them keeps the
        // normal one.
        TakeButtonTiles(slot.button, l.price > available ? "btn_toolbar_red.png" : "btn_toolbar.png");
        slot.button.SetCaption(town::ShopPriceText(l.price));
        slot.icon.CopyAttributes(icons_[static_cast<std::size_t>(slot.location)]);
        slot.icon.SetLayer(8);
        slot.icon.Enable();
    }
}

void Vuzivedor::UpdateShopHover(int x, int y) {
    for (int k = 0; k < kShopSlots; ++k) {
        const ShopSlot& slot = slots_[static_cast<std::size_t>(k)];
        if (!slot.visible || !PointInRect(slot.button.GetRect(), x, y)) continue;
        // The popup is filled only when the pointer reaches a different slot, not at every move
        // within the same one.
        if (hovered != k) {
            hovered = k;
            ShowPurchasePopup();
        }
        return;
    }
    HidePurchasePopup();
}

void Vuzivedor::ShowPurchasePopup() {
    if (hovered < 0 || hovered >= kShopSlots) return;
    const ShopSlot& slot = slots_[static_cast<std::size_t>(hovered)];
    if (slot.location < 0 || slot.location >= town::kLocationCount) return;
    const town::Location& l = locations[static_cast<std::size_t>(slot.location)];
    purchaseBack_.SetPos(slot.frame.GetX() - 204, slot.frame.GetY() - 338);
    // All the parts are placed from the back's position, so they follow the slot: a frame at 300,
    // 400 puts the back at 96, 62 and the name at 218, 109.
    const KrPoint p = purchaseBack_.GetPos();
    purchaseName_.SetText(l.name);
    purchaseShadow_.SetText(l.name);
    purchaseKindNote_.SetText(l.kindNote);
    purchasePrice_.SetText(town::PriceText(l.price));
    purchaseText_.SetText(l.shopText);
    purchaseIcon_.CopyAttributes(icons_[static_cast<std::size_t>(slot.location)]);
    purchaseIcon_.SetLayer(13);
    purchaseName_.SetPos(p.x + 122, p.y + 47);
    // The same text one pixel right of and below the name makes its shadow, so the two offsets
    // have to change together.
    purchaseShadow_.SetPos(p.x + 123, p.y + 48);
    purchaseKindNote_.SetPos(p.x + 53, p.y + 93);
    purchasePrice_.SetPos(p.x + 53, p.y + 127);
    purchaseText_.SetPos(p.x + 53, p.y + 162);
    purchaseIcon_.SetPos(p.x + 45, p.y + 36);
    purchaseBack_.Enable();
    purchaseIcon_.Enable();
    for (KrTextBox* box : {&purchaseName_, &purchaseShadow_, &purchaseKindNote_, &purchasePrice_, &purchaseText_}) {
        box->Enable();
    }
}

void Vuzivedor::HidePurchasePopup() {
    // Without this reset, returning to the same slot would look like no change to UpdateShopHover
    // and the popup would stay hidden.
    hovered = -1;
    purchaseBack_.Disable();
    purchaseIcon_.Disable();
    for (KrTextBox* box : {&purchaseName_, &purchaseShadow_, &purchaseKindNote_, &purchasePrice_, &purchaseText_}) {
        box->Disable();
    }
}

void Vuzivedor::Buy(int k) {
    if (k < 0 || k >= kShopSlots) return;
    const ShopSlot& slot = slots_[static_cast<std::size_t>(k)];
    if (!slot.visible || slot.location < 0 || slot.location >= town::kLocationCount) return;
    const int index = slot.location;
    // Refusal comes before any change, so coins, flags and slots stay as they were. Having exactly
    // the price is enough.
    if (TheApp().GetTotalCoins() < locations[static_cast<std::size_t>(index)].price) {
        Play("states/playing/frenzy/coin.ogg");
        ShowOnceMessage(kTooFewCoins, 1, nullptr);
        return;
    }
    Play("states/vuzivedor/buy.ogg");
    Construct(index);
    HidePurchasePopup();
    shopOut = kSlideUpdates;
    // Stays set while the building goes up; for a small building StepConstruction clears it when
    // the shop returns.
    purchaseMade = true;
    hovered = -1;
    popup_.Disable();
}

void Vuzivedor::Construct(int index) {
    if (index < 0 || index >= town::kLocationCount) return;
    town::Location& l = locations[static_cast<std::size_t>(index)];
    constructionTarget = index;
    l.bought = true;
    l.forSale = false;
    l.hasBuilding = true;
    if (town::IsPlayable(l)) l.selectable = true;
    // The key is the plain index after the prefix, such as BOUGHT_LOC1 for location 1, so
    // renumbering locations would attach stored purchases to other places.
    TheApp().SetProfileFlag(nullptr, ("BOUGHT_LOC" + std::to_string(index)).c_str());
    // A factory imp is built through this same path but costs no coins.
    if (!l.factoryImp) SpendCoins(l.price);
    // The building starts invisible, and StepConstruction fades it in from there.
    buildings_[static_cast<std::size_t>(index)].SetTransparency(100);
    // The rules work on the locations just updated, so they run after the flags are set; the next
    // FillShop can then offer what this purchase unlocked.
    town::ApplyUnlockRules(locations);
    PlaceBoughtBuildings();
}

void Vuzivedor::StartConstruction() {
    nearCrowd_.Disable();
    farCrowd_.Disable();
    // The clamp keeps the array index valid even when no target is set: -1 becomes 0.
    const town::Location& l = locations[static_cast<std::size_t>(std::clamp(constructionTarget, 0, town::kLocationCount - 1))];
    if (l.bigProject) {
        construction = kBigConstruction;
        Play("states/vuzivedor/construction.ogg");
    } else {
        construction = kSmallConstruction;
        Play("states/vuzivedor/new_building.ogg");
    }
}

void Vuzivedor::StepConstruction() {
    const int target = std::clamp(constructionTarget, 0, town::kLocationCount - 1);
    const town::Location& l = locations[static_cast<std::size_t>(target)];
    // The count drops before use, so the first step already shows some progress and the last one,
    // at 0, both completes the fade and runs the ending below. Calling this with the count at 0
    // would skip the fade and run the ending again.
    const int b = --construction;
    const int duration = l.bigProject ? kBigConstruction : kSmallConstruction;
    if (b >= 0) {
        const int c = b < duration ? b * 100 / duration : 100;
        // The new building comes as the count runs down: its transparency
        // is the share of the construction still to go.
        buildings_[static_cast<std::size_t>(target)].SetTransparency(c);
        // A ruin fades out as its replacement fades in: with a quarter of the construction done,
        // the building's transparency is 75 and the ruin's 25. A negative index means the location
        // has no ruin.
        const int broken = town::BrokenIndex(target);
        if (broken >= 0) broken_[static_cast<std::size_t>(broken)].SetTransparency(100 - c);
    }
    if (construction <= 0) {
        construction = 0;
        if (!l.factoryImp) {
            PopulateTown();
            nearCrowd_.Enable();
            farCrowd_.Enable();
            // A big project ends on the map with the location panel, a small one back in the shop.
            // The slots are refilled before the shop slides in, so it arrives with the new offers.
            if (l.bigProject) {
                ShowSelectedLocation();
                mapIn = kSlideUpdates;
            } else {
                FillShop();
                purchaseMade = false;
                shopIn = kSlideUpdates;
            }
        }
    }
    LayoutButtons();
}

void Vuzivedor::SpawnConstructionBits() {
    // Zero needs its own test because it is also divisible by 30. A running count spawns one cloud
    // and one tool at each multiple, such as 90, 60 and 30.
    if (construction == 0 || construction % 30 != 0) return;
    const int target = std::clamp(constructionTarget, 0, town::kLocationCount - 1);
    if (!locations[static_cast<std::size_t>(target)].bigProject) return;
    const KrOverlay& building = buildings_[static_cast<std::size_t>(target)];
    // The bits scatter up to 0.3 of the size to either side of the centre: for a building 200
    // wide, at most 60 left or right.
    const int w = static_cast<int>(0.3 * building.ScaledWidth());
    const int h = static_cast<int>(0.3 * building.ScaledHeight());
    const int cx = building.GetCenterX();
    const int cy = building.GetCenterY();
    TuzzlesBase& app = TheApp();

    auto cloud = std::make_unique<ConstructionBit>(7);
    cloud->Image().CopyAttributes(cloudImage_);
    cloud->Image().SetTiles(1, 1, 1);
    cloud->Start(cx + RandomInt(-w, w), cy + RandomInt(-h, h), 0.2, 300);
    // release() gives up the pointer, so from here the object belongs to the list and is not
    // deleted by this function.
    app.m_ObjectList.push_back(cloud.release());

    auto tool = std::make_unique<ConstructionBit>(7);
    tool->Image().CopyAttributes(toolImage_);
    tool->Image().SetTiles(2, 1, 2);
    tool->Image().SetTile(RandomInt(0, 1));
    tool->Start(cx + RandomInt(-w, w), cy + RandomInt(-h, h), 0.3, 200);
    app.m_ObjectList.push_back(tool.release());
}

void Vuzivedor::DrawRevealStars(Pyxa::Graphics& g) {
    if (construction == 0) return;
    const int target = std::clamp(constructionTarget, 0, town::kLocationCount - 1);
    if (locations[static_cast<std::size_t>(target)].bigProject || !starImage_.HasImage()) return;
    const KrOverlay& building = buildings_[static_cast<std::size_t>(target)];
    const double r0 = std::max(building.ScaledWidth(), building.ScaledHeight());
    const int e = construction;
    // p runs from 0 to 1 as the count falls, which shrinks the circle to half its radius and dims
    // the stars. Halfway, with r0 at 80, the radius is 60, the visibility 80 and the transparency
    // 20. The cast to double prevents an integer division.
    const double p = 1.0 - e / static_cast<double>(kSmallConstruction);
    const double r = r0 - p * r0 / 2.0;
    const int visibility = static_cast<int>(100.0 - p * p * 80.0);
    starImage_.SetTile(0);
    starImage_.SetTransparency(std::clamp(100 - visibility, 0, 100));
    const int cx = building.GetCenterX();
    const int cy = building.GetCenterY();
    for (int j = 0; j < 10; ++j) {
        // Doubled below, the step of 18 sets the ten stars 36 degrees apart, a full circle, and
        // each count turns the ring by 2 degrees.
        const int a = 18 * j + e;
        const double sine = FixedSin(2 * a, 1024) / 1024.0;
        const double cosine = FixedSin(2 * a + 90, 1024) / 1024.0;
        starImage_.SetCenter(cx + static_cast<int>(r * sine), cy + static_cast<int>(r * cosine));
        starImage_.Draw(g);
    }
}
