/*
 * Checks the crash report from both ends: the exact text built from a payload, and the lookups
 * that turn raw addresses into modules, symbols and source lines. SamplePayload supplies one small
 * crash, which the tests change where they need an edge case, and kMapText supplies one small map
 * with good and bad rows. The report tests compare whole strings, so spacing, digit counts and CR
 * LF are part of what is fixed. The last test joins both halves, sending a payload and a map
 * through WriteCrashReport to the clipboard and the file.
 */
#include "framework/app/crash_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/app/crash_catcher.h"
#include "framework/app/crash_map_file.h"
#include "platform/clipboard.h"
#include "platform/crash_payload.h"
#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

// Code 0 has an entry of its own, "Wait 0", so zero must not be treated as "no code". The two
// codes the header declares for non-hardware errors are not in the table and take the "Unknown
// exception:" form.
TEST(CrashReportTest, TheFirstLineNamesTheCodeFromTheTableOrSaysItIsUnknown) {
    struct Case {
        std::uint32_t code;
        const char* line;
    };
    const Case cases[] = {
        {0xC0000005u, "Exception: Access Violation (code 0xc0000005) at address 0040ABCD in thread 1F\r\n"},
        {0xC0000094u, "Exception: Integer Divide by Zero (code 0xc0000094) at address 0040ABCD in thread 1F\r\n"},
        {0x00000000u, "Exception: Wait 0 (code 0x0) at address 0040ABCD in thread 1F\r\n"},
        {0xC000013Au, "Exception: Ctrl+C Exit (code 0xc000013a) at address 0040ABCD in thread 1F\r\n"},
        {0xE06D7363u, "Unknown exception: (code 0xe06d7363) at address 0040ABCD in thread 1F\r\n"},
        {0xE0000001u, "Unknown exception: (code 0xe0000001) at address 0040ABCD in thread 1F\r\n"},
    };
    for (const Case& c : cases) {
        // The three numbers are printed in different ways: the code in lower case without padding,
        // the address in upper case padded to eight digits (0x40ABCD gives 0040ABCD), the thread
        // in upper case without padding (0x1F gives 1F).
        EXPECT_EQ(CrashReportFirstLine(c.code, 0x40ABCD, 0x1F), c.line);
        // The crashed process's own short report starts the same way.
        platform::CrashHeader header;
        header.code = c.code;
        header.address = 0x40ABCD;
        header.thread_id = 0x1F;
        char buffer[4096];
        const std::size_t n = FormatFallbackCrashReport(header, nullptr, 0, buffer, sizeof buffer);
        // Only the expected line's length is compared, so whatever the short report writes after
        // it is left open.
        EXPECT_EQ(std::string(buffer, n).substr(0, std::string(c.line).size()), c.line);
    }
    // A 64-bit address keeps all its digits.
    EXPECT_EQ(CrashReportFirstLine(0xC0000005u, 0x7F00112233445566ull, 2),
              "Exception: Access Violation (code 0xc0000005) at address 7F00112233445566 in thread 2\r\n");
}

// The arguments are the signal, its detail code, the fault address and the stack pointer. Both
// SIGSEGV cases use the same stack pointer: address 0x10 is far from it and stays an access
// violation, while 0x7FFEFFF8 lies 8 bytes below it and counts as a stack overflow.
TEST(CrashReportTest, SignalsMapToTheTableCodes) {
    EXPECT_EQ(CrashCodeOfSignal(11, 1, 0x10, 0x7FFF0000), 0xC0000005u);      // SIGSEGV far from the stack
    EXPECT_EQ(CrashCodeOfSignal(11, 2, 0x7FFEFFF8, 0x7FFF0000), 0xC00000FDu);  // just below the stack pointer
    EXPECT_EQ(CrashCodeOfSignal(8, 1, 0, 0), 0xC0000094u);                     // SIGFPE, FPE_INTDIV
    EXPECT_EQ(CrashCodeOfSignal(4, 1, 0, 0), 0xC000001Du);                     // SIGILL
    EXPECT_EQ(CrashExitStatus(0xC0000005u), 5);
}

// The release string is taken apart: "6.1.12" gives major 6, minor 1 and build 12. With no extra
// text its place stays empty, which leaves the two spaces. In "6.1.0-18-amd64" the build is 0 and
// the part after the first hyphen is the extra text.
TEST(CrashReportTest, SystemLineKeepsTwoSpacesBeforeBuildWithoutExtraText) {
    CrashSystemFacts facts;
    facts.system = platform::OperatingSystemVersion{"Linux", "6.1.12", "x86_64"};
    EXPECT_EQ(CrashSystemLine(facts), "System Ver: Linux 6.1  Build 12\r\n");
    facts.system->release = "6.1.0-18-amd64";
    EXPECT_EQ(CrashSystemLine(facts), "System Ver: Linux 6.1 18-amd64 Build 0\r\n");
}

