#pragma once
// The named-pointer table of a saved game: 40 entries in a fixed order,
// each the saved identity of a shared picture, font or tube curve (int32)
// and its registered name as a string ("&m_Overlays.RockBit" ...).  The
// identity of entry n (1..40) is n itself, the number the play sprites
// save for a pointer to that object (game/screen/saved_pointers.h), so a
// save never holds an address.  With the program's names the table is
// always 1443 bytes.
//
// Reading checks every entry against the program's table (its identity and
// its name) and refuses the first that differs; the application then keeps
// {name, object now registered under it} per entry in m_SavedPointers, in
// table order, for FixupPointer.

#include <cstdint>
#include <string>

#include "foundation/files/save_stream.h"

class TuzzlesBase;

namespace Saves {

inline constexpr std::int32_t kNamedPointerCount = 40;
inline constexpr std::int32_t kNamedPointerTableSize = 1443;

// Writes the 40 entries; false at the first failed write.
bool WriteNamedPointers(SaveStream stream);
// Reads and checks the 40 entries (nothing is kept); false at the first
// entry that cannot be read or is not the program's.
bool ReadNamedPointers(SaveStream stream, std::string* why = nullptr);

// Fills the application's m_SavedPointers with the current object of every
// entry, in table order (after a table was read).
void FillNamedPointers(TuzzlesBase& app);
// The object now registered under the entry whose saved identity is `id`:
// null for 0, for an identity outside the table, or before any table was read.
void* FixupPointer(const TuzzlesBase& app, std::int32_t id);

}  // namespace Saves
