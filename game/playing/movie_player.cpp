/*
 * Runs a scripted scene on the same board, object list and side-stack count that the game itself
 * uses, then gives the stack back. Play loads the script and moves the stackers aside; from then
 * on UpdateMovie drives everything: the border slides in, SetUp places the actors, RunStep carries
 * out one script step whenever the delay runs out, and EndScript starts the slide out. Finish and
 * ClickSkip both end in Stop, the one place where the stage is cleared and the stack restored.
 * Saving stores actors as board cells, so the board has to be loaded before the player.
 */
#include "game/playing/movie_player.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/overlays/engine_host.h"
#include "engine/widgets/kr_cursor.h"
#include "foundation/ini/ini_section.h"
#include "foundation/text/kr_string.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/miner.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/playing_utils.h"
#include "game/screen/screen_draw.h"
#include "sound/sound_handle.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

// One folder shared by all players. As a local static it is built on first use, so it is ready
// even for a call made during static initialisation.
std::string& ScriptFolder() {
    static std::string folder;
    return folder;
}

// Does nothing when no game is being played. The height is kept apart from Stacker::StackCount(),
// so callers here change both together; changing one alone leaves them disagreeing.
void SetStackHeightSilently(int height) {
    if (PlayingBase* playing = Pieces::Playing()) playing->SetStackHeight(height, true);
}

// Null when there is no application, which lets the cleanup code run during shutdown or without
// one.
std::vector<GameSprite*>* ObjectList() {
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? &app->m_ObjectList : nullptr;
}

// The text goes in as an argument, not as the format, so a percent sign in a script error is
// printed as it stands.
void Trace(const std::string& line) {
    if (TuzzlesBase* app = TheAppOrNull()) app->DebugTrace("%s\n", line.c_str());
}

// The stacking rockons a saved cast may hold.
Stacker* MakeCastMember(const std::string& className) {
    // The names must match what SavedClassName() wrote, letter for letter. A stacker type missing
    // here can still be hidden and saved by a movie, but LoadBody then rejects the whole record.
    // The caller owns the result.
    if (className == "StackingRockonGrunt") return new StackingRockonGrunt;
    if (className == "StackingRockonWarrior") return new StackingRockonWarrior;
    if (className == "StackingRockonGlutton") return new StackingRockonGlutton;
    if (className == "StackingRockonSpoon") return new StackingRockonSpoon;
    return nullptr;
}

std::unique_ptr<GameItem> MakeActorPiece(const MovieScript::Piece& piece) {
    using MovieScript::PieceKind;
    // Stays null for a kind the switch does not list; the cast below then yields null too, and
    // Enter refuses the piece.
    std::unique_ptr<GameItem> item;
    switch (piece.kind) {
        case PieceKind::Grunt: item = std::make_unique<RockonGrunt>(); break;
        case PieceKind::Glutton: item = std::make_unique<RockonGlutton>(); break;
        case PieceKind::Warrior: item = std::make_unique<RockonWarrior>(); break;
        case PieceKind::Spoon: item = std::make_unique<RockonSpoon>(); break;
        case PieceKind::Miner: item = std::make_unique<Miner>(); break;
        case PieceKind::Tuzzle: {
            auto tuzzle = std::make_unique<Tuzzle>(piece.colour, piece.size);
            tuzzle->EndFirstIdle();
            item = std::move(tuzzle);
            break;
        }
    }
    // Helmet and armour apply to rockons alone; on other pieces the script's values are ignored,
    // just as colour and size are used by tuzzles alone.
    if (auto* rockon = dynamic_cast<Rockon*>(item.get())) {
        if (piece.helmet == MovieScript::Helmet::Rubber) rockon->GiveRubberHelmet(true);
        if (piece.helmet == MovieScript::Helmet::Metal) rockon->GiveMetalHelmet();
        if (piece.armour) rockon->GiveArmour();
        rockon->flags.idleExtrasOn = false;
    }
    return item;
}

// Both ends count as inside, so limits are passed as the last allowed value, such as kScrollSpan -
// 1.
bool InRange(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

}  // namespace

// ===================================================================== MovieBorder

MovieBorder::MovieBorder() : GameSprite(kLayer, false) {
    // With both counters set, a border on its own slides in and then straight out again.
    // MoviePlayer::Play sets slideOut to 0 so that the strip stays until EndScript.
    slideIn = kSlideInUpdates;
    slideOut = kSlideOutUpdates;
}

