/*
 * Moves play-field sprites in fixed steps: an object waits out a start delay, follows a path if it
 * has one, then flies under velocity and acceleration until its life ends or it leaves the screen.
 * One physics block holds the exact position; the sprite's whole-pixel place is derived from it,
 * and a flag keeps the two from overwriting each other. Obstacles change the velocity in that
 * block when the update offers them the object. Loading reads the same order that saving wrote and
 * checks values in locals first. The glorp ball adds a picture, a shared chute, growth and a
 * sound.
 */
#include "game/pieces/physical_object.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/overlays/engine_host.h"
#include "engine/sprites/spline.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "platform/random.h"
#include "sound/sound_handle.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

// Positions and velocities stay within this (the unset marker lies on it).
constexpr double kMaxCoordinate = 1073741824.0;
constexpr double kMaxRestitution = 100.0;
using Pieces::kMaxPixel;
constexpr const char* kMergeSound = "states/playing/tuzzle/merge.ogg";

// NaN and infinity fail. Both ends count as inside, so a block still holding kUnset can be saved
// and loaded again.
bool InRange(double v, double limit) { return std::isfinite(v) && v >= -limit && v <= limit; }
using Pieces::IsBool;

// The obstacles' 16-byte blocks: two int32 and a double.
bool SerializeObstacleBlock(std::int32_t& a, std::int32_t& b, double& r, SaveStream stream) {
    std::uint8_t bytes[Physical::IObstacle::kBlockSize];
    if (!stream.loading) {
        PutInt32(bytes + 0, a);
        PutInt32(bytes + 4, b);
        PutDouble(bytes + 8, r);
        return Kr::SerializeBytes(bytes, sizeof bytes, stream);
    }
    // Values go into locals first, so a short record or a bad restitution leaves the caller's
    // fields as they were. The integers are left for each caller to check.
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream)) return false;
    const std::int32_t la = GetInt32(bytes + 0), lb = GetInt32(bytes + 4);
    const double lr = GetDouble(bytes + 8);
    if (!InRange(lr, kMaxRestitution)) return false;
    a = la;
    b = lb;
    r = lr;
    return true;
}

}  // namespace

