// The screen inventory: the program, started through its own start-up,
// brought to every screen a player meets; each is listed, checked (see
// screen_inventory.h) and photographed into KR_SCREENS_DIR, with a contact
// sheet of them all.  The tests run in any order: once every test of a pass
// has run, what the pass showed is judged (every dialog, popup and picture
// shown or with its reason) and what it found is held against the short
// table of faults known to be open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <iostream>
#include <map>
#include <vector>

#include "engine/overlays/overlay_listing.h"
#include "engine/text/text_box.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/dd_image.h"
#include "game/app/overlays.h"
#include "engine/widgets/dx_dialog.h"
#include "game/app/awards.h"
#include "game/app/dialog_kit.h"
#include "game/app/difficulty.h"
#include "game/app/message_box.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/awards_dialog.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/intro.h"
#include "game/frontend/location_selector.h"
#include "game/frontend/player_dialogs.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/vuzivedor.h"
#include "game/pieces/balloon.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/screen/combo_pointer_query.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/factory_guide.h"
#include "game/screen/puzzle_select.h"
#include "game/testing/game_harness.h"
#include "game/testing/screen_inventory.h"

namespace {

using game_testing::AreaOf;
using game_testing::DialogTextOf;
using game_testing::DrawnBy;
using game_testing::Finding;
using game_testing::GameHarness;
using game_testing::Mark;
using game_testing::OpaqueOf;
using game_testing::ScreenInventory;
using game_testing::ScreenMask;
using game_testing::ScreenRules;

using Find = std::function<KrOverlay*()>;

// The rectangle of what the finder finds (empty when nothing).
std::function<KrRect()> RectOf(Find find) {
    // The finder runs at each call, not when the rule is built, because rules are put together
    // before the dialog they ask about is open. A finder that comes back empty gives a rectangle
    // of no size, so nothing is read through a null pointer.
    return [find] {
        KrOverlay* o = find();
        return o != nullptr ? o->GetRect() : KrRect{0, 0, 0, 0};
    };
}

// The clock's face as a picture of its own where the timer draws it; false
// when the timer shows no clock.
bool PlaceClockFace(Playing& playing, KrOverlay& face) {
    // The clock asked of the timer is one of the bank's own overlays, as the last test shows by
    // comparing it with the Overlays members, so it is copied into the caller's face and never
    // moved itself. On false the face is left untouched, and both callers answer with an empty
    // mask.
    GlorpTimer& timer = playing.m_Timer;
    KrOverlay* clock = timer.reveal.Clock();
    if (clock == nullptr || !timer.IsShown() || !timer.IsEnabled()) return false;
    face.CopyAttributes(*clock);
    face.SetLayer(timer.GetLayer());
    // The attributes copied may carry a scale of the moment, so it is set back to 1 before the
    // face is used as a measure. The place comes from the timer's own constants, which say where
    // the dial is drawn.
    face.SetScale(1.0, 1.0);
    face.SetPos(GlorpTimer::kClockX, timer.clockY);
    face.Enable();
    return true;
}

// The screen with the timer's face alone where the timer stands.
game_testing::Frame DrawnWithFaceOnly(GameHarness& game, Playing& playing, KrOverlay& face) {
    // The timer goes out for one frame and the face comes in at the same place. The timer is
    // enabled afterwards without asking what it was before; that holds because the callers come
    // here only when PlaceClockFace has found it enabled.
    playing.m_Timer.Disable();
    face.Show();
    game_testing::Frame frame = game.DrawFrame();
    face.Hide();
    playing.m_Timer.Enable();
    return frame;
}

// The clock's time on the play screen: what the timer draws beyond its face.
Mark ClockTime(Playing& playing) {
    return Mark{"the clock's time", [&playing](GameHarness& game) {
                    KrOverlay face(31);
                    if (!PlaceClockFace(playing, face)) return ScreenMask{};
                    // The order matters: the frame with the timer is drawn first, then the one
                    // where the bare face replaces it. Dial and rim are the same in both and
                    // cancel out, so the pixels that differ are the time.
                    const game_testing::Frame with = game.DrawFrame();
                    return ScreenMask::Between(with, DrawnWithFaceOnly(game, playing, face));
                }};
}

// The clock's dial where the timer draws it: on each row, the run from the
// first to the last pixel of the dial's own colour (the colour at its
// middle), the rim left out.
Mark ClockDial(Playing& playing) {
    return Mark{"the clock's dial", [&playing](GameHarness& game) {
                    KrOverlay face(31);
                    if (!PlaceClockFace(playing, face)) return ScreenMask{};
                    // The frame with the bare face is used, so the time is not painted over the
                    // middle, where the dial's colour is read.
                    const game_testing::Frame drawn = DrawnWithFaceOnly(game, playing, face);
                    const KrRect r = face.GetRect();
                    const std::uint32_t middle = drawn.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                    const auto dial = [&](int x, int y) {
                        // A pixel counts when it lies on the face's picture and its three colour
                        // channels are each within 64 of the middle's. With a middle channel of
                        // 255, a pixel of 191 still belongs to the dial and one of 190 does not.
                        // The top byte is not compared.
                        if (!face.HitTest(KrPoint{x, y}, 33)) return false;
                        const std::uint32_t c = drawn.At(x, y);
                        for (int shift = 0; shift < 24; shift += 8)
                            if (std::abs(static_cast<int>((c >> shift) & 0xFFu) - static_cast<int>((middle >> shift) & 0xFFu)) > 64)
                                return false;
                        return true;
                    };
                    ScreenMask mask;
                    // The rectangle is cut to the 800 by 600 screen, so no pixel outside the frame
                    // is asked for when the clock hangs over an edge.
                    for (int y = std::max(0, r.top); y < std::min(600, r.bottom); ++y) {
                        int first = -1, last = -1;
                        for (int x = std::max(0, r.left); x < std::min(800, r.right); ++x)
                            if (dial(x, y)) {
                                if (first < 0) first = x;
                                last = x;
                            }
                        // Filling from first to last closes the gaps that marks painted on the
                        // dial leave: dial pixels at 10, 11 and 15 give the run 10 to 15. On a row
                        // with no dial pixel, first stays -1 and the loop does not start.
                        for (int x = first; first >= 0 && x <= last; ++x) mask.Set(x, y);
                    }
                    return mask;
                }};
}

// The digits of the play screen's score display, with the pieces given
// taken away.
Mark ScoreDigits(Playing& playing, std::vector<Find> without = {}) {
    return Mark{"the score's digits", [&playing, without](GameHarness& game) {
                    // Only the pieces that were enabled go on this list, so the loop at the end
                    // does not switch on something that was off before the measure.
                    std::vector<KrOverlay*> hidden;
                    for (const Find& f : without)
                        if (KrOverlay* o = f(); o != nullptr && o->IsEnabled()) {
                            o->Disable();
                            hidden.push_back(o);
                        }
                    const game_testing::Frame with = game.DrawFrame();
                    // The display is drawn a second time with an empty font, and the difference of
                    // the two frames is its digits. From here on "without" names the second frame
                    // and hides the list of finders of the same name, which the loop above has
                    // finished with.
                    KrFont none;
                    playing.m_ScoreDisplay.SetFont(&none);
                    const game_testing::Frame without = game.DrawFrame();
                    // The font is a local object, so the display has to let go of its address
                    // before the function ends.
                    playing.m_ScoreDisplay.SetFont(nullptr);
                    for (KrOverlay* o : hidden) o->Enable();
                    return ScreenMask::Between(with, without);
                }};
}

// Every pixel of the marks.
Mark Joined(const std::string& name, std::vector<Mark> marks) {
    // The marks are held by value, so the joined mark can outlive the list it was made from. Each
    // part is measured in turn, drawing its own frames where it needs them, so the parts should
    // not move between one measure and the next.
    return Mark{name, [marks](GameHarness& game) {
                    ScreenMask all;
                    for (const Mark& m : marks) {
                        const ScreenMask one = m.pixels(game);
                        for (int y = one.Box().top; y < one.Box().bottom; ++y)
                            for (int x = one.Box().left; x < one.Box().right; ++x)
                                if (one.At(x, y)) all.Set(x, y);
                    }
                    return all;
                }};
}


// What a balloon draws: its own opaque pixels, and those of the pieces it
// draws beside itself (its tail): the pixels that change when it is not
// drawn and stay the same from one drawing to the next (a beam's flicker
// drawn over it left out).
Mark BalloonShape(Find find) {
    return Mark{"the balloon", [find](GameHarness& game) {
                    KrOverlay* balloon = find();
                    if (balloon == nullptr || !balloon->IsEnabled()) return ScreenMask{};
                    // The mask starts from the balloon's own opaque pixels, so it has a shape even
                    // when flicker hides part of what changes on the screen. The frames below only
                    // add to it.
                    ScreenMask mask = OpaqueOf("the balloon", find).pixels(game);
                    std::vector<game_testing::Frame> with;
                    // Eight frames of the untouched screen: the first is the reference, and the
                    // seven after it show which pixels change by themselves while the balloon
                    // stays where it is.
                    for (int k = 0; k < 8; ++k) with.push_back(game.DrawFrame());
                    balloon->Disable();
                    const game_testing::Frame without = game.DrawFrame();
                    balloon->Enable();
                    std::vector<ScreenMask> flicker;
                    for (std::size_t k = 1; k < with.size(); ++k) flicker.push_back(ScreenMask::Between(with[0], with[k]));
                    // Pixels that differ between the reference and the frame drawn without the
                    // balloon are the balloon and whatever it draws along with itself. One that
                    // also differed in any of the seven flicker masks proves nothing and is left
                    // out.
                    const ScreenMask drawn = ScreenMask::Between(with[0], without);
                    for (int y = drawn.Box().top; y < drawn.Box().bottom; ++y)
                        for (int x = drawn.Box().left; x < drawn.Box().right; ++x) {
                            bool steady = drawn.At(x, y);
                            for (const ScreenMask& f : flicker) steady = steady && !f.At(x, y);
                            if (steady) mask.Set(x, y);
                        }
                    // The tail where the balloon drew it last.
                    const ScreenMask tail = OpaqueOf("the tail", [] { return &Balloon::Phrase::Tail(); }).pixels(game);
                    // The tail is a single object shared by all phrases, so it may still stand
                    // where another balloon left it. It is taken as this balloon's when at least
                    // half its opaque pixels lie in the changed area: a tail of 40 pixels needs 20
                    // of them there.
                    if (!tail.Empty() && tail.Common(drawn) * 2 >= tail.Count())
                        for (int y = tail.Box().top; y < tail.Box().bottom; ++y)
                            for (int x = tail.Box().left; x < tail.Box().right; ++x)
                                if (tail.At(x, y)) mask.Set(x, y);
                    return mask;
                }};
}

// A balloon's words: what changes when the balloon writes them in the
// colour of its fill (its commonest colour), so that it keeps its size.
Mark BalloonWords(std::function<Balloon::Phrase*()> find) {
    return Mark{"the balloon's words", [find](GameHarness& game) {
                    Balloon::Phrase* phrase = find();
                    // The cast gives null when the font in use is of another kind. The words then
                    // cannot be recoloured, and the mark is empty.
                    auto* font = dynamic_cast<KrMonoFont*>(Balloon::Phrase::Font());
                    // Two pixels are taken off all round so that the balloon's outline counts
                    // neither as its fill colour nor as part of its words.
                    const ScreenMask body = OpaqueOf("the balloon", [phrase] { return phrase; }).pixels(game).Eroded(2);
                    if (phrase == nullptr || font == nullptr || body.Empty()) return ScreenMask{};
                    const game_testing::Frame with = game.DrawFrame();
                    // Seven further frames are held against the first, and a pixel that changes in
                    // one of them is noted as flicker. Without this a beam passing over the
                    // balloon would be taken for words.
                    ScreenMask flicker;
                    for (int k = 0; k < 7; ++k) {
                        const ScreenMask changing = ScreenMask::Between(with, game.DrawFrame());
                        for (int y = changing.Box().top; y < changing.Box().bottom; ++y)
                            for (int x = changing.Box().left; x < changing.Box().right; ++x)
                                if (changing.At(x, y)) flicker.Set(x, y);
                    }
                    // The colours are counted with the top byte cut off, so that pixels of one
                    // colour fall together whatever that byte holds. On a tie the lower colour
                    // value wins, because the map runs in rising order and only a larger count
                    // replaces the leader.
                    std::map<std::uint32_t, int> counts;
                    for (int y = body.Box().top; y < body.Box().bottom; ++y)
                        for (int x = body.Box().left; x < body.Box().right; ++x)
                            if (body.At(x, y)) ++counts[with.At(x, y) & 0xFFFFFFu];
                    std::uint32_t fill = 0;
                    int most = 0;
                    for (const auto& [colour, n] : counts)
                        if (n > most) most = n, fill = colour;
                    // A copy of the font in use, with the colour alone changed: the words keep
                    // their widths and line breaks, so the balloon comes out the same size and the
                    // two frames differ just where letters stand.
                    KrMonoFont unseen(*font);
                    unseen.SetColour(fill);
                    const std::string text = phrase->Text();
                    // The phrase's sideways shift is taken off its anchor, so that saying the text
                    // again puts the balloon back where it stands and does not shift it a second
                    // time.
                    const int x = phrase->Anchor().x - phrase->State().xShift, y = phrase->Anchor().y;
                    // Said again as it stands: its size, its fade and its tint kept.
                    const double sx = phrase->GetScaleX(), sy = phrase->GetScaleY();
                    const std::uint32_t tint = phrase->GetTint();
                    // The top byte of the tint turned into a percentage of transparency: 255 gives
                    // 0, 128 gives 50 and 0 gives 100, with the division rounding down.
                    const int transparency = 100 - static_cast<int>((tint >> 24) * 100 / 255);
                    // Size, fade and tint are set after Say, since they have to survive the
                    // balloon being started over. The tint comes last, with the exact value read
                    // above, after the percentage that was rounded.
                    const auto sayAgain = [&] {
                        phrase->Say(text, x, y, true);
                        phrase->SetScale(sx, sy);
                        phrase->SetTransparency(transparency);
                        phrase->SetTint(tint);
                    };
                    // The phrases' font is shared by them all, so it is swapped for a single frame
                    // and then given back. The second sayAgain puts the words back in their own
                    // colour for the picture taken later, and the local font is let go before it
                    // dies.
                    Balloon::Phrase::SetFont(&unseen);
                    sayAgain();
                    const game_testing::Frame without = game.DrawFrame();
                    Balloon::Phrase::SetFont(nullptr);
                    sayAgain();
                    const ScreenMask changed = ScreenMask::Between(with, without);
                    ScreenMask words;
                    // A pixel is part of the words when it is inside the eroded balloon, changed
                    // with the font's colour and never flickered. The three tests together keep
                    // the outline, the background and passing effects out of the mask.
                    for (int y = body.Box().top; y < body.Box().bottom; ++y)
                        for (int x = body.Box().left; x < body.Box().right; ++x)
                            if (body.At(x, y) && changed.At(x, y) && !flicker.At(x, y)) words.Set(x, y);
                    return words;
                }};
}

// The pixels of a balloon's own picture (alpha above 32), or where it
// differs from the bank's picture it was made from, where the balloon stands.
ScreenMask BalloonPixels(const KrOverlay& balloon, const KrOverlay* bank, bool differing) {
    // Nothing is drawn here: the two pictures are compared in memory and the result is moved to
    // the balloon's place on the screen. An empty mask comes back when either picture is not
    // there.
    ScreenMask mask;
    Pyxa::DDImage* own = balloon.GetImage();
    Pyxa::DDImage* from = bank != nullptr ? bank->GetImage() : nullptr;
    if (own == nullptr || from == nullptr) return mask;
    const std::uint32_t* ownBits = own->GetBits();
    const std::uint32_t* fromBits = from->GetBits();
    const KrRect src = bank->GetSourceRect();
    const KrRect at = balloon.GetRect();
    // The smaller of the two sizes is used in each direction, so neither buffer is read beyond its
    // edge when the balloon's picture and the bank's part differ in size.
    const int w = std::min(own->GetWidth(), src.right - src.left), h = std::min(own->GetHeight(), src.bottom - src.top);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bank's picture can be one part of a larger sheet, so its pixel is found from the
            // source rectangle and the whole sheet's width. The balloon's own picture starts at
            // its first pixel.
            const std::uint32_t b = fromBits[static_cast<std::size_t>(src.top + y) * from->GetWidth() + src.left + x];
            const std::uint32_t o = ownBits[static_cast<std::size_t>(y) * own->GetWidth() + x];
            // The shape is read from the bank's alpha, and the balloon's own bits do not come into
            // it. They matter in the other mode, where a pixel is on when one of its four
            // channels, alpha included, is more than 24 away from the bank's.
            bool on = (b >> 24) > 32;
            if (differing) {
                on = false;
                for (int shift = 0; shift < 32; shift += 8)
                    on = on || std::abs(static_cast<int>((o >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 24;
            }
            // Picture pixels go to screen pixels one for one from the balloon's corner. The result
            // fits the screen only for a balloon at scale 1, which is why the thought test sets
            // that scale before it measures.
            if (on) mask.Set(at.left + x, at.top + y);
        }
    return mask;
}


// The file's picture where the screen draws it unchanged inside the area:
// its opaque pixels at the place they match best, when they match.
Mark PictureFound(const std::string& file, std::function<KrRect()> area) {
    return Mark{"the picture " + file, [file, area](GameHarness& game) {
                    ScreenMask mask;
                    // The picture is read from the game's folder at each measure. When it cannot
                    // be loaded, or has no fully opaque pixel, the mask stays empty and the check
                    // sees a picture that was not found.
                    const ImageLib::ImagePtr picture = ImageLib::LoadPng(KR_GAME_DIR "/Pictures/" + file);
                    if (!picture) return mask;
                    const int w = picture->GetWidth(), h = picture->GetHeight();
                    std::vector<std::pair<KrPoint, std::uint32_t>> solid;
                    // Only pixels of full alpha are compared, since the others are mixed with
                    // whatever lies behind them and would not match the file's colours.
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            if (const std::uint32_t c = picture->GetBits()[static_cast<std::size_t>(y) * w + x]; (c >> 24) == 0xFF)
                                solid.push_back({KrPoint{x, y}, c});
                    if (solid.empty()) return mask;
                    const game_testing::Frame frame = game.DrawFrame();
                    const KrRect r = area();
                    const auto gap = [](std::uint32_t a, std::uint32_t b) {
                        int most = 0;
                        for (int shift = 0; shift < 24; shift += 8)
                            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
                        return most;
                    };
                    // The picture has to fit wholly inside both the area and the frame. With an
                    // area 100 high and a picture 30 high, the top can move from 0 to 70 within
                    // it; an area smaller than the picture gives no place to try.
                    for (int top = std::max(0, r.top); top + h <= std::min(frame.height, r.bottom); ++top)
                        for (int left = std::max(0, r.left); left + w <= std::min(frame.width, r.right); ++left) {
                            bool same = true;
                            // At each place a spread of the opaque pixels is tested, at most 64 of
                            // them, to keep the search quick. With 640 opaque pixels the step is 1
                            // + 10 = 11, so 59 are looked at. The first pixel more than 8 off in a
                            // channel ends the trial.
                            for (std::size_t i = 0; i < solid.size() && same; i += 1 + solid.size() / 64)
                                same = gap(frame.At(left + solid[i].first.x, top + solid[i].first.y), solid[i].second) <= 8;
                            if (!same) continue;
                            // The first place that passes is taken, searching from the top row
                            // down and from left to right, and the whole set of opaque pixels is
                            // marked there, not just the ones tested.
                            for (const auto& [p, c] : solid) mask.Set(left + p.x, top + p.y);
                            return mask;
                        }
                    return mask;
                }};
}

// A thumbnail's column of stars where it draws them.
Mark StarColumn(PuzzleSelect::Thumbnail& card, KrTiledOverlay& star) {
    // The star is one overlay of the bank used for all the cards, so it is moved to this card's
    // places, asked for its pixels and put back. No frame is drawn meanwhile. Card and star are
    // held by reference and have to outlive the mark.
    return Mark{"the stars of card " + std::to_string(card.puzzle), [&card, &star](GameHarness&) {
                    ScreenMask mask;
                    const int x = star.GetX(), y = star.GetY();
                    const bool enabled = star.IsEnabled();
                    star.Enable();
                    for (int f = 0; f < 3; ++f) {
                        // Three stars one under the other, each 6 pixels closer than its tile is
                        // high, so that they overlap. With a tile height of 20 they would start
                        // 38, 52 and 66 below the card's top.
                        star.SetPos(card.GetX() + 65, card.GetY() + 38 + f * (star.GetTileHeight() - 6));
                        const KrRect r = star.GetRect();
                        for (int py = r.top; py < r.bottom; ++py)
                            for (int px = r.left; px < r.right; ++px)
                                if (star.HitTest(KrPoint{px, py}, 33)) mask.Set(px, py);
                    }
                    // Position and enabled state go back as they were found, since the next card's
                    // measure and the game's own drawing use the same overlay.
                    star.SetPos(x, y);
                    if (!enabled) star.Disable();
                    return mask;
                }};
}

// Faults seen on screens that are being fixed now, each with the item of
// the report that tracks it: a finding of the screen and check is expected
// while its entry is here, and an entry whose finding is gone must go.
// A screen of "*" is every screen; a finding is known when its detail holds
// the entry's words.
struct KnownFault {
    // Compared as a whole with the name given to Take, unless it is the star.
    const char* screen;
    // Has to equal the finding's check name exactly; only the words below are looked for inside a
    // longer text.
    const char* check;
    const char* words;
    // Not used for matching. It is printed when the entry's finding is no longer seen, to lead the
    // reader to the report's item.
    const char* item;
};
// With no entry here, whatever the inventory finds fails the pass.
const std::vector<KnownFault> kKnownFaults{};


// ---- What the inventory never shows.

// The file of the dialogs, popups and pictures the inventory never shows,
// each with its reason: "class Name: reason" or "picture path: reason".
const char* const kUnshownFile = KR_SOURCE_DIR "/game/testing/screen_inventory_unshown.txt";

// A file that cannot be opened gives an empty map, which the judging at the end refuses at once.
// If an entry appears twice, the later reason replaces the earlier.
std::map<std::string, std::string> UnshownWithReasons() {
    std::map<std::string, std::string> reasons;
    std::ifstream in(kUnshownFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The line is split at the first colon followed by a space, so "class Foo: opened by hand"
        // gives the key "class Foo" and the rest as its reason. A "::" inside a name does not
        // split it, and a line without the separator is passed over.
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        reasons[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return reasons;
}

std::string LastName(const std::string& name) {
    // "A::B::C" becomes "C", and a name without a scope stays as it is. Classes are compared by
    // this last part everywhere, so two nested classes with the same last name count as one.
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// The game's dialog and popup classes, read from its sources: every class
// deriving (through any others) from the engine's dialog or the launcher's,
// and every class of a popup (named so, or deriving from one).
std::set<std::string> DialogAndPopupClasses() {
    // From a class's name to the last names of its bases. Declarations of one name in different
    // files add to the same list.
    std::map<std::string, std::vector<std::string>> bases;
    // This is a search over the text and no parser: it finds "class" or "struct", a name, a colon
    // and a base list up to the opening brace. A class without bases is not recorded, and so is
    // not listed even if its name says popup.
    const std::regex declaration(R"((?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)");
    // Applied to the base list, each match gives one base in its first group, with the access word
    // and the template arguments dropped: "public Foo::Bar<int>" gives "Foo::Bar".
    const std::regex base(R"((?:public|protected|private)?\s*([\w:]+)(?:<[^>]*>)?)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KR_SOURCE_DIR "/game")) {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        // Test code is left out, so a dialog that exists just for a test does not have to appear
        // on a screen. The engine's folder is not searched at all; its dialog classes are known by
        // name below.
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp") ||
            path.find("/testing/") != std::string::npos || path.find("_test.cpp") != std::string::npos)
            continue;
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
            const std::string list = (*it)[2];
            for (std::sregex_iterator b(list.begin(), list.end(), base); b != end; ++b)
                if (!(*b)[1].str().empty()) bases[(*it)[1]].push_back(LastName((*b)[1]));
        }
    }
    // Climbs from a class through its bases until it meets one of the two dialog classes or a name
    // with "Popup" in it. The depth limit stops a loop, which can arise when two classes share a
    // last name and so seem to derive from each other.
    const std::function<bool(const std::string&, int)> isOne = [&](const std::string& name, int depth) {
        if (name == "KrDxDialog" || name == "KrLauncherDialog" || name.find("Popup") != std::string::npos) return true;
        // The name is looked up with count before the map is indexed, because indexing would add
        // an empty entry for an engine class while the loop below walks the same map.
        if (depth > 10 || bases.count(name) == 0) return false;
        for (const std::string& b : bases[name])
            if (isOne(b, depth + 1)) return true;
        return false;
    };
    std::set<std::string> classes;
    for (const auto& [name, list] : bases)
        if (isOne(name, 0)) classes.insert(name);
    return classes;
}

// The pictures of the manifest under UI/ and sprites/balloons/.
const std::vector<std::string>& DialogAndBalloonPictures() {
    // Read once and kept for the whole run, since it is asked for again with each application and
    // for many pictures. A changed manifest is seen at the next start.
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> read;
        std::ifstream in(KR_CONTENT_MANIFEST);
        std::string line;
        while (std::getline(in, line)) {
            // The first two words of a line are its kind and its path, and the rest is ignored.
            // The path ends at the first space.
            std::istringstream words(line);
            std::string kind, path;
            words >> kind >> path;
            if (kind != "image") continue;
            // The slashes are turned only to compare the folder. The path is kept as the manifest
            // spells it, because the bank, the loaded art and the file of reasons are asked for it
            // under that spelling.
            std::string slashed = path;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (slashed.rfind("UI/", 0) == 0 || slashed.rfind("sprites/balloons/", 0) == 0) read.push_back(path);
        }
        return read;
    }();
    return pictures;
}

// Whether a picture the program showed held the file's pixels (a picture
// loaded straight from the file for one piece).
bool ShowsFilesPixels(const ScreenInventory::PictureSample& shown, const ImageLib::Image& file) {
    // A picture of another size is never the file's. This also comes before any pixel is read, so
    // that each sample's place lies inside the file's picture as well.
    if (shown.width != file.GetWidth() || shown.height != file.GetHeight()) return false;
    const std::uint32_t* b = file.GetBits();
    if (b == nullptr) return false;
    for (std::size_t k = 0; k < shown.pixels.size(); ++k) {
        // The samples are taken at a fixed step through the picture, so sample k stands for pixel
        // k times the step of the file, counted row after row.
        const std::size_t i = k * ScreenInventory::kSampleStep;
        // Where the file is less than half opaque its colour hardly shows and may have been
        // changed on loading, so it is not compared. Elsewhere each colour channel may be up to 8
        // off.
        if ((b[i] >> 24) < 128) continue;
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((shown.pixels[k] >> shift) & 0xFFu) - static_cast<int>((b[i] >> shift) & 0xFFu)) > 8)
                return false;
    }
    return true;
}

// The pictures the program made of a file: the bank member or loaded art
// that holds it, or the frames and buttons it stretched from it when it is
// a part of one.
std::vector<const void*> PicturesMadeOf(game_testing::HarnessApp& app, const std::string& file) {
    // The addresses serve as names for pictures and are not followed. They hold for as long as the
    // application that made the pictures, which is why the map is built again through a function
    // and not kept here.
    std::vector<const void*> made;
    const auto add = [&made](const KrOverlay* o) {
        if (o != nullptr && o->GetImage() != nullptr) made.push_back(o->GetImage());
    };
    // A file can be held by more than one bank member, so the search does not stop at the first.
    for (const BankMember& m : BankMembers())
        if (m.file == file && m.get != nullptr) add(m.get(app.m_Overlays, m.index));
    add(app.FindLoadedArt(file));
    const std::string art = "UI/dialogbox_art/";
    if (file.rfind(art, 0) != 0) return made;
    // "UI/dialogbox_art/dialog_topleft.png" becomes "dialog_topleft", the form in which the names
    // of the parts are put together below.
    const std::string name = file.substr(art.size(), file.size() - art.size() - 4);  // less ".png"
    // The place in this list is the frame set's number, compared with the first half of the
    // cache's key. The order therefore has to follow the numbering of the frame sets, or a file
    // would be credited to another set's frames.
    static const char* const kFrameSets[] = {"dialog", "purple_box", "sunken_box", "dialog_display"};
    static const char* const kFrameParts[] = {"topleft", "topcenter", "topright", "leftcenter", "center",
                                              "rightcenter", "bottomleft", "bottomcenter", "bottomright"};
    // The whole name is compared, so "dialog_display_center" belongs to the fourth set and is not
    // mistaken for a part of "dialog". Each of the nine parts is credited with the set's frames of
    // whatever size.
    for (int set = 0; set < 4; ++set)
        for (const char* part : kFrameParts)
            if (name == std::string(kFrameSets[set]) + "_" + part)
                for (const auto& [key, frame] : app.m_Frame9Cache)
                    if (key.first == set) add(frame.get());
    // The button holder is stretched from three parts and has no set number, so each holder in the
    // cache counts for each of the three.
    for (const char* part : {"left", "center", "right"})
        if (name == std::string("btnholder_") + part)
            for (const auto& [key, holder] : app.m_Frame3Cache) add(holder.get());
    // Here too the place in the list is the number in the cache's key. A style has three parts in
    // four looks, twelve files such as "btn_small_left_1", and a sized button of the style counts
    // as showing all twelve.
    static const char* const kButtonStyles[] = {"btn_small", "btn_dialog", "btn_dialog_orange"};
    for (int style = 0; style < 3; ++style)
        for (const char* part : {"left", "center", "right"})
            for (int look = 1; look <= 4; ++look)
                if (name == std::string(kButtonStyles[style]) + "_" + part + "_" + std::to_string(look))
                    for (const auto& [key, button] : app.m_SizedButtonCache)
                        if (key.first == style) add(button.get());
    return made;
}

// The files of the list each picture of the application shows.
ScreenInventory::PictureFiles FilesOfPictures(GameHarness& game) {
    // The map runs from picture to files, the other way round from PicturesMadeOf. One stretched
    // frame gathers its nine part files, which is why the value is a set.
    ScreenInventory::PictureFiles files;
    for (const std::string& file : DialogAndBalloonPictures())
        for (const void* made : PicturesMadeOf(game.App(), file)) files[made].insert(file);
    return files;
}

// A picture by the file it shows: the bank member or loaded art that holds it.
std::string PictureFile(GameHarness& game, KrOverlay& o) {
    // Pictures are compared, not overlays, because a dialog's piece is an overlay of its own that
    // shares its picture with the bank. The bank is searched first, then the loaded art; an empty
    // name says that neither knows the picture.
    if (o.GetImage() == nullptr) return std::string();
    for (const BankMember& m : BankMembers())
        if (m.get != nullptr)
            if (const KrOverlay* member = m.get(game.App().m_Overlays, m.index); member != nullptr && member->GetImage() == o.GetImage())
                return m.file;
    for (const std::string& file : DialogAndBalloonPictures())
        if (const KrOverlay* art = game.App().FindLoadedArt(file); art != nullptr && art->GetImage() == o.GetImage()) return file;
    return std::string();
}

// The harness's application now (the loading screen's test has one of its own).
game_testing::HarnessApp* CurrentApp = nullptr;

// What a player rightly does not see whole, on any screen, and why.
std::vector<game_testing::Excuse> SeenOnPurpose() {
    using game_testing::Excuse;
    // Makes a test for one bank picture. The bank is reached through CurrentApp when the test is
    // asked, not when it is made, because the excuses live as long as the inventory while the
    // application can be replaced between tests.
    const auto bank = [](KrOverlay& (*member)(Overlays&)) {
        return [member](KrOverlay& o) { return CurrentApp != nullptr && o.GetImage() == member(CurrentApp->m_Overlays).GetImage(); };
    };
    const auto shadow = bank([](Overlays& b) -> KrOverlay& { return b.Dialog.YesNoShadow; });
    // The pad's picture is loaded art and may not be there yet, so both the application and the
    // art are checked before the pictures are compared.
    const auto pad = [](KrOverlay& o) {
        const KrOverlay* art = CurrentApp != nullptr ? CurrentApp->FindLoadedArt("states/intro/elevator_pad.png") : nullptr;
        return art != nullptr && o.GetImage() == art->GetImage();
    };
    return {
        {"covered", [shadow](KrOverlay& o, KrOverlay*) { return shadow(o); },
         "the message box's shadow is cast under its frame: only its rim shows"},
        {"covered", [](KrOverlay& o, KrOverlay*) { return dynamic_cast<PuzzleHintDlg::ThumbnailHint*>(&o) != nullptr; },
         "a hint's board stays under its cover until the player lifts it"},
        {"covered", [pad](KrOverlay& o, KrOverlay*) { return pad(o); },
         "the title's lift pad stands inside the lift, behind its glass and its front cover"},
        {"covered", [](KrOverlay&, KrOverlay* cover) {
             // The excuse holds only while the outline is at rest. Once the place is hovered,
             // fading or in flight the outline is really drawn, and whatever it covers is reported
             // as usual.
             auto* outline = dynamic_cast<LocationSelector*>(cover);
             return outline != nullptr && !outline->hovered && outline->fade == 0 && outline->flight == 0;
         },
         "a town place's outline is drawn only while the pointer is on it"},
    };
}

ScreenInventory NewInventory() {
    // The namer, the picture files and the excuses are set before the first Take, so that they
    // hold for all the screens of the pass. The list of files is given as a function, to be asked
    // of the application then running.
    ScreenInventory made(KR_SCREENS_DIR);
    made.SetNamer(PictureFile);
    made.SetPictureFiles(FilesOfPictures);
    made.ExcuseOnEveryScreen(SeenOnPurpose());
    return made;
}

// What the tests of this pass took (a new one for each pass of a repeated run).
ScreenInventory& Inventory() {
    // Made at the first call, so the order in which the program's static objects are built does
    // not matter. The pass listener replaces its contents at the start of each pass.
    static ScreenInventory inventory = NewInventory();
    return inventory;
}

// Findings of checks that are not about one screen's pictures.
std::vector<Finding>& ProgramFindings() {
    // Kept apart from the inventory and judged together with its findings at the end of the pass,
    // when the listener has both.
    static std::vector<Finding> findings;
    return findings;
}

// The measures the checks rest on.
TEST(ScreenMaskTest, AMarginKeepsPixelsFromTheEdgeAndATailTipIsTheFarthestPixel) {
    // The right and bottom edges of a rectangle are outside it: this box covers 10 to 29 both
    // ways. With a margin of 2 its inner part starts at 12 and holds the glyph; with a margin of 3
    // it starts at 13 and the glyph is outside.
    const ScreenMask box = ScreenMask::Of(KrRect{10, 10, 30, 30});
    ScreenMask glyph;
    glyph.Set(12, 20);  // two pixels in from the box's left edge
    EXPECT_EQ(glyph.Outside(box, 2), 0);
    EXPECT_EQ(glyph.Outside(box, 3), 1);
    EXPECT_EQ(glyph.InBox(KrRect{0, 0, 12, 600}), 0);
    EXPECT_EQ(glyph.Common(box), 1);
    // A bubble with a tail hanging from the middle of its bottom.
    ScreenMask bubble = ScreenMask::Of(KrRect{100, 100, 160, 130});
    // The tail runs from row 130 to 169 at column 130, so its last pixel is the one expected as
    // farthest from the body.
    for (int y = 130; y < 170; ++y) bubble.Set(130, y);
    EXPECT_EQ(bubble.Farthest().x, 130);
    EXPECT_EQ(bubble.Farthest().y, 169);
    EXPECT_TRUE(ScreenMask().Empty());
}

TEST(ScreenMaskTest, ATailThatFloatsBelowItsBubbleIsAPieceOfItsOwn) {
    // The bubble has 60 by 30 = 1800 pixels and the tail adds rows 130 to 149, 20 more. They
    // touch, so they make one piece of 1820; Below counts its own row, so cutting at 130 leaves
    // the 20.
    ScreenMask joined = ScreenMask::Of(KrRect{100, 100, 160, 130});
    for (int y = 130; y < 150; ++y) joined.Set(130, y);
    EXPECT_EQ(joined.Pieces(), std::vector<int>{1820});
    EXPECT_EQ(joined.Below(130).Pieces(), std::vector<int>{20});
    ScreenMask floating = ScreenMask::Of(KrRect{100, 100, 160, 130});
    // Nine empty rows, 130 to 138, part this tail from its bubble, and it has 11 pixels. Asked for
    // pieces of at least 12, the mask gives the bubble alone.
    for (int y = 139; y < 150; ++y) floating.Set(130, y);
    EXPECT_EQ(floating.Pieces(), (std::vector<int>{1800, 11}));
    EXPECT_EQ(floating.Pieces(12), std::vector<int>{1800});
    // Eroding keeps what lies the margin inside: the tail goes.
    EXPECT_EQ(joined.Eroded(2).Box().top, 102);
    EXPECT_EQ(joined.Eroded(2).Box().bottom, 128);
    // Two pixels go from each side: 60 less 4 by 30 less 4. The tail is one pixel wide, so nothing
    // of it is left to widen the box.
    EXPECT_EQ(joined.Eroded(2).Count(), 56 * 26);
}

// A program of its own at its loading screen (the shared program goes, and
// the next test loads it again).
class LoadingScreenInventoryTest : public game_testing::FreshGameTest {};

TEST_F(LoadingScreenInventoryTest, TheLoadingScreen) {
    // Enough steps for the screen to be drawn but few enough for the loading to be still going on,
    // which the next line makes sure of before the picture is taken.
    Game().Step(30);
    ASSERT_EQ(Game().State(), kLoadingState);
    // Set by hand because this test does not share the fixture whose Take does it. The excuses and
    // the bank lookups need it.
    CurrentApp = &App();
    Inventory().Take(Game(), "loading");
}

class ScreenInventoryTest : public game_testing::OnePlayerGameTest {
protected:
    ScreenInventoryTest() : OnePlayerGameTest("LOOKER") {}
    void SetUp() override {
        // The base comes first, since it brings up the application and the player that the lines
        // below use.
        OnePlayerGameTest::SetUp();
        // The title entered anew, as a player first comes to it after the
        // loading, its first drops due as its logo settles: the test before
        // may have left it running, its drops anywhere along the tube.
        App().SwitchToState(kIntroState);
        // The timer starts over after the change of state, so that a full period lies ahead
        // however long the title ran in the test before. Otherwise the photograph would depend on
        // the order of the tests.
        Title().DropTimer().Restart(Intro::kDropPeriodMs);
    }
    // The states are cast without a check, so the id and the class in these helpers have to belong
    // together.
    Intro& Title() { return *static_cast<Intro*>(App().GetState(kIntroState)); }
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    void Take(const std::string& screen, const ScreenRules& rules = {}) {
        // Set again at each photograph: the loading screen's test leaves it pointing to an
        // application of its own, which is gone by the time another test runs.
        CurrentApp = &App();
        Inventory().Take(Game(), screen, rules);
    }
    // The title with its buttons in and its logo settled.
    void SettleTitle() {
        // Shown is not enough, as the button can be on the screen before it takes clicks. A failed
        // assertion here leaves this helper alone; the caller goes on unless it checks, as the
        // users of EnterTown do with ASSERT_NO_FATAL_FAILURE.
        KrButton& play = Title().Button(Intro::kPlayButton);
        ASSERT_TRUE(Game().StepUntil([&] { return play.IsShown() && play.acceptsInput; }, 1500));
        Game().Step(250);
    }
    // The town, reached from the title's PLAY, once it has slid in.
    void EnterTown() {
        SettleTitle();
        ClickOn(Title().Button(Intro::kPlayButton));
        ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 1000));
        // Both have to be at rest, or the picture would show the town half slid in or still
        // darkened by the fader.
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating() && App().m_ScreenFader.IsIdle(); }, 1000));
    }
    // The dialog opened next is taken under the name once it has faded in,
    // then ended with the id.
    void TakeDialog(DialogScript& script, const std::string& screen, int endId, const ScreenRules& rules = {}) {
        // This only queues the step. It has to be called before the click or call that opens the
        // dialog, because a modal dialog keeps control until something ends it, and here that is
        // the step itself. A step that returns true is done; one that returns false is run again.
        script.Wait(60).Then([this, screen, endId, rules](KrDxDialog& d) {
            Take(screen, rules);
            d.EndDialog(endId);
            return true;
        });
    }
    KrDxDialog* OpenDialog() {
        // The dialog is found through the input focus, so with one dialog open over another this
        // is the upper one. Null means that the widget in focus is no dialog, or that there is no
        // manager yet.
        const auto& manager = App().widgetManager;
        return manager == nullptr ? nullptr : dynamic_cast<KrDxDialog*>(manager->focusWidget);
    }
    // The open dialog's piece that shows the picture.
    Find PieceShowing(const KrOverlay& picture) {
        // The picture is kept by address, so it has to be an overlay that lasts, such as a bank
        // member or a cached frame. Since the dialog is looked up anew at each call, the finder
        // can be made before the dialog exists.
        return [this, &picture]() -> KrOverlay* {
            KrDxDialog* d = OpenDialog();
            if (d == nullptr || picture.GetImage() == nullptr) return nullptr;
            // The first child with the picture is taken. The background is skipped, so that a
            // dialog whose background uses the same picture is not returned in place of its piece.
            for (KrOverlay* child : d->Children())
                if (child != d->Background() && child->GetImage() == picture.GetImage()) return child;
            return nullptr;
        };
    }
    // The open dialog's text box.
    Find TextBoxPiece() {
        // The first text box among the children is taken, so this suits dialogs with a single one,
        // such as the tip page and the award popup.
        return [this]() -> KrOverlay* {
            if (KrDxDialog* d = OpenDialog())
                for (KrOverlay* child : d->Children())
                    if (dynamic_cast<KrTextBox*>(child) != nullptr) return child;
            return nullptr;
        };
    }
    // The open dialog's piece that shows the picture the loading list loaded
    // from the file.
    Find PieceOfArt(const char* file) {
        // The art is looked up once, when the rule is built, and not at the check. If it is not
        // loaded by then, the finder finds nothing from there on and the rules that use it report
        // the piece.
        const KrOverlay* art = App().FindLoadedArt(file);
        if (art == nullptr) return [] { return static_cast<KrOverlay*>(nullptr); };
        return PieceShowing(*art);
    }
    Find DialogBackground() {
        return [this]() -> KrOverlay* {
            KrDxDialog* d = OpenDialog();
            return d != nullptr ? d->Background() : nullptr;
        };
    }
    // The highscores' tabs and the rows of its list (and the line of the row
    // the player clicked).
    ScreenRules HighscoresRules(bool tabs, bool chosenRow) {
        ScreenRules rules;
        // Turns a getter of the highscores dialog into a finder that looks for the dialog afresh
        // each time and gives null while another dialog, or none, is open.
        const auto part = [this](KrOverlay& (*of)(HighscoresDlg&)) -> Find {
            return [this, of]() -> KrOverlay* {
                auto* d = dynamic_cast<HighscoresDlg*>(OpenDialog());
                return d != nullptr ? &of(*d) : nullptr;
            };
        };
        const std::string art = "UI/dialogbox_art/intro/highscores/";
        rules.pictures = {
            {art + "line.png", DrawnBy("the rows' lines", part([](HighscoresDlg& d) -> KrOverlay& { return d.List().RowPicture(); }))}};
        // The tabs are expected only where the caller says so: the table opened after a game over
        // is checked without them.
        if (tabs) {
            rules.pictures.push_back(
                {art + "btn_arcade.png", DrawnBy("the ARCADE tab", part([](HighscoresDlg& d) -> KrOverlay& { return d.ArcadeTab(); }))});
            rules.pictures.push_back(
                {art + "btn_karma.png", DrawnBy("the KARMA tab", part([](HighscoresDlg& d) -> KrOverlay& { return d.KarmaTab(); }))});
        }
        // This line is drawn for a selected row, so the caller has to have clicked one first, as
        // the title's test does.
        if (chosenRow)
            rules.pictures.push_back({art + "curr_line.png", DrawnBy("the chosen row's line", part([](HighscoresDlg& d) -> KrOverlay& {
                                          return d.List().SelectedPicture();
                                      }))});
        return rules;
    }
    // The players' list: the chosen player's line, and with more players
    // than it shows at once its scroll thumb.
    ScreenRules PlayersRules(bool scrolling) {
        ScreenRules rules;
        const std::string art = "UI/dialogbox_art/intro/choose_player/";
        rules.pictures = {{art + "curr_line.png", DrawnBy("the chosen player's line", [this]() -> KrOverlay* {
                               auto* d = dynamic_cast<PlayerDlg*>(OpenDialog());
                               return d != nullptr ? &d->List().SelectedPicture() : nullptr;
                           })}};
        // The thumb is looked for by its pixels, anywhere within the dialog's background, and not
        // through a piece of the list. It is expected only when the list is long enough to scroll.
        if (scrolling)
            rules.pictures.push_back({art + "glorp_slider.png", PictureFound(art + "glorp_slider.png", [this] {
                                          auto* d = dynamic_cast<PlayerDlg*>(OpenDialog());
                                          return d != nullptr ? d->Background()->GetRect() : KrRect{0, 0, 0, 0};
                                      })});
        return rules;
    }
    // The player options: the title whole on the screen and a heading, the
    // Normal / Expert frame inside the dialog around its two buttons.
    ScreenRules PlayerOptionsRules() {
        ScreenRules rules;
        const Find title = PieceOfArt("UI/dialogbox_art/options/title_player_options.png");
        const Find group = PieceShowing(App().m_Overlays.SunkenGroupBox);
        // One maker for both buttons, each looked up in the dialog open at the time of the check.
        const auto radio = [this](bool expert) -> Find {
            return [this, expert]() -> KrOverlay* {
                auto* d = dynamic_cast<PlayerOptionsDlg*>(OpenDialog());
                if (d == nullptr) return nullptr;
                return expert ? &d->ExpertButton() : &d->NormalButton();
            };
        };
        rules.pieces = {{"PLAYER OPTIONS title", title}, {"Normal / Expert frame", group}};
        rules.drawn = {DrawnBy("the PLAYER OPTIONS title", title), DrawnBy("the Normal / Expert frame", group)};
        rules.headings = {OpaqueOf("the PLAYER OPTIONS title", title)};
        rules.onScreen = {{"the PLAYER OPTIONS title", title}, {"the Normal / Expert frame", group}};
        // The frame goes around the pair's captions, not over them.
        rules.apart = {{OpaqueOf("the Normal / Expert frame", group), DialogTextOf("Normal"), true},
                       {OpaqueOf("the Normal / Expert frame", group), DialogTextOf("Expert"), true}};
        // The frame has to lie within the dialog but may touch its edge, while the two buttons
        // keep at least 2 pixels from the frame's rectangle. The rectangle is used there, since
        // the frame's own opaque pixels are its border and not the room inside.
        rules.inside = {{OpaqueOf("the Normal / Expert frame", group), OpaqueOf("the dialog", DialogBackground()), 0},
                        {OpaqueOf("the Normal button", radio(false)), AreaOf("the Normal / Expert frame", RectOf(group)), 2},
                        {OpaqueOf("the Expert button", radio(true)), AreaOf("the Normal / Expert frame", RectOf(group)), 2}};
        return rules;
    }
    // A speech balloon: one shape with one tail, its words in the middle.
    ScreenRules BalloonRules(std::function<Balloon::Phrase*()> find) {
        ScreenRules rules;
        // The rules want finders of overlays, so the phrase's finder is wrapped. It is asked each
        // time, since a balloon can be replaced or go away.
        const Find balloon = [find]() -> KrOverlay* { return find(); };
        rules.balloons = {{BalloonShape(balloon), BalloonWords(find)}};
        rules.pictures = {{"sprites/balloons/talk_bubble.png", OpaqueOf("the balloon", balloon)}};
        // The tail is looked at now, when the rules are built, so this has to be called once the
        // balloon is up. A balloon without a tail picture is then not blamed for not showing one.
        if (Balloon::Phrase::Tail().HasImage())
            rules.pictures.push_back({"sprites/balloons/talk_bubble_ext.png",
                                      DrawnBy("the balloon's tail", [] { return &Balloon::Phrase::Tail(); })});
        return rules;
    }
    // The balloon of the class the program shows now, once it has popped in.
    template <typename B>
    B* PoppedBalloon() {
        // A balloon counts once it has lived 40 ticks, past its popping in. If several fit, the
        // last in the object list is returned; after 3000 steps without one the result is null,
        // and the tests assert on that.
        B* found = nullptr;
        Game().StepUntil([&] {
            for (GameSprite* s : App().m_ObjectList)
                if (auto* b = dynamic_cast<B*>(s); b != nullptr && b->IsEnabled() && b->State().ticks >= 40) found = b;
            return found != nullptr;
        }, 3000);
        return found;
    }
    // The play screen's rules: the places of its buttons and timer covers
    // by mode, the board, what stands beside it.
    ScreenRules PlayRules(Playing& playing) {
        // The finders hold the play screen by reference, so the rules are good for as long as that
        // state object and, for a puzzle, the selector's present cards.
        ScreenRules rules;
        const bool puzzle = playing.gameType == kPuzzleGame;
        // A puzzle's MENU button stands 5 pixels further left than that of the other modes.
        rules.places = {{"MENU button", [&playing] { return &playing.m_MenuButton; }, puzzle ? KrPoint{87, 508} : KrPoint{92, 508}},
                        {"timer cover", [&playing] { return &playing.m_TimerCover; }, KrPoint{662, 89}},
                        {"timer gauge", [&playing] { return &playing.m_TimerCoverMeter; }, KrPoint{701, 117}}};
        // Only the factory's HELP button has a place of its own to be checked. In the list below
        // the button appears for all modes, as something that must keep off the board.
        if (playing.gameType == kFactoryGame)
            rules.places.push_back({"HELP button", [&playing] { return &playing.m_HelpButton; }, KrPoint{678, 500}});
        rules.board = playing.grid.board;
        rules.besideBoard = {{"MENU button", [&playing] { return &playing.m_MenuButton; }},
                             {"HELP button", [&playing] { return &playing.m_HelpButton; }},
                             {"title plate", [&playing] { return &playing.m_LevelText; }},
                             {"timer cover", [&playing] { return &playing.m_TimerCover; }},
                             {"timer gauge", [&playing] { return &playing.m_TimerCoverMeter; }}};
        // The clock's time stays on its face, clear of the rim.
        if (playing.gameType == kFactoryGame || playing.gameType == kSpeedyGame)
            rules.inside.push_back({ClockTime(playing), ClockDial(playing), 2});
        // The selector's cards side by side: apart, and each card's stars off its cells.
        if (puzzle) {
            // The selector is used without a null check, since it is read only when the mode is a
            // puzzle.
            PuzzleSelect& selector = *playing.m_PuzzleSelect;
            KrTiledOverlay& star = App().m_Overlays.Cauldra.Puzzle.ThumbStars;
            for (std::size_t k = 0; k < selector.thumbnails.size(); ++k) {
                PuzzleSelect::Thumbnail& card = *selector.thumbnails[k];
                const std::string name = "card " + std::to_string(card.puzzle);
                rules.apart.push_back({StarColumn(card, star), AreaOf("the cells of " + name, [&card] { return card.CellsArea(); })});
                // The last card has no neighbour to the right. Three cards therefore give three
                // rules for their stars and two for neighbouring pairs.
                if (k + 1 == selector.thumbnails.size()) continue;
                PuzzleSelect::Thumbnail& next = *selector.thumbnails[k + 1];
                rules.apart.push_back({OpaqueOf(name, [&card] { return &card; }),
                                       OpaqueOf("card " + std::to_string(next.puzzle), [&next] { return &next; }), true});
            }
        }
        return rules;
    }
    Playing& StartPlay(int type, int level = 1) {
        // Play has to be running before the guide is closed, and the guide has to be closed before
        // input is waited for. The first wait's result is not checked, because the last one fails
        // the test if play never came.
        Playing& playing = Game().StartMode(type, level);
        // A factory level's first-time page of the guide is read and closed.
        Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000);
        Game().CloseFactoryGuide();
        // An EXPECT and not an ASSERT, since an ASSERT returns without a value and this function
        // has to return the play screen. The test is marked failed and goes on.
        EXPECT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 3000)) << "mode " << type;
        Game().Step(100);
        return playing;
    }
};

