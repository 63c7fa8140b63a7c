#pragma once
// The framework's catalogue of named images, sounds and fonts, read from
// resource documents and loaded group by group.
//
// A document holds "Resources" elements, each one group named by its "id":
//
//   <ResourceManifest>
//     <Resources id="Init">
//       <SetDefaults path="images" idprefix="IMG_"/>
//       <Image id="BUTTON" path="button.png" rows="2" cols="3" alphaimage="images/_button.png"/>
//       <Sound id="CLICK" path="click" volume="0.5" pan="-200"/>
//       <Font id="SMALL" path="!sys:Tahoma" size="10" bold=""/>
//       <Font id="TITLE" path="fonts/title.txt" tags="big, shiny"/>
//       <Font id="TITLE2" path="!ref:TITLE"/>
//     </Resources>
//   </ResourceManifest>
//
// Image attributes besides "path" and "id": "variant", "alphaimage",
// "alphagrid", "alphacolor" (hexadecimal), "rows", "cols", "anim" ("none",
// "once", "pingpong", "loop"), "framedelay", "begindelay", "enddelay",
// "perframedelays" and "framemap" (comma-separated numbers), and the flags
// "nopal", "a4r4g4b4", "a8r8g8b8", "ddsurface", "nobits", "nobits2d",
// "nobits3d", "minsubdivide", "noalpha" (present means set).  Font
// attributes: "image", "tags", "size", and the flags "bold", "italic",
// "shadow", "underline".  A path starting with '!' is taken as it is;
// "!program" marks a resource the program makes itself.
//
// Errors are kept as the first one, with the line and file; Get operations
// throw ResourceManagerException.  Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/shared_image.h"

namespace Pyxa {

class Font;
class FontHost;
class Image;
class XmlReader;
struct XmlItem;

// What the manager needs of the application: its shared images, owned
// images from files, the font host, and the display mode.
class ResourceHost {
public:
    virtual ~ResourceHost() = default;
    virtual SharedImageHandle& AcquireSharedImage(SharedImageHandle& handle, const std::string& file,
                                                  const std::string& variant, bool* isNew) = 0;
    // An image of the file that the caller owns, or null.
    virtual std::unique_ptr<Image> LoadOwnedImage(const std::string& path) = 0;
    virtual FontHost* Fonts() = 0;
    virtual bool IsHardware3DOn() const = 0;
};

class ResourceManagerException : public std::runtime_error {
public:
    explicit ResourceManagerException(const std::string& text) : std::runtime_error(text) {}
};

class ResourceManager {
public:
    enum ResType : std::int32_t { kImage = 0, kSound = 1, kFont = 2 };

    struct BaseRes {
        virtual ~BaseRes() = default;
        virtual void DeleteResource() {}
        std::int32_t type = kImage;
        std::string id;
        std::string group;
        std::string path;
        std::map<std::wstring, std::wstring> attributes;
        bool fromProgram = false;
    };

    struct ImageRes : BaseRes {
        void DeleteResource() override { image.Release(); }
        bool Loaded() const { return image.GetImage() != nullptr; }
        SharedImageHandle image;
        std::string alphaImage;
        std::string alphaGridImage;
        std::string variant;
        bool noPalette = false, a4r4g4b4 = false, ddSurface = false, noBits = false, noBits2D = false,
             noBits3D = false, a8r8g8b8 = false, minSubdivide = false, noAlpha = false;
        std::int32_t rows = 1, columns = 1;
        std::int32_t alphaColour = 0xFFFFFF;
        std::int32_t animationType = 0;  // 0 none, 1 once, 2 ping-pong, 3 loop
        std::int32_t frameDelay = 0, beginDelay = 0, endDelay = 0;
        std::vector<std::int32_t> perFrameDelays;
        std::vector<std::int32_t> frameMap;
    };

    struct SoundRes : BaseRes {
        void DeleteResource() override { soundId = -1; }
        std::int32_t soundId = -1;
        double volume = -1.0;
        std::int32_t pan = 0;
    };

    struct FontRes : BaseRes {
        FontRes();
        ~FontRes() override;
        void DeleteResource() override;
        std::unique_ptr<Font> font;
        std::shared_ptr<Image> fontImage;
        std::string imageName;
        std::string tags;
        bool systemFont = false;
        std::int32_t pointSize = 0;
        bool bold = false, italic = false, shadow = false, underline = false;
    };

    explicit ResourceManager(ResourceHost* host);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads every group of a document (a file through the file layer, or
    // UTF-8 text); false on the first error (GetErrorText).
    bool ParseResourcesFile(const std::string& path);
    bool ParseResourcesText(const std::string& utf8, const std::string& name);

    // Loads every resource of the group; false on the first failure.
    virtual bool LoadGroup(const std::string& group);
    virtual void StartLoading(const std::string& group);
    // Loads the group's next resource; false when none is left or it failed.
    virtual bool LoadNextResource();
    virtual void ResourceLoaded(BaseRes* resource) {}
    // Drops the loaded objects of the group (of everything for "").
    virtual void DeleteGroup(const std::string& group);
    bool IsGroupLoaded(const std::string& group) const { return loadedGroups_.count(group) != 0; }

    virtual SharedImageHandle GetImage(const std::string& id);
    virtual std::int32_t GetSound(const std::string& id);
    virtual Font* GetFont(const std::string& id);

    bool HadError() const { return hasError_; }
    const std::string& GetErrorText() const { return errorText_; }
    void SetAllowMissingProgramResources(bool allow) { allowMissingProgramResources_ = allow; }

    const std::map<std::string, std::unique_ptr<BaseRes>>& Images() const { return images_; }
    const std::map<std::string, std::unique_ptr<BaseRes>>& Sounds() const { return sounds_; }
    const std::map<std::string, std::unique_ptr<BaseRes>>& Fonts() const { return fonts_; }

protected:
    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;

    // Keeps the first error only; always false.
    bool Fail(const std::string& message);
    virtual bool ParseCommonResource(const XmlItem& item, std::unique_ptr<BaseRes> resource, ResMap& map);
    virtual bool ParseSound(const XmlItem& item);
    virtual bool ParseImage(const XmlItem& item);
    virtual bool ParseFont(const XmlItem& item);
    virtual bool ParseSetDefaults(const XmlItem& item);
    virtual bool ParseSection();
    virtual void DeleteFromMap(ResMap& map, const std::string& group);
    virtual bool LoadImage(ImageRes& resource);
    virtual bool LoadFont(FontRes& resource);
    virtual bool LoadSound(SoundRes& resource) { return true; }

private:
    bool ParseDocument();

    ResourceHost* host_;
    std::set<std::string> loadedGroups_;
    ResMap images_, sounds_, fonts_;
    std::unique_ptr<XmlReader> reader_;
    std::string errorText_;
    bool hasError_ = false;
    std::string currentGroup_;
    std::string defaultPath_;
    std::string defaultIdPrefix_;
    bool allowMissingProgramResources_ = false;
    std::map<std::string, std::vector<BaseRes*>> groups_;
    std::vector<BaseRes*>* loadingGroup_ = nullptr;
    size_t loadingIndex_ = 0;
};

}  // namespace Pyxa
