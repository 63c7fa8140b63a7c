#pragma once
// Character sources for the XML reader: UTF-8 bytes decoded to wide
// characters, from memory or from a file of the program's file layer.

#include <cstddef>
#include <string>

#include "foundation/files/file_object.h"

namespace Pyxa {

class XmlCharSource {
public:
    enum class Status { kChar, kEnd, kIllegal };
    virtual ~XmlCharSource() = default;
    // The next character, the end of the input, or an illegal character.
    virtual Status Next(wchar_t& c) = 0;
};

// Decodes UTF-8 (a leading byte-order mark is skipped).  A malformed,
// overlong or surrogate sequence, or one beyond U+10FFFF, is illegal.
class Utf8CharSource : public XmlCharSource {
public:
    Status Next(wchar_t& c) override;

protected:
    // The next byte (0..255), or -1 at the end.
    virtual int NextByte() = 0;

private:
    bool started_ = false;
};

class Utf8TextSource : public Utf8CharSource {
public:
    explicit Utf8TextSource(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    int NextByte() override;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Reads the file one byte at a time, each read under the file lock.
class Utf8FileSource : public Utf8CharSource {
public:
    explicit Utf8FileSource(FileHandle file) : file_(std::move(file)) {}

protected:
    int NextByte() override { return KrFileLockedGetChar(file_); }

private:
    FileHandle file_;
};

}  // namespace Pyxa
