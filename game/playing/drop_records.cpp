/*
 * Works on the plain vectors that hold queued drops, saved pieces and number lists: taking the
 * head, reading by index, picking at random and searching. A request that an empty list or a bad
 * index can't meet gives a neutral value (the empty drop, 0, -1 or false) in place of an error.
 * The random picks go through UniformIndex, the one place here that draws a number.
 */
#include "game/playing/drop_records.h"

#include <algorithm>

namespace DropList {

Drop PopFront(std::vector<Drop>& list) {
    if (list.empty()) return kEmptyDrop;
    const Drop first = list.front();
    list.erase(list.begin());
    return first;
}

Drop Nth(const std::vector<Drop>& list, int n) {
    if (n < 0 || n >= static_cast<int>(list.size())) return kEmptyDrop;
    return list[static_cast<std::size_t>(n)];
}

Drop Random(const std::vector<Drop>& list) {
    if (list.empty()) return kEmptyDrop;
    return list[static_cast<std::size_t>(UniformIndex(static_cast<int>(list.size())))];
}

int Find(const std::vector<Drop>& list, const Drop& drop) {
    const auto it = std::find(list.begin(), list.end(), drop);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool PopFront(std::vector<SavedPieceState>& list, SavedPieceState& out) {
    if (list.empty()) return false;
    out = list.front();
    list.erase(list.begin());
    return true;
}

int FindAt(const std::vector<SavedPieceState>& list, int column, int row) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].column == column && list[i].row == row) return static_cast<int>(i);
    return -1;
}

std::int32_t Random(const std::vector<std::int32_t>& list) {
    if (list.empty()) return 0;
    return list[static_cast<std::size_t>(UniformIndex(static_cast<int>(list.size())))];
}

std::int32_t Nth(const std::vector<std::int32_t>& list, int n) {
    if (n < 0 || n >= static_cast<int>(list.size())) return 0;
    return list[static_cast<std::size_t>(n)];
}

int UniformIndex(int count) {
    // Keeps RandomInt from getting the reversed range 0 to -1 when count is 0; with a count of 1
    // no number is drawn.
    if (count <= 1) return 0;
    return RandomInt(0, count - 1);
}

}  // namespace DropList
