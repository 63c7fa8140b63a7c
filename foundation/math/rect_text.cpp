/*
 * Peels the text down to its bare values, then splits off and evaluates one piece per edge.
 */
#include "foundation/math/rect_text.h"

#include <cstdint>

#include "foundation/text/kr_string.h"

namespace {

void Trim(std::string& s) {
    KrString::TrimLeft(s, kBlanks);
    KrString::TrimRight(s, kBlanks);
}

}  // namespace

KrRect ParseRect(const std::string& text) {
    std::string rest = text;
    Trim(rest);
    // The size is tested first because front() and back() need a non-empty string.
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
    std::int32_t values[4];
    for (std::int32_t& value : values) {
        std::string piece = KrString::SplitOff(rest, ",");
        Trim(piece);
        value = KrString::ToLong(piece);
    }
    return KrRect(values[0], values[1], values[2], values[3]);
}
