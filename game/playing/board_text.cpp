/*
 * Converts between the grid and its level-data text in both directions. Writing turns each grid
 * cell into an optional piece record and leaves the encoding to LevelText. Reading clears the
 * grid, peels lines and then cells off a shrinking string_view, and places whatever the caller's
 * maker returns for each decoded cell.
 */
#include "game/playing/board_text.h"

#include "game/pieces/tuzzle.h"

namespace BoardText {

namespace {

constexpr const char* kTrimmed = " \t\n\r";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(kTrimmed);
    return s.substr(first, last - first + 1);
}

// Without a delimiter the whole text is the head and text becomes empty, which is what ends the
// callers' loops. "n0r.n1g" returns "n0r" and leaves "n1g".
std::string_view SplitOff(std::string_view& text, char delimiter) {
    const std::size_t at = text.find(delimiter);
    std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return head;
}

std::optional<LevelText::PieceText> PieceOf(GameItem* item) {
    if (item == nullptr || !item->IsLive()) return std::nullopt;
    LevelText::PieceText piece;
    piece.type = item->GetType();
    if (piece.type == PieceType::Tuzzle) {
        if (const auto* tuzzle = dynamic_cast<const Tuzzle*>(item)) {
            piece.size = tuzzle->Size();
            piece.colour = tuzzle->Colour();
        } else {
            piece.colour = kNoColour;
        }
    }
    return piece;
}

void Place(CauldraGrid& grid, std::unique_ptr<GameItem> piece, int column, int row) {
    if (!piece) return;
    piece->column = column;
    piece->row = row;
    grid.PlaceItem(std::move(piece), GridCell{column, row});
}

}  // namespace

std::string BoardToText(const CauldraGrid& grid) {
    std::array<std::optional<LevelText::PieceText>, kBoardCells> pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i] = PieceOf(grid.cells[i]);
    return LevelText::EncodeBoard(pieces);
}

std::unique_ptr<GameItem> CellTextToPiece(std::string_view cell, const PieceMaker& make) {
    const LevelCell decoded = LevelText::DecodeCell(cell);
    if (decoded.IsEmpty() || !make) return nullptr;
    return make(decoded);
}

void TextToBoard(CauldraGrid& grid, std::string_view text, const PieceMaker& make) {
    grid.Clear();
    if (text.empty()) {
        for (int column = 0; column < kBoardSide; ++column) {
            for (int row = 0; row < kBoardSide; ++row) {
                Place(grid, make ? make(LevelCell{DropKind::Tuzzle, kRed, 0}) : nullptr, column, row);
            }
        }
        return;
    }
    for (int row = 0; row < kBoardSide && !text.empty(); ++row) {
        std::string_view line = SplitOff(text, '\n');
        // Trimming the rest also swallows blank lines, so they use up no row. A row of empty cells
        // still counts, because its dots survive the trim.
        text = Trim(text);
        line = Trim(line);
        for (int column = 0; !line.empty(); ++column) {
            // A dot after the sixth cell leaves the line empty, so a full row ends normally; only
            // further text gets here, and it stops the later rows too.
            if (column >= kBoardSide) return;
            const std::string_view cell = SplitOff(line, '.');
            line = Trim(line);
            Place(grid, CellTextToPiece(cell, make), column, row);
        }
    }
}

}  // namespace BoardText
