// Tuzzles: the boxes the program opens by itself, each shown once, at a
// moment the player can answer it.

#include "foundation/app/write_moments.h"
#include "game/app/difficulty.h"
#include "game/app/message_box.h"
#include "game/frontend/tuzzles.h"
#include "game/frontend/vuzivedor.h"
#include "platform/registry.h"

bool Tuzzles::CanTellNow() const {
    if (!m_Loaded || IsModalDialogOpen() || shutDown) return false;
    // A switch of screens on its way, or a screen that does not have the
    // input (a widget of its own in its place).
    const int index = CurrentStateIndex();
    if (NextStateIndex() >= 0 || index < 0 || index >= kStateCount) return false;
    if (CurrentWidget() == nullptr || CurrentWidget() != states_[static_cast<std::size_t>(index)].state) return false;
    // The town's map or shop sliding in or out.
    if (const auto* town = dynamic_cast<const Vuzivedor*>(states_[static_cast<std::size_t>(index)].state);
        town != nullptr && town->IsAnimating())
        return false;
    // A fade to another screen, a fade still brightening the screen, or the
    // glorp wipe.
    return m_ScreenFader.IsIdle() && !m_ScreenFader.HasListeners() && m_GlorpFader.IsIdle();
}

void Tuzzles::TellWaitingNotices() {
    if (!CanTellNow()) return;
    const bool onTitle = CurrentStateIndex() == kIntroState;
    // Once the title is up, a data folder that cannot be written is told once.
    if (!m_DataFolderUsable && !m_ToldDataFolderUnusable && onTitle) {
        m_ToldDataFolderUnusable = true;
        DisplayMessage(DataFolderUnusableText(), kMessageInfo);
        return;
    }
    // So is a settings file that cannot be read.
    if (m_SettingsUnreadable && !m_ToldSettingsUnreadable && onTitle) {
        m_ToldSettingsUnreadable = true;
        DisplayMessage(SettingsUnreadableText(platform::GetRegistryFile()), kMessageInfo);
        return;
    }
    // And, once per file, a chosen player whose file cannot be read.
    const std::string unreadable = UnreadablePlayerFile();
    if (!unreadable.empty() && unreadable != m_ToldUnreadablePlayerFile) {
        m_ToldUnreadablePlayerFile = unreadable;
        DisplayMessage(PlayerFileUnreadableText(unreadable), kMessageInfo);
        return;
    }
    // Settings or a player's file that could not be written, once each (a
    // data folder that could not be written at all was told above).
    const std::uint32_t playerError = m_DataFolderUsable ? Kr::PlayerFileWriteError() : 0;
    const std::string unwritten =
        unwrittenNotice_.Next(Kr::SettingsWriteError(), playerError, IsRunOnlyPlayer(m_CurrentPlayer));
    if (!unwritten.empty()) {
        DisplayMessage(unwritten, kMessageWarning);
        return;
    }
    // A saved game refused while the in-game screen was entered, or by the
    // watch of a continued game, once that screen runs.
    TellRefusedSave();
}
