/*
 * Converts a GameSession to and from its fixed 68-byte block. Save and Load name the same offsets
 * separately, so a change to one needs the same change in the other.
 */
#include "game/app/game_session.h"

namespace {

// The lowest byte goes first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
// Working on the unsigned copy turns -1 into four FF bytes.
void PutInt(GameSession::Bytes& out, int at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetInt(const GameSession::Bytes& in, int at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[static_cast<std::size_t>(at + i)]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

GameSession::Bytes GameSession::Save() const {
    Bytes out{};
    PutInt(out, 0, score);
    PutInt(out, 4, level);
    PutInt(out, 8, pick);
    PutInt(out, 12, stackHeight);
    PutInt(out, 16, cycleIndex);
    out[20] = tipsAtStart ? 1 : 0;
    // Kept as read, while flags are reduced to 0 or 1: a 0x7F loaded at offset 20 is saved as 1.
    out[21] = unused;
    out[22] = gameOver ? 1 : 0;
    out[23] = expert ? 1 : 0;
    for (int i = 0; i < kReservedSize; ++i) out[static_cast<std::size_t>(24 + i)] = reserved[static_cast<std::size_t>(i)];
    return out;
}

GameSession GameSession::Load(const Bytes& in) {
    GameSession session;
    session.score = GetInt(in, 0);
    session.level = GetInt(in, 4);
    session.pick = GetInt(in, 8);
    session.stackHeight = GetInt(in, 12);
    session.cycleIndex = GetInt(in, 16);
    session.tipsAtStart = in[20] != 0;
    session.unused = in[21];
    session.gameOver = in[22] != 0;
    session.expert = in[23] != 0;
    for (int i = 0; i < kReservedSize; ++i) session.reserved[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(24 + i)];
    return session;
}
