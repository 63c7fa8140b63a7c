/*
 * Checks the saved form of sprites by writing them to memory files, reading the bytes back into
 * fresh sprites and comparing state or bytes. Save numbers the sprites anew and writes them one
 * after another; loading then runs between BeginLoadRelinks, which allows reads, and
 * EndLoadRelinks, which turns saved parent identities into pointers. The tests share one fixture
 * that puts the global sprite lists, the loading flag and the update counter into a known state.
 * Some tests patch bytes at fixed offsets, so a change of the record's layout must be carried into
 * those numbers.
 */
#include "engine/sprites/serial_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/files/memory_file.h"
#include "foundation/time/engine_update_counter.h"

namespace {

// A saved object: a serial sprite on a 4 x 2 sheet of 8 tiles of 8 x 8.
class Piece : public KrSerialSprite {
public:
    // Layer 20 differs from the 12 that Dress sets, so a loaded layer can be told from an
    // untouched one. The sprite starts hidden and stays out of the manager until Show.
    Piece() : KrSerialSprite(20) {
        CreateImage(32, 16);
        SetTiles(8, 2, 4);
    }
};

class SerialSpriteTest : public engine_testing::OverlayTest {
protected:
    // Position lines run on the engine's update counter, so holding it at 500 keeps their elapsed
    // time still between save and load. The loading flag starts off; a test that loads has to
    // begin a relink first.
    SerialSpriteTest() {
        EngineUpdateCounter = 500;
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
    }
    // The lists are global, so they are emptied again before the next test.
    ~SerialSpriteTest() override {
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
        KrSprite::ResetManager();
    }

