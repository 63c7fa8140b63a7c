/*
 * Checks the lookup from DirectX result codes to names in two directions. A parameterised test
 * feeds chosen codes, named and unnamed, through DirectXErrorName, while plain tests walk the list
 * from DirectXErrorNamedCodes back through the same function and try the constants of
 * platform/ddraw.h.
 */
#include "framework/graphics/directx_error_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ddraw.h"
#include "platform/testing/case_name.h"

namespace Pyxa {
namespace {

struct NameCase {
    std::uint32_t code;
    const char* name;
};

// GoogleTest finds this overload through the argument's namespace and prints the expected name for
// a failing parameter instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class DirectXErrorNameTest : public ::testing::TestWithParam<NameCase> {};

// Codes are held unsigned so that literals such as 0x88760091 fit; the cast gives the signed form
// the function takes.
TEST_P(DirectXErrorNameTest, NamesTheCode) {
    EXPECT_EQ(DirectXErrorName(static_cast<std::int32_t>(GetParam().code)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectXErrorNameTest,
    ::testing::Values(NameCase{0x88760091u, "DDERR_INVALIDPIXELFORMAT"},
                      NameCase{0x88760219u, "DDERR_VERTICALBLANKINPROGRESS"},
                      NameCase{0x8007000Eu, "E_OUTOFMEMORY"},
                      NameCase{0x80070057u, "DDERR_INVALIDPARAMS"},
                      NameCase{0x80004001u, "DDERR_UNSUPPORTED"},
                      NameCase{0x800401F0u, "DDERR_NOTINITIALIZED"},
                      NameCase{0x887601C2u, "DDERR_SURFACELOST"},
                      NameCase{0x88760078u, "DDERR_INVALIDMODE"},
                      NameCase{0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
                      NameCase{0x887602BCu, "D3DERR_BADMAJORVERSION"},
                      NameCase{0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
                      // Outside the table: the lowercase hexadecimal digits.
                      NameCase{0x80004005u, "80004005"},
                      NameCase{0x00000001u, "1"},
                      NameCase{0x00000000u, "0"},
                      NameCase{0x8876025Bu, "8876025b"},    // not-on-mip-map-sublevel
                      NameCase{0x887602B8u, "887602b8"}),  // no monitor information
    [](const auto& info) { return kr_testing::CaseName(info.index, info.param.name); });

// Adding or removing a table entry means changing the count here.
TEST(DirectXErrorNames, TableHoldsOneHundredAndEightyDistinctNames) {
    const std::vector<std::uint32_t> codes = DirectXErrorNamedCodes();
    EXPECT_EQ(codes.size(), 180u);
    std::set<std::uint32_t> distinct_codes;
    std::set<std::string> distinct_names;
    for (const std::uint32_t code : codes) {
        // insert().second is false when the value is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(distinct_codes.insert(code).second) << std::hex << code << " is listed twice";
        const std::string name = DirectXErrorName(static_cast<std::int32_t>(code));
        // An unnamed code comes back as bare hexadecimal digits, which never hold an underscore,
        // so this proves that the listed code was really found.
        EXPECT_TRUE(name.find('_') != std::string::npos) << std::hex << code << " is named " << name;
        EXPECT_TRUE(distinct_names.insert(name).second) << name << " names two codes";
    }
}

TEST(DirectXErrorNames, StandInCodesCarryTheirNames) {
    EXPECT_EQ(DirectXErrorName(DDERR_SURFACEBUSY), "DDERR_SURFACEBUSY");
    EXPECT_EQ(DirectXErrorName(DDERR_INVALIDRECT), "DDERR_INVALIDRECT");
    EXPECT_EQ(DirectXErrorName(DDERR_NOEXCLUSIVEMODE), "DDERR_NOEXCLUSIVEMODE");
    // Both constants share the value 0x8007000E, and one code can give back only one name.
    EXPECT_EQ(DirectXErrorName(DDERR_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(DirectXErrorName(DDERR_GENERIC), "80004005");
}

}  // namespace
}  // namespace Pyxa
