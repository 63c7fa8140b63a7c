#pragma once
// Timing of an image's cels: how its frames play.

#include <vector>

namespace Pyxa {

struct ImageAnimation {
    enum Type { None = 0, Once = 1, PingPong = 2, Loop = 3 };

    int type = None;
    int frameDelay = 1;                // default delay of one frame
    int numFrames = 1;
    int totalTime = 0;                 // sum of all frame delays
    std::vector<int> perFrameDelays;   // delay of each frame, when given
    std::vector<int> frameMap;         // frame number to cel index, when given

    // Stores delay at frame, growing perFrameDelays with zeros as needed.
    void SetFrameDelay(int delay, int frame);

    // Settles the record after its fields were read: numFrames (at least 1),
    // the ping-pong frame map, the first and last delays when positive, the
    // per-frame delays and totalTime.
    void Compute(int numFrames, int firstDelay, int lastDelay);
};

}  // namespace Pyxa
