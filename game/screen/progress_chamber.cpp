/*
 * Steps and draws the gauges that show how far a level has got: ball vessels, a sunshine meter and
 * a goal gauge. Counts come in through link, Update moves the shown amount towards them, and Draw
 * paints it with pictures of the shared bank, which the chambers place, clip and retile
 * themselves. Layout has to come first, because the gauge rectangles are taken from the placed
 * pictures. Passing a milestone adds a SplashBonus to the game's objects. Loading checks the
 * values of a block before the chamber takes them.
 */
#include "game/screen/progress_chamber.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/particle_system.h"
#include "foundation/errors/foundation_error.h"
#include "foundation/text/kr_string.h"
#include "framework/graphics/float_convert.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/particle_presets.h"
#include "game/screen/vessel_sounds.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

constexpr const char* kProgressSound = "states/playing/progress.ogg";
constexpr const char* kWiresSound = "states/playing/factory_wires_progress.ogg";
constexpr std::int32_t kFar = 100000;
constexpr std::int32_t kHuge = 1 << 30;

// Shared by the chambers and told the percentage each time TuzzleChamber::Splash runs; null means
// no one listens.
void (*g_splashObserver)(int) = nullptr;

bool NearChamber(std::int32_t v) { return v >= -kFar && v <= kFar; }
bool Flag(std::uint8_t b) { return b <= 1; }

using Pieces::Bank;

// Draws a bank picture where it was laid out (nothing without a bank).
void DrawChamberPicture(Pyxa::Graphics& g, KrOverlay* picture) {
    if (picture != nullptr) picture->Draw(g);
}

// The cyan pulse of the sunshine meter's sparks: made once from the bank's
// pulse (a picture of its own), kept while the application stands.
struct Pulse {
    KrTiledOverlay picture{KrOverlay::kBackLayer};
    bool made = false;
};

KrTiledOverlay* CyanPulse() {
    static AppCache<Pulse> cache(AppCacheScope::kApplication);
    Pulse& pulse = cache.Get();
    Overlays* bank = Bank();
    // If the bank has no pulse yet, made stays false and the next call tries again; until then the
    // caller gets null, which AddBurst takes as nothing to draw.
    if (!pulse.made && bank != nullptr && bank->Pulse.HasImage()) {
        pulse.picture.CopyImageFrom(bank->Pulse);
        pulse.picture.SetTiles(1, 1, 1);
        pulse.picture.Fill(0x00FFFF);
        pulse.made = true;
    }
    return pulse.made ? &pulse.picture : nullptr;
}

void AddBurst(bool additive, int x, int y, KrTiledOverlay* strip, const KrEmitter& (*preset)(ParticlePrototypes&)) {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr || app->m_pParticlePrototypes == nullptr || strip == nullptr) return;
    ParticlePrototypes& p = *app->m_pParticlePrototypes;
    const KrParticle& kind = additive ? static_cast<const KrParticle&>(p.m_AdditiveParticle)
                                      : static_cast<const KrParticle&>(p.m_StandardParticle);
    KrParticleSystem::AddEmitter(kind, preset(p), app->m_ParticleSystems[0], strip, x, y);
}

}  // namespace

// ---- IProgress and the plain chambers.

IProgress::IProgress() : KrOverlay(kBackLayer) {}

bool NullProgressChamber::Serialize(SaveStream stream) {
    std::uint8_t flag = forcedFull ? 1 : 0;
    if (!Kr::SerializeValue(flag, stream)) return Pieces::NoteLoadFailure("NullProgressChamber: the record ends");
    if (stream.loading) {
        if (!Flag(flag)) return Pieces::NoteLoadFailure("NullProgressChamber: its flag is damaged");
        forcedFull = flag != 0;
    }
    return true;
}

// ---- SplashBonus.

SplashBonus::SplashBonus() : GameSprite(1, true) {}

KrOverlay* SplashBonus::PictureOfId(std::int32_t id) {
    Overlays* bank = Bank();
    if (bank == nullptr) return nullptr;
    auto& p = bank->Cauldra.Normal.Progress;
    switch (id) {
        case kP100Id: return &p.P100;
        case kP75Id: return &p.P75;
        case kP50Id: return &p.P50;
        case kP25Id: return &p.P25;
        default: return nullptr;
    }
}

