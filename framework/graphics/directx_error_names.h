#pragma once
// Symbolic names of DirectDraw and Direct3D result codes, for error texts
// ("<context>: <name>").

#include <cstdint>
#include <string>

namespace Pyxa {

// The code's symbolic name, or its lowercase hexadecimal digits (no prefix,
// no leading zeros) when the code has no name here.  Never fails.
std::string DirectXErrorName(std::int32_t code);

// How many codes have a name (for tests).
int DirectXErrorNameCount();

}  // namespace Pyxa
