#pragma once
// An overlay whose image is a grid of equally sized tiles (a strip or a
// sheet).  It shows one tile at a time and can step through a sequence of
// tile numbers on a timer counted in engine updates, forward or backward,
// looping or once.  The animation advances only while the overlay is drawn
// and catches up every step that fell due since its last draw.
//
// The tile state (sequence, current tile, position, length, tile count,
// delay and flags) moves in and out as one little-endian block, the form
// saved games keep:
//   0       total size = 4 x (n + 7), n the stored sequence entries
//   4       n entries, int32 each
//   4 + 4n  current tile, position, length, tile count, frame delay
//   24 + 4n flags: animating, play once, reverse, one byte kept as found

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "foundation/time/tick_count.h"

class KrTiledOverlay : public KrOverlay {
public:
    // Sizes of a tile-state block: 28 (no entries) to 4127 (1024 entries).
    static constexpr std::uint32_t kMinTileStateSize = 28;
    static constexpr std::uint32_t kMaxTileStateSize = 4127;

    // One tile, no sequence, not animating; the animation timer counts
    // engine updates, follows the global pause and starts now.
    explicit KrTiledOverlay(int layer);
    KrTiledOverlay(const KrTiledOverlay&) = delete;
    KrTiledOverlay& operator=(const KrTiledOverlay&) = delete;

    // Steps a playing animation by the updates that fell due, shows the
    // tile reached, then draws like any overlay.
    void Draw(Pyxa::Graphics& g) override;

    // False for a tile not below the tile count (negative ones too) or the
    // tile already shown.  Otherwise it becomes the current tile and, unless
    // the image is the missing-file placeholder, the source rectangle is its
    // cell: column t mod columns, row t / columns.
    virtual bool SetTile(int tile);
    // Told once when a play-once animation reaches its end.
    virtual void OnAnimationEnd() {}

    // Ignored when rows or columns is 0.  Cuts the image into the grid, makes
    // the sequence 0 .. count - 1 and shows tile 0.
    void SetTiles(int count, int rows, int columns);
    // LoadImage, then SetTiles.
    bool LoadTiles(const std::string& colourName, const std::string& alphaName, int columns, int rows, int count);
    // A blank strip of count tiles of width x tileHeight stacked vertically
    // (made only when both sizes are positive), then SetTiles(count, count, 1).
    void CreateStrip(int width, int count, int tileHeight);

    // Copies the tile numbers; the first one not below the tile count empties
    // the sequence and leaves the position alone.  A full copy plays from 0.
    void SetSequence(const std::int32_t* tiles, int count);
    void SetSequence(const std::vector<std::int32_t>& tiles) {
        SetSequence(tiles.data(), static_cast<int>(tiles.size()));
    }
    // The consecutive tiles between the two bounds, lower first, whichever
    // order they come in; position 0.
    void SetSequenceRange(int last, int first);
    void SetFrameDelay(std::uint32_t updates) { frameDelay_ = updates; }

    // Refused unless 0 <= position <= length - 1 (an empty sequence takes
    // position 0 only).  Starts forward from position, once or looping,
    // with the timer restarted, and shows that entry's tile.
    bool Play(int position, bool playOnce);
    // What a draw does first: the animation steps by the updates due and
    // the entry's tile is shown (OnAnimationEnd when a run ends).  For an
    // owner whose rules read the animation between draws.
    void Advance();
    // The frame delay of a duration in milliseconds at 125 updates a second.
    static std::uint32_t UpdatesForMilliseconds(std::uint32_t milliseconds) { return 125u * milliseconds / 1000u; }

    // Attributes and grid of source and, when asked, its tile state (not
    // playing afterwards).
    void CopyFrom(const KrTiledOverlay& source, bool withAnimationState = true);

    // The tile-state block of the current state.
    std::vector<std::uint8_t> SaveTileState() const;
    // Applies a block of `bytes` bytes.  False, and nothing changes, when the
    // block is damaged: its stored size is not a multiple of 4 within
    // 28..4127 or larger than the bytes given, the length is outside
    // 0..entries, or the position outside the length (0 for an empty one).
    // A tile count outside the image's grid is cut to it and a current tile
    // outside the tile count becomes -1.  With an image the stored current
    // tile is shown again.  The animation timer runs on.
    bool LoadTileState(const std::uint8_t* block, std::size_t bytes);
    bool LoadTileState(const std::vector<std::uint8_t>& block) { return LoadTileState(block.data(), block.size()); }
    // Whether a block would be accepted by LoadTileState.
    static bool IsValidTileState(const std::uint8_t* block, std::size_t bytes);

    // --- State the owners read and set directly
    int GetCurrentTile() const { return currentTile_; }
    int GetPosition() const { return position_; }
    void SetPosition(int position) { position_ = position; }
    int GetLength() const { return length_; }
    void SetLength(int length) { length_ = length; }
    const std::vector<std::int32_t>& Sequence() const { return sequence_; }
    int GetTileCount() const { return tileCount_; }
    std::uint32_t GetFrameDelay() const { return frameDelay_; }
    bool IsAnimating() const { return animating_; }
    void SetAnimating(bool on) { animating_ = on; }
    bool IsPlayOnce() const { return playOnce_; }
    void SetPlayOnce(bool on) { playOnce_ = on; }
    bool IsReverse() const { return reverse_; }
    void SetReverse(bool on) { reverse_ = on; }
    int GetRows() const { return rows_; }
    int GetColumns() const { return columns_; }
    int GetTileWidth() const { return tileWidth_; }
    int GetTileHeight() const { return tileHeight_; }
    KrTickCount& AnimationTimer() { return animationTimer_; }

private:
    struct TileState;
    static bool ParseTileState(const std::uint8_t* block, std::size_t bytes, TileState& out);
    // Steps the animation by the updates due; true when it stepped.
    bool StepAnimation();
    // The sequence entry at position, growing the entry array (new entries 0).
    std::int32_t EntryAt(int position);

    std::vector<std::int32_t> sequence_;
    int currentTile_ = 0;
    int position_ = 0;
    int length_ = 0;
    int tileCount_ = 1;
    std::uint32_t frameDelay_ = 0;
    bool animating_ = false;
    bool playOnce_ = false;
    bool reverse_ = false;
    std::uint8_t spareFlag_ = 0;  // the block's fourth flag byte, kept as found
    int rows_ = 1;
    int columns_ = 1;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    KrTickCount animationTimer_;
};

// A tiled overlay with six words of wobble state for the play screen's
// popping displays, all 0 at construction.
class KrWobbler : public KrTiledOverlay {
public:
    explicit KrWobbler(int layer = kBackLayer) : KrTiledOverlay(layer) {}

    std::int32_t wobble[6] = {};
};
