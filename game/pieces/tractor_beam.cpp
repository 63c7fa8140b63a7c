/*
 * Carries a sunshine through its last states by a step counter: a short sink, an eased lift and a
 * fall through a funnel transform, during which the playing state's sunshine counter changes.
 * Start copies the sunshine's block, and Update works out each position from the start point and
 * the step, so a saved block is enough to resume the movement. The funnels, clips, sunshine
 * picture and a template beam sit in one application-wide BeamShared, which PrepareFunnels must
 * fill before they are read. Each sprite copies the template into its own beam, whose two ring
 * sets are overlays shown and hidden in their own right.
 */
#include "game/pieces/tractor_beam.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/overlays/buffered_transform.h"
#include "engine/overlays/engine_host.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

constexpr const char* kTractorSound = "sfx/tractor.ogg";
using Pieces::kMaxPixel;
// The fallback ring picture: red 240, green 240, blue 30 (red in the low byte).
constexpr std::uint32_t kFallbackRingColour = 240u | 240u << 8 | 30u << 16;
constexpr int kFallbackRingWidth = 32;
constexpr int kFallbackRingHeight = 32;

// One instance serves all dying sunshines. The ring layers given here hold until the first Start
// replaces them.
struct BeamShared {
    bool prepared = false;
    std::array<std::unique_ptr<KrFunnelTransform>, 6> funnels;
    KrTiledOverlay sunshine{KrOverlay::kBackLayer};
    KrRect dyingClip{};
    KrRect rayClip{};
    bool rayClipMade = false;
    bool ringLayersFixed = false;
    int ringLayers[2] = {6, 5};
    TractorBeam beam;
};

// Prepared by the first dying sunshine tuzzle, kept while the application
// stands.
BeamShared& TheBeamShared() {
    static AppCache<BeamShared> shared(AppCacheScope::kApplication);
    return shared.Get();
}

SoundHandle* TractorSound() { return Rockons::Sound(kTractorSound); }

}  // namespace

// --- Tractor beam

void TractorBeam::RingSet::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    // The rings have no overlays of their own: each is drawn by retiling, rescaling and moving the
    // set itself. The set's position and scale are kept here and put back after the loop, or the
    // next draw would measure its offsets from the last ring.
    const KrPoint home = GetPos();
    const double sx = GetScaleX(), sy = GetScaleY();
    for (const Ring& r : rings) {
        if (r.visible == 0) continue;
        SetTile(r.tile);
        const double s = r.scale / 100.0;
        SetScale(s, s);
        SetCenter(home.x + r.dx, home.y + r.dy);
        KrOverlay::Draw(g);
    }
    SetScale(sx, sy);
    SetPos(home.x, home.y);
}

void TractorBeam::RingSet::CopyFrom(const RingSet& other) {
    KrTiledOverlay::CopyFrom(other, true);
    rings = other.rings;
}

TractorBeam::TractorBeam() : KrOverlay(kBackLayer) {}

TractorBeam::~TractorBeam() {
    ring1.Hide();
    ring2.Hide();
}

void TractorBeam::Show() {
    KrOverlay::Show();
    // A set that is already shown is skipped, so a repeated call changes nothing in the sets.
    for (RingSet* set : {&ring1, &ring2})
        if (!set->IsShown()) {
            set->Enable();
            set->Show();
        }
}

void TractorBeam::Hide() {
    KrOverlay::Hide();
    for (RingSet* set : {&ring1, &ring2})
        if (set->IsShown()) {
            set->Disable();
            set->Hide();
        }
}

// The ring sets hold positions of their own, so each shift of the beam has to be passed on. Ring
// offsets are relative to their set and stay as they are.
void TractorBeam::OnMove(int dx, int dy) {
    ring1.MoveBy(dx, dy);
    ring2.MoveBy(dx, dy);
}

void TractorBeam::SetRingLayers(int first, int second) {
    ring1.SetLayer(first);
    ring2.SetLayer(second);
}

void TractorBeam::CopyFrom(const TractorBeam& other) {
    CopyAttributes(other);
    SetHitAlphaThreshold(other.GetHitAlphaThreshold());
    ring1.CopyFrom(other.ring1);
    ring2.CopyFrom(other.ring2);
    ringPhase = other.ringPhase;
}

