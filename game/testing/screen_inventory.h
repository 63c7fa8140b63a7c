#pragma once
// The screen inventory: what the running program shows on one of its
// screens, and the checks every screen a player meets must pass.
//
//   ScreenInventory inventory(folder);
//   ... bring the program to a screen ...
//   inventory.Take(Game(), "title", rules);  // lists, checks, writes title.png
//   ...
//   inventory.WriteContactSheet();        // contact_sheet.png of them all
//
// Take lists every shown overlay (with its rectangle, layer, plane and
// picture size), the buttons and the text lines of the open dialogs, and
// checks on the drawn frame:
//   - "position": each piece of the rules' table stands where it belongs;
//   - "inside": every shown button and text lies inside the screen;
//   - "on top": a button's centre is its own to click (the engine's hit
//     test) and the button is what is drawn there (hiding it changes the
//     pixels at its centre);
//   - "board": no piece the rules name as beside the board draws into the
//     6 x 6 board;
//   - "contrast": a text line's drawn pixels against what is drawn behind
//     them have a contrast ratio of at least 3:1.
// The pieces a dialog composes into itself (its children: title, boxes,
// text boxes, icons) are listed too, named by the rules where they name
// them.  The rules may also ask, of pixels measured on the drawn frame
// (a Mark: a picture's opaque pixels where it stands, or the pixels a
// piece's drawing changes, its glyphs):
//   - "drawn": each named piece is there and draws something;
//   - "apart": a picture's pixels stay off a text's (or another picture's)
//     rectangle or pixels: no bar across a word, no title over digits;
//   - "inside": every pixel of one mark lies inside another with a margin:
//     text in its box clear of the border, clock text on its face;
//   - "jar": the balls of a container lie within the horizontal extent of
//     its glass, above the glass's bottom, and off the title;
//   - "pointer": a pointer's tail tip (its opaque pixel farthest from the
//     middle of its opaque pixels) lies in the cell it points at;
//   - "stand": each of a set of pictures stands on something: with the set
//     taken away, what is drawn just under its lowest opaque row (within a
//     few px) differs sharply from what is drawn behind its foot, under at
//     least half its foot: a trophy on its board, not floating;
//   - "distinct": no two pictures of a set show the same thing: their
//     opaque pixels, compared where they stand, differ (covers that each
//     carry their own number);
//   - "balloon": a speech balloon is one shape (its tail joined to its
//     body, nothing floating beside it), has one tail (one piece hangs
//     below the last row a third as wide as the widest), and its text sits
//     in the middle of its body (the rows at least half as wide as the
//     widest): its middle within a tenth of the body's height (at least
//     4 px) of the body's;
//   - "cloud": a thought cloud draws no lines inside its body (its pixels
//     more than 5 px in from its edge keep near one colour: one outline,
//     not a tangle of rings), and its picture lies inside it;
//   - "heading": a title picture shows lettering, not a blank panel (its
//     opaque pixels, away from its edge, change sharply from one to the
//     next often enough);
//   - "figures": the figures of a counter read evenly: each of 1 to 9
//     drawn alone in the same place has its middle within 2 px of the
//     others' (figures of one width, each centred in its cell);
//   - "on screen": none of the opaque pixels of a piece (a dialog's title)
//     lies beyond the screen's edges;
//   - "cut": a picture is whole in its own picture: no run of 6 or more
//     opaque pixels lies along an edge of it (a drawing cut off there).
// And on every screen, of every picture shown (the open dialog's pieces
// among them; what a dialog covers is left to its own screen), what a
// player sees (seen_pictures.h):
//   - "empty": the picture has a size and opaque pixels (alpha above 32,
//     its transparency taken in);
//   - "off screen": none of its opaque pixels lies beyond the screen's
//     edges;
//   - "covered": at least half of its opaque pixels on the screen are seen:
//     no picture drawn after it covers them (alpha of 224 or more).
// The rules may excuse a picture from one of these with a reason (a
// scrolling picture the screen's edge cuts on purpose).
// A fault is a Finding; the caller decides which are known.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/math/kr_rect.h"
#include "game/testing/game_harness.h"

class KrOverlay;

