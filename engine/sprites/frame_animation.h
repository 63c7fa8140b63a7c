#pragma once
// Frame animations: named sequences of tiles of one strip image, each frame
// with an optional pixel offset, written as two short texts.
//
// Frame list, e.g. "1-20;19-2;" or "x;x;1;2;3": tokens cut at ';' and
// trimmed; an empty token ends the list.  "a-b" is a range (running down
// when a > b), "n*k" is frame n k times, "x" (any case) is a blank frame,
// anything else one frame number.  Numbers are integer expressions (empty
// counts as 0), 1-based: 1 is tile 0 and 0 the blank value -1.
//
// Offset list, e.g. "(0,0);(0,-55);(0,-47)": tokens cut at ';' with their
// brackets blanked and trimmed; an empty token ends the list; "dx,dy" (no
// ',' gives dy 0).  An empty text is the one offset (0, 0).  A single offset
// applies to every frame; otherwise frames past the list use (0, 0).
//
// The tables hold 256 frames and 256 offsets; a text that gives more keeps
// the first 256.
//
// Every animated piece keeps one class-wide KrFrameAnimationList and plays
// from it through an AnimationPlayer, advanced once per update with the
// piece's own tick counter.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/refs.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"

class KrTiledOverlay;
namespace Pyxa {
class Graphics;
}

class KrFrameAnimation : public REFS {
public:
    static constexpr int kMaxFrames = 256;
    static constexpr int kMaxOffsets = 256;

    // A new animation with both lists parsed.  The strip is not owned: strips
    // are image-bank overlays that live for the whole run.
    static SMARTPTR<KrFrameAnimation> Create(const std::string& name, KrTiledOverlay* strip,
                                             const std::string& frameList, const std::string& offsetList,
                                             std::int32_t delay);
    // Name, next name, delay, both counts and tables, and the strip.
    void CopyFrom(const KrFrameAnimation& other);

    // The frame list parsed into frames; the count of frames (at most 256).
    static int ParseFrameList(const std::string& text, std::int32_t (&frames)[kMaxFrames]);
    // The offset list parsed into offsets; the count of offsets (at most 256).
    static int ParseOffsetList(const std::string& text, KrPoint (&offsets)[kMaxOffsets]);

    std::string name;
    // The animation that follows this one when it ends (empty: none).
    std::string nextName;
    // Ticks per frame; -1 (and 0) advance on every tick.
    std::int32_t delay = 0;
    std::int32_t frameCount = 0;
    std::int32_t offsetCount = 0;
    // 0-based tile of each frame position, -1 for a blank frame.
    std::int32_t frames[kMaxFrames] = {};
    KrPoint offsets[kMaxOffsets] = {};
    KrTiledOverlay* strip = nullptr;
};

// A piece class's animations in the order appended; lookups take the first
// of a name (case-sensitive).
class KrFrameAnimationList : public REFS {
public:
    void Append(SMARTPTR<KrFrameAnimation> animation) { animations_.push_back(std::move(animation)); }
    int Count() const { return static_cast<int>(animations_.size()); }
    const SMARTPTR<KrFrameAnimation>& At(int i) const { return animations_[static_cast<std::size_t>(i)]; }

    SMARTPTR<KrFrameAnimation> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return static_cast<bool>(Find(name)); }
    void SetNext(const std::string& name, const std::string& nextName);
    // A copy of the source under a new name, not appended; null when the
    // source is absent.
    SMARTPTR<KrFrameAnimation> CloneAs(const std::string& newName, const std::string& sourceName) const;
    // Moves the offsets of "STACK_HOP" by (dx, dy).
    void ShiftStackHopOffsets(KrPoint delta);

private:
    std::vector<SMARTPTR<KrFrameAnimation>> animations_;
};

// Plays one animation of a list for a piece.  Newly made: no list, no
// animation, all flags off, all numbers 0.
struct AnimationPlayer {
    void SetList(SMARTPTR<KrFrameAnimationList> newList, const std::string& newLabel);
    // Finds the name in the list and starts it (none found: idle).
    void SetAnimation(const std::string& animationName, bool loopIt);
    // Frame 0, loop as given, tween off, tick count 0, then Advance(0).
    void Start(SMARTPTR<KrFrameAnimation> animation, bool loopIt);
    // On a non-zero tick that is a multiple of the delay, the next frame;
    // past the last one it loops, hands over to the follower (not looping)
    // or stops.  Then UpdateTween.
    void Advance(std::int32_t tick);
    void Stop() { current.Reset(); }
    // An animation plays and, when a name is given, the one last set has it.
    bool IsPlaying(const char* animationName = nullptr) const;
    KrPoint CurrentOffset() const;
    // With tween on and several offsets: the part of the way to the next
    // frame's offset that the tick has gone, truncated.
    void UpdateTween(std::int32_t tick);
    // Puts the strip at (x, y) plus the offset, by its corner or centre.
    void PlaceFrame(int x, int y);
    // Draws the current frame's tile at (x, y); nothing for a blank frame.
    void Draw(Pyxa::Graphics& g, int x, int y);
    // Draw with another strip in place of the animation's own.
    void DrawWithImage(Pyxa::Graphics& g, int x, int y, KrTiledOverlay* otherStrip);

    // Saved form: name (int32 length and bytes), tween dx, dy (int32),
    // tween, centred, loop (a byte each), frame, tick count (int32), then 1
    // when an animation is current.  Loading finds the name again in the
    // list.  A failed or damaged load (short, a current animation without a
    // name, a frame outside the found animation, a tween beyond 65536 pixels
    // or a tick count outside 0..2^30) answers false and leaves the player
    // as it was.
    bool Serialize(SaveStream stream);

    SMARTPTR<KrFrameAnimationList> list;
    std::string label;
    std::string name;
    SMARTPTR<KrFrameAnimation> current;
    bool loop = false;
    bool tween = false;
    bool centred = false;
    std::int32_t frame = 0;
    std::int32_t tickCount = 0;
    std::int32_t tweenDx = 0;
    std::int32_t tweenDy = 0;
};
