/*
 * Chooses the pointer's tile at draw time from its position and the hot rectangle, and saves and
 * restores that setup. SetHotRect and Reset only store the setup and show a first tile; the next
 * Draw corrects it where the hot and normal looks differ. Serialize handles both directions,
 * picked by the stream's loading flag.
 */
#include "engine/widgets/kr_cursor.h"

#include <vector>

namespace {

constexpr int kCursorLayer = 1;

}  // namespace

KrCursor::KrCursor() : KrSprite(kCursorLayer, true) { SetScrollsWithPlane(false); }

void KrCursor::SetHotRect(int frame, const KrRect& rect) {
    animatedHot = false;
    hotOutside = false;
    SetAnimating(false);
    hotFrame = frame;
    hotRect = rect;
    SetTile(hotFrame);
}

void KrCursor::Reset(const KrRect& rect) {
    normalFrame = 0;
    hotFrame = 0;
    animatedHot = false;
    hotOutside = false;
    SetAnimating(false);
    hotRect = rect;
    SetTile(0);
}

bool KrCursor::IsHot() {
    const bool inside = PointInRect(hotRect, GetX(), GetY());
    // With hotOutside set the test is reversed, so the pointer is hot everywhere except inside the
    // rectangle.
    return hotOutside ? !inside : inside;
}

void KrCursor::Draw(Pyxa::Graphics& g) {
    if (hotFrame != normalFrame || animatedHot) {
        if (!IsHot()) {
            SetTile(normalFrame);
            SetAnimating(false);
        } else if (animatedHot) {
            // Starting only when idle matters, because Draw runs repeatedly and would otherwise
            // hold the animation at its first entry.
            if (!IsAnimating()) Play(0, false);
        } else {
            SetTile(hotFrame);
        }
    }
    KrTiledOverlay::Draw(g);
}

bool KrCursor::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = Kr::SerializeValue(normalFrame, stream) && Kr::SerializeValue(hotFrame, stream);
        ok = ok && Kr::SerializeValue(hotRect.left, stream) && Kr::SerializeValue(hotRect.top, stream) &&
             Kr::SerializeValue(hotRect.right, stream) && Kr::SerializeValue(hotRect.bottom, stream);
        ok = ok && Kr::SerializeValue(animatedHot, stream) && Kr::SerializeValue(hotOutside, stream);
        // The block is written only for an animated pointer; loading relies on the flag saved
        // before it to know whether a block follows.
        if (ok && animatedHot) {
            std::vector<std::uint8_t> block = SaveTileState();
            std::int32_t size = static_cast<std::int32_t>(block.size());
            ok = Kr::SerializeValue(size, stream) && Kr::SerializeBytes(block.data(), block.size(), stream);
        }
        return ok;
    }

    // Loading fills locals first, so a failed read leaves the pointer as it was.
    std::int32_t normal = 0, hot = 0;
    KrRect rect;
    bool animated = false, outside = false;
    bool ok = Kr::SerializeValue(normal, stream) && Kr::SerializeValue(hot, stream);
    ok = ok && Kr::SerializeValue(rect.left, stream) && Kr::SerializeValue(rect.top, stream) &&
         Kr::SerializeValue(rect.right, stream) && Kr::SerializeValue(rect.bottom, stream);
    ok = ok && Kr::SerializeValue(animated, stream) && Kr::SerializeValue(outside, stream);
    if (!ok) return false;
    std::vector<std::uint8_t> block;
    if (animated) {
        std::int32_t size = 0;
        // The size is checked before the buffer is allocated, which keeps a negative or huge count
        // from reaching resize.
        if (!Kr::SerializeValue(size, stream) || size < static_cast<std::int32_t>(kMinTileStateSize) ||
            size > static_cast<std::int32_t>(kMaxTileStateSize))
            return false;
        block.resize(static_cast<std::size_t>(size));
        if (!Kr::SerializeBytes(block.data(), block.size(), stream) || !IsValidTileState(block.data(), block.size()))
            return false;
    }

    // Everything is read and checked: apply.
    normalFrame = normal;
    hotFrame = hot;
    hotRect = rect;
    animatedHot = animated;
    hotOutside = outside;
    if (animated) LoadTileState(block);
    return true;
}
