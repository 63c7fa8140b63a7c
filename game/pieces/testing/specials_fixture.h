#pragma once
// The fixture of the special-tuzzle, glorp-mass, clock and miner tests: the
// rockon fixture (sounds, speech, debris bits and appended sprites
// recorded, the generator seeded), with particle bursts recorded too and
// helpers that place real tuzzles and pieces in the grid.

#include <memory>
#include <string>
#include <vector>

#include "game/pieces/testing/rockon_fixture.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"

namespace pieces_testing {

class SpecialsTest : public RockonTest {
protected:
    SpecialsTest() {
        Pieces::SetBurstSink([this](std::string_view preset, int, int x, int y) {
            bursts.push_back(std::string(preset) + " " + std::to_string(x) + " " + std::to_string(y));
        });
    }
    ~SpecialsTest() override { Pieces::SetBurstSink(nullptr); }

    // Places the item in a cell of the current grid, at rest there.
    template <typename T>
    T& Place(int column, int row, std::unique_ptr<T> item) {
        GameItem* placed = Pieces::CurrentGrid().PlaceItem(std::move(item), GridCell{column, row});
        EXPECT_NE(placed, nullptr) << column << "," << row;
        return static_cast<T&>(*placed);
    }
    template <typename T>
    T& Place(int column, int row) {
        return Place(column, row, std::make_unique<T>());
    }
    Tuzzle& PlaceTuzzle(int column, int row, int colour) {
        return Place(column, row, std::make_unique<Tuzzle>(colour, 0));
    }
    // The calls of the in-game state so far that start with the word.
    std::vector<std::string> CallsOf(const std::string& word) {
        std::vector<std::string> out;
        for (const std::string& call : Recording().Calls())
            if (call.rfind(word + " ", 0) == 0 || call == word) out.push_back(call);
        return out;
    }

    // The in-game state the pieces see (a test may put its own in place).
    RecordingPlayingBase& Recording() { return *static_cast<RecordingPlayingBase*>(Pieces::Playing()); }

    std::vector<std::string> bursts;
};

}  // namespace pieces_testing
