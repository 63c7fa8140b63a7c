#pragma once
// The shared pictures and fonts a saved play sprite may point at, by the
// number it saves for them.  A saved game keeps a fixed table of 40 names
// ("&m_Overlays.RockBit", "&m_fntPopupPoints", ...); a sprite saves a
// pointer as that name's place in the table, 1..40, or 0 for none, so a
// save never holds an address.  Loading maps the number back to the
// object registered under the name now; a number outside 0..40 is refused
// by the caller as damage.

#include <cstdint>
#include <string>

class KrOverlay;

namespace SavedPointers {

inline constexpr std::int32_t kNull = 0;
inline constexpr std::int32_t kCount = 40;

// The table's name of an id (1..40), else "".
const std::string& NameOf(std::int32_t id);
// The id saved for a picture or font: its name's place in the table, 0 for
// null or for an object that has no name there.
std::int32_t IdOf(const KrOverlay* object);
// Whether a loaded id can be used: 0..40.
bool IsValidId(std::int32_t id);
// The object now registered under the id's name (a member of the image bank
// or one of the application's two popup fonts), null for 0 or when it
// cannot be reached (no bank, no application).
void* ObjectOf(std::int32_t id);
// The same for the pictures and fonts of the table (null for the curves).
KrOverlay* OverlayOf(std::int32_t id);

}  // namespace SavedPointers
