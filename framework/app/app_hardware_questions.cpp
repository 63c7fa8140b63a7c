// The two questions about hardware acceleration at the end of a run.

#include "framework/app/pyxa_app_base.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/d3d_operation_marker.h"
#include "framework/graphics/dd_interface.h"
#include "platform/message_box.h"
#include "platform/session_end.h"

namespace Pyxa {

namespace {

constexpr const wchar_t* kSwitchedOnText =
    L"Hardware Acceleration was switched on during this session.\r\n"
    L"If this resulted in slower performance, it should be switched off.\r\n"
    L"Would you like to keep Hardware Acceleration switched on?";
constexpr const wchar_t* kNotWorkingText =
    L"Hardware Acceleration may not have been working correctly during this session.\r\n"
    L"If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
    L"Would you like to keep Hardware Acceleration switched on?";

}  // namespace

bool PyxaAppBase::AskKeepHardwareAcceleration(const std::string& textKey) {
    std::wstring caption = GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    // The prefix goes in front with one blank; without one, no blank either.
    if (!captionPrefix.empty()) caption = NarrowToWide(captionPrefix) + L" " + caption;
    const std::wstring text =
        GetString(textKey, textKey == "HARDWARE_ACCEL_SWITCHED_ON" ? kSwitchedOnText : kNotWorkingText);
    // A box of its own, without the main window: the program is ending.
    return platform::MessageBox(WideToNarrow(text).c_str(), WideToNarrow(caption).c_str(),
                                platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

void PyxaAppBase::AskHardwareAccelerationQuestions() {
    // No box is ever shown in screensaver mode, nor after a signal ended the
    // run: nobody is at the screen to answer.
    if (screenSaverMode || platform::SessionEnded()) return;
    if (switched3DThisRun) {
        int stored = 0;
        if (ReadRegistryInt("Is3D", &stored) || Is3DRecommended()) {
            WriteRegistryInt("Is3D", IsHardware3D() ? 1 : 0);
        } else if (IsHardware3D()) {
            const bool keep = AskKeepHardwareAcceleration("HARDWARE_ACCEL_SWITCHED_ON");
            if (platform::SessionEnded()) return;  // a signal closed the box: no answer was given
            if (display) display->Set3D(keep);
            if (keep) WriteRegistryInt("Is3D", 1);
            return;  // one question is enough
        }
    }
    if (Interrupted3DOperationMarker().load()) {
        const bool keep = AskKeepHardwareAcceleration("HARDWARE_ACCEL_NOT_WORKING");
        if (!keep && !platform::SessionEnded()) WriteRegistryInt("Is3D", 0);
    }
}

}  // namespace Pyxa
