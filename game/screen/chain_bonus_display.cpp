/*
 * Collects a chain's cells, numbers them while the chain grows and then runs a staggered star
 * pulse over them. AddCell turns grid positions into pixels and starts the pulse on the last cell;
 * Update works out each started cell's tile and scale from one shared counter, and Draw paints
 * what Update stored. The screen must set chainLength before adding cells and call Clear or Create
 * between chains, since completing a chain neither rewinds the counter nor empties the cells.
 * Serialize can store a chain at either stage.
 */
#include "game/screen/chain_bonus_display.h"

#include <algorithm>
#include <string>

#include "engine/text/kr_font.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/glowy_square.h"
#include "sound/sound_handle.h"

namespace {

// Each entry lasts two updates, so 15 entries fill the 30 updates of a pulse.
constexpr int kPulseFrames[15] = {0, 1, 2, 3, 4, 5, 5, 5, 4, 4, 3, 2, 1, 0, 0};
// Shared by all displays and not owned here.
SoundHandle* g_chainSound = nullptr;

}  // namespace

ChainBonusDisplay::ChainBonusDisplay() : KrOverlay(kLayer) {}

void ChainBonusDisplay::SetChainSound(SoundHandle* sound) { g_chainSound = sound; }

void ChainBonusDisplay::Create() {
    Clear();
    SetLayer(kLayer);
    if (!IsShown()) Show();
}

// Leaves chainLength as it was; the caller sets it for the next chain.
void ChainBonusDisplay::Clear() {
    pulseCounter_ = 0;
    pulsing_ = false;
    showNumbers = false;
    cells_.clear();
}

void ChainBonusDisplay::ReleaseGlows() {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return;
    for (GameSprite* sprite : app->m_ObjectList) {
        if (sprite == nullptr || sprite->GetType() != GlowySquare::kType) continue;
        if (auto* glow = dynamic_cast<GlowySquare*>(sprite)) glow->SetRelease();
    }
}

void ChainBonusDisplay::PlayChainSound() {
    if (g_chainSound != nullptr) g_chainSound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

void ChainBonusDisplay::AddCell(int column, int row) {
    // A chain of 4 wants 3 cells. Lengths 0 and 1 give -1 and 0, so nothing is added and no pulse
    // starts; lengths above 20 complete at the 19th cell.
    const int wanted = std::min<int>(chainLength - 1, kMaxCells);
    if (static_cast<int>(cells_.size()) >= wanted) return;
    const CauldraGrid& grid = Pieces::CurrentGrid();
    Cell cell;
    // Pixels are fixed on adding, so a later change of the grid's origin does not move the cell.
    cell.x = grid.grid_x_origin + column * grid.square_size;
    cell.y = grid.grid_y_origin + row * grid.square_size;
    cells_.push_back(cell);
    if (static_cast<int>(cells_.size()) == wanted) {
        ReleaseGlows();
        pulsing_ = true;
        PlayChainSound();
    }
}

// t 11 reads entry 5, tile 5. At t 30 the index 15 wraps to entry 0, which holds tile 0 just like
// the last entry.
int ChainBonusDisplay::PulseFrame(int t) {
    t = std::clamp(t, 0, kPulseUpdates);
    return kPulseFrames[(t / 2) % 15];
}

// Full size up to t 24, then a quadratic shrink: t 27 gives r 0.5 and scale 0.75, and t 30 ends
// practically at 0.
double ChainBonusDisplay::PulseScale(int t) {
    t = std::clamp(t, 0, kPulseUpdates);
    const double f = static_cast<double>(t) / kPulseUpdates;
    if (f < 0.8) return 1.0;
    const double r = (f - 0.8) / 0.2;
    return 1.0 - r * r;
}

void ChainBonusDisplay::Update() {
    if (!pulsing_) return;
    const int cells = static_cast<int>(cells_.size());
    // Three cells end at 10 * 3 + 30 = 60. The check comes before the increment, so the counter
    // rests on 60 and the 61st update clears the flag.
    if (pulseCounter_ >= kPulseSpacing * cells + kPulseUpdates) {
        pulsing_ = false;
        return;
    }
    for (int i = 0; i < cells; ++i) {
        const int t = pulseCounter_ - kPulseSpacing * i;
        // Cell i starts at counter 10 * i and keeps tile 0 and scale 1 until then. Past 30, the
        // clamps hold it on its last step.
        if (t < 0) continue;
        Cell& cell = cells_[static_cast<std::size_t>(i)];
        cell.frame = PulseFrame(t);
        cell.scale = PulseScale(t);
    }
    ++pulseCounter_;
}

void ChainBonusDisplay::Draw(Pyxa::Graphics& g) {
    const int size = Pieces::CurrentGrid().square_size;
    Overlays* bank = Pieces::Bank();
    TuzzlesBase* app = TheAppOrNull();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        const int cx = cell.x + size / 2;
        const int cy = cell.y + size / 2;
        // Numbers give way to stars one cell at a time. A star drawn before its first Update uses
        // the cell's defaults, which equal t 0.
        if (pulsing_ && pulseCounter_ >= kPulseSpacing * static_cast<int>(i)) {
            if (bank == nullptr) continue;
            KrTiledOverlay& star = bank->ChainBonusStar;
            star.SetTile(cell.frame);
            star.SetScale(cell.scale, cell.scale);
            star.SetCenter(cx, cy);
            star.Draw(g);
            // The star belongs to the bank, so its scale is put back for whoever draws it next.
            star.SetScale(1.0, 1.0);
        } else if (showNumbers && app != nullptr) {
            const std::string number = std::to_string(i + 1);
            app->m_fntPointsGreen.DrawCenteredInRect(number, &g, cell.x, cell.y, cell.x + size, cell.y + size);
        }
    }
}