// Searches the milestone ids, which must be consecutive with kP100Id lowest and kP25Id highest.
// The answer is 0 for null, for a picture outside those four and when there is no bank.
std::int32_t SplashBonus::IdOfPicture(const KrOverlay* picture) {
    for (std::int32_t id = kP100Id; id <= kP25Id; ++id)
        if (picture != nullptr && PictureOfId(id) == picture) return id;
    return 0;
}

// Keeps the picture without owning it and stores the centre, which Update applies. The picture has
// to be set before Reset, which copies its look from it.
void SplashBonus::Start(KrOverlay* picture, int x, int y) {
    image = picture;
    centerX = x;
    centerY = y;
    count = 0;
    Reset();
    SetLayer(5);
}

void SplashBonus::Reset() {
    if (image != nullptr) CopyAttributes(*image);
    SetTiles(1, 1, 1);
}

void SplashBonus::Update() {
    const int n = count + 1;
    count = n;
    if (n >= kLife) {
        SetTransparency(0);
        SetScale(1.0, 1.0);
        dead = true;
        return;
    }
    const double t = n / static_cast<double>(kLife);
    double sx;
    if (t < 0.05)
        sx = 0.95 + 0.15 * (t / 0.05) * (t / 0.05);
    else if (t < 0.1)
        sx = 1.1 - 0.1 * (t / 0.1);
    else
        sx = 1.0 + 0.03 * std::sin(n * 0.25) * (1.0 - t);
    // For the first 10 updates the splash grows in height and fades in on a square curve: at n =
    // 5, d is 0.5, so the height is 0.925 and the transparency 75. From n = 10 on it is fully
    // opaque.
    double sy = 1.0;
    if (n <= 10) {
        const double d = n / 10.0;
        sy = 0.9 + 0.1 * d * d;
        SetTransparency(100 - static_cast<int>(100 * d * d));
    } else {
        SetTransparency(0);
    }
    SetScale(sx, sy);
    SetCenter(centerX, centerY);
}

bool SplashBonus::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        PutInt32(b, count);
        PutInt32(b + 4, centerX);
        PutInt32(b + 8, centerY);
        PutInt32(b + 12, IdOfPicture(image));
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("SplashBonus: the record ends inside its block");
    const std::int32_t n = GetInt32(b), x = GetInt32(b + 4), y = GetInt32(b + 8), id = GetInt32(b + 12);
    // A splash saved on its last update is finished (and dead) at kLife.
    if (n < 0 || n > kLife) return Pieces::NoteLoadFailure("SplashBonus: its update count is out of range");
    if (!NearChamber(x) || !NearChamber(y)) return Pieces::NoteLoadFailure("SplashBonus: its centre is off the screen");
    if (id != 0 && (id < kP100Id || id > kP25Id)) return Pieces::NoteLoadFailure("SplashBonus: its picture is not a milestone");
    count = n;
    centerX = x;
    centerY = y;
    image = PictureOfId(id);
    return GameSprite::Serialize(stream);
}

// ---- TuzzleChamber.

void TuzzleChamber::SetSplashObserver(void (*observer)(int percent)) { g_splashObserver = observer; }

// Announces one milestone: the observer first, then the sound, then a splash at the current fill
// point, handed over to the game's object list. Without a bank the picture is null and the splash
// still runs its course.
void TuzzleChamber::Splash(int percent, KrOverlay* picture) {
    if (g_splashObserver != nullptr) g_splashObserver(percent);
    VesselSounds::PlayOnce(kProgressSound);
    const KrPoint at = GetFillPoint();
    auto splash = std::make_unique<SplashBonus>();
    splash->Start(picture, at.x, at.y);
    Pieces::AppendObject(std::move(splash));
}

