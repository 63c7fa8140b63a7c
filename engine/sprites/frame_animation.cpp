/*
 * Turns short frame and offset texts into fixed tables and plays them back on a tile strip. A list
 * finds animations by name; a player holds a reference to the one it plays, steps it from ticks
 * the caller passes to Advance, and at draw time sets the strip's tile and position just before
 * drawing. Animations are shared between the list and its players, so a change to one shows
 * wherever it is playing. Saving stores the animation's name rather than its tables, so a player
 * needs its list before it is loaded.
 */
#include "engine/sprites/frame_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/overlays/tiled_overlay.h"
#include "foundation/text/kr_string.h"

namespace {

constexpr const char* kTokenBlanks = " \t\r\n";

// The next token of text from pos (cut at ';'), trimmed; pos moves past it.
std::string NextToken(const std::string& text, std::size_t& pos) {
    // Without a further ';' find gives npos, which min turns into the end of the text. From "5; 7"
    // the first call returns "5" and leaves pos at 2, the second returns "7" and leaves pos at the
    // size, which ends the callers' loops.
    const std::size_t end = std::min(text.find(';', pos), text.size());
    std::string token = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : text.size();
    KrString::TrimLeft(token, kTokenBlanks);
    KrString::TrimRight(token, kTokenBlanks);
    return token;
}

std::int64_t Number(const std::string& text) { return KrString::ToLong(text); }

// 1-based frame number to the stored entry (0 gives the blank -1).
std::int32_t Entry(std::int64_t number) { return static_cast<std::int32_t>(number - 1); }

// Whether the tick advances a frame of an animation with this delay.
bool IsStepTick(std::int32_t tick, std::int32_t delay) {
    // Tick 0 never steps, so the Advance(0) in Start keeps the first frame and cannot set off
    // another hand-over.
    if (tick == 0) return false;
    // Tested before the remainder below, which a delay of 0 would make a division by zero.
    if (delay == 0 || delay == -1) return true;  // every tick
    return tick % delay == 0;
}

}  // namespace

// --- Animations

int KrFrameAnimation::ParseFrameList(const std::string& text, std::int32_t (&frames)[kMaxFrames]) {
    int count = 0;
    // Answers false once the table is full, which also ends a long range or repeat: "1-1000" stops
    // after 256 entries.
    const auto append = [&](std::int32_t entry) {
        if (count >= kMaxFrames) return false;
        frames[count++] = entry;
        return true;
    };
    std::size_t pos = 0;
    while (pos < text.size() && count < kMaxFrames) {
        const std::string token = NextToken(text, pos);
        if (token.empty()) break;
        // The dash is looked for first, so a leading minus also makes a range: "-2" has an empty
        // left side, counts from 0 to 2 and stores -1, 0, 1.
        if (const std::size_t dash = token.find('-'); dash != std::string::npos) {
            const std::int64_t a = Number(token.substr(0, dash));
            const std::int64_t b = Number(token.substr(dash + 1));
            const std::int64_t step = a > b ? -1 : 1;
            for (std::int64_t n = a;; n += step) {
                // The end is compared after storing, so both ends are included and "3-1" gives 2,
                // 1, 0; "4-4" gives the single entry 3.
                if (!append(Entry(n)) || n == b) break;
            }
        } else if (const std::size_t star = token.find('*'); star != std::string::npos) {
            const std::int32_t entry = Entry(Number(token.substr(0, star)));
            const std::int64_t times = Number(token.substr(star + 1));
            // The condition does the storing, so the body is empty. "5*3" stores 4, 4, 4, and a
            // count of 0 or less stores nothing.
            for (std::int64_t i = 0; i < times && append(entry); ++i) {
            }
        } else if (KrString::EqualsNoCase(token, "x")) {
            append(-1);
        } else {
            append(Entry(Number(token)));
        }
    }
    return count;
}

