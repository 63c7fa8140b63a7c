#include "tools/content_check/puzzle_solver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string_view>
#include <tuple>

#include "framework/app/widget_manager.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/piece_types.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/level_state.h"
#include "game/playing/playing.h"
#include "game/playing/puzzle_end_dialog.h"
#include "platform/random.h"
#include "tools/content_check/dead_boards.h"

namespace content_check {

namespace {

constexpr int kSide = 6;
constexpr int kNoSolution = -1;
// Updates a drag step, a settle and a start may take before the search gives up on them.
constexpr int kStepUpdates = 40;
constexpr int kQuietUpdates = 30;
constexpr int kSettleUpdates = 3000;
// The pointer's travel per update while a piece is dragged.
constexpr int kPointerStep = 10;

// CONTENT_CHECK_TRACE=1 prints every move tried.
bool Tracing() {
    static const bool on = std::getenv("CONTENT_CHECK_TRACE") != nullptr;
    return on;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsSpecialType(int type) {
    return type == PieceType::ColorblastTuzzle || type == PieceType::GlorpmassTuzzle ||
           type == PieceType::ExplodingTuzzle;
}

Tuzzle* AsTuzzle(GameItem* item) {
    return item != nullptr && item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
}

}  // namespace

// ---- Moves as text.

std::string SolverMove::Text() const {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) out += '-';
        out += std::to_string(path[i].column) + "," + std::to_string(path[i].row);
    }
    return out;
}

bool SolverMove::FromText(const std::string& text, SolverMove& out) {
    out.path.clear();
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, '-')) {
        int c = -1;
        int r = -1;
        char tail = 0;
        if (std::sscanf(cell.c_str(), "%d,%d%c", &c, &r, &tail) != 2) return false;
        if (!CauldraGrid::IsValidCell(c, r)) return false;
        out.path.push_back(GridCell{c, r});
    }
    return out.path.size() >= 2;
}

std::string NormalBoardText(const std::string& text) {
    std::string out;
    std::stringstream in(text);
    std::string line;
    int rows = 0;
    while (std::getline(in, line) && rows < kSide) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        ++rows;
        std::size_t at = 0;
        for (int c = 0; c < kSide; ++c) {
            const std::size_t dot = line.find('.', at);
            std::string cell = line.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
            cell.resize(3, ' ');
            // Pieces other than tuzzles carry no size or colour.
            if (cell[0] != 'n' && cell[0] != 'r' && cell != "   ") cell = cell.substr(0, 1) + " #";
            out += cell + '|';
            at = dot == std::string::npos ? line.size() : dot + 1;
        }
        out += '\n';
    }
    return out;
}

// ---- The search's records.

struct PuzzleSolver::Outcome {
    std::string signature;
    std::string text;
    int gain = 0;
    bool solved = false;
    bool exact = false;
    bool dead = false;
    std::vector<std::string> midBoards;
};

struct PuzzleSolver::Node {
    enum Status { kNew, kOpen, kDone };
    // The key the node is kept under.
    std::string_view signature;
    std::string text;
    bool exact = false;
    bool solved = false;
    bool dead = false;
    // The way the search first came here.
    Node* parent = nullptr;
    SolverMove via;
    int scoreAt = 0;
    Status status = kNew;
    // The best score still to come, the moves of the line that earns it
    // (the fewest of such lines), and the fewest moves that solve at all.
    int bestToGo = kNoSolution;
    int bestMoves = 0;
    int fewestToGo = std::numeric_limits<int>::max() / 2;
    struct Edge {
        SolverMove move;
        int gain = 0;
        Node* child = nullptr;
    };
    std::vector<Edge> edges;
    int bestEdge = -1;
};

PuzzleSolver::PuzzleSolver(game_testing::GameHarness& game, int puzzle, SolveLimits limits)
    : game_(game), playing_(game.InGame()), puzzle_(puzzle), limits_(limits) {}

