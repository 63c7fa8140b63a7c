/*
 * Runs a rock creature's life: blows taken by helmet and armour, idle and eating animation, the
 * way out through the floor, drawing and saving. An update runs the base class first, then the
 * floor test, and only above the floor line the tick counters and the animations they drive. The
 * flag block ties this together: it decides what absorbs a blow and which idle loop starts again,
 * and both the save record and the pattern-change state carry it. A rockon that ends appends its
 * successor, dying or stacking, and marks itself dead.
 */
#include "game/pieces/rockon.h"

#include <cstring>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/dying_rockon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/stacker.h"
#include "platform/random.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

constexpr const char* kHelmetStrip = "sprites/rockons/helmet.png";
constexpr const char* kMetalHelmetStrip = "sprites/rockons/metal_helmet.png";
constexpr const char* kGruntBody = "sprites/rockons/rockongrunt.png";
constexpr const char* kRubberFlyaway = "sprites/rockons/helmet_rubber_away_strip.png";
constexpr const char* kMetalFlyaway = "sprites/rockons/helmet_metal_flyaway_strip.png";
// The grunt body picture's size when the bank has not loaded it.
constexpr int kGruntBodyFallback = 80;
// A saved or restored animation name longer than this is damage.
constexpr std::size_t kMaxNameLength = 64;

constexpr const char* kMetalHitSound = "states/playing/rockon/helmet_hit.ogg";
constexpr const char* kRubberHitSound = "states/playing/rockon/rubber_helmet_hit.ogg";
constexpr const char* kHelmetBreakSound = "states/playing/rockon/helmet_break.ogg";
constexpr const char* kBrokenArmourSound = "states/playing/rockon/broken_armor.ogg";
constexpr const char* kSmashedSound = "states/playing/rockon/rockon_smashed_generic.ogg";
constexpr const char* kFloorClankSound = "states/playing/rockon/floor_clank.ogg";

// The tiles climb to 4 and return to 1, so the wrap to 0 shows no tile twice in a row. At 10
// updates a step, one pulse lasts 80 updates.
constexpr int kGlowTiles[Rockon::kGlowSteps] = {0, 1, 2, 3, 4, 3, 2, 1};

// One bit is launched per entry, so the repeated names give three pieces each of two pictures.
const char* const kArmourBits[10] = {
    "particles/armor_bits/gbody_bit.png",     "particles/armor_bits/gbody_bit.png",
    "particles/armor_bits/gbody_bit.png",     "particles/armor_bits/sbody_bit.png",
    "particles/armor_bits/sbody_bit.png",     "particles/armor_bits/sbody_bit.png",
    "particles/armor_bits/rshoulder_bit.png", "particles/armor_bits/lshoulder_bit.png",
    "particles/armor_bits/head_bit.png",      "particles/armor_bits/chain_bit.png",
};

// Without a running game the answer is 0, which matches neither 2 (glow) nor 6 (frozen) in the
// tests below.
int PlaySubstate() {
    const PlayingBase* playing = Pieces::Playing();
    return playing != nullptr ? playing->playSubstate : 0;
}

using Pieces::IsBool;

}  // namespace

// --- Tables

