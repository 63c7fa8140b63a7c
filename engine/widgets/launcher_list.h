#pragma once
// The launcher list: the links a start-up launcher offers beside its Play
// button (another game's page, say), each with its caption.  Built empty
// before the program's entry point, with the engine's other process-wide
// objects; nothing in this game fills it or shows a launcher.  An entry
// opens through the engine's link opening (KrOrvexApp::ShellOpenUrl), so
// only web pages over http or https and local documents open.

#include <list>
#include <string>

struct LauncherEntry {
    std::string caption;
    std::string link;
};

std::list<LauncherEntry>& LauncherList();

// Opens the entry's link with source and version added; false without an
// engine application or when the link does not open.
bool OpenLauncherEntry(const LauncherEntry& entry);
