#pragma once
// The in-game movies: four short scenes at the start of Arcade levels 2 to
// 5 in which rockons and the miner walk down the board, talk, eat, get
// scrubbed or fall to the side stack, while a scrolling border strip slides
// in at the left edge of the screen and the movie's song plays.  What each
// movie does is its script file (movie_script.h).
//
// MovieBorder (type 34, layer 5) is the strip and the skip sign: it slides
// in over 62 updates and out over 125, and scrolls 5 pixels an update.
// MoviePlayer is the border with the movie's state: starting (0), running
// (1), ending (2) or idle (3); its actors (up to four pieces of the board
// that talk) and its cast (the side stack's pieces, hidden during a movie
// and put back afterwards).  The in-game screen owns one.
//
// Saved form (MoviePlayer::Serialize), little-endian:
//   40 bytes: state, step, movie, step delay (int32), the seen byte and 3
//   zero bytes, the saved side-stack count, four actor words (int32, nonzero
//   for a present actor); nothing more when idle.  Otherwise each present
//   actor's column and row (int32 each), the cast count (int32) and each
//   cast member as its class name (int32 length and bytes) and its record;
//   then the border: the skip sign's enabled byte, 24 bytes (slide-in,
//   slide-out, scroll offset as int32, 4 zero bytes, the extent as a
//   double), then the game sprite's layers.
// Only an idle player with no actors and no cast loads; a damaged record
// fails with a reason (Pieces::LoadFailure) and leaves the player idle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/save_stream.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/talker.h"
#include "game/playing/movie_script.h"

class Stacker;
class CauldraGrid;

class MovieBorder : public GameSprite {
public:
    static constexpr int kLayer = 5;
    static constexpr std::int32_t kSlideInUpdates = 62;
    static constexpr std::int32_t kSlideOutUpdates = 125;
    static constexpr std::int32_t kScrollStep = 5;
    static constexpr std::int32_t kScrollSpan = 600;
    static constexpr std::size_t kBlockSize = 24;
    // The skip sign's right edge and bottom.
    static constexpr int kSkipRight = 790;
    static constexpr int kSkipBottom = 590;

    MovieBorder();
    int GetType() override { return PieceType::MovieBorder; }
    void Reset() override {}
    const char* SavedClassName() const override { return "MovieBorder"; }
    // The strip and, when enabled, the skip sign.
    void Draw(Pyxa::Graphics& g) override;
    // The border's record: the skip byte, the 24-byte block, the sprite.
    bool Serialize(SaveStream stream) override;

    // One update of the slide and the scroll.
    void StepBorder();
    // The skip sign's rectangle on the screen.
    static KrRect SkipRect();

    std::int32_t slideIn = 0;
    std::int32_t slideOut = 0;
    std::int32_t scroll = 0;
    // How far the strip is in: 0 out, 1 in.
    double extent = 0.0;
    bool skipEnabled = true;
};

class MoviePlayer : public MovieBorder {
public:
    enum State : std::int32_t { kStarting = 0, kRunning = 1, kEnding = 2, kIdle = 3 };
    static constexpr std::size_t kHeadSize = 40;
    static constexpr std::int32_t kFirstDelay = 625;
    // A saved player lists at most this many cast members.
    static constexpr std::int32_t kMaxCast = 64;

    MoviePlayer();
    ~MoviePlayer() override;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Starts movie n (0..3) when idle.  A movie whose script cannot be read
    // does not start (the errors go to the debug log).
    void Play(int n);
    // One update; the state afterwards.
    State UpdateMovie();
    void Update() override { UpdateMovie(); }
    // Ends the movie at once: the board cleared, the side stack as it was.
    void Stop();
    // Records the movie as seen ("LastMovieSeen") and stops it.
    void Finish();
    // A click on the skip sign of a movie seen before stops it.
    bool ClickSkip(int x, int y);
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "MoviePlayer"; }

    bool IsIdle() const { return state == kIdle; }
    // The actor of a slot while it is a live piece of the board, else null.
    Talker<GameItem>* Actor(int slot) const;
    const std::vector<Stacker*>& Cast() const { return cast_; }
    // The script in use (null when none is loaded).
    const MovieScript::Script* Script() const { return script_ ? &*script_ : nullptr; }
    // Where scripts are read from (empty: the program's root folder); tests
    // point it at their own files.
    static void SetScriptFolder(const std::string& folder);

    State state = kIdle;
    std::int32_t step = 0;
    std::int32_t movie = 0;
    std::int32_t stepDelay = kFirstDelay;
    bool seen = false;
    std::int32_t savedStackCount = 0;

private:
    bool LoadScript(int n);
    void SetUp();
    void RunStep();
    void RunAction(const MovieScript::Action& action);
    void EndScript();
    // A piece of the script made, placed in its cell from above the board
    // and made an actor of the slot; false when the cell is taken.
    bool Enter(int slot, const MovieScript::Piece& piece);
    void AddStackedGrunt();
    void Say(Talker<GameItem>& actor, const std::string& line);
    void Scrub(int slot, int colour);
    void PlaySong();
    void StopSong();
    void ClearStage();
    void RestoreStack();
    bool LoadBody(SaveStream stream);

    std::array<Talker<GameItem>*, MovieScript::kActors> actors_{};
    std::vector<Stacker*> cast_;
    std::optional<MovieScript::Script> script_;
};
