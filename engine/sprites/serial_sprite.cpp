/*
 * Writes sprites to a saved game and restores them, with links between objects stored as numbers.
 * Save puts the fields out in a fixed order; Load reads them in the same order into a Record,
 * checks it and then applies it to the sprite. A parent may be loaded after its child, so Load
 * keeps the parent's number and enters the sprite in a shared list. BeginLoadRelinks has to come
 * before the loads and EndLoadRelinks after them: the first empties that list and allows loading,
 * the second turns the numbers into parents.
 */
#include "engine/sprites/serial_sprite.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/sprites/sprite_lists.h"
#include "foundation/files/memory_file.h"
#include "foundation/text/kr_string.h"

namespace {

SpriteLists& AllLists() { return TheSpriteLists(); }

constexpr std::int32_t kMaxPosition = KrSprite::kMaxPosition;
constexpr double kMaxScale = 10000.0;

// Finite and no farther from 0 than a sprite's motion goes.
bool IsBounded(float v) { return std::isfinite(v) && std::fabs(v) <= static_cast<float>(kMaxPosition); }

}  // namespace

// Holds everything read from the stream, so that a short or damaged record is refused while the
// sprite still has its old state.
struct KrSerialSprite::Record {
    std::uint32_t identity = 0;
    // Zero stands for no trajectory; otherwise the value is the sprite's identity plus the offset
    // of its own line.
    std::uint32_t positionRef = 0;
    std::uint32_t rotationRef = 0;
    // Kept as raw bytes because they are parsed twice, first by a probe and then by the sprite's
    // real line. Empty when the record has no such line.
    std::vector<std::uint8_t> positionLine;
    std::vector<std::uint8_t> rotationLine;
    std::uint32_t parent = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool scaled = false;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float accelerationX = 0.0f;
    float accelerationY = 0.0f;
    std::int32_t spin = 0;
    std::int32_t spinAcceleration = 0;
    std::int32_t reserved = 0;
    bool deleteAfterTick = false;
    bool mirrored = false;
    bool enabled = true;
    std::int32_t layer = 0;
    std::string name;
    std::vector<std::uint8_t> block;

    // The block must begin with its own size, low byte first, followed by two zero bytes: a block
    // of 300 bytes starts 0x2C, 0x01, 0, 0. The size test comes before the indexing, so a block
    // under 4 bytes is never read.
    bool IsSound() const {
        const auto scaleOk = [](double s) { return std::isfinite(s) && std::fabs(s) <= kMaxScale; };
        return layer >= 0 && layer < kLayers && scaleOk(scaleX) && scaleOk(scaleY) && IsBounded(velocityX) &&
               IsBounded(velocityY) && IsBounded(accelerationX) && IsBounded(accelerationY) && x >= -kMaxPosition &&
               x <= kMaxPosition && y >= -kMaxPosition && y <= kMaxPosition &&
               block.size() >= 4 && block[0] == (block.size() & 0xFF) && block[1] == ((block.size() >> 8) & 0xFF) &&
               block[2] == 0 && block[3] == 0 && KrTiledOverlay::IsValidTileState(block.data(), block.size());
    }
};

KrSerialSprite::~KrSerialSprite() {
    // The shared list holds plain pointers, so a sprite destroyed during a load has to take itself
    // out. The flag spares other sprites the search.
    if (inLoadedList_) AllLists().loaded.remove(this);
}

bool KrSerialSprite::Serialize(SaveStream stream) { return stream.loading ? Load(stream) : Save(stream); }

