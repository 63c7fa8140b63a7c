/*
 * Shows the crash in one fixed window that changes between three faces: the report, a comment
 * field and the upload's progress. Going to a face removes all widgets and builds new ones, while
 * the fonts, the outcome and the address stay. Buttons arrive by id in OnButtonReleased, and
 * UpdateWidgets serves as the timer that polls the upload and closes the window when it ends.
 * Without a report address there is no send button, so the first face is the only one reached.
 */
#include "framework/app/crash_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/kr_string.h"
#include "framework/app/button_widget.h"
#include "framework/app/crash_upload.h"
#include "framework/app/http_transfer.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/base/rgba.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "platform/ddraw_present.h"
#include "platform/window.h"

namespace Pyxa {
namespace {

const Rgba kFaceColour(212, 208, 200, 255);
const Rgba kTextColour(0, 0, 0, 255);
const Rgba kShadowColour(128, 128, 128, 255);
const Rgba kLightColour(255, 255, 255, 255);
const Rgba kFieldColour(255, 255, 255, 255);

// Each byte becomes the character of the same value, as in Latin-1. Reading it as unsigned
// matters: 0xE9 must stay 0xE9 and not turn negative.
std::wstring Widen(const std::string& text) {
    std::wstring out;
    for (unsigned char c : text) out += static_cast<wchar_t>(c);
    return out;
}

// A text box: the read-only edits of the windows, and the comment's editable one.
class CrashTextBox : public Widget {
public:
    // The font is borrowed and must outlive the box. With a null font the box is a plain filled
    // area, which is how the background is made.
    CrashTextBox(Font* font, bool border, bool editable) : font_(font), border_(border), editable_(editable) {
        acceptsFocus = editable;
    }

    void SetText(const std::string& text) {
        text_ = text;
        // Back to the first line, since the old position could lie beyond the end of a shorter
        // text.
        top_ = 0;
        DirtySelf();
    }
    const std::string& Text() const { return text_; }

    void Draw(Graphics& g) override {
        g.SetColor(editable_ ? kFieldColour : kFaceColour);
        g.FillRect(0, 0, width, height);
        if (border_) {
            // Dark on the top and left, light on the bottom and right, so the box looks sunken.
            g.SetColor(kShadowColour);
            g.FillRect(0, 0, width, 1);
            g.FillRect(0, 0, 1, height);
            g.SetColor(kLightColour);
            g.FillRect(0, height - 1, width, 1);
            g.FillRect(width - 1, 0, 1, height);
        }
        if (font_ == nullptr) return;
        const std::vector<std::string> lines = Lines();
        const int spacing = std::max(1, font_->GetLineSpacing());
        const int inset = border_ ? 3 : 0;
        // Keeps the text off the border: a bordered box 384 wide leaves 378 for it.
        g.SetClipRect(inset, inset, width - 2 * inset, height - 2 * inset);
        g.SetFont(font_);
        g.SetColor(kTextColour);
        int y = inset + font_->GetAscent();
        // Starts at the scrolled line and stops once a line's top edge is below the box.
        for (std::size_t i = static_cast<std::size_t>(top_); i < lines.size() && y - font_->GetAscent() < height; ++i) {
            g.DrawString(Widen(lines[i]), inset + 1, y);
            y += spacing;
        }
    }

    void MouseWheel(int delta) override {
        const int count = static_cast<int>(Lines().size());
        // A delta of 120 scrolls three lines, towards the start when positive. The last line may
        // go up to the top of the box but not beyond, and Lines gives at least one line, so the
        // range is valid even for empty text.
        top_ = std::clamp(top_ - delta / 40, 0, std::max(0, count - 1));
        DirtySelf();
    }

