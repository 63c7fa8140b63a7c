// INI documents: the text parser, the section and key helpers, protected
// values, and a whole document opened from a file.

#include "foundation/ini/ini_file.h"
#include "foundation/ini/ini_protect.h"
#include "foundation/ini/ini_text.h"
#include "fuzz/fuzz_target.h"

// Takes the same bytes down two paths. First they are parsed in memory, and each section's lines
// go through the key and protected-value helpers; then they are written to a scratch file and
// opened as a document, which is asked for the section names found by the first path. Most results
// are dropped, since the helpers only have to survive the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const KrIniText::SectionList sections = KrIniText::Parse(text);
    fuzz::Check(!sections.empty(), "a parsed document starts with its global section");
    const std::string saved = KrIniText::Serialize(sections);
    KrIniText::Parse(saved);
    for (const KrIniText::Section& section : sections) {
        KrIniText::FindSection(sections, section.name);
        const std::string lines = KrIniText::WithoutComments(section.text);
        std::size_t start = 0;
        while (start < lines.size()) {
            std::size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            const KrIniText::KeyLine line = KrIniText::SplitKeyLine(std::string_view(lines).substr(start, end - start));
            KrIniText::ReplaceKey(section.text, line.key, line.value);
            KrIniProtect::OpenValue(line.value, section.name);
            KrIniProtect::Unscramble(line.key);
            // Steps over the newline. On a last line without one, end is the text's size, so start
            // passes it and the loop stops.
            start = end + 1;
        }
    }

    const std::string path = fuzz::WriteScratchFile(data, size, ".ini");
    const KrInifile file = KrInifile::OpenEx(path.c_str(), false, false);
    KrInifile::SectionCursor cursor;
    // At most 64 steps, so a damaged document cannot hold the cursor walk up.
    for (int n = 0; n < 64 && file.HasNextSection(cursor, file); ++n) file.NextSection(cursor);
    for (const KrIniText::Section& section : sections) {
        file.GetSectionText(section.name.c_str());
        file.GetString(section.name.c_str(), "key");
        // The joined name is a temporary that lives until the call returns. Both lookups pass C
        // strings, so a name with a zero byte in it is looked up by the part before it.
        file.GetString(("[^]" + section.name).c_str(), "key");
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        "Global=1\r\n[Video]\r\nWidth=800\r\nHeight = 600 ; comment\r\n// note\r\n[Empty]\r\n",
        "[a]\nx=1\n[A]\ny=2\n[b\nz\n",
        "[^]Profile\r\n" + KrIniProtect::Scramble("Name") + "=" + KrIniProtect::SealValue("Player", "Profile") + "\r\n",
    };
}
