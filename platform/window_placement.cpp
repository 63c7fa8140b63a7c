/*
 * Decides at each look whether a shown window needs another move: a Move records where the window
 * stood and a deadline, which later looks are held against until pending_ falls.
 */
#include "platform/window_placement.h"

#include "platform/clock.h"

namespace platform {

WindowPlacement::WindowPlacement(int x, int y) : pending_(true), placeX_(x), placeY_(y), askedX_(x), askedY_(y) {}

WindowPlacement::Step WindowPlacement::Look(int x, int y, bool frameAllowedFor, std::uint32_t now) {
    if (!pending_) return Step::Done;
    if (x == placeX_ && y == placeY_) {
        pending_ = false;
        return Step::Done;
    }
    if (tries_ > 0 && x == seenX_ && y == seenY_) {
        // The manager has not answered the last move yet, or will not.
        if (!TickNotBefore(now, giveUpAt_)) return Step::Wait;
        pending_ = false;
        return Step::Done;
    }
    if (tries_ == kMostTries) {
        pending_ = false;
        return Step::Done;
    }
    if (tries_ == 0 && frameAllowedFor) {
        askedX_ = placeX_;
        askedY_ = placeY_;
    } else {
        // The miss is taken off the last position asked: with place 100, asked 100 and seen 102,
        // the next ask is 98.
        askedX_ += placeX_ - x;
        askedY_ += placeY_ - y;
    }
    ++tries_;
    seenX_ = x;
    seenY_ = y;
    giveUpAt_ = now + kAnswerMs;
    return Step::Move;
}

}  // namespace platform