void TractorBeam::PrepareRings() {
    int tile = 0;
    for (RingSet* set : {&ring1, &ring2}) {
        if (Overlays* bank = Pieces::Bank()) set->CopyAttributes(bank->TractorBeamBit);
        if (!set->HasImage()) {
            // A plain block of the picture's size (or a ring's) in the beam's yellow.
            const int w = set->GetImageWidth() > 0 ? set->GetImageWidth() : 2 * kFallbackRingWidth;
            const int h = set->GetImageHeight() > 0 ? set->GetImageHeight() : kFallbackRingHeight;
            set->AttachNewImage();
            set->CreateImage(w, h, true, false);
            set->Fill(kFallbackRingColour);
        }
        // Two tiles side by side; the first set shows tile 0 and the second tile 1.
        set->SetTiles(2, 1, 2);
        set->SetAdditive(true);
        for (int i = 0; i < kRings; ++i) {
            Ring& r = set->rings[static_cast<std::size_t>(i)];
            r = Ring{};
            // Half the funnel's 100-pixel width: PlaceBeam puts the beam at the funnel's left
            // edge, so the rings centre on the column.
            r.dx = 50;
            // The second set's rings sit between the first's.
            r.dy = -((i * kRingSpan + tile * kRingSpan / 2) / kRings) % kRingSpan;
            r.tile = tile;
            r.visible = 1;
        }
        ++tile;
    }
    ringPhase = 0;
    // The first call only flips the phase and the second moves the rings, so both are needed to
    // give them their first scale. The phase ends at 0 again.
    UpdateRings();
    UpdateRings();
}

void TractorBeam::UpdateRings() {
    ringPhase ^= 1;
    if (ringPhase != 0) return;
    for (RingSet* set : {&ring1, &ring2})
        for (Ring& r : set->rings) {
            r.dy -= 2;
            // Keeps dy within -79..0: a ring at -79 goes to -81 and comes back in at -1.
            if (r.dy <= -kRingSpan) r.dy += kRingSpan;
            // Wide at the funnel, narrowing as the rings rise.
            r.scale = 100 + 40 * r.dy / kRingSpan;
        }
}

// --- Block

void DyingSunshineTuzzle::Block::Write(std::uint8_t (&b)[kBlockSize]) const {
    // Clearing first gives bytes 89 to 91 the zeros that Read insists on.
    std::fill(std::begin(b), std::end(b), std::uint8_t{0});
    sunshine.Write(b);
    b[88] = shining ? 1 : 0;
    PutInt32(b + 92, startX);
    PutInt32(b + 96, startY);
    PutInt32(b + 100, step);
    PutInt32(b + 104, column);
    PutInt32(b + 108, state);
    PutInt32(b + 112, pointX);
    PutInt32(b + 116, pointY);
}

// Decodes into a local block and assigns it only after the last check, so a rejected record leaves
// this block as it was.
const char* DyingSunshineTuzzle::Block::Read(const std::uint8_t (&b)[kBlockSize]) {
    Block n;
    if (const char* problem = n.sunshine.Read(b)) return problem;
    if (b[88] > 1) return "its shining flag is neither 0 nor 1";
    if (b[89] != 0 || b[90] != 0 || b[91] != 0) return "its padding is not zero";
    n.shining = b[88] != 0;
    n.startX = GetInt32(b + 92);
    n.startY = GetInt32(b + 96);
    n.step = GetInt32(b + 100);
    n.column = GetInt32(b + 104);
    n.state = GetInt32(b + 108);
    n.pointX = GetInt32(b + 112);
    n.pointY = GetInt32(b + 116);
    for (std::int32_t v : {n.startX, n.startY, n.pointX, n.pointY})
        if (v < -kMaxPixel || v > kMaxPixel) return "a position is out of range";
    if (n.column < 0 || n.column > 5) return "its column is not 0..5";
    if (n.state < kNotStarted || n.state > kFunnelling) return "its state is not 0..3";
    // A step equal to the length is valid, because the update run at that step is the one that
    // ends the state: a drop can be saved with step 10. A block not yet started is held to the
    // funnel's 70.
    const int longest = n.state == kDropping ? kDropTicks : n.state == kLifting ? kLiftTicks : kFunnelTicks;
    if (n.step < 0 || n.step > longest) return "its step is beyond its state's length";
    *this = n;
    return nullptr;
}

// --- BeamShared state

void DyingSunshineTuzzle::PrepareFunnels() {
    BeamShared& s = TheBeamShared();
    if (s.prepared) return;
    s.prepared = true;
    const FunnelParams params{KrRect{0, 0, 800, 600}, 325, 400, 400, -10};
    for (std::size_t c = 0; c < s.funnels.size(); ++c) {
        s.funnels[c] = std::make_unique<KrFunnelTransform>(KrRect{0, 0, 100, 75}, params);
        s.funnels[c]->SetLock(false);
        // The funnel is built at the origin, 100 by 75, and then moved: centre 415 puts it at x
        // 365 to 465 and y 470 to 545.
        s.funnels[c]->MoveBy(kFunnelCentres[c] - 50, kFunnelTop, false);
    }
    // The picture comes from the bank present at this first call; the prepared flag keeps later
    // calls from taking it again.
    if (Overlays* bank = Pieces::Bank()) {
        const BankTiles& strip = bank->SunshineTuzzle;
        s.sunshine.CopyAttributes(strip);
        s.sunshine.SetTiles(strip.GetTileCount(), strip.GetRows(), strip.GetColumns());
    }
    s.dyingClip = KrRect{0, 0, GetEngineHost().ScreenWidth(), s.funnels[0]->bottom};
    s.rayClip = s.dyingClip;
    s.beam.PrepareRings();
}

