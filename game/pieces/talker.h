#pragma once
// Talker<Base>: the voice of a piece.  It throttles utterances (one each
// 10001 ms of the wall clock, the first one free), opens a speech or thought
// balloon above the piece, keeps it there while the piece moves and closes
// it after 240 ticks.  Talker<GameItem> is the base of the grid's talking
// pieces (tuzzles, rockons, the miner); Talker<GameSprite> of the stackers.
//
// Saved form: the last-utterance clock (KrTickCount, 20 bytes), a 20-byte
// block (first-utterance flag, unthrottled flag, 2 zero bytes, countdown,
// offset x, offset y, then 1 when a balloon is open and 0 otherwise, int32),
// then with a balloon its class name (int32 length and bytes) and its
// record; then the base's layers.  A record the game could not have written
// is refused: a phrase with a line longer than the talker's lines (chatter,
// or a movie actor's lines said as written), or a balloon or offset beyond
// the ranges of balloon_text.h, also once the balloon takes its place by
// its loaded speaker.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/save_stream.h"
#include "foundation/text/kr_string.h"
#include "foundation/time/tick_count.h"
#include "game/pieces/balloon.h"
#include "game/pieces/balloon_text.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

template <typename Base>
class Talker : public Base {
public:
    static constexpr std::uint32_t kThrottleMs = 10001;
    static constexpr std::int32_t kBalloonTicks = 240;
    static constexpr std::size_t kBlockSize = 20;
    // How far above the piece a speech balloon opens.
    static constexpr int kSpeechRise = -40;

    template <typename... Args>
    explicit Talker(Args&&... args) : Base(std::forward<Args>(args)...) {}
    ~Talker() override { CloseBalloon(); }

    // Opens a speech balloon with the text (a chatter key unless the talker
    // is unthrottled) above the piece, x offset to the right.
    void Say(const std::string& text, int xOffset) { SayAt(text, xOffset, kSpeechRise); }
    // The same at (x + xOffset, y + yOffset) of the piece (a stacker's
    // balloon opens at its place on the stack).
    void SayAt(const std::string& text, int xOffset, int yOffset) {
        if (!MaySpeak()) return;
        auto phrase = std::make_unique<Balloon::Phrase>();
        phrase->Say(text, this->GetX() + xOffset, this->GetY() + yOffset, unthrottled);
        Opened(std::move(phrase));
    }
    // Opens a thought balloon above the piece (on its other side where the
    // cloud would leave the screen).
    void Think(int xOffset) {
        if (!MaySpeak()) return;
        auto thought = std::make_unique<Balloon::Thought>();
        const int middle = this->GetX() + Pieces::SquareSize() / 2;
        thought->Show(this->GetX() + xOffset, this->GetY() - 20, unthrottled, middle);
        Opened(std::move(thought));
    }
    // Marks the open balloon dead and forgets it.
    void CloseBalloon() {
        if (Balloon::Popup* b = Balloon::Popup::Find(balloon_, serial_)) b->dead = true;
        balloon_ = nullptr;
        countdown = 0;
    }
    // The open balloon; null when none is open or its owner deleted it.
    Balloon::Popup* CurrentBalloon() const { return Balloon::Popup::Find(balloon_, serial_); }

    void Update() override {
        if (countdown > 0) {
            --countdown;
            if (Balloon::Popup* b = CurrentBalloon()) {
                const int x = this->GetX() + offsetX;
                const int y = this->GetY() + offsetY;
                if (b->Anchor() != KrPoint{x, y}) b->MoveAnchorTo(x, y);
            }
            if (countdown == 0) CloseBalloon();
        }
        Base::Update();
    }

