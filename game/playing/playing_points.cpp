// The in-game screen's payments (points, coins, time), the operations that
// act on one cell (grow, hit, smash, debris), the end of a move and the
// level music.

#include <algorithm>
#include <memory>
#include <string>

#include "game/app/awards.h"
#include "game/app/profiles.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "game/playing/merge_rules.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/popup_image.h"
#include "game/screen/lil_rock.h"
#include "game/screen/particle_presets.h"
#include "platform/random.h"
#include "sound/sound_handle.h"

namespace {

// Turns what happens on the board into score, coins and time, applies growing, hits and smashes to
// single cells, closes a move and restarts the level song. The payment methods show their popup on
// whichever board is playing, but write to the session, timer or profile only when PaysIntoGame
// holds. A move is open while moveUnderWay is set: coins paid meanwhile are also summed in
// m_MoveCoins, and EndMove reads the chain count before clearing it. Popups and debris are built
// here and then handed over, with their ownership, to Pieces::AppendObject.
constexpr const char* kCoinSound = "states/playing/frenzy/coin.ogg";
constexpr const char* kRockonSmashedSound = "states/playing/rockon/rockon_smashed_generic.ogg";
constexpr const char* kPopSmallSound = "states/playing/tuzzle/popsmall.ogg";
// Where flying debris first bounces (screen y).
constexpr int kDebrisBounceLine = 138;
// A sane bound on one request for debris bits.
constexpr int kMaxDebrisBits = 200;
// The smash reason of a cell smashed away.
constexpr int kSmashReason = 9;

void PlayPointSound(const char* file) { Pieces::PlayOnce(Pieces::SoundNamed(file)); }

}  // namespace

// ---- Payments ---------------------------------------------------------------------

// Pieces on another board than the game's (the self-playing demonstration's)
// play for show: their popups and sounds appear, but nothing they earn
// reaches the game or the player's profile.
bool Playing::PaysIntoGame() const { return &Pieces::CurrentGrid() == &grid; }

void Playing::AddPoints(int base, int chainStep, bool popup, int x, int y) {
    // During a movie nothing is paid and no popup appears, on either kind of board.
    if (playSubstate == kMovie) return;
    const std::int32_t points = MergeRules::Payment(base, chainStep, m_LevelMultiplier);
    if (!PaysIntoGame()) {
        if (popup) ShowPointsPopup(points, x, y);
        return;
    }
    GameSession& session = TheApp().m_Game;
    // The session's total and the level's own score are raised separately by the same payment, so
    // a change to one must be matched in the other.
    session.score = MergeRules::AddToScore(session.score, points);
    m_LevelScore = MergeRules::AddToScore(m_LevelScore, points);
    if (popup) ShowPointsPopup(points, x, y);
    if (gameType == PaymentRules::kSpeedy) {
        // The freeze is worked out from the bare base, not from the points after chain and
        // multiplier. A negative result means no freeze and leaves a running countdown alone,
        // while 0 overwrites it.
        const int freeze = PaymentRules::SpeedyFreezeUpdates(base);
        if (freeze >= 0) m_Timer.freezeCountdown = freeze;
    }
}

// The second value is the number of updates before the coins popup starts.
void Playing::AddCoins(int coins, int delay) {
    if (coins == 0) return;
    if (!PaysIntoGame()) {
        // A delay below 0 is raised to 0 here and ShowCoinsPopup cuts it at kMaxDelay, so -5
        // starts the popup at once.
        ShowCoinsPopup(coins, std::max(delay, 0));
        PlayPointSound(kCoinSound);
        return;
    }
    const PlayerProfiles profiles = TheApp().Profiles();
    const std::int32_t now = profiles.GetProfileInt(PaymentRules::kCoinsSection, PaymentRules::kCoinsKey);
    // The balance is read and written back in one go, with kMaxCoins handed to CoinsAfter as the
    // limit.
    profiles.SetProfileInt(PaymentRules::kCoinsSection, PaymentRules::kCoinsKey,
                           PaymentRules::CoinsAfter(now, coins, PaymentRules::kMaxCoins));
    ShowCoinsPopup(coins, std::max(delay, 0));
    PlayPointSound(kCoinSound);
    // Coins earned outside a move reach the profile but not the move's own sum.
    if (moveUnderWay) m_MoveCoins = PaymentRules::CoinsAfter(m_MoveCoins, coins, PaymentRules::kMaxCoins);
}

