/*
 * Turns a value into signed, scrambled letters and back. SealValue appends the upper-case section
 * name to the value, adds '&' and the signature of that text, and scrambles the whole. OpenValue
 * goes the other way: it unscrambles, splits at the first '&', computes the signature again,
 * checks the section name and cuts it off. Both directions depend on the same key, salts and order
 * of parts, so changing one of them makes stored values unreadable.
 */
#include "foundation/ini/ini_protect.h"

#include "foundation/ini/ini_text.h"
#include "foundation/text/kr_string.h"
#include "foundation/text/md5.h"

namespace KrIniProtect {

namespace {

// Fixed for every build that reads the same files.
constexpr char kKey[] = "lNRjeEvkM>h>dpo^e.0xivnxd.hBz@oO5BxLgMWARwwz-Z";
static_assert(sizeof kKey == 47, "46 characters and the terminating zero");
constexpr char kFirstSalt[] = "p<HsUShA;RwUlxa-PUH~HZDM~ElTHGGZ0w8o72EfLMXuuJ6Z4^IMGUW";
constexpr char kSecondSalt[] = "3pRSH2u<vFy;dxFF?:B9Dyzu29QJ;;-Gy6;e#^c1n_ob#?irST:Tti_";
static_assert(sizeof kFirstSalt == 56 && sizeof kSecondSalt == 56, "55 characters each");

// Every byte XOR the key string; position 46 is the key's terminating zero.
unsigned char KeyByte(std::size_t i) { return static_cast<unsigned char>(kKey[i % sizeof kKey]); }

std::string Signature(std::string_view head) {
    std::string salted = kFirstSalt;
    salted.append(head);
    salted += kSecondSalt;
    return CMD5Checksum::HexDigest(salted.data(), salted.size());
}

// Makes the signed text independent of the caller's spelling: "Stats" and "stats" seal alike.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    KrString::ToUpper(upper);
    return upper;
}

}  // namespace

bool StripPrefix(std::string& name) {
    if (!name.starts_with(kPrefix)) return false;
    name.erase(0, kPrefix.size());
    return true;
}

std::string Scramble(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]) ^ KeyByte(i);
        // A byte 0x3A becomes "KD": 10 letters after 'A', then 3.
        out.push_back(static_cast<char>('A' + (b & 0x0F)));
        out.push_back(static_cast<char>('A' + (b >> 4)));
    }
    return out;
}

std::string Unscramble(std::string_view text) {
    if (text.size() % 2 != 0) return {};
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const unsigned low = static_cast<unsigned char>(text[2 * i]) - 'A';
        const unsigned high = static_cast<unsigned char>(text[2 * i + 1]) - 'A';
        // The mask brings letters outside the range back into one byte; "KD" gives 10 + 16 * 3 =
        // 0x3A.
        const unsigned char b = static_cast<unsigned char>((low + 16 * high) & 0xFF) ^ KeyByte(i);
        if (b == 0) break;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string SealValue(std::string_view value, std::string_view sectionName) {
    std::string head(value);
    // "1200" in Stats becomes "1200STATS".
    head += UpperCase(sectionName);
    return Scramble(head + "&" + Signature(head));
}

std::string OpenValue(std::string_view stored, std::string_view sectionName) {
    const std::string plain = Unscramble(stored);
    const std::size_t amp = plain.find('&');
    const std::string head = plain.substr(0, amp);
    // Without '&' the signature is empty and cannot equal a digest, so damaged text is refused
    // below.
    const std::string signature = amp == std::string::npos ? std::string() : plain.substr(amp + 1);
    if (signature != Signature(head) || sectionName.empty()) return {};
    // Keeps the subtraction below from wrapping around.
    if (head.size() < sectionName.size()) return {};
    const std::string_view tail = std::string_view(head).substr(head.size() - sectionName.size());
    if (!KrIniText::EqualsNoCase(tail, sectionName)) return {};
    std::string value = head;
    // "1200STATS" loses its last five characters.
    if (tail == UpperCase(sectionName)) value.resize(head.size() - sectionName.size());
    // Blanks around a value are sealed with it but dropped here.
    return KrIniText::Trim(value);
}

}  // namespace KrIniProtect
