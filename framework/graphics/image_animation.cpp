/*
 * Settles an animation's frame count, frame map, delays and total time in Compute, which therefore
 * has to run after type, frameDelay and any per-frame lists are set.
 */
#include "framework/graphics/image_animation.h"

#include <cstddef>

namespace Pyxa {

void ImageAnimation::SetFrameDelay(int delay, int frame) {
    if (frame < 0) return;
    const std::size_t needed = static_cast<std::size_t>(frame) + 1;
    if (perFrameDelays.size() < needed) perFrameDelays.resize(needed, 0);
    perFrameDelays[frame] = delay;
}

void ImageAnimation::Compute(int frames, int firstDelay, int lastDelay) {
    numFrames = frames > 0 ? frames : 1;
    if (frameDelay <= 0) frameDelay = 1;

    if (type == PingPong && numFrames > 1) {
        frameMap.clear();
        for (int i = 0; i < numFrames; ++i) frameMap.push_back(i);
        for (int i = numFrames - 2; i >= 1; --i) frameMap.push_back(i);
    }
    // The map's length becomes the frame count, so the last delay below lands on the final map
    // entry, not on the last cel.
    if (!frameMap.empty()) numFrames = static_cast<int>(frameMap.size());

    if (firstDelay > 0) SetFrameDelay(firstDelay, 0);
    if (lastDelay > 0) SetFrameDelay(lastDelay, numFrames - 1);

    if (!perFrameDelays.empty()) {
        // Surplus delays are cut and missing ones become 0, which the loop replaces with
        // frameDelay.
        perFrameDelays.resize(numFrames);
        totalTime = 0;
        for (int& delay : perFrameDelays) {
            if (delay <= 0) delay = frameDelay;
            totalTime += delay;
        }
    } else {
        totalTime = numFrames * frameDelay;
    }
}

}  // namespace Pyxa
