/*
 * Checks the movie script reader from three sides. One script in memory is compared field by field
 * with the expected Script, a table of faulty scripts has to be refused with the right file, line
 * and reason, and the scripts on disk are read through Load from the program's root folder. The
 * cases in memory call Parse directly, so the path they pass is only a label for the messages.
 */
#include "game/playing/movie_script.h"

#include <gtest/gtest.h>

#include "engine/overlays/engine_host.h"
#include "game/testing/game_harness.h"

namespace {

using namespace MovieScript;

TEST(MovieScriptTest, ReadsTheCastTheWaitTheStepsAndTheirActionsInOrder) {
    // Written with carriage returns, a blank line, indented actions and two comments. The second
    // comment has a quoted text running into a word, which Tokenise would refuse, so it also shows
    // that comments are dropped first.
    const char* text =
        "; a comment\r\n"
        "song music/movie_song_1.ogg\r\n"
        "actor A glutton column 2 helmet rubber armour\r\n"
        "actor B tuzzle column 3 row 3 colour 2 size 1\r\n"
        "stacked grunt\r\n"
        "wait 60\r\n"
        "\r\n"
        "step 250\r\n"
        "  A say \"ME HUNGRY, ME <BR>NOT READY!\"\r\n"
        "  A play GRUNT_GLOW\r\n"
        "step 50\r\n"
        "  # another comment with \"quotes\"in it\r\n"
        "  A close\r\n"
        "  B scrub 2\r\n"
        "  C enter warrior column 4 row 1 helmet metal\r\n"
        "  C act\r\n"
        "  C leave\r\n"
        "  A forget\r\n"
        "  A down\r\n";
    std::vector<LevelFileError> errors;
    const std::optional<Script> script = Parse(text, "movie9.txt", &errors);
    ASSERT_TRUE(script.has_value()) << (errors.empty() ? "" : errors[0].Text());
    EXPECT_EQ(script->song, "music/movie_song_1.ogg");
    ASSERT_EQ(script->actors.size(), 2u);
    // The values follow the order of Piece's fields: kind, column, row, colour, size, helmet,
    // armour. The row was not written in the script and comes out as the default 0.
    EXPECT_EQ(script->actors[0], (Actor{0, Piece{PieceKind::Glutton, 2, 0, 0, 0, Helmet::Rubber, true}}));
    EXPECT_EQ(script->actors[1], (Actor{1, Piece{PieceKind::Tuzzle, 3, 3, 2, 1, Helmet::None, false}}));
    EXPECT_EQ(script->stackedGrunts, 1);
    EXPECT_EQ(script->setupDelay, 60);
    ASSERT_EQ(script->steps.size(), 2u);
    EXPECT_EQ(script->steps[0].delay, 250);
    ASSERT_EQ(script->steps[0].actions.size(), 2u);
    EXPECT_EQ(script->steps[0].actions[0].verb, Verb::Say);
    EXPECT_EQ(script->steps[0].actions[0].text, "ME HUNGRY, ME <BR>NOT READY!");
    EXPECT_EQ(script->steps[0].actions[1].text, "GRUNT_GLOW");
    std::vector<Verb> verbs;
    for (const Action& a : script->steps[1].actions) verbs.push_back(a.verb);
    // C appears first through "enter" and can act at once, and A may still go down after "forget":
    // the reader tracks which letters have appeared, not which slots are filled.
    EXPECT_EQ(verbs, (std::vector<Verb>{Verb::Close, Verb::Scrub, Verb::Enter, Verb::Act, Verb::Leave, Verb::Forget,
                                        Verb::Down}));
    EXPECT_EQ(script->steps[1].actions[1].value, 2);
    EXPECT_EQ(script->steps[1].actions[2].slot, 2);
    EXPECT_EQ(script->steps[1].actions[2].piece, (Piece{PieceKind::Warrior, 4, 1, 0, 0, Helmet::Metal, false}));
}

TEST(MovieScriptTest, ADamagedScriptIsRefusedWithTheFileTheLineAndTheReason) {
    const std::string head = "song s.ogg\nactor A grunt column 3\nstep 60\n";
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    // Each case names the line and a part of the message of its first error only; later errors may
    // follow from it. The texts of 41 letters are well under kMaxTextLength, so they pass the
    // general length test and are stopped by the balloon's limit for one line.
    const Case cases[] = {
        {head + "  A fly\n", 4, "is not an action"},
        {head + "  B down\n", 4, "not in the script yet"},
        {head + "  A say \"unclosed\n", 4, "not closed"},
        {head + "  A say \"lower case\"\n", 4, "capitals"},
        {head + "  A say MUAHAHA\n", 4, "double quotes"},
        {head + "  A say \"" + std::string(41, 'A') + "\"\n", 4, "at most two lines"},
        {head + "  A say \"SHORT<BR>" + std::string(41, 'A') + "\"\n", 4, "at most two lines"},
        {head + "  A say \"ONE<BR>TWO<BR>THREE\"\n", 4, "one <BR>"},
        {head + "  A scrub 8\n", 4, "colour 0 to 7"},
        {head + "  A down now\n", 4, "nothing more"},
        {head + "step 0\n", 4, "\"step\" needs"},
        {head + "step 99999999999\n", 4, "\"step\" needs"},
        {head + "actor B grunt column 1\n", 4, "before the first step"},
        {"song s.ogg\nactor A grunt column 6\nstep 60\n", 2, "column 0 to 5"},
        {"song s.ogg\nactor A grunt\nstep 60\n", 2, "needs its column"},
        {"song s.ogg\nactor A dragon column 1\nstep 60\n", 2, "is not a piece"},
        {"song s.ogg\nactor A tuzzle column 1 helmet metal\nstep 60\n", 2, "can have"},
        {"song s.ogg\nactor A grunt column 1\nactor A miner column 2\nstep 60\n", 3, "already in the script"},
        {"song s.ogg\nwait 60\nwait 70\nstep 60\n", 3, "comes once"},
        {"song s.ogg\nstep 60\n  A down\n", 3, "not in the script yet"},
        {"song s.ogg\n  A down\nstep 60\n", 2, "after a \"step\" line"},
        {"song s.ogg\ndance\nstep 60\n", 2, "is not a statement"},
        {"song s.ogg\nsong t.ogg\nstep 60\n", 2, "second song"},
        {"song s.ogg\nstep 60\n\x01\n", 3, "not plain text"},
        {"song s.ogg\n" + std::string(300, 'x') + "\nstep 60\n", 2, "longer than"},
        {"actor A grunt column 1\nstep 60\n", 0, "no song"},
        {"song s.ogg\n", 0, "no step"},
        {"", 0, "no song"},
    };
    for (const Case& c : cases) {
        std::vector<LevelFileError> errors;
        EXPECT_FALSE(Parse(c.text, "config\\movies\\movie1.txt", &errors).has_value()) << c.text;
        // An ASSERT, because the checks below read errors[0]; on an empty list it leaves the test
        // instead of reading past the end.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors[0].file, "config\\movies\\movie1.txt");
        EXPECT_EQ(errors[0].line, c.line) << c.text;
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << c.text << " -> " << errors[0].Text();
    }
}

TEST(MovieScriptTest, StepsBeyondTheLimitAreRefusedWithoutReadingOn) {
    std::string text = "song s.ogg\n";
    // 550 steps, 50 more than allowed. If the reader went on after the first one too many, there
    // would be 50 errors and not one.
    for (int i = 0; i < kMaxSteps + 50; ++i) text += "step 1\n";
    std::vector<LevelFileError> errors;
    EXPECT_FALSE(Parse(text, "m.txt", &errors).has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, kMaxSteps + 2);
}

// The tests above parse strings and need no set-up; this one asks the engine host for the root
// folder and reads real files, so it runs on the game fixture.
class ShippedMovieScriptTest : public game_testing::GameTest {};

TEST_F(ShippedMovieScriptTest, TheFourShippedScriptsReadWithoutErrorAndKeepTheirScenes) {
    struct Expected {
        const char* song;
        std::size_t steps;
        PieceKind first;
        int stacked;
    };
    // Indexed by movie number. The figures mirror the script files, so adding a step to one of
    // them, or changing its song or first actor, means changing its row here.
    const Expected expected[kMovies] = {
        {"music/movie_song_1.ogg", 9, PieceKind::Grunt, 0},
        {"music/movie_song_3.ogg", 26, PieceKind::Glutton, 0},
        {"music/movie_song_1.ogg", 12, PieceKind::Warrior, 0},
        {"music/movie_song_2.ogg", 9, PieceKind::Miner, 1},
    };
    for (int n = 0; n < kMovies; ++n) {
        std::vector<LevelFileError> errors;
        const std::optional<Script> script = Load(n, GetEngineHost().RootDir(), &errors);
        ASSERT_TRUE(script.has_value()) << n << ": " << (errors.empty() ? "" : errors[0].Text());
        const Expected& e = expected[static_cast<std::size_t>(n)];
        EXPECT_EQ(script->song, e.song) << n;
        EXPECT_EQ(script->steps.size(), e.steps) << n;
        EXPECT_EQ(script->actors.front().piece.kind, e.first) << n;
        EXPECT_EQ(script->stackedGrunts, e.stacked) << n;
        // 60 is also the default in Script, so this holds whether or not the file has a "wait"
        // line.
        EXPECT_EQ(script->setupDelay, 60) << n;
    }
    std::vector<LevelFileError> errors;
    // Movie 4 is one past the last. Load does not check the number, so the refusal comes from
    // opening a file that does not exist, and the message names the path without the root folder.
    EXPECT_FALSE(Load(4, GetEngineHost().RootDir(), &errors).has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Text(), "config\\movies\\movie4.txt: the file cannot be opened");
}

}  // namespace
