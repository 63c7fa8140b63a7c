/*
 * Runs the balloons that pieces speak and think with, from opening to save and load. Phrase::Say
 * and Thought::Show clear the saved block, choose the content and call Reset, which copies the
 * image bank's bubble into a picture of the balloon's own and draws the text or thought into it.
 * Update then counts ticks for the pop-in, the fade and the pointer check, while placing works
 * from the anchor in the block. Loading fills the content and the block first, because the sprite
 * layer's Reset draws from them. The tail, the font and the thought pictures are shared between
 * balloons.
 */
#include "game/pieces/balloon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/overlays/engine_host.h"
#include "engine/text/kr_font.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/ini/ini_file.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon_text.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "platform/random.h"

namespace Pieces {
namespace {
// A function-local static, so it exists from the first call whatever order the program's globals
// start in. An empty function means that no sink is set.
std::function<void(std::unique_ptr<GameSprite>)>& Sink() {
    static std::function<void(std::unique_ptr<GameSprite>)> sink;
    return sink;
}
}  // namespace

GameSprite* AppendObject(std::unique_ptr<GameSprite> object) {
    // Taken before ownership moves on; the returned pointer is good for as long as the new owner
    // keeps the object.
    GameSprite* raw = object.get();
    // A sink comes before the application, so a test can collect objects even while an application
    // exists.
    if (Sink()) {
        Sink()(std::move(object));
    } else if (TuzzlesBase* app = TheAppOrNull()) {
        // The list holds raw pointers, so release() hands it the ownership; keeping the unique_ptr
        // would delete the object twice.
        app->m_ObjectList.push_back(object.release());
    } else {
        // No one to own it: kept until the program ends.
        static std::vector<std::unique_ptr<GameSprite>> kept;
        kept.push_back(std::move(object));
    }
    return raw;
}

// An empty function takes the sink away again, and AppendObject goes back to the application's
// list.
void SetObjectSink(std::function<void(std::unique_ptr<GameSprite>)> sink) { Sink() = std::move(sink); }

}  // namespace Pieces

namespace Balloon {
namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
// 16,777,216: the most ticks a loaded block may hold, which leaves the ++ in Update far from int32
// overflow.
constexpr std::int32_t kMaxTicks = 1 << 24;
constexpr int kMovieSubstate = 8;

// tailLoaded is kept apart from tail so that a picture that failed to load is not tried again at
// every draw. The font is borrowed, the pictures are owned.
struct Shared {
    std::unique_ptr<KrOverlay> tail;
    bool tailLoaded = false;
    KrFont* font = nullptr;
    std::vector<std::unique_ptr<KrOverlay>> thoughts;
};

// Kept while the application stands (app_caches.h).
Shared& TheShared() {
    static AppCache<Shared> shared(AppCacheScope::kApplication);
    return shared.Get();
}

// The bank's member, or null.
KrTiledOverlay* BankBubble(bool talk) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return nullptr;
    return talk ? &bank->TalkBubble : &bank->ThoughtBubble;
}

bool InMovie() {
    PlayingBase* playing = Pieces::Playing();
    return playing != nullptr && playing->playSubstate == kMovieSubstate;
}

// Gives the balloon its own single-tile image of width w: the bank picture's
// first tile, its 12-pixel ends kept and its middle stretched to fill.
void TakeBubble(KrTiledOverlay& balloon, KrTiledOverlay& source, int width) {
    const int sw = source.GetTileWidth();
    const int sh = source.GetTileHeight();
    // Leaves before the balloon is touched, so with an unusable source it stays as CopyFrom left
    // it.
    if (sw <= 0 || sh <= 0 || !source.HasImage()) return;
    const KrRect tile = source.GetSourceRect();
    const int left = tile.left;
    const int top = tile.top;
    // A picture of its own: the copy shares the bank's until now.
    balloon.AttachNewImage();
    balloon.CreateImage(width, sh, true, true);
    balloon.SetTiles(1, 1, 1);
    // At the bank's own width one plain copy does, with nothing stretched.
    if (width == sw) {
        KrOverlay::Compose(0, KrRect{0, 0, sw, sh}, balloon, source, KrRect{left, top, left + sw, top + sh});
        return;
    }
    constexpr int kEnd = 12;
    KrOverlay::Compose(0, KrRect{0, 0, kEnd, sh}, balloon, source, KrRect{left, top, left + kEnd, top + sh});
    KrOverlay::Compose(0, KrRect{width - kEnd, 0, width, sh}, balloon, source,
                       KrRect{left + sw - kEnd, top, left + sw, top + sh});
    // For a 240-pixel tile and a width of 320, source columns 12 to 227 (216 of them) fill columns
    // 12 to 307 (296).
    KrOverlay::Compose(0, KrRect{kEnd, 0, width - kEnd, sh}, balloon, source,
                       KrRect{left + kEnd, top, left + sw - kEnd, top + sh});
}