bool KrSerialSprite::Save(SaveStream stream) {
    std::uint32_t identity = SaveIdentity();
    // A trajectory that is not the sprite's own line gets a reference that
    // no line offset matches, so that it is refused on loading.
    const auto reference = [&](const KrTrajectory* t, const KrStraightLine& own, std::uint32_t offset) {
        // Load reverses this by subtracting the identity and comparing the rest with the line's
        // offset.
        if (t == nullptr) return std::uint32_t{0};
        return identity + (t == &own ? offset : kSaveIdStride - 1);
    };
    std::uint32_t positionRef = reference(GetPositionTrajectory(), PositionLine(), PositionLineOffset());
    std::uint32_t rotationRef = reference(GetRotationTrajectory(), RotationLine(), RotationLineOffset());

    // The results are joined with &= rather than &&, so a failed field does not keep the later
    // ones from being written.
    bool ok = Kr::SerializeValue(identity, stream);
    ok &= Kr::SerializeValue(positionRef, stream);
    ok &= Kr::SerializeValue(rotationRef, stream);
    // The references above are written in either case; only the lines themselves depend on this
    // choice, and Load makes the same one.
    if (SavesTrajectories()) {
        if (positionRef != 0) ok &= GetPositionTrajectory()->Serialize(stream);
        if (rotationRef != 0) ok &= GetRotationTrajectory()->Serialize(stream);
    }
    // The parent goes out as its identity, 0 for none, since an address would mean nothing in a
    // later run.
    std::uint32_t parent = GetParent() != nullptr ? GetParent()->SaveIdentity() : 0;
    ok &= Kr::SerializeValue(parent, stream);
    KrPoint pos = GetStoredPos();
    ok &= Kr::SerializeValue(pos.x, stream);
    ok &= Kr::SerializeValue(pos.y, stream);
    double scaleX = GetScaleX();
    double scaleY = GetScaleY();
    bool scaled = IsScaled();
    ok &= Kr::SerializeValue(scaleX, stream);
    ok &= Kr::SerializeValue(scaleY, stream);
    ok &= Kr::SerializeValue(scaled, stream);
    ok &= Kr::SerializeValue(velocityX, stream);
    ok &= Kr::SerializeValue(velocityY, stream);
    ok &= Kr::SerializeValue(accelerationX, stream);
    ok &= Kr::SerializeValue(accelerationY, stream);
    ok &= Kr::SerializeValue(spin, stream);
    ok &= Kr::SerializeValue(spinAcceleration, stream);
    ok &= Kr::SerializeValue(reserved, stream);
    bool mirrored = IsMirrored();
    bool enabled = IsEnabled();
    std::int32_t layer = GetLayer();
    ok &= Kr::SerializeValue(deleteAfterTick, stream);
    ok &= Kr::SerializeValue(mirrored, stream);
    ok &= Kr::SerializeValue(enabled, stream);
    ok &= Kr::SerializeValue(layer, stream);
    std::string name = GetName();
    ok &= KrString::Serialize(name, stream);

    // Written whatever happened before, so that a reader stays in step.
    std::vector<std::uint8_t> block = SaveTileState();
    std::int32_t size = static_cast<std::int32_t>(block.size());
    Kr::SerializeValue(size, stream);
    Kr::SerializeBytes(block.data(), block.size(), stream);
    return ok;
}

bool KrSerialSprite::Load(SaveStream stream) {
    // Refused outside a load, before a byte is read.
    if (!IsLoading()) return false;
    Record r;
    if (!Kr::SerializeValue(r.identity, stream) || !Kr::SerializeValue(r.positionRef, stream) ||
        !Kr::SerializeValue(r.rotationRef, stream))
        return false;
    const bool withTrajectories = SavesTrajectories();
    if (withTrajectories) {
        const auto readLine = [&](std::uint32_t ref, std::uint32_t offset, std::vector<std::uint8_t>& bytes) {
            if (ref == 0) return true;
            // The subtraction is unsigned and wraps, so it holds even if the sum wrapped on
            // saving: identity 0xFFFFFFF0 with offset 0x20 is stored as 0x10, and the difference
            // is 0x20 again.
            if (ref - r.identity != offset) return false;
            // A saved line has a fixed size, so its bytes can be set aside without parsing them.
            bytes.resize(KrStraightLine::kSavedSize);
            return Kr::SerializeBytes(bytes.data(), bytes.size(), stream);
        };
        if (!readLine(r.positionRef, PositionLineOffset(), r.positionLine)) return false;
        if (!readLine(r.rotationRef, RotationLineOffset(), r.rotationLine)) return false;
    }
    // From here on && stops the reading at the first failure, as nothing after it could be used.
    bool ok = Kr::SerializeValue(r.parent, stream) && Kr::SerializeValue(r.x, stream) && Kr::SerializeValue(r.y, stream);
    ok = ok && Kr::SerializeValue(r.scaleX, stream) && Kr::SerializeValue(r.scaleY, stream) && Kr::SerializeValue(r.scaled, stream);
    ok = ok && Kr::SerializeValue(r.velocityX, stream) && Kr::SerializeValue(r.velocityY, stream);
    ok = ok && Kr::SerializeValue(r.accelerationX, stream) && Kr::SerializeValue(r.accelerationY, stream);
    ok = ok && Kr::SerializeValue(r.spin, stream) && Kr::SerializeValue(r.spinAcceleration, stream) &&
         Kr::SerializeValue(r.reserved, stream);
    ok = ok && Kr::SerializeValue(r.deleteAfterTick, stream) && Kr::SerializeValue(r.mirrored, stream) &&
         Kr::SerializeValue(r.enabled, stream);
    ok = ok && Kr::SerializeValue(r.layer, stream) && KrString::Serialize(r.name, stream);
    std::int32_t size = 0;
    ok = ok && Kr::SerializeValue(size, stream);
    // The size is checked before the buffer is resized, so a damaged length cannot ask for a huge
    // or negative amount. The limits are cast to signed for a signed comparison.
    if (!ok || size < static_cast<std::int32_t>(kMinTileStateSize) ||
        size > static_cast<std::int32_t>(kMaxTileStateSize))
        return false;
    r.block.resize(static_cast<std::size_t>(size));
    if (!Kr::SerializeBytes(r.block.data(), r.block.size(), stream) || !r.IsSound()) return false;
    // A line its own load would refuse fails the record before anything changes.
    for (const std::vector<std::uint8_t>* line : {&r.positionLine, &r.rotationLine}) {
        // Parses the bytes in a throwaway line, kept off the engine's clock and unregistered, so
        // that a refusal touches none of the sprite's own lines.
        KrStraightLine probe(/*engine_clock=*/false, /*registered=*/false);
        if (!line->empty() && !probe.Serialize(SaveStream(KrMemoryFile::Open(*line), true))) return false;
    }

    // Everything is read and checked: apply.
    savedIdentity_ = r.identity;
    // When trajectories are not part of the record, the sprite keeps the ones it has.
    if (withTrajectories) {
        // The references and the identity have to be stored before the lines are loaded, because
        // LoadOwnLine compares them.
        loadedPositionRef_ = r.positionRef;
        loadedRotationRef_ = r.rotationRef;
        if (r.positionRef == 0)
            SetPositionTrajectory(nullptr);
        else if (!LoadPositionTrajectory(SaveStream(KrMemoryFile::Open(r.positionLine), true)))
            return false;
        if (r.rotationRef == 0)
            SetRotationTrajectory(nullptr);
        else if (!LoadRotationTrajectory(SaveStream(KrMemoryFile::Open(r.rotationLine), true)))
            return false;
    }
    // Drops any earlier parent; the saved one is linked by FixUpParents once all sprites are
    // present.
    SetParent(nullptr);
    savedParent_ = r.parent;
    SetScale(r.scaleX, r.scaleY);
    velocityX = r.velocityX;
    velocityY = r.velocityY;
    accelerationX = r.accelerationX;
    accelerationY = r.accelerationY;
    spin = r.spin;
    spinAcceleration = r.spinAcceleration;
    reserved = r.reserved;
    // Never taken from a save: the manager would delete a sprite that its
    // owner, the saved-game loader's object, still holds.
    deleteAfterTick = false;
    SetMirrored(r.mirrored);
    if (r.enabled)
        Enable();
    else
        Disable();
    SetLayer(r.layer);
    SetName(r.name);
    LoadTileState(r.block);
    SetStoredPos(r.x, r.y);
    // A sprite loaded twice in one pass is listed once, which also lets the destructor's single
    // flag cover it.
    if (!inLoadedList_) {
        AllLists().loaded.push_back(this);
        inLoadedList_ = true;
    }
    return true;
}

