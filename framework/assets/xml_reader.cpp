/*
 * Cuts a character stream into items with a state machine: the type of the item being built
 * selects the handler for the next character, and handlers change that type as the opening
 * characters reveal what follows. Open elements live in one path string, which start tags extend
 * and end tags check and shorten. Characters put back are read before the source, so a text can
 * leave its '<' behind and a self-closing tag can supply its own end tag. An error stops reading
 * until another document is opened.
 */
#include "framework/assets/xml_reader.h"

namespace Pyxa {

namespace {

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool EndsWith(const std::wstring& text, const wchar_t* tail, std::size_t length) {
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

}  // namespace

bool XmlItem::AddAttribute(const std::wstring& attribute, const std::wstring& text) {
    auto [it, inserted] = attributes.insert_or_assign(attribute, text);
    if (inserted && attribute != L"/") attributeOrder.push_back(attribute);
    return inserted;
}

bool XmlReader::OpenFile(const std::string& path) {
    FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(path));
    // Checked before Open, so a failed attempt leaves the current document and its state
    // untouched.
    if (!KrFileLockedIsOpen(file)) return false;
    Open(std::make_unique<Utf8FileSource>(std::move(file)), path);
    return true;
}

void XmlReader::OpenText(const std::string& utf8, const std::string& name) {
    Open(std::make_unique<Utf8TextSource>(utf8), name);
}

// Drops what is left of the previous document, put-back characters included, since those would be
// read ahead of the new source. The slash and comment settings carry over.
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
    // Line breaks count as they leave the source, so characters put back and read again do not
    // count twice.
    if (status == XmlCharSource::Status::kChar && c == L'\n') ++line_;
    return status;
}

void XmlReader::PushBack(const std::wstring& text) {
    pushBack_.insert(pushBack_.begin(), text.begin(), text.end());
}

bool XmlReader::FinishStartTag(XmlItem& item) {
    if (item.name.empty()) return Fail(L"Unexpected '>'");
    // A separator goes in unless the path is empty and slash paths are off: a then b gives a/b, or
    // /a/b with the setting on.
    section_ += (sectionStartsWithSlash_ || !section_.empty()) ? L"/" + item.name : item.name;
    return true;
}

bool XmlReader::FinishEndTag(XmlItem& item) {
    if (section_.empty()) return Fail(L"Unexpected End");
    // The innermost open element is whatever follows the last slash: Res/Group yields Group, and
    // erasing from index 3 leaves Res. Without a slash the whole path is taken and emptied.
    const std::size_t slash = section_.rfind(L'/');
    const std::wstring last = slash == std::wstring::npos ? section_ : section_.substr(slash + 1);
    if (last != item.name)
        return Fail(L"End '" + item.name + L"' Doesn't Match Start '" + last + L"'");
    section_.erase(slash == std::wstring::npos ? 0 : slash);
    return true;
}

// What NextItem knows about the item being read, besides the item itself.
struct XmlReader::ItemScan {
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

    bool inQuotes = false;
    bool nameDone = false;    // white space ended the tag name
    bool afterSlash = false;  // the previous character was an unquoted '/'
    PendingAttribute attribute;

    void AddAttribute(XmlItem& item) {
        // Without this test a tag with no attributes would gain one with an empty name.
        if (attribute.started) item.AddAttribute(attribute.name, attribute.value);
        attribute.Reset();
    }
};

