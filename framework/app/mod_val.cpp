/*
 * Rereads source files while the program runs and copies the literals at marked places into the
 * data that the marked code reads. Marks pile up in a list until the first reparse sorts them by
 * file and ordinal; marks added after that are not picked up. Each reparse then scans the used
 * files, pairs every mark found with its record by line and order, and parses the argument. The
 * free functions at the end share one process-wide table.
 */
#include "framework/app/mod_val.h"

#include <cstdio>

#include "framework/base/format_string.h"
#include "framework/app/mod_val_line_scanner.h"
#include "framework/base/path_helpers.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Pyxa {

namespace {

void ShowError(const std::string& text, const char* caption) {
    platform::MessageBox(text.c_str(), caption, platform::MB_OK | platform::MB_ICONERROR);
}

// Reads one line of any length without its line end ("\n" or "\r\n").
// False at the end of the file or on a read failure.
bool ReadSourceLine(std::FILE* stream, std::string* line) {
    line->clear();
    // An int, because EOF has to stay distinct from every byte value.
    int c;
    while ((c = std::getc(stream)) != EOF) {
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    // A last line without a line end still counts: "a\nb" gives "a", then "b", then false. After a
    // read error the partial line is not used.
    if (c == EOF && (line->empty() || std::ferror(stream))) return false;
    // A '\r' left at the end would hide a continuing backslash from the scanner, which looks at
    // the last character.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

}  // namespace

void ModValTable::AddMark(ModValRecord* record) { marks_.push_back(record); }

// The data lives in a deque, whose existing elements stay in place when one is appended, so
// pointers held by records remain valid. A second call for the same record would append fresh data
// and redirect the record. A record whose tag can't be split still gets data, but no file is
// marked as used.
ModValData* ModValTable::Register(ModValRecord* record) {
    ModValTag tag;
    if (SplitModValTag(record->tag, &tag)) files_[tag.path].used = true;
    ModValData* data = &data_.emplace_back();
    record->unregistered = false;
    record->data = data;
    return data;
}

// Files already flagged by Register keep their flag, since operator[] finds the existing element.
// If two marks in a file share an ordinal, the later one replaces the earlier.
void ModValTable::FindMarks() {
    for (ModValRecord* record : marks_) {
        ModValTag tag;
        if (!SplitModValTag(record->tag, &tag)) continue;
        files_[tag.path].entries[tag.ordinal] = Entry{record, tag.line};
    }
}

bool ModValTable::Reparse() {
    // Starting from the executable's time makes a source file saved after the build count as
    // changed on the first reparse.
    if (latest_seen_ == 0) {
        latest_seen_ = FileModifiedTime(platform::ExecutablePath());
        FindMarks();
    }
    bool changed = false;
    std::string parsed;
    for (auto& [path, file] : files_) {
        if (!file.used) continue;
        // The time affects the result, not whether a file is read. With 100 as the latest time and
        // files at 120 and 110, the first sets `changed` and the second is still parsed.
        const std::int64_t modified = FileModifiedTime(path);
        if (modified > latest_seen_) {
            latest_seen_ = modified;
            changed = true;
        }
        if (!parsed.empty()) parsed += "\r\n  ";
        parsed += path;
        // The first failure ends the pass; values already written from earlier marks stay.
        if (!ReparseFile(path, file)) return false;
    }
    if (changed) return true;
    const std::string text =
        "WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? std::string("none") : parsed);
    platform::MessageBox(text.c_str(), "MODVAL WARNING!", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool ModValTable::ReparseFile(const std::string& path, SourceFile& file) {
    std::FILE* stream = platform::OpenStream(path, "r");
    if (!stream) {
        ShowError("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!");
        return false;
    }
    ModValLineScanner scanner;
    auto cursor = file.entries.begin();
    const auto on_mark = [&](int line, std::string_view argument) {
        while (cursor != file.entries.end() && cursor->second.line < line) ++cursor;
        if (cursor == file.entries.end() || cursor->second.line != line) return true;
        ModValRecord* record = cursor->second.record;
        ++cursor;  // several marks on one line take successive entries
        return ApplyMark(path, record, line, argument);
    };
    ModValLineScanner::Result result = ModValLineScanner::Result::kOk;
    std::string line;
    while (result == ModValLineScanner::Result::kOk && ReadSourceLine(stream, &line))
        result = scanner.ScanLine(line, on_mark);
    // Asked only after a clean scan, so an earlier error or stop is not overwritten.
    if (result == ModValLineScanner::Result::kOk) result = scanner.Finish();
    std::fclose(stream);

    const char* problem = nullptr;
    switch (result) {
        case ModValLineScanner::Result::kOk: return true;
        case ModValLineScanner::Result::kStopped: return false;  // ApplyMark has reported it
        case ModValLineScanner::Result::kQuotesError: problem = "quotes"; break;
        case ModValLineScanner::Result::kLineCommentError: problem = "c++ comment"; break;
        case ModValLineScanner::Result::kBlockCommentError: problem = "c comment"; break;
    }
    ShowError(FormatString("ERROR in %s on line %d: Error parsing %s", path.c_str(), scanner.Line(), problem),
              "MODVAL ERROR");
    return false;
}

// The integer reader runs before the floating-point one because both accept "5)"; such a literal
// sets int_value and leaves double_value at 0.0. Parsing goes into a local, so a bad literal
// leaves the constant's previous value untouched.
bool ModValTable::ApplyMark(const std::string& path, ModValRecord* record, int line, std::string_view argument) {
    ModValData parsed;
    if (ParseModValString(argument, &parsed.string_value)) {
    } else if (ParseModValInt(argument, defines_, &parsed.int_value)) {
    } else if (ParseModValDouble(argument, &parsed.double_value)) {
    } else {
        ShowError(FormatString("ERROR in %s on line %d.  Parsing Error.", path.c_str(), line), "MODVAL ERROR");
        return false;
    }
    parsed.valid = true;
    // Marks in a used file that the program has not reached yet are registered here, so their new
    // value is waiting at first use.
    ModValData* data = record->unregistered || !record->data ? Register(record) : record->data;
    *data = std::move(parsed);
    return true;
}

ModValTable& TheModValTable() {
    // Built on the first call, so marks added from static initializers find a ready table whatever
    // order the source files are initialized in.
    static ModValTable table;
    return table;
}

ModValData* RegisterModVal(ModValRecord* record) { return TheModValTable().Register(record); }

bool ReparseModVals() { return TheModValTable().Reparse(); }

void AddModValMark(ModValRecord* record) { TheModValTable().AddMark(record); }

void HandleReparseKey(ModValKeyHost& host) {
    if (ReparseModVals()) {
        host.Beep();
    } else {
        host.ClearHeldKeys();
    }
}

}  // namespace Pyxa