// A payload with one frame, whose pc is also the crash address. The instruction pointer register
// is left unset, so the report must print it as zeros and not fill it in from the address. The
// details hold a bare line feed, to show that the report turns it into CR LF.
platform::CrashPayload SamplePayload() {
    platform::CrashPayload payload;
    payload.has_header = true;
    payload.header.code = 0xC0000005u;
    payload.header.address = 0x1234;
    payload.header.thread_id = 0xAB;
    payload.header.has_application = 1;
    // Needs all sixteen digits, while rbp, at 0x20, shows the padding to eight.
    payload.header.registers.rax = 0x1122334455667788ull;
    payload.header.registers.rbp = 0x20;
    platform::CrashFrame frame;
    frame.pc = 0x1234;
    frame.frame = 0x5000;
    frame.params[0] = 7;
    payload.frames.push_back(frame);
    payload.details = "Product: Tuzzles\nVersion: 1.0";
    payload.diagnostics = "Video driver: none";
    return payload;
}

// The module map is empty, so no address can be placed: the module name is blank and every
// section:offset is zeros, in the title too. In the trace line the frame address comes before the
// pc, and the four parameters follow on a line of their own.
TEST(CrashReportTest, TheReportListsTraceRegistersSystemThenDetailsAndDiagnostics) {
    CrashSystemFacts facts;
    facts.system = platform::OperatingSystemVersion{"Linux", "6.1.0", "x86_64"};
    facts.displayLibrary = "SDL 2.0.0";
    facts.soundLibrary = "SDL 2.0.0";
    const CrashReport report = BuildCrashReport(SamplePayload(), CrashModules(""), facts);
    EXPECT_EQ(report.title, "Exception at 0000:00000000");
    const std::string expected =
        "Exception: Access Violation (code 0xc0000005) at address 00001234 in thread AB\r\n"
        "Module: \r\n"
        "Logical Address: 0000:00000000\r\n"
        "\r\n"
        "00005000 00001234 0000:00000000 \r\n"
        "Params: 00000007 00000000 00000000 00000000\r\n"
        "\r\n"
        "\r\n"
        "RAX:1122334455667788 RBX:00000000 RCX:00000000 RDX:00000000 RSI:00000000 RDI:00000000\r\n"
        "R8:00000000 R9:00000000 R10:00000000 R11:00000000 R12:00000000 R13:00000000 R14:00000000 R15:00000000\r\n"
        "RIP:00000000 RSP:00000000  RBP:00000020\r\n"
        "CS:0000 SS:0000 DS:0000 ES:0000 FS:0000 GS:0000\r\n"
        "Flags:00000000\r\n"
        "\r\n"
        "System Ver: Linux 6.1  Build 0\r\n"
        "DDraw Ver: SDL 2.0.0\r\n"
        "DSound Ver: SDL 2.0.0\r\n"
        "\r\nProduct: Tuzzles\r\nVersion: 1.0"
        "\r\nVideo driver: none";
    EXPECT_EQ(report.text, expected);
}

// The frame pointer trace is a second choice, used when the unwound frames are empty. Its lines
// have the pc first, two spaces between columns and no "Params:" line. When both lists are empty a
// fixed failure line takes the trace's place.
TEST(CrashReportTest, WithoutUnwoundFramesTheFramePointerTraceIsUsedAndWithoutAnyTheWalkFailed) {
    platform::CrashPayload payload = SamplePayload();
    // The payload still holds its details, so their absence from the text comes from this flag
    // alone.
    payload.header.has_application = 0;
    payload.frame_pointer_frames = payload.frames;
    payload.frames.clear();
    std::string text = BuildCrashReport(payload, CrashModules(""), CrashSystemFacts()).text;
    // The search text runs from the blank line before the trace to "RAX:", so an extra line in
    // between would fail the test.
    EXPECT_NE(text.find("\r\n\r\n00001234  00005000  0000:00000000 \r\n\r\nRAX:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Product:"), std::string::npos);  // no application: no details
    payload.frame_pointer_frames.clear();
    text = BuildCrashReport(payload, CrashModules(""), CrashSystemFacts()).text;
    EXPECT_NE(text.find("\r\n\r\nStackWalk failed (error 0)\r\n\r\nRAX:"), std::string::npos) << text;
}

