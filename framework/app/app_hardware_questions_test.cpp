// The questions about hardware acceleration at the end of a run.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/test_app.h"
#include "framework/graphics/d3d_operation_marker.h"
#include "framework/graphics/d3d_tester.h"
#include "platform/session_end.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa::testing {
namespace {

constexpr int kNone = -1;  // no "Is3D" stored
constexpr const char* kSwitchedOn = "Hardware Acceleration was switched on";
constexpr const char* kNotWorking = "Hardware Acceleration may not have been working correctly";

// An initialised application with scripted message boxes. Tests set the state that the questions
// look at, ask, and then compare the boxes, the stored value and the 3D mode.
class HardwareQuestionsTest : public ::testing::Test {
protected:
    // The folder and the registry key have to be in place before Init, because Init loads the
    // registry settings.
    HardwareQuestionsTest() {
        app.instanceFolder = dir.Path();
        app.registryKey = "Maker\\Game";
        app.Init();
    }
    // The marker is not a member, so it outlives the fixture. This body runs before the members
    // are destroyed; a marker still set here would make the application's destructor ask about it.
    ~HardwareQuestionsTest() override { Interrupted3DOperationMarker() = false; }

    void Store3D(int value) {
        if (value != kNone) app.WriteRegistryInt("Is3D", value);
    }
    int Stored3D() {
        int value = kNone;
        app.ReadRegistryInt("Is3D", &value);
        return value;
    }
    void SetRecommended(bool recommended) {
        // A new tester on each call drops the warning that an earlier call may have set. The
        // warning is what takes the recommendation away.
        DDInterfaceProbe(*app.display).SetTester(std::make_unique<D3DTester>());
        if (!recommended) app.display->GetTester()->warning = "slow";
    }
    // Every box from here on answered from the list.
    void Answer(std::vector<int> answers) {
        // The old script ends before the new one begins, so the two never overlap, and the list of
        // shown boxes starts empty again.
        boxes.reset();
        boxes.emplace(std::move(answers));
    }
    // The opening words of each box asked.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& box : boxes->Shown()) out.push_back(box.text.substr(0, box.text.find(" during")));
        return out;
    }

    // Members are destroyed in reverse order: app goes first, while the clock, windows, registry
    // and box script that its destructor may still use are alive.
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::testing::TempRegistry registry;
    std::optional<platform::ScopedMessageBoxScript> boxes{std::in_place};
    kr_testing::TempDir dir;
    TestApp app;
};

