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
// A fault is a Finding; the caller decides which are known.

#include <functional>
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

// What a screen is checked against besides the common checks.
struct ScreenRules {
    std::vector<FixedPlace> places;
    // The board's rectangle on a play screen (empty: no board).
    KrRect board{0, 0, 0, 0};
    // Pieces placed beside the board: none may draw into it.
    std::vector<std::pair<std::string, std::function<KrOverlay*()>>> besideBoard;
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

    // The screen the program shows now: listed, checked, its picture written.
    void Take(GameHarness& game, const std::string& screen, const ScreenRules& rules = {});

    const std::vector<Finding>& Findings() const { return findings_; }
    // Every screen taken with its pieces, one line each.
    std::string Listing() const;
    // The pictures of every screen taken, small, in rows, into one picture
    // (with the listing beside it as a text file).
    void WriteContactSheet() const;
    const std::vector<std::string>& Screens() const { return screens_; }

    // The contrast ratio (1..21) of two colours (0xRRGGBB).
    static double ContrastRatio(std::uint32_t a, std::uint32_t b);

private:
    void Add(const std::string& screen, const std::string& check, const std::string& detail);
    void CheckPlaces(const std::string& screen, const ScreenRules& rules);
    void CheckButtons(const std::string& screen, const Frame& frame);
    void CheckTexts(const std::string& screen, const Frame& frame);
    void CheckBoard(const std::string& screen, const ScreenRules& rules, const Frame& frame);
    void WritePicture(const std::string& screen, const Frame& frame);

    GameHarness* game_ = nullptr;
    std::string folder_;
    std::vector<Finding> findings_;
    std::vector<std::string> screens_;
    std::vector<std::vector<ShownPiece>> pieces_;
    std::vector<Frame> frames_;
};

}  // namespace game_testing
