/*
 * Turns a text file of adapter description fragments into a list and tests a description against
 * it. ReadCardList loads the file in chunks and hands the text to ParseCardList, whose entries it
 * appends, so several files can build up one list for CardListMatches.
 */
#include "framework/graphics/d3d_card_list.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/string_helpers.h"
#include "platform/files.h"

namespace Pyxa {

namespace {

// Card lists are a few lines long; anything past this is not read.
constexpr std::size_t kLargestCardList = 1u << 20;

}  // namespace

std::vector<std::string> ParseCardList(std::string_view text) {
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The cut comes before the trim, so leading blanks count towards the limit.
        line = line.substr(0, std::min(line.find('\0'), kLongestCardLine));
        std::string entry = TrimWhitespace(std::string(line));
        if (!entry.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

bool ReadCardList(const char* path, std::vector<std::string>* entries) {
    std::FILE* file = platform::OpenStream(path, "rb");
    if (file == nullptr) return false;
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    // The size is checked before each read, not within it. A read error ends the loop just as the
    // end of the file does, and what was read is still parsed.
    while (text.size() < kLargestCardList && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    for (std::string& entry : ParseCardList(text)) entries->push_back(std::move(entry));
    return true;
}

bool CardListMatches(const std::vector<std::string>& entries, const std::string& description) {
    for (const std::string& entry : entries)
        if (FindNoCase(description.c_str(), entry.c_str()) >= 0) return true;
    return false;
}

}  // namespace Pyxa