// The bank picture's first tile copied into the balloon's own picture
// column by column, right to left.
void MirrorColumns(KrTiledOverlay& balloon, KrTiledOverlay& source) {
    const int w = source.GetTileWidth();
    const int h = source.GetTileHeight();
    const KrRect tile = source.GetSourceRect();
    for (int x = 0; x < w; ++x) {
        // With w = 200, column 0 comes from the tile's column 199 and column 199 from its column
        // 0.
        const int from = tile.left + w - 1 - x;
        KrOverlay::Compose(0, KrRect{x, 0, x + 1, h}, balloon, source, KrRect{from, tile.top, from + 1, tile.top + h});
    }
}

}  // namespace

// --- Popup

void Popup::Block::Write(std::uint8_t (&b)[kBlockSize]) const {
    // Seven int32 fill the 28 bytes without a gap. Read uses the same offsets, so the two change
    // together, and a change breaks existing saves.
    PutInt32(b + 0, ticks);
    PutInt32(b + 4, anchorX);
    PutInt32(b + 8, anchorY);
    PutInt32(b + 12, xShift);
    PutInt32(b + 16, armed);
    PutInt32(b + 20, lastPointerX);
    PutInt32(b + 24, lastPointerY);
}

// Takes the values as they come; the caller asks Problem before using them.
void Popup::Block::Read(const std::uint8_t (&b)[kBlockSize]) {
    ticks = GetInt32(b + 0);
    anchorX = GetInt32(b + 4);
    anchorY = GetInt32(b + 8);
    xShift = GetInt32(b + 12);
    armed = GetInt32(b + 16);
    lastPointerX = GetInt32(b + 20);
    lastPointerY = GetInt32(b + 24);
}

// Answers the first rule broken, or null when the block may be used.
const char* Popup::Block::Problem() const {
    if (ticks < 0 || ticks > kMaxTicks) return "its ticks are out of range";
    for (std::int32_t v : {anchorX, anchorY})
        if (v < -kMaxAnchor || v > kMaxAnchor) return "its anchor is out of range";
    for (std::int32_t v : {lastPointerX, lastPointerY})
        if (v < -kMaxPosition || v > kMaxPosition) return "a position is out of range";
    // Positive shifts are refused because both kinds of balloon move left, and a thought reads a
    // negative shift as "mirrored".
    if (xShift > 0 || xShift < -kMaxOffset) return "its shift is not a leftward one";
    if (armed != 0 && armed != 1) return "its armed flag is neither 0 nor 1";
    return nullptr;
}

namespace {
// Living balloons by address, each with its serial. An address can be used again by a later
// balloon, so the address alone does not identify one.
std::unordered_map<const Popup*, std::uint64_t>& LiveBalloons() {
    static std::unordered_map<const Popup*, std::uint64_t> live;
    return live;
}
// Counts from 1, so a serial of 0 matches no balloon.
std::uint64_t g_nextSerial = 1;
}  // namespace

Popup::Popup() : GameSprite(1, true), serial_(g_nextSerial++) { LiveBalloons()[this] = serial_; }

Popup::~Popup() { LiveBalloons().erase(this); }

// The pointer serves as a key and is not followed, so a caller may ask about a balloon that has
// been deleted.
Popup* Popup::Find(Popup* balloon, std::uint64_t serial) {
    if (balloon == nullptr) return nullptr;
    const auto it = LiveBalloons().find(balloon);
    return it != LiveBalloons().end() && it->second == serial ? balloon : nullptr;
}

