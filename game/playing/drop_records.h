#pragma once
// The records of the drop queue and the pieces carried over from one level
// to the next, and the small list operations the drop code uses on them.
//
// A drop is {kind, colour or variant, size, restore}; kinds are DropKind
// (piece_types.h).  The empty drop {0, 9, 0, no restore} is what a list
// operation that finds nothing returns.

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/math/kr_math.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/piece_types.h"
#include "game/pieces/playing_base.h"

using Drop = PlayingBase::DropRecord;

inline constexpr Drop kEmptyDrop{DropKind::Nothing, kNoColour, 0, 0};

inline constexpr Drop MakeDrop(int kind, int colour = kNoColour, int size = 0, bool restore = false) {
    return Drop{kind, colour, size, restore ? 1 : 0};
}

// A piece of the board recorded at a level end (or before a pattern refill),
// to be dropped again into its own cell with its own state.
struct SavedPieceState {
    std::int32_t kind = DropKind::Nothing;
    std::int32_t colour = kNoColour;
    std::int32_t size = 0;
    bool restore = false;
    std::int32_t column = 0;
    std::int32_t row = 0;
    // What the piece's SaveState wrote.
    std::array<std::uint8_t, PieceStateBuffer::kSize> state{};

    Drop AsDrop() const { return MakeDrop(kind, colour, size, restore); }
    bool operator==(const SavedPieceState&) const = default;
};

namespace DropList {

// Takes the first drop off the list (the empty drop when there is none).
Drop PopFront(std::vector<Drop>& list);
// The n-th drop (the empty drop outside the list).
Drop Nth(const std::vector<Drop>& list, int n);
// A drop at a uniform index (the empty drop for an empty list).
Drop Random(const std::vector<Drop>& list);
// The index of the first equal drop, or -1.
int Find(const std::vector<Drop>& list, const Drop& drop);

// Takes the first saved state off the list (false when there is none).
bool PopFront(std::vector<SavedPieceState>& list, SavedPieceState& out);
// The index of the first saved state of the cell, or -1.
int FindAt(const std::vector<SavedPieceState>& list, int column, int row);

// A value at a uniform index (0 for an empty list).
std::int32_t Random(const std::vector<std::int32_t>& list);
// The n-th value (0 outside the list).
std::int32_t Nth(const std::vector<std::int32_t>& list, int n);

// A uniform index in 0..count-1 (0 when count is 1 or less).
int UniformIndex(int count);

// For i from count - 1 down to 1, swaps element i with the one at a uniform
// index in 0..i.
template <typename T>
void Shuffle(std::vector<T>& list) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        const int j = UniformIndex(i + 1);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

}  // namespace DropList
