/*
 * Exercises the application base through a small derived class whose hooks count their calls and
 * whose answers each test can set. The fixture points the executable path and two environment
 * variables into a scratch folder, so Initialize looks there for its archive, company word and
 * data folder. Where a failed start is expected to show a message, a script object records the
 * message box for the test to inspect. Files and settings must be in place before Initialize, and
 * the folder cache must be reset after the environment changes.
 */
#include "foundation/app/kr_win_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/archive_open.h"
#include "foundation/files/special_folders.h"
#include "foundation/testing/archive_writer.h"
#include "platform/testing/temp_dir.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/testing/scoped_env.h"

namespace {

using kr_testing::ScopedEnv;

// The switches are public fields, so a test can change an answer between construction and
// Initialize. The counters tell how far the start got: inits stays 0 when an earlier step failed.
class TestApp : public KrWinApp {
public:
    explicit TestApp(const char* title = "WinAppTest") : KrWinApp(title) {}
    int InitKrApp() override {
        ++inits;
        return init_result;
    }
    // A value unlike init_result's 1 or a plain 0, so a test can tell that RunAndShutdown passed
    // on this one.
    int Run() override { return 5; }
    void ShutdownKrApp() override { ++shutdowns; }
    bool AllowMultipleInstances() override { return allow_multiple; }
    bool CanRunWithoutDataFolder() override { return run_without_data_folder; }

    // Non-zero means success; a test sets 0 to make the last step of Initialize fail.
    int init_result = 1;
    int inits = 0;
    int shutdowns = 0;
    // False asks for the single-instance check, so only the tests that clear this depend on the
    // running mark.
    bool allow_multiple = true;
    bool run_without_data_folder = false;
};

// Each test gets its own program folder (the "executable" lives there), data
// folder and lock folder, and leaves the registry as it found it.
class KrWinAppTest : public ::testing::Test {
protected:
    KrWinAppTest()
        : data_("XDG_DATA_HOME", scratch_.Path() + "data"), runtime_("XDG_RUNTIME_DIR", scratch_.Path() + "run") {
        std::filesystem::create_directories(scratch_.Path() + "prog");
        // The data folder is deliberately not made here: Initialize has to make it, and some tests
        // put a file in its way first.
        std::filesystem::create_directories(scratch_.Path() + "run");
        // No such file is created; only the path matters. Its folder becomes the root folder and
        // its name the archive's name.
        platform::SetExecutablePathOverride(scratch_.Path() + "prog/game.bin");
        SpecialFolders::ResetCache();
    }
    // The body runs before the members are destroyed, so the process's archive is closed while the
    // scratch folder still exists, and it does not stay open for the next test.
    ~KrWinAppTest() override {
        Kr::CloseProcessArchive();
        platform::SetExecutablePathOverride("");
        SpecialFolders::ResetCache();
        // The empty title gives the parent key, under which the application's own key can be
        // deleted by name.
        KrReg krandell("");
        platform::RegDeleteKey(krandell.GetWriteKey(), "WinAppTest");
    }

    // Declared first because the initialisers of the two variables below use its path; it is also
    // destroyed last, after both of them.
    kr_testing::TempDir scratch_;
    ScopedEnv data_;
    ScopedEnv runtime_;
};

TEST_F(KrWinAppTest, TheInstanceLivesWithTheObject) {
    EXPECT_EQ(KrWinApp::Instance(), nullptr);
    {
        // The inner scope ends the object's life, so the check after it sees the instance once the
        // destructor has run.
        TestApp app;
        EXPECT_EQ(KrWinApp::Instance(), &app);
        EXPECT_EQ(app.GetTitle(), "WinAppTest");
    }
    EXPECT_EQ(KrWinApp::Instance(), nullptr);
}

TEST_F(KrWinAppTest, TheFirstRunWritesTheTraceSwitchOff) {
    TestApp app;
    // 99 is neither state of the switch, so the 0 expected below must have been read from the
    // registry.
    std::uint32_t trace = 99;
    EXPECT_TRUE(app.ReadDword("TraceToLogFile", trace));
    EXPECT_EQ(trace, 0u);
    EXPECT_EQ(app.TraceFlag().load(), 0);
}

TEST_F(KrWinAppTest, RootDirComesFromTheSettingOrTheExecutable) {
    TestApp app;
    EXPECT_EQ(app.GetRootDir(), scratch_.Path() + "prog/");
    // Either kind of slash counts as a separator, so only the first and last values gain one. The
    // empty value still counts as a setting: it gives "/" and does not fall back to the
    // executable's folder.
    const struct {
        const char* value;
        const char* root;
    } cases[] = {{"/opt/Game", "/opt/Game/"}, {"/opt/Game/", "/opt/Game/"}, {"D:\\Game\\", "D:\\Game\\"}, {"", "/"}};
    // One application serves all cases because GetRootDir reads the value again on every call.
    for (const auto& c : cases) {
        ASSERT_TRUE(app.WriteString("RootDir", c.value));
        EXPECT_EQ(app.GetRootDir(), c.root) << c.value;
    }
    app.DeleteValue("RootDir");
}

TEST_F(KrWinAppTest, TheArchiveIsNamedAfterTheExecutable) {
    TestApp app;
    // "prog/game.bin" is cut down to "game" before ".DAT" is added; no folder is put in front.
    EXPECT_EQ(app.GetArchivePath(), "game.DAT");
}

TEST_F(KrWinAppTest, DataFolderUsesTheDefaultCompanyWithoutGameIni) {
    TestApp app;
    // The program folder holds neither game.ini nor an archive. The start still succeeds because
    // the base class accepts a missing archive.
    EXPECT_TRUE(app.Initialize());
    EXPECT_EQ(app.GetCompanyName(), "Krandell Games");
    EXPECT_EQ(app.GetDataDir(), scratch_.Path() + "data/Krandell Games/WinAppTest/");
    EXPECT_TRUE(std::filesystem::is_directory(app.GetDataDir()));
    EXPECT_EQ(app.inits, 1);
}

TEST_F(KrWinAppTest, TheCompanyWordComesFromGameIni) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Initialize reads it. The space after "Fun" must be trimmed, and the entry under [Other] must
    // not replace the first one.
    std::ofstream(scratch_.Path() + "prog/game.ini") << "CompanyName = Acme Fun \n[Other]\nCompanyName=No\n";
    TestApp app;
    EXPECT_TRUE(app.Initialize());
    EXPECT_EQ(app.GetCompanyName(), "Acme Fun");
}