// Over 240 ticks: the scale climbs as a square from 0.95 and reaches about 1.076 at tick 11, steps
// to 1.05 at tick 12 (x = 0.05), then falls evenly to 1 at tick 24.
double Popup::PopScale(double x) {
    if (x < 0.05) {
        const double f = x / 0.05;
        return 0.95 + 0.15 * f * f;
    }
    if (x < 0.1) return 1.1 - x;
    return 1.0;
}

// Tries the ticks 0 to 24 with the scale Update uses. For w = 240 the peak at tick 11 gives 258,
// so the answer is 18; for w = 200 it is 15.
int Popup::PopInWidening(int w) {
    // The scale is back at 1 a tenth of the way into the pop-in.
    int widest = w;
    for (int k = 0; k <= kPopTicks / 10; ++k)
        widest = std::max(widest, static_cast<int>(w * PopScale(static_cast<double>(k) / kPopTicks)));
    return widest - w;
}

KrPoint Popup::FitOnScreen(KrPoint anchor, int w, int h, int screenW, int screenH) {
    int left = anchor.x - w / 2;
    int top = anchor.y - h;
    // The inner min pulls the balloon in from the right, the outer max then has the last word, so
    // one too wide keeps its left edge on the screen. Anchor x 790 and w 240 on an 800 screen: 670
    // is cut to 800 - 240 - 18 = 542.
    left = std::max(0, std::min(left, screenW - w - PopInWidening(w)));
    top = std::max(0, std::min(top, screenH - h));
    return KrPoint{left, top};
}

KrPoint Popup::WrittenTopLeft() const { return KrPoint{m_.anchorX - GetTileWidth() / 2, m_.anchorY - GetTileHeight()}; }

// Uses the unscaled tile size, so the wobble of the pop-in does not shift the corner from tick to
// tick.
void Popup::PlaceAtAnchor() {
    const EngineHost& host = GetEngineHost();
    const KrPoint at = FitOnScreen(Anchor(), GetTileWidth(), GetTileHeight(), host.ScreenWidth(), host.ScreenHeight());
    SetPos(at.x, at.y);
}

// The x shift stays as it was, so the point a phrase's tail aims at moves along with the anchor.
void Popup::MoveAnchorTo(int x, int y) {
    m_.anchorX = x;
    m_.anchorY = y;
    PlaceAtAnchor();
}

void Popup::CheckPointer() {
    int px = 0, py = 0;
    if (!GetEngineHost().GetMousePos(&px, &py)) return;
    // The position is noted before the exits below, so movement made while unarmed or during a
    // movie does not count later.
    const bool moved = px != m_.lastPointerX || py != m_.lastPointerY;
    m_.lastPointerX = px;
    m_.lastPointerY = py;
    if (m_.armed == 0 || !moved || InMovie()) return;
    const int w = ScaledWidth();
    const int h = ScaledHeight();
    // The box reaches a full balloon width to both sides of the anchor and a full height above and
    // below it. At 240 x 120 and anchor (300, 300) that is 60..540 by 180..420.
    if (px >= m_.anchorX - w && px <= m_.anchorX + w && py >= m_.anchorY - h && py <= m_.anchorY + h) Disable();
}

void Popup::Update() {
    // Counted first, so the first update after opening works with tick 1.
    ++m_.ticks;
    const int k = m_.ticks;
    double sx = 1, sy = 1;
    int opacity = 100;
    if (k <= kPopTicks - 1) {
        sx = PopScale(static_cast<double>(k) / kPopTicks);
        // The fade and the vertical growth share one square curve: tick 5 gives opacity 25 and
        // height 0.925, tick 10 gives 100 and 1.
        if (k <= 10) {
            const double f = k / 10.0;
            opacity = static_cast<int>(100 * f * f);
            sy = 0.9 + 0.1 * f * f;
        }
    }
    SetScale(sx, sy);
    if (opacity >= 0 && opacity <= 100) SetTransparency(100 - opacity);
    // Checked before arming: tick 51 arms the balloon, so tick 52 is the first that can hide it.
    CheckPointer();
    if (k > kArmTicks) m_.armed = 1;
}