void Playing::AddTime(int seconds, int x, int y) {
    ShowTimePopup(seconds, x, y);
    if (PaysIntoGame()) m_Timer.AddTime(seconds);
}

// ---- Cells --------------------------------------------------------------------------

bool Playing::GrowTuzzleAt(int column, int row) {
    GameItem* item = grid.GetCell(column, row);
    // Empty cells, other kinds of piece and special tuzzles are refused, and the caller learns of
    // it from the false result.
    if (item == nullptr || !item->IsTuzzle() || item->IsSpecial()) return false;
    auto* tuzzle = dynamic_cast<Tuzzle*>(item);
    // Only sizes below 2 take another unit: a tuzzle of size 1 still grows, one of size 2 is left
    // as it is.
    if (tuzzle == nullptr || tuzzle->Size() >= 2) return false;
    tuzzle->AddGlorpUnit();
    return true;
}

void Playing::HitCell(int column, int row) {
    GameItem* item = grid.GetCell(column, row);
    if (item == nullptr) return;
    // Specials are asked first because they answer a hit with their own effect: they are
    // triggered, and this method does not mark them dead itself.
    if (item->IsSpecial()) {
        TriggerSpecial(*item, nullptr);
        return;
    }
    if (item->IsRockon()) {
        SpawnLilRocks(item->CenterX(), item->CenterY(), 30);
        PlayPointSound(kRockonSmashedSound);
        item->dead = true;
        return;
    }
    if (item->IsTuzzle()) {
        if (auto* tuzzle = dynamic_cast<Tuzzle*>(item)) SplashDroplets(tuzzle->Colour(), item->CenterX(), item->CenterY());
    }
    // The piece is just marked here. It stays in its cell until something else removes it, so code
    // running after a hit can still find it there.
    item->dead = true;
}

void Playing::SmashCell(GridCell cell) {
    GameItem* item = grid.ItemAt(cell);
    if (item == nullptr) return;
    // Specials, rockons and miners get their Kill call with the smash reason and return before the
    // pop sound. This differs from HitCell, which triggers a special and makes rock debris for a
    // rockon.
    if (item->IsSpecial() || item->IsRockon() || item->GetType() == PieceType::Miner) {
        item->Kill(kSmashReason);
        item->dead = true;
        return;
    }
    PlayPointSound(kPopSmallSound);
    if (item->IsTuzzle()) {
        auto* tuzzle = dynamic_cast<Tuzzle*>(item);
        // Colours from 8 up pop with the sound but without droplets.
        if (tuzzle != nullptr && tuzzle->Colour() < 8) SplashDroplets(tuzzle->Colour(), item->CenterX(), item->CenterY());
    }
    item->dead = true;
}

void Playing::SpawnLilRocks(int x, int y, int count) {
    if (count <= 0) return;
    // A request above the bound is cut, not refused: 500 launches 200 bits.
    count = std::min(count, kMaxDebrisBits);
    for (int i = 0; i < count; ++i) {
        const bool small = platform::Random() % 2 == 0;
        // A remainder of 0 to 60 less 30 spreads the bits up to 30 pixels to each side of the
        // centre: 45 gives +15, 0 gives -30. The row below does the same vertically with its own
        // random number.
        const int dx = static_cast<int>(platform::Random() % 61) - 30;
        const int dy = static_cast<int>(platform::Random() % 61) - 30;
        LaunchDebrisBit(small, x + dx, y + dy, kDebrisBounceLine);
    }
}

