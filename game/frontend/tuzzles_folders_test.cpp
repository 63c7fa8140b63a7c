// Where the game keeps its settings and players' data, as the start-up finds
// the folders from the environment and the account: one case a line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/special_folders.h"
#include "framework/app/testing/fake_app_display.h"
#include "game/frontend/tuzzles.h"
#include "game/testing/game_harness.h"
#include "platform/dsound_config.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"

namespace {

// The game up to its own initialisation, which notes where the settings and
// the data folder are and ends the start there.
struct Noted {
    bool reached = false;
    std::string registryFile;
    std::string dataDir;
};

class FolderProbeApp : public Tuzzles {
public:
    explicit FolderProbeApp(Noted& noted) : noted_(noted) { commandLineParsed = true; }
    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override {
        return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
    }
    [[noreturn]] void ExitNow(int code) override { throw game_testing::ExitCalled(code); }
    // The probe ends the start before any picture is read.
    bool CanRunWithoutArchive() override { return true; }
    int InitKrApp() override {
        noted_ = Noted{true, platform::GetRegistryFile(), GetDataDir().c_str()};
        return 0;
    }

private:
    Noted& noted_;
};

// Paths in a case are below the test's scratch folder: "~" stands for it.
// A null variable is unset; "file" is a plain file there.
struct FolderCase {
    const char* name;
    const char* home;
    const char* configHome;
    const char* dataHome;
    const char* accountHome;  // the password database's home
    // Where the settings and the data go; null: the start is refused.
    const char* registryFile;
    const char* dataDir;
    // The refusal names these (the unusable folder, then what is in its way).
    std::vector<const char*> told;
};

const FolderCase kFolderCases[] = {
    {"Plain", "~/home", nullptr, nullptr, "~/account", "~/home/.config/krandell/registry.txt",
     "~/home/.local/share/Krandell Games/Tuzzles/", {}},
    {"XdgFolders", "~/home", "~/config", "~/data", "~/account", "~/config/krandell/registry.txt",
     "~/data/Krandell Games/Tuzzles/", {}},
    {"HomeUnset", nullptr, nullptr, nullptr, "~/account", "~/account/.config/krandell/registry.txt",
     "~/account/.local/share/Krandell Games/Tuzzles/", {}},
    {"RelativeXdgFolders", "~/home", "config", "data", "~/account", "~/home/.config/krandell/registry.txt",
     "~/home/.local/share/Krandell Games/Tuzzles/", {}},
    // A home on a read-only disk without the data home: the game plays for
    // the run without its data folder.
    {"ReadOnlyHomeWithoutDataHome", "/proc/self/fdinfo", "~/config", nullptr, "~/account",
     "~/config/krandell/registry.txt", "/proc/self/fdinfo/.local/share/Krandell Games/Tuzzles/", {}},
    {"DataHomeIsAFile", "~/home", nullptr, "~/file", "~/account", nullptr, nullptr,
     {"\"~/file\" is a file, not a folder", "the folder for your game data, \"~/file\","}},
    {"HomeIsAFile", "~/file", nullptr, nullptr, "~/account", nullptr, nullptr,
     {"\"~/file\" is a file, not a folder", "the folder for your game data, \"~/file/.local/share\","}},
};

std::string Expand(const char* text, const std::string& scratch) {
    if (text == nullptr) return {};
    std::string out = text;
    for (std::size_t at = out.find('~'); at != std::string::npos; at = out.find('~', at + scratch.size()))
        out.replace(at, 1, scratch);
    return out;
}

TEST(TuzzlesFolders, SettingsAndDataGoToTheAccountsOwnFoldersOrTheStartIsRefusedInPlainWords) {
    game_testing::GameHarness::TearDown();
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        kr_testing::TempDir dir;
        const std::string scratch = dir.Path().substr(0, dir.Path().size() - 1);
        std::ofstream(scratch + "/file") << "not a folder";
        std::filesystem::create_directories(scratch + "/cwd");
        std::filesystem::create_directories(scratch + "/run");
        std::filesystem::permissions(scratch + "/run", std::filesystem::perms::owner_all);

        const std::optional<std::string> homeValue =
            c.home ? std::optional<std::string>(Expand(c.home, scratch)) : std::nullopt;
        const std::string configValue = c.configHome && c.configHome[0] == '~' ? Expand(c.configHome, scratch)
                                                                                : (c.configHome ? c.configHome : "");
        const std::string dataValue = c.dataHome && c.dataHome[0] == '~' ? Expand(c.dataHome, scratch)
                                                                          : (c.dataHome ? c.dataHome : "");
        kr_testing::ScopedEnv home("HOME", homeValue ? homeValue->c_str() : nullptr);
        kr_testing::ScopedEnv config("XDG_CONFIG_HOME", c.configHome ? configValue.c_str() : nullptr);
        kr_testing::ScopedEnv data("XDG_DATA_HOME", c.dataHome ? dataValue.c_str() : nullptr);
        kr_testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (scratch + "/run").c_str());
        kr_testing::ScopedEnv registryFile("KR_REGISTRY_FILE", nullptr);
        platform::ScopedSystemInfo account(std::nullopt,
                                           platform::UserAccount{"ann", Expand(c.accountHome, scratch)});
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch + "/cwd");  // where a relative folder would land
        platform::SetRegistryFile("");
        SpecialFolders::ResetCache();
        platform::ScopedMessageBoxScript boxes;
        platform::ScopedManualAudio audio;
        platform::testing::ScopedFakeWindowSystem windows;

        Noted noted;
        const int result = Kr::RunKrWinApp([&] {
            auto* app = new FolderProbeApp(noted);
            app->instanceFolder = scratch + "/run";
            return app;
        });
        const std::vector<platform::MessageBoxRequest> shown = boxes.Shown();
        std::filesystem::current_path(cwd);
        platform::SetRegistryFile("");
        SpecialFolders::ResetCache();

        EXPECT_EQ(result, -1);  // the probe ends every start
        EXPECT_TRUE(std::filesystem::is_empty(scratch + "/cwd")) << "a relative folder was used";
        if (c.registryFile != nullptr) {
            EXPECT_TRUE(shown.empty()) << shown.front().text;
            ASSERT_TRUE(noted.reached);
            EXPECT_EQ(noted.registryFile, Expand(c.registryFile, scratch));
            EXPECT_EQ(noted.dataDir, Expand(c.dataDir, scratch));
            // The settings read at construction were written there.
            EXPECT_TRUE(std::filesystem::is_regular_file(noted.registryFile));
            // The data folder is made where it can be (below the scratch folder).
            EXPECT_EQ(std::filesystem::is_directory(noted.dataDir), c.dataDir[0] == '~');
        } else {
            EXPECT_FALSE(noted.reached);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].icon, platform::MessageBoxRequest::Icon::kError);
            EXPECT_EQ(shown[0].text.rfind("Tuzzles cannot start: ", 0), 0u) << shown[0].text;
            for (const char* part : c.told)
                EXPECT_NE(shown[0].text.find(Expand(part, scratch)), std::string::npos) << shown[0].text;
        }
    }
}

}  // namespace
