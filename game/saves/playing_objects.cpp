/*
 * Saves and restores the live objects of a running game as one sequence of records. Write and Read
 * go through the same steps in the same order: cursor, two object lists, side-stack count, grid,
 * screen members. A list record is a class name followed by the object's own data, so reading
 * first makes a default object from the name and then lets it load itself. Read holds back its
 * failures until the relink bracket is closed and then undoes what it added, which is why the
 * sizes of the lists and the grid are noted beforehand.
 */
#include "game/saves/playing_objects.h"

#include <cstddef>
#include <memory>
#include <string>

#include "engine/widgets/kr_cursor.h"
#include "engine/sprites/sprite.h"
#include "foundation/files/file_object.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/dying_rockon.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/glorp_merge.h"
#include "game/pieces/miner.h"
#include "game/pieces/physical_object.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/stacker.h"
#include "game/pieces/sunshine.h"
#include "game/pieces/tractor_beam.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/glowy_square.h"
#include "game/screen/lil_rock.h"
#include "game/screen/popup_image.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/progress_drops.h"
#include "game/screen/tube_drops.h"

namespace {

// ---- The class-name table

struct ObjectClass {
    const char* name;
    GameSprite* (*make)();  // null: the class is not built yet, its name is refused
};

// Gives each class a plain function of one common type, which the constexpr table can hold. The
// caller owns the new object.
template <typename T>
GameSprite* Make() {
    return new T;
}

// The saved game's 29 names in the order a name is tested, then the
// short-lived play sprites that may be alive when a game is saved: they
// come back and finish as they would have.
constexpr ObjectClass kObjectClasses[] = {
    {"LILROCK", &Make<LILROCK>},
    {"ExcessGlorpBall", &Make<ExcessGlorpBall>},
    {"GlorpmassTuzzle::Sprayer", &Make<GlorpmassTuzzle::Sprayer>},
    {"StackingRockonGrunt", &Make<StackingRockonGrunt>},
    {"StackingRockonWarrior", &Make<StackingRockonWarrior>},
    {"StackingRockonGlutton", &Make<StackingRockonGlutton>},
    {"StackingRockonSpoon", &Make<StackingRockonSpoon>},
    {"StackingMiner", &Make<StackingMiner>},
    {"TargetBonus", &Make<TargetBonus>},
    {"ProgressBubble", &Make<ProgressBubble>},
    {"FunnelSlider", &Make<FunnelSlider>},
    {"DownScrubber", &Make<DownScrubber>},
    {"SideScrubber", &Make<SideScrubber>},
    {"SunshineClearer", &Make<SunshineClearer>},
    {"DyingSunshineTuzzle", &Make<DyingSunshineTuzzle>},
    {"PopupImage", &Make<PopupImage>},
    {"PopupTimeBonus", &Make<PopupTimeBonus>},
    {"EarnedPopup", &Make<EarnedPopup>},
    {"PopupPoint", &Make<PopupPoint>},
    {"TutorialPopup", &Make<TutorialPopup>},
    {"SuperGlorp", &Make<SuperGlorp>},
    {"TubeDrop", &Make<TubeDrop>},
    {"GlowySquare", &Make<GlowySquare>},
    {"SplashBonus", &Make<SplashBonus>},
    {"DyingMiner", &Make<DyingMiner>},
    {"DyingRockonGrunt", &Make<DyingRockonGrunt>},
    {"DyingRockonGlutton", &Make<DyingRockonGlutton>},
    {"DyingRockonWarrior", &Make<DyingRockonWarrior>},
    {"DyingRockonSpoon", &Make<DyingRockonSpoon>},
    // Short-lived sprites.
    {"GlorpMerge", &Make<GlorpMerge>},
    {"RowBonus", &Make<RowBonus>},
    {"ColBonus", &Make<ColBonus>},
    {"BigMergeBonus", &Make<BigMergeBonus>},
    {"RockSmasherBonus", &Make<RockSmasherBonus>},
    {"InterferenceSquare", &Make<InterferenceSquare>},
};

// The writer's filter and the drip maker both compare with this constant, so a name that passes
// one is known to the other.
constexpr const char* kDripClass = "ProgressDrip";

// Objects and side-stack counts beyond these are damage, not a game.
constexpr std::int32_t kMaxObjects = 4096;
constexpr std::int32_t kMaxSideStack = 64;
// No record is shorter than its name's length word and a few bytes of body.
constexpr std::size_t kMinRecordSize = 8;

using Maker = GameSprite* (*)(std::string_view);

// Whether the reader can make the object's class again.
bool Readable(Maker make, GameSprite* object) {
    if (object == nullptr) return false;
    const std::string_view name = object->SavedClassName();
    // The maker's address tells which list is being written. Only MakeSavedDrip has its own rule;
    // any other maker is judged by the first list's table, so a third kind of list would need a
    // branch here.
    if (make == &MakeSavedDrip) return name == kDripClass;
    for (const ObjectClass& c : kObjectClasses)
        if (name == c.name) return c.make != nullptr;
    return false;
}

// A saved name as it may go into a message: printable, at most 40 characters.
std::string Printable(const std::string& name) {
    std::string out;
    // Works whether char is signed or not: a byte such as 0xE9 is either negative and fails the
    // first test, or above 0x7F and fails the second. It becomes a question mark.
    for (char ch : name.substr(0, 40)) out += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
    if (name.size() > 40) out += "...";
    return out;
}

// ---- Writing

// The list's count, then a record per object the reader can make again.
// Balloons, tutorial popups and objects of classes the reader lacks are
// left out, and the count is patched to the records written.
bool WriteList(SaveStream stream, const std::vector<GameSprite*>& list, Maker make) {
    // Remembers where the count goes, since the number of records is known only after the loop.
    // With five objects, one of them a balloon, 5 is written first, then four records, and the
    // count is then overwritten with 4.
    const std::int32_t countAt = KrFileLockedTell(stream.file);
    if (countAt < 0) return false;
    std::int32_t count = static_cast<std::int32_t>(list.size());
    if (!Kr::SerializeValue(count, stream)) return false;
    std::int32_t written = 0;
    for (GameSprite* object : list) {
        // The null test has to come first, because the other two call into the object.
        if (object == nullptr || object->IsBalloon() || !Readable(make, object)) continue;
        std::string name = object->SavedClassName();
        if (!Kr::SerializeString(name, stream) || !object->Serialize(stream)) return false;
        ++written;
    }
    if (written == count) return true;
    const std::int32_t endAt = KrFileLockedTell(stream.file);
    // Seeking back to the end matters as much as the patch: without it the next part would be
    // written over this list's first record.
    return endAt >= 0 && KrFileLockedSeek(stream.file, countAt, kSeekFromStart) &&
           Kr::SerializeValue(written, stream) && KrFileLockedSeek(stream.file, endAt, kSeekFromStart);
}

// The order of the steps is the file format, and Read must change together with it. The first
// failure ends the save and leaves the bytes already written in the stream.
bool Write(SaveStream stream, const PlayingObjects& parts) {
    KrSprite::BeginSaveIdentities();
    if (!parts.cursor->Serialize(stream)) return false;
    if (!WriteList(stream, *parts.objects, &MakeSavedObject)) return false;
    if (!WriteList(stream, *parts.drips, &MakeSavedDrip)) return false;
    std::int32_t sideStack = Stacker::StackCount();
    if (!Kr::SerializeValue(sideStack, stream)) return false;
    if (!parts.grid->Serialize(stream)) return false;
    return parts.screen->SerializeGame(stream);
}

// ---- Reading

// Appends the list's recreated objects; the one that failed is deleted.
bool ReadList(SaveStream stream, std::vector<GameSprite*>& list, Maker make, const char* which) {
    const std::string prefix = std::string("Saved objects: the ") + which + " list";
    std::int32_t count = 0;
    // Checked before any object is made, so a damaged count cannot start a long run of
    // allocations. A count of 4096 still passes.
    if (!Kr::SerializeCount(count, kMinRecordSize, stream) || count > kMaxObjects)
        return Pieces::NoteLoadFailure(prefix + " has a damaged count");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string record = prefix + ", record " + std::to_string(i);
        std::string name;
        if (!Kr::SerializeString(name, stream)) return Pieces::NoteLoadFailure(record + " has no class name");
        // The unique_ptr owns the object until its record has loaded in full, so an early return
        // deletes it and the list never holds a half-read object.
        std::unique_ptr<GameSprite> object(make(name));
        if (object == nullptr)
            return Pieces::NoteLoadFailure(record + " has the unknown class \"" + Printable(name) + "\"");
        if (!object->Serialize(stream)) return Pieces::NoteLoadFailure(record + " (" + name + ") could not be read");
        // From here the list's raw pointer is the only owner, and Undo is what deletes the object
        // if a later step fails.
        list.push_back(object.release());
    }
    return true;
}