// ---- The end of a move ------------------------------------------------------------

void Playing::EndMove() {
    // The cursor is put back even when no move is open, except while the busy animation runs,
    // which this call must not disturb.
    if (!BusyCursorRuns()) ShowCursorFrame(0);
    // The flag is cleared further down, so a second call for the same move stops here and cannot
    // drop another undo entry or check the chain award twice.
    if (!moveUnderWay) return;

    // A free cell on the board is what counts as a merge from here on.
    const bool merged = grid.HasEmptyCell();
    if (gameType == PaymentRules::kPuzzle) {
        // Without a merge the newest undo entry is dropped before the buttons are judged. If it
        // was the last one, both buttons go dark; after a merge both are enabled whatever the
        // history holds.
        if (!merged && !m_UndoHistory.empty()) m_UndoHistory.pop_back();
        const bool any = merged || !m_UndoHistory.empty();
        m_UndoButton.SetEnabled(any);
        m_ResetButton.SetEnabled(any);
    }
    if (merged) {
        if (playSubstate != kFrenzy && playSubstate != kMovie &&
            (gameType == PaymentRules::kArcade || gameType == PaymentRules::kKarma)) {
            // The chain is one longer than the counter: chainCount 4 gives length 5, so a display
            // for 10 is cleared and the one for 5 stays. This must come before chainCount is
            // zeroed below.
            const int length = chainCount + 1;
            for (ChainBonusDisplay* display : m_ChainDisplays)
                if (display->chainLength > length) display->Clear();
            TheApp().GetAwards().Check(length, Awards::kChain);
        }
        m_Settling = true;
        m_LevelTouched = true;
        // A full tuzzle is sent down and the combo count is kept. With no full tuzzle the merge
        // ends the combo, except in puzzle mode.
        if (GameItem* full = grid.FindFullTuzzle()) {
            if (auto* tuzzle = dynamic_cast<Tuzzle*>(full))
                SplashDroplets(tuzzle->Colour(), full->CenterX(), full->CenterY());
            SendFullTuzzleDown(*full);
        } else if (gameType != PaymentRules::kPuzzle) {
            ResetComboCount();
        }
    }
    m_ShownMergeAmount = 0;
    chainCount = 0;
    moveUnderWay = false;

    if (m_DraggedItem != nullptr) {
        // A piece the grid has already deleted is only forgotten.
        if (HeldPieceOnBoard(false)) {
            GameItem* piece = m_DraggedItem;
            piece->ReleaseDrag();
            // Half a square added to the cell's corner puts the pointer in the middle of the cell
            // where the piece now lies: a corner at 100 with squares of 80 gives 140.
            const KrPoint corner = grid.CellToPixel(GridCell{piece->column, piece->row});
            Pieces::WarpPointer(corner.x + grid.square_size / 2, corner.y + grid.square_size / 2);
        }
        HideMoveArrows();
        // Forgotten in either case, so that no pointer to a deleted piece is left behind.
        m_DraggedItem = nullptr;
    }
    ShowCursorFrame(0);
}

// ---- Level music --------------------------------------------------------------------

void Playing::StartLevelMusic() {
    GameSession& session = TheApp().m_Game;
    // Once the game is over the music is left as it is.
    if (session.gameOver) return;
    SoundHandle* song = LevelSong(session.cycleIndex);
    if (PaymentRules::MusicMovesOn(gameType, session.level)) {
        // The old song has to be stopped before cycleIndex moves on, since the index is how this
        // method finds it.
        if (song != nullptr) song->Stop();
        session.cycleIndex = PaymentRules::NextSong(session.cycleIndex);
        song = LevelSong(session.cycleIndex);
    }
    if (song != nullptr) {
        // Stopping first makes the song start afresh even if it is already playing.
        song->Stop();
        song->FadeIn(1000);
    }
}

// ---- Helpers of this file -----------------------------------------------------------