namespace game_testing {

// One shown thing of a screen.
struct ShownPiece {
    std::string what;  // "button OK", "text PLAY", "overlay" plus its name
    KrRect rect{};
    int layer = 0;
    int plane = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// A fixed place a piece of the screen has: its top left corner (or its
// centre), where the screen must show it.
struct FixedPlace {
    std::string piece;
    std::function<KrOverlay*()> find;
    KrPoint expected{};
    bool centre = false;
};

// Pixels of the screen, and the rectangle around them (empty: none).
class ScreenMask {
public:
    ScreenMask();
    static ScreenMask Of(const KrRect& r);
    // The pixels that differ between two frames.
    static ScreenMask Between(const Frame& with, const Frame& without);
    void Set(int x, int y);
    bool At(int x, int y) const;
    bool Empty() const { return count_ == 0; }
    int Count() const { return count_; }
    const KrRect& Box() const { return box_; }
    // Pixels of this mask that are also in the other, or in its rectangle.
    int Common(const ScreenMask& other) const;
    int InBox(const KrRect& r) const;
    // Pixels of this mask whose square of the margin around them is not all
    // in the other.
    int Outside(const ScreenMask& other, int margin) const;
    // The pixel farthest from the middle of the pixels.
    KrPoint Farthest() const;
    // The pixels of this mask in rows from top (inclusive) on.
    ScreenMask Below(int top) const;
    // The sizes of the mask's 8-connected pieces of at least least pixels,
    // largest first.
    std::vector<int> Pieces(int least = 1) const;
    // The pixels whose square of the margin around them is all in the mask.
    ScreenMask Eroded(int margin) const;

private:
    std::vector<bool> on_;
    KrRect box_;
    int count_ = 0;
};

// What a check measures of a piece on the drawn frame.
struct Mark {
    std::string name;
    std::function<ScreenMask(GameHarness&)> pixels;
};
// The overlay's opaque pixels (alpha above 32) where it stands.
Mark OpaqueOf(const std::string& name, std::function<KrOverlay*()> find);
// The pixels that change when the overlay is not drawn, with the others
// given not drawn in both frames (what covers it taken away).
Mark DrawnBy(const std::string& name, std::function<KrOverlay*()> find,
             std::vector<std::function<KrOverlay*()>> without = {});
// The pixels of the open dialog's text lines that hold the words.
Mark DialogTextOf(const std::string& text);
// A fixed rectangle.
Mark AreaOf(const std::string& name, std::function<KrRect()> area);

struct ApartRule {
    Mark picture;
    Mark other;
    bool againstPixels = false;  // its pixels, not its rectangle
};
struct InsideRule {
    Mark inner;
    Mark outer;
    int margin = 0;
};
struct JarRule {
    std::function<std::vector<KrOverlay*>()> balls;
    Mark glass;
    Mark title;
};
struct PointerRule {
    Mark pointer;
    std::string target;
    KrRect cell{};
};

using NamedPieces = std::vector<std::pair<std::string, std::function<KrOverlay*()>>>;
struct StandRule {
    NamedPieces pictures;
    int gap = 3;
};
struct DistinctRule {
    NamedPieces pictures;
};
struct BalloonRule {
    Mark shape;  // every pixel the balloon draws, tail and all
    Mark text;   // the pixels of its words
};
struct CloudRule {
    Mark cloud;    // the cloud drawn without its picture
    Mark picture;  // the picture's pixels in it
};
// Pictures excused from a check of what is seen ("off screen", "covered",
// "empty"), and why: those the test answers true for (the picture, and for
// "covered" what covers most of it, or null).
struct Excuse {
    std::string check;
    std::function<bool(KrOverlay& picture, KrOverlay* cover)> applies;
    std::string reason;
};
// The one picture the finder finds.
Excuse ExcuseOf(std::string check, std::function<KrOverlay*()> find, std::string reason);
struct FiguresRule {
    std::string name;
    // Shows the figure (1..9) alone in the counter's place.
    std::function<void(int figure)> show;
    Mark figure;
};

// What a screen is checked against besides the common checks.
struct ScreenRules {
    // Names for the pieces of the open dialog (the listing shows them).
    std::vector<std::pair<std::string, std::function<KrOverlay*()>>> pieces;
    std::vector<Mark> drawn;
    std::vector<ApartRule> apart;
    std::vector<InsideRule> inside;
    std::vector<JarRule> jars;
    std::vector<PointerRule> pointers;
    std::vector<StandRule> standing;
    std::vector<DistinctRule> distinct;
    std::vector<BalloonRule> balloons;
    std::vector<CloudRule> clouds;
    std::vector<Mark> headings;
    std::vector<FiguresRule> figures;
    // Pictures of the program's files the screen shows composed into its
    // pieces (a balloon's frame, a thought's picture), by file name: each
    // must be drawn.
    std::vector<std::pair<std::string, Mark>> pictures;
    // Pieces that must be whole on the screen.
    NamedPieces onScreen;
    // Pictures whose drawing must be whole in them.
    NamedPieces uncut;
    std::vector<FixedPlace> places;
    // The board's rectangle on a play screen (empty: no board).
    KrRect board{0, 0, 0, 0};
    // Pieces placed beside the board: none may draw into it.
    std::vector<std::pair<std::string, std::function<KrOverlay*()>>> besideBoard;
    std::vector<Excuse> excused;
};

struct Finding {
    std::string screen;
    std::string check;
    std::string detail;
};

class ScreenInventory {
public:
    static constexpr double kLeastContrast = 3.0;

