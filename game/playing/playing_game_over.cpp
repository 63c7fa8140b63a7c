// Losing a game: the lose test of each mode, the game-over sequence with its
// "done" button, and where the game goes when the player dismisses it.

#include <algorithm>

#include "engine/effects/particle_system.h"
#include "game/app/highscores.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/stacker.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/game_over_rules.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/screen/particle_presets.h"

namespace {

// Counted in calls of CheckGameOver, not milliseconds. The call that finds the game lost is the
// first of the 250, so the button appears 249 calls later.
constexpr int kDoneDelay = 250;
constexpr const char* kGameOverSound = "music/song_gameover.ogg";
constexpr const char* kCrashSound = "sfx/factory_explodes.ogg";
constexpr int kTextPlacement = 220;
// A switch at this state or beyond has been thrown.
constexpr int kSwitchThrown = 2;

// The same six offsets twice over. GameOverEffect passes the row count as a literal 12, so a
// change in the number of rows has to be made there too.
constexpr std::int32_t kCrashShake[12][2] = {{1, 1},  {-1, 1}, {-2, 2}, {3, 3},  {-3, 2}, {-3, 2},
                                             {1, 1},  {-1, 1}, {-2, 2}, {3, 3},  {-3, 2}, {-3, 2}};
constexpr KrPoint kSmokePoints[] = {{79, 555}, {765, 532}, {762, 66}, {177, 95}};
constexpr KrPoint kShockwavePoint{725, 166};

// The broken cauldra's overlays in the order they are shown and hidden.
std::array<KrOverlay*, 7> BrokenOverlays() {
    auto& broken = TheApp().m_Overlays.Cauldra.Broken;
    return {&broken.BottomLeftCrack, &broken.BottomRightCrack, &broken.Floor,           &broken.RippedBlueHose,
            &broken.TopLeftCrack,    &broken.TopRightCrack,    &broken.TubeGlassCrack};
}

KrOverlay& DoneOverlay() { return TheApp().m_Overlays.GameOverDone; }

void EnableFloors(Playing& p, bool on) {
    for (CauldraFloor& floor : p.m_Floors) {
        if (on)
            floor.Enable();
        else
            floor.Disable();
    }
}

// The rank the game's score took, for the highscore screen to show.
void StoreHighscoreRank(int rank) { TheApp().SetPendingHighscoreRank(rank); }

}  // namespace

// --- The lose tests

GameOverRules::LoseState Playing::LoseStateNow() {
    // Gathers all the rules look at into one plain value, so GameOverRules needs no access to the
    // grid or the session. Each of the three tests below builds a fresh snapshot, grid scans
    // included, so an answer holds only for the moment of the call.
    GameOverRules::LoseState s;
    s.gameType = gameType;
    s.factorySubType = factorySubType;
    s.timeLeft = m_Timer.remaining;
    s.moveUnderWay = moveUnderWay;
    s.itemsMoving = grid.AnyItemMoving();
    s.emptyCell = grid.HasEmptyCell();
    s.stackHeight = TheApp().m_Game.stackHeight;
    s.allSwitchesThrown = AllSwitchesAtLeast(kSwitchThrown);
    s.inputAccepted = CanAcceptInput();
    s.mergePossible = grid.AnyMergePossible();
    return s;
}

bool Playing::IsFactoryTimeUp() { return GameOverRules::IsFactoryTimeUp(LoseStateNow()); }
bool Playing::IsOutOfMoves() { return GameOverRules::IsOutOfMoves(LoseStateNow()); }
bool Playing::IsLost() { return GameOverRules::IsLost(LoseStateNow()); }

// --- The sequence

