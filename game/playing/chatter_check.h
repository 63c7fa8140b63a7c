#pragma once
// The check of the rockons' chatter file ("config\rockon_chatter.ini"): one
// section per chatter key, one phrase a line, "<BR>" splitting a phrase
// into the balloon's two lines.  The balloons read the file themselves
// (game/pieces/balloon.h); this check tells the person who edits it what
// the balloons cannot show, naming the file and the line.

#include <string>
#include <string_view>
#include <vector>

#include "game/pieces/balloon_text.h"
#include "game/playing/level_file_error.h"

namespace ChatterCheck {

// A balloon line of the chatter file fits at most this many characters.
inline constexpr std::size_t kMaxBalloonLine = Balloon::kMaxChatterLine;
inline constexpr std::size_t kMaxFileSize = 256 * 1024;

// The keys the game asks for.
const std::vector<std::string>& RequiredKeys();

// The problems of the file's text (an empty list when it is sound).
std::vector<LevelFileError> Check(std::string_view text, const std::string& shownPath);

// Reads and checks the file under the root folder (a missing file is one error).
std::vector<LevelFileError> CheckFile(const std::string& rootDir);

}  // namespace ChatterCheck
