/*
 * Exercises the table behind marked source values: each test writes a small source file, adds
 * marks that name a place in it, reparses, and checks the values read and the message box shown. A
 * mark gets data once it is registered directly or once its file is read because another mark
 * there was registered. Whether Reparse reports a change depends on file times, which the tests
 * set by hand against an executable dated 1000. Failures are checked through the scripted boxes,
 * so no real dialog opens.
 */
#include "framework/app/mod_val.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

using Icon = platform::MessageBoxRequest::Icon;

// Sets access and modification time alike, with zero nanoseconds, so that comparisons in whole
// seconds are exact. The assertion ends only this helper; the calling test goes on, marked as
// failed.
void SetModifiedTime(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A table with its own marks, an executable modified at time 1000 and
// scripted message boxes.
class ModValTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string exe = dir_.Write("game", "program");
        // This time is the baseline: a source dated 2000 counts as changed, one dated 500 or 900
        // does not.
        SetModifiedTime(exe, 1000);
        platform::SetExecutablePathOverride(exe);
    }
    void TearDown() override { platform::SetExecutablePathOverride(""); }

    std::string WriteSource(const std::string& name, const std::string& text, time_t modified) {
        const std::string path = dir_.Write(name, text);
        SetModifiedTime(path, modified);
        return path;
    }

    // A marked value at the given place, known to the table.
    ModValRecord* Mark(const std::string& path, int ordinal, int line) {
        tags_.push_back(path + std::to_string(ordinal) + "," + std::to_string(line));
        // The record keeps a bare pointer into the tag's characters and the table is handed a
        // pointer to the record. Both containers are deques because push_back on a deque does not
        // move existing elements; a vector would leave these pointers dangling when it grew.
        records_.push_back(ModValRecord{true, nullptr, tags_.back().c_str()});
        table_.AddMark(&records_.back());
        return &records_.back();
    }

    std::vector<platform::MessageBoxRequest> Boxes() const { return boxes_.Shown(); }

    kr_testing::TempDir dir_;
    platform::ScopedMessageBoxScript boxes_;
    std::deque<std::string> tags_;
    std::deque<ModValRecord> records_;
    // Declared last so that it is destroyed first, while the records and tags it was given
    // pointers to still exist.
    ModValTable table_;
};

TEST_F(ModValTableTest, WithoutUsedValuesReparseWarnsWithTheFileListNone) {
    Mark(dir_ / "unused.cpp", 1, 1);  // known, but never used
    EXPECT_FALSE(table_.Reparse());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MODVAL WARNING!");
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(boxes[0].icon, Icon::kWarning);
    // With no source read, the latest time is still that of the executable.
    EXPECT_EQ(table_.LatestSeenTime(), 1000);
    EXPECT_TRUE(records_[0].unregistered);
}

TEST_F(ModValTableTest, ProcessTableHasNoMarksAndTheKeyClearsHeldKeys) {
    // Counts the calls made by the key handler. This test leaves the fixture's own table alone:
    // the handler works on a table of its own, which has no used marks here, so the reparse finds
    // no change, gives no beep and still clears the held keys once.
    struct Host : ModValKeyHost {
        void Beep() override { ++beeps; }
        void ClearHeldKeys() override { ++clears; }
        int beeps = 0;
        int clears = 0;
    } host;
    HandleReparseKey(host);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(host.clears, 1);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
}

