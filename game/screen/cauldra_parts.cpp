/*
 * Builds the five looks of the vessel around the grid from pictures held in the image bank, and
 * runs the switches, falling locks and shaking floors that go with them. A look is a triple of
 * layers that own no picture: each Draw fetches the bank anew and paints from it, so several looks
 * share, and place, the same picture objects. What depends on the running game comes through
 * CauldraContext, whose sources can be replaced. The switch look splits its state between
 * countdowns of its own, the sprites' animation and the game's switch word; Update moves the
 * countdowns, while drawing or SettleThrows notices a finished throw. Layout has to run before the
 * switches are drawn or armed, and the switch word must be in place before the switch look is
 * loaded.
 */
#include "game/screen/cauldra_parts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/effects/particle_system.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/particle_presets.h"
#include "game/screen/vessel_sounds.h"
#include "platform/random.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

constexpr const char* kSwitchOpenSound = "states/playing/factory/switch_open.ogg";
constexpr const char* kLockFallsSound = "states/playing/factory/lock_falls.ogg";
constexpr const char* kSwitchThrowSound = "states/playing/factory/switch_throw.ogg";
constexpr const char* kLockSlamSound = "states/playing/factory/lock_slam.ogg";

// The source lives in a function-local static, so it exists from its first use, whatever the order
// in which other statics are built. An empty function means that no replacement is set; the two
// accessors below work the same way.
std::function<int()>& GameTypeSource() {
    static std::function<int()> source;
    return source;
}
std::function<int()>& StackHeightSource() {
    static std::function<int()> source;
    return source;
}
std::function<std::uint32_t*()>& SwitchWordSource() {
    static std::function<std::uint32_t*()> source;
    return source;
}

using Pieces::Bank;

void DrawPicture(Pyxa::Graphics& g, KrOverlay& picture) { picture.Draw(g); }

// The frame delay of a number of milliseconds at the engine's update rate.
std::uint32_t Delay(std::uint32_t ms) { return KrTiledOverlay::UpdatesForMilliseconds(ms); }

// Falls back to 80 while the grid has no usable size, so that the switch columns never land on top
// of each other.
int CellSize() {
    const int size = Pieces::CurrentGrid().square_size;
    return size > 0 ? size : 80;
}

// Starts a one-off burst in particle system 0 at a screen point. The flag picks particle and
// emitter together: additive goes with the fast pulse, standard with the slow one. Without an
// application, its prototypes or the bank it does nothing, so callers need no checks of their own.
void Burst(bool additive, KrPoint at) {
    TuzzlesBase* app = TheAppOrNull();
    Overlays* bank = Bank();
    if (app == nullptr || app->m_pParticlePrototypes == nullptr || bank == nullptr) return;
    ParticlePrototypes& p = *app->m_pParticlePrototypes;
    if (additive)
        KrParticleSystem::AddEmitter(p.m_AdditiveParticle, p.m_FastPulseEmitter, app->m_ParticleSystems[0],
                                     &bank->SquarePulse, at.x, at.y);
    else
        KrParticleSystem::AddEmitter(p.m_StandardParticle, p.m_SlowPulseEmitter, app->m_ParticleSystems[0],
                                     &bank->SquarePulse, at.x, at.y);
}

}  // namespace

// ---- Context.

namespace CauldraContext {
// A replacement source wins over the playing state, and setting an empty function brings the
// default back. The answer is fetched on each call, so a change of game shows at the next draw.
int GameType() {
    if (GameTypeSource()) return GameTypeSource()();
    PlayingBase* playing = Pieces::Playing();
    return playing != nullptr ? playing->gameType : PlayingBase::kNoGame;
}
int StackHeight() {
    if (StackHeightSource()) return StackHeightSource()();
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? app->m_Game.stackHeight : 0;
}
// Gives a pointer into the playing state itself, so writing through it changes the game's own
// word. Callers here fetch it again for each access instead of keeping it, since the playing state
// may be replaced.
std::uint32_t* SwitchWord() {
    if (SwitchWordSource()) return SwitchWordSource()();
    PlayingBase* playing = Pieces::Playing();
    return playing != nullptr ? &playing->switchWord : nullptr;
}
void SetGameTypeSource(std::function<int()> source) { GameTypeSource() = std::move(source); }
void SetStackHeightSource(std::function<int()> source) { StackHeightSource() = std::move(source); }
void SetSwitchWordSource(std::function<std::uint32_t*()> source) { SwitchWordSource() = std::move(source); }
}  // namespace CauldraContext