void Playing::CheckGameOver() {
    GameSession& session = TheApp().m_Game;
    // Once gameOver is set the lose test is no longer evaluated, so the sequence starts once and
    // the countdown is not set again.
    if (!session.gameOver && IsLost()) {
        StartGameOver();
        // No return follows: this same call goes on to take the first step of the countdown.
        m_GameOverCountdown = Countdown{kDoneDelay, false};
    }
    if (!session.gameOver) return;

    KrOverlay& done = DoneOverlay();
    if (done.IsShown()) {
        const std::uint32_t tint = done.GetTint();
        const std::uint32_t alpha = tint >> 24;
        // Alpha is the top byte of the tint and the lower 24 bits keep the colour: 0x0AFFFFFF
        // becomes 0x0BFFFFFF. The fade takes 255 calls. Without the check, 255 + 1 shifted by 24
        // would wrap to 0 and the button would vanish again.
        if (alpha < 255) done.SetTint(((alpha + 1) << 24) | (tint & 0x00FFFFFFu));
    }
    // The lines below are for the one call in which the countdown runs out. Run on later calls,
    // they would put the alpha back to 0 and undo the fade step just made above.
    if (PlayingUtils::StepCountdown(m_GameOverCountdown) || !m_GameOverCountdown.on) return;
    if (!done.IsShown()) {
        done.Enable();
        done.Show();
    }
    // Full transparency is alpha 0. The fade step comes earlier in this method, so the first
    // visible step is made on the next call.
    done.SetTransparency(100);
    // The busy look over the button ends as the button appears, so that the
    // pointer on the button can click it.
    PlayingUtils::ResetCursor(TheApp().m_Cursor, TheApp().GetScreenRect());
}

void Playing::StartGameOver() {
    TuzzlesBase& app = TheApp();
    if (app.m_Game.gameOver) return;
    app.m_Game.gameOver = true;
    Pieces::PlayOnce(Pieces::SoundNamed(kGameOverSound));
    FadeOutLevelSong(500);

    // The busy look covers the button's area while the countdown runs. EndGameOver asks
    // BusyCursorRuns as part of its test for a valid click.
    PlayingUtils::StartBusyCursor(DoneOverlay().GetRect(), app.m_Cursor);
    // The game is over: its save goes (Tuzzles::DeleteSave).
    app.DeleteSave();
    // EndGameOver makes the opposite call when the player leaves, so the two must stay paired.
    app.SuspendButtons(false);

    // An item still held by the pointer is taken off the grid, and the drag and move state is
    // cleared with it, so that nothing refers to the item afterwards.
    if (m_DraggedItem != nullptr) {
        GameItem* held = m_DraggedItem;
        m_DraggedItem = nullptr;
        grid.RemoveItem(*held);
        moveUnderWay = false;
    }
    std::vector<GameSprite*>& objects = app.m_ObjectList;
    // The list holds raw pointers, so a match is deleted inside the predicate and its entry erased
    // in the same pass. The predicate runs exactly once per entry, so no sprite is deleted twice.
    // Null entries stay in the list.
    const auto removeWhere = [&objects](auto test) {
        std::erase_if(objects, [&test](GameSprite* sprite) {
            if (sprite == nullptr || !test(*sprite)) return false;
            delete sprite;
            return true;
        });
    };
    removeWhere([](GameSprite& s) { return s.IsTubeDrop() || s.IsFunnelSlider() || s.IsScrubber(); });
    removeWhere([](GameSprite& s) { return s.GetType() == PieceType::SwitchSlider; });

    // Only Arcade gets the crash effect, and EndGameOver undoes it under the same mode check. A
    // mode not listed shows no text, though its game is over and its save deleted all the same.
    switch (gameType) {
        case kArcadeGame:
            MakeScalyText("GAME\nOVER!", kTextPlacement);
            dropQueue.clear();
            m_DropsPending = false;
            for (int row = 0; row < CauldraGrid::kRows; ++row)
                for (int column = 0; column < CauldraGrid::kColumns; ++column) {
                    // Miners and rockons are looked up by cell, so this loop has to run before
                    // ReleaseAllItems. Empty cells give null.
                    GameItem* item = grid.ItemAt(GridCell{column, row});
                    if (item != nullptr && (item->IsMiner() || item->IsRockon())) SmashCell(GridCell{column, row});
                }
            grid.ReleaseAllItems();
            // Stackers still walking to the side stack go; those on it stay.
            for (GameSprite* sprite : app.m_ObjectList) {
                if (sprite == nullptr || !sprite->IsStacker()) continue;
                auto* stacker = dynamic_cast<Stacker*>(sprite);
                // Only marked here, not deleted, as the loop is still walking the list.
                if (stacker != nullptr && !stacker->stacked && !stacker->hoppingToStack) stacker->dead = true;
            }
            GameOverEffect();
            break;
        case kKarmaGame:
            MakeScalyText("OUT OF\nMOVES!", kTextPlacement);
            dropQueue.clear();
            m_DropsPending = false;
            grid.ReleaseAllItems();
            break;
        case kFactoryGame: MakeScalyText("OUT OF\nTIME!", kTextPlacement); break;
        case kSpeedyGame: MakeScalyText("TIMES UP!", kTextPlacement); break;
        default: break;
    }
}

