/*
 * Compares digests with known values, then checks that splitting the input does not change the
 * result. The lengths are chosen around the 64-byte block and the 56-byte padding limit, where
 * Update and Final change their path.
 */
#include "foundation/text/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Digest(const std::string& text) { return CMD5Checksum::HexDigest(text.data(), text.size()); }

TEST(MD5Test, TestSuiteOfTheStandard) {
    EXPECT_EQ(Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Digest("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    // These 62 bytes leave no room for the length, so the padding runs into a second block.
    EXPECT_EQ(Digest("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    EXPECT_EQ(Digest("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(MD5Test, InputsAtThePaddingBoundaries) {
    // Each length as that many 'a' bytes.
    EXPECT_EQ(Digest(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Digest(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Digest(std::string(63, 'a')), "b06521f39153d618550606be297466d5");
    EXPECT_EQ(Digest(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    EXPECT_EQ(Digest(std::string(65, 'a')), "c743a45e0d2e6a95cb859adae0248435");
    EXPECT_EQ(Digest(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
}

TEST(MD5Test, PiecewiseUpdatesGiveTheSameDigest) {
    const std::string text(200, 'x');
    CMD5Checksum md5;
    // Pieces of 7 do not divide 64: the piece at 63 fills the buffer with one byte and leaves six
    // for the next block. The last piece has 4 bytes.
    for (std::size_t i = 0; i < text.size(); i += 7) {
        const std::size_t n = std::min<std::size_t>(7, text.size() - i);
        md5.Update(reinterpret_cast<const std::uint8_t*>(text.data() + i), n);
    }
    std::uint8_t digest[16];
    md5.Final(digest);
    std::string hex;
    for (std::uint8_t b : digest) hex += KrString::Format("%02x", b);
    EXPECT_EQ(hex, Digest(text));
}

}  // namespace
