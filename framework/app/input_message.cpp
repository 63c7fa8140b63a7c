/*
 * Packs input into window message records and replays such records on a WidgetManager. The Make
 * functions and the Message and Wheel readers are two halves of one bit layout, so a change to one
 * side needs the same change on the other. DeliverInputMessage unpacks a record through those
 * readers and picks the manager call by message code.
 */
#include "framework/app/input_message.h"

#include "framework/app/widget_manager.h"

namespace Pyxa {

namespace {

// Each coordinate is cut to 16 bits first, so a negative x cannot spill into y: x = -1 and y = 2
// give 0x0002FFFF.
int64_t PackPosition(int x, int y) {
    return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}

// The pointer messages that are replayed; a middle double click is not one.
bool IsMouseMessage(uint32_t message) {
    // Relies on the codes being consecutive from 0x0200 to 0x0208; the middle double click at
    // 0x0209 and the wheel at 0x020A fall outside.
    return message >= kMsgMouseMove && message <= kMsgMiddleButtonUp;
}

}  // namespace

InputMessage MakeMouseMessage(uint32_t message, int x, int y) {
    InputMessage msg;
    msg.message = message;
    msg.lParam = PackPosition(x, y);
    return msg;
}

InputMessage MakeKeyMessage(uint32_t message, int key) {
    InputMessage msg;
    msg.message = message;
    msg.wParam = static_cast<uint64_t>(key);
    return msg;
}

InputMessage MakeCharMessage(wchar_t c) {
    InputMessage msg;
    msg.message = kMsgChar;
    msg.wParam = static_cast<uint64_t>(c);
    return msg;
}

InputMessage MakeWheelMessage(int turn) {
    InputMessage msg;
    msg.message = kMsgMouseWheel;
    // A turn of -120 becomes 0xFF88 and is stored as 0xFF880000.
    msg.wParam = static_cast<uint64_t>(static_cast<uint16_t>(turn)) << 16;
    return msg;
}

int MessageX(const InputMessage& msg) {
    // The step through int16_t restores the sign, so 0xFFFF reads as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(msg.lParam & 0xFFFF));
}

int MessageY(const InputMessage& msg) {
    return static_cast<int16_t>(static_cast<uint16_t>((msg.lParam >> 16) & 0xFFFF));
}

int WheelNotches(const InputMessage& msg) {
    const int turn = static_cast<int16_t>(static_cast<uint16_t>((msg.wParam >> 16) & 0xFFFF));
    // Division truncates toward zero: 180 gives 1 notch, and -60 gives 0.
    return static_cast<int8_t>(turn / 120);
}

bool DeliverInputMessage(WidgetManager& manager, const InputMessage& msg) {
    if (IsMouseMessage(msg.message)) {
        int x = MessageX(msg);
        int y = MessageY(msg);
        manager.MapWindowToApp(x, y);
        // The pointer moves before any press or release, so the manager gets the new position
        // ahead of the click.
        manager.MouseMove(x, y);
        // Click codes are 1 for left, -1 for right and 3 for middle; a double click is 2 or -2 and
        // comes in place of a press.
        switch (msg.message) {
            case kMsgLeftButtonDown: manager.MouseDown(x, y, 1); break;
            case kMsgRightButtonDown: manager.MouseDown(x, y, -1); break;
            case kMsgMiddleButtonDown: manager.MouseDown(x, y, 3); break;
            case kMsgLeftButtonDoubleClick: manager.MouseDown(x, y, 2); break;
            case kMsgRightButtonDoubleClick: manager.MouseDown(x, y, -2); break;
            case kMsgLeftButtonUp: manager.MouseUp(x, y, 1); break;
            case kMsgRightButtonUp: manager.MouseUp(x, y, -1); break;
            case kMsgMiddleButtonUp: manager.MouseUp(x, y, 3); break;
            default: break;  // a move
        }
        return true;
    }
    switch (msg.message) {
        case kMsgMouseWheel: manager.MouseWheel(WheelNotches(msg)); return true;
        case kMsgKeyDown:
        case kMsgSysKeyDown: manager.KeyDown(static_cast<int>(msg.wParam)); return true;
        case kMsgKeyUp:
        case kMsgSysKeyUp: manager.KeyUp(static_cast<int>(msg.wParam)); return true;
        case kMsgChar: manager.KeyChar(static_cast<wchar_t>(msg.wParam)); return true;
        default: return false;
    }
}

}  // namespace Pyxa
