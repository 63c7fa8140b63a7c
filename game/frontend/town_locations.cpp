/*
 * Holds the town's fixed table of locations and the rules that turn it into live state.
 * ResetLocations copies the table into the caller's array, which wipes the purchase flags, so
 * bought locations have to be marked after it and before ApplyUnlockRules reads them. Locations
 * are known by their position in the table, and the unlock pairs, the index enum in the header and
 * the switches below all rely on that order. The remaining functions answer questions about one
 * index, one record or one price and keep no state.
 */
#include "game/frontend/town_locations.h"

#include <algorithm>
#include <cstdio>

namespace town {
namespace {

// Bits that ResetLocations unpacks into separate bools. kNoBuilding is stored the other way round,
// so a row without it gets hasBuilding = true.
enum Flag : unsigned { kSelectable = 1, kBig = 2, kPopulates = 4, kImp = 8, kForSale = 16, kNoBuilding = 32 };

// The rows below fill these fields by position. Swapping two neighbours of the same type, such as
// price and highlight, would still compile and quietly shift the values in the table.
struct Row {
    const char* key;
    const char* name;
    std::int32_t price;
    // Index into kHighlightKeys, or -1 for a location without a highlight; the rows with -1 leave
    // their highlight and marker positions at 0.
    std::int32_t highlight;
    unsigned flags;
    std::int32_t buildingX, buildingY, highlightX, highlightY, markerX, markerY;
    // Shown text that also carries a rule: IsPlayable searches it for "DECORATIVE", so rewording a
    // kind can change what counts as a play location.
    const char* kind;
    const char* kindNote;
    const char* description;
    const char* buyPrompt;
    const char* shopText;
};

// Both texts contain the word DECORATIVE, which is what keeps the rows using them as their kind
// from being playable.
constexpr const char* kDecorative = "DECORATIVE";
constexpr const char* kBuilding = "DECORATIVE BUILDING";

// The table; the Power Station's highlight and its place follow factory
// progress (ResetLocations).
const Row kRows[kLocationCount] = {
    {"THE_GATE", "THE GATE", 0, 0, kSelectable | kPopulates | kNoBuilding, 0, 0, 71, 19, 214, 60,
     "PLAY MODE : ARCADE", "", "GUARD THE GLORP GATE AND KEEP THE ROCKONS BACK ON MT. ROCKON WHERE THEY BELONG!", "", ""},
    {"THE_BRIDGE", "GLORP BRIDGE", 50, -1, kForSale, 428, 231, 0, 0, 0, 0, kDecorative, kDecorative, "na", "",
     "ACCESS THE TEMPLE AND UNIVERSITY."},
    {"BRIDGE_LIGHTS", "BRIDGE LIGHTS", 25, -1, 0, 461, 230, 0, 0, 0, 0, kDecorative, kDecorative, "na", "",
     "SPRUCE UP VUZIVEDOR BRIDGE WITH THESE NIFTY LIGHTS."},
    {"THE_TEMPLE", "THE TEMPLE", 50, 1, kBig | kPopulates, 650, 217, 647, 216, 483, 236, "PLAY MODE : KARMA",
     "NEW PLAYMODE", "RELAX AT THE TEMPLE. COLLECT DONATIONS. UNCOVER MYSTERIES.",
     "BUY THE TEMPLE AND ACCESS KARMA MODE!", "BUY THE TEMPLE TO GAIN ACCESS TO KARMA MODE!"},
    {"TEMPLE_GROUNDS", "LANDSCAPING", 100, -1, 0, 645, 223, 0, 0, 0, 0, kDecorative, kDecorative, "na", "",
     "HIRE SOME WORKERS AND IMPROVE THE LOOK OF KARMA TEMPLE."},
    {"THE_MUSEUM", "MUSEUM", 250, -1, kPopulates, 34, 133, 0, 0, 0, 0, kBuilding, kDecorative,
     "MUSEUM OF ART AND CULTURE IN VUZIVEDOR", "", "BUY THIS AND LET YOUR CITIZENS BECOME MORE CULTIVATED."},
    {"THE_LIBRARY", "THE LIBRARY", 450, -1, kPopulates, 127, 180, 0, 0, 0, 0, kBuilding, kDecorative,
     "A PLACE TO READ BOOKS. I THINK", "", "BUY THIS FOR POOR GLORPS WHO CAN'T AFFORD BOOKS."},
    {"HOUSES", "HOUSES", 400, -1, kPopulates, 310, 158, 0, 0, 0, 0, kBuilding, kDecorative,
     "THE RESIDENCES OF OUR COMMUNITY", "",
     "SOME HOUSES TO ACCOMMODATE THE FLOOD OF UNIV. STUDENTS AND FACTORY WORKERS!"},
    {"TOWN_HALL", "TOWN HALL", 400, -1, kPopulates, 248, 160, 0, 0, 0, 0, kBuilding, kDecorative,
     "THE PLACE WHERE VUZIVEDOR'S CITIZENS MEET AND ORGANIZE", "", "BUY THIS AND REALLY ORGANIZE THE TOWN!"},
    {"THE_CLINIC", "THE CLINIC", 550, -1, kPopulates, 303, 216, 0, 0, 0, 0, kBuilding, kDecorative,
     "THE TOWN'S MEDICAL CLINIC FOR ROCKON INJURIES", "", "HELP INJURED GLORPS BUY ADDING A CLINIC TO THE TOWN."},
    {"THE_BANK", "VUZIVEDOR BANK", 450, -1, kPopulates, 277, 251, 0, 0, 0, 0, kBuilding, kDecorative,
     "THE TOWN'S BANK. WE'VE JUST GOTTEN RICHER", "", "VUZIVEDOR BANK SUPPORTS LOCAL INDUSTRY!"},
    {"THE_LAKE", "THE LAKE", 350, -1, 0, 73, 262, 0, 0, 0, 0, kBuilding, kDecorative,
     "VUZIVEDOR'S LITTLE ARTIFICIAL LAKE", "", "BUY THIS AND HAVE A NICE PLACE FOR PEOPLE TO RELAX."},
    {"GLORPBURGER", "GLORP BURGER!", 300, -1, 0, 66, 288, 0, 0, 0, 0, kBuilding, kDecorative,
     "GLORP BURGER FAST FOOD RESTAURANT", "", "HELP OUT THE FACTORY WORKERS WITH SOME YUMMY BURGERS!"},
    {"THE_MALL", "THE MALL", 375, -1, kPopulates, 0, 309, 0, 0, 0, 0, kBuilding, kDecorative, "THE VUZIVEDOR MALL",
     "", "COMMERCE IS BOOMING. TAKE ADVANTAGE BY INSTALLING A SHOPPING MALL!"},
    {"POWER_STATION", "POWER STATION", 250, 3, kBig | kPopulates | kForSale, 129, 239, 147, 236, 43, 296,
     "PLAYMODE : FACTORY", "NEW PLAYMODE", "RESTORE GLORP FACTORY TO IT'S FULL POTENTIAL.",
     "BUY POWER STATION FOR FACTORY MODE!", "BUY GLORP POWER STATION FOR FACTORY MODE."},
    {"RED_FACTORY", "RED FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 305, 272, 0, 0, 0, 0, "", "", "", "", ""},
    {"GREEN_FACTORY", "GREEN FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 268, 345, 0, 0, 0, 0, "", "", "", "", ""},
    {"BLUE_FACTORY", "BLUE FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 170, 351, 0, 0, 0, 0, "", "", "", "", ""},
    {"YELLOW_FACTORY", "YELLOW FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 295, 371, 0, 0, 0, 0, "", "", "", "",
     ""},
    {"WHITE_FACTORY", "WHITE FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 78, 388, 0, 0, 0, 0, "", "", "", "", ""},
    {"ORANGE_FACTORY", "ORANGE FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 234, 374, 0, 0, 0, 0, "", "", "", "",
     ""},
    {"PINK_FACTORY", "PINK FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 114, 346, 0, 0, 0, 0, "", "", "", "", ""},
    {"RAINBOW_FACTORY", "RAINBOW FACTORY IMP.", -1, -1, kBig | kPopulates | kImp, 155, 426, 0, 0, 0, 0, "", "", "", "",
     ""},
    {"UNIVERSITY", "UNIVERSITY", 500, 2, kBig | kPopulates, 552, 42, 563, 54, 413, 106, "PLAY MODE : PUZZLE",
     "NEW PLAYMODE", "SOLVE GLORP PUZZLES AT GLORPDOME UNIVERSITY.", "BUY GLORPDOME UNIV. ACCESS PUZZLE MODE!",
     "BUY GLORPDOME U. FOR ACCESS TO PUZZLE MODE."},
    {"UNIVERSITY_GROUNDS", "UNIV. GROUNDS", 300, -1, 0, 567, 59, 0, 0, 0, 0, kDecorative, kDecorative, "na", "",
     "SPRUCE UP GLORPDOME U. BY SPENDING A LITTLE CASH."},
    {"STREET_SIGNS", "STREET SIGNS", 300, -1, kPopulates, 76, 196, 0, 0, 0, 0, kDecorative, kDecorative, "???", "",
     "REDUCE CONFUSION. PROMOTE TOURISM. AVOID ACCIDENTS!"},
    {"HERO_STATUE", "HERO STATUE", 400, -1, 0, 479, 308, 0, 0, 0, 0, kDecorative, kDecorative,
     "DONATED FROM THE VUZIVEDOR BANK OF COMMERCE", "",
     "A STATUE OF PHILONIUS MINOR HERO OF THE FIRST ROCKON BATTLE."},
    {"THE_TOWER", "THE TOWER", 500, -1, kPopulates, 12, 95, 0, 0, 0, 0, kDecorative, kDecorative,
     "THE VUZIVEDOR TOWER", "", "BUY THIS OBSERVATION DECK SO WE CAN DISCOVER NEW WONDERS!"},
    {"MT_GLORPMORE", "MT. GLORPMORE", 600, -1, kPopulates, 288, 29, 0, 0, 0, 0, kDecorative, kDecorative,
     "DISCOVERED WITH THE HELP OF THE VUZIVEDOR TOWER", "", "MOUNT GLORPMORE HEAD CARVINGS EXCAVATION."},
};

// The first three belong to The Gate, The Temple and the University. From 3 on they are the Power
// Station's stages, picked as 3 + groups, so 3 is the plain station and 11 the rainbow one. The
// colours do not follow the factory rows of kRows: orange comes before white here and after it
// there, so one index cannot be worked out from the other.
const char* const kHighlightKeys[kHighlightCount] = {
    "THE_GATE",          "THE_TEMPLE",         "UNIVERSITY",          "POWER_STATION",
    "POWER_STATION_RED", "POWER_STATION_GREEN", "POWER_STATION_BLUE",  "POWER_STATION_YELLOW",
    "POWER_STATION_ORANGE", "POWER_STATION_WHITE", "POWER_STATION_PINK", "POWER_STATION_RAINBOW",
};

// When the first is bought, the others go on sale.
struct Unlock {
    // Both fields are row numbers of kRows, so inserting or moving a row there means renumbering
    // these.
    int bought;
    // Unused places are filled with -1, which ApplyUnlockRules skips; a 0 would offer The Gate.
    int offered[3];
};
// With the two rows flagged kForSale, the bridge (1) and the Power Station (14), these pairs reach
// every location except The Gate and the factory imps. For example 1 offers 23, 23 offers 7, 7
// offers 10, 10 offers 27 and 27 offers 28.
const Unlock kUnlocks[] = {
    {1, {3, 23, 2}}, {3, {4, -1, -1}},  {23, {24, 7, -1}}, {14, {11, 12, -1}},
    {7, {8, 25, 10}}, {8, {5, 6, 9}},    {10, {13, 26, 27}}, {27, {28, -1, -1}},
};

}  // namespace

// An index outside the table gives an empty string, not null, so the result can be used as text
// without a check.
const char* LocationKey(int index) { return index >= 0 && index < kLocationCount ? kRows[index].key : ""; }

const char* HighlightKey(int index) { return index >= 0 && index < kHighlightCount ? kHighlightKeys[index] : ""; }

// The result indexes kKeys in BrokenKey, so the numbers here and the order of the names there have
// to change together.
int BrokenIndex(int index) {
    switch (index) {
        case kTheTemple: return 0;
        case kPowerStation: return 1;
        case kUniversity: return 2;
        default: return -1;
    }
}

// Unlike LocationKey this returns null for a location without a broken building, so callers must
// test it before using it as text.
const char* BrokenKey(int index) {
    static const char* const kKeys[3] = {"THE_TEMPLE_BROKEN", "POWER_STATION_BROKEN", "UNIVERSITY_BROKEN"};
    const int broken = BrokenIndex(index);
    return broken < 0 ? nullptr : kKeys[broken];
}

// The first group counts only at 16 levels: 15 / 8 - 1 is 0 and 16 / 8 - 1 is 1. The clamp keeps
// small or negative counts at 0 and stops at 8 from 72 levels on, so that 3 + groups stays within
// the twelve highlight keys.
int CompletedFactoryGroups(int completed) { return std::clamp(completed / 8 - 1, 0, 8); }

void ResetLocations(Locations& locations, int completed) {
    const int groups = CompletedFactoryGroups(completed);
    for (int i = 0; i < kLocationCount; ++i) {
        const Row& row = kRows[i];
        Location& l = locations[static_cast<std::size_t>(i)];
        l.price = row.price;
        l.highlight = row.highlight;
        l.visited = false;
        l.hasBuilding = (row.flags & kNoBuilding) == 0;
        l.selectable = (row.flags & kSelectable) != 0;
        l.bigProject = (row.flags & kBig) != 0;
        l.populates = (row.flags & kPopulates) != 0;
        l.factoryImp = (row.flags & kImp) != 0;
        // Purchases do not survive a reset, so they have to be marked again before the unlock
        // rules can offer anything.
        l.bought = false;
        l.forSale = (row.flags & kForSale) != 0;
        l.name = row.name;
        l.description = row.description;
        l.buyPrompt = row.buyPrompt;
        l.shopText = row.shopText;
        l.kind = row.kind;
        l.kindNote = row.kindNote;
        l.buildingX = row.buildingX;
        l.buildingY = row.buildingY;
        l.highlightX = row.highlightX;
        l.highlightY = row.highlightY;
        l.markerX = row.markerX;
        l.markerY = row.markerY;
    }
    // Has to follow the loop, which would otherwise overwrite these with the table's fixed values.
    // With 56 levels done there are 6 groups, giving highlight 9 at x 92; the y position stays as
    // the table has it.
    Location& station = locations[kPowerStation];
    station.highlight = 3 + groups;
    station.highlightX = groups <= 5 ? 147 : 92;
}

// Looks at bought and changes only forSale, so one pass is enough, the order of kUnlocks does not
// matter and a repeated call changes nothing. Offers do not chain: a location merely on sale
// unlocks nothing. With the bridge and The Temple bought, 23, 2 and 4 go on sale, while 3 is
// passed over as already bought.
void ApplyUnlockRules(Locations& locations) {
    for (const Unlock& u : kUnlocks) {
        if (!locations[static_cast<std::size_t>(u.bought)].bought) continue;
        for (const int offered : u.offered) {
            if (offered < 0) continue;
            Location& l = locations[static_cast<std::size_t>(offered)];
            // Only ever sets the flag. Whoever marks a location bought must clear its forSale as
            // well, or it stays on offer.
            if (!l.bought) l.forSale = true;
        }
    }
}

// The imp test is needed because the imps' kind is empty and would pass the text search. Whether
// the location has been bought is not looked at.
bool IsPlayable(const Location& location) {
    return !location.factoryImp && location.kind.find("DECORATIVE") == std::string::npos;
}

// The numbers do not follow the order of the locations: The Temple (3) gives 2 and the University
// (23) gives 1.
int GameTypeOf(int index) {
    switch (index) {
        case kTheGate: return 0;      // Arcade
        case kTheTemple: return 2;    // Karma
        case kUniversity: return 1;   // Puzzle
        case kPowerStation: return 3;  // Factory
        default: return -1;
    }
}

std::string PriceText(std::int32_t price) {
    char text[48];
    // %ld needs a long, which std::int32_t need not be, hence the cast.
    std::snprintf(text, sizeof text, "%ld GLORP COINS", static_cast<long>(price));
    return text;
}

std::string ShopPriceText(std::int32_t price) {
    char text[24];
    // Pads to three characters so that shorter prices line up: 25 becomes " 25$". A longer price
    // is not cut, so 1000 gives "1000$".
    std::snprintf(text, sizeof text, "%3d$", static_cast<int>(price));
    return text;
}

}  // namespace town
