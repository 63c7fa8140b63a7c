#pragma once
// The in-game movies' scripts: what each of the four short scenes at the
// start of Arcade levels 2 to 5 shows, as text files a person can read and
// edit ("config\movies\movie0.txt" .. "movie3.txt" under the program's root
// folder).  The movie player (movie_player.h) runs a script one step at a
// time; this file only reads and checks it.
//
// A script, one statement a line; blank lines and lines starting with ";"
// or "#" are comments:
//
//   song music/movie_song_1.ogg            the song (a path under Sounds)
//   actor A grunt column 3                 a piece entering the board at row 0
//   actor B tuzzle column 3 row 3 colour 2 size 0
//   actor C grunt column 3 helmet metal    helmet rubber|metal, armour
//   stacked grunt                          a grunt put on top of the side stack
//   wait 60                                updates from the set-up to step 1
//   step 250                               a step, then the updates to the next
//     A say "MUAHAHAHAHA"                  the step's actions, in order
//     A play GRUNT_GLOW
//
// Actors are the letters A to D (four slots).  Actions: "X down" (one cell
// down), "X say "text"" (a speech balloon with the text as written), "X
// close" (its balloon closes), "X play NAME" (a rockon animation), "X act"
// (the piece's own act: a glutton eats), "X leave" (it leaves the board at
// the floor and falls to the side stack; the slot empties), "X scrub N" (a
// down scrubber of colour N runs down X's column from the top row; the slot
// empties unless X is a rockon with a helmet), "X forget" (the slot
// empties) and "X enter <piece> column C row R ..." (a new piece falls in
// from above to that cell).  Piece kinds: grunt, glutton, warrior, spoon,
// miner, tuzzle.  After the last step the movie ends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/playing/level_file_error.h"

namespace MovieScript {

inline constexpr int kMovies = 4;
inline constexpr int kActors = 4;
// Bounds of what a script may ask for.
inline constexpr int kMaxSteps = 500;
inline constexpr int kMaxActionsPerStep = 16;
inline constexpr std::int32_t kMaxDelay = 125 * 60;
inline constexpr std::size_t kMaxLineLength = 200;
inline constexpr std::size_t kMaxTextLength = 80;
inline constexpr std::size_t kMaxFileSize = 64 * 1024;

enum class PieceKind { Grunt, Glutton, Warrior, Spoon, Miner, Tuzzle };
enum class Helmet { None, Rubber, Metal };

struct Piece {
    PieceKind kind = PieceKind::Grunt;
    int column = 0;
    int row = 0;
    int colour = 0;  // tuzzles: 0..7
    int size = 0;    // tuzzles: 0..6
    Helmet helmet = Helmet::None;
    bool armour = false;
    bool operator==(const Piece&) const = default;
};

struct Actor {
    int slot = 0;  // 0..3 for A..D
    Piece piece;
    bool operator==(const Actor&) const = default;
};

enum class Verb { Down, Say, Close, Play, Act, Leave, Scrub, Forget, Enter };

struct Action {
    Verb verb = Verb::Down;
    int slot = 0;
    std::string text;  // Say: the line; Play: the animation name
    int value = 0;     // Scrub: the colour
    Piece piece;       // Enter: the new piece
    bool operator==(const Action&) const = default;
};

struct Step {
    std::int32_t delay = 0;
    std::vector<Action> actions;
    bool operator==(const Step&) const = default;
};

struct Script {
    std::string song;
    std::vector<Actor> actors;
    int stackedGrunts = 0;
    std::int32_t setupDelay = 60;
    std::vector<Step> steps;
    bool operator==(const Script&) const = default;
};

// The script file of a movie (0..3), relative to the program's root folder.
std::string FileName(int movie);

// Reads a script.  Each problem is one error naming the file (as shown) and
// the line; a script with an error is not used (nullopt).
std::optional<Script> Parse(std::string_view text, const std::string& shownPath, std::vector<LevelFileError>* errors);

// Reads the movie's script file under the root folder; a missing file is an
// error too.
std::optional<Script> Load(int movie, const std::string& rootDir, std::vector<LevelFileError>* errors);

}  // namespace MovieScript
