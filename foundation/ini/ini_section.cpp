/*
 * Binds a section name to a document handle and turns key reads and writes into calls on that
 * document. Typed getters fetch the text through GetString and then decide whether it counts as a
 * value or the caller's default applies; typed setters format the value and pass it to SetString.
 * The handle caches no values, so a read after a write or after AssignFile reflects the document
 * held at that moment.
 */
#include "foundation/ini/ini_section.h"

#include "foundation/text/int_expression.h"

namespace {

constexpr const char* kInvalidSection = "INVALID INVALID INVALID";
constexpr const char* kIntegerCharacters = "0123456789()+-/*";

}  // namespace

KrInifile::SectionHandle::SectionHandle() : file_(KrInifile::CreateEmpty()), section_(kInvalidSection) {}

KrInifile::SectionHandle KrInifile::SectionHandle::Open(const KrInifile& file, const std::string& section_name) {
    return SectionHandle(file, section_name);
}

void KrInifile::SectionHandle::AssignFile(const SectionHandle& source) { file_ = source.file_; }

void KrInifile::SectionHandle::AssignFile(const KrInifile& source) { file_ = source; }

KrInifile::SectionHandle& KrInifile::SectionHandle::AssignFile(SectionHandle& destination,
                                                               const SectionHandle& source) {
    destination.AssignFile(source);
    return destination;
}

KrString KrInifile::SectionHandle::GetString(const std::string& key) const {
    return KrInifile::GetString(file_, section_.c_str(), key.c_str());
}

int KrInifile::SectionHandle::GetInt(const std::string& key, int default_value) const {
    const KrString value = GetString(key);
    // The character test comes before the conversion, so "0x10" fails at "x" and gives the
    // default, while "10*32+5" passes and becomes 325.
    if (value.empty() || value.find_first_not_of(kIntegerCharacters) != std::string::npos) return default_value;
    return KrString::ToLong(value);
}

int KrInifile::SectionHandle::GetDecimal(const std::string& key, int default_value) const {
    int value = default_value;
    // A failed parse returns default_value itself, so it doesn't matter what the parser left in
    // value.
    return Kr::ParsePlainDecimal(GetString(key), value) ? value : default_value;
}

bool KrInifile::SectionHandle::GetBool(const std::string& key, bool default_value) const {
    const KrString value = GetString(key);
    if (KrString::EqualsNoCase(value, "TRUE") || value == "1") return true;
    // Only the exact digit counts: "01" matches neither test and falls to the default.
    if (KrString::EqualsNoCase(value, "FALSE") || value == "0") return false;
    return default_value;
}

KrString KrInifile::SectionHandle::GetText() const { return KrInifile::GetSectionText(file_, section_.c_str()); }

KrString KrInifile::SectionHandle::GetPath() const {
    const INIFILE* document = file_.GetDocument();
    return document ? document->GetPath() : KrString();
}

// Const because only the document changes; the handle keeps its file and name.
bool KrInifile::SectionHandle::SetString(const std::string& key, const std::string& text) const {
    return KrInifile::SetString(file_, section_.c_str(), key.c_str(), text.c_str());
}

bool KrInifile::SectionHandle::SetInt(const std::string& key, int n) const {
    return SetString(key, KrString::FromInt(n));
}

bool KrInifile::SectionHandle::SetBool(const std::string& key, bool b) const { return SetString(key, b ? "1" : "0"); }