TEST_F(ScreenInventoryTest, TheTitleItsMenuAndItsDialogs) {
    SettleTitle();
    // The pointer goes to the middle of the screen, where it is drawn whole and can be found by
    // its picture.
    Game().MouseMove(400, 300);
    ScreenRules title;
    title.pictures = {{"UI/cursor.png", DrawnBy("the pointer", [this] { return &App().m_Cursor; })}};
    Take("title", title);
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    ASSERT_TRUE(Title().Menu().IsOpen());
    ScreenRules menu;
    // The excuse looks at what does the covering, not at what is covered: only the menu's panel
    // and its entry buttons are let off. A title piece covered by something else is still
    // reported.
    menu.excused = {{"covered",
                     [this](KrOverlay&, KrOverlay* cover) {
                         IntroMenu& m = Title().Menu();
                         if (cover == &m.Panel()) return true;
                         for (int e = 0; e < IntroMenu::kEntryCount; ++e)
                             if (cover == &m.EntryButton(static_cast<IntroMenu::Entry>(e))) return true;
                         return false;
                     },
                     "the open menu pops up over the title's machines beside it"}};
    Take("title_menu", menu);
    {
        // The script has to exist, with its step queued, before the click. The steps that follow
        // let the click through and open the dialog, and the script has ended it by the time they
        // are over.
        DialogScript script(App());
        TakeDialog(script, "options", OptionsDlg::kCloseId);
        ClickOn(Title().Menu().EntryButton(IntroMenu::kOptions));
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    const struct {
        IntroMenu::Entry entry;
        const char* screen;
        int endId;
    } entries[] = {{IntroMenu::kScores, "highscores", HighscoresDlg::kOkId}, {IntroMenu::kCredits, "credits", 1}};
    for (const auto& e : entries) {
        // The dialog before has closed the menu, so each round settles the title and opens the
        // menu again before it picks its entry.
        SettleTitle();
        ClickOn(Title().Button(Intro::kMenuButton));
        Game().Step(60);
        DialogScript script(App());
        if (e.entry == IntroMenu::kScores) {
            // A row of the table clicked: down the list, press and release
            // until a row is chosen.
            auto step = std::make_shared<int>(0);
            script.Wait(60).Then([this, step](KrDxDialog& d) {
                auto* scores = dynamic_cast<HighscoresDlg*>(&d);
                if (scores == nullptr) return true;
                const KrRect r = scores->List().GetRect();
                // Two calls go to each height: an even one presses, the odd one after it releases
                // at the same spot. Calls 0 and 1 are at the top of the list, 2 and 3 are 4 pixels
                // lower, and so on. Reaching the bottom ends the search without a chosen row.
                const int x = (r.left + r.right) / 2, y = r.top + 4 * (*step / 2);
                if (y >= r.bottom) return true;
                if (*step % 2 == 0) {
                    App().widgetManager->MouseMove(x, y);
                    App().widgetManager->MouseDown(x, y, 1);
                } else {
                    App().widgetManager->MouseUp(x, y, 1);
                    if (scores->List().GetSelectedIndex() >= 0) return true;
                }
                ++*step;
                return false;
            });
        }
        // Queued after the clicking step, so the photograph has the chosen row's line in it. The
        // credits have no rules of their own and get the general checks.
        TakeDialog(script, e.screen, e.endId, e.entry == IntroMenu::kScores ? HighscoresRules(true, true) : ScreenRules{});
        ClickOn(Title().Menu().EntryButton(e.entry));
        Game().Step(30);
        EXPECT_TRUE(script.Done()) << e.screen;
    }
}

TEST_F(ScreenInventoryTest, TheAwards) {
    SettleTitle();
    DialogScript script(App());
    TakeDialog(script, "awards", 1);
    ClickOn(Title().Button(Intro::kAwardsButton));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheTrophyRoomWithEveryTrophy) {
    // The flags are set before the trophy room opens, so that it is laid out with all its
    // trophies.
    for (const Awards::Award& award : Awards::Table()) App().SetProfileFlag(nullptr, award.key);
    SettleTitle();
    ScreenRules rules;
    game_testing::StandRule stand;
    for (int k = 0; k < Awards::kCount; ++k)
        stand.pictures.push_back({"trophy " + std::to_string(k + 1), [this, k]() -> KrOverlay* {
                                      auto* room = dynamic_cast<AwardsDlg*>(OpenDialog());
                                      return room != nullptr ? &room->TrophyPicture(k) : nullptr;
                                  }});
    // Each pair is taken once, since j starts past i: four trophies would give six rules. A trophy
    // is looked up at the check, so these can be written before the room opens.
    for (std::size_t i = 0; i < stand.pictures.size(); ++i)
        for (std::size_t j = i + 1; j < stand.pictures.size(); ++j)
            rules.apart.push_back({OpaqueOf(stand.pictures[i].first, stand.pictures[i].second),
                                   OpaqueOf(stand.pictures[j].first, stand.pictures[j].second), true});
    // No trophy covers another.  The last is a plaque hung in its own
    // recess; the others stand on the shelf's boards.
    rules.standing = {{{stand.pictures.begin(), stand.pictures.end() - 1}}};
    // The script is made after the rules because TakeDialog copies them; a rule added later would
    // not reach the check.
    DialogScript script(App());
    TakeDialog(script, "awards_all", 1, rules);
    ClickOn(Title().Button(Intro::kAwardsButton));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePlayersDialogBeforeAndAfterANewPlayer) {
    SettleTitle();
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    DialogScript script(App());
    // This step does not end the players dialog but presses its NEW button, so the new player's
    // dialog opens over it. Cancelling that one brings the list back, and the third step
    // photographs it and closes it.
    script.Wait(60).Then([this](KrDxDialog& d) {
        Take("players", PlayersRules(false));
        // The cast to a reference throws if the dialog is of another class, which fails the test
        // here and not further on.
        auto& fancy = dynamic_cast<FancyDlg&>(d);
        // The button is found by its caption, so the test follows the wording: a caption without
        // "NEW" ends in the failure below.
        for (const auto& b : fancy.OwnedButtons())
            if (b->Caption().find("NEW") != std::string::npos) {
                d.OnButtonReleased(b.get());
                return true;
            }
        ADD_FAILURE() << "the players dialog has no NEW button";
        return true;
    });
    TakeDialog(script, "new_player", CreatePlayerDlg::kCancel);
    TakeDialog(script, "players_after_new_player", PlayerDlg::kOkId);
    ClickOn(Title().Menu().EntryButton(IntroMenu::kPlayers));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePlayersDialogWithMorePlayersThanItShowsAtOnce) {
    // Together with the player the fixture makes, the list has seven names, enough for its scroll
    // thumb to be drawn.
    for (const char* name : {"ANNA", "BORIS", "CLARA", "DENIS", "EMMA", "FELIX"}) App().CreatePlayer(name);
    SettleTitle();
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    DialogScript script(App());
    TakeDialog(script, "players_many", PlayerDlg::kOkId, PlayersRules(true));
    ClickOn(Title().Menu().EntryButton(IntroMenu::kPlayers));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheQuitQuestion) {
    SettleTitle();
    ScreenRules rules;
    const Find title = PieceShowing(App().m_Overlays.Dialog.TitleQuit);
    // PieceShowing compares pictures, so the size asked for here has to be the one the message box
    // asks for itself. If the box's size changes, this finder finds nothing and the rule reports
    // the message box.
    const Find box = PieceShowing(GetFrame9(kFramePurpleBox, 392, 176));
    rules.pieces = {{"quit title", title}, {"message box", box}};
    rules.drawn = {DrawnBy("the quit title picture", title)};
    rules.onScreen = {{"the quit title", title}};
    rules.inside = {{DialogTextOf("QUIT"), AreaOf("the message box", RectOf(box)), 10}};
    DialogScript script(App());
    TakeDialog(script, "quit_question", kMessageBoxNo, rules);
    ClickOn(Title().Button(Intro::kQuitButton));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheDifficultyQuestionAndTheMessagePopups) {
    SettleTitle();
    {
        DialogScript script(App());
        // These calls open their dialogs directly and return when the script has ended them, so no
        // stepping is needed before Done is checked. The blocks keep one script from outliving its
        // dialog into the next.
        TakeDialog(script, "difficulty_question", static_cast<int>(kAskExpertCancel));
        AskExpert();
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        TakeDialog(script, "message", 1);
        DisplayMessage("TO CHANGE THIS SETTING PLEASE SEE ADVANCED DISPLAY OPTIONS UNDER 'OPTIONS'", kMessageInfo);
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        TakeDialog(script, "locked_message", 1);
        ShowIconPopup("EXPERT MODE IS NOW UNLOCKED!");
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(ScreenInventoryTest, TheTownItsShopAndTheFactoryMap) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Game().Step(60);
    Take("town");
    ClickOn(Town().ShopButton());
    // Both are asked, since the shop mode is set while the view may still be moving.
    ASSERT_TRUE(Game().StepUntil([&] { return Town().shopMode && !Town().IsAnimating(); }, 400));
    Game().Step(30);
    Take("shop");
    // The map is entered directly, without going through the town's own button.
    App().SwitchToState(kFactoryIntroState);
    Game().Step(250);
    Take("factory_map");
    // The guide's page is taken under a name of its own only when it is open at that moment;
    // whether it is depends on the state the map was entered in.
    if (FactoryGuide* guide = App().m_pFactoryGuide; guide != nullptr && guide->IsShown()) Take("factory_map_guide");
}

TEST_F(ScreenInventoryTest, EveryModesPlayScreen) {
    const struct {
        int type;
        const char* screen;
    } modes[] = {{kArcadeGame, "play_arcade"},
                 {kKarmaGame, "play_karma"},
                 {kPuzzleGame, "play_puzzle"},
                 {kFactoryGame, "play_factory"}};
    for (const auto& m : modes) {
        // Back to the title before each mode, so that one game's pieces and popups do not carry
        // over into the next picture.
        Game().StartAtTitle();
        Playing& playing = StartPlay(m.type);
        Take(m.screen, PlayRules(playing));
    }
}

TEST_F(ScreenInventoryTest, TheInGameMenuThePauseAndTheGameOver) {
    Playing& playing = StartPlay(kArcadeGame);
    {
        DialogScript script(App());
        TakeDialog(script, "ingame_menu", OptionsDlg::kCloseId);
        ClickOn(playing.m_MenuButton);
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    // The pause is entered as a state, and the click after its picture takes the game out of it
    // again. The game over below needs the play going on.
    App().SwitchToState(kPlayingPausedState);
    Game().Step(60);
    Take("pause");
    Game().Click(100, 500);
    Game().Step(60);
    // The score is set before the game ends, so that the table opened by the done button has a
    // score to deal with.
    App().m_Game.score = 987654;
    // Raises the stack to the height at which the game is lost, which the next line confirms
    // within 10 steps.
    playing.SetStackHeight(6, true);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, 10));
    KrOverlay& done = App().m_Overlays.GameOverDone;
    // The button is shown before it is fully opaque. The second wait runs until the top byte of
    // its tint is 255, so that the picture does not catch it half faded.
    ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 260));
    // The done button fades in.
    ASSERT_TRUE(Game().StepUntil([&] { return (done.GetTint() >> 24) == 0xFF; }, 300));
    Take("game_over");
    DialogScript script(App());
    // No tabs and no chosen row are expected, since this table comes up after a game and nothing
    // in it has been clicked.
    TakeDialog(script, "highscore", HighscoresDlg::kOkId, HighscoresRules(false, false));
    ClickOn(done);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePuzzleHint) {
    Playing& playing = StartPlay(kPuzzleGame);
    DialogScript script(App());
    // Two dialogs follow each other on one click: the question is answered with yes, and that
    // opens the hint. The steps are queued in the order in which the dialogs come.
    TakeDialog(script, "hint_question", kMessageBoxYes);
    TakeDialog(script, "hint", PuzzleHintDlg::kOkId);
    ClickOn(playing.m_HintButton);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheHintCoversOfAPuzzleWithThreeHints) {
    // Puzzle 8, the player's last one, has three hints.
    App().SetProfileInt(nullptr, "LastPuzzlePlayed", 8);
    Playing& playing = StartPlay(kPuzzleGame, 8);
    // Makes sure that the level asked for was really started, since the rules below count on its
    // three hints.
    ASSERT_EQ(App().m_Game.level, 8);
    ScreenRules rules;
    game_testing::DistinctRule covers;
    for (int k = 0; k < 3; ++k) {
        const Find cover = [this, k]() -> KrOverlay* {
            auto* hints = dynamic_cast<PuzzleHintDlg*>(OpenDialog());
            // The index is checked against the number of hints before the cover is asked for, so a
            // puzzle with fewer hints gives null and a reported cover.
            return hints != nullptr && k < hints->HintCount() ? &hints->Cover(k) : nullptr;
        };
        covers.pictures.push_back({"cover " + std::to_string(k + 1), cover});
        rules.drawn.push_back(DrawnBy("cover " + std::to_string(k + 1), cover));
    }
    rules.distinct = {covers};
    DialogScript script(App());
    // The question is only answered here, with no picture, as the test before this one photographs
    // it.
    script.Then([](KrDxDialog& question) {
        question.EndDialog(kMessageBoxYes);
        return true;
    });
    TakeDialog(script, "hint_covers", PuzzleHintDlg::kOkId, rules);
    ClickOn(playing.m_HintButton);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePuzzleEnd) {
    Playing& playing = StartPlay(kPuzzleGame);
    PuzzleEndLevelDlg& end = *playing.m_EndLevelDialog;
    DialogScript script(App());
    TakeDialog(script, "puzzle_end", PuzzleEndLevelDlg::kReplayId);
    // A first showing under general checks alone, before the counted one. Start fills the dialog
    // in, and DoModal runs it until the script ends it.
    end.Start("PUZZLE 1", 1234, {0, 1, 2}, PuzzleScore{});
    end.DoModal(0);
    EXPECT_TRUE(script.Done());

    // Once the score has counted up and the balls have come to rest.
    const int score = 7500;
    playing.m_LevelScore = score;
    ScreenRules rules;
    // These pieces belong to the play screen's own dialog, which exists the whole time, so the
    // finders need no lookup and no null check.
    const Find title = [&end] { return &end.TitlePicture(); };
    const Find separator = [&end] { return &end.Separator(); };
    const Find scoreBox = [&end] { return &end.ScoreBox(); };
    const Find digits = [&end]() -> KrOverlay* { return &end.ScoreText(); };
    rules.pieces = {{"SOLVED! title", title}, {"separator", separator}, {"score box", scoreBox}, {"score", digits},
                    {"glass", [&end] { return &end.Glass(); }}, {"glass tube 1", [&end] { return &end.GlassTube(0); }},
                    {"glass tube 2", [&end] { return &end.GlassTube(1); }}};
    rules.drawn = {DrawnBy("the SOLVED! title", title), DrawnBy("the score", digits)};
    rules.onScreen = {{"the SOLVED! title", title}};
    rules.apart = {{OpaqueOf("the separator", separator), OpaqueOf("the SOLVED! title", title)},
                   {OpaqueOf("the separator", separator), DialogTextOf("PUZZLE 1")},
                   {OpaqueOf("the score box", scoreBox), OpaqueOf("the SOLVED! title", title), true}};
    for (int k = 0; k < 3; ++k) {
        const Mark star = OpaqueOf("star " + std::to_string(k + 1), [&end, k] { return &end.Star(k); });
        rules.apart.push_back({star, DrawnBy("the score", digits)});
        rules.apart.push_back({star, DrawnBy("the score display", [&playing] { return &playing.m_ScoreDisplay; })});
    }
    // The jar is the whole column over the balls' box: the glass and the two
    // tube pieces above it.
    const Mark glass = Joined("the jar's glass", {OpaqueOf("glass", [&end] { return &end.Glass(); }),
                                                  OpaqueOf("tube 1", [&end] { return &end.GlassTube(0); }),
                                                  OpaqueOf("tube 2", [&end] { return &end.GlassTube(1); })});
    // The balls are gathered from the jar's four lanes at the time of the check, so the rule sees
    // them where they have come to rest and not where they started.
    rules.jars = {{[&end] {
                       std::vector<KrOverlay*> balls;
                       for (int lane = 0; lane < 4; ++lane)
                           for (Ball* b : end.Jar().Lane(lane)) balls.push_back(b);
                       return balls;
                   },
                   glass, AreaOf("the title plate", RectOf([&playing] { return &playing.m_LevelText; }))}};
    DialogScript counted(App());
    // Calls are counted only once the shown score has reached 7500, because the second half of the
    // condition is not evaluated before that. The step is done on the 251st such call, which
    // leaves the balls time to settle.
    auto rested = std::make_shared<int>(0);
    counted
        .Then([&end, score, rested](KrDxDialog&) { return end.ShownScore() >= score && ++*rested > 250; })
        .Then([this, rules](KrDxDialog& d) {
            Take("puzzle_end_counted", rules);
            d.EndDialog(PuzzleEndLevelDlg::kReplayId);
            return true;
        });
    end.Start("PUZZLE 1", score, {0, 1, 2, 3}, PuzzleScore::FromMax(10000));
    end.DoModal(0);
    EXPECT_TRUE(counted.Done());
    EXPECT_GE(end.ShownScore(), score);
}