const std::vector<RockonAnimationSpec>& RockonHelmetAnimations() {
    // The names are the keys that SetAnimation() is given elsewhere in this code. In the eating
    // entries the added term lowers the helmet from its idle height, by 5 at first and by 83 at
    // the deepest.
    static const std::vector<RockonAnimationSpec> specs = {
        {"RUBBER_IDLE_BUSTED", kHelmetStrip, "4", "(-6,-15)", -1},
        {"RUBBER_IDLE_OK", kHelmetStrip, "1", "(-6,-15)", -1},
        {"RUBBER_SHAKE", kHelmetStrip, "1-5;4;3;4",
         "(-6,-15);(-6,-14);(-6,-15);(-6,-15);(-6,-15);(-6,-15);(-6,-15);(-6,-15)", 8},
        {"RUBBER_BREAK", kHelmetStrip, "4;5;4;4;6-9", "(-6,-15)", 8},
        {"RUBBER_EATING", kHelmetStrip, "1*8;",
         "(-6,-15+5);(-6,-15+10);(-6,-15+15);(-6,-15+20);(-6,-15+25);(-6,-15+45);(-6,-15+83);(-6,-15+80)", 8},
        {"RUBBER_EATING_BUSTED", kHelmetStrip, "4*8;",
         "(-6,-15+5);(-6,-15+10);(-6,-15+15);(-6,-15+20);(-6,-15+25);(-6,-15+45);(-6,-15+83);(-6,-15+80)", 8},
        {"METAL_SHAKE", kMetalHelmetStrip, "1-4;1", "(13,2);(13,3);(13,2);(13,2);(13,2)", 8},
        {"METAL_IDLE", kMetalHelmetStrip, "1", "(13,2)", -1},
        {"METAL_EATING", kMetalHelmetStrip, "1*8;",
         "(13,2+5);(13,2+10);(13,2+15);(13,2+20);(13,2+25);(13,2+45);(13,2+83);(13,2+80)", 8},
    };
    return specs;
}

SMARTPTR<KrFrameAnimationList> BuildAnimationList(const std::vector<RockonAnimationSpec>& specs) {
    SMARTPTR<KrFrameAnimationList> list(new KrFrameAnimationList);
    for (const RockonAnimationSpec& s : specs)
        list->Append(KrFrameAnimation::Create(s.name, Rockons::Strip(s.strip), s.frames, s.offsets, s.delay));
    return list;
}

const SMARTPTR<KrFrameAnimationList>& Rockon::HelmetList() {
    // The animations are built on strips of the image bank, so the list is cached in the bank's
    // scope, not the application's. Rockons share this one list, while each has its own player.
    static AppCache<SMARTPTR<KrFrameAnimationList>> list(AppCacheScope::kImageBank);
    return list.Get([] { return BuildAnimationList(RockonHelmetAnimations()); });
}

const std::array<KrPoint, 6>& Rockon::BottomCellCentres() {
    // Read from the grid at the first use, for the running application.
    static AppCache<std::array<KrPoint, 6>> centres(AppCacheScope::kApplication);
    // With squares of 80 and a grid origin of (100, 50), column 2 gives x = 160 + 100 + 40 = 300,
    // and row 5 gives y = 50 + 400 + 40 = 490.
    return centres.Get([] {
        const CauldraGrid& grid = Pieces::CurrentGrid();
        std::array<KrPoint, 6> c{};
        for (int column = 0; column < 6; ++column)
            c[static_cast<std::size_t>(column)] = {column * grid.square_size + grid.grid_x_origin + grid.square_size / 2,
                                                   grid.grid_y_origin + 5 * grid.square_size + grid.square_size / 2};
        return c;
    });
}

int Rockon::GruntBodyHeight() {
    const KrTiledOverlay* body = Rockons::Strip(kGruntBody);
    const int h = body != nullptr ? body->ScaledHeight() : 0;
    // A missing strip and one with no height both end in the fallback, so the floor test has a
    // positive height to work with.
    return h > 0 ? h : kGruntBodyFallback;
}

int Rockon::GruntBodyWidth() {
    const KrTiledOverlay* body = Rockons::Strip(kGruntBody);
    const int w = body != nullptr ? body->ScaledWidth() : 0;
    return w > 0 ? w : kGruntBodyFallback;
}

// --- Flags

void Rockon::Flags::Write(std::uint8_t (&b)[kFlagBlockSize]) const {
    // Byte 7 has no field but must still be zeroed: Read() refuses a block in which any of the
    // first eight bytes is not a bool.
    std::memset(b, 0, kFlagBlockSize);
    b[0] = saidHello ? 1 : 0;
    b[1] = goalLevel ? 1 : 0;
    b[2] = hasMetalHelmet ? 1 : 0;
    b[3] = hasRubberHelmet ? 1 : 0;
    b[4] = hasArmour ? 1 : 0;
    b[5] = atBottom ? 1 : 0;
    b[6] = idleExtrasOn ? 1 : 0;
    PutInt32(b + 8, glowTick);
    PutInt32(b + 12, glowStep);
    PutInt32(b + 16, rubberState);
}

