#pragma once
// Speech and thought balloons over talking pieces.
//
// Balloon::Popup pops in (a short horizontal wobble and a fade over the first
// ten ticks) and hides itself when the pointer crosses it after its first 50
// ticks.  Balloon::Phrase is a speech bubble with one or two lines of text
// ("<BR>" splits them) and a tail pointing down at the speaker; near the
// right edge of the screen it moves left and its tail still points at the
// speaker.  Balloon::Thought shows one of the numbered thought pictures in a
// cloud whose trailing puffs lead down to the thinker; where the cloud would
// leave the screen on the right it opens on the thinker's other side,
// mirrored.
//
// Every balloon stays whole on the screen: drawn at its place over the
// anchor where that fits, else moved the least that keeps it whole (down
// under the top edge, right off the left edge); a phrase's tail still
// points at the speaker.
//
// Balloons live in the application's first object list, but a talker saves
// its own balloon (Talker, talker.h); the object lists leave them out.
//
// The anchor is the bottom centre of the balloon's place; the x shift (0 or
// negative) is how far that place was moved left of where it was asked for:
// a phrase's to stay on the screen, a thought's to the thinker's other side
// (a thought with a shift is drawn mirrored).  Moves that keep a balloon on
// the screen after that are made as it is drawn and are not saved.
//
// Saved form: Popup: a 28-byte block (ticks, anchor x, anchor y, x shift,
// armed, last pointer x, last pointer y; int32 each), then the GameSprite
// layers.  Phrase: the text (int32 length and bytes), then Popup.  Thought:
// the picture index (int32, -1 none), then Popup.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/pieces/game_sprite.h"

class KrFont;

namespace Pieces {
// Puts a new play-field object into the application's first object list,
// which updates, draws and deletes it.  Tests (and programs without the
// application) may set where objects go instead.
GameSprite* AppendObject(std::unique_ptr<GameSprite> object);
void SetObjectSink(std::function<void(std::unique_ptr<GameSprite>)> sink);
}  // namespace Pieces

namespace Balloon {

class Popup : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 28;
    // Ticks of the pop-in; a balloon is armed for the pointer after this.
    static constexpr int kPopTicks = 240;
    static constexpr int kArmTicks = 50;
    static constexpr int kLayer = 5;

    struct Block {
        std::int32_t ticks = 0;
        std::int32_t anchorX = 0, anchorY = 0;
        std::int32_t xShift = 0;
        std::int32_t armed = 0;
        std::int32_t lastPointerX = 0, lastPointerY = 0;

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        void Read(const std::uint8_t (&bytes)[kBlockSize]);
        const char* Problem() const;
    };

    Popup();
    ~Popup() override;

    // Every balloon gets its own serial number; Find answers the balloon of
    // a pointer and serial while it exists (null once its owner deleted it),
    // so that a talker never touches a balloon that is gone.
    std::uint64_t Serial() const { return serial_; }
    static Popup* Find(Popup* balloon, std::uint64_t serial);

    int GetType() override { return PieceType::Balloon; }
    bool IsKeptOutOfSaveLists() override { return true; }
    // The pop-in and the pointer dismissal.
    void Update() override;
    bool Serialize(SaveStream stream) override;

    // The horizontal scale of the pop-in at x = ticks / 240.
    static double PopScale(double x);

    // Moves the balloon so that its anchor is at (x, y).
    void MoveAnchorTo(int x, int y);
    // Once its speaker has loaded too (its middle x given): a loaded balloon
    // takes its place by the rule it was shown by.  A phrase places itself
    // when drawn, so this does nothing for it.
    virtual void PlaceLoaded(int /*speakerMiddleX*/) {}
    // How many pixels wider than w the pop-in draws a balloon at the most
    // (it grows to the right, from its left edge).
    static int PopInWidening(int w);
    // The top left corner of a balloon of w x h whose place has its bottom
    // centre at the anchor, moved the least that keeps it whole on a screen
    // of screenW x screenH, with room on the right for the pop-in's
    // widening.  A balloon taller than the screen keeps its top on it.
    static KrPoint FitOnScreen(KrPoint anchor, int w, int h, int screenW, int screenH);
    KrPoint Anchor() const { return KrPoint{m_.anchorX, m_.anchorY}; }
    const Block& State() const { return m_; }

protected:
    // Places the sprite by its anchor, whole on the screen.
    void PlaceAtAnchor();
    // Where the balloon's place over the anchor begins, before any move
    // that keeps it on the screen.
    KrPoint WrittenTopLeft() const;
    // Hides the balloon when the armed balloon is crossed by a moving pointer
    // (not during a movie).
    void CheckPointer();

