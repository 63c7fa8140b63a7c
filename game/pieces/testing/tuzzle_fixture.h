#pragma once
// The fixture of the tuzzle and balloon tests: the pieces' fixture, plus the
// objects pieces create (merge sprites, balloons) kept in the test, sounds
// that record what is done with them, bursts recorded by preset, and a
// manual wall clock.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/pieces/balloon.h"
#include "game/pieces/testing/pieces_fixture.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "platform/clock.h"
#include "sound/sound_handle.h"

namespace pieces_testing {

// A sound that writes "name play" and "name freq hz" into a log.
class LoggingSound : public CDirectSound {
public:
    LoggingSound(std::vector<std::string>* log, std::string name)
        : CDirectSound({}, 0, nullptr), log_(log), name_(std::move(name)) {}
    HRESULT Play(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t) override {
        log_->push_back(name_ + " play");
        return 0;
    }
    HRESULT SetFrequency(std::uint32_t hz) override {
        log_->push_back(name_ + " freq " + std::to_string(hz));
        return 0;
    }
    HRESULT GetVolume(std::int32_t* volume) override {
        *volume = 0;
        return 0;
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class TuzzleTest : public PiecesTest {
protected:
    TuzzleTest() : clock_(100000) {
        Pieces::SetObjectSink([this](std::unique_ptr<GameSprite> o) { objects.push_back(std::move(o)); });
        Pieces::SetSoundSource([this](std::string_view file) -> SoundHandle* {
            auto& slot = sounds[std::string(file)];
            if (!slot) {
                slot = std::make_unique<SoundHandle>();
                const std::string name(file.substr(file.rfind('/') + 1));
                slot->SetSound(std::make_unique<LoggingSound>(&soundLog, name));
            }
            return slot.get();
        });
        Pieces::SetBurstSink([this](std::string_view preset, int colour, int, int) {
            bursts.push_back(std::string(preset) + " " + std::to_string(colour));
        });
    }
    ~TuzzleTest() override {
        // Pieces before the objects they point at.
        Grid().Clear();
        objects.clear();
        Pieces::SetObjectSink(nullptr);
        Pieces::SetSoundSource(nullptr);
        Pieces::SetBurstSink(nullptr);
        Balloon::Phrase::FreeShared();
    }

    Tuzzle& PutTuzzle(int column, int row, int colour, int size = 0) {
        GameItem* item = Grid().PlaceItem(std::make_unique<Tuzzle>(colour, size), GridCell{column, row});
        EXPECT_NE(item, nullptr);
        return static_cast<Tuzzle&>(*item);
    }
    platform::ManualClock& Clock() { return *clock_; }

    std::vector<std::unique_ptr<GameSprite>> objects;
    std::map<std::string, std::unique_ptr<SoundHandle>> sounds;
    std::vector<std::string> soundLog;
    std::vector<std::string> bursts;

private:
    platform::ScopedManualClock clock_;
};

}  // namespace pieces_testing
