// The image set and its passes, images loaded from files, copies of images,
// the shared images, and the video statistics of the debug key F8.

#include <algorithm>
#include <string>

#include "framework/app/pyxa_app_base.h"
#include "framework/assets/image_lib.h"
#include "framework/base/format_string.h"
#include "framework/base/path_helpers.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "platform/message_box.h"

namespace Pyxa {

// The passes hold the display's lock: a display that is rebuilt while the
// loading thread still runs (a lost display recovered by the main loop) would
// otherwise walk the set while that thread changes it.
template <typename Visit>
static void ForEachImage(DDInterface* display, std::set<MemoryImage*>& images, Visit visit) {
    if (display == nullptr) {
        for (MemoryImage* image : images) visit(image);
        return;
    }
    // Held for the whole walk. The visitor must not remove images from the set: erasing the
    // current one would invalidate the loop's iterator.
    CriticalSectionGuard guard(&display->GetLock());
    for (MemoryImage* image : images) visit(image);
}

void PyxaAppBase::ApplyImageConversions() {
    ForEachImage(display.get(), imageSet, [](MemoryImage* image) { image->ApplyPendingConversions(); });
}

void PyxaAppBase::DropImageExtras() {
    ForEachImage(display.get(), imageSet, [](MemoryImage* image) { image->DropExtraBuffers(); });
}

void PyxaAppBase::DropImageBuffers() {
    ForEachImage(display.get(), imageSet, [](MemoryImage* image) { image->DropNonBitsBuffers(); });
}

// Gives null without a display or when the file can't be loaded. The path is recorded in the
// image, but no texture hints are taken from it; LoadImageWithAlpha does the reverse.
std::unique_ptr<DDImage> PyxaAppBase::LoadImage(const std::string& path, bool commitBits) {
    if (!display) return nullptr;
    ImageLib::ImagePtr loaded = ImageLib::LoadImageFile(path, true);
    if (!loaded) return nullptr;
    auto image = std::make_unique<DDImage>(display.get());
    image->filePath = path;
    image->SetBits(loaded->GetBits(), loaded->GetWidth(), loaded->GetHeight(), commitBits);
    return image;
}

std::unique_ptr<DDImage> PyxaAppBase::LoadImageWithAlpha(const std::string& colourPath, const std::string& alphaPath) {
    if (!display) return nullptr;
    ImageLib::ImagePtr loaded = ImageLib::LoadImageAndAlpha(colourPath, alphaPath);
    if (!loaded) return nullptr;
    auto image = std::make_unique<DDImage>(display.get());
    image->SetBits(loaded->GetBits(), loaded->GetWidth(), loaded->GetHeight(), true);
    ApplyTextureHints(image.get(), colourPath);
    return image;
}

void PyxaAppBase::ApplyTextureHints(MemoryImage* image, const std::string& path) {
    std::string name = GetBaseName(path);
    // Cut at the first dot, so button_444.big.png becomes button_444; a name without a dot stays
    // whole.
    name = name.substr(0, name.find('.'));
    const auto endsWith = [&name](const char* tail) {
        // The length test comes first because size() - 4 is unsigned: for abc it would wrap to a
        // huge position and compare would throw. Button_4444 ends in 4444 and so does not match.
        return name.size() >= 4 && name.compare(name.size() - 4, 4, tail) == 0;
    };
    if (endsWith("_444")) {
        image->textureFormatHint = kHintPrefer4444;
    } else if (endsWith("_888")) {
        image->textureFormatHint = kHintNever565;
    }
}

std::unique_ptr<DDImage> PyxaAppBase::CopyImageRect(Image* image, const Rect& rect) {
    if (!display) return nullptr;
    auto copy = std::make_unique<DDImage>(display.get());
    copy->Create(rect.width, rect.height);
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory != nullptr && rect.width > 0 && rect.height > 0) {
        // The pixels themselves: a draw would pass them through the blend
        // and colour kernels, which round an opaque copy down.
        const std::uint32_t* from = memory->GetBits();
        std::uint32_t* to = copy->GetBits();
        // Clipping keeps both buffers in bounds. For a 4x2 image and the rect (-1, 0, 3, 2) the
        // inside is (0, 0, 2, 2), and its columns land at 1 and 2 of the copy.
        const Rect inside = Rect::Intersection(Rect(0, 0, memory->GetWidth(), memory->GetHeight()), rect);
        for (int y = inside.y; y < inside.y + inside.height; ++y) {
            // Source rows are as wide as the image, target rows as wide as rect. For a 4 pixel
            // wide image and the rect (1, 1, 2, 1), pixels 5 and 6 go to 0 and 1.
            std::copy_n(from + static_cast<size_t>(y) * memory->GetWidth() + inside.x, inside.width,
                        to + static_cast<size_t>(y - rect.y) * rect.width + (inside.x - rect.x));
        }
        // The pixels were written through a bare pointer, so the image has to be told that
        // textures made from it are out of date.
        copy->MarkBitsChanged();
    } else {
        Graphics g(copy.get());
        g.DrawImage(image, -rect.x, -rect.y);
    }
    // Carried over from the whole image: a two pixel wide part of a strip with four columns still
    // says four columns.
    copy->CopyAttributes(image);
    return copy;
}

