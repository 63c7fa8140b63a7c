#pragma once
// The program's ".map" file (the linker's list of symbols by section and
// offset, and of source lines) and the annotation it gives a crash report:
// every "SSSS:OOOOOOOO" address in the report becomes the nearest symbol
// at or below it, and the source line when the map lists lines.
//
// The map is outside data: lines are read up to 4096 characters, the file
// up to kMaxMapFileBytes and each table up to kMaxMapEntries entries; what
// lies beyond is ignored, so a damaged or huge map never harms the report.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Pyxa {

inline constexpr std::size_t kMaxMapLineLength = 4096;
inline constexpr std::size_t kMaxMapFileBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxMapEntries = 1000000;

struct MapSourceLine {
    std::string file;
    int line = 0;
};

struct MapFile {
    using Key = std::pair<std::uint32_t, std::uint32_t>;  // (section, offset)
    std::map<Key, std::string> symbols;
    std::map<Key, MapSourceLine> lines;
};

// Reads the map's text.
MapFile ParseMapFile(const std::string& text);

// The first file whose name ends in ".map" (any letter case) in the
// folder, by byte order of names; empty when there is none.
std::string FindMapFile(const std::string& folder);

// Reads the file (at most kMaxMapFileBytes of it); an unreadable file gives
// an empty map.
MapFile ReadMapFile(const std::string& path);

// The report with its addresses replaced as described above.
std::string AnnotateWithMap(const std::string& report, const MapFile& map);

// A linker's decorated name made readable; the name itself when it is not
// a decorated one.
std::string UndecoratedMapName(const std::string& name);

}  // namespace Pyxa
