/*
 * Draws, pays out and stores a coin whose whole state is three flags. The two kind flags choose
 * both the run of tiles and the worth, and the third keeps Kill from paying a second time for a
 * coin paid elsewhere.
 */
#include "game/pieces/coin.h"

#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"

namespace {
constexpr const char* kCoinSound = "states/playing/frenzy/coin.ogg";
constexpr const char* kCoinStrip = "sprites/special/bonus_coin.jp2";
}  // namespace

bool Coin::Kill(int) {
    Rockons::PlaySound(kCoinSound);
    Rockons::Bit debris;
    debris.strip = kCoinStrip;
    debris.x = GetX();
    debris.y = GetY();
    debris.strength = 1;
    // The debris runs through the 18 tiles of the coin's own kind: a five coin gets 18 to 35.
    debris.firstTile = FirstTile();
    debris.lastTile = FirstTile() + kRunTiles - 1;
    debris.lifetime = kDebrisLife;
    debris.fading = true;
    // Five wins if both kind flags are set, as in FirstTile; with neither set nothing is paid,
    // though the sound and debris still come.
    if (!alreadyPaid) {
        if (PlayingBase* playing = Pieces::Playing()) {
            if (fiveCoin) playing->AddCoins(5, 0);
            else if (oneCoin) playing->AddCoins(1, 0);
        }
    }
    Rockons::LaunchBit(debris);
    return true;
}

void Coin::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& strip = bank->Coin;
    // The bank's strip is shared, so tile and centre are set anew before each draw.
    strip.SetTile(FirstTile());
    strip.SetCenter(CenterX(), CenterY());
    strip.KrOverlay::Draw(g);
}

bool Coin::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = Kr::SerializeValue(fiveCoin, stream);
        ok &= Kr::SerializeValue(oneCoin, stream);
        ok &= Kr::SerializeValue(alreadyPaid, stream);
        return GameItem::Serialize(stream) && ok;
    }
    // Read as bytes rather than bools so that a value other than 0 or 1 can be refused. The
    // members change only once the base layers have loaded too.
    std::uint8_t flags[3];
    if (!Kr::SerializeBytes(flags, sizeof flags, stream))
        return Pieces::NoteLoadFailure("Coin: the record ends inside its flags");
    for (std::uint8_t f : flags)
        if (f > 1) return Pieces::NoteLoadFailure("Coin: a flag byte is neither 0 nor 1");
    if (!GameItem::Serialize(stream)) return false;
    fiveCoin = flags[0] != 0;
    oneCoin = flags[1] != 0;
    alreadyPaid = flags[2] != 0;
    return true;
}

void Coin::SaveState(PieceStateBuffer& buffer) {
    const std::uint8_t flags[3] = {std::uint8_t(fiveCoin), std::uint8_t(oneCoin), std::uint8_t(alreadyPaid)};
    buffer.Put(flags, sizeof flags);
}

void Coin::RestoreState(PieceStateBuffer& buffer) {
    std::uint8_t flags[3];
    // A short buffer leaves the flags as they were.
    if (!buffer.Get(flags, sizeof flags)) return;
    fiveCoin = flags[0] != 0;
    oneCoin = flags[1] != 0;
    alreadyPaid = flags[2] != 0;
}
