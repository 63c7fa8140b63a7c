/*
 * Converts boards between their text form and arrays of cells. Reading goes through Parse, which
 * cuts the text into lines and cells, lets CellProblem judge each cell and only then calls
 * DecodeCell, which itself reports nothing. Writing goes through EncodeBoard, which builds each
 * cell with EncodeCell and the two letter functions. Text runs row by row while the arrays are
 * stored column by column, so both directions go through CellIndex.
 */
#include "game/playing/level_text.h"

namespace LevelText {

namespace {

bool IsTuzzleKind(int kind) { return kind == DropKind::Tuzzle || kind == DropKind::RainbowTuzzle; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next piece of text up to the delimiter; the text loses it and the delimiter.
std::string_view SplitCell(std::string_view& text, char delimiter) {
    const std::size_t at = text.find(delimiter);
    std::string_view head = text.substr(0, at);
    // Without the test for npos, at + 1 would wrap to 0 and hand back the whole text again, and
    // Parse would read the same cell repeatedly.
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return head;
}

std::string Quoted(std::string_view cell) {
    std::string quoted;
    quoted.reserve(cell.size() + 2);
    quoted += '"';
    quoted += cell;
    quoted += '"';
    return quoted;
}

}  // namespace

LevelCell DecodeCell(std::string_view cell) {
    if (cell.size() != kCellChars || cell == kEmptyCell) return LevelCell{};
    LevelCell out;
    out.kind = PuzzleCode::ItemFromLetter(cell.substr(0, 1));
    out.colour = PuzzleCode::ColourFromLetter(cell.substr(2, 1));
    out.size = IsDigit(cell[1]) ? cell[1] - '0' : 0;
    // An unknown letter gives a fresh empty cell, so that no leftover colour or size makes it
    // differ from other empty cells.
    if (out.kind == DropKind::Nothing) return LevelCell{};
    return out;
}

std::optional<std::string> CellProblem(std::string_view cell) {
    // The length comes first because the checks below read the second and third characters.
    if (cell.size() != kCellChars) {
        return "the cell " + Quoted(cell) + " has " + std::to_string(cell.size()) +
               " characters; a cell has 3 (\"   \" when empty)";
    }
    if (cell == kEmptyCell) return std::nullopt;
    const int kind = PuzzleCode::ItemFromLetter(cell.substr(0, 1));
    if (kind == DropKind::Nothing) {
        return "the cell " + Quoted(cell) + " starts with no piece letter (n r b s h g w G c j e)";
    }
    // Only tuzzles need a size and a colour; for other pieces the last two characters are not
    // checked, so "g #" passes.
    if (IsTuzzleKind(kind)) {
        if (!IsDigit(cell[1])) return "the tuzzle " + Quoted(cell) + " has no size digit";
        if (!IsTuzzleColour(PuzzleCode::ColourFromLetter(cell.substr(2, 1)))) {
            return "the tuzzle " + Quoted(cell) + " has no colour letter (r g b y o w p R)";
        }
    }
    return std::nullopt;
}

LevelBoard RedBoard() {
    LevelBoard board;
    board.fill(LevelCell{DropKind::Tuzzle, kRed, 0});
    return board;
}

LevelBoard EmptyBoard() { return LevelBoard{}; }

ParsedBoard Parse(std::string_view text) {
    ParsedBoard out;
    // The result starts as the red board and cells are collected in a separate array, so a failure
    // halfway through returns the full red board and no mixture.
    out.cells = RedBoard();
    if (text.empty()) return out;

    LevelBoard cells = EmptyBoard();
    auto fail = [&out](int line, std::string message) {
        out.problem = ParsedBoard::Problem{line, std::move(message)};
        return out;
    };
    for (int row = 0; row < kBoardSide; ++row) {
        if (text.empty()) {
            return fail(row, "the board has " + std::to_string(row) + " rows; it needs 6");
        }
        std::string_view line = SplitCell(text, '\n');
        // Accepts files with CRLF line ends; otherwise the carriage return would count as text
        // after the sixth cell.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (int column = 0; column < kBoardSide; ++column) {
            if (line.empty()) {
                return fail(row, "row " + std::to_string(row + 1) + " has " + std::to_string(column) +
                                     " cells; a row has 6, each followed by \".\"");
            }
            const std::string_view cell = SplitCell(line, '.');
            if (auto problem = CellProblem(cell)) {
                return fail(row, "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": " +
                                     *problem);
            }
            cells[static_cast<std::size_t>(CellIndex(column, row))] = DecodeCell(cell);
        }
        // After the sixth cell and its dot only blanks and tabs may remain.
        if (line.find_first_not_of(" \t") != std::string_view::npos) {
            return fail(row, "row " + std::to_string(row + 1) + " has more than 6 cells");
        }
    }
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        // The reported line is 6, the index just after the last valid row.
        return fail(kBoardSide, "the board has more than 6 rows");
    }
    out.cells = cells;
    out.fromText = true;
    return out;
}

std::vector<LevelCell> BottomUp(const LevelBoard& board) {
    std::vector<LevelCell> out;
    out.reserve(kBoardCells);
    // The first cell out is column 0 of row 5, at index 5, then column 1 at index 11; the last is
    // column 5 of row 0, at index 30.
    for (int row = kBoardSide - 1; row >= 0; --row) {
        for (int column = 0; column < kBoardSide; ++column) {
            out.push_back(board[static_cast<std::size_t>(CellIndex(column, row))]);
        }
    }
    return out;
}

char ItemLetter(int type) {
    switch (type) {
        case 0: return 'U';
        case 1: return 'n';
        case 2: return 'r';
        case 3: return 'b';
        case 4: return 's';
        case 6: return 'h';
        case 7: return 'g';
        case 8: return 'w';
        case 10: return 'G';
        case 12: return 'c';
        case 13: return 'j';
        case 17: return 'e';
        default: return '#';
    }
}

char ColourLetter(int colour) {
    static constexpr char kLetters[] = "rgbyowpR";
    // The letters stand in the order of the colour codes, and the range check protects the index.
    return IsTuzzleColour(colour) ? kLetters[colour] : '#';
}

std::string EncodeCell(const std::optional<PieceText>& piece) {
    if (!piece) return kEmptyCell;
    std::string cell(1, ItemLetter(piece->type));
    if (piece->type == PieceType::Tuzzle || piece->type == DropKind::RainbowTuzzle) {
        cell += piece->size >= 0 && piece->size <= 9 ? static_cast<char>('0' + piece->size) : '#';
        cell += ColourLetter(piece->colour);
    } else {
        cell += " #";
    }
    return cell;
}

std::string EncodeBoard(const std::array<std::optional<PieceText>, kBoardCells>& pieces) {
    std::string text;
    text.reserve(kBoardTextSize);
    for (int row = 0; row < kBoardSide; ++row) {
        for (int column = 0; column < kBoardSide; ++column) {
            text += EncodeCell(pieces[static_cast<std::size_t>(CellIndex(column, row))]);
            // The dot follows the last cell of a row too, so a row is 6 x 4 characters plus a line
            // feed, and six rows make 150.
            text += '.';
        }
        text += '\n';
    }
    return text;
}

std::string EncodeBoard(const LevelBoard& board) {
    std::array<std::optional<PieceText>, kBoardCells> pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // PieceText takes size before colour, the reverse of LevelCell, so the members are named
        // one by one. Empty cells stay nullopt and are written as blanks.
        if (!board[i].IsEmpty()) pieces[i] = PieceText{board[i].kind, board[i].size, board[i].colour};
    }
    return EncodeBoard(pieces);
}

}  // namespace LevelText