TEST_F(ScreenInventoryTest, TheAwardPopupOverAGame) {
    // A player past the first level's pointers: the score is in sight.
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    Playing& playing = StartPlay(kArcadeGame);
    App().m_Game.score = 32297;
    // The display counts up to the score, so the test waits until the shown number is the real
    // one; otherwise the digits would change between the two frames that measure them.
    Game().StepUntil([&] { return playing.m_ScoreDisplay.shown == 32297; }, 1000);
    ScreenRules rules;
    // The box and the well are found by their frame pictures, so both sizes have to be the popup's
    // own.
    const Find box = PieceShowing(GetFrame9(kFramePurpleBox, 300, 196));
    const Find well = PieceShowing(GetFrame9(kFrameSunkenBox, 200, 196));
    const Find title = PieceShowing(App().m_Overlays.Dialog.AwardsTitle);
    // The fifth trophy goes with the chain award earned below; another award would show another
    // picture and this finder would find nothing.
    const Find trophy = PieceShowing(App().m_Overlays.Dialog.Trophy[4]);
    const Find message = TextBoxPiece();
    rules.pieces = {{"message box", box}, {"trophy well", well}, {"AWARDS title", title}, {"trophy", trophy},
                    {"message", message}};
    rules.drawn = {DrawnBy("the AWARDS title", title), DrawnBy("the trophy", trophy)};
    rules.onScreen = {{"the AWARDS title", title}};
    // The message in its box, clear of the trophy's well beside it.
    rules.inside = {{DrawnBy("the message", message, {well}), AreaOf("the message box", RectOf(box)), 10}};
    // The score's digits are measured with the AWARDS title hidden. With the title in place,
    // digits under it would not show in either frame, and the overlap this rule looks for could
    // not be seen.
    rules.apart = {{OpaqueOf("the trophy well", well), DrawnBy("the message", message, {well}), true},
                   {OpaqueOf("the AWARDS title", title), ScoreDigits(playing, {title})}};
    DialogScript script(App());
    TakeDialog(script, "award_popup", 1, rules);
    // A chain of five earns the first chain award.
    EXPECT_TRUE(App().GetAwards().Check(5, Awards::kChain));
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheContinueAndExpertQuestions) {
    {
        StartOrContinueDlg question;
        // The dialog is made on the spot and laid out by hand before it is run, since no part of
        // the program opens it here.
        question.Layout();
        DialogScript script(App());
        TakeDialog(script, "continue_question", StartOrContinueDlg::kCancel);
        question.DoModal(0);
        EXPECT_TRUE(script.Done());
    }
    // Expert unlocked and Arcade played before: the town's game start asks.
    App().SetProfileInt(nullptr, "HasPlayedBefore0", 1);
    App().SetProfileInt(nullptr, "ExpertUnlocked", 1);
    App().SwitchToState(kVuzivedorState);
    Game().Step(60);
    ScreenRules rules;
    const Find box = PieceShowing(GetFrame9(kFramePurpleBox, 392, 135));
    rules.pieces = {{"message box", box}};
    rules.inside = {{DialogTextOf("NORMAL game"), AreaOf("the message box", RectOf(box)), 10}};
    DialogScript script(App());
    TakeDialog(script, "expert_question", static_cast<int>(kAskExpertCancel), rules);
    App().StartGame(kArcadeGame);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheLevelEndsOfArcadeAndKarma) {
    // A player past the first level's pointers: the level end in sight.
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    {
        Playing& playing = StartPlay(kArcadeGame);
        // The tally is entered by setting the state, without playing the level to its end. Three
        // rows have to be up before the picture is taken.
        playing.playSubstate = Playing::kTally;
        ASSERT_TRUE(Game().StepUntil([&] { return playing.m_TallyRow >= 3; }, 600));
        Take("level_end_arcade_tally", PlayRules(playing));
    }
    Game().StartAtTitle();
    Playing& playing = StartPlay(kKarmaGame);
    playing.LevelDone();
    Game().Step(150);
    Take("level_end_karma", PlayRules(playing));
}

