/*
 * Draws a message box in an SDL window of its own and runs it until it is answered. The request is
 * first laid out into wrapped lines and button boxes, which drawing and mouse hits then share, so
 * what is seen and what is clicked agree. Each redraw paints a fresh pixel buffer and copies it to
 * the window. While the box runs it reads the events of the whole program, so those meant for
 * other windows are collected and handed back after the box's window is gone. Layout and drawing
 * use one font, and without it no window is made.
 */
#include "platform/message_box_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/dd_text.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_dc.h"
#include "platform/sdl_events.h"
#include "platform/session_end.h"
#include "platform/window_canvas.h"

namespace platform {

namespace {

// Sizes below are in pixels; the layout derives the window's size from them and from the measured
// text.
constexpr int kTextPixels = 15;
constexpr int kPadding = 20;
constexpr int kMaxTextWidth = 560;
constexpr int kLeastWidth = 300;
constexpr int kButtonGap = 12;
constexpr int kLeastButtonWidth = 88;
constexpr int kButtonTextMargin = 14;  // on each side of a label
constexpr int kButtonHeightMargin = 7;  // above and below a label

constexpr std::uint32_t kBackground = 0xEEEEEE;
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kButtonFace = 0xDDDDDD;
constexpr std::uint32_t kButtonPressed = 0xC4C4C4;
constexpr std::uint32_t kButtonEdge = 0x707070;
constexpr std::uint32_t kDefaultEdge = 0x2F5FB3;

// Loaded once, on first use, and kept. A failed load is kept as well, so it stays null for the
// rest of the run.
const ddraw::TextFont* BoxFont() {
    static std::unique_ptr<ddraw::TextFont> font = ddraw::TextFont::OpenFile(MessageBoxFontFile(), kTextPixels);
    return font.get();
}

// Decodes UTF-8 leniently: malformed input is not reported, and a sequence cut off by the end of
// the text yields the bits read so far.
std::wstring FromUtf8(const std::string& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask strips its length bits. For C3
        // A9: one more byte, C3 & 1F = 3, then 3 << 6 | 29 = E9, which is é.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t code = extra == 0 ? c : c & (0x3Fu >> extra);
        std::size_t j = i + 1;
        for (int k = 0; k < extra && j < text.size(); ++k, ++j) code = (code << 6) | (text[j] & 0x3Fu);
        // Carriage returns are dropped, so a CR LF pair breaks the line just as a lone LF does.
        if (code != '\r') out.push_back(static_cast<wchar_t>(code));
        i = j;
    }
    return out;
}

// The paragraph broken at blanks into lines no wider than the limit (a word
// wider than the limit stands alone).
void Wrap(const ddraw::TextFont& font, const std::wstring& paragraph, std::vector<std::wstring>* lines) {
    std::wstring line;
    std::size_t at = 0;
    // The <= lets an empty paragraph through once, which yields one empty line and keeps blank
    // lines in the text visible. Setting at to end + 1 after the last word ends the loop.
    while (at <= paragraph.size()) {
        std::size_t end = paragraph.find(L' ', at);
        if (end == std::wstring::npos) end = paragraph.size();
        const std::wstring word = paragraph.substr(at, end - at);
        const std::wstring longer = line.empty() ? word : line + L" " + word;
        // A line is pushed only if it already holds something, so an overlong word is never
        // preceded by an empty line.
        if (!line.empty() && font.TextWidth(longer) > kMaxTextWidth) {
            lines->push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    lines->push_back(line);
}

// The box drawn into 32-bit pixels.
class Canvas {
public:
    Canvas(int width, int height) : pixels_(static_cast<std::size_t>(width) * height, kBackground) {
        // The drawing context points into pixels_, so the vector must not be resized, nor a Canvas
        // copied, while it is in use.
        dc_.pixels = reinterpret_cast<std::uint8_t*>(pixels_.data());
        dc_.pitch = width * 4;
        dc_.width = width;
        dc_.height = height;
        dc_.format = ddraw::PixelFormatForDepth(32);
    }
    void Fill(const MessageBoxLayout::Box& b, std::uint32_t colour) {
        // Clipped to the canvas on all four sides, so a box partly outside cannot write past the
        // pixels.
        for (int y = std::max(0, b.y); y < std::min(dc_.height, b.y + b.height); ++y)
            for (int x = std::max(0, b.x); x < std::min(dc_.width, b.x + b.width); ++x)
                pixels_[static_cast<std::size_t>(y) * dc_.width + x] = colour;
    }
    // Needs the font to be loaded; a layout exists only if it was.
    void Text(int x, int y, const std::wstring& text) { BoxFont()->Draw(&dc_, x, y, text, kInk, nullptr); }
    std::uint32_t* Pixels() { return pixels_.data(); }

private:
    std::vector<std::uint32_t> pixels_;
    DDSurfaceDC dc_;
};

// Repaints the whole box; pressedId is the button shown held down, or -1 for none.
void Draw(SDL_Window* window, const MessageBoxRequest& request, const MessageBoxLayout& layout, int pressedId) {
    Canvas canvas(layout.width, layout.height);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        canvas.Text(layout.textLeft, layout.textTop + static_cast<int>(i) * layout.lineHeight, layout.lines[i]);
    const ddraw::TextFont& font = *BoxFont();
    for (const MessageBoxLayout::Button& b : layout.buttons) {
        // The edge is made by filling the full box and then a smaller one over it: inset 2 for the
        // default button, 1 for the others.
        const int edge = b.id == request.default_id ? 2 : 1;
        canvas.Fill(b.box, b.id == request.default_id ? kDefaultEdge : kButtonEdge);
        canvas.Fill({b.box.x + edge, b.box.y + edge, b.box.width - 2 * edge, b.box.height - 2 * edge},
                    b.id == pressedId ? kButtonPressed : kButtonFace);
        canvas.Text(b.box.x + (b.box.width - font.TextWidth(b.label)) / 2, b.box.y + kButtonHeightMargin, b.label);
    }
    SDL_Surface* surface = WindowCanvas(window);
    // Wraps the canvas's pixels without copying them, so the canvas must outlive this surface.
    SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(canvas.Pixels(), layout.width, layout.height, 32,
                                                            layout.width * 4, SDL_PIXELFORMAT_XRGB8888);
    if (surface != nullptr && drawn != nullptr) {
        SDL_BlitSurface(drawn, nullptr, surface, nullptr);
        ShowWindowCanvas(window, nullptr);
    }
    // Frees only the wrapper; the pixels belong to the canvas.
    if (drawn != nullptr) SDL_FreeSurface(drawn);
}

// Right and bottom edges are exclusive: a button at x 100 and 88 wide takes 100 to 187. A point
// outside the buttons gives -1.
int ButtonAt(const MessageBoxLayout& layout, int x, int y) {
    for (const MessageBoxLayout::Button& b : layout.buttons)
        if (x >= b.box.x && x < b.box.x + b.box.width && y >= b.box.y && y < b.box.y + b.box.height) return b.id;
    return -1;
}

// The window an event is for (0: none).
Uint32 WindowOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        default: return 0;
    }
}

// Runs the box's events until it is answered; the events of the program's
// other windows wait in others.
int RunBox(SDL_Window* window, const MessageBoxRequest& request, const MessageBoxLayout& layout,
           std::vector<SDL_Event>* others) {
    const Uint32 id = SDL_GetWindowID(window);
    int pressed = -1;
    Draw(window, request, layout, pressed);
    for (;;) {
        SDL_Event e;
        // Nothing arrived within 100 ms, or the wait failed; e holds no event then, so it must not
        // be looked at.
        if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
        // A window-system event's message lives only until the next read: it
        // cannot wait for the program's windows.
        if (e.type == SDL_SYSWMEVENT) continue;
        if (e.type == SDL_QUIT) {
            // A signal: the box goes unanswered, and the program ends.
            SetSessionEnded(true);
            // Passed on as well, so that the program itself still learns it has to quit.
            others->push_back(e);
            return request.escape_id;
        }
        // Events that belong to no window give 0 and are kept for the program too.
        if (WindowOf(e) != id) {
            others->push_back(e);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return request.escape_id;
            // The window's contents may be lost or not yet drawn, so they are painted again,
            // including a button being held.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                Draw(window, request, layout, pressed);
        } else if (e.type == SDL_KEYDOWN) {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return request.default_id;
            if (key == SDLK_ESCAPE) return request.escape_id;
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            // Only remembers the button; the choice is made on release. Pressing beside the
            // buttons stores -1.
            pressed = ButtonAt(layout, e.button.x, e.button.y);
            Draw(window, request, layout, pressed);
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
            const int released = ButtonAt(layout, e.button.x, e.button.y);
            // Press and release must hit the same button, so dragging off it cancels the click.
            // The test for >= 0 keeps a press and release on the background, both -1, from
            // counting as a choice.
            if (released >= 0 && released == pressed) return released;
            pressed = -1;
            Draw(window, request, layout, pressed);
        }
    }
}

// Accepts just the X11 and Wayland drivers; others, such as the dummy driver, count as no desktop.
// Video must be started first, since without it the driver name is null.
bool OnDesktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

const char* MessageBoxFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// Works out the box without opening a window. If the font is missing it returns false and leaves
// *layout untouched.
bool LayOutMessageBox(const MessageBoxRequest& request, MessageBoxLayout* layout) {
    const ddraw::TextFont* font = BoxFont();
    if (font == nullptr) return false;
    MessageBoxLayout l;
    l.lineHeight = font->Height() + 2;
    const std::wstring text = FromUtf8(request.text);
    // Splits at line feeds and wraps each paragraph by itself. As in Wrap, <= gives an empty text
    // one line and keeps a final line break as an empty line.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        Wrap(*font, text.substr(at, end - at), &l.lines);
        at = end + 1;
    }
    int textWidth = 0;
    for (const std::wstring& line : l.lines) textWidth = std::max(textWidth, font->TextWidth(line));
    const int buttonHeight = font->Height() + 2 * kButtonHeightMargin;
    int buttonsWidth = 0;
    for (const MessageBoxButton& b : request.buttons) {
        MessageBoxLayout::Button button;
        button.id = b.id;
        button.label = FromUtf8(b.label);
        // The label with its margins, but never below the least width: a 40 pixel label needs 68
        // and gets 88, an 80 pixel one gets 108.
        button.box.width = std::max(kLeastButtonWidth, font->TextWidth(button.label) + 2 * kButtonTextMargin);
        button.box.height = buttonHeight;
        // The gap is added only between buttons; three of the least width take 3 * 88 + 2 * 12 =
        // 288.
        buttonsWidth += (l.buttons.empty() ? 0 : kButtonGap) + button.box.width;
        l.buttons.push_back(button);
    }
    // Wide enough for the longer of text and button row. The row of 288 gives 328 with its
    // padding; two least buttons, 188, would give 228 and are raised to 300.
    l.width = std::max(kLeastWidth, std::max(textWidth, buttonsWidth) + 2 * kPadding);
    l.textLeft = kPadding;
    l.textTop = kPadding;
    const int buttonsTop = l.textTop + static_cast<int>(l.lines.size()) * l.lineHeight + kPadding;
    // The row is aligned to the right. With a width of 300 and a row of 188 it starts at 92, the
    // second button at 192, and that ends at 280, one padding from the edge.
    int x = l.width - kPadding - buttonsWidth;
    for (MessageBoxLayout::Button& b : l.buttons) {
        b.box.x = x;
        b.box.y = buttonsTop;
        x += b.box.width + kButtonGap;
    }
    l.height = buttonsTop + buttonHeight + kPadding;
    *layout = std::move(l);
    return true;
}