PuzzleSolver::~PuzzleSolver() = default;

// ---- The game.

bool PuzzleSolver::Ready() {
    Playing& p = playing_;
    // A rockon or miner let out through the floor is on the side stack, not
    // on its way there: the stack's height then reads the same however the
    // board was reached.
    return p.playSubstate == Playing::kPlaying && !p.moveUnderWay && p.CanAcceptInput() && !p.grid.HasEmptyCell() &&
           !p.grid.AnyItemMoving() && !Stacker::AnyStackerMoving();
}

bool PuzzleSolver::WaitForInput() { return game_.StepUntil([&] { return Ready(); }, kSettleUpdates); }

bool PuzzleSolver::StartPuzzle() {
    TuzzlesBase& app = game_.App();
    if (game_.State() != kPlayingState || playing_.gameType != kPuzzleGame) game_.StartMode(kPuzzleGame, puzzle_);
    // The same random sequence for every start, so a replay plays the same.
    platform::SeedRandom(1);
    app.SetLastPuzzlePlayed(puzzle_);
    playing_.RestartLevel(puzzle_);
    if (app.m_Game.level != puzzle_) return false;
    const bool ready = WaitForInput();
    current_ = ready ? Signature() : std::string();
    return ready;
}

std::string PuzzleSolver::Signature() {
    std::string out;
    char cell[64];
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            GameItem* item = playing_.grid.GetCell(c, r);
            if (item == nullptr) {
                out += ".|";
            } else if (Tuzzle* t = AsTuzzle(item)) {
                std::snprintf(cell, sizeof cell, "t%d/%d/%d|", t->Colour(), t->Size(), t->Amount());
                out += cell;
            } else {
                // A rockon's helmet and armour: all it keeps.  A miner keeps
                // only whether it said hello, which changes nothing.
                std::snprintf(cell, sizeof cell, "k%d", item->GetType());
                out += cell;
                PieceStateBuffer state;
                if (item->GetType() != PieceType::Miner) item->SaveState(state);
                const std::size_t size = state.Position();
                state.Rewind();
                for (std::size_t i = 0; i < size; ++i) {
                    std::uint8_t byte = 0;
                    state.Get(&byte, 1);
                    std::snprintf(cell, sizeof cell, "/%u", static_cast<unsigned>(byte));
                    out += cell;
                }
                out += '|';
            }
        }
        out += '\n';
    }
    // The rockons and miners gone onto the side stack decide whether a miner
    // may leave through the floor.
    int stacked = 0;
    for (GameSprite* sprite : game_.App().m_ObjectList)
        if (sprite != nullptr && !sprite->dead && sprite->IsStacker()) ++stacked;
    out += "stack " + std::to_string(stacked) + "/" + std::to_string(game_.App().m_Game.stackHeight) + "\n";
    return out;
}

bool PuzzleSolver::ExactFromText() {
    // Only coins and tuzzles as big as their size says read back as they
    // are: a special, a rockon or the miner carries more than its letter.
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            GameItem* item = playing_.grid.GetCell(c, r);
            if (item == nullptr || item->GetType() == PieceType::Coin) continue;
            Tuzzle* t = AsTuzzle(item);
            if (t == nullptr || t->Amount() != t->Size() + 1) return false;
        }
    }
    return true;
}

std::vector<BoardPiece> PuzzleSolver::Pieces() {
    std::vector<BoardPiece> board;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            GameItem* item = playing_.grid.GetCell(c, r);
            if (item == nullptr) continue;
            BoardPiece piece;
            piece.column = c;
            piece.row = r;
            if (Tuzzle* t = AsTuzzle(item); t != nullptr && !t->IsSpecial()) {
                piece.kind = BoardPiece::kTuzzle;
                piece.colour = t->Colour();
                piece.size = t->Size();
                piece.amount = t->Amount();
            } else if (item->GetType() != PieceType::Coin) {
                piece.kind = BoardPiece::kOther;
            }
            board.push_back(piece);
        }
    }
    return board;
}

