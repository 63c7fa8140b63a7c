/*
 * Checks how frame and offset texts are parsed, and how a player steps, tweens, draws, saves and
 * reloads the animations built from them. The parser tests run texts through small helpers that
 * turn the filled buffers into vectors. The player tests share a fixture with four animations over
 * one strip of four tiles and drive the player by a counter they own: Begin picks an animation and
 * sets the counter to 0, Run raises it by one per update. The expected frames therefore follow
 * from the update count and the delay.
 */
#include "engine/sprites/frame_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/memory_file.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

// The buffer starts uninitialized, so only the n entries the parser reports are copied out.
std::vector<std::int32_t> Frames(const std::string& text) {
    std::int32_t frames[KrFrameAnimation::kMaxFrames];
    const int n = KrFrameAnimation::ParseFrameList(text, frames);
    return std::vector<std::int32_t>(frames, frames + n);
}

std::vector<KrPoint> Offsets(const std::string& text) {
    KrPoint offsets[KrFrameAnimation::kMaxOffsets];
    const int n = KrFrameAnimation::ParseOffsetList(text, offsets);
    return std::vector<KrPoint>(offsets, offsets + n);
}

// Both ends are included and the direction follows their order: Range(18, 1) counts down through
// 18 values, and equal ends give one.
std::vector<std::int32_t> Range(int from, int to) {
    std::vector<std::int32_t> v;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) v.push_back(i);
    return v;
}

std::vector<std::int32_t> Concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameListTest, Table) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> frames;
    };
    // Texts count frames from 1 and the results from 0, so a 0 or an x becomes -1, the blank
    // frame. A dash counts up or down with both ends included, and a star repeats: "1*19" is frame
    // 0 nineteen times. An empty item ends the list, which is why "1;;2" stops after its first
    // frame. "3-" runs from 3 down to a missing number, 0, and so ends in -1.
    const Case cases[] = {
        {"1-20;19-2;", Concat(Range(0, 19), Range(18, 1))},
        {"1-11;1*19", Concat(Range(0, 10), std::vector<std::int32_t>(19, 0))},
        {"5-3", {4, 3, 2}},
        {"3-3", {2}},
        {"x", {-1}},
        {"X", {-1}},
        {"0", {-1}},
        {"2*0", {}},
        {"2*", {}},
        {"*3", {-1, -1, -1}},
        {"1;;2", {0}},
        {"", {}},
        {" 4 ; \t5\r\n;", {3, 4}},
        {"x;x;1;2", {-1, -1, 0, 1}},
        {"2+3;(1+1)", {4, 1}},
        {"abc", {-1}},  // a text that is no number counts as 0
        {"-", {-1}},
        {"3-", {2, 1, 0, -1}},
        {"1*-5", {-1, 0, 1, 2, 3, 4}},  // the dash is read first: "1*" (no number) to 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Frames(c.text), c.frames);
    }
}

TEST(FrameListTest, LongListsKeepTheFirst256) {
    EXPECT_EQ(Frames("1-1000").size(), 256u);
    EXPECT_EQ(Frames("1-1000").back(), 255);
    // Huge counts must stop at the buffer's end, not run on to the number in the text; the next
    // line does the same with a range up to the largest 32-bit int.
    EXPECT_EQ(Frames("1*2000000000").size(), 256u);
    EXPECT_EQ(Frames("1-2147483647").size(), 256u);
    // The cut can fall inside a later item: 200 frames come from the first range and 56 from the
    // second.
    EXPECT_EQ(Frames("1-200;1-200").size(), 256u);
    std::string many;
    for (int i = 0; i < 300; ++i) many += "(1,2);";
    EXPECT_EQ(Offsets(many).size(), 256u);
}

