/*
 * Turns the text of a movie script into a checked Script, or into errors and no Script. Load opens
 * the file, reads it under the file lock and passes the text to Parse, which goes line by line,
 * splits a line into tokens and picks a branch by the first one. The helpers before Parse judge
 * one token or one piece; where one fails, Parse adds the line number and reports through Reader.
 * Most errors end only their own line, so one pass can report several, and Reader's flag decides
 * at the end whether the Script is returned.
 */
#include "game/playing/movie_script.h"

#include <charconv>

#include "foundation/files/file_object.h"
#include "foundation/threads/locks.h"
#include "game/pieces/balloon_text.h"

namespace MovieScript {

namespace {

// The quote marks are stripped from the text, so the flag is what tells a quoted HI from a bare
// HI. "say" insists on a quoted token, while numbers, piece kinds, slots and statement words
// refuse one.
struct Token {
    std::string text;
    bool quoted = false;
};

class Reader {
public:
    Reader(const std::string& path, std::vector<LevelFileError>* errors) : path_(path), errors_(errors) {}

    void Error(int line, std::string message) {
        // Cleared before the list is looked at, so a script is still refused when the caller
        // passes no list or the list is full. The limit of 100 counts what the vector already
        // held, so errors from files read earlier take up the same room.
        ok_ = false;
        if (errors_ != nullptr && errors_->size() < 100) errors_->push_back(LevelFileError{path_, line, std::move(message)});
    }
    bool Ok() const { return ok_; }

private:
    std::string path_;
    std::vector<LevelFileError>* errors_;
    bool ok_ = true;
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits a line into words and "quoted texts"; false (with the reason) when
// a quote is not closed.
bool Tokenise(std::string_view line, std::vector<Token>& out, std::string& problem) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // There is no escape sign: the next double quote ends the text, so a text cannot
            // contain one. An empty pair gives a quoted token with empty text.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                problem = "a quoted text is not closed";
                return false;
            }
            out.push_back(Token{std::string(line.substr(i + 1, close - i - 1)), true});
            i = close + 1;
            // A blank or the end of the line has to follow a closing quote. The other way round is
            // accepted: the word loop below stops at a quote, so a word with a quoted text
            // directly behind it becomes two tokens.
            if (i < line.size() && !IsSpace(line[i])) {
                problem = "a quoted text runs into a word";
                return false;
            }
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !IsSpace(line[end]) && line[end] != '"') ++end;
        out.push_back(Token{std::string(line.substr(i, end - i)), false});
        i = end;
    }
    return true;
}