    Block m_;

private:
    std::uint64_t serial_;
};

class Phrase : public Popup {
public:
    // The chatter file, under the program's root folder.
    static constexpr const char* kChatterFile = "config\\rockon_chatter.ini";
    static constexpr const char* kTailPicture = "sprites/balloons/talk_bubble_ext.png";

    // Opens the balloon with the text (a chatter key unless literal), its
    // anchor at (x, y), moved left when it would leave the screen.
    void Say(const std::string& text, int x, int y, bool literal);

    // Where the tail goes: its left and top, and whether it is drawn
    // mirrored (its tip to the right, so that near the screen's right edge
    // it stays whole and still ends at the speaker).
    struct TailPlace {
        int x = 0, y = 0;
        bool mirrored = false;
    };
    // The tail for a speaker at x (the balloon's horizontal centre less its
    // x shift), under a body whose bottom edge is at bottom, at vertical
    // scale s; tailW wide, on a screen screenW wide.
    static TailPlace PlaceTail(int speakerX, int bottom, double s, int tailW, int screenW);
    // A random line of the chatter file's section named by key; "" when the
    // file or section is missing or empty.
    static std::string ChatterLine(const std::string& key);

    // Takes the image bank's talk balloon and writes the text into it.
    void Reset() override;
    void SetTransparency(int percent) override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "Balloon::Phrase"; }

    const std::string& Text() const { return text_; }
    // The laid-out lines and the first line's top in the balloon image.
    const std::vector<std::string>& Lines() const { return lines_; }
    int FirstLineTop() const { return firstLineTop_; }

    // The shared tail picture (loaded on first use); FreeShared lets it go.
    static KrOverlay& Tail();
    static void FreeShared();
    // The font balloons write with: the application's comic font unless a
    // test set another (null: the application's).
    static void SetFont(KrFont* font);
    static KrFont* Font();

private:
    std::string text_;
    std::vector<std::string> lines_;
    int firstLineTop_ = 0;
};

class Thought : public Popup {
public:
    // The n-th picture's name (n from 1).
    static std::string PictureName(int n);
    // At most this many pictures (two-digit numbers).
    static constexpr int kMaxPictures = 99;
    // The picture's middle in the cloud (unmirrored).
    static constexpr int kPictureX = 59, kPictureY = 30;

    // Opens the balloon at (x, y) with picture 0 (first) or a random one.
    // When the cloud would leave the screen on the right it opens on the
    // other side of the thinker's middle x, mirrored, its puffs still
    // leading to the thinker; the x shift records the move.
    using Popup::Show;  // the sprite's own Show stays callable
    void Show(int x, int y, bool firstPicture, int thinkerX);
    void Show(int x, int y, bool firstPicture) { Show(x, y, firstPicture, x); }
    // Drawn mirrored: the cloud moved to the thinker's other side.
    bool Mirrored() const { return m_.xShift < 0; }
    // Whole on the screen, and mirrored by the rule of Show when an unmirrored
    // cloud (one saved by an earlier version) would leave on the right.
    void PlaceLoaded(int thinkerX) override;
    // Takes the image bank's thought balloon and draws the picture into it.
    void Reset() override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "Balloon::Thought"; }

    std::int32_t Picture() const { return picture_; }

    // Loads thought_01, thought_02 ... until one is missing; the count loaded.
    static int LoadImages();
    static void FreeImages();
    static int ImageCount();
    // The n-th loaded picture (from 0), or null.
    static KrOverlay* GetImage(int n);

private:
    // Moves the anchor to the thinker's other side when the cloud at it
    // would leave the screen on the right; true when it moved.
    bool MirrorIfLeavingOnTheRight(int thinkerX);

    std::int32_t picture_ = -1;
};

// The balloon of a saved class name ("Balloon::Phrase", "Balloon::Thought"), or null.
std::unique_ptr<Popup> MakeByName(const std::string& className);

}  // namespace Balloon
