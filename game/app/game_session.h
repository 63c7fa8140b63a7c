#pragma once
// GameSession: the running game's block of the application object.  It is
// the first thing every saved game holds, 68 bytes, written field by field
// in little-endian order:
//
//   offset  0  int32  score
//           4  int32  level number (1 at the start of a game; the factory
//                     level in Factory games)
//           8  int32  pick: the number of levels or puzzles the level
//                     picker offers (-1 at the start; the puzzle count in
//                     Puzzle games)
//          12  int32  stack height (the Arcade power level 0..6)
//          16  int32  cycle index: the music track 0..3
//          20  byte   tips at the start of play
//          21  byte   not used
//          22  byte   game over
//          23  byte   Expert game
//          24  44 bytes not used, kept as read

#include <array>
#include <cstdint>

struct GameSession {
    static constexpr int kSavedSize = 68;
    static constexpr int kReservedSize = 44;
    using Bytes = std::array<std::uint8_t, kSavedSize>;

    std::int32_t score = 0;
    std::int32_t level = 1;
    std::int32_t pick = -1;
    std::int32_t stackHeight = 0;
    std::int32_t cycleIndex = 0;
    bool tipsAtStart = false;
    std::uint8_t unused = 0;
    bool gameOver = false;
    bool expert = false;
    std::array<std::uint8_t, kReservedSize> reserved{};

    // The state at the start of a game: everything 0, level 1, pick -1.
    void Reset() { *this = GameSession{}; }

    Bytes Save() const;
    // Reads the 68 bytes; a flag byte other than 0 reads as true.
    static GameSession Load(const Bytes& bytes);

    bool operator==(const GameSession&) const = default;
};
