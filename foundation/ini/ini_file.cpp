#include "foundation/ini/ini_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "foundation/files/file_object.h"
#include "foundation/ini/ini_protect.h"
#include "foundation/files/path.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/write_behind.h"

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

// Held saves: the depth, and the documents changed since their last save
// was queued or whose last save failed.  Under FileLock().
int g_hold_depth = 0;
std::vector<SMARTPTR<Document>>& Unsaved() {
    static auto* unsaved = new std::vector<SMARTPTR<Document>>();
    return *unsaved;
}
void MarkUnsaved(Document* document) {
    auto& unsaved = Unsaved();
    for (const auto& d : unsaved)
        if (d.Get() == document) return;
    unsaved.emplace_back(document);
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
        document->file_text_ = std::move(*content);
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
    if (!file.write_through_) return true;
    {
        CSectionGuard lock(FileLock());
        if (g_hold_depth > 0) {
            if (!file.document_->path_.empty() && !file.document_->unreadable_) MarkUnsaved(file.document_.Get());
            return true;
        }
    }
    return Save(file);
}

namespace {

std::atomic<std::uint32_t> g_save_error{0};

}  // namespace

// Records how a save of the text ended.  Under FileLock().
void KrInifile::FinishSaveLocked(INIFILE& document, const std::string& text, bool saved, std::uint32_t error) {
    if (saved) {
        document.file_text_ = text;
        document.save_error_ = 0;
        // Every failure of other documents told; this one's is over.
        bool other_failed = false;
        for (const auto& d : Unsaved()) other_failed = other_failed || (d.Get() != &document && d->save_error_ != 0);
        if (!other_failed) g_save_error.store(0);
        return;
    }
    document.save_error_ = error ? error : platform::ERROR_CANTWRITE;
    document.failed_text_ = text;
    document.failed_at_ = std::chrono::steady_clock::now();
    g_save_error.store(document.save_error_);
}

const std::optional<std::string>& KrInifile::ExpectedTextLocked(const INIFILE& document) {
    return document.queued_text_ ? document.queued_text_ : document.file_text_;
}

namespace {

bool WriteText(const std::string& path, const std::string& text, std::uint32_t& error) {
    platform::SetLastError(platform::ERROR_SUCCESS);
    const bool saved = ReplaceFile(path, text);
    error = saved ? platform::ERROR_SUCCESS : platform::GetLastError();
    return saved;
}

}  // namespace

bool KrInifile::Save(const KrInifile& file) {
    if (!file.document_) return false;
    // A held save of the file still on its way goes first.
    platform::FinishQueuedWrites();
    CSectionGuard lock(FileLock());
    INIFILE& document = *file.document_;
    if (document.path_.empty() || document.unreadable_) return false;
    const std::string text = KrIniText::Serialize(document.sections_);
    auto& unsaved = Unsaved();
    std::erase_if(unsaved, [&](const SMARTPTR<Document>& d) { return d.Get() == &document; });
    if (document.file_text_ == text && platform::PathExists(document.path_)) return true;
    std::uint32_t error = 0;
    bool saved = false;
    platform::RunWriteNow(document.path_, [&] { saved = WriteText(document.path_, text, error); });
    FinishSaveLocked(document, text, saved, error);
    return saved;
}

void KrInifile::HoldSaves() {
    CSectionGuard lock(FileLock());
    ++g_hold_depth;
}

void KrInifile::ReleaseSaves() {
    {
        CSectionGuard lock(FileLock());
        if (g_hold_depth > 0) --g_hold_depth;
        if (g_hold_depth > 0) return;
    }
    CommitSaves(true);
}

void KrInifile::CommitSaves(bool retry_failed) {
    std::vector<SMARTPTR<Document>> taken;
    bool held = false;
    {
        CSectionGuard lock(FileLock());
        taken.swap(Unsaved());
        held = g_hold_depth > 0;
    }
    const bool behind = held && platform::WriteBehindOn();
    for (SMARTPTR<Document>& document : taken) {
        std::string path;
        std::string text;
        std::uint64_t number = 0;
        {
            CSectionGuard lock(FileLock());
            path = document->path_;
            text = KrIniText::Serialize(document->sections_);
            // Compared with what the saves still on their way leave: a change
            // undone while its save waits for the disk is saved undone.
            if (ExpectedTextLocked(*document) == text && platform::PathExists(path)) continue;
            if (document->save_error_ != 0 && !retry_failed && text == document->failed_text_ &&
                std::chrono::steady_clock::now() - document->failed_at_ < std::chrono::seconds(5)) {
                MarkUnsaved(document.Get());  // nothing new since it failed: tried again a little later
                continue;
            }
            document->queued_text_ = text;
            number = ++document->queued_saves_;
        }
        auto write = [document, path, text, number] {
            std::uint32_t error = 0;
            const bool saved = WriteText(path, text, error);
            CSectionGuard lock(FileLock());
            FinishSaveLocked(*document, text, saved, error);
            if (number == document->queued_saves_) document->queued_text_.reset();
            if (!saved) MarkUnsaved(document.Get());  // its changes are saved later
        };
        // Without a writer it is saved at once, here.
        if (!platform::QueueWrite(path, write)) {
            platform::RunWriteNow(path, write);
        } else if (!behind) {
            platform::FinishQueuedWrites();
        }
    }
    // The last references go outside the lock: a document may end here.
    taken.clear();
}

std::uint32_t KrInifile::SaveError() { return g_save_error.load(); }

void KrInifile::AbandonUnsaved(const std::function<bool(const std::string& path)>& which) {
    std::vector<SMARTPTR<Document>> dropped;
    {
        CSectionGuard lock(FileLock());
        auto& unsaved = Unsaved();
        bool failed = false;
        for (auto it = unsaved.begin(); it != unsaved.end();) {
            if (!which || which((*it)->path_)) {
                (*it)->save_error_ = 0;
                dropped.push_back(std::move(*it));
                it = unsaved.erase(it);
            } else {
                failed = failed || (*it)->save_error_ != 0;
                ++it;
            }
        }
        if (!failed) g_save_error.store(0);
    }
    // The last references go outside the lock.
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
