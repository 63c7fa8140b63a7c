/*
 * Translates between the numbers in a saved game and the live pictures, fonts and curves they
 * stand for. A number picks a name from a fixed table, and the name is looked up in the image bank
 * or matched to a field of the application. Nothing found is remembered, so each call reflects the
 * bank and application of that moment. The way back, from object to number, tries the ids in turn
 * through the same lookup.
 */
#include "game/screen/saved_pointers.h"

#include <array>
#include <string_view>

#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"

namespace SavedPointers {
namespace {

// The saved game's table, in its fixed order (ids 1..40).
const std::array<std::string, kCount>& Names() {
    // The position is the saved number: RockBit is entry 10 and saves as 10. Inserting, removing
    // or reordering names would make existing saves point at other objects.
    static const std::array<std::string, kCount> names = {
        "&m_Overlays.BombPieceMedCenter",
        "&m_Overlays.BombPieceMedBL",
        "&m_Overlays.BombPieceMedUR",
        "&m_Overlays.BombPieceSm1",
        "&m_Overlays.BombPieceSm2",
        "&m_Overlays.BombPieceSm3",
        "&m_Overlays.BombPieceInt1",
        "&m_Overlays.BombPieceInt2",
        "&m_Overlays.BombPieceInt3",
        "&m_Overlays.RockBit",
        "&m_Overlays.Coin",
        "&m_Overlays.LittleRockBit",
        "&m_Overlays.Rockon.HelmetFlyaway",
        "&m_Overlays.Rockon.MetalHelmetFlyaway",
        "&m_Overlays.Rockon.GoldBodyArmorBit",
        "&m_Overlays.Rockon.SilverBodyArmorBit",
        "&m_Overlays.Rockon.RightShoulderArmorBit",
        "&m_Overlays.Rockon.LeftShoulderArmorBit",
        "&m_Overlays.Rockon.HeadArmorBit",
        "&m_Overlays.Rockon.ChainArmorBit",
        "&m_Overlays.Miner.Helmet",
        "&m_Overlays.Miner.Pickaxe",
        "&m_Overlays.TutorialPopup[0]",
        "&m_Overlays.TutorialPopup[1]",
        "&m_Overlays.TutorialPopup[2]",
        "&m_Overlays.TutorialPopup[3]",
        "&m_Overlays.SuperGlorpPopup",
        "&m_Overlays.MegaGlorpPopup",
        "&m_Overlays.Target.Popup",
        "&m_Overlays.Cauldra.Normal.Progress.P100",
        "&m_Overlays.Cauldra.Normal.Progress.P75",
        "&m_Overlays.Cauldra.Normal.Progress.P50",
        "&m_Overlays.Cauldra.Normal.Progress.P25",
        "&m_fntBigPopupPoints",
        "&m_fntPopupPoints",
        "m_pSmoothLeftTubeSwirly",
        "m_pSmoothLeftTubeShorty",
        "m_pSmoothLeftTubeBottom",
        "m_pSmoothLeftTubeInside",
        "&m_Overlays.Mystery.Eggbits",
    };
    return names;
}

constexpr std::string_view kBankPrefix = "&m_Overlays.";

}  // namespace

// Returns a reference in every case, so the empty answer is a static string too and stays valid
// after the call.
const std::string& NameOf(std::int32_t id) {
    static const std::string none;
    if (id < 1 || id > kCount) return none;
    return Names()[static_cast<std::size_t>(id - 1)];
}

bool IsValidId(std::int32_t id) { return id >= 0 && id <= kCount; }

KrOverlay* OverlayOf(std::int32_t id) {
    const std::string& name = NameOf(id);
    if (name.empty()) return nullptr;
    const std::string_view n = name;
    // Bank names are looked up whole, prefix included. The two fonts lack the prefix and are
    // matched below; the four curve names match nothing and give null.
    if (n.substr(0, kBankPrefix.size()) == kBankPrefix) {
        Overlays* bank = Pieces::Bank();
        return bank != nullptr ? bank->Find(n) : nullptr;
    }
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return nullptr;
    if (n == "&m_fntBigPopupPoints") return &app->m_fntBigPopupPoints;
    if (n == "&m_fntPopupPoints") return &app->m_fntPopupPoints;
    return nullptr;
}

// Overlays come back as KrOverlay pointers and ids 36 to 39 as the application's curve pointers,
// all as void*. The caller must cast by id, since the result does not tell which kind it is.
void* ObjectOf(std::int32_t id) {
    if (KrOverlay* overlay = OverlayOf(id)) return overlay;
    const std::string& name = NameOf(id);
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr || name.empty()) return nullptr;
    const std::string_view n = name;
    if (n == "m_pSmoothLeftTubeSwirly") return app->m_pSmoothLeftTubeSwirly;
    if (n == "m_pSmoothLeftTubeShorty") return app->m_pSmoothLeftTubeShorty;
    if (n == "m_pSmoothLeftTubeBottom") return app->m_pSmoothLeftTubeBottom;
    if (n == "m_pSmoothLeftTubeInside") return app->m_pSmoothLeftTubeInside;
    return nullptr;
}

std::int32_t IdOf(const KrOverlay* object) {
    // Needed before the search: an id that cannot be reached also resolves to null, and a null
    // object would match the first such id.
    if (object == nullptr) return kNull;
    // Should two names lead to one object, the lower id is saved.
    for (std::int32_t id = 1; id <= kCount; ++id)
        if (OverlayOf(id) == object) return id;
    return kNull;
}

}  // namespace SavedPointers
