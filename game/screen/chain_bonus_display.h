#pragma once
// ChainBonusDisplay: the cells of the chain being built.  While the chain
// grows each cell shows its number; when the last cell of the chain's length
// is added (a chain of length n has n - 1 cells) the glows of the chain are
// released, the chain sound plays and a star pulses over each cell in turn,
// 10 updates apart, for 10 x cells + 30 updates.
//
// Saved form (little-endian): the cell count (int32, at most 19) and the
// cells (frame int32, 4 bytes padding, scale double, x, y int32: 24 bytes
// each), then chain length, pulse counter (int32), pulsing and numbers flags
// (one byte each) and 2 bytes padding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"

class ChainBonusDisplay : public KrOverlay {
public:
    static constexpr int kLayer = 15;
    static constexpr int kMaxCells = 19;
    static constexpr int kPulseSpacing = 10;
    static constexpr int kPulseUpdates = 30;
    static constexpr std::size_t kCellSize = 24;
    static constexpr std::size_t kTailSize = 12;

    struct Cell {
        std::int32_t frame = 0;
        double scale = 1.0;
        std::int32_t x = 0;  // the cell's top-left pixel
        std::int32_t y = 0;
    };

    ChainBonusDisplay();

    // Empty, shown on layer 15.
    void Create();
    // Appends a cell of the current grid until the chain's cells are all
    // there; the last one completes the chain.
    void AddCell(int column, int row);
    void Update();
    // Pulse counter 0, flags cleared, cells gone.
    void Clear();
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    // The star's tile and scale t updates into a cell's pulse.
    static int PulseFrame(int t);
    static double PulseScale(int t);

    const std::vector<Cell>& Cells() const { return cells_; }
    int PulseCounter() const { return pulseCounter_; }
    bool IsPulsing() const { return pulsing_; }

    // The application hands the loaded "chainbonus" sound over (null: none).
    static void SetChainSound(class SoundHandle* sound);

    // Set by the in-game screen.
    std::int32_t chainLength = 0;
    bool showNumbers = false;

protected:
    // Seams: the release of every glow in the application's sprite list
    // and the chain sound.
    virtual void ReleaseGlows();
    virtual void PlayChainSound();

private:
    std::vector<Cell> cells_;
    std::int32_t pulseCounter_ = 0;
    bool pulsing_ = false;
};
