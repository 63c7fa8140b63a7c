/*
 * Turns the manifest's text into a list of entries and answers lookups by path. Load reads the
 * whole file and hands it to Parse, which fills entries_ in file order and index_ with each path's
 * key and position, so the two must change together. Fields stay raw strings in params; the
 * accessors parse sizes, grids and escapes on each call, so a bad number shows up there as an
 * absent value or a default, not as a parse error.
 */
#include "content/content_manifest.h"

#include <fstream>
#include <sstream>

namespace Content {

namespace {

// Accepts one to six decimal digits and nothing else, so signs, blanks and '*' give no value. The
// length limit caps the result at 999999, which keeps the multiplication from overflowing.
std::optional<std::int32_t> ParseNumber(const std::string& text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "AxB" split at the 'x'; either part may be unparsable.
std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> ParsePair(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return {std::nullopt, std::nullopt};
    // "160x80" gives 160 and 80, "*x20" gives nothing and 20; in "1x2x3" the second part "2x3" is
    // unparsable.
    return {ParseNumber(text.substr(0, x)), ParseNumber(text.substr(x + 1))};
}

std::optional<Kind> KindOf(const std::string& word) {
    if (word == "image") return Kind::Image;
    if (word == "font") return Kind::Font;
    if (word == "sound") return Kind::Sound;
    if (word == "music") return Kind::Music;
    if (word == "data") return Kind::Data;
    return std::nullopt;
}

}  // namespace

std::string ManifestEntry::Param(const std::string& key) const {
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::optional<std::int32_t> ManifestEntry::Width() const { return ParsePair(Param("size")).first; }
std::optional<std::int32_t> ManifestEntry::Height() const { return ParsePair(Param("size")).second; }

std::int32_t ManifestEntry::Rows() const {
    const auto grid = ParsePair(Param("grid"));
    // A missing or unparsable count becomes 1, but an explicit 0 is passed through, so check
    // before dividing by it.
    return grid.first.value_or(1);
}

std::int32_t ManifestEntry::Columns() const {
    const auto grid = ParsePair(Param("grid"));
    return grid.second.value_or(1);
}

std::string ManifestEntry::Chars() const { return Unescape(Param("chars")); }

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept; before a character other than n or s it is dropped
        // and that character stands for itself.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? '\n' : n == 's' ? ' ' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string PathKey(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

const char* RootFolder(Kind kind) { return kind == Kind::Sound || kind == Kind::Music ? "Sounds" : "Pictures"; }

std::string ProgramPath(const ManifestEntry& entry, const std::string& file) {
    return entry.InRootFolder() ? file : std::string(RootFolder(entry.kind)) + "/" + file;
}

bool Manifest::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    // Entries of an earlier load survive this failure, because they are cleared in Parse.
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

bool Manifest::Parse(const std::string& text, std::string* error) {
    entries_.clear();
    index_.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        // Entries read before the bad line go too, so a failed parse leaves an empty manifest.
        entries_.clear();
        index_.clear();
        return false;
    };
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        std::string head = raw;
        std::string chars;
        bool has_chars = false;
        // chars takes the rest of the line untouched, blanks included, so it has to be the last
        // field. It is cut off before the words are split at white space.
        const auto at = raw.find(" chars=");
        if (at != std::string::npos) {
            head = raw.substr(0, at);
            chars = raw.substr(at + 7);
            has_chars = true;
        }
        std::istringstream words(head);
        std::string kind_word, path, field;
        words >> kind_word >> path;
        const auto kind = KindOf(kind_word);
        if (!kind || path.empty()) return fail("expected '<kind> <path> key=value ...'");
        ManifestEntry entry;
        entry.kind = *kind;
        entry.path = path;
        entry.line = number;
        while (words >> field) {
            const auto eq = field.find('=');
            if (eq == std::string::npos || eq == 0) return fail("'" + field + "' is not key=value");
            // Splits at the first '=', so later ones belong to the value; a repeated key keeps its
            // last value.
            entry.params[field.substr(0, eq)] = field.substr(eq + 1);
        }
        if (has_chars) entry.params["chars"] = chars;
        if (entry.Param("recipe").empty()) return fail("no recipe for " + path);
        const std::string key = PathKey(path);
        if (index_.count(key)) return fail(path + " is listed twice");
        // Stores a position, not a pointer, as the vector may move its entries when it grows.
        index_[key] = entries_.size();
        entries_.push_back(std::move(entry));
    }
    return true;
}

const ManifestEntry* Manifest::Find(const std::string& path) const {
    const auto it = index_.find(PathKey(path));
    // The pointer leads into entries_, so it must not be used after the manifest is parsed again
    // or destroyed.
    return it == index_.end() ? nullptr : &entries_[it->second];
}

}  // namespace Content