TEST_F(ScreenInventoryTest, TheFirstLevelPointers) {
    // The flag of a seen tutorial is deliberately not set in this test: the other Arcade tests set
    // it to keep the pointers away.
    Playing& playing = StartPlay(kArcadeGame);
    ASSERT_TRUE(Game().StepUntil(
        [&] { return playing.m_TutorialPopups[0] && playing.m_TutorialPopups[1] && playing.m_TutorialPopups[2]; }, 1000));
    Game().Step(40);
    ScreenRules rules = PlayRules(playing);
    // The order follows the three popups of the play screen: step k gives the cell that pointer k
    // has to point at.
    const struct {
        const char* name;
        GridCell cell;
    } steps[] = {{"the tuzzle to drag", {2, 2}}, {"the tuzzle to merge it with", {3, 2}}, {"the tuzzle the glorp fills", {4, 3}}};
    std::vector<Find> pointers;
    for (std::size_t k = 0; k < std::size(steps); ++k) pointers.push_back([&playing, k]() -> KrOverlay* { return playing.m_TutorialPopups[k]; });
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const std::string name = "pointer " + std::to_string(k + 1);
        // CellToPixel gives the cell's top left corner, so the target is the square of one cell's
        // size from there.
        const KrPoint at = playing.grid.CellToPixel(steps[k].cell);
        const int size = playing.grid.square_size;
        rules.pointers.push_back({OpaqueOf(name, pointers[k]),
                                  std::string(steps[k].name) + " (column " + std::to_string(steps[k].cell.column) +
                                      ", row " + std::to_string(steps[k].cell.row) + ")",
                                  KrRect{at.x, at.y, at.x + size, at.y + size}});
        // The other pointers are passed along for the measure, so that one of them lying over the
        // score display does not hide the part this rule needs.
        rules.apart.push_back({OpaqueOf(name, pointers[k]),
                               DrawnBy("the score display", [&playing] { return &playing.m_ScoreDisplay; }, pointers)});
        rules.apart.push_back({OpaqueOf(name, pointers[k]),
                               DrawnBy("the title plate", [&playing] { return &playing.m_LevelText; }, pointers)});
        rules.uncut.push_back({name, pointers[k]});
    }
    Take("first_level_pointers", rules);
}

