#pragma once
// What a speech balloon is given to say, and where a balloon and its talker
// may stand: the one place that the checks of the game's own lines (the
// chatter file, the movie scripts) and the saved game's reader hold them to.
//
// A balloon shows at most two lines: its text split at the first "<BR>".
// A line of the chatter file (the greetings, the stackers' lines, the
// chitchat) holds at most kMaxChatterLine characters, which fit the balloon;
// a line said as written (a movie's) at most kMaxWrittenLine, the balloon
// widened to it, still well inside the screen.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/sprites/sprite.h"

namespace Balloon {

inline constexpr std::size_t kMaxChatterLine = 24;
inline constexpr std::size_t kMaxWrittenLine = 40;
inline constexpr std::string_view kLineBreak = "<BR>";

// What keeps the text from a balloon whose lines hold at most maxLine
// characters, or null when it fits.
inline const char* TextProblem(std::string_view text, std::size_t maxLine) {
    const std::size_t br = text.find(kLineBreak);
    std::string_view first = text.substr(0, br);
    std::string_view second;
    if (br != std::string_view::npos) {
        second = text.substr(br + kLineBreak.size());
        if (second.find(kLineBreak) != std::string_view::npos) return "it has more than one <BR>";
    }
    if (first.size() > maxLine || second.size() > maxLine) return "a line is longer than the balloon takes";
    return nullptr;
}

// Where a balloon and its talker stand.  A talking piece stands within
// +-KrSprite::kMaxPosition; a talker's offset (its balloon's anchor less the
// piece's position) lies within kMaxOffset, so the anchor a talker moves its
// balloon to lies within kMaxAnchor, and a balloon's x shift (0 or
// negative) within kMaxOffset.  Real play stays within a few hundred pixels
// of the screen.
inline constexpr std::int32_t kMaxOffset = 2 * KrSprite::kMaxPosition;
inline constexpr std::int32_t kMaxAnchor = KrSprite::kMaxPosition + kMaxOffset;

}  // namespace Balloon