// Deletes what a failed read recreated: the objects appended to either list
// and the items appended to the grid.
void Undo(const PlayingObjects& parts, std::size_t objectsBefore, std::size_t dripsBefore, std::size_t itemsBefore) {
    for (std::vector<GameSprite*>* list : {parts.objects, parts.drips}) {
        const std::size_t keep = list == parts.objects ? objectsBefore : dripsBefore;
        // Trims from the back, where ReadList appended. With three objects before the read and
        // five after, the last two go and the first three stay. Each is taken off the list before
        // it is deleted, so the list never holds a dangling pointer.
        while (list->size() > keep) {
            GameSprite* object = list->back();
            list->pop_back();
            delete object;
        }
    }
    CauldraGrid& grid = *parts.grid;
    if (grid.items.size() > itemsBefore) {
        // The cells are emptied before the items are cut, so that none still refers to an item
        // being removed. They are then rebuilt from the items that remain.
        grid.cells.fill(nullptr);
        grid.items.resize(itemsBefore);
        grid.RebuildCells();
    }
    Stacker::StackCount() = 0;
}

bool Read(SaveStream stream, const PlayingObjects& parts) {
    // Drops the reason left by an earlier load, so that a reason found afterwards belongs to this
    // one.
    Pieces::ClearLoadFailure();
    // Can return directly because no object has been made and the relink bracket is not open yet.
    if (!parts.cursor->Serialize(stream)) return Pieces::NoteLoadFailure("Saved objects: the cursor record is damaged");

    const std::size_t objectsBefore = parts.objects->size();
    const std::size_t dripsBefore = parts.drips->size();
    const std::size_t itemsBefore = parts.grid->items.size();

    // From here to EndLoadRelinks there must be no early return. Failures go into `ok`, and each
    // later step is skipped once it is false.
    KrSprite::BeginLoadRelinks();
    bool ok = ReadList(stream, *parts.objects, &MakeSavedObject, "first") &&
              ReadList(stream, *parts.drips, &MakeSavedDrip, "second");
    if (ok) {
        std::int32_t sideStack = 0;
        // NoteLoadFailure returns false, so recording the reason and clearing `ok` can be one
        // assignment. Counts from 0 to 64 are accepted; -1 or 65 is refused.
        ok = Kr::SerializeValue(sideStack, stream);
        if (!ok) Pieces::NoteLoadFailure("Saved objects: the side-stack count is missing");
        else if (sideStack < 0 || sideStack > kMaxSideStack)
            ok = Pieces::NoteLoadFailure("Saved objects: the side-stack count " + std::to_string(sideStack) +
                                         " is out of range");
        // Set before the grid's items load: the stacked pieces read it.
        Stacker::StackCount() = ok ? sideStack : 0;
    }
    ok = ok && parts.grid->Serialize(stream, parts.gridMaker);
    if (ok && !parts.screen->SerializeGame(stream)) {
        ok = false;
        Pieces::NoteLoadFailure("Saved objects: the in-game screen's members could not be read");
    }
    // Runs after success and failure alike, and before Undo, so the bracket is already closed when
    // the recreated objects are deleted.
    KrSprite::EndLoadRelinks();
    if (!ok) Undo(parts, objectsBefore, dripsBefore, itemsBefore);
    return ok;
}

}  // namespace

