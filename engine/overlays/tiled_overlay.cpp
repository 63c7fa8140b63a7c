/*
 * Cuts an overlay's image into a grid and shows one cell by moving the source rectangle. Drawing
 * calls Advance, which turns elapsed updates into steps through the sequence and passes the entry
 * reached to SetTile. The grid has to be set after the image is in place, because the cell size is
 * computed from the image at that moment. Saving and loading pass the same state through a byte
 * block, which is parsed completely before anything is applied; CopyFrom uses that route too.
 */
#include "engine/overlays/tiled_overlay.h"

#include <algorithm>

namespace {

// Assembles the value byte by byte, so neither the block's alignment nor the machine's byte order
// matters.
std::int32_t ReadInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                     std::uint32_t{p[3]} << 24);
}

// The 64-bit parameter takes signed and unsigned 32-bit values alike; only the low 32 bits are
// written, lowest byte first.
void AppendInt32(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace

// A parsed block not yet applied, so that a damaged one can be refused while the overlay is still
// untouched.
struct KrTiledOverlay::TileState {
    std::vector<std::int32_t> entries;
    std::int32_t currentTile = 0;
    std::int32_t position = 0;
    std::int32_t length = 0;
    std::int32_t tileCount = 0;
    std::uint32_t frameDelay = 0;
    std::uint8_t flags[4] = {};
};

KrTiledOverlay::KrTiledOverlay(int layer)
    : KrOverlay(layer), animationTimer_(/*registered=*/true, /*engine_clock=*/true) {}

bool KrTiledOverlay::SetTile(int tile) {
    // The unsigned comparison rejects negative tiles as well: -1 becomes 4294967295.
    if (static_cast<std::uint32_t>(tile) >= static_cast<std::uint32_t>(tileCount_) || tile == currentTile_) return false;
    currentTile_ = tile;
    if (!IsImageMissing() && columns_ > 0) {
        // In a grid of 3 columns tile 5 lies in column 2, row 1; with 10 x 10 cells its rectangle
        // is (20, 10, 30, 20).
        const int c = tile % columns_;
        const int r = tile / columns_;
        SetSourceRect(KrRect{c * tileWidth_, r * tileHeight_, (c + 1) * tileWidth_, (r + 1) * tileHeight_});
    }
    return true;
}

void KrTiledOverlay::SetTiles(int count, int rows, int columns) {
    if (rows == 0 || columns == 0) return;
    tileCount_ = count;
    rows_ = rows;
    columns_ = columns;
    // Integer division drops a remainder: an image 100 wide in 3 columns gets cells of 33, and the
    // last pixel column belongs to no tile.
    tileWidth_ = GetImageWidth() / columns;
    tileHeight_ = GetImageHeight() / rows;
    sequence_.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (std::size_t i = 0; i < sequence_.size(); ++i) sequence_[i] = static_cast<std::int32_t>(i);
    length_ = static_cast<int>(sequence_.size());
    position_ = 0;
    // Without this SetTile(0) would be refused when tile 0 was already current, and the source
    // rectangle would keep the old grid's cell.
    currentTile_ = -1;
    SetTile(0);
}

bool KrTiledOverlay::LoadTiles(const std::string& colourName, const std::string& alphaName, int columns, int rows,
                               int count) {
    const bool loaded = LoadImage(colourName, alphaName);
    // The grid is set even when the load failed. Note the argument order, which differs between
    // the two methods.
    SetTiles(count, rows, columns);
    return loaded;
}

void KrTiledOverlay::CreateStrip(int width, int count, int tileHeight) {
    // Multiplied in 64 bits so that a height beyond the int range is noticed instead of
    // overflowing; such a strip gets no new image, but the grid is still set.
    const long long height = static_cast<long long>(count) * tileHeight;
    if (width > 0 && height > 0 && height <= 0x7FFFFFFF) {
        CreateImage(width, static_cast<int>(height), true, true);
        Enable();
    }
    SetTiles(count, count, 1);
}

void KrTiledOverlay::SetSequence(const std::int32_t* tiles, int count) {
    // Collected apart from sequence_, so the caller may pass a pointer into the current sequence.
    std::vector<std::int32_t> copy;
    copy.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::uint32_t>(tiles[i]) >= static_cast<std::uint32_t>(tileCount_)) {
            // One bad number drops the old sequence as well: with 4 tiles, {0, 3, 4} leaves it
            // empty.
            sequence_.clear();
            length_ = 0;
            return;
        }
        copy.push_back(tiles[i]);
    }
    sequence_ = std::move(copy);
    length_ = static_cast<int>(sequence_.size());
    position_ = 0;
}

