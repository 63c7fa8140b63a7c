#pragma once
// The dying sunshine and its tractor beam.
//
// A sunshine tuzzle that falls out through the cauldra's floor in a Factory
// sunshine level becomes a DyingSunshineTuzzle: it sinks 10 pixels, is lifted
// by its TractorBeam (a column of rising rings above its column's funnel) to
// y 370, then drops into the funnel, squeezed by the column's funnel
// transform and clipped at the funnel's bottom.  Part way down it raises the
// in-game screen's sunshine counter when the sunshine had been shining, and
// lowers it otherwise.  It lives in the application's first object list.
//
// Saved form: the 120-byte block, then the GameSprite layers:
//   [0] the sunshine's 88-byte block (sunshine.h), [88] shining (1 byte and
//   three zero bytes), [92] start x, [96] start y, [100] step, [104] column,
//   [108] state, [112] point x, [116] point y (int32 each).
// The beam is not saved: loading rebuilds it from the state.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_rect.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/sunshine.h"

class KrFunnelTransform;

// A column of rings rising above a funnel: two ring sets (tiles 0 and 1 of
// the tractor-beam bit), 15 rings each, drawn additively.  The beam itself
// shows nothing; moving it moves the ring sets and their rings along.
class TractorBeam : public KrOverlay {
public:
    static constexpr int kRings = 15;
    // The rings spread over this height above the beam's position.
    static constexpr int kRingSpan = 80;

    struct Ring {
        std::int32_t dx = 0;     // centre relative to the ring set
        std::int32_t dy = 0;
        std::int32_t scale = 100;  // percent
        std::int32_t visible = 0;
        std::int32_t tile = 0;
        std::int32_t spare = 0;
    };

    class RingSet : public KrTiledOverlay {
    public:
        RingSet() : KrTiledOverlay(kBackLayer) {}
        // Each visible ring at its own scale.
        void Draw(Pyxa::Graphics& g) override;
        void CopyFrom(const RingSet& other);
        std::array<Ring, kRings> rings{};
    };

    TractorBeam();
    ~TractorBeam() override;

    void Show() override;
    void Hide() override;
    void OnMove(int dx, int dy) override;
    void SetRingLayers(int first, int second);
    void CopyFrom(const TractorBeam& other);

    // Both ring sets take the bank's tractor-beam bit (a plain yellow block
    // when it has none) with their rings spread over 80 pixels.
    void PrepareRings();
    // Every second call the rings rise 2 pixels (wrapping at the top) and
    // take their scale from their height.
    void UpdateRings();

    RingSet ring1;
    RingSet ring2;
    std::int32_t ringPhase = 0;
};

class DyingSunshineTuzzle : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 120;
    static constexpr int kDropTicks = 10;
    static constexpr int kLiftTicks = 50;
    static constexpr int kFunnelTicks = 70;
    // The step of the funnel drop at which the sunshine counter changes.
    static constexpr int kCountStep = 40;
    static constexpr int kLiftTop = 370;
    // Funnel columns: centres, and the funnels' top and bottom.
    static constexpr int kFunnelCentres[6] = {257, 336, 415, 494, 576, 651};
    static constexpr int kFunnelTop = 470;
    static constexpr int kFunnelBottom = 545;

    enum State : std::int32_t { kNotStarted = 0, kDropping = 1, kLifting = 2, kFunnelling = 3 };

    struct Block {
        SunshineBlock sunshine;
        bool shining = false;
        std::int32_t startX = 0, startY = 0;
        std::int32_t step = 0;
        std::int32_t column = 0;
        std::int32_t state = kNotStarted;
        std::int32_t pointX = 0, pointY = 0;

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        // Null when the bytes hold a block that can be used, else what is wrong.
        const char* Read(const std::uint8_t (&bytes)[kBlockSize]);
    };

    // Layer 5, shown.
    DyingSunshineTuzzle();
    // Hides the beam and stops the tractor sound.
    ~DyingSunshineTuzzle() override;

    void Draw(Pyxa::Graphics& g) override;
    // Takes the shared sunshine picture (the shared state is built the first time).
    void Reset() override;
    void Update() override;
    bool Serialize(SaveStream stream) override;
    int GetType() override { return PieceType::DyingSunshineTuzzle; }
    const char* SavedClassName() const override { return "DyingSunshineTuzzle"; }

    // Takes over from the sunshine tuzzle where it stands.
    void Start(const SunshineTuzzle& sunshine, bool shining);

    // Builds the shared state once: the six column funnels, the shared
    // sunshine picture, the clip rectangles and the template beam.
    static void PrepareFunnels();
    // The funnel of a column (0..5; others give column 0's).
    static KrFunnelTransform& Funnel(int column);
    // Nothing of a dying sunshine shows below this; its rays nothing below the ray clip.
    static KrRect DyingClip();
    static KrRect RayClip();

    const Block& State() const { return b_; }
    TractorBeam& Beam() { return beam_; }

private:
    // The beam at the column's funnel with the ring layers (and shown from
    // the lift on), the funnel and the clip from the funnel drop on.
    void PlaceBeam();
    void EnterFunnel();
    void ChangeCounter();

    Block b_;
    TractorBeam beam_;
};
