#include "engine/widgets/launcher_list.h"

#include "engine/app/orvex_app.h"

namespace {

// With the engine's other objects built before main.
__attribute__((init_priority(102))) std::list<LauncherEntry> g_launcher_list;

}  // namespace

std::list<LauncherEntry>& LauncherList() { return g_launcher_list; }

bool OpenLauncherEntry(const LauncherEntry& entry) {
    KrOrvexApp* app = KrOrvexApp::Instance();
    return app != nullptr && app->ShellOpenUrl(entry.link, false, true);
}
