#pragma once
// The tuzzle's two shared animation lists: the body (idle loops, landing
// drops and the small tuzzle's colour antics) and the eyes (blinks).  The
// first Tuzzle builds them; every tuzzle plays from them for the rest of the
// run.
//
// A body animation without a strip of its own ("strip" null in the table)
// indexes the image bank's body picture of the tuzzle's size and colour;
// every other one draws from the image-bank strip its table row names (a
// member path of the bank, game/app/overlays.h).

#include <span>

#include "engine/sprites/frame_animation.h"

struct Overlays;

namespace TuzzleAnimations {

struct Row {
    const char* name;
    const char* frames;
    const char* offsets;
    int delay;          // ticks per frame, -1: the frame never advances
    const char* strip;  // image-bank member path; null: the body picture
};

struct Follow {
    const char* animation;
    const char* next;
};

// The tables in the order the lists are filled.
std::span<const Row> BodyRows();
std::span<const Row> EyesRows();
std::span<const Follow> BodyFollowUps();

// The body row of a name, or null.
const Row* FindBodyRow(const std::string& name);
// True when the body animation of the name draws from a strip of its own.
bool HasOwnStrip(const std::string& name);

// The shared lists, built on first use.  Their strips are the members of the
// image bank the pieces draw from (Pieces::Bank()); they are kept while that
// bank stands (an AppCache of scope kImageBank, game/app/app_caches.h), and a
// tuzzle keeps the lists it was given.
SMARTPTR<KrFrameAnimationList> BodyList();
SMARTPTR<KrFrameAnimationList> EyesList();

}  // namespace TuzzleAnimations
