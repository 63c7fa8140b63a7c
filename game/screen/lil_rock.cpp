/*
 * Moves, fades and ends one flying bit of debris, and saves and loads it. Launch takes the strip
 * and draws the random speeds and spin; each Update then moves the bit, bounces and fades it where
 * its flags say so, and marks it dead at the end of its life or below the screen. Serialize writes
 * the block and the strip's number ahead of the sprite's own data. Turn and fade are not stored
 * but worked out from the age, so that code must stay in step with Update.
 */
#include "game/screen/lil_rock.h"

#include <cmath>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_math.h"
#include "game/pieces/piece_types.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/saved_pointers.h"
#include "game/screen/screen_draw.h"

namespace {

constexpr int kLaunchLayer = 1;
constexpr int kFlightLayer = 7;
constexpr int kRockScreenBottom = 600;
// The 56-byte block and the strip's int32 number: 60 bytes.
constexpr std::size_t kSavedSize = LILROCK::Block::kSize + 4;
static_assert(LILROCK::kType == PieceType::LilRock);

// Refuses NaN and infinities too, which a damaged double can hold.
bool FiniteWithin(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

using ScreenDraw::Trunc;

}  // namespace

LILROCK::LILROCK() : GameSprite(kLaunchLayer, true) { SetLayer(kFlightLayer); }

void LILROCK::Reset() {
    if (strip == nullptr) return;
    CopyAttributes(*strip);
    SetTiles(strip->GetTileCount(), strip->GetRows(), strip->GetColumns());
}

// The loop flag must be set before this call, because Play reads it here; the other flags, the
// life and the bounce line are left as they are. A negative y speed goes up: factor 2 gives -800 /
// 125 = -6.4 to -600 / 125 = -4.8.
void LILROCK::Launch(KrTiledOverlay* image, double factor, int x, int y) {
    // Reset reads the strip, so it is set first.
    strip = image;
    Reset();
    block.x = x;
    block.y = y;
    SetPos(x, y);
    SetFrameDelay(KrTiledOverlay::UpdatesForMilliseconds(30));
    Play(0, !block.loop);
    block.spin = RandomInt(-5, 5) * 1000;
    block.speedX = factor * RandomInt(-100, 100) / 125.0;
    block.speedY = factor * RandomInt(-400, -300) / 125.0;
}

void LILROCK::Update() {
    if (dead) return;
    ++block.age;
    // The position moves by the old speed and gravity changes the speed afterwards: at y 200 and
    // speed -3 the bit goes to 197 and the speed becomes -2.904.
    block.x += block.speedX;
    block.y += block.speedY;
    block.speedY += kGravity;
    // A bounce replaces both speeds with new random ones, without the launch factor, and lowers
    // the line. Passing 150 moves it to 230, so the bit falls further before the next bounce.
    if (block.bounce && block.y > block.bounceLine) {
        block.bounceLine += kBounceStep;
        block.speedX = RandomInt(-100, 100) / 125.0;
        block.speedY = RandomInt(-400, -30) / 125.0;
    }
    // A life of -1 has no end to fade towards, and 0 would divide by zero. At age 20 of 40 the
    // transparency is 50.
    if (block.fade && block.life > 0) {
        const int t = Trunc(static_cast<double>(block.age) / block.life * 100.0);
        SetTransparency(t < 0 ? 0 : (t > 100 ? 100 : t));
    }
    SetPos(Trunc(block.x), Trunc(block.y));
    SetAngle((GetAngle() + block.spin) % 360000);
    // With a life of 40 the bit dies in its 40th update; with -1 only the bottom of the screen
    // ends it.
    if ((block.life != -1 && block.age >= block.life) || GetY() > kRockScreenBottom) dead = true;
}

bool LILROCK::Serialize(SaveStream stream) {
    using Pieces::GetDouble;
    using Pieces::GetInt32;
    using Pieces::PutDouble;
    using Pieces::PutInt32;
    // Zeroed so that the padding at 19 to 23 is written as zeros, which loading insists on.
    std::uint8_t bytes[kSavedSize] = {};
    if (!stream.loading) {
        PutInt32(bytes + 0, block.age);
        PutInt32(bytes + 4, block.spin);
        PutInt32(bytes + 8, block.life);
        PutInt32(bytes + 12, block.bounceLine);
        bytes[16] = block.fade ? 1 : 0;
        bytes[17] = block.loop ? 1 : 0;
        bytes[18] = block.bounce ? 1 : 0;
        PutDouble(bytes + 24, block.x);
        PutDouble(bytes + 32, block.y);
        PutDouble(bytes + 40, block.speedX);
        PutDouble(bytes + 48, block.speedY);
        PutInt32(bytes + 56, SavedPointers::IdOf(strip));
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("LILROCK: the record ends inside its block");
    // Filled and checked apart from the member, so a record refused by these checks leaves the bit
    // unchanged.
    Block b;
    b.age = GetInt32(bytes + 0);
    b.spin = GetInt32(bytes + 4);
    b.life = GetInt32(bytes + 8);
    b.bounceLine = GetInt32(bytes + 12);
    b.fade = bytes[16] != 0;
    b.loop = bytes[17] != 0;
    b.bounce = bytes[18] != 0;
    b.x = GetDouble(bytes + 24);
    b.y = GetDouble(bytes + 32);
    b.speedX = GetDouble(bytes + 40);
    b.speedY = GetDouble(bytes + 48);
    const std::int32_t id = GetInt32(bytes + 56);
    // An age above the life is refused, such as 301 of 300. The cap of 2^30 also leaves an endless
    // bit room to go on counting in 32 bits.
    if (b.age < 0 || b.age > (1 << 30) || b.life < -1 || (b.life != -1 && b.age > b.life)) return Pieces::NoteLoadFailure("LILROCK: its age or life is out of range");
    if (b.spin < -5000 || b.spin > 5000) return Pieces::NoteLoadFailure("LILROCK: its spin is out of range");
    if (b.bounceLine < -kMaxCoord || b.bounceLine > kMaxCoord) return Pieces::NoteLoadFailure("LILROCK: its bounce line is out of range");
    if (!FiniteWithin(b.x, kMaxCoord) || !FiniteWithin(b.y, kMaxCoord)) return Pieces::NoteLoadFailure("LILROCK: its position is out of range");
    if (!FiniteWithin(b.speedX, kMaxSpeed) || !FiniteWithin(b.speedY, kMaxSpeed)) return Pieces::NoteLoadFailure("LILROCK: its speed is out of range");
    if (!SavedPointers::IsValidId(id)) return Pieces::NoteLoadFailure("LILROCK: its picture number is not in the table");
    KrTiledOverlay* image = nullptr;
    if (id != SavedPointers::kNull) {
        const std::string& name = SavedPointers::NameOf(id);
        // The table also numbers things that are not overlays; the prefix must be at the very
        // start of the name.
        if (name.rfind("&m_Overlays.", 0) != 0) return Pieces::NoteLoadFailure("LILROCK: its picture number names no picture");
        // Null when the bank is not there: the bit then shows nothing.
        image = dynamic_cast<KrTiledOverlay*>(SavedPointers::OverlayOf(id));
        if (image == nullptr && SavedPointers::OverlayOf(id) != nullptr)
            return Pieces::NoteLoadFailure("LILROCK: its picture is not a strip");
    }
    // Flags are 0 or 1 and padding 0: a loaded block saves the bytes it was read from.
    for (std::size_t i : {std::size_t{16}, std::size_t{17}, std::size_t{18}})
        if (bytes[i] > 1) return Pieces::NoteLoadFailure("LILROCK: a flag byte is damaged");
    for (std::size_t i = 19; i < 24; ++i)
        if (bytes[i] != 0) return Pieces::NoteLoadFailure("LILROCK: a padding byte is damaged");
    // The picture found must lead back to the same number, so that saving again writes the same
    // one.
    if (id != SavedPointers::IdOf(image)) return Pieces::NoteLoadFailure("LILROCK: its picture cannot be found");
    // Both are taken before the sprite's own data is read, so after a false from there the bit is
    // already partly replaced and must not be used further.
    block = b;
    strip = image;
    if (!GameSprite::Serialize(stream)) return false;
    // The turn and the fade are not in the record: both follow from the age,
    // as the updates so far made them.
    SetAngle(static_cast<int>(static_cast<std::int64_t>(block.age) * block.spin % 360000));
    if (block.fade && block.life > 0) {
        const int t = Trunc(static_cast<double>(block.age) / block.life * 100.0);
        SetTransparency(t < 0 ? 0 : (t > 100 ? 100 : t));
    }
    return true;
}
