#pragma once
// PopupImage: a picture that pops up over the play field and goes: for its
// first 14 ticks it swells from 0.9 over 1.1 back to 1.0 while rising a
// pixel a tick, then holds (65 ticks unless the spawner says otherwise),
// then shrinks a little and fades out over 10 ticks and marks itself dead.
// It shows a copy of a shared picture of the image bank (the factory's
// target-hit popup, for one).
//
// PopupTimeBonus: a PopupImage of its own copy of the time-bonus picture
// with the seconds added written into it in the popup point font.
//
// Saved form:
//   PopupImage      24 bytes: ticks, hold, anchor x, anchor y, fade ticks
//                   left, reserved (int32 each); the picture as its number
//                   in the saved-pointer table; then the game sprite.
//   PopupTimeBonus  seconds (int32), then the PopupImage body.  Its picture
//                   is its own and saves as none; loading rebuilds it.
// Every loaded value is checked; a bad one fails the load with a reason.

#include <cstddef>
#include <cstdint>

#include "game/pieces/game_sprite.h"

class KrOverlay;

class PopupImage : public GameSprite {
public:
    static constexpr int kType = 30;
    static constexpr int kLayer = 1;
    static constexpr int kPopTicks = 14;
    static constexpr int kDefaultHold = 65;
    static constexpr int kFadeTicks = 10;
    static constexpr std::int32_t kMaxHold = 1 << 20;
    struct Block {
        static constexpr std::size_t kSize = 28;  // 24 + the picture's number
        std::int32_t ticks = 0;             // [0]
        std::int32_t hold = kDefaultHold;   // [4]
        std::int32_t anchorX = 0;           // [8]
        std::int32_t anchorY = 0;           // [12]
        std::int32_t fadeLeft = kFadeTicks; // [16]
        std::int32_t reserved = 0;          // [20]
        const KrOverlay* image = nullptr;   // [24] saved as its pointer number
    };

    PopupImage();
    // Shows a copy of the picture centred at (x, y).
    void Setup(const KrOverlay* image, int x, int y);
    // The ticks the popup lives before it starts fading.
    void SetLife(int ticks);
    void Update() override;
    // Takes the picture's look again (the loaded sprite state then applies).
    void Reset() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "PopupImage"; }
    bool Serialize(SaveStream stream) override;

    // The scale at a tick of the pop (0..13), of the hold and of the fade.
    static double PopScale(int ticks);
    static double FadeScale(int left);

    Block block;

protected:
    bool SerializeBody(SaveStream stream);
    void Place();
};

class PopupTimeBonus : public PopupImage {
public:
    static constexpr int kLayer = 5;
    static constexpr int kLife = 80;
    static constexpr std::int32_t kMaxSeconds = 100000;

    PopupTimeBonus() = default;
    // The popup of seconds centred at (x, y): picture built, life 80, layer 5.
    void Setup(int seconds, int x, int y);
    // Copies the time-bonus picture and writes the seconds into it.
    void Reset() override;
    const char* SavedClassName() const override { return "PopupTimeBonus"; }
    bool Serialize(SaveStream stream) override;

    std::int32_t seconds = 0;
};
