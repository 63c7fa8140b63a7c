#pragma once
// Frames built from small border pieces repeated to any size: a three-piece
// strip (left, centre, right or top, middle, bottom) and a nine-piece box
// (four corners, four edges, a centre).  The pieces are separate pictures
// named after a base name with fixed suffixes ("dialog.png" gives
// "dialog_topleft.png" ...); a name without an extension gets "png".
// Pieces are never scaled: the built size grows to whole repetitions.

#include <memory>
#include <string>

#include "engine/overlays/kr_overlay.h"

// The base (trimmed of blanks, tabs and line ends) and extension of a
// piece name, split at its first ".".
struct SlicedName {
    std::string base;
    std::string extension;
};
SlicedName SplitSlicedName(const std::string& name);

class SlicedFrame3 {
public:
    // Pieces in this order: horizontal left, right, centre; vertical top,
    // bottom, middle.  All on layer 31.
    enum Piece { kFirst = 0, kLast = 1, kMiddle = 2 };

    SlicedFrame3();

    // True when all three pictures loaded and the end heights equal the
    // centre's.  A missing picture fails the load even when the
    // placeholders' sizes would match.
    bool LoadHorizontal(const std::string& name);
    // True when all three pictures loaded and the end widths equal the middle's.
    bool LoadVertical(const std::string& name);
    // target's image becomes the strip at width (grown to whole centre pieces).
    void BuildHorizontal(KrOverlay& target, int width);
    void BuildVertical(KrOverlay& target, int height);

    KrOverlay& PieceAt(int piece) { return *pieces_[piece]; }

private:
    bool Load(const std::string& name, const char* const (&suffixes)[3]);
    // The strip along x (or y when vertical), grown to whole middle pieces.
    void BuildAlong(KrOverlay& target, int wanted, bool vertical);
    std::unique_ptr<KrOverlay> pieces_[3];
};

class SlicedFrame9 {
public:
    enum Piece {
        kTopLeft = 0,
        kTopRight,
        kTopCenter,
        kBottomLeft,
        kBottomRight,
        kBottomCenter,
        kLeftCenter,
        kRightCenter,
        kCenter,
    };

    SlicedFrame9();

    // True when all nine pictures loaded, the top pieces share one height, the
    // bottom pieces another, and the centre is square with the side of the
    // top and bottom centres' widths.
    bool Load(const std::string& name);
    // target's image becomes the box at width x height (grown to whole
    // repetitions of the edges).
    void Build(KrOverlay& target, int width, int height);

    KrOverlay& PieceAt(int piece) { return *pieces_[piece]; }

private:
    std::unique_ptr<KrOverlay> pieces_[9];
};

// The piece's whole image composed at (x, y) of target (a plain copy).
void PlacePiece(KrOverlay& target, KrOverlay& piece, int x, int y);
