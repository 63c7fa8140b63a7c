// Screenshots: the draw surface written as the next numbered PNG file in the
// data folder's "_screenshots".

#include <algorithm>
#include <cctype>
#include <climits>

#include "framework/app/app_data_folder.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/assets/image_lib.h"
#include "framework/base/debug_output.h"
#include "framework/base/path_helpers.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/dd_interface.h"
#include "platform/ddraw_present.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Pyxa {

int PyxaAppBase::NextScreenshotNumber(const std::vector<std::string>& fileNames) {
    long long highest = 0;
    for (const std::string& name : fileNames) {
        // The length is tested first so that the pointer to the last four characters cannot start
        // before the name does.
        if (name.size() < 4 || FindNoCase(name.c_str() + name.size() - 4, ".png") != 0) continue;
        // The prefix must match in case, unlike the extension: Image4.png is passed over.
        if (name.compare(0, 5, "image") != 0) continue;
        size_t i = 5;
        long long number = 0;
        bool digits = false;
        // Whatever follows the number is ignored; numbers too large to count
        // up from are skipped.
        for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && number < INT_MAX; ++i) {
            number = number * 10 + (name[i] - '0');
            digits = true;
        }
        // The loop stops once the number reaches INT_MAX, long before a long long could overflow.
        // Keeping only smaller numbers means highest + 1 still fits an int.
        if (digits && number < INT_MAX && number > highest) highest = number;
    }
    return static_cast<int>(highest) + 1;
}

// Returns the path as built from the data folder, or an empty string when there is no surface, no
// pixels or no saved file.
std::string PyxaAppBase::SaveScreenshot() {
    if (!display || display->GetDrawSurface() == nullptr) return std::string();
    std::string folder = GetAppDataFolder() + "_screenshots";
    MakeDirectories(folder);
    folder += "/";
    std::vector<std::string> names;
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(folder)) {
        if (!entry.is_directory) names.push_back(entry.name);
    }
    const std::string path = folder + "image" + std::to_string(NextScreenshotNumber(names)) + ".png";

    platform::ddraw::PresentedFrame frame;
    {
        // The display's lock covers only the reading of the surface; building and writing the PNG
        // come after it is released.
        CriticalSectionGuard guard(&display->GetLock());
        frame = platform::ddraw::ReadSurface(display->GetDrawSurface());
    }
    if (frame.pixels.empty()) return std::string();
    ImageLib::ImagePtr image = ImageLib::CreateImage(frame.width, frame.height);
    bool saved = false;
    if (image) {
        // Relies on the frame holding no more than width * height pixels, the size the image was
        // created with.
        std::copy(frame.pixels.begin(), frame.pixels.end(), image->GetBits());
        saved = ImageLib::SavePngFile(platform::ResolvePath(path), *image);
    }
    ResetFrameTimer();
    if (!saved) {
        // Nothing but the picture is lost: the folder may be read-only or full.
        const std::string text = "The screenshot could not be saved as " + path;
        OutputDebugText(text + "\n");
        ShowSystemMessageBox(text, std::string("Screenshot"), platform::MB_OK | platform::MB_ICONERROR);
        return std::string();
    }
    return path;
}

void PyxaAppBase::CopyScreenToClipboard() {
    const std::string path = SaveScreenshot();
    // The clipboard gets the resolved path, which may differ from the returned one. After a failed
    // save it keeps what it had.
    if (!path.empty()) CopyTextToClipboard(platform::ResolvePath(path));
}

}  // namespace Pyxa