bool Rockon::Flags::Read(const std::uint8_t (&b)[kFlagBlockSize]) {
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7})
        if (!IsBool(b[i])) return false;
    const std::int32_t tick = GetInt32(b + 8), step = GetInt32(b + 12), rubber = GetInt32(b + 16);
    // The step indexes the glow table and the rubber state picks the helmet's animation, so a step
    // of 8, a tick of 10 or a rubber state of 0 refuses the block. The fields are assigned only
    // after this test, which keeps a refused block from being half applied.
    if (tick < 0 || tick >= kGlowTicks || step < 0 || step >= kGlowSteps || (rubber != 1 && rubber != 2))
        return false;
    saidHello = b[0] != 0;
    goalLevel = b[1] != 0;
    hasMetalHelmet = b[2] != 0;
    hasRubberHelmet = b[3] != 0;
    hasArmour = b[4] != 0;
    atBottom = b[5] != 0;
    idleExtrasOn = b[6] != 0;
    glowTick = tick;
    glowStep = step;
    rubberState = rubber;
    return true;
}

// --- Rockon

Rockon::Rockon() {
    (void)BottomCellCentres();
    m_HelmetAnimations.SetList(HelmetList(), "m_HelmetAnimations");
    // The order counts, because PlayIfKnown() stops at the first player whose list has the name.
    // The pointers lead to members of this very object, so a copied vector would still point at
    // the original's players.
    players.push_back(&m_HelmetAnimations);
    players.push_back(&m_ArmorAnimations);
}

void Rockon::GiveRubberHelmet(bool intact) {
    // The flags are set first because PlayHelmetIdle() picks the animation from them. Giving one
    // helmet clears the other's flag, so a rockon wears one at a time.
    flags.rubberState = intact ? 2 : 1;
    flags.hasRubberHelmet = true;
    flags.hasMetalHelmet = false;
    PlayHelmetIdle();
}

void Rockon::GiveMetalHelmet() {
    flags.hasMetalHelmet = true;
    flags.hasRubberHelmet = false;
    PlayHelmetIdle();
}

void Rockon::GiveArmour() {
    flags.hasArmour = true;
    armourTick = 0;
    m_ArmorAnimations.SetAnimation("ARMOR_IDLE", true);
}

void Rockon::PlayHelmetIdle() {
    const char* name = nullptr;
    if (flags.hasRubberHelmet)
        name = flags.rubberState == 2 ? "RUBBER_IDLE_OK" : "RUBBER_IDLE_BUSTED";
    else if (flags.hasMetalHelmet)
        name = "METAL_IDLE";
    if (name != nullptr) {
        helmetTick = 0;
        m_HelmetAnimations.SetAnimation(name, true);
    } else if (!m_HelmetAnimations.IsPlaying("RUBBER_BREAK")) {
        // Reached with no helmet on, unless RUBBER_BREAK is running. OnHit() clears the helmet
        // flag before it calls here, and a stop at that point would cut the breaking animation off
        // at its start.
        m_HelmetAnimations.Stop();
    }
}

void Rockon::PlayArmourIdle() {
    if (flags.hasArmour) {
        armourTick = 0;
        m_ArmorAnimations.SetAnimation("ARMOR_IDLE", true);
    } else {
        m_ArmorAnimations.Stop();
    }
}

void Rockon::PlayIfKnown(const std::string& name) {
    for (AnimationPlayer* player : players) {
        if (player->list && player->list->Contains(name)) {
            player->SetAnimation(name, false);
            return;
        }
    }
}

