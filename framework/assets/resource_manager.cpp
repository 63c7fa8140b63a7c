/*
 * Turns resource documents into a catalogue of typed entries and later fills those entries with
 * live objects. Parsing creates one entry per element, owned by the map of its kind, and lists a
 * plain pointer to it under its group in document order. StartLoading picks such a list and
 * LoadNextResource walks it, sending each entry to the loader for its type, so a group must be
 * parsed before loading it has any effect. The Get methods only look up what loading left behind,
 * and DeleteGroup empties entries without removing them, so a group can be loaded again. Parsing
 * and loading report failure through Fail, which returns false up the call chain.
 */
#include "framework/assets/resource_manager.h"

#include <cstdlib>
#include <cwctype>

#include "framework/assets/image_font.h"
#include "framework/assets/image_lib.h"
#include "framework/assets/sys_font.h"
#include "framework/assets/xml_reader.h"
#include "framework/base/format_string.h"
#include "framework/base/number_parsing.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/image_animation.h"

namespace Pyxa {

namespace {

// Rows and columns of an image are held to this many cels each.
constexpr std::int32_t kMaxCels = 4096;

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

// Only presence counts: bold="" sets the flag just as bold="1" does.
bool Has(const XmlItem& item, const wchar_t* name) { return item.attributes.count(name) != 0; }

// An absent attribute and an empty one both give an empty string; callers that must tell them
// apart ask Has first.
std::string Attribute(const XmlItem& item, const wchar_t* name) {
    auto it = item.attributes.find(name);
    return it == item.attributes.end() ? std::string() : Narrow(it->second);
}

// A whole number, or the default when absent or not a number.
std::int32_t IntAttribute(const XmlItem& item, const wchar_t* name, std::int32_t fallback) {
    int value = 0;
    return Has(item, name) && ParseInt(Attribute(item, name), &value) ? value : fallback;
}

// Comma-separated whole numbers; parts that are no number are skipped.
std::vector<std::int32_t> IntList(const std::string& text) {
    std::vector<std::int32_t> values;
    size_t start = 0;
    // The bound includes text.size() so that the part after the last comma is read too; end + 1
    // then steps past the size and stops the loop. "1, 2,x,3" gives 1, 2, 3.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int value = 0;
        if (ParseInt(TrimWhitespace(text.substr(start, end - start)), &value)) values.push_back(value);
        start = end + 1;
    }
    return values;
}

// Each pixel of image takes the lowest byte of the alpha pixel as its alpha.
void ApplyAlpha(std::uint32_t* pixels, int pitch, const std::uint32_t* alpha, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch counts pixels, not bytes, and may exceed width, which lets the target be
            // one cel inside a wider image. The alpha rows are packed at exactly width pixels.
            std::uint32_t& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
            // A pixel 0xFF112233 with alpha pixel 0xFF808080 becomes 0x80112233: the colour stays
            // and only the top byte is replaced.
            p = (p & 0x00FFFFFFu) | ((alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + x] & 0xFFu) << 24);
        }
    }
}

}  // namespace

// Defined here because the header only forward-declares Font, and destroying a unique_ptr needs
// the complete type.
ResourceManager::FontRes::FontRes() = default;
ResourceManager::FontRes::~FontRes() = default;

// The entry itself stays in the catalogue. A null font is what LoadNextResource takes as not
// loaded, so the next load of the group builds it again.
void ResourceManager::FontRes::DeleteResource() {
    font.reset();
    fontImage.reset();
}

ResourceManager::ResourceManager(ResourceHost* host) : host_(host) {}

// Needs the complete XmlReader for reader_, which the header only forward-declares.
ResourceManager::~ResourceManager() = default;

// Returning false lets callers write return Fail(...). The line and file are added only while
// reader_ exists, that is during a parse; loading errors carry the bare message.
bool ResourceManager::Fail(const std::string& message) {
    if (hasError_) return false;
    hasError_ = true;
    errorText_ = message;
    if (reader_) {
        if (reader_->GetLine() > 0) errorText_ += " on Line " + std::to_string(reader_->GetLine());
        if (!reader_->GetFileName().empty()) errorText_ += " in File '" + reader_->GetFileName() + "'";
    }
    return false;
}