void MovieBorder::StepBorder() {
    if (slideIn > 0) {
        --slideIn;
        // Slides in fast, then slows: the first update gives sqrt(1/62), about 0.13, the 31st
        // about 0.71 and the 62nd exactly 1.
        extent = std::sqrt(1.0 - static_cast<double>(slideIn) / kSlideInUpdates);
    } else if (slideOut > 0) {
        --slideOut;
        const double f = static_cast<double>(slideOut) / kSlideOutUpdates;
        // Squaring makes the strip leave quickly and settle slowly: with 62 of 125 updates left,
        // extent is already down to about 0.25. It reaches exactly 0 with the counter.
        extent = f * f;
    }
    // Wraps after 120 updates (600 / 5), so the offset stays within 0..599, the range that loading
    // checks.
    scroll = (scroll + kScrollStep) % kScrollSpan;
}

KrRect MovieBorder::SkipRect() {
    int w = 120, h = 40;
    if (Overlays* bank = Pieces::Bank(); bank != nullptr && bank->MovieSkip.HasImage()) {
        w = bank->MovieSkip.GetImageWidth();
        h = bank->MovieSkip.GetImageHeight();
    }
    return KrRect{kSkipRight - w, kSkipBottom - h, kSkipRight, kSkipBottom};
}

void MovieBorder::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrOverlay& strip = bank->MovieBorder;
    if (strip.HasImage()) {
        const int w = strip.GetImageWidth();
        // At extent 0 the strip lies wholly left of the screen (x = -w); at 1 it sits at x = 0. A
        // strip 100 wide at 0.5 is drawn at -50.
        const int x = static_cast<int>(w * extent) - w;
        ScreenDraw::At(g, &strip, x, scroll);
        // The second copy fills the space above the first as it scrolls down: at scroll 250 the
        // two start at 250 and -350.
        ScreenDraw::At(g, &strip, x, scroll - kScrollSpan);
    }
    if (skipEnabled && bank->MovieSkip.HasImage()) {
        ScreenDraw::Look look;
        // The sign fades in and out with the strip instead of sliding. Rounding and the clamp keep
        // the opacity a whole percentage.
        look.opacity = std::clamp(static_cast<int>(std::lround(extent * 100.0)), 0, 100);
        const KrRect at = SkipRect();
        ScreenDraw::At(g, &bank->MovieSkip, at.left, at.top, look);
    }
}

bool MovieBorder::Serialize(SaveStream stream) {
    std::uint8_t block[kBlockSize] = {};
    if (!stream.loading) {
        std::uint8_t skip = skipEnabled ? 1 : 0;
        bool ok = Kr::SerializeValue(skip, stream);
        PutInt32(block + 0, slideIn);
        PutInt32(block + 4, slideOut);
        PutInt32(block + 8, scroll);
        PutInt32(block + 12, 0);
        PutDouble(block + 16, extent);
        // The write stands before "&& ok" so that it still happens after an earlier failure; the
        // other way round, later parts would be left out.
        ok = Kr::SerializeBytes(block, sizeof block, stream) && ok;
        return GameSprite::Serialize(stream) && ok;
    }
    std::uint8_t skip = 0;
    if (!Kr::SerializeValue(skip, stream)) return Pieces::NoteLoadFailure("MovieBorder: the record ends before its skip flag");
    if (skip > 1) return Pieces::NoteLoadFailure("MovieBorder: its skip flag is neither 0 nor 1");
    if (!Kr::SerializeBytes(block, sizeof block, stream))
        return Pieces::NoteLoadFailure("MovieBorder: the record ends inside its 24-byte block");
    // Values go to locals first and reach the members only after the sprite's part has loaded too,
    // so a bad record leaves the slide, scroll and skip flag as they were.
    const std::int32_t in = GetInt32(block + 0);
    const std::int32_t out = GetInt32(block + 4);
    const std::int32_t offset = GetInt32(block + 8);
    const double e = GetDouble(block + 16);
    if (!InRange(in, 0, kSlideInUpdates) || !InRange(out, 0, kSlideOutUpdates))
        return Pieces::NoteLoadFailure("MovieBorder: a slide counter is out of range");
    if (!InRange(offset, 0, kScrollSpan - 1)) return Pieces::NoteLoadFailure("MovieBorder: its scroll offset is out of range");
    if (GetInt32(block + 12) != 0) return Pieces::NoteLoadFailure("MovieBorder: its padding is not zero");
    // Written as a negated range because every comparison with NaN is false: a NaN extent is
    // rejected here, while "e < 0 || e > 1" would let it through.
    if (!(e >= 0.0 && e <= 1.0)) return Pieces::NoteLoadFailure("MovieBorder: its extent is not between 0 and 1");
    if (!GameSprite::Serialize(stream)) return false;
    skipEnabled = skip != 0;
    slideIn = in;
    slideOut = out;
    scroll = offset;
    extent = e;
    return true;
}

