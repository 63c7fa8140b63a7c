/*
 * Runs the logo as a stage machine and draws its current state. Reset enters stage 1; each Update
 * advances a counter, and a stage whose counter reaches its length sets up the next one. Update
 * only writes offsets, opacities, scales and angles into anim_, and Draw puts them on the pieces
 * just before drawing them. The emblem runs on a countdown of its own across the later stages, and
 * its coming to rest, not the last stage, marks the logo finished.
 */
#include "game/frontend/animated_logo.h"

#include <cmath>

#include "sound/sound_handle.h"

namespace {

double Cube(double v) { return v * v * v; }

}  // namespace

AnimatedLogo::AnimatedLogo() : KrOverlay(kBackLayer) {
    // The logo owns these pieces until its destructor deletes them. LoadImages and Draw use them
    // without a null check.
    for (KrOverlay*& piece : pieces_) piece = new KrOverlay(kBackLayer);
}

AnimatedLogo::~AnimatedLogo() {
    for (KrOverlay*& piece : pieces_) {
        delete piece;
        piece = nullptr;
    }
}

void AnimatedLogo::LoadImages() {
    for (int i = 0; i < kPieceCount; ++i) pieces_[i]->LoadImage(kPiecePictures[i]);
    pieces_[kRing]->SetTransparency(kRingTransparency);
}

void AnimatedLogo::Reset() {
    // Clears the finished flag, emblem values and ring angles of an earlier run too; the sound
    // handles lie outside and stay set.
    anim_ = Animation{};
    anim_.length = 20;
    anim_.counter = 0;
    stage_ = 1;
}

