/*
 * Keeps registry and INI-file writes back for the length of a scope and sends them out together.
 * Constructors take a hold on both stores; destructors commit first and release the holds
 * afterwards. RunOfWrites lays write-behind and a session-end step over the same pair of holds.
 */
#include "foundation/app/write_moments.h"

#include "foundation/ini/ini_file.h"
#include "platform/registry.h"
#include "platform/session_end.h"
#include "platform/write_behind.h"

namespace Kr {

WriteMoment::WriteMoment() {
    platform::HoldRegistryWrites();
    KrInifile::HoldSaves();
}

WriteMoment::~WriteMoment() {
    CommitWrites();
    KrInifile::ReleaseSaves();
    platform::ReleaseRegistryWrites();
}

void CommitWrites(bool retry_failed) {
    platform::CommitRegistryWrites(retry_failed);
    KrInifile::CommitSaves(retry_failed);
}

void FinishWrites() {
    // Must come before the wait: with write-behind on, the commit queues the writes that the next
    // call waits for.
    CommitWrites(true);
    platform::FinishQueuedWrites();
}

void EndRunOfWrites() {
    FinishWrites();
    platform::AbandonRegistryWrites();
    KrInifile::AbandonUnsaved();
}

RunOfWrites::RunOfWrites() : wasBehind_(platform::WriteBehindOn()) {
    platform::HoldRegistryWrites();
    KrInifile::HoldSaves();
    platform::SetWriteBehind(true);
    // The window system's end ends the run too (platform/session_end.h).
    endStep_ = platform::AddSessionEndStep([] { EndRunOfWrites(); });
}

RunOfWrites::~RunOfWrites() {
    // Removed first, so that the session's end cannot start EndRunOfWrites through this step any
    // more.
    platform::RemoveSessionEndStep(endStep_);
    EndRunOfWrites();
    if (!wasBehind_) platform::SetWriteBehind(false);
    KrInifile::ReleaseSaves();
    platform::ReleaseRegistryWrites();
}

std::uint32_t SettingsWriteError() { return platform::RegistryWriteError(); }
std::uint32_t PlayerFileWriteError() { return KrInifile::SaveError(); }

}  // namespace Kr