TEST_F(KrWinAppTest, AFailedInitialisationFailsInitialize) {
    TestApp app;
    app.init_result = 0;
    EXPECT_FALSE(app.Initialize());
    // One call shows that the earlier steps passed and that the failure is InitKrApp's own.
    EXPECT_EQ(app.inits, 1);
}

TEST_F(KrWinAppTest, ADataFolderOccupiedByAFileShowsTheBox) {
    std::filesystem::create_directories(scratch_.Path() + "data/Krandell Games");
    // A plain file takes the exact path of the data folder, so the path exists but cannot serve as
    // a folder.
    std::ofstream(scratch_.Path() + "data/Krandell Games/WinAppTest") << "x";
    platform::ScopedMessageBoxScript script;
    TestApp app;
    EXPECT_FALSE(app.Initialize());
    EXPECT_EQ(app.inits, 0);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].caption, "WinAppTest Error");
    EXPECT_EQ(script.Shown()[0].icon, platform::MessageBoxRequest::Icon::kError);
    EXPECT_EQ(script.Shown()[0].text, "Directory : " + scratch_.Path() +
                                          "data/Krandell Games/WinAppTest/\ncould not be created\n"
                                          "Reason: Path exists but is not a directory");
}

TEST_F(KrWinAppTest, AFolderThatCannotBeMadeGivesTheSystemReason) {
    std::filesystem::create_directories(scratch_.Path() + "data");
    std::ofstream(scratch_.Path() + "data/Krandell Games") << "x";  // a file where a folder must go
    platform::ScopedMessageBoxScript script;
    TestApp app;
    EXPECT_FALSE(app.Initialize());
    ASSERT_EQ(script.Shown().size(), 1u);
    // The reason is the system's own wording, so only the text around it is compared. The check
    // below rules out the reason given when the final path itself is a file.
    EXPECT_NE(script.Shown()[0].text.find("could not be created\nReason: "), std::string::npos);
    EXPECT_EQ(script.Shown()[0].text.find("Path exists"), std::string::npos);
}

TEST_F(KrWinAppTest, AnApplicationThatCanRunWithoutTheFolderStartsWithoutTheBox) {
    std::filesystem::create_directories(scratch_.Path() + "data/Krandell Games");
    // The same obstacle as in the box test above; only the application's answer differs, and it
    // turns the failure into a successful start.
    std::ofstream(scratch_.Path() + "data/Krandell Games/WinAppTest") << "x";
    platform::ScopedMessageBoxScript script;
    TestApp app;
    app.run_without_data_folder = true;
    EXPECT_TRUE(app.Initialize());
    EXPECT_EQ(app.inits, 1);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(KrWinAppTest, ASecondInstanceShowsTheNoticeAndFails) {
    platform::ScopedMessageBoxScript script;
    // This object must outlive the second Initialize, since destroying an application gives up its
    // mark.
    TestApp first;
    first.allow_multiple = false;
    ASSERT_TRUE(first.Initialize());
    EXPECT_TRUE(script.Shown().empty());
    // The mark is per process here as well: asking again finds it held.
    TestApp second;
    second.allow_multiple = false;
    EXPECT_FALSE(second.Initialize());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "\"WinAppTest\" is already running");
    // The notice comes before InitKrApp, so the second copy sets nothing up.
    EXPECT_EQ(second.inits, 0);
}