void KrTiledOverlay::SetSequenceRange(int last, int first) {
    const int low = std::min(first, last);
    const int high = std::max(first, last);
    sequence_.clear();
    // The counter is wider than int, so the loop also ends when high is the largest int. Tiles are
    // not checked here; SetTile refuses those outside the count when their turn comes.
    for (long long t = low; t <= high; ++t) sequence_.push_back(static_cast<std::int32_t>(t));
    length_ = static_cast<int>(sequence_.size());
    position_ = 0;
}

// Owners can set the length beyond the stored entries; reading such a position adds zeros up to
// it. A negative position gives -1, which SetTile refuses.
std::int32_t KrTiledOverlay::EntryAt(int position) {
    if (position < 0) return -1;
    if (static_cast<std::size_t>(position) >= sequence_.size()) sequence_.resize(static_cast<std::size_t>(position) + 1, 0);
    return sequence_[static_cast<std::size_t>(position)];
}

bool KrTiledOverlay::Play(int position, bool playOnce) {
    // The max lets an empty sequence accept position 0.
    if (position < 0 || position > std::max(length_ - 1, 0)) return false;
    reverse_ = false;
    playOnce_ = playOnce;
    animating_ = true;
    position_ = position;
    // Updates counted before this call must not fall due as steps of the new run.
    animationTimer_.Restart();
    SetTile(EntryAt(position_));
    return true;
}

bool KrTiledOverlay::StepAnimation() {
    // A paused timer holds the animation where it is.
    if (!animating_ || animationTimer_.IsPaused()) return false;
    const std::uint32_t delay = std::max<std::uint32_t>(frameDelay_, 1);  // 0 steps every update
    const std::uint32_t elapsed = animationTimer_.Elapsed();
    if (elapsed < delay) return false;
    std::uint32_t steps = elapsed / delay;
    // The remainder carries over so that no time is lost between draws: 7 updates at a delay of 3
    // make 2 steps and leave 1 on the timer.
    animationTimer_.Restart(elapsed % delay);

    if (length_ <= 0) {
        // Nothing to step through: a play-once run is over at once.
        if (playOnce_) animating_ = false;
        position_ = 0;
        return true;
    }
    // Owners set position and length directly, so the position may lie outside the sequence by
    // now.
    if (position_ < 0 || position_ >= length_) position_ = 0;
    // A looping run only needs the steps within one lap.
    if (!playOnce_) steps %= static_cast<std::uint32_t>(length_);
    for (std::uint32_t i = 0; i < steps; ++i) {
        if (!reverse_) {
            // The run ends on the step that would leave the last entry, not on reaching it, so
            // that tile stays for a full delay. With 3 entries from position 0, the third step
            // ends it; further due steps are dropped.
            if (playOnce_ && position_ == length_ - 1) {
                animating_ = false;
                break;
            }
            if (++position_ >= length_) position_ = 0;
        } else {
            if (playOnce_ && position_ == 0) {
                animating_ = false;
                break;
            }
            // A looping reverse run goes from entry 0 to the last one.
            if (--position_ < 0) position_ = length_ - 1;
        }
    }
    return true;
}

// The tile is set before OnAnimationEnd, so an override sees the final tile and can start another
// run without it being overwritten here. The next call stops in StepAnimation, as animating_ is
// then false, and the end is not reported twice.
void KrTiledOverlay::Advance() {
    const bool wasAnimating = animating_;
    if (!StepAnimation()) return;
    if (length_ > 0) SetTile(EntryAt(position_));
    if (wasAnimating && !animating_) OnAnimationEnd();
}

void KrTiledOverlay::Draw(Pyxa::Graphics& g) {
    Advance();
    KrOverlay::Draw(g);
}

void KrTiledOverlay::CopyFrom(const KrTiledOverlay& source, bool withAnimationState) {
    CopyAttributes(source);
    // Must come before the state is loaded: LoadTileState cuts the tile count to this grid, and
    // SetTiles would reset the sequence afterwards.
    SetTiles(source.tileCount_, source.rows_, source.columns_);
    if (!withAnimationState) return;
    LoadTileState(source.SaveTileState());
    animating_ = false;
}

// --- Tile-state block

