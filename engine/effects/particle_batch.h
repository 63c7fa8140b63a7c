#pragma once
// The batched draw of particles.  Particles of one strip drawn one after
// another would each set the strip up, set and restore the clip, set and
// reset the colour and draw mode, and make one framework draw; a batch works
// out what each would draw - the same box, source tile, angle and colour -
// and hands runs of them to the framework as one sprite batch.
//
// Every particle keeps exactly the pixels, and leaves the strip and the
// drawing context exactly as, its own Draw would.  Whatever a sprite cannot
// say is drawn by the particle itself, in its place in the order: particle
// kinds with their own Draw, strips of another class, animating, mirrored,
// disabled, imageless or transformed strips, and unscaled particles (which
// the overlay blits or turns rather than stretches).
//
// Main thread only, like every draw.

#include <cstdint>
#include <optional>

#include "engine/effects/particle.h"
#include "framework/base/rgba.h"
#include "framework/graphics/sprite_batch.h"

class KrParticleBatch {
public:
    explicit KrParticleBatch(Pyxa::Graphics& g) : g_(g) {}
    KrParticleBatch(const KrParticleBatch&) = delete;
    KrParticleBatch& operator=(const KrParticleBatch&) = delete;

    // Draws the particle as its Draw would, now or at the next Finish.
    void Add(KrParticle& particle);
    // Draws what is queued and leaves the strip and context as the last
    // particle's own draw would have.  Call after the last Add, and before
    // anything else draws in between.
    void Finish();

private:
    // A run of particles of one strip, and what the strip's attributes and
    // the context's image colour have become along it.
    struct Run {
        KrTiledOverlay* strip = nullptr;
        KrParticle* last = nullptr;
        KrRect clipArea;
        KrPoint shake;
        std::uint32_t drawTint = 0;
        KrRect source;
        int tile = 0;
        std::uint32_t tint = 0;
        Pyxa::Rgba imageColour;                  // what an untinted draw multiplies by
        std::optional<Pyxa::Rgba> colourSet;     // the last tint colour a draw set
        bool drew = false;
        int mode = 0;
    };

    // Whether a strip's draw is the plain tiled overlay's, with nothing a
    // sprite cannot say.
    static bool IsBatchable(KrTiledOverlay& strip);
    // Starts a run of a batchable strip.
    void BeginRun(KrTiledOverlay& strip);
    // Queues the particle's sprite; false when only its own draw can draw it.
    bool Queue(KrParticle& particle);
    void FlushSprites();
    void EndRun();

    Pyxa::Graphics& g_;
    Run run_;
};
