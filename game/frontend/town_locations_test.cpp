/*
 * Checks the location table and its rules without any screen: tests reset a fresh array, mark
 * purchases by hand where needed, apply the unlock rules and compare the outcome with literal
 * indices and texts. Renumbering the table therefore means updating the numbers here too.
 */
#include "game/frontend/town_locations.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace town;

// Gathers the indices into a set so that a whole offer can be compared at once, extra entries
// included. It reads forSale alone, so a bought location still flagged for sale is counted.
std::set<int> ForSale(const Locations& l) {
    std::set<int> offered;
    for (int i = 0; i < kLocationCount; ++i) {
        if (l[static_cast<std::size_t>(i)].forSale) offered.insert(i);
    }
    return offered;
}

TEST(TownLocations, AtTheStartOnlyTheBridgeAndThePowerStationAreForSale) {
    Locations l;
    ResetLocations(l, 0);
    EXPECT_EQ(ForSale(l), (std::set<int>{kGlorpBridge, kPowerStation}));
    EXPECT_TRUE(l[kTheGate].selectable);
    EXPECT_FALSE(l[kTheGate].hasBuilding);
    EXPECT_EQ(l[kTheGate].price, 0);
    EXPECT_EQ(l[kTheTemple].buyPrompt, "BUY THE TEMPLE AND ACCESS KARMA MODE!");
    for (int i = kFirstFactoryImp; i <= kLastFactoryImp; ++i) {
        EXPECT_TRUE(l[static_cast<std::size_t>(i)].factoryImp) << i;
        EXPECT_EQ(l[static_cast<std::size_t>(i)].price, -1) << i;
    }
}

TEST(TownLocations, BuyingALocationOffersWhatItUnlocksButNeverABoughtOne) {
    struct Case {
        int bought;
        std::set<int> offered;
    };
    // Each expected set is 1 and 14 from the reset plus what the one purchase unlocks. In the
    // cases for 1 and 14 the bought location itself stays in the set, because marking it bought
    // does not clear its forSale.
    const Case cases[] = {
        {1, {1, 14, 2, 3, 23}}, {3, {1, 14, 4}},      {23, {1, 14, 24, 7}}, {14, {1, 14, 11, 12}},
        {7, {1, 14, 8, 25, 10}}, {8, {1, 14, 5, 6, 9}}, {10, {1, 14, 13, 26, 27}}, {27, {1, 14, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought);
        Locations l;
        ResetLocations(l, 0);
        l[static_cast<std::size_t>(c.bought)].bought = true;
        ApplyUnlockRules(l);
        // The rules only ever offer: the start's two offers stay.
        EXPECT_EQ(ForSale(l), c.offered);
    }
    // An offered location that is already bought is not offered again.
    Locations l;
    ResetLocations(l, 0);
    l[kGlorpBridge].bought = true;
    l[kGlorpBridge].forSale = false;
    // The bridge's rule offers both The Temple and the University. With The Temple already bought,
    // only that one is skipped, which shows the check is made for each offered location and not
    // for the whole rule.
    l[kTheTemple].bought = true;
    ApplyUnlockRules(l);
    EXPECT_FALSE(l[kTheTemple].forSale);
    EXPECT_TRUE(l[kUniversity].forSale);
}

TEST(TownLocations, ThePowerStationShowsFactoryProgress) {
    struct Case {
        int completed;
        int highlight;
        int x;
    };
    // 7 and -5 fall below the first group and are held at 0. 48 gives 5 groups, the last at x 147,
    // and 56 gives 6, the first at x 92. 500 would give 61 groups and is held at 8, hence
    // highlight 11.
    const Case cases[] = {{0, 3, 147},  {7, 3, 147},  {16, 4, 147}, {48, 8, 147},
                          {56, 9, 92},  {72, 11, 92}, {-5, 3, 147}, {500, 11, 92}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        Locations l;
        ResetLocations(l, c.completed);
        EXPECT_EQ(l[kPowerStation].highlight, c.highlight);
        EXPECT_EQ(l[kPowerStation].highlightX, c.x);
        EXPECT_EQ(l[kPowerStation].highlightY, 236);
    }
    EXPECT_STREQ(HighlightKey(4), "POWER_STATION_RED");
    EXPECT_STREQ(HighlightKey(9), "POWER_STATION_WHITE");
}

TEST(TownLocations, PlayLocationsStartTheirGamesAndPricesReadAsTheShopShowsThem) {
    EXPECT_EQ(GameTypeOf(kTheGate), 0);
    EXPECT_EQ(GameTypeOf(kUniversity), 1);
    EXPECT_EQ(GameTypeOf(kTheTemple), 2);
    EXPECT_EQ(GameTypeOf(kPowerStation), 3);
    EXPECT_EQ(GameTypeOf(kGlorpBridge), -1);
    EXPECT_EQ(GameTypeOf(-1), -1);
    EXPECT_EQ(ShopPriceText(25), " 25$");
    EXPECT_EQ(ShopPriceText(250), "250$");
    EXPECT_EQ(PriceText(50), "50 GLORP COINS");
    Locations l;
    ResetLocations(l, 0);
    // Nothing has been bought after the reset, yet The Temple counts as playable: the answer
    // depends on the kind of location, not on owning it.
    EXPECT_TRUE(IsPlayable(l[kTheTemple]));
    EXPECT_FALSE(IsPlayable(l[kGlorpBridge]));
    EXPECT_FALSE(IsPlayable(l[kFirstFactoryImp]));
    EXPECT_FALSE(IsPlayable(l[5]));  // a "DECORATIVE BUILDING"
}

}  // namespace