    bool Serialize(SaveStream stream) override {
        if (!stream.loading) {
            bool ok = clock.Serialize(stream);
            std::uint8_t bytes[kBlockSize];
            WriteBlock(bytes);
            ok = Kr::SerializeBytes(bytes, sizeof bytes, stream) && ok;
            if (Balloon::Popup* b = CurrentBalloon()) {
                std::string name = b->SavedClassName();
                ok = KrString::Serialize(name, stream) && ok;
                ok = b->Serialize(stream) && ok;
            }
            return Base::Serialize(stream) && ok;
        }
        const std::string who = std::string(this->SavedClassName()) + ": ";
        KrTickCount loadedClock;
        if (!loadedClock.Serialize(stream)) return Pieces::NoteLoadFailure(who + "its talk clock is short or damaged");
        std::uint8_t bytes[kBlockSize];
        if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
            return Pieces::NoteLoadFailure(who + "the record ends inside its talker block");
        const std::int32_t loadedCountdown = Pieces::GetInt32(bytes + 4);
        const std::int32_t ox = Pieces::GetInt32(bytes + 8);
        const std::int32_t oy = Pieces::GetInt32(bytes + 12);
        const std::int32_t hasBalloon = Pieces::GetInt32(bytes + 16);
        if (bytes[0] > 1 || bytes[1] > 1 || bytes[2] != 0 || bytes[3] != 0)
            return Pieces::NoteLoadFailure(who + "a talker flag is neither 0 nor 1");
        if (loadedCountdown < 0 || loadedCountdown > kBalloonTicks)
            return Pieces::NoteLoadFailure(who + "its balloon countdown is outside 0..240");
        if (!IsOffset(ox) || !IsOffset(oy)) return Pieces::NoteLoadFailure(who + "its balloon offset is out of range");
        if (hasBalloon != 0 && hasBalloon != 1)
            return Pieces::NoteLoadFailure(who + "its balloon word is neither 0 nor 1");
        std::unique_ptr<Balloon::Popup> loaded;
        if (hasBalloon != 0) {
            std::string name;
            if (!KrString::Serialize(name, stream))
                return Pieces::NoteLoadFailure(who + "the record ends inside its balloon's class name");
            loaded = Balloon::MakeByName(name);
            if (!loaded) return Pieces::NoteLoadFailure(who + "its balloon's class name is not a balloon's");
            if (!loaded->Serialize(stream)) return Pieces::NoteLoadFailure(who + "its balloon did not load");
            // Only a movie's actors say their lines as written; every other
            // talker says lines of the chatter file.
            const auto* phrase = dynamic_cast<const Balloon::Phrase*>(loaded.get());
            if (phrase != nullptr && bytes[1] == 0 &&
                Balloon::TextProblem(phrase->Text(), Balloon::kMaxChatterLine) != nullptr)
                return Pieces::NoteLoadFailure(who + "its balloon's text is longer than its chatter's");
        }
        CloseBalloon();
        clock = loadedClock;
        firstUtterance = bytes[0] != 0;
        unthrottled = bytes[1] != 0;
        countdown = loadedCountdown;
        offsetX = ox;
        offsetY = oy;
        if (loaded) {
            serial_ = loaded->Serial();
            balloon_ = static_cast<Balloon::Popup*>(Pieces::AppendObject(std::move(loaded)));
        }
        if (!Base::Serialize(stream)) return false;
        // The piece stands where it was saved: the balloon takes its place.
        if (Balloon::Popup* b = CurrentBalloon()) {
            const std::int64_t before = b->Anchor().x;
            b->PlaceLoaded(this->GetX() + Pieces::SquareSize() / 2);
            const std::int64_t placedOffset = offsetX + (b->Anchor().x - before);
            // A balloon placed where no talker could have opened it (a
            // thought mirrored far off the screen) would be saved out of range.
            if (!IsOffset(placedOffset) || b->State().Problem() != nullptr) {
                CloseBalloon();
                return Pieces::NoteLoadFailure(who + "its balloon would open out of range");
            }
            offsetX = static_cast<std::int32_t>(placedOffset);
        }
        return true;
    }

    void DismissBalloonNow() { CloseBalloon(); }

    bool firstUtterance = true;
    bool unthrottled = false;
    std::int32_t countdown = 0;
    std::int32_t offsetX = 0, offsetY = 0;
    // The wall clock of the last utterance.
    KrTickCount clock{false, false};

private:
    static bool IsOffset(std::int64_t v) { return v >= -Balloon::kMaxOffset && v <= Balloon::kMaxOffset; }
    bool MaySpeak() const {
        if (CurrentBalloon() != nullptr) return false;
        return firstUtterance || unthrottled || clock.Elapsed() >= kThrottleMs;
    }
    void Opened(std::unique_ptr<Balloon::Popup> balloon) {
        const KrPoint anchor = balloon->Anchor();
        serial_ = balloon->Serial();
        balloon_ = static_cast<Balloon::Popup*>(Pieces::AppendObject(std::move(balloon)));
        clock.Restart();
        firstUtterance = false;
        countdown = kBalloonTicks;
        offsetX = anchor.x - this->GetX();
        offsetY = anchor.y - this->GetY();
    }
    void WriteBlock(std::uint8_t (&b)[kBlockSize]) const {
        b[0] = firstUtterance ? 1 : 0;
        b[1] = unthrottled ? 1 : 0;
        b[2] = b[3] = 0;
        Pieces::PutInt32(b + 4, countdown);
        Pieces::PutInt32(b + 8, offsetX);
        Pieces::PutInt32(b + 12, offsetY);
        Pieces::PutInt32(b + 16, CurrentBalloon() != nullptr ? 1 : 0);
    }

    Balloon::Popup* balloon_ = nullptr;
    std::uint64_t serial_ = 0;
};
