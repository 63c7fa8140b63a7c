// The start-up tips file: read for every game type.  Whatever the file
// holds, the tips kept are ones the tip page can show, and every problem
// names its file.

#include <string>

#include "fuzz/fuzz_target.h"
#include "game/playing/tips_file.h"

// Reads one input as a tips file for types 0 to 4 and checks both results of each read, the errors
// and the sections kept. The tips of a section are split again here and each is put to the
// reader's own TipProblem, so the two must agree on what fits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".ini");
    const KrInifile file = KrInifile::OpenEx(path.c_str(), false, false);
    for (int type = 0; type < 5; ++type) {
        std::vector<LevelFileError> errors;
        const std::vector<TipsFile::Section> sections = TipsFile::Read(file, "tips.ini", type, &errors);
        // The list may hold one entry more than kMaxErrors.
        fuzz::Check(errors.size() <= static_cast<std::size_t>(TipsFile::kMaxErrors) + 1, "errors are bounded");
        for (const LevelFileError& e : errors)
            fuzz::Check(e.file == "tips.ini" && !e.message.empty() && e.line >= 0, "an error names its file");
        for (const TipsFile::Section& s : sections) {
            fuzz::Check(s.count > 0, "a section kept holds a tip");
            std::size_t start = 0;
            int lines = 0;
            // Tips lie end to end, each closed by a newline. For "a\nb\n" the ends are 1 and 3,
            // start becomes 4, the size, and lines is 2. A newline inside a tip would split it and
            // upset the count.
            while (start < s.tips.size()) {
                const std::size_t end = s.tips.find('\n', start);
                fuzz::Check(end != std::string::npos, "every tip ends its line");
                fuzz::Check(TipsFile::TipProblem(s.tips.substr(start, end - start)).empty(), "a kept tip fits");
                ++lines;
                start = end + 1;
            }
            fuzz::Check(lines == s.count, "the count is the number of tips");
        }
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The later seeds hold stray lines, an unclosed header, a control character and a line of 400
    // letters.
    return {
        "; tips\r\n[ARCADE_0]\r\nMerge!\r\nChain\\nmerges\\nfor points\r\n[PUZZLE_1]\r\nUndo\r\n",
        "stray\n[TIPS_10]\nboth\n[NONE]\nx\n[EMPTY_2]\n// none\n[arcade_0]\nagain\n[K_2\nunclosed\n",
        "[F_3]\nbad\x01tip\na\\nb\\nc\\nd\\ne\\nf\\ng\n[S_4]\n" + std::string(400, 'z') + "\n",
    };
}