bool PuzzleSolver::CannotBeSolved() {
    return content_check::CannotBeSolved(Pieces(), Tuzzle::kRainbow, playing_.grid.tuzzle_merges);
}

bool PuzzleSolver::Solved() {
    return playing_.grid.CountItemsOfKind(PieceType::Coin) == kSide * kSide && !playing_.grid.AnyItemMoving();
}

bool PuzzleSolver::BlockSolved() {
    if (blockColumns_ == kEveryColumn) return Solved();
    for (int c = 0; c < kSide; ++c) {
        if ((blockColumns_ >> c & 1u) == 0) continue;
        for (int r = 0; r < kSide; ++r) {
            GameItem* item = playing_.grid.GetCell(c, r);
            if (item == nullptr || item->GetType() != PieceType::Coin) return false;
        }
    }
    return !playing_.grid.AnyItemMoving();
}

std::vector<unsigned> PuzzleSolver::ColumnBlocks() {
    // What each column holds: its colours, and whether it is all coins or
    // holds a rainbow tuzzle or one of size 2 or less.
    struct Column {
        unsigned colours = 0;
        bool coins = true;
        bool mixes = false;
    };
    std::array<Column, kSide> columns{};
    const std::vector<BoardPiece> board = Pieces();
    if (board.size() != static_cast<std::size_t>(kSide * kSide)) return {kEveryColumn};
    for (const BoardPiece& piece : board) {
        if (piece.kind == BoardPiece::kCoin) continue;
        // Rockons, the miner and specials go their own ways.
        if (piece.kind == BoardPiece::kOther || piece.colour < 0 || piece.colour > Tuzzle::kRainbow)
            return {kEveryColumn};
        Column& column = columns[static_cast<std::size_t>(piece.column)];
        column.coins = false;
        column.colours |= 1u << piece.colour;
        column.mixes = column.mixes || piece.colour == Tuzzle::kRainbow || piece.size <= 2;
    }
    // Neighbouring columns play apart when one is all coins, or when no
    // tuzzle of one can merge with one of the other (the colours a column
    // holds never grow without a rainbow tuzzle) and no scrub can split
    // across (sizes only grow).
    std::vector<unsigned> blocks;
    unsigned block = 0;
    for (int c = 0; c < kSide; ++c) {
        const Column& column = columns[static_cast<std::size_t>(c)];
        if (!column.coins) block |= 1u << c;
        if (c + 1 == kSide) break;
        const Column& next = columns[static_cast<std::size_t>(c) + 1];
        const bool apart = column.coins || next.coins ||
                           (!column.mixes && !next.mixes && (column.colours & next.colours) == 0);
        if (apart && block != 0) {
            blocks.push_back(block);
            block = 0;
        }
    }
    if (block != 0) blocks.push_back(block);
    if (blocks.size() < 2) return {kEveryColumn};
    return blocks;
}

bool PuzzleSolver::LoadBoard(const std::string& text, int score) {
    // A solved puzzle waits for its level end: it starts afresh first.
    if (Solved() || !playing_.CanAcceptInput() || playing_.playSubstate != Playing::kPlaying) {
        if (!StartPuzzle()) return false;
    }
    // The undo button's own way back: the board rebuilt from its text.
    playing_.m_UndoHistory.push_back(PuzzleUndoRecord{text, score});
    playing_.OnButtonReleased(&playing_.m_UndoButton);
    game_.Step(1);
    const bool ready = WaitForInput();
    current_ = ready ? Signature() : std::string();
    return ready;
}

