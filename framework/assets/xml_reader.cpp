#include "framework/assets/xml_reader.h"

namespace Pyxa {

namespace {

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool EndsWith(const std::wstring& text, const wchar_t* tail, std::size_t length) {
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// The attribute being collected inside an element start tag.
struct PendingAttribute {
    std::wstring name;
    std::wstring value;
    bool started = false;        // a name character (or '=') has been read
    bool nameEnded = false;      // white space followed the name
    bool inValue = false;        // '=' has been read
    bool valueStarted = false;   // an unquoted value character has been read
    bool quotedValue = false;    // the value is (being) read between quotes

    void Reset() { *this = PendingAttribute(); }
};

}  // namespace

bool XmlItem::AddAttribute(const std::wstring& attribute, const std::wstring& text) {
    auto [it, inserted] = attributes.insert_or_assign(attribute, text);
    if (inserted && attribute != L"/") attributeOrder.push_back(attribute);
    return inserted;
}

bool XmlReader::OpenFile(const std::string& path) {
    FileHandle file = OpenFileArchiveFirst(kOpenReadOnly, KrString(path));
    if (!KrFileLockedIsOpen(file)) return false;
    Open(std::make_unique<Utf8FileSource>(std::move(file)), path);
    return true;
}

void XmlReader::OpenText(const std::string& utf8, const std::string& name) {
    Open(std::make_unique<Utf8TextSource>(utf8), name);
}

void XmlReader::Open(std::unique_ptr<XmlCharSource> source, const std::string& name) {
    source_ = std::move(source);
    pushBack_.clear();
    fileName_ = name;
    errorText_.clear();
    hasError_ = false;
    line_ = 1;
    section_.clear();
}

void XmlReader::SetError(const std::wstring& message) {
    hasError_ = true;
    errorText_ = message;
}

bool XmlReader::Fail(const std::wstring& message) {
    SetError(message);
    return false;
}

XmlCharSource::Status XmlReader::ReadChar(wchar_t& c) {
    if (!pushBack_.empty()) {
        c = pushBack_.front();
        pushBack_.pop_front();
        return XmlCharSource::Status::kChar;
    }
    const XmlCharSource::Status status = source_->Next(c);
    if (status == XmlCharSource::Status::kChar && c == L'\n') ++line_;
    return status;
}

void XmlReader::PushBack(const std::wstring& text) {
    pushBack_.insert(pushBack_.begin(), text.begin(), text.end());
}

bool XmlReader::FinishStartTag(XmlItem& item) {
    if (item.name.empty()) return Fail(L"Unexpected '>'");
    section_ += (sectionStartsWithSlash_ || !section_.empty()) ? L"/" + item.name : item.name;
    return true;
}

bool XmlReader::FinishEndTag(XmlItem& item) {
    if (section_.empty()) return Fail(L"Unexpected End");
    const std::size_t slash = section_.rfind(L'/');
    const std::wstring last = slash == std::wstring::npos ? section_ : section_.substr(slash + 1);
    if (last != item.name)
        return Fail(L"End '" + item.name + L"' Doesn't Match Start '" + last + L"'");
    section_.erase(slash == std::wstring::npos ? 0 : slash);
    return true;
}

bool XmlReader::NextItem(XmlItem& item) {
    item = XmlItem();
    item.section = section_;
    if (hasError_ || !source_) return false;

    bool inQuotes = false;
    bool nameDone = false;        // white space ended the tag name
    bool afterSlash = false;      // the previous character was an unquoted '/'
    PendingAttribute attribute;

    auto addAttribute = [&]() {
        if (attribute.started) item.AddAttribute(attribute.name, attribute.value);
        attribute.Reset();
    };

    for (;;) {
        wchar_t c = 0;
        const XmlCharSource::Status status = ReadChar(c);
        if (status == XmlCharSource::Status::kIllegal) return Fail(L"Illegal Character");
        if (status == XmlCharSource::Status::kEnd) {
            if (item.type != XmlItem::kNone) return Fail(L"Unexpected End of File");
            return false;
        }

        if (item.type == XmlItem::kComment) {
            item.value.push_back(c);
            if (EndsWith(item.value, L"-->", 3)) {
                item.value.resize(item.value.size() - 3);
                return true;
            }
            continue;
        }
        if (item.type == XmlItem::kInstruction) {
            item.value.push_back(c);
            if (EndsWith(item.value, L"?>", 2)) {
                item.value.resize(item.value.size() - 2);
                return true;
            }
            continue;
        }

        const bool inTag = item.type == XmlItem::kElementStart || item.type == XmlItem::kElementEnd;
        if (inTag && c <= L' ' && !IsWhite(c)) return Fail(L"Illegal Character");
        const bool slashBefore = afterSlash;
        afterSlash = false;

        if (c == L'"') {
            inQuotes = !inQuotes;
            if (item.type == XmlItem::kNone) {
                item.type = XmlItem::kText;
                item.value.push_back(c);
            } else if (item.type == XmlItem::kText) {
                item.value.push_back(c);
            } else if (item.type == XmlItem::kElementStart && nameDone) {
                if (attribute.inValue) {
                    if (inQuotes) {
                        attribute.quotedValue = true;
                    } else {
                        addAttribute();  // the closing quote ends the pair
                    }
                }
            }
            continue;
        }

        if (inQuotes) {
            if (item.type == XmlItem::kText) {
                item.value.push_back(c);
            } else if (item.type == XmlItem::kElementStart && nameDone) {
                attribute.started = true;
                (attribute.inValue ? attribute.value : attribute.name).push_back(c);
            } else {
                item.name.push_back(c);
            }
            continue;
        }

        if (c == L'<') {
            if (item.type == XmlItem::kText) {
                PushBack(L"<");
                item.name = item.value;
                return true;
            }
            if (item.type == XmlItem::kNone) {
                item.type = XmlItem::kElementStart;
                continue;
            }
            return Fail(L"Unexpected '<'");
        }

        if (c == L'>') {
            if (item.type == XmlItem::kElementStart) {
                bool selfClosing = false;
                if (slashBefore) {
                    selfClosing = true;
                    if (!nameDone) {
                        item.name.pop_back();
                    } else if (attribute.inValue && !attribute.quotedValue) {
                        attribute.value.pop_back();
                    } else if (!attribute.inValue && !attribute.name.empty()) {
                        attribute.name.pop_back();
                        if (attribute.name.empty()) {
                            attribute.Reset();
                            item.AddAttribute(L"/", L"");
                        }
                    }
                }
                addAttribute();
                if (!FinishStartTag(item)) return false;
                if (selfClosing) PushBack(L"</" + item.name + L">");
                return true;
            }
            if (item.type == XmlItem::kElementEnd) return FinishEndTag(item);
            return Fail(L"Unexpected '>'");
        }

        if (item.type == XmlItem::kElementStart && item.name.empty() && !nameDone) {
            if (c == L'/') {
                item.type = XmlItem::kElementEnd;
                continue;
            }
            if (c == L'?') {
                item.type = XmlItem::kInstruction;
                continue;
            }
        }

        if (IsWhite(c)) {
            if (item.type == XmlItem::kText) {
                item.value.push_back(c);
            } else if (inTag && !nameDone) {
                nameDone = !item.name.empty();
            } else if (item.type == XmlItem::kElementStart && attribute.started) {
                if (attribute.inValue) {
                    if (attribute.valueStarted) addAttribute();
                } else {
                    attribute.nameEnded = true;
                }
            }
            continue;  // white space before any item is skipped
        }

        afterSlash = c == L'/';
        switch (item.type) {
            case XmlItem::kNone:
                item.type = XmlItem::kText;
                item.value.push_back(c);
                break;
            case XmlItem::kText:
                item.value.push_back(c);
                break;
            case XmlItem::kElementEnd:
                if (!nameDone) item.name.push_back(c);
                break;
            case XmlItem::kElementStart:
                if (!nameDone) {
                    item.name.push_back(c);
                    if (item.name == L"!--") {
                        item.type = XmlItem::kComment;
                        item.name.clear();
                    }
                    break;
                }
                if (c == L'=' && !attribute.inValue) {
                    attribute.started = true;
                    attribute.inValue = true;
                    break;
                }
                if (attribute.nameEnded && !attribute.inValue) addAttribute();
                attribute.started = true;
                if (attribute.inValue) {
                    attribute.valueStarted = true;
                    attribute.value.push_back(c);
                } else {
                    attribute.name.push_back(c);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace Pyxa