// ===================================================================== MoviePlayer

MoviePlayer::MoviePlayer() = default;

// Actors are not deleted here: their pieces were handed to the board, and actors_ merely points at
// them.
MoviePlayer::~MoviePlayer() {
    // Cast members hidden by a movie that never ended belong to nobody else.
    for (Stacker* member : cast_) delete member;
    cast_.clear();
}

void MoviePlayer::SetScriptFolder(const std::string& folder) { ScriptFolder() = folder; }

Talker<GameItem>* MoviePlayer::Actor(int slot) const {
    if (slot < 0 || slot >= MovieScript::kActors) return nullptr;
    Talker<GameItem>* actor = actors_[static_cast<std::size_t>(slot)];
    if (actor == nullptr) return nullptr;
    // An actor the board has let go of (scrubbed, eaten) is no actor; the
    // list is searched by address only, so a deleted one is never touched.
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // Contains has to come first, since IsLive reads the piece itself and a scrubbed piece may be
    // gone already.
    if (!grid.Contains(*actor) || !actor->IsLive()) return nullptr;
    return actor;
}

bool MoviePlayer::LoadScript(int n) {
    std::vector<LevelFileError> errors;
    const std::string root = ScriptFolder().empty() ? GetEngineHost().RootDir() : ScriptFolder();
    // Replaces the script even when loading fails, so after a false return no older script is left
    // to run by mistake.
    script_ = MovieScript::Load(n, root, &errors);
    for (const LevelFileError& e : errors) Trace(e.Text());
    return script_.has_value();
}

void MoviePlayer::Play(int n) {
    if (n < 0 || n >= MovieScript::kMovies || state != kIdle) return;
    // Comes before any change to the stack: a script that cannot be read leaves the game
    // untouched.
    if (!LoadScript(n)) return;
    TuzzlesBase& app = TheApp();

    // The side stack goes into hiding for the movie.
    savedStackCount = Stacker::StackCount();
    std::vector<GameSprite*>& list = app.m_ObjectList;
    // Takes every stacker out of the list, whether or not it is standing yet, and cast_ becomes
    // its owner. erase returns the next element, so the iterator moves on by itself only past
    // objects that stay.
    for (auto it = list.begin(); it != list.end();) {
        auto* stacker = (*it)->IsStacker() ? dynamic_cast<Stacker*>(*it) : nullptr;
        if (stacker == nullptr) {
            ++it;
            continue;
        }
        stacker->CloseBalloon();
        stacker->Hide();
        cast_.push_back(stacker);
        it = list.erase(it);
    }
    // The movie's own grunts are stacked from the floor, so the count starts at 0; savedStackCount
    // holds the real one.
    Stacker::StackCount() = 0;
    SetStackHeightSilently(0);

    state = kStarting;
    step = 0;
    movie = n;
    // One number covers all movies: a stored 1 means 0 and 1 were seen and 2 was not. Without an
    // entry the -1 makes even movie 0 a first viewing.
    seen = KrInifile::GetGlobalSection(app.m_Profile).GetDecimal("LastMovieSeen", -1) >= n;
    if (!IsShown()) Show();
    Enable();
    skipEnabled = seen;
    slideIn = kSlideInUpdates;
    slideOut = 0;

    const KrRect board = Pieces::CurrentGrid().board;
    const KrRect hot = seen ? board : KrRect{board.left, 0, board.right, app.GetScreenRect().bottom};
    PlayingUtils::StartBusyCursor(hot, app.m_Cursor);
}

