#include "tools/content_check/dead_boards.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <numeric>

namespace content_check {

namespace {

constexpr int kBoardSide = 6;

class Groups {
public:
    explicit Groups(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), std::size_t{0}); }
    std::size_t Root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b) { parent_[Root(a)] = Root(b); }

private:
    std::vector<std::size_t> parent_;
};

// The board cell by cell, for the questions about one column.
class Columns {
public:
    Columns(const std::vector<const BoardPiece*>& tuzzles, const std::vector<BoardPiece>& board) {
        for (auto& column : coin_) column.fill(false);
        for (auto& column : tuzzle_) column.fill(-1);
        for (const BoardPiece& p : board)
            if (p.kind == BoardPiece::kCoin && Inside(p)) coin_[Index(p.column)][Index(p.row)] = true;
        for (std::size_t i = 0; i < tuzzles.size(); ++i)
            if (Inside(*tuzzles[i])) tuzzle_[Index(tuzzles[i]->column)][Index(tuzzles[i]->row)] = static_cast<int>(i);
    }
    bool Coin(int column, int row) const { return coin_[Index(column)][Index(row)]; }
    // The tuzzle's index, or -1.
    int Tuzzle(int column, int row) const { return tuzzle_[Index(column)][Index(row)]; }

private:
    static bool Inside(const BoardPiece& p) { return p.column >= 0 && p.column < kBoardSide && p.row >= 0 && p.row < kBoardSide; }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    std::array<std::array<bool, kBoardSide>, kBoardSide> coin_{};
    std::array<std::array<int, kBoardSide>, kBoardSide> tuzzle_{};
};

}  // namespace

