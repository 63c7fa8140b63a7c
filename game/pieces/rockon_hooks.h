#pragma once
// What rockons, dying rockons and stackers reach around them besides the
// in-game state: the application's sounds by file name, speech balloons,
// flying debris bits, the application's first object list and the image
// bank's strips by file name.  Each is a seam the game sets up once and a
// test replaces: with nothing set a sound is silent, speech and bits go
// nowhere and the object list is a list of the pieces' own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class GameSprite;
class KrTiledOverlay;
class SoundHandle;

namespace Rockons {

// --- Sounds
// The application's handle of a sound file ("states/playing/rockon/...ogg"),
// or null: the source set here, else Pieces::SoundNamed.
SoundHandle* Sound(std::string_view file);
// Plays the sound once (nothing when the application has no such sound).
void PlaySound(std::string_view file);
// Where handles come from (the application's loaded sounds; null: none).
void SetSoundSource(std::function<SoundHandle*(std::string_view)> source);
// Told the file of every sound played (tests).
void SetSoundObserver(std::function<void(std::string_view)> observer);

// --- Speech: told every time a rockon or stacker asks its talker to say a
// chatter key (x offset, y offset as the piece gives them), before the talker
// decides whether it speaks (tests).
void NoteSpeech(GameSprite& speaker, int dx, int dy, std::string_view key);
void SetSpeechObserver(std::function<void(GameSprite&, int, int, std::string_view)> observer);

// --- A debris bit thrown from a point: a helmet flying off, an armour piece,
// a destroyed coin.
struct Bit {
    std::string strip;  // the image bank's file
    int x = 0;
    int y = 0;
    int strength = 1;
    int lifetime = 0;  // ticks
    bool fading = false;
    bool bouncing = false;
    int bounceLine = 0;  // y of the first bounce
    // With lastTile >= firstTile the bit loops those tiles of its strip
    // from the first (a coin's spin); otherwise it shows the strip's own frames.
    int firstTile = 0;
    int lastTile = -1;
};
void LaunchBit(const Bit& bit);
void SetBitLauncher(std::function<void(const Bit&)> launcher);

// --- The application's first object list (updated, saved and deleted by the
// in-game screen).  A test may set its own; null goes back to the default.
std::vector<GameSprite*>& ObjectList();
void SetObjectList(std::vector<GameSprite*>* list);
// Appends a new sprite to the list set here, else as Pieces::AppendObject
// does; the list's owner deletes it.
void Append(GameSprite* sprite);

// --- The image bank's tiled member loaded from the file, or null (no bank,
// or no such member).
KrTiledOverlay* Strip(std::string_view file);
// The tile count the bank's table gives the file (0: not a bank member).
int StripTiles(std::string_view file);

}  // namespace Rockons
