// Overlay images: the shared holder, loading through the picture folder,
// the missing-file placeholder, blank images, copies and fills.

#include <cstring>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/missing_picture.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/dd_image.h"

KrOverlay::DDImage::DDImage() = default;
KrOverlay::DDImage::~DDImage() = default;

// False can mean two things: with both names null the holder is left as it was, and after a failed
// load it contains the placeholder. A caller has to look at Get() to know whether there is
// something to draw.
bool KrOverlay::DDImage::Load(const char* colourName, const char* alphaName) {
    if (colourName == nullptr && alphaName == nullptr) return false;
    EngineHost& host = GetEngineHost();
    const std::string colourPath = colourName != nullptr ? host.GetPicturePath(colourName) : std::string();
    const std::string alphaPath = alphaName != nullptr ? host.GetPicturePath(alphaName) : std::string();
    image.reset();
    image = host.LoadImageWithAlpha(colourPath, alphaPath);
    if (image) {
        image->Palettize();
        return true;
    }
    const std::string text =
        colourName != nullptr ? MissingPictureText(colourPath, host.RootDir()) : std::string("File missing: ");
    image = MakeMissingPicture(host.Display(), text);
    return false;
}

bool KrOverlay::DDImage::HasTransparency() const {
    if (!image) return false;
    // The flags are refreshed before they are read, since pixels may have been written after the
    // last scan.
    image->RescanTransparency();
    return image->hasTransparency || image->hasTranslucency;
}

Pyxa::DDImage* KrOverlay::GetImage() const { return image_ ? image_->Get() : nullptr; }

bool KrOverlay::HasImage() { return GetImage() != nullptr; }

bool KrOverlay::HasTransparency() const { return image_ && image_->HasTransparency(); }

bool KrOverlay::CreateBlankImage(std::unique_ptr<Pyxa::DDImage>& slot, int width, int height, bool withAlpha) {
    slot.reset();
    slot = std::make_unique<Pyxa::DDImage>(GetEngineHost().Display());
    slot->Create(width, height);
    slot->GetBits();
    slot->SetTransparencyFlags(withAlpha, false);
    return true;
}

// Replaces this overlay's holder only; copies that shared the old one keep it and its picture.
void KrOverlay::AttachNewImage() { image_ = new DDImage; }

void KrOverlay::CreateImage(int width, int height, bool withPixels, bool withAlpha) {
    if (width <= 0 || height <= 0) return;
    if (withPixels) {
        // An existing holder is reused, so all overlays sharing it get the new blank image.
        // Without pixels the overlay leaves the shared holder instead and only records a size,
        // from which Fill can build the image later.
        if (!image_) image_ = new DDImage;
        CreateBlankImage(image_->image, width, height, withAlpha);
    } else {
        AttachNewImage();
    }
    imageWidth_ = width;
    imageHeight_ = height;
    source_ = KrRect{0, 0, width, height};
    enabled_ = true;
}

bool KrOverlay::LoadImage(const std::string& colourName, const std::string& alphaName) {
    if (!image_) image_ = new DDImage;
    const bool loaded = image_->Load(colourName.empty() ? nullptr : colourName.c_str(),
                                     alphaName.empty() ? nullptr : alphaName.c_str());
    Pyxa::DDImage* image = image_->Get();
    if (!loaded && image != nullptr) imageMissing_ = true;
    if (image != nullptr) {
        image->GetBits();
        // Also runs for the placeholder, so size and source rectangle always describe the picture
        // really held.
        imageWidth_ = image->GetWidth();
        imageHeight_ = image->GetHeight();
        source_ = KrRect{0, 0, imageWidth_, imageHeight_};
    }
    return loaded;
}

void KrOverlay::CopyImageFrom(const KrOverlay& other) {
    Pyxa::DDImage* from = other.GetImage();
    if (from == nullptr) return;
    const int w = from->GetWidth();
    const int h = from->GetHeight();
    const bool transparency = other.HasTransparency();
    const std::uint32_t* pixels = from->GetBits();
    // The copy is finished before it replaces anything, because other may share this overlay's
    // holder, and pixels would then point into the very image that the assignment below destroys.
    auto copy = std::make_unique<Pyxa::DDImage>(GetEngineHost().Display());
    if (pixels != nullptr && w > 0 && h > 0) copy->SetBits(pixels, w, h, true);
    copy->SetTransparencyFlags(transparency, false);
    if (!image_) image_ = new DDImage;
    image_->image = std::move(copy);
    enabled_ = true;
    imageWidth_ = other.imageWidth_;
    imageHeight_ = other.imageHeight_;
    source_ = other.source_;
    mirrored_ = other.mirrored_;
    angle_ = other.angle_;
    scaleX_ = other.scaleX_;
    scaleY_ = other.scaleY_;
}

void KrOverlay::Fill(std::uint32_t colour) {
    if (GetImage() == nullptr) {
        // With neither an image nor a recorded size there is nothing to fill.
        if (imageWidth_ <= 0 || imageHeight_ <= 0) return;
        if (!image_) image_ = new DDImage;
        CreateBlankImage(image_->image, imageWidth_, imageHeight_, false);
    }
    // Red sits in the low byte here, unlike in the pixels: 0x00332211 gives red 0x11, green 0x22,
    // blue 0x33. The top byte is ignored.
    const Pyxa::Rgba c(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                       static_cast<int>((colour >> 16) & 0xFF), 255);
    GetImage()->FillRect(Pyxa::Rect(0, 0, imageWidth_, imageHeight_), c, 1);
}

void KrOverlay::PrepareImageBits() {
    Pyxa::DDImage* image = GetImage();
    if (image != nullptr && !GetEngineHost().IsHardware3DOn()) image->GetBits();
}

void KrOverlay::SetSourceRect(const KrRect& r) {
    // A tile rectangle chosen for the absent picture would cut the placeholder's message, so it is
    // dropped.
    if (!imageMissing_) source_ = r;
}
