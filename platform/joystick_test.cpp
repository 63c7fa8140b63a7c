/*
 * Runs OpenJoystick with no stick, with a virtual stick read through the real device, and with an
 * installed factory. The virtual stick tests follow the order open, acquire, poll, read.
 */
#include "platform/joystick.h"

#include <gtest/gtest.h>

#include "platform/testing/virtual_joystick.h"

namespace platform {
namespace {

TEST(JoystickTest, NoJoystickOpensNothing) { EXPECT_EQ(OpenJoystick(), nullptr); }

TEST(JoystickTest, AVirtualJoystickIsReadInTheProgramsRanges) {
    testing::VirtualJoystick stick;
    ASSERT_TRUE(stick.IsAttached()) << SDL_GetError();
    std::unique_ptr<JoystickDevice> device = OpenJoystick();
    ASSERT_NE(device, nullptr);

    // Axis 0 should come back as x and axis 1 as y, unchanged; axis 2 is left alone, so z should
    // stay at the centre.
    stick.SetAxis(0, 0);
    stick.SetAxis(1, 65535);
    stick.SetButton(3, true);
    ASSERT_TRUE(device->Acquire());
    ASSERT_TRUE(device->Poll());
    JoystickState state;
    ASSERT_TRUE(device->GetState(&state));
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 65535);
    EXPECT_EQ(state.z, kJoystickAxisCentre);
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.buttons[2], 0);

    stick.SetButton(3, false);
    ASSERT_TRUE(device->Poll());
    ASSERT_TRUE(device->GetState(&state));
    EXPECT_EQ(state.buttons[3], 0);
}

TEST(JoystickTest, AnUnpluggedJoystickFailsEveryCall) {
    testing::VirtualJoystick stick;
    ASSERT_TRUE(stick.IsAttached()) << SDL_GetError();
    std::unique_ptr<JoystickDevice> device = OpenJoystick();
    ASSERT_NE(device, nullptr);
    stick.Detach();
    JoystickState state;
    // Differs from the default 32768, so a failed GetState that still wrote the state would show.
    state.x = 7;
    EXPECT_FALSE(device->Poll());
    EXPECT_FALSE(device->Acquire());
    EXPECT_FALSE(device->GetState(&state));
    EXPECT_EQ(state.x, 7);
}

TEST(JoystickTest, AnInstalledFactoryAnswersInstead) {
    // The factory's null looks the same as having no joystick, so the count proves that it was
    // called.
    int made = 0;
    {
        ScopedJoystickFactory factory([&made] {
            ++made;
            return std::unique_ptr<JoystickDevice>();
        });
        EXPECT_EQ(OpenJoystick(), nullptr);
    }
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace platform
