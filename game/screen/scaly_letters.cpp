/*
 * Turns a short text into letter sprites that appear one after another, shrink from up to three
 * times their size, splash and slide down a little with a splat. LoadImages fills a table of glyph
 * pictures, MakeText measures and centres each line with them and makes the sprites, and StepAll
 * moves the sprites on by one update. Images must be loaded before text is made, since a glyph
 * without a picture measures 0 wide. The glyph table and the letter list are shared by all the
 * functions of the namespace.
 */
#include "game/screen/scaly_letters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/overlays/engine_host.h"
#include "foundation/files/file_object.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/screen_draw.h"
#include "game/screen/screen_effects.h"

namespace {

constexpr const char* kGlyphFolder = "font\\scaly_letters\\1\\";
constexpr const char* kSplatSound = "sfx/splat.ogg";
constexpr int kOffScreen = -1000;
constexpr int kSplashSystem = 1;

// Both belong to the application: they go with it (app_caches.h), and a
// later application loads its own glyphs and makes its own letters.
std::array<std::unique_ptr<KrOverlay>, 256>& Glyphs() {
    static AppCache<std::array<std::unique_ptr<KrOverlay>, 256>> glyphs(AppCacheScope::kApplication);
    return glyphs.Get();
}

std::vector<std::shared_ptr<KrScalyLogicSprite>>& List() {
    static AppCache<std::vector<std::shared_ptr<KrScalyLogicSprite>>> letters(AppCacheScope::kApplication);
    return letters.Get();
}

// Opens the file through the same path the engine gives for the picture name, so that LoadGlyph
// can pass over characters that have no picture.
bool PictureExists(const std::string& name) {
    const FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(GetEngineHost().GetPicturePath(name)));
    return KrFileLockedIsOpen(file);
}

void LoadGlyph(unsigned char code, const std::string& name) {
    if (!PictureExists(name)) return;
    KrOverlay& glyph = ScalyLetters::Glyph(code);
    if (glyph.LoadImage(name) && glyph.HasImage()) glyph.PrepareImageBits();
}

int GlyphWidth(unsigned char code) {
    KrOverlay& glyph = ScalyLetters::Glyph(code);
    return glyph.HasImage() ? glyph.GetImageWidth() : 0;
}

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\n\r";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // The last non-blank exists because a first one was found. For two blanks, AB and a blank,
    // first is 2 and last is 3, which gives a length of 2.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

using ScreenDraw::Trunc;

}  // namespace

// ===================================================================== Splat

Splat::Splat() : KrSprite(kLayer, true) {}

void Splat::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    // Frames 0 and 1 are the splatter alone. From frame 2 a drip is added, its tiles counted from
    // 0, and it stays at the landing point while the splatter moves down by offset.
    if (frame > 1) {
        ScreenDraw::Look drip;
        drip.tile = frame - 2;
        ScreenDraw::Centered(g, &bank->ScalyDripping, x, y - 10, drip);
    }
    ScreenDraw::Look splatter;
    splatter.tile = frame;
    ScreenDraw::Centered(g, &bank->ScalySplatter, x, y + offset, splatter);
}

// ===================================================================== Letter

KrScalyLogicSprite::KrScalyLogicSprite() : KrSprite(1, true) {
    // Drawn per letter, so neighbours slide different distances and leave different splats.
    slideDistance = RandomInt(20, 30);
    splatFrame = RandomInt(2, 6);
    splat = std::make_unique<Splat>();
    splat->SetLayer(Splat::kLayer);
}

KrScalyLogicSprite::~KrScalyLogicSprite() = default;

// Runs the phases delay, mark, zoom and slide in that order. Each phase sets the count of the next
// when its own runs out, and the early returns keep it to one phase per update.
void KrScalyLogicSprite::Step() {
    if (delay.count > 0) {
        if (!delay.Step()) {
            splat->x = centerX;
            // The mark is shown where the letter will come to rest after its slide, not where it
            // lands.
            splat->y = y + slideDistance;
            mark.count = kMarkUpdates;
        }
        return;
    }
    if (mark.count > 0) {
        if (mark.Step())
            splat->frame = mark.count >= 5 ? 0 : 1;
        else
            zoom.count = kZoomUpdates;
        return;
    }
    if (zoom.count > 0) {
        if (zoom.Step()) {
            // t reaches 1 at count 1, so the letter is at full size and opacity before the landing
            // step. Halfway, t = 0.5 gives a scale of 2 and an opacity of 100 x 0.25 = 25.
            const double t = 1.0 - (zoom.count - 1) / static_cast<double>(kZoomUpdates);
            SetCenter(centerX, y);
            SetScale(3.0 - 2.0 * t, 3.0 - 2.0 * t);
            opacity_ = Trunc(100.0 * t * t);
            SetTransparency(100 - opacity_);
            return;
        }
        // Landed.
        Overlays* bank = Pieces::Bank();
        ScreenEffects::Burst({kSplashSystem, ScreenEffects::Emitter::kTinySplash, ScreenEffects::Particle::kDroplet,
                              bank != nullptr ? &bank->GlorpDroplet[kWhite] : nullptr, centerX, y});
        ScreenEffects::PlaySound(kSplatSound);
        splat->frame = splatFrame;
        splat->x = centerX;
        // Back up to the landing point; the slide's offset then carries the splat down to the
        // place of the mark.
        splat->y = y;
        slide.count = kSlideUpdates;
        return;
    }
    if (slide.count > 0 && slide.Step()) {
        const double t = 1.0 - (slide.count - 1) / static_cast<double>(kSlideUpdates);
        // Measured from the landing point each time, not added up, so truncation cannot
        // accumulate: with a distance of 24, t = 0.5 gives 12 and t = 1 gives exactly 24.
        const int d = Trunc(t * slideDistance);
        splat->offset = d;
        SetCenter(centerX, y + d);
    }
}