// The block comes before the sprite layers both ways. Loading reads into a local block, so m_
// keeps its old values when the record is short or breaks a rule.
bool Popup::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        m_.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        // The sprite layers are written even if the block failed; the result still reports the
        // failure.
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": the record ends inside its balloon block");
    Block block;
    block.Read(bytes);
    if (const char* problem = block.Problem())
        return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": " + problem);
    m_ = block;
    // Reset (in the GameSprite layer) builds the picture from the loaded values.
    if (!GameSprite::Serialize(stream)) return false;
    // A thought opened on its thinker's other side draws its own picture
    // mirrored; the sprite itself never is.
    if (IsMirrored()) return Pieces::NoteLoadFailure(std::string(SavedClassName()) + ": its sprite is mirrored");
    return true;
}

// --- Phrase

KrOverlay& Phrase::Tail() {
    Shared& s = TheShared();
    if (!s.tail) s.tail = std::make_unique<KrOverlay>(kLayer);
    if (!s.tailLoaded) {
        // Set before the load, so a missing picture costs one attempt until FreeShared clears the
        // flag.
        s.tailLoaded = true;
        s.tail->LoadImage(kTailPicture);
    }
    return *s.tail;
}

// Clearing both members makes the next Tail() create and load again. References got from Tail()
// before this no longer hold; font and thoughts stay.
void Phrase::FreeShared() {
    Shared& s = TheShared();
    s.tail.reset();
    s.tailLoaded = false;
}

void Phrase::SetFont(KrFont* font) { TheShared().font = font; }

// Null when no font is set and there is no application; Reset then draws the bubble without text.
KrFont* Phrase::Font() {
    if (KrFont* font = TheShared().font) return font;
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? &app->m_fntComic14 : nullptr;
}

std::string Phrase::ChatterLine(const std::string& key) {
    const std::string root = GetEngineHost().RootDir();
    const KrInifile file = KrInifile::OpenString(root + kChatterFile);
    const std::string text = file.GetSectionText(key.c_str());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <= a last line without a line break is still taken; start then becomes size + 1 and
    // ends the loop. An empty section yields one empty line, which is dropped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    // A line the balloon cannot show is left out (the chatter check names it).
    std::erase_if(lines, [](const std::string& line) { return TextProblem(line, kMaxChatterLine) != nullptr; });
    // Must come before the % below, which would divide by zero.
    if (lines.empty()) return std::string();
    // The cast to an unsigned type keeps the index in range even for a negative random number.
    return lines[static_cast<std::size_t>(platform::Random()) % lines.size()];
}

void Phrase::Say(const std::string& text, int x, int y, bool literal) {
    // A fresh block, so a balloon used again pops in from tick 0, unarmed.
    m_ = Block{};
    text_ = literal ? text : ChatterLine(text);
    // Must come before the anchor is worked out: the width depends on the text.
    Reset();
    SetLayer(kLayer);
    // Invisible until the first Update starts the fade.
    SetTransparency(100);
    const int w = GetTileWidth();
    // With w = 240, x = 790 and an 800 screen the anchor becomes 800 - 120 - 18 = 662 and the
    // shift -128. An overrun on the left is not recorded here; PlaceAtAnchor deals with it.
    m_.anchorX = std::min(x, GetEngineHost().ScreenWidth() - w / 2 - PopInWidening(w));
    m_.xShift = m_.anchorX - x;
    m_.anchorY = y;
    PlaceAtAnchor();
}

// Runs from Say and again on loading, so it works from text_ alone and rebuilds the lines each
// time.
void Phrase::Reset() {
    (void)Tail();
    // The lines: split at the first "<BR>".
    lines_.clear();
    const std::size_t br = text_.find("<BR>");
    if (br == std::string::npos) {
        lines_.push_back(text_);
    } else {
        lines_.push_back(text_.substr(0, br));
        lines_.push_back(text_.substr(br + 4));
    }
    KrFont* font = Font();
    const int h = font != nullptr ? font->GetLineHeight() : 0;
    const int n = static_cast<int>(lines_.size());
    // Centres the text block on row 28: with 14-pixel lines one line starts at 21, two at 14.
    firstLineTop_ = 28 - n * h / 2;

    KrTiledOverlay* bank = BankBubble(true);
    if (bank == nullptr) return;
    CopyFrom(*bank, false);
    int widest = 0;
    if (font != nullptr)
        for (const std::string& line : lines_) widest = std::max(widest, font->TextWidth(line));
    int width = bank->GetTileWidth();
    // Ten pixels of margin on both sides, rounded down to an even width so that width / 2 is the
    // exact middle: a 301-pixel line gives 321, then 320.
    if (widest > width - 20 && widest + 20 >= 2) width = (widest + 20) & ~1;
    TakeBubble(*this, *bank, width);
    if (font != nullptr && HasImage()) {
        for (int i = 0; i < n; ++i) {
            KrTextOptions options;
            options.x = width / 2;
            options.y = firstLineTop_ + i * h;
            options.target = this;
            options.alignment = KrFont::kCentre;
            font->DrawText(nullptr, lines_[static_cast<std::size_t>(i)], options);
        }
    }
    // A balloon just opened is unarmed, so this merely notes where the pointer is, and later
    // movement is measured from there.
    CheckPointer();
}

