#include "foundation/ini/ini_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "foundation/files/file_object.h"
#include "foundation/ini/ini_protect.h"
#include "foundation/files/path.h"
#include "platform/files.h"

namespace {

using KrIniText::SectionList;
using Document = KrInifile::INIFILE;

// Full path -> document.  Holds no references: a document is listed from its
// creation by an open until its destructor.  Never destroyed, so documents
// released at exit can still leave it.
std::multimap<std::string, Document*>& Cache() {
    static auto* cache = new std::multimap<std::string, Document*>();
    return *cache;
}

std::atomic<IniRootDirSource> g_root_dir_source{nullptr};

// A counted reference to a cached document that is still alive.
SMARTPTR<Document> TakeIfAlive(Document* document) {
    if (!document->TryAddRef()) return {};
    return SMARTPTR<Document>::Adopt(document);
}

// The cached document of the key, or of another spelling of the same file
// (then listed under this key too).
SMARTPTR<Document> FindCached(const std::string& key) {
    auto& cache = Cache();
    for (auto [it, end] = cache.equal_range(key); it != end; ++it) {
        if (auto document = TakeIfAlive(it->second)) return document;
    }
    for (auto& [cached_key, document] : cache) {
        if (!Path::SameFile(document->GetPath(), key)) continue;
        if (auto alive = TakeIfAlive(document)) {
            cache.emplace(key, document);
            return alive;
        }
    }
    return {};
}

// The whole content of an open file, or nothing when it has bytes that
// cannot be read.  Read in pieces, so a size the file does not live up to
// never costs memory.
std::optional<std::string> ReadWhole(IFILE_POINTER& file) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t size = file.GetSize();
    std::string content;
    while (content.size() < size) {
        const std::size_t old_size = content.size();
        content.resize(old_size + std::min(kPiece, size - old_size));
        const std::size_t read = file.Read(content.data() + old_size, 1, content.size() - old_size);
        content.resize(old_size + read);
        if (read == 0) break;
    }
    // A read that fails part way gives no document: a part of the file is
    // never taken for the whole (and so never written back short).
    if (content.size() < size) return std::nullopt;
    return content;
}

// Replaces the file at path with content: a temporary file in the same
// folder, renamed over the old file once it is complete, with the old file's
// permissions.  An existing file that cannot be opened for writing is left
// alone (false).
bool ReplaceFile(const std::string& path, const std::string& content) {
    const bool exists = platform::PathExists(path);
    if (exists) {
        std::FILE* existing = platform::OpenStream(path, "r+b");
        if (!existing) return false;
        std::fclose(existing);
    }
    // A save killed before its rename left its temporary file; documents
    // are saved one at a time under the file lock, so any found is stale.
    platform::RemoveStaleTempFilesBeside(path);
    std::string temp_path;
    std::FILE* temp = platform::CreateTempFileBeside(path, &temp_path);
    if (!temp) return false;
    if (exists) {
        std::error_code ignored;
        const auto old_status = std::filesystem::status(platform::ResolvePath(path), ignored);
        std::filesystem::permissions(temp_path, old_status.permissions(), ignored);
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), temp) == content.size();
    const bool flushed = platform::SyncStream(temp);
    const bool closed = std::fclose(temp) == 0;
    if (written && flushed && closed && platform::RenameFile(temp_path, path)) return true;
    platform::RemoveFile(temp_path);
    return false;
}

}  // namespace

// --- Documents ---------------------------------------------------------------

KrInifile::INIFILE::~INIFILE() {
    CSectionGuard lock(FileLock());
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
        it = it->second == this ? cache.erase(it) : std::next(it);
    }
}

KrString KrInifile::INIFILE::GetPath() const {
    CSectionGuard lock(FileLock());
    return path_;
}

void Kr::SetIniRootDirSource(IniRootDirSource source) { g_root_dir_source.store(source); }

// --- Opening -----------------------------------------------------------------

KrInifile KrInifile::OpenEx(const char* path, bool archive_first, bool write_through) {
    KrInifile handle;
    handle.write_through_ = write_through ? 1 : 0;
    if (!path) return handle;

    KrString file_path = path;
    const IniRootDirSource root_dir = g_root_dir_source.load();
    if (root_dir && Path::IsRelative(file_path)) file_path = root_dir() + file_path;

    CSectionGuard lock(FileLock());
    const KrString key = Path::FullPath(file_path);

    handle.document_ = FindCached(key);
    if (handle.document_) return handle;

    auto* document = new INIFILE(key);
    handle.document_ = document;
    Cache().emplace(key, document);

    // The document is read-only input here: saving never goes through this
    // handle, so a file without write permission still loads.
    const FileHandle file =
        archive_first ? Kr::OpenFileArchiveFirst(kOpenReadOnly, key) : OpenFileObject(kOpenReadOnly, key);
    if (!file || !file->IsOpen()) {
        document->sections_.push_back({KrIniText::kGlobalSectionName, {}});
        document->unreadable_ = platform::PathExists(key);
        return handle;
    }
    file->Seek(0, kSeekFromStart);
    if (auto content = ReadWhole(*file)) {
        document->sections_ = KrIniText::Parse(*content);
    } else {
        document->sections_.push_back({KrIniText::kGlobalSectionName, {}});
        document->unreadable_ = true;
    }
    return handle;
}