int KrFrameAnimation::ParseOffsetList(const std::string& text, KrPoint (&offsets)[kMaxOffsets]) {
    // A count of 1 makes CurrentOffset use this entry for every frame, so an animation without
    // offsets stays in place.
    if (text.empty()) {
        offsets[0] = KrPoint{0, 0};
        return 1;
    }
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size() && count < kMaxOffsets) {
        const std::size_t end = std::min(text.find(';', pos), text.size());
        std::string token = text.substr(pos, end - pos);
        pos = end < text.size() ? end + 1 : text.size();
        // Brackets become blanks before trimming, so "(0,-55)" is read as "0,-55".
        std::replace(token.begin(), token.end(), '(', ' ');
        std::replace(token.begin(), token.end(), ')', ' ');
        KrString::TrimLeft(token, kTokenBlanks);
        KrString::TrimRight(token, kTokenBlanks);
        if (token.empty()) break;
        const std::size_t comma = token.find(',');
        const std::string dx = token.substr(0, comma);
        // Without a comma the whole token is dx, and dy is read from an empty text as 0.
        const std::string dy = comma == std::string::npos ? std::string() : token.substr(comma + 1);
        offsets[count++] = KrPoint{KrString::ToLong(dx), KrString::ToLong(dy)};
    }
    return count;
}

SMARTPTR<KrFrameAnimation> KrFrameAnimation::Create(const std::string& name, KrTiledOverlay* strip,
                                                    const std::string& frameList, const std::string& offsetList,
                                                    std::int32_t delay) {
    SMARTPTR<KrFrameAnimation> animation(new KrFrameAnimation);
    animation->name = name;
    animation->strip = strip;
    animation->delay = delay;
    // The new object's tables start zeroed and the parsers write just the entries they count, so
    // offsets past the list read as (0, 0).
    animation->frameCount = ParseFrameList(frameList, animation->frames);
    animation->offsetCount = ParseOffsetList(offsetList, animation->offsets);
    return animation;
}

void KrFrameAnimation::CopyFrom(const KrFrameAnimation& other) {
    name = other.name;
    nextName = other.nextName;
    delay = other.delay;
    frameCount = other.frameCount;
    offsetCount = other.offsetCount;
    std::copy(std::begin(other.frames), std::end(other.frames), std::begin(frames));
    std::copy(std::begin(other.offsets), std::end(other.offsets), std::begin(offsets));
    // Copies the pointer, so both animations draw with the same strip.
    strip = other.strip;
}

// --- Lists

SMARTPTR<KrFrameAnimation> KrFrameAnimationList::Find(const std::string& name) const {
    for (const SMARTPTR<KrFrameAnimation>& a : animations_)
        if (a && a->name == name) return a;
    return SMARTPTR<KrFrameAnimation>();
}

void KrFrameAnimationList::SetNext(const std::string& name, const std::string& nextName) {
    // An unknown name is ignored. The follower's name is not checked here; it is looked up when
    // the animation ends, so it may be appended later.
    if (SMARTPTR<KrFrameAnimation> a = Find(name)) a->nextName = nextName;
}

SMARTPTR<KrFrameAnimation> KrFrameAnimationList::CloneAs(const std::string& newName,
                                                         const std::string& sourceName) const {
    SMARTPTR<KrFrameAnimation> source = Find(sourceName);
    if (!source) return source;
    SMARTPTR<KrFrameAnimation> copy(new KrFrameAnimation);
    copy->CopyFrom(*source);
    // Must come after CopyFrom, which overwrites the name with the source's.
    copy->name = newName;
    return copy;
}

// Changes the shared animation in place, so players already showing it move too, and repeated
// calls add up.
void KrFrameAnimationList::ShiftStackHopOffsets(KrPoint delta) {
    SMARTPTR<KrFrameAnimation> a = Find("STACK_HOP");
    if (!a) return;
    const int n = std::clamp(a->offsetCount, 0, KrFrameAnimation::kMaxOffsets);
    for (int i = 0; i < n; ++i) {
        a->offsets[i].x += delta.x;
        a->offsets[i].y += delta.y;
    }
}

// --- Players

