// Display smoke program: opens an 800 x 600 window, draws a test picture
// through the drawing context into the display's screen image, presents a
// few frames and can dump the last presented frame to a PNG file.
//
//   display_smoke [--frames N] [--dump FILE] [--check] [--fullscreen] [--bits 16|32] [--3d]
//
// --3d draws through the 3D device (the draw surface is its render target).
// --check writes the frame (to FILE, or to a temporary file it removes
// afterwards), reads it back and compares it with the picture in the screen
// image (in full screen, scaled as the emulated mode shows it); the exit
// status is 0 when they are equal.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "platform/clock.h"
#include "platform/ddraw_present.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tools/display_smoke/png_frame.h"
#include "tools/display_smoke/smoke_host.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Options {
    int frames = 3;
    std::string dump;
    bool check = false;
    bool fullScreen = false;
    bool threeD = false;
    int bits = 32;
};

// Reads the options from left to right, so a repeated option keeps its last value. An option that
// needs a value but stands last falls through to the unknown argument branch, because hasValue is
// false there.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            options->frames = std::atoi(argv[++i]);
        } else if (arg == "--dump" && hasValue) {
            options->dump = argv[++i];
        } else if (arg == "--bits" && hasValue) {
            options->bits = std::atoi(argv[++i]);
        } else if (arg == "--check") {
            options->check = true;
        } else if (arg == "--fullscreen") {
            options->fullScreen = true;
        } else if (arg == "--3d") {
            options->threeD = true;
        } else {
            std::fprintf(stderr, "display_smoke: unknown argument %s\n", arg.c_str());
            return false;
        }
    }
    // atoi gives 0 for text that is no number, so "--frames abc" and "--bits abc" are both refused
    // here.
    return options->frames > 0 && (options->bits == 16 || options->bits == 32);
}

// A 32 x 32 sprite: a diagonal gradient with a transparent corner and a
// translucent band.
void MakeSprite(Pyxa::DDImage* sprite) {
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The corner test comes first: pixel (5, 6) sums to 11 and is transparent, (6, 6) sums
            // to 12 and is opaque. The lowest 8 rows have x + y of at least 24, so the band never
            // meets the corner.
            uint32_t alpha = x + y < 12 ? 0u : (y >= 24 ? 160u : 255u);
            // Packed as 0xAARRGGBB. The largest coordinate is 31, and 31 * 8 = 248 still fits its
            // byte, so no channel spills into the next.
            pixels[size_t(y * 32 + x)] = alpha << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x60u;
        }
    }
    sprite->SetBits(pixels.data(), 32, 32, true);
}

// Colour bars, a checkerboard, outlines, a translucent band and a sprite
// drawn plain, mirrored, tinted, added, stretched and rotated.
void DrawTestPicture(Pyxa::DDInterface* display) {
    Pyxa::Image* screen = display->GetScreenImage();
    Pyxa::Graphics g(screen);
    g.SetColor(Pyxa::Rgba(40, 40, 48));
    g.FillRect(0, 0, kWidth, kHeight);
    const Pyxa::Rgba bars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                               {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        g.SetColor(bars[i]);
        // Eight bars of 100 x 300 fill the upper half. Multiplying before dividing puts bar 3 at 3
        // * 800 / 8 = 300.
        g.FillRect(i * kWidth / 8, 0, kWidth / 8, kHeight / 2);
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            g.SetColor((x + y) % 2 ? Pyxa::Rgba(200, 200, 200) : Pyxa::Rgba(60, 90, 120));
            g.FillRect(20 + x * 20, 320 + y * 20, 20, 20);
        }
    }
    for (int i = 0; i < 10; ++i) {
        g.SetColor(Pyxa::Rgba(255, 128 + i * 12, i * 25));
        // Each outline moves in by 8 and loses 16 in width and height, so all share one centre.
        // The last one, i = 9, is 196 x 96 at (492, 392).
        g.DrawRect(420 + i * 8, 320 + i * 8, 340 - i * 16, 240 - i * 16);
    }
    g.SetColor(Pyxa::Rgba(255, 255, 255, 128));
    // Covers rows 250 to 289, inside the bars that end at row 300, so the blending is seen over
    // all eight colours.
    g.FillRect(0, 250, kWidth, 40);
    g.SetColor(Pyxa::Rgba(0, 64, 255, 255));
    g.SetDrawMode(Pyxa::kDrawModeAdditive);
    // Spans columns 600 to 749 and rows 200 to 349, so the colour is added over the blue bar, the
    // black bar, part of the translucent band and the background below.
    g.FillRect(600, 200, 150, 150);

    Pyxa::DDImage sprite(display);
    MakeSprite(&sprite);
    g.SetDrawMode(Pyxa::kDrawModeNormal);
    g.DrawImage(&sprite, 40, 500);
    g.DrawImageMirror(&sprite, 80, 500, Pyxa::Rect(0, 0, 32, 32));
    g.SetTintImages(true);
    // This colour stays set after the tinted draw, so tinting has to be switched off again before
    // the next sprite is drawn.
    g.SetColor(Pyxa::Rgba(255, 128, 0, 200));
    g.DrawImage(&sprite, 120, 500);
    g.SetTintImages(false);
    g.SetDrawMode(Pyxa::kDrawModeAdditive);
    g.DrawImage(&sprite, 160, 500);
    g.SetDrawMode(Pyxa::kDrawModeNormal);
    // Doubles the 32 x 32 sprite to 64 x 64, so the scaling itself becomes part of the compared
    // picture.
    g.DrawImageStretched(&sprite, Pyxa::Rect(200, 480, 64, 64), Pyxa::Rect(0, 0, 32, 32));
    g.DrawImageRotated(&sprite, 300, 500, 0.5);
    // Drawn by the 3D path only.
    g.DrawImageStretchedRotated(&sprite, 380, 520, 48, 40, 0.8, nullptr);
    g.DrawImageMirrorRotated(&sprite, 420, 500, -0.4, nullptr);
}