bool CannotBeSolved(const std::vector<BoardPiece>& board, int rainbow, int full) {
    std::vector<const BoardPiece*> tuzzles;
    for (const BoardPiece& p : board) {
        // Specials, rockons and the miner take tuzzles away or add glorp:
        // no promise at all.
        if (p.kind == BoardPiece::kOther) return false;
        if (p.kind != BoardPiece::kTuzzle || p.colour < 0 || p.colour > rainbow) continue;
        tuzzles.push_back(&p);
    }
    if (tuzzles.empty()) return false;
    const std::size_t n = tuzzles.size();
    const auto colourOf = [&](std::size_t i) { return static_cast<std::size_t>(tuzzles[i]->colour); };
    const auto rainbowIndex = static_cast<std::size_t>(rainbow);

    // A tuzzle is live while it may yet be part of a full tuzzle.  At first
    // that is while its colour's glorp, with every rainbow tuzzle's help,
    // can make one (a rainbow tuzzle: while any full tuzzle can be made).
    std::vector<int> amounts(rainbowIndex + 1, 0);
    for (const BoardPiece* t : tuzzles) amounts[static_cast<std::size_t>(t->colour)] += t->amount;
    bool anyLive = amounts[rainbowIndex] >= full;
    for (std::size_t c = 0; c < rainbowIndex; ++c)
        anyLive = anyLive || (amounts[c] > 0 && amounts[c] + amounts[rainbowIndex] >= full);
    // Tuzzles left and no full tuzzle to come: nothing takes them away.
    if (!anyLive) return true;
    std::vector<bool> live(n);
    for (std::size_t i = 0; i < n; ++i)
        live[i] = colourOf(i) == rainbowIndex || amounts[colourOf(i)] + amounts[rainbowIndex] >= full;

    // A tuzzle keeps its column and moves only down it, one row for each
    // piece under it taken away, and only coins come in from the top.  The
    // tuzzles under it may go (merged away or scrubbed); a coin under it
    // goes only with the scrub of a full tuzzle made under it and above the
    // coin, that is where a live tuzzle stands now.  So only the live
    // tuzzles above it now can ever scrub it.
    const Columns columns(tuzzles, board);
    // Two tuzzles of a column meet only when every piece between them is
    // gone: a coin between them goes only with a scrub, which takes the
    // lower tuzzle too.
    const auto canClose = [&](int column, int top, int bottom) {
        for (int row = top + 1; row < bottom; ++row)
            if (columns.Coin(column, row)) return false;
        return true;
    };

    // Each pass narrows the live tuzzles to those of a group that can make
    // a full tuzzle, which narrows the groups in turn.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<int> lowest(n);
        std::vector<bool> liveAbove(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            const int column = tuzzles[i]->column;
            const int row = tuzzles[i]->row;
            int under = 0;
            int topLive = kBoardSide;
            for (int r = kBoardSide - 1; r > row; --r) {
                const int t = columns.Tuzzle(column, r);
                if (t < 0) continue;
                ++under;
                if (live[static_cast<std::size_t>(t)]) topLive = r;
            }
            for (int r = topLive + 1; r < kBoardSide; ++r) under += columns.Coin(column, r) ? 1 : 0;
            lowest[i] = std::min(kBoardSide - 1, row + under);
            for (int r = 0; r < row; ++r) {
                const int t = columns.Tuzzle(column, r);
                if (t >= 0 && live[static_cast<std::size_t>(t)]) liveAbove[i] = true;
            }
        }
        // A scrub that meets a tuzzle of size 2 splits along its row, and
        // the rules above no longer hold.  Sizes only grow, and a merge of
        // two smaller ones makes a size 2 only in the target's cell: with no
        // tuzzle of size 2 or less under a live one, no scrub ever splits.
        for (std::size_t i = 0; i < n; ++i)
            if (tuzzles[i]->size <= 2 && liveAbove[i]) return false;

        // Tuzzles that may ever stand side by side, with colours that merge:
        // a full tuzzle is made of one such group, each tuzzle merged into a
        // neighbour of the moment (the merged tuzzle takes the target's cell).
        Groups groups(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const BoardPiece& a = *tuzzles[i];
                const BoardPiece& b = *tuzzles[j];
                if (a.colour != b.colour && colourOf(i) != rainbowIndex && colourOf(j) != rainbowIndex) continue;
                bool near = false;
                if (a.column == b.column)
                    near = a.row < b.row ? canClose(a.column, a.row, b.row) : canClose(a.column, b.row, a.row);
                else if (std::abs(a.column - b.column) == 1)
                    near = a.row <= lowest[j] + 1 && b.row <= lowest[i] + 1;
                if (near) groups.Join(i, j);
            }
        }

        // Each group's glorp by colour.
        std::vector<std::vector<int>> glorp(n);
        for (std::size_t j = 0; j < n; ++j) {
            std::vector<int>& g = glorp[groups.Root(j)];
            if (g.empty()) g.assign(rainbowIndex + 1, 0);
            g[colourOf(j)] += tuzzles[j]->amount;
        }

        // A tuzzle whose group cannot make a full tuzzle of its colour must
        // be scrubbed away: its glorp moves only into tuzzles of its own
        // colour or rainbow ones of the group (a rainbow tuzzle's into any
        // of the group), and one of them must stand under a live tuzzle.
        // The columns where that can happen, for each such leftover.
        std::vector<bool> stillLive(n);
        std::vector<unsigned> leftovers;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t root = groups.Root(i);
            const std::vector<int>& g = glorp[root];
            unsigned scrubColumns = 0;
            for (std::size_t j = 0; j < n; ++j) {
                if (groups.Root(j) != root) continue;
                const bool carrier =
                    colourOf(i) == rainbowIndex || colourOf(j) == colourOf(i) || colourOf(j) == rainbowIndex;
                if (carrier && liveAbove[j]) scrubColumns |= 1u << tuzzles[j]->column;
            }
            int most = 0;
            if (colourOf(i) == rainbowIndex)
                most = *std::max_element(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(rainbowIndex));
            else
                most = g[colourOf(i)];
            stillLive[i] = live[i] && most + g[rainbowIndex] >= full;
            if (stillLive[i]) continue;
            if (scrubColumns == 0) return true;
            leftovers.push_back(scrubColumns);
        }

        // A full tuzzle's scrub runs down one column, the column of the tuzzle
        // it is made in.  A group makes at most its glorp of a colour, with its
        // rainbow glorp, in full tuzzles of that colour, in the columns of its
        // tuzzles of that colour or rainbow ones.  Some set of columns must
        // meet every leftover's columns and get a scrub each from those.
        if (!leftovers.empty()) {
            struct Fulls {
                unsigned columns = 0;
                int count = 0;
            };
            std::vector<Fulls> makers;
            for (std::size_t root = 0; root < n; ++root) {
                const std::vector<int>& g = glorp[root];
                if (g.empty()) continue;
                for (std::size_t c = 0; c <= rainbowIndex; ++c) {
                    const bool rainbowOnly = c == rainbowIndex;
                    if (g[c] == 0) continue;
                    Fulls made;
                    made.count = rainbowOnly ? g[c] / full : (g[c] + g[rainbowIndex]) / full;
                    if (made.count == 0) continue;
                    for (std::size_t j = 0; j < n; ++j)
                        if (groups.Root(j) == root && (colourOf(j) == c || colourOf(j) == rainbowIndex))
                            made.columns |= 1u << tuzzles[j]->column;
                    makers.push_back(made);
                }
            }
            // Hall's condition: every part of the chosen columns has as many
            // full tuzzles to come that can reach it.
            const auto served = [&](unsigned chosen) {
                for (unsigned part = chosen; part != 0; part = (part - 1) & chosen) {
                    int reach = 0;
                    for (const Fulls& made : makers) reach += (made.columns & part) != 0 ? made.count : 0;
                    if (reach < std::popcount(part)) return false;
                }
                return true;
            };
            bool possible = false;
            for (unsigned chosen = 1; chosen < (1u << kBoardSide) && !possible; ++chosen) {
                const bool meetsAll = std::all_of(leftovers.begin(), leftovers.end(),
                                                  [&](unsigned columnsOf) { return (columnsOf & chosen) != 0; });
                possible = meetsAll && served(chosen);
            }
            if (!possible) return true;
        }
        if (stillLive == live) break;
        live = stillLive;
    }
    return false;
}

}  // namespace content_check
