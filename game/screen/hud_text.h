#pragma once
// The start countdown and the level's title plate.
//
// ReadySetGo: READY, SET and GO pop up in turn at (400, 200), each with its
// sound and a wobble, then the display reports that it has finished.  A new
// display is finished; the in-game screen starts it by setting stage 0.
// Saved form: 8 bytes, stage (0..4) and hold (0..80), int32 LE.
//
// TuzzleTextDisplay: the plate at the top of the screen (left piece, middle
// pieces, right piece, centred on x 422) with the level's title text.
// Saved form: middle-piece count and plate width (int32 LE), then the text
// as a 32-bit length and its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/save_stream.h"

class KrFont;

class ReadySetGo : public KrOverlay {
public:
    enum Stage : std::int32_t { kStarting = 0, kReady = 1, kSet = 2, kGo = 3, kFinished = 4 };
    static constexpr std::size_t kSavedSize = 8;
    static constexpr int kCentreX = 400;
    static constexpr int kCentreY = 200;
    static constexpr double kScale = 0.6;
    // Updates from a restart until the display has finished: one to reach
    // each stage, and the holds of READY, SET and GO.
    static constexpr int kRunUpdates = 4 + 80 + 70 + 60;

    ReadySetGo();

    KrWobbler picture;
    std::int32_t stage = kFinished;
    std::int32_t hold = 0;

    // Starts the countdown over.
    void Restart() {
        stage = kStarting;
        hold = 0;
    }
    bool IsFinished() const { return stage == kFinished; }
    void Update();
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    // The stage pictures (the application bank's ready, set and go unless set).
    void SetPictures(const KrOverlay* ready, const KrOverlay* set, const KrOverlay* go) { pictures_ = {ready, set, go}; }

private:
    // Shows the picture of stage 1..3 at its place.
    bool ShowStagePicture();
    std::array<const KrOverlay*, 3> pictures_{};
};

class TuzzleTextDisplay : public KrOverlay {
public:
    static constexpr int kCentreX = 422;
    static constexpr int kPlateY = 13;
    static constexpr int kTextY = 26;
    // Bounds a loaded plate must keep.
    static constexpr int kMaxMiddlePieces = 64;
    static constexpr int kMaxPlateWidth = 4096;
    static constexpr int kMaxTextLength = 256;

    TuzzleTextDisplay();

    std::int32_t middlePieces = 0;
    std::int32_t plateWidth = 0;

    void SetText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }
    // The count of middle pieces and the plate's width from the piece widths.
    void SetPlate(int pieces, int leftWidth, int centreWidth, int rightWidth);

    // The left edges of the pieces, left to right, for widths given.
    static std::vector<int> PieceLefts(int pieces, int plateWidth, int leftWidth, int centreWidth);

    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    void SetFont(KrFont* font) { font_ = font; }
    void SetPieces(KrOverlay* left, KrOverlay* centre, KrOverlay* right) {
        left_ = left;
        centre_ = centre;
        right_ = right;
    }

private:
    std::string text_;
    KrFont* font_ = nullptr;
    KrOverlay* left_ = nullptr;
    KrOverlay* centre_ = nullptr;
    KrOverlay* right_ = nullptr;
    KrOverlay scratch_;
};