// The border moves before the state is looked at, so the update that ends a slide also acts on it:
// the 62nd update of a movie already sets the stage. The last step's delay runs out in full before
// the slide out begins.
MoviePlayer::State MoviePlayer::UpdateMovie() {
    if (state == kIdle) return state;
    StepBorder();
    switch (state) {
        case kStarting:
            if (slideIn == 0 && slideOut == 0) {
                SetUp();
                PlaySong();
                state = kRunning;
            }
            break;
        case kRunning:
            // A delay of 60 runs the next step on the 60th update from now. A delay of 0 does not
            // run two steps at once; the next one comes with the next update.
            if (stepDelay > 0) --stepDelay;
            if (stepDelay == 0) {
                ++step;
                RunStep();
            }
            break;
        case kEnding:
            if (slideIn == 0 && slideOut == 0) Finish();
            break;
        case kIdle: break;
    }
    return state;
}

void MoviePlayer::Finish() {
    if (state == kIdle) return;
    // Written on a first viewing alone, so replaying movie 0 with 3 stored does not lower the
    // value.
    if (!seen) {
        if (TuzzlesBase* app = TheAppOrNull()) KrInifile::GetGlobalSection(app->m_Profile).SetInt("LastMovieSeen", movie);
    }
    Stop();
}

void MoviePlayer::Stop() {
    if (state == kIdle) return;
    // Set before the cleanup, so a second call to Stop or Finish returns at once and nothing is
    // restored twice.
    state = kIdle;
    slideIn = 0;
    slideOut = 0;
    skipEnabled = true;
    if (IsShown()) Hide();
    if (TuzzlesBase* app = TheAppOrNull()) PlayingUtils::ResetCursor(app->m_Cursor, app->GetScreenRect());
    StopSong();
    // Order matters: the movie's pieces and scrubbers go first, then RestoreStack removes its
    // stackers and brings back the hidden ones.
    ClearStage();
    RestoreStack();
}

bool MoviePlayer::ClickSkip(int x, int y) {
    if (state == kIdle || !seen || !skipEnabled) return false;
    const KrRect sign = SkipRect();
    // The right and bottom edges lie outside, so x = 790 misses the sign and 789 hits it.
    if (x < sign.left || x >= sign.right || y < sign.top || y >= sign.bottom) return false;
    Stop();
    return true;
}

void MoviePlayer::SetUp() {
    if (!script_) return;
    for (const MovieScript::Actor& actor : script_->actors) Enter(actor.slot, actor.piece);
    for (int i = 0; i < script_->stackedGrunts; ++i) AddStackedGrunt();
    // The wait before step 1. An actor whose cell was taken is simply missing; its later actions
    // are skipped.
    stepDelay = script_->setupDelay;
}

bool MoviePlayer::Enter(int slot, const MovieScript::Piece& piece) {
    if (slot < 0 || slot >= MovieScript::kActors) return false;
    std::unique_ptr<GameItem> item = MakeActorPiece(piece);
    // Fetched before the item is moved away. A piece that cannot talk is freed on return and the
    // slot keeps its old actor.
    auto* talker = dynamic_cast<Talker<GameItem>*>(item.get());
    if (talker == nullptr) return false;
    // Movie actors speak their lines as written, whenever asked.
    talker->unthrottled = true;
    CauldraGrid& grid = Pieces::CurrentGrid();
    GameItem* placed = grid.PlaceItem(std::move(item), GridCell{piece.column, piece.row}, GridCell{piece.column, -1});
    // If the placement failed, the talker must not be kept, as this function no longer owns it. An
    // earlier actor in the slot is forgotten but stays on the board.
    actors_[static_cast<std::size_t>(slot)] = placed != nullptr ? talker : nullptr;
    return placed != nullptr;
}

void MoviePlayer::AddStackedGrunt() {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // Levels count from 0, so a new grunt's level equals the present count. The clamp keeps it on
    // the top level when the stack is full, and the count then stays at kMaxLevel.
    const std::int32_t count = std::clamp(Stacker::StackCount(), 0, Stacker::kMaxLevel - 1);
    auto grunt = std::make_unique<StackingRockonGrunt>();
    grunt->stacked = true;
    grunt->level = count;
    grunt->stackTarget = count;
    // Centred on column 5, then shifted by the hop: with squares of 40 the centre is 220 right of
    // the grid's origin. Each level stands kClimbY higher than the one below.
    grunt->posX = grid.grid_x_origin + 5 * grid.square_size + grid.square_size / 2 - Rockon::GruntBodyWidth() / 2 +
                  Stacker::kStackHopX;
    grunt->posY = Rockon::kFloorY - Rockon::GruntBodyHeight() - Stacker::kStackHopY - Stacker::kClimbY * count;
    grunt->SetPos(grunt->posX, grunt->posY);
    grunt->SetLayer(11);
    grunt->stackPlayer.SetAnimation("IDLE", true);
    Pieces::AppendObject(std::move(grunt));
    Stacker::StackCount() = count + 1;
    SetStackHeightSilently(count + 1);
}

