#pragma once
// A saved object part read aside, away from any running game: into empty
// object lists and an empty grid, with an idle in-game screen standing in for
// the running one.  The running game (if any) gets its screen and stack count
// back, and whatever was read is let go, when this goes.
//
//   saves_testing::ObjectsAside aside;
//   const bool read = aside.Read(SaveStream(file, true));
//   aside.Write(SaveStream(out, false));  // what was read, written again

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/widgets/kr_cursor.h"
#include "foundation/files/save_stream.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/saves/playing_objects.h"
#include "game/screen/testing/idle_playing.h"

namespace saves_testing {

class ObjectsAside {
public:
    ObjectsAside() : running_(Pieces::Playing()), stackCount_(Stacker::StackCount()) {
        Pieces::SetPlaying(&screen_);
        parts_.cursor = &cursor_;
        parts_.objects = &listed_;
        parts_.drips = &drips_;
        parts_.grid = &grid_;
        parts_.screen = &screen_;
    }
    ~ObjectsAside() {
        for (GameSprite* object : listed_) delete object;
        for (GameSprite* object : drips_) delete object;
        grid_.Clear();
        Pieces::SetPlaying(running_);
        Stacker::StackCount() = stackCount_;
    }
    ObjectsAside(const ObjectsAside&) = delete;
    ObjectsAside& operator=(const ObjectsAside&) = delete;

    bool Read(SaveStream stream) { return SerializePlayingObjects(std::move(stream), parts_); }
    // Writes what was read as the game writes its objects.
    bool Write(SaveStream stream) { return SerializePlayingObjects(std::move(stream), parts_); }
    // Nothing was read into the lists or the grid.
    bool Empty() const { return listed_.empty() && drips_.empty() && grid_.items.empty(); }

private:
    screen_testing::IdlePlaying screen_;
    PlayingBase* const running_;
    const std::int32_t stackCount_;
    KrCursor cursor_;
    std::vector<GameSprite*> listed_, drips_;
    CauldraGrid grid_;
    PlayingObjects parts_;
};

}  // namespace saves_testing
