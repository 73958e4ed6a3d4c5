// Copying and releasing the descriptor language's value trees.
#include "engine/resources/descriptor_values.hpp"

namespace Lyra {

DataElement* SingleDataElementW::Duplicate() const { return new SingleDataElementW(*this); }

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other) {
    mIsList = true;
    mElements.reserve(other.mElements.size());
    for (const DataElement* element : other.mElements) {
        if (element != nullptr) mElements.push_back(element->Duplicate());
    }
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    // The copies are made before anything is deleted, so that a source inside this tree (or the
    // list itself) is still whole while it is read.
    std::vector<DataElement*> copies;
    copies.reserve(other.mElements.size());
    for (const DataElement* element : other.mElements) {
        if (element != nullptr) copies.push_back(element->Duplicate());
    }
    Clear();
    mElements.swap(copies);
    return *this;
}

ListDataElement::~ListDataElement() { Clear(); }

DataElement* ListDataElement::Duplicate() const { return new ListDataElement(*this); }

void ListDataElement::Clear() {
    for (DataElement* element : mElements) delete element;
    mElements.clear();
}

}  // namespace Lyra
