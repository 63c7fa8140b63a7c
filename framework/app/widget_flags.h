#pragma once

// Flag words carried down the widget tree by the update, draw and hit-test
// passes. Each bit says what a widget reached by the pass may do.

namespace Pyxa {

enum WidgetFlagBits : int {
    UpdateBit = 1,     // Update / UpdateFraction run
    AutoDirtyBit = 2,  // the widget marks itself dirty in every update pass
    DrawBit = 4,       // the widget's own Draw runs
    ClipBit = 8,       // a clipping widget narrows the clip to its rectangle
    MouseBit = 16,     // the hit test may find the widget and its children
    FocusBit = 32,     // the widget may keep the focus beneath a modal widget
};

// The word a manager starts every pass from: everything but AutoDirtyBit.
constexpr int kDefaultWidgetFlags = UpdateBit | DrawBit | ClipBit | MouseBit | FocusBit;

// A change to a flag word: bits to add, then bits to remove.
struct FlagsMod {
    int add = 0;
    int remove = 0;

    int Apply(int word) const { return (word | add) & ~remove; }
};

// What a pass hands down the tree: the word for widgets at or above the base
// modal widget, the word for widgets below it, and whether the pass has
// reached the base modal widget yet.
struct FlagsContext {
    int normalFlags = kDefaultWidgetFlags;
    int belowModalFlags = kDefaultWidgetFlags;
    bool passedModal = true;

    // The word in force for the widget being visited.
    int Flags() const { return passedModal ? normalFlags : belowModalFlags; }
};

}  // namespace Pyxa
