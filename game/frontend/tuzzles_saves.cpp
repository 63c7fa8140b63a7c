// Tuzzles: saving the running game, continuing a saved one, and deleting saves.

#include <string>

#include "foundation/files/memory_file.h"
#include "game/app/difficulty.h"
#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "game/saves/game_state_part.h"
#include "game/saves/playing_objects.h"
#include "game/saves/save_file.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace {

Playing& ThePlaying(Tuzzles& app) { return *static_cast<Playing*>(app.GetState(kPlayingState)); }

// The object part of the save (cursor, object lists, grid and the in-game
// screen's members), after the state part.
bool SerializeObjectPart(SaveStream stream) { return SerializePlayingObjects(stream); }

}  // namespace

std::string Tuzzles::SavePath(int type) {
    if (m_CurrentPlayer < 0) return {};
    return Profiles().SavePath(m_CurrentPlayer, type);
}

bool Tuzzles::CheckSaveVersion(const FileHandle& save) {
    return Saves::CheckSaveVersion(save, Saves::SaveGameVersion(m_GameIni));
}

std::string Tuzzles::UnsavedGameText(std::uint32_t error) {
    switch (error) {
        case platform::ERROR_DISK_FULL: return kUnsavedDiskFullText;
        case platform::ERROR_ACCESS_DENIED: return kUnsavedFolderText;
        default: return kUnsavedText;
    }
}

bool Tuzzles::TellUnsavedGame() {
    if (unsavedGameText_.empty()) return false;
    const std::string text = unsavedGameText_;
    unsavedGameText_.clear();
    DisplayMessage(text, kMessageWarning);
    return true;
}

bool Tuzzles::SaveGame() {
    unsavedGameText_.clear();
    if (GetState(kPlayingState) == nullptr || !HasPlayer()) return false;
    // A player of this run only keeps nothing, as the start-up notice told:
    // its game is left unsaved, without a word.
    if (IsRunOnlyPlayer(m_CurrentPlayer)) return false;
    Playing& playing = ThePlaying(*this);
    const int type = playing.gameType;
    // A Puzzle game is never saved, and a type outside the game's none;
    // nor is a finished game (its save is gone with its game over).
    if (type < kArcadeGame || type > kSpeedyGame || type == kPuzzleGame || m_Game.gameOver) return false;
    const std::string path = SavePath(type);
    if (path.empty()) return false;
    // A save there that cannot be read is kept as it is, not written over.
    if (SaveUnreadable(type)) {
        DebugTrace("The save \"%s\" cannot be read; it is kept as it is and the running game is not saved\n",
                   path.c_str());
        unsavedGameText_ = kUnsavedUnreadableText;
        return false;
    }

    FileHandle bytes = KrMemoryFile::Open();
    const SaveStream stream(bytes, false);
    if (!Saves::SerializeGameState(stream, Saves::SaveGameVersion(m_GameIni), type, m_Game, playing)) {
        DebugTrace("The running game could not be saved; the old save is kept\n");
        unsavedGameText_ = kUnsavedText;
        return false;
    }
    // The objects only exist while the in-game screen is current.
    if (CurrentStateIndex() == kPlayingState && !SerializeObjectPart(stream)) {
        DebugTrace("The running game's objects could not be saved; the old save is kept\n");
        unsavedGameText_ = kUnsavedText;
        return false;
    }
    std::uint32_t error = platform::ERROR_SUCCESS;
    const bool written = Saves::WriteFileAtomically(path, static_cast<KrMemoryFile&>(*bytes).Bytes(),
                                                    saveFiles != nullptr ? *saveFiles : Saves::SaveFileSystem::Default(),
                                                    &error);
    if (!written) {
        DebugTrace("The save \"%s\" could not be written (error %u); the old save is kept\n", path.c_str(), error);
        unsavedGameText_ = UnsavedGameText(error);
    }
    return written;
}

bool Tuzzles::ContinueSavedGame(int type) {
    Playing& playing = ThePlaying(*this);
    std::string why;
    if (!Saves::SerializeGameState(SaveStream(m_PendingSave, true), Saves::SaveGameVersion(m_GameIni), type, m_Game,
                                   playing, &why)) {
        RefuseSave(m_PendingSave, why);
        TellRefusedSave();
        return false;
    }
    // The pending save stays open at its object part, read when the
    // in-game screen is entered.
    m_GlorpFader.Start(kPlayingState);
    return true;
}

bool Tuzzles::LoadPendingGame() {
    FileHandle save = m_PendingSave;
    m_PendingSave = FileHandle();
    if (!KrFileLockedIsOpen(save)) return false;
    if (SerializeObjectPart(SaveStream(save, true))) {
        continuedUpdatesWithoutInput_ = 0;
        watchedSubstate_ = ThePlaying(*this).playSubstate;
        return true;
    }
    RefuseSave(save, "its objects cannot be read");
    return false;
}

void Tuzzles::RefuseSave(FileHandle& save, const std::string& why) {
    const std::string kept = Saves::CloseAndKeepAside(save);
    DebugTrace("The saved game cannot be continued (%s); it is kept as \"%s\" and a new game starts\n", why.c_str(),
               kept.empty() ? "(removed)" : kept.c_str());
    refusedSaveUntold_ = true;
}

void Tuzzles::WatchContinuedGame() {
    if (continuedUpdatesWithoutInput_ < 0) return;
    if (CurrentStateIndex() != kPlayingState) {
        // Left (the menu, the town): the watch ends; a pause only holds it.
        if (CurrentStateIndex() != kPlayingPausedState) continuedUpdatesWithoutInput_ = -1;
        return;
    }
    Playing& playing = ThePlaying(*this);
    if (m_Game.gameOver || playing.CanAcceptInput()) {
        continuedUpdatesWithoutInput_ = -1;
        return;
    }
    if (playing.playSubstate == Playing::kMovie) return;
    // A game that goes from one substate to the next (a level's end, its
    // tally, the next level's countdown) is on its way: only a stay in one
    // substate counts.
    if (playing.playSubstate != watchedSubstate_) {
        watchedSubstate_ = playing.playSubstate;
        continuedUpdatesWithoutInput_ = 0;
    }
    if (++continuedUpdatesWithoutInput_ <= kMaxUpdatesToInput) return;

    continuedUpdatesWithoutInput_ = -1;
    const int type = playing.gameType;
    const std::string kept = Saves::KeepAside(SavePath(type));
    DebugTrace("The continued game took no input for %d updates; its save is kept as \"%s\" and a new game starts\n",
               kMaxUpdatesToInput, kept.empty() ? "(removed)" : kept.c_str());
    refusedSaveUntold_ = true;
    PrepareNewGame(type, m_Game.expert);
    SwitchToState(kPlayingState);
}

void Tuzzles::TellRefusedSave() {
    if (!refusedSaveUntold_) return;
    refusedSaveUntold_ = false;
    DisplayMessage(kRefusedSaveText, kMessageInfo);
}

void Tuzzles::DeletePendingSave() {
    if (m_PendingSave) Saves::CloseAndDeleteFile(m_PendingSave);
}

void Tuzzles::DeleteSave() {
    if (GetState(kPlayingState) == nullptr) return;
    const std::string path = SavePath(ThePlaying(*this).gameType);
    if (!path.empty() && platform::PathExists(path)) platform::RemoveFile(path);
}
