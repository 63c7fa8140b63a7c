#include "foundation/app/write_moments.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app/kr_reg.h"
#include "foundation/ini/ini_file.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"
#include "platform/write_behind.h"

namespace {

// A DWORD value the registry's file holds, as decimal text ("" when none).
std::string FileValue(const std::string& file, const std::vector<std::string>& path, const char* name) {
    platform::RegistryTree tree = platform::LoadRegistryFile(file);
    platform::RegistryKey* key = &tree.root;
    for (const std::string& part : path) {
        auto it = key->sub_keys.find(part);
        if (it == key->sub_keys.end()) return "";
        key = it->second.get();
    }
    auto it = key->values.find(name);
    if (it == key->values.end() || it->second.data.size() != 4) return "";
    std::uint32_t v = 0;
    std::memcpy(&v, it->second.data.data(), 4);
    return std::to_string(v);
}

// Every write takes a while on the writer's thread, as on a slow disk.
void SlowWrite(const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The run's end writes what the run left and waits for it: once the run is
// over, the last setting and the last change of a player's file are on the
// disk, also when write-behind was already on before the run (and stays on
// after it), with the writes before them still on their way.
TEST(RunOfWrites, ItsEndLeavesEveryChangeOnTheDisk) {
    platform::testing::TempRegistry registry;
    kr_testing::TempDir folder;
    const std::string player = folder.File("player.ini");
    platform::SetWriteBehind(true);
    platform::SetWriteRunHookForTesting(&SlowWrite);
    {
        const Kr::RunOfWrites run;
        KrReg key("Run of writes test");
        const KrInifile file = KrInifile::OpenEx(player.c_str(), false, true);
        for (std::uint32_t i = 1; i <= 3; ++i) {
            const Kr::WriteMoment moment;
            key.WriteDword(i, "Value");
            file.SetString("S", "a", std::to_string(i).c_str());
        }
    }
    // The files as the next run reads them.
    EXPECT_EQ(FileValue(registry.File(), {"Software", "Krandell", "Run of writes test"}, "Value"), "3");
    EXPECT_EQ(kr_testing::TempDir::Read(player), "[S]\r\na=3\r\n\r\n");
    platform::SetWriteRunHookForTesting(nullptr);
    platform::SetWriteBehind(false);
}

}  // namespace