TEST(CrashReportTest, ThePayloadSurvivesTheWireAndACutOneKeepsWhatArrived) {
    const platform::CrashPayload payload = SamplePayload();
    std::string wire = platform::EncodeCrashPayload(payload);
    platform::CrashPayload read;
    ASSERT_TRUE(platform::DecodeCrashPayload(wire, &read));
    EXPECT_EQ(read.header.registers.rax, payload.header.registers.rax);
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.frames[0].params[0], 7u);
    EXPECT_EQ(read.details, payload.details);
    EXPECT_EQ(read.diagnostics, payload.diagnostics);

    // The three lost bytes belong to the diagnostics, which come last. A chunk that is not
    // complete is dropped whole, and decoding still succeeds with the earlier ones.
    wire.resize(wire.size() - 3);  // the writer died in the last chunk
    ASSERT_TRUE(platform::DecodeCrashPayload(wire, &read));
    EXPECT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.details, payload.details);
    // The first decoding filled this field of the same object, so its being empty also shows that
    // decoding clears old values.
    EXPECT_TRUE(read.diagnostics.empty());
    // Twenty bytes are too few to give a payload, so here decoding reports failure.
    EXPECT_FALSE(platform::DecodeCrashPayload(wire.substr(0, 20), &read));
}

// Of five lines three are kept: the stack has no file behind it and "garbage" does not parse.
// Mappings that are not executable are kept as well, and a path runs to the end of its line, so it
// may contain spaces.
TEST(CrashReportTest, ModuleMapLinesGiveFileMappings) {
    const auto mappings = ParseModuleMap(
        "55d0a000-55d0b000 r--p 00000000 08:01 123 /usr/bin/game\n"
        "55d0b000-55d0c000 r-xp 00001000 08:01 123 /usr/bin/game\n"
        "7ffd0000-7ffd1000 rw-p 00000000 00:00 0 [stack]\n"
        "garbage\n"
        "7f000000-7f001000 r-xp 00000000 08:01 9 /lib/with space.so\n");
    ASSERT_EQ(mappings.size(), 3u);
    EXPECT_EQ(mappings[1].start, 0x55d0b000u);
    EXPECT_EQ(mappings[1].file_offset, 0x1000u);
    EXPECT_TRUE(mappings[1].executable);
    EXPECT_EQ(mappings[2].path, "/lib/with space.so");
    const CrashModules modules(
        "55d0a000-55d0b000 r--p 00000000 08:01 123 /nonexistent/game\n");
    const CodeLocation at = modules.Locate(0x55d0a010);
    EXPECT_EQ(at.module_path, "/nonexistent/game");
    EXPECT_EQ(at.section, 0u);  // the file cannot be read: zeros
    // An address outside every mapping gives an empty module path.
    EXPECT_EQ(modules.Locate(0x10).module_path, "");
}

TEST(CrashReportTest, OurOwnExecutableGivesASectionAndASymbol) {
    // This test binary's own code, through its own module map.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    const CrashModules modules(text.str());
    const auto address = reinterpret_cast<std::uint64_t>(&CrashReportFirstLine);
    // One byte past the function's start must give the same symbol with displacement 1. The name
    // is searched for and not compared, so mangling around it does not matter.
    const CodeLocation at = modules.Locate(address + 1);
    EXPECT_NE(at.section, 0u);
    EXPECT_NE(at.symbol.find("CrashReportFirstLine"), std::string::npos) << at.symbol;
    EXPECT_EQ(at.displacement, 1u);
}

// Three good symbol rows, two that must be skipped (a section and an offset that are not
// hexadecimal), then a line table with four pairs of line number and address in one row.
const char kMapText[] =
    " 0001:00000000       _main                      00401000 f   main.obj\r\n"
    " 0001:00000100       ?Update@Game@@QAEXXZ       00401100 f   game.obj\r\n"
    " 0002:00000010       g_table                    00402010     data.obj\r\n"
    " 000G:00000000       NotHex                     00403000     bad.obj\r\n"
    " 0003:0000000Z       BadOffset                  00404000     bad.obj\r\n"
    "Line numbers for main.obj(C:\\src\\main.cpp) segment .text\r\n"
    "\r\n"
    "    10 0001:00000000    11 0001:00000008    20 0001:00000100    21 0001:00000110\r\n";

