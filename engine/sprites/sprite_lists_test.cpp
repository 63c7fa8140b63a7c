/*
 * Reads the four sprite lists through their accessor and expects no entry in any of them.
 */
#include <gtest/gtest.h>

#include "engine/sprites/sprite_lists.h"

namespace {

TEST(SpriteListsTest, ExistBeforeMainEmpty) {
    EXPECT_TRUE(TheSpriteLists().manager.empty());
    EXPECT_TRUE(TheSpriteLists().parents.empty());
    EXPECT_TRUE(TheSpriteLists().loaded.empty());
    EXPECT_TRUE(TheSpriteLists().fractional.empty());
}

}  // namespace
