#pragma once
// Tweakable values: a debugging aid that lets a developer change constants
// in the source code while the program runs.
//
// A marked constant is written in the source as M( literal ) or M1( ... ) to
// M9( ... ).  Its marking side keeps a ModValRecord in static data that names
// the source file and line, and adds it to the table of marks at start-up.
// On a reparse (the Alt+R debug key) every source file that holds a value
// already in use is read again, the literal at each marked place is parsed,
// and its ModValData is written; the marked code then reads that instead of
// its compiled-in value.  Nothing in this program marks a constant, so a
// reparse finds no file and shows the warning "... Files parsed: none".
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "framework/app/mod_val_parsers.h"

namespace Pyxa {

// The current value of a marked constant; valid once a reparse has written
// it.  A reparse writes all four fields together: the parsed one, and 0, 0.0
// or the empty text in the others.
struct ModValData {
    bool valid = false;
    std::int32_t int_value = 0;
    double double_value = 0.0;
    std::string string_value;
};

// A marked constant's record, kept by its marking side for the whole run.
struct ModValRecord {
    // Set until the value is registered.
    bool unregistered = true;
    // The value's data once registered; owned by the table.
    ModValData* data = nullptr;
    // The source file's path followed directly by "ordinal,line": an ordinal
    // that grows with the mark's position in its file, and the mark's line.
    const char* tag = "";
};

// Every mark of the program and what a reparse knows of their files.
class ModValTable {
public:
    // A marked constant makes itself known (at start-up, before any reparse).
    // The record must live as long as the table.
    void AddMark(ModValRecord* record);

    // Registers a value on its first use (or at the first reparse that finds
    // it): marks its file as used and gives the record its data.
    ModValData* Register(ModValRecord* record);

    // Reads every used source file again and writes the values of its marks.
    // True when at least one of those files changed since the latest seen
    // time (at first, the executable's modification time); false after an
    // error box or the box that warns that no file changed.
    bool Reparse();

    // Identifiers the integer reader knows by name; empty unless something
    // adds to it.
    ModValDefineTable& Defines() { return defines_; }

    // Seconds since 1970 of the latest modification seen; 0 before the first
    // reparse.
    std::int64_t LatestSeenTime() const { return latest_seen_; }

private:
    struct Entry {
        ModValRecord* record;
        int line;
    };
    struct SourceFile {
        bool used = false;
        std::map<int, Entry> entries;  // by ordinal
    };

    void FindMarks();
    bool ReparseFile(const std::string& path, SourceFile& file);
    bool ApplyMark(const std::string& path, ModValRecord* record, int line, std::string_view argument);

    std::deque<ModValRecord*> marks_;
    std::map<std::string, SourceFile> files_;  // by path, byte-wise
    std::deque<ModValData> data_;              // kept for the whole run
    ModValDefineTable defines_;
    std::int64_t latest_seen_ = 0;
};

// The process's table.
ModValTable& TheModValTable();

// The process's table: Register, Reparse, AddMark.
ModValData* RegisterModVal(ModValRecord* record);
bool ReparseModVals();
void AddModValMark(ModValRecord* record);

// What the reparse debug key needs of the application.
class ModValKeyHost {
public:
    virtual ~ModValKeyHost() = default;
    // The system's default beep.
    virtual void Beep() = 0;
    // Forgets which keys are held (a box was shown while keys were down).
    virtual void ClearHeldKeys() = 0;
};

// The reparse debug key (Alt+R): reparses the process's table; beeps when a
// file changed, else clears the held keys.
void HandleReparseKey(ModValKeyHost& host);

}  // namespace Pyxa