std::vector<std::uint8_t> KrTiledOverlay::SaveTileState() const {
    // Entries beyond the largest block are not stored.
    const std::size_t n = std::min<std::size_t>(sequence_.size(), (kMaxTileStateSize - kMinTileStateSize) / 4);
    std::vector<std::uint8_t> block;
    block.reserve(4 * (n + 7));
    // The 7 words besides the entries are the size itself, five numbers and the four flag bytes. A
    // full block has 1024 entries and 4124 bytes.
    AppendInt32(block, static_cast<std::int64_t>(4 * (n + 7)));
    for (std::size_t i = 0; i < n; ++i) AppendInt32(block, sequence_[i]);
    // A state an owner left out of step is stored so that it loads back.
    const int length = static_cast<int>(std::clamp<long long>(length_, 0, static_cast<long long>(n)));
    // ParseTileState refuses a position outside the length, so position 5 with length 3 is stored
    // as 0.
    const int position = position_ >= 0 && position_ < std::max(length, 1) ? position_ : 0;
    AppendInt32(block, currentTile_);
    AppendInt32(block, position);
    AppendInt32(block, length);
    AppendInt32(block, tileCount_);
    AppendInt32(block, frameDelay_);
    block.push_back(animating_ ? 1 : 0);
    block.push_back(playOnce_ ? 1 : 0);
    block.push_back(reverse_ ? 1 : 0);
    block.push_back(spareFlag_);
    return block;
}

bool KrTiledOverlay::ParseTileState(const std::uint8_t* block, std::size_t bytes, TileState& out) {
    if (block == nullptr || bytes < 4) return false;
    const std::int32_t size = ReadInt32(block);
    // The lower bound is tested before the cast to size_t, so a negative size never reaches it as
    // a huge number.
    if (size % 4 != 0 || size < static_cast<std::int32_t>(kMinTileStateSize) ||
        size > static_cast<std::int32_t>(kMaxTileStateSize) || static_cast<std::size_t>(size) > bytes)
        return false;
    // A size of 40 means 3 entries, which puts the tail 16 bytes into the block.
    const std::size_t n = (static_cast<std::size_t>(size) - kMinTileStateSize) / 4;
    const std::uint8_t* tail = block + 4 + 4 * n;
    out.currentTile = ReadInt32(tail);
    out.position = ReadInt32(tail + 4);
    out.length = ReadInt32(tail + 8);
    out.tileCount = ReadInt32(tail + 12);
    out.frameDelay = static_cast<std::uint32_t>(ReadInt32(tail + 16));
    std::copy(tail + 20, tail + 24, out.flags);
    if (out.length < 0 || static_cast<std::size_t>(out.length) > n) return false;
    // An empty length still allows position 0, the same rule Play follows.
    if (out.position < 0 || out.position >= std::max(out.length, 1)) return false;
    out.entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.entries[i] = ReadInt32(block + 4 + 4 * i);
    return true;
}

bool KrTiledOverlay::IsValidTileState(const std::uint8_t* block, std::size_t bytes) {
    // Runs the parser that LoadTileState uses and drops the result, so the two cannot disagree.
    TileState ignored;
    return ParseTileState(block, bytes, ignored);
}

bool KrTiledOverlay::LoadTileState(const std::uint8_t* block, std::size_t bytes) {
    TileState state;
    if (!ParseTileState(block, bytes, state)) return false;
    const long long grid = std::max(rows_, 1) * static_cast<long long>(std::max(columns_, 1));
    // Compared with the current grid, not the one the block was saved from: a count of 20 on a 4 x
    // 3 grid becomes 12, and the current tile below is checked against that.
    const int tileCount = static_cast<int>(std::clamp<long long>(state.tileCount, 0, grid));
    sequence_ = std::move(state.entries);
    currentTile_ = state.currentTile >= -1 && state.currentTile < tileCount ? state.currentTile : -1;
    position_ = state.position;
    length_ = state.length;
    tileCount_ = tileCount;
    frameDelay_ = state.frameDelay;
    animating_ = state.flags[0] != 0;
    playOnce_ = state.flags[1] != 0;
    reverse_ = state.flags[2] != 0;
    spareFlag_ = state.flags[3];
    if (HasImage()) {
        const int stored = currentTile_;
        // Clearing the current tile makes SetTile accept the stored one and compute its rectangle
        // anew; a stored -1 is refused and stays -1.
        currentTile_ = -1;
        SetTile(stored);
    }
    return true;
}