bool PuzzleSolver::PlayMove(const SolverMove& move, Outcome& out) {
    Playing& p = playing_;
    Pyxa::WidgetManager& wm = *game_.App().widgetManager;
    current_.clear();
    if (move.path.size() < 2) return false;
    const auto centre = [&](GridCell cell) {
        return KrPoint{p.grid.grid_x_origin + cell.column * p.grid.square_size + p.grid.square_size / 2,
                       p.grid.grid_y_origin + cell.row * p.grid.square_size + p.grid.square_size / 2};
    };
    const int before = p.m_LevelScore;
    out.midBoards.clear();
    // Specials draw random numbers: each move starts the sequence afresh, so
    // a move on a board always ends the same, however the board was reached.
    platform::SeedRandom(1);

    // The pieces a merge shoved and the bounces die down first, so a move
    // plays the same however long the board stood before it.
    game_.Step(kQuietUpdates);
    KrPoint at = centre(move.path[0]);
    game_.AdvanceClock(KrOrvexWidget::kClickGuardMs + 10);
    wm.MouseMove(at.x, at.y);
    game_.Step(1);
    wm.MouseDown(at.x, at.y, 1);
    game_.Step(1);
    bool refused = !p.moveUnderWay || p.m_DraggedItem == nullptr;
    for (std::size_t i = 1; i < move.path.size() && !refused; ++i) {
        const GridCell target = move.path[i];
        if (!p.moveUnderWay || p.m_DraggedItem == nullptr) {
            refused = true;
            break;
        }
        // From the held piece's centre straight to the target's, so the pull
        // points only where the move goes.
        GameItem* held = p.m_DraggedItem;
        at = centre(GridCell{held->column, held->row});
        wm.MouseMove(at.x, at.y);
        game_.Step(1);
        const KrPoint to = centre(target);
        // Something happened: a merge (wherever it went) or the move's end.
        const auto changed = [&] { return !p.moveUnderWay || p.m_DraggedItem != held; };
        const int dx = to.x - at.x;
        const int dy = to.y - at.y;
        const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / kPointerStep);
        for (int s = 1; s <= steps && !changed(); ++s) {
            wm.MouseMove(at.x + dx * s / steps, at.y + dy * s / steps);
            game_.Step(1);
        }
        at = to;
        for (int extra = 0; extra < kStepUpdates && !changed(); ++extra) game_.Step(1);
        const bool merged = !p.moveUnderWay || (p.m_DraggedItem != nullptr && p.m_DraggedItem != held &&
                                                GridCell{p.m_DraggedItem->column, p.m_DraggedItem->row} == target);
        if (!merged) {
            refused = true;
            break;
        }
        out.midBoards.push_back(p.BoardToText());
        // A special ends the drag; it must be the path's last cell.
        if (!p.moveUnderWay && i + 1 < move.path.size()) refused = true;
    }
    wm.MouseUp(at.x, at.y, 1);
    game_.Step(1);
    const bool settled = game_.StepUntil([&] { return Solved() || Ready(); }, kSettleUpdates);
    if (refused || !settled) return false;
    out.signature = Signature();
    out.text = p.BoardToText();
    out.gain = p.m_LevelScore - before;
    out.solved = BlockSolved();
    out.exact = ExactFromText();
    out.dead = limits_.giveUpDeadBoards && !out.solved && CannotBeSolved();
    current_ = out.signature;
    return true;
}