// Blocks until the box is answered. *answer is written only when the outcome is kAnswered.
BoxWindowOutcome ShowMessageBoxWindow(const MessageBoxRequest& request, int* answer) {
    // Remembers whether video was off before, so that each way out stops it only if this call
    // started it.
    const bool startVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return BoxWindowOutcome::kNoDesktop;
    // Only a desktop shows the box to someone who can answer it: a display
    // that could not be reached leaves SDL on a driver without one.
    if (!OnDesktop()) {
        if (startVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return BoxWindowOutcome::kNoDesktop;
    }
    MessageBoxLayout layout;
    SDL_Window* window = nullptr;
    if (LayOutMessageBox(request, &layout)) {
        window = SDL_CreateWindow(request.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  layout.width, layout.height,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    }
    // Either the font was missing or SDL could not create the window; the caller treats both
    // alike.
    if (window == nullptr) {
        if (startVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return BoxWindowOutcome::kNoWindow;
    }
    // Brought to the front so that the box is not left behind the program's other windows.
    SDL_RaiseWindow(window);
    std::vector<SDL_Event> others;
    *answer = RunBox(window, request, layout, &others);
    // The canvas kept for this window is dropped while the window pointer is still valid, before
    // it is destroyed.
    ForgetWindowCanvas(window);
    SDL_DestroyWindow(window);
    // What the program's own windows were sent meanwhile is theirs again.
    for (const SDL_Event& e : others) KeepForWindows(e);
    if (startVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return BoxWindowOutcome::kAnswered;
}

}  // namespace platform