// ---- Layers and triples.

CauldraLayer::CauldraLayer(int layer) : KrOverlay(kBackLayer) { SetLayer(layer); }

// Takes ownership of the three layers. A null part is allowed: Show and Hide skip it, and the
// switch look relies on this to fill in its Base later.
CauldraParts::CauldraParts(std::unique_ptr<KrOverlay> base, std::unique_ptr<KrOverlay> mid,
                           std::unique_ptr<KrOverlay> top)
    : Base(std::move(base)), Mid(std::move(mid)), Top(std::move(top)) {}

// For a switch look, the derived members are already gone when this runs, so its Base layer must
// not reach back to its owner while it is being destroyed.
CauldraParts::~CauldraParts() {
    Top.reset();
    Mid.reset();
    Base.reset();
}

// The test looks at IsShown alone: repeated calls do nothing more, but a part that is shown and
// disabled is not enabled again here.
void CauldraParts::Show(CauldraParts& parts) {
    for (KrOverlay* part : {parts.Base.get(), parts.Mid.get(), parts.Top.get()}) {
        if (part == nullptr || part->IsShown()) continue;
        part->Enable();
        part->Show();
    }
}

void CauldraParts::Hide(CauldraParts& parts) {
    for (KrOverlay* part : {parts.Base.get(), parts.Mid.get(), parts.Top.get()}) {
        if (part == nullptr || !part->IsShown()) continue;
        part->Disable();
        part->Hide();
    }
}

// Asks for all three parts, so a triple that is only partly shown, or lacks a part, counts as not
// shown.
bool CauldraParts::IsShown() const {
    return Base != nullptr && Base->IsShown() && Mid != nullptr && Mid->IsShown() && Top != nullptr && Top->IsShown();
}

// ---- The normal look.

namespace NormalCauldra {
// The order of the calls is the painting order, later pictures covering earlier ones. The right
// side depends on the game type: Arcade and Karma have one each, and for other types none is
// painted. LeftTop is painted here behind the pieces and once more by Top in front of them.
void Base::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    auto& n = bank->Cauldra.Normal;
    DrawPicture(g, n.Base);
    DrawPicture(g, n.LeftBottomUnderHole);
    DrawPicture(g, n.LeftTopUnderHole);
    DrawPicture(g, n.LeftTop);
    const int type = CauldraContext::GameType();
    if (type == kArcadeGame) DrawPicture(g, n.Right);
    if (type == kKarmaGame) DrawPicture(g, bank->Cauldra.Broken.KarmaRight);
    const int stack = CauldraContext::StackHeight();
    // Height 0 means no shadow at all, so tile 0 is never asked for here; a height of 3 selects
    // tile 3.
    if (stack != 0) {
        // A tile outside the strip changes nothing: the last shown stays.
        n.StackShadows.SetTile(stack);
        DrawPicture(g, n.StackShadows);
    }
}
void Mid::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeBottom);
    DrawPicture(g, bank->Cauldra.Normal.TubeSwirlyBottom);
}
void Top::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeSwirlyTop);
    DrawPicture(g, bank->Cauldra.Normal.LeftTop);
    DrawPicture(g, bank->Cauldra.Normal.LeftBottom);
}
std::unique_ptr<CauldraParts> Make() {
    return std::make_unique<CauldraParts>(std::make_unique<Base>(), std::make_unique<Mid>(), std::make_unique<Top>());
}
void Layout(Overlays& bank) {
    auto& n = bank.Cauldra.Normal;
    n.Base.SetPos(62, 1);
    n.Right.SetPos(643, 2);
    bank.Cauldra.Broken.KarmaRight.SetPos(643, 2);
    n.StackShadows.SetPos(695, 194);
    n.LeftBottomUnderHole.SetPos(33, 461);
    n.LeftTopUnderHole.SetPos(34, 124);
}
// PuzzleCauldra::Layout does not place Puzzle.Base or BellowsUp, so the puzzle look depends on
// this call as well as on its own layout.
void LayoutShared(Overlays& bank) {
    bank.Cauldra.Normal.LeftTop.SetPos(16, 37);
    bank.Cauldra.Normal.LeftBottom.SetPos(24, 459);
    bank.Cauldra.Puzzle.Base.SetPos(0, 0);
    bank.Cauldra.Puzzle.BellowsUp.SetPos(32, 418);
}
}  // namespace NormalCauldra

