/*
 * Turns a piece name into a set of loaded border pictures and composes them into one target image.
 * SplitSlicedName gives the base and extension, LoadPiece formats a file name per suffix, and the
 * two Load methods check that the pieces fit together. The build methods read their measurements
 * from the loaded pieces, so a load has to come first. Both shapes count repeats with Repeats,
 * create the image with MakeTarget and draw through PlacePiece.
 */
#include "engine/overlays/sliced_frame.h"

#include <cstdio>

#include "foundation/text/kr_string.h"

namespace {

// The order follows SlicedFrame3::Piece (first, last, middle), because Load uses one index for
// both the suffix and the piece.
constexpr const char* kHorizontal[3] = {"%s_left.%s", "%s_right.%s", "%s_center.%s"};
constexpr const char* kVertical[3] = {"%s_top.%s", "%s_bottom.%s", "%s_middle.%s"};
// Same order as SlicedFrame9::Piece; moving an entry in one without the other would load pictures
// into the wrong places.
constexpr const char* kNine[9] = {"%s_topleft.%s",    "%s_topright.%s",    "%s_topcenter.%s",
                                  "%s_bottomleft.%s", "%s_bottomright.%s", "%s_bottomcenter.%s",
                                  "%s_leftcenter.%s", "%s_rightcenter.%s", "%s_center.%s"};

std::string Trim(std::string s) {
    KrString::TrimLeft(s, " \t\n\r");
    KrString::TrimRight(s, " \t\n\r");
    return s;
}

// Loads one piece as a colour picture; a missing one gets the placeholder
// and answers false.
bool LoadPiece(KrOverlay& piece, const SlicedName& name, const char* format) {
    KrString file;
    KrString::FormatTo(file, format, name.base.c_str(), name.extension.c_str());
    return piece.LoadImage(file) && piece.HasImage();
}

int Width(KrOverlay& o) { return o.GetImageWidth(); }
int Height(KrOverlay& o) { return o.GetImageHeight(); }

// How many middle pieces of size piece fill what is left of wanted.
int Repeats(int wanted, int ends, int piece) {
    // Rounds up: for wanted 50, ends 20 and piece 16, rest is 30 and (30 + 15) / 16 gives 2. Ends
    // that already cover the size give 0, and a piece without extent is turned away before the
    // division.
    const int rest = wanted - ends;
    if (rest <= 0 || piece <= 0) return 0;
    return (rest + piece - 1) / piece;
}

// A fresh blank image with alpha of width x height in target; false (and
// no image) when a size is not positive.
bool MakeTarget(KrOverlay& target, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    target.CreateImage(width, height, true, true);
    return target.HasImage();
}

}  // namespace

SlicedName SplitSlicedName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return SlicedName{Trim(name), "png"};
    // Only the base is trimmed; the extension is kept exactly as written, so "a.b.jpg" gives "a"
    // and "b.jpg".
    return SlicedName{Trim(name.substr(0, dot)), name.substr(dot + 1)};
}

void PlacePiece(KrOverlay& target, KrOverlay& piece, int x, int y) {
    KrOverlay::ComposeAt(KrRect{0, 0, Width(piece), Height(piece)}, x, y, target, piece, 0);
}

// --- Strips

SlicedFrame3::SlicedFrame3() {
    // The overlays exist from construction on, so loading, building and PieceAt can dereference
    // them even after a failed load.
    for (auto& piece : pieces_) piece = std::make_unique<KrOverlay>(KrOverlay::kBackLayer);
}

bool SlicedFrame3::Load(const std::string& name, const char* const (&suffixes)[3]) {
    const SlicedName split = SplitSlicedName(name);
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        // LoadPiece stands left of && so that it still runs after an earlier failure; the other
        // way round, the remaining pieces would stay unloaded.
        all = LoadPiece(*pieces_[i], split, suffixes[i]) && all;
    }
    return all;
}

bool SlicedFrame3::LoadHorizontal(const std::string& name) {
    const bool all = Load(name, kHorizontal);
    KrOverlay& c = *pieces_[kMiddle];
    // BuildAlong takes the strip's height from the centre alone, so the ends must match it.
    return all && Height(*pieces_[kFirst]) == Height(c) && Height(*pieces_[kLast]) == Height(c);
}

bool SlicedFrame3::LoadVertical(const std::string& name) {
    const bool all = Load(name, kVertical);
    KrOverlay& m = *pieces_[kMiddle];
    return all && Width(*pieces_[kFirst]) == Width(m) && Width(*pieces_[kLast]) == Width(m);
}

void SlicedFrame3::BuildHorizontal(KrOverlay& target, int width) { BuildAlong(target, width, false); }

void SlicedFrame3::BuildVertical(KrOverlay& target, int height) { BuildAlong(target, height, true); }

