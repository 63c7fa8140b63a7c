/*
 * Pins the byte layout of the state part and what its reader accepts and refuses. The tests turn a
 * sample part into bytes through an in-memory file, then look at literal offsets, or cut or alter
 * the bytes and feed them back to the reader. Because the offsets are plain numbers, adding,
 * dropping or resizing a field shifts everything behind it and fails the later cases. The refusal
 * tests lean on the round trip: only because the unaltered sample reads back does a refusal point
 * at the altered bytes.
 */
#include "game/saves/game_state_part.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>

#include "foundation/files/memory_file.h"
#include "game/pieces/saved_bytes.h"
#include "game/saves/named_pointers.h"
#include "game/saves/testing/sample_state.h"

namespace {

using Saves::GameStatePart;

// A failed write is recorded by EXPECT_TRUE but does not stop here, so the caller still gets
// whatever bytes were written. They are returned by value and outlive the memory file.
std::vector<std::uint8_t> Written(const GameStatePart& part) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(Saves::WriteGameState(part, SaveStream(file, false)));
    return static_cast<KrMemoryFile&>(*file).Bytes();
}

// The default type of -1 lets a test read the sample without naming its game type. With a real
// type, the reader also refuses a part saved for another one, as the damage cases with type 2 rely
// on.
bool ReadBack(const std::vector<std::uint8_t>& bytes, GameStatePart& part, std::int32_t type = -1,
              std::string* why = nullptr) {
    FileHandle file = KrMemoryFile::Open(bytes);
    return Saves::ReadGameState(SaveStream(file, true), saves_testing::kSampleVersion, type, part, why);
}

// Reads four bytes without a bounds check, so `at` + 3 must lie inside the vector.
std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) { return Pieces::GetInt32(&bytes[at]); }

TEST(GameStatePartTest, EveryBlockSitsAtItsOffset) {
    const GameStatePart part = saves_testing::SamplePart();
    const std::vector<std::uint8_t> bytes = Written(part);
    struct Case {
        std::size_t at;
        std::int32_t value;
        const char* what;
    };
    // Sums in the offsets step through fixed arrays. Scrub counters take 32 bytes a slot, eight
    // words, so the second counter of slot 3 is at 165 + 96 + 4 = 265, and ten slots end at 485,
    // where the rockon counts start. Ten slot ids likewise fill 125 to 164, although the sample
    // uses two. A countdown takes 8 bytes, so the third is at 785 + 16 = 801, and five of them end
    // at 825, the play substate.
    const Case cases[] = {
        {0, saves_testing::kSampleVersion, "version"},
        {4, 123456, "session score"},
        {8, 7, "session level"},
        {16, 3, "stack height"},
        {20, 2, "music track"},
        {72, 0, "reserved word of the game block"},
        {76, 2, "game type"},
        {80, 90, "time limit"},
        {84, 1, "factory sub-type"},
        {88, 4, "goal kind"},
        {121, 2, "scrub slot count"},
        {125, 3, "first scrub slot id"},
        {129, 7, "second scrub slot id"},
        {165 + 32 * 3 + 4, 55, "second counter of slot 3"},
        {485 + 4 * 7, 6, "rockons smashed in slot 7"},
        {529, 4, "drop column"},
        {533, 17, "drop count"},
        {537, 5, "chain count"},
        {541 + 4 * 6, 66, "drop counter of colour 6"},
        {573, 300, "glorp quota"},
        {581, 2, "tally column"},
        {585, 3, "tally row"},
        {589, -1, "pattern row"},
        {597, 1500, "level time"},
        {645, 9, "wires count"},
        {649, 12, "wires target"},
        {669, 250, "switch hint wait"},
        {673 + 4 * 7, 8, "excess glorp of colour 7"},
        {705, 2, "miner count"},
        {737, 4, "tutorial step"},
        {741, 3, "level multiplier"},
        {761, 2, "puzzle stars"},
        {777, 9000, "third star threshold"},
        {781, 0, "level reserved word"},
        {785 + 8 * 2, 40, "third countdown"},
        {825, 3, "play substate"},
        {829, 1, "first named pointer's identity"},
        {833, 30, "first named pointer's name length"},
        {2372, 3, "drop queue count"},
    };
    for (const Case& c : cases) EXPECT_EQ(WordAt(bytes, c.at), c.value) << c.what << " at " << c.at;

    struct Byte {
        std::size_t at;
        std::uint8_t value;
        const char* what;
    };
    // These fields are narrower than a word or not aligned to one, so they are checked byte by
    // byte. The switch state takes two bytes, low byte first: 0x36 then 0x09 stands for 0x0936.
    const Byte byteCases[] = {
        {24, 1, "tips flag"},          {26, 0, "game over"},           {27, 1, "expert"},
        {92, 1, "drops pending"},      {94, 1, "move under way"},      {98, 0, "frenzy off"},
        {108, 1, "second tutorial popup shown"}, {119, 1, "level touched"}, {120, 0, "last reserved flag"},
        {665, 0x36, "switch state, low byte"},   {666, 0x09, "switch state, high byte"},
        {667, 1, "switch arming"},     {785 + 8 * 2 + 4, 1, "third countdown running"},
        {2272 + 12, 1, "first timer counts updates"},
    };
    for (const Byte& b : byteCases) EXPECT_EQ(bytes[b.at], b.value) << b.what << " at " << b.at;
    // The first table entry starts at 829 with a 4-byte identity and a 4-byte length, so its 30
    // characters run from 837 up to, but not including, 867.
    EXPECT_EQ(std::string(bytes.begin() + 837, bytes.begin() + 867), "&m_Overlays.BombPieceMedCenter");
}