std::vector<SolverMove> PuzzleSolver::CandidateMoves() {
    CauldraGrid& grid = playing_.grid;
    struct Candidate {
        SolverMove move;
        bool full = false;
        bool special = false;
        int amount = 0;
        int merges = 0;
    };
    std::vector<Candidate> found;
    const bool diagonal = grid.allow_diagonal_merges != 0;

    struct Walk {
        std::vector<GridCell> path;
        std::uint64_t used = 0;
        int colour = 0;
        int amount = 0;
        bool tuzzle = false;
    };
    const auto bit = [](GridCell c) { return std::uint64_t{1} << (c.column * kSide + c.row); };

    std::function<void(Walk&)> extend = [&](Walk& w) {
        const GridCell at = w.path.back();
        GameItem* mover = grid.ItemAt(w.path.front());
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                if ((dc == 0 && dr == 0) || (!diagonal && dc != 0 && dr != 0)) continue;
                const GridCell next{at.column + dc, at.row + dr};
                if (!CauldraGrid::IsValidCell(next) || (w.used & bit(next)) != 0) continue;
                GameItem* item = grid.ItemAt(next);
                if (item == nullptr) continue;
                const int type = item->GetType();
                const bool special = IsSpecialType(type);
                Tuzzle* t = AsTuzzle(item);
                bool accepted = false;
                if (w.path.size() == 1) {
                    accepted = item->CanMergeWith(mover);
                } else if (special) {
                    accepted = w.tuzzle;
                } else if (t != nullptr) {
                    accepted = w.tuzzle && Tuzzle::IsColourCompatible(w.colour, t->Colour());
                }
                if (!accepted) continue;
                Walk longer = w;
                longer.path.push_back(next);
                longer.used |= bit(next);
                if (t != nullptr) {
                    longer.amount += t->Amount();
                    if (longer.colour == Tuzzle::kRainbow) longer.colour = t->Colour();
                }
                const bool ends = special || !w.tuzzle;
                const int merges = static_cast<int>(longer.path.size()) - 1;
                // Every order is a move of its own: the size a merge makes, and
                // so the bonuses, depend on the order the pieces come in.
                {
                    Candidate c;
                    c.move.path = longer.path;
                    c.special = ends;
                    c.amount = longer.amount;
                    c.full = !ends && longer.amount >= grid.tuzzle_merges;
                    c.merges = merges;
                    found.push_back(std::move(c));
                }
                if (!ends && merges < limits_.maxMerges) extend(longer);
            }
        }
    };

    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            GameItem* item = grid.GetCell(c, r);
            if (item == nullptr || !item->IsDraggable() || (blockColumns_ >> c & 1u) == 0) continue;
            Walk w;
            w.path.push_back(GridCell{c, r});
            w.used = bit(GridCell{c, r});
            if (Tuzzle* t = AsTuzzle(item)) {
                w.tuzzle = true;
                w.colour = t->Colour();
                w.amount = t->Amount();
            }
            extend(w);
        }
    }

    // Moves that fill a tuzzle first (the least spilled over, then the
    // longest chain), then specials, then the other merges, longest first.
    // A full tuzzle leaves down its column: fewer tuzzles in its way first.
    const auto below = [&](GridCell end) {
        int n = 0;
        for (int r = end.row + 1; r < kSide; ++r) n += AsTuzzle(grid.GetCell(end.column, r)) != nullptr ? 1 : 0;
        return n;
    };
    const auto rank = [&](const Candidate& c) {
        const int group = c.full ? 0 : c.special ? 1 : 2;
        const int spill = c.full ? c.amount - grid.tuzzle_merges : 0;
        const int inTheWay = c.full ? below(c.move.path.back()) : 0;
        return std::make_tuple(group, inTheWay, spill, -c.merges);
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
    std::vector<SolverMove> moves;
    for (Candidate& c : found) moves.push_back(std::move(c.move));
    return moves;
}

bool PuzzleSolver::ReplayTo(Node& node, Node* from) {
    std::vector<Node*> way;
    for (Node* n = &node; n != from; n = n->parent) {
        if (n == nullptr) return false;
        way.push_back(n);
    }
    if (!way.empty()) ++replays_;
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        Outcome out;
        if (current_ != (*it)->parent->signature) return false;
        if (!PlayMove((*it)->via, out) || out.signature != (*it)->signature) {
            if (Tracing())
                std::printf("  replay of %s gave\n%s  instead of\n%s", (*it)->via.Text().c_str(), out.signature.c_str(),
                            std::string((*it)->signature).c_str());
            return false;
        }
    }
    return current_ == node.signature;
}

