#pragma once
// The puzzle selector at the right of the Puzzle play screen: a page of four
// thumbnails (each a miniature of a puzzle's starting board with its number,
// a solved or unsolved frame, up to three stars and a check mark), two arrow
// buttons and a "PAGE n" label.  A click on a thumbnail starts that puzzle;
// an arrow turns the page with a 25-update sideways squash and, unless the
// player picks a thumbnail first, starts a puzzle of the new page 125
// updates later.  Leaving a puzzle under way asks first.
//
// The in-game screen owns the selector, lays it out once, shows it in
// Puzzle mode, steps it every update and feeds it the mouse and the arrow
// buttons; what the selector needs of the running game it asks through its
// Host, which the in-game screen implements.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"

class PuzzleSelect : public KrOverlay {
public:
    static constexpr int kThumbnails = 4;
    static constexpr int kThumbX = 675;
    static constexpr int kStartDelay = 125;
    static constexpr double kSlideStep = 0.04;
    static constexpr int kLayer = 16;

    // One cell of a thumbnail's board (16 bytes in the puzzle's records).
    struct Cell {
        std::int32_t kind = 0;
        std::int32_t colour = 9;
        std::int32_t size = 0;
        std::int32_t flag = 0;
        bool operator==(const Cell&) const = default;
    };
    // Index column x 6 + row.
    using Board = std::array<Cell, 36>;

    // What the selector asks of the running game.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool IsPuzzleMode() = 0;
        virtual int PuzzleCount() = 0;
        virtual int CurrentPuzzle() = 0;
        // The current puzzle is under way (a move was made).
        virtual bool PuzzleStarted() = 0;
        virtual bool CanAcceptInput() = 0;
        virtual int PlaySubstate() = 0;
        virtual bool BoardMoving() = 0;
        // Reads puzzle n's starting board; false leaves the board as it was.
        virtual bool ReadPuzzleBoard(int n, Board& board) = 0;
        // The profile's stars of puzzle n (0 unsolved; 1..4: value - 1 stars).
        virtual int PuzzleStars(int n) = 0;
        virtual bool IsPuzzleSolved(int n) = 0;
        // "ARE YOU SURE YOU WANT TO\nABANDON THIS LEVEL?"; false when answered no.
        virtual bool ConfirmAbandon() = 0;
        // Level score and the application's score 0.
        virtual void ClearScores() = 0;
        virtual void RestartPuzzleBoard() = 0;
        virtual void RestartLevel(int puzzle) = 0;
    };

    class Thumbnail : public KrTiledOverlay {
    public:
        Thumbnail();
        // Reads puzzle n's board when n differs from the stored number and
        // is at most the count; star value from the profile; the frame
        // picture changes only with the solved state (or on the first call).
        void SetPuzzle(int n, Host& host);
        // A copy for the page being left: all fields, and the frame of its
        // solved state.
        void CopyThumbnail(const Thumbnail& other);
        void Draw(Pyxa::Graphics& g) override;
        // Where the board's 6 x 6 dots are drawn at full width.
        KrRect CellsArea() const;

        std::int32_t puzzle = -1;
        std::int32_t stars = 0;  // 0 unsolved; 1..4 solved with value - 1 stars
        std::int32_t word = 0;
        Board board{};
        // The current puzzle shows frame tile 1.
        bool current = false;

    private:
        void TakeFrame();
        bool framed_ = false;
    };

    explicit PuzzleSelect(Host* host = nullptr);
    ~PuzzleSelect() override;

    void SetHost(Host* host) { host_ = host; }
    // Fonts, arrows on layer 16 at (721, 504) and (683, 504), the hover
    // highlight and the four thumbnails at x 675.
    void Layout();
    void Show() override;
    void Hide() override;
    void SetPage(int page, bool slide);
    void UpdateSlide();
    // True when the button was one of the arrows in Puzzle mode.
    bool OnButton(KrButton* button);
    void OnMouseMove(int x, int y);
    void OnClick(KrPoint press, KrPoint release);
    // The first puzzle of the page that is not solved, else the page's first.
    int FirstUnsolvedOnPage();
    void Draw(Pyxa::Graphics& g) override;

    // Steps the start countdown (the level logic, once per update in
    // Puzzle mode); on the step that reaches 0 starts the highlighted
    // puzzle, or the page's first.
    void StepStartCountdown();
    // A page turn's countdown runs: the puzzle being played is being left.
    bool PageTurnCounting() const;

    // Whether a puzzle number is on the selector: 1..count.
    bool IsValidPuzzle(int n);

    KrCountdown startCountdown;
    std::int32_t page = 1;
    std::int32_t highlighted = -1;
    bool sliding = false;
    bool slideUp = false;  // moving to a higher page
    double progress = 1.0;
    std::array<std::unique_ptr<Thumbnail>, kThumbnails> thumbnails;
    std::vector<std::unique_ptr<Thumbnail>> oldPage;
    KrOverlay highlight{kLayer};
    KrButton nextButton;
    KrButton previousButton;
    KrMonoFont pageFont;

private:
    void ApplySlideScale();
    int ThumbWidth() const;
    int ThumbX(bool current) const;

    Host* host_ = nullptr;
};
