/*
 * Lets the animation keep the time: each Update feeds tick to the player, and the end of a bulge
 * takes one off count. Draw, Kill and Act all go by that count, so a clock pays what is left of it
 * or, at 0, falls apart. Pictures and animation list sit in application caches shared by the
 * clocks; a new clock fills in missing pictures and points its player at the list.
 */
#include "game/pieces/clock_bonus.h"

#include <string>

#include "engine/text/kr_font.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"

namespace {

// The clock's pictures: its strip (which also fills the image bank's clock
// strip), its breaking strip, hand and pieces.  Made at the first clock and
// kept while the application stands, with the list that plays them; a
// picture that did not load is tried again by the next new clock.
struct ClockPictures {
    KrTiledOverlay clock{KrOverlay::kBackLayer};
    KrTiledOverlay breaking{KrOverlay::kBackLayer};
    KrTiledOverlay hand{KrOverlay::kBackLayer};
    KrTiledOverlay pieces[4] = {KrTiledOverlay{KrOverlay::kBackLayer}, KrTiledOverlay{KrOverlay::kBackLayer},
                                KrTiledOverlay{KrOverlay::kBackLayer}, KrTiledOverlay{KrOverlay::kBackLayer}};
};

ClockPictures& Pictures() {
    static AppCache<ClockPictures> pictures(AppCacheScope::kApplication);
    return pictures.Get();
}

void Load(KrTiledOverlay& picture, const char* file, int tiles) {
    if (!picture.HasImage()) picture.LoadTiles(file, std::string(), tiles, 1, tiles);
}

void LoadPictures() {
    ClockPictures& p = Pictures();
    Load(p.clock, ClockBonus::kClockStrip, ClockBonus::kClockTiles);
    Load(p.breaking, ClockBonus::kBreakingStrip, ClockBonus::kBreakingTiles);
    Load(p.hand, ClockBonus::kHandPicture, 1);
    for (int i = 0; i < 4; ++i) Load(p.pieces[i], ClockBonus::kPiecePictures[i], 1);
    Overlays* bank = Pieces::Bank();
    if (bank != nullptr && !bank->ClockStrip.HasImage() && p.clock.HasImage()) bank->ClockStrip.CopyFrom(p.clock, false);
}

KrTiledOverlay* ClockStrip() { return &Pictures().clock; }

// The list is built from addresses inside Pictures(), which has the same cache scope; those
// overlays must stay in place as long as the list is used.
const SMARTPTR<KrFrameAnimationList>& ClockList() {
    static AppCache<SMARTPTR<KrFrameAnimationList>> list(AppCacheScope::kApplication);
    return list.Get([] {
        SMARTPTR<KrFrameAnimationList> l(new KrFrameAnimationList);
        for (const RockonAnimationSpec& s : ClockBonus::Animations())
            l->Append(KrFrameAnimation::Create(s.name, ClockBonus::OwnPicture(s.strip), s.frames, s.offsets, s.delay));
        return l;
    });
}

bool IsBulge(const std::string& name) { return name == "bulge1" || name == "bulge2"; }

}  // namespace

// Frames times delay gives the length: both bulges have 30 frames (1*30, or 11 + 19) of 4 updates,
// so a count lasts 120 updates, and the break lasts 37 * 4 = 148. Changing a bulge changes the
// speed of the countdown.
const std::vector<RockonAnimationSpec>& ClockBonus::Animations() {
    static const std::vector<RockonAnimationSpec> specs = {
        {"bulge1", kClockStrip, "1*30", "(5,5)", 4},
        {"bulge2", kClockStrip, "1-11;1*19", "(5,5)", 4},
        {"break", kBreakingStrip, "1-37", "(-10,-1)", 4},
        {"broke", kBreakingStrip, "37", "(-10,-1)", -1},
    };
    return specs;
}

// One of the clock's own files gives a non-null overlay even when its image did not load, so
// callers still have to check HasImage.
KrTiledOverlay* ClockBonus::OwnPicture(std::string_view file) {
    ClockPictures& p = Pictures();
    if (file == kClockStrip) return &p.clock;
    if (file == kBreakingStrip) return &p.breaking;
    if (file == kHandPicture) return &p.hand;
    for (int i = 0; i < 4; ++i)
        if (file == kPiecePictures[i]) return &p.pieces[i];
    return nullptr;
}

