#pragma once
// Where a code address of a crashed process lies: its module (the program
// or a shared library, from the process's module map), the section of the
// module's file that holds it and the offset in that section (the "logical
// address"), and the nearest function symbol at or below it.
//
// The module files are read from disk as outside data: every offset, size
// and count in them is checked before use, and a file that is missing,
// foreign or damaged simply gives no section and no symbol.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pyxa {

// One mapping of a process's module map ("/proc/<pid>/maps" text).
struct ModuleMapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t file_offset = 0;
    bool executable = false;
    std::string path;
};

// The file mappings of the text (lines it cannot read are skipped).
std::vector<ModuleMapping> ParseModuleMap(const std::string& text);

// What an ELF file says about itself: its sections (the allocated ones keep
// their numbers) and function symbols.
struct ElfSection {
    std::uint32_t number = 0;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};
struct ElfSymbol {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    std::string name;
};
struct ElfImage {
    std::uint64_t first_load_address = 0;  // link-time address of the first loaded byte
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;  // by address
};

// Reads bytes at an offset of the file; false when they are not all there.
using ElfByteReader = std::function<bool(std::uint64_t offset, std::size_t size, void* out)>;

// Reads a 64-bit little-endian ELF file; nothing when it is not one.  At
// most kMaxElfSymbols symbols are kept.
inline constexpr std::size_t kMaxElfSymbols = 2000000;
std::optional<ElfImage> ReadElfImage(const ElfByteReader& read, std::uint64_t file_size);
std::optional<ElfImage> ReadElfFile(const std::string& path);

struct CodeLocation {
    std::string module_path;     // empty when the address is in no module
    std::uint32_t section = 0;   // 0 when unknown
    std::uint64_t offset = 0;
    std::string symbol;          // empty when unknown (readable form)
    std::uint64_t displacement = 0;
};

class CrashModules {
public:
    explicit CrashModules(const std::string& module_map_text);
    // Where the address lies; the files are read once each.
    CodeLocation Locate(std::uint64_t address) const;
    // The module file that holds the address, or empty.
    std::string ModulePathOf(std::uint64_t address) const;

private:
    const ElfImage* Image(const std::string& path) const;

    std::vector<ModuleMapping> mappings_;
    mutable std::map<std::string, std::unique_ptr<ElfImage>> images_;
};

// The file name after its last '/'.
std::string FileNameOf(const std::string& path);

}  // namespace Pyxa