TEST_F(ScreenInventoryTest, TheSpeedyPlayScreen) {
    Playing& playing = StartPlay(kSpeedyGame);
    Take("play_speedy", PlayRules(playing));
}

TEST_F(ScreenInventoryTest, TheFactoryGuidesPages) {
    FactoryGuide* guide = App().m_pFactoryGuide;
    ASSERT_NE(guide, nullptr);
    App().SwitchToState(kFactoryIntroState);
    Game().Step(60);
    // Entering the map can open the guide by itself; it is closed first, so that the loop starts
    // from the same state for its first page as for the others.
    Game().CloseFactoryGuide();
    std::vector<int> pages;
    // Two runs of page numbers, 0 to 6 and 400 to 411, nineteen pages in all. Each gets a screen
    // named after its number.
    for (int page = 0; page <= 6; ++page) pages.push_back(page);
    for (int page = 400; page <= 411; ++page) pages.push_back(page);
    for (int page : pages) {
        guide->SetPage(page, false, false);
        guide->Enable();
        guide->Show();
        // The page has finished its entrance when the guide is idle and the button is there.
        // Before that the balloon and the button could be measured on the move.
        ASSERT_TRUE(Game().StepUntil([&] { return guide->phase == FactoryGuide::kIdle && guide->button.IsShown(); }, 600))
            << page;
        ScreenRules rules;
        rules.drawn = {DrawnBy("the guide's balloon", [guide] { return &guide->balloon; })};
        rules.inside = {{OpaqueOf("the OK button", [guide] { return &guide->button; }),
                         OpaqueOf("the guide's balloon", [guide] { return &guide->balloon; }), 2}};
        Take("factory_guide_" + std::to_string(page), rules);
        Game().CloseFactoryGuide();
    }
}

