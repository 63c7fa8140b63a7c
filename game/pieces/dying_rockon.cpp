/*
 * Plays the end of a killed rockon from one block of motion values and two animation players, body
 * and flare. Start sets the fling and begins both pops; each Update then moves, turns and ages the
 * remains until they drop below the screen and are marked dead. Draw paints the flare and then the
 * body from picture strips shared with other dying rockons, so it sets their state each time.
 * Loading checks the whole motion block before any of it is used.
 */
#include "game/pieces/dying_rockon.h"

#include <cmath>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "platform/random.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
// These two bound loaded values only. At 1 << 24 = 16777216 a fall speed still fits easily when
// Update casts it to a 32-bit integer.
constexpr double kMaxSpeed = 1 << 24;
constexpr double kMaxScale = 10000.0;
constexpr const char* kDyingSmashedSound = "states/playing/rockon/rockon_smashed_generic.ogg";

constexpr const char* kGruntDeath = "sprites/rockons/deaths/grunt_death.png";
constexpr const char* kWarriorDeath = "sprites/rockons/deaths/warrior_death.png";
constexpr const char* kGluttonDeath = "sprites/rockons/deaths/glutton_death.png";
constexpr const char* kSpoonDeath = "sprites/rockons/deaths/spoon_warrior_death.png";
// The index is the kind number that KindListsOf and the constructors use: 0 grunt, 1 warrior, 2
// glutton, 3 spoon. Keep them in step.
constexpr const char* kDeathStrips[4] = {kGruntDeath, kWarriorDeath, kGluttonDeath, kSpoonDeath};

// Body list then flare list of one kind, two animations each.
std::vector<RockonAnimationSpec> KindSpecs(const char* strip, bool glutton) {
    // Body and flare of a kind must pop for the same time, since Update watches only the body: the
    // glutton has 6 frames * 20 = 120 updates, the others 4 * 20 = 80. Each idle repeats the last
    // tile and offset of its pop, so nothing jumps at the change.
    if (glutton)
        return {{"PopOff", strip, "1;2;4;4;4;4;", "", 20},
                {"idle", strip, "4", "", -1},
                {"PopOff", strip, "3;3;5;5;5;5;", "(0,0);(3,3);(6,6);(9,9);(9,9);(9,9);", 20},
                {"idle", strip, "5", "(9,9);", -1}};
    return {{"PopOff", strip, "1;2;2;2", "", 20},
            {"idle", strip, "2", "", -1},
            {"PopOff", strip, "3;3;3;3", "(0,0);(3,3);(6,6);(9,9);", 20},
            {"idle", strip, "3", "(9,9);", -1}};
}

struct KindLists {
    SMARTPTR<KrFrameAnimationList> body, flare;
};

// Relies on the order of KindSpecs: 0 and 1 are the body's PopOff and idle, 2 and 3 the flare's.
KindLists BuildKind(const char* strip, bool glutton) {
    const std::vector<RockonAnimationSpec> specs = KindSpecs(strip, glutton);
    return {BuildAnimationList({specs[0], specs[1]}), BuildAnimationList({specs[2], specs[3]})};
}

// Each kind has its own cache, so asking for one does not build the others. Any number outside 1
// to 3 gets the grunt's lists.
const KindLists& KindListsOf(int kind) {
    static AppCache<KindLists> grunt(AppCacheScope::kImageBank);
    static AppCache<KindLists> warrior(AppCacheScope::kImageBank);
    static AppCache<KindLists> glutton(AppCacheScope::kImageBank);
    static AppCache<KindLists> spoon(AppCacheScope::kImageBank);
    switch (kind) {
        case 1: return warrior.Get([] { return BuildKind(kWarriorDeath, false); });
        case 2: return glutton.Get([] { return BuildKind(kGluttonDeath, true); });
        case 3: return spoon.Get([] { return BuildKind(kSpoonDeath, false); });
        default: return grunt.Get([] { return BuildKind(kGruntDeath, false); });
    }
}

// The fling shared by the four kinds.
void Fling(DyingRockon::Motion& m, int x, int y) {
    // Negative speed is upward, as Update adds it to posY. Spin comes out as 1 or 2 either way and
    // drift as 2 either way, which are the limits Problem checks; a stronger fling needs wider
    // limits there, or saved remains will not load.
    m.fallSpeed = -7.0;
    m.posX = x - 16;
    m.posY = y - 12;
    m.angle = 0;
    m.spin = RandomInt(1, 2);
    if (platform::Random() & 1) m.spin = -m.spin;
    m.driftX = (platform::Random() & 1) ? 2 : -2;
}

}  // namespace

const std::vector<RockonAnimationSpec>& DyingRockonAnimations() {
    static const std::vector<RockonAnimationSpec> all = [] {
        std::vector<RockonAnimationSpec> v;
        for (int kind = 0; kind < 4; ++kind) {
            // Only kind 2 has the longer glutton frames; the result holds 4 kinds * 4 animations =
            // 16 entries.
            const auto specs = KindSpecs(kDeathStrips[kind], kind == 2);
            v.insert(v.end(), specs.begin(), specs.end());
        }
        return v;
    }();
    return all;
}