TEST(GameStatePartTest, TheNamedPointerTableIsAlways1443Bytes) {
    FileHandle file = KrMemoryFile::Open();
    ASSERT_TRUE(Saves::WriteNamedPointers(SaveStream(file, false)));
    const std::vector<std::uint8_t>& bytes = static_cast<KrMemoryFile&>(*file).Bytes();
    // Must be an ASSERT: the check below steps back from the end by the length of the last name,
    // which would leave the buffer if the table came out too short.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(Saves::kNamedPointerTableSize));
    // The last entry's name closes the table.
    const std::string last = "&m_Overlays.Mystery.Eggbits";
    EXPECT_EQ(std::string(bytes.end() - static_cast<std::ptrdiff_t>(last.size()), bytes.end()), last);
    // In a state part the timers follow it at 2272, however the lists are filled.
    GameStatePart part = saves_testing::SamplePart();
    part.dropQueue.clear();
    // The table starts at 829, and 829 + 1443 = 2272, where the timers begin. They take 100 bytes,
    // so the drop queue's count stays at 2372 even when the queue is empty.
    EXPECT_EQ(WordAt(Written(part), 2372), 0);
    // A default part still writes its list counts: seven words from 2372 on, 2400 bytes in all.
    EXPECT_EQ(Written(GameStatePart{}).size(), 2372u + 7 * 4);
}

TEST(GameStatePartTest, ARoundTripGivesTheSameBytesAndValues) {
    const GameStatePart part = saves_testing::SamplePart();
    const std::vector<std::uint8_t> bytes = Written(part);
    GameStatePart back;
    std::string why;
    ASSERT_TRUE(ReadBack(bytes, back, 2, &why)) << why;
    // Equal bytes cover every field that is written, but would also hold for a field that both the
    // writer and the reader skip. The comparisons of values below catch that for the members they
    // name.
    EXPECT_EQ(Written(back), bytes);
    EXPECT_EQ(back.session, part.session);
    EXPECT_EQ(back.scrubSlots, part.scrubSlots);
    EXPECT_EQ(back.dropQueue, part.dropQueue);
    EXPECT_EQ(back.savedStates, part.savedStates);
    EXPECT_EQ(back.sunshinePoints, part.sunshinePoints);
    EXPECT_EQ(back.counters.m_StarThresholds, part.counters.m_StarThresholds);
    EXPECT_TRUE(back.flags.m_TutorialPopupShown[1]);
    EXPECT_TRUE(back.moveUnderWay);
}

TEST(GameStatePartTest, EveryTruncationFails) {
    const std::vector<std::uint8_t> bytes = Written(saves_testing::SamplePart());
    // Tries each proper prefix, from the empty file to one byte short. None may read, so the
    // reader has to notice a missing byte even at the very end of the last list.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        GameStatePart back;
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(ReadBack(cut, back)) << "cut at " << n;
    }
}

