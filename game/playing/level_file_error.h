#pragma once
// Errors of the level data files, naming the file and the line, and the
// look-up that turns "the n-th line of a section's text" back into the line
// number of the file a person edits.

#include <string>
#include <string_view>

#include "foundation/ini/ini_file.h"

struct LevelFileError {
    std::string file;  // the path as the program names it
    int line = 0;      // from 1; 0 when the place is the whole file or unknown
    std::string message;

    // "file(line): message", or "file: message" without a line.
    std::string Text() const;
};

namespace LevelFiles {

// The number (from 1) of the file's line that holds the text line textLine
// (from 0) of the section, counting as the INI reader does: blank and
// comment lines (";" or "//") are not text lines.  The global section is the
// part before the first header.  0 when the file cannot be read or has no
// such line.
int SectionLineNumber(const std::string& path, std::string_view section, int textLine);

// The same for the line of a key of the section (its first line); 0 when absent.
int KeyLineNumber(const std::string& path, std::string_view section, std::string_view key);

// An error at the text line of a section of the document.
LevelFileError ErrorAt(const KrInifile& file, const std::string& shownPath, std::string_view section, int textLine,
                       std::string message);
// An error at a key of a section of the document.
LevelFileError ErrorAtKey(const KrInifile& file, const std::string& shownPath, std::string_view section,
                          std::string_view key, std::string message);

// The full path of the document (empty for a handle on no document).
std::string DocumentPath(const KrInifile& file);

}  // namespace LevelFiles
