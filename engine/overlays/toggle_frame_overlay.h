#pragma once
// A rectangular frame built from eight tiled parts (four corners, four
// edges), each showing tile 0 ("on") or tile 1 ("off") by a level: part i
// is on when the level is at least i.  One part, or all, may be drawn a
// second time additively as a highlight.  The front-end screens drive
// FrameFlasher, which adds a little state of theirs.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/overlays/tiled_overlay.h"

class KrToggleFrameOverlay : public KrOverlay {
public:
    // The parts in drawing order, numbered 1 to 8.
    enum Part {
        kTopLeft = 1,
        kLeftEdge,
        kTopEdge,
        kBottomLeft,
        kTopRight,
        kRightEdge,
        kBottomEdge,
        kBottomRight,
    };
    static constexpr int kParts = 8;

    // Layer 31, level 0, highlight index 0 at strength 100, parts on layer 31.
    KrToggleFrameOverlay();

    // Part i (1..8); its strip has tile 0 "on" and tile 1 "off".
    KrTiledOverlay& GetPart(int i) { return *parts_[static_cast<size_t>(i - 1)]; }

    // Places the parts around the frame's position, each by the scaled
    // sizes of the ones before it, and draws them in order, with the
    // highlight when level and index both name the part, or for all.
    void Draw(Pyxa::Graphics& g) override;
    // 0..100: the frame's own alpha; in every case each part gets it too.
    void SetTransparency(int percent) override;

    void SetLevel(int level) { level_ = level; }
    int Level() const { return level_; }
    void SetHighlight(int index, int strength) {
        highlightIndex_ = index;
        highlightStrength_ = strength;
    }
    void SetHighlightAll(bool on) { highlightAll_ = on; }

private:
    std::int32_t level_ = 0;
    std::int32_t highlightIndex_ = 0;
    std::int32_t highlightStrength_ = 100;
    bool highlightAll_ = false;
    std::array<std::unique_ptr<KrTiledOverlay>, kParts> parts_;
};

class FrameFlasher : public KrToggleFrameOverlay {
public:
    // Four words its owners set and step, zero at construction.
    std::int32_t state[4] = {};
};
