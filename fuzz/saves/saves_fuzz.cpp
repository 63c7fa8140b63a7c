// A whole save file ("save%d-%d.dat") read as the game reads it: first the
// state part at its fixed offsets, then the object part that follows it.
// What the state part accepts must be sound (checked by the reader) and
// must write back as the same number of bytes, which read again to the same
// part.  The object part after it is read into empty lists and an empty
// grid; what it reads must write again as objects that read.  The seeds are
// real saves of each mode written by the game (fuzz/saves/seeds, see
// game/frontend/save_flow_test.cpp) and a sample part.
//
// Where the game's test harness is built (the test build), every save the
// state part accepts is then continued in the whole game as a player
// continues it: CONTINUE from the town, 200 updates, a save made and read
// again, a move tried.  The game must come to take input (a refused save
// starts a new game, which must); one that does not, a save of its own it
// does not read, an overflow (the sanitized build stops) and a slow input
// are findings.  An input too short to hold a version, or whose
// version the game never wrote, is put as a save and a game started over
// it: the save must be kept aside as it was and a new game must take input.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "fuzz/fuzz_target.h"
#include "engine/widgets/kr_cursor.h"
#include "engine/sprites/sprite.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/stacker.h"
#include "game/saves/game_state_part.h"
#include "game/saves/playing_objects.h"
#include "game/screen/testing/idle_playing.h"
#include "game/saves/testing/objects_aside.h"
#include "game/saves/testing/sample_state.h"

#ifdef KR_SAVES_PLAY_FORWARD
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/pieces/saved_bytes.h"
#include "game/playing/playing.h"
#include "game/saves/save_file.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"
#include "platform/files.h"
#endif

