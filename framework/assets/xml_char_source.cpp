/*
 * Turns a byte stream into checked characters: the decoder pulls bytes one at a time through a
 * virtual call, so the same rules serve text in memory and files.
 */
#include "framework/assets/xml_char_source.h"

#include <cstdint>

namespace Pyxa {

XmlCharSource::Status Utf8CharSource::Next(wchar_t& c) {
    for (;;) {
        const int lead = NextByte();
        if (lead < 0) return Status::kEnd;
        std::uint32_t code;
        int extra;
        std::uint32_t minimum;
        if (lead < 0x80) {
            code = static_cast<std::uint32_t>(lead);
            extra = 0;
            minimum = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            code = static_cast<std::uint32_t>(lead & 0x1F);
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = static_cast<std::uint32_t>(lead & 0x0F);
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = static_cast<std::uint32_t>(lead & 0x07);
            extra = 3;
            minimum = 0x10000;
        } else {
            return Status::kIllegal;
        }
        for (int i = 0; i < extra; ++i) {
            const int next = NextByte();
            if (next < 0 || (next & 0xC0) != 0x80) return Status::kIllegal;
            code = (code << 6) | static_cast<std::uint32_t>(next & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 passes the bit tests but decodes to 0, below
        // 0x80.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Status::kIllegal;
        const bool first = !started_;
        started_ = true;
        // The loop exists for this one case: the mark is dropped and the next character read in
        // its place.
        if (first && code == 0xFEFF) continue;
        c = static_cast<wchar_t>(code);
        return Status::kChar;
    }
}

int Utf8TextSource::NextByte() {
    if (position_ >= bytes_.size()) return -1;
    // Without the unsigned cast, bytes from 0x80 up could turn negative and pass for the end.
    return static_cast<unsigned char>(bytes_[position_++]);
}

}  // namespace Pyxa
