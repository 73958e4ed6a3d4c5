// The values of the descriptor language: a token, or a list of values that may hold lists. The
// descriptor parser builds these trees per command and for defined names; every copy is a fresh
// tree, and a list owns (and deletes) what it holds.
#pragma once

#include <string>
#include <vector>

namespace Lyra {

class DataElement {
public:
    DataElement() = default;
    virtual ~DataElement() = default;
    // A deep copy owned by the caller.
    virtual DataElement* Duplicate() const = 0;

    // Consumers read this flag instead of asking for the run-time type.
    bool mIsList = false;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

class SingleDataElementW : public DataElement {
public:
    SingleDataElementW() = default;
    explicit SingleDataElementW(const std::wstring& text) : mText(text) {}
    SingleDataElementW(const SingleDataElementW& other) = default;
    SingleDataElementW& operator=(const SingleDataElementW&) = delete;
    DataElement* Duplicate() const override;

    // As the tokenizer collected it: enclosing quotes stay until a consumer removes them.
    std::wstring mText;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() { mIsList = true; }
    ListDataElement(const ListDataElement& other);
    // Replaces the held elements by copies of the other's; assigning a list to itself, or a list
    // that this one holds, keeps every tree intact.
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Duplicate() const override;

    // Deletes every held element and empties the list.
    void Clear();

    // Owned; null entries are skipped when deleting.
    std::vector<DataElement*> mElements;
};

}  // namespace Lyra
