#pragma once
// Readable names for the cases of a parameterised test, made from the
// case's own text: letters and digits are kept and every other run of
// characters becomes one '_'.  The case's index comes first, so names stay
// unique and in table order: CaseName(2, "8/2/2") is "2_8_2_2", and an
// empty text gives the index alone.

#include <cctype>
#include <cstddef>
#include <string>

namespace kr_testing {

inline std::string CaseName(std::size_t index, const std::string& text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name.push_back(c);
        } else if (name.back() != '_') {
            name.push_back('_');
        }
    }
    if (name.back() == '_') name.pop_back();
    return name;
}

}  // namespace kr_testing
