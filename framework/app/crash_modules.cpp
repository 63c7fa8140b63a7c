/*
 * Translates an address of a crashed process into a module, a section with an offset, and a
 * function symbol. ParseModuleMap supplies the mapped ranges; Locate picks the module, converts
 * the run-time address to the link-time address used inside the ELF file, and searches that file's
 * sections and sorted symbols. ReadElfImage gets its bytes through a callback, which ReadElfFile
 * backs with an open file. Images are loaded on first use and cached by path from const methods
 * without a lock, so calls to Locate on one object must not overlap.
 */
#include "framework/app/crash_modules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/system_info.h"

namespace Pyxa {
namespace {

constexpr std::uint32_t kSectionSymbols = 2;          // the full symbol table
constexpr std::uint32_t kSectionDynamicSymbols = 11;  // the exported symbols
// A flag bit of the section header: the section occupies memory at run time.
constexpr std::uint64_t kSectionAllocated = 2;
constexpr std::uint32_t kSegmentLoad = 1;
constexpr std::uint8_t kSymbolFunction = 2;
constexpr std::size_t kMaxSections = 65536;
// Limits the memory that a size field in the file can make ReadSymbols allocate for names.
constexpr std::uint64_t kMaxStringTable = 256ull * 1024 * 1024;

// Copying the bytes avoids misaligned access. The value is taken in the host's byte order, and the
// caller must make sure that the field lies inside the buffer.
template <typename T>
T Field(const unsigned char* bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

bool ParseHexNumber(const std::string& text, std::uint64_t* value) {
    // Sixteen digits fill exactly 64 bits, so a longer number is refused instead of losing its top
    // digits.
    if (text.empty() || text.size() > 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    *value = v;
    return true;
}

// Appends the function symbols in file order; ReadElfImage sorts them afterwards. Both header
// arguments point to 64-byte section headers, with the file offset at byte 24, the size at 32 and
// the entry size at 56. Symbols added before a failed read are kept.
void ReadSymbols(const ElfByteReader& read, std::uint64_t file_size, const unsigned char* table,
                 const unsigned char* strings_header, ElfImage* image) {
    const auto offset = Field<std::uint64_t>(table, 24);
    const auto size = Field<std::uint64_t>(table, 32);
    const auto entry = Field<std::uint64_t>(table, 56);
    const auto strings_offset = Field<std::uint64_t>(strings_header, 24);
    const auto strings_size = Field<std::uint64_t>(strings_header, 32);
    // An entry of at least 24 bytes holds a whole symbol and rules out a division by zero below.
    // Comparing offset first keeps the subtraction from wrapping, as offset + size could.
    if (entry < 24 || offset > file_size || size > file_size - offset) return;
    if (strings_offset > file_size || strings_size > file_size - strings_offset || strings_size > kMaxStringTable) {
        return;
    }
    std::string strings(static_cast<std::size_t>(strings_size), '\0');
    if (!read(strings_offset, strings.size(), strings.data())) return;
    const std::uint64_t count = size / entry;
    unsigned char symbol[24];
    for (std::uint64_t i = 0; i < count && image->symbols.size() < kMaxElfSymbols; ++i) {
        if (!read(offset + i * entry, sizeof symbol, symbol)) return;
        // The low four bits hold the symbol type and the high four its binding: 0x12, a global
        // function, gives 2.
        if ((symbol[4] & 0xF) != kSymbolFunction) continue;
        const auto value = Field<std::uint64_t>(symbol, 8);
        const auto name = Field<std::uint32_t>(symbol, 0);
        // Functions imported from another library are listed with value 0 and have no code here.
        if (value == 0 || name >= strings.size()) continue;
        // A name runs up to its zero byte; one that has none within the table is dropped.
        const std::size_t end = strings.find('\0', name);
        if (end == std::string::npos) continue;
        image->symbols.push_back({value, Field<std::uint64_t>(symbol, 16), strings.substr(name, end - name)});
    }
}

}  // namespace

std::vector<ModuleMapping> ParseModuleMap(const std::string& text) {
    std::vector<ModuleMapping> mappings;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // start-end perms offset device inode path
        char fields[5][64];
        int consumed = 0;
        // The %n stores where the path begins and does not add to the count of 5. Taking the path
        // from the line itself keeps blanks inside it and avoids the 63-character limit of the
        // fields.
        if (std::sscanf(line.c_str(), "%63s %63s %63s %63s %63s %n", fields[0], fields[1], fields[2], fields[3],
                        fields[4], &consumed) != 5 || consumed <= 0) {
            continue;
        }
        std::string path = line.substr(static_cast<std::size_t>(consumed));
        // Leaves out anonymous memory and entries such as [heap] or [stack], which have no file
        // behind them.
        if (path.empty() || path[0] != '/') continue;
        const std::string range = fields[0];
        const std::size_t dash = range.find('-');
        ModuleMapping m;
        // "00400000-00452000" splits at the dash into start 0x400000 and end 0x452000; end is
        // exclusive, so an empty range is refused.
        if (dash == std::string::npos || !ParseHexNumber(range.substr(0, dash), &m.start) ||
            !ParseHexNumber(range.substr(dash + 1), &m.end) || !ParseHexNumber(fields[2], &m.file_offset) ||
            m.end <= m.start) {
            continue;
        }
        m.executable = std::strlen(fields[1]) >= 3 && fields[1][2] == 'x';
        m.path = std::move(path);
        mappings.push_back(std::move(m));
    }
    return mappings;
}

std::optional<ElfImage> ReadElfImage(const ElfByteReader& read, std::uint64_t file_size) {
    unsigned char header[64];
    if (file_size < sizeof header || !read(0, sizeof header, header)) return std::nullopt;
    // Byte 4 must say 64-bit and byte 5 little-endian. The literal is split because the E would
    // otherwise be read as another digit of the \x escape.
    if (std::memcmp(header, "\x7F" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) return std::nullopt;
    ElfImage image;
    const auto ph_offset = Field<std::uint64_t>(header, 32);
    const auto sh_offset = Field<std::uint64_t>(header, 40);
    const auto ph_size = Field<std::uint16_t>(header, 54);
    const auto ph_count = Field<std::uint16_t>(header, 56);
    const auto sh_size = Field<std::uint16_t>(header, 58);
    const auto sh_count = Field<std::uint16_t>(header, 60);

    bool found_load = false;
    if (ph_size >= 56) {
        unsigned char ph[56];
        for (std::uint32_t i = 0; i < ph_count; ++i) {
            // A failed read ends this table, but sections and symbols are still tried.
            if (!read(ph_offset + std::uint64_t{i} * ph_size, sizeof ph, ph)) break;
            if (Field<std::uint32_t>(ph, 0) != kSegmentLoad) continue;
            // Virtual address minus file offset is the link-time address of file offset 0:
            // 0x401000 - 0x1000 = 0x400000. Locate pairs it with the mapping of file offset 0.
            const auto vaddr = Field<std::uint64_t>(ph, 16) - Field<std::uint64_t>(ph, 8);
            if (!found_load || vaddr < image.first_load_address) image.first_load_address = vaddr;
            found_load = true;
        }
    }
    // Without usable section headers the image still carries its load address.
    if (sh_size < 64 || sh_count == 0 || sh_count > kMaxSections) return image;
    if (sh_offset > file_size || std::uint64_t{sh_count} * sh_size > file_size - sh_offset) return image;
    std::vector<unsigned char> sections(std::size_t{sh_count} * 64);
    for (std::uint32_t i = 0; i < sh_count; ++i) {
        // Entries may be larger than 64 bytes in the file but are packed to 64 here, so later
        // indexing uses 64 and not sh_size.
        if (!read(sh_offset + std::uint64_t{i} * sh_size, 64, &sections[std::size_t{i} * 64])) return image;
    }
    const unsigned char* symtab = nullptr;
    const unsigned char* dynsym = nullptr;
    // Section 0 is reserved in ELF, which leaves number 0 free to mean unknown in CodeLocation.
    for (std::uint32_t i = 1; i < sh_count; ++i) {
        const unsigned char* s = &sections[std::size_t{i} * 64];
        const auto type = Field<std::uint32_t>(s, 4);
        if (Field<std::uint64_t>(s, 8) & kSectionAllocated) {
            image.sections.push_back({i, Field<std::uint64_t>(s, 16), Field<std::uint64_t>(s, 32)});
        }
        if (type == kSectionSymbols && symtab == nullptr) symtab = s;
        if (type == kSectionDynamicSymbols && dynsym == nullptr) dynsym = s;
    }
    // The full table also names functions that are not exported; a stripped file may have just the
    // dynamic one.
    const unsigned char* table = symtab ? symtab : dynsym;
    if (table != nullptr) {
        // The link field of a symbol table's header is the number of the section that holds its
        // names.
        const auto link = Field<std::uint32_t>(table, 40);
        if (link > 0 && link < sh_count) ReadSymbols(read, file_size, table, &sections[std::size_t{link} * 64], &image);
    }
    // The binary search in Locate needs this order.
    std::sort(image.symbols.begin(), image.symbols.end(),
              [](const ElfSymbol& a, const ElfSymbol& b) { return a.address < b.address; });
    return image;
}

std::optional<ElfImage> ReadElfFile(const std::string& path) {
    const auto size = platform::FileSize(path);
    std::FILE* file = platform::OpenStream(path, "rb");
    if (file == nullptr || !size) {
        if (file) std::fclose(file);
        return std::nullopt;
    }
    // The lambda borrows the open stream, so reading must be finished before the fclose below. A
    // short read counts as a failure.
    auto read = [file](std::uint64_t offset, std::size_t count, void* out) {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, count, file) == count;
    };
    auto image = ReadElfImage(read, *size);
    std::fclose(file);
    return image;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CrashModules::CrashModules(const std::string& module_map_text) : mappings_(ParseModuleMap(module_map_text)) {}

std::string CrashModules::ModulePathOf(std::uint64_t address) const {
    for (const ModuleMapping& m : mappings_) {
        if (address >= m.start && address < m.end) return m.path;
    }
    return std::string();
}

const ElfImage* CrashModules::Image(const std::string& path) const {
    auto it = images_.find(path);
    if (it == images_.end()) {
        auto image = ReadElfFile(path);
        // A file that could not be read is cached as null and not tried again. The images live on
        // the heap, so returned pointers stay valid while the cache grows.
        it = images_.emplace(path, image ? std::make_unique<ElfImage>(std::move(*image)) : nullptr).first;
    }
    return it->second.get();
}

CodeLocation CrashModules::Locate(std::uint64_t address) const {
    CodeLocation location;
    location.module_path = ModulePathOf(address);
    if (location.module_path.empty()) return location;
    // The module's first loaded byte is where its file offset 0 is mapped.
    std::optional<std::uint64_t> base;
    for (const ModuleMapping& m : mappings_) {
        if (m.path == location.module_path && m.file_offset == 0 && (!base || m.start < *base)) base = m.start;
    }
    const ElfImage* image = Image(location.module_path);
    if (!base || image == nullptr) return location;
    // With base 0x7F0000000000 and first load address 0, address 0x7F0000001234 becomes 0x1234; in
    // a section that starts at 0x1000 its offset is 0x234.
    const std::uint64_t linked = address - *base + image->first_load_address;
    for (const ElfSection& s : image->sections) {
        if (s.address != 0 && linked >= s.address && linked - s.address <= s.size) {
            location.section = s.number;
            location.offset = linked - s.address;
            break;
        }
    }
    auto after = std::upper_bound(image->symbols.begin(), image->symbols.end(), linked,
                                  [](std::uint64_t a, const ElfSymbol& s) { return a < s.address; });
    if (after != image->symbols.begin()) {
        const ElfSymbol& symbol = *(after - 1);
        // A symbol of size 0 has no known end and matches at any distance. Otherwise the address
        // must lie inside: 0x1150 is not in a function at 0x1100 of size 0x40, so no name is
        // given.
        if (symbol.size == 0 || linked - symbol.address < symbol.size) {
            location.symbol = platform::DemangledTypeName(symbol.name.c_str());
            location.displacement = linked - symbol.address;
        }
    }
    return location;
}

}  // namespace Pyxa