// The window's procedure: every message gets the default handling.
class PlainWindow : public platform::WindowProcedure {
public:
    platform::LRESULT WindowProc(platform::WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                 std::int64_t lParam) override {
        return platform::Windows().DefWindowProc(window, message, wParam, lParam);
    }
};

// Handles what is waiting and returns as soon as PeekMessage finds nothing more. Run calls it
// before the display starts and again before each presented frame, so the window keeps answering
// the desktop.
void PumpEvents() {
    platform::WindowMessage message;
    while (platform::Windows().PeekMessage(&message)) platform::Windows().DispatchMessage(message);
}

// A fresh file name in the temporary folder.
std::string TemporaryPngPath() {
    // Serves as the pattern for the new name and also as the fallback when no fresh file can be
    // created.
    const std::string beside = (std::filesystem::temp_directory_path() / "display_smoke.png").string();
    std::string path;
    std::FILE* file = platform::CreateTempFileBeside(beside, &path);
    if (file == nullptr) return beside;
    // Just the name is needed: WritePng opens its own file and renames it over this empty one.
    std::fclose(file);
    return path;
}

// The picture as an emulated full-screen mode shows it: scaled into the
// desktop-sized window, aspect kept, between black bars.
smoke::Frame ScaleToFit(const smoke::Frame& picture, int windowW, int windowH) {
    // Starts as opaque black, so whatever the picture does not cover forms the bars. The alpha
    // byte matters because Compare looks at whole pixels.
    smoke::Frame out{windowW, windowH, std::vector<uint32_t>(size_t(windowW) * size_t(windowH), 0xFF000000u)};
    int drawW = windowW;
    // Tries the full window width first and falls back to the full height when that is too tall.
    // 800 x 600 in 1920 x 1080 gives a height of 1440, so the height becomes 1080, the width 1440
    // and the left bar 240. The products are made in long long so that they cannot overflow an
    // int.
    int drawH = static_cast<int>(static_cast<long long>(picture.height) * windowW / picture.width);
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<int>(static_cast<long long>(picture.width) * windowH / picture.height);
    }
    const int left = (windowW - drawW) / 2, top = (windowH - drawH) / 2;
    for (int y = 0; y < drawH; ++y) {
        // Takes the nearest source row, rounding down. With 600 rows drawn as 1080, row 1079 reads
        // row 599, so the index stays below picture.height; columns work the same way.
        const int sy = static_cast<int>(static_cast<long long>(y) * picture.height / drawH);
        for (int x = 0; x < drawW; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * picture.width / drawW);
            out.pixels[size_t(top + y) * size_t(windowW) + size_t(left + x)] =
                picture.pixels[size_t(sy) * size_t(picture.width) + size_t(sx)];
        }
    }
    return out;
}

// Returns the exit status: 0 for equal frames, 1 otherwise. The sizes are compared first because
// the loop uses one index for both pixel arrays.
int Compare(const smoke::Frame& dumped, const smoke::Frame& expected) {
    if (dumped.width != expected.width || dumped.height != expected.height) {
        std::fprintf(stderr, "display_smoke: frame is %dx%d, picture %dx%d\n", dumped.width, dumped.height,
                     expected.width, expected.height);
        return 1;
    }
    int differences = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        if (dumped.pixels[i] == expected.pixels[i]) continue;
        // Counts all differences but prints the first five, so a wholly wrong frame does not flood
        // the output. The index turns back into a position by remainder and quotient: index 1605
        // at width 800 is (5, 2).
        if (differences++ < 5) {
            std::fprintf(stderr, "display_smoke: pixel (%zu, %zu) is %08x, drawn %08x\n", i % size_t(expected.width),
                         i / size_t(expected.width), dumped.pixels[i], expected.pixels[i]);
        }
    }
    if (differences != 0) {
        std::fprintf(stderr, "display_smoke: %d pixels differ\n", differences);
        return 1;
    }
    return 0;
}

