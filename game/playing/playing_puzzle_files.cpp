// Playing: the puzzle, hint and pattern files, and the board written as
// level-data text for the puzzle undo history.

#include <memory>

#include "game/app/app_caches.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/board_text.h"
#include "game/playing/drop_pieces.h"
#include "game/playing/drop_records.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_files.h"

namespace {

// The files under the program's root folder, with their counts kept while
// the application stands.
PuzzleFiles& Files() {
    static AppCache<std::unique_ptr<PuzzleFiles>> cache(AppCacheScope::kApplication);
    std::unique_ptr<PuzzleFiles>& files = cache.Get();
    const std::string root = TheApp().GetRootDir();
    // The kept counts belong to one root folder, so a changed root replaces the whole object
    // instead of reusing them. References from an earlier call are then no longer valid.
    if (!files || files->RootDir() != root) files = std::make_unique<PuzzleFiles>(root);
    return *files;
}

// The piece of a decoded cell: tuzzles of the cell's colour and size class,
// other kinds with their default look (a coin is a plain coin).
std::unique_ptr<GameItem> PieceOfCell(const LevelCell& cell) {
    if (cell.kind == DropKind::Tuzzle || cell.kind == DropKind::RainbowTuzzle) {
        // A colour that is not a tuzzle colour falls back to red, so the piece is still made.
        return MakeDropPiece(MakeDrop(cell.kind, IsTuzzleColour(cell.colour) ? cell.colour : kRed, cell.size));
    }
    // MakePieceOfKind counts its kinds one lower than DropKind, hence the minus one. Kinds outside
    // this range, other than the two handled above, give null.
    if (cell.kind >= DropKind::Coin && cell.kind <= DropKind::ExplodingTuzzle) return MakePieceOfKind(cell.kind - 1);
    return nullptr;
}

}  // namespace

void Playing::ReportLevelFileErrors(const std::vector<LevelFileError>& errors) {
    for (const LevelFileError& e : errors) TheApp().DebugTrace("%s\n", e.Text().c_str());
}

KrInifile Playing::OpenPuzzleIni(int n, std::string* shownPath) {
    // The session's level goes along with n, so it must be set before this is called.
    return Files().OpenPuzzle(n, TheApp().m_Game.level, shownPath);
}

int Playing::CountPuzzles() { return Files().CountPuzzles(); }

int Playing::CountPatterns() { return Files().CountPatterns(); }

std::string Playing::PatternPath(int n) { return Files().PatternPath(n); }

std::string Playing::RandomPatternPath() { return Files().RandomPatternPath(); }

std::string Playing::HintPath(int puzzle, int index) { return Files().HintPath(puzzle, index); }

bool Playing::CountHints(std::vector<std::string>* list) { return Files().CountHints(TheApp().m_Game.level, list); }

void Playing::ReadMaxScore() {
    std::string shown;
    const KrInifile file = OpenPuzzleIni(-1, &shown);
    std::vector<LevelFileError> errors;
    const PuzzleScore score = PuzzleFiles::ReadMaxScore(file, shown, &errors);
    ReportLevelFileErrors(errors);
    m_PuzzleMaxScore = score.maxScore;
    m_StarThresholds = {score.star1, score.star2, score.star3};
}

void Playing::ReadLevelData(std::array<Drop, 36>& out, const KrInifile& ini) {
    std::vector<LevelFileError> errors;
    const std::string path = LevelFiles::DocumentPath(ini);
    const std::string root = TheApp().GetRootDir();
    // Error texts show the path without the root folder: with root "game/", "game/a/b.ini" becomes
    // "a/b.ini". A path that does not begin with the root is shown whole.
    const std::string shown = path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
    const LevelBoard board = PuzzleFiles::ReadLevelData(ini, shown, &errors);
    ReportLevelFileErrors(errors);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const LevelCell& c = board[i];
        // Each of the 36 entries is written, so nothing the caller had in the array survives.
        out[i] = c.IsEmpty() ? kEmptyDrop : MakeDrop(c.kind, c.colour, c.size);
    }
}

void Playing::LoadLevelDataToList(const KrInifile& ini, std::vector<Drop>& list) {
    std::array<Drop, 36> cells;
    cells.fill(kEmptyDrop);
    ReadLevelData(cells, ini);
    // The highest row number goes first, each row from column 0 up. The cells are added behind
    // whatever the list already holds; it is not cleared here.
    for (int row = kBoardSide - 1; row >= 0; --row) {
        for (int column = 0; column < kBoardSide; ++column) {
            list.push_back(cells[static_cast<std::size_t>(LevelText::CellIndex(column, row))]);
        }
    }
}

void Playing::SetUpPuzzleLevel(int puzzle) {
    playSubstate = kCountdown;
    m_TutorialDone = true;
    // The level must be stored before the next two calls, because opening the puzzle file reads it
    // from the session.
    TheApp().m_Game.level = puzzle;
    LoadLevelDataToList(OpenPuzzleIni(-1), dropQueue);
    ReadMaxScore();
}

std::string Playing::BoardToText() { return BoardText::BoardToText(grid); }

// The board text code does the parsing and calls back to PieceOfCell for each piece it needs, so
// both text readers here build pieces by the same rules.
void Playing::TextToBoard(const std::string& text) { BoardText::TextToBoard(grid, text, PieceOfCell); }

std::unique_ptr<GameItem> Playing::CellTextToPiece(std::string_view cell) {
    return BoardText::CellTextToPiece(cell, PieceOfCell);
}
