#pragma once
// The sprite layer of every saved game object.  Serialize writes the sprite
// part of an object in a fixed little-endian layout and reads it back;
// parent links are restored by FixUpParents once every object of the saved
// game is loaded.
//
// Saved form, in order: identity (4), position trajectory reference (4),
// rotation trajectory reference (4), the trajectories' own saved forms when
// SavesTrajectories (each only when its reference is not 0), parent
// identity (4), stored position x, y (int32), scale x, y (double), scaled
// flag (1), velocity x, y and acceleration x, y (float), spin, spin
// acceleration, reserved (int32), delete after tick, mirrored, enabled (1
// each), layer (int32), name (int32 length and bytes), tile-state block
// size (int32) and the block.
//
// Identities are the per-save ids of KrSprite::SaveIdentity; a trajectory
// reference is the id plus the offset of the sprite's own line within it.
//
// A tile sequence longer than the block's 1024 entries is saved cut to its
// first 1024 (length and position cut with it), so the record always loads;
// a block that claims more is refused.  The delete-after-tick flag is
// written as it is but never loaded: a loaded sprite has it cleared.

#include <cstdint>

#include "engine/sprites/sprite.h"
#include "foundation/files/save_stream.h"

class KrSerialSprite : public KrSprite {
public:
    explicit KrSerialSprite(int layer = kBackLayer, bool show = false) : KrSprite(layer, show) {}
    // Leaves the list of loaded sprites.
    ~KrSerialSprite() override;

    // Whether the trajectories are part of the saved form.
    virtual bool SavesTrajectories() { return true; }
    // Reads the position line's saved form from stream, when the reference
    // read for it is this sprite's own position line; it then moves the
    // sprite.  False otherwise or when the read fails.
    virtual bool LoadPositionTrajectory(SaveStream stream);
    virtual bool LoadRotationTrajectory(SaveStream stream);
    // Saving: true when everything up to the name was written (the block
    // size and block are written whatever happened before).  Loading: only
    // while the loading flag is set; the whole record is read and checked
    // before anything changes, so a short or damaged record answers false
    // and leaves the sprite as it was.  Refused: a trajectory reference that
    // is not the sprite's own line or a line its own load refuses, a layer
    // outside 0..31, a scale, velocity or acceleration that is not a finite
    // number, a scale beyond +-10000, a position, velocity or acceleration
    // beyond +-16777216, a tile-state block size outside 28..4127 or a
    // damaged block.  A loaded sprite joins the loaded list.
    virtual bool Serialize(SaveStream stream);

    // The identity the sprite had in the saved game it was loaded from.
    std::uint32_t SavedIdentity() const { return savedIdentity_; }
    // The parent identity read, until FixUpParents resolves it (0: none).
    std::uint32_t SavedParent() const { return savedParent_; }

private:
    friend class KrSprite;  // the loader's fix-up reads the saved identities
    struct Record;
    bool Save(SaveStream stream);
    bool Load(SaveStream stream);
    // Reads the line's saved form when reference - saved identity = offset.
    bool LoadOwnLine(SaveStream stream, std::uint32_t reference, std::uint32_t offset, KrStraightLine& line,
                     KrTrajectory*& trajectory);

    std::uint32_t savedIdentity_ = 0;
    std::uint32_t savedParent_ = 0;
    // The trajectory references read, until the lines are loaded.
    std::uint32_t loadedPositionRef_ = 0;
    std::uint32_t loadedRotationRef_ = 0;
    bool inLoadedList_ = false;
};