// The reader lives only for the length of the parse, which keeps later loading errors from being
// given a document position.
bool ResourceManager::ParseResourcesFile(const std::string& path) {
    reader_ = std::make_unique<XmlReader>();
    if (!reader_->OpenFile(path)) {
        // Dropped before Fail, so the message gets no line or file suffix on top of the path it
        // already names.
        reader_.reset();
        return Fail("Failed to open resource file: " + path);
    }
    const bool ok = ParseDocument();
    reader_.reset();
    return ok;
}

bool ResourceManager::ParseResourcesText(const std::string& utf8, const std::string& name) {
    reader_ = std::make_unique<XmlReader>();
    reader_->OpenText(utf8, name);
    const bool ok = ParseDocument();
    reader_.reset();
    return ok;
}

// The top level: any outer element, within it "Resources" sections named by
// their "id"; instructions, comments and blank text are passed over.
bool ResourceManager::ParseDocument() {
    // The error is cleared but the catalogue and the groups are not, so several documents add up
    // and an id defined by an earlier one still counts as taken.
    hasError_ = false;
    errorText_.clear();
    XmlItem item;
    while (reader_->NextItem(item)) {
        if (item.type == XmlItem::kElementStart && item.name == L"Resources") {
            currentGroup_ = Attribute(item, L"id");
            // Defaults end with their section: a SetDefaults in one "Resources" element has no
            // effect on the next.
            defaultPath_.clear();
            defaultIdPrefix_.clear();
            if (!ParseSection()) return false;
        } else if (item.type == XmlItem::kText && !TrimWhitespace(Narrow(item.name)).empty()) {
            return Fail("Element Not Expected '" + Narrow(item.name) + "'");
        }
    }
    // NextItem returns false both at the end of the document and on a syntax error, so the two are
    // told apart here.
    if (reader_->HasError()) return Fail(Narrow(reader_->GetErrorText()));
    return !hasError_;
}

// Entered after the start of "Resources" has been consumed, and returns true once its end has been
// consumed, leaving the reader just behind the section for ParseDocument.
bool ResourceManager::ParseSection() {
    XmlItem item;
    while (reader_->NextItem(item)) {
        if (item.type == XmlItem::kElementStart) {
            bool ok;
            if (item.name == L"Image") {
                ok = ParseImage(item);
            } else if (item.name == L"Sound") {
                ok = ParseSound(item);
            } else if (item.name == L"Font") {
                ok = ParseFont(item);
            } else if (item.name == L"SetDefaults") {
                ok = ParseSetDefaults(item);
            } else {
                return Fail("Invalid Section '" + Narrow(item.name) + "'");
            }
            if (!ok) return false;
            // Resource elements may not have content: the very next item has to be the end, so a
            // child element fails here. A self-closed element delivers such an end as well.
            XmlItem end;
            if (!reader_->NextItem(end) || end.type != XmlItem::kElementEnd) return Fail("Unexpected element found.");
        } else if (item.type == XmlItem::kText) {
            if (TrimWhitespace(Narrow(item.name)).empty()) continue;
            return Fail("Element Not Expected '" + Narrow(item.name) + "'");
        } else if (item.type == XmlItem::kElementEnd) {
            // Ends of the resource elements are consumed above, so an end seen here closes the
            // section itself.
            return true;
        }
    }
    if (reader_->HasError()) return Fail(Narrow(reader_->GetErrorText()));
    return Fail("Unexpected element found.");  // the section never ended
}

