// The movie scripts and the rockons' chatter file.  The first byte chooses
// the reader (even: a movie script, odd: the chatter check); the rest is the
// file.

#include <string>

#include "fuzz/fuzz_target.h"
#include "game/pieces/balloon_text.h"
#include "game/playing/chatter_check.h"
#include "game/playing/movie_script.h"

namespace {

// Reads a movie script or a chatter file from memory and checks the result against the limits its
// users depend on. The first byte's parity picks the reader, and the remaining bytes are the text.
// Both readers report through LevelFileError lists, which pass the same check of form. A script
// that parses is then walked from its own settings to its actors, steps and actions.
void CheckErrors(const std::vector<LevelFileError>& errors) {
    for (const LevelFileError& e : errors) {
        fuzz::Check(!e.message.empty() && !e.file.empty(), "an error names its file and says what is wrong");
        fuzz::Check(e.line >= 0, "an error's line is a line");
    }
}

void ReadScript(const std::string& text) {
    std::vector<LevelFileError> errors;
    const std::optional<MovieScript::Script> script = MovieScript::Parse(text, "movie0.txt", &errors);
    CheckErrors(errors);
    // Ties the two results together: a script with errors must not be returned, and a refused one
    // must report at least one error. After this check, the return below leaves only scripts
    // without errors.
    fuzz::Check(script.has_value() == errors.empty(), "a script is used exactly when it has no error");
    if (!script) return;
    fuzz::Check(!script->steps.empty() && script->steps.size() <= MovieScript::kMaxSteps, "steps are bounded");
    fuzz::Check(script->stackedGrunts >= 0 && script->stackedGrunts <= 5, "stacked grunts are bounded");
    fuzz::Check(script->setupDelay > 0 && script->setupDelay <= MovieScript::kMaxDelay, "the set-up wait is bounded");
    // Slots and cells are checked because they are used as indexes: slots run from 0 to kActors -
    // 1, columns and rows from 0 to 5.
    for (const MovieScript::Actor& actor : script->actors) {
        fuzz::Check(actor.slot >= 0 && actor.slot < MovieScript::kActors, "an actor has a slot");
        fuzz::Check(actor.piece.column >= 0 && actor.piece.column < 6 && actor.piece.row >= 0 && actor.piece.row < 6,
                    "an actor stands on the board");
    }
    for (const MovieScript::Step& step : script->steps) {
        fuzz::Check(step.delay > 0 && step.delay <= MovieScript::kMaxDelay, "a step's delay is bounded");
        fuzz::Check(step.actions.size() <= static_cast<std::size_t>(MovieScript::kMaxActionsPerStep), "actions bounded");
        for (const MovieScript::Action& action : step.actions) {
            fuzz::Check(action.slot >= 0 && action.slot < MovieScript::kActors, "an action names a slot");
            fuzz::Check(action.value >= 0 && action.value <= 7, "a scrub colour is a colour");
            // The limit is 32 characters above kMaxTextLength, so a text slightly longer than that
            // constant still passes.
            fuzz::Check(action.text.size() <= MovieScript::kMaxTextLength + 32, "a text is bounded");
            // Applies to Say alone; other verbs pass whatever their text. TextProblem returns null
            // when it finds nothing wrong.
            fuzz::Check(action.verb != MovieScript::Verb::Say ||
                            Balloon::TextProblem(action.text, Balloon::kMaxWrittenLine) == nullptr,
                        "a line to say fits a balloon, as the saved game's reader takes it");
        }
    }
}

// A chatter file gives no object to inspect, so the error list is the whole result. The cap of 100
// keeps a file of bad lines from growing it without end.
void ReadChatter(const std::string& text) {
    const std::vector<LevelFileError> errors = ChatterCheck::Check(text, "rockon_chatter.ini");
    CheckErrors(errors);
    fuzz::Check(errors.size() <= 100, "the errors are bounded");
}

}  // namespace

// An empty input has no selector byte and is skipped. A single byte is valid and gives the chosen
// reader an empty text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        ReadScript(text);
    } else {
        ReadChatter(text);
    }
    return 0;
}

// The second script has an unclosed quote and a step of 0, which is outside the delay range
// checked above, so the error path has a starting point too.
std::vector<std::string> FuzzSeeds() {
    return {
        std::string(1, '\0') +
            "song music/movie_song_1.ogg\nactor A grunt column 3\nactor B tuzzle column 3 row 3 colour 2 size 0\n"
            "actor C glutton column 2 helmet rubber armour\nstacked grunt\nwait 60\nstep 60\n  A down\n"
            "step 250\n  A say \"MUAHAHAHAHA\"\n  A play GRUNT_GLOW\nstep 300\n  A close\n  C scrub 2\n"
            "step 300\n  D enter tuzzle column 4 row 3 colour 2 size 2\n  B forget\n  A act\n  A leave\n",
        std::string(1, '\0') + "song \"x\nactor E grunt\nstep 0\n  A fly\n",
        std::string(1, '\x01') + "; chatter\n[HELLO]\nHELLO THERE!\nWHAT A NICE<BR>CAULDRA!\n[ABOUT_TO_DIE]\nuh oh\n",
    };
}
