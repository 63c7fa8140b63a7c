#include "game/playing/chatter_check.h"

#include <algorithm>
#include <set>

#include "foundation/files/file_object.h"
#include "foundation/threads/locks.h"

namespace ChatterCheck {

namespace {

constexpr const char* kFile = "config\\rockon_chatter.ini";

// Small letters are not accepted in phrases, whereas section names are put in capitals before they
// are compared.
bool IsBalloonChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           std::string_view(".,!?'-:()&").find(c) != std::string_view::npos;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view TrimLine(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

const std::vector<std::string>& RequiredKeys() {
    static const std::vector<std::string> keys = {"HELLO",   "HELLO_GLUTTON",       "FAILED_TO_EAT", "MINER_HELLO",
                                                  "FIRST_STACKED", "STACKED", "SECOND_LAST_STACKED",
                                                  "ABOUT_TO_DIE", "RANDOM_CHITCHAT"};
    return keys;
}

std::vector<LevelFileError> Check(std::string_view text, const std::string& shownPath) {
    std::vector<LevelFileError> errors;
    const auto error = [&](int line, std::string message) {
        // The list stops growing at 100 entries, but the reading goes on; later messages are
        // dropped, those about missing sections included.
        if (errors.size() < 100) errors.push_back(LevelFileError{shownPath, line, std::move(message)});
    };
    if (text.size() > kMaxFileSize) {
        error(0, "the file is larger than " + std::to_string(kMaxFileSize) + " bytes");
        return errors;
    }
    std::set<std::string> withPhrases;
    std::set<std::string> seen;
    std::string section;
    bool inSection = false;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        // A "\r\n" pair is one line end, while a lone '\r' or '\n' is one by itself, so the
        // numbers stay right for each style. In "a\r\nb" the first line ends at 1 and the next
        // starts at 3. For a last line without an end, start passes the size and the loop stops.
        start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        ++number;
        const std::string_view line = TrimLine(raw);
        if (line.empty() || line.front() == ';' || line.substr(0, 2) == "//") continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                error(number, "the section header has no closing ]");
                // Phrases after a broken header must not count for the section before it, so each
                // is reported as standing outside.
                inSection = false;
                continue;
            }
            // The name is trimmed and put in capitals, so "[ hello ]" matches the key HELLO. Text
            // after the ] is ignored.
            section = Upper(TrimLine(line.substr(1, close - 1)));
            if (section.empty()) error(number, "the section has no name");
            if (!section.empty() && !seen.insert(section).second)
                error(number, "section [" + section + "] comes a second time; the balloons read only the first");
            inSection = !section.empty();
            continue;
        }
        if (!inSection) {
            error(number, "a phrase stands outside any [SECTION]");
            continue;
        }
        // Recorded before the phrase is examined, so a section whose only phrase is faulty is not
        // also reported as missing.
        withPhrases.insert(section);
        std::vector<std::string_view> parts;
        const std::size_t br = line.find("<BR>");
        if (br == std::string_view::npos) {
            parts.push_back(line);
        } else {
            parts.push_back(line.substr(0, br));
            parts.push_back(line.substr(br + 4));
            if (parts.back().find("<BR>") != std::string_view::npos)
                error(number, "a phrase has more than one <BR>; a balloon shows two lines");
        }
        // Both errors leave the loop, so a phrase gets at most one of them, even when both of its
        // halves are bad.
        for (const std::string_view part : parts) {
            if (part.size() > kMaxBalloonLine) {
                error(number, "a balloon line is longer than " + std::to_string(kMaxBalloonLine) +
                                  " characters; split it with <BR>");
                break;
            }
            const auto bad = std::find_if_not(part.begin(), part.end(), [](char c) { return IsBalloonChar(c); });
            // A further <BR> was reported above, so its '<' is not reported again as a bad
            // character. A "<br>" in small letters splits nothing, and its '<' does count as bad.
            if (bad != part.end() && (part.substr(static_cast<std::size_t>(bad - part.begin()), 4) != "<BR>")) {
                error(number, "a phrase holds a character the balloon font lacks (capitals, digits and . , ! ? ' - : ( ) & only)");
                break;
            }
        }
    }
    for (const std::string& key : RequiredKeys())
        if (!withPhrases.contains(key)) error(0, "section [" + key + "] is missing or has no phrase");
    return errors;
}

// The root is joined to the path as it stands, so a root that is not empty must end with its own
// separator.
std::vector<LevelFileError> CheckFile(const std::string& rootDir) {
    const FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(rootDir + kFile));
    if (!KrFileLockedIsOpen(file)) return {LevelFileError{kFile, 0, "the file cannot be opened"}};
    const std::uint32_t size = KrFileLockedGetSize(file);
    if (size > kMaxFileSize) return {LevelFileError{kFile, 0, "the file is larger than " + std::to_string(kMaxFileSize) + " bytes"}};
    std::string text(size, '\0');
    {
        // The lock spans both the seek and the read, so no other holder of it can move the file
        // position in between.
        CSectionGuard lock(FileLock());
        file->Seek(0, kSeekFromStart);
        const std::size_t read = size == 0 ? 0 : file->Read(text.data(), 1, size);
        // A short read cuts the text to what arrived; otherwise the zero bytes left over would be
        // checked as phrase text.
        text.resize(read);
    }
    return Check(text, kFile);
}

}  // namespace ChatterCheck