    explicit ScreenInventory(std::string folder);
    // How findings name a picture (its file); by default its name or class.
    void SetNamer(std::function<std::string(GameHarness&, KrOverlay&)> namer) { namer_ = std::move(namer); }
    // The files the application made its pictures of, each picture (its
    // image) with the files it shows; asked at every Take, of the
    // application taken, so a picture is known by what it is, not by an
    // address another application may have used.
    using PictureFiles = std::map<const void*, std::set<std::string>>;
    void SetPictureFiles(std::function<PictureFiles(GameHarness&)> files) { pictureFiles_ = std::move(files); }
    // Excuses that hold on every screen (besides each screen's rules).
    void ExcuseOnEveryScreen(std::vector<Excuse> excuses) { everywhere_ = std::move(excuses); }

    // The screen the program shows now: listed, checked, its picture written.
    void Take(GameHarness& game, const std::string& screen, const ScreenRules& rules = {});

    const std::vector<Finding>& Findings() const { return findings_; }
    // Every screen taken with its pieces, one line each.
    std::string Listing() const;
    // The pictures of every screen taken, small, in rows, into one picture
    // (with the listing beside it as a text file).
    void WriteContactSheet() const;
    const std::vector<std::string>& Screens() const { return screens_; }
    // The classes of the dialogs and of the shown overlays of every screen
    // taken ("Balloon::Phrase", "TipDlg").
    const std::set<std::string>& ShownClasses() const { return classes_; }
    // The files of the pictures shown (see SetPictureFiles), and of the
    // pictures a screen's rules found drawn.
    const std::set<std::string>& ShownPictureFiles() const { return shownFiles_; }
    // The pixels of each shown picture of no known file as they were when it
    // was shown (every seventh pixel, 0xAARRGGBB), each different one once:
    // the picture itself may be gone by the time the run asks what was shown.
    struct PictureSample {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
        friend auto operator<=>(const PictureSample&, const PictureSample&) = default;
    };
    static constexpr std::size_t kSampleStep = 7;
    const std::set<PictureSample>& ShownPictureSamples() const { return samples_; }

    // The contrast ratio (1..21) of two colours (0xRRGGBB).
    static double ContrastRatio(std::uint32_t a, std::uint32_t b);

private:
    void Add(const std::string& screen, const std::string& check, const std::string& detail);
    void CheckPlaces(const std::string& screen, const ScreenRules& rules);
    void CheckButtons(const std::string& screen, const Frame& frame);
    void CheckTexts(const std::string& screen, const Frame& frame);
    void CheckBoard(const std::string& screen, const ScreenRules& rules, const Frame& frame);
    void CheckMarks(const std::string& screen, const ScreenRules& rules);
    void CheckStanding(const std::string& screen, const StandRule& rule);
    void CheckDistinct(const std::string& screen, const DistinctRule& rule);
    void CheckOnScreen(const std::string& screen, const ScreenRules& rules);
    void CheckUncut(const std::string& screen, const ScreenRules& rules);
    void CheckBalloon(const std::string& screen, const BalloonRule& rule);
    void CheckCloud(const std::string& screen, const CloudRule& rule);
    void CheckHeading(const std::string& screen, const Mark& heading);
    void CheckFigures(const std::string& screen, const FiguresRule& rule);
    void CheckSeen(const std::string& screen, const ScreenRules& rules);
    std::string NameOf(KrOverlay& o) const;
    void NoteShown(KrOverlay& o, const PictureFiles& files);
    void WritePicture(const std::string& screen, const Frame& frame);

    GameHarness* game_ = nullptr;
    std::string folder_;
    std::vector<Finding> findings_;
    std::vector<std::string> screens_;
    std::vector<std::vector<ShownPiece>> pieces_;
    std::vector<Frame> frames_;
    std::set<std::string> classes_;
    std::set<std::string> shownFiles_;
    std::set<PictureSample> samples_;
    std::function<std::string(GameHarness&, KrOverlay&)> namer_;
    std::function<PictureFiles(GameHarness&)> pictureFiles_;
    std::vector<Excuse> everywhere_;
};

}  // namespace game_testing