// ---- The puzzle look.

namespace PuzzleCauldra {
void Base::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Puzzle.Base);
}
void Mid::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeBottom);
    DrawPicture(g, bank->Cauldra.Normal.TubeLeftShort);
    DrawPicture(g, bank->Cauldra.Puzzle.BellowsUp);
}
void Top::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Puzzle.LeftBottomOver);
    for (auto& over : bank->Cauldra.Puzzle.LeftMiddleOver) DrawPicture(g, over);
}
std::unique_ptr<CauldraParts> Make() {
    return std::make_unique<CauldraParts>(std::make_unique<Base>(), std::make_unique<Mid>(), std::make_unique<Top>());
}
void Layout(Overlays& bank) {
    auto& p = bank.Cauldra.Puzzle;
    p.LeftBottomOver.SetPos(25, 481);
    p.LeftMiddleOver[0].SetPos(40, 211);
    p.LeftMiddleOver[1].SetPos(27, 139);
    p.LeftMiddleOver[2].SetPos(10, 215);
}
}  // namespace PuzzleCauldra

// ---- The factory sunshine look.

namespace FactoryWiresCauldra {
void Base::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.Base);
    DrawPicture(g, bank->Cauldra.Wires.BehindGlass);
}
void Mid::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeBottom);
    DrawPicture(g, bank->Cauldra.Normal.TubeLeftShort);
    DrawPicture(g, bank->Cauldra.Wires.LeftTopExtension);
    DrawPicture(g, bank->Cauldra.Wires.OverGlass);
}
// The right side is painted in the front layer here, whereas the normal look paints it in its
// Base, behind the pieces.
void Top::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.Right);
}
std::unique_ptr<CauldraParts> Make() {
    return std::make_unique<CauldraParts>(std::make_unique<Base>(), std::make_unique<Mid>(), std::make_unique<Top>());
}
// Normal.Base and Normal.Right are the same objects in the normal, wires, switch and goal looks,
// and each of those layouts sets them to the same place. To move one, change all four: otherwise
// the layout that runs last decides for every look.
void Layout(Overlays& bank) {
    bank.Cauldra.Normal.Base.SetPos(62, 1);
    bank.Cauldra.Wires.BehindGlass.SetPos(193, 568);
    bank.Cauldra.Wires.OverGlass.SetPos(78, 570);
    bank.Cauldra.Wires.LeftTopExtension.SetPos(10, 1);
    bank.Cauldra.Normal.Right.SetPos(643, 2);
}
}  // namespace FactoryWiresCauldra

// ---- The factory goal look.

namespace FactoryGoalCauldra {
void Base::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.Base);
    DrawPicture(g, bank->Cauldra.Goal.LeftUnderTube);
}
void Mid::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeBottom);
    DrawPicture(g, bank->Cauldra.Normal.TubeLeftInside);
}
void Top::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.Right);
}
std::unique_ptr<CauldraParts> Make() {
    return std::make_unique<CauldraParts>(std::make_unique<Base>(), std::make_unique<Mid>(), std::make_unique<Top>());
}
void Layout(Overlays& bank) {
    bank.Cauldra.Normal.Base.SetPos(62, 1);
    bank.Cauldra.Goal.LeftUnderTube.SetPos(31, 505);
    bank.Cauldra.Normal.Right.SetPos(643, 2);
}
}  // namespace FactoryGoalCauldra

// ---- The factory switch look.

