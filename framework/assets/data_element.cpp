/*
 * Implements deep copying of descriptor values, with Clone letting a list copy its children
 * without knowing their concrete types.
 */
#include "framework/assets/data_element.h"

namespace Pyxa {

std::unique_ptr<DataElement> SingleDataElement::Clone() const {
    return std::make_unique<SingleDataElement>(value);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    children.reserve(other.children.size());
    for (const auto& child : other.children) children.push_back(child->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    if (this != &other) {
        // The copies are complete before the old children go, so a throwing Clone leaves this list
        // unchanged and other may even be nested inside it.
        std::vector<std::unique_ptr<DataElement>> copies;
        copies.reserve(other.children.size());
        for (const auto& child : other.children) copies.push_back(child->Clone());
        children = std::move(copies);
    }
    return *this;
}

std::unique_ptr<DataElement> ListDataElement::Clone() const {
    return std::make_unique<ListDataElement>(*this);
}

}  // namespace Pyxa