// ===================================================================== Table and list

namespace ScalyLetters {

// Makes an empty overlay on first use, so a code without a picture still yields a valid reference.
// ClearImages destroys the overlays, and references taken earlier must not be used after it.
KrOverlay& Glyph(unsigned char code) {
    std::unique_ptr<KrOverlay>& slot = Glyphs()[code];
    if (!slot) slot = std::make_unique<KrOverlay>(KrOverlay::kBackLayer);
    return *slot;
}

void LoadImages() {
    for (char c = 'A'; c <= 'Z'; ++c) LoadGlyph(static_cast<unsigned char>(c), std::string(kGlyphFolder) + c + ".png");
    for (char c = '0'; c <= '9'; ++c) LoadGlyph(static_cast<unsigned char>(c), std::string(kGlyphFolder) + c + ".png");
    for (int code = 0; code < 256; ++code) {
        const bool named = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        // The codes a to z get no picture, so small letters in a text take no width.
        if (named || (code >= 'a' && code <= 'z')) continue;
        // Room for exactly one name: X21.png, for code 33, has 7 characters plus the closing zero.
        char file[8];
        std::snprintf(file, sizeof file, "X%02X.png", code);
        LoadGlyph(static_cast<unsigned char>(code), std::string(kGlyphFolder) + file);
    }
}

void ClearImages() {
    for (auto& glyph : Glyphs()) glyph.reset();
}

void MakeText(std::string_view text, int y) {
    int lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    // A text with too many lines is dropped whole, and the letters already in the list stay.
    if (lines > kMaxLines) return;
    auto& list = List();
    std::size_t n = 0;
    int lineY = y;
    std::size_t start = 0;
    // The <= lets an empty text or a final line break make one last, empty pass. On the last line
    // end is text.size(), so start passes it and the loop stops.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Trim(text.substr(start, end - start));
        int width = 0;
        for (char c : line) width += c == ' ' ? kSpaceWidth : GlyphWidth(static_cast<unsigned char>(c));
        const CauldraGrid& grid = Pieces::CurrentGrid();
        int pen = grid.grid_x_origin + (grid.square_size * 6) / 2 - width / 2;
        for (char ch : line) {
            if (ch == ' ') {
                pen += kSpaceWidth;
                continue;
            }
            const auto code = static_cast<unsigned char>(ch);
            const int w = GlyphWidth(code);
            auto letter = std::make_shared<KrScalyLogicSprite>();
            letter->CopyAttributes(Glyph(code));
            letter->SetTiles(1, 1, 1);
            letter->SetPos(kOffScreen, kOffScreen);
            letter->SetLayer(KrScalyLogicSprite::kLayer);
            letter->SetScrollsWithPlane(false);
            letter->centerX = pen + w / 2;
            letter->y = lineY;
            // Letters start 10 updates apart: 1, 11, 21 and so on, counted across lines and
            // without spaces. The 1 matters, as a delay of 0 would skip the step that starts the
            // mark.
            letter->delay.count = 1 + 10 * static_cast<std::int32_t>(n);
            letter->splat->x = kOffScreen;
            letter->splat->y = kOffScreen;
            // Letters fill the list from slot 0 and replace what was there; slots beyond the new
            // text keep their letters.
            if (n >= list.size()) list.resize(n + 1);
            list[n] = std::move(letter);
            pen += w;
            ++n;
        }
        lineY += kLineSpacing;
        start = end + 1;
    }
}

void StepAll() {
    // Reads the list and its size afresh on each pass, because a step may change it.
    for (std::size_t i = 0; i < List().size(); ++i) {
        // Held while stepped, in case a step empties the list.
        const std::shared_ptr<KrScalyLogicSprite> letter = List()[i];
        if (letter) letter->Step();
    }
}

void Clear() { List().clear(); }

const std::vector<std::shared_ptr<KrScalyLogicSprite>>& Letters() { return List(); }

}  // namespace ScalyLetters
