#include "game/playing/level_file_error.h"

#include <optional>

#include "foundation/files/file_object.h"
#include "foundation/ini/ini_text.h"
#include "foundation/threads/locks.h"

std::string LevelFileError::Text() const {
    if (line > 0) return file + "(" + std::to_string(line) + "): " + message;
    return file + ": " + message;
}

namespace LevelFiles {

namespace {

// Level files are small; a larger one is not read for its line numbers.
constexpr std::uint32_t kMaxReadSize = 4u << 20;

std::optional<std::string> ReadFileText(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(path));
    if (!KrFileLockedIsOpen(file)) return std::nullopt;
    const std::uint32_t size = KrFileLockedGetSize(file);
    if (size > kMaxReadSize) return std::nullopt;
    std::string text(size, '\0');
    // The lock is held over both Seek and Read, so that no other holder of it can move the file
    // position between them.
    CSectionGuard lock(FileLock());
    file->Seek(0, kSeekFromStart);
    const std::size_t read = size == 0 ? 0 : file->Read(text.data(), 1, size);
    // A short read cuts the text to what arrived, so the zero filling is not scanned as lines.
    text.resize(read);
    return text;
}

// Comment marks count only at the start of the line after blanks and tabs; "a=1 ;x" is still a
// text line.
bool IsTextLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const std::string_view rest = line.substr(first);
    return rest.front() != ';' && rest.substr(0, 2) != "//";
}

// Calls visit(line number, line) for every line of the named section until
// it answers true; returns that line number or 0.
template <typename Visit>
int ScanSection(const std::string& path, std::string_view section, Visit visit) {
    const std::optional<std::string> text = ReadFileText(path);
    if (!text) return 0;
    const bool global = KrIniText::EqualsNoCase(section, KrIniText::kGlobalSectionName);
    bool inside = global;
    int number = 0;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) end = text->size();
        const std::string_view line(text->data() + start, end - start);
        // Blank lines, comments and headers are counted too, which keeps the number equal to the
        // one an editor shows.
        ++number;
        // A CR LF pair ends one line.
        start = end + ((end + 1 < text->size() && (*text)[end] == '\r' && (*text)[end + 1] == '\n') ? 2 : 1);
        // Only a bracket in the first column makes a header; an indented one is passed on as an
        // ordinary line.
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            // Without a closing bracket the rest of the line is the name. For "[Goals]" close is
            // 6, and the length 5 gives "Goals".
            const std::string_view name = line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
            // The next header ends the search, so a later section of the same name is not looked
            // at.
            if (inside && !global) return 0;
            if (global) return 0;
            inside = KrIniText::EqualsNoCase(name, section);
            continue;
        }
        if (inside && visit(line)) return number;
    }
    return 0;
}

}  // namespace

int SectionLineNumber(const std::string& path, std::string_view section, int textLine) {
    if (textLine < 0) return 0;
    int seen = 0;
    return ScanSection(path, section, [&](std::string_view line) {
        if (!IsTextLine(line)) return false;
        // Compares before counting: textLine 2 matches the third text line, when seen is already
        // 2.
        return seen++ == textLine;
    });
}

int KeyLineNumber(const std::string& path, std::string_view section, std::string_view key) {
    return ScanSection(path, section, [&](std::string_view line) {
        if (!IsTextLine(line)) return false;
        return KrIniText::EqualsNoCase(KrIniText::SplitKeyLine(line).key, key);
    });
}

std::string DocumentPath(const KrInifile& file) {
    const KrInifile::INIFILE* document = file.GetDocument();
    return document != nullptr ? std::string(document->GetPath()) : std::string();
}

LevelFileError ErrorAt(const KrInifile& file, const std::string& shownPath, std::string_view section, int textLine,
                       std::string message) {
    // shownPath only goes into the message; the file that is scanned is the document's own path.
    return LevelFileError{shownPath, SectionLineNumber(DocumentPath(file), section, textLine), std::move(message)};
}

LevelFileError ErrorAtKey(const KrInifile& file, const std::string& shownPath, std::string_view section,
                          std::string_view key, std::string message) {
    return LevelFileError{shownPath, KeyLineNumber(DocumentPath(file), section, key), std::move(message)};
}

}  // namespace LevelFiles
