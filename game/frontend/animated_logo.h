#pragma once
// The title screen's logo: the game's name assembled from five pictures in a
// fixed, timed sequence.  The title word slides up twice, the glorp word fades
// in with a decaying wobble, the cauldra word grows into place while the
// emblem spins in from three and a half times its size, and three copies of a
// translucent ring then turn over the emblem for as long as the title shows.
// Each step starts with its own sound; once the emblem has come to rest the
// logo is finished and the title screen starts its music and tube drops.
//
// The logo is one overlay; it draws its pieces itself, relative to its own
// position, and is advanced once per update by the title screen.  Main
// thread only.

#include <array>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"

class SoundHandle;

class AnimatedLogo : public KrOverlay {
public:
    // The pictures, in member order.
    enum Piece { kTitleWord, kGlorpWord, kCauldraWord, kEmblem, kRing, kPieceCount };
    static constexpr const char* kPiecePictures[kPieceCount] = {
        "states/intro/logo_kwip.png",     "states/intro/logo_glorp.png",     "states/intro/logo_cauldra.png",
        "states/intro/logo_atomicglorp.png", "states/intro/logo_radiation.png",
    };
    // The ring shows at this transparency from loading on.
    static constexpr int kRingTransparency = 81;

    // The sounds that start the steps, in the order they play.
    enum Sound { kSoundTitleWord, kSoundSecondWord, kSoundGlorpWord, kSoundCauldraWord, kSoundCount };
    static constexpr const char* kSoundFiles[kSoundCount] = {
        "states/intro/logo_kwip.ogg", "states/intro/logo_kwip2.ogg", "states/intro/logo_glorp.ogg",
        "states/intro/logo_cauldra.ogg",
    };

    // Where the pieces go, relative to the logo's position.
    static constexpr int kFirstWordX = 57, kFirstWordY = 7;
    static constexpr int kSecondWordX = 204, kSecondWordY = 0;
    static constexpr int kGlorpWordX = 38, kGlorpWordY = 60;
    static constexpr int kCauldraWordY = 153;
    static constexpr int kEmblemCentreX = 322, kEmblemCentreY = 189;
    // Updates of the emblem's spin-in.
    static constexpr int kEmblemSpinUpdates = 60;
    // The stage after 8 (there is no stage 9).
    static constexpr int kFinalStage = 10;

    // Everything the sequence changes; all zero when idle.
    struct Animation {
        bool finished = false;
        std::int32_t counter = 0;
        std::int32_t length = 0;
        std::int32_t firstWordOffset = 0;
        std::int32_t secondWordOffset = 0;
        std::int32_t firstWordOpacity = 0;
        std::int32_t secondWordOpacity = 0;
        std::int32_t glorpWordOpacity = 0;
        std::int32_t emblemOpacity = 0;
        std::int32_t emblemAngle = 0;
        std::int32_t cauldraWordOpacity = 0;
        std::int32_t emblemCountdown = 0;
        double cauldraWordScale = 0.0;
        double glorpWordScaleX = 0.0;
        double emblemScale = 0.0;
        double ringAngleB = 0.0;  // thousandths of a degree
        double ringAngleA = 0.0;
    };

    // Stage 0 (idle), pieces on the back layer.
    AnimatedLogo();
    ~AnimatedLogo() override;

    // Loads the five pictures (a failed load leaves the engine's mark) and
    // makes the ring translucent.
    void LoadImages();
    // The sounds played at the ends of stages 1, 3, 5 and 7 (null: silent).
    void SetSound(Sound which, SoundHandle* handle) { sounds_[which] = handle; }

    // Starts the sequence again from stage 1.
    void Reset();
    // One update of the sequence; nothing while idle.
    void Update();
    // The pieces reached so far.
    void Draw(Pyxa::Graphics& g) override;

    bool IsFinished() const { return anim_.finished; }
    int Stage() const { return stage_; }
    const Animation& State() const { return anim_; }
    KrOverlay& PieceOverlay(Piece piece) { return *pieces_[piece]; }

protected:
    // Plays one of the step sounds once (tests watch it).
    virtual void PlaySound(Sound which);

private:
    // The emblem has come to rest: turned upright and opaque.
    bool EmblemAtRest() const { return anim_.emblemAngle == 0 && anim_.emblemOpacity == 100; }
    static void ApplyOpacity(KrOverlay& piece, int opacity);

    std::int32_t stage_ = 0;
    std::array<KrOverlay*, kPieceCount> pieces_{};
    Animation anim_;
    std::array<SoundHandle*, kSoundCount> sounds_{};
};