void Phrase::SetTransparency(int percent) {
    // Refused for body and tail alike, so the two cannot drift apart.
    if (percent < 0 || percent > 100) return;
    Popup::SetTransparency(percent);
    Tail().SetTransparency(percent);
}

Phrase::TailPlace Phrase::PlaceTail(int speakerX, int bottom, double s, int tailW, int screenW) {
    // The tail's tip lies 3 pixels in from its left side, 13 right of the speaker.
    constexpr int kRight = 10, kTipIn = 3;
    TailPlace place;
    place.x = speakerX + kRight;
    // The tail overlaps the body by 7 pixels at full scale, less or more as the pop-in scales it.
    place.y = bottom - static_cast<int>(7 * s);
    if (place.x + tailW > screenW) {
        // Mirrored, the tip stays where it was.
        place.mirrored = true;
        // Speaker 770, tail 32 wide, screen 800: unmirrored it would end at 812. Mirrored it
        // starts at 755 and its tip, 28 pixels in, is at 783, still 13 right of the speaker.
        place.x = speakerX + kRight + kTipIn - (tailW - 1 - kTipIn);
    }
    // Comes last, so at the very edge staying whole wins over the tip's place.
    place.x = std::max(0, std::min(place.x, screenW - tailW));
    return place;
}

void Phrase::Draw(Pyxa::Graphics& g) {
    if (!IsEnabled()) return;
    // Done at every draw, so a balloon whose anchor moved since is brought back whole onto the
    // screen.
    PlaceAtAnchor();
    KrTiledOverlay::Draw(g);
    KrOverlay& tail = Tail();
    if (!tail.HasImage()) return;
    const double s = GetScaleX();
    // The tail is shared, so its scale, mirroring and position are set anew for the phrase being
    // drawn.
    tail.SetScale(1, s);
    // The speaker is under the centre of the balloon's own place, less the
    // shift that kept it on the screen, whether or not it was moved since.
    const int speakerX = WrittenTopLeft().x + ScaledWidth() / 2 - m_.xShift;
    const TailPlace place = PlaceTail(speakerX, GetY() + ScaledHeight(), s, tail.GetImageWidth(),
                                      GetEngineHost().ScreenWidth());
    tail.SetMirrored(place.mirrored);
    tail.SetPos(place.x, place.y);
    tail.Draw(g);
}

// The text goes before the Popup part because loading that part ends in Reset, which lays out
// text_.
bool Phrase::Serialize(SaveStream stream) {
    std::string text = text_;
    if (!KrString::Serialize(text, stream))
        return stream.loading ? Pieces::NoteLoadFailure("Balloon::Phrase: the record ends inside its text") : false;
    if (stream.loading) {
        // No line the game says is longer than a movie's.
        if (const char* problem = TextProblem(text, kMaxWrittenLine))
            return Pieces::NoteLoadFailure(std::string("Balloon::Phrase: its text does not fit a balloon: ") + problem);
        text_ = std::move(text);
    }
    return Popup::Serialize(stream);
}

// --- Thought

std::string Thought::PictureName(int n) {
    char name[96];
    std::snprintf(name, sizeof name, "sprites\\balloons\\glorp_thoughts\\thought_%02d.png", n);
    return name;
}

// Stops at the first number that is missing, so a gap hides the pictures after it. Index 0 holds
// picture 1.
int Thought::LoadImages() {
    Shared& s = TheShared();
    s.thoughts.clear();
    for (int n = 1; n <= kMaxPictures; ++n) {
        auto picture = std::make_unique<KrOverlay>(31);
        if (!picture->LoadImage(PictureName(n)) || picture->IsImageMissing()) break;
        s.thoughts.push_back(std::move(picture));
    }
    return static_cast<int>(s.thoughts.size());
}