void MoviePlayer::RunStep() {
    // Steps count from 1: a script of three steps runs entries 0 to 2 for steps 1 to 3, and step 4
    // ends it. A missing script ends the movie the same way.
    if (!script_ || step < 1 || static_cast<std::size_t>(step) > script_->steps.size()) {
        EndScript();
        return;
    }
    const MovieScript::Step& current = script_->steps[static_cast<std::size_t>(step - 1)];
    stepDelay = current.delay;
    for (const MovieScript::Action& action : current.actions) RunAction(action);
}

void MoviePlayer::EndScript() {
    state = kEnding;
    slideOut = kSlideOutUpdates;
}

void MoviePlayer::RunAction(const MovieScript::Action& action) {
    using MovieScript::Verb;
    const auto slot = static_cast<std::size_t>(action.slot);
    // Handled before the lookup because it fills a slot, while the other verbs need an actor
    // already there.
    if (action.verb == Verb::Enter) {
        Enter(action.slot, action.piece);
        return;
    }
    Talker<GameItem>* actor = Actor(action.slot);
    if (actor == nullptr) {
        // The piece has left the board since the last action; its slot is emptied and the scene
        // goes on without it.
        actors_[slot] = nullptr;
        return;
    }
    CauldraGrid& grid = Pieces::CurrentGrid();
    switch (action.verb) {
        case Verb::Down:
            // A piece in the bottom row has no cell below it, so the action does nothing there.
            if (actor->row >= 0 && actor->row < CauldraGrid::kRows - 1)
                grid.MoveItem(*actor, GridCell{actor->column, actor->row}, actor->column, actor->row + 1);
            break;
        case Verb::Say: Say(*actor, action.text); break;
        case Verb::Close: actor->CloseBalloon(); break;
        case Verb::Play:
            if (auto* rockon = dynamic_cast<Rockon*>(actor)) rockon->PlayIfKnown(action.text);
            break;
        case Verb::Act: actor->Act(); break;
        case Verb::Leave:
            actor->LeaveGrid(grid);
            actors_[slot] = nullptr;
            break;
        case Verb::Scrub: Scrub(action.slot, action.value); break;
        // The piece stays on the board but takes no more orders; ClearStage removes it with the
        // rest.
        case Verb::Forget: actors_[slot] = nullptr; break;
        case Verb::Enter: break;
    }
}

void MoviePlayer::Say(Talker<GameItem>& actor, const std::string& line) {
    actor.Say(line, Pieces::CurrentGrid().square_size / 2);
}

void MoviePlayer::Scrub(int slot, int colour) {
    Talker<GameItem>* actor = Actor(slot);
    if (actor == nullptr) return;
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // Row 0 whatever the actor's own row: the scrubber starts at the top of the column, in the
    // middle of the square.
    const KrPoint corner = grid.CellToPixel(GridCell{actor->column, 0});
    const int half = grid.square_size / 2;
    auto scrubber = std::make_unique<DownScrubber>();
    // No scrub slot: nothing is paid and nothing goes up the tubes.
    scrubber->Start(corner.x + half, corner.y + half, colour, -1, 1);
    scrubber->noFunnel = true;
    scrubber->SetLayer(12);
    Pieces::AppendObject(std::move(scrubber));
    const auto* rockon = dynamic_cast<const Rockon*>(actor);
    const bool helmet = rockon != nullptr && (rockon->flags.hasMetalHelmet || rockon->flags.hasRubberHelmet);
    // A helmeted rockon keeps its slot so that later steps can still direct it. Others give theirs
    // up now, although the scrubber has only just started.
    if (!helmet) actors_[static_cast<std::size_t>(slot)] = nullptr;
}

void MoviePlayer::PlaySong() {
    if (!script_ || script_->song.empty()) return;
    Pieces::PlayOnce(Pieces::SoundNamed(script_->song));
}

void MoviePlayer::StopSong() {
    if (!script_ || script_->song.empty()) return;
    // Finds the sound again by the script's name for it, so script_ has to outlive the movie; Play
    // cannot replace it before the player is idle.
    if (SoundHandle* song = Pieces::SoundNamed(script_->song)) song->Stop();
}

