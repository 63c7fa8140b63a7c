/*
 * Reads a linker map into two ordered tables, symbols and source lines, and uses them to rewrite
 * section:offset addresses in a report. Text flows from ReadMapFile through ParseMapFile, which
 * hands MapReader one line at a time; the reader keeps the current source name between calls, so
 * lines must arrive in file order. AnnotateWithMap then looks addresses up with AtOrBelow, which
 * relies on keys sorted by section first and offset second. Input that does not fit the expected
 * columns is skipped without an error.
 */
#include "framework/app/crash_map_file.h"

#include <algorithm>
#include <cstdio>

#include "foundation/text/kr_string.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace Pyxa {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly `digits` hexadecimal digits at `at`.
bool ParseHex(const std::string& text, std::size_t at, std::size_t digits, std::uint32_t* value) {
    // On failure *value keeps its old content. More than 8 digits would push the leading ones out
    // of the 32 bits.
    if (at + digits > text.size()) return false;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = HexValue(text[at + i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}

// A decimal number in the field (blanks around it allowed).
bool ParseDecimalField(const std::string& text, std::size_t at, std::size_t width, int* value) {
    std::size_t i = at;
    const std::size_t end = at + width;
    while (i < end && text[i] == ' ') ++i;
    if (i == end || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // Testing after each digit keeps v far from overflowing and the result within int.
        if (v > 0x7FFFFFFF) return false;
        ++i;
    }
    while (i < end && text[i] == ' ') ++i;
    if (i != end) return false;
    *value = static_cast<int>(v);
    return true;
}

struct MapReader {
    MapFile map;
    std::string source;
    bool hasSource = false;

    void Line(std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Counted from 0, a symbol line has the section in columns 1 to 4, the offset in 6 to 13
        // and the name from 21 up to the next blank; without that blank no symbol is stored. A
        // repeated address replaces the earlier name.
        if (line.size() > 22 && line[5] == ':') {
            std::uint32_t section = 0, offset = 0;
            if (ParseHex(line, 1, 4, &section) && ParseHex(line, 6, 8, &offset) && line[20] == ' ') {
                const std::size_t space = line.find(' ', 22);
                if (space != std::string::npos && map.symbols.size() < kMaxMapEntries) {
                    map.symbols[{section, offset}] = line.substr(21, space - 21);
                }
            }
        }
        if (line.compare(0, 12, "Line numbers") == 0) {
            const std::size_t open = line.find('(');
            const std::size_t close = line.rfind(')');
            // Without a '(' both ends fall on the end of the line and the source name becomes
            // empty.
            const std::size_t start = open == std::string::npos ? line.size() : open + 1;
            const std::size_t end = (close == std::string::npos || close < start) ? line.size() : close;
            source = line.substr(start, end - start);
            hasSource = true;
            return;
        }
        if (hasSource && line.size() == 80) {
            // Four entries of 20 characters: line number in 0 to 5, section in 7 to 10, offset in
            // 12 to 19. An entry that does not parse is left out and the others still count.
            for (std::size_t entry = 0; entry < 80; entry += 20) {
                int number = 0;
                std::uint32_t section = 0, offset = 0;
                if (ParseDecimalField(line, entry, 6, &number) && ParseHex(line, entry + 7, 4, &section) &&
                    ParseHex(line, entry + 12, 8, &offset) && map.lines.size() < kMaxMapEntries) {
                    map.lines[{section, offset}] = MapSourceLine{source, number};
                }
            }
        }
    }
};

template <typename Table>
typename Table::const_iterator AtOrBelow(const Table& table, std::uint32_t section, std::uint32_t offset) {
    // The key before the first greater one is the nearest at or below: with offsets 0x10 and 0x40
    // in a section, 0x35 finds 0x10. A neighbour from a lower section counts as no match.
    auto it = table.upper_bound({section, offset});
    if (it == table.begin()) return table.end();
    --it;
    return it->first.first == section ? it : table.end();
}

}  // namespace

MapFile ParseMapFile(const std::string& text) {
    MapReader reader;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        // A line longer than the reader's buffer is read in pieces.
        while (end - at > kMaxMapLineLength - 1) {
            // A line of 5000 characters reaches the reader as pieces of 4095 and 905, each parsed
            // as a line of its own.
            reader.Line(text.substr(at, kMaxMapLineLength - 1));
            at += kMaxMapLineLength - 1;
        }
        reader.Line(text.substr(at, end - at));
        at = end;
    }
    // A member is not moved implicitly on return; without std::move both tables would be copied.
    return std::move(reader.map);
}

std::string FindMapFile(const std::string& folder) {
    for (const platform::DirectoryEntry& entry : platform::ListDirectory(folder)) {
        if (entry.is_directory || entry.name.size() < 4) continue;
        if (KrString::EqualsNoCase(entry.name.substr(entry.name.size() - 4), ".map")) {
            return folder.empty() || folder.back() == '/' ? folder + entry.name : folder + "/" + entry.name;
        }
    }
    return std::string();
}

MapFile ReadMapFile(const std::string& path) {
    std::FILE* file = platform::OpenStream(path, "rb");
    if (file == nullptr) return MapFile();
    std::string text;
    char buffer[65536];
    while (text.size() < kMaxMapFileBytes) {
        const std::size_t want = std::min(sizeof buffer, kMaxMapFileBytes - text.size());
        const std::size_t n = std::fread(buffer, 1, want, file);
        // End of file and a read error both stop the loop; what was read until then is parsed.
        if (n == 0) break;
        text.append(buffer, n);
    }
    std::fclose(file);
    return ParseMapFile(text);
}

std::string UndecoratedMapName(const std::string& name) {
    if (name.compare(0, 2, "_Z") != 0) return name;
    return platform::DemangledTypeName(name.c_str());
}

std::string AnnotateWithMap(const std::string& report, const MapFile& map) {
    std::string out;
    std::size_t copied = 0;
    // Each colon is tried as the middle of an address. Where one fails, its text stays pending
    // behind copied and goes out with the next replacement or the final append.
    for (std::size_t colon = report.find(':'); colon != std::string::npos; colon = report.find(':', colon + 1)) {
        std::uint32_t section = 0, offset = 0;
        if (colon < 4 || !ParseHex(report, colon - 4, 4, &section) || !ParseHex(report, colon + 1, 8, &offset)) {
            continue;
        }
        const std::size_t start = colon - 4;
        if (start < copied) continue;  // overlaps text already replaced
        auto symbol = AtOrBelow(map.symbols, section, offset);
        if (symbol == map.symbols.end()) continue;
        out.append(report, copied, start - copied);
        out += UndecoratedMapName(symbol->second);
        char number[64];
        // The section already matches, so this cannot wrap. A symbol at 0001:00001000 turns
        // 0001:00001024 into its name and "+0x24".
        const std::uint32_t distance = offset - symbol->first.second;
        if (distance != 0) {
            std::snprintf(number, sizeof number, "+0x%X", distance);
            out += number;
        }
        auto line = AtOrBelow(map.lines, section, offset);
        if (line != map.lines.end()) {
            std::snprintf(number, sizeof number, " line %d +0x%X", line->second.line, offset - line->first.second);
            out += "\r\n    " + line->second.file + number;
        }
        // An address takes 4 + 1 + 8 = 13 characters. The loop searches from colon + 1, so it
        // resumes right behind the replaced text.
        copied = start + 13;
        colon = copied - 1;
    }
    out.append(report, copied, std::string::npos);
    return out;
}

}  // namespace Pyxa