KrFunnelTransform& DyingSunshineTuzzle::Funnel(int column) {
    PrepareFunnels();
    BeamShared& s = TheBeamShared();
    return *s.funnels[static_cast<std::size_t>(column >= 0 && column < 6 ? column : 0)];
}

KrRect DyingSunshineTuzzle::DyingClip() {
    PrepareFunnels();
    return TheBeamShared().dyingClip;
}

KrRect DyingSunshineTuzzle::RayClip() {
    PrepareFunnels();
    BeamShared& s = TheBeamShared();
    // Made on the first request by cutting the dying clip at the funnels' top, so it ends at 470
    // instead of 545.
    if (!s.rayClipMade) {
        s.rayClip = s.dyingClip;
        s.rayClip.bottom = s.funnels[0]->top;
        s.rayClipMade = true;
    }
    return s.rayClip;
}

// --- DyingSunshineTuzzle

DyingSunshineTuzzle::DyingSunshineTuzzle() : GameSprite(5, true) {}

DyingSunshineTuzzle::~DyingSunshineTuzzle() {
    if (beam_.IsShown()) {
        beam_.Disable();
        beam_.Hide();
    }
    // The loop started with the lift is stopped at the end of the funnel drop; a sprite destroyed
    // before that would leave it playing.
    if (SoundOn) {
        SoundHandle* sound = TractorSound();
        if (sound != nullptr && sound->IsEnabled() && sound->GetSound() != nullptr && sound->GetSound()->IsPlaying())
            sound->GetSound()->Stop();
    }
}

void DyingSunshineTuzzle::Reset() {
    PrepareFunnels();
    const KrTiledOverlay& shared = TheBeamShared().sunshine;
    CopyAttributes(shared);
    SetTiles(shared.GetTileCount(), shared.GetRows(), shared.GetColumns());
}

// Reset comes first because the centre is set on the picture it supplies; the corner read back
// afterwards is the origin of all later movement. The fresh block puts step and point at 0 even
// when the object is used again.
void DyingSunshineTuzzle::Start(const SunshineTuzzle& sunshine, bool shining) {
    Reset();
    b_ = Block{};
    b_.sunshine = sunshine.Block();
    SetCenter(sunshine.CenterX(), sunshine.CenterY());
    b_.startX = GetX();
    b_.startY = GetY();
    b_.column = std::clamp(sunshine.column, 0, 5);
    b_.state = kDropping;
    b_.shining = shining;
    BeamShared& s = TheBeamShared();
    // For a sprite on layer 5 the first ring set goes to layer 6 and the second to 5. Later starts
    // keep these values, whatever their own layer.
    if (!s.ringLayersFixed) {
        s.ringLayersFixed = true;
        s.ringLayers[0] = GetLayer() + 1;
        s.ringLayers[1] = GetLayer();
    }
    PlaceBeam();
}

void DyingSunshineTuzzle::PlaceBeam() {
    BeamShared& s = TheBeamShared();
    // The template is not advanced after its preparation, so each beam starts from the same ring
    // arrangement. Its corner then goes 10 pixels above the funnel: column 2 gives 365, 460.
    beam_.CopyFrom(s.beam);
    const KrFunnelTransform& funnel = Funnel(b_.column);
    beam_.SetPos(funnel.left, funnel.top - 10);
    beam_.SetRingLayers(s.ringLayers[0], s.ringLayers[1]);
}

void DyingSunshineTuzzle::EnterFunnel() {
    // Removing before adding keeps the funnel from being listed twice, which would squeeze the
    // sprite twice.
    Transforms().Remove(&Funnel(b_.column));
    Transforms().Add(&Funnel(b_.column));
    SetClipRect(DyingClip());
}

void DyingSunshineTuzzle::ChangeCounter() {
    PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr) return;
    if (b_.shining) {
        // At the target the counter stays and no point is recorded; a dim sunshine likewise leaves
        // a counter of 0 alone.
        if (playing->sunshineCounter >= playing->sunshineTarget) return;
        ++playing->sunshineCounter;
        // Update calls this before moving the sprite, so the point is taken from the position of
        // the previous update.
        b_.pointX = GetCenterX();
        b_.pointY = GetRect().bottom + 30;
        playing->sunshinePoints.push_back(KrPoint{b_.pointX, b_.pointY});
    } else if (playing->sunshineCounter > 0) {
        --playing->sunshineCounter;
    }
}