bool PuzzleSolver::LoadExactly(const Node& node) {
    if (!LoadBoard(node.text, node.scoreAt)) return false;
    if (current_ == node.signature) return true;
    // The text keeps a tuzzle's size, not the glorp it holds, and a rockon's
    // letter, not its helmet and armour: what the signature records is given
    // back, and the board must then read exactly as it did when the search
    // came here.
    std::size_t at = 0;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const std::size_t end = node.signature.find('|', at);
            if (end == std::string::npos) return false;
            const std::string cell(node.signature.substr(at, end - at));
            at = end + 1;
            if (c == kSide - 1 && at < node.signature.size() && node.signature[at] == '\n') ++at;
            GameItem* item = playing_.grid.GetCell(c, r);
            if (!cell.empty() && cell[0] == 'k') {
                // A rockon's helmet and armour, as its own state record keeps them.
                std::stringstream in(cell.substr(1));
                int type = -1;
                in >> type;
                if (item == nullptr || item->GetType() != type) return false;
                PieceStateBuffer state;
                bool any = false;
                unsigned byte = 0;
                char slash = 0;
                while (in >> slash >> byte) {
                    const std::uint8_t b = static_cast<std::uint8_t>(byte);
                    state.Put(&b, 1);
                    any = true;
                }
                if (any) {
                    state.Rewind();
                    item->RestoreState(state);
                }
                continue;
            }
            int colour = 0;
            int size = 0;
            int amount = 0;
            if (std::sscanf(cell.c_str(), "t%d/%d/%d", &colour, &size, &amount) != 3) continue;
            Tuzzle* t = AsTuzzle(item);
            if (t == nullptr || t->Colour() != colour || t->Size() != size) return false;
            t->Data().amount = amount;
        }
    }
    current_ = Signature();
    return current_ == node.signature;
}

bool PuzzleSolver::RestoreTo(Node& node) {
    if (current_ == node.signature) return true;
    ++restores_;
    if (!node.text.empty() && LoadExactly(node)) return true;
    // The nearest board on the way here that reads back exactly from its
    // text; from there the moves are played again.
    Node* from = &node;
    while (from != nullptr && !from->exact) from = from->parent;
    if (from != nullptr && LoadBoard(from->text, from->scoreAt) && current_ == from->signature &&
        ReplayTo(node, from))
        return true;
    // A board read from its text can differ from the one played there in
    // what the signature does not show: all the way from the first board.
    Node* root = &node;
    while (root->parent != nullptr) root = root->parent;
    if (!StartPuzzle()) return false;
    if (current_ != root->signature && (!LoadBoard(root->text, root->scoreAt) || current_ != root->signature))
        return false;
    return ReplayTo(node, root);
}

// ---- The search.

PuzzleSolver::Node& PuzzleSolver::NodeFor(const std::string& signature) {
    auto [it, added] = nodes_.try_emplace(signature);
    if (added) {
        it->second = std::make_unique<Node>();
        it->second->signature = it->first;
    }
    return *it->second;
}

bool PuzzleSolver::OutOfTime() {
    if (movesTried_ >= limits_.moveBudget) return true;
    return limits_.seconds > 0 && NowMs() - startedMs_ >= std::int64_t{limits_.seconds} * 1000;
}

void PuzzleSolver::ReportProgress(int depth) {
    if (limits_.progressSeconds <= 0) return;
    const std::int64_t now = NowMs();
    if (now - lastReportMs_ < std::int64_t{limits_.progressSeconds} * 1000) return;
    lastReportMs_ = now;
    // How far the search has come through the first moves of each board on
    // its way: a rough share of the tree behind it, when boards below
    // different moves are alike.
    double behind = 0;
    double share = 1;
    std::string way;
    for (const auto& [done, of] : way_) {
        if (of <= 0) break;
        behind += share * done / of;
        share /= of;
        if (way.size() < 60) way += (way.empty() ? "" : " ") + std::to_string(done + 1) + "/" + std::to_string(of);
    }
    int unsolvable = 0;
    for (const auto& [signature, node] : nodes_)
        if (node->status == Node::kDone && node->bestToGo == kNoSolution) ++unsolvable;
    std::fprintf(stderr,
                 "puzzle %d: %llds, %zu boards (%d without a solution), %d moves tried, depth %d, restores %d, "
                 "replays %d, about %.1f%% behind (%s)\n",
                 puzzle_, static_cast<long long>((now - startedMs_) / 1000), nodes_.size(), unsolvable, movesTried_,
                 depth, restores_, replays_, 100 * behind, way.c_str());
}

