#pragma once
// Symbolic names of DirectDraw and Direct3D result codes, for error texts
// ("<context>: <name>").

#include <cstdint>
#include <string>
#include <vector>

namespace Pyxa {

// The code's symbolic name, or its lowercase hexadecimal digits (no prefix,
// no leading zeros) when the code has no name here.  Never fails.
std::string DirectXErrorName(std::int32_t code);

// Every code that has a name, in table order (for tests).
std::vector<std::uint32_t> DirectXErrorNamedCodes();

}  // namespace Pyxa
