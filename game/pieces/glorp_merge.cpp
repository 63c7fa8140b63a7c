/*
 * Animates one tuzzle's body picture during a merge. Start fixes the two centres, the direction
 * and the distance and picks the picture; each Update then works out opacity, scale and position
 * from the tick count, and Draw applies them to this sprite, which is itself the overlay. The
 * animation state sits in one Block, m_, which Serialize writes out and, on loading, replaces only
 * after Problem finds nothing wrong. Until Start or a loaded block supplies a body number, Draw
 * shows nothing.
 */
#include "game/pieces/glorp_merge.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors/foundation_error.h"
#include "foundation/math/kr_math.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
constexpr double kMaxMergeScale = 10000.0;

int StepSign(int v) { return (v > 0) - (v < 0); }

// Colours run fastest: with 8 colours, size 2 and colour 3 give 2 * 8 + 3 = 19, which the block
// holds as 20 because 0 means no picture.
int BankIndex(int size, int colour) { return size * kTuzzleColours + colour; }

}  // namespace

// --- Block

void GlorpMerge::Block::Write(std::uint8_t (&b)[kBlockSize]) const {
    // The offsets must match Read one for one. They fill the 80 bytes without a gap, so no byte is
    // left unset.
    PutInt32(b + 0, from.x);
    PutInt32(b + 4, from.y);
    PutInt32(b + 8, to.x);
    PutInt32(b + 12, to.y);
    PutInt32(b + 16, current.x);
    PutInt32(b + 20, current.y);
    PutInt32(b + 24, colour);
    PutInt32(b + 28, size);
    PutInt32(b + 32, ticks);
    PutInt32(b + 36, opacity);
    PutInt32(b + 40, dx);
    PutInt32(b + 44, dy);
    PutDouble(b + 48, distance);
    PutDouble(b + 56, scaleX);
    PutDouble(b + 64, scaleY);
    PutInt32(b + 72, reserved);
    PutInt32(b + 76, body);
}

// Copies without checking, so loaded values must pass Problem before they are used.
void GlorpMerge::Block::Read(const std::uint8_t (&b)[kBlockSize]) {
    from = {GetInt32(b + 0), GetInt32(b + 4)};
    to = {GetInt32(b + 8), GetInt32(b + 12)};
    current = {GetInt32(b + 16), GetInt32(b + 20)};
    colour = GetInt32(b + 24);
    size = GetInt32(b + 28);
    ticks = GetInt32(b + 32);
    opacity = GetInt32(b + 36);
    dx = GetInt32(b + 40);
    dy = GetInt32(b + 44);
    distance = GetDouble(b + 48);
    scaleX = GetDouble(b + 56);
    scaleY = GetDouble(b + 64);
    reserved = GetInt32(b + 72);
    body = GetInt32(b + 76);
}

// Size and colour are checked before the body, whose expected value is computed from them.
const char* GlorpMerge::Block::Problem() const {
    for (std::int32_t v : {from.x, from.y, to.x, to.y, current.x, current.y})
        if (v < -kMaxPosition || v > kMaxPosition) return "a position is out of range";
    if (colour < 0 || colour >= kTuzzleColours) return "its colour is not a tuzzle colour";
    if (size < 0 || size >= kSizes) return "its size is outside 0..6";
    if (ticks < 0 || ticks > kTicks) return "its ticks are outside 0..20";
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return "its direction is not a unit step";
    // NaN would slip through the comparisons, hence isfinite. Positions differ by at most 2 *
    // kMaxPosition on each axis, so their distance is at most about 2.83 * kMaxPosition, below
    // this limit.
    if (!std::isfinite(distance) || distance < 0 || distance > 4.0 * kMaxPosition) return "its distance is out of range";
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || std::fabs(scaleX) > kMaxMergeScale ||
        std::fabs(scaleY) > kMaxMergeScale)
        return "a scale is out of range";
    if (body != 0 && body != BankIndex(size, colour) + 1) return "its picture is not the body of its size and colour";
    return nullptr;
}

// --- GlorpMerge

GlorpMerge::GlorpMerge() : GameSprite(1, true) {}

void GlorpMerge::Start(GridCell absorber, KrPoint fromPosition, KrPoint toPosition, GridCell absorbed, int colour,
                       int size) {
    const int half = Pieces::CurrentGrid().square_size / 2;
    m_.from = {fromPosition.x + half, fromPosition.y + half};
    m_.to = {toPosition.x + half, toPosition.y + half};
    m_.current = m_.from;
    m_.colour = colour;
    m_.size = size;
    // Points from the absorbed cell to the absorber: columns 4 and 3 give dx = 1, a merge to the
    // right.
    m_.dx = StepSign(absorber.column - absorbed.column);
    m_.dy = StepSign(absorber.row - absorbed.row);
    m_.distance = static_cast<double>(Hypot2i(m_.to.x - m_.from.x, m_.to.y - m_.from.y));
    SetOverlayForSize();
}

