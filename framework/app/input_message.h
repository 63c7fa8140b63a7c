#pragma once

#include <cstdint>

namespace Pyxa {

class WidgetManager;

// Window message codes that carry input. The main window queues these
// records as it receives them and replays them between updates.
enum InputMessageCode : uint32_t {
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,
    kMsgSysKeyDown = 0x0104,
    kMsgSysKeyUp = 0x0105,
    kMsgMouseMove = 0x0200,
    kMsgLeftButtonDown = 0x0201,
    kMsgLeftButtonUp = 0x0202,
    kMsgLeftButtonDoubleClick = 0x0203,
    kMsgRightButtonDown = 0x0204,
    kMsgRightButtonUp = 0x0205,
    kMsgRightButtonDoubleClick = 0x0206,
    kMsgMiddleButtonDown = 0x0207,
    kMsgMiddleButtonUp = 0x0208,
    kMsgMiddleButtonDoubleClick = 0x0209,
    kMsgMouseWheel = 0x020A,
};

// One queued window message: the window it was sent to, the code and its
// two parameters. Mouse messages carry the client position in lParam (x in
// the low 16 bits, y in the next 16, both signed); the wheel carries its
// turn in the high 16 bits of wParam (120 per notch); key messages the key
// code and character messages the character in wParam.
struct InputMessage {
    uintptr_t window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Builders for the records the window layer produces.
InputMessage MakeMouseMessage(uint32_t message, int x, int y);
InputMessage MakeKeyMessage(uint32_t message, int key);
InputMessage MakeCharMessage(wchar_t c);
InputMessage MakeWheelMessage(int turn);

// The signed client position of a mouse message.
int MessageX(const InputMessage& msg);
int MessageY(const InputMessage& msg);
// Whole notches of a wheel message: the turn divided by 120, truncated.
int WheelNotches(const InputMessage& msg);

// The widget manager's part of replaying one input message: a mouse
// message is mapped to manager coordinates, moves the pointer there and then
// presses or releases with its click code; the wheel, keys and characters go
// to the manager's operations. Returns false for a message that is not
// input, and for a middle double click, which is not handled (both are left
// alone).
bool DeliverInputMessage(WidgetManager& manager, const InputMessage& msg);

}  // namespace Pyxa