void Rockon::Update() {
    PlayingBase* playing = Pieces::Playing();
    const int substate = PlaySubstate();
    // The tick grows only in the bottom row and while playing, as the tests before it
    // short-circuit. Both counters wrap to 0 on reaching their limit, which keeps them in the
    // range Flags::Read() accepts.
    if (flags.atBottom && substate == 2 && ++flags.glowTick >= kGlowTicks) {
        flags.glowTick = 0;
        if (++flags.glowStep >= kGlowSteps) flags.glowStep = 0;
    }
    Talker<GameItem>::Update();

    // The grunt's height stands in for every kind's. With the fallback of 80, the line at 548 is
    // reached at y = 468.
    if (leaving && GetY() + GruntBodyHeight() >= kFloorY) {
        // Either source is enough: the mark set on the rockon itself, or a running Factory game
        // (type 3) with the goal subtype.
        const bool goalLevel = playing != nullptr && playing->gameType == 3 && playing->factorySubType == 1;
        if (flags.goalLevel || goalLevel) {
            // Outside an active phase nothing happens and the rockon stays as it is; the test is
            // repeated at the next update. The crushing blow is used because neither helmet nor
            // armour absorbs it.
            if (playing != nullptr && playing->IsPhaseActive()) {
                playing->ShakeCauldra(1.0f, Rockons::Sound(kFloorClankSound));
                Kill(kCrushingBlow);
            }
        } else if (substate != 6) {
            BecomeStacker();
        }
        // At or past the floor line the ticks and animations stand still, also while the rockon
        // waits for the phase to change.
        return;
    }
    ++bodyTick;
    ++helmetTick;
    ++armourTick;
    AdvanceAnimations();
    TickAnimations();
}

void Rockon::TickAnimations() {
    m_HelmetAnimations.Advance(helmetTick);
    // A finished one-shot falls back to the idle loop that fits the flags: after RUBBER_SHAKE the
    // state is already 1, so the busted loop follows. After RUBBER_BREAK no helmet flag is left
    // and nothing restarts.
    if (!m_HelmetAnimations.IsPlaying() && (flags.hasRubberHelmet || flags.hasMetalHelmet)) PlayHelmetIdle();
    m_ArmorAnimations.Advance(armourTick);
    if (!m_ArmorAnimations.IsPlaying() && flags.hasArmour) PlayArmourIdle();

    // A busy rockon whose body animation has run out has finished its bite, so it moves down
    // before the idle loop starts.
    if (!IsAnimating()) {
        if (IsBusy()) MoveDownAfterChomp();
        PlayIdle();
        return;
    }
    if (IsBusy()) {
        // The test is for equality, so the bite falls on one tick of the animation and is not
        // repeated on the later ones.
        if (EatDelay() == bodyTick) EatBelow();
        return;
    }
    if (!flags.idleExtrasOn) return;
    const PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr) return;
    const std::uint32_t sinceMerge = playing->mergeTimer.Elapsed();
    if (sinceMerge < 10000 || playing->playTimer.Elapsed() < 480) return;
    // The longer no merge happens, the higher the level and the rarer the try. At 45 seconds the
    // level is 1 and the period 2500, so a try comes when bodyTick is a multiple of 2500, and an
    // odd random number lets it through.
    const int level = sinceMerge < 30000 ? 0 : sinceMerge < 120000 ? 1 : 2;
    const int period = 1250 * (level + 1);
    if (bodyTick % period == 0 && platform::Random() % 2 == 1) PlayIdleExtra(level);
}

// A metal helmet only shakes, however often it is hit. An intact rubber one takes two blows: the
// first turns state 2 into 1, the second breaks it.
void Rockon::OnHit() {
    if (flags.hasMetalHelmet) {
        Rockons::PlaySound(kMetalHitSound);
        helmetTick = 0;
        m_HelmetAnimations.SetAnimation("METAL_SHAKE", false);
    } else if (flags.hasRubberHelmet && flags.rubberState == 2) {
        Rockons::PlaySound(kRubberHitSound);
        helmetTick = 0;
        m_HelmetAnimations.SetAnimation("RUBBER_SHAKE", false);
        flags.rubberState = 1;
    } else if (flags.hasRubberHelmet) {
        Rockons::PlaySound(kHelmetBreakSound);
        helmetTick = 0;
        m_HelmetAnimations.SetAnimation("RUBBER_BREAK", false);
        flags.hasRubberHelmet = false;
        // The state goes back to 2 though the helmet is gone, since Flags::Read() accepts only 1
        // or 2.
        flags.rubberState = 2;
        PlayHelmetIdle();
    }
}