void GlorpMerge::SetOverlayForSize() {
    if (m_.size < 0 || m_.size >= kSizes || m_.colour < 0 || m_.colour >= kTuzzleColours) {
        char text[128];
        std::snprintf(text, sizeof text, "GlorpMerge: Tried to set overlay with m.nSize=%d (m.Color=%d)", m_.size,
                      m_.colour);
        RaiseFoundationError(text, "GlorpMerge::SetOverlayForSize", "");
    }
    const int index = BankIndex(m_.size, m_.colour);
    // The number is set even when there is no bank, so that Reset can still copy the picture
    // later.
    m_.body = index + 1;
    if (Overlays* bank = Pieces::Bank()) CopyFrom(bank->TuzzleBody[static_cast<std::size_t>(index)], false);
}

// Serialize restores the body number without copying the picture, and this fetches it from the
// bank. Problem has limited the size and colour of a loaded block, so the range error cannot arise
// from one.
void GlorpMerge::Reset() {
    if (m_.body != 0) SetOverlayForSize();
}

int GlorpMerge::BodyWidth() const { return m_.body != 0 ? GetTileWidth() : 0; }
int GlorpMerge::BodyHeight() const { return m_.body != 0 ? GetTileHeight() : 0; }

void GlorpMerge::Update() {
    // The cap keeps t at 1 or below and the count within what Problem accepts.
    if (m_.ticks < kTicks) ++m_.ticks;
    if (m_.ticks >= kTicks) dead = true;
    const double t = static_cast<double>(m_.ticks) / kTicks;
    // The fade starts slowly: 79 after the first tick, 60 at tick 10 and 0 at tick 20.
    m_.opacity = static_cast<std::int32_t>(80 - 80 * t * t);

    const int w = BodyWidth();
    const int h = BodyHeight();
    // Both scales are relative to one tile side s and meet halfway. With s = 80 and a distance of
    // 80, grow gives (80 + 40) / 80 = 1.5 at tick 5, and shrink gives 2 at tick 10 and 1 at tick
    // 20. A side of 0 gives 1 instead of a division by zero.
    const auto grow = [&](int s) { return s > 0 ? (s + std::trunc(m_.distance * 2 * t)) / s : 1.0; };
    const auto shrink = [&](int s) { return s > 0 ? (s + std::trunc(m_.distance * (2 - 2 * t))) / s : 1.0; };
    const auto trunc32 = [](double v) { return static_cast<std::int32_t>(std::trunc(v)); };
    const bool first = t < 0.5;
    m_.scaleX = m_.scaleY = 1;
    if (m_.dx != 0 && m_.dy != 0) {
        m_.current = m_.from;
        // Draw turns this into full transparency, while the sprite still lives out its 20 ticks.
        m_.opacity = 0;
    } else if (m_.dx == 1) {
        if (first) {
            m_.current = m_.from;
            m_.scaleX = grow(w);
        } else {
            m_.scaleX = shrink(w);
            // Holds the right edge still while the width shrinks. With w = 80 and to.x = from.x +
            // 80, scale 2 at tick 10 gives from.x + 160 - 160 = from.x, just where the first half
            // left off.
            m_.current = {trunc32(m_.to.x + w - w * m_.scaleX), m_.from.y};
        }
    } else if (m_.dx == -1) {
        if (first) {
            m_.scaleX = grow(w);
            // Growing leftwards, the picture moves left by the added width, so its right edge
            // stays put.
            m_.current = {trunc32(m_.from.x + w - w * m_.scaleX), m_.from.y};
        } else {
            m_.scaleX = shrink(w);
            m_.current = {m_.to.x, m_.from.y};
        }
    } else if (m_.dy == -1) {
        if (first) {
            m_.scaleY = grow(h);
            m_.current = m_.from;
        } else {
            m_.scaleY = shrink(h);
            m_.current = {m_.from.x, m_.to.y};
        }
    } else if (m_.dy == 1) {
        m_.current = first ? m_.from : KrPoint{m_.from.x, m_.to.y};
        if (first) m_.scaleY = grow(h);
    }
}

void GlorpMerge::Draw(Pyxa::Graphics& g) {
    if (dead || m_.body == 0) return;
    const int w = BodyWidth();
    const int h = BodyHeight();
    SetTile(0);
    // Transparency runs opposite to opacity: 79 becomes 21.
    if (m_.opacity >= 0 && m_.opacity <= 100) SetTransparency(100 - m_.opacity);
    SetScale(m_.scaleX, m_.scaleY);
    // The current point is a centre, so half the unscaled tile is taken off.
    SetPos(m_.current.x - w / 2, m_.current.y - h / 2);
    KrTiledOverlay::Draw(g);
}

bool GlorpMerge::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        m_.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("GlorpMerge: the record ends inside its block");
    // Reading into a separate block means a refused record leaves m_ as it was.
    Block block;
    block.Read(bytes);
    if (const char* problem = block.Problem()) return Pieces::NoteLoadFailure(std::string("GlorpMerge: ") + problem);
    m_ = block;
    return GameSprite::Serialize(stream);
}
