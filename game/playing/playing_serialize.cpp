// The in-game screen's own members in a saved game, after the grid:
//   1. four tutorial-popup slots: int32 1 for a popup on show (then the
//      popup's record, without a class name) or 0;
//   2. int32 count of chain displays, then each display's record;
//   3. the progress chamber;  4. the switch cauldra's timers;
//   5. the level text;  6. the score display;  7, 8. the two floors;
//   9. the interference machine;  10. the game timer;
//   11. the frenzy indicator;  12. the energy beam;  13. the mystery box;
//   14. ready-set-go;  15, 16. the timer cover and its meter;
//   17. the movie player (MoviePlayer::Serialize).
// Each member runs only while every earlier one succeeded.  A failed read
// deletes the popups and chain displays it made and empties their slots.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/playing/movie_player.h"
#include "game/playing/playing.h"

namespace {

// Chain displays beyond this are damage: a level has at most four.
constexpr std::int32_t kMaxChainDisplays = 16;
// The smallest chain display record: its cell count and its 12-byte tail.
constexpr std::size_t kMinChainDisplaySize = 16;

bool InList(const std::vector<GameSprite*>& list, const GameSprite* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

bool Playing::SerializeGame(SaveStream stream) {
    std::vector<GameSprite*>& objects = TheApp().m_ObjectList;
    const std::size_t chainsBefore = m_ChainDisplays.size();
    std::vector<TutorialPopup*> made;

    // A failed read takes back what it made.
    const auto fail = [&](const char* reason) {
        if (stream.loading) {
            for (TutorialPopup* popup : made) {
                std::erase(objects, static_cast<GameSprite*>(popup));
                std::replace(m_TutorialPopups.begin(), m_TutorialPopups.end(), popup, static_cast<TutorialPopup*>(nullptr));
                delete popup;
            }
            while (m_ChainDisplays.size() > chainsBefore) {
                delete m_ChainDisplays.back();
                m_ChainDisplays.pop_back();
            }
            if (reason != nullptr) Pieces::NoteLoadFailure(reason);
        }
        return false;
    };

    // 1. The tutorial popups.  A slot whose popup has already gone from the
    // object list (it was closed and deleted) is saved empty.
    for (TutorialPopup*& slot : m_TutorialPopups) {
        std::int32_t present = 0;
        if (!stream.loading) {
            present = slot != nullptr && InList(objects, slot) ? 1 : 0;
            if (!Kr::SerializeValue(present, stream)) return false;
            if (present != 0 && !slot->Serialize(stream)) return false;
            continue;
        }
        if (!Kr::SerializeValue(present, stream)) return fail("Playing: a tutorial popup slot is missing");
        if (present == 0) continue;
        auto popup = std::make_unique<TutorialPopup>();
        if (!popup->Serialize(stream)) return fail("Playing: a tutorial popup could not be read");
        slot = popup.get();
        made.push_back(popup.get());
        objects.push_back(popup.release());
    }

    // 2. The chain displays.
    std::int32_t chains = static_cast<std::int32_t>(m_ChainDisplays.size());
    if (!stream.loading) {
        if (!Kr::SerializeValue(chains, stream)) return false;
        for (ChainBonusDisplay* display : m_ChainDisplays)
            if (!display->Serialize(stream)) return false;
    } else {
        if (!Kr::SerializeCount(chains, kMinChainDisplaySize, stream) || chains > kMaxChainDisplays)
            return fail("Playing: the chain display count is damaged");
        for (std::int32_t i = 0; i < chains; ++i) {
            auto display = std::make_unique<ChainBonusDisplay>();
            display->Create();
            if (!display->Serialize(stream)) return fail(nullptr);
            m_ChainDisplays.push_back(display.release());
        }
    }

    // 3 to 17.
    if (m_Chamber == nullptr || m_Cauldras.switches == nullptr || m_MoviePlayer == nullptr)
        return fail("Playing: the screen is not set up");
    const bool ok = m_Chamber->Serialize(stream) && m_Cauldras.switches->Serialize(stream) &&
                    m_LevelText.Serialize(stream) && m_ScoreDisplay.Serialize(stream) &&
                    m_Floors[0].Serialize(stream) && m_Floors[1].Serialize(stream) &&
                    m_Interference.Serialize(stream) && m_Timer.Serialize(stream) &&
                    m_FrenzyIndicator.Serialize(stream) && m_EnergyBeam.Serialize(stream) &&
                    m_MysteryBox.Serialize(stream) && m_ReadySetGo.Serialize(stream) &&
                    m_TimerCover.Serialize(stream) && m_TimerCoverMeter.Serialize(stream) &&
                    m_MoviePlayer->Serialize(stream);
    return ok || fail(nullptr);
}
