/*
 * Builds a small scene in memory and runs it for a set number of updates. InitKrApp starts the
 * engine and calls BuildScene, which makes the overlays, button and sprite and installs the screen
 * as the current widget. From then on SmokeScreen::Tick moves the sprite, injects the scripted
 * input and ends the run, while OnButtonReleased counts presses. After the main loop,
 * SmokeApp::Run turns the tick and press counts into the exit status.
 */
#include "tools/engine_smoke/smoke_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "framework/graphics/dd_image.h"
#include "platform/window.h"

namespace engine_smoke {

namespace {

constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 48;

std::uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// An overlay whose image is painted pixel by pixel.
void Paint(KrOverlay& overlay, int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    // Row by row, top first: pixel (x, y) lies at y * width + x. The overlay's image has to be
    // created before GetImage can be filled.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    }
    overlay.CreateImage(width, height, true, true);
    overlay.GetImage()->SetBits(pixels.data(), width, height, true);
}

// A round glorp of one colour with a soft edge and a highlight.
std::function<std::uint32_t(int, int)> Glorp(int size, int r, int g, int b) {
    // Captures by value, because the returned function is used after Glorp has ended.
    return [=](int x, int y) {
        const double cx = size / 2.0, cy = size / 2.0;
        // Distance from the centre as a share of the radius, measured at the middle of the pixel;
        // 1.0 is the rim.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (size / 2.0);
        if (d >= 1.0) return 0u;
        // Fades over the outer 15 percent of the radius: at d = 0.925 alpha is 0.075 / 0.15 * 255,
        // cut to 127.
        const int alpha = d > 0.85 ? static_cast<int>((1.0 - d) / 0.15 * 255) : 255;
        const double shine = std::max(0.0, 1.0 - std::hypot(x - size * 0.35, y - size * 0.3) / (size * 0.25));
        // Moves a channel up to 80 percent of the way to 255: 60 at full shine becomes 60 + 195 *
        // 0.8 = 216.
        const auto lit = [shine](int c) { return std::min(255, static_cast<int>(c + (255 - c) * shine * 0.8)); };
        return Argb(alpha, lit(r), lit(g), lit(b));
    };
}

}  // namespace

// ---- The button.

SmokeButton::SmokeButton() : KrOverlay(10) {
    styleFlags = kHoverHighlight;
    SetScrollsWithPlane(false);
    // The order must match the state numbers, since SetState picks the tile by s * kButtonHeight.
    const std::uint32_t faces[3] = {Argb(255, 40, 140, 60), Argb(255, 20, 90, 40), Argb(255, 70, 190, 90)};
    Paint(*this, kButtonWidth, kButtonHeight * 3, [&faces](int x, int y) {
        const int tile = y / kButtonHeight, ty = y % kButtonHeight;
        const bool border = x < 3 || x >= kButtonWidth - 3 || ty < 3 || ty >= kButtonHeight - 3;
        return border ? Argb(255, 240, 240, 220) : faces[tile];
    });
    // state_ starts at -1, so this first call is not turned away as unchanged and does set the
    // source rectangle.
    SetState(kNormal);
}

// Returns true only for a real change. State 2 shows rows 96 to 143 of the 144-row strip.
bool SmokeButton::SetState(int s) {
    if (s < 0 || s > 2 || s == state_) return false;
    state_ = s;
    SetSourceRect(KrRect{0, s * kButtonHeight, kButtonWidth, (s + 1) * kButtonHeight});
    return true;
}

bool SmokeButton::RefreshState() {
    const bool changed = SetState(HasHoverHighlight() && inputEnabled && IsMouseOver() ? kHover : kNormal);
    checked = 0;
    return changed;
}

// ---- The screen.

SmokeScreen::SmokeScreen(const Options& options, SmokeButton* button, KrOverlay* sprite)
    : options_(options), button_(button), sprite_(sprite) {}

void SmokeScreen::Tick() {
    ++ticks;
    // The sprite walks to and fro along the bottom of the screen.
    const int x = sprite_->GetX() + spriteStep_;
    // Turns round one step past the limit. With the 56 wide sprite the right limit is 800 - 20 -
    // 56 = 724: from 40 in steps of 3 it reaches 727, is still placed there, and moves to 724 on
    // the next tick.
    if (x < 20 || x > 800 - 20 - sprite_->GetImageWidth()) spriteStep_ = -spriteStep_;
    sprite_->SetPos(x, sprite_->GetY());
    if (options_.script) RunScript();

    KrOrvexApp* app = KrOrvexApp::Instance();
    if (ticks < options_.updates || app == nullptr) return;
    if (!options_.close) {
        app->Pyxa::PyxaAppBase::Shutdown();
    } else if (!closeSent) {
        // Ticks go on until the window has closed, so this flag keeps the request from being sent
        // twice.
        closeSent = true;
        platform::inject::CloseRequest(app->mainWindow);
    }
}

void SmokeScreen::RunScript() {
    KrOrvexApp* app = KrOrvexApp::Instance();
    const platform::WindowHandle window = app->mainWindow;
    const int bx = button_->GetCenterX(), by = button_->GetCenterY();
    // ticks grows by one per call, so each step fires once. The press at 20 and release at 30 are
    // separate updates, and the run has to last long enough for the release to arrive, as the
    // default of 250 does.
    switch (ticks) {
        case 5: platform::inject::FocusGained(window); break;
        case 10: platform::inject::MouseMove(window, bx, by); break;
        case 20: platform::inject::MouseButton(window, 0, true, bx, by, 1); break;
        case 30: platform::inject::MouseButton(window, 0, false, bx, by, 1); break;
        case 40: platform::inject::MouseMove(window, 20, 20); break;
        default: break;
    }
}

void SmokeScreen::OnButtonReleased(EngineButton* button) {
    if (button == button_) ++presses;
}

// ---- The application.

// The smoke program reads its own options; they are not the application's switches.
SmokeApp::SmokeApp(const Options& options) : KrOrvexApp("Tuzzles Engine Smoke"), options_(options) {
    commandLineParsed = true;
}

SmokeApp::~SmokeApp() {
    // The widget is owned here, so the application must let go of it before the member is
    // destroyed.
    if (screen_ && CurrentWidget() == screen_.get()) SetCurrentWidget(nullptr);
}

int SmokeApp::InitKrApp() {
    videoMode = 3;
    prefer3D = false;
    KrReg frameworkKey;
    // Stored before the base class starts, so the requested mode is in place when its InitKrApp
    // runs.
    if (OpenFrameworkKey(frameworkKey)) frameworkKey.WriteDword(options_.windowed ? 0u : 1u, "ScreenMode");
    if (KrOrvexApp::InitKrApp() == 0) return 0;
    BuildScene();
    return 1;
}

void SmokeApp::BuildScene() {
    // The references handed back stay valid while the vector grows, because it moves the pointers
    // and not the overlays.
    auto add = [this](int layer) -> KrOverlay& {
        overlays_.push_back(std::make_unique<KrOverlay>(layer));
        return *overlays_.back();
    };
    KrOverlay& backdrop = add(31);
    Paint(backdrop, 800, 600, [](int x, int y) {
        const int stripe = (x / 40 + y / 40) % 2 == 0 ? 8 : 0;
        return Argb(255, 20 + y / 12, 24 + stripe, 60 + y / 6 + stripe);
    });
    KrOverlay& title = add(20);
    Paint(title, 480, 60, [](int x, int y) {
        const bool edge = y < 4 || y >= 56 || x < 4 || x >= 476;
        return edge ? Argb(255, 250, 210, 60) : Argb(200, 60, 30, 90);
    });
    title.SetPos(160, 30);
    const int colours[3][3] = {{230, 60, 60}, {60, 120, 240}, {240, 200, 40}};
    for (int i = 0; i < 3; ++i) {
        KrOverlay& glorp = add(15);
        Paint(glorp, 72, 72, Glorp(72, colours[i][0], colours[i][1], colours[i][2]));
        glorp.SetPos(180 + i * 170, 200);
    }
    for (auto& overlay : overlays_) overlay->Show();

    button_ = std::make_unique<SmokeButton>();
    button_->SetPos(400 - kButtonWidth / 2, 330);
    button_->KrOverlay::Show();
    RegisterButton(button_.get());

    sprite_ = std::make_unique<KrSprite>(5);
    Paint(*sprite_, 56, 56, Glorp(56, 120, 230, 120));
    sprite_->SetPos(40, 480);
    sprite_->Show();

    // Keeps plain pointers to the button and sprite, so it is made after them. It is also the last
    // member declared in SmokeApp, and so is destroyed before them.
    screen_ = std::make_unique<SmokeScreen>(options_, button_.get(), sprite_.get());
    screen_->Resize(0, 0, ScreenWidth(), ScreenHeight());
    SetCurrentWidget(screen_.get());
}

int SmokeApp::Run() {
    std::printf("engine_smoke: %s %s is running.\n", GetTitle().c_str(), EngineVersion());
    std::fflush(stdout);
    const int code = KrOrvexApp::Run();
    if (code != 0) return code;
    // A run that ends early, for instance because the window was closed by hand, counts as failed
    // even if the engine itself returned 0.
    bool ok = screen_->ticks >= options_.updates;
    if (options_.script && screen_->presses != 1) ok = false;
    std::printf("engine_smoke: %s (%d updates, frame counter %u, button pressed %d times)\n", ok ? "ok" : "FAILED",
                screen_->ticks, FrameCounter(), screen_->presses);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

void SmokeApp::ShutdownKrApp() {
    // The button is null if start-up failed before BuildScene. Otherwise it is unregistered while
    // it still exists and before the base class shuts down.
    if (button_) SetButtonRegistered(button_.get(), false);
    KrOrvexApp::ShutdownKrApp();
}

}  // namespace engine_smoke
