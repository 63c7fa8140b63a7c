#pragma once
// The content manifest: every picture, font, sound and piece of music the
// game loads, one entry per line ("<kind> <path> key=value ...", see the
// header of content/manifest.txt).  The build's generator and the tests read
// the same file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Content {

enum class Kind { Image, Font, Sound, Music, Data };

struct ManifestEntry {
    Kind kind = Kind::Image;
    std::string path;  // as the program spells it, relative to its root
    std::map<std::string, std::string> params;
    int line = 0;

    // The param, or empty.
    std::string Param(const std::string& key) const;
    // Width from size=WxH; nothing for size=*xH (fonts) or without size.
    std::optional<std::int32_t> Width() const;
    std::optional<std::int32_t> Height() const;
    // Tile rows and columns from grid=RxC; 1 x 1 without grid.
    std::int32_t Rows() const;
    std::int32_t Columns() const;
    // The alpha file's path, or empty.
    std::string Alpha() const { return Param("alpha"); }
    // The font's character list with its escapes (\n, \s, \\) undone.
    std::string Chars() const;
    bool IsPicture() const { return kind == Kind::Image || kind == Kind::Font; }
    bool IsSound() const { return kind == Kind::Sound || kind == Kind::Music; }
    // Whether the file sits in the program's root folder itself (folder=root),
    // loose beside the packed archive, rather than in its kind's folder.
    bool InRootFolder() const { return Param("folder") == "root"; }
};

class Manifest {
public:
    // Reads the file; false with a message naming the line when it is
    // missing or a line is malformed (unknown kind, a field without '=', a
    // missing recipe, a path listed twice).
    bool Load(const std::string& path, std::string* error);
    // The same from text.
    bool Parse(const std::string& text, std::string* error);

    const std::vector<ManifestEntry>& Entries() const { return entries_; }
    // The entry of a path, separators and letter case ignored; null when absent.
    const ManifestEntry* Find(const std::string& path) const;

private:
    std::vector<ManifestEntry> entries_;
    std::map<std::string, std::size_t> index_;
};

// "Pictures" for pictures and fonts, "Sounds" for sounds and music.
const char* RootFolder(Kind kind);

// Where one of the entry's files (its path or its alpha file) sits below the
// program's root: in its kind's folder, or in the root itself.
std::string ProgramPath(const ManifestEntry& entry, const std::string& file);

// The key Find compares: '\' becomes '/', ASCII letters lower case.
std::string PathKey(const std::string& path);

// Undoes the manifest's escapes: \n line feed, \s blank, \\ backslash.
std::string Unescape(const std::string& text);

}  // namespace Content
