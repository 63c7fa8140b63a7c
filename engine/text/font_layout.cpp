// Breaking text into lines: wrapping into a rectangle and justified
// paragraphs.

#include <string>
#include <vector>

#include "engine/text/kr_font.h"

namespace {

// Empty parts are kept: "a  b" split at a blank gives "a", "" and "b", and an empty text gives one
// empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool OnlyWhitespace(const std::string& line) { return line.find_first_not_of(" \t\n") == std::string::npos; }

// Breaks text as WrapLines describes; sink receives each finished line and
// the y of its row.
template <typename Sink>
void BreakLines(const KrFont& font, std::string_view text, int left, int top, int right, int bottom, Sink sink) {
    const int lineHeight = font.GetLineHeight();
    const int blankWidth = font.TextWidth(std::string_view(" "));
    int x = left;
    int y = top;
    for (const std::string_view paragraph : Split(text, '\n')) {
        std::string line;
        for (const std::string_view word : Split(paragraph, ' ')) {
            // Each word is charged for the blank after it, so even the last word of a row must fit
            // together with its trailing blank.
            const int w = font.TextWidth(word) + blankWidth;
            if (x + w > right) {
                sink(line, y);
                line.clear();
                y += lineHeight;
                x = left;
            }
            // A row that would reach bottom takes no words. With line height 10, top 0 and bottom
            // 30, the rows at 0 and 10 are filled, and the one at 20 is not, since 20 + 10 >= 30.
            if (y + lineHeight >= bottom) continue;
            line.append(word);
            line.push_back(' ');
            x += w;
        }
        // An empty paragraph produces no line but still moves y down, so "a\n\nb" gives two lines
        // whose rows are two line heights apart.
        if (!line.empty() && !OnlyWhitespace(line)) sink(line, y);
        y += lineHeight;
        x = left;
    }
}

}  // namespace

void KrFont::WrapLines(std::string_view text, std::vector<std::string>& lines, int left, int top, int right,
                       int bottom) const {
    BreakLines(*this, text, left, top, right, bottom, [&](const std::string& line, int) { lines.push_back(line); });
}

void KrFont::DrawWrappedCentred(Pyxa::Graphics* g, std::string_view text, int left, int top, int right, int bottom) {
    std::vector<std::pair<std::string, int>> rows;
    BreakLines(*this, text, left, top, right, bottom,
               [&](const std::string& line, int y) { rows.emplace_back(line, y); });
    for (const auto& [line, y] : rows) DrawAt((left + right) / 2, y, g, line, kCentre);
}

int KrFont::DrawJustified(Pyxa::Graphics* g, std::string_view text, const KrRect& rect, int gap,
                          const std::function<void(std::string_view)>& callback) {
    std::vector<std::string_view> words;
    for (const std::string_view word : Split(text, ' ')) {
        // Dropping empty words makes a run of blanks count as one. Only blanks separate words
        // here; "\n" stays inside a word.
        if (!word.empty()) words.push_back(word);
    }
    const int width = rect.right - rect.left;
    int top = rect.top;
    int lines = 0;
    std::size_t next = 0;
    KrTextOptions options;
    options.lineCallback = callback;
    options.x = rect.left;
    do {
        std::string line;
        std::size_t taken = 0;
        // Adds words until the line reaches the width, so it usually ends one word too long, which
        // is corrected below. The first word is taken whatever its width.
        while (next + taken < words.size() && (taken == 0 || TextWidth(line) < width)) {
            if (taken > 0) line.push_back(' ');
            line.append(words[next + taken]);
            ++taken;
        }
        options.y = top;
        ++lines;
        // The paragraph's final line is drawn unstretched, and an empty text also ends here, as
        // one empty line.
        if (next + taken == words.size() && TextWidth(line) <= width) {
            options.justifyExtra = 0;
            DrawText(g, line, options);
            return lines;
        }
        // The last word goes back to the next line, unless it is the only
        // one: a word wider than the rectangle stands alone and overflows.
        if (taken > 1) {
            // Removes the word and the blank before it. At width 100, if "aa bb" measures 60 and
            // "aa bb cc" 110, "cc" goes back and the remaining 40 pixels are spread over the one
            // blank.
            line.resize(line.size() - words[next + taken - 1].size() - 1);
            --taken;
        }
        next += taken;
        // A single word must get 0, because DrawText draws nothing when asked to justify a text
        // without blanks.
        options.justifyExtra = taken > 1 ? width - TextWidth(line) : 0;
        DrawText(g, line, options);
        // Another row is started only if its full height fits above the bottom; words left over at
        // that point are not drawn.
        top += GetLineHeight() + gap;
    } while (next < words.size() && rect.bottom - top >= GetLineHeight());
    return lines;
}

int KrFont::BreakJustified(std::vector<std::string>& lines, Pyxa::Graphics* g, std::string_view text,
                           const KrRect& rect, int gap) {
    lines.clear();
    // The view points at a string local to DrawJustified, so each line has to be copied while the
    // callback runs.
    return DrawJustified(g, text, rect, gap, [&](std::string_view line) { lines.emplace_back(line); });
}