// The mark goes with the data folder, not with the environment the copy
// runs in: a copy on other data runs beside the first, however the lock
// folders of the two are set.
TEST_F(KrWinAppTest, ACopyOnOtherDataRunsBesideTheFirst) {
    platform::ScopedMessageBoxScript script;
    TestApp first;
    first.allow_multiple = false;
    ASSERT_TRUE(first.Initialize());
    ScopedEnv otherData("XDG_DATA_HOME", scratch_.Path() + "other data");
    // Without this the second copy could still be given the first one's cached folder and would be
    // stopped by its mark.
    SpecialFolders::ResetCache();
    TestApp second;
    second.allow_multiple = false;
    EXPECT_TRUE(second.Initialize());
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(KrWinAppTest, LongTitlesNeverDetectASecondCopy) {
    // 260 is the first length that is never marked, so even the second call answers false. At 259
    // the first call takes the mark and the second finds it.
    const std::string title(260, 't');
    EXPECT_FALSE(IsAlreadyRunning(title.c_str(), scratch_.Path()));
    EXPECT_FALSE(IsAlreadyRunning(title.c_str(), scratch_.Path()));
    const std::string shorter(259, 's');
    EXPECT_FALSE(IsAlreadyRunning(shorter.c_str(), scratch_.Path()));
    EXPECT_TRUE(IsAlreadyRunning(shorter.c_str(), scratch_.Path()));
}

// A data folder that cannot be made is marked on the nearest folder above
// it, so the next copy meant for it is stopped too.
TEST_F(KrWinAppTest, AMissingDataFolderIsMarkedOnTheFolderAboveIt) {
    // The nearest existing folder above this path is "prog". The path asked about next also leads
    // to "prog", so it meets the same mark.
    const std::string missing = scratch_.Path() + "prog/not/made/";
    EXPECT_FALSE(IsAlreadyRunning("Missing", missing));
    EXPECT_TRUE(IsAlreadyRunning("Missing", scratch_.Path() + "prog/elsewhere"));
    // Marking must not create the missing folders as a side effect.
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path() + "prog/not"));
}

TEST_F(KrWinAppTest, RunAndShutdownReturnsRunsValue) {
    TestApp app;
    // Works without Initialize: running and shutting down do not depend on a start made before.
    EXPECT_EQ(app.RunAndShutdown(), 5);
    EXPECT_EQ(app.shutdowns, 1);
}

TEST_F(KrWinAppTest, OpenFileFromTheArchiveOrTheFolderTree) {
    // The archive must lie beside the executable before Initialize, which opens it. The archive
    // and the folder hold different text under the same name, so the content read shows which
    // source was used.
    ASSERT_TRUE(kr_testing::WriteBytes(scratch_.Path() + "prog/game.DAT",
                                       kr_testing::BuildArchive({{"sounds\\a.ogg", "from archive"}})));
    std::filesystem::create_directories(scratch_.Path() + "prog/sounds");
    std::ofstream(scratch_.Path() + "prog/sounds/a.ogg") << "from folder";
    std::ofstream(scratch_.Path() + "outside.txt") << "outside";

    TestApp app;
    ASSERT_TRUE(app.Initialize());
    EXPECT_TRUE(GetOpenArchive());

    // Sizes the string from the handle first, then fills it with one read of that many single
    // bytes.
    auto read_all = [](const FileHandle& f) {
        std::string text(KrFileLockedGetSize(f), '\0');
        KrFileLockedRead(f, text.data(), 1, text.size());
        return text;
    };
    FileHandle entry = app.OpenFile("sounds\\a.ogg", false, true);
    ASSERT_TRUE(KrFileLockedIsOpen(entry));
    EXPECT_EQ(read_all(entry), "from archive");

    // With archive_first false the archive is passed over although it holds the name, and the
    // backslash path still finds the file in the folder tree.
    FileHandle plain = app.OpenFile("sounds\\a.ogg", false, false);
    ASSERT_TRUE(KrFileLockedIsOpen(plain));
    EXPECT_EQ(read_all(plain), "from folder");

    // An absolute path that the archive does not hold falls through to the plain file and is not
    // placed under the root folder.
    FileHandle outside = app.OpenFile((scratch_.Path() + "outside.txt").c_str(), false, true);
    ASSERT_TRUE(KrFileLockedIsOpen(outside));
    EXPECT_EQ(read_all(outside), "outside");

    EXPECT_TRUE(app.OpenFile(nullptr, false, true).IsEmpty());
}

TEST(FileVersionTest, ParsesTheVersionText) {
    const struct {
        const char* text;
        // In the third case the parts trim to "5", "6" and two empty ones; the dots these would
        // leave at the end are dropped, giving "5.6". Empty text gives the default "1.0".
        const char* version;
    } cases[] = {{"1, 2, 8, 4", "1.2.8.4"}, {"3, 18", "3.18"}, {" 5 ,\t6 , , ", "5.6"}, {"", "1.0"}};
    for (const auto& c : cases) EXPECT_EQ(Kr::ParseFileVersion(c.text), c.version) << c.text;
    EXPECT_EQ(ReadFileVersion(), "1.2.8.4");
}

}  // namespace