    // Starts a new numbering first, so the same sprites saved in the same order get the same
    // identities. The records follow each other in one file and have to be read back in that
    // order.
    static std::vector<std::uint8_t> Save(std::initializer_list<KrSerialSprite*> sprites) {
        KrSprite::BeginSaveIdentities();
        FileHandle file = KrMemoryFile::Open();
        for (KrSerialSprite* s : sprites) EXPECT_TRUE(s->Serialize(SaveStream(file, false)));
        return static_cast<KrMemoryFile*>(file.Get())->Bytes();
    }
};

// A sprite with something in every field of its saved form.
void Dress(Piece& p) {
    // Values differ between x and y and from those of a new sprite, so a swapped or skipped field
    // shows up in the comparison.
    p.SetStoredPos(-40, 300);
    p.SetScale(1.5, 0.5);
    p.velocityX = 1.25f;
    p.velocityY = -2.0f;
    p.accelerationX = 0.5f;
    p.accelerationY = 0.25f;
    p.spin = 7;
    p.spinAcceleration = -3;
    p.reserved = 99;
    p.SetMirrored(true);
    p.Disable();
    p.SetLayer(12);
    p.SetName("piece one");
    p.SetSequence({6, 5, 4});
    p.SetFrameDelay(3);
    p.Play(1, true);
    p.PositionLine().Init({1, 2}, {300, 400});
    p.PositionLine().SetDuration(60);
    p.PositionLine().Start(10);
    // Without this pointer the trajectory reference would be saved as 0 and the line's own 50
    // bytes left out.
    p.SetPositionTrajectory(&p.PositionLine());
    p.RotationLine().Init({0, 0}, {90, 0});
    p.RotationLine().SetDuration(30);
    p.SetRotationTrajectory(&p.RotationLine());
}

// Saves a fully dressed parent and a linked child, loads both and compares them field by field,
// then byte by byte.
TEST_F(SerialSpriteTest, RoundTripOfSpritesTilesAndLinks) {
    Piece parent;
    Piece child;
    Dress(parent);
    child.SetStoredPos(10, 20);
    child.SetTile(3);
    child.SetParent(&parent);
    const std::vector<std::uint8_t> saved = Save({&parent, &child});

    KrSerialSprite::BeginLoadRelinks();
    Piece p2;
    Piece c2;
    FileHandle in = KrMemoryFile::Open(saved);
    ASSERT_TRUE(p2.Serialize(SaveStream(in, true)));
    ASSERT_TRUE(c2.Serialize(SaveStream(in, true)));
    // Nothing left over means both loads consumed exactly what the saves wrote.
    EXPECT_EQ(Kr::KrFileLockedBytesLeft(in), 0u);
    // Until the relinks end, the child knows its parent by saved identity alone; the pointer is
    // set by EndLoadRelinks, which then clears the identity to 0.
    EXPECT_NE(c2.SavedParent(), 0u);
    EXPECT_EQ(c2.SavedParent(), p2.SavedIdentity());
    KrSerialSprite::EndLoadRelinks();
    EXPECT_FALSE(KrSerialSprite::IsLoading());

    EXPECT_EQ(c2.GetParent(), &p2);
    EXPECT_EQ(c2.SavedParent(), 0u);
    EXPECT_EQ(c2.GetStoredPos(), (KrPoint{10, 20}));
    EXPECT_EQ(c2.GetCurrentTile(), 3);

    EXPECT_EQ(p2.GetStoredPos(), (KrPoint{-40, 300}));
    EXPECT_DOUBLE_EQ(p2.GetScaleX(), 1.5);
    EXPECT_DOUBLE_EQ(p2.GetScaleY(), 0.5);
    EXPECT_FLOAT_EQ(p2.velocityX, 1.25f);
    EXPECT_FLOAT_EQ(p2.velocityY, -2.0f);
    EXPECT_FLOAT_EQ(p2.accelerationX, 0.5f);
    EXPECT_FLOAT_EQ(p2.accelerationY, 0.25f);
    EXPECT_EQ(p2.spin, 7);
    EXPECT_EQ(p2.spinAcceleration, -3);
    EXPECT_EQ(p2.reserved, 99);
    EXPECT_TRUE(p2.IsMirrored());
    EXPECT_FALSE(p2.IsEnabled());
    EXPECT_EQ(p2.GetLayer(), 12);
    EXPECT_EQ(p2.GetName(), "piece one");
    EXPECT_EQ(p2.SaveTileState(), parent.SaveTileState());
    EXPECT_EQ(p2.GetSourceRect(), parent.GetSourceRect());
    // The loaded sprite must point at its own lines, not at those of the sprite that was saved.
    EXPECT_EQ(p2.GetPositionTrajectory(), &p2.PositionLine());
    EXPECT_EQ(p2.GetRotationTrajectory(), &p2.RotationLine());
    EXPECT_EQ(p2.PositionLine().EndPoint(), (KrPoint{300, 400}));
    EXPECT_EQ(p2.PositionLine().Elapsed(), 10u);
    EXPECT_EQ(p2.RotationLine().EndPoint(), (KrPoint{90, 0}));
    EXPECT_EQ(c2.GetPositionTrajectory(), nullptr);

    // Saved again, the loaded pair gives the same bytes, but for the time
    // the rotation line (on the wall clock) has run meanwhile.
    std::vector<std::uint8_t> again = Save({&p2, &c2});
    std::vector<std::uint8_t> before = saved;
    ASSERT_EQ(again.size(), before.size());
    // Offset 62 is 12 header bytes plus the 50-byte position line, so it is where the rotation
    // line begins; its first 4 bytes hold the running time.
    std::memset(again.data() + 62, 0, 4);
    std::memset(before.data() + 62, 0, 4);
    EXPECT_EQ(again, before);
}

TEST_F(SerialSpriteTest, IdentitiesArePerSave) {
    Piece a;
    Piece b;
    KrSprite::BeginSaveIdentities();
    const std::uint32_t first = a.SaveIdentity();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(a.SaveIdentity(), first);
    EXPECT_NE(b.SaveIdentity(), first);
    EXPECT_EQ(first % KrSprite::kSaveIdStride, 0u);
    // Offsets below the stride keep identity plus offset from reaching the next sprite's identity,
    // so a reference belongs to one sprite.
    EXPECT_LT(a.PositionLineOffset(), KrSprite::kSaveIdStride);
    EXPECT_LT(a.RotationLineOffset(), KrSprite::kSaveIdStride);
    KrSprite::BeginSaveIdentities();
    // In the save before, b came second and had twice the stride; asked first now, it gets the
    // first number.
    EXPECT_EQ(b.SaveIdentity(), first);  // a new save numbers from the start

    // The saved references keep the offsets of the lines.
    a.SetPositionTrajectory(&a.PositionLine());
    const std::vector<std::uint8_t> bytes = Save({&a});
    std::uint32_t id = 0;
    std::uint32_t ref = 0;
    // The identity fills bytes 0 to 3 and the position reference bytes 4 to 7, so their difference
    // is the line's offset.
    std::memcpy(&id, bytes.data(), 4);
    std::memcpy(&ref, bytes.data() + 4, 4);
    EXPECT_EQ(ref - id, a.PositionLineOffset());
}

// A memory file whose one write of the given number fails.
class FailingWriteFile : public KrMemoryFile {
public:
    explicit FailingWriteFile(int failing) : failing_(failing) {}
    std::size_t Write(const void* buffer, std::size_t element_size, std::size_t count) override {
        // Counts from 1 and drops just the one write; later writes go through, so the file misses
        // those bytes and goes on after them.
        if (++writes_ == failing_) return 0;
        return KrMemoryFile::Write(buffer, element_size, count);
    }

private:
    int failing_;
    int writes_ = 0;
};

// A failed name write must make Serialize answer false and still leave the block's size and the
// whole block at the end of the file.
TEST_F(SerialSpriteTest, TheBlockFollowsAFailedNameWrite) {
    Piece a;
    a.SetName("lost");
    // 20 fixed fields, then the name's length and its bytes (write 22).
    FileHandle file(new FailingWriteFile(22));
    KrSprite::BeginSaveIdentities();
    EXPECT_FALSE(a.Serialize(SaveStream(file, false)));
    const std::vector<std::uint8_t>& bytes = static_cast<KrMemoryFile*>(file.Get())->Bytes();
    const std::vector<std::uint8_t> block = a.SaveTileState();
    // Guards the arithmetic below, which steps back from the end by the block and its 4 size
    // bytes.
    ASSERT_GE(bytes.size(), block.size() + 4);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.end() - static_cast<std::ptrdiff_t>(block.size())));
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + bytes.size() - block.size() - 4, 4);
    EXPECT_EQ(size, block.size());
}

