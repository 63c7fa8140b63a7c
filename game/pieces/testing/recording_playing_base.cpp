/*
 * Stands in for the game while pieces are tested: a call leaves a line of text and changes nothing
 * else here, so the grid stays as the test set it. Arguments pass through Line, or through
 * snprintf where a float is involved, into one list in call order, which a test then compares as
 * strings. The constructor hooks the object into the Pieces globals and the destructor unhooks it,
 * so its lifetime must span the code under test.
 */
#include "game/pieces/testing/recording_playing_base.h"

#include <cstdio>

#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"

namespace {
// A space goes before each value, so no line ends in one: AddCoins(5, 1) gives "AddCoins 5 1", and
// a call without arguments is its bare name.
std::string Line(const char* name, std::initializer_list<long long> values) {
    std::string s = name;
    for (long long v : values) {
        s += ' ';
        s += std::to_string(v);
    }
    return s;
}
}  // namespace

RecordingPlayingBase::RecordingPlayingBase() {
    grid.grid_x_origin = 217;
    grid.grid_y_origin = 68;
    grid.square_size = 80;
    grid.tuzzle_merges = 15;
    grid.allow_diagonal_merges = true;
    grid.ApplyGeometry();
    Pieces::SetPlaying(this);
    Pieces::SetStateIndexSource([] { return 3; });
    // The hook holds a bare this, so the destructor must clear it before warps is gone.
    Pieces::SetPointerWarper([this](int x, int y) { warps.push_back(KrPoint{x, y}); });
}

RecordingPlayingBase::~RecordingPlayingBase() {
    // A state that was set after this one stays current.
    if (Pieces::Playing() == this) Pieces::SetPlaying(nullptr);
    Pieces::SetPointerWarper(nullptr);
    Pieces::SetStateIndexSource(nullptr);
}

std::vector<std::string> RecordingPlayingBase::Take() {
    std::vector<std::string> out;
    // The swap leaves calls_ empty, so the next Take returns only later calls.
    out.swap(calls_);
    return out;
}

void RecordingPlayingBase::ClearPlayfield() { Record("ClearPlayfield"); }
void RecordingPlayingBase::ShowCombo(int index, int amount, int colour) {
    Record(Line("ShowCombo", {index, amount, colour}));
}
void RecordingPlayingBase::ShowRockSmasherBonus(int index, int count, int x, int y) {
    Record(Line("ShowRockSmasherBonus", {index, count, x, y}));
}
void RecordingPlayingBase::UpdateSwitch(int row) { Record(Line("UpdateSwitch", {row})); }
void RecordingPlayingBase::ResetComboCount() { Record("ResetComboCount"); }
void RecordingPlayingBase::ShakeCauldra(float strength, SoundHandle* sound) {
    char text[64];
    // %g drops trailing zeros: 2.0f is written as "2", 0.5f as "0.5".
    std::snprintf(text, sizeof text, "ShakeCauldra %g %s", static_cast<double>(strength), sound ? "sound" : "silent");
    Record(text);
}
void RecordingPlayingBase::GameOverEffect() { Record("GameOverEffect"); }
void RecordingPlayingBase::SpawnLilRocks(int x, int y, int count) { Record(Line("SpawnLilRocks", {x, y, count})); }
void RecordingPlayingBase::SmashCell(GridCell cell) { Record(Line("SmashCell", {cell.column, cell.row})); }
void RecordingPlayingBase::HitCell(int column, int row) { Record(Line("HitCell", {column, row})); }
bool RecordingPlayingBase::GrowTuzzleAt(int column, int row) {
    // No tuzzle grows; the caller only sees growAnswer.
    Record(Line("GrowTuzzleAt", {column, row}));
    return growAnswer;
}
void RecordingPlayingBase::AddPoints(int base, int chainStep, bool popup, int x, int y) {
    Record(Line("AddPoints", {base, chainStep, popup ? 1 : 0, x, y}));
}
void RecordingPlayingBase::AddCoins(int coins, int kind) { Record(Line("AddCoins", {coins, kind})); }
void RecordingPlayingBase::SpawnExcessGlorpBall(int index) { Record(Line("SpawnExcessGlorpBall", {index})); }
void RecordingPlayingBase::HitTargets(int column) { Record(Line("HitTargets", {column})); }
void RecordingPlayingBase::ShowPopupImage(GameItem& item) {
    // The cell is copied as text now, so the line outlives the item.
    Record(Line("ShowPopupImage", {item.column, item.row}));
}
void RecordingPlayingBase::EndMove() { Record("EndMove"); }
void RecordingPlayingBase::AddTime(int seconds, int x, int y) { Record(Line("AddTime", {seconds, x, y})); }
bool RecordingPlayingBase::SerializeGame(SaveStream stream) {
    // The stream's bytes are neither read nor written.
    Record(stream.loading ? "SerializeGame load" : "SerializeGame save");
    return serializeAnswer;
}
void RecordingPlayingBase::RestartLevel(int level) { Record(Line("RestartLevel", {level})); }
void RecordingPlayingBase::SetStackHeight(int level, bool silent) {
    // Flags become 1 or 0: level 4, silent, gives "SetStackHeight 4 1".
    Record(Line("SetStackHeight", {level, silent ? 1 : 0}));
}
