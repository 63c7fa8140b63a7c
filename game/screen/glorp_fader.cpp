/*
 * Runs the wipe as a phase machine: Update counts ticks and sets the scale, picture index, cover
 * position and drip offsets, and Draw paints from them without advancing the wipe. Start leads
 * through grow and wobble in turn to the covered phase, where the target state is switched to. The
 * machine then rests until StartDrip begins the slide. PlaySound and SwitchToTarget are separate
 * virtual steps, so the timing does not depend on loaded sounds or a running application.
 */
#include "game/screen/glorp_fader.h"

#include <cmath>

#include "foundation/math/kr_math.h"
#include "framework/graphics/float_convert.h"
#include "game/app/tuzzles_base.h"
#include "sound/sound_handle.h"

namespace {

struct WipePicture {
    const char* colour;
    const char* alpha;
};

// A JPEG carries no transparency of its own, so the two .jpg entries name a second picture for it.
constexpr WipePicture kWipePictures[GlorpFader::kImageCount] = {
    {"sprites\\wipe1.png", ""},
    {"sprites\\wipe2.png", ""},
    {"sprites\\wipe3.jpg", "sprites\\wipe3_ALPHA.png"},
    {"sprites\\wipe4.jpg", "sprites\\wipe4_ALPHA.png"},
    {"sprites\\wipe5.png", ""},
};
constexpr const char* kDripPicture = "sprites\\goophill.png";

constexpr int kScreenCentreX = 400;
constexpr int kScreenCentreY = 300;
constexpr int kScreenHeight = 600;

}  // namespace

GlorpFader::GlorpFader()
    : KrOverlay(kBackLayer),
      images_{KrOverlay(kBackLayer), KrOverlay(kBackLayer), KrOverlay(kBackLayer), KrOverlay(kBackLayer),
              KrOverlay(kBackLayer)},
      drip_(kBackLayer) {}

GlorpFader::~GlorpFader() = default;

void GlorpFader::LoadImages() {
    for (int i = 0; i < kImageCount; ++i) {
        // A picture that cannot be read shows as the engine's placeholder;
        // the wipe keeps its timing.
        images_[static_cast<std::size_t>(i)].LoadImage(kWipePictures[i].colour, kWipePictures[i].alpha);
    }
    drip_.LoadImage(kDripPicture);
    SetLayer(3);
}

void GlorpFader::SetSounds(SoundHandle* blow, SoundHandle* pop, SoundHandle* trickle) {
    blow_ = blow;
    pop_ = pop;
    trickle_ = trickle;
}

void GlorpFader::PlaySound(Sound which) {
    SoundHandle* handle = which == Sound::kBlow ? blow_ : which == Sound::kPop ? pop_ : trickle_;
    if (handle != nullptr) handle->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

void GlorpFader::SwitchToTarget(int state) {
    if (TuzzlesBase* app = TheAppOrNull()) app->SwitchToState(state);
}

void GlorpFader::Start(int targetState) {
    tick_ = 0;
    imageIndex_ = 0;
    phase_ = kGrow;
    targetState_ = targetState;
    scale_ = 0.1;
    PlaySound(Sound::kBlow);
}

void GlorpFader::StartDrip() {
    if (phase_ != kCovered) return;
    phase_ = kSlideOff;
    tick_ = 0;
    PlaySound(Sound::kTrickle);
    Current().SetScale(1.0, 1.0);
    Current().SetPos(0, 0);
    const int dripWidth = drip_.GetImageWidth();
    const int dripHeight = drip_.GetImageHeight();
    for (int i = 0; i < kDripCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Picks the drip's centre within its band, then moves left by half the width to get its
        // left edge. For drip 2 and a 40-pixel picture the centre lies from 266 to 399 and the
        // edge from 246 to 379.
        dripOffsets_[k][0] = RandomInt(kDripBand * i, kDripBand * i + kDripBand) - dripWidth / 2;
        dripOffsets_[k][1] = 0;
        dripLengths_[k] = RandomInt(Pyxa::TruncToInt(0.75 * dripHeight), dripHeight);
    }
}

int GlorpFader::GetCoverTop() const { return images_[static_cast<std::size_t>(imageIndex_)].GetY(); }

void GlorpFader::Update() {
    if (phase_ == kIdle || phase_ == kCovered) return;
    ++tick_;
    const int t = tick_;
    switch (phase_) {
        case kGrow: {
            const double c = static_cast<double>(t) / kGrowUpdates;
            // Growth is quadratic, slow at first. Halfway, at c = 0.5, the first picture is at 0.1
            // + 1.65 * 0.25 = 0.5125 and a later one at 1.1875. Update 10 replaces the result with
            // 1.0, since the next picture takes over there.
            scale_ = imageIndex_ == 0 ? 0.1 + 1.65 * c * c : 1.0 + 0.75 * c * c;
            if (t >= kGrowUpdates) {
                scale_ = 1.0;
                ++imageIndex_;
                tick_ = 0;
                PlaySound(Sound::kPop);
                phase_ = kWobble;
            }
            break;
        }
        case kWobble: {
            if (imageIndex_ <= 2)
                scale_ = 1.0 + 0.05 * std::sin(static_cast<double>(t));
            else if (imageIndex_ == 3)
                scale_ = 1.1 + 0.05 * std::sin(static_cast<double>(t));
            else
                scale_ = 1.0;
            if (t >= kWobbleUpdates) {
                tick_ = 0;
                if (imageIndex_ < kImageCount - 1) {
                    PlaySound(Sound::kBlow);
                    phase_ = kGrow;
                } else {
                    // The phase is set before the switch so that a StartDrip called from within it
                    // is accepted, and its new phase is not overwritten afterwards.
                    phase_ = kCovered;
                    SwitchToTarget(targetState_);
                }
            }
            break;
        }
        case kSlideOff: {
            const double c = static_cast<double>(t) / kSlideUpdates;
            // The distance includes the drip height because the drips rise above the cover's top
            // edge. With 100-pixel drips the cover ends at 700, and a full-length drip then starts
            // at 600, just below the screen.
            Current().SetPos(0, Pyxa::TruncToInt((drip_.GetImageHeight() + kScreenHeight) * c * c));
            for (int i = 0; i < kDripCount; ++i) {
                const auto k = static_cast<std::size_t>(i);
                dripOffsets_[k][1] = Pyxa::TruncToInt(-c * dripLengths_[k]);
            }
            if (t >= kSlideUpdates) phase_ = kIdle;
            break;
        }
        default:
            break;
    }
}

void GlorpFader::Draw(Pyxa::Graphics& g) {
    if (phase_ == kSlideOff) {
        const int top = GetCoverTop();
        for (int i = 0; i < kDripCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // One picture serves all six drips, moved before each draw. The cover is painted after
            // them and hides the part of a drip that has not yet risen above its edge.
            drip_.SetPos(dripOffsets_[k][0], top + dripOffsets_[k][1]);
            drip_.Draw(g);
        }
        KrOverlay& cover = Current();
        cover.SetScale(1.0, 1.0);
        cover.Draw(g);
        return;
    }
    if (phase_ == kGrow || phase_ == kWobble || phase_ == kCovered) {
        KrOverlay& cover = Current();
        cover.SetScale(scale_, scale_);
        // Centring moves the picture's position, so the slide, which drives that position itself,
        // has its own branch above.
        cover.SetCenter(kScreenCentreX, kScreenCentreY);
        cover.Draw(g);
    }
}