TEST(OffsetListTest, Table) {
    struct Case {
        const char* text;
        std::vector<KrPoint> offsets;
    };
    // Unlike a frame list, an empty text still yields one entry, (0, 0). A missing coordinate
    // counts as 0, each coordinate may be an expression (2*3 and 10/2 give 6 and 5), and an empty
    // item ends the list here too.
    const Case cases[] = {
        {"", {{0, 0}}},
        {"(5,5)", {{5, 5}}},
        {"(0,0);(0,-55);(0,-47)", {{0, 0}, {0, -55}, {0, -47}}},
        {"(0,0);(3,3);(6,6);(9,9);", {{0, 0}, {3, 3}, {6, 6}, {9, 9}}},
        {"(3)", {{3, 0}}},
        {"(,4)", {{0, 4}}},
        {"(1,2);;(3,4)", {{1, 2}}},
        {"(2*3, 10/2)", {{6, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Offsets(c.text), c.offsets);
    }
}

class AnimationPlayerTest : public engine_testing::OverlayTest {
protected:
    AnimationPlayerTest() : g(&screen), list(new KrFrameAnimationList) {
        SetSolid(strip, 40, 10, 0xFFFFFFFF);
        // Cuts the 40 by 10 strip into four tiles of 10 by 10; the positions expected in
        // DrawPlacesTheFrame rest on that size.
        strip.SetTiles(4, 1, 4);
        Add("WALK", "1-4", "", 2);
        Add("JUMP", "1;2;3", "(0,0);(0,-10);(0,-20)", 4);
        Add("LAND", "4", "(5,5)", -1);
        Add("BLANK", "x;1", "", 1);
        // JUMP is the one animation here with a follower, so it serves the hand-over and the
        // cloning tests.
        list->SetNext("JUMP", "LAND");
        player.SetList(list, "<unnamed>");
    }

    void Add(const char* name, const char* frames, const char* offsets, int delay) {
        list->Append(KrFrameAnimation::Create(name, &strip, frames, offsets, delay));
    }
    // Advances with the piece's counter for n updates.
    void Run(int updates) {
        // The counter is raised first, so the first update after Begin passes 1. It carries on
        // over successive calls: Run(119) and then Run(1) reach 120.
        for (int i = 0; i < updates; ++i) player.Advance(++counter);
    }
    void Begin(const char* name, bool loop) {
        player.SetAnimation(name, loop);
        counter = 0;
    }

    // Declared before g, whose constructor takes its address; members are built in order of
    // declaration.
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g;
    // Declared before the list and the player so that it outlives them: the animations are created
    // with its address.
    KrTiledOverlay strip{31};
    SMARTPTR<KrFrameAnimationList> list;
    AnimationPlayer player;
    int counter = 0;
};

TEST_F(AnimationPlayerTest, ModesAtTheEnd) {
    struct Case {
        const char* what;
        const char* name;
        bool loop;
        int updates;
        bool playing;
        const char* current;  // name of the animation current afterwards
        int frame;
    };
    // A frame changes when the counter reaches a multiple of the delay. WALK has delay 2, so 5
    // updates pass 2 and 4 and show frame 2, while the eighth update leaves frame 3 and wraps or
    // stops. JUMP has 3 frames of 4 updates and is over at 12. Looping takes precedence over a
    // follower.
    const Case cases[] = {
        {"looping wraps", "WALK", true, 8, true, "WALK", 0},
        {"looping mid-way", "WALK", true, 5, true, "WALK", 2},
        {"once stops after n x delay", "WALK", false, 8, false, nullptr, 0},
        {"once still on the last frame", "WALK", false, 7, true, "WALK", 3},
        {"hands over to the follower", "JUMP", false, 12, true, "LAND", 0},
        {"loop and follower: loops", "JUMP", true, 12, true, "JUMP", 0},
        {"single frame looping stays", "LAND", true, 5, true, "LAND", 0},
        {"single frame once stops after one update", "LAND", false, 1, false, nullptr, 0},
        {"unknown name is idle", "SWIM", true, 1, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same player, so each one also checks that a new start leaves nothing
        // behind from the case before.
        Begin(c.name, c.loop);
        Run(c.updates);
        EXPECT_EQ(player.IsPlaying(), c.playing);
        // A null name marks a case that ends idle; there only IsPlaying is checked.
        if (c.current != nullptr) {
            ASSERT_TRUE(player.current);
            EXPECT_EQ(player.current->name, c.current);
            EXPECT_EQ(player.frame, c.frame);
        }
    }
}

TEST_F(AnimationPlayerTest, HandOverKeepsTheNameSet) {
    Begin("JUMP", false);
    Run(12);
    ASSERT_EQ(player.current->name, "LAND");
    // The query compares with the name given to SetAnimation, not with the animation now shown, so
    // a caller that started JUMP still sees it playing during LAND.
    EXPECT_TRUE(player.IsPlaying("JUMP"));
    EXPECT_FALSE(player.IsPlaying("LAND"));
    EXPECT_FALSE(player.loop);

    // A missing follower leaves the player idle.
    list->SetNext("WALK", "NOWHERE");
    Begin("WALK", false);
    // Four frames of 2 updates: the eighth is the one on which the follower is looked up.
    Run(8);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AnimationPlayerTest, LongListEndsOnItsLastUpdate) {
    Add("LONG", "1-11;1*19", "", 4);
    Begin("LONG", false);
    // The list holds 11 + 19 = 30 frames of 4 updates each, 120 in all, so update 119 is the last
    // one still playing.
    Run(119);
    EXPECT_TRUE(player.IsPlaying());
    Run(1);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AnimationPlayerTest, DelayZeroStepsEveryTick) {
    Add("FAST", "1-3", "", 0);
    Begin("FAST", true);
    // Delay 0 steps on counters 1 and 2 alike, reaching frame 2.
    Run(2);
    EXPECT_EQ(player.frame, 2);
}

TEST_F(AnimationPlayerTest, TweenMovesBetweenOffsets) {
    Begin("JUMP", false);
    player.tween = true;
    // The tween is measured from the current frame's own offset: 2 of 4 updates towards -10 gives
    // -5.
    player.Advance(2);  // halfway through frame 0: towards (0, -10)
    EXPECT_EQ(player.tweenDy, -5);
    player.Advance(4);  // frame 1
    // The way from -10 to -20 is -10, and 3/4 of it is -7.5, cut towards zero to -7.
    player.Advance(7);  // 3 of 4 towards (0, -20)
    EXPECT_EQ(player.tweenDy, -7);
    player.Advance(8);  // last frame, not looping: no tween
    EXPECT_EQ(player.frame, 2);
    EXPECT_EQ(player.tweenDy, 0);
    // Halfway through the last frame there is still no tween, although JUMP has a follower with an
    // offset of its own.
    player.Advance(10);
    EXPECT_EQ(player.tweenDy, 0);
}

TEST_F(AnimationPlayerTest, DrawPlacesTheFrame) {
    Begin("JUMP", true);
    Run(4);  // frame 1: tile 1, offset (0, -10)
    player.Draw(g, 100, 200);
    EXPECT_EQ(strip.GetCurrentTile(), 1);
    // The offset is added to the point passed in: 200 - 10 = 190.
    EXPECT_EQ(strip.GetPos(), (KrPoint{100, 190}));
    EXPECT_EQ(screen.Log().size(), 1u);

    player.centred = true;
    player.Draw(g, 100, 200);
    // Centring moves the tile back by half its size, 5 each way, on top of the offset.
    EXPECT_EQ(strip.GetPos(), (KrPoint{95, 185}));

    Begin("LAND", true);  // one offset for every frame
    player.Draw(g, 0, 0);
    EXPECT_EQ(strip.GetCurrentTile(), 3);
    // Centring is still on, so the point (0, 0) plus the offset (5, 5) is where the tile's centre
    // lies.
    EXPECT_EQ(strip.GetCenter(), (KrPoint{5, 5}));

    // Drops the images logged by the draws above; otherwise the blank frame could not be told from
    // a drawn one.
    screen.Clear();
    Begin("BLANK", true);
    player.Draw(g, 0, 0);  // blank frame
    EXPECT_TRUE(screen.Log().empty());

    KrTiledOverlay other(31);
    SetSolid(other, 40, 10, 0xFF000000);
    other.SetTiles(4, 1, 4);
    Begin("WALK", true);
    Run(2);
    // The flag is the player's, not the animation's, and has stayed on through the later Begin
    // calls.
    player.centred = false;
    player.DrawWithImage(g, 7, 8, &other);
    EXPECT_EQ(other.GetCurrentTile(), 1);
    EXPECT_EQ(other.GetPos(), (KrPoint{7, 8}));
    // The substitute image serves for that one draw; the animation keeps its own strip.
    EXPECT_EQ(player.current->strip, &strip);
}

TEST_F(AnimationPlayerTest, ListOperations) {
    EXPECT_TRUE(list->Contains("WALK"));
    EXPECT_FALSE(list->Contains("walk"));
    // The copy takes over frames, offsets and follower under a new name; an unknown source name
    // gives null, as checked below.
    SMARTPTR<KrFrameAnimation> clone = list->CloneAs("STACK_HOP", "JUMP");
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->frameCount, 3);
    EXPECT_EQ(clone->nextName, "LAND");
    EXPECT_FALSE(list->CloneAs("X", "NONE"));
    list->Append(clone);
    list->ShiftStackHopOffsets(KrPoint{1, 2});
    // (0, -20) moved by (1, 2). The clone has three offsets, so entry 3 lies past them and stays
    // at zero, and JUMP keeps its values because the clone has its own array.
    EXPECT_EQ(clone->offsets[2], (KrPoint{1, -18}));
    EXPECT_EQ(clone->offsets[3], (KrPoint{0, 0}));
    EXPECT_EQ(list->Find("JUMP")->offsets[2], (KrPoint{0, -20}));
}

TEST_F(AnimationPlayerTest, SaveLoadRoundTrip) {
    Begin("WALK", true);
    Run(5);
    // Set by hand so that the reloaded value can be told from a fresh player's.
    player.tickCount = 5;
    FileHandle handle = KrMemoryFile::Open();
    ASSERT_TRUE(player.Serialize(SaveStream(handle, false)));

    AnimationPlayer loaded;
    // The list has to be in place before loading, because the save carries the animation's name
    // and the player finds the animation through it.
    loaded.SetList(list, "<unnamed>");
    ASSERT_TRUE(KrFileLockedSeek(handle, 0, kSeekFromStart));
    ASSERT_TRUE(loaded.Serialize(SaveStream(handle, true)));
    EXPECT_EQ(loaded.name, "WALK");
    EXPECT_EQ(loaded.current, list->Find("WALK"));
    EXPECT_EQ(loaded.frame, 2);
    EXPECT_EQ(loaded.tickCount, 5);
    EXPECT_TRUE(loaded.loop);
}

TEST_F(AnimationPlayerTest, DamagedSavesAreRefused) {
    Begin("WALK", true);
    Run(5);
    FileHandle handle = KrMemoryFile::Open();
    ASSERT_TRUE(player.Serialize(SaveStream(handle, false)));
    const std::vector<std::uint8_t> good = static_cast<KrMemoryFile*>(handle.Get())->Bytes();
    // name length 4 + "WALK", dx, dy, three flags, frame at 19, ticks, playing at 27.
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        std::size_t keep;
    };
    // Words are stored low byte first, so offsets 11, 15, 22 and 26 are the top bytes of dx, dy,
    // frame and ticks: 0x80 there makes a word negative and 0x7F makes it huge. Frame 4 is one
    // past WALK's last, 3. The "short" case rewrites the length with its own value and relies on
    // the cut to 20 bytes; keep 0 means no cut.
    const Case cases[] = {
        {"short", 0, 4, 20},
        {"frame past the animation", 19, 4, 0},
        {"frame negative", 22, 0x80, 0},
        {"playing without a name", 0, 0, 0},
        // Words no player writes, which would overflow where the frame is
        // placed or counted on.
        {"tween dx beyond the screen", 11, 0x7F, 0},
        {"tween dy far below it", 15, 0x80, 0},
        {"tick count at the top of 32 bits", 26, 0x7F, 0},
        {"tick count negative", 26, 0x80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        // A name of length 0 has no letters, so the four of WALK are removed too. The fields after
        // them then line up, and the refusal comes from the empty name alone.
        if (c.what == std::string("playing without a name")) {
            bytes.erase(bytes.begin() + 4, bytes.begin() + 8);
        }
        if (c.keep != 0) bytes.resize(c.keep);
        AnimationPlayer p;
        p.SetList(list, "");
        // Starting from a different animation shows that a refused load leaves the player as it
        // was.
        p.SetAnimation("JUMP", false);
        FileHandle in = KrMemoryFile::Open(bytes);
        EXPECT_FALSE(p.Serialize(SaveStream(in, true)));
        EXPECT_EQ(p.name, "JUMP");
        EXPECT_EQ(p.current, list->Find("JUMP"));
        EXPECT_EQ(p.frame, 0);
    }
}

}  // namespace
