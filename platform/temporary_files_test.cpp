// The writers that put a whole file in place through a temporary file beside
// it: the temporary file is always made new, and a link planted at its name
// is never followed, so nothing it points at is made or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/crash_handoff.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/testing/temp_registry.h"

namespace platform {
namespace temporary_files_test {

std::string TextOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Writer {
    const char* name;
    const char* temporary;  // the temporary file's name after the file's
    std::function<void(const std::string& file)> write;
};

TEST(TemporaryFiles, ALinkPlantedAtTheNameIsNeverFollowed) {
    const Writer writers[] = {
        {"the settings (the fixed name of earlier versions)", ".tmp",
         [](const std::string&) {
             HKEY key = nullptr;
             ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Game", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
             const std::uint32_t v = 3;
             EXPECT_EQ(RegSetValue(key, "Value", REG_DWORD, &v, 4), ERROR_SUCCESS);
             RegCloseKey(key);
         }},
        {"the crash report", ".part",
         [](const std::string& file) { EXPECT_TRUE(WriteFileWholeSignalSafe(file.c_str(), "Value", 5)); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        testing::TempRegistry temp;
        const std::string target = temp.Folder() + "/elsewhere";
        std::ofstream(target) << "theirs";
        std::filesystem::create_symlink(target, temp.File() + w.temporary);
        w.write(temp.File());
        EXPECT_EQ(TextOf(target), "theirs");
        EXPECT_NE(TextOf(temp.File()).find("Value"), std::string::npos);
        EXPECT_FALSE(std::filesystem::is_symlink(temp.File()));
    }
}

}  // namespace temporary_files_test
}  // namespace platform
