// Resource documents: parsed, then every group loaded against a host that
// has no files (each load fails cleanly), and every id asked for.

#include "framework/assets/resource_manager.h"
#include "framework/graphics/image.h"
#include "fuzz/fuzz_target.h"

namespace {

// Parses the input as a resource document, then loads and queries what it declared through a host
// that supplies no images or fonts. The manager calls back into this host while it loads, so the
// paths for missing resources run without touching the disk. Parsing comes first because the
// groups and ids used afterwards are taken from the manager's own maps.
class NoFiles : public Pyxa::ResourceHost {
public:
    Pyxa::SharedImageHandle& AcquireSharedImage(Pyxa::SharedImageHandle& handle, const std::string&, const std::string&,
                                                bool* isNew) override {
        // The caller may pass null for isNew. The handle goes back as it came, reported as not
        // new, so nothing is loaded into it here.
        if (isNew != nullptr) *isNew = false;
        return handle;
    }
    std::unique_ptr<Pyxa::Image> LoadOwnedImage(const std::string&) override { return nullptr; }
    Pyxa::FontHost* Fonts() override { return nullptr; }
    bool IsHardware3DOn() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoFiles host;
    Pyxa::ResourceManager manager(&host);
    const bool parsed = manager.ParseResourcesText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    fuzz::Check(parsed != manager.HadError(), "a parse fails exactly when it reports an error");
    // Group names are copied out before any load, so LoadGroup never runs while these maps are
    // being walked. Names repeat: a group with two images and a sound is loaded three times, which
    // also exercises loading a group again.
    std::vector<std::string> groups;
    for (const auto* map : {&manager.Images(), &manager.Sounds(), &manager.Fonts()}) {
        for (const auto& [id, resource] : *map) groups.push_back(resource->group);
    }
    for (const std::string& group : groups) manager.LoadGroup(group);
    for (const auto& [id, resource] : manager.Images()) {
        // A ResourceManagerException is an accepted answer for an id; any other exception leaves
        // the function and ends the run.
        try {
            manager.GetImage(id);
        } catch (const Pyxa::ResourceManagerException&) {
        }
    }
    manager.DeleteGroup("");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The later seeds hold an image without attributes and an unknown element, as starting points
    // for malformed documents.
    return {
        "<ResourceManifest><Resources id=\"Init\">\n<SetDefaults path=\"images\" idprefix=\"IMG_\"/>\n"
        "<Image id=\"B\" path=\"b.png\" rows=\"2\" cols=\"3\" alphacolor=\"FF00FF\" anim=\"loop\" "
        "perframedelays=\"1,2\" framemap=\"0,1\"/>\n<Sound id=\"S\" path=\"s\" volume=\"0.5\" pan=\"3\"/>\n"
        "<Font id=\"F\" path=\"!sys:Tahoma\" size=\"9\"/>\n<Font id=\"G\" path=\"!ref:F\"/>\n"
        "<Image id=\"P\" path=\"!program\"/>\n</Resources></ResourceManifest>\n",
        "<a><Resources id=\"x\"><Image/></Resources></a>",
        "<Resources><Font path=\"!ref:\" /><Bogus/></Resources>",
    };
}
