#pragma once
// What every fuzz target defines: the entry libFuzzer calls with one input,
// and the small valid inputs its corpus starts from.
//
// A target lives in fuzz/<name>/<name>_fuzz.cpp.  Inputs that ever made it
// fail are kept as files in fuzz/<name>/crashes/; the ordinary tests replay
// them, and the seeds, through the same entry (see replay_main.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Small valid inputs of the reader's format.
std::vector<std::string> FuzzSeeds();

namespace fuzz {

// Bytes as a string, for seeds built as byte vectors.
inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes the input to this process's scratch file of that kind (".ini",
// ".txt"...: one file each, a unique name) and returns its path, for readers
// that take a path.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const std::string& extension);

// Fails loudly (abort) when a property the reader promises does not hold.
void Check(bool condition, const char* what);

}  // namespace fuzz
