// The engine's saved-block readers and animation texts.  The first byte
// picks the reader, the rest is its input: 0 a tile-state block, 1 an
// animation player's saved form, 2 a frame list and an offset list (split
// at the first '|'), 3 a serial sprite's record, 4 a mouse cursor's record.
// Each loaded object is then run for a few updates.

#include <string>

#include "engine/sprites/frame_animation.h"
#include "engine/widgets/kr_cursor.h"
#include "engine/sprites/serial_sprite.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "fuzz/fuzz_target.h"

namespace {

// Loads the block into a strip with a known state, so that a refusal can be told by comparing
// saved states before and after. An accepted block must also survive a round trip: what the tiles
// save has to load into a second strip of the same shape.
void Tiles(const std::uint8_t* data, std::size_t size) {
    KrTiledOverlay tiles(31);
    tiles.CreateStrip(4, 8, 4);
    const std::vector<std::uint8_t> before = tiles.SaveTileState();
    const bool loaded = tiles.LoadTileState(data, size);
    fuzz::Check(loaded == KrTiledOverlay::IsValidTileState(data, size), "the check and the load agree");
    if (!loaded) {
        fuzz::Check(tiles.SaveTileState() == before, "a refused block changes nothing");
    } else {
        KrTiledOverlay again(31);
        again.CreateStrip(4, 8, 4);
        fuzz::Check(again.LoadTileState(tiles.SaveTileState()), "a loaded state saves a block that loads");
    }
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    for (int i = 0; i < 4; ++i) {
        // Drawing is given no time of its own, so the shared update counter is moved on by hand
        // between draws, here by 148 updates in all.
        EngineUpdateCounter += 37;
        tiles.Draw(g);
    }
    fuzz::Check(tiles.Sequence().size() <= 1024 + 1, "the entry array never grows past the block");
}

// The animations receive the caller's strip as a plain pointer. Callers declare the strip before
// the player that holds the list, so it is destroyed after them.
SMARTPTR<KrFrameAnimationList> MakeList(KrTiledOverlay* strip) {
    SMARTPTR<KrFrameAnimationList> list(new KrFrameAnimationList);
    list->Append(KrFrameAnimation::Create("A", strip, "1-4", "(0,0);(2,2)", 3));
    list->Append(KrFrameAnimation::Create("B", strip, "x;2", "", -1));
    list->SetNext("A", "B");
    return list;
}

void Player(const std::uint8_t* data, std::size_t size) {
    KrTiledOverlay strip(31);
    strip.CreateStrip(4, 4, 4);
    AnimationPlayer player;
    player.SetList(MakeList(&strip), "<unnamed>");
    // Starting "A" before the load gives the refusal check known values to compare: name "A" and
    // frame 0.
    player.SetAnimation("A", true);
    // The second argument of SaveStream gives the direction: true loads from the file, false saves
    // into it.
    if (!player.Serialize(SaveStream(KrMemoryFile::Open(data, size), true))) {
        fuzz::Check(player.name == "A" && player.frame == 0, "a refused load changes nothing");
    }
    player.tween = true;
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    for (std::int32_t tick = player.tickCount; tick < player.tickCount + 8; ++tick) {
        player.Advance(tick);
        player.Draw(g, 10, 10);
    }
}

void Texts(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Without a bar, find gives npos, so substr(0, npos) takes the whole text as the frame list
    // and the offset list is empty. In "1;2|(3)|4" the split comes at the first bar, leaving
    // "(3)|4" for the offsets.
    const std::size_t bar = text.find('|');
    KrTiledOverlay strip(31);
    strip.CreateStrip(4, 4, 4);
    SMARTPTR<KrFrameAnimation> a =
        KrFrameAnimation::Create("T", &strip, text.substr(0, bar), bar == std::string::npos ? "" : text.substr(bar + 1), 2);
    fuzz::Check(a->frameCount >= 0 && a->frameCount <= KrFrameAnimation::kMaxFrames, "at most 256 frames");
    fuzz::Check(a->offsetCount >= 0 && a->offsetCount <= KrFrameAnimation::kMaxOffsets, "at most 256 offsets");
    SMARTPTR<KrFrameAnimationList> list(new KrFrameAnimationList);
    list->Append(a);
    AnimationPlayer player;
    player.SetList(list, "");
    player.SetAnimation("T", true);
    player.tween = true;
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    // Many more ticks than the other readers get, so that long frame and offset lists are played
    // well beyond their first entries.
    for (std::int32_t tick = 1; tick < 600; ++tick) {
        player.Advance(tick);
        player.Draw(g, 0, 0);
    }
}

void Sprite(const std::uint8_t* data, std::size_t size) {
    // The load has to happen between BeginLoadRelinks and EndLoadRelinks. Parents are checked only
    // after the closing call, and with a single sprite loaded there is none to find, even if the
    // record names one.
    KrSerialSprite::BeginLoadRelinks();
    KrSerialSprite sprite(20);
    sprite.CreateStrip(4, 8, 4);
    // Position (3, 4), layer 20 and the saved tile state are the known values that a refused
    // record must leave as they were.
    sprite.SetStoredPos(3, 4);
    const std::vector<std::uint8_t> tiles = sprite.SaveTileState();
    const bool loaded = sprite.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    if (!loaded) {
        fuzz::Check(sprite.GetStoredPos() == (KrPoint{3, 4}) && sprite.GetLayer() == 20 &&
                        sprite.SaveTileState() == tiles && sprite.GetPositionTrajectory() == nullptr,
                    "a refused record changes nothing");
    }
    KrSerialSprite::EndLoadRelinks();
    fuzz::Check(sprite.GetParent() == nullptr, "a lone sprite finds no parent");
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    for (int i = 0; i < 4; ++i) {
        EngineUpdateCounter += 9;
        sprite.Update();
        sprite.Draw(g);
        KrSprite::UpdateAttached();
    }
    // Only a loaded sprite is saved again. The bytes are not compared; the save merely has to cope
    // with whatever state the record and the updates left behind.
    if (loaded) {
        FileHandle out = KrMemoryFile::Open();
        sprite.Serialize(SaveStream(out, false));
    }
}

// The cast relies on the file having come from KrMemoryFile::Open. The bytes are returned by
// value, so they outlive the file handle.
std::vector<std::uint8_t> SaveCursor(KrCursor& cursor) {
    FileHandle out = KrMemoryFile::Open();
    cursor.Serialize(SaveStream(out, false));
    return static_cast<KrMemoryFile*>(out.Get())->Bytes();
}

// Every cursor here gets the same strip, sequence and rectangle, so a record saved by one can be
// loaded into another of the same shape.
void MakeCursor(KrCursor& cursor) {
    cursor.CreateStrip(4, 8, 4);
    cursor.SetSequence({1, 2, 3});
    cursor.SetFrameDelay(2);
    cursor.Reset(KrRect{0, 0, 20, 20});
}

void Cursor(const std::uint8_t* data, std::size_t size) {
    KrCursor cursor;
    MakeCursor(cursor);
    const std::vector<std::uint8_t> before = SaveCursor(cursor);
    const std::vector<std::uint8_t> tiles = cursor.SaveTileState();
    const bool loaded = cursor.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    if (!loaded) {
        // The record and the tile state are compared separately, so a change that shows in only
        // one of them is still noticed.
        fuzz::Check(SaveCursor(cursor) == before && cursor.SaveTileState() == tiles, "a refused record changes nothing");
    } else {
        KrCursor again;
        MakeCursor(again);
        fuzz::Check(again.Serialize(SaveStream(KrMemoryFile::Open(SaveCursor(cursor)), true)),
                    "a loaded cursor saves a record that loads");
        again.Hide();
    }
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    // Against the rectangle 0..20 set by MakeCursor, (5, 5) and (19, 19) lie inside while (30, 30)
    // and (-4, 10) lie outside, so the cursor crosses the border both ways.
    const int places[][2] = {{5, 5}, {30, 30}, {-4, 10}, {19, 19}};
    for (const auto& p : places) {
        EngineUpdateCounter += 3;
        cursor.SetPos(p[0], p[1]);
        cursor.Draw(g);
    }
    cursor.Hide();
}

// A record of an animated cursor, saved by the cursor itself.
std::string CursorSeed() {
    KrCursor cursor;
    MakeCursor(cursor);
    cursor.SetHotRect(3, KrRect{2, 2, 10, 10});
    cursor.animatedHot = true;
    Pyxa::testing::RecordingImage screen(64, 64);
    Pyxa::Graphics g(&screen);
    cursor.SetPos(4, 4);
    // Drawing once before the save makes the record that of a cursor already in use, not of one
    // just set up.
    cursor.Draw(g);
    const std::vector<std::uint8_t> bytes = SaveCursor(cursor);
    cursor.Hide();
    // The leading 4 is the selector that sends the record back to Cursor; the record itself starts
    // after it.
    std::string seed(1, '\x04');
    seed.append(bytes.begin(), bytes.end());
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte to read.
    if (size == 0) return 0;
    // The remainder gives every byte value a reader: 7 % 5 = 2 picks Texts, for example. A lone
    // selector byte is valid too and hands the reader a size of 0.
    switch (data[0] % 5) {
        case 0: Tiles(data + 1, size - 1); break;
        case 1: Player(data + 1, size - 1); break;
        case 2: Texts(data + 1, size - 1); break;
        case 3: Sprite(data + 1, size - 1); break;
        default: Cursor(data + 1, size - 1); break;
    }
    return 0;
}

// A record of a sprite with a moving position line, saved by the sprite itself.
std::string SpriteSeed() {
    KrSerialSprite sprite(7);
    sprite.CreateStrip(4, 8, 4);
    sprite.SetStoredPos(10, 20);
    sprite.SetName("seed");
    sprite.PositionLine().Init(KrPoint{0, 0}, KrPoint{50, 60});
    sprite.PositionLine().SetDuration(20);
    sprite.PositionLine().Start(0);
    // The trajectory is the sprite's own position line, so the record covers a sprite that refers
    // to a part of itself.
    sprite.SetPositionTrajectory(&sprite.PositionLine());
    // Identities are begun before the sprite is written, as for a real save.
    KrSprite::BeginSaveIdentities();
    FileHandle out = KrMemoryFile::Open();
    sprite.Serialize(SaveStream(out, false));
    const std::vector<std::uint8_t>& bytes = static_cast<KrMemoryFile*>(out.Get())->Bytes();
    // The leading 3 selects Sprite when this seed is run.
    std::string seed(1, '\x03');
    seed.append(bytes.begin(), bytes.end());
    return seed;
}

std::vector<std::string> FuzzSeeds() {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, where a plain literal would end at the first one. "\x02"
    // stands apart from the text after it because a hexadecimal escape would take in following
    // digits such as the 1 of "1-20".
    return {
        // Tile state: entries {1, 2}, current 1, position 1, length 2, 8 tiles, delay 4, animating, once.
        "\x00\x24\0\0\0\x01\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\0\0\x02\0\0\0\x08\0\0\0\x04\0\0\0\x01\x01\0\0"s,
        // Player: "A", no tween, looping, frame 2, tick 5, playing.
        "\x01\x01\0\0\0A\0\0\0\0\0\0\0\0\0\0\x01\x02\0\0\0\x05\0\0\0\x01"s,
        "\x02" "1-20;19-2;|(0,0);(0,-55);(0,-47)"s,
        "\x02" "x;x;1*3;4-2;0|(3)"s,
        SpriteSeed(),
        CursorSeed(),
        // A plain cursor: normal 0, hot 2, rectangle (0, 0, 8, 8), hot outside.
        "\x04\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\x08\0\0\0\x08\0\0\0\0\x01"s,
    };
}
