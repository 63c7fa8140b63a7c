// The integer expression evaluator behind KrString::Evaluate and ToLong.

#include "foundation/text/int_expression.h"
#include "foundation/text/kr_string.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Texts come from INI values and descriptor files: a few kilobytes at most.
    if (size > 4096) return 0;
    fuzz::SlowInputGuard slow("an integer expression");
    const std::string text(reinterpret_cast<const char*>(data), size);
    KrString::Evaluate(text);
    KrString::ToLong(text);
    EvaluateExpressionText(KrString(text));
    Kr::ParseInt32Prefix(text.c_str());
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {"1+2*3", "(4 - -2) * (7 / -2)", "((((1))))+2147483647+1", "-2147483648/-1", "12abc", "(1+2"};
}