TEST_F(ScreenInventoryTest, TheDemonstration) {
    App().SwitchToState(kTutorialState);
    Game().Step(400);
    Take("demonstration");
}


TEST_F(ScreenInventoryTest, TheOptionsSubDialogsFromTheTitle) {
    App().SetProfileFlag(nullptr, "AlwaysPlayDifficulty");
    SettleTitle();
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    DialogScript script(App());
    // The pointer outlives the dialog. After the script it is only compared with null, to show
    // that the options were open, and never followed.
    OptionsDlg* options = nullptr;
    script.Wait(60).Then([&options](KrDxDialog& d) {
        options = dynamic_cast<OptionsDlg*>(&d);
        // Pressing the button opens the next dialog over the options. The steps that follow belong
        // to that dialog first and then to the options again, in the order in which each comes to
        // the front.
        if (options != nullptr) d.OnButtonReleased(&options->PlayerOptionsButton());
        return true;
    });
    TakeDialog(script, "player_options_from_options", 2, PlayerOptionsRules());
    script.Then([](KrDxDialog& d) {
        // The button is looked for by its id among all overlays shown. It also has to be visible,
        // so a hidden button with this id is not pressed.
        for (KrOverlay* o : ShownOverlaysInDrawOrder())
            if (auto* b = dynamic_cast<KrButton*>(o); b != nullptr && b->id == OptionsDlg::kAdvancedId && b->IsShown()) {
                d.OnButtonReleased(b);
                return true;
            }
        ADD_FAILURE() << "the options have no Advanced Display Options button";
        return true;
    });
    TakeDialog(script, "advanced_display_options", 2);
    script.Then([](KrDxDialog& d) {
        d.EndDialog(OptionsDlg::kCloseId);
        return true;
    });
    ClickOn(Title().Menu().EntryButton(IntroMenu::kOptions));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
    EXPECT_NE(options, nullptr);
}

