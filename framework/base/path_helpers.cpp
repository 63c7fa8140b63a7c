/*
 * Splits, joins and creates paths held as byte strings. The splitting helpers work on text alone,
 * while MakeDirectories and FileModifiedTime call the platform layer. ResolvePath takes leading
 * components off the path one by one, shortening or extending the base, and unifies separators
 * only at the end, so its intermediate strings may mix both kinds.
 */
#include "framework/base/path_helpers.h"

#include "platform/files.h"

namespace Pyxa {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

size_t LastSeparator(const std::string& s) { return s.find_last_of("\\/"); }

// base (ending in a separator) without its last component; a last component
// that is itself ".." gets another ".." instead.
std::string DropLastComponent(const std::string& base, char sep) {
    const std::string withoutSep = base.substr(0, base.size() - 1);
    const size_t cut = LastSeparator(withoutSep);
    const std::string last = cut == std::string::npos ? withoutSep : withoutSep.substr(cut + 1);
    // A base of unresolved ".." cannot be shortened; its parent is one level further up, so "../"
    // becomes "../../".
    if (last == "..") return base + ".." + sep;
    // "/srv/game/data/" becomes "/srv/game/", while a lone "data/" leaves an empty base.
    return cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
}

}  // namespace

std::string GetBaseName(const std::string& path) {
    const size_t cut = LastSeparator(path);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetDirectoryPart(const std::string& path) {
    const size_t cut = LastSeparator(path);
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string StripTrailingSlash(const std::string& path) {
    if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string EnsureTrailingSlash(const std::string& path) {
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + "\\";
}

void MakeDirectories(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        // Parents are created before their children; index 0 is skipped because its prefix would
        // be empty.
        if (IsSeparator(path[i]) && i > 0) platform::MakeDirectory(path.substr(0, i));
    }
    if (!path.empty()) platform::MakeDirectory(path);
}

std::string ResolvePath(const std::string& path, const std::string& baseDir) {
    if (path.size() >= 2 && path[1] == ':') return path;

    // A backslash anywhere in either argument selects backslashes, even when path itself uses "/".
    const char sep = path.find('\\') != std::string::npos || baseDir.find('\\') != std::string::npos ? '\\' : '/';

    std::string base = baseDir;
    std::string drive;
    // The drive is set aside so that ".." cannot remove it.
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base = base.substr(2);
    }
    if (!base.empty() && !IsSeparator(base.back())) base += sep;

    std::string rest = path;
    // An empty base ends the loop and leaves further ".." in place: "../../x" on "data" gives
    // "../x".
    while (!base.empty()) {
        const size_t cut = rest.find_first_of("\\/");
        if (cut == std::string::npos) break;
        const std::string component = rest.substr(0, cut);
        rest = rest.substr(cut + 1);
        if (component == "..") {
            base = DropLastComponent(base, sep);
            continue;
        }
        if (component.empty()) {
            // An empty component, as from a leading separator, restarts at the root: "\x.png" on
            // "c:\game\data" gives "c:\x.png".
            base = std::string(1, sep);
            break;
        }
        if (component == ".") continue;
        // The first ordinary name ends the resolving; any later ".." stays in rest as written.
        base += component;
        base += sep;
        break;
    }

    std::string result = drive + base + rest;
    for (char& c : result)
        if (IsSeparator(c)) c = sep;
    return result;
}

int64_t FileModifiedTime(const std::string& path) {
    return platform::ModifiedTime(path).value_or(0);
}

}  // namespace Pyxa