int PuzzleSolver::Explore(Node& node, int depth) {
    if (node.status != Node::kNew) return node.bestToGo;
    if (node.solved) {
        node.status = Node::kDone;
        node.bestToGo = 0;
        node.bestMoves = 0;
        node.fewestToGo = 0;
        return 0;
    }
    if (node.dead) {
        node.status = Node::kDone;
        return kNoSolution;
    }
    if (OutOfTime() || !RestoreTo(node)) {
        complete_ = false;
        return kNoSolution;
    }
    node.status = Node::kOpen;
    const std::vector<SolverMove> moves = CandidateMoves();
    way_.resize(static_cast<std::size_t>(depth) + 1);
    way_[static_cast<std::size_t>(depth)] = {0, static_cast<int>(moves.size())};
    for (const SolverMove& move : moves) {
        way_.resize(static_cast<std::size_t>(depth) + 1);
        way_[static_cast<std::size_t>(depth)].first = static_cast<int>(&move - moves.data());
        if (OutOfTime() || !RestoreTo(node)) {
            if (Tracing()) std::printf("  depth %d: cannot come back to the board\n%.*s", depth,
                                        static_cast<int>(node.signature.size()), node.signature.data());
            complete_ = false;
            break;
        }
        ++movesTried_;
        ReportProgress(depth);
        Outcome out;
        const int updates = game_.App().updates;
        const bool played = PlayMove(move, out);
        if (Tracing())
            std::printf("  depth %d move %s: %s, gain %d, %d updates, restores %d replays %d\n", depth,
                        move.Text().c_str(), played ? (out.solved ? "solved" : "played") : "refused", out.gain,
                        game_.App().updates - updates, restores_, replays_);
        if (!played) continue;
        Node& child = NodeFor(out.signature);
        if (child.status == Node::kNew && child.parent == nullptr && &child != &node) {
            child.parent = &node;
            child.via = move;
            child.text = out.text;
            child.exact = out.exact;
            child.solved = out.solved;
            child.dead = out.dead;
            child.scoreAt = node.scoreAt + out.gain;
        }
        const int toGo = Explore(child, depth + 1);
        node.edges.push_back(Node::Edge{move, out.gain, &child});
        if (toGo == kNoSolution) continue;
        const int score = out.gain + toGo;
        const int moves = child.bestMoves + 1;
        if (score > node.bestToGo || (score == node.bestToGo && moves < node.bestMoves)) {
            node.bestToGo = score;
            node.bestMoves = moves;
            node.bestEdge = static_cast<int>(node.edges.size()) - 1;
        }
        node.fewestToGo = std::min(node.fewestToGo, child.fewestToGo + 1);
    }
    node.status = Node::kDone;
    return node.bestToGo;
}

void PuzzleSolver::CollectLine(Node& root, SolveResult& result) {
    result.solved = root.bestToGo != kNoSolution;
    result.complete = complete_;
    result.score = root.scoreAt + std::max(root.bestToGo, 0);
    result.fewestMoves = result.solved ? root.fewestToGo : 0;
    result.boards = static_cast<int>(nodes_.size());
    if (result.solved) AppendBestLine(root, result.line);
}

