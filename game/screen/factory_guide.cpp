/*
 * Runs the guide as a small phase machine: Show starts it, Animate moves the figure and the
 * balloon by one step and picks the next phase, and Draw places the balloon to suit the phase. A
 * page's text is painted into the guide's own balloon picture when SetPage changes the page, so
 * SetBackground and SetPage belong before Show. Other buttons stay suspended from Show until Hide,
 * which Animate calls at the end of the slide-out that Close begins.
 */
#include "game/screen/factory_guide.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/engine_button.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/screen_draw.h"

namespace {

constexpr int kGuideLayer = 1;
constexpr int kScreenBottom = 600;
constexpr int kTextBand = 262;

// A function-local static, so all guides share one suspender; while it is empty the call goes to
// the application, if there is one.
std::function<void(bool)>& Suspender() {
    static std::function<void(bool)> suspender;
    return suspender;
}

void SuspendButtons(bool resume) {
    if (Suspender()) {
        Suspender()(resume);
        return;
    }
    if (TuzzlesBase* app = TheAppOrNull()) app->SuspendButtons(resume);
}

using ScreenDraw::Trunc;

}  // namespace

FactoryGuide::FactoryGuide() : KrTiledOverlay(kGuideLayer), balloon(kGuideLayer) { balloon.Disable(); }

FactoryGuide::~FactoryGuide() { RemoveButton(); }

void FactoryGuide::SetButtonSuspender(std::function<void(bool)> suspender) { Suspender() = std::move(suspender); }

bool FactoryGuide::IsKnownPage(int p) { return (p >= 0 && p <= 6) || (p >= 400 && p <= 411); }

void FactoryGuide::SetBackground() {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& miner = bank->Guide.Miner;
    CopyAttributes(miner);
    SetTiles(miner.GetTileCount(), miner.GetRows(), miner.GetColumns());
    if (bank->Guide.BtnOk.HasImage()) {
        button.InitFromStripOverlay(bank->Guide.BtnOk, EngineButton::kHoverHighlight);
        button.RefreshState();
    }
}

void FactoryGuide::SetPage(int newPage, bool firstPose, bool secondPose) {
    pose1 = firstPose;
    pose2 = secondPose;
    // The poses are stored before this return, so the same page can change its pose without a
    // rebuild; the figure takes the new pose at the next Show.
    if (newPage == page) return;
    page = newPage;
    if (!IsKnownPage(newPage)) return;
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrOverlay& text = newPage <= 6 ? static_cast<KrOverlay&>(bank->Guide.BalloonText[static_cast<std::size_t>(newPage)])
                                   : bank->Guide.BalloonTextPage4[static_cast<std::size_t>(newPage - 400)];
    // The balloon is copied afresh so that an earlier page's text does not stay in it. The copy
    // must not switch on a balloon that was off, because Draw paints it whenever it is enabled.
    const bool enabled = balloon.IsEnabled();
    balloon.CopyImageFrom(bank->Guide.TalkBalloon);
    if (!enabled) balloon.Disable();
    const KrRect src = text.GetSourceRect();
    const int tw = src.right - src.left;
    const int th = src.bottom - src.top;
    // Centres the text across the balloon and, 5 pixels higher, within the text band: a 200 by 40
    // text on a 300 wide balloon lands at x = 50, y = (262 - 40) / 2 - 5 = 106.
    const int x = (balloon.GetImageWidth() - tw) / 2;
    const int y = (kTextBand - th) / 2 - 5;
    if (text.HasImage() && balloon.HasImage()) KrOverlay::ComposeAt(src, x, y, balloon, text, 2);
    ++balloonBuilds;
}

void FactoryGuide::Show() {
    SuspendButtons(false);
    suspended_ = true;
    KrTiledOverlay::Show();
    // pose2 wins when both poses are set; tile 1 stands for neither.
    SetTile(pose2 ? 2 : (pose1 ? 0 : 1));
    balloon.Disable();
    AlignBottomLeft();
    MoveBy(-ScaledWidth(), 60);
    step = 0;
    phase = kSlideIn;
    button.SetPos(kButtonX, kButtonY);
}

void FactoryGuide::RemoveButton() {
    if (button.IsShown()) button.Deactivate();
}