const std::array<std::int32_t, 16> FactorySwitchBaseCauldra::kIdleSequence = {15, 16, 17, 18, 19, 20, 21, 22,
                                                                              23, 24, 25, 26, 27, 28, 29, 0};
// The frames of the throw, put in place once arming has ended and played by ActivateSwitch. Seven
// entries hold tile 0 before the switch moves through 1 to 14. The sequence ends off tile 0, which
// is how SettleThrow recognises a finished throw.
const std::array<std::int32_t, 21> FactorySwitchBaseCauldra::kArmingSequence = {0, 0, 0, 0, 0, 0, 0, 1, 2,  3, 4,
                                                                                5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
// Update passes the row count 7 as a literal when the lock lands, so a change in the number of
// rows must be made there too.
const std::int32_t FactorySwitchBaseCauldra::kLockShake[7][2] = {{1, 1}, {-1, 1}, {-2, 2}, {3, 3},
                                                                 {-3, 2}, {2, 2},  {1, 1}};

// Does more than paint: DrawSwitches may also turn an armed column into a thrown one in the switch
// word. The switches come last so that they lie over the back plates.
void FactorySwitchBaseCauldra::BaseLayer::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.Base);
    DrawPicture(g, bank->Cauldra.Switch.OrangeSwitchBack);
    DrawPicture(g, bank->Cauldra.Switch.LeftBottomUnder);
    DrawPicture(g, bank->Cauldra.Switch.OverflowValve);
    owner_.DrawSwitches(g);
}

void FactorySwitchBaseCauldra::MidLayer::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Normal.TubeLeftOutside);
    DrawPicture(g, bank->Cauldra.Switch.LeftTopExtension);
}

void FactorySwitchBaseCauldra::TopLayer::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Bank();
    if (!IsEnabled() || bank == nullptr) return;
    DrawPicture(g, bank->Cauldra.Switch.LeftBottomOver);
    DrawPicture(g, bank->Cauldra.Normal.Right);
}

// Base is passed as null and made in the body, because its layer needs a reference to this object
// to draw the switches. The triple cannot be copied, so that reference stays valid as long as the
// layer is in use.
FactorySwitchBaseCauldra::FactorySwitchBaseCauldra()
    : CauldraParts(nullptr, std::make_unique<MidLayer>(), std::make_unique<TopLayer>()) {
    Base = std::make_unique<BaseLayer>(*this);
}

// The sprite belongs to the bank and is only borrowed. Index clamps the column, so -1 gives column
// 0 and 9 gives column 5; null means that there is no bank, not that the column is bad.
KrTiledOverlay* FactorySwitchBaseCauldra::Switch(int column) const {
    Overlays* bank = Bank();
    return bank != nullptr ? &bank->Cauldra.Switch.Switch[Index(column)] : nullptr;
}

KrOverlay* FactorySwitchBaseCauldra::Lock(int column) const {
    Overlays* bank = Bank();
    return bank != nullptr ? &bank->Cauldra.Switch.Lock[Index(column)] : nullptr;
}

// Column c uses bits 2c and 2c+1. With the word 0x30, column 2 shifts by 4 and yields 3, locked.
std::uint32_t FactorySwitchBaseCauldra::ColumnState(int column) const {
    const std::uint32_t* word = CauldraContext::SwitchWord();
    return word != nullptr ? (*word >> (2 * Index(column))) & 3u : kIdle;
}

// Clears the column's two bits before setting them, leaving the other columns alone. Setting
// column 1 to thrown (2) in binary 0101 keeps the low 01 and gives 1001. Without a word the change
// is dropped. Whether the transition makes sense is left to the caller.
void FactorySwitchBaseCauldra::SetColumnState(int column, std::uint32_t state) {
    std::uint32_t* word = CauldraContext::SwitchWord();
    if (word == nullptr) return;
    const auto shift = static_cast<std::uint32_t>(2 * Index(column));
    *word = (*word & ~(3u << shift)) | ((state & 3u) << shift);
}