TEST_F(SerialSpriteTest, LoadingNeedsTheFlag) {
    Piece a;
    const std::vector<std::uint8_t> saved = Save({&a});
    Piece b;
    FileHandle in = KrMemoryFile::Open(saved);
    EXPECT_FALSE(b.Serialize(SaveStream(in, true)));
    // Position 0 shows that the refusal came before the first read, so the stream can still be
    // used from its start.
    EXPECT_EQ(KrFileLockedTell(in), 0);  // nothing read
}

TEST_F(SerialSpriteTest, UnmatchedParentIsDropped) {
    Piece outsider;
    Piece child;
    child.SetParent(&outsider);
    const std::vector<std::uint8_t> saved = Save({&child});

    KrSerialSprite::BeginLoadRelinks();
    Piece c2;
    ASSERT_TRUE(c2.Serialize(SaveStream(KrMemoryFile::Open(saved), true)));
    // The outsider's identity is read although no loaded sprite carries it; the fix-up finds no
    // match and leaves the child without a parent.
    EXPECT_NE(c2.SavedParent(), 0u);
    KrSerialSprite::EndLoadRelinks();
    EXPECT_EQ(c2.GetParent(), nullptr);
    EXPECT_EQ(c2.SavedParent(), 0u);
}

// Layout of the dressed sprite's record: 12 header bytes, two 50-byte lines,
// then the parent at 112, position 116, scales 124, flag 140, velocities and
// accelerations 141, spin 157, spin acceleration 161, reserved 165, three
// flags 169, layer 172, name length 176 and 9 bytes, block size 189, block 193.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
// Copied with memcpy because fields of the record are packed, as at offset 141, and need not be
// aligned for their type.
void PutDouble(std::vector<std::uint8_t>& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
void PutFloat(std::vector<std::uint8_t>& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// Each case spoils one spot of a good record; the load must answer false and leave the sprite's
// earlier state in place.
TEST_F(SerialSpriteTest, DamagedRecordsAreRefusedAndChangeNothing) {
    Piece dressed;
    Dress(dressed);
    const std::vector<std::uint8_t> good = Save({&dressed});
    // The block is 4 x (3 + 7) = 40 bytes: seven header values and the three tiles of Dress's
    // sequence. The offsets below rest on this total of 233.
    ASSERT_EQ(good.size(), 193u + 4u * (3 + 7));

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Several values sit just past a limit: layer 32 after 31, block size 27 under 28, and
    // 16777218, the next float after 16777216. Within a line, 22 is the start x, 30 the end x and
    // 46 the duration, so 12 + 46 = 58 is the position line's duration. Block position 3 is one
    // past the last valid position of a sequence of three.
    const Case cases[] = {
        {"cut in the header", [](auto& b) { b.resize(10); }},
        {"cut in a line", [](auto& b) { b.resize(40); }},
        {"cut in the name", [](auto& b) { b.resize(180); }},
        {"cut in the block", [](auto& b) { b.resize(b.size() - 1); }},
        {"a foreign position trajectory", [](auto& b) { Put32(b, 4, 1); }},
        {"a foreign rotation trajectory", [](auto& b) { Put32(b, 8, 0x7FFFFFFF); }},
        {"layer 32", [](auto& b) { Put32(b, 172, 32); }},
        {"layer -1", [](auto& b) { Put32(b, 172, 0xFFFFFFFF); }},
        {"position far away", [](auto& b) { Put32(b, 116, 0x7FFFFFF0); }},
        {"scale not a number", [](auto& b) { PutDouble(b, 124, std::nan("")); }},
        {"scale beyond reason", [](auto& b) { PutDouble(b, 132, 1e300); }},
        {"velocity infinite", [](auto& b) { PutFloat(b, 141, INFINITY); }},
        {"velocity beyond reason", [](auto& b) { PutFloat(b, 145, 3e38f); }},
        {"acceleration beyond reason", [](auto& b) { PutFloat(b, 149, -1e20f); }},
        {"acceleration past the limit", [](auto& b) { PutFloat(b, 153, 16777218.0f); }},
        {"position line starts at the int end", [](auto& b) { Put32(b, 12 + 22, 0x80000000); }},
        {"position line ends at the int end", [](auto& b) { Put32(b, 12 + 30, 0x7FFFFFFF); }},
        {"position line duration far", [](auto& b) { Put32(b, 12 + 46, 0x80000000); }},
        {"rotation line ends far", [](auto& b) { Put32(b, 62 + 30, 0x7FFFFFFF); }},
        {"name longer than the record", [](auto& b) { Put32(b, 176, 100000); }},
        {"name length negative", [](auto& b) { Put32(b, 176, 0x80000000); }},
        {"block size 0", [](auto& b) { Put32(b, 189, 0); }},
        {"block size 27", [](auto& b) { Put32(b, 189, 27); }},
        {"block size huge", [](auto& b) { Put32(b, 189, 0x7FFFFFFF); }},
        {"block says another size", [](auto& b) { Put32(b, 193, 32); }},
        {"block length past its entries", [](auto& b) { Put32(b, 193 + 4 + 12 + 8, 9); }},
        {"block position past its length", [](auto& b) { Put32(b, 193 + 4 + 12 + 4, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        // Loading has to be allowed for each case, or the missing flag would cause the refusal
        // instead of the damage.
        KrSerialSprite::BeginLoadRelinks();
        Piece fresh;
        // Recognisable values, so a partly applied record can be seen.
        fresh.SetStoredPos(5, 6);
        fresh.SetName("fresh");
        const std::vector<std::uint8_t> tilesBefore = fresh.SaveTileState();
        EXPECT_FALSE(fresh.Serialize(SaveStream(KrMemoryFile::Open(bytes), true)));
        EXPECT_EQ(fresh.GetStoredPos(), (KrPoint{5, 6}));
        EXPECT_EQ(fresh.GetName(), "fresh");
        EXPECT_EQ(fresh.GetLayer(), 20);
        EXPECT_TRUE(fresh.IsEnabled());
        EXPECT_EQ(fresh.SaveTileState(), tilesBefore);
        EXPECT_EQ(fresh.GetPositionTrajectory(), nullptr);
        // The identity comes first in the record, so 0 here shows that even the earliest field was
        // held back.
        EXPECT_EQ(fresh.SavedIdentity(), 0u);
        EXPECT_FLOAT_EQ(fresh.velocityX, 0.0f);
        KrSerialSprite::EndLoadRelinks();
    }

    // The undamaged record loads.
    KrSerialSprite::BeginLoadRelinks();
    // Counterpart to the cases: the same bytes without damage must load, so the refusals come from
    // the edits.
    Piece fresh;
    EXPECT_TRUE(fresh.Serialize(SaveStream(KrMemoryFile::Open(good), true)));
    KrSerialSprite::EndLoadRelinks();
}

TEST_F(SerialSpriteTest, ASavedDeleteAfterTickFlagIsNotLoaded) {
    Piece saved;
    saved.SetStoredPos(7, 8);
    std::vector<std::uint8_t> bytes = Save({&saved});
    // No lines: the delete-after-tick flag follows the 12 header bytes and
    // 57 bytes of parent, position, scales, motion and spins.
    ASSERT_EQ(bytes[12 + 57], 0);
    bytes[12 + 57] = 1;

    KrSerialSprite::BeginLoadRelinks();
    // A local object: were the flag loaded, TickAll would call delete on it.
    Piece held;  // its owner keeps it
    ASSERT_TRUE(held.Serialize(SaveStream(KrMemoryFile::Open(bytes), true)));
    KrSerialSprite::EndLoadRelinks();
    ASSERT_FALSE(held.deleteAfterTick);
    // TickAll visits shown sprites only, so without Show the check would prove nothing.
    held.Show();
    KrSprite::TickAll();
    EXPECT_EQ(KrSprite::ManagerOrder(), std::vector<KrSprite*>{&held});
    EXPECT_EQ(held.GetStoredPos(), (KrPoint{7, 8}));
}

TEST_F(SerialSpriteTest, ASequenceLongerThanTheBlockIsSavedCutAndLoads) {
    Piece saved;
    std::vector<std::int32_t> tiles(1500);
    // Tile numbers repeat 0 to 7, the tiles of the sheet; entry 1023 is 1023 % 8 = 7.
    for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<std::int32_t>(i % 8);
    saved.SetSequence(tiles);
    // Position 1400 lies beyond the 1024 entries kept, so it cannot be saved as it stands; the
    // loaded sprite is at 0.
    saved.Play(1400, false);
    const std::vector<std::uint8_t> bytes = Save({&saved});

    KrSerialSprite::BeginLoadRelinks();
    Piece loaded;
    ASSERT_TRUE(loaded.Serialize(SaveStream(KrMemoryFile::Open(bytes), true)));
    KrSerialSprite::EndLoadRelinks();
    ASSERT_EQ(loaded.Sequence().size(), 1024u);
    EXPECT_TRUE(std::equal(loaded.Sequence().begin(), loaded.Sequence().end(), tiles.begin()));
    EXPECT_EQ(loaded.GetLength(), 1024);
    EXPECT_EQ(loaded.GetPosition(), 0);
}

}  // namespace