// Takes ownership of the entry and files it. On failure the entry is destroyed and neither the map
// nor the group list has changed.
bool ResourceManager::ParseCommonResource(const XmlItem& item, std::unique_ptr<BaseRes> resource, ResMap& map) {
    if (!Has(item, L"path")) return Fail("No path specified.");
    const std::string path = Attribute(item, L"path");
    resource->attributes = item.attributes;
    // A path with '!' must not get the default folder in front, because LoadFont and the
    // "!program" test look for the mark at its start.
    if (!path.empty() && path[0] == '!') {
        resource->path = path;
        resource->fromProgram = path == "!program";
    } else {
        resource->path = defaultPath_ + path;
    }
    // The prefix applies to given and derived ids alike, and a derived id uses the path without
    // the default folder. With path="images" and idprefix="IMG_", an element with path="plain.png"
    // gets the path images/plain.png and the id IMG_plain.png.
    resource->id = defaultIdPrefix_ + (Has(item, L"id") ? Attribute(item, L"id") : path);
    resource->group = currentGroup_;
    // Ids are unique per map, so an image and a sound may share one. The check comes first because
    // a plain assignment would destroy the older entry while its group list still pointed to it.
    if (map.count(resource->id) != 0) return Fail("Resource already defined.");
    // The pointer is taken before the move, which leaves resource null. It stays valid afterwards
    // since the map owns the entry on the heap and entries are not erased from it.
    groups_[currentGroup_].push_back(resource.get());
    map[resource->id] = std::move(resource);
    return true;
}

bool ResourceManager::ParseSound(const XmlItem& item) {
    auto sound = std::make_unique<SoundRes>();
    sound->type = kSound;
    double volume = -1.0;
    // A missing or unreadable volume leaves the entry's own default of -1.
    if (Has(item, L"volume") && ParseDouble(Attribute(item, L"volume"), &volume)) sound->volume = volume;
    sound->pan = IntAttribute(item, L"pan", 0);
    return ParseCommonResource(item, std::move(sound), sounds_);
}

bool ResourceManager::ParseImage(const XmlItem& item) {
    auto image = std::make_unique<ImageRes>();
    image->type = kImage;
    image->alphaImage = Attribute(item, L"alphaimage");
    image->alphaGridImage = Attribute(item, L"alphagrid");
    image->variant = Attribute(item, L"variant");
    image->noPalette = Has(item, L"nopal");
    image->a4r4g4b4 = Has(item, L"a4r4g4b4");
    image->ddSurface = Has(item, L"ddsurface");
    image->noBits = Has(item, L"nobits");
    image->noBits2D = Has(item, L"nobits2d");
    image->noBits3D = Has(item, L"nobits3d");
    image->a8r8g8b8 = Has(item, L"a8r8g8b8");
    image->minSubdivide = Has(item, L"minsubdivide");
    image->noAlpha = Has(item, L"noalpha");
    // Cel counts below 1 (or absurdly many) would divide by zero or by
    // nothing sensible: they count as 1.
    image->rows = IntAttribute(item, L"rows", 1);
    image->columns = IntAttribute(item, L"cols", 1);
    // The limit itself is accepted: 4096 stays, 4097 becomes 1.
    if (image->rows < 1 || image->rows > kMaxCels) image->rows = 1;
    if (image->columns < 1 || image->columns > kMaxCels) image->columns = 1;
    if (Has(item, L"alphacolor")) {
        const std::string text = Attribute(item, L"alphacolor");
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        // The whole text has to be hexadecimal, otherwise the default 0xFFFFFF stays. Empty text
        // needs its own test, since strtoul would also stop at the terminator there. The top byte
        // is dropped: 80FF00FF gives 0xFF00FF.
        if (!text.empty() && end != nullptr && *end == '\0') image->alphaColour = static_cast<std::int32_t>(value & 0xFFFFFFu);
    }
    // Case does not matter, and an absent or unknown word means no animation.
    const std::string anim = UpperCaseCopy(Attribute(item, L"anim"));
    image->animationType = anim == "ONCE" ? 1 : anim == "PINGPONG" ? 2 : anim == "LOOP" ? 3 : 0;
    image->frameDelay = IntAttribute(item, L"framedelay", 0);
    image->beginDelay = IntAttribute(item, L"begindelay", 0);
    image->endDelay = IntAttribute(item, L"enddelay", 0);
    image->perFrameDelays = IntList(Attribute(item, L"perframedelays"));
    image->frameMap = IntList(Attribute(item, L"framemap"));
    return ParseCommonResource(item, std::move(image), images_);
}

