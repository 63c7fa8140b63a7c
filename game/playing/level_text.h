#pragma once
// The level-data text: a board of the puzzle, hint and pattern files and of
// the puzzle undo history, written as six lines (row 0 at the top) of six
// "."-separated cells of three characters each:
//
//   item letter  n tuzzle, r rainbow tuzzle, b coin, s sunshine tuzzle,
//                h miner, g grunt, w warrior, G glutton, c colorblast,
//                j glorpmass, e exploding
//   size digit   0..9 (a tuzzle's size class)
//   colour       r red, g green, b blue, y yellow, o orange, w white,
//                p pink, R rainbow
//
// "   " is an empty cell; other pieces are written "g #".  Cell (column c,
// row r) lives at index c x 6 + r, the grid's own order.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/pieces/piece_types.h"

// One cell of a board: a drop kind (DropKind), its colour (9 = none) and
// size class.  The empty cell is {0, 9, 0}.
struct LevelCell {
    int kind = DropKind::Nothing;
    int colour = kNoColour;
    int size = 0;
    bool operator==(const LevelCell&) const = default;
    bool IsEmpty() const { return kind == DropKind::Nothing; }
};

inline constexpr int kBoardSide = 6;
inline constexpr int kBoardCells = kBoardSide * kBoardSide;
using LevelBoard = std::array<LevelCell, kBoardCells>;

namespace LevelText {

inline constexpr int kCellChars = 3;
inline constexpr const char* kEmptyCell = "   ";
// A whole board as the writer makes it: 36 cells of 4 characters, 6 line feeds.
inline constexpr std::size_t kBoardTextSize = 150;

inline int CellIndex(int column, int row) { return column * kBoardSide + row; }

// A cell of three characters: "   " is empty; otherwise kind from the first
// character, colour from the third, and the size from the second (its digit;
// a non-digit gives 0).  A text of another length gives the empty cell.
LevelCell DecodeCell(std::string_view cell);

// What is wrong with one cell of a file, or nothing when it is sound: an
// unknown item letter, a tuzzle without a size digit or with an unknown colour.
std::optional<std::string> CellProblem(std::string_view cell);

// A board read from a "LevelData" section's text (blank and comment lines
// already removed).  An empty text is a board of 36 red size-0 tuzzles.
// A damaged text (not six rows of six three-character cells, or a bad cell)
// gives the same red board and says where: the index of the text's line
// (from 0) and what is wrong.
struct ParsedBoard {
    LevelBoard cells{};
    bool fromText = false;  // false: the red fallback board
    struct Problem {
        int textLine = 0;
        std::string message;
    };
    std::optional<Problem> problem;
};
ParsedBoard Parse(std::string_view text);

// 36 red size-0 tuzzles: the board of a missing or empty description.
LevelBoard RedBoard();
// 36 empty cells.
LevelBoard EmptyBoard();

// The cells from the bottom row up, each row from column 0 to 5: the order
// in which a board is fed into the drop queue.
std::vector<LevelCell> BottomUp(const LevelBoard& board);

// --- Writing (the board snapshot form) -----------------------------------
// What the writer needs of one piece: its type id (GameSprite::GetType),
// and for a plain tuzzle its size and colour.  An empty cell is nullopt.
struct PieceText {
    int type = 0;
    int size = 0;
    int colour = 0;
};
// Three characters: a tuzzle as letter, size digit, colour letter ("#" for a
// colour outside 0..7, a size outside 0..9 is written "#"); any other piece as
// letter, blank, "#"; an empty cell as three blanks.
std::string EncodeCell(const std::optional<PieceText>& piece);
// Index column x 6 + row, as the board; 150 characters.
std::string EncodeBoard(const std::array<std::optional<PieceText>, kBoardCells>& pieces);
// A board of cells in the writer's form (for authoring and tests): tuzzle
// kinds with size and colour, others "x #".
std::string EncodeBoard(const LevelBoard& board);

// The writer's letter of a type id: 0 "U", 1 "n", 2 "r", 3 "b", 4 "s",
// 6 "h", 7 "g", 8 "w", 10 "G", 12 "c", 13 "j", 17 "e", any other "#".
char ItemLetter(int type);
// r g b y o w p R for 0..7, "#" otherwise.
char ColourLetter(int colour);

}  // namespace LevelText