// Loading fills locals and assigns the members only after the last check, so a refused record
// leaves the display unchanged.
bool ChainBonusDisplay::Serialize(SaveStream stream) {
    std::uint8_t tail[kTailSize];
    if (!stream.loading) {
        std::int32_t count = static_cast<std::int32_t>(cells_.size());
        bool ok = Kr::SerializeValue(count, stream);
        for (const Cell& cell : cells_) {
            // Zeroed so that padding bytes 4 to 7 are the same in every save.
            std::uint8_t bytes[kCellSize] = {};
            Pieces::PutInt32(bytes, cell.frame);
            Pieces::PutDouble(bytes + 8, cell.scale);
            Pieces::PutInt32(bytes + 16, cell.x);
            Pieces::PutInt32(bytes + 20, cell.y);
            ok &= Kr::SerializeBytes(bytes, sizeof bytes, stream);
        }
        Pieces::PutInt32(tail, chainLength);
        Pieces::PutInt32(tail + 4, pulseCounter_);
        tail[8] = pulsing_ ? 1 : 0;
        tail[9] = showNumbers ? 1 : 0;
        tail[10] = tail[11] = 0;
        // The tail is written even if a cell failed; ok carries that failure into the result.
        return Kr::SerializeBytes(tail, sizeof tail, stream) && ok;
    }
    std::int32_t count = 0;
    if (!Kr::SerializeValue(count, stream)) return Pieces::NoteLoadFailure("ChainBonusDisplay: no cell count");
    if (count < 0 || count > kMaxCells) return Pieces::NoteLoadFailure("ChainBonusDisplay: its cell count is out of range");
    std::vector<Cell> cells;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t bytes[kCellSize];
        if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
            return Pieces::NoteLoadFailure("ChainBonusDisplay: the record ends inside a cell");
        Cell cell;
        cell.frame = Pieces::GetInt32(bytes);
        cell.scale = Pieces::GetDouble(bytes + 8);
        cell.x = Pieces::GetInt32(bytes + 16);
        cell.y = Pieces::GetInt32(bytes + 20);
        if (cell.frame < 0 || cell.frame > 5) return Pieces::NoteLoadFailure("ChainBonusDisplay: a star tile is out of range");
        // Negated so that NaN, which fails both comparisons, is refused too.
        if (!(cell.scale >= 0.0 && cell.scale <= 1.0))
            return Pieces::NoteLoadFailure("ChainBonusDisplay: a star scale is out of range");
        cells.push_back(cell);
    }
    if (!Kr::SerializeBytes(tail, sizeof tail, stream))
        return Pieces::NoteLoadFailure("ChainBonusDisplay: the record ends inside its counters");
    const std::int32_t length = Pieces::GetInt32(tail);
    const std::int32_t counter = Pieces::GetInt32(tail + 4);
    // Fewer cells than length - 1 means a chain still growing: length 5 accepts 0 to 4 cells.
    if (length < 0 || length > kMaxCells + 1 || count > std::max(length - 1, 0))
        return Pieces::NoteLoadFailure("ChainBonusDisplay: its chain length does not fit its cells");
    // The end value is accepted because the counter rests there after a pulse, at 70 for four
    // cells.
    if (counter < 0 || counter > kPulseSpacing * count + kPulseUpdates)
        return Pieces::NoteLoadFailure("ChainBonusDisplay: its pulse counter is out of range");
    cells_ = std::move(cells);
    chainLength = length;
    pulseCounter_ = counter;
    pulsing_ = tail[8] != 0;
    showNumbers = tail[9] != 0;
    return true;
}
