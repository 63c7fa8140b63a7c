/*
 * Finds the tips file and turns it into the sections of usable tips for one game type. Open takes
 * the first folder that has the file; Read then walks the document's sections, splits each into
 * lines and keeps the lines that TipProblem passes. Sections of other game types are checked in
 * the same way before they are dropped, so the errors do not depend on the type asked for. All
 * problems go through one Reporter, which limits their number and has to be finished after the
 * walk.
 */
#include "game/playing/tips_file.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "foundation/files/path.h"
#include "foundation/ini/ini_section.h"
#include "foundation/ini/ini_text.h"

namespace TipsFile {

namespace {

// Indexed by the game type's number, so the order must match the digits in section names, and
// kTypeCount must match the length.
constexpr const char* kTypeNames[] = {"Arcade", "Puzzle", "Karma", "Factory", "Speedy"};
constexpr int kTypeCount = 5;
// Sections looked at in one file; a file with more is damaged.
constexpr int kMaxSections = 200;

// The lines of a section's text (the reader's text: one line feed after each).
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Blank lines are kept so that an index here stays the line's place in the section, which
        // error reports rely on. "a\n\nb\n" gives "a", "" and "b": the last line feed adds no
        // empty line, while a last line without one still counts.
        if (end > start || end < text.size()) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int BreaksIn(std::string_view tip) {
    int breaks = 0;
    for (std::size_t i = 0; i + 1 < tip.size(); ++i) {
        if (tip[i] == '\\' && tip[i + 1] == 'n') {
            ++breaks;
            ++i;
        }
    }
    return breaks;
}

std::string SectionQuoted(std::string_view name) { return "section [" + std::string(name) + "]"; }

// Keeps references to the document and the path, so both must outlive it. With a null error list
// it does nothing.
class Reporter {
public:
    Reporter(const KrInifile& file, const std::string& shownPath, std::vector<LevelFileError>* errors)
        : file_(file), shown_(shownPath), errors_(errors) {}
    // An error at a text line of a section (textLine < 0: the section as a whole).
    void At(std::string_view section, int textLine, std::string message) {
        if (errors_ == nullptr) return;
        ++count_;
        // Counting goes on past the limit so that Finish can tell how many were held back: 43
        // problems give 40 entries and one more saying "3 more problems".
        if (count_ > kMaxErrors) return;
        if (textLine < 0) {
            errors_->push_back(LevelFileError{shown_, 0, std::move(message)});
        } else {
            errors_->push_back(LevelFiles::ErrorAt(file_, shown_, section, textLine, std::move(message)));
        }
    }
    void Finish() {
        if (errors_ != nullptr && count_ > kMaxErrors)
            errors_->push_back(LevelFileError{shown_, 0, std::to_string(count_ - kMaxErrors) + " more problems"});
    }

private:
    const KrInifile& file_;
    const std::string& shown_;
    std::vector<LevelFileError>* errors_;
    int count_ = 0;
};

}  // namespace

std::vector<int> TypesOfName(std::string_view name) {
    std::vector<int> types;
    // Runs over the types, not over the name, so the result is ascending and free of repeats:
    // "X_10" gives 0 and 1.
    for (int type = 0; type < kTypeCount; ++type) {
        if (name.find(static_cast<char>('0' + type)) != std::string_view::npos) types.push_back(type);
    }
    return types;
}

std::string TipProblem(std::string_view tip) {
    if (tip.size() > kMaxTipLength)
        return "the tip is longer than " + std::to_string(kMaxTipLength) + " characters";
    // Breaks separate lines, hence the one added: five breaks make six lines and pass, six are
    // refused.
    if (BreaksIn(tip) + 1 > kMaxTipLines)
        return "the tip breaks into more than " + std::to_string(kMaxTipLines) + " lines";
    for (const char c : tip) {
        // Without the cast, bytes from 0x80 up could be negative and be refused as control
        // characters; as it is, they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "the tip holds a control character";
    }
    return std::string();
}

std::vector<Section> Read(const KrInifile& file, const std::string& shownPath, int gameType,
                          std::vector<LevelFileError>* errors) {
    std::vector<Section> sections;
    Reporter report(file, shownPath, errors);
    std::set<std::string> seen;
    KrInifile::SectionCursor cursor;
    int looked = 0;
    while (KrInifile::HasNextSection(cursor, file)) {
        const KrInifile::SectionHandle handle = KrInifile::NextSection(cursor, file);
        const std::string name = handle.GetSectionName().c_str();
        const std::vector<std::string> lines = TextLines(handle.GetText().c_str());
        if (KrIniText::EqualsNoCase(name, KrIniText::kGlobalSectionName)) {
            if (!lines.empty()) report.At(name, 0, "text before the first section belongs to no game type");
            continue;
        }
        // Duplicates count towards the limit, the global part does not. Section 201 is reported
        // and ends the walk, but Finish still runs and the sections found so far are returned.
        if (++looked > kMaxSections) {
            report.At(name, -1, "more than " + std::to_string(kMaxSections) + " sections; the rest are not read");
            break;
        }
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Names are compared in upper case, so "Arcade_0" repeats "ARCADE_0". The first one claims
        // the name even if it turns out to hold no usable tip.
        if (!seen.insert(upper).second) {
            report.At(name, -1, SectionQuoted(name) + " appears again; only its first appearance is read");
            continue;
        }
        const std::vector<int> types = TypesOfName(name);
        if (types.empty()) {
            // The error is placed at the first text line when there is one; an empty section has
            // no line to point at, so it is reported as a whole.
            report.At(name, lines.empty() ? -1 : 0,
                      SectionQuoted(name) + " names no game type (0 Arcade, 1 Puzzle, 2 Karma, 3 Factory, 4 Speedy)");
        } else if (types.size() > 1) {
            std::string modes;
            for (const int t : types) modes += std::string(modes.empty() ? "" : ", ") + kTypeNames[t];
            report.At(name, lines.empty() ? -1 : 0, SectionQuoted(name) + " is shown in several modes: " + modes);
        }
        Section section;
        section.name = name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string tip = KrIniText::Trim(lines[i]);
            if (tip.empty()) continue;
            const std::string problem = TipProblem(tip);
            if (!problem.empty()) {
                report.At(name, static_cast<int>(i), problem + "; it is left out");
                continue;
            }
            section.tips += tip + "\n";
            ++section.count;
        }
        if (section.count == 0) {
            report.At(name, -1, SectionQuoted(name) + " holds no tip");
            continue;
        }
        // The game type is compared only here, after all checks. A section naming several types is
        // returned for each of them, one naming none for no type.
        if (std::find(types.begin(), types.end(), gameType) != types.end()) sections.push_back(std::move(section));
    }
    report.Finish();
    return sections;
}

KrInifile Open(const std::string& rootDir, const std::string& dataDir, std::string* shownPath) {
    for (const std::string& folder : {rootDir, dataDir}) {
        // An empty folder is skipped, since kFile alone would be looked up relative to the current
        // directory.
        if (folder.empty()) continue;
        const std::string path = folder + kFile;
        if (!FileExists(path)) continue;
        if (shownPath != nullptr) *shownPath = path;
        return KrInifile::OpenEx(path.c_str(), false, false);
    }
    if (shownPath != nullptr) shownPath->clear();
    return KrInifile();
}

}  // namespace TipsFile