bool XmlReader::NextItem(XmlItem& item) {
    item = XmlItem();
    // Taken before the tag is read, so a start tag carries its parents' path, while an end tag's
    // path still includes the element it closes.
    item.section = section_;
    if (hasError_ || !source_) return false;

    ItemScan scan;
    for (;;) {
        wchar_t c = 0;
        const XmlCharSource::Status status = ReadChar(c);
        if (status == XmlCharSource::Status::kIllegal) return Fail(L"Illegal Character");
        if (status == XmlCharSource::Status::kEnd) {
            // White space alone leaves the type at kNone, so blanks after the last item end the
            // input without an error.
            if (item.type != XmlItem::kNone) return Fail(L"Unexpected End of File");
            return false;
        }

        Step step = Step::kMore;
        switch (item.type) {
            case XmlItem::kNone: step = OnFirstChar(item, scan, c); break;
            case XmlItem::kText: step = OnTextChar(item, scan, c); break;
            case XmlItem::kElementStart: step = OnStartTagChar(item, scan, c); break;
            case XmlItem::kElementEnd: step = OnEndTagChar(item, scan, c); break;
            case XmlItem::kComment: step = OnClosedByChar(item, c, L"-->"); break;
            case XmlItem::kInstruction: step = OnClosedByChar(item, c, L"?>"); break;
            default: break;
        }
        if (step != Step::kMore) return step == Step::kReady;
    }
}

// Before any item: white space is skipped, '<' opens a tag, anything else
// starts a text.
XmlReader::Step XmlReader::OnFirstChar(XmlItem& item, ItemScan& scan, wchar_t c) {
    if (c == L'>') return Stop(L"Unexpected '>'");
    if (c == L'<') {
        item.type = XmlItem::kElementStart;
    } else if (!IsWhite(c)) {
        if (c == L'"') scan.inQuotes = true;
        item.type = XmlItem::kText;
        item.value.push_back(c);
    }
    return Step::kMore;
}

// A text runs up to the next unquoted '<', which is left for the next item.
XmlReader::Step XmlReader::OnTextChar(XmlItem& item, ItemScan& scan, wchar_t c) {
    if (c == L'"') {
        scan.inQuotes = !scan.inQuotes;
    } else if (!scan.inQuotes && c == L'<') {
        PushBack(L"<");
        item.name = item.value;
        return Step::kReady;
    } else if (!scan.inQuotes && c == L'>') {
        return Stop(L"Unexpected '>'");
    }
    item.value.push_back(c);
    return Step::kMore;
}

// A comment or an instruction runs up to its closing mark.
XmlReader::Step XmlReader::OnClosedByChar(XmlItem& item, wchar_t c, const std::wstring& closing) {
    item.value.push_back(c);
    // The mark is collected like the rest and cut off once complete; an empty comment collects
    // just the three closing characters and ends with an empty value.
    if (!EndsWith(item.value, closing.c_str(), closing.size())) return Step::kMore;
    item.value.resize(item.value.size() - closing.size());
    return Step::kReady;
}

// An end tag: its name up to white space, then '>'.
XmlReader::Step XmlReader::OnEndTagChar(XmlItem& item, ItemScan& scan, wchar_t c) {
    if (c <= L' ' && !IsWhite(c)) return Stop(L"Illegal Character");
    if (c == L'"') {
        scan.inQuotes = !scan.inQuotes;
    } else if (scan.inQuotes) {
        item.name.push_back(c);
    } else if (c == L'<') {
        return Stop(L"Unexpected '<'");
    } else if (c == L'>') {
        return FinishEndTag(item) ? Step::kReady : Step::kStop;
    } else if (IsWhite(c)) {
        if (!scan.nameDone) scan.nameDone = !item.name.empty();
    } else if (!scan.nameDone) {
        item.name.push_back(c);
    }
    return Step::kMore;
}