// --- Motion

void DyingRockon::Motion::Write(std::uint8_t (&b)[kBlockSize]) const {
    // Seven integers and the float fill bytes 0 to 31, and the two doubles take 32 to 47. The
    // float goes out as its bit pattern, so it comes back exactly. Read must use the same offsets.
    PutInt32(b + 0, tick);
    PutInt32(b + 4, posX);
    PutInt32(b + 8, posY);
    PutInt32(b + 12, spin);
    PutInt32(b + 16, angle);
    PutInt32(b + 20, driftX);
    PutInt32(b + 24, opacity);
    PutInt32(b + 28, std::bit_cast<std::int32_t>(gravity));
    PutDouble(b + 32, fallSpeed);
    PutDouble(b + 40, scale);
}

void DyingRockon::Motion::Read(const std::uint8_t (&b)[kBlockSize]) {
    // Takes the bytes as they come; Serialize asks Problem before it uses the result.
    tick = GetInt32(b + 0);
    posX = GetInt32(b + 4);
    posY = GetInt32(b + 8);
    spin = GetInt32(b + 12);
    angle = GetInt32(b + 16);
    driftX = GetInt32(b + 20);
    opacity = GetInt32(b + 24);
    gravity = std::bit_cast<float>(GetInt32(b + 28));
    fallSpeed = GetDouble(b + 32);
    scale = GetDouble(b + 40);
}

const char* DyingRockon::Motion::Problem() const {
    if (tick < 0) return "its tick is negative";
    if (posX < -kMaxPosition || posX > kMaxPosition || posY < -kMaxPosition || posY > kMaxPosition)
        return "its position is out of range";
    if (spin < -2 || spin > 2 || driftX < -2 || driftX > 2) return "its spin or drift is out of range";
    // The angle is passed on in thousandths of a degree.
    if (angle < -2000000 || angle > 2000000) return "its angle is out of range";
    // The isfinite tests are needed because comparing a NaN is false, so the range tests alone
    // would let one through.
    if (!std::isfinite(gravity) || std::fabs(gravity) > 100.0f) return "its gravity is out of range";
    if (!std::isfinite(fallSpeed) || std::fabs(fallSpeed) > kMaxSpeed) return "its fall speed is out of range";
    if (!std::isfinite(scale) || std::fabs(scale) > kMaxScale) return "its scale is out of range";
    return nullptr;
}

// --- DyingRockon

DyingRockon::DyingRockon() : GameSprite(1, true) {}

void DyingRockon::SetLists(const SMARTPTR<KrFrameAnimationList>& body, const SMARTPTR<KrFrameAnimationList>& flare) {
    bodyPlayer.SetList(body, "<unnamed>");
    flarePlayer.SetList(flare, "<unnamed>");
}

// The base version only starts the pop; it does not place or fling the remains.
void DyingRockon::Start(int x, int y) { StartBase(x, y); }

void DyingRockon::StartBase(int x, int y) {
    // The players and the growth count from this tick, so it starts at 0 with the pops.
    m_.tick = 0;
    SetLayer(7);
    bodyPlayer.SetAnimation("PopOff", false);
    flarePlayer.SetAnimation("PopOff", false);
    Rockons::PlaySound(kDyingSmashedSound);
    // x and y are the square's corner, so half a square leads to its middle: with squares of 80, a
    // start at (300, 200) throws the rocks from (340, 240).
    const int half = Pieces::CurrentGrid().square_size / 2;
    if (PlayingBase* playing = Pieces::Playing()) playing->SpawnLilRocks(x + half, y + half, 30);
}

void DyingRockon::Update() {
    // The tick runs on through the change to idle, because scale and opacity are worked out from
    // it below.
    ++m_.tick;
    bodyPlayer.Advance(m_.tick);
    flarePlayer.Advance(m_.tick);
    if (!bodyPlayer.IsPlaying()) {
        bodyPlayer.SetAnimation("idle", true);
        flarePlayer.SetAnimation("idle", true);
    }
    // The old speed moves the remains before gravity changes it, so the first update rises by the
    // full 7. Truncation goes toward zero: -6.75 moves 6, and -0.75 does not move at all.
    m_.posY += static_cast<std::int32_t>(std::trunc(m_.fallSpeed));
    m_.fallSpeed += m_.gravity;
    m_.posX += m_.driftX;
    m_.angle += m_.spin;
    // f is the tick over 60. At tick 60 it is 1, giving a scale of 1.25 and an opacity of 45 - 15
    // = 30.
    const double f = m_.tick / 60.0;
    m_.scale = 1 + 0.25 * f * f;
    // Far past the screen's end the opacity stays where it is, well below 0.
    if (f < 1000) m_.opacity = static_cast<std::int32_t>(std::trunc(45 - 15 * f * f));
    if (m_.posY > kOffScreenY) dead = true;
}

