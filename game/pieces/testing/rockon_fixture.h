#pragma once
// The fixture of the rockon, dying-rockon and stacker tests: the pieces'
// fixture, with every sound, speech, debris bit and appended sprite
// recorded, the stack count at 0, the play substate 2 and the generator
// seeded.  Sprites appended to the object list are deleted at the end.

#include <memory>
#include <string>
#include <vector>

#include "game/app/app_caches.h"
#include "game/pieces/balloon.h"
#include "game/pieces/dying_rockon.h"
#include "game/pieces/rockon.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/stacker.h"
#include "game/pieces/testing/pieces_fixture.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace pieces_testing {

// A rockon kind for the tests: a body with "IDLE" (one frame, looped) and
// "HIT" (four frames of 8), an armour list with "ARMOR_IDLE", saved as a grunt.
class BodyRockon : public Rockon {
public:
    explicit BodyRockon(int type = PieceType::RockonGrunt) : type_(type) {
        // Over the strips of the bank the pieces draw from when first made.
        static AppCache<SMARTPTR<KrFrameAnimationList>> body(AppCacheScope::kImageBank);
        static AppCache<SMARTPTR<KrFrameAnimationList>> armour(AppCacheScope::kImageBank);
        m_ArmorAnimations.SetList(armour.Get([] {
            return BuildAnimationList({{"ARMOR_IDLE", "sprites/rockons/grunt_armor.png", "1", "(8,14)", -1}});
        }), "<unnamed>");
        bodyPlayer.SetList(body.Get([] {
            return BuildAnimationList({{"IDLE", "sprites/rockons/rockongrunt.png", "1", "", -1},
                                       {"HIT", "sprites/rockons/rockongrunt.png", "1*4", "", 8}});
        }), "m_Body");
        players.push_back(&bodyPlayer);
        PlayIdle();
    }
    void Reset() override {}
    int GetType() override { return type_; }
    const char* SavedClassName() const override { return "RockonGrunt"; }
    void DrawBody(Pyxa::Graphics& g) override { bodyPlayer.Draw(g, DrawnX(), DrawnY()); }
    std::string HelloPhraseKey() override { return "HELLO"; }
    bool IsAnimating() override { return bodyPlayer.IsPlaying(); }
    void PlayIdle() override {
        bodyTick = 0;
        bodyPlayer.SetAnimation("IDLE", true);
    }
    void AdvanceAnimations() override { bodyPlayer.Advance(bodyTick); }
    void PlayIdleExtra(int level) override { extras.push_back(level); }
    bool Serialize(SaveStream stream) override {
        if (!bodyPlayer.Serialize(stream)) return stream.loading ? Pieces::NoteLoadFailure("body") : false;
        return Rockon::Serialize(stream);
    }

    AnimationPlayer bodyPlayer;
    std::vector<int> extras;

private:
    int type_;
};

class RockonTest : public PiecesTest {
protected:
    RockonTest() {
        playing.mergeTimer.Restart();
        playing.playTimer.Restart();
        platform::SeedRandom(7);
        Stacker::StackCount() = 0;
        playing.playSubstate = 2;
        playing.gameType = 0;
        Rockons::SetObjectList(&objects);
        Rockons::SetSoundObserver([this](std::string_view file) { sounds.emplace_back(file); });
        // The rockons find no sound handles here, whatever an application of
        // the same test binary loaded.
        Rockons::SetSoundSource([](std::string_view) -> SoundHandle* { return nullptr; });
        Rockons::SetSpeechObserver([this](GameSprite&, int dx, int dy, std::string_view key) {
            said.push_back(std::string(key) + " " + std::to_string(dx) + " " + std::to_string(dy));
        });
        Pieces::SetObjectSink([this](std::unique_ptr<GameSprite> o) { objects.push_back(o.release()); });
        Rockons::SetBitLauncher([this](const Rockons::Bit& bit) { bits.push_back(bit); });
    }
    ~RockonTest() override {
        Rockons::SetObjectList(nullptr);
        Rockons::SetSoundObserver(nullptr);
        Rockons::SetSoundSource(nullptr);
        Rockons::SetSpeechObserver(nullptr);
        Rockons::SetBitLauncher(nullptr);
        Grid().Clear();
        ClearObjects();
        Pieces::SetObjectSink(nullptr);
        Stacker::StackCount() = 0;
    }

    // Deletes the object list's sprites, talkers first (they close the
    // balloons they show).
    void ClearObjects() {
        for (GameSprite*& sprite : objects)
            if (!sprite->IsBalloon()) {
                delete sprite;
                sprite = nullptr;
            }
        for (GameSprite* sprite : objects) delete sprite;
        objects.clear();
    }

    // Updates every live sprite of the object list once, then deletes the dead ones.
    void TickObjects() {
        const std::vector<GameSprite*> pass = objects;
        for (GameSprite* sprite : pass)
            if (!sprite->dead) sprite->Update();
        std::erase_if(objects, [](GameSprite* sprite) {
            if (!sprite->dead) return false;
            delete sprite;
            return true;
        });
    }

    template <typename T>
    std::vector<T*> ObjectsOf() {
        std::vector<T*> out;
        for (GameSprite* sprite : objects)
            if (auto* t = dynamic_cast<T*>(sprite)) out.push_back(t);
        return out;
    }

    // Each byte of the record changed in turn, and every cut: a load either
    // fails with a reason or gives an object that saves the bytes it read.
    template <typename Make>
    void CheckDamagedRecords(const std::vector<std::uint8_t>& bytes, Make make) {
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            std::unique_ptr<GameSprite> sprite(make());
            Pieces::ClearLoadFailure();
            EXPECT_FALSE(LoadSprite(*sprite, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)))
                << "cut at " << cut;
        }
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
                std::vector<std::uint8_t> damaged = bytes;
                damaged[at] ^= flip;
                std::unique_ptr<GameSprite> sprite(make());
                Pieces::ClearLoadFailure();
                if (LoadSprite(*sprite, damaged)) {
                    std::unique_ptr<GameSprite> copy(make());
                    const std::vector<std::uint8_t> again = SaveSprite(*sprite);
                    EXPECT_TRUE(LoadSprite(*copy, again)) << "byte " << at;
                    EXPECT_EQ(SaveSprite(*copy), again) << "byte " << at;
                } else {
                    EXPECT_FALSE(Pieces::LoadFailure().empty()) << "byte " << at;
                }
            }
        }
    }

    // A still wall clock: talkers' clocks save the same bytes twice.
    platform::ScopedManualClock clock{1000};
    std::vector<GameSprite*> objects;
    std::vector<std::string> sounds;
    std::vector<std::string> said;
    std::vector<Rockons::Bit> bits;
};

}  // namespace pieces_testing