TEST_F(ModValTableTest, ChangedFileGivesEveryMarkItsNewValue) {
    const std::string path = WriteSource("src/tune.cpp",
                                         "int a = M(0x1F);\n"
                                         "double b = M(2.5f); int c = M1(-12);\r\n"
                                         "const char* s = M2(\"a\\tb\");\n"
                                         "float d = M(5f); int e = M(5); int f = M(SPEED);\n",
                                         2000);
    ModValRecord* a = Mark(path, 1, 1);
    ModValRecord* b = Mark(path, 2, 2);
    ModValRecord* c = Mark(path, 3, 2);
    ModValRecord* s = Mark(path, 4, 3);
    ModValRecord* d = Mark(path, 5, 4);
    ModValRecord* e = Mark(path, 6, 4);
    ModValRecord* f = Mark(path, 7, 4);
    // The text M(SPEED) holds a name instead of a literal; it is looked up here and must give 9.
    table_.Defines()["SPEED"] = 9;
    // The first use of one value makes its file one that is read again.
    ModValData* a_data = table_.Register(a);
    // Registering only creates the data; it becomes valid when a reparse fills it in.
    EXPECT_FALSE(a_data->valid);
    EXPECT_FALSE(a->unregistered);
    // Registering one mark does not register its neighbours in the same file; the reparse below
    // does that.
    EXPECT_TRUE(b->unregistered);

    EXPECT_TRUE(table_.Reparse());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(table_.LatestSeenTime(), 2000);
    // The data object must stay the same across a reparse, since users of the value may hold its
    // pointer.
    EXPECT_EQ(a->data, a_data);
    for (ModValRecord* record : {a, b, c, s, d, e, f}) {
        // An assertion rather than an expectation, because the next line goes through the data
        // pointer, which starts out null.
        ASSERT_FALSE(record->unregistered);
        EXPECT_TRUE(record->data->valid);
    }
    EXPECT_EQ(a->data->int_value, 31);
    EXPECT_EQ(b->data->double_value, 2.5);
    // A float literal sets only the double and an integer literal only the int; the other field
    // stays 0. So 5f gives 5.0 as a double, while 5 gives the int 5 and a double of 0.0.
    EXPECT_EQ(b->data->int_value, 0);
    EXPECT_EQ(c->data->int_value, -12);
    EXPECT_EQ(c->data->double_value, 0.0);
    // The file holds a backslash and a t between the letters; the parser must turn them into one
    // tab character.
    EXPECT_EQ(s->data->string_value, "a\tb");
    EXPECT_EQ(d->data->double_value, 5.0);
    EXPECT_EQ(e->data->int_value, 5);
    EXPECT_EQ(e->data->double_value, 0.0);
    EXPECT_EQ(f->data->int_value, 9);
}

TEST_F(ModValTableTest, UnchangedFileIsStillReadAgainButCountsAsUnchanged) {
    const std::string path = WriteSource("tune.cpp", "x = M(1);\n", 2000);
    table_.Register(Mark(path, 1, 1));
    // This first pass moves the latest seen time from 1000 to 2000, which is what the next two
    // writes are compared with.
    ASSERT_TRUE(table_.Reparse());
    EXPECT_EQ(records_[0].data->int_value, 1);

    // New text under the same time: 2000 is not later than 2000, so the result is false and a
    // warning appears, yet the value still becomes 7.
    WriteSource("tune.cpp", "x = M(7);\n", 2000);
    EXPECT_FALSE(table_.Reparse());
    EXPECT_EQ(records_[0].data->int_value, 7);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + path);

    // One second later than the latest seen time is enough to count as a change.
    WriteSource("tune.cpp", "x = M(8);\n", 2001);
    EXPECT_TRUE(table_.Reparse());
    EXPECT_EQ(records_[0].data->int_value, 8);
}

TEST_F(ModValTableTest, FileOlderThanTheProgramCountsAsUnchanged) {
    // The time 500 lies before the executable's 1000, so even the first read counts as unchanged,
    // though the string is still stored.
    const std::string path = WriteSource("old.cpp", "x = M(\"v\");\n", 500);
    table_.Register(Mark(path, 1, 1));
    EXPECT_FALSE(table_.Reparse());
    EXPECT_EQ(records_[0].data->string_value, "v");
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ModValTableTest, MarksAreMatchedToEntriesByLineInOrdinalOrder) {
    const std::string path = WriteSource("tune.cpp",
                                         "a = M(1);\n"     // no entry for line 1
                                         "// b = M(2);\n"  // entry on line 2, but the mark is a comment
                                         "c = M(3), M(4), M(5);\n",
                                         2000);
    ModValRecord* on_comment = Mark(path, 1, 2);
    ModValRecord* first = Mark(path, 2, 3);
    ModValRecord* second = Mark(path, 3, 3);
    table_.Register(first);
    EXPECT_TRUE(table_.Reparse());
    EXPECT_TRUE(on_comment->unregistered);
    EXPECT_EQ(first->data->int_value, 3);
    ASSERT_FALSE(second->unregistered);
    EXPECT_EQ(second->data->int_value, 4);
}

