/*
 * Lights a grid square with a glow that flares up, settles, waits while a chain is being built and
 * then fades until the sprite is marked dead. Start fills a Block with the strength and the
 * opacities derived from it, and Update runs that Block's counters down and sets tile and opacity
 * from them. The Block is also what gets saved, ahead of the base sprite's data; loading checks it
 * first and recomputes the opacity. InterferenceSquare runs the same glow after a delay of its
 * own.
 */
#include "game/screen/glowy_square.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/files/save_stream.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

namespace {

constexpr int kGlowLayer = 15;
constexpr std::array<std::int32_t, 8> kFlareFrames = {2, 3, 4, 3, 2, 1, 0, 0};
// The glow pictures have 6 tiles.
constexpr int kGlowTiles = 6;

// A function-local static is built on first use, so the query can be set or asked even during
// another source's static initialisation.
std::function<bool()>& ChainQuery() {
    static std::function<bool()> query;
    return query;
}

// With no query set the answer is no, so squares begin their fade-out wait in their first update.
bool ChainInProgress() {
    const std::function<bool()>& q = ChainQuery();
    return q ? q() : false;
}

}  // namespace

// ---- Block.

void GlowySquare::Block::Write(std::uint8_t* at) const {
    using Pieces::PutInt32;
    PutInt32(at + 0, strength);
    PutInt32(at + 4, startOpacity);
    PutInt32(at + 8, endOpacity);
    PutInt32(at + 12, flare);
    PutInt32(at + 16, fadeOut);
    PutInt32(at + 20, fadeDelay);
    PutInt32(at + 24, fadeState);
    for (std::size_t i = 0; i < frames.size(); ++i) PutInt32(at + 28 + 4 * i, frames[i]);
    at[60] = release ? 1 : 0;
    // The caller's buffer is uninitialised; zeroing the spare bytes makes equal states save as
    // equal bytes.
    at[61] = at[62] = at[63] = 0;
}

void GlowySquare::Block::Read(const std::uint8_t* at) {
    using Pieces::GetInt32;
    strength = GetInt32(at + 0);
    startOpacity = GetInt32(at + 4);
    endOpacity = GetInt32(at + 8);
    flare = GetInt32(at + 12);
    fadeOut = GetInt32(at + 16);
    fadeDelay = GetInt32(at + 20);
    fadeState = GetInt32(at + 24);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = GetInt32(at + 28 + 4 * i);
    release = at[60] != 0;
}

// Returns null for a usable block. The limits on flare and fadeOut keep the square roots in Update
// from getting a negative argument, and the delay limit is the longest wait Update can set.
const char* GlowySquare::Block::Problem() const {
    if (strength < 0 || strength > kMaxStrength) return "its strength is out of range";
    if (startOpacity < 0 || startOpacity > 100 || endOpacity < 0 || endOpacity > 100) return "an opacity is out of range";
    if (flare < 0 || flare > kFlareUpdates) return "its flare count is out of range";
    if (fadeOut < 0 || fadeOut > kFadeUpdates) return "its fade-out count is out of range";
    if (fadeDelay < 0 || fadeDelay > 5 * kMaxStrength + 1) return "its fade-out delay is out of range";
    if (fadeState < 0 || fadeState > 2) return "its fade state is out of range";
    for (std::int32_t f : frames)
        if (f < 0 || f >= kGlowTiles) return "a flare tile is out of range";
    return nullptr;
}

// ---- GlowySquare.

GlowySquare::GlowySquare() : GameSprite(kGlowLayer, true) {}

void GlowySquare::SetChainInProgressQuery(std::function<bool()> query) { ChainQuery() = std::move(query); }

KrTiledOverlay* GlowySquare::BankPictureOf() {
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? &bank->SquareGlow : nullptr;
}

void GlowySquare::Reset() {
    if (KrTiledOverlay* picture = BankPictureOf()) {
        CopyAttributes(*picture);
        SetTiles(picture->GetTileCount(), picture->GetRows(), picture->GetColumns());
    }
}

void GlowySquare::SetLook(int tile, int opacity) {
    tile_ = tile;
    opacity_ = std::clamp(opacity, 0, 100);
    SetTile(tile_);
    SetTransparency(100 - opacity_);
}

void GlowySquare::Start(int strength) {
    Reset();
    m_ = Block{};
    m_.frames = kFlareFrames;
    m_.flare = kFlareUpdates;
    SetLook(0, 0);
    m_.strength = std::clamp(strength, 0, kMaxStrength);
    // Both opacities rise by 10 per strength until capped: strength 2 gives a start of 80 and an
    // end of 40.
    m_.startOpacity = std::min(60 + 10 * m_.strength, 100);
    m_.endOpacity = std::min(20 + 10 * m_.strength, 60);
}

void GlowySquare::PlaceAtCell(int column, int row) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const int size = grid.square_size;
    SetCenter(grid.grid_x_origin + column * size + size / 2, grid.grid_y_origin + row * size + size / 2);
}