    void KeyChar(wchar_t c) override {
        if (!editable_) return;
        // Characters 8 and 13 are backspace and Enter. Other characters are stored as one byte, so
        // only 32 to 255 are taken, and Widen turns them back for drawing.
        if (c == 8) {
            if (!text_.empty()) text_.pop_back();
        } else if (c == 13) {
            text_ += "\r\n";
        } else if (c >= 32 && c <= 255 && text_.size() < kMaxCrashCommentChars) {
            text_ += static_cast<char>(c);
        }
        DirtySelf();
    }

private:
    // Splits at line feeds and drops a carriage return before them, so both kinds of line break
    // work. Empty text gives one empty line, and text ending in a break gives an empty last line,
    // where typing goes on.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::size_t at = 0;
        for (;;) {
            std::size_t end = text_.find('\n', at);
            std::string line = text_.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }

    Font* font_;
    bool border_;
    bool editable_;
    std::string text_;
    int top_ = 0;
};

std::unique_ptr<Font> MakeFont(const std::string& face, int points, bool bold) {
    return std::make_unique<SysFont>(points, face, bold, false, false);
}

// The report copy's one window, in its three faces.
class CrashWindowApp : public PyxaAppBase {
public:
    enum class Face { kFatal, kComment, kProgress };

    // The outcome is kept by reference and must outlive the window.
    CrashWindowApp(const CrashReportOutcome& outcome, std::string address, bool scripted)
        : outcome_(outcome), address_(std::move(address)), scripted_(scripted) {
        productName = "CrashReport";
        windowTitle = L"Fatal Error!";
        width = 400;
        height = 300;
        colorDepth = 32;
        windowed = true;
        preferredX = 64;
        preferredY = 64;
        startLoadingThread = false;
        notifyRunningInstance = false;
        commandLineParsed = true;
    }

    ~CrashWindowApp() override {
        // The upload goes first, since its destructor waits for the sending thread. The widgets
        // are taken out here because the manager belongs to the base class, which is destroyed
        // after this body.
        upload_.reset();
        ClearWidgets();
    }

    bool Open() {
        if (Init() == 0 || mainWindow == 0) return false;
        messageFont_ = MakeFont("Arial", 9, true);
        reportFont_ = MakeFont("Courier New", 8, false);
        commentFont_ = MakeFont("Tahoma", 8, false);
        progressFont_ = MakeFont("Tahoma", 10, true);
        // The clipboard keeps the report (as built) while the window is open.
        PutCrashReportOnClipboard(outcome_.report.text);
        ShowFatal();
        return true;
    }

    void OnButtonReleased(int id) override {
        switch (id) {
            case kCrashCloseButton: RequestShutdown(); break;
            case kCrashSendButton: ShowComment(); break;
            case kCrashContinueButton: StartUpload(); break;
            case kCrashAbortButton:
                // The same button id is used on two faces. During an upload it only aborts, and
                // the window closes when the next poll sees the result; on the comment face there
                // is nothing to abort, so it closes at once.
                if (face_ == Face::kProgress && upload_) {
                    upload_->Abort();
                } else {
                    RequestShutdown();
                }
                break;
            default: break;
        }
    }

    bool OnCloseRequested() override {
        if (face_ == Face::kProgress && upload_) upload_->Abort();
        else RequestShutdown();
        // False in both cases: closing goes through RequestShutdown, either just now or after the
        // aborted upload has been polled.
        return false;
    }

    void UpdateWidgets() override {
        PyxaAppBase::UpdateWidgets();
        // Both timers are counted in updates. With an interval of 10 ms the transfer is read every
        // 2nd update and a dot is added every 100th. The inner limit prevents a division by zero,
        // the outer one a modulo by zero when the interval is longer than the period: 20 / 40
        // gives 0, raised to 1.
        ++updates_;
        if (face_ == Face::kProgress && upload_) {
            // The 20 ms timer reads the transfer, the one-second timer moves the dots.
            if (updates_ % std::max(1, 20 / std::max(1, updateInterval)) == 0) {
                const CrashReportUpload::State state = upload_->Poll();
                // Finished and cancelled both close the window; after a retry the state is
                // kSending again and it stays open.
                if (state != CrashReportUpload::State::kSending) RequestShutdown();
            }
            if (updates_ % std::max(1, 1000 / std::max(1, updateInterval)) == 0) {
                upload_->Tick();
                progress_->SetText(upload_->ProgressText());
            }
        }
        if (scripted_) RunScript();
    }

private:
    void ClearWidgets() {
        // The manager holds plain pointers, so each widget is removed from it before it is freed.
        for (auto& w : widgets_) widgetManager->RemoveWidget(w.get());
        widgets_.clear();
    }