// Hides the lock and leaves the switch stopped on its idle tile, with the rise (tiles 15 to 29,
// then 0) loaded for StartSwitchChange to play. It touches only the sprites: the column's bits in
// the switch word stay as they are.
void FactorySwitchBaseCauldra::RestSwitch(int column) {
    KrTiledOverlay* sw = Switch(column);
    KrOverlay* lock = Lock(column);
    if (lock != nullptr) lock->SetTransparency(100);
    if (sw == nullptr) return;
    sw->SetTransparency(0);
    sw->SetSequence(kIdleSequence.data(), static_cast<int>(kIdleSequence.size()));
    StopOnTile(*sw, kIdleTile);
    sw->SetFrameDelay(Delay(90));
}

void FactorySwitchBaseCauldra::Layout(Overlays& bank) {
    bank_ = &bank;
    bank.Cauldra.Normal.Base.SetPos(62, 1);
    bank.Cauldra.Switch.OrangeSwitchBack.SetPos(147, 550);
    bank.Cauldra.Switch.LeftBottomUnder.SetPos(32, 460);
    bank.Cauldra.Switch.OverflowValve.SetPos(150, 202);
    const int cell = CellSize();
    // The spacing follows the grid's cell size at this moment: with cells of 80, column 2 lands at
    // x = 192 + 160 = 352. A later change of cell size needs another layout.
    for (int c = 0; c < kColumns; ++c) {
        bank.Cauldra.Switch.Switch[static_cast<std::size_t>(c)].SetPos(kSwitchX + c * cell, kSwitchY);
        RestSwitch(c);
    }
    bank.Cauldra.Switch.LeftTopExtension.SetPos(11, 4);
    bank.Cauldra.Switch.LeftBottomOver.SetPos(32, 475);
    bank.Cauldra.Normal.Right.SetPos(643, 2);
    // Marks the cached half sizes as unknown, so that SwitchCentre measures again.
    sparkDx_ = sparkDy_ = -1;
}

// The switch word is not cleared here; whoever resets the game has to see to the column states
// separately.
void FactorySwitchBaseCauldra::Reset() {
    armTimers = {};
    lockTimers = {};
    rattleTimers = {};
    for (int c = 0; c < kColumns; ++c) RestSwitch(c);
}

KrPoint FactorySwitchBaseCauldra::SwitchCentre(int column) const {
    KrTiledOverlay* sw = Switch(column);
    if (sw == nullptr) return KrPoint{};
    // A negative sparkDx_ alone means not measured yet, for both offsets. The first switch stands
    // for all six, and a later change of scale is not noticed until Layout clears the cache.
    if (sparkDx_ < 0) {
        // Half the scaled size of the first switch, once.
        KrTiledOverlay* first = Switch(0);
        const_cast<FactorySwitchBaseCauldra*>(this)->sparkDx_ = first->ScaledWidth() / 2;
        const_cast<FactorySwitchBaseCauldra*>(this)->sparkDy_ = first->ScaledHeight() / 2;
    }
    return KrPoint{sw->GetX() + sparkDx_, sw->GetY() + sparkDy_};
}

void FactorySwitchBaseCauldra::StartSwitchChange(int kind, int column) {
    const std::size_t c = Index(column);
    if (kind == kArm) {
        VesselSounds::PlayOnce(kSwitchOpenSound);
        Burst(false, SwitchCentre(column));
        // The column stays idle in the switch word while the switch rises; Update marks it armed
        // when this countdown ends. A second call meanwhile starts the wait over.
        armTimers[c] = kArmUpdates;
        if (KrTiledOverlay* sw = Switch(column)) sw->Play(0, true);
    } else {
        VesselSounds::PlayOnce(kLockFallsSound);
        // Only the fall starts here. The column becomes locked when the countdown reaches 0, and
        // until then DrawSwitches shows the lock only if the column is thrown.
        lockTimers[c] = kLockUpdates;
    }
}