void AnimationPlayer::SetList(SMARTPTR<KrFrameAnimationList> newList, const std::string& newLabel) {
    // The current animation is left alone and plays on; the new list counts from the next lookup
    // by name.
    list = std::move(newList);
    label = newLabel;
}

void AnimationPlayer::SetAnimation(const std::string& animationName, bool loopIt) {
    SMARTPTR<KrFrameAnimation> found = list ? list->Find(animationName) : SMARTPTR<KrFrameAnimation>();
    // Stored even when nothing was found. Start itself does not touch the name, so after a
    // hand-over IsPlaying still answers to the name given here.
    name = animationName;
    Start(std::move(found), loopIt);
}

void AnimationPlayer::Start(SMARTPTR<KrFrameAnimation> animation, bool loopIt) {
    frame = 0;
    loop = loopIt;
    // Tweening has to be switched on after an animation is started, since this clears it, on a
    // hand-over as well.
    tween = false;
    tickCount = 0;
    current = std::move(animation);
    Advance(0);
}

void AnimationPlayer::Advance(std::int32_t tick) {
    if (!current) return;
    if (IsStepTick(tick, current->delay)) {
        ++frame;
        // With 4 frames, stepping from frame 3 gives 4 > 3 and ends the run. An animation with no
        // frames ends on its first step.
        if (frame > current->frameCount - 1) {
            // Looping is tested first, so a looping animation never goes on to its follower.
            if (loop) {
                frame = 0;
            } else if (!current->nextName.empty()) {
                // Without a list or a match this is null, and Start leaves the player idle.
                SMARTPTR<KrFrameAnimation> next = list ? list->Find(current->nextName) : SMARTPTR<KrFrameAnimation>();
                Start(std::move(next), false);
            } else {
                current.Reset();
            }
        }
    }
    UpdateTween(tick);
}

bool AnimationPlayer::IsPlaying(const char* animationName) const {
    if (!current) return false;
    return animationName == nullptr || name == animationName;
}

KrPoint AnimationPlayer::CurrentOffset() const {
    if (!current) return KrPoint{};
    if (current->offsetCount == 1) return current->offsets[0];
    // The bound is the table size, not offsetCount, because entries past the list are meant to
    // read as (0, 0).
    if (frame < 0 || frame >= KrFrameAnimation::kMaxOffsets) return KrPoint{};
    return current->offsets[frame];
}

void AnimationPlayer::UpdateTween(std::int32_t tick) {
    if (!tween || !current || current->offsetCount <= 1 || current->frameCount <= 0) return;
    const std::int32_t next = static_cast<std::int32_t>((static_cast<std::int64_t>(frame) + 1) % current->frameCount);
    // The last frame of a run that does not loop has no next offset to move towards.
    if (next == 0 && !loop) {
        tweenDx = tweenDy = 0;
        return;
    }
    const std::int32_t delay = current->delay;
    // With delay 4 and tick 6, f is 2 / 4 = 0.5, so going from (0, 0) to (0, -55) gives -27.5, cut
    // to -27. On a step tick f is 0, so the frame starts at its own offset. Delays 0 and -1 change
    // frame on every tick and leave nothing in between.
    const double f = delay == 0 || delay == -1 ? 0.0 : static_cast<double>(tick % delay) / delay;
    const KrPoint from = CurrentOffset();
    const KrPoint to = next >= 0 && next < KrFrameAnimation::kMaxOffsets ? current->offsets[next] : KrPoint{};
    tweenDx = static_cast<std::int32_t>(std::trunc((static_cast<double>(to.x) - from.x) * f));
    tweenDy = static_cast<std::int32_t>(std::trunc((static_cast<double>(to.y) - from.y) * f));
}

void AnimationPlayer::PlaceFrame(int x, int y) {
    if (!current || current->strip == nullptr) return;
    KrPoint offset = CurrentOffset();
    if (tween) {
        offset.x += tweenDx;
        offset.y += tweenDy;
    }
    if (centred)
        current->strip->SetCenter(x + offset.x, y + offset.y);
    else
        current->strip->SetPos(x + offset.x, y + offset.y);
}