// Balloons already open keep their look: Reset drew the thought into their own picture.
void Thought::FreeImages() { TheShared().thoughts.clear(); }
int Thought::ImageCount() { return static_cast<int>(TheShared().thoughts.size()); }

KrOverlay* Thought::GetImage(int n) {
    Shared& s = TheShared();
    if (n < 0 || n >= static_cast<int>(s.thoughts.size())) return nullptr;
    return s.thoughts[static_cast<std::size_t>(n)].get();
}

void Thought::Show(int x, int y, bool firstPicture, int thinkerX) {
    m_ = Block{};
    m_.anchorX = x;
    m_.anchorY = y;
    // Before Reset, which draws the cloud by the side chosen here.
    MirrorIfLeavingOnTheRight(thinkerX);
    const int count = ImageCount();
    // Without loaded pictures the index is 0, GetImage answers null and the cloud stays empty.
    picture_ = firstPicture ? 0 : (count > 0 ? platform::Random() % count : 0);
    Reset();
    SetLayer(kLayer);
    PlaceAtAnchor();
}

bool Thought::MirrorIfLeavingOnTheRight(int thinkerX) {
    KrTiledOverlay* bank = BankBubble(false);
    if (bank == nullptr) return false;
    const int x = m_.anchorX;
    const int w = bank->GetTileWidth();
    // The anchor reflected about the thinker: thinker 580 and anchor 700 give 460.
    const int other = 2 * thinkerX - x;
    // For a 200-wide cloud at 700 the right edge with the pop-in is 815, past 800, so it moves.
    // When the reflection is not further left it stays; that covers the short Show, where thinker
    // and anchor are the same x.
    if (x - w / 2 + w + PopInWidening(w) <= GetEngineHost().ScreenWidth() || other >= x) return false;
    m_.anchorX = other;
    m_.xShift = other - x;
    return true;
}

void Thought::PlaceLoaded(int thinkerX) {
    // A cloud already mirrored is not reflected a second time. After a move the picture must be
    // drawn again, since its side changed.
    if (!Mirrored() && MirrorIfLeavingOnTheRight(thinkerX)) Reset();
    PlaceAtAnchor();
}

void Thought::Reset() {
    KrTiledOverlay* bank = BankBubble(false);
    if (bank == nullptr) return;
    CopyFrom(*bank, false);
    const int width = bank->GetTileWidth();
    // Gives the balloon its own picture first, which MirrorColumns then overwrites column by
    // column.
    TakeBubble(*this, *bank, width);
    if (Mirrored() && HasImage()) MirrorColumns(*this, *bank);
    KrOverlay* picture = GetImage(picture_);
    if (picture == nullptr || !HasImage() || !picture->HasImage()) return;
    const int w = picture->GetImageWidth();
    const int h = picture->GetImageHeight();
    // The cloud's middle, on the mirrored side when the cloud is.
    const int middle = Mirrored() ? width - 1 - kPictureX : kPictureX;
    KrOverlay::ComposeAt(KrRect{0, 0, w, h}, middle - w / 2, kPictureY - h / 2, *this, *picture, 2);
}

bool Thought::Serialize(SaveStream stream) {
    std::int32_t picture = picture_;
    if (!Kr::SerializeValue(picture, stream))
        return stream.loading ? Pieces::NoteLoadFailure("Balloon::Thought: the record ends inside its picture index")
                              : false;
    if (stream.loading) {
        // The limit is the highest possible number, not the count loaded, so a save still opens
        // with fewer pictures. -1 is the index of a thought not shown yet.
        if (picture < -1 || picture >= kMaxPictures)
            return Pieces::NoteLoadFailure("Balloon::Thought: its picture index " + std::to_string(picture) +
                                           " is outside -1.." + std::to_string(kMaxPictures - 1));
        picture_ = picture;
    }
    return Popup::Serialize(stream);
}

// The names must equal what SavedClassName answers, or a saved balloon cannot be made again.
std::unique_ptr<Popup> MakeByName(const std::string& className) {
    if (className == "Balloon::Phrase") return std::make_unique<Phrase>();
    if (className == "Balloon::Thought") return std::make_unique<Thought>();
    return nullptr;
}

}  // namespace Balloon
