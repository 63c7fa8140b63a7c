#pragma once
// Data elements: the values of descriptor commands.  An element is either a
// single token (its text, quote characters kept) or an ordered list of owned
// elements.

#include <memory>
#include <string>
#include <vector>

namespace Pyxa {

class DataElement {
public:
    explicit DataElement(bool is_list) : isList(is_list) {}
    virtual ~DataElement() = default;
    // A deep copy, owned by the caller.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    const bool isList;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = delete;
};

class SingleDataElement : public DataElement {
public:
    explicit SingleDataElement(std::string text = std::string())
        : DataElement(false), value(std::move(text)) {}
    std::unique_ptr<DataElement> Clone() const override;

    std::string value;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    // Copying clones every child in order; assigning replaces (and destroys)
    // the old children.
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    std::unique_ptr<DataElement> Clone() const override;

    std::vector<std::unique_ptr<DataElement>> children;
};

}  // namespace Pyxa