// With ends of 10, a middle of 16 and wanted 50, n is 2 and total 52: the first piece goes to 0,
// the middles to 10 and 26, the last to 42.
void SlicedFrame3::BuildAlong(KrOverlay& target, int wanted, bool vertical) {
    const auto along = [vertical](KrOverlay& o) { return vertical ? Height(o) : Width(o); };
    KrOverlay& first = *pieces_[kFirst];
    KrOverlay& last = *pieces_[kLast];
    KrOverlay& middle = *pieces_[kMiddle];
    const int n = Repeats(wanted, along(first) + along(last), along(middle));
    const int total = along(first) + n * along(middle) + along(last);
    const int across = vertical ? Width(middle) : Height(middle);
    // An extent of zero stops here, before any piece is composed.
    if (!MakeTarget(target, vertical ? across : total, vertical ? total : across)) return;
    const auto place = [&](KrOverlay& piece, int at) {
        PlacePiece(target, piece, vertical ? 0 : at, vertical ? at : 0);
    };
    place(first, 0);
    place(last, total - along(last));
    for (int k = 0; k < n; ++k) place(middle, along(first) + k * along(middle));
}

// --- Nine-piece boxes

SlicedFrame9::SlicedFrame9() {
    for (auto& piece : pieces_) piece = std::make_unique<KrOverlay>(KrOverlay::kBackLayer);
}

bool SlicedFrame9::Load(const std::string& name) {
    const SlicedName split = SplitSlicedName(name);
    bool all = true;
    for (int i = 0; i < 9; ++i) {
        all = LoadPiece(*pieces_[i], split, kNine[i]) && all;
    }
    KrOverlay& c = *pieces_[kCenter];
    // Two comparisons are enough for three heights, since both go through the left corner.
    const bool tops = Height(*pieces_[kTopRight]) == Height(*pieces_[kTopLeft]) &&
                      Height(*pieces_[kTopLeft]) == Height(*pieces_[kTopCenter]);
    const bool bottoms = Height(*pieces_[kBottomRight]) == Height(*pieces_[kBottomLeft]) &&
                         Height(*pieces_[kBottomLeft]) == Height(*pieces_[kBottomCenter]);
    // Build steps the centre by the top centre's width, and the bottom centre too, so these widths
    // have to agree.
    const bool centre = Width(c) == Height(c) && Width(c) == Width(*pieces_[kTopCenter]) &&
                        Width(c) == Width(*pieces_[kBottomCenter]);
    return all && tops && bottoms && centre;
}

// With 4 x 3 corners and edges 8 long, a request of 24 x 20 gives d = 2 and f = 2, and so a box of
// 24 x 22. The corners are placed first, then the side pairs row by row, then the columns.
void SlicedFrame9::Build(KrOverlay& target, int width, int height) {
    KrOverlay& tl = *pieces_[kTopLeft];
    KrOverlay& tr = *pieces_[kTopRight];
    KrOverlay& tc = *pieces_[kTopCenter];
    KrOverlay& bl = *pieces_[kBottomLeft];
    KrOverlay& br = *pieces_[kBottomRight];
    KrOverlay& bc = *pieces_[kBottomCenter];
    KrOverlay& lc = *pieces_[kLeftCenter];
    KrOverlay& rc = *pieces_[kRightCenter];
    KrOverlay& c = *pieces_[kCenter];
    const int d = Repeats(width, Width(tl) + Width(tr), Width(tc));
    const int f = Repeats(height, Height(bl) + Height(tl), Height(lc));
    const int totalW = Width(tl) + d * Width(tc) + Width(tr);
    const int totalH = Height(tr) + f * Height(lc) + Height(br);
    if (!MakeTarget(target, totalW, totalH)) return;
    // The right column's x and the top row's height, shared by the right side and the centres
    // below.
    const int x = totalW - Width(tr);
    const int y0 = Height(tr);
    PlacePiece(target, tl, 0, 0);
    PlacePiece(target, bl, 0, Height(tl) + f * Height(lc));
    PlacePiece(target, tr, x, 0);
    PlacePiece(target, br, x, y0 + f * Height(lc));
    for (int k = 0; k < f; ++k) {
        PlacePiece(target, lc, 0, Height(tl) + k * Height(lc));
        PlacePiece(target, rc, x, y0 + k * Height(lc));
    }
    for (int j = 0; j < d; ++j) {
        PlacePiece(target, tc, Width(tl) + j * Width(tc), 0);
        PlacePiece(target, bc, Width(bl) + j * Width(tc), totalH - Height(br));
        // Fills the d x f cells between the edges; when either count is 0 no centre is drawn.
        for (int k = 0; k < f; ++k) PlacePiece(target, c, Width(tl) + j * Width(tc), y0 + k * Height(lc));
    }
}

// The pieces live only for this call and are loaded again each time. If the load or its width
// check fails, this overlay's image is left as it was.
void KrOverlay::MakePopupFrame(int height) {
    SlicedFrame3 popup;
    if (popup.LoadVertical("States/INTRO/popup")) popup.BuildVertical(*this, height);
}