// Each milestone counts once, until ClearChamberBlock drops the flags. The flag is set even when
// CanSplash says no, so a milestone passed at such a moment gets no late splash. A jump from 20 to
// 60 percent in one update splashes for both 50 and 25, in that order.
void TuzzleChamber::CheckMilestones() {
    Overlays* bank = Bank();
    auto picture = [&](int percent) -> KrOverlay* {
        if (bank == nullptr) return nullptr;
        auto& p = bank->Cauldra.Normal.Progress;
        return percent == 100 ? &p.P100 : percent == 75 ? &p.P75 : percent == 50 ? &p.P50 : &p.P25;
    };
    if (!full100 && IsFilled() && IsFilledPercent(100)) {
        full100 = true;
        if (CanSplash()) Splash(100, picture(100));
    }
    const struct {
        bool TuzzleChamber::*flag;
        int percent;
    } steps[] = {{&TuzzleChamber::full75, 75}, {&TuzzleChamber::full50, 50}, {&TuzzleChamber::full25, 25}};
    for (const auto& s : steps) {
        if (this->*s.flag || !IsFilledPercent(s.percent)) continue;
        this->*s.flag = true;
        if (CanSplash()) Splash(s.percent, picture(s.percent));
    }
}

void TuzzleChamber::ClearChamberBlock() {
    words = {};
    full100 = full75 = full50 = full25 = false;
}

bool TuzzleChamber::SerializeChamberBlock(SaveStream stream) {
    std::uint8_t b[kChamberBlockSize] = {};
    if (!stream.loading) {
        for (std::size_t i = 0; i < 4; ++i) PutInt32(b + 4 * i, words[i]);
        b[16] = full100 ? 1 : 0;
        b[17] = full75 ? 1 : 0;
        b[18] = full50 ? 1 : 0;
        b[19] = full25 ? 1 : 0;
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("TuzzleChamber: the record ends inside its block");
    // The four words are filler: saved with the block, refused on loading unless zero, and not
    // copied back into words.
    for (std::size_t i = 0; i < 4; ++i)
        if (GetInt32(b + 4 * i) != 0) return Pieces::NoteLoadFailure("TuzzleChamber: its unused words are not zero");
    for (std::size_t i = 16; i < 20; ++i)
        if (!Flag(b[i])) return Pieces::NoteLoadFailure("TuzzleChamber: its milestone flags are damaged");
    full100 = b[16] != 0;
    full75 = b[17] != 0;
    full50 = b[18] != 0;
    full25 = b[19] != 0;
    return true;
}

// ---- Ball chambers.

BallChamberBase::BallChamberBase(const BallContainerDesc& desc) : container(desc, &quotaCopy_) {}

// The container was built with the address of quotaCopy_, so the copy is refreshed before each
// call for the container to see the present quota. A missing list of kinds is passed on as an
// empty one.
void BallChamberBase::AddBalls(int count) {
    quotaCopy_ = Read(link.quota);
    static const std::vector<std::int32_t> none;
    container.AddBalls(count, link.kinds != nullptr ? *link.kinds : none);
}

void BallChamberBase::AddBallsOfKind(int count, int kind) {
    quotaCopy_ = Read(link.quota);
    container.AddBallsOfKind(count, kind);
}

void BallChamberBase::Show() {
    // The radius belongs to the Ball class, not to one chamber, so showing this chamber takes it
    // again from the bank's ball picture.
    if (Overlays* bank = Bank()) Ball::SetRadiusFromImage(bank->Cauldra.Normal.Progress.Ball[0]);
    container.MakeCurrent();
    KrOverlay::Show();
}

void NormalTuzzleChamber::DrawContents(Pyxa::Graphics& g) { container.Draw(g); }

// Moves a pair of glows up the sides of the vessel while the contents stand higher than the glow
// is tall and are not draining. The base line and the glow's height are measured on the first
// update after Layout, for which a negative glowBottom_ is the sign.
void NormalTuzzleChamber::UpdateGlow() {
    const KrPoint fill = GetFillPoint();
    const KrRect rect = GetRect();
    if (glowBottom_ < 0) {
        glowBottom_ = rect.bottom - 20;
        Overlays* bank = Bank();
        glowHeight_ = bank != nullptr ? bank->Cauldra.Normal.Progress.LeftGlow.ScaledHeight() : 0;
    }
    const int b = glowBottom_;
    glowShown = b - fill.y > glowHeight_ && !IsDraining();
    if (!glowShown) return;
    const int span = std::max(1, b - rect.top);
    // Speed grows with the fill. With b = 400, a top of 100 and the fill at 250, pct is 50, the
    // index (50 - 1) / 25 = 1 and the step 50 * 1.4 / 100 = 0.7 pixels; a full vessel moves 6
    // pixels. The clamp to 1..100 keeps the index within 0 to 3.
    const int pct = std::clamp((b - fill.y) * 100 / span, 1, 100);
    static constexpr double kSpeeds[4] = {1.0, 1.4, 1.7, 6.0};
    glowY -= pct * kSpeeds[(pct - 1) / 25] / 100.0;
    // Past the fill line the glow starts again at the bottom. The 0 left by Reset normally lies
    // above that line too, so the first climb also begins there.
    if (glowY < fill.y) glowY = b;
    const double u = b - glowY;
    // Here u is the height climbed. The left glow drifts outwards on a curve, the right one in a
    // straight line: u = 100 with a span of 300 gives 100 * (0.01 + 0.04) = 5 pixels left and 0.6
    // pixels right.
    leftGlowX = rect.left + 33 - u * (u * 0.03 / span + 0.04);
    rightGlowX = rect.right - 20 + u * 0.006;
}

BallProgressChamber::BallProgressChamber() : NormalTuzzleChamber(BallContainerDesc::kBallChamber) {}

void BallProgressChamber::Layout() {
    if (Overlays* bank = Bank()) CopyAttributes(bank->Cauldra.Normal.Progress.Base);
    SetPos(37, 119);
    glowBottom_ = -1;
}

void BallProgressChamber::Reset() {
    ClearChamberBlock();
    glowY = leftGlowX = rightGlowX = 0;
    glowShown = false;
    container.Reset();
}

void BallProgressChamber::Update() {
    CheckMilestones();
    UpdateGlow();
    container.Step();
}

void BallProgressChamber::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    // Balls first, then the vessel's picture over them, then the glows on top. The glow pictures
    // belong to the bank, so they are put in place anew for each draw.
    DrawContents(g);
    KrOverlay::Draw(g);
    Overlays* bank = Bank();
    if (!glowShown || bank == nullptr) return;
    KrOverlay& left = bank->Cauldra.Normal.Progress.LeftGlow;
    KrOverlay& right = bank->Cauldra.Normal.Progress.RightGlow;
    left.SetCenter(Pyxa::TruncToInt(leftGlowX), Pyxa::TruncToInt(glowY));
    left.Draw(g);
    right.SetCenter(Pyxa::TruncToInt(rightGlowX), Pyxa::TruncToInt(glowY));
    right.Draw(g);
}