bool ResourceManager::ParseFont(const XmlItem& item) {
    auto font = std::make_unique<FontRes>();
    font->type = kFont;
    font->imageName = Attribute(item, L"image");
    font->tags = Attribute(item, L"tags");
    // Looks at the raw attribute, as the entry's path is set only later in ParseCommonResource.
    // Searching backwards from position 0 tests the prefix alone.
    font->systemFont = Attribute(item, L"path").rfind("!sys:", 0) == 0;
    font->bold = Has(item, L"bold");
    font->italic = Has(item, L"italic");
    font->shadow = Has(item, L"shadow");
    font->underline = Has(item, L"underline");
    if (font->systemFont) {
        int size = 0;
        // The size is checked before the entry is filed, so a system font in the catalogue has a
        // point size from 1 to 1000.
        if (!Has(item, L"size") || !ParseInt(Attribute(item, L"size"), &size) || size <= 0 || size > 1000) {
            return Fail("SysFont needs point size");
        }
        font->pointSize = size;
    }
    return ParseCommonResource(item, std::move(font), fonts_);
}

// An attribute that is left out keeps the earlier default, and a new value replaces the old one
// instead of adding to it. Elements already read are unaffected.
bool ResourceManager::ParseSetDefaults(const XmlItem& item) {
    if (Has(item, L"path")) defaultPath_ = Attribute(item, L"path") + "/";
    if (Has(item, L"idprefix")) defaultIdPrefix_ = Attribute(item, L"idprefix");
    return true;
}

void ResourceManager::StartLoading(const std::string& group) {
    hasError_ = false;
    errorText_.clear();
    currentGroup_ = group;
    auto it = groups_.find(group);
    // The pointer stays good if more groups are parsed, because std::map does not move its values.
    // An unknown group gives null, which loads nothing and is no error.
    loadingGroup_ = it == groups_.end() ? nullptr : &it->second;
    loadingIndex_ = 0;
}