PlayingObjects PlayingObjects::OfApplication() {
    PlayingObjects parts;
    // Without an application the cursor and both lists stay null, and SerializePlayingObjects then
    // refuses the whole set.
    if (TuzzlesBase* app = TheAppOrNull()) {
        parts.cursor = &app->m_Cursor;
        parts.objects = &app->m_ObjectList;
        parts.drips = &app->m_EnabledObjectList;
    }
    parts.grid = &Pieces::CurrentGrid();
    parts.screen = Pieces::Playing();
    return parts;
}

bool SerializePlayingObjects(SaveStream stream, const PlayingObjects& parts) {
    // Tests every pointer before either direction starts, so Read and Write can dereference them
    // freely and a refused call leaves the stream untouched. The grid maker is not tested here.
    if (parts.cursor == nullptr || parts.objects == nullptr || parts.drips == nullptr || parts.grid == nullptr ||
        parts.screen == nullptr)
        return Pieces::NoteLoadFailure("Saved objects: there is no running game to save or load");
    return stream.loading ? Read(stream, parts) : Write(stream, parts);
}

bool SerializePlayingObjects(SaveStream stream) { return SerializePlayingObjects(stream, PlayingObjects::OfApplication()); }

GameSprite* MakeSavedObject(std::string_view className) {
    // Names are compared exactly, including case and any "::" part. The new object belongs to the
    // caller, and null stands both for an unknown name and for an entry without a maker.
    for (const ObjectClass& c : kObjectClasses)
        if (className == c.name) return c.make != nullptr ? c.make() : nullptr;
    return nullptr;
}

GameSprite* MakeSavedDrip(std::string_view className) {
    return className == kDripClass ? new ProgressDrip : nullptr;
}

std::vector<SavedObjectClass> SavedObjectClasses() {
    std::vector<SavedObjectClass> out;
    // The names point at the table's string literals, so they stay valid after the returned vector
    // is gone.
    for (const ObjectClass& c : kObjectClasses) out.push_back({c.name, c.make != nullptr});
    return out;
}