KrInifile KrInifile::Open(const char* path) { return OpenEx(path, true, false); }

KrInifile KrInifile::OpenString(const std::string& path) { return OpenEx(path.c_str(), true, false); }

KrInifile KrInifile::CreateEmpty() {
    KrInifile handle;
    handle.document_ = new INIFILE(KrString());
    return handle;
}

// --- Keys and sections -------------------------------------------------------

KrString KrInifile::GetString(const KrInifile& file, const char* section, const char* key) {
    if (!section || !key || !file.document_) return KrString();
    std::string name = section;
    const bool is_protected = KrIniProtect::StripPrefix(name);

    CSectionGuard lock(FileLock());
    const SectionList& sections = file.document_->sections_;
    const auto index = KrIniText::FindSection(sections, name);
    if (!index) return KrString();
    const std::string text = KrIniText::WithoutComments(sections[*index].text);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        KrIniText::KeyLine parts = KrIniText::SplitKeyLine(line);
        if (is_protected) {
            parts.key = KrIniProtect::Unscramble(parts.key);
            if (parts.key.empty()) continue;
        }
        if (!KrIniText::EqualsNoCase(parts.key, key)) continue;
        const std::string value = KrIniText::Trim(parts.value);
        return is_protected ? KrIniProtect::OpenValue(value, name) : value;
    }
    return KrString();
}

KrString KrInifile::GetString(const char* section, const char* key, const char* default_value) const {
    KrString value = GetString(*this, section, key);
    if (value.empty() && default_value) return KrString(default_value);
    return value;
}

bool KrInifile::SetString(const KrInifile& file, const char* section, const char* key, const char* value) {
    if (!section || !key) return false;
    std::string name = section;
    std::string stored_key = key;
    std::optional<std::string> stored_value;
    if (value) stored_value = value;
    if (KrIniProtect::StripPrefix(name)) {
        if (stored_value) stored_value = KrIniProtect::SealValue(*stored_value, name);
        stored_key = KrIniProtect::Scramble(stored_key);
    }

    CSectionGuard lock(FileLock());
    if (!file.document_) return false;
    const SectionList& sections = file.document_->sections_;
    const auto index = KrIniText::FindSection(sections, name);
    const std::string old_text = index ? sections[*index].text : std::string();
    if (old_text.empty() && !stored_value) return true;
    return SetSectionText(file, name.c_str(), KrIniText::ReplaceKey(old_text, stored_key, stored_value));
}

KrString KrInifile::GetSectionText(const KrInifile& file, const char* section) {
    if (!file.document_) return KrString();
    CSectionGuard lock(FileLock());
    const SectionList& sections = file.document_->sections_;
    const auto index = KrIniText::FindSection(sections, section ? section : "");
    if (!index) return KrString();
    return KrIniText::WithoutComments(sections[*index].text);
}

bool KrInifile::SetSectionText(const KrInifile& file, const char* section, const std::string& text) {
    if (!file.document_) return false;
    const std::string name = section ? section : "";
    {
        CSectionGuard lock(FileLock());
        SectionList& sections = file.document_->sections_;
        if (const auto index = KrIniText::FindSection(sections, name)) {
            sections[*index].text = text;
        } else {
            sections.push_back({name, text});
        }
    }
    return file.write_through_ ? Save(file) : true;
}

bool KrInifile::Save(const KrInifile& file) {
    if (!file.document_) return false;
    CSectionGuard lock(FileLock());
    const INIFILE& document = *file.document_;
    if (document.path_.empty() || document.unreadable_) return false;
    return ReplaceFile(document.path_, KrIniText::Serialize(document.sections_));
}

bool KrInifile::HasSection(const KrInifile& file, const char* name) {
    if (!file.document_) return false;
    CSectionGuard lock(FileLock());
    return KrIniText::FindSection(file.document_->sections_, name ? name : "").has_value();
}

// --- Section handles ---------------------------------------------------------

KrInifile::SectionHandle KrInifile::GetGlobalSection(const KrInifile& file) {
    return SectionHandle::Open(file, KrIniText::kGlobalSectionName);
}

KrInifile::SectionHandle KrInifile::GetGlobalSection() const { return GetGlobalSection(*this); }

KrInifile::SectionHandle KrInifile::NextSection(SectionCursor& cursor, const KrInifile& file) {
    std::string name;
    {
        CSectionGuard lock(FileLock());
        if (!file.document_ || cursor.index >= file.document_->sections_.size()) return SectionHandle();
        name = file.document_->sections_[cursor.index].name;
        ++cursor.index;
    }
    return SectionHandle::Open(file, name);
}

KrInifile::SectionHandle KrInifile::NextSection(SectionCursor& cursor) const { return NextSection(cursor, *this); }

bool KrInifile::HasNextSection(const SectionCursor& cursor, const KrInifile& file) {
    if (!file.document_) return false;
    CSectionGuard lock(FileLock());
    return cursor.index < file.document_->sections_.size();
}