std::unique_ptr<DDImage> PyxaAppBase::DuplicateImage(Image* image) {
    return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// Finding the record and filling it are separate steps: the lookup holds the display's lock, but
// the lock is not kept across the load, so a slow file does not hold up its other users.
SharedImageHandle& PyxaAppBase::AcquireSharedImage(SharedImageHandle& handle, const std::string& file,
                                                   const std::string& variant, bool* isNew) {
    handle.Release();
    // foo.png and FOO.PNG give one record; the file is then opened under the spelling of the
    // caller that fills it.
    const std::pair<std::string, std::string> key(UpperCaseCopy(file), UpperCaseCopy(variant));
    SharedImageEntry* entry = nullptr;
    bool inserted = false;
    {
        std::unique_ptr<CriticalSectionGuard> guard;
        if (display) guard = std::make_unique<CriticalSectionGuard>(&display->GetLock());
        std::unique_ptr<SharedImageEntry>& slot = sharedImages[key];
        if (!slot) {
            slot = std::make_unique<SharedImageEntry>();
            inserted = true;
        }
        // The entry lives on the heap, so this pointer stays good after the lock is released, even
        // if the map grows.
        entry = slot.get();
        handle.Share(&entry->record);
    }
    // Tells who made the entry, not whether the load worked or who ran it: with two threads the
    // other one may get to call_once first.
    if (isNew != nullptr) *isNew = inserted;
    // The first caller fills the record; any other waits here until it is
    // filled, so nobody sees a half-made record.  A failed load leaves the
    // record without an image.
    std::call_once(entry->filled, [&] {
        if (!display) return;
        if (!file.empty() && file[0] == '!') {
            entry->record.image = new DDImage(display.get());  // a picture the caller draws itself
        } else {
            entry->record.image = LoadImage(file, false).release();
        }
    });
    return handle;
}

// The variant is empty, so this is the same record that AcquireSharedImage gives for the path and
// an empty variant. newlyLoaded can be true although the result is null.
std::shared_ptr<Image> PyxaAppBase::AcquireImage(const std::string& path, bool* newlyLoaded) {
    auto handle = std::make_shared<SharedImageHandle>();
    AcquireSharedImage(*handle, path, std::string(), newlyLoaded);
    Image* image = handle->GetImage();
    if (image == nullptr) return nullptr;
    return std::shared_ptr<Image>(handle, image);  // the handle counts as long as the font holds it
}

void PyxaAppBase::ShowError(const std::string& text) { ShowErrorPopup(NarrowToWide(text)); }

std::unique_ptr<Image> PyxaAppBase::LoadOwnedImage(const std::string& path) { return LoadImage(path, true); }

std::string PyxaAppBase::VideoStatsText() {
    std::uint32_t total = 0, free = 0;
    if (display && display->GetDirectDraw() != nullptr) {
        DDSCAPS2 caps;
        caps.caps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(display->GetDirectDraw()->GetAvailableVidMem(&caps, &total, &free))) total = free = 0;
    }
    struct FormatCount {
        int format;
        const char* name;
        int images = 0;
        long long bytes = 0;
    };
    FormatCount formats[] = {{kFormatA8R8G8B8, "A8R8G8B8"},
                             {kFormatA4R4G4B4, "A4R4G4B4"},
                             {kFormatR5G6B5, "R5G6B5"},
                             {kFormatPalette8, "Palette8"}};
    long long textureBytes = 0;
    size_t imageCount = 0;
    ForEachImage(display.get(), imageSet, [&](MemoryImage* image) {
        ++imageCount;
        const TextureData* data = image->textureData;
        if (data == nullptr) return;
        textureBytes += data->textureMemory;
        // A format outside the table adds to the texture total but to no row, so the rows can sum
        // to less.
        for (FormatCount& f : formats) {
            if (f.format == data->pixelFormat) {
                ++f.images;
                f.bytes += data->textureMemory;
            }
        }
    });
    const auto kilobytes = [](long long bytes) {
        // Part kilobytes are cut off, and the value is held to INT32_MAX before the narrowing to
        // int.
        return WideToNarrow(CommaSeparatedNumber(static_cast<int>(std::min<long long>(bytes / 1024, INT32_MAX))));
    };
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", IsHardware3D() ? "On" : "Off",
                                    Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported");
    text += FormatString("Num Images: %d\r\n", static_cast<int>(imageCount));
    // Widened before the subtraction, which in 32 unsigned bits would wrap if free were larger
    // than total.
    text += FormatString("Video Memory: %s/%s KB\r\n", kilobytes(static_cast<long long>(total) - free).c_str(),
                         kilobytes(total).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", kilobytes(textureBytes).c_str());
    for (const FormatCount& f : formats) {
        text += FormatString("%s: %d - %s KB\r\n", f.name, f.images, kilobytes(f.bytes).c_str());
    }
    return text;
}

void PyxaAppBase::ShowVideoStats() {
    ShowSystemMessageBox(VideoStatsText(), std::string("Video Stats"), 0);
}

}  // namespace Pyxa
