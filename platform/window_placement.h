#pragma once
// Putting a new framed window's client area where it was asked to stand.
// A window manager puts a new window's frame, not its client area, at the
// position it is created with, and not every manager tells how big its
// frame is; each reads a later move its own way, but always the same way.
// So once the window is shown, it is moved by as much as it landed off its
// place, and again, until it is there.  Internal to the platform layer.

#include <cstdint>

namespace platform {

class WindowPlacement {
public:
    // How often the window is moved at most, and how long the manager is
    // given to answer each move.
    static constexpr int kMostTries = 4;
    static constexpr std::uint32_t kAnswerMs = 1000;

    WindowPlacement() = default;
    // The client area is to stand at (x, y), where the window was made.
    WindowPlacement(int x, int y);

    bool Pending() const { return pending_; }
    int X() const { return placeX_; }
    int Y() const { return placeY_; }
    // The program put the window somewhere itself: no more moves.
    void Cancel() { pending_ = false; }

    enum class Step { Wait, Done, Move };
    // One look at where the client area stands now (x, y), shown; whether
    // the window system allows for the manager's frame in a move (it knows
    // the frame's size); now in milliseconds.  Move: the window is to be
    // moved to (AskX(), AskY()).
    Step Look(int x, int y, bool frameAllowedFor, std::uint32_t now);
    int AskX() const { return askedX_; }
    int AskY() const { return askedY_; }

private:
    bool pending_ = false;
    int placeX_ = 0, placeY_ = 0;
    int askedX_ = 0, askedY_ = 0;  // the position last asked of the manager
    int tries_ = 0;
    int seenX_ = 0, seenY_ = 0;  // where the client area stood then
    std::uint32_t giveUpAt_ = 0;
};

}  // namespace platform
