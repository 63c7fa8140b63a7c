#pragma once
// The manifest and the game folder the build generated, shared by the
// content tests.

#include <string>

#include "content/content_manifest.h"

namespace content_testing {

// The source tree's manifest, read once; the test fails when it does not read.
const Content::Manifest& BuiltManifest();

// The game folder's path of an entry's file (root folder + path, resolved
// like every file the program opens).
std::string GameFile(const Content::ManifestEntry& entry, const std::string& path);

// The file's extension in lower case, with its dot ("" when none).
std::string Extension(const std::string& path);

}  // namespace content_testing
