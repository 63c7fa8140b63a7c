#pragma once
// What the tests of the vessel, its chambers, balls and tubes share: an
// image bank with blank pictures of the sizes the content has, a seeded
// generator, a still engine clock, an in-game state that records the calls
// the tubes make, and save/load through memory.  The game harness's shared
// application goes first: the sparks the parts throw would land in its
// particle systems, drawing from this fixture's bank after the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "game/app/overlays.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/testing/idle_playing.h"
#include "game/screen/vessel_sounds.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace vessel_testing {

// The in-game state as the tubes and chambers see it: records the excess
// glorp balls asked for and the freed slots.
class TestPlaying : public screen_testing::IdlePlaying {
public:
    TestPlaying() {
        grid.grid_x_origin = 175;
        grid.grid_y_origin = 58;
        grid.square_size = 80;
        grid.tuzzle_merges = 15;
        grid.ApplyGeometry();
        Pieces::SetPlaying(this);
    }
    ~TestPlaying() override { Pieces::SetPlaying(nullptr); }
    void SpawnExcessGlorpBall(int index) override { excessBalls.push_back(index); }

    std::vector<int> excessBalls;
};

class VesselTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    void SetUp() override {
        platform::SeedRandom(7);
        EngineUpdateCounter = 1000;
        KrSprite::ResetManager();
        KrSerialSprite::ClearLoadedSprites();
        Pieces::ClearLoadFailure();
        bank = std::make_unique<Overlays>();
        auto& p = bank->Cauldra.Normal.Progress;
        for (auto& ball : p.Ball) ball.CreateImage(18, 18);
        for (KrOverlay* o : {static_cast<KrOverlay*>(&p.Base), static_cast<KrOverlay*>(&p.P100),
                             static_cast<KrOverlay*>(&p.P75), static_cast<KrOverlay*>(&p.P50),
                             static_cast<KrOverlay*>(&p.P25), static_cast<KrOverlay*>(&p.LeftGlow),
                             static_cast<KrOverlay*>(&p.RightGlow)})
            o->CreateImage(40, 40);
        p.Base.CreateImage(118, 400);
        bank->SmallTubeDrops.CreateImage(128, 16);
        bank->SmallTubeDrops.SetTiles(8, 1, 8);
        for (auto& sw : bank->Cauldra.Switch.Switch) {
            sw.CreateImage(600, 120);
            sw.SetTiles(30, 2, 15);
        }
        for (auto& lock : bank->Cauldra.Switch.Lock) lock.CreateImage(30, 30);
        bank->Cauldra.Goal.LeftGuageFill.CreateImage(20, 200);
        bank->Cauldra.Goal.SunkenLine.CreateImage(24, 8);
        bank->Cauldra.Goal.SunkenLine.SetTiles(2, 2, 1);
        bank->Cauldra.Wires.Sun.CreateImage(60, 60);
        bank->Cauldra.Wires.LeftGuageFill.CreateImage(20, 200);
        Pieces::SetBank(bank.get());
        Pieces::SetObjectSink([this](std::unique_ptr<GameSprite> o) { objects.push_back(std::move(o)); });
        VesselSounds::SetObserver([this](const std::string& file, VesselSounds::Action a, int value) {
            sounds.push_back({file, a, value});
        });
    }
    void TearDown() override {
        VesselSounds::SetObserver(nullptr);
        objects.clear();
        Pieces::SetObjectSink(nullptr);
        Pieces::SetBank(nullptr);
        KrSerialSprite::ClearLoadedSprites();
        KrSprite::ResetManager();
    }

    struct Heard {
        std::string file;
        VesselSounds::Action action;
        int value;
    };
    int CountSounds(const std::string& file, VesselSounds::Action a) const {
        int n = 0;
        for (const Heard& h : sounds) n += h.file == file && h.action == a;
        return n;
    }

    // A display's plain record through memory.
    template <typename T>
    static std::vector<std::uint8_t> SaveRecord(T& thing) {
        KrSprite::BeginSaveIdentities();
        FileHandle file = KrMemoryFile::Open();
        EXPECT_TRUE(thing.Serialize(SaveStream(file, false)));
        return static_cast<KrMemoryFile*>(file.Get())->Bytes();
    }
    template <typename T>
    static bool LoadRecord(T& thing, const std::vector<std::uint8_t>& bytes) {
        KrSprite::BeginLoadRelinks();
        const bool ok = thing.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
        KrSprite::EndLoadRelinks();
        return ok;
    }
    // Every cut of a record fails; a single changed byte either fails with a
    // reason or loads into something that saves and loads back to itself.
    template <typename T, typename Make>
    static void CheckDamage(const std::vector<std::uint8_t>& saved, Make make, std::size_t stride = 1) {
        for (std::size_t n = 0; n < saved.size(); n += stride) {
            std::unique_ptr<T> cut = make();
            Pieces::ClearLoadFailure();
            EXPECT_FALSE(LoadRecord(*cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n))))
                << "cut at " << n;
        }
        for (std::size_t i = 0; i < saved.size(); i += stride) {
            for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
                std::vector<std::uint8_t> damaged = saved;
                damaged[i] ^= flip;
                std::unique_ptr<T> copy = make();
                Pieces::ClearLoadFailure();
                if (!LoadRecord(*copy, damaged)) {
                    EXPECT_FALSE(Pieces::LoadFailure().empty()) << "byte " << i;
                    continue;
                }
                const std::vector<std::uint8_t> again = SaveRecord(*copy);
                std::unique_ptr<T> second = make();
                ASSERT_TRUE(LoadRecord(*second, again)) << "byte " << i;
                EXPECT_EQ(SaveRecord(*second), again) << "byte " << i;
            }
        }
    }

    std::unique_ptr<Overlays> bank;
    std::vector<std::unique_ptr<GameSprite>> objects;
    std::vector<Heard> sounds;
};

}  // namespace vessel_testing