SoundHandle* Playing::LevelSong(int index) {
    // An index out of range is pulled to the nearest song, and file numbers start at 1: both 0 and
    // -3 give song_01.ogg.
    const int song = std::clamp(index, 0, PaymentRules::kSongs - 1) + 1;
    return Pieces::SoundNamed("music/song_0" + std::to_string(song) + ".ogg");
}

void Playing::ShowCursorFrame(int frame) {
    KrCursor& cursor = TheApp().m_Cursor;
    cursor.SetHotRect(frame, KrRect{0, 0, 800, 600});
}

bool Playing::BusyCursorRuns() {
    // The busy look is the cursor's own 20-tile animation (tiles 10 to 29).
    const KrCursor& cursor = TheApp().m_Cursor;
    return cursor.animatedHot && cursor.GetLength() == 20;
}

void Playing::SplashDroplets(int colour, int x, int y) {
    TuzzlesBase& app = TheApp();
    // The colour test also guards the array index below, so it must stay ahead of it.
    if (app.m_pParticlePrototypes == nullptr || !IsTuzzleColour(colour)) return;
    KrParticleSystem::AddEmitter(app.m_pParticlePrototypes->m_DropletParticle,
                                 app.m_pParticlePrototypes->m_MedSplashEmitter, app.m_ParticleSystems[0],
                                 &app.m_Overlays.GlorpDroplet[static_cast<std::size_t>(colour)], x, y);
}

void Playing::BigMergeParticles(int colour, int x, int y) {
    TuzzlesBase& app = TheApp();
    ParticlePrototypes* p = app.m_pParticlePrototypes;
    if (p == nullptr) return;
    if (IsTuzzleColour(colour))
        KrParticleSystem::AddEmitter(p->m_DropletParticle, p->m_BigSplashEmitter, app.m_ParticleSystems[0],
                                     &app.m_Overlays.GlorpDroplet[static_cast<std::size_t>(colour)], x, y);
    // The pulse does not depend on the colour, so it appears even when the droplets above are
    // skipped.
    KrParticleSystem::AddEmitter(p->m_StandardParticle, p->m_ShortPulseEmitter, app.m_ParticleSystems[0],
                                 &app.m_Overlays.Pulse, x, y);
}

void Playing::ShowPointsPopup(int points, int x, int y) {
    auto popup = std::make_unique<PopupPoint>();
    popup->block.centerX = x;
    popup->block.baseY = y;
    popup->block.points = points;
    popup->block.life = 80;
    popup->block.age = 0;
    popup->block.rise = 0;
    popup->block.riseFlag = true;
    popup->block.font = &TheApp().m_fntPopupPoints;
    Pieces::AppendObject(std::move(popup));
}

void Playing::ShowCoinsPopup(int coins, int delay) {
    auto popup = std::make_unique<EarnedPopup>();
    popup->block = EarnedPopup::Block{};
    popup->block.opacity = 0;
    popup->block.glowScale = 0;
    popup->block.coins = coins;
    popup->block.countdown = EarnedPopup::kLife;
    popup->block.delay = std::min(delay, EarnedPopup::kMaxDelay);
    Pieces::AppendObject(std::move(popup));
}

// The time popup: the seconds on the time-bonus picture, life 80, layer 5.
void Playing::ShowTimePopup(int seconds, int x, int y) {
    auto popup = std::make_unique<PopupTimeBonus>();
    popup->Setup(seconds, x, y);
    Pieces::AppendObject(std::move(popup));
}

void Playing::LaunchDebrisBit(bool small, int x, int y, int bounceLine) {
    TuzzlesBase& app = TheApp();
    auto bit = std::make_unique<LILROCK>();
    bit->Launch(small ? &app.m_Overlays.LittleRockBit : &app.m_Overlays.RockBit, 1.0, x, y);
    // Set after Launch, so these two values stand whatever Launch itself leaves in the block.
    bit->block.bounce = true;
    bit->block.bounceLine = bounceLine;
    Pieces::AppendObject(std::move(bit));
}
