/*
 * Lays out eight separately sized parts as one frame and draws them in order, choosing the on or
 * off tile of each from the level. Positions are worked out afresh on every draw from the frame's
 * own position and the parts' scaled sizes, so moving the frame needs no further call.
 */
#include "engine/overlays/toggle_frame_overlay.h"

KrToggleFrameOverlay::KrToggleFrameOverlay() : KrOverlay(kBackLayer) {
    for (auto& part : parts_) {
        part = std::make_unique<KrTiledOverlay>(kBackLayer);
        part->SetScrollsWithPlane(false);  // placed from the frame's own screen position
    }
}

void KrToggleFrameOverlay::SetTransparency(int percent) {
    if (percent >= 0 && percent <= 100) {
        PrepareImageBits();
        KrOverlay::SetTransparency(percent);
    }
    for (auto& part : parts_) part->SetTransparency(percent);
}

void KrToggleFrameOverlay::Draw(Pyxa::Graphics& g) {
    const auto w = [this](int i) { return GetPart(i).ScaledWidth(); };
    const auto h = [this](int i) { return GetPart(i).ScaledHeight(); };
    const int x = GetX(), y = GetY();
    // Indexed by part number, so element 0 stays unused.
    KrPoint at[kParts + 1];
    at[kTopLeft] = {x, y};
    at[kLeftEdge] = {x, y + h(kTopLeft)};
    at[kTopEdge] = {x + w(kTopLeft), y};
    at[kBottomLeft] = {x, at[kLeftEdge].y + h(kLeftEdge)};
    at[kTopRight] = {at[kTopEdge].x + w(kTopEdge), y};
    // Flush with the corner's right side: a corner 20 wide at x = 100 puts an edge 6 wide at 114.
    at[kRightEdge] = {at[kTopRight].x + w(kTopRight) - w(kRightEdge), y + h(kTopRight)};
    at[kBottomEdge] = {x + w(kBottomLeft), at[kBottomLeft].y + h(kBottomLeft) - h(kBottomEdge)};
    at[kBottomRight] = {at[kBottomEdge].x + w(kBottomEdge), at[kBottomLeft].y};

    for (int i = 1; i <= kParts; ++i) {
        KrTiledOverlay& part = GetPart(i);
        part.SetPos(at[i].x, at[i].y);
        part.SetTile(level_ < i ? 1 : 0);
        part.Draw(g);
        // Level and index both at 0 highlight nothing, since parts start at 1.
        if ((level_ == i && highlightIndex_ == i) || highlightAll_) {
            if (highlightStrength_ >= 0 && highlightStrength_ <= 100) part.SetTransparency(100 - highlightStrength_);
            part.SetAdditive(true);
            part.Draw(g);
            part.SetTransparency(0);
            part.SetAdditive(false);
        }
    }
}