TEST_F(HardwareQuestionsTest, WhichQuestionIsAskedAndWhatIsStored) {
    // A stored value or a recommendation lets a switch pass without the first question, and the
    // first question keeps the second from being asked. No to the first turns 3D off and stores
    // nothing; no to the second stores 0 but leaves the running mode alone.
    const struct {
        const char* name;
        bool switched, on, recommended;
        int stored;
        bool interrupted, screenSaver;
        bool signalled;  // a signal ended the run
        int answer;
        std::vector<std::string> asked;
        int storedAfter;
        bool onAfter;
    } cases[] = {
        {"a quiet run", false, false, false, kNone, false, false, false, 0, {}, kNone, false},
        {"switched, a value stored", true, true, false, 0, false, false, false, 0, {}, 1, true},
        {"switched off, recommended", true, false, true, kNone, false, false, false, 0, {}, 0, false},
        {"switched off, nothing stored", true, false, false, kNone, false, false, false, 0, {}, kNone, false},
        {"switched on, kept", true, true, false, kNone, false, false, false, platform::IDYES, {kSwitchedOn}, 1, true},
        {"switched on, dropped", true, true, false, kNone, false, false, false, platform::IDNO, {kSwitchedOn}, kNone,
         false},
        {"the first question only", true, true, false, kNone, true, false, false, platform::IDNO, {kSwitchedOn}, kNone,
         false},
        {"interrupted, dropped", false, true, false, kNone, true, false, false, platform::IDNO, {kNotWorking}, 0, true},
        {"interrupted, kept", false, true, false, 1, true, false, false, platform::IDYES, {kNotWorking}, 1, true},
        {"recommended and interrupted", true, true, true, kNone, true, false, false, platform::IDNO, {kNotWorking}, 0,
         true},
        {"switched off, interrupted", true, false, false, kNone, true, false, false, platform::IDNO, {kNotWorking}, 0,
         false},
        {"screensaver", true, true, false, kNone, true, true, false, platform::IDNO, {}, kNone, true},
        {"a signal", true, true, false, kNone, true, false, true, platform::IDNO, {}, kNone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer({c.answer});
        // Store3D writes nothing for kNone, so the value left by the row before must go first.
        app.EraseRegistryValue(L"Is3D");
        Store3D(c.stored);
        app.switched3DThisRun = c.switched;
        app.display->Set3D(c.on);
        SetRecommended(c.recommended);
        Interrupted3DOperationMarker() = c.interrupted;
        app.screenSaverMode = c.screenSaver;
        platform::SetSessionEnded(c.signalled);

        app.AskHardwareAccelerationQuestions();
        // Cleared at once, so that the signal of the last row does not reach the application's
        // destructor.
        platform::SetSessionEnded(false);

        EXPECT_EQ(Asked(), c.asked);
        EXPECT_EQ(Stored3D(), c.storedAfter);
        EXPECT_EQ(app.display->Is3D(), c.onAfter);
    }
    // The last row leaves both of these set, and the application's destructor would ask its
    // question again.
    app.switched3DThisRun = false;
    Interrupted3DOperationMarker() = false;
}

TEST_F(HardwareQuestionsTest, TheBoxIsAYesNoQuestionUnderTheCaptionPrefix) {
    const struct {
        const char* prefix;
        const char* caption;
    } cases[] = {
        {"", "Hardware Acceleration Confirmation"},
        {"Tuzzles", "Tuzzles Hardware Acceleration Confirmation"},
    };
    for (const auto& c : cases) {
        Answer({platform::IDYES});
        app.captionPrefix = c.prefix;
        EXPECT_TRUE(app.AskKeepHardwareAcceleration("HARDWARE_ACCEL_NOT_WORKING"));
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const platform::MessageBoxRequest box = boxes->Shown()[0];
        EXPECT_EQ(box.caption, c.caption);
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].id, platform::IDYES);
        EXPECT_EQ(box.buttons[1].id, platform::IDNO);
    }
    // The text table's entry wins over the built-in text.
    app.SetString("HARDWARE_ACCEL_SWITCHED_ON", L"Behalten?");
    Answer({platform::IDNO});
    EXPECT_FALSE(app.AskKeepHardwareAcceleration("HARDWARE_ACCEL_SWITCHED_ON"));
    EXPECT_EQ(boxes->Shown().at(0).text, "Behalten?");
}

// No fixture here: the application has to be destroyed inside the test, so that the box asked by
// its destructor can be counted afterwards.
TEST(HardwareQuestionsLifetimeTest, TheDestructorAsksAfterADeviceOperationThatNeverCameBack) {
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::testing::TempRegistry registry;
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted);
        kr_testing::TempDir dir;
        // Declared outside the inner block so that it outlives the application and answers the box
        // from the destructor.
        platform::ScopedMessageBoxScript script({platform::IDNO});
        {
            TestApp app;
            app.instanceFolder = dir.Path();
            app.registryKey = "Maker\\Game";
            app.Init();
            try {
                Scoped3DOperation operation;
                // The exception destroys operation while unwinding, and the marker stays set;
                // leaving the scope normally leaves it clear.
                if (interrupted) throw std::runtime_error("lost device");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(Interrupted3DOperationMarker().load(), interrupted);
        }
        EXPECT_EQ(script.Shown().size(), interrupted ? 1u : 0u);
        // The marker would otherwise carry over into later tests of the same process.
        Interrupted3DOperationMarker() = false;
    }
}

}  // namespace
}  // namespace Pyxa::testing