TEST_F(ScreenInventoryTest, ThePlayerOptionsFromThePlayersAndInGame) {
    App().SetProfileFlag(nullptr, "AlwaysPlayDifficulty");
    SettleTitle();
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    {
        DialogScript script(App());
        script.Wait(60).Then([](KrDxDialog& d) {
            // Pressed only if the open dialog really is the players' list; otherwise a failure is
            // recorded, and the step still ends so that the script does not wait for ever.
            if (auto* players = dynamic_cast<PlayerDlg*>(&d))
                d.OnButtonReleased(&players->OptionsButton());
            else
                ADD_FAILURE() << "the players dialog is not open";
            return true;
        });
        TakeDialog(script, "player_options_from_players", 2, PlayerOptionsRules());
        script.Then([](KrDxDialog& d) {
            d.EndDialog(PlayerDlg::kOkId);
            return true;
        });
        ClickOn(Title().Menu().EntryButton(IntroMenu::kPlayers));
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    // The same dialog is reached a third way, from the menu of a running game, and held to the
    // same rules.
    Playing& playing = StartPlay(kArcadeGame);
    DialogScript script(App());
    script.Wait(60).Then([](KrDxDialog& d) {
        if (auto* options = dynamic_cast<OptionsDlg*>(&d)) d.OnButtonReleased(&options->PlayerOptionsButton());
        return true;
    });
    TakeDialog(script, "player_options_in_game", 2, PlayerOptionsRules());
    script.Then([](KrDxDialog& d) {
        d.EndDialog(OptionsDlg::kCloseId);
        return true;
    });
    ClickOn(playing.m_MenuButton);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheTipPageAsAGameStarts) {
    // A player who has played Arcade before, with the tips on, starts a game:
    // the page comes once the glorp wipe is over.
    App().SetProfileInt(nullptr, "HasPlayedBefore0", 1);
    App().SetProfileFlag(nullptr, "ShowTipsAtStartup");
    // StartMode and not StartPlay: the latter would step on until input is accepted, with the tip
    // page opening on the way and no script there to close it.
    Game().StartMode(kArcadeGame, 1);
    // Shows that the two profile entries took effect, before a long wait for a page that would not
    // come.
    ASSERT_TRUE(App().m_Game.tipsAtStart);
    ScreenRules rules;
    const Find title = PieceOfArt("UI/dialogbox_art/tips/tips_text.png");
    const Find glorp = PieceOfArt("UI/dialogbox_art/tips/smart_glorp.png");
    // Found by its frame picture, so the size has to match the panel of the tip page.
    const Find panel = PieceShowing(GetFrame9(kFramePurpleBox, 410, 200));
    const Find tip = TextBoxPiece();
    rules.pieces = {{"TIPS title", title}, {"smart glorp", glorp}, {"tip panel", panel}, {"tip", tip}};
    rules.drawn = {DrawnBy("the TIPS title", title), DrawnBy("the smart glorp", glorp), DrawnBy("the tip", tip)};
    rules.headings = {OpaqueOf("the TIPS title", title)};
    rules.onScreen = {{"the TIPS title", title}, {"the smart glorp", glorp}};
    rules.inside = {{DrawnBy("the tip", tip), AreaOf("the tip panel", RectOf(panel)), 10}};
    rules.apart = {{OpaqueOf("the TIPS title", title), AreaOf("the tip panel", RectOf(panel))},
                   {OpaqueOf("the smart glorp", glorp), DrawnBy("the tip", tip)}};
    DialogScript script(App());
    TakeDialog(script, "tip_page", 2, rules);
    // The page opens by itself some time after the start, so the steps go on until the script has
    // dealt with it.
    EXPECT_TRUE(Game().StepUntil([&] { return script.Done(); }, 3000));
}

TEST_F(ScreenInventoryTest, TheSpeechBalloonOfAMovie) {
    // Arcade level 2 opens with a movie whose actors talk.
    Playing& playing = Game().StartMode(kArcadeGame, 2);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kMovie; }, 3000));
    Balloon::Phrase* phrase = PoppedBalloon<Balloon::Phrase>();
    ASSERT_NE(phrase, nullptr);
    Take("balloon_movie", BalloonRules([phrase] { return phrase; }));
}

TEST_F(ScreenInventoryTest, TheSpeechBalloonOfARockonsChatter) {
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    // In the middle, and in the board's outer columns, where a balloon nears
    // the screen's edges.
    const struct {
        GridCell cell;
        const char* screen;
    } places[] = {{{2, 4}, "balloon_rockon_chatter"},
                  {{0, 4}, "balloon_rockon_chatter_left"},
                  {{CauldraGrid::kColumns - 1, 4}, "balloon_rockon_chatter_right"}};
    for (const auto& place : places) {
        Game().StartAtTitle();
        Playing& playing = StartPlay(kArcadeGame);
        // The board is emptied and the drops are stopped, so that no other piece falls, speaks or
        // covers the balloon while it is measured.
        playing.grid.Clear();
        playing.m_DropsPending = false;
        playing.dropQueue.clear();
        // The grid takes over the new piece, and the pointer returned is only borrowed; it is good
        // until the grid is cleared or the next round starts.
        auto* rockon = static_cast<Rockon*>(playing.grid.PlaceItem(std::make_unique<RockonGrunt>(), place.cell));
        ASSERT_NE(rockon, nullptr);
        // The clock is moved on before stepping, so that the rockon's chatter comes due within the
        // 2000 steps allowed.
        Game().AdvanceClock(10500);
        ASSERT_TRUE(Game().StepUntil([&] { return rockon->CurrentBalloon() != nullptr; }, 2000)) << place.screen;
        // Asked again at each use, because the rockon may drop its balloon at any step. The cast
        // gives null for a balloon that is not a phrase.
        const auto phrase = [rockon] { return dynamic_cast<Balloon::Phrase*>(rockon->CurrentBalloon()); };
        ASSERT_TRUE(Game().StepUntil([&] { return phrase() != nullptr && phrase()->State().ticks >= 40; }, 200));
        Take(place.screen, BalloonRules(phrase));
    }
}

TEST_F(ScreenInventoryTest, TheSpeechBalloonOfAStackersGreeting) {
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    Playing& playing = StartPlay(kArcadeGame);
    // The count is shared by the whole program, so it is set to zero before and after: this test
    // must neither start from another's stack nor leave one behind.
    Stacker::StackCount() = 0;
    auto* rockon = static_cast<Rockon*>(MakeRockon<RockonGrunt>());
    rockon->SetPos(playing.grid.CellToPixel(GridCell{5, 5}).x, 500);
    rockon->BecomeStacker();
    // The rockon was never given to the grid, so the test has to delete it. The stacker it turned
    // into is a separate object, the last one added to the list, and is fetched from there on the
    // next line.
    delete rockon;
    auto* stacker = dynamic_cast<Stacker*>(App().m_ObjectList.back());
    ASSERT_NE(stacker, nullptr);
    ASSERT_TRUE(Game().StepUntil([&] { return stacker->stacked; }, 2000));
    const auto phrase = [stacker] { return dynamic_cast<Balloon::Phrase*>(stacker->CurrentBalloon()); };
    ASSERT_TRUE(Game().StepUntil([&] { return phrase() != nullptr && phrase()->State().ticks >= 40; }, 200));
    // The stack's rise dims the screen for a moment; the greeting outlasts it.
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_ScreenFader.IsIdle(); }, 200));
    // The greeting could have ended while the fader was waited for, so it is checked once more
    // before the rules are built on it.
    ASSERT_NE(phrase(), nullptr);
    Take("balloon_stacker_greeting", BalloonRules(phrase));
    // Taken out of the list before it is deleted, so that the list is not left with a pointer to a
    // dead object for the next test to step.
    App().m_ObjectList.erase(std::find(App().m_ObjectList.begin(), App().m_ObjectList.end(), stacker));
    delete stacker;
    Stacker::StackCount() = 0;
}

TEST_F(ScreenInventoryTest, TheThoughtOfATuzzleUnderThePointer) {
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    Playing& playing = StartPlay(kArcadeGame);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.IsBoardReady(); }, 3000));
    Tuzzle* tuzzle = nullptr;
    // The search goes from the bottom row up and leaves out both outer columns, since thoughts
    // near the edges have a test of their own.
    for (int row = CauldraGrid::kRows - 1; row >= 0 && tuzzle == nullptr; --row)
        for (int column = 1; column < CauldraGrid::kColumns - 1 && tuzzle == nullptr; ++column)
            tuzzle = dynamic_cast<Tuzzle*>(playing.grid.GetCell(column, row));
    ASSERT_NE(tuzzle, nullptr);
    const KrPoint at = playing.grid.CellToPixel(GridCell{tuzzle->column, tuzzle->row});
    Game().MouseMove(at.x + playing.grid.square_size / 2, at.y + playing.grid.square_size / 2);
    Balloon::Thought* thought = PoppedBalloon<Balloon::Thought>();
    ASSERT_NE(thought, nullptr);
    KrOverlay* bank = &App().m_Overlays.ThoughtBubble;
    const KrPoint anchor = thought->Anchor();
    // Each of the pictures a tuzzle thinks of, in its cloud.
    for (int n = 0; n < Balloon::Thought::ImageCount(); ++n) {
        // Show picks the picture itself, so it is called again until the wanted one comes up. The
        // limit of 500 keeps a picture that never comes from hanging the test; the assertion after
        // it then fails.
        for (int tries = 0; tries < 500 && thought->Picture() != n; ++tries) thought->Show(anchor.x, anchor.y, false);
        ASSERT_EQ(thought->Picture(), n);
        // Full size and full opacity at once, without waiting for the balloon to pop in.
        // BalloonPixels maps the picture to the screen one for one and would be off at another
        // scale.
        thought->SetScale(1.0, 1.0);
        thought->SetTransparency(0);
        ScreenRules rules;
        const Mark cloud{"the thought cloud", [thought, bank](GameHarness&) { return BalloonPixels(*thought, bank, false); }};
        const Mark picture{"the thought's picture", [thought, bank](GameHarness&) { return BalloonPixels(*thought, bank, true); }};
        rules.clouds = {{cloud, picture}};
        // The names count from 1 while the pictures count from 0, hence n + 1 here and in the
        // screen's name.
        rules.pictures = {{"sprites/balloons/thought_bubble.png", cloud}, {Balloon::Thought::PictureName(n + 1), picture}};
        Take("thought_balloon_" + std::to_string(n + 1), rules);
    }
}

TEST_F(ScreenInventoryTest, TheThoughtsOfTuzzlesAtTheBoardsEdges) {
    // Over a tuzzle of the top row and of both outer columns a thought
    // still has to stay whole on the screen.
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    Playing& playing = StartPlay(kArcadeGame);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.IsBoardReady(); }, 3000));
    const struct {
        GridCell cell;
        const char* screen;
    } places[] = {{{2, 0}, "thought_top_row"},
                  {{0, 0}, "thought_top_left"},
                  {{CauldraGrid::kColumns - 1, 0}, "thought_top_right"},
                  {{0, 3}, "thought_left_column"},
                  {{CauldraGrid::kColumns - 1, 3}, "thought_right_column"}};
    for (const auto& place : places) {
        // The pointer leaves the board and the thought before has to be gone before the next
        // place. PoppedBalloon takes whatever thought is enabled, and would otherwise hand back
        // the old one.
        Game().MouseMove(1, 1);
        ASSERT_TRUE(Game().StepUntil([&] {
            for (GameSprite* s : App().m_ObjectList)
                if (auto* t = dynamic_cast<Balloon::Thought*>(s); t != nullptr && t->IsEnabled()) return false;
            return true;
        }, 1000));
        auto* tuzzle = dynamic_cast<Tuzzle*>(playing.grid.GetCell(place.cell.column, place.cell.row));
        ASSERT_NE(tuzzle, nullptr) << place.screen;
        const KrPoint at = playing.grid.CellToPixel(place.cell);
        Game().MouseMove(at.x + playing.grid.square_size / 2, at.y + playing.grid.square_size / 2);
        Balloon::Thought* thought = PoppedBalloon<Balloon::Thought>();
        ASSERT_NE(thought, nullptr) << place.screen;
        ScreenRules rules;
        rules.onScreen = {{"the thought", [thought] { return thought; }}};
        Take(place.screen, rules);
    }
    Game().MouseMove(1, 1);
}

TEST_F(ScreenInventoryTest, TheScoreReadsEvenly) {
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    Playing& playing = StartPlay(kArcadeGame);
    // Both numbers are set, so the display shows the new score at once and does not count up to it
    // over many frames.
    const auto show = [this, &playing](int score) {
        App().m_Game.score = score;
        playing.m_ScoreDisplay.shown = score;
    };
    show(4851517);
    ScreenRules rules;
    // The rule is given the function that changes the score, so the check can put up figures of
    // its own and measure the digits of each. That is why the score is set again after the
    // picture.
    rules.figures = {{"the score", show, ScoreDigits(playing)}};
    Take("play_score", rules);
    show(4851517);
}

TEST_F(ScreenInventoryTest, TheTownsLocationAndPurchasePopups) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Game().CloseFactoryGuide();
    Game().Step(30);
    Vuzivedor& town = Town();
    // A location not yet bought, under the pointer.
    const town::Location* locked = nullptr;
    // The first location that cannot be chosen yet and has a highlight of its own. The index is
    // checked here, as it is used on the list of highlights just below.
    for (const town::Location& l : town.locations)
        if (!l.selectable && l.highlight >= 0 && l.highlight < town::kHighlightCount && locked == nullptr) locked = &l;
    ASSERT_NE(locked, nullptr);
    const KrRect spot = town.Highlights()[static_cast<std::size_t>(locked->highlight)].GetRect();
    Game().MouseMove((spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2);
    ASSERT_TRUE(Game().StepUntil([&] { return town.Popup().IsEnabled(); }, 100));
    Game().Step(100);
    {
        Vuzivedor::LocationPopup& popup = town.Popup();
        ScreenRules rules;
        const Find back = [&popup] { return &popup; };
        rules.onScreen = {{"the location popup", back}};
        rules.drawn = {DrawnBy("the location's icon", [&popup] { return &popup.icon; })};
        // The three texts share one rule: each at least 4 pixels inside the popup. The rules are
        // built after the popup is up, because each text is part of its rule's name.
        for (KrTextBox* box : {&popup.name, &popup.price, &popup.prompt})
            rules.inside.push_back({DrawnBy("the text " + box->GetText(), [box] { return box; }), OpaqueOf("the location popup", back), 4});
        Take("town_location_popup", rules);
    }
    // The pointer is moved away so that the location's popup closes and is not in the shop's
    // pictures.
    Game().MouseMove(1, 1);
    ClickOn(town.ShopButton());
    ASSERT_TRUE(Game().StepUntil([&] { return town.shopMode && !town.IsAnimating(); }, 400));
    Game().Step(30);
    const auto& slot = town.Slots()[0];
    ASSERT_TRUE(slot.visible);
    Game().MouseMove(slot.button.GetCenterX(), slot.button.GetCenterY());
    ASSERT_TRUE(Game().StepUntil([&] { return town.PurchasePopup().IsEnabled(); }, 100));
    Game().Step(30);
    ScreenRules rules;
    const Find back = [&town] { return &town.PurchasePopup(); };
    rules.onScreen = {{"the purchase popup", back}};
    rules.inside = {{DrawnBy("the price", [&town] { return &town.PurchasePrice(); }), OpaqueOf("the purchase popup", back), 4}};
    // Only the covering by the purchase popup itself is excused, so a shop piece hidden by
    // something else is still reported.
    rules.excused = {{"covered", [&town](KrOverlay&, KrOverlay* cover) { return cover == &town.PurchasePopup(); },
                      "the purchase popup shows over the town while the pointer rests on a shop slot"}};
    Take("shop_purchase_popup", rules);
    Game().MouseMove(1, 1);
}