// The helmet stops only the ordinary blow, the armour anything but the crushing one. With an
// intact rubber helmet and armour, ordinary blows shake the helmet, break it, break the armour,
// and the fourth kills, provided the kind keeps this OnHit(). A reason other than 2 and 9 passes
// the helmet and breaks the armour first.
bool Rockon::Kill(int reason) {
    if ((flags.hasMetalHelmet || flags.hasRubberHelmet) && reason == kOrdinaryBlow) {
        OnHit();
        return false;
    }
    if (flags.hasArmour && reason != kCrushingBlow) {
        BreakArmour();
        return false;
    }
    Rockons::PlaySound(kSmashedSound);
    DyingRockon* dying = MakeDyingRockon(GetType());
    dying->Start(GetX(), GetY());
    Rockons::Append(dying);
    ShedHelmet();
    dead = true;
    return true;
}

void Rockon::ShedHelmet() {
    // Kill() and LeaveGrid() call this without looking at the flags, so a bare head must be
    // harmless here.
    if (!flags.hasMetalHelmet && !flags.hasRubberHelmet) return;
    Rockons::Bit bit;
    bit.strip = flags.hasRubberHelmet ? kRubberFlyaway : kMetalFlyaway;
    bit.x = GetX();
    bit.y = GetY();
    bit.strength = 1;
    bit.lifetime = 60;
    bit.fading = true;
    Rockons::LaunchBit(bit);
}

void Rockon::BreakArmour() {
    if (!flags.hasArmour) return;
    const int half = Pieces::CurrentGrid().square_size / 2;
    for (const char* strip : kArmourBits) {
        Rockons::Bit bit;
        bit.strip = strip;
        // Each bit starts at its own random offset from the middle of the drawn cell, so the
        // pieces do not lie on one point.
        const int dx = RandomInt(-30, 30);
        const int dy = RandomInt(-30, 30);
        bit.x = DrawnX() + half + dx;
        bit.y = DrawnY() + half + dy;
        bit.strength = 1;
        bit.lifetime = 120;
        bit.fading = true;
        bit.bouncing = true;
        bit.bounceLine = 138;
        Rockons::LaunchBit(bit);
    }
    Rockons::PlaySound(kBrokenArmourSound);
    // If the flag stayed set, TickAnimations() would find the player stopped and start ARMOR_IDLE
    // again.
    flags.hasArmour = false;
    m_ArmorAnimations.Stop();
}

void Rockon::LeaveGrid(CauldraGrid& grid) {
    // Clearing this ends the red glow, which both Update() and Draw() tie to the flag.
    flags.atBottom = false;
    GridSprite::LeaveGrid(grid);
    ShedHelmet();
    BreakArmour();
}

void Rockon::Landed() {
    GameItem::Landed();
    // A talker that speaks literal texts (a movie's) is asked again at its next landing.
    if (!flags.saidHello && !unthrottled) {
        if (RandomInt(0, 3) == 0 && row != 0) {
            const int offset = Pieces::CurrentGrid().square_size / 2;
            const std::string key = HelloPhraseKey();
            Rockons::NoteSpeech(*this, offset, 0, key);
            Say(key, offset);
        }
        // Set whether or not the rockon spoke: the first landing is its one chance to say hello,
        // and a landing in row 0 uses it up in silence.
        flags.saidHello = true;
    }
    if (row == 5) flags.atBottom = true;
}