    template <typename W>
    W* Add(std::unique_ptr<W> widget, const Rect& r) {
        // Taken before the move, which empties the unique_ptr. The pointer stays good until
        // ClearWidgets, even when the vector grows.
        W* raw = widget.get();
        raw->Resize(r);
        widgetManager->AddWidget(raw);
        widgets_.push_back(std::move(widget));
        return raw;
    }

    ButtonWidget* AddButton(int id, const char* label, Font* font, const Rect& r) {
        auto button = std::make_unique<ButtonWidget>(id, this);
        button->label = Widen(label);
        if (font != nullptr) button->SetFont(*font);
        return Add(std::move(button), r);
    }

    void AddBackground() {
        auto face = std::make_unique<CrashTextBox>(nullptr, false, false);
        Add(std::move(face), Rect(0, 0, width, height));
    }

    void ShowFatal() {
        face_ = Face::kFatal;
        ClearWidgets();
        AddBackground();
        const FatalErrorLayout layout = LayoutFatalErrorWindow(!address_.empty(), outcome_.hasApplication);
        Add(std::make_unique<CrashTextBox>(messageFont_.get(), false, false), layout.message)
            ->SetText(std::string(kCrashWindowMessage) + "\r\n" + CrashReportPlaceText(outcome_));
        Add(std::make_unique<CrashTextBox>(reportFont_.get(), true, false), layout.report)
            ->SetText(outcome_.annotatedText);
        // No address means no button at all; an address without an application means a disabled
        // one.
        if (layout.hasSendButton) {
            AddButton(kCrashSendButton, "Send Report", messageFont_.get(), layout.sendButton)
                ->SetDisabled(!layout.sendEnabled);
        }
        closeButton_ = AddButton(kCrashCloseButton, "Close Now", messageFont_.get(), layout.closeButton);
    }

    void ShowComment() {
        face_ = Face::kComment;
        ClearWidgets();
        AddBackground();
        Add(std::make_unique<CrashTextBox>(messageFont_.get(), false, false), Rect(8, 8, 384, 84))
            ->SetText(kCrashCommentPrompt);
        comment_ = Add(std::make_unique<CrashTextBox>(commentFont_.get(), true, true), Rect(8, 92, 384, 168));
        // Lets the user type at once without clicking the field.
        widgetManager->SetFocus(comment_);
        // The comment is typed text: through the input method, its box at the field.
        const RECT field{8, 92, 8 + 384, 92 + 168};
        // This rectangle is given by its edges, unlike the widgets' position and size: 8 + 384 =
        // 392 and 92 + 168 = 260.
        platform::Windows().SetTextInput(mainWindow, &field);
        AddButton(kCrashContinueButton, "Continue", messageFont_.get(), Rect(8, 268, 188, 24))
            ->SetDisabled(!outcome_.hasApplication);
        AddButton(kCrashAbortButton, "Abort", messageFont_.get(), Rect(204, 268, 188, 24));
    }

    void StartUpload() {
        CrashUploadTexts texts;
        texts.product = outcome_.productName;
        texts.version = outcome_.productVersion;
        // Has to be read before ClearWidgets frees the comment box. It is cut here because Enter
        // adds its two characters without checking the limit.
        texts.comment = comment_ ? comment_->Text().substr(0, kMaxCrashCommentChars) : std::string();
        texts.title = outcome_.report.title;
        texts.report = outcome_.annotatedText;
        face_ = Face::kProgress;
        ClearWidgets();
        comment_ = nullptr;
        // This face has no field to type in, so text input is turned off.
        platform::Windows().SetTextInput(mainWindow, nullptr);
        AddBackground();
        progress_ = Add(std::make_unique<CrashTextBox>(progressFont_.get(), false, false), Rect(24, 10, 224, 24));
        AddButton(kCrashAbortButton, "Abort", commentFont_.get(), Rect(72, 36, 96, 22));
        upload_ = std::make_unique<CrashReportUpload>(TheHttpTransfer(), address_, texts);
        progress_->SetText(upload_->ProgressText());
        // Comes last, when the progress box that the updates write to is in place.
        upload_->Start();
    }