void Playing::GameOverEffect() {
    TuzzlesBase& app = TheApp();
    Pieces::PlayOnce(Pieces::SoundNamed(kCrashSound));
    app.m_FlashSheet.Start(500, 20, 100);
    KrOverlay::StartScreenShake(kCrashShake, 12, 30);
    ShowBrokenCauldra();
    // Without prototypes the smoke and shockwave are left out, but the sound, flash, shake, cracks
    // and disabled floors still happen.
    if (ParticlePrototypes* p = app.m_pParticlePrototypes) {
        // EndGameOver clears this same system, number 0, so emitters added to another one would
        // outlive the game over.
        KrParticleSystem& system = app.m_ParticleSystems[0];
        for (const KrPoint at : kSmokePoints)
            KrParticleSystem::AddEmitter(p->m_SmokeParticle, p->m_SmokeEmitter, system, &app.m_Overlays.Smoke, at.x, at.y);
        KrParticleSystem::AddEmitter(p->m_ShockwaveParticle, p->m_ShockwaveEmitter, system, &app.m_Overlays.Shockwave,
                                     kShockwavePoint.x, kShockwavePoint.y);
    }
    EnableFloors(*this, false);
}

void Playing::ShowBrokenCauldra() {
    for (KrOverlay* overlay : BrokenOverlays()) {
        // Skipping overlays already in the wanted state lets this method and HideBrokenCauldra be
        // called repeatedly without harm.
        if (overlay->IsShown()) continue;
        overlay->Enable();
        overlay->Show();
    }
}

void Playing::HideBrokenCauldra() {
    for (KrOverlay* overlay : BrokenOverlays()) {
        if (!overlay->IsShown()) continue;
        overlay->Disable();
        overlay->Hide();
    }
}

void Playing::EndGameOver(int x, int y) {
    TuzzlesBase& app = TheApp();
    KrOverlay& done = DoneOverlay();
    // A click counts only after the game is lost and the button is showing. A click beside the
    // button, or one made during the countdown, changes nothing.
    if (!app.m_Game.gameOver || !GameOverRules::EndsGameOver(done.IsShown(), BusyCursorRuns(), done.GetRect(), x, y))
        return;

    app.SuspendButtons(true);
    PlayingUtils::ResetCursor(app.m_Cursor, app.GetScreenRect());

    const int mode = GameOverRules::HighscoreMode(gameType);
    bool qualifies = false;
    // A negative mode means no highscore table: the block is skipped, qualifies stays false and
    // NextState decides on that.
    if (mode >= 0) {
        if (gameType == kArcadeGame) {
            HideBrokenCauldra();
            app.m_ParticleSystems[0].RemoveAllEmitters();
            EnableFloors(*this, true);
        }
        app.RemoveOngoingScores(gameType);
        // One index selects both the table's name and its rows in m_HighScores, so Insert gets a
        // matching pair.
        const int index = HighScoreTableIndexOf(mode, app.m_Game.expert, false);
        const char* table = HighScoreTableName(index);
        const std::int32_t score = app.m_Game.score;
        HighScores highscores = app.GetHighScores();
        // A score of 0 is turned away before the table is asked, even if the table has room.
        qualifies = score > 0 && highscores.Qualifies(table, score);
        if (qualifies)
            StoreHighscoreRank(highscores.Insert(table, app.m_HighScores[static_cast<std::size_t>(index)].data(),
                                                 kHighScoreRows, true, app.GetPlayerName(), score));
    }
    // Comes last, after the crash is cleared away and the rank stored, since the highscore screen
    // reads that rank. In Arcade a qualifying score leads there, and a score of 0 to the title.
    app.SwitchToState(GameOverRules::NextState(gameType, app.m_Game.score, qualifies));
}
