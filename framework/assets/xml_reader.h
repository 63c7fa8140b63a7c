#pragma once
// A small pull tokenizer for XML-like resource documents.  NextItem delivers
// one item at a time (element start with attributes, element end, text,
// processing instruction, comment), keeps the path of open elements as a
// section text, counts lines and records the first error.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/assets/xml_char_source.h"

namespace Pyxa {

struct XmlItem {
    enum Type : std::int32_t {
        kNone = 0,
        kElementStart = 1,
        kElementEnd = 2,
        kText = 3,
        kInstruction = 4,
        kComment = 5,
    };

    std::int32_t type = kNone;
    std::wstring section;  // the reader's section path when the item was read
    std::wstring name;     // element name; for text items the text
    std::wstring value;    // comment or instruction body, or text
    std::map<std::wstring, std::wstring> attributes;
    std::vector<std::wstring> attributeOrder;  // names by first appearance, "/" not listed

    // Inserts or overwrites; true when the name is new.  A new name other
    // than "/" is appended to attributeOrder.
    bool AddAttribute(const std::wstring& attribute, const std::wstring& text);
};

class XmlReader {
public:
    XmlReader() = default;
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Reads a UTF-8 document through the file layer (archive entries
    // included); false when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Reads a UTF-8 document held in memory; name is used in messages.
    void OpenText(const std::string& utf8, const std::string& name);
    // Reads from any source; name is used in messages.
    void Open(std::unique_ptr<XmlCharSource> source, const std::string& name);

    // The next item; false at the end of the input or on an error (then
    // HasError is set and the item is unusable).
    bool NextItem(XmlItem& item);

    void SetError(const std::wstring& message);
    bool HasError() const { return hasError_; }
    const std::wstring& GetErrorText() const { return errorText_; }
    std::int32_t GetLine() const { return line_; }
    const std::string& GetFileName() const { return fileName_; }
    const std::wstring& GetSection() const { return section_; }

    // When set, section paths start with "/" ("/a/b" rather than "a/b").
    void SetSectionStartsWithSlash(bool on) { sectionStartsWithSlash_ = on; }
    // Whether the caller's loop keeps comment items (stored for the caller).
    void SetKeepComments(bool on) { keepComments_ = on; }
    bool KeepComments() const { return keepComments_; }

private:
    XmlCharSource::Status ReadChar(wchar_t& c);
    void PushBack(const std::wstring& text);
    bool Fail(const std::wstring& message);
    bool FinishStartTag(XmlItem& item);
    bool FinishEndTag(XmlItem& item);

    // One handler per item type reads the item's next character: the item
    // needs more, is complete, or reading stops (on an error).
    enum class Step { kMore, kReady, kStop };
    struct ItemScan;
    Step OnFirstChar(XmlItem& item, ItemScan& scan, wchar_t c);
    Step OnTextChar(XmlItem& item, ItemScan& scan, wchar_t c);
    Step OnStartTagChar(XmlItem& item, ItemScan& scan, wchar_t c);
    Step EndStartTag(XmlItem& item, ItemScan& scan, bool slashBefore);
    Step OnEndTagChar(XmlItem& item, ItemScan& scan, wchar_t c);
    Step OnClosedByChar(XmlItem& item, wchar_t c, const std::wstring& closing);
    Step Stop(const std::wstring& message);

    std::unique_ptr<XmlCharSource> source_;
    std::deque<wchar_t> pushBack_;
    std::string fileName_;
    std::wstring errorText_;
    bool hasError_ = false;
    std::int32_t line_ = 1;  // the line being read, from 1
    std::wstring section_;
    bool sectionStartsWithSlash_ = false;
    bool keepComments_ = false;
};

}  // namespace Pyxa