bool BallProgressChamber::Serialize(SaveStream stream) {
    if (!container.Serialize(stream)) return false;
    std::uint8_t b[kGlowBlockSize] = {};
    if (!stream.loading) {
        PutDouble(b, glowY);
        PutDouble(b + 8, leftGlowX);
        PutDouble(b + 16, rightGlowX);
        b[24] = glowShown ? 1 : 0;
        return Kr::SerializeBytes(b, sizeof b, stream) && SerializeChamberBlock(stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("BallProgressChamber: the record ends inside its glow");
    const double y = GetDouble(b), l = GetDouble(b + 8), r = GetDouble(b + 16);
    // NaN would get past the fabs comparison, so finiteness is tested on its own.
    for (double v : {y, l, r})
        if (!std::isfinite(v) || std::fabs(v) > kFar) return Pieces::NoteLoadFailure("BallProgressChamber: its glow is off the screen");
    if (!Flag(b[24])) return Pieces::NoteLoadFailure("BallProgressChamber: its glow flag is damaged");
    for (std::size_t i = 25; i < kGlowBlockSize; ++i)
        if (b[i] != 0) return Pieces::NoteLoadFailure("BallProgressChamber: its filler bytes are not zero");
    if (!SerializeChamberBlock(stream)) return false;
    glowY = y;
    leftGlowX = l;
    rightGlowX = r;
    glowShown = b[24] != 0;
    return true;
}

FactorySwitchesProgressChamber::FactorySwitchesProgressChamber() : BallChamberBase(BallContainerDesc::kSwitchChamber) {}

void FactorySwitchesProgressChamber::Layout() {
    if (Overlays* bank = Bank()) {
        bank->Cauldra.Switch.LeftTop.SetPos(20, 40);
        bank->Cauldra.Switch.LeftGlass.SetPos(34, 269);
    }
}

void FactorySwitchesProgressChamber::Reset() {
    ClearChamberBlock();
    container.Reset();
}

void FactorySwitchesProgressChamber::Update() {
    // Milestones wait while the chamber drains; BallProgressChamber checks them on each update.
    if (!IsDraining()) CheckMilestones();
    container.Step();
}

void FactorySwitchesProgressChamber::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    container.Draw(g);
    if (Overlays* bank = Bank()) {
        DrawChamberPicture(g, &bank->Cauldra.Switch.LeftGlass);
        DrawChamberPicture(g, &bank->Cauldra.Switch.LeftTop);
    }
}

bool FactorySwitchesProgressChamber::Serialize(SaveStream stream) {
    return container.Serialize(stream) && SerializeChamberBlock(stream);
}

// ---- Sunshine gauge.

void FactoryWiresProgressChamber::Layout() {
    if (Overlays* bank = Bank()) {
        auto& w = bank->Cauldra.Wires;
        w.LeftWireEntry.SetPos(76, 568);
        w.LeftSide.SetPos(2, 36);
        w.LeftTubeExit.SetPos(10, 215);
        w.Sun.SetPos(47, 134);
        // The gauge hangs directly below the sun: the sun's rectangle is moved down by its own
        // height, and the fill aligned to the top centre of the result. A sun 60 pixels high at y
        // = 134 puts the gauge's top at 194.
        KrRect under = w.Sun.GetRect();
        const int h = w.Sun.ScaledHeight();
        under.top += h;
        under.bottom += h;
        w.LeftGuageFill.AlignTopCenter(under);
        gauge_ = w.LeftGuageFill.GetRect();
    }
    // Last, because Reset takes the empty meter's position from gauge_.
    Reset();
}

void FactoryWiresProgressChamber::Reset() {
    forcedFull = false;
    sparkPhase = stepPhase = level = sunCounter = 0;
    sunShown = false;
    sparkX = gauge_.left + (gauge_.right - gauge_.left) / 2;
    meterTopY = gauge_.bottom;
    VesselSounds::Stop(kWiresSound);
}

// Looks at the deliveries, not at the level shown, so it can be true while the meter is still
// climbing.
bool FactoryWiresProgressChamber::IsFull() { return forcedFull || Read(link.delivered) >= Read(link.required); }

void FactoryWiresProgressChamber::Sparks() {
    static const auto pulse = [](ParticlePrototypes& p) -> const KrEmitter& { return p.m_PulseEmitter; };
    AddBurst(false, sparkX, meterTopY, CyanPulse(), pulse);
    if (link.deliveryPoints != nullptr)
        for (const KrPoint& at : *link.deliveryPoints) AddBurst(false, at.x, at.y, CyanPulse(), pulse);
}

void FactoryWiresProgressChamber::Update() {
    // Counted before the early return: the sun comes on when the level has reached its target, and
    // from then on the rest of the method is skipped.
    if (sunShown && sunCounter < kSunFade) ++sunCounter;
    // One delivery is worth 20 levels, and the level moves by one in every fifth update, up or
    // down, until it meets the target.
    const std::int32_t target = Read(link.delivered) * 20;
    if (level == target) return;
    if (stepPhase == 0) {
        level += target > level ? 1 : -1;
        const std::int32_t required = Read(link.required);
        // Deliveries beyond the requirement leave the meter full. With 4 required, top is 80;
        // level 20 in a gauge 200 pixels high raises the meter by 20 * 200 / 80 = 50 pixels. A
        // requirement of 0 or less leaves the meter where it is.
        if (required > 0) {
            const std::int32_t top = required * 20;
            const std::int32_t shown = std::min(level, top);
            meterTopY = std::max(gauge_.top, gauge_.bottom - shown * (gauge_.bottom - gauge_.top) / top);
        }
        if (level == target) {
            VesselSounds::Stop(kWiresSound);
            if (IsFull() && !sunShown) {
                sunShown = true;
                sunCounter = 0;
            }
        }
        if (sparkPhase == 0) Sparks();
        sparkPhase = (sparkPhase + 1) % 3;
    }
    stepPhase = (stepPhase + 1) % 5;
}

void FactoryWiresProgressChamber::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& w = bank->Cauldra.Wires;
    DrawChamberPicture(g, &w.LeftWireEntry);
    DrawChamberPicture(g, &w.LeftSide);
    DrawChamberPicture(g, &w.LeftTubeExit);
    if (sunShown) {
        // The sun's picture is shared, so its transparency is set for each draw: 100 at the start,
        // 0 when sunCounter reaches kSunFade.
        w.Sun.SetTransparency(100 - sunCounter * 100 / kSunFade);
        DrawChamberPicture(g, &w.Sun);
    }
    if (meterTopY < gauge_.bottom) {
        w.LeftGuageFill.SetClipRect(KrRect{gauge_.left, meterTopY, gauge_.right, gauge_.bottom});
        DrawChamberPicture(g, &w.LeftGuageFill);
    }
}