void GlowySquare::Update() {
    if (dead) return;
    if (m_.flare != 0) {
        const double d = 1.0 - static_cast<double>(m_.flare) / kFlareUpdates;
        // The square root runs through the early tiles fast and lingers on the late ones: at d =
        // 0.25 the step is already 4. Opacity uses d squared instead, so it leaves its start value
        // slowly.
        const int step = std::clamp(Pyxa::TruncToInt(8.0 * std::sqrt(d)), 0, 7);
        SetLook(m_.frames[static_cast<std::size_t>(step)],
                Pyxa::TruncToInt(m_.startOpacity + (m_.endOpacity - m_.startOpacity) * d * d));
        --m_.flare;
    }
    if (m_.fadeDelay != 0) {
        if (--m_.fadeDelay == 0) {
            // The fade-out block below runs in this same update, with c = 1, so the first fade
            // step still shows the full endOpacity.
            m_.fadeOut = kFadeUpdates;
            m_.fadeState = 2;
        }
    }
    if (m_.fadeOut != 0) {
        const double c = static_cast<double>(m_.fadeOut) / kFadeUpdates;
        // Coming after the flare, this overrides the opacity if the two overlap but keeps the tile
        // the flare just set.
        SetLook(tile_, Pyxa::TruncToInt(m_.endOpacity - m_.endOpacity * std::sqrt(1.0 - c)));
        if (--m_.fadeOut == 0) dead = true;
    }
    // Lit while the chain is built; then out in order of strength.
    const bool heldByChain = ChainInProgress() && !m_.release;
    // Testing for state 0 starts the wait once; a chain that begins later does not bring the
    // square back.
    if (!heldByChain && m_.fadeState == 0) {
        m_.fadeState = 1;
        // The + 1 keeps the delay above 0, which would mean no delay: a square of strength 0 would
        // otherwise stay in state 1 and not fade. Strength 2 waits 11 updates, counted from the
        // next one.
        m_.fadeDelay = 5 * m_.strength + 1;
    }
}

bool GlowySquare::SerializeGlow(SaveStream stream) {
    std::uint8_t bytes[Block::kSize];
    if (!stream.loading) {
        m_.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        // The base call stands first in the expression so that the sprite part is written even if
        // the block failed.
        return GameSprite::Serialize(stream) && ok;
    }
    const std::string name = SavedClassName();
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its glow block");
    Block loaded;
    loaded.Read(bytes);
    if (const char* problem = loaded.Problem()) return Pieces::NoteLoadFailure(name + ": " + problem);
    if (!GameSprite::Serialize(stream)) return false;
    // Stored once both parts have loaded, so a refused record leaves the earlier glow block in
    // place.
    m_ = loaded;
    tile_ = std::max(GetCurrentTile(), 0);
    // The opacity is not in the record: it is the one the last update set.
    SetLook(tile_, OpacityOfLastUpdate(m_));
    return true;
}

int GlowySquare::OpacityOfLastUpdate(const Block& b) {
    if (b.fadeState == 2) {
        // The fade had already counted this update down.
        const double c = static_cast<double>(b.fadeOut + 1) / kFadeUpdates;
        // Update lowers fadeOut after using it, hence the + 1 above. A record may hold the full
        // kFadeUpdates, which would take c past 1, so it is capped before the square root.
        return b.fadeOut == 0 ? 0 : Pyxa::TruncToInt(b.endOpacity - b.endOpacity * std::sqrt(1.0 - std::min(c, 1.0)));
    }
    // Not updated yet: Start left it unlit.
    if (b.flare >= kFlareUpdates) return 0;
    // The + 1 again undoes the countdown. A flare of 0 thus gives the last flare step's opacity,
    // which the square holds until it fades.
    const double d = 1.0 - static_cast<double>(b.flare + 1) / kFlareUpdates;
    return Pyxa::TruncToInt(b.startOpacity + (b.endOpacity - b.startOpacity) * d * d);
}

bool GlowySquare::Serialize(SaveStream stream) { return SerializeGlow(stream); }

// ---- InterferenceSquare.

InterferenceSquare::InterferenceSquare() = default;

KrTiledOverlay* InterferenceSquare::BankPictureOf() {
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? &bank->Interference : nullptr;
}

void InterferenceSquare::Update() {
    // A delayed update skips the glow completely, so with a delay of 2 the flare begins in the
    // third update.
    if (extraDelay_ > 0) {
        --extraDelay_;
        return;
    }
    GlowySquare::Update();
}

bool InterferenceSquare::Serialize(SaveStream stream) {
    if (!stream.loading) {
        const bool ok = Kr::SerializeValue(extraDelay_, stream);
        return SerializeGlow(stream) && ok;
    }
    // The delay stands ahead of the glow block in the record. It is held in a local and stored
    // after the rest has loaded, so a failure leaves extraDelay_ unchanged.
    std::int32_t delay = 0;
    if (!Kr::SerializeValue(delay, stream))
        return Pieces::NoteLoadFailure("InterferenceSquare: the record ends inside its delay");
    if (delay < 0) return Pieces::NoteLoadFailure("InterferenceSquare: its delay is negative");
    if (!SerializeGlow(stream)) return false;
    extraDelay_ = delay;
    return true;
}
