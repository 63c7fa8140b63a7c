// The descriptor command language: files split into commands, tokens,
// defines and the conversions command handlers use.

#include <memory>

#include "framework/assets/desc_parser.h"
#include "fuzz/fuzz_target.h"

namespace {

// "Define name value" stores a define; every command's arguments go
// through every conversion.
class ProbeParser : public Pyxa::DescParser {
protected:
    // Element 0 is the command's name, so a define needs exactly three elements and the
    // conversions start at 1. The define's value is cloned, which gives it a copy apart from the
    // command's own element. Conversion results are ignored and the command always succeeds, so
    // one bad argument does not make it fail.
    bool RunCommand(Pyxa::ListDataElement& command) override {
        const auto& args = command.children;
        std::string name;
        if (args.size() == 3 && ToText(*args[0], name) && name == "Define") {
            std::string key;
            if (!args[1]->isList && ToText(*args[1], key)) SetDefine(key, args[2]->Clone());
        }
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::string text;
            std::vector<std::string> texts;
            std::vector<int> ints;
            std::vector<double> reals;
            Pyxa::ListDataElement list;
            ToText(*args[i], text);
            ToTextList(*args[i], texts);
            ToIntList(*args[i], ints);
            ToRealList(*args[i], reals);
            ToElementList(*args[i], list);
            ElementText(*args[i]);
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Larger inputs are skipped to bound the time of a run, since each file is parsed twice.
    if (size > 64 * 1024) return 0;
    const std::string path = fuzz::WriteScratchFile(data, size, ".txt");
    // Every file is read under both rules for where a command ends. A new parser each time keeps
    // the defines of the first pass out of the second.
    for (unsigned flags : {Pyxa::DescParser::kSemicolonEndsCommand, Pyxa::DescParser::kUnindentedLineStartsCommand}) {
        ProbeParser parser;
        parser.flags = flags;
        parser.ParseFile(path);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The last seed defines A as B and B as A, so the two refer to each other.
    return {
        "Define Rects ((0 0 5 10) (5 0 5 10));\nDefine Name \"Big \"\"Font\"\"\";\nUse Rects Name 1.5 -3;\n",
        "# comment\nCommand (1 2 (3 4)) 'quoted';\n  continued line\nNext\n",
        "Define A B; Define B A; Use A;",
    };
}
