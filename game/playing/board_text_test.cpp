/*
 * Checks the board text in both directions against a real grid, with MakePiece standing in for the
 * in-game screen's maker. The fixture sets up the grid's geometry first, and the tests then read
 * text into it and examine the items, the cells or the text written back. A last test covers the
 * letters of the writer on their own, without a grid.
 */
#include "game/playing/board_text.h"

#include <gtest/gtest.h>

#include "game/pieces/tuzzle.h"

namespace {

// A board piece of any kind but a tuzzle.
class KindItem : public GameItem {
public:
    explicit KindItem(int type) : type_(type) {}
    void Reset() override {}
    int GetType() override { return type_; }
    const char* SavedClassName() const override { return "Coin"; }

private:
    int type_;
};

// A tuzzle without a colour becomes red, so every tuzzle made here has a real colour. Kinds
// outside the tuzzles and the Coin to ExplodingTuzzle range give null, which leaves the cell
// empty.
std::unique_ptr<GameItem> MakePiece(const LevelCell& cell) {
    if (cell.kind == DropKind::Tuzzle || cell.kind == DropKind::RainbowTuzzle) {
        return std::make_unique<Tuzzle>(cell.colour == kNoColour ? kRed : cell.colour, cell.size);
    }
    if (cell.kind >= DropKind::Coin && cell.kind <= DropKind::ExplodingTuzzle) return std::make_unique<KindItem>(cell.kind);
    return nullptr;
}

class BoardTextTest : public ::testing::Test {
protected:
    // The origin and square size are set before ApplyGeometry, and the pixel check in the round
    // trip test relies on these numbers.
    BoardTextTest() {
        grid.grid_x_origin = 175;
        grid.grid_y_origin = 58;
        grid.square_size = 80;
        grid.ApplyGeometry();
    }
    CauldraGrid grid;
};

TEST_F(BoardTextTest, RoundTripKeepsEveryPieceAndPlace) {
    const std::string text =
        "n0r.n1g.n2b.n3y.n4o.n5w.\n"
        "n6p.n0R.b #.s #.h #.g #.\n"
        "w #.G #.c #.j #.e #.   .\n"
        "   .   .   .   .   .   .\n"
        "n0r.   .n0r.   .n0r.   .\n"
        "   .n2g.   .n2g.   .n2g.\n";
    BoardText::TextToBoard(grid, text, MakePiece);
    // The rows hold 6, 6, 5, 0, 3 and 3 pieces, 23 together; the blank cells add no item.
    EXPECT_EQ(grid.items.size(), 23u);
    GameItem* warrior = grid.GetCell(0, 2);
    ASSERT_NE(warrior, nullptr);
    EXPECT_EQ(warrior->GetType(), PieceType::RockonWarrior);
    EXPECT_EQ(warrior->column, 0);
    EXPECT_EQ(warrior->row, 2);
    // Row 2 starts two squares of 80 below the origin at 58, so y is 218.
    EXPECT_EQ(grid.CellToPixel(GridCell{0, 2}).y, 58 + 2 * 80);
    const auto* big = dynamic_cast<Tuzzle*>(grid.GetCell(0, 1));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Size(), 6);
    EXPECT_EQ(big->Amount(), 7);
    EXPECT_EQ(big->Colour(), kPink);

    const std::string written = BoardText::BoardToText(grid);
    EXPECT_EQ(written.size(), LevelText::kBoardTextSize);
    EXPECT_EQ(written, text);
}

// The flagged pieces stay in their cells, so the writer has to look at their state and not just at
// whether a cell is filled.
TEST_F(BoardTextTest, DeadAndInactivePiecesAreWrittenEmpty) {
    BoardText::TextToBoard(grid, "n0r.n0g.n0b.", MakePiece);
    grid.GetCell(1, 0)->dead = true;
    grid.GetCell(2, 0)->inactive = true;
    // One written row is 25 characters: six cells of three, six dots and the line end.
    EXPECT_EQ(BoardText::BoardToText(grid).substr(0, 25), "n0r.   .   .   .   .   .\n");
}

TEST_F(BoardTextTest, EmptyTextFillsRedTuzzles) {
    BoardText::TextToBoard(grid, "", MakePiece);
    EXPECT_EQ(grid.items.size(), 36u);
    EXPECT_EQ(BoardText::BoardToText(grid), LevelText::EncodeBoard(LevelText::RedBoard()));
}

TEST_F(BoardTextTest, DamagedTextMakesWhatItCanAndNeverMore) {
    // A seventh cell ends the reading; short, long and unknown cells make nothing.
    BoardText::TextToBoard(grid, "n0r.n0r.n0r.n0r.n0r.n0r.n0g.\nn0b.", MakePiece);
    EXPECT_EQ(grid.items.size(), 6u);
    // "n0" is too short, "x0r" is unknown and "n0rr" is too long, yet each uses up its column, so
    // "n1b" lands in column 3. The run of line ends counts as one, which puts the last "n0r" in
    // row 1.
    BoardText::TextToBoard(grid, "n0.x0r.n0rr.  n1b.\n\n\n\n\n\n\n\n\nn0r.", MakePiece);
    ASSERT_EQ(grid.items.size(), 2u);
    EXPECT_NE(grid.GetCell(3, 0), nullptr);   // blanks before a cell are trimmed
    EXPECT_NE(grid.GetCell(0, 1), nullptr);   // blank lines are skipped
    EXPECT_EQ(BoardText::CellTextToPiece("b #", MakePiece)->GetType(), PieceType::Coin);
    EXPECT_EQ(BoardText::CellTextToPiece("U #", MakePiece), nullptr);
    EXPECT_EQ(BoardText::CellTextToPiece("n r", nullptr), nullptr);
    const auto tuzzle = BoardText::CellTextToPiece("n r", MakePiece);
    EXPECT_EQ(static_cast<Tuzzle&>(*tuzzle).Size(), 0);
}

TEST(LevelTextWriterTest, LettersOfEveryType) {
    const std::pair<int, char> rows[] = {{0, 'U'},  {1, 'n'},  {2, 'r'},  {3, 'b'},  {4, 's'},  {6, 'h'},  {7, 'g'},
                                         {8, 'w'},  {9, '#'},  {10, 'G'}, {12, 'c'}, {13, 'j'}, {17, 'e'}, {30, '#'}};
    for (const auto& [type, letter] : rows) EXPECT_EQ(LevelText::ItemLetter(type), letter) << type;
    EXPECT_EQ(LevelText::EncodeCell(LevelText::PieceText{1, 3, 9}), "n3#");
    // A piece that is no tuzzle gets a blank for its size and '#' for its colour, although both
    // fields are 0 here.
    EXPECT_EQ(LevelText::EncodeCell(LevelText::PieceText{3, 0, 0}), "b #");
    EXPECT_EQ(LevelText::EncodeCell(std::nullopt), "   ");
}

}  // namespace