TEST_F(ScreenInventoryTest, TheTownWithEveryBuildingBought) {
    // The flags are set before the town is entered, so that it comes up with the buildings in
    // place; the loop after the entry makes sure that it read them.
    for (int location = 0; location < town::kLocationCount; ++location)
        App().SetProfileFlag(nullptr, ("BOUGHT_LOC" + std::to_string(location)).c_str());
    App().SetProfileInt(nullptr, "FactoryLevelsCompleted", 72);
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Game().CloseFactoryGuide();
    Game().Step(60);
    for (const town::Location& l : Town().locations) EXPECT_TRUE(l.bought);
    Take("town_every_building");
}

TEST_F(ScreenInventoryTest, TheTownsMessages) {
    // A new player: no place chosen yet, and no coins.
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Game().CloseFactoryGuide();
    Game().Step(30);
    Vuzivedor& town = Town();
    // The message's decoration: the bank's info, warning or exclamation picture.
    const auto decoration = [this](int kind, const char* file) {
        ScreenRules rules;
        rules.pictures = {{file, DrawnBy("the decoration", PieceShowing(App().m_Overlays.Dialog.MessageBoxDecor[kind]))}};
        return rules;
    };
    {
        DialogScript script(App());
        TakeDialog(script, "town_select_a_location_first", 0, decoration(2, "UI/dialogbox_art/mb_decor_exclamation.png"));
        // Play is pressed with no place chosen, which brings up the message and not a game.
        ClickOn(town.PlayButton());
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    ClickOn(town.ShopButton());
    ASSERT_TRUE(Game().StepUntil([&] { return town.shopMode && !town.IsAnimating(); }, 400));
    Game().Step(30);
    const auto& slot = town.Slots()[0];
    ASSERT_TRUE(slot.visible);
    DialogScript script(App());
    TakeDialog(script, "shop_not_enough_coins", 0, decoration(1, "UI/dialogbox_art/mb_decor_warning.png"));
    // The fresh player cannot pay for the first slot, so the click gives the message and buys
    // nothing.
    Game().Click(slot.button.GetCenterX(), slot.button.GetCenterY());
    Game().Step(30);
    EXPECT_TRUE(script.Done());
    Game().MouseMove(1, 1);
}

TEST_F(ScreenInventoryTest, ThePopupsOverAGame) {
    App().SetProfileFlag(nullptr, "HasSeenTutorial");
    {
        Playing& playing = StartPlay(kArcadeGame);
        // The coins come 90 steps ahead of the points, so that one picture catches the two popups
        // together: the first settled and the second only 10 steps old.
        playing.AddCoins(5, 0);
        // The coins' popup once its glow has settled, the points' popup at once.
        Game().Step(90);
        playing.AddPoints(150, 1, true, playing.grid.CellToPixel(GridCell{2, 3}).x, playing.grid.CellToPixel(GridCell{2, 3}).y);
        Game().Step(10);
        // The coins earned: the number, then its coin beside it, not over it.
        EarnedPopup* earned = nullptr;
        // If there are several such popups, the last in the list is taken, which is the latest
        // added.
        for (GameSprite* sprite : App().m_ObjectList)
            if (auto* e = dynamic_cast<EarnedPopup*>(sprite)) earned = e;
        ASSERT_NE(earned, nullptr);
        KrOverlay* coin = &App().m_Overlays.MoneyPopupCoin;
        KrOverlay* plus = &App().m_Overlays.MoneyPopupPlus;
        // The coin and the plus are handed over as pieces to leave out, so that the number is
        // measured by itself and can be held against each of them.
        const Mark number = DrawnBy("the coins' number", [earned] { return earned; }, {[coin] { return coin; }, [plus] { return plus; }});
        ScreenRules rules;
        rules.drawn = {number};
        rules.apart = {{DrawnBy("the coin", [coin] { return coin; }), number, true},
                       {DrawnBy("the plus", [plus] { return plus; }), number, true}};
        Take("coin_and_points_popups", rules);
    }
    {
        Game().StartAtTitle();
        Playing& playing = StartPlay(kSpeedyGame);
        playing.AddTime(10, playing.grid.CellToPixel(GridCell{3, 3}).x, playing.grid.CellToPixel(GridCell{3, 3}).y);
        Game().Step(20);
        Take("time_popup");
    }
    {
        Game().StartAtTitle();
        Playing& playing = StartPlay(kKarmaGame);
        // Three pieces are put in by hand, to show the box partly filled without playing for them.
        for (int k = 0; k < 3; ++k) playing.m_MysteryBox.AddPiece();
        Game().Step(60);
        Take("karma_mystery_box");
    }
    // Factory level 6 asks for targets hit: the first comes after 8 s.
    Game().StartAtTitle();
    Playing& playing = StartPlay(kFactoryGame, 6);
    TargetBonus* target = nullptr;
    ASSERT_TRUE(Game().StepUntil([&] {
        // Empty and dead entries are passed over before the object is asked for its kind. The
        // static cast rests on that answer.
        for (GameSprite* sprite : App().m_ObjectList)
            if (sprite != nullptr && !sprite->dead && sprite->IsTargetBonus()) target = static_cast<TargetBonus*>(sprite);
        return target != nullptr;
    }, 2500));
    // The hit is aimed at the column where the target stands. Eight steps later its popup is up
    // and has not yet gone.
    playing.HitTargets(target->block.column);
    Game().Step(8);
    Take("factory_target_popup");
}

TEST_F(ScreenInventoryTest, TheTopObjectsTheProgramOwns) {
    // These are noted as findings and not as failed expectations, so they go through the table of
    // known faults like those of the screens.
    auto& found = ProgramFindings();
    if (App().m_pFactoryGuide == nullptr) found.push_back({"program", "top object", "no factory guide"});
    if (!ComboPointerQuerySet()) found.push_back({"program", "top object", "no pointer query for the combo display"});
    const struct {
        int type;
        KrOverlay* face;
        const char* name;
    } clocks[] = {{kArcadeGame, &App().m_Overlays.Timer.FrenzyClock, "Arcade"},
                  {kFactoryGame, &App().m_Overlays.Timer.FactoryClock, "Factory"},
                  {kSpeedyGame, &App().m_Overlays.Timer.SpeedyClock, "Speedy"}};
    for (const auto& c : clocks) {
        Game().StartAtTitle();
        Playing& playing = StartPlay(c.type);
        // The addresses are compared, not the pictures: the timer must use the very overlay the
        // bank keeps for this mode.
        if (playing.m_Timer.reveal.Clock() != c.face)
            found.push_back({std::string("play_") + c.name, "clock face", "not the mode's own clock face"});
    }
}

// After every screen: each dialog and popup class of the game, and each
// picture of its dialogs and balloons, is shown by a screen or has its
// reason for not being shown.
void ExpectEveryDialogPopupAndPictureShownOrReasoned(const ScreenInventory& inventory) {
    std::map<std::string, std::string> reasons = UnshownWithReasons();
    // An empty map means that the file could not be read or holds no entry, and without it each
    // class and picture not shown would be reported one by one.
    ASSERT_FALSE(reasons.empty()) << kUnshownFile;
    std::set<std::string> shownClasses;
    for (const std::string& c : inventory.ShownClasses()) shownClasses.insert(LastName(c));
    // Collects what the game has now under the same keys as the file of reasons, for the last loop
    // to find entries that no longer name anything.
    std::set<std::string> listed;
    for (const std::string& c : DialogAndPopupClasses()) {
        const std::string entry = "class " + c;
        listed.insert(entry);
        const bool shown = shownClasses.count(c) > 0, reasoned = reasons.count(entry) > 0;
        // The two expectations together ask for exactly one of the two: shown or with a reason. An
        // entry has to go as soon as its dialog appears on a screen, so the file cannot grow
        // stale.
        EXPECT_TRUE(shown || reasoned) << c << " is never shown and has no reason in " << kUnshownFile;
        EXPECT_FALSE(shown && reasoned) << c << " is shown now: take it out of " << kUnshownFile;
    }
    // Pictures that are not the program's own making of a file of the list
    // are told apart by their pixels (a picture loaded straight from a file).
    for (const std::string& file : DialogAndBalloonPictures()) {
        const std::string entry = "picture " + file;
        listed.insert(entry);
        // The quick way first, through the pictures known to be made of the file. The file itself
        // is loaded and compared with the samples only when that fails, as it is much slower.
        bool shown = inventory.ShownPictureFiles().count(file) > 0;
        if (!shown) {
            std::string slashed = file;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (const ImageLib::ImagePtr pixels = ImageLib::LoadPng(KR_GAME_DIR "/Pictures/" + slashed))
                for (const ScreenInventory::PictureSample& picture : inventory.ShownPictureSamples())
                    shown = shown || ShowsFilesPixels(picture, *pixels);
        }
        const bool reasoned = reasons.count(entry) > 0;
        EXPECT_TRUE(shown || reasoned) << file << " is never shown and has no reason in " << kUnshownFile;
        EXPECT_FALSE(shown && reasoned) << file << " is shown now: take it out of " << kUnshownFile;
    }
    // A reason for something renamed or removed fails too, so the file keeps to what the game has.
    for (const auto& [entry, reason] : reasons)
        EXPECT_TRUE(listed.count(entry) > 0) << entry << " is no dialog, popup or picture of the game any more: take it out of "
                                             << kUnshownFile;
}

// The findings against the known faults; of a whole pass, also each known
// fault still seen and enough screens taken.
void ExpectOnlyKnownFindings(const ScreenInventory& inventory, bool whole) {
    std::vector<Finding> all = inventory.Findings();
    all.insert(all.end(), ProgramFindings().begin(), ProgramFindings().end());
    // One mark for each entry of the table, set when a finding matches it. A finding can match
    // more than one entry and then marks them all.
    std::vector<bool> used(std::size(kKnownFaults), false);
    for (const Finding& f : all) {
        bool known = false;
        for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
            const KnownFault& k = kKnownFaults[i];
            if ((std::string(k.screen) == "*" || f.screen == k.screen) && f.check == k.check &&
                f.detail.find(k.words) != std::string::npos)
                used[i] = known = true;
        }
        // Printed in either case, so the log of a good run still lists the known faults it met.
        std::cout << (known ? "known: " : "FAULT: ") << f.screen << " / " << f.check << ": " << f.detail << "\n";
        if (!known) ADD_FAILURE() << f.screen << " / " << f.check << ": " << f.detail;
    }
    // In a run of some tests an entry's screen may not have been visited, so an entry not seen
    // there proves nothing, and neither does a small number of screens.
    if (!whole) return;
    for (std::size_t i = 0; i < std::size(kKnownFaults); ++i)
        EXPECT_TRUE(used[i]) << "no longer seen, take it out of the known faults: " << kKnownFaults[i].screen
                             << " / " << kKnownFaults[i].check << " (" << kKnownFaults[i].item << ")";
    EXPECT_GE(inventory.Screens().size(), 20u);
}

// A pass over the tests (the run, or each pass of a repeated run) starts
// with an empty inventory; once all its tests have run, whatever their
// order, the contact sheet is written and the pass judged.  Of a run of
// only some of the tests (a filter, a part) only the findings are judged.
class InventoryPass : public ::testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int) override {
        // The whole inventory is replaced, so a repeated run does not judge a pass by the screens
        // of the one before.
        Inventory() = NewInventory();
        ProgramFindings().clear();
    }
    void OnTestIterationEnd(const ::testing::UnitTest& run, int) override {
        // Written before the judging, so the sheet is there to look at when the pass fails.
        Inventory().WriteContactSheet();
        // The total includes disabled tests, so a disabled test makes the run count as partial in
        // the same way as a filter does.
        const bool whole = run.test_to_run_count() == run.total_test_count();
        ExpectOnlyKnownFindings(Inventory(), whole);
        if (whole)
            ExpectEveryDialogPopupAndPictureShownOrReasoned(Inventory());
        else
            std::cout << "What the screens show is judged on a run of all the tests; this one ran "
                      << run.test_to_run_count() << " of " << run.total_test_count() << ".\n";
    }
};
// The listener is added while the program's static objects are set up, before the tests start, so
// no main of its own is needed. The list of listeners takes over the object and deletes it; the
// comma gives the constant its value.
[[maybe_unused]] const bool kInventoryPasses =
    (::testing::UnitTest::GetInstance()->listeners().Append(new InventoryPass), true);

}  // namespace