TEST_F(ModValTableTest, UsedFilesAreListedInPathOrder) {
    const std::string b = WriteSource("b.cpp", "x = M(1);\n", 900);
    const std::string a = WriteSource("a.cpp", "y = M(2);\n", 900);
    // Registered as b before a, so the expected order of a before b cannot come from the order of
    // use. Both files are dated 900 to bring up the warning, whose text carries the list.
    table_.Register(Mark(b, 1, 1));
    table_.Register(Mark(a, 1, 1));
    EXPECT_FALSE(table_.Reparse());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  " + a + "\r\n  " + b);
}

TEST_F(ModValTableTest, SourceErrorsShowABoxAndKeepWhatWasWrittenBefore) {
    struct Case {
        const char* text;
        const char* message;  // after "ERROR in <path> on line "
    };
    const Case cases[] = {
        {"x = M(3);\ny = M(-0x1F);\n", "2.  Parsing Error."},
        {"x = M(3);\ny = M(\"a\\qb\");\n", "2.  Parsing Error."},
        {"x = M(3);\ns = \"open;\n", "2: Error parsing quotes"},
        {"x = M(3);\n// more \\", "2: Error parsing c++ comment"},
        {"x = M(3);\n/* open\n\n", "3: Error parsing c comment"},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, box script and table, so that one box per case can be
        // expected. The file keeps its real writing time, far later than 1000, so a false result
        // comes from the error and not from an old date.
        kr_testing::TempDir dir;
        platform::ScopedMessageBoxScript boxes;
        ModValTable table;
        const std::string path = dir.Write("bad.cpp", c.text);
        const std::string tag_x = path + "1,1";
        const std::string tag_y = path + "2,2";
        ModValRecord x{true, nullptr, tag_x.c_str()};
        ModValRecord y{true, nullptr, tag_y.c_str()};
        table.AddMark(&x);
        table.AddMark(&y);
        table.Register(&x);
        EXPECT_FALSE(table.Reparse()) << c.text;
        EXPECT_EQ(x.data->int_value, 3) << c.text;
        EXPECT_TRUE(x.data->valid) << c.text;
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].caption, "MODVAL ERROR");
        EXPECT_EQ(shown[0].text, "ERROR in " + path + " on line " + c.message);
        EXPECT_EQ(shown[0].icon, Icon::kError);
    }
}

TEST_F(ModValTableTest, MissingSourceFileIsAnError) {
    const std::string path = dir_ / "gone.cpp";
    table_.Register(Mark(path, 1, 1));
    EXPECT_FALSE(table_.Reparse());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // This caption ends in an exclamation mark, unlike the one for parsing errors.
    EXPECT_EQ(boxes[0].caption, "MODVAL ERROR!");
    EXPECT_EQ(boxes[0].text, "ERROR: Unable to open " + path + " for reparsing.");
    EXPECT_EQ(boxes[0].icon, Icon::kError);
}

TEST_F(ModValTableTest, LongLinesAreReadWhole) {
    const std::string path = WriteSource("long.cpp", std::string(10000, ' ') + "M(42);\nz = M(43);\n", 2000);
    table_.Register(Mark(path, 1, 1));
    ModValRecord* second = Mark(path, 2, 2);
    EXPECT_TRUE(table_.Reparse());
    EXPECT_EQ(records_[0].data->int_value, 42);
    EXPECT_EQ(second->data->int_value, 43);
}

}  // namespace
}  // namespace Pyxa