namespace {

#ifdef KR_SAVES_PLAY_FORWARD
// The whole game, loaded once, with a player who skips the demonstration.
game_testing::GameHarness& LoadedGame() {
    static bool built = false;
    game_testing::GameHarness& game = game_testing::GameHarness::Shared();
    if (!built) {
        built = true;
        // Shut down before the objects its shutdown uses go.
        fuzz::AtEndOfRun([] { game_testing::GameHarness::TearDown(); });
    }
    return game;
}

// The bytes put as the player's save of the type, and the type started from
// the town with the dialogs answered; the game's screen must come.
void StartWithSave(const std::vector<std::uint8_t>& bytes, std::int32_t type, std::vector<int> answers) {
    game_testing::GameHarness& game = LoadedGame();
    game.StartAtTitle();
    game_testing::HarnessApp& app = game.App();
    if (!app.HasPlayer()) app.CreatePlayer("FUZZ");
    app.SetProfileFlag(nullptr, "ShowSelfPlayingDemo");
    {
        std::ofstream out(app.SavePath(type), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        fuzz::Check(static_cast<bool>(out), "the save is written");
    }
    app.SwitchToState(kVuzivedorState);
    app.m_Game.Reset();
    game.AnswerDialogs(std::move(answers));
    app.StartGame(type);
    fuzz::Check(game.WaitForState(kPlayingState, 2000), "the game's screen comes");
}

// A save whose version is missing or damaged is not offered: it is kept
// aside as it is, the player is told (the box answered OK), and a new game
// comes to take input.
void StartWithDamagedVersion(const std::uint8_t* data, std::size_t size) {
    game_testing::GameHarness& game = LoadedGame();
    fuzz::SlowInputGuard slow("a save with a damaged version started over", 20.0);
    const std::vector<std::uint8_t> bytes(data, data + size);
    StartWithSave(bytes, kKarmaGame, {1, 1});
    const std::string path = game.App().SavePath(kKarmaGame);
    fuzz::Check(!platform::PathExists(path), "the damaged save is not left in its place");
    std::ifstream in(Saves::DamagedSavePath(path), std::ios::binary);
    fuzz::Check(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == bytes,
                "the damaged save is kept aside as it was");
    fuzz::Check(game.StepUntil([&] { return game.InGame().CanAcceptInput(); }, 3000), "the new game takes input");
    platform::RemoveFile(Saves::DamagedSavePath(path));
    game.StartAtTitle();
}

void PlayForward(const std::uint8_t* data, std::size_t size, std::int32_t type) {
    if (type != kArcadeGame && type != kKarmaGame && type != kSpeedyGame) return;
    game_testing::GameHarness& game = LoadedGame();
    fuzz::SlowInputGuard slow("a save continued and played", 20.0);
    game_testing::HarnessApp& app = game.App();
    std::vector<std::uint8_t> bytes(data, data + size);
    Pieces::PutInt32(bytes.data(), Saves::SaveGameVersion(app.m_GameIni));
    // CONTINUE, then OK on any box that tells of a refusal.
    StartWithSave(bytes, type, {StartOrContinueDlg::kContinue, 1, 1, 1});
    const std::string path = app.SavePath(type);
    Playing& playing = game.InGame();
    game.Step(200);
    // A save the game makes of what it continued reads again, as the next
    // continue reads it.
    if (game.State() == kPlayingState && !app.m_Game.gameOver) {
        fuzz::Check(app.SaveGame(), "the continued game saves");
        FileHandle saved = OpenFileObject(kOpenReadOnly, path);
        Saves::GameStatePart part;
        fuzz::Check(Saves::ReadGameState(SaveStream(saved, true), Saves::SaveGameVersion(app.m_GameIni), type, part),
                    "the continued game's save reads again");
        saves_testing::ObjectsAside aside;
        fuzz::Check(aside.Read(SaveStream(saved, true)), "the continued game's objects read again");
    }
    // A move tried: a draggable piece one cell aside.
    for (const auto& item : playing.grid.items) {
        if (!item->IsDraggable() || item->column < 0 || item->row < 0) continue;
        const KrPoint from = game_testing::CellCentre(playing.grid, GridCell{item->column, item->row});
        const KrPoint to = game_testing::CellCentre(
            playing.grid, GridCell{item->column == 0 ? 1 : item->column - 1, item->row});
        game.Drag(from.x, from.y, to.x, to.y);
        break;
    }
    const bool takesInput = game.StepUntil(
        [&] { return game.State() != kPlayingState || app.m_Game.gameOver || game.InGame().CanAcceptInput(); },
        Tuzzles::kMaxUpdatesToInput + 1000);
    if (!takesInput)
        std::fprintf(stderr, "type %d, score %d, level %d, substate %d, settling %d, drops pending %d, moving %d\n",
                     type, app.m_Game.score, app.m_Game.level, game.InGame().playSubstate, game.InGame().m_Settling,
                     game.InGame().m_DropsPending, game.InGame().grid.AnyItemMoving());
    fuzz::Check(takesInput, "a continued game comes to take input");
    platform::RemoveFile(path);
    platform::RemoveFile(Saves::DamagedSavePath(path));
    game.StartAtTitle();
}
#endif

std::vector<std::uint8_t> Write(const Saves::GameStatePart& part) {
    FileHandle file = KrMemoryFile::Open();
    fuzz::Check(Saves::WriteGameState(part, SaveStream(file, false)), "a read part writes");
    return static_cast<KrMemoryFile&>(*file).Bytes();
}

// The version the seeds were written with; any other is refused at once.
constexpr std::int32_t kVersion = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FileHandle file = KrMemoryFile::Open(data, size);
    Saves::GameStatePart part;
    // The first word is taken as the version, so that damage past it is reached.
    std::int32_t version = kVersion;
    if (size >= 4) version = static_cast<std::int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                                       (static_cast<std::uint32_t>(data[3]) << 24));
#ifdef KR_SAVES_PLAY_FORWARD
    // The game itself reads the version first: one it never wrote is damage.
    if (size < 4 || version < 1 || version > kVersion) StartWithDamagedVersion(data, size);
#endif
    if (!Saves::ReadGameState(SaveStream(file, true), version, -1, part)) return 0;
    const std::int32_t objects = file->Tell();
    const std::vector<std::uint8_t> again = Write(part);
    fuzz::Check(again.size() == static_cast<std::size_t>(objects), "the part writes back at its own length");
    Saves::GameStatePart reread;
    FileHandle copy = KrMemoryFile::Open(again);
    fuzz::Check(Saves::ReadGameState(SaveStream(copy, true), version, part.gameType, reread),
                "a written part reads again");
    fuzz::Check(Write(reread) == again, "a part read twice writes the same bytes");
    // The object part follows at `objects`: read into empty lists, an empty
    // grid and an in-game state whose own members are not part of this run.
    // Whatever it reads or refuses, it leaves no loading under way, and a
    // refusal leaves nothing behind.
    fuzz::Check(file->Seek(objects, kSeekFromStart), "the object part is reached");
    {
        // The game around (when the whole game runs here) gets its own back.
        saves_testing::ObjectsAside aside;
        const bool read = aside.Read(SaveStream(file, true));
        fuzz::Check(!KrSprite::IsLoading(), "the object part closes its loading");
        if (!read) fuzz::Check(aside.Empty(), "a refused object part leaves nothing");
        // What the reader takes, the game writes again in a form it takes.
        if (read) {
            FileHandle out = KrMemoryFile::Open();
            fuzz::Check(aside.Write(SaveStream(out, false)), "a read object part writes");
            FileHandle in = KrMemoryFile::Open(static_cast<KrMemoryFile&>(*out).Bytes());
            saves_testing::ObjectsAside again;
            fuzz::Check(again.Read(SaveStream(in, true)), "a read object part, written again, reads");
        }
    }
#ifdef KR_SAVES_PLAY_FORWARD
    PlayForward(data, size, part.gameType);
#endif
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    std::vector<std::string> seeds;
    Saves::GameStatePart sample = saves_testing::SamplePart();
    sample.version = kVersion;
    seeds.push_back(fuzz::AsString(Write(sample)));
#ifdef KR_SAVE_SEEDS
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(KR_SAVE_SEEDS, ignored))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
#endif
    return seeds;
}

#ifdef KR_SAVES_PLAY_FORWARD
// The fuzzer loads the whole game before the first input, so that loading
// does not count against that input's time.  It ends with exit(), when the
// main thread's own objects that the game's shutdown uses are already gone:
// the game is then left standing, as the process ends anyway.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LoadedGame();
    std::atexit([] { game_testing::GameHarness::Abandon(); });
    return 0;
}
#endif