// Each update places the sprite for the current step, advances the step, and changes state if the
// step just run was the last. A state of N ticks therefore takes N + 1 updates, steps 0 to N: 11,
// 51 and 71.
void DyingSunshineTuzzle::Update() {
    if (dead) return;
    SunshineTuzzle::StepRays(b_.sunshine);
    if (b_.state == kNotStarted) return;
    if (beam_.IsShown()) beam_.UpdateRings();
    const int half = Pieces::CurrentGrid().square_size / 2;
    double p = 0.0;
    int x = GetX(), y = GetY();
    switch (b_.state) {
        case kDropping:
            p = std::min(b_.step / static_cast<double>(kDropTicks), 1.0);
            // Squared progress starts slowly: step 5 of 10 lies 10 * 0.25 = 2.5 pixels below the
            // start, cut to a whole pixel.
            y = static_cast<int>(std::trunc(b_.startY + 10 * p * p));
            break;
        case kLifting: {
            p = std::min(b_.step / static_cast<double>(kLiftTicks), 1.0);
            const double y0 = b_.startY + 10.0;
            x = static_cast<int>(std::trunc(b_.startX + (half - 4) * p));
            // The square root makes the climb fast at first: at step 25 of 50 the sprite has made
            // half its sideways shift but about 71 percent of its climb.
            y = static_cast<int>(std::trunc(y0 + (kLiftTop - y0) * std::sqrt(p)));
            break;
        }
        default:
            p = std::min(b_.step / static_cast<double>(kFunnelTicks), 1.0);
            x = b_.startX + half - 4;
            // Column 0's funnel serves for all, since they share one bottom. The fall ends 30
            // pixels above it, at 370 + 145 = 515.
            y = static_cast<int>(std::trunc(kLiftTop + (Funnel(0).bottom - 30 - kLiftTop) * p * p));
            // The saved step is the next one to run, so a record with step 40 still counts after
            // loading, and one with step 41 does not count again.
            if (b_.step == kCountStep) ChangeCounter();
            break;
    }
    SetPos(x, y);
    ++b_.step;
    if (p < 1.0) return;
    b_.step = 0;
    switch (b_.state) {
        case kDropping:
            b_.state = kLifting;
            if (!beam_.IsShown()) {
                beam_.Enable();
                beam_.Show();
            }
            if (SoundHandle* sound = TractorSound()) sound->RestartLoop();
            break;
        case kLifting:
            b_.state = kFunnelling;
            EnterFunnel();
            break;
        default:
            if (PlayingBase* playing = Pieces::Playing())
                std::erase(playing->sunshinePoints, KrPoint{b_.pointX, b_.pointY});
            if (SoundHandle* sound = TractorSound()) sound->Stop();
            // The state stays kFunnelling; only this flag makes later updates return at once.
            dead = true;
            break;
    }
}

void DyingSunshineTuzzle::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    const bool funnelling = b_.state == kFunnelling;
    // The ray strip belongs to the bank, so the clip is set just for this call. Left in place, it
    // would also cut rays drawn later with the same strip.
    if (funnelling && bank != nullptr) bank->SunshineRays.SetClipRect(RayClip());
    SunshineTuzzle::DrawRays(g, b_.sunshine, GetX() + ScaledWidth() / 2, GetCenterY());
    if (funnelling && bank != nullptr) bank->SunshineRays.SetClipRect(KrRect{});
    SetTile(b_.shining ? 0 : 1);
    KrTiledOverlay::Draw(g);
}

bool DyingSunshineTuzzle::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        b_.Write(bytes);
        // The sprite layers are written even if the block failed, and either failure makes the
        // result false.
        bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("DyingSunshineTuzzle: the record ends inside its block");
    Block loaded;
    if (const char* problem = loaded.Read(bytes))
        return Pieces::NoteLoadFailure(std::string("DyingSunshineTuzzle: ") + problem);
    if (!GameSprite::Serialize(stream)) return false;
    // The block is replaced only after the sprite layers have loaded too, and before PlaceBeam,
    // which reads its column.
    b_ = loaded;
    if (b_.state == kNotStarted) return true;
    PlaceBeam();
    // Update shows the beam only at the change from drop to lift, so a record saved after that
    // must have it shown here; the same holds for the funnel below.
    if (b_.state >= kLifting && !beam_.IsShown()) {
        beam_.Enable();
        beam_.Show();
    }
    if (b_.state == kFunnelling) EnterFunnel();
    return true;
}
