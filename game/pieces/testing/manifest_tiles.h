#pragma once
// The generated content's tile counts as the content manifest gives them,
// for tests that check animation frames against their strips.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/app/overlays.h"

namespace pieces_testing {

// The tile counts of the generated pictures, by path (separators and letter
// case ignored), read from the content manifest ("image <path> ... grid=RxC").
inline std::string PathKey(std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

inline const std::map<std::string, int>& ManifestTileCounts() {
    static const std::map<std::string, int> counts = [] {
        std::map<std::string, int> out;
        std::ifstream in(KR_CONTENT_MANIFEST);
        EXPECT_TRUE(in.good()) << KR_CONTENT_MANIFEST;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string kind, path, field;
            if (!(fields >> kind >> path) || kind != "image") continue;
            int rows = 1, columns = 1;
            while (fields >> field)
                if (field.rfind("grid=", 0) == 0) std::sscanf(field.c_str() + 5, "%dx%d", &rows, &columns);
            out[PathKey(path)] = rows * columns;
        }
        return out;
    }();
    return counts;
}

// The tile count of a bank member's file as the manifest gives it (0: missing).
inline int ManifestTiles(const std::string& memberPath) {
    const BankMember* member = FindBankMember(memberPath);
    if (member == nullptr) return 0;
    const auto it = ManifestTileCounts().find(PathKey(member->file));
    if (it == ManifestTileCounts().end()) return 0;
    EXPECT_EQ(it->second, member->tiles) << member->file << ": the bank and the manifest differ";
    return it->second;
}

}  // namespace pieces_testing