// Handles one resource per call, so a caller can do other work between calls. False means either
// finished or failed; HadError tells which.
bool ResourceManager::LoadNextResource() {
    if (loadingGroup_ == nullptr) return false;
    while (loadingIndex_ < loadingGroup_->size()) {
        // The index moves on before the load, so after a failure the next call continues with the
        // following resource instead of trying the same one again.
        BaseRes* resource = (*loadingGroup_)[loadingIndex_++];
        // Skipped entries, here and for those already loaded below, do not end the call and do not
        // reach ResourceLoaded.
        if (resource->fromProgram) continue;
        bool ok = true;
        switch (resource->type) {
            case kImage: {
                auto* image = static_cast<ImageRes*>(resource);
                if (image->Loaded()) continue;
                ok = LoadImage(*image);
                break;
            }
            case kSound: {
                auto* sound = static_cast<SoundRes*>(resource);
                if (sound->soundId != -1) continue;
                ok = LoadSound(*sound);
                break;
            }
            default: {
                auto* font = static_cast<FontRes*>(resource);
                if (font->font) continue;
                ok = LoadFont(*font);
                break;
            }
        }
        if (!ok) return false;
        ResourceLoaded(resource);
        return true;
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& group) {
    StartLoading(group);
    while (LoadNextResource()) {
    }
    // StartLoading cleared the error, so one found here comes from this run. A group that failed
    // is not recorded, though resources loaded before the failure stay loaded.
    if (hasError_) return false;
    loadedGroups_.insert(group);
    return true;
}

bool ResourceManager::LoadImage(ImageRes& res) {
    bool isNew = false;
    // The colour is a global of ImageLib, so it is set for this one acquisition and put back
    // straight after, before the alpha images below are read.
    const std::uint32_t savedColour = ImageLib::AlphaOnlyColor.exchange(static_cast<std::uint32_t>(res.alphaColour));
    host_->AcquireSharedImage(res.image, res.path, res.variant, &isNew);
    ImageLib::AlphaOnlyColor = savedColour;
    DDImage* image = res.image.GetDDImage();
    if (image == nullptr) return Fail(FormatString("Failed to load image: %s", res.path.c_str()));
    // Pixels are edited only when the image was newly made; one that was already shared keeps its
    // bits. The hints, cel counts and animation further down are set in both cases.
    if (isNew) {
        if (!res.alphaImage.empty()) {
            // The alpha file's name is used as written, without the default folder that was put in
            // front of the main path.
            ImageLib::ImagePtr alpha = ImageLib::LoadImageFile(res.alphaImage, false);
            if (!alpha) return Fail(FormatString("Failed to load image: %s", res.alphaImage.c_str()));
            // ApplyAlpha walks both images with the same coordinates, so a smaller one would be
            // read or written past its end.
            if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight()) {
                return Fail(FormatString("AlphaImage size mismatch between %s and %s", res.path.c_str(),
                                         res.alphaImage.c_str()));
            }
            ApplyAlpha(image->GetBits(), image->GetWidth(), alpha->GetBits(), alpha->GetWidth(), alpha->GetHeight());
            image->MarkBitsChanged();
        }
        if (!res.alphaGridImage.empty()) {
            ImageLib::ImagePtr grid = ImageLib::LoadImageFile(res.alphaGridImage, false);
            if (!grid) return Fail(FormatString("Failed to load image: %s", res.alphaGridImage.c_str()));
            // Whole-number division: an image 100 wide with 3 columns has cels 33 wide, and its
            // last pixel column gets no grid alpha.
            const int cellW = image->GetWidth() / res.columns, cellH = image->GetHeight() / res.rows;
            if (grid->GetWidth() != cellW || grid->GetHeight() != cellH) {
                return Fail(FormatString("GridAlphaImage size mismatch between %s and %s", res.path.c_str(),
                                         res.alphaGridImage.c_str()));
            }
            std::uint32_t* bits = image->GetBits();
            for (int row = 0; row < res.rows; ++row) {
                for (int col = 0; col < res.columns; ++col) {
                    // The same grid is laid over each cel, starting at that cel's top left pixel.
                    // In a 40 by 20 image with 2 rows and 4 columns, row 1, column 2 starts at 1 *
                    // 10 * 40 + 2 * 10 = 420.
                    ApplyAlpha(bits + static_cast<size_t>(row) * cellH * image->GetWidth() + static_cast<size_t>(col) * cellW,
                               image->GetWidth(), grid->GetBits(), cellW, cellH);
                }
            }
            image->MarkBitsChanged();
        }
        // Comes last, so it makes the image opaque even if alpha images were applied.
        if (res.noAlpha) {
            std::uint32_t* bits = image->GetBits();
            for (int i = 0; i < image->PixelCount(); ++i) bits[i] |= 0xFF000000u;
            image->MarkBitsChanged();
        }
    }
    image->palettizeWanted = !res.noPalette;
    if (res.a4r4g4b4) image->textureFormatHint |= kHintPrefer4444;
    if (res.a8r8g8b8) image->textureFormatHint |= kHintNever565;
    if (res.minSubdivide) image->textureFormatHint |= kHintTiles64;
    if (res.ddSurface) image->SetUseVideoMemory(true);
    const bool is3D = host_->IsHardware3DOn();
    // The display mode is asked at load time; a later change of mode does not revisit this choice.
    if (res.noBits || (res.noBits2D && !is3D) || (res.noBits3D && is3D)) image->dropBitsWanted = true;
    image->numRows = res.rows;
    image->numCols = res.columns;
    if (res.animationType != ImageAnimation::None) {
        auto animation = std::make_unique<ImageAnimation>();
        animation->type = res.animationType;
        animation->frameDelay = res.frameDelay;
        animation->perFrameDelays = res.perFrameDelays;
        animation->frameMap = res.frameMap;
        // The animation is given the total number of cels: 2 rows of 3 columns make 6.
        animation->Compute(res.rows * res.columns, res.beginDelay, res.endDelay);
        image->animation = std::move(animation);
    }
    return true;
}

