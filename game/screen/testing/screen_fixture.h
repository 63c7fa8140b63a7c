#pragma once
// The fixture of the play screen's popup and machine tests: an image bank whose members
// the test gives blank pictures of the sizes it needs, a tutorial grid of
// the play geometry (origin (175, 58), squares of 80) as the current grid,
// an in-game state that records the coins it is paid, the seeded random
// generator, and the sounds, bursts and new objects the code under test asks for.
// The game harness's shared application goes first: the bank, the tutorial
// grid and the pictures the letters draw with are its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "engine/sprites/sprite.h"
#include "framework/graphics/dd_image.h"
#include "game/app/overlays.h"
#include "game/pieces/balloon.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/testing/saved_sprite.h"
#include "game/screen/testing/idle_playing.h"
#include "game/screen/screen_effects.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace screen_testing {

// An in-game state that records the coins it is paid and ignores the rest.
class CoinPlaying : public IdlePlaying {
public:
    void AddCoins(int count, int) override { coins.push_back(count); }

    std::vector<int> coins;
};

class ScreenTest : private game_testing::WithoutSharedGame, public ::testing::Test {
protected:
    ScreenTest() {
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
        Pieces::ClearLoadFailure();
        platform::SeedRandom(1);
        bank = std::make_unique<Overlays>();
        Pieces::SetBank(bank.get());
        grid.grid_x_origin = 175;
        grid.grid_y_origin = 58;
        grid.square_size = 80;
        grid.ApplyGeometry();
        Pieces::SetTutorialGrid(&grid);
        Pieces::SetStateIndexSource([this] { return stateIndex; });
        Pieces::SetPlaying(&playing);
        ScreenEffects::SetSoundObserver([this](const std::string& file) { sounds.push_back(file); });
        ScreenEffects::SetBurstObserver([this](const ScreenEffects::BurstRequest& r) { bursts.push_back(r); });
        Pieces::SetObjectSink([this](std::unique_ptr<GameSprite> o) { objects.push_back(std::move(o)); });
    }
    ~ScreenTest() override {
        Pieces::SetObjectSink(nullptr);
        objects.clear();
        ScreenEffects::SetSoundObserver(nullptr);
        ScreenEffects::SetBurstObserver(nullptr);
        Pieces::SetPlaying(nullptr);
        Pieces::SetStateIndexSource(nullptr);
        Pieces::SetTutorialGrid(nullptr);
        Pieces::SetBank(nullptr);
        KrSerialSprite::ClearLoadedSprites();
        KrSerialSprite::SetLoading(false);
    }

    // A picture of one opaque colour.
    static void SetSolid(KrOverlay& overlay, int width, int height, std::uint32_t argb) {
        overlay.CreateImage(width, height, true, true);
        Pyxa::DDImage* image = overlay.GetImage();
        image->transparencyForced = false;
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
        image->SetBits(pixels.data(), width, height, true);
    }
    // A blank picture for a bank member (tiles in rows x columns).
    static void Picture(KrOverlay& member, int width, int height) { member.CreateImage(width, height); }
    static void Tiles(KrTiledOverlay& member, int width, int height, int rows, int columns) {
        member.CreateImage(width, height);
        member.SetTiles(rows * columns, rows, columns);
    }

    static std::vector<std::uint8_t> Save(GameSprite& sprite) { return pieces_testing::SaveSpriteBytes(sprite); }
    static bool Load(GameSprite& sprite, const std::vector<std::uint8_t>& bytes) {
        return pieces_testing::LoadSpriteBytes(sprite, bytes);
    }
    // The little-endian int32 at an offset of saved bytes.
    static std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t o) {
        return static_cast<std::int32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24);
    }
    static void Put(std::vector<std::uint8_t>& b, std::size_t o, std::int32_t v) {
        for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    }
    int SoundCount(const std::string& file) const {
        int n = 0;
        for (const auto& s : sounds) n += s == file;
        return n;
    }

    // Every cut of a saved record fails; every single-byte change either
    // fails or loads a record that saves and loads back byte for byte and
    // then runs without harm.
    template <class T>
    void ExpectDamageHandled(const std::vector<std::uint8_t>& saved) {
        for (std::size_t n = 0; n < saved.size(); ++n) {
            T copy;
            Pieces::ClearLoadFailure();
            EXPECT_FALSE(Load(copy, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n))))
                << "cut at " << n;
        }
        for (std::size_t i = 0; i < saved.size(); ++i) {
            for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xA5}}) {
                std::vector<std::uint8_t> damaged = saved;
                damaged[i] ^= flip;
                T copy;
                Pieces::ClearLoadFailure();
                if (!Load(copy, damaged)) continue;
                const std::vector<std::uint8_t> again = Save(copy);
                T second;
                ASSERT_TRUE(Load(second, again)) << i << ": " << Pieces::LoadFailure();
                EXPECT_EQ(Save(second), again) << i;
                for (int tick = 0; tick < 50; ++tick) copy.Update();
            }
        }
    }

    std::unique_ptr<Overlays> bank;
    CauldraGrid grid;
    CoinPlaying playing;
    int stateIndex = 7;
    std::vector<std::string> sounds;
    std::vector<ScreenEffects::BurstRequest> bursts;
    std::vector<std::unique_ptr<GameSprite>> objects;
};

}  // namespace screen_testing