void AnimationPlayer::Draw(Pyxa::Graphics& g, int x, int y) {
    if (!current || current->strip == nullptr) return;
    if (frame < 0 || frame >= std::min(current->frameCount, KrFrameAnimation::kMaxFrames)) return;
    const std::int32_t entry = current->frames[frame];
    // A blank frame returns before the strip's tile or position is touched.
    if (entry == -1) return;
    KrTiledOverlay& strip = *current->strip;
    // The result is not used: SetTile also answers false when the tile is already showing.
    strip.SetTile(entry);
    PlaceFrame(x, y);
    strip.KrOverlay::Draw(g);  // the strip's own timed animation is not used
}

void AnimationPlayer::DrawWithImage(Pyxa::Graphics& g, int x, int y, KrTiledOverlay* otherStrip) {
    if (!current) return;
    // Held by its own reference: a draw never drops it, but the swap must
    // be undone on the same object.
    SMARTPTR<KrFrameAnimation> animation = current;
    KrTiledOverlay* own = animation->strip;
    // The animation is shared, so until the old strip is put back other players of it would draw
    // with this one too. A null strip draws nothing.
    animation->strip = otherStrip;
    Draw(g, x, y);
    animation->strip = own;
}

bool AnimationPlayer::Serialize(SaveStream stream) {
    // Loading reads into these copies, and the player is written only after the checks have
    // passed, so a refused load changes nothing.
    std::string savedName = name;
    std::int32_t dx = tweenDx;
    std::int32_t dy = tweenDy;
    bool savedTween = tween;
    bool savedCentred = centred;
    bool savedLoop = loop;
    std::int32_t savedFrame = frame;
    std::int32_t savedTicks = tickCount;
    std::uint8_t playing = current ? 1 : 0;

    // The order of these calls is the saved format, for writing and reading alike; after a failure
    // the remaining calls are skipped.
    bool ok = KrString::Serialize(savedName, stream);
    ok = ok && Kr::SerializeValue(dx, stream) && Kr::SerializeValue(dy, stream);
    ok = ok && Kr::SerializeValue(savedTween, stream) && Kr::SerializeValue(savedCentred, stream) &&
         Kr::SerializeValue(savedLoop, stream);
    ok = ok && Kr::SerializeValue(savedFrame, stream) && Kr::SerializeValue(savedTicks, stream);
    ok = ok && Kr::SerializeValue(playing, stream);
    if (!ok || !stream.loading) return ok;

    // The tween is part of the way between two frame offsets, and the tick
    // count restarts with every animation: larger words are damage, and
    // would overflow where the frame is placed or counted on.
    constexpr std::int32_t kMaxTween = 1 << 16;
    constexpr std::int32_t kMaxTicks = 1 << 30;
    if (dx < -kMaxTween || dx > kMaxTween || dy < -kMaxTween || dy > kMaxTween) return false;
    if (savedTicks < 0 || savedTicks > kMaxTicks) return false;
    SMARTPTR<KrFrameAnimation> found;
    if (playing != 0) {
        if (savedName.empty()) return false;
        if (list) found = list->Find(savedName);
        // A name missing from the list is not an error: the load succeeds and the player is idle.
        // The frame is checked only against a found animation, because a finished one leaves frame
        // equal to its frame count.
        if (found) {
            const std::int32_t frames = std::clamp(found->frameCount, 0, KrFrameAnimation::kMaxFrames);
            // Four frames allow 0..3; the max lets frame 0 pass for an animation that has no
            // frames.
            if (savedFrame < 0 || savedFrame >= std::max(frames, 1)) return false;
        }
    }
    name = std::move(savedName);
    tweenDx = dx;
    tweenDy = dy;
    tween = savedTween;
    centred = savedCentred;
    loop = savedLoop;
    frame = savedFrame;
    tickCount = savedTicks;
    current = std::move(found);
    return true;
}
