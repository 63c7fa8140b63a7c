/*
 * Writes, checks and resolves the table that lets a save refer to shared objects by number.
 * Writing and checking both walk identities 1 to 40 against SavedPointers, so a reordered or
 * renamed entry there makes older saves fail. After a successful read, FillNamedPointers must run
 * before FixupPointer can return an object.
 */
#include "game/saves/named_pointers.h"

#include "game/app/tuzzles_base.h"
#include "game/screen/saved_pointers.h"

namespace Saves {

bool WriteNamedPointers(SaveStream stream) {
    for (std::int32_t id = 1; id <= kNamedPointerCount; ++id) {
        // The serialize calls take an argument they can also load into, so they get copies instead
        // of the loop counter and the table's own name.
        std::int32_t identity = id;
        std::string name = SavedPointers::NameOf(id);
        if (!Kr::SerializeValue(identity, stream) || !Kr::SerializeString(name, stream)) return false;
    }
    return true;
}

bool ReadNamedPointers(SaveStream stream, std::string* why) {
    // Returns false so that each check can report and leave in one statement; `why` may be null.
    const auto fail = [why](std::int32_t id, const std::string& what) {
        if (why != nullptr) *why = "named pointer " + std::to_string(id) + ": " + what;
        return false;
    };
    for (std::int32_t id = 1; id <= kNamedPointerCount; ++id) {
        const std::string& expected = SavedPointers::NameOf(id);
        std::int32_t identity = 0;
        if (!Kr::SerializeValue(identity, stream)) return fail(id, "the file ends");
        if (identity != id) return fail(id, "identity " + std::to_string(identity) + " is not the program's");
        // A name is never longer than the program's own: another length is
        // refused before anything is read or allocated.
        std::int32_t length = 0;
        if (!Kr::SerializeValue(length, stream)) return fail(id, "the file ends");
        if (length != static_cast<std::int32_t>(expected.size())) return fail(id, "its name has another length");
        std::string name(expected.size(), '\0');
        if (!Kr::SerializeBytes(name.data(), name.size(), stream)) return fail(id, "the file ends");
        if (name != expected) return fail(id, "the name \"" + name + "\" is not \"" + expected + "\"");
    }
    return true;
}

void FillNamedPointers(TuzzlesBase& app) {
    // Identity n has to sit at index n - 1, so a second fill must replace the entries, not append
    // to them.
    app.m_SavedPointers.clear();
    for (std::int32_t id = 1; id <= kNamedPointerCount; ++id)
        app.m_SavedPointers.emplace_back(SavedPointers::NameOf(id), SavedPointers::ObjectOf(id));
}

void* FixupPointer(const TuzzlesBase& app, std::int32_t id) {
    if (id < 1 || id > static_cast<std::int32_t>(app.m_SavedPointers.size())) return nullptr;
    return app.m_SavedPointers[static_cast<std::size_t>(id - 1)].second;
}

}  // namespace Saves
