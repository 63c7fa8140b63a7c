#pragma once
// Which page of the factory guide's story a factory level shows, from
// "Config\factory_data.ini": two lists, "VUZIVEDOR_STATE_POPUPS" (the
// factory map entered from the town) and "PLAYING_POPUPS" (entered from a
// finished level), each "[level:page, level:page, ...]".

#include <array>
#include <string>

namespace factory_map {

inline constexpr int kLastLevel = 73;
// Page per level 0..73; -1: none.
using PopupList = std::array<int, kLastLevel + 1>;

// Reads one list.  Levels and pages are integer expressions, an empty page
// is page 0, blanks are ignored; an entry whose level is empty or outside
// 1..73 is skipped.  Anything that is not a bracketed list gives no pages.
PopupList ParsePopupList(const std::string& text);

}  // namespace factory_map

// The page for a level on the current route (the town or the in-game
// screen is current), or -1.  The lists are read at the first use and kept
// while the application stands.
int FactoryPopupFor(int level);