void DyingRockon::Draw(Pyxa::Graphics& g) {
    KrTiledOverlay* strips[4];
    for (int i = 0; i < 4; ++i) strips[i] = Rockons::Strip(kDeathStrips[i]);
    // The product is taken in 64 bits so that a large angle cannot overflow, then cut to less than
    // one turn: 725 degrees give 725000 % 360000 = 5000. A negative angle stays negative.
    const int thousandths = static_cast<int>(std::int64_t{m_.angle} * 1000 % 360000);
    // The loops set all four strips, though this object's players use one kind's picture; a strip
    // the bank does not give is skipped.
    for (KrTiledOverlay* s : strips)
        if (s != nullptr) {
            s->PrepareImageBits();
            s->SetAngle(thousandths);
        }
    for (KrTiledOverlay* s : strips)
        if (s != nullptr && m_.opacity >= 0 && m_.opacity <= 100) s->SetTransparency(100 - m_.opacity);
    for (KrTiledOverlay* s : strips)
        if (s != nullptr) s->SetScale(m_.scale, m_.scale);
    flarePlayer.Draw(g, m_.posX, m_.posY);
    // Transparency and scale belong to the flare alone and are put back before the body is drawn
    // over it. The angle stays, as the body turns with it.
    for (KrTiledOverlay* s : strips)
        if (s != nullptr) {
            s->SetTransparency(0);
            s->SetScale(1.0, 1.0);
        }
    bodyPlayer.Draw(g, m_.posX, m_.posY);
}

bool DyingRockon::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        // Each &= still runs its call after a failure, so all the parts are attempted in the order
        // that loading reads them.
        m_.Write(bytes);
        bool ok = bodyPlayer.Serialize(stream);
        ok &= flarePlayer.Serialize(stream);
        ok &= Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    // The class name in the messages tells which of the four kinds failed.
    const std::string name = SavedClassName();
    if (!bodyPlayer.Serialize(stream)) return Pieces::NoteLoadFailure(name + ": its body animation is short or damaged");
    if (!flarePlayer.Serialize(stream))
        return Pieces::NoteLoadFailure(name + ": its flare animation is short or damaged");
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its motion block");
    // Loaded into a separate Motion so that a bad block leaves m_ unchanged.
    Motion loaded;
    loaded.Read(bytes);
    if (const char* problem = loaded.Problem()) return Pieces::NoteLoadFailure(name + ": " + problem);
    m_ = loaded;
    return GameSprite::Serialize(stream);
}

// --- Kinds

DyingRockonGrunt::DyingRockonGrunt() { SetLists(KindListsOf(0).body, KindListsOf(0).flare); }
DyingRockonWarrior::DyingRockonWarrior() { SetLists(KindListsOf(1).body, KindListsOf(1).flare); }
DyingRockonGlutton::DyingRockonGlutton() { SetLists(KindListsOf(2).body, KindListsOf(2).flare); }
DyingRockonSpoon::DyingRockonSpoon() { SetLists(KindListsOf(3).body, KindListsOf(3).flare); }

// Fling sets position, speed, spin and drift, none of which StartBase touches. The other three
// kinds start the same way.
void DyingRockonGrunt::Start(int x, int y) {
    Fling(m_, x, y);
    StartBase(x, y);
}
void DyingRockonWarrior::Start(int x, int y) {
    Fling(m_, x, y);
    StartBase(x, y);
}
void DyingRockonGlutton::Start(int x, int y) {
    Fling(m_, x, y);
    StartBase(x, y);
}
void DyingRockonSpoon::Start(int x, int y) {
    Fling(m_, x, y);
    StartBase(x, y);
}

// The caller gets a new object to own and still has to call Start. The cases go by named type
// because the type order (spoon 9, glutton 10) differs from the kind numbers (glutton 2, spoon 3).
DyingRockon* MakeDyingRockon(int rockonType) {
    switch (rockonType) {
        case PieceType::RockonWarrior: return new DyingRockonWarrior;
        case PieceType::RockonSpoon: return new DyingRockonSpoon;
        case PieceType::RockonGlutton: return new DyingRockonGlutton;
        default: return new DyingRockonGrunt;
    }
}

// The names must match the SavedClassName strings exactly. Unlike MakeDyingRockon, there is no
// fallback to the grunt.
DyingRockon* MakeDyingRockonByName(std::string_view className) {
    if (className == "DyingRockonGrunt") return new DyingRockonGrunt;
    if (className == "DyingRockonWarrior") return new DyingRockonWarrior;
    if (className == "DyingRockonGlutton") return new DyingRockonGlutton;
    if (className == "DyingRockonSpoon") return new DyingRockonSpoon;
    return nullptr;
}
