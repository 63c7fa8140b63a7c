/*
 * Finds the guide page that the factory map opens for a level. Two lists in the factory data file
 * give the pages, one for players coming from the town and one for those coming from play.
 * FactoryPopupFor picks the list by the application's current state, so it has to be called while
 * that is still the state being left, as the map's Enter does.
 */
#include "game/frontend/factory_popups.h"

#include <string>
#include <utility>

#include "foundation/ini/ini_file.h"
#include "foundation/text/kr_string.h"
#include "game/app/app_caches.h"
#include "game/app/tuzzles_base.h"

namespace factory_map {
namespace {

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

}  // namespace

// The result is indexed by level, with -1 for no page, and slot 0 stays unused. Text after the
// closing bracket is ignored, and when a level is listed twice the later entry wins.
PopupList ParsePopupList(const std::string& text) {
    PopupList pages;
    pages.fill(-1);
    const std::string list = Trim(text);
    if (list.size() < 2 || list.front() != '[') return pages;
    const std::size_t close = list.find(']');
    if (close == std::string::npos) return pages;
    const std::string inside = list.substr(1, close - 1);
    std::size_t start = 0;
    // The last entry sets comma to the size and start to one past it, which ends the loop. An
    // empty list still makes one round and finds no colon.
    while (start <= inside.size()) {
        std::size_t comma = inside.find(',', start);
        if (comma == std::string::npos) comma = inside.size();
        const std::string entry = inside.substr(start, comma - start);
        start = comma + 1;
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        const std::string levelText = Trim(entry.substr(0, colon));
        const std::string pageText = Trim(entry.substr(colon + 1));
        if (levelText.empty()) continue;
        const long long level = KrString::ToLong(levelText);
        if (level < 1 || level > kLastLevel) continue;
        // A level with nothing after its colon gets page 0, which is a real page and not the same
        // as -1.
        const long long page = pageText.empty() ? 0 : KrString::ToLong(pageText);
        pages[static_cast<std::size_t>(level)] = static_cast<int>(page);
    }
    return pages;
}

}  // namespace factory_map

int FactoryPopupFor(int level) {
    using factory_map::PopupList;
    // This check also keeps the index into the list at the end within its range.
    if (level < 1 || level > factory_map::kLastLevel) return -1;
    const int state = KrGameApp::GetGameStateIndex();
    if (state != kVuzivedorState && state != kPlayingState) return -1;
    // Read from the application's files at the first use, kept while it stands.
    static AppCache<std::pair<PopupList, PopupList>> lists(AppCacheScope::kApplication);
    const auto& read = lists.Get([] {
        const std::string path = std::string(TheApp().GetRootDir().c_str()) + "Config\\factory_data.ini";
        const KrInifile ini = KrInifile::OpenEx(path.c_str(), true, false);
        return std::pair<PopupList, PopupList>(
            factory_map::ParsePopupList(KrInifile::GetString(ini, "NO_SECTION", "VUZIVEDOR_STATE_POPUPS")),
            factory_map::ParsePopupList(KrInifile::GetString(ini, "NO_SECTION", "PLAYING_POPUPS")));
    });
    // Other states have already returned -1, so whatever is not the town here is play.
    const PopupList& pages = state == kVuzivedorState ? read.first : read.second;
    return pages[static_cast<std::size_t>(level)];
}
