// Rockon chatter: a rockon under a full tuzzle that is held too long
// worries about the scrubber, and now and then, when nothing has happened
// for a while, a rockon on the board says something.  The lines are the
// sections "ABOUT_TO_DIE" and "RANDOM_CHITCHAT" of "config\rockon_chatter.ini".

#include <algorithm>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "foundation/math/kr_math.h"
#include "game/app/app_caches.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/rockon.h"
#include "game/playing/chatter_check.h"
#include "game/playing/chatter_rules.h"
#include "game/playing/playing.h"
#include "platform/random.h"

namespace ChatterRules {

Rockon* FindRockonBelow(const CauldraGrid& grid, int column, int row) {
    if (column < 0 || column >= CauldraGrid::kColumns) return nullptr;
    for (int r = std::max(row + 1, 0); r < CauldraGrid::kRows; ++r) {
        GameItem* item = grid.GetCell(column, r);
        if (item != nullptr && item->IsRockon()) return dynamic_cast<Rockon*>(item);
    }
    return nullptr;
}

std::vector<Rockon*> Speakers(const CauldraGrid& grid) {
    std::vector<Rockon*> rockons;
    for (int column = 0; column < CauldraGrid::kColumns; ++column) {
        for (int row = 1; row < CauldraGrid::kRows; ++row) {
            GameItem* item = grid.GetCell(column, row);
            if (item == nullptr || !item->IsRockon()) continue;
            if (auto* rockon = dynamic_cast<Rockon*>(item)) rockons.push_back(rockon);
        }
    }
    return rockons;
}

bool Say(const CauldraGrid& grid, Rockon* actor, const std::string& key, KrTickCount& chatClock) {
    if (actor != nullptr) {
        if (actor->row == 0) return false;
        chatClock.Restart();
        actor->Say(key, grid.square_size / 2);
        return true;
    }
    const std::vector<Rockon*> rockons = Speakers(grid);
    if (rockons.empty()) return false;
    chatClock.Restart();
    Rockon* speaker = rockons[static_cast<std::size_t>(platform::Random()) % rockons.size()];
    speaker->Say(key, grid.square_size / 2);
    return true;
}

}  // namespace ChatterRules

// ChitChat.
void Playing::ChatterStep() {
    // The chatter file is checked once for the application; what the
    // balloons cannot show goes to the debug log and the game goes on.
    static AppCache<bool> checkedCache(AppCacheScope::kApplication);
    if (bool& checked = checkedCache.Get(); !checked) {
        checked = true;
        for (const LevelFileError& e : ChatterCheck::CheckFile(GetEngineHost().RootDir()))
            TheApp().DebugTrace("%s\n", e.Text().c_str());
    }
    if (gameType == kFactoryGame && factorySubType == 1) return;
    KrTickCount& moveClock = levelTimers[kChatTimer1];
    KrTickCount& chatClock = levelTimers[kChatTimer2];
    GameItem* held = m_DraggedItem;
    if (moveUnderWay && held != nullptr && held->GetType() == PieceType::Tuzzle && held->GlorpAmount() >= grid.tuzzle_merges &&
        moveClock.Elapsed() > 2000) {
        if (Rockon* below = ChatterRules::FindRockonBelow(grid, held->column, held->row))
            ChatterRules::Say(grid, below, "ABOUT_TO_DIE", chatClock);
        return;
    }
    if (moveClock.Elapsed() > 10000 && chatClock.Elapsed() > 10000 && RandomInt(0, 100) < 20)
        ChatterRules::Say(grid, nullptr, "RANDOM_CHITCHAT", chatClock);
}