    // The test seam: once a frame is on the screen, "Close Now" is pressed
    // through the desktop's own queue.
    void RunScript() {
        // One step per update: after a frame has been presented the window gets the focus, on a
        // later update the button is clicked, and step 2 keeps it from happening again.
        if (scriptStep_ == 0 && platform::ddraw::PresentedFrameCount() > 0) {
            std::printf("Fatal Error! window shown: %s\n", CrashReportPlaceText(outcome_).c_str());
            std::fflush(stdout);
            platform::inject::FocusGained(mainWindow);
            scriptStep_ = 1;
        } else if (scriptStep_ == 1 && closeButton_ != nullptr) {
            // The middle of the button; for the wide one at 8, 268 of size 384 by 24 that is 200,
            // 280.
            const int x = closeButton_->x + closeButton_->width / 2, y = closeButton_->y + closeButton_->height / 2;
            platform::inject::MouseMove(mainWindow, x, y);
            platform::inject::MouseButton(mainWindow, 0, true, x, y, 1);
            platform::inject::MouseButton(mainWindow, 0, false, x, y, 1);
            scriptStep_ = 2;
        }
    }

    const CrashReportOutcome& outcome_;
    std::string address_;
    bool scripted_;
    Face face_ = Face::kFatal;
    // Declared before the widgets, so that the fonts are destroyed after the boxes that point to
    // them.
    std::unique_ptr<Font> messageFont_, reportFont_, commentFont_, progressFont_;
    std::vector<std::unique_ptr<Widget>> widgets_;
    CrashTextBox* comment_ = nullptr;
    CrashTextBox* progress_ = nullptr;
    Widget* closeButton_ = nullptr;
    std::unique_ptr<CrashReportUpload> upload_;
    int updates_ = 0;
    int scriptStep_ = 0;
};

}  // namespace

std::string CrashReportPlaceText(const CrashReportOutcome& outcome) {
    if (!outcome.written) return "The report could not be saved in\r\n" + outcome.reportPath;
    return "The report is saved in\r\n" + outcome.reportPath;
}

// The rectangles fit the 400 by 300 window with a margin of 8. Two buttons of 188 with a gap of 8
// take the same 384 as the single wide one: 8 + 188 + 8 = 204, and 204 + 188 = 392.
FatalErrorLayout LayoutFatalErrorWindow(bool hasReportAddress, bool hasApplication) {
    FatalErrorLayout layout;
    layout.message = Rect(8, 8, 384, 84);
    layout.report = Rect(8, 92, 384, 168);
    layout.hasSendButton = hasReportAddress;
    if (hasReportAddress) {
        layout.sendButton = Rect(8, 268, 188, 24);
        layout.sendEnabled = hasApplication;
        layout.closeButton = Rect(204, 268, 188, 24);
    } else {
        layout.closeButton = Rect(8, 268, 384, 24);
    }
    return layout;
}

void RunFatalErrorWindow(const CrashReportOutcome& outcome) {
    const char* script = std::getenv("KR_CRASH_WINDOW_SCRIPT");
    // Only the exact value "close" turns the script on; an unset variable gives null, which must
    // not reach strcmp.
    CrashWindowApp app(outcome, CrashReportAddress(), script != nullptr && std::strcmp(script, "close") == 0);
    // If the window cannot be opened this returns without showing anything.
    if (!app.Open()) return;
    app.Start();
}

}  // namespace Pyxa
