/*
 * Decides how a message box gets its answer and returns the chosen button's id. A request is built
 * from the type bits, then tried in a fixed order: ended session, installed script, the program's
 * own window, SDL's box, and last stderr. The script is one process-wide state behind a mutex,
 * filled by the scoped object and consumed by the boxes.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/display_presence.h"
#include "platform/message_box_window.h"
#include "platform/session_end.h"

namespace platform {

namespace {

// The state shared by the scoped script objects and the boxes; lock guards the other members.
struct Script {
    std::mutex lock;
    bool active = false;
    std::deque<int> answers;
    std::vector<MessageBoxRequest> shown;
};

// Created on first use and never deleted, so a box asked for while static objects are being
// destroyed still finds it.
Script& TheScript() {
    static Script* script = new Script;
    return *script;
}

// Shows SDL's own box. shown tells whether SDL managed it; when it is false the returned id means
// nothing and the caller must go on to stderr.
int ShowOnDisplay(const MessageBoxRequest& request, bool& shown) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const auto& b : request.buttons) {
        Uint32 flags = 0;
        // A lone OK button has the same id for both roles and gets both flags.
        if (b.id == request.default_id) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.id == request.escape_id) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // SDL gets pointers into the request's strings, so the request must stay unchanged until
        // the box closes.
        buttons.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label.c_str()});
    }
    Uint32 flags = 0;
    switch (request.icon) {
        case MessageBoxRequest::Icon::kError: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxRequest::Icon::kWarning: flags = SDL_MESSAGEBOX_WARNING; break;
        case MessageBoxRequest::Icon::kInformation: flags = SDL_MESSAGEBOX_INFORMATION; break;
        case MessageBoxRequest::Icon::kNone: break;
    }
    SDL_MessageBoxData data{flags,
                            nullptr,
                            request.caption.c_str(),
                            request.text.c_str(),
                            static_cast<int>(buttons.size()),
                            buttons.data(),
                            nullptr};
    int chosen = -1;
    shown = SDL_ShowMessageBox(&data, &chosen) == 0;
    // SDL leaves a negative id when the box is closed without a button, and that counts as Escape.
    return chosen < 0 ? request.escape_id : chosen;
}

// Prints the box and answers at once with the default id. The answered line appears only if a
// button carries that id.
int ShowOnStderr(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    for (const auto& b : request.buttons) {
        if (b.id == request.default_id) std::fprintf(stderr, "  (answered: %s)\n", b.label.c_str());
    }
    std::fflush(stderr);
    return request.default_id;
}

// After a signal nobody answers: the box is only printed, and it answers as
// a closed box does.
int NotAsked(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n  (not asked: the program is ending on a signal)\n", request.caption.c_str(),
                 request.text.c_str());
    std::fflush(stderr);
    return request.escape_id;
}

}  // namespace

int ShowMessageBox(const MessageBoxRequest& request) {
    // Comes before the script, so after the session has ended a scripted box is neither recorded
    // nor given a scripted answer.
    if (SessionEnded()) return NotAsked(request);
    Script& script = TheScript();
    {
        // The lock covers only the script's part. It is released before a real box opens, since
        // that may stay up for as long as the user likes.
        std::lock_guard<std::mutex> g(script.lock);
        if (script.active) {
            script.shown.push_back(request);
            if (script.answers.empty()) return request.default_id;
            int answer = script.answers.front();
            script.answers.pop_front();
            return answer;
        }
    }
    if (HasRealDisplay()) {
        int answer = 0;
        const BoxWindowOutcome outcome = ShowMessageBoxWindow(request, &answer);
        // Without a desktop the outcome is kNoDesktop, which skips SDL's box below and goes
        // straight to stderr.
        if (outcome == BoxWindowOutcome::kAnswered) return answer;
        // Without the program's font: the display's own box.  Only on a
        // desktop the program reached itself: where none can be reached, the
        // helper programs the display's box may fall back on cannot show it
        // either, and their ending would pass for an answer.
        if (outcome == BoxWindowOutcome::kNoWindow) {
            bool shown = false;
            answer = ShowOnDisplay(request, shown);
            if (shown) return answer;
        }
    }
    return ShowOnStderr(request);
}

MessageBoxRequest MakeMessageBoxRequest(const char* text, const char* caption, std::uint32_t type) {
    MessageBoxRequest r;
    r.text = text ? text : "";
    r.caption = caption ? caption : "Error";
    // Bits 4 to 7 choose the icon and bits 0 to 3 the button set. For MB_YESNO | MB_ICONWARNING,
    // 0x34, that gives 0x30 and 0x4.
    switch (type & 0xF0u) {
        case MB_ICONERROR: r.icon = MessageBoxRequest::Icon::kError; break;
        case MB_ICONWARNING: r.icon = MessageBoxRequest::Icon::kWarning; break;
        // Questions share the information icon, as the request has no icon of their own.
        case MB_ICONQUESTION:
        case MB_ICONINFORMATION: r.icon = MessageBoxRequest::Icon::kInformation; break;
        default: break;
    }
    switch (type & 0xFu) {
        case MB_OKCANCEL:
            r.buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
            r.default_id = IDOK;
            r.escape_id = IDCANCEL;
            break;
        case MB_YESNOCANCEL:
            r.buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
            r.default_id = IDYES;
            r.escape_id = IDCANCEL;
            break;
        case MB_RETRYCANCEL:
            r.buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
            r.default_id = IDRETRY;
            r.escape_id = IDCANCEL;
            break;
        case MB_YESNO:
            // There is no Cancel here, so closing the box or pressing Escape means No.
            r.buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
            r.default_id = IDYES;
            r.escape_id = IDNO;
            break;
        // Covers MB_OK and unknown sets. Escape must map to OK too, or closing the box would
        // return the id of a button it does not have.
        default:
            r.buttons = {{IDOK, "OK"}};
            r.default_id = IDOK;
            r.escape_id = IDOK;
            break;
    }
    return r;
}

int MessageBox(const char* text, const char* caption, std::uint32_t type) {
    return ShowMessageBox(MakeMessageBoxRequest(text, caption, type));
}

// Replaces whatever script was there, answers and records alike. There is only one state, so
// scripts do not nest: the first to be destroyed turns scripting off.
ScopedMessageBoxScript::ScopedMessageBoxScript(std::vector<int> answers) {
    Script& script = TheScript();
    std::lock_guard<std::mutex> g(script.lock);
    script.active = true;
    script.answers.assign(answers.begin(), answers.end());
    script.shown.clear();
}

ScopedMessageBoxScript::~ScopedMessageBoxScript() {
    Script& script = TheScript();
    std::lock_guard<std::mutex> g(script.lock);
    script.active = false;
    script.answers.clear();
    script.shown.clear();
}

// Joins the end of the queue, behind the answers not yet used.
void ScopedMessageBoxScript::AddAnswer(int id) {
    Script& script = TheScript();
    std::lock_guard<std::mutex> g(script.lock);
    script.answers.push_back(id);
}

// Copied under the lock, so the result stays valid while more boxes are recorded and after the
// script is gone.
std::vector<MessageBoxRequest> ScopedMessageBoxScript::Shown() const {
    Script& script = TheScript();
    std::lock_guard<std::mutex> g(script.lock);
    return script.shown;
}

}  // namespace platform