ClockBonus::ClockBonus() {
    LoadPictures();
    player.SetList(ClockList(), "<unnamed>");
}

void ClockBonus::Update() {
    GameItem::Update();
    // Stopping at kMaxTick keeps the tick from overflowing and inside the range that loading
    // accepts.
    if (tick < kMaxTick) ++tick;
    player.Advance(tick);
    if (player.IsPlaying()) return;
    const std::string last = player.name;
    // Only a finished bulge counts. A new clock has none behind it, so its first update just
    // starts bulge1 and count stays 30.
    if (!IsBulge(last)) {
        tick = 0;
        if (last == "break")
            player.SetAnimation("broke", true);
        else
            player.SetAnimation("bulge1", false);
        return;
    }
    // The bulge that ends at count 1 leaves 0 and starts the break; the guard keeps a count
    // already at 0 from going negative.
    if (count > 0) --count;
    const char* next = "bulge2";
    if (count == 0) {
        Rockons::PlaySound(kBrokenSound);
        next = "break";
    }
    tick = 0;
    player.SetAnimation(next, false);
    // 0 % 5 is 0 too, so the last step plays this sound along with the broken one.
    if (count % 5 == 0) Rockons::PlaySound(kTickTockSound);
}

void ClockBonus::Act() {
    // WantsToAct is true from the start, so this test is what keeps a running clock in the grid.
    if (count > 0) return;
    for (int i = 0; i < 4; ++i) {
        Rockons::Bit bit;
        bit.strip = kPiecePictures[i];
        bit.x = CenterX();
        bit.y = i == 0 ? CenterY() : CenterY() - 10;
        bit.strength = 1;
        bit.lifetime = 120;
        bit.fading = true;
        Rockons::LaunchBit(bit);
    }
    dead = true;
}

bool ClockBonus::Kill(int reason) {
    (void)reason;
    Rockons::PlaySound(kDoneSound);
    if (count > 0)
        if (PlayingBase* playing = Pieces::Playing()) playing->AddTime(count, CenterX(), DrawnY() - 30);
    return true;
}

void ClockBonus::Draw(Pyxa::Graphics& g) {
    player.Draw(g, DrawnX(), DrawnY());
    if (count <= 0) return;
    const int cx = CenterX();
    const int cy = CenterY();
    KrTiledOverlay& hand = Pictures().hand;
    if (hand.HasImage()) {
        // 3 * 120 = 360, so the hand goes round once in each count: at t = 0 the sines get 90 and
        // 180, at t = 30 they get 0 and 90.
        const int t = static_cast<int>(tick % 120);
        hand.SetCenter(cx + FixedSin(90 - 3 * t, 22), cy + FixedSin(180 - 3 * t, 22));
        hand.Draw(g);
    }
    TuzzlesBase* app = TheAppOrNull();
    KrTiledOverlay* strip = ClockStrip();
    if (app == nullptr || strip == nullptr) return;
    // The number is placed from the strip's position, which this method does not set itself; it
    // relies on the player's draw above.
    app->m_fntClock.DrawAt(strip->GetX() + strip->ScaledWidth() / 2, strip->GetY() + 24, &g, std::to_string(count),
                           2);
}

bool ClockBonus::Serialize(SaveStream stream) {
    if (!stream.loading) {
        // ok stands last in each && so that a failed write does not skip the parts after it.
        bool ok = Kr::SerializeValue(count, stream);
        ok = Kr::SerializeValue(tick, stream) && ok;
        ok = player.Serialize(stream) && ok;
        return GameItem::Serialize(stream) && ok;
    }
    // Read into locals first: count and tick change only after their ranges and the animation have
    // passed.
    std::int32_t c = 0, t = 0;
    if (!Kr::SerializeValue(c, stream) || !Kr::SerializeValue(t, stream))
        return Pieces::NoteLoadFailure("ClockBonus: the record ends inside its count");
    if (c < 0 || c > kStartCount) return Pieces::NoteLoadFailure("ClockBonus: its count is outside 0..30");
    if (t < 0 || t > kMaxTick) return Pieces::NoteLoadFailure("ClockBonus: its tick is out of range");
    if (!player.Serialize(stream)) return Pieces::NoteLoadFailure("ClockBonus: its animation is short or damaged");
    count = c;
    tick = t;
    return GameItem::Serialize(stream);
}

GameItem* MakeClockBonus() { return new ClockBonus; }
