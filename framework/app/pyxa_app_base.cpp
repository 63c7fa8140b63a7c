/*
 * Builds and tears down the application object and links the framework's parts to it: text lookup,
 * dialog button ids, window placement and the bookkeeping of images on the display. The
 * constructor creates the managers and then publishes the object as the process-wide instance and
 * default image host. The destructor undoes this in a fixed order, because images, display and
 * windows depend on one another. Many methods work without a display and then do nothing or return
 * false.
 */
#include "framework/app/pyxa_app_base.h"

#include <atomic>

#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/font.h"
#include "framework/graphics/memory_image.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace Pyxa {

namespace {

std::atomic<PyxaAppBase*> g_application{nullptr};

// The texts the object starts with; every other key is only looked up.
struct TextEntry {
    const char* key;
    const wchar_t* text;
};
constexpr TextEntry kInitialTexts[] = {
    {"DIALOG_BUTTON_OK", L"OK"},
    {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
    {"UPDATE_CHECK_TITLE", L"Update Check"},
    {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
    {"UP_TO_DATE_TITLE", L"Up to Date"},
    {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
    {"NEW_VERSION_TITLE", L"New Version"},
    {"NEW_VERSION_BODY",
     L"There is an update available for this product.  Would you like to visit the web site to download it?"},
};

// Button ids of the framework's dialog boxes and what they become.
constexpr int kDialogFirstButton = 1000;
constexpr int kDialogSecondButton = 1001;

// Folds dialog and button into one listener id: for dialog 5 the first button gives 2005 and the
// second 3005. The two ranges stay apart for dialog ids 0 to 999. Any other button gives -1, which
// the callers drop.
int ListenerIdOfDialogButton(int dialogId, int buttonId) {
    if (buttonId == kDialogFirstButton) return 2000 + dialogId;
    if (buttonId == kDialogSecondButton) return 3000 + dialogId;
    return -1;
}

}  // namespace

std::atomic<bool> PyxaAppBase::idleSuspended{false};
std::atomic<bool> PyxaAppBase::redrawFailing{false};

PyxaAppBase::PyxaAppBase() {
    pageFlip = !tablet;
    std::string exe = platform::ExecutablePath();
    // The path is cut before the search below, so the slash is looked for in the first 256
    // characters only.
    if (exe.size() > 256) exe.resize(256);
    const size_t slash = exe.find_last_of('/');
    // Keeps the slash, so a file name can be appended directly: "/opt/game/app" gives
    // "/opt/game/". Without a slash the directory is empty.
    workingDirectory = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
    for (const TextEntry& entry : kInitialTexts) textTable_[entry.key] = entry.text;
    widgetManager = std::make_unique<WidgetManager>(this);
    resourceManager = std::make_unique<ResourceManager>(this);
    g_application = this;
    SetDefaultImageHost(this);
}

PyxaAppBase::~PyxaAppBase() {
    // The loading thread creates images on the display and fills shared
    // images: it ends before anything it could touch goes.
    if (loader_.joinable()) loader_.join();
    Shutdown();
    AskHardwareAccelerationQuestions();
    DeleteRegisteredDialogs();
    FlushDeferredDeletes();
    DestroyBuiltInCursors();
    // The widget manager outlives the display here, so its plain pointer to the screen image is
    // cleared before the display goes.
    if (widgetManager) widgetManager->screenImage = nullptr;
    frameRateImage.reset();
    frameRateFont.reset();
    resourceManager.reset();  // its handles let go of the shared images first
    for (auto& [key, entry] : sharedImages) {
        // The image is deleted by hand and the pointer nulled before the entries themselves go.
        // This happens while the display still exists, since unregistering an image releases its
        // textures through it.
        delete entry->record.image;
        entry->record.image = nullptr;
    }
    sharedImages.clear();
    display.reset();
    // Window handles of 0 mean the window was never made. The windows go after the display that
    // draws into them.
    if (mainWindow != 0) platform::Windows().DestroyWindow(mainWindow);
    if (invisibleWindow != 0) platform::Windows().DestroyWindow(invisibleWindow);
    widgetManager.reset();
    // Another object may have become the host since; its registration must stay.
    if (GetDefaultImageHost() == this) SetDefaultImageHost(nullptr);
    if (!instanceMark_.empty()) platform::ReleaseInstanceLock(productName + "Mutex", instanceMark_);
    // A local copy is needed because a failed exchange writes the current value into it. The
    // instance is cleared only if it is still this object.
    PyxaAppBase* self = this;
    g_application.compare_exchange_strong(self, nullptr);
}

PyxaAppBase* PyxaAppBase::Instance() { return g_application.load(); }

void PyxaAppBase::OnDialogButtonPressed(int dialogId, int buttonId) {
    const int id = ListenerIdOfDialogButton(dialogId, buttonId);
    if (id >= 0) OnButtonPressed(id);
}

void PyxaAppBase::OnDialogButtonReleased(int dialogId, int buttonId) {
    const int id = ListenerIdOfDialogButton(dialogId, buttonId);
    if (id >= 0) OnButtonReleased(id);
}

std::wstring PyxaAppBase::GetString(const std::string& key, const std::wstring& defaultText) const {
    // Uses find because the method is const and a missing key must not add an empty entry to the
    // table.
    auto it = textTable_.find(key);
    return it == textTable_.end() ? defaultText : it->second;
}

void PyxaAppBase::SetString(const std::string& key, const std::wstring& text) { textTable_[key] = text; }

bool PyxaAppBase::Is3DSupported() const {
    // An empty failure reason is how the tester reports success; no display or no tester counts as
    // unsupported.
    return display && display->GetTester() && display->GetTester()->failureReason.empty();
}

bool PyxaAppBase::Is3DRecommended() const { return Is3DSupported() && display->GetTester()->warning.empty(); }

bool PyxaAppBase::IsHardware3D() const { return display && display->Is3D(); }

std::unique_ptr<DDInterface> PyxaAppBase::CreateDisplay() { return std::make_unique<DDInterface>(this); }

void PyxaAppBase::ClientOrigin(DDWindow, int* x, int* y) const {
    *x = 0;
    *y = 0;
    // The window argument is ignored: the origin is that of the main window, with 0, 0 set
    // beforehand as the starting value.
    platform::Windows().ClientToScreen(mainWindow, x, y);
}

void PyxaAppBase::PlaceClientArea(DDWindow, const RECT& client) {
    // The given rectangle is the client area, so it is first widened by the frame. A client area
    // at 0, 0 with a frame of 8 left and 30 on top gives an outer corner of -8, -30, which is then
    // shifted to 0, 0 with its size unchanged. Only the left and top edges are corrected.
    RECT outer = platform::Windows().AdjustWindowRect(client, platform::WindowStyle{});
    if (outer.left < 0) OffsetRect(&outer, -outer.left, 0);
    if (outer.top < 0) OffsetRect(&outer, 0, -outer.top);
    platform::Windows().MoveWindow(mainWindow, outer);
}

// The image set is guarded by the display's lock once there is a display;
// before that only the main thread creates images.
template <typename Change>
void PyxaAppBase::ChangeImageSet(Change change) {
    if (!display) {
        change();
        return;
    }
    CriticalSectionGuard guard(&display->GetLock());
    change();
}

void PyxaAppBase::RegisterImage(MemoryImage* image) {
    ChangeImageSet([&] { imageSet.insert(image); });
}

void PyxaAppBase::UnregisterImage(MemoryImage* image) {
    // Removal from the set and release of the textures happen under one hold of the display's
    // lock, so other users of that lock see both or neither.
    ChangeImageSet([&] {
        imageSet.erase(image);
        if (display) display->ReleaseTextures(image);
    });
}

void PyxaAppBase::ReleaseTextures(MemoryImage* image) {
    if (display) display->ReleaseTextures(image);
}

const NativeDisplay* PyxaAppBase::GetDisplay() const { return display.get(); }

bool PyxaAppBase::ReadBitsFromTextures(MemoryImage* image) {
    D3DInterface* d3d = display ? display->GetD3D() : nullptr;
    // Without a display or a 3D interface there is nothing to read back, which is reported as
    // false.
    return d3d != nullptr && d3d->ReadBitsFromTextures(image);
}

bool PyxaAppBase::TextureHoldsPixels(const MemoryImage* image) const {
    return D3DInterface::TexturesHoldPixels(image);
}

void PyxaAppBase::Beep() { platform::Windows().MessageBeep(platform::MB_BEEP_SIMPLE); }

void PyxaAppBase::QueryScreenSaver(int* timeoutSeconds, bool* isActive, bool* isRunning) {
    *timeoutSeconds = 0;
    *isActive = false;
    *isRunning = false;
}

}  // namespace Pyxa
