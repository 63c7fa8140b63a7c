#pragma once
// The town's 29 locations: what each one is (name, price, texts, where its
// building stands), the rules that offer new ones for sale once others are
// bought, and the Power Station's look, which follows factory progress.
// Pure data and rules; the town screen (vuzivedor.h) shows them.

#include <array>
#include <cstdint>
#include <string>

namespace town {

inline constexpr int kLocationCount = 29;
inline constexpr int kHighlightCount = 12;

// Locations with a meaning of their own.
enum : int {
    kTheGate = 0,
    kGlorpBridge = 1,
    kTheTemple = 3,
    kGlorpBurger = 12,
    kPowerStation = 14,
    kFirstFactoryImp = 15,
    kLastFactoryImp = 22,
    kUniversity = 23,
};

// A location as the town keeps it while it is shown.
struct Location {
    std::int32_t price = -1;      // -1: never sold
    std::int32_t highlight = -1;  // 0..11, only the play locations have one
    bool visited = false;
    bool hasBuilding = false;
    bool selectable = false;
    bool bigProject = false;
    bool populates = false;
    bool factoryImp = false;
    bool bought = false;
    bool forSale = false;
    std::string name, description, buyPrompt, shopText, kind, kindNote;
    std::int32_t buildingX = 0, buildingY = 0;
    std::int32_t highlightX = 0, highlightY = 0;
    std::int32_t markerX = 0, markerY = 0;
};

using Locations = std::array<Location, kLocationCount>;

// The asset key of a location ("THE_GATE" ...): its building is
// "states/vuzivedor/locations/<key>.png", its icon "states/vuzivedor/icons/<key>.png".
const char* LocationKey(int index);
// The highlight keys in index order ("THE_GATE" ... "POWER_STATION_RAINBOW").
const char* HighlightKey(int index);
// The broken building standing where 3, 14 or 23 will be ("THE_TEMPLE_BROKEN" ...), else null.
const char* BrokenKey(int index);
// Which of the three broken buildings (0 temple, 1 power station, 2
// university) belongs to location index, or -1.
int BrokenIndex(int index);

// Every record as the table gives it: prices, texts, positions, and the
// flags big, populates and imp; the bought, sale, visit and selection flags
// cleared, The Gate selectable.  The Power Station's highlight and its
// position follow completed (factory levels completed).
void ResetLocations(Locations& locations, int completed);

// The factory colour groups done: "FactoryLevelsCompleted" / 8 - 1, at
// least 0 and at most 8.  The Power Station's highlight is 3 + this.
int CompletedFactoryGroups(int completed);

// Offers for sale what the bought locations unlock (never a bought one).
void ApplyUnlockRules(Locations& locations);

// True for a location that can be selected and played once bought: not a
// factory imp and not decorative.
bool IsPlayable(const Location& location);

// The game a play location starts (GameType), or -1 for any other.
int GameTypeOf(int index);

// The texts the popups show for prices.
std::string PriceText(std::int32_t price);      // "%ld GLORP COINS"
std::string ShopPriceText(std::int32_t price);  // "%3d$"

}  // namespace town
