/*
 * Drives a registry-style settings store kept in one text file through its handle calls, and
 * checks that file separately by reading, parsing or replacing it. Small helpers open keys and set
 * or get values, so a check can pair a write through one handle with a read through another, a
 * fresh load or the raw text. Calling SetRegistryFile again on the same path stands in for a new
 * run, because the next access loads from disk. Later tests hold changes in a batch, queue them
 * behind a gate or start a helper process on the same file, so there the order of commits, waits
 * and reads matters.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/registry_file.h"
#include "platform/write_behind.h"
#include "platform/testing/folder_sync_recorder.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"
#include "platform/testing/writer_gate.h"

// POSIX leaves it to the program to declare this; SpawnChild copies the child's environment from
// it.
extern char** environ;

namespace platform {
namespace {

// A file that cannot be opened gives an empty string, so a check that some text is absent also
// passes when the file is missing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream closes on return, so the text has been handed to the system before the store is told
// to load it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Opens the key if it exists already. EXPECT is used because ASSERT needs a function returning
// void, so after a failure the test goes on with whatever handle came back. The caller closes the
// key.
HKEY Create(const char* path, std::uint32_t access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, path, access, &key), ERROR_SUCCESS);
    return key;
}

// A failed ASSERT leaves this helper but not the calling test, which carries on with its next
// line.
void SetDword(HKEY key, const char* name, std::uint32_t v) {
    ASSERT_EQ(RegSetValue(key, name, REG_DWORD, &v, 4), ERROR_SUCCESS);
}

void SetString(HKEY key, const char* name, const std::string& s) {
    // The terminating zero is stored as part of the value: "hello" takes 6 bytes, the size a later
    // test expects back.
    ASSERT_EQ(RegSetValue(key, name, REG_SZ, s.c_str(), static_cast<std::uint32_t>(s.size() + 1)), ERROR_SUCCESS);
}

// False covers a missing value, another type and another size alike, so callers can use it to test
// for absence.
bool GetDword(HKEY key, const char* name, std::uint32_t& v) {
    std::uint32_t type = 0, size = 4;
    return RegQueryValue(key, name, &type, &v, &size) == ERROR_SUCCESS && type == REG_DWORD && size == 4;
}

// Asks twice: a null buffer yields the size, then the data is fetched. A value of another type
// also counts as "<missing>".
std::string GetString(HKEY key, const char* name) {
    std::uint32_t type = 0, size = 0;
    if (RegQueryValue(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
    // The extra zero byte ends the string even if the stored value has no terminator of its own.
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValue(key, name, &type, data.data(), &size) != ERROR_SUCCESS) return "<missing>";
    return data.data();
}

class Registry : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test inherits the temporary
    // store object of the one before.
    testing::TempRegistry temp_;
};

TEST_F(Registry, CreatesKeysAndStoresTypedValues) {
    std::uint32_t disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Krandell\\Game", KEY_ALL_ACCESS, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(key, "Volume", 75);
    SetString(key, "Player", "Ann");
    // These bytes are awkward for a text file: a zero, a byte above ASCII, the escape sign, a
    // space and a line break.
    const std::uint8_t blob[] = {0, 1, 2, 255, '%', ' ', '\n'};
    ASSERT_EQ(RegSetValue(key, "Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    std::uint32_t v = 0;
    EXPECT_TRUE(GetDword(key, "Volume", v));
    EXPECT_EQ(v, 75u);
    EXPECT_EQ(GetString(key, "Player"), "Ann");
    std::uint8_t back[16] = {};
    // Size goes in as the room in the buffer, 16, and comes back as the length of the value, 7.
    std::uint32_t type = 0, size = sizeof back;
    ASSERT_EQ(RegQueryValue(key, "Blob", &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);

    HKEY again = nullptr;
    // The first handle is still open here; a second one on the same path is allowed and reports
    // the key as existing.
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Krandell\\Game", KEY_ALL_ACCESS, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(again);
    RegCloseKey(key);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    HKEY key = Create("Software\\Krandell\\Game");
    SetDword(key, "TraceToLogFile", 1);
    // Must land under the key made above in spite of the different case; otherwise the enumeration
    // below would find no Dialogs.
    HKEY sub = Create("SOFTWARE\\krandell\\GAME\\Dialogs");
    RegCloseKey(sub);

    HKEY open = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "software\\KRANDELL\\game", KEY_READ, &open), ERROR_SUCCESS);
    std::uint32_t v = 0;
    EXPECT_TRUE(GetDword(open, "tracetologfile", v));
    EXPECT_EQ(v, 1u);
    char name[64];
    std::uint32_t size = sizeof name;
    ASSERT_EQ(RegEnumKey(open, 0, name, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Dialogs");
    // The length leaves out the terminating zero, unlike the size of a string value.
    EXPECT_EQ(size, 7u);
    // The first spelling stays in the file although the key was opened again in capitals.
    EXPECT_NE(ReadFile(temp_.File()).find("Software\\Krandell\\Game"), std::string::npos);
    RegCloseKey(open);
    RegCloseKey(key);
}

TEST_F(Registry, EnumeratesSubKeysInNameOrder) {
    HKEY key = Create("Root");
    // Created out of order, so that listing them in order of creation would fail the comparison.
    for (const char* n : {"beta", "Alpha", "gamma"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKey(key, n, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    std::vector<std::string> names;
    char name[64];
    for (std::uint32_t i = 0;; ++i) {
        // Set afresh on each turn, because the call replaces the room given with the length of the
        // name found.
        std::uint32_t size = sizeof name;
        LSTATUS r = RegEnumKey(key, i, name, &size);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // Three bytes cannot hold "Alpha", which needs five and a terminator.
    std::uint32_t small = 3;
    EXPECT_EQ(RegEnumKey(key, 0, name, &small), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(Registry, ReportsMissingKeysValuesAndShortBuffers) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Nowhere", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = Create("Here");
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValue(key, "absent", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    SetString(key, "Text", "hello");
    char buffer[3];
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValue(key, "Text", &type, buffer, &size), ERROR_MORE_DATA);
    // A call that fails for lack of room still reports the size needed, so a caller can allocate
    // that much and ask again.
    EXPECT_EQ(size, 6u);
    RegCloseKey(key);
    // A closed handle must be recognised as such, so closing it twice gives an error code.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AReadOnlyKeyCannotWrite) {
    RegCloseKey(Create("Here"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Here", KEY_READ, &key), ERROR_SUCCESS);
    std::uint32_t v = 1;
    EXPECT_EQ(RegSetValue(key, "x", REG_DWORD, &v, 4), ERROR_ACCESS_DENIED);
    // No value "x" exists, yet the answer is access denied: the right to write is checked before
    // the name is looked up.
    EXPECT_EQ(RegDeleteValue(key, "x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    // The access of the parent handle decides; asking for full access to the new key does not
    // help.
    EXPECT_EQ(RegCreateKey(key, "New", KEY_ALL_ACCESS, &sub), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(Registry, DeletesValuesAndKeys) {
    // One call makes the whole chain A, A\B and A\B\C; the handle refers to C.
    HKEY key = Create("A\\B\\C");
    SetDword(key, "n", 3);
    EXPECT_EQ(RegDeleteValue(key, "N"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "n"), ERROR_FILE_NOT_FOUND);
    HKEY a = Create("A");
    // B goes together with its sub key C, and its name is matched without regard to case.
    EXPECT_EQ(RegDeleteKey(a, "b"), ERROR_SUCCESS);
    std::uint32_t v = 0, type = 0, size = 4;
    // The handle to C is still open but its key is gone, which is reported differently from a
    // missing value. The handle still has to be closed.
    EXPECT_EQ(RegQueryValue(key, "n", &type, &v, &size), ERROR_KEY_DELETED);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "A\\B", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    RegCloseKey(a);
    RegCloseKey(key);
}

TEST_F(Registry, ValuesSurviveARestartOfTheStore) {
    HKEY key = Create("Software\\Krandell\\Game");
    // Name and value hold characters that would break a line-based format if written raw, so this
    // covers escaping on the way out and back.
    SetString(key, "Odd name with spaces %", std::string("line\nbreak\x01\xff"));
    SetDword(key, "", 42);  // the key's default value
    RegCloseKey(key);

    SetRegistryFile(temp_.File());  // forget everything read so far
    key = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Krandell\\Game", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, "odd NAME with spaces %"), std::string("line\nbreak\x01\xff"));
    std::uint32_t v = 0;
    // A null name reaches the same default value that was stored under the empty name.
    EXPECT_TRUE(GetDword(key, nullptr, v));
    EXPECT_EQ(v, 42u);
    RegCloseKey(key);
    // The temporary file must not be left behind after a successful save.
    EXPECT_FALSE(std::filesystem::exists(temp_.File() + ".tmp"));
}

TEST_F(Registry, AFailedWriteChangesNothing) {
    HKEY key = Create("Game");
    SetDword(key, "Kept", 1);
    std::uint32_t v = 2;
    {
        ScopedWriteFault fault(temp_.Folder(), WriteFault::kNotWritable);  // the temporary file cannot be made
        EXPECT_EQ(RegSetValue(key, "Lost", REG_DWORD, &v, 4), ERROR_CANTWRITE);
        // The value must not stay in memory when its write failed, or this run would see a setting
        // that the file lacks.
        EXPECT_FALSE(GetDword(key, "Lost", v));
        EXPECT_TRUE(GetDword(key, "Kept", v));
        HKEY sub = nullptr;
        EXPECT_EQ(RegCreateKey(key, "New", KEY_ALL_ACCESS, &sub), ERROR_CANTWRITE);
    }
    // The same handle works again once the fault is lifted. The value written is now 1, as reading
    // Kept replaced the 2 in v.
    EXPECT_EQ(RegSetValue(key, "Lost", REG_DWORD, &v, 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A file that is there but cannot be read (another account's) is never
// written over: the values start empty, changes live in memory for the run,
// and the file is all there once it can be read again.
TEST_F(Registry, AnUnreadableFileIsKeptAndChangesStayInMemory) {
    HKEY key = Create("Game");
    SetDword(key, "Kept", 1);
    RegCloseKey(key);
    const std::string before = ReadFile(temp_.File());
    {
        ScopedReadDenied denied(temp_.File());
        // Without this the store could answer from what it read before access was denied.
        SetRegistryFile(temp_.File());
        ::testing::internal::CaptureStderr();
        // This call has to trigger the load, since the warning is captured around it and nothing
        // else.
        EXPECT_TRUE(RegistryFileUnreadable());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
        key = Create("Game");
        std::uint32_t v = 0;
        EXPECT_FALSE(GetDword(key, "Kept", v));
        SetDword(key, "New", 2);
        EXPECT_TRUE(GetDword(key, "New", v));
        EXPECT_EQ(v, 2u);
        RegCloseKey(key);
        EXPECT_EQ(ReadFile(temp_.File()), before);
        // Unreadable is not the same as damaged: no copy is set aside.
        EXPECT_FALSE(std::filesystem::exists(temp_.File() + ".damaged"));
    }
    SetRegistryFile(temp_.File());
    EXPECT_FALSE(RegistryFileUnreadable());
    key = Create("Game");
    std::uint32_t v = 0;
    EXPECT_TRUE(GetDword(key, "Kept", v));
    // New was held in memory for the earlier run and went when the store was told to load again.
    EXPECT_FALSE(GetDword(key, "New", v));
    RegCloseKey(key);
}

// A link planted where the lock file goes is not followed: nothing is made
// where it points, and the settings are still written.
TEST_F(Registry, ALinkAtTheLockFileIsNotFollowed) {
    // Nothing exists at this path, so opening the link with creation allowed would make the file
    // there and give the fault away.
    const std::string target = temp_.Folder() + "/elsewhere";
    std::filesystem::create_symlink(target, temp_.File() + ".lock");
    HKEY key = Create("Game");
    SetDword(key, "Value", 3);
    RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_NE(ReadFile(temp_.File()).find("Value"), std::string::npos);
}

// Held, the changes of one moment reach the file in one write, none before
// the commit, and a commit that changes nothing writes nothing.  A held
// write that fails keeps its changes and tells why; the next commit writes
// them once the disk takes them.
TEST_F(Registry, HeldChangesAreWrittenTogetherOnceAndAgainAfterAFailure) {
    // A static can be used in the lambda without a capture. It outlives the test body, so it is
    // set back to zero for repeated runs.
    static int writes = 0;
    writes = 0;
    SetWriteRunHookForTesting([](const std::string&) { ++writes; });
    HKEY key = Create("Game");
    // Taken after the key is made, so writes caused by creating it do not count.
    const int before = writes;
    {
        RegistryWriteBatch moment;
        SetString(key, "Table", "rows");
        SetString(key, "TableCheck", "sum");
        std::uint32_t v = 0;
        // Reading inside the batch, even for a name that is missing, must not push the held
        // changes out.
        EXPECT_FALSE(GetDword(key, "Nothing", v));
        EXPECT_EQ(GetString(key, "TableCheck"), "sum");
        EXPECT_EQ(ReadFile(temp_.File()).find("TableCheck"), std::string::npos);
        EXPECT_EQ(writes, before);
    }
    // Two values were set but one write was made, when the batch went out of scope.
    EXPECT_EQ(writes, before + 1);
    EXPECT_NE(ReadFile(temp_.File()).find("TableCheck"), std::string::npos);
    {
        RegistryWriteBatch moment;
        SetString(key, "Table", "rows");  // as it is
    }
    EXPECT_EQ(writes, before + 1);

    for (const WriteFault cause : {WriteFault::kNotWritable, WriteFault::kDiskFull}) {
        const std::string kept = ReadFile(temp_.File());
        {
            RegistryWriteBatch moment;
            {
                ScopedWriteFault fault(temp_.Folder(), cause);
                SetString(key, "Table", "new rows");
                SetString(key, "TableCheck", "new sum");
                CommitRegistryWrites();
                // While writes are held, the setters succeed and the cause is kept here. Without a
                // batch, the same unwritable folder makes RegSetValue itself return
                // ERROR_CANTWRITE.
                EXPECT_EQ(RegistryWriteError(),
                          cause == WriteFault::kDiskFull ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
                EXPECT_EQ(ReadFile(temp_.File()), kept);
                EXPECT_EQ(GetString(key, "TableCheck"), "new sum");
            }
            CommitRegistryWrites();  // nothing new: tried again later
            EXPECT_EQ(ReadFile(temp_.File()), kept);
            // Passing true retries the failed write at once, though nothing has changed since.
            CommitRegistryWrites(true);
            EXPECT_EQ(RegistryWriteError(), ERROR_SUCCESS);
            // The space in the value is written as %20 in the file.
            EXPECT_NE(ReadFile(temp_.File()).find("new%20sum"), std::string::npos);
            // Puts the old values back for the next cause; otherwise its "new rows" and "new sum"
            // would be no change and nothing would be written. The end of the batch saves them.
            SetString(key, "Table", "rows");
            SetString(key, "TableCheck", "sum");
        }
    }
    SetWriteRunHookForTesting(nullptr);
    RegCloseKey(key);
}

TEST_F(Registry, FormatRoundTripsEveryByte) {
    RegistryTree tree;
    // The lone byte 0xE9 is not valid UTF-8, so names must be carried as plain bytes. Indexing
    // adds an empty owning pointer, which the next line fills.
    auto& key = tree.root.sub_keys["K\xe9y"];
    key = std::make_unique<RegistryKey>();
    RegistryValue v;
    // The largest 32-bit type number, which a signed or narrower parse would lose.
    v.type = 0xFFFFFFFFu;
    for (int i = 0; i < 256; ++i) v.data.push_back(static_cast<std::uint8_t>(i));
    key->values["all bytes"] = v;
    tree.root.values["top"] = RegistryValue{REG_DWORD, {1, 0, 0, 0}};

    RegistryTree back;
    std::size_t line = 0;
    std::string reason;
    ASSERT_TRUE(ParseRegistryText(FormatRegistryText(tree), back, line, reason)) << reason;
    // Checked first with ASSERT, because indexing a missing name below would insert a null pointer
    // and then follow it.
    ASSERT_EQ(back.root.sub_keys.count("K\xe9y"), 1u);
    EXPECT_EQ(back.root.sub_keys["K\xe9y"]->values["all bytes"].data, v.data);
    EXPECT_EQ(back.root.sub_keys["K\xe9y"]->values["all bytes"].type, 0xFFFFFFFFu);
    EXPECT_EQ(back.root.values["top"].data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST(RegistrySave, TheRenameIsMadeDurable) {
    kr_testing::TempDir dir;
    RegistryTree tree;
    tree.root.values["v"] = RegistryValue{REG_DWORD, {1, 0, 0, 0}};
    // Has to exist before the save, or the sync would go unrecorded.
    kr_testing::FolderSyncRecorder syncs;
    ASSERT_TRUE(SaveRegistryFile(dir / "reg/registry.txt", tree));
    // A rename changes the folder, so syncing the file's contents alone would not make it last
    // through a power cut.
    EXPECT_TRUE(syncs.Saw(dir / "reg"));
}

// A damaged file is read as far as it is sound, reported, and kept aside.
struct DamageCase {
    const char* label;
    // A std::string and not a C string, since the garbage case contains zero bytes.
    std::string text;
    // True where the damage comes after a whole First line, which must then still read as 7.
    bool first_value_kept;
};

// GoogleTest finds this by argument lookup and shows the label in its messages in place of the raw
// bytes of the case.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class RegistryDamage : public Registry, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(RegistryDamage, ReadsTheSoundPartAndReports) {
    const DamageCase& c = GetParam();
    WriteFile(temp_.File(), c.text);
    SetRegistryFile(temp_.File());
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // The first access after the file was replaced, so the load, its warning and the copy set
    // aside all happen here.
    LSTATUS r = RegOpenKey(HKEY_CURRENT_USER, "Game", KEY_READ, &key);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos) << c.label;
    EXPECT_TRUE(std::filesystem::exists(temp_.File() + ".damaged")) << c.label;
    std::uint32_t v = 0;
    if (c.first_value_kept) {
        ASSERT_EQ(r, ERROR_SUCCESS) << c.label;
        EXPECT_TRUE(GetDword(key, "First", v)) << c.label;
        EXPECT_EQ(v, 7u);
        // In some cases the Second line is well formed but follows a bad one. Reading must stop at
        // the damage, or Second could end up under the wrong key.
        EXPECT_FALSE(GetDword(key, "Second", v)) << c.label;
    }
    // Cases with nothing sound may have no key to open, and then there is no handle to close.
    if (r == ERROR_SUCCESS) RegCloseKey(key);

    // The store still works, and the next write leaves a sound file.
    HKEY w = Create("Game");
    SetDword(w, "Third", 3);
    RegCloseKey(w);
    RegistryTree tree;
    std::size_t line = 0;
    std::string reason;
    EXPECT_TRUE(ParseRegistryText(ReadFile(temp_.File()), tree, line, reason)) << c.label << ": " << reason;
}

// A header, a key and one value of type 4, a DWORD whose low byte comes first, so %07%00%00%00 is
// 7. The END line is left off for each case to add its own ending.
const std::string kSound = "KRREG 1\nK =Game\nV 4 =First =%07%00%00%00\n";

// The garbage text is given its length because it holds zero bytes, where a plain C string would
// stop. A file that exists but is empty counts as damaged too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDamage,
    ::testing::Values(DamageCase{"garbage", std::string("\x7f\x45LF\x02\x01\x01\0\0\xff\xfe garbage", 20), false},
                      DamageCase{"empty", "", false},
                      DamageCase{"cut mid-line", kSound + "V 4 =Second =%08%0", true},
                      DamageCase{"no end marker", kSound + "V 4 =Second", true},
                      DamageCase{"bad escape", kSound + "V 4 =Second =%zz%00%00%00\nEND\n", true},
                      DamageCase{"bad type", kSound + "V -4 =Second =%08%00%00%00\nEND\n", true},
                      DamageCase{"empty key name", kSound + "K =Game\\\\x\nV 4 =Second =%08%00%00%00\nEND\n", true},
                      DamageCase{"unknown line", kSound + "Q what\nV 4 =Second =%08%00%00%00\nEND\n", true}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so "cut mid-line" becomes
        // cut_mid_line. Two labels must not become the same name.
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RegistryParse, NeverFailsBadlyOnRandomBytes) {
    // A fixed start value makes the byte sequence the same on each run, so a failure can be
    // repeated.
    std::uint32_t state = 12345;
    for (int round = 0; round < 300; ++round) {
        // Odd rounds begin with a valid header, which lets the random part reach the line parser
        // and not just the header check.
        std::string text = round % 2 ? "KRREG 1\n" : "";
        // Between 0 and 199 bytes; the first round gets 12345 >> 8 = 48.
        int n = static_cast<int>((state >> 8) % 200);
        for (int i = 0; i < n; ++i) {
            state = state * 1103515245u + 12345u;
            const char alphabet[] = "KV =%0a9\\\n END";
            // Two rounds in three pick characters the format uses, to form nearly valid lines; the
            // third takes arbitrary bytes. The 1 taken off leaves out the array's terminating
            // zero.
            text.push_back(round % 3 ? alphabet[(state >> 16) % (sizeof alphabet - 1)] : static_cast<char>(state >> 16));
        }
        RegistryTree tree;
        std::size_t line = 0;
        std::string reason;
        // The result is ignored, since either answer is acceptable: what matters is that parsing
        // returns without crashing or hanging.
        ParseRegistryText(text, tree, line, reason);
    }
}

// The registry helper program (testing/registry_child_main.cpp), on this
// test's registry file; its descriptor 3 is stdout_fd when one is given.
pid_t SpawnChild(const char* mode, int stdout_fd = -1) {
    std::string helper = KR_HELPER_DIR "/registry_child";
    std::string mode_text = mode;
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Drops inherited settings of this family, so the child takes its file from the entry
        // added below.
        if (entry.rfind("KR_REGISTRY_", 0) != 0) env_strings.push_back(entry);
    }
    env_strings.push_back("KR_REGISTRY_FILE=" + GetRegistryFile());
    // The pointers are collected after the last string is added, because a growing vector moves
    // its strings and would leave them dangling.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {helper.data(), mode_text.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 3);
    pid_t pid = -1;
    posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Gives -1 for a child ended by a signal, so a crash cannot pass for exit code 0.
int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Registry, AValueWrittenByOneProcessIsReadByAnother) {
    pid_t child = SpawnChild("write");
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitExit(child), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Krandell\\Shared", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::uint32_t v = 0;
    EXPECT_TRUE(GetDword(key, "FromChild", v));
    EXPECT_EQ(v, 1234u);

    SetDword(key, "FromParent", 5678);
    RegCloseKey(key);
    // The opposite direction: the child's exit code is what tells whether it succeeded.
    child = SpawnChild("read");
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitExit(child), 0);
}

TEST_F(Registry, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    for (int round = 0; round < 3; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        pid_t child = SpawnChild("write-forever", pipe_fds[1]);
        // The parent must give up its write end, or the read below would block forever if the
        // child died early, never seeing the end of the pipe.
        close(pipe_fds[1]);
        ASSERT_GT(child, 0);
        char c = 0;
        // Waits for 2, 3 and then 4 bytes from the child, so the kill comes at a different point
        // in each round.
        for (int i = 0; i < 2 + round; ++i) ASSERT_EQ(read(pipe_fds[0], &c, 1), 1);
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(pipe_fds[0]);

        RegistryTree tree;
        std::size_t line = 0;
        std::string reason;
        ASSERT_TRUE(ParseRegistryText(ReadFile(temp_.File()), tree, line, reason)) << reason;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Krandell\\Busy", KEY_READ, &key), ERROR_SUCCESS);
        std::string text = GetString(key, "Payload");
        RegCloseKey(key);
        std::size_t colon = text.find(':');
        ASSERT_NE(colon, std::string::npos);
        std::uint32_t gen = static_cast<std::uint32_t>(std::stoul(text.substr(0, colon)));
        // The number before the colon fixes the rest: 27 calls for 300000 times 'b', as 27 % 26 is
        // 1. A mix of two writes would show in the letters or the length.
        EXPECT_EQ(text.substr(colon + 1), std::string(300000, static_cast<char>('a' + gen % 26)));
    }
}

// The value the file itself holds (read as another run would).
std::optional<std::uint32_t> FileDword(const std::string& file, const std::vector<std::string>& path,
                                       const char* name) {
    // Loads its own tree from disk, past the store's memory and any writes still queued.
    RegistryTree tree = LoadRegistryFile(file);
    RegistryKey* key = &tree.root;
    for (const std::string& part : path) {
        auto it = key->sub_keys.find(part);
        if (it == key->sub_keys.end()) return std::nullopt;
        key = it->second.get();
    }
    auto it = key->values.find(name);
    // A missing value gives nullopt, which does not compare equal to 0, so a test expecting 0
    // cannot pass by absence.
    if (it == key->values.end() || it->second.data.size() != 4) return std::nullopt;
    std::uint32_t v = 0;
    std::memcpy(&v, it->second.data.data(), 4);
    return v;
}

// A value changed while a write of it is on its way to the disk, and
// changed back (or on and back), is written as it ends up: the commit is
// compared with what the queued writes leave, not with the file as the
// last finished write left it.
TEST_F(Registry, AChangeUndoneWhileItsWriteWaitsIsWrittenUndone) {
    // Both lists end at 0, the value already in the file, so a commit compared with the file would
    // see no change and let the queued 1 win.
    for (const std::vector<std::uint32_t>& steps : {std::vector<std::uint32_t>{1, 0}, {1, 2, 0}}) {
        HKEY key = Create("Game");
        SetDword(key, "Value", 0);
        SetWriteBehind(true);
        {
            testing::WriterGate gate;
            // Declared after the gate and so destroyed before it: the batch's closing commit is
            // made while the gate still stands.
            RegistryWriteBatch moment;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                SetDword(key, "Value", steps[i]);
                CommitRegistryWrites();
                if (i == 0) gate.WaitForWrites(1);  // the first write is on its way
            }
        }
        // Comes before the direct read of the file, which relies on the queued writes having been
        // carried out by then.
        SetWriteBehind(false);
        EXPECT_EQ(FileDword(temp_.File(), {"Game"}, "Value"), 0u) << steps.size() << " steps";
        RegCloseKey(key);
    }
}

// Another process's change made while this one's write waits is seen at
// once and kept: the write reads the file again under the file's lock and
// makes this process's changes on what it finds.
TEST_F(Registry, AnotherProcesssChangeSurvivesAQueuedWrite) {
    HKEY key = Create("Software\\Krandell\\Shared");
    SetDword(key, "FromParent", 1);
    SetWriteBehind(true);
    {
        testing::WriterGate gate;
        RegistryWriteBatch moment;
        SetDword(key, "FromParent", 5678);
        CommitRegistryWrites();
        // Makes sure the parent's write has set out before the child changes the same key.
        gate.WaitForWrites(1);
        const pid_t child = SpawnChild("write");
        ASSERT_GT(child, 0);
        ASSERT_EQ(WaitExit(child), 0);
        std::uint32_t v = 0;
        // Read with the parent's write still waiting: the child's value has to come from the disk
        // while 5678 is not yet there, so the store must combine the two.
        EXPECT_TRUE(GetDword(key, "FromChild", v));
        EXPECT_EQ(v, 1234u);
        EXPECT_TRUE(GetDword(key, "FromParent", v));
        EXPECT_EQ(v, 5678u);
    }
    SetWriteBehind(false);
    const std::vector<std::string> shared{"Software", "Krandell", "Shared"};
    // Writing back the parent's earlier view of the whole file would have lost this value.
    EXPECT_EQ(FileDword(temp_.File(), shared, "FromChild"), 1234u);
    EXPECT_EQ(FileDword(temp_.File(), shared, "FromParent"), 5678u);
    RegCloseKey(key);
}

}  // namespace
}  // namespace platform
