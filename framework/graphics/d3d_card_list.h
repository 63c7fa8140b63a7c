#pragma once
// The card lists of the hardware 3D test: plain text files, one adapter
// description fragment a line, matched against the adapter's description
// ignoring letter case.

#include <string>
#include <string_view>
#include <vector>

namespace Pyxa {

// The longest entry a card list holds; the rest of a longer line is dropped.
inline constexpr std::size_t kLongestCardLine = 4000;

// The entries of a card list's text: each line trimmed, blank lines skipped,
// an entry ending at its first NUL and cut to kLongestCardLine characters.
std::vector<std::string> ParseCardList(std::string_view text);

// Appends the entries of the card list file at path; false when it does not open.
bool ReadCardList(const char* path, std::vector<std::string>* entries);

// Whether one of the entries occurs in description, ignoring letter case.
bool CardListMatches(const std::vector<std::string>& entries, const std::string& description);

}  // namespace Pyxa