std::optional<int> Number(const Token& token, int low, int high) {
    // Nine characters keep the value inside an int, 999999999 being the largest, so an overlong
    // number is refused before it is converted.
    if (token.quoted || token.text.empty() || token.text.size() > 9) return std::nullopt;
    int value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars succeeds on "60x" and stops at the x, so end has to be compared with last as
    // well. It also reads a leading minus; negative values are then refused by low, which is 0 or
    // 1 in the calls here.
    if (ec != std::errc() || end != last || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<PieceKind> KindOf(const Token& token) {
    if (token.quoted) return std::nullopt;
    const std::string& t = token.text;
    if (t == "grunt") return PieceKind::Grunt;
    if (t == "glutton") return PieceKind::Glutton;
    if (t == "warrior") return PieceKind::Warrior;
    if (t == "spoon") return PieceKind::Spoon;
    if (t == "miner") return PieceKind::Miner;
    if (t == "tuzzle") return PieceKind::Tuzzle;
    return std::nullopt;
}

std::optional<int> SlotOf(const Token& token) {
    if (token.quoted || token.text.size() != 1) return std::nullopt;
    const char c = token.text[0];
    // The bound follows kActors: with four slots D gives 3 and E is refused. The messages that say
    // "A to D" are written out by hand and do not follow it.
    if (c < 'A' || c >= 'A' + kActors) return std::nullopt;
    return c - 'A';
}

// What a balloon can show: capitals, digits, spaces and a little punctuation.
bool IsSayable(const std::string& text) {
    // The angle brackets are allowed because a line break is written with them. Only single
    // characters are judged here; Parse asks Balloon::TextProblem about the whole text afterwards.
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        std::string_view(".,!?'-:<>").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return !text.empty();
}

// Checks the form of the name only. A misspelt name in capitals passes, as nothing here looks the
// animation up.
bool IsAnimationName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// "<kind> column C [row R] [colour N] [size N] [helmet rubber|metal] [armour]"
// from tokens[first]; the default row is given.
std::optional<Piece> ParsePiece(const std::vector<Token>& t, std::size_t first, int defaultRow, std::string& problem) {
    if (first >= t.size()) {
        problem = "a piece needs its kind (grunt, glutton, warrior, spoon, miner or tuzzle)";
        return std::nullopt;
    }
    const std::optional<PieceKind> kind = KindOf(t[first]);
    if (!kind) {
        problem = "\"" + t[first].text + "\" is not a piece (grunt, glutton, warrior, spoon, miner or tuzzle)";
        return std::nullopt;
    }
    Piece piece;
    piece.kind = *kind;
    piece.row = defaultRow;
    // piece.column starts at 0, which is a real column, so only this flag tells a missing column
    // from "column 0".
    bool haveColumn = false;
    const bool isTuzzle = *kind == PieceKind::Tuzzle;
    // Found by exclusion: grunt, glutton, warrior and spoon may have a helmet and armour, and so
    // would a kind newly added to PieceKind unless it is excluded here. A miner takes only a
    // column and a row.
    const bool isRockon = *kind != PieceKind::Tuzzle && *kind != PieceKind::Miner;
    // Keywords may come in any order. A repeated one overwrites the earlier value, so "column 1
    // column 4" ends at column 4.
    for (std::size_t i = first + 1; i < t.size(); ++i) {
        const std::string& word = t[i].text;
        // Reads the token after the keyword and moves the loop's own i onto it, so the next ++i
        // lands on the following keyword: in "column 3 row 2" it takes the 3 and the loop goes on
        // at "row". word was bound before i moved, so the messages still name the keyword.
        const auto value = [&](int low, int high, const char* what) -> std::optional<int> {
            if (i + 1 >= t.size()) {
                problem = std::string("\"") + word + "\" needs " + what;
                return std::nullopt;
            }
            const std::optional<int> v = Number(t[++i], low, high);
            if (!v) problem = std::string("\"") + word + "\" needs " + what + ", not \"" + t[i].text + "\"";
            return v;
        };
        if (t[i].quoted) {
            problem = "a piece has no text";
            return std::nullopt;
        } else if (word == "column") {
            const auto v = value(0, 5, "a column 0 to 5");
            if (!v) return std::nullopt;
            piece.column = *v;
            haveColumn = true;
        } else if (word == "row") {
            const auto v = value(0, 5, "a row 0 to 5");
            if (!v) return std::nullopt;
            piece.row = *v;
        } else if (word == "colour" && isTuzzle) {
            const auto v = value(0, 7, "a colour 0 to 7");
            if (!v) return std::nullopt;
            piece.colour = *v;
        } else if (word == "size" && isTuzzle) {
            const auto v = value(0, 6, "a size 0 to 6");
            if (!v) return std::nullopt;
            piece.size = *v;
        } else if (word == "helmet" && isRockon) {
            if (i + 1 >= t.size() || (t[i + 1].text != "rubber" && t[i + 1].text != "metal")) {
                problem = "\"helmet\" needs rubber or metal";
                return std::nullopt;
            }
            piece.helmet = t[++i].text == "rubber" ? Helmet::Rubber : Helmet::Metal;
        } else if (word == "armour" && isRockon) {
            piece.armour = true;
        } else {
            // A known keyword on the wrong kind ends here too: "helmet" on a tuzzle fails the
            // isRockon test above and falls through to this message.
            problem = "\"" + word + "\" is not something a " + t[first].text + " can have";
            return std::nullopt;
        }
    }
    if (!haveColumn) {
        problem = "a piece needs its column";
        return std::nullopt;
    }
    return piece;
}

}  // namespace

// The number is not checked against kMovies. FileName(4) gives a well-formed path, and Load finds
// out only when it tries to open it.
std::string FileName(int movie) { return "config\\movies\\movie" + std::to_string(movie) + ".txt"; }

std::optional<Script> Parse(std::string_view text, const std::string& shownPath, std::vector<LevelFileError>* errors) {
    // The Script being built also serves as the parser's state: while script.steps is empty the
    // set-up statements are accepted, and afterwards the last step receives the actions. Only
    // "song" may stand on either side of the first step.
    Reader reader(shownPath, errors);
    Script script;
    if (text.size() > kMaxFileSize) {
        reader.Error(0, "the file is larger than " + std::to_string(kMaxFileSize) + " bytes");
        return std::nullopt;
    }
    bool haveSong = false, haveWait = false;
    // Slots known by now (declared by "actor" or an earlier "enter").
    bool known[kActors] = {};
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // A carriage return and line feed pair counts as one line end, a single one of either also
        // as one, which keeps the line numbers right for each style. At the end of the text this
        // moves start past the size and the loop stops.
        start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        ++number;
        if (line.size() > kMaxLineLength) {
            reader.Error(number, "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
            continue;
        }
        bool printable = true;
        // A byte from 128 up fails either way: as a signed char it is negative, as an unsigned one
        // it is not below 127. The test comes before comments are skipped, so they must be plain
        // ASCII as well.
        for (const char c : line) printable &= (c >= 32 && c < 127) || c == '\t';
        if (!printable) {
            reader.Error(number, "the line holds a character that is not plain text");
            continue;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        // Comments are dropped before Tokenise, so a stray quote in one is no error. The sign
        // counts only as the first character after blanks; behind a statement it is read as
        // another token.
        if (first == std::string_view::npos || line[first] == ';' || line[first] == '#') continue;
        std::vector<Token> t;
        std::string problem;
        if (!Tokenise(line, t, problem)) {
            reader.Error(number, problem);
            continue;
        }
        if (t.empty()) continue;
        const std::string& word = t[0].text;

        if (!t[0].quoted && word == "song") {
            // Whether the name is quoted makes no difference here, so a path with spaces can be
            // given in quotes. The file itself is not looked for.
            if (t.size() != 2 || t[1].text.empty() || t[1].text.size() > 100) {
                reader.Error(number, "\"song\" needs one file name");
            } else if (haveSong) {
                reader.Error(number, "the script has a second song");
            } else {
                script.song = t[1].text;
                haveSong = true;
            }
        } else if (!t[0].quoted && word == "actor") {
            const std::optional<int> slot = t.size() > 1 ? SlotOf(t[1]) : std::nullopt;
            if (!script.steps.empty()) {
                reader.Error(number, "actors come before the first step");
            } else if (!slot) {
                reader.Error(number, "\"actor\" needs a letter A to D");
            } else if (known[*slot]) {
                reader.Error(number, "actor " + t[1].text + " is already in the script");
            } else if (std::optional<Piece> piece = ParsePiece(t, 2, 0, problem)) {
                // Set only once the whole piece has been accepted. After a faulty actor line,
                // later actions of that letter are therefore reported as "not in the script yet"
                // too.
                known[*slot] = true;
                script.actors.push_back(Actor{*slot, *piece});
            } else {
                reader.Error(number, problem);
            }
        } else if (!t[0].quoted && word == "stacked") {
            if (!script.steps.empty()) {
                reader.Error(number, "\"stacked\" comes before the first step");
            } else if (t.size() != 2 || t[1].text != "grunt") {
                reader.Error(number, "\"stacked\" takes one word: grunt");
            } else if (script.stackedGrunts >= 5) {
                reader.Error(number, "the side stack takes at most five grunts here");
            } else {
                ++script.stackedGrunts;
            }
        } else if (!t[0].quoted && word == "wait") {
            const std::optional<int> delay = t.size() == 2 ? Number(t[1], 1, kMaxDelay) : std::nullopt;
            if (!script.steps.empty() || haveWait) {
                reader.Error(number, "\"wait\" comes once, before the first step");
            } else if (!delay) {
                reader.Error(number, "\"wait\" needs a number of updates 1 to " + std::to_string(kMaxDelay));
            } else {
                script.setupDelay = *delay;
                // The flag is needed because setupDelay starts at 60, so its value cannot show
                // whether a "wait" line has been read.
                haveWait = true;
            }
        } else if (!t[0].quoted && word == "step") {
            const std::optional<int> delay = t.size() == 2 ? Number(t[1], 1, kMaxDelay) : std::nullopt;
            if (!delay) {
                reader.Error(number, "\"step\" needs a number of updates 1 to " + std::to_string(kMaxDelay));
            } else if (script.steps.size() >= static_cast<std::size_t>(kMaxSteps)) {
                reader.Error(number, "a script has at most " + std::to_string(kMaxSteps) + " steps");
                // Ends the reading, so a file with thousands of steps gives one error here and not
                // one for each line. The checks after the loop still run, so a song named only
                // further down counts as missing.
                break;
            } else {
                script.steps.push_back(Step{*delay, {}});
            }
        } else if (const std::optional<int> slot = SlotOf(t[0])) {
            if (script.steps.empty()) {
                reader.Error(number, "an action comes after a \"step\" line");
                continue;
            }
            // A refused "step" line adds no step, so the actions under it are checked against the
            // step before it. That does no harm, as the error already keeps the script from being
            // returned.
            Step& step = script.steps.back();
            if (step.actions.size() >= static_cast<std::size_t>(kMaxActionsPerStep)) {
                reader.Error(number, "a step has at most " + std::to_string(kMaxActionsPerStep) + " actions");
                continue;
            }
            const std::string verb = t.size() > 1 && !t[1].quoted ? t[1].text : std::string();
            Action action;
            action.slot = *slot;
            // Handled before the test of known because "enter" is itself a way to bring a letter
            // into the script. A letter already known may enter again.
            if (verb == "enter") {
                std::optional<Piece> piece = ParsePiece(t, 2, 0, problem);
                if (!piece) {
                    reader.Error(number, problem);
                    continue;
                }
                action.verb = Verb::Enter;
                action.piece = *piece;
                known[*slot] = true;
                step.actions.push_back(action);
                continue;
            }
            // Entries of known are never cleared, not even by "leave", "scrub" or "forget", so "A
            // down" after "A forget" is accepted. The test says that the letter has appeared, not
            // that its slot is filled at that moment.
            if (!known[*slot]) {
                reader.Error(number, "actor " + word + " is not in the script yet");
                continue;
            }
            // n counts the letter and the verb: 2 means the verb stands alone, 3 that one word or
            // text follows it.
            const auto arity = [&](std::size_t n) {
                if (t.size() == n) return true;
                reader.Error(number, "\"" + verb + "\" takes " + (n == 2 ? "nothing more" : "one more word"));
                return false;
            };
            if (verb == "down" || verb == "close" || verb == "act" || verb == "leave" || verb == "forget") {
                if (!arity(2)) continue;
                action.verb = verb == "down"    ? Verb::Down
                              : verb == "close" ? Verb::Close
                              : verb == "act"   ? Verb::Act
                              : verb == "leave" ? Verb::Leave
                                                : Verb::Forget;
            } else if (verb == "say") {
                if (!arity(3)) continue;
                if (!t[2].quoted) {
                    reader.Error(number, "\"say\" needs its line in double quotes");
                    continue;
                }
                // Runs before the balloon's own check so that a wrong character or an overlong
                // text gets the message that lists what is allowed.
                if (t[2].text.size() > kMaxTextLength || !IsSayable(t[2].text)) {
                    reader.Error(number, "a line to say is capitals, digits and . , ! ? ' - : <BR>, at most " +
                                             std::to_string(kMaxTextLength) + " characters");
                    continue;
                }
                if (Balloon::TextProblem(t[2].text, Balloon::kMaxWrittenLine) != nullptr) {
                    reader.Error(number, "a balloon shows at most two lines (one <BR>) of at most " +
                                             std::to_string(Balloon::kMaxWrittenLine) + " characters");
                    continue;
                }
                action.verb = Verb::Say;
                action.text = t[2].text;
            } else if (verb == "play") {
                if (!arity(3)) continue;
                if (t[2].quoted || !IsAnimationName(t[2].text)) {
                    reader.Error(number, "\"play\" needs an animation name in capitals");
                    continue;
                }
                action.verb = Verb::Play;
                action.text = t[2].text;
            } else if (verb == "scrub") {
                if (!arity(3)) continue;
                const std::optional<int> colour = Number(t[2], 0, 7);
                if (!colour) {
                    reader.Error(number, "\"scrub\" needs a colour 0 to 7");
                    continue;
                }
                action.verb = Verb::Scrub;
                action.value = *colour;
            } else {
                // A missing or quoted verb left verb empty. The message then shows the quoted
                // text, or empty quotes when the letter stood alone.
                reader.Error(number, "\"" + (verb.empty() ? t.size() > 1 ? t[1].text : std::string() : verb) +
                                         "\" is not an action (down, say, close, play, act, leave, scrub, forget, enter)");
                continue;
            }
            step.actions.push_back(std::move(action));
        } else {
            reader.Error(number, "\"" + word + "\" is not a statement (song, actor, stacked, wait, step or an action)");
        }
    }
    if (!haveSong) reader.Error(0, "the script names no song");
    if (script.steps.empty()) reader.Error(0, "the script has no step");
    if (!reader.Ok()) return std::nullopt;
    return script;
}

std::optional<Script> Load(int movie, const std::string& rootDir, std::vector<LevelFileError>* errors) {
    const std::string shown = FileName(movie);
    // rootDir and the relative path are joined as they are, so rootDir has to end with its own
    // separator. Errors carry only the relative path.
    const FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(rootDir + shown));
    if (!KrFileLockedIsOpen(file)) {
        if (errors != nullptr) errors->push_back(LevelFileError{shown, 0, "the file cannot be opened"});
        return std::nullopt;
    }
    const std::uint32_t size = KrFileLockedGetSize(file);
    // Tested before the buffer is made, so a huge file costs no memory; Parse repeats the test for
    // callers that bring their own text.
    if (size > kMaxFileSize) {
        if (errors != nullptr)
            errors->push_back(LevelFileError{shown, 0, "the file is larger than " + std::to_string(kMaxFileSize) + " bytes"});
        return std::nullopt;
    }
    std::string text(size, '\0');
    {
        // The lock covers the seek and the read as a pair, and the block ends before Parse so that
        // it is not held while the text is checked.
        CSectionGuard lock(FileLock());
        file->Seek(0, kSeekFromStart);
        const std::size_t read = size == 0 ? 0 : file->Read(text.data(), 1, size);
        // Cuts the text to what was really read, so a short read leaves no zero bytes at the end
        // for Parse to refuse.
        text.resize(read);
    }
    return Parse(text, shown, errors);
}

}  // namespace MovieScript