void Rockon::BecomeStacker() {
    Stacker* stacker = MakeStackingRockon(GetType());
    const int half = Pieces::CurrentGrid().square_size / 2;
    // Centres the grunt body on the cell: with a square of 80 and a body 100 wide the shift is 40
    // - 50 = -10. The y below puts the body's bottom on the floor line, before the stacker's own
    // draw offset.
    stacker->posX = GetX() + stacker->DrawOffsetX() + half - GruntBodyWidth() / 2;
    stacker->posY = kFloorY - GruntBodyHeight() + stacker->DrawOffsetY();
    stacker->SetPos(stacker->posX, stacker->posY);
    stacker->SetLayer(7);
    stacker->Advance();
    Rockons::Append(stacker);
    // Marked dead only after the stacker has been placed and appended, so its position is still
    // taken from this rockon.
    dead = true;
}

// --- Drawing

void Rockon::Draw(Pyxa::Graphics& g) {
    if (flags.atBottom && PlaySubstate() == 2) {
        Overlays* bank = Pieces::Bank();
        if (bank != nullptr && column >= 0 && column < 6) {
            const KrPoint centre = BottomCellCentres()[static_cast<std::size_t>(column)];
            // The glow overlay belongs to the bank and is shared by the rockons of the bottom row,
            // so tile and centre are set anew before each draw. The mask keeps the index within
            // the eight entries.
            bank->RedSquareGlow.SetTile(kGlowTiles[flags.glowStep & 7]);
            bank->RedSquareGlow.SetCenter(centre.x, centre.y);
            bank->RedSquareGlow.Draw(g);
        }
    }
    // Later calls paint over earlier ones: the glow lies under the body, the armour and helmet on
    // top of it, and the kind's front part over them all.
    DrawBody(g);
    DrawArmour(g);
    DrawHelmet(g);
    DrawFront(g);
}

void Rockon::DrawArmour(Pyxa::Graphics& g) {
    if (flags.hasArmour) m_ArmorAnimations.Draw(g, DrawnX(), DrawnY());
}

void Rockon::DrawHelmet(Pyxa::Graphics& g) {
    // LeaveGrid() throws the helmet off but leaves its flag set, so the leaving state is what
    // keeps it from being drawn twice.
    if (!leaving) m_HelmetAnimations.Draw(g, DrawnX(), DrawnY());
}

// --- Saved form

