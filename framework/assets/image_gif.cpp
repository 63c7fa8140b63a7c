// The first image of a GIF file (no animation).

#include <array>
#include <cstring>
#include <vector>

#include "framework/assets/image_file_access.h"
#include "framework/assets/image_lib.h"

namespace ImageLib {
namespace {

// Turns the bytes of a GIF into one 32-bit image, taken from the first image block found.
// DecodeGif checks the header, reads the global colour table and walks the blocks, noting a
// transparent index, until an image descriptor hands over to DecodeFirstImage. There LzwDecoder
// yields one colour index per pixel and RowOrder picks the row to fill. One ByteReader is shared
// by reference along this path, so a step that consumes too much or too little misplaces the next.
constexpr int kTableSize = 4096;
// Stands both for no transparent index and for no previous code; real ones are never negative, so
// it matches none of them.
constexpr int kNoIndex = -1;

// A bounded cursor over the file's bytes.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next byte, or -1 at the end.
    int Next() { return pos_ < size_ ? data_[pos_++] : -1; }
    // n bytes into out; false (nothing consumed) when fewer remain.
    bool Take(std::size_t n, const std::uint8_t** out) {
        if (size_ - pos_ < n) return false;
        *out = data_ + pos_;
        pos_ += n;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

std::uint32_t ReadGif16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Reads a colour table of 2^(sizeCode+1) entries.
bool ReadColourTable(ByteReader& in, int sizeCode, std::vector<std::uint32_t>& table) {
    // sizeCode comes from three bits, so there are 2 to 256 entries: 3 gives 16 entries in 48
    // bytes.
    const std::size_t entries = std::size_t{1} << (sizeCode + 1);
    const std::uint8_t* raw = nullptr;
    if (!in.Take(entries * 3, &raw)) return false;
    table.resize(entries);
    for (std::size_t i = 0; i < entries; ++i)
        table[i] = 0xFF000000 | (raw[3 * i] << 16) | (raw[3 * i + 1] << 8) | raw[3 * i + 2];
    return true;
}

// Skips data sub-blocks up to their 0 terminator.  When firstBlock is given
// it receives the first sub-block's bytes.  False when the file ends first.
bool ReadSubBlocks(ByteReader& in, std::vector<std::uint8_t>* firstBlock) {
    for (bool first = true;; first = false) {
        const int length = in.Next();
        if (length < 0) return false;
        if (length == 0) return true;
        const std::uint8_t* bytes = nullptr;
        if (!in.Take(static_cast<std::size_t>(length), &bytes)) return false;
        if (first && firstBlock) firstBlock->assign(bytes, bytes + length);
    }
}

// LZW decoder over the image's data sub-blocks.
class LzwDecoder {
public:
    LzwDecoder(ByteReader& in, int minCodeSize) : in_(in), minCodeSize_(minCodeSize) {
        clear_ = 1 << minCodeSize;
        end_ = clear_ + 1;
        Reset();
        // Codes below clear_ stand for themselves. Table entries are written from clear_ + 2 up,
        // so these survive each Reset.
        for (int code = 0; code < clear_; ++code) suffix_[code] = static_cast<std::uint8_t>(code);
    }

    // The next colour index, or -1 once decoding has stopped.
    int NextIndex() {
        while (stackSize_ == 0) {
            if (stopped_ || !DecodeCode()) {
                stopped_ = true;
                return -1;
            }
        }
        // Strings are pushed last byte first, so popping gives them in reading order.
        return stack_[--stackSize_];
    }

private:
    // With minCodeSize_ 4, clear_ is 16, end_ 17, the first free entry 18 and codes are 5 bits
    // wide. Bits already read stay in bits_, since the next code follows directly.
    void Reset() {
        codeSize_ = minCodeSize_ + 1;
        mask_ = (1 << codeSize_) - 1;
        nextFree_ = clear_ + 2;
        previous_ = kNoIndex;
    }

    bool NextDataByte(int* byte) {
        if (blockLeft_ == 0) {
            const int length = in_.Next();
            // Both the 0 terminator and the end of the file (-1) stop the data.
            if (length < 1) return false;
            if (!in_.Take(static_cast<std::size_t>(length), &block_)) return false;
            blockLeft_ = length;
        }
        *byte = *block_++;
        --blockLeft_;
        return true;
    }

    // The bound also ends the prefix walk when damaged data has linked an entry to itself, as
    // clear_ + 2 sent right after a clear code can do.
    bool Push(int byte) {
        if (stackSize_ >= static_cast<int>(stack_.size())) return false;
        stack_[stackSize_++] = static_cast<std::uint8_t>(byte);
        return true;
    }

    // Reads codes until bytes are pushed; false when decoding stops.
    bool DecodeCode() {
        for (;;) {
            // Codes are packed from the low bit up and may straddle bytes and sub-blocks. At most
            // 11 bits are waiting when a byte is added, so bits_ holds 19 at most.
            while (bitCount_ < codeSize_) {
                int byte = 0;
                if (!NextDataByte(&byte)) return false;
                bits_ |= static_cast<std::uint32_t>(byte) << bitCount_;
                bitCount_ += 8;
            }
            int code = static_cast<int>(bits_ & static_cast<std::uint32_t>(mask_));
            bits_ >>= codeSize_;
            bitCount_ -= codeSize_;

            if (code > nextFree_ || code == end_) return false;
            if (code == clear_) {
                Reset();
                continue;
            }
            // The first code after a clear has no predecessor, so it is output alone and adds no
            // entry.
            if (previous_ == kNoIndex) {
                if (!Push(suffix_[code])) return false;
                previous_ = code;
                firstByte_ = code & 0xFF;
                return true;
            }
            const int incoming = code;
            // The code names the entry about to be written: the previous string plus that string's
            // own first byte. With minimum size 4, codes 5 and 18 after a clear give 5, then 5 5,
            // and entry 18 becomes prefix 5, suffix 5.
            if (code >= nextFree_) {
                if (!Push(firstByte_)) return false;
                code = previous_;
            }
            while (code >= clear_) {
                if (!Push(suffix_[code])) return false;
                code = prefix_[code];
            }
            firstByte_ = suffix_[code];
            if (!Push(firstByte_)) return false;
            // A full table takes no more entries; decoding goes on with it
            // until the encoder sends a clear code.
            if (nextFree_ < kTableSize) {
                prefix_[nextFree_] = static_cast<std::uint16_t>(previous_);
                suffix_[nextFree_] = static_cast<std::uint8_t>(firstByte_);
                ++nextFree_;
                // nextFree_ no longer fits the current width: on reaching 32 the mask goes from 31
                // to 63 and codes from 5 to 6 bits. The second test keeps the width at 12 bits
                // when the table fills.
                if ((nextFree_ & mask_) == 0 && nextFree_ < kTableSize) {
                    ++codeSize_;
                    mask_ += nextFree_;
                }
            }
            // code has been walked down to a literal by now; the next entry must extend the code
            // as it was read.
            previous_ = incoming;
            return true;
        }
    }

    ByteReader& in_;
    int minCodeSize_;
    int clear_ = 0, end_ = 0, nextFree_ = 0, codeSize_ = 0, mask_ = 0;
    int previous_ = kNoIndex, firstByte_ = 0;
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint8_t, kTableSize + 1> stack_{};
    int stackSize_ = 0;
    const std::uint8_t* block_ = nullptr;
    int blockLeft_ = 0;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool stopped_ = false;
};

// Row order of an interlaced image: four passes (start, step).  A pass whose
// start lies at or beyond the height is skipped.
class RowOrder {
public:
    RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    int Row() const { return y_; }
    void Advance() {
        if (!interlaced_) {
            ++y_;
            return;
        }
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        y_ += kStep[pass_];
        // At height 3 the rows are 0, 2, 1: row 8 is past the end, so is the start 4, then 2 fits.
        // After the last row y_ may lie past the image, so Row is good for height rows only.
        while (y_ >= height_ && pass_ < 3) {
            ++pass_;
            y_ = kStart[pass_];
        }
    }

private:
    int height_;
    bool interlaced_;
    int pass_ = 0;
    int y_ = 0;
};

ImagePtr DecodeFirstImage(ByteReader& in, const std::vector<std::uint32_t>& globalTable, int transparent,
                          LoadError* why) {
    const std::uint8_t* descriptor = nullptr;
    if (!in.Take(9, &descriptor)) return Fail(why, LoadError::kDamaged);
    const int width = static_cast<int>(ReadGif16(descriptor + 4));
    const int height = static_cast<int>(ReadGif16(descriptor + 6));
    const std::uint8_t packed = descriptor[8];
    std::vector<std::uint32_t> localTable;
    if ((packed & 0x80) && !ReadColourTable(in, packed & 7, localTable)) return Fail(why, LoadError::kDamaged);
    // A local table replaces the global one entirely; with neither, table is empty and each
    // decoded pixel becomes 0.
    const std::vector<std::uint32_t>& table = (packed & 0x80) ? localTable : globalTable;
    if (width == 0 || height == 0) return Fail(why, LoadError::kDamaged);

    const int minCodeSize = in.Next();
    if (minCodeSize < 0 || minCodeSize > 11) return Fail(why, LoadError::kDamaged);  // the clear code must fit the tables
    ImagePtr image = CreateImage(width, height);
    if (!image) return Fail(why, LoadError::kTooLarge);
    auto decoder = std::make_unique<LzwDecoder>(in, minCodeSize);
    RowOrder rows(height, (packed & 0x40) != 0);
    std::uint32_t* bits = image->GetBits();
    for (int done = 0; done < height; ++done, rows.Advance()) {
        std::uint32_t* row = bits + static_cast<std::size_t>(rows.Row()) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const int index = decoder->NextIndex();
            if (index < 0) return image;  // data ended: the rest stays transparent black
            const bool known = index != transparent && static_cast<std::size_t>(index) < table.size();
            row[x] = known ? table[static_cast<std::size_t>(index)] : 0;
        }
    }
    return image;
}

}  // namespace

ImagePtr DecodeGif(const std::uint8_t* data, std::size_t size, LoadError* why) {
    // A null pointer counts as an empty file, so the first Take fails and gives kDamaged.
    ByteReader in(data, data ? size : 0);

    const std::uint8_t* header = nullptr;
    if (!in.Take(6, &header)) return Fail(why, LoadError::kDamaged);
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return Fail(why, LoadError::kDamaged);
    const std::uint8_t* screen = nullptr;
    if (!in.Take(7, &screen)) return Fail(why, LoadError::kDamaged);
    std::vector<std::uint32_t> globalTable;
    if ((screen[4] & 0x80) && !ReadColourTable(in, screen[4] & 7, globalTable)) return Fail(why, LoadError::kDamaged);

    int transparent = kNoIndex;
    for (;;) {
        const int block = in.Next();
        if (block < 0 || block == ';') return Fail(why, LoadError::kDamaged);
        if (block == ',') return DecodeFirstImage(in, globalTable, transparent, why);
        if (block != '!') continue;
        const int label = in.Next();
        if (label < 0) return Fail(why, LoadError::kDamaged);
        std::vector<std::uint8_t> control;
        if (!ReadSubBlocks(in, label == 0xF9 ? &control : nullptr)) return Fail(why, LoadError::kDamaged);
        // The flag is bit 0 of the first byte and the index is the fourth; the size test covers a
        // block that is empty or short.
        if (label == 0xF9 && control.size() >= 4 && (control[0] & 1)) transparent = control[3];
    }
}

}  // namespace ImageLib