namespace Physical {

// --- Obstacles

bool Wall::Collide(Object& o) {
    Object::Block& b = o.Physics();
    if (side == 4 && b.vx > 0) return false;
    if (side == 0 && b.vx < 0) return false;
    // The leading edge must have reached the wall while the centre is still before it. For a wall
    // at 200 and an object 20 wide moving right, centre 190 bounces, 189 is short and 201 is
    // already past.
    const double half = o.ScaledWidth() / 2.0;
    const bool bounce = (b.vx > 0 && b.x < x && x <= b.x + half) || (b.vx < 0 && b.x > x && x >= b.x - half);
    if (!bounce) return false;
    b.vx = -(b.vx * restitution);
    b.vy = b.vy * restitution;
    return true;
}

bool Wall::Serialize(SaveStream stream) {
    if (!SerializeObstacleBlock(side, x, restitution, stream)) return false;
    // Any side will do, since Collide treats all values but 0 and 4 as stopping both ways. A bad x
    // is already stored here, but Object::Serialize then drops the whole obstacle.
    return !stream.loading || (x >= -kMaxPixel && x <= kMaxPixel);
}

bool Stair::Collide(Object& o) {
    Object::Block& b = o.Physics();
    const double half = o.ScaledHeight() / 2.0;
    // y grows downwards: the lower edge has reached the step while the centre is still above it.
    if (!(b.y < y && y <= b.y + half && b.vy > 0)) return false;
    b.vy = -(restitution * b.vy);
    // The cap works on rightward speed only: 5 becomes 0.8, while -2 stays -2. The new speed is 50
    // to 150 percent of that with a random sign, so 0.8 gives 0.4 to 1.2 to either side.
    const double g = std::min(b.vx, 0.8);
    const int sign = (platform::Random() & 1) ? 1 : -1;
    const int r = RandomInt(50, 150);
    b.vx = sign * r * g / 100.0;
    return true;
}

bool Stair::Serialize(SaveStream stream) {
    if (!SerializeObstacleBlock(y, spare, restitution, stream)) return false;
    return !stream.loading || (y >= -kMaxPixel && y <= kMaxPixel);
}

// The names must match what SavedClassName returns, because that text is what a record holds.
std::unique_ptr<IObstacle> MakeObstacleByName(std::string_view className) {
    if (className == "Physical::Wall") return std::make_unique<Wall>();
    if (className == "Physical::Stair") return std::make_unique<Stair>();
    return nullptr;
}

// --- Block

void Object::Block::Write(std::uint8_t (&o)[kBlockSize], bool onPath) const {
    // Clearing first gives byte 63 the 0 that Read insists on.
    std::fill(std::begin(o), std::end(o), std::uint8_t{0});
    PutInt32(o + 0, static_cast<std::int32_t>(counter));
    PutInt32(o + 4, static_cast<std::int32_t>(startDelay));
    PutInt32(o + 8, static_cast<std::int32_t>(life));
    o[12] = keepOffScreen ? 1 : 0;
    PutDouble(o + 13, x);
    PutDouble(o + 21, y);
    PutDouble(o + 29, vx);
    PutDouble(o + 37, vy);
    PutDouble(o + 45, ax);
    PutDouble(o + 53, ay);
    o[61] = placing ? 1 : 0;
    o[62] = running ? 1 : 0;
    // The float's bits are stored unchanged, so the position comes back exactly.
    PutInt32(o + 64, std::bit_cast<std::int32_t>(pathPosition));
    PutInt32(o + 68, std::bit_cast<std::int32_t>(pathSpeed));
    PutInt32(o + 72, onPath ? 1 : 0);
    PutInt32(o + 76, defaultLayer);
    PutInt32(o + 80, regionCount);
    // All four slots are written whatever regionCount says, which keeps the block at 84 + 4 * 20 =
    // 164 bytes.
    for (int i = 0; i < kMaxRegions; ++i) {
        std::uint8_t* at = o + 84 + 20 * i;
        const Region& r = regions[i];
        PutInt32(at + 0, r.left);
        PutInt32(at + 4, r.top);
        PutInt32(at + 8, r.right);
        PutInt32(at + 12, r.bottom);
        PutInt32(at + 16, r.layer);
    }
}

const char* Object::Block::Read(const std::uint8_t (&o)[kBlockSize], bool& onPath) {
    // Everything is decoded into n and copied over at the end, so a refused block changes neither
    // this one nor onPath.
    Block n;
    n.counter = static_cast<std::uint32_t>(GetInt32(o + 0));
    n.startDelay = static_cast<std::uint32_t>(GetInt32(o + 4));
    n.life = static_cast<std::uint32_t>(GetInt32(o + 8));
    if (!IsBool(o[12]) || !IsBool(o[61]) || !IsBool(o[62])) return "a flag byte is neither 0 nor 1";
    if (o[63] != 0) return "its padding byte is not 0";
    n.keepOffScreen = o[12] != 0;
    n.placing = o[61] != 0;
    n.running = o[62] != 0;
    n.x = GetDouble(o + 13);
    n.y = GetDouble(o + 21);
    n.vx = GetDouble(o + 29);
    n.vy = GetDouble(o + 37);
    n.ax = GetDouble(o + 45);
    n.ay = GetDouble(o + 53);
    for (double v : {n.x, n.y, n.vx, n.vy, n.ax, n.ay})
        if (!InRange(v, kMaxCoordinate)) return "a position, velocity or acceleration is out of range";
    n.pathPosition = std::bit_cast<float>(GetInt32(o + 64));
    n.pathSpeed = std::bit_cast<float>(GetInt32(o + 68));
    if (!InRange(n.pathPosition, kMaxPixel) || !InRange(n.pathSpeed, kMaxPixel))
        return "its path position or speed is out of range";
    const std::int32_t path = GetInt32(o + 72);
    if (path != 0 && path != 1) return "its path mark is neither 0 nor 1";
    n.defaultLayer = GetInt32(o + 76);
    if (n.defaultLayer < 0 || n.defaultLayer > 31) return "its default layer is not 0..31";
    n.regionCount = GetInt32(o + 80);
    if (n.regionCount < 0 || n.regionCount > kMaxRegions) return "its region count is not 0..4";
    for (int i = 0; i < kMaxRegions; ++i) {
        const std::uint8_t* at = o + 84 + 20 * i;
        Region& r = n.regions[i];
        r = Region{GetInt32(at + 0), GetInt32(at + 4), GetInt32(at + 8), GetInt32(at + 12), GetInt32(at + 16)};
        // Slots past regionCount are checked as well.
        for (std::int32_t v : {r.left, r.top, r.right, r.bottom})
            if (v < -kMaxPixel || v > kMaxPixel) return "a region lies out of range";
        if (r.layer < 0 || r.layer > 31) return "a region's layer is not 0..31";
    }
    *this = n;
    onPath = path != 0;
    return nullptr;
}

// --- Object

Object::Object() : GameSprite(20, true) { b_.defaultLayer = GetLayer(); }

void Object::Place() {
    // While placing is set, OnMove leaves x and y alone. Otherwise SetCenter would bring the
    // truncated centre back into the block and turn x 50.5 into 50. The old flag is put back
    // rather than false, so a flag that was already set stays set.
    const bool was = b_.placing;
    b_.placing = true;
    SetCenter(static_cast<int>(std::trunc(b_.x)), static_cast<int>(std::trunc(b_.y)));
    b_.placing = was;
}

void Object::Draw(Pyxa::Graphics& g) {
    if (!b_.running) return;
    // Update returns before its own Place while a path is followed, so here the sprite catches up
    // with the path.
    Place();
    KrTiledOverlay::Draw(g);
}

void Object::OnMove(int dx, int dy) {
    KrSprite::OnMove(dx, dy);
    if (b_.placing) return;
    b_.x = GetCenterX();
    b_.y = GetCenterY();
}

void Object::SetPath(I_PFUNCTION* path, double speedPerSecond) {
    path_ = path;
    // Update advances by pathSpeed once per call, and 125 calls count as a second: 500 pixels per
    // second become 4 per update.
    b_.pathSpeed = static_cast<float>(speedPerSecond / 125.0);
    b_.vx = b_.vy = 0.0;
    if (path != nullptr) {
        KrFloatPoint p;
        path->Evaluate(p, 0.0f);
        b_.x = p.x;
        b_.y = p.y;
    }
}

void Object::AddRegion(int left, int top, int right, int bottom) {
    if (b_.regionCount < 0 || b_.regionCount >= kMaxRegions) return;
    b_.regions[b_.regionCount++] = Region{left, top, right, bottom, kRegionLayer};
}

int Object::SpeedPerSecond() const {
    // The division went through a float, so truncating can lose one: 325 set comes back as 324.
    if (b_.pathSpeed != 0.0f) return static_cast<int>(std::trunc(b_.pathSpeed * 125.0));
    return static_cast<int>(std::trunc(std::hypot(b_.vx, b_.vy) * 125.0));
}

void Object::AddObstacle(std::unique_ptr<IObstacle> obstacle) {
    // Takes ownership. Null is dropped here because Update and Serialize call through each entry
    // without a test.
    if (obstacle != nullptr) obstacles_.push_back(Entry{std::move(obstacle), 0});
}

void Object::LeavePath() {
    // The leaving direction runs from the point two steps before the path's end to the last
    // position, both in whole pixels. On a line from x 100 to 110 at speed 5 these are 100 and
    // 110, so vx becomes 10 / 10 * 5 = 5.
    const double oldX = b_.x, oldY = b_.y;
    KrFloatPoint p;
    path_->Evaluate(p, path_->Length() - 2.0f * b_.pathSpeed);
    const double dx = oldX - std::trunc(p.x);
    const double dy = oldY - std::trunc(p.y);
    const double d = std::hypot(dx, dy);
    path_.Reset();
    // A path of no length, or an end whose last two points fall on one
    // pixel, gives no direction: the object leaves it at rest.
    if (d > 0.0 && std::isfinite(d)) {
        b_.vx = dx / d * b_.pathSpeed;
        b_.vy = dy / d * b_.pathSpeed;
    } else {
        b_.vx = b_.vy = 0.0;
    }
    // Must be 0 before PathFinished runs, or SpeedPerSecond would report the path speed instead of
    // the velocity just set.
    b_.pathSpeed = 0.0f;
    PathFinished();
}

void Object::Update() {
    if (!b_.running) return;
    if (b_.startDelay > 0) {
        // A delay of 1 runs out at once, and the object is enabled and moves in this same update;
        // a delay of 2 costs one update. With 0 from the start, Enable is not called here.
        if (--b_.startDelay > 0) return;
        Enable();
    }
    if (path_) {
        // A position exactly at the end is still on the path. The early return skips the layer,
        // the obstacles and the life count, which therefore belong to free flight.
        if (path_->Length() >= b_.pathPosition) {
            KrFloatPoint p;
            path_->Evaluate(p, b_.pathPosition);
            b_.x = std::trunc(p.x);
            b_.y = std::trunc(p.y);
            b_.pathPosition += b_.pathSpeed;
            return;
        }
        // There is no return after this: the update that finds the path over also makes the first
        // free step.
        LeavePath();
    }
    b_.vx += b_.ax;
    b_.vy += b_.ay;
    // The velocity already holds the full acceleration, so taking half back moves the object by
    // the mean of old and new speed. From rest with ay 0.5, vy becomes 0.5 and y grows by 0.25.
    b_.x = std::clamp(b_.x + b_.vx - 0.5 * b_.ax, -kMaxCoordinate, kMaxCoordinate);
    b_.y = std::clamp(b_.y + b_.vy - 0.5 * b_.ay, -kMaxCoordinate, kMaxCoordinate);
    // The clamps keep these values within what Block::Read accepts.
    b_.vx = std::clamp(b_.vx, -kMaxCoordinate, kMaxCoordinate);
    b_.vy = std::clamp(b_.vy, -kMaxCoordinate, kMaxCoordinate);
    // The regions and the screen test look at where the object now is.
    Place();

    // The first overlapping region wins. The comparisons are strict, so edges that merely touch do
    // not overlap.
    int layer = b_.defaultLayer;
    const KrRect rect = GetRect();
    for (int i = 0; i < b_.regionCount && i < kMaxRegions; ++i) {
        const Region& r = b_.regions[i];
        if (rect.left < r.right && r.left < rect.right && rect.top < r.bottom && r.top < rect.bottom) {
            layer = r.layer;
            break;
        }
    }
    if (layer != GetLayer()) SetLayer(layer);

    // At most one obstacle acts per update, the first in the list that bounces, even if a later
    // one is nearer. The break also has to follow the erase, which invalidates the iterator.
    for (auto it = obstacles_.begin(); it != obstacles_.end(); ++it) {
        if (!it->obstacle->Collide(*this)) continue;
        ++it->hits;
        // A stair with MaxHits 2 stays after one hit (1 + 1 is not above 2) and goes after two.
        // The sum is 64 bits wide so that it cannot wrap to 0 next to a wall's 0xFFFFFFFF.
        if (std::uint64_t{it->hits} + 1 > it->obstacle->MaxHits()) obstacles_.erase(it);
        break;
    }

    ++b_.counter;
    // With life 2 the third free update sets dead. The default life is the largest uint32, which
    // the counter cannot exceed.
    if (b_.counter > b_.life || (!b_.keepOffScreen && IsOffScreen())) dead = true;
}

bool Object::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    const std::string name = SavedClassName();
    if (!stream.loading) {
        b_.Write(bytes, static_cast<bool>(path_));
        // Later parts are still written after one has failed; ok carries the failure to the end,
        // where the base call stands before the && so that it runs regardless.
        bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        std::int32_t count = static_cast<std::int32_t>(obstacles_.size());
        ok &= Kr::SerializeValue(count, stream);
        for (Entry& e : obstacles_) {
            std::string obstacleName = e.obstacle->SavedClassName();
            ok &= Kr::SerializeString(obstacleName, stream);
            ok &= e.obstacle->Serialize(stream);
            ok &= Kr::SerializeValue(e.hits, stream);
        }
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its physics block");
    Block loaded;
    bool onPath = false;
    if (const char* problem = loaded.Read(bytes, onPath)) return Pieces::NoteLoadFailure(name + ": " + problem);
    SMARTPTR<I_PFUNCTION> path;
    if (onPath) {
        // The record holds only a mark for the path, so the object supplies it anew; the position
        // and speed along it come from the block.
        path = CreatePath();
        if (!path) return Pieces::NoteLoadFailure(name + ": it was on a path but has none to follow");
    }
    std::int32_t count = 0;
    if (!Kr::SerializeValue(count, stream)) return Pieces::NoteLoadFailure(name + ": the record ends before its obstacles");
    if (count < 0 || count > kMaxObstacles)
        return Pieces::NoteLoadFailure(name + ": " + std::to_string(count) + " obstacles is not 0.." +
                                       std::to_string(kMaxObstacles));
    std::vector<Entry> obstacles;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string obstacleName;
        if (!Kr::SerializeString(obstacleName, stream))
            return Pieces::NoteLoadFailure(name + ": the record ends inside an obstacle's name");
        std::unique_ptr<IObstacle> obstacle = MakeObstacleByName(obstacleName);
        if (obstacle == nullptr) return Pieces::NoteLoadFailure(name + ": an obstacle is of an unknown class");
        std::uint32_t hits = 0;
        if (!obstacle->Serialize(stream)) return Pieces::NoteLoadFailure(name + ": an obstacle is short or damaged");
        if (!Kr::SerializeValue(hits, stream)) return Pieces::NoteLoadFailure(name + ": an obstacle's hits are missing");
        // The same test as in Update: a stair with 2 hits would already have been removed, so it
        // is refused.
        if (std::uint64_t{hits} + 1 > obstacle->MaxHits())
            return Pieces::NoteLoadFailure(name + ": an obstacle has more hits than it takes");
        obstacles.push_back(Entry{std::move(obstacle), hits});
    }
    // The path and the obstacles are replaced only once this last part has been read, so a failed
    // load keeps the old ones.
    if (!GameSprite::Serialize(stream)) return false;
    // The sprite record moved the sprite; the physics position is the block's.
    b_ = loaded;
    path_ = path;
    obstacles_ = std::move(obstacles);
    return true;
}

}  // namespace Physical