bool Rockon::Serialize(SaveStream stream) {
    std::uint8_t flagBytes[kFlagBlockSize];
    std::uint8_t tickBytes[kTickBlockSize];
    if (!stream.loading) {
        flags.Write(flagBytes);
        PutInt32(tickBytes + 0, bodyTick);
        PutInt32(tickBytes + 4, helmetTick);
        PutInt32(tickBytes + 8, armourTick);
        bool ok = m_HelmetAnimations.Serialize(stream);
        // `&=` does not short-circuit, so the later blocks are still written after one has failed.
        // The base class is likewise called before `ok` is tested.
        ok &= m_ArmorAnimations.Serialize(stream);
        ok &= Kr::SerializeBytes(flagBytes, sizeof flagBytes, stream);
        ok &= Kr::SerializeBytes(tickBytes, sizeof tickBytes, stream);
        return Talker<GameItem>::Serialize(stream) && ok;
    }
    const std::string name = SavedClassName();
    if (!m_HelmetAnimations.Serialize(stream))
        return Pieces::NoteLoadFailure(name + ": its helmet animation is short or damaged");
    if (!m_ArmorAnimations.Serialize(stream))
        return Pieces::NoteLoadFailure(name + ": its armour animation is short or damaged");
    if (!Kr::SerializeBytes(flagBytes, sizeof flagBytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its flag block");
    // Flags and ticks are read into locals and taken over once both blocks have passed their
    // checks. A refused record leaves those fields alone, though the two players have been read by
    // then.
    Flags loaded;
    if (!loaded.Read(flagBytes)) return Pieces::NoteLoadFailure(name + ": its flag block is damaged");
    if (!Kr::SerializeBytes(tickBytes, sizeof tickBytes, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its tick block");
    const std::int32_t body = GetInt32(tickBytes + 0), helmet = GetInt32(tickBytes + 4),
                       armour = GetInt32(tickBytes + 8);
    if (body < 0 || helmet < 0 || armour < 0) return Pieces::NoteLoadFailure(name + ": a tick counter is negative");
    flags = loaded;
    bodyTick = body;
    helmetTick = helmet;
    armourTick = armour;
    // The base part comes last, as in saving; the reads must keep the order of the writes.
    return Talker<GameItem>::Serialize(stream);
}

// --- Pattern-change state

void Rockon::PutStateBytes(PieceStateBuffer& buffer, const void* data, std::size_t size) {
    // Once a piece has not fitted, a shorter one that would fit is dropped as well. The reader
    // goes by order alone and would take it for the missing piece.
    if (stateCut_) return;
    if (!buffer.Put(data, size)) stateCut_ = true;
}

bool Rockon::GetStateBytes(PieceStateBuffer& buffer, void* data, std::size_t size) {
    if (stateCut_) return false;
    if (!buffer.Get(data, size)) stateCut_ = true;
    return !stateCut_;
}

void Rockon::PutPlayerState(PieceStateBuffer& buffer, const AnimationPlayer& player) {
    std::vector<std::uint8_t> bytes;
    // A name over 64 characters is stored as "nothing playing", since GetPlayerState() would
    // refuse it. A looping METAL_IDLE takes 1 + 1 + 10 + 1 = 13 bytes, collected first so that
    // they go in as one piece.
    if (player.IsPlaying() && player.name.size() <= kMaxNameLength) {
        bytes.push_back(1);
        bytes.push_back(player.loop ? 1 : 0);
        bytes.insert(bytes.end(), player.name.begin(), player.name.end());
        bytes.push_back(0);
    } else {
        bytes.push_back(0);
    }
    PutStateBytes(buffer, bytes.data(), bytes.size());
}

void Rockon::GetPlayerState(PieceStateBuffer& buffer, AnimationPlayer& player) {
    std::uint8_t current = 0;
    // With no current animation stored, the player is left as it is, not stopped.
    if (!GetStateBytes(buffer, &current, 1) || current != 1) return;
    std::uint8_t loop = 0;
    if (!GetStateBytes(buffer, &loop, 1)) return;
    std::string name;
    for (;;) {
        char ch = 0;
        if (!GetStateBytes(buffer, &ch, 1)) return;
        if (ch == 0) break;
        // A name of 64 characters passes; a 65th ends the whole restore, because the place where
        // the next piece begins is then unknown.
        if (name.size() >= kMaxNameLength) {
            stateCut_ = true;
            return;
        }
        name += ch;
    }
    // Reached only with the complete name, so a cut state does not start an animation from part of
    // one.
    player.SetAnimation(name, loop != 0);
}

void Rockon::SaveState(PieceStateBuffer& buffer) {
    // Cleared at the start of a pass, so an earlier cut does not block this one. At most 67 bytes
    // for each of the two players and 20 for the flags are written here.
    stateCut_ = false;
    PutPlayerState(buffer, m_HelmetAnimations);
    PutPlayerState(buffer, m_ArmorAnimations);
    std::uint8_t bytes[kFlagBlockSize];
    flags.Write(bytes);
    PutStateBytes(buffer, bytes, sizeof bytes);
}

void Rockon::RestoreState(PieceStateBuffer& buffer) {
    stateCut_ = false;
    GetPlayerState(buffer, m_HelmetAnimations);
    GetPlayerState(buffer, m_ArmorAnimations);
    std::uint8_t bytes[kFlagBlockSize];
    // Flags::Read() changes nothing when it refuses a block, so its result needs no test: the
    // present flags stay in force. The tick counters are not part of this state.
    if (GetStateBytes(buffer, bytes, sizeof bytes)) flags.Read(bytes);
}