void MoviePlayer::ClearStage() {
    Pieces::CurrentGrid().Clear();
    actors_.fill(nullptr);
    std::vector<GameSprite*>* list = ObjectList();
    if (list == nullptr) return;
    std::vector<GameSprite*> scrubbers;
    // Takes every scrubber in the list, not just the movie's. Pointers leave the list before the
    // objects are deleted, so it never holds a dead one.
    std::erase_if(*list, [&](GameSprite* object) {
        if (object == nullptr || !object->IsScrubber()) return false;
        scrubbers.push_back(object);
        return true;
    });
    for (GameSprite* object : scrubbers) delete object;
}

void MoviePlayer::RestoreStack() {
    std::vector<GameSprite*>* list = ObjectList();
    if (list != nullptr) {
        std::vector<GameSprite*> stackers;
        // Play emptied the list of stackers, so those found now arrived during the movie. This has
        // to run before the cast is put back, or the player's own stack would be deleted with
        // them.
        std::erase_if(*list, [&](GameSprite* object) {
            if (object == nullptr || !object->IsStacker()) return false;
            stackers.push_back(object);
            return true;
        });
        for (GameSprite* object : stackers) delete object;
    }
    // The saved count is used rather than the size of cast_, which may also hold stackers that
    // were not standing yet.
    Stacker::StackCount() = savedStackCount;
    SetStackHeightSilently(savedStackCount);
    for (Stacker* member : cast_) {
        member->Show();
        if (list != nullptr) {
            // Ownership goes back to the list, at its end; without a list the members are freed
            // here.
            list->push_back(member);
        } else {
            delete member;
        }
    }
    cast_.clear();
}

// ---- Saved state.

bool MoviePlayer::Serialize(SaveStream stream) {
    std::uint8_t head[kHeadSize] = {};
    if (!stream.loading) {
        std::array<Talker<GameItem>*, MovieScript::kActors> present{};
        // Looked up once, so that the presence words in the head and the cells written after it
        // always agree.
        for (int i = 0; i < MovieScript::kActors; ++i) present[static_cast<std::size_t>(i)] = Actor(i);
        PutInt32(head + 0, state);
        PutInt32(head + 4, step);
        PutInt32(head + 8, movie);
        PutInt32(head + 12, stepDelay);
        head[16] = seen ? 1 : 0;
        PutInt32(head + 20, savedStackCount);
        for (std::size_t i = 0; i < present.size(); ++i) PutInt32(head + 24 + 4 * i, present[i] != nullptr ? 1 : 0);
        bool ok = Kr::SerializeBytes(head, sizeof head, stream);
        // LoadBody stops at the same point for an idle record, so the two must change together.
        if (state == kIdle) return ok;
        for (Talker<GameItem>* actor : present) {
            if (actor == nullptr) continue;
            std::int32_t column = actor->column, row = actor->row;
            ok = Kr::SerializeValue(column, stream) && ok;
            ok = Kr::SerializeValue(row, stream) && ok;
        }
        auto count = static_cast<std::int32_t>(cast_.size());
        ok = Kr::SerializeValue(count, stream) && ok;
        for (Stacker* member : cast_) {
            std::string name = member->SavedClassName();
            ok = Kr::SerializeString(name, stream) && ok;
            ok = member->Serialize(stream) && ok;
        }
        return MovieBorder::Serialize(stream) && ok;
    }
    return LoadBody(stream);
}