// Both tables are keyed by section and offset, read as hexadecimal, so 0001:00000110 becomes {1,
// 0x110}; line numbers are decimal. The source file comes from the parentheses in the table's
// heading and holds for all the pairs below it.
TEST(CrashMapFileTest, SymbolAndLineTablesFollowTheColumns) {
    const MapFile map = ParseMapFile(kMapText);
    ASSERT_EQ(map.symbols.size(), 3u);
    EXPECT_EQ(map.symbols.at({1, 0x100}), "?Update@Game@@QAEXXZ");
    EXPECT_EQ(map.symbols.at({2, 0x10}), "g_table");
    ASSERT_EQ(map.lines.size(), 4u);
    EXPECT_EQ(map.lines.at({1, 0x110}).line, 21);
    EXPECT_EQ(map.lines.at({1, 0x110}).file, "C:\\src\\main.cpp");
}

TEST(CrashMapFileTest, AddressesBecomeTheNearestSymbolAtOrBelowWithTheLine) {
    const MapFile map = ParseMapFile(kMapText);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"at 0001:00000100 x", "at ?Update@Game@@QAEXXZ\r\n    C:\\src\\main.cpp line 20 +0x0 x"},
        {"at 0001:0000010A x", "at ?Update@Game@@QAEXXZ+0xA\r\n    C:\\src\\main.cpp line 20 +0xA x"},
        {"0002:00000020", "g_table+0x10"},
        {"0002:00000005", "0002:00000005"},      // below the section's first symbol
        {"0009:00000000", "0009:00000000"},      // no symbol in that section
        {"000G:00000000", "000G:00000000"},      // the map's line with this section was ignored
        {"001:00000000 0001:0000000", "001:00000000 0001:0000000"},  // too few digits
        {"a 0001:00000008:0002:00000010", "a _main+0x8\r\n    C:\\src\\main.cpp line 11 +0x0:g_table"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnnotateWithMap(c.in, map), c.out) << c.in;
}

// The first line is 19000 characters long; after it come an address without a name, a blank line,
// a line table heading that is never closed and a number of eighty digits. None of them may yield
// a symbol, and annotating then returns the text unchanged.
TEST(CrashMapFileTest, DamagedOrHugeMapsAreReadWithinBounds) {
    std::string damaged(10000, ':');
    damaged += std::string(9000, 'A') + "\n" + " 0001:00000000 " + "\n" + std::string(80, ' ') + "\n" +
               "Line numbers (\n" + std::string(80, '9') + "\n";
    const MapFile map = ParseMapFile(damaged);
    EXPECT_TRUE(map.symbols.empty());
    EXPECT_EQ(AnnotateWithMap("0001:00000000", map), "0001:00000000");
    EXPECT_TRUE(ReadMapFile("/nonexistent/x.map").symbols.empty());
}

// The upper-case extension must match as well, and b.MAP comes before c.map. A folder without a
// map gives an empty string.
TEST(CrashMapFileTest, TheFirstMapOfTheFolderIsFoundInAnyLetterCase) {
    kr_testing::TempDir dir;
    EXPECT_EQ(FindMapFile(dir.Path()), "");
    dir.Write("b.MAP", "x");
    dir.Write("c.map", "x");
    dir.Write("a.txt", "x");
    EXPECT_EQ(FindMapFile(dir.Path()), dir.Path() + "b.MAP");
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CrashReportTest, TheClipboardGetsTheReportBeforeTheMapAndTheFileAfterIt) {
    kr_testing::TempDir dir;
    dir.Write("game.map", kMapText);
    platform::ScopedClipboardRecorder clipboard;
    platform::CrashPayload payload = SamplePayload();
    // This address is g_table in kMapText. The report's other section:offset values are in section
    // 0, where the map has no symbols, so this is the one that annotation changes.
    payload.details = "Last screen at 0002:00000010";
    CrashSystemFacts facts;
    const CrashReportOutcome outcome = WriteCrashReport(payload, facts, dir.Path());
    ASSERT_TRUE(outcome.written);
    ASSERT_EQ(clipboard.Texts().size(), 1u);
    EXPECT_EQ(clipboard.Texts()[0], outcome.report.text);
    EXPECT_NE(outcome.report.text.find("Last screen at 0002:00000010"), std::string::npos);
    EXPECT_NE(outcome.annotatedText.find("Last screen at g_table\r\n"), std::string::npos);
    // The file gets one more line break than the annotated text.
    EXPECT_EQ(ReadWholeFile(dir.File("crash.txt")), outcome.annotatedText + "\r\n");
    EXPECT_EQ(outcome.mapFile, dir.Path() + "game.map");
}

}  // namespace
}  // namespace Pyxa