void AnimatedLogo::PlaySound(Sound which) {
    if (SoundHandle* handle = sounds_[which]) handle->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

void AnimatedLogo::Update() {
    if (stage_ == 0) return;
    Animation& a = anim_;
    ++a.counter;
    // Stage 1 is only a pause; the update that ends it already runs stage 2.
    if (stage_ == 1 && a.counter == a.length) {
        PlaySound(kSoundTitleWord);
        a.length = 20;
        a.counter = 0;
        stage_ = 2;
    }
    // Computed after the change from stage 1, so stage 2 begins at t = 0 with the word 100 pixels
    // low and unseen. The final stage has length 0, hence the guard.
    const double t = a.length != 0 ? static_cast<double>(a.counter) / a.length : 0.0;
    switch (stage_) {
        case 2: {
            // Fast at first, then slowing: at counter 5 of 20, m is 0.421875, giving offset 42 and
            // opacity 57.
            const double m = Cube(1.0 - t);
            a.firstWordOffset = static_cast<std::int32_t>(100.0 * m);
            a.firstWordOpacity = static_cast<std::int32_t>(100.0 - 100.0 * m);
            if (a.counter == a.length) {
                a.length = 20;
                a.counter = 0;
                stage_ = 3;
            }
            break;
        }
        case 3:
            if (a.counter == a.length) {
                PlaySound(kSoundSecondWord);
                a.length = 20;
                a.counter = 0;
                // Draw shows the second word from this update on, one update before case 4 first
                // sets its offset; opacity 0 keeps it unseen until then.
                a.secondWordOpacity = 0;
                stage_ = 4;
            }
            break;
        case 4: {
            const double m = Cube(1.0 - t);
            a.secondWordOffset = static_cast<std::int32_t>(100.0 * m);
            a.secondWordOpacity = static_cast<std::int32_t>(100.0 - 100.0 * m);
            if (a.counter == a.length) {
                a.length = 15;
                a.counter = 0;
                stage_ = 5;
            }
            break;
        }
        case 5:
            if (a.counter == a.length) {
                PlaySound(kSoundGlorpWord);
                a.length = 40;
                a.counter = 0;
                a.glorpWordOpacity = 0;
                stage_ = 6;
            }
            break;
        case 6:
            // The swing shrinks with 1 - t, so the last update leaves the scale at 1.0.
            a.glorpWordScaleX = 1.0 + 0.1 * (1.0 - t) * std::sin(static_cast<double>(a.counter) / (1.0 + t));
            a.glorpWordOpacity = static_cast<std::int32_t>(100.0 * t * t);
            if (a.counter == a.length) {
                a.length = 20;
                a.counter = 0;
                stage_ = 7;
                // The block after the switch runs in this same update, so the countdown already
                // stands at 59 when it ends.
                a.emblemCountdown = kEmblemSpinUpdates;
                a.emblemOpacity = 0;
            }
            break;
        case 7:
            if (a.counter == a.length) {
                PlaySound(kSoundCauldraWord);
                a.cauldraWordScale = 0.9;
                a.length = 15;
                a.counter = 0;
                a.cauldraWordOpacity = 0;
                stage_ = 8;
            }
            break;
        case 8:
            a.cauldraWordScale = 0.85 + 0.15 * t * t;
            a.cauldraWordOpacity = static_cast<std::int32_t>(100.0 * t * t);
            if (a.counter == a.length) {
                a.length = 0;
                a.counter = 0;
                stage_ = kFinalStage;
            }
            break;
        case kFinalStage:
            a.ringAngleB += 30.0;
            a.ringAngleA -= 20.0;
            break;
        default:
            break;
    }
    // The emblem spins in from the update that ends stage 6 on.
    if (stage_ > 6 && a.emblemCountdown != 0) {
        --a.emblemCountdown;
        // Halfway, at countdown 30, e is 0.25: angle 270, opacity 25, scale 2.875. Only the last
        // step, with e = 1, gives angle 0 and opacity 100 together.
        const double r = 1.0 - static_cast<double>(a.emblemCountdown) / kEmblemSpinUpdates;
        const double e = r * r;
        a.emblemAngle = static_cast<std::int32_t>(360.0 - 360.0 * e);
        a.emblemOpacity = static_cast<std::int32_t>(100.0 * e);
        a.emblemScale = 3.5 - 2.5 * e;
    }
    // Finished as soon as the emblem rests, whether or not a frame is drawn
    // in this update (a hidden window draws none).
    if (stage_ >= 8 && EmblemAtRest()) a.finished = true;
}

void AnimatedLogo::ApplyOpacity(KrOverlay& piece, int opacity) {
    // Opacity 25 becomes transparency 75; a value out of range leaves the piece as it was.
    if (opacity >= 0 && opacity <= 100) piece.SetTransparency(100 - opacity);
}

void AnimatedLogo::Draw(Pyxa::Graphics& g) {
    if (stage_ < 2) return;
    const int x = GetX();
    const int y = GetY();
    Animation& a = anim_;

    // One overlay serves both words, so opacity and position must be set again before each Draw.
    KrOverlay& word = *pieces_[kTitleWord];
    ApplyOpacity(word, a.firstWordOpacity);
    word.SetPos(x + kFirstWordX, y + kFirstWordY + a.firstWordOffset);
    word.Draw(g);
    if (stage_ >= 4) {
        ApplyOpacity(word, a.secondWordOpacity);
        word.SetPos(x + kSecondWordX, y + kSecondWordY + a.secondWordOffset);
        word.Draw(g);
    }
    if (stage_ >= 6) {
        KrOverlay& glorp = *pieces_[kGlorpWord];
        glorp.SetScale(a.glorpWordScaleX, 1.0);
        ApplyOpacity(glorp, a.glorpWordOpacity);
        glorp.SetCenter(x + kGlorpWordX + glorp.GetImageWidth() / 2, y + kGlorpWordY + glorp.GetImageHeight() / 2);
        glorp.Draw(g);
    }
    if (stage_ >= 8) {
        KrOverlay& cauldra = *pieces_[kCauldraWord];
        ApplyOpacity(cauldra, a.cauldraWordOpacity);
        cauldra.SetUniformScale(a.cauldraWordScale);
        cauldra.SetCenter(x + cauldra.GetImageWidth() / 2, y + kCauldraWordY + cauldra.GetImageHeight() / 2);
        cauldra.Draw(g);

        // The spin starts 20 updates before stage 8, so the emblem first appears partly turned, at
        // opacity 12.
        KrOverlay& emblem = *pieces_[kEmblem];
        ApplyOpacity(emblem, a.emblemOpacity);
        // Whole degrees here, thousandths in SetAngle; the ring angles below are already in
        // thousandths.
        emblem.SetAngle(a.emblemAngle * 1000);
        emblem.SetUniformScale(a.emblemScale);
        emblem.SetCenter(x + kEmblemCentreX, y + kEmblemCentreY);
        emblem.Draw(g);
        if (EmblemAtRest()) a.finished = true;
    }
    if (stage_ == kFinalStage) {
        KrOverlay& ring = *pieces_[kRing];
        const int angles[3] = {static_cast<int>(a.ringAngleA), static_cast<int>(a.ringAngleB),
                               static_cast<int>(-a.ringAngleA)};
        for (int angle : angles) {
            ring.SetAngle(angle);
            ring.SetCenter(x + kEmblemCentreX, y + kEmblemCentreY);
            ring.Draw(g);
        }
    }
}