// Returns the exit status: 0 for success, 1 for a differing picture, 2 for no window, 3 for a
// failed display start, 4 for a failed redraw, 5 for an unwritten PNG, 6 for an unreadable one and
// 7 for refused 3D. Once status is set, the later steps are skipped, so the first failure is the
// one reported.
int Run(const Options& options) {
    PlainWindow procedure;
    const RECT client{0, 0, kWidth, kHeight};
    const platform::WindowStyle style;
    // The style goes to AdjustWindowRect as well, so that the frame is added around the 800 x 600
    // client area instead of being taken out of it.
    const platform::WindowHandle handle = platform::Windows().CreateWindow(
        "Display smoke", style, platform::Windows().AdjustWindowRect(client, style), &procedure);
    if (handle == 0) {
        std::fprintf(stderr, "display_smoke: no window: %s\n", platform::Windows().LastError().c_str());
        return 2;
    }
    platform::Windows().ShowWindow(handle, platform::SW_SHOW);
    SDL_Window* window = platform::Windows().NativeWindow(handle);
    PumpEvents();
    smoke::SmokeHost host(kWidth, kHeight, options.bits);
    // Has to be set before Init, since the host answers the display's geometry calls with this
    // handle.
    host.window = handle;
    int status = 0;
    {
        // The inner block ends the display's life while the host it points to and the window it
        // presents into still exist.
        Pyxa::DDInterface display(&host);
        host.images.SetDisplay(&display);
        // Asks for the mode before Init. Whether it was granted is known afterwards from Is3D.
        display.Set3D(options.threeD);
        const int result = display.Init(window, !options.fullScreen);
        if (result != Pyxa::DDInterface::RESULT_OK) {
            std::fprintf(stderr, "display_smoke: %s %s\n", Pyxa::DDInterface::ResultToString(result).c_str(),
                         display.GetErrorText().c_str());
            status = 3;
        } else {
            if (options.threeD && !display.Is3D()) {
                std::fprintf(stderr, "display_smoke: 3D mode was refused\n");
                status = 7;
            }
            // Drawn once; the loop then presents the same screen image again and again, which is
            // why the last frame can be compared with the draw surface afterwards.
            DrawTestPicture(&display);
            for (int i = 0; i < options.frames && status == 0; ++i) {
                PumpEvents();
                if (!display.Redraw()) {
                    std::fprintf(stderr, "display_smoke: %s\n", display.GetErrorText().c_str());
                    status = 4;
                }
                platform::Sleep(10);
            }
            // Taken after the loop, so it is the frame of the final Redraw. If a step has failed
            // by now, it is neither written nor compared.
            const platform::ddraw::PresentedFrame last = platform::ddraw::LastPresentedFrame();
            smoke::Frame frame{last.width, last.height, last.pixels};
            std::string path = options.dump;
            // Without --dump and --check the path stays empty and no file is written.
            if (path.empty() && options.check) path = TemporaryPngPath();
            if (status == 0 && !path.empty() && !smoke::WritePng(path, frame)) {
                std::fprintf(stderr, "display_smoke: cannot write %s\n", path.c_str());
                status = 5;
            }
            if (status == 0 && options.check) {
                // The picture as the draw surface holds it.
                const platform::ddraw::PresentedFrame surface = platform::ddraw::ReadSurface(display.GetDrawSurface());
                smoke::Frame expected{surface.width, surface.height, surface.pixels};
                const bool drawn = !expected.pixels.empty();
                // Full screen presents a scaled picture, so the expected one gets the same scaling
                // to the size of the presented frame. An empty surface is left alone, as
                // ScaleToFit divides by the picture's size; Compare then judges it as it is.
                if (options.fullScreen && drawn) expected = ScaleToFit(expected, frame.width, frame.height);
                smoke::Frame dumped;
                if (!smoke::ReadPng(path, &dumped)) {
                    std::fprintf(stderr, "display_smoke: cannot read back %s\n", path.c_str());
                    status = 6;
                } else {
                    status = Compare(dumped, expected);
                }
                // A file named with --dump belongs to the user and stays; the temporary one goes,
                // whether or not the pictures matched.
                if (options.dump.empty()) std::remove(path.c_str());
            }
        }
        // The image set lives in the host and outlasts the display, so its pointer is cleared
        // before the display is destroyed.
        host.images.SetDisplay(nullptr);
    }
    platform::Windows().DestroyWindow(handle);
    return status;
}

}  // namespace

// Wrong arguments and a window system that does not start both end with 2, the status Run also
// uses for a missing window. The ok line is printed for status 0 alone.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: display_smoke [--frames N] [--dump FILE] [--check] [--fullscreen] [--bits 16|32] [--3d]\n");
        return 2;
    }
    if (!platform::Windows().Start()) {
        std::fprintf(stderr, "display_smoke: %s\n", platform::Windows().LastError().c_str());
        return 2;
    }
    const int status = Run(options);
    if (status == 0) std::printf("display_smoke: ok\n");
    return status;
}