// The flash and the sound come before the checks, so a hit on a thrown or moving switch still
// gives them. The throw is only started here: the state changes later, when SettleThrow finds the
// animation over. Pass an armed column, as thrown is the only state refused.
void FactorySwitchBaseCauldra::ActivateSwitch(int column) {
    if (TuzzlesBase* app = TheAppOrNull()) app->m_FlashSheet.Start(250, 20, 40);
    VesselSounds::PlayOnce(kSwitchThrowSound);
    KrTiledOverlay* sw = Switch(column);
    if (sw == nullptr || ColumnState(column) == kThrown || sw->IsAnimating()) return;
    sw->Play(0, true);
}

void FactorySwitchBaseCauldra::EmitSparks(int column) { Burst(true, SwitchCentre(column)); }

// Runs three passes: arming countdowns, then the place of each lock, then the falling locks. A
// countdown of 0 is not running, and the work of ending one happens on the update that takes it
// from 1 to 0, so an arming started at 185 ends on the 185th update.
void FactorySwitchBaseCauldra::Update() {
    for (int c = 0; c < kColumns; ++c) {
        std::int32_t& t = armTimers[static_cast<std::size_t>(c)];
        if (t <= 0) continue;
        if (--t > 0) continue;
        SetColumnState(c, kArmed);
        if (KrTiledOverlay* sw = Switch(c)) {
            // The rise ends here, on its resting tile, even when too few
            // frames were drawn to play it out: left running it would go on
            // into the throw's frames and pass for a throw nobody made.
            StopOnTile(*sw, 0);
            sw->SetSequence(kArmingSequence.data(), static_cast<int>(kArmingSequence.size()));
            sw->SetPosition(0);
            sw->SetFrameDelay(Delay(30));
        }
    }
    for (int c = 0; c < kColumns; ++c) {
        KrOverlay* lock = Lock(c);
        KrTiledOverlay* sw = Switch(c);
        if (lock == nullptr || sw == nullptr) continue;
        const KrPoint centre{sw->GetX() + sw->ScaledWidth() / 2, sw->GetY() + sw->ScaledHeight() / 2};
        std::int32_t& rattle = rattleTimers[static_cast<std::size_t>(c)];
        if (rattle > 0) {
            --rattle;
            // Picks -1, 0 or 1 by scaling a random number to 0..3 and cutting off the fraction:
            // half the maximum gives 1.5, so 1, so no shift. The maximum itself gives 3, which the
            // last case takes in with 2.
            auto offset = [] {
                const int r = static_cast<int>(platform::Random() / static_cast<double>(platform::kRandomMax) * 3);
                return r == 0 ? -1 : (r == 1 ? 0 : 1);
            };
            const int dx = offset();
            const int dy = offset();
            lock->SetCenter(centre.x + dx, centre.y + dy);
        } else {
            // Centring again on each update also removes the last random offset once the rattle is
            // over.
            lock->CenterIn(sw->GetRect());
        }
    }
    for (int c = 0; c < kColumns; ++c) {
        std::int32_t& t = lockTimers[static_cast<std::size_t>(c)];
        if (t <= 0) continue;
        --t;
        // h runs from nearly 1 down to 0 as the lock falls. The square makes it shrink quickly at
        // first and settle gently: at t = 25, h is 0.5, the scale 1.75 and the transparency 50; at
        // t = 0 the lock has its own size and is opaque.
        const double h = t / static_cast<double>(kLockUpdates);
        if (KrOverlay* lock = Lock(c)) {
            const double scale = 3 * h * h + 1;
            lock->SetScale(scale, scale);
            const int o = static_cast<int>(100 - 100 * h);
            if (o >= 0 && o <= 100) lock->SetTransparency(100 - o);
        }
        // The state changes only on landing, together with the sound, sparks and screen shake, so
        // the rules see a locked column no sooner than the player does.
        if (t == 0) {
            SetColumnState(c, kLocked);
            VesselSounds::PlayOnce(kLockSlamSound);
            EmitSparks(c);
            KrOverlay::StartScreenShake(kLockShake, 7, 30);
        }
    }
}

// Both halves matter to SettleThrow, which reads whether the sprite is moving and which tile it
// shows: an armed switch stopped on a tile other than 0 would count as thrown.
void FactorySwitchBaseCauldra::StopOnTile(KrTiledOverlay& sw, int tile) {
    sw.SetAnimating(false);
    sw.SetTile(tile);
}