// --- ExcessGlorpBall

void ExcessGlorpBall::Reset() {
    // The colour indexes the ball pictures below. An outside value returns before anything is
    // done, hiding included.
    if (!IsTuzzleColour(colour_)) return;
    Overlays* bank = Pieces::Bank();
    if (bank != nullptr) CopyAttributes(bank->Cauldra.Normal.Progress.Ball[static_cast<std::size_t>(colour_)]);
    SetTiles(1, 1, 1);
    Disable();
}

void ExcessGlorpBall::Launch(int colour) {
    colour_ = colour;
    // Reset comes before the region is computed, which uses the width of the picture it sets. It
    // also hides the ball, and Launch sets neither running nor startDelay: the caller must set
    // running, and a delay of at least 1 for Update to show the ball.
    Reset();
    // Read from the grid and the screen at the first launch, for the running
    // application.
    static AppCache<KrRect> regions(AppCacheScope::kApplication);
    const KrRect& region = regions.Get([this] {
        const EngineHost& host = GetEngineHost();
        return KrRect{Pieces::CurrentGrid().board.left + ScaledWidth() / 2, 0, host.ScreenWidth(),
                      host.ScreenHeight()};
    });
    AddRegion(region.left, region.top, region.right, region.bottom);
    SetPath(CreatePath(), RandomInt(300, 500));
    // Has no effect on the chute, since Update applies acceleration after the path only.
    b_.ay = 0.064;
}