TEST(GameStatePartTest, DamagedValuesAreRefused) {
    const std::vector<std::uint8_t> good = Written(saves_testing::SamplePart());
    struct Case {
        std::size_t at;
        std::int32_t value;
        const char* what;
    };
    const std::size_t lists = 2372;
    // Each case overwrites one word of a good file, so a refusal comes from that value alone.
    // Limits are tested from the first bad value where there is one: scrub slot ids stop at 9, so
    // 10 fails, and giving the second slot id 3 repeats the first, which shows that ids must
    // strictly ascend. At the list offset comes the drop queue's count, then its first entry's
    // kind, colour and size at +4, +8 and +12.
    const Case cases[] = {
        {0, saves_testing::kSampleVersion + 1, "another version"},
        {8, 0, "level 0"},
        {16, 7, "stack height 7"},
        {20, 4, "music track 4"},
        {76, 9, "game type 9"},
        {76, 0, "another game type than the one started"},
        {84, 3, "factory sub-type 3"},
        {88, 10, "goal kind 10"},
        {121, 11, "eleven scrub slots"},
        {125, 10, "scrub slot id 10"},
        {129, 3, "scrub slot ids not ascending"},
        {529, 6, "drop column 6"},
        {581, 7, "tally column 7"},
        {589, 7, "pattern row 7"},
        {589, -1000, "a pattern row far below any the refill counts down to"},
        {761, 5, "five stars"},
        {785, -1, "negative countdown"},
        {825, 1, "play substate 1"},
        {829, 0, "a named pointer's identity"},
        {833, 1000000, "a huge name length"},
        {2272 + 8, 100000, "a timer paused 100000 times"},
        {lists, -1, "a negative list count"},
        {lists, 0x7FFFFFFF, "a list longer than the file"},
        {lists + 4, 99, "drop kind 99"},
        {lists + 8, 8, "drop colour 8"},
        {lists + 12, 7, "drop size 7"},
        // What no writer writes: a finished game, a countdown longer than
        // any the game sets, counters it adds up at the top of 32 bits.
        {26, 1, "a finished game"},
        {785, 1000000, "a first countdown of a million updates"},
        {785 + 4 * 8, 100000, "a target wait beyond the longest delay"},
        {601, 100000, "a target delay beyond the longest"},
        {165, INT_MAX, "a scrub counter"},
        {165 + 9 * 32 + 28, INT_MAX, "the last scrub counter"},
        {485, INT_MAX, "rockons smashed"},
        {533, INT_MAX, "the drop count"},
        {541 + 7 * 4, INT_MAX, "a drop counter"},
        {673, -1, "a negative excess glorp count"},
        {705, INT_MAX, "the miner count"},
        {745, INT_MIN, "a counter word at the bottom of 32 bits"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        Pieces::PutInt32(&bad[c.at], c.value);
        GameStatePart back;
        std::string why;
        // Type 2 is the sample's own, so the case that puts game type 0 at offset 76 fails on the
        // mismatch with the type asked for.
        EXPECT_FALSE(ReadBack(bad, back, 2, &why)) << c.what;
        // A refusal must also give a reason, so a new check in the reader has to fill `why` before
        // it returns false.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // What the game writes reads: a Speedy board saved while it settles, and
    // the pattern row where the refill leaves it (down to -11).
    {
        std::vector<std::uint8_t> speedy = good;
        // The file's type and the type passed to ReadBack both have to be 4, or the mismatch check
        // would refuse the file before the settling flag at 116 mattered.
        Pieces::PutInt32(&speedy[76], 4);
        speedy[116] = 1;
        GameStatePart back;
        ASSERT_TRUE(ReadBack(speedy, back, 4));
        EXPECT_TRUE(back.flags.m_Settling);
        std::vector<std::uint8_t> refilled = good;
        Pieces::PutInt32(&refilled[589], -11);
        ASSERT_TRUE(ReadBack(refilled, back));
        EXPECT_EQ(back.counters.m_PatternRow, -11);
    }
    // A changed letter in a name.
    std::vector<std::uint8_t> bad = good;
    // Offset 840 is the fourth character of the first name, the O of "&m_O". Flipping 0x20 makes
    // it a lower-case o and leaves the length at 30, so only the comparison of the names
    // themselves can refuse it.
    bad[840] ^= 0x20;
    GameStatePart back;
    EXPECT_FALSE(ReadBack(bad, back));
}

TEST(GameStatePartTest, AnyByteChangedReadsOrFailsCleanlyAndFlagsReadAsZeroOrOne) {
    const std::vector<std::uint8_t> good = Written(saves_testing::SamplePart());
    // A step of 3 keeps the run short and still touches at least one byte of every 4-byte word, at
    // varying positions within the word.
    for (std::size_t at = 0; at < good.size(); at += 3) {
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> bad = good;
            bad[at] = value;
            GameStatePart back;
            if (ReadBack(bad, back)) {
                // What reads is written back in the program's own form.
                const std::vector<std::uint8_t> again = Written(back);
                // Only the size is compared, because an accepted byte may come back different: a
                // flag saved as 0x80 is written again as 1.
                ASSERT_EQ(again.size(), good.size()) << at;
            }
        }
    }
    std::vector<std::uint8_t> flagged = good;
    // Any nonzero byte counts as a set flag, and the writer puts out 1 for it, so 0x7F does not
    // survive a load and save.
    flagged[98] = 0x7F;
    GameStatePart back;
    ASSERT_TRUE(ReadBack(flagged, back));
    EXPECT_TRUE(back.flags.m_FrenzyOff);
    EXPECT_EQ(Written(back)[98], 1);
}

}  // namespace