// Accepts just the line that belongs to this sprite. The trajectory pointer changes only after the
// line has loaded, and it then points into the sprite, so no ownership passes.
bool KrSerialSprite::LoadOwnLine(SaveStream stream, std::uint32_t reference, std::uint32_t offset,
                                 KrStraightLine& line, KrTrajectory*& trajectory) {
    if (reference - savedIdentity_ != offset) return false;
    if (!line.Serialize(stream)) return false;
    trajectory = &line;
    return true;
}

// Relies on the identity and the reference that Load has stored; the trajectory is set only when
// the line was accepted.
bool KrSerialSprite::LoadPositionTrajectory(SaveStream stream) {
    KrTrajectory* t = GetPositionTrajectory();
    if (!LoadOwnLine(stream, loadedPositionRef_, PositionLineOffset(), PositionLine(), t)) return false;
    SetPositionTrajectory(t);
    return true;
}

bool KrSerialSprite::LoadRotationTrajectory(SaveStream stream) {
    KrTrajectory* t = GetRotationTrajectory();
    if (!LoadOwnLine(stream, loadedRotationRef_, RotationLineOffset(), RotationLine(), t)) return false;
    SetRotationTrajectory(t);
    return true;
}

// --- Loading a saved game

void KrSprite::SetLoading(bool on) { AllLists().loading = on; }
bool KrSprite::IsLoading() { return AllLists().loading; }

void KrSprite::FixUpParents() {
    SpriteLists& lists = AllLists();
    for (KrSerialSprite* s : lists.loaded) {
        const std::uint32_t wanted = s->savedParent_;
        // Zero means the sprite was saved without a parent, or its link has already been handled.
        if (wanted == 0) continue;
        // Cleared before the search, so a second pass does not link again and an identity that is
        // not found leaves the sprite without a parent.
        s->savedParent_ = 0;
        for (KrSerialSprite* p : lists.loaded) {
            // A sprite cannot become its own parent, and if two share an identity the first one
            // loaded is taken.
            if (p != s && p->savedIdentity_ == wanted) {
                s->SetParent(p);
                break;
            }
        }
    }
    lists.loading = false;
}

void KrSprite::ClearLoadedSprites() {
    SpriteLists& lists = AllLists();
    // The flags are cleared along with the list; a flag left set would keep the sprite out of the
    // list on the next load.
    for (KrSerialSprite* s : lists.loaded) s->inLoadedList_ = false;
    lists.loaded.clear();
}

void KrSprite::BeginLoadRelinks() {
    // Sprites left from an earlier load are dropped first, or their identities could match parents
    // wanted in this one.
    ClearLoadedSprites();
    SetLoading(true);
}

void KrSprite::EndLoadRelinks() {
    // Has to run before the list is emptied, since it finds both children and parents there; it
    // also ends the loading state.
    FixUpParents();
    ClearLoadedSprites();
}