// A start tag: its name, then attributes (name, '=', a quoted or plain
// value), then '>' or "/>".  A '/' or '?' right after '<' makes it an end
// tag or an instruction, a name "!--" a comment.
XmlReader::Step XmlReader::OnStartTagChar(XmlItem& item, ItemScan& scan, wchar_t c) {
    // Comes ahead of the quote handling, so control characters are refused inside quoted values
    // too.
    if (c <= L' ' && !IsWhite(c)) return Stop(L"Illegal Character");
    // The flag lasts for one character, so a slash closes the tag only when '>' comes directly
    // after it. Slashes inside quotes return earlier and do not set it.
    const bool slashBefore = scan.afterSlash;
    scan.afterSlash = false;
    ItemScan::PendingAttribute& attribute = scan.attribute;

    if (c == L'"') {
        scan.inQuotes = !scan.inQuotes;
        // Storing the pair at the closing quote lets the next attribute follow without white
        // space. An empty quoted value is stored too, because '=' marked the pair as started.
        if (scan.nameDone && attribute.inValue) {
            if (scan.inQuotes) {
                attribute.quotedValue = true;
            } else {
                scan.AddAttribute(item);  // the closing quote ends the pair
            }
        }
        return Step::kMore;
    }
    if (scan.inQuotes) {
        if (scan.nameDone) {
            attribute.started = true;
            (attribute.inValue ? attribute.value : attribute.name).push_back(c);
        } else {
            item.name.push_back(c);
        }
        return Step::kMore;
    }
    if (c == L'<') return Stop(L"Unexpected '<'");
    if (c == L'>') return EndStartTag(item, scan, slashBefore);
    if (item.name.empty() && !scan.nameDone && (c == L'/' || c == L'?')) {
        item.type = c == L'/' ? XmlItem::kElementEnd : XmlItem::kInstruction;
        return Step::kMore;
    }
    if (IsWhite(c)) {
        if (!scan.nameDone) {
            scan.nameDone = !item.name.empty();
        } else if (attribute.started) {
            // A name followed by white space stays pending, because '=' may still come: b = 1 is
            // one pair. Blanks between '=' and the value are skipped.
            if (!attribute.inValue) {
                attribute.nameEnded = true;
            } else if (attribute.valueStarted) {
                scan.AddAttribute(item);
            }
        }
        return Step::kMore;
    }

    // The slash is also stored below like any other character; EndStartTag takes it back if '>'
    // follows.
    scan.afterSlash = c == L'/';
    if (!scan.nameDone) {
        item.name.push_back(c);
        if (item.name == L"!--") {
            item.type = XmlItem::kComment;
            item.name.clear();
        }
    } else if (c == L'=' && !attribute.inValue) {
        attribute.started = true;
        attribute.inValue = true;
    } else {
        // A new word after a finished name means that name had no value: in "c d", c is stored
        // empty before d begins.
        if (attribute.nameEnded && !attribute.inValue) scan.AddAttribute(item);
        attribute.started = true;
        if (attribute.inValue) {
            attribute.valueStarted = true;
            attribute.value.push_back(c);
        } else {
            attribute.name.push_back(c);
        }
    }
    return Step::kMore;
}

// The '>' of a start tag; after a '/' the tag closes itself, and the '/'
// read as part of the name, value or attribute name is taken back.
XmlReader::Step XmlReader::EndStartTag(XmlItem& item, ItemScan& scan, bool slashBefore) {
    ItemScan::PendingAttribute& attribute = scan.attribute;
    if (slashBefore) {
        if (!scan.nameDone) {
            // The name cannot become empty here: a slash at its start would have turned the item
            // into an end tag.
            item.name.pop_back();
        } else if (attribute.inValue && !attribute.quotedValue) {
            attribute.value.pop_back();
        } else if (!attribute.inValue && !attribute.name.empty()) {
            attribute.name.pop_back();
            if (attribute.name.empty()) {
                // The slash stood alone, as after a quoted value or a space. The reset clears the
                // started flag, so the call below adds no nameless attribute, and the "/" entry
                // records the slash.
                attribute.Reset();
                item.AddAttribute(L"/", L"");
            }
        }
    }
    scan.AddAttribute(item);
    if (!FinishStartTag(item)) return Step::kStop;
    // Must follow the path update, because the end tag is read by the next NextItem call and
    // matched against the path like a written one.
    if (slashBefore) PushBack(L"</" + item.name + L">");
    return Step::kReady;
}

XmlReader::Step XmlReader::Stop(const std::wstring& message) {
    Fail(message);
    return Step::kStop;
}

}  // namespace Pyxa
