#pragma once
// INI documents: the parsed, shared document (KrInifile::INIFILE) and the
// handle through which the program reads and changes it (KrInifile).
//
// Every handle opened on one file refers to one cached document, so a value
// set through one handle is read through all others at once, before any
// save.  A document is parsed once, when first opened, keeps no file open,
// and leaves the cache when its last handle goes.  Changes reach the file
// only through Save, which handles opened write-through call after every
// change.  Saving writes a temporary file beside the document and renames it
// over the old one, so the old file stays whole until the new one is.
//
// Section and key names compare without regard to ASCII case.  A section name
// that starts with "[^]" addresses the protected form of the section: its
// keys and values are stored scrambled and signed, and a value edited by hand
// reads as empty.  The cache and every document are touched only under
// FileLock().

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/ini/ini_text.h"
#include "foundation/text/kr_string.h"
#include "foundation/files/refs.h"

class KrInifile {
public:
    class INIFILE;
    class SectionHandle;

    // A place in a document's section list, for NextSection.
    struct SectionCursor {
        std::size_t index = 0;
    };

    // A handle on no document; reads give empty values, writes fail.
    KrInifile() = default;

    // Opens the document of the file at path, from the cache when it is
    // there.  A relative path is taken under the application's root folder
    // (see SetIniRootDirSource).  With archive_first the packed archive's
    // entry is read when it has one.  A missing file gives a document with
    // one empty "NO_SECTION" that keeps its path, so Save creates the file;
    // a file that is there but cannot be read gives the same, marked
    // unreadable (INIFILE::IsUnreadable), and Save never writes over it.
    // A null path gives a handle on no document.
    static KrInifile OpenEx(const char* path, bool archive_first, bool write_through);
    // OpenEx with archive first and without write-through.
    static KrInifile Open(const char* path);
    static KrInifile OpenString(const std::string& path);
    // A handle on a new empty document with no path, outside the cache.
    static KrInifile CreateEmpty();

    // The key's value trimmed of blanks; empty when the section, the key or
    // (in a protected section) a valid signature is missing.  Comment lines
    // are invisible; the first line of the key wins.  Null names give empty.
    static KrString GetString(const KrInifile& file, const char* section, const char* key);
    // Sets the key's value, replacing every line of the key (a null value
    // removes them); a missing section is appended at the end.  The result of
    // SetSectionText; false for null names.
    static bool SetString(const KrInifile& file, const char* section, const char* key, const char* value);
    // The section's text without blank lines and comment lines.
    static KrString GetSectionText(const KrInifile& file, const char* section);
    // Replaces the first matching section's text or appends a new section;
    // then saves when the handle is write-through (the save's result), else
    // true.
    static bool SetSectionText(const KrInifile& file, const char* section, const std::string& text);
    // Writes the document to its path now (a document that reads as its file
    // already does is not written); false without a document or path, for
    // a document whose file could not be read, or when the file cannot be
    // written (the document stays changed, SaveError tells why, and the
    // caller decides what becomes of it).
    static bool Save(const KrInifile& file);

    // Held saves: between HoldSaves and its ReleaseSaves (they nest) a
    // change through a write-through handle is made in memory at once and
    // its document saved by CommitSaves (and by the last release), once
    // however many changes it had.  With write-behind on
    // (platform/write_behind.h) a held commit's writes run on the writer's
    // thread; a document that would be saved as its saves already queued
    // leave it is not saved again (so a change undone while its save waits
    // for the disk is saved undone).  A document whose held save fails keeps its changes; it is
    // saved again by the next commit after more changes, one with
    // retry_failed set, or a few seconds later.  A document with changes
    // not yet saved stays in memory until they are.
    static void HoldSaves();
    static void ReleaseSaves();
    static void CommitSaves(bool retry_failed = false);
    // The last save's failure (platform/last_error.h codes: ERROR_DISK_FULL,
    // ERROR_ACCESS_DENIED...), 0 once a save of every failed document
    // reached its file; held or not.
    static std::uint32_t SaveError();
    // Gives up the held changes that could not be saved (at the end of a
    // run, or of files about to be removed or replaced): their documents are
    // no longer saved for them, and their failures are forgotten.  Those of
    // every document, or of the documents whose path `which` accepts.
    static void AbandonUnsaved(const std::function<bool(const std::string& path)>& which = {});

    // Section handles and the section list (see SectionHandle).
    static SectionHandle GetGlobalSection(const KrInifile& file);
    static bool HasSection(const KrInifile& file, const char* name);
    // The handle of the section under the cursor, moving the cursor on; at
    // the end, a default section handle and the cursor stays.
    static SectionHandle NextSection(SectionCursor& cursor, const KrInifile& file);
    // Whether NextSection has a section left to give.
    static bool HasNextSection(const SectionCursor& cursor, const KrInifile& file);

    // The same operations on this handle, for callers that write them so.
    KrString GetString(const char* section, const char* key) const { return GetString(*this, section, key); }
    // The value, or default_value when it is empty.
    KrString GetString(const char* section, const char* key, const char* default_value) const;
    bool SetString(const char* section, const char* key, const char* value) const {
        return SetString(*this, section, key, value);
    }
    KrString GetSectionText(const char* section) const { return GetSectionText(*this, section); }
    bool Save() const { return Save(*this); }
    SectionHandle GetGlobalSection() const;
    bool HasSection(const char* name) const { return HasSection(*this, name); }
    SectionHandle NextSection(SectionCursor& cursor) const;

    INIFILE* GetDocument() const { return document_.Get(); }
    bool IsWriteThrough() const { return write_through_ != 0; }

private:
    static void FinishSaveLocked(INIFILE& document, const std::string& text, bool saved, std::uint32_t error);
    // The text its file will hold once its queued saves have ended.
    static const std::optional<std::string>& ExpectedTextLocked(const INIFILE& document);

    SMARTPTR<INIFILE> document_;
    std::int32_t write_through_ = 0;
};

// One parsed document.  Shared through KrInifile handles.
class KrInifile::INIFILE : public REFS {
public:
    ~INIFILE() override;

    // The full path of its file; empty for a document of no file.
    KrString GetPath() const;
    // Whether its file is there but could not be read (another account's,
    // without read permission, or a read that failed part way): the
    // document starts empty and is never saved, so the file is kept as it is.
    bool IsUnreadable() const { return unreadable_; }

private:
    friend class KrInifile;
    explicit INIFILE(KrString path) : path_(std::move(path)) {}

    KrString path_;
    KrIniText::SectionList sections_;
    bool unreadable_ = false;
    // The text its file holds as far as this process knows (read or
    // written); none while unknown.
    std::optional<std::string> file_text_;
    // The text its last queued save puts in the file, while that save is
    // still to end, and the number of its saves queued so far.
    std::optional<std::string> queued_text_;
    std::uint64_t queued_saves_ = 0;
    // The last save's failure and the text it could not write.
    std::uint32_t save_error_ = 0;
    std::string failed_text_;
    std::chrono::steady_clock::time_point failed_at_;
};

// The application's root folder, for relative document paths.  The
// application installs its source while it exists; without one, paths are
// used as given.
using IniRootDirSource = KrString (*)();
namespace Kr {
void SetIniRootDirSource(IniRootDirSource source);
}  // namespace Kr

#include "foundation/ini/ini_section.h"
