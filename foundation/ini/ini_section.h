#pragma once
// Typed access to one section of an INI document.
//
// A section handle pairs a document handle (with its write-through flag)
// with a section name; the section need not exist.  Reads go through
// KrInifile::GetString, writes through KrInifile::SetString, so a write on a
// write-through handle saves the file at once.
//
// Texts: integers may be written as expressions of "0123456789()+-/*" only
// (no blanks inside: "1+2" is 3, "1 + 2" is not a number); booleans read
// "TRUE" (any case) and "1" as true, "FALSE" (any case) and "0" as false, and
// are written as "1" and "0".

#include "foundation/ini/ini_file.h"

class KrInifile::SectionHandle {
public:
    // A private empty document and the section "INVALID INVALID INVALID":
    // reads give empty values, writes never reach a file.
    SectionHandle();

    static SectionHandle Open(const KrInifile& file, const std::string& section_name);

    // Refers to the source's document with the source's write-through flag;
    // the section name stays.
    void AssignFile(const SectionHandle& source);
    void AssignFile(const KrInifile& source);
    // The same, for callers that name the destination: returns it.
    static SectionHandle& AssignFile(SectionHandle& destination, const SectionHandle& source);

    KrString GetString(const std::string& key) const;
    // The value as an integer expression; default_value when the key is
    // missing, empty, blank or holds a character outside "0123456789()+-/*".
    int GetInt(const std::string& key, int default_value = 0) const;
    // The value as a plain decimal number (Kr::ParsePlainDecimal), as the
    // program writes numbers it stores; default_value for anything else.
    // For data a player's files hold: reading it costs no more than its
    // eleven characters.
    int GetDecimal(const std::string& key, int default_value = 0) const;
    // True for "TRUE"/"1", false for "FALSE"/"0"; default_value for anything
    // else, an empty or blank value and a missing key.
    bool GetBool(const std::string& key, bool default_value = false) const;
    // The section's lines without comments and blank lines.
    KrString GetText() const;
    KrString GetSectionName() const { return section_; }
    // The document's path; empty without a document.
    KrString GetPath() const;

    bool SetString(const std::string& key, const std::string& text) const;
    // Writes n with "%d".
    bool SetInt(const std::string& key, int n) const;
    // Writes "1" or "0".
    bool SetBool(const std::string& key, bool b) const;

    const KrInifile& GetFile() const { return file_; }

private:
    SectionHandle(KrInifile file, std::string section) : file_(std::move(file)), section_(std::move(section)) {}

    KrInifile file_;
    KrString section_;
};