void PuzzleSolver::AppendBestLine(const Node& node, std::vector<SolverMove>& line) {
    for (const Node* n = &node; n->bestEdge >= 0; n = n->edges[static_cast<std::size_t>(n->bestEdge)].child)
        line.push_back(n->edges[static_cast<std::size_t>(n->bestEdge)].move);
}

SolveResult PuzzleSolver::Search(const std::string* board) {
    const auto started = std::chrono::steady_clock::now();
    nodes_.clear();
    complete_ = true;
    startedMs_ = lastReportMs_ = NowMs();
    SolveResult result;
    if (!StartPuzzle() || (board != nullptr && !LoadBoard(*board, 0))) return result;
    Node& root = NodeFor(current_);
    root.text = playing_.BoardToText();
    root.exact = true;
    root.solved = BlockSolved();
    Explore(root, 0);
    CollectLine(root, result);
    result.movesTried = movesTried_;
    result.restores = restores_;
    result.replays = replays_;
    result.milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    return result;
}

SolveResult PuzzleSolver::Solve() { return SearchInBlocks(nullptr); }

SolveResult PuzzleSolver::SolveFromBoard(const std::string& boardText) { return SearchInBlocks(&boardText); }

SolveResult PuzzleSolver::SearchInBlocks(const std::string* board) {
    movesTried_ = restores_ = replays_ = 0;
    std::vector<unsigned> blocks{kEveryColumn};
    if (limits_.splitColumns && StartPuzzle() && (board == nullptr || LoadBoard(*board, 0))) blocks = ColumnBlocks();
    if (blocks.size() < 2) return Search(board);
    SolveResult whole;
    whole.solved = true;
    whole.complete = true;
    for (const unsigned block : blocks) {
        blockColumns_ = block;
        const SolveResult part = Search(board);
        whole.solved = whole.solved && part.solved;
        whole.complete = whole.complete && part.complete;
        whole.score += part.score;
        whole.fewestMoves += part.fewestMoves;
        whole.boards += part.boards;
        whole.line.insert(whole.line.end(), part.line.begin(), part.line.end());
        whole.movesTried = part.movesTried;
        whole.restores = part.restores;
        whole.replays = part.replays;
        whole.milliseconds += part.milliseconds;
    }
    blockColumns_ = kEveryColumn;
    if (!whole.solved) {
        whole.score = 0;
        whole.fewestMoves = 0;
        whole.line.clear();
    }
    return whole;
}

PuzzleSolver::Played PuzzleSolver::PlayLine(const std::vector<SolverMove>& line) {
    Played played;
    if (!StartPuzzle()) return played;
    played.allMovesTaken = true;
    for (const SolverMove& move : line) {
        Outcome out;
        if (!PlayMove(move, out)) {
            played.allMovesTaken = false;
            break;
        }
        played.boards.push_back(out.text);
        if (!out.midBoards.empty()) out.midBoards.pop_back();
        played.midBoards.push_back(out.midBoards);
    }
    played.score = playing_.m_LevelScore;
    if (!played.allMovesTaken || !Solved()) return played;
    // The level end runs its dialog; the puzzle is then played again.
    TuzzlesBase& app = game_.App();
    // Solving the last unsolved puzzle also shows an award: every dialog
    // that opens is answered until none is open.
    const int answered = game_.DialogsAnswered();
    game_.AnswerDialogs({PuzzleEndLevelDlg::kReplayId, PuzzleEndLevelDlg::kReplayId, PuzzleEndLevelDlg::kReplayId});
    game_.StepUntil([&] { return game_.DialogsAnswered() > answered; }, kSettleUpdates);
    game_.StepUntil([&] { return !app.IsModalDialogOpen(); }, kSettleUpdates);
    game_.AnswerDialogs({});
    played.solved = game_.DialogsAnswered() > answered && app.IsPuzzleSolved(puzzle_);
    played.stars = app.GetPuzzleStars(puzzle_);
    current_.clear();
    return played;
}

}  // namespace content_check
