#include "framework/assets/resource_manager.h"

#include <gtest/gtest.h>

#include "framework/graphics/image.h"

namespace Pyxa {
namespace {

// Loads nothing: these tests read documents only.
class NoResources : public ResourceHost {
public:
    // The handle goes back untouched and therefore empty, which LoadImage reports as a failed
    // load.
    SharedImageHandle& AcquireSharedImage(SharedImageHandle& handle, const std::string&, const std::string&,
                                          bool* isNew) override {
        if (isNew != nullptr) *isNew = false;
        return handle;
    }
    std::unique_ptr<Image> LoadOwnedImage(const std::string&) override { return nullptr; }
    FontHost* Fonts() override { return nullptr; }
    bool IsHardware3DOn() const override { return false; }
};

std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"Init\">\n" + body +
           "</Resources>\n</ResourceManifest>\n";
}

class ResourceManagerTest : public ::testing::Test {
protected:
    // Declared before the manager, which stores its address: members are built in this order and
    // destroyed in reverse, so the host outlives the manager.
    NoResources host;
    ResourceManager manager{&host};
};

TEST_F(ResourceManagerTest, ResourcesTakeTheDefaultsAndTheirAttributes) {
    // One section covers the prefix and folder, flags without a value, an id taken from the path,
    // and '!' paths that must stay without the folder.
    ASSERT_TRUE(manager.ParseResourcesText(
        Document("<SetDefaults path=\"images\" idprefix=\"IMG_\"/>\n"
                 "<Image id=\"BUTTON\" path=\"button.png\" rows=\"2\" cols=\"0\" alphacolor=\"FF00FF\" anim=\"PingPong\" "
                 "perframedelays=\"1, 2,x,3\" nopal a4r4g4b4/>\n"
                 "<Image path=\"plain.png\"/>\n"
                 "<Image id=\"MADE\" path=\"!program\"/>\n"
                 "<Sound id=\"CLICK\" path=\"click\" volume=\"0.5\" pan=\"-200\"/>\n"
                 "<Font id=\"SMALL\" path=\"!sys:Tahoma\" size=\"10\" bold=\"\" shadow=\"1\"/>\n"),
        "res.xml"))
        << manager.GetErrorText();
    // The downcast holds because ParseImage files nothing but ImageRes entries in this map.
    const auto& button = static_cast<const ResourceManager::ImageRes&>(*manager.Images().at("IMG_BUTTON"));
    EXPECT_EQ(button.path, "images/button.png");
    EXPECT_EQ(button.group, "Init");
    EXPECT_EQ(button.rows, 2);
    EXPECT_EQ(button.columns, 1);  // 0 cels count as 1
    EXPECT_EQ(button.alphaColour, 0xFF00FF);
    // "PingPong" is matched without regard to case and maps to 2.
    EXPECT_EQ(button.animationType, 2);
    // The list was "1, 2,x,3": the blank is trimmed and the x is left out.
    EXPECT_EQ(button.perFrameDelays, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(button.noPalette);
    EXPECT_TRUE(button.a4r4g4b4);
    EXPECT_FALSE(button.a8r8g8b8);
    EXPECT_EQ(manager.Images().count("IMG_plain.png"), 1u);  // the path is the id
    const auto& made = *manager.Images().at("IMG_MADE");
    EXPECT_TRUE(made.fromProgram);
    EXPECT_EQ(made.path, "!program");
    const auto& click = static_cast<const ResourceManager::SoundRes&>(*manager.Sounds().at("IMG_CLICK"));
    EXPECT_EQ(click.volume, 0.5);
    EXPECT_EQ(click.pan, -200);
    const auto& small = static_cast<const ResourceManager::FontRes&>(*manager.Fonts().at("IMG_SMALL"));
    EXPECT_TRUE(small.systemFont);
    EXPECT_EQ(small.pointSize, 10);
    EXPECT_TRUE(small.bold);
    EXPECT_TRUE(small.shadow);
    EXPECT_FALSE(small.italic);
}

TEST_F(ResourceManagerTest, TheFirstErrorIsKeptWithLineAndFile) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"<Image id=\"A\"/>\n", "No path specified. on Line 4 in File 'res.xml'"},
        {"<Image id=\"A\" path=\"a\"/>\n<Image id=\"A\" path=\"b\"/>\n", "Resource already defined. on Line 5 in File 'res.xml'"},
        {"<Picture path=\"a\"/>\n", "Invalid Section 'Picture' on Line 4 in File 'res.xml'"},
        {"loose words\n", "Element Not Expected 'loose words\n' on Line 5 in File 'res.xml'"},
        {"<Image path=\"a\"><x/></Image>\n", "Unexpected element found. on Line 4 in File 'res.xml'"},
        {"<Font id=\"F\" path=\"!sys:Arial\"/>\n", "SysFont needs point size on Line 4 in File 'res.xml'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new manager for each case starts with an empty catalogue, so ids filed before an
        // earlier case failed cannot count as duplicates.
        ResourceManager fresh(&host);
        EXPECT_FALSE(fresh.ParseResourcesText(Document(c.body), "res.xml"));
        EXPECT_TRUE(fresh.HadError());
        EXPECT_EQ(fresh.GetErrorText(), c.error);
    }
}

TEST_F(ResourceManagerTest, GetOperationsThrowForUnknownAndUnloadedResources) {
    // The document is parsed but nothing is loaded, so A, P and S are known entries without
    // objects.
    ASSERT_TRUE(manager.ParseResourcesText(Document("<Image id=\"A\" path=\"a.png\"/>\n<Image id=\"P\" path=\"!program\"/>\n"
                                                    "<Sound id=\"S\" path=\"s\"/>\n"),
                                           "res.xml"));
    try {
        manager.GetImage("A");
        // Reached only if GetImage returned; without it a missing exception would let the test
        // pass.
        FAIL() << "no exception";
    } catch (const ResourceManagerException& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: A");
    }
    EXPECT_THROW(manager.GetSound("S"), ResourceManagerException);
    EXPECT_THROW(manager.GetFont("nothing"), ResourceManagerException);
    // P is known as a program resource, yet it is refused until missing ones are allowed below.
    EXPECT_THROW(manager.GetImage("P"), ResourceManagerException);
    manager.SetAllowMissingProgramResources(true);
    EXPECT_EQ(manager.GetImage("P").GetImage(), nullptr);  // allowed: empty
}

TEST_F(ResourceManagerTest, AGroupThatFailsToLoadIsNotRecorded) {
    ASSERT_TRUE(manager.ParseResourcesText(Document("<Image id=\"A\" path=\"a.png\"/>\n"), "res.xml"));
    EXPECT_FALSE(manager.LoadGroup("Init"));
    // No line or file follows, since the reader is gone once parsing ends.
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: a.png");
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
    // The document has no such group. Starting it also clears the error left by "Init", otherwise
    // this load would fail too.
    EXPECT_TRUE(manager.LoadGroup("Empty"));  // a group without resources loads at once
    EXPECT_TRUE(manager.IsGroupLoaded("Empty"));
}

}  // namespace
}  // namespace Pyxa
