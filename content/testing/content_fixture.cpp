/*
 * Gives the content tests one shared manifest, loaded on the first call, and turns its entries
 * into paths on disk.
 */
#include "content/testing/content_fixture.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace content_testing {

const Content::Manifest& BuiltManifest() {
    static const Content::Manifest manifest = [] {
        Content::Manifest m;
        std::string error;
        // A failed load is reported in the test that makes the first call; later callers get the
        // same empty manifest.
        EXPECT_TRUE(m.Load(KR_CONTENT_MANIFEST, &error)) << error;
        return m;
    }();
    return manifest;
}

std::string GameFile(const Content::ManifestEntry& entry, const std::string& path) {
    return platform::ResolvePath(std::string(KR_GAME_DIR) + "/" + Content::ProgramPath(entry, path));
}

std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    // A dot before the last separator belongs to a folder, so "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

}  // namespace content_testing