void FactoryGuide::Hide() {
    KrTiledOverlay::Hide();
    RemoveButton();
    // The flag keeps a second Hide, or one without a Show, from resuming buttons that this guide
    // did not suspend.
    if (suspended_) {
        suspended_ = false;
        SuspendButtons(true);
    }
    phase = kIdle;
}

void FactoryGuide::Close() {
    RemoveButton();
    phase = kSlideOut;
    step = 0;
}

// Places things for step n, then changes phase once t has reached 1. As n starts at 0, a 30-step
// phase takes 31 calls, n = 0 to 30, and its end position is really set.
void FactoryGuide::Animate() {
    if (phase == kIdle) return;
    const int w = ScaledWidth();
    const int h = ScaledHeight();
    const int n = step;
    double t = 0.0;
    switch (phase) {
        case kSlideIn: {
            t = std::min(n / 30.0, 1.0);
            // A 200 by 200 figure goes from (-200, 440) to (-100, 420), which is where kRise picks
            // it up.
            SetPos(Trunc(t * t * (w / 2)) - w, kScreenBottom - Trunc(20.0 * std::sqrt(t) - 40.0) - h);
            break;
        }
        case kPause:
            t = std::min(n / 10.0, 1.0);
            break;
        case kRise:
            t = std::min(n / 30.0, 1.0);
            // Using w - w / 2 lets an odd width end at exactly x = 0 too.
            SetPos(Trunc(w / 2 + (w - w / 2) * t * t) - w, Trunc(20.0 - 20.0 * std::sqrt(t)) - h + kScreenBottom);
            break;
        case kZoom: {
            t = std::min(n / 25.0, 1.0);
            // The width overshoots and settles: 0.95 at n = 0, about 1.09 at n = 12, 1.05 at n =
            // 13 and 1.0 at n = 25.
            const double sx = t < 0.5 ? (2 * t) * (2 * t) * 0.15 + 0.95 : 1.1 - 0.1 * t;
            double sy = 1.0;
            if (n <= 10) {
                const double d = n / 10.0;
                sy = 0.9 + 0.1 * d * d;
                balloon.SetTransparency(100 - std::min(100, Trunc(100.0 * d * d)));
            }
            balloon.SetScale(sx, sy);
            break;
        }
        case kSlideOut: {
            t = std::min(n / 40.0, 1.0);
            SetPos(std::min(0, Trunc(-w * t * t)), Trunc(40.0 * t * t) - h + kScreenBottom);
            if (n < 50) {
                const double s = 1.0 - (n / 50.0) * (n / 50.0);
                balloon.SetScale(s, s);
            } else if (balloon.IsEnabled()) {
                balloon.SetScale(1.0, 1.0);
                balloon.Disable();
            }
            break;
        }
        default:
            phase = kIdle;
            return;
    }
    step = n + 1;
    if (t < 1.0) return;
    step = 0;
    switch (phase) {
        case kSlideIn: phase = kPause; break;
        case kPause: phase = kRise; break;
        case kRise:
            phase = kZoom;
            // Set before Enable, so that a Draw ahead of the next step does not flash a full-size
            // balloon.
            balloon.SetScale(0.95, 0.9);
            balloon.SetTransparency(100);
            balloon.Enable();
            break;
        case kZoom:
            phase = kIdle;
            balloon.SetScale(1.0, 1.0);
            balloon.SetTransparency(0);
            balloon.SetCenter(kBalloonX, kBalloonY);
            // Taken at full scale, since Draw ties the shrinking balloon to this rectangle during
            // the slide-out.
            balloonRect = balloon.GetRect();
            button.SetLayer(GetLayer());
            if (!button.IsShown()) button.Activate();
            break;
        default: Hide(); break;
    }
}

void FactoryGuide::Draw(Pyxa::Graphics& g) {
    KrTiledOverlay::Draw(g);
    if (phase == kZoom) balloon.SetCenter(kBalloonX, kBalloonY);
    // Keeps the balloon's bottom edge in place while it shrinks and lets it travel left with the
    // figure.
    if (phase == kSlideOut) balloon.SetPos(GetX() + balloonRect.left, balloonRect.bottom - balloon.ScaledHeight());
    if (balloon.IsEnabled()) balloon.Draw(g);
}