// The path chooses the kind: "!sys:" a system font, "!ref:" a clone of a loaded font, anything
// else a font description file. res.font is set only on success, so a failed font still counts as
// not loaded.
bool ResourceManager::LoadFont(FontRes& res) {
    if (res.systemFont) {
        // Five characters are the length of "!sys:", so "!sys:Tahoma" asks for Tahoma.
        auto font = std::make_unique<SysFont>(res.pointSize, res.path.substr(5), res.bold, res.italic, res.underline);
        font->shadow = res.shadow;
        res.font = std::move(font);
        return true;
    }
    if (res.path.rfind("!ref:", 0) == 0) {
        const std::string refId = res.path.substr(5);
        auto it = fonts_.find(refId);
        auto* ref = it == fonts_.end() ? nullptr : static_cast<FontRes*>(it->second.get());
        // The other font must be loaded already. Groups load in document order, so within one
        // group it has to stand before the font that refers to it.
        if (ref == nullptr || !ref->font) return Fail("Ref font not found: " + refId);
        res.font.reset(ref->font->Clone());
        return true;
    }
    std::unique_ptr<ImageFont> font;
    if (!res.imageName.empty()) {
        std::unique_ptr<Image> image = host_->LoadOwnedImage(res.imageName);
        if (!image) return Fail(FormatString("Failed to load image: %s", res.imageName.c_str()));
        // The entry and the font are both given the same image. With no "image" attribute the font
        // gets the font host instead.
        res.fontImage = std::shared_ptr<Image>(std::move(image));
        font = std::make_unique<ImageFont>(nullptr, res.fontImage, res.path);
    } else {
        font = std::make_unique<ImageFont>(host_->Fonts(), nullptr, res.path);
    }
    // The constructor cannot return a failure, so the outcome is read from the font data; the
    // image is let go again for a font that is not kept.
    if (font->GetFontData() == nullptr || !font->GetFontData()->initialized) {
        res.fontImage.reset();
        return Fail(FormatString("Failed to load font: %s", res.path.c_str()));
    }
    std::string tag;
    // Runs one step past the end with a pretend space, which flushes the last tag. Runs of
    // separators add nothing: "big, shiny" gives big and shiny.
    for (size_t i = 0; i <= res.tags.size(); ++i) {
        const char c = i < res.tags.size() ? res.tags[i] : ' ';
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!tag.empty()) font->AddTag(tag);
            tag.clear();
        } else {
            tag += c;
        }
    }
    // Called once after the last tag, so that the layers are built from the full set.
    font->BuildActiveLayers();
    res.font = std::move(font);
    return true;
}

// Entries are emptied, not erased, because the group lists point to them. An empty group name
// matches every entry.
void ResourceManager::DeleteFromMap(ResMap& map, const std::string& group) {
    for (auto& [id, resource] : map) {
        if (group.empty() || resource->group == group) resource->DeleteResource();
    }
}

void ResourceManager::DeleteGroup(const std::string& group) {
    DeleteFromMap(images_, group);
    DeleteFromMap(sounds_, group);
    DeleteFromMap(fonts_, group);
    if (group.empty()) {
        loadedGroups_.clear();
    } else {
        loadedGroups_.erase(group);
    }
}

// A resource the program makes may be returned empty if that was allowed; otherwise an entry that
// is not loaded is treated like an unknown id. Fail keeps an earlier error, and the exception then
// carries that earlier text.
SharedImageHandle ResourceManager::GetImage(const std::string& id) {
    auto it = images_.find(id);
    if (it != images_.end()) {
        auto* res = static_cast<ImageRes*>(it->second.get());
        if (res->Loaded() || (res->fromProgram && allowMissingProgramResources_)) return res->image;
    }
    Fail(FormatString("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText_);
}

std::int32_t ResourceManager::GetSound(const std::string& id) {
    auto it = sounds_.find(id);
    if (it != sounds_.end()) {
        auto* res = static_cast<SoundRes*>(it->second.get());
        // With missing program resources allowed, the caller can receive -1, the id of a sound
        // that is not loaded.
        if (res->soundId != -1 || (res->fromProgram && allowMissingProgramResources_)) return res->soundId;
    }
    Fail(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText_);
}

// The resource keeps ownership, so the pointer is good only until DeleteGroup empties the entry.
// It can be null for a program resource when missing ones are allowed.
Font* ResourceManager::GetFont(const std::string& id) {
    auto it = fonts_.find(id);
    if (it != fonts_.end()) {
        auto* res = static_cast<FontRes*>(it->second.get());
        if (res->font || (res->fromProgram && allowMissingProgramResources_)) return res->font.get();
    }
    Fail(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText_);
}

}  // namespace Pyxa
