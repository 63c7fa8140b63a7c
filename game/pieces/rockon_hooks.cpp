/*
 * Sends what the pieces do to their surroundings through one shared set of replaceable hooks.
 * Setters overwrite a hook, and the callers look it up at each use, so a change takes effect at
 * once. An unset hook has a fallback for sounds and the object list, while speech and bits are
 * dropped. The strip lookups use no hook: they search the image bank's member table by file.
 */
#include "game/pieces/rockon_hooks.h"

#include <cctype>

#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

namespace Rockons {
namespace {

struct Hooks {
    std::function<SoundHandle*(std::string_view)> soundSource;
    std::function<void(std::string_view)> soundObserver;
    std::function<void(GameSprite&, int, int, std::string_view)> speechObserver;
    std::function<void(const Bit&)> bitLauncher;
    std::vector<GameSprite*>* objectList = nullptr;
};

// A function-local static is built at first use, so a setter called during another file's static
// initialisation still finds it ready.
Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// Case and slash direction are ignored: "Sprites\A.png" matches "sprites/a.PNG".
bool SamePath(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            // tolower is undefined for negative char values, hence the cast to unsigned char
            // first.
            return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

const BankMember* MemberOfFile(std::string_view file) {
    for (const BankMember& m : BankMembers())
        if (m.kind == BankKind::kTiles && SamePath(m.file, file)) return &m;
    return nullptr;
}

}  // namespace

SoundHandle* Sound(std::string_view file) {
    const Hooks& h = TheHooks();
    return h.soundSource ? h.soundSource(file) : Pieces::SoundNamed(file);
}

void PlaySound(std::string_view file) {
    const Hooks& h = TheHooks();
    // The observer hears the request before the lookup, so it is told even of a file without a
    // handle.
    if (h.soundObserver) h.soundObserver(file);
    if (SoundHandle* sound = Sound(file)) sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

void SetSoundSource(std::function<SoundHandle*(std::string_view)> source) {
    TheHooks().soundSource = std::move(source);
}
void SetSoundObserver(std::function<void(std::string_view)> observer) {
    TheHooks().soundObserver = std::move(observer);
}

void NoteSpeech(GameSprite& speaker, int dx, int dy, std::string_view key) {
    const Hooks& h = TheHooks();
    if (h.speechObserver) h.speechObserver(speaker, dx, dy, key);
}
void SetSpeechObserver(std::function<void(GameSprite&, int, int, std::string_view)> observer) {
    TheHooks().speechObserver = std::move(observer);
}

void LaunchBit(const Bit& bit) {
    const Hooks& h = TheHooks();
    if (h.bitLauncher) h.bitLauncher(bit);
}
void SetBitLauncher(std::function<void(const Bit&)> launcher) { TheHooks().bitLauncher = std::move(launcher); }

std::vector<GameSprite*>& ObjectList() {
    if (std::vector<GameSprite*>* list = TheHooks().objectList) return *list;
    if (TuzzlesBase* app = TheAppOrNull()) return app->m_ObjectList;
    static std::vector<GameSprite*> own;
    return own;
}
void SetObjectList(std::vector<GameSprite*>* list) { TheHooks().objectList = list; }
// With a list set, the bare pointer is stored and that list's owner must delete it; otherwise
// ownership passes on in the unique_ptr.
void Append(GameSprite* sprite) {
    if (std::vector<GameSprite*>* list = TheHooks().objectList) {
        list->push_back(sprite);
        return;
    }
    Pieces::AppendObject(std::unique_ptr<GameSprite>(sprite));
}

KrTiledOverlay* Strip(std::string_view file) {
    Overlays* bank = Pieces::Bank();
    const BankMember* member = MemberOfFile(file);
    if (bank == nullptr || member == nullptr) return nullptr;
    // The cast also gives null for a member that is not a tiled overlay.
    return dynamic_cast<KrTiledOverlay*>(member->In(*bank));
}

int StripTiles(std::string_view file) {
    const BankMember* member = MemberOfFile(file);
    return member != nullptr ? member->tiles : 0;
}

}  // namespace Rockons
