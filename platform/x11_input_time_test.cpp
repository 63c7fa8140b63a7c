// Clicks carry the X server's times: a program that reads several at once
// still knows how far apart they were made.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/sdl_events.h"
// Xlib's macros come last: they would rename what the others declare.
#include <SDL_syswm.h>

namespace platform {
namespace {

constexpr WindowHandle kWindow = 0x100;

class X11InputTimeTest : public ::testing::Test {
protected:
    X11InputTimeTest() {
        translator.windowOfId = [](std::uint32_t id) { return id == 7 ? kWindow : WindowHandle{0}; };
        translator.mainWindow = [] { return kWindow; };
    }

    // The server's event SDL hands over before its own.
    void Server(int type, std::uint32_t time, bool sent = false) {
        SDL_SysWMmsg message{};
        message.subsystem = SDL_SYSWM_X11;
        message.msg.x11.event.type = type;
        message.msg.x11.event.xany.send_event = sent ? True : False;
        if (type == ButtonPress || type == ButtonRelease) message.msg.x11.event.xbutton.time = time;
        if (type == MotionNotify) message.msg.x11.event.xmotion.time = time;
        SDL_Event e{};
        e.type = SDL_SYSWMEVENT;
        e.syswm.msg = &message;
        std::vector<WindowMessage> out;
        EXPECT_FALSE(translator.Translate(e, &out));
        EXPECT_TRUE(out.empty());
    }

    std::optional<std::uint32_t> Button(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = 7;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        std::vector<WindowMessage> out;
        translator.Translate(e, &out);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? std::nullopt : out.back().inputTime;
    }

    // A click: its press and release at server times, read at once.
    std::vector<std::optional<std::uint32_t>> Click(std::uint32_t press, std::uint32_t release) {
        Server(ButtonPress, press);
        const std::optional<std::uint32_t> down = Button(true);
        Server(ButtonRelease, release);
        return {down, Button(false)};
    }

    ScopedManualClock clock{50000};
    SdlEventTranslator translator;
};

TEST_F(X11InputTimeTest, ClicksReadTogetherKeepTheDistanceTheyWereMadeAt) {
    // The pointer moved at server time 9000 and was read at once.
    Server(MotionNotify, 9000);
    clock->Advance(1000);
    // Two clicks made 200 ms apart, read together 300 ms after the second.
    const auto first = Click(9700, 9780);
    const auto second = Click(9900, 9980);
    ASSERT_TRUE(first[0] && first[1] && second[0] && second[1]);
    EXPECT_EQ(*first[0], 50700u);
    EXPECT_EQ(*first[1], 50780u);
    EXPECT_EQ(*second[0], 50900u);
    EXPECT_EQ(*second[1], 50980u);
}

TEST_F(X11InputTimeTest, WhatTheServerDoesNotTimeIsReadAsNow) {
    // Without the server's event: no time, the input is taken as read.
    EXPECT_EQ(Button(true), std::nullopt);
    // Another program's event, and a server event followed by another
    // event than its button's, lend no time to the next button.
    Server(ButtonRelease, 100, true);
    EXPECT_EQ(Button(false), std::nullopt);
    Server(ButtonPress, 100);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 7;
    std::vector<WindowMessage> out;
    translator.Translate(motion, &out);
    EXPECT_EQ(Button(false), std::nullopt);
}

TEST_F(X11InputTimeTest, AnInputReadLongAfterItWasMadeIsPutAtMostTheLatestAgeBack) {
    Server(MotionNotify, 1000);
    clock->Advance(5000);
    EXPECT_EQ(Click(1000, 1000)[0], 55000u - SdlEventTranslator::kLatestInputAgeMs);
}

}  // namespace
}  // namespace platform