bool MoviePlayer::LoadBody(SaveStream stream) {
    const std::string who = "MoviePlayer: ";
    // Loading over a cast would lose the last pointers to its hidden stackers.
    bool busy = state != kIdle || !cast_.empty();
    for (Talker<GameItem>* actor : actors_) busy |= actor != nullptr;
    if (busy) return Pieces::NoteLoadFailure(who + "only an idle player without actors or cast loads");
    std::uint8_t head[kHeadSize] = {};
    if (!Kr::SerializeBytes(head, sizeof head, stream))
        return Pieces::NoteLoadFailure(who + "the record ends inside its 40-byte head");
    const std::int32_t loadedState = GetInt32(head + 0);
    const std::int32_t loadedStep = GetInt32(head + 4);
    const std::int32_t loadedMovie = GetInt32(head + 8);
    const std::int32_t loadedDelay = GetInt32(head + 12);
    const std::int32_t loadedStack = GetInt32(head + 20);
    if (!InRange(loadedState, kStarting, kIdle)) return Pieces::NoteLoadFailure(who + "its state is not 0..3");
    // One past the last step is valid: a movie that is ending has already counted beyond its
    // script.
    if (!InRange(loadedStep, 0, MovieScript::kMaxSteps + 1)) return Pieces::NoteLoadFailure(who + "its step is out of range");
    if (!InRange(loadedMovie, 0, MovieScript::kMovies - 1)) return Pieces::NoteLoadFailure(who + "its movie is not 0..3");
    // A player that has never run still holds kFirstDelay (625), so the limit must allow it even
    // if scripts may not wait that long.
    if (!InRange(loadedDelay, 0, std::max(kFirstDelay, MovieScript::kMaxDelay)))
        return Pieces::NoteLoadFailure(who + "its step delay is out of range");
    if (head[16] > 1 || head[17] != 0 || head[18] != 0 || head[19] != 0)
        return Pieces::NoteLoadFailure(who + "its seen byte or padding is damaged");
    if (!InRange(loadedStack, 0, Stacker::kMaxLevel)) return Pieces::NoteLoadFailure(who + "its side-stack count is out of range");

    if (loadedState == kIdle) {
        step = loadedStep;
        movie = loadedMovie;
        stepDelay = loadedDelay;
        seen = head[16] != 0;
        savedStackCount = loadedStack;
        return true;
    }

    // The actors are the board's pieces at their saved cells.
    std::array<Talker<GameItem>*, MovieScript::kActors> found{};
    const CauldraGrid& grid = Pieces::CurrentGrid();
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (GetInt32(head + 24 + 4 * i) == 0) continue;
        std::int32_t column = 0, row = 0;
        if (!Kr::SerializeValue(column, stream) || !Kr::SerializeValue(row, stream))
            return Pieces::NoteLoadFailure(who + "the record ends inside an actor's cell");
        if (!CauldraGrid::IsValidCell(column, row)) return Pieces::NoteLoadFailure(who + "an actor's cell is off the board");
        // The record holds no pieces, just cells, so the pointer comes from the board as it stands
        // now.
        found[i] = dynamic_cast<Talker<GameItem>*>(grid.GetCell(column, row));
        if (found[i] == nullptr) return Pieces::NoteLoadFailure(who + "no talking piece stands in an actor's cell");
    }

    std::int32_t count = 0;
    if (!Kr::SerializeValue(count, stream)) return Pieces::NoteLoadFailure(who + "the record ends before its cast count");
    if (!InRange(count, 0, kMaxCast)) return Pieces::NoteLoadFailure(who + "its cast count is out of range");
    // Owned here until everything has been read: if the third member fails, the first two are
    // freed and cast_ stays empty.
    std::vector<std::unique_ptr<Stacker>> cast;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!Kr::SerializeString(name, stream)) return Pieces::NoteLoadFailure(who + "the record ends inside a cast member's name");
        std::unique_ptr<Stacker> member(MakeCastMember(name));
        if (member == nullptr) return Pieces::NoteLoadFailure(who + "\"" + name.substr(0, 40) + "\" is not a stacking rockon");
        if (!member->Serialize(stream)) return Pieces::NoteLoadFailure(who + "a cast member did not load");
        member->Hide();
        cast.push_back(std::move(member));
    }
    if (!MovieBorder::Serialize(stream)) return Pieces::NoteLoadFailure(who + "its border did not load");

    // From here on nothing returns false, so the player changes as a whole or stays idle.
    state = static_cast<State>(loadedState);
    step = loadedStep;
    movie = loadedMovie;
    stepDelay = loadedDelay;
    seen = head[16] != 0;
    savedStackCount = loadedStack;
    actors_ = found;
    for (std::unique_ptr<Stacker>& member : cast) cast_.push_back(member.release());
    // A script that cannot be read now ends the movie at its next step.
    LoadScript(movie);
    bool anyActor = false;
    for (Talker<GameItem>* actor : actors_) anyActor |= actor != nullptr;
    // A movie saved while starting has no actors yet and gets its song from UpdateMovie after
    // SetUp. One saved after its last actor left stays silent.
    if (anyActor) PlaySong();
    if (!IsShown()) Show();
    Enable();
    return true;
}