// Tells three cases apart for an armed switch: stopped on tile 0 is waiting for a hit, animating
// is being thrown, and stopped elsewhere has been thrown. Calling it again is harmless, since a
// thrown column fails the first test.
void FactorySwitchBaseCauldra::SettleThrow(int column) {
    KrTiledOverlay* sw = Switch(column);
    if (sw == nullptr || ColumnState(column) != kArmed) return;
    if (sw->GetCurrentTile() != 0 && !sw->IsAnimating()) SetColumnState(column, kThrown);
}

// Steps the animation itself before looking, so a throw can finish without a draw. Columns that
// are not armed are skipped, so a switch still rising is not moved on here.
void FactorySwitchBaseCauldra::SettleThrows() {
    for (int c = 0; c < kColumns; ++c) {
        KrTiledOverlay* sw = Switch(c);
        if (sw == nullptr || ColumnState(c) != kArmed) continue;
        sw->Advance();
        SettleThrow(c);
    }
}

void FactorySwitchBaseCauldra::DrawSwitches(Pyxa::Graphics& g) {
    for (int c = 0; c < kColumns; ++c) {
        KrTiledOverlay* sw = Switch(c);
        if (sw == nullptr) continue;
        // Read before the switch is drawn and settled, so a throw that is settled in this draw can
        // show its lock from the next one on.
        const std::uint32_t state = ColumnState(c);
        sw->Draw(g);
        if (state == kArmed) {
            SettleThrow(c);
        } else if (state == kThrown || state == kLocked) {
            // Thrown is included because the lock falls while the column is still in that state.
            // The lock's alpha is turned into a whole percentage and 0 skips the draw: alpha 2
            // gives 0, alpha 3 gives 1.
            KrOverlay* lock = Lock(c);
            if (lock != nullptr && ((lock->GetTint() >> 24) & 0xFFu) * 100 / 255 > 0) lock->Draw(g);
        }
    }
}

// Writes the three arrays one after another, 24 bytes each. The switch word is not part of this
// record, so a load needs it to be restored first.
bool FactorySwitchBaseCauldra::Serialize(SaveStream stream) {
    std::uint8_t b[kSavedSize];
    if (!stream.loading) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            PutInt32(b + 4 * c, armTimers[c]);
            PutInt32(b + 24 + 4 * c, lockTimers[c]);
            PutInt32(b + 48 + 4 * c, rattleTimers[c]);
        }
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    // Runs before the record is read, so the sprites have changed even if the load then fails. An
    // armed switch must come back stopped on tile 0, or the next draw would settle it as thrown.
    for (int c = 0; c < kColumns; ++c) {
        KrTiledOverlay* sw = Switch(c);
        if (sw == nullptr) continue;
        const std::uint32_t state = ColumnState(c);
        sw->SetTransparency(state == kArmed || state == kThrown ? 0 : 100);
        StopOnTile(*sw, state == kThrown || state == kLocked ? kLastTile : 0);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("FactorySwitchBaseCauldra: the record ends");
    // Reads into copies and takes them over only once every value is in range, so a bad record
    // leaves the running countdowns as they were. The limits also keep the lock's h between 0 and
    // 1 in Update.
    std::array<std::int32_t, kColumns> arm{}, lock{}, rattle{};
    for (std::size_t c = 0; c < kColumns; ++c) {
        arm[c] = GetInt32(b + 4 * c);
        lock[c] = GetInt32(b + 24 + 4 * c);
        rattle[c] = GetInt32(b + 48 + 4 * c);
        if (arm[c] < 0 || arm[c] > kArmUpdates || lock[c] < 0 || lock[c] > kLockUpdates || rattle[c] < 0 ||
            rattle[c] > kRattleUpdates)
            return Pieces::NoteLoadFailure("FactorySwitchBaseCauldra: a countdown is out of range");
    }
    armTimers = arm;
    lockTimers = lock;
    rattleTimers = rattle;
    return true;
}

// ---- The five looks.