bool FactoryWiresProgressChamber::Serialize(SaveStream stream) {
    // The gauge's rectangle is not saved; it comes from Layout. Bytes 17 to 19 are filler after
    // the sun flag and must load as zero.
    std::uint8_t b[kBlockSize + 1] = {};
    if (!stream.loading) {
        PutInt32(b, sparkPhase);
        PutInt32(b + 4, stepPhase);
        PutInt32(b + 8, level);
        PutInt32(b + 12, sunCounter);
        b[16] = sunShown ? 1 : 0;
        PutInt32(b + 20, sparkX);
        PutInt32(b + 24, meterTopY);
        b[28] = forcedFull ? 1 : 0;
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("FactoryWiresProgressChamber: the record ends");
    const std::int32_t spark = GetInt32(b), step = GetInt32(b + 4), lv = GetInt32(b + 8), sun = GetInt32(b + 12);
    const std::int32_t x = GetInt32(b + 20), top = GetInt32(b + 24);
    if (spark < 0 || spark > 2 || step < 0 || step > 4) return Pieces::NoteLoadFailure("FactoryWiresProgressChamber: its phases are out of range");
    if (lv < -kHuge || lv > kHuge || sun < 0 || sun > kSunFade)
        return Pieces::NoteLoadFailure("FactoryWiresProgressChamber: its meter is out of range");
    if (!Flag(b[16]) || b[17] != 0 || b[18] != 0 || b[19] != 0 || !Flag(b[28]))
        return Pieces::NoteLoadFailure("FactoryWiresProgressChamber: its flags are damaged");
    if (!NearChamber(x) || !NearChamber(top)) return Pieces::NoteLoadFailure("FactoryWiresProgressChamber: its meter is off the screen");
    sparkPhase = spark;
    stepPhase = step;
    level = lv;
    sunCounter = sun;
    sunShown = b[16] != 0;
    sparkX = x;
    meterTopY = top;
    forcedFull = b[28] != 0;
    return true;
}

// ---- Goal gauge.

FactoryGoalProgressChamber::FactoryGoalProgressChamber() {
    PlayingBase* playing = Pieces::Playing();
    // Only the goal kind of factory level may build this gauge; no playing state at all counts as
    // the wrong mode.
    if (playing == nullptr || playing->gameType != 3 || playing->factorySubType != 1)
        RaiseFoundationError("Factory mode should be FM_GOAL", "FactoryGoalProgressChamber::FactoryGoalProgressChamber", "");
}

FactoryGoalProgressChamber::FactoryGoalProgressChamber(Unchecked) {}

// Three lines at most, the height Layout gives the text. Kind 5 offers half as many Megas, rounded
// up: 5 Super or 3 Mega. The size is used by kinds 7 and 9 alone, and an unknown kind gives an
// empty text.
std::string FactoryGoalProgressChamber::GoalText(int kind, int required, int size) {
    switch (kind) {
        case 0: return KrString::Format("[CENTER]Smash %d\n[CENTER]rockons", required);
        case 1: return KrString::Format("[CENTER]Collect %d\n[CENTER]row or col\n[CENTER]bonuses", required);
        case 2: return KrString::Format("[CENTER]Collect %d\n[CENTER]column\n[CENTER]bonuses", required);
        case 3: return KrString::Format("[CENTER]Collect\n[CENTER]%d\n[CENTER]points", required);
        case 4: return KrString::Format("[CENTER]Hit  %d\n[CENTER]targets", required);
        case 5: return KrString::Format("[CENTER]%d Super\n[CENTER]or %d Mega\n[CENTER]Glorps", required, (required + 1) / 2);
        case 6: return KrString::Format("[CENTER]Make  %d\n[CENTER]Mega\n[CENTER]Glorps", required);
        case 7: return KrString::Format("[CENTER]%d Size %d\n[CENTER]Glorp\n[CENTER]Combos", required, size);
        case 8: return KrString::Format("[CENTER]Get %d full\n[CENTER]row or col\n[CENTER]bonuses", required);
        case 9: return KrString::Format("[CENTER]Make %d\n[CENTER]Size  %d\n[CENTER]Chains", required, size);
        default: return std::string();
    }
}

// A 250th of the goal per update, so a large goal takes about 250 updates: 10000 points climb by
// 40. Below 500 points the step is 1, as a step of 0 would never arrive.
std::int32_t FactoryGoalProgressChamber::PointsStep(std::int32_t required) { return std::max<std::int32_t>(1, required / 250); }

void FactoryGoalProgressChamber::Layout() {
    TuzzlesBase* app = TheAppOrNull();
    if (app != nullptr) {
        const int line = app->m_fntMono12.GetLineHeight();
        text.Create(80, 3 * (line + 2), app->m_fntMono12);
    }
    text.SetPos(44, 163);
    if (Overlays* bank = Bank()) {
        bank->Cauldra.Goal.LeftSide.SetPos(12, 39);
        bank->Cauldra.Goal.LeftGuageFill.SetPos(105, 275);
        gauge_ = bank->Cauldra.Goal.LeftGuageFill.GetRect();
    }
    linePlaced_ = false;
}

bool FactoryGoalProgressChamber::IsFull() { return forcedFull || Read(link.goalAchieved) >= Read(link.goalRequired); }

// Needs gauge_, so it comes after Layout. The segment height is in 1024ths of a pixel to keep the
// fraction: 200 pixels for 3 units give 204800 / 3 = 68266, about 66.67 pixels each.
void FactoryGoalProgressChamber::RefreshGoal() {
    const std::int32_t required = Read(link.goalRequired);
    const std::int32_t kind = Read(link.goalKind);
    text.SetText(GoalText(kind, required, Read(link.goalSize)));
    if (kind == 3) {
        shownPoints = 0;
    } else if (required == 1) {
        // With one unit there are no separators and the gauge is either empty or full, so Draw
        // does not use this value.
        segmentHeight = 1024;
    } else {
        // No requirement (damaged level data) gives no segments rather than a division by zero.
        segmentHeight = required > 1 ? (gauge_.bottom - gauge_.top) * 1024 / required : 0;
    }
}

void FactoryGoalProgressChamber::Update() {
    if (Read(link.goalKind) != 3) return;
    const std::int32_t score = Read(link.levelScore);
    // The score is handed back as the achieved count, because IsFull and Draw read that one for
    // the points goal too.
    if (link.goalAchieved != nullptr) *link.goalAchieved = score;
    const std::int32_t required = Read(link.goalRequired);
    Overlays* bank = Bank();
    if (shownPoints >= std::min(score, required)) {
        if (bank != nullptr) bank->Cauldra.Goal.LeftGuageFill.SetClipRect(KrRect{});
        return;
    }
    // The cap makes the meter land exactly on the requirement; from then on the test above returns
    // early, so sound and splash come once.
    shownPoints = std::min(shownPoints + PointsStep(required), required);
    if (shownPoints == required) {
        VesselSounds::PlayOnce(kProgressSound);
        auto splash = std::make_unique<SplashBonus>();
        splash->Start(SplashBonus::PictureOfId(SplashBonus::kP100Id), gauge_.left + (gauge_.right - gauge_.left) / 2,
                      gauge_.top);
        Pieces::AppendObject(std::move(splash));
    }
}

void FactoryGoalProgressChamber::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    Overlays* bank = Bank();
    if (bank != nullptr) {
        auto& goal = bank->Cauldra.Goal;
        DrawChamberPicture(g, &goal.LeftSide);
        const std::int32_t required = Read(link.goalRequired);
        const std::int32_t achieved = Read(link.goalAchieved);
        const int height = gauge_.bottom - gauge_.top;
        if (required >= 1 && Read(link.goalKind) == 3) {
            if (achieved != 0) {
                // Rows to hide from the top: 2500 of 10000 points in 200 pixels gives 200 - 50 =
                // 150. The product is taken in 64 bits, since points times height can pass 32.
                const int cut = shownPoints < required
                                    ? static_cast<int>(height - static_cast<std::int64_t>(shownPoints) * height / required)
                                    : 0;
                goal.LeftGuageFill.SetClipRect(KrRect{gauge_.left, gauge_.top + cut, gauge_.right, gauge_.bottom});
                DrawChamberPicture(g, &goal.LeftGuageFill);
            }
        } else if (required >= 1) {
            // Draw moves the one shared line picture for each separator, so its starting place,
            // centred on the gauge's bottom edge, is found once and kept.
            if (!linePlaced_) {
                goal.SunkenLine.AlignBottomCenter(gauge_);
                goal.SunkenLine.MoveBy(0, goal.SunkenLine.ScaledHeight() / 2);
                lineX_ = goal.SunkenLine.GetX();
                lineY_ = goal.SunkenLine.GetY();
                linePlaced_ = true;
            }
            if (achieved > 0) {
                // With 4 required in 200 pixels a segment is 51200; 1 achieved hides 3 * 51200 /
                // 1024 = 150 rows. Reaching the goal gives 0 outright, so no rounding leaves a gap
                // and extra units cannot make it negative.
                const std::int64_t cut =
                    achieved >= required ? 0 : static_cast<std::int64_t>(required - achieved) * segmentHeight / 1024;
                goal.LeftGuageFill.SetClipRect(
                    KrRect{gauge_.left, gauge_.top + static_cast<int>(std::min<std::int64_t>(cut, height)), gauge_.right,
                           gauge_.bottom});
                DrawChamberPicture(g, &goal.LeftGuageFill);
            }
            // More separators than pixels would only draw over each other.
            const std::int32_t lines = std::min<std::int32_t>(required - 1, std::max(height, 0));
            // Separators within the filled part use tile 1, the others tile 0. There is one fewer
            // than units, hence the cap.
            const std::int32_t lit = achieved > 0 ? std::min(achieved, required - 1) : 0;
            for (std::int32_t k = 1; k <= lines; ++k) {
                goal.SunkenLine.SetTile(k <= lit ? 1 : 0);
                goal.SunkenLine.SetPos(lineX_, static_cast<int>((static_cast<std::int64_t>(lineY_) * 1024 -
                                                                  static_cast<std::int64_t>(k) * segmentHeight) /
                                                                 1024));
                DrawChamberPicture(g, &goal.SunkenLine);
            }
        }
    }
    text.Draw(g);
}

bool FactoryGoalProgressChamber::Serialize(SaveStream stream) {
    // Locals carry the values both ways: they are written when saving and overwritten when
    // loading, and reach the members after the checks.
    std::int32_t shown = shownPoints, segment = segmentHeight;
    std::string words = text.GetText();
    std::uint8_t flag = forcedFull ? 1 : 0;
    if (!Kr::SerializeValue(shown, stream) || !Kr::SerializeValue(segment, stream) ||
        !Kr::SerializeString(words, stream) || !Kr::SerializeValue(flag, stream))
        return stream.loading ? Pieces::NoteLoadFailure("FactoryGoalProgressChamber: the record ends") : false;
    if (!stream.loading) return true;
    if (shown < 0 || shown > kHuge || segment < 0 || segment > kHuge || !Flag(flag))
        return Pieces::NoteLoadFailure("FactoryGoalProgressChamber: its meter is out of range");
    if (words.size() > 4096) return Pieces::NoteLoadFailure("FactoryGoalProgressChamber: its text is too long");
    shownPoints = shown;
    segmentHeight = segment;
    text.SetText(words);
    forcedFull = flag != 0;
    return true;
}