I_PFUNCTION* ExcessGlorpBall::CreatePath() {
    // Built at the first call. The static pointer holds its own reference, so the path outlives
    // the balls that let go of it.
    static const SMARTPTR<I_PFUNCTION> chute = [] {
        KrCatmullRomSpline spline;
        constexpr std::int32_t points[][2] = {{41, 215},  {72, 219},  {98, 220},  {125, 219},
                                              {146, 216}, {168, 213}, {187, 199}, {231, 147}};
        // The outer two points only shape the curve; the chute runs from (72, 219) to (187, 199).
        for (const auto& p : points) spline.AddPoint(p[0], p[1]);
        return SMARTPTR<I_PFUNCTION>(new KrSmoothParametricFunction(spline, 50));
    }();
    return chute.Get();
}

void ExcessGlorpBall::Update() {
    Object::Update();
    I_PFUNCTION* path = Path();
    if (path == nullptr || !(path->Length() > 0.0f)) return;
    // Object::Update has already advanced pathPosition for the next step, so it can lie past the
    // length; f is held at 1.
    const double f = std::min(1.0, b_.pathPosition / static_cast<double>(path->Length()));
    if (f >= 0.8) {
        // t runs from 0 to 1 over the last fifth, and squaring makes the growth start slowly: f
        // 0.9 gives t 0.5 and scale 1.125.
        const double t = (f - 0.8) / 0.2;
        SetScale(1 + 0.5 * t * t, 1 + 0.5 * t * t);
    }
}

void ExcessGlorpBall::PathFinished() {
    // This is 40 times the speed: leaving at 400 gives 16000 and a rate of 60000. From speed 1400
    // on the rate stays at 100000, where both cases meet.
    const int a = SpeedPerSecond() * 5000 / 125;
    const int rate = a < 56000 ? a + 44000 : 100000;
    if (SoundHandle* sound = Rockons::Sound(kMergeSound)) sound->SetFrequency(static_cast<std::uint32_t>(rate));
    Rockons::PlaySound(kMergeSound);
    // The scale that Update reaches at f = 1, so the size does not jump when the flight begins.
    SetScale(1.5, 1.5);
}

bool ExcessGlorpBall::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = Kr::SerializeValue(colour_, stream);
        return Object::Serialize(stream) && ok;
    }
    std::int32_t colour = 0;
    if (!Kr::SerializeValue(colour, stream))
        return Pieces::NoteLoadFailure("ExcessGlorpBall: the record ends before its colour");
    if (!IsTuzzleColour(colour))
        return Pieces::NoteLoadFailure("ExcessGlorpBall: colour " + std::to_string(colour) + " is not 0..7");
    colour_ = colour;
    return Object::Serialize(stream);
}