Cauldras::Cauldras()
    : normal(NormalCauldra::Make()),
      wires(FactoryWiresCauldra::Make()),
      switches(std::make_unique<FactorySwitchBaseCauldra>()),
      goal(FactoryGoalCauldra::Make()),
      puzzle(PuzzleCauldra::Make()) {}

// Index 0 and anything outside 1 to 4 give the normal look, so this never fails.
CauldraParts& Cauldras::At(int index) {
    switch (index) {
        case 1: return *wires;
        case 2: return *switches;
        case 3: return *goal;
        case 4: return *puzzle;
        default: return *normal;
    }
}

// The order counts where looks share a picture: the last layout to place it wins. The switch
// layout also puts its sprites back to rest, so running this during a level disturbs them.
void Cauldras::LayoutAll(Overlays& bank) {
    NormalCauldra::Layout(bank);
    NormalCauldra::LayoutShared(bank);
    PuzzleCauldra::Layout(bank);
    FactoryWiresCauldra::Layout(bank);
    switches->Layout(bank);
    FactoryGoalCauldra::Layout(bank);
}

// Hides before it shows. An index out of range, such as 7, matches none of the five, so all are
// hidden and At then brings back the normal look.
void Cauldras::ShowOnly(int index) {
    for (int i = 0; i < 5; ++i)
        if (i != index) CauldraParts::Hide(At(i));
    CauldraParts::Show(At(index));
}

// ---- Floors.

const std::int32_t CauldraFloor::kShakeTable[kSteps][2] = {
    {2, 2}, {3, 1}, {-3, 2}, {-4, 0}, {0, 2}, {-1, -1}, {2, 3}, {-3, 0}, {1, 1}, {3, 0},
    {2, 2}, {3, 1}, {-3, 2}, {-4, 0}, {0, 2}, {-1, -1}, {2, 3}, {-3, 0}, {1, 1}, {3, 0}};

// During a shake this puts the floor at the new place at once, and later steps are offset from
// there.
void CauldraFloor::SetRest(int x, int y) {
    restX = x;
    restY = y;
    SetPos(x, y);
}

// Starts over from the first offset even if a shake is running. The floor does not move until
// UpdateShake is called.
void CauldraFloor::StartShake(float s) {
    strength = s;
    shaking = true;
    step = 0;
}

// Steps 1 to 20 use rows 0 to 19, and the 21st call puts the floor back exactly at rest. Offsets
// are measured from the rest place, so they do not add up. The products are cut towards zero:
// strength 1.5 turns the row {3, 1} into 4 and 1.
void CauldraFloor::UpdateShake() {
    if (!shaking) return;
    if (++step >= kSteps + 1) {
        SetPos(restX, restY);
        step = 0;
        shaking = false;
        return;
    }
    const std::int32_t* d = kShakeTable[step - 1];
    SetPos(restX + static_cast<int>(d[0] * strength), restY + static_cast<int>(d[1] * strength));
}

// The buffer starts zeroed so that the filler bytes are written as 0. The rest place is not saved,
// so SetRest has to supply it.
bool CauldraFloor::Serialize(SaveStream stream) {
    std::uint8_t b[kSavedSize] = {};
    if (!stream.loading) {
        PutInt32(b, step);
        b[4] = shaking ? 1 : 0;
        PutInt32(b + 8, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(strength)));
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure("CauldraFloor: the record ends");
    const std::int32_t s = GetInt32(b);
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(GetInt32(b + 8)));
    // Step 20 is valid: it is the last offset, with the return to rest still to come. A larger one
    // would come from no shake that UpdateShake runs.
    if (s < 0 || s > kSteps || b[4] > 1) return Pieces::NoteLoadFailure("CauldraFloor: its shake step is out of range");
    // Rejects NaN and infinity, and bounds the size so that the offsets, at most 4 times the
    // strength, still fit an int when UpdateShake converts them.
    if (!std::isfinite(f) || std::fabs(f) > 1000.0f) return Pieces::NoteLoadFailure("CauldraFloor: its strength is out of range");
    // The three filler bytes are not read.
    step = s;
    shaking = b[4] != 0;
    strength = f;
    return true;
}
