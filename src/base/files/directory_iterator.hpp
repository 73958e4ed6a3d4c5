// Listing the entries of a folder that match a wildcard pattern, keeping folders, files or both.
// "." and ".." are listed like any folder: callers that do not want them skip them.
#pragma once

#include <memory>
#include <string>

#include "platform/file_search.hpp"

namespace tolva {

// One entry as the listing describes it.
struct DirectoryEntry {
    // Attribute bits.
    static constexpr int kArchive = 1;
    static constexpr int kHidden = 2;
    static constexpr int kReadOnly = 4;
    static constexpr int kFolder = 8;
    static constexpr int kSystem = 16;

    int attributes = 0;
    std::string folder;
    std::string name;

    // The folder joined with the name.
    std::string full_path() const;
};

class DirectoryIterator {
public:
    // Kinds bits.
    static constexpr int kFolders = 1;
    static constexpr int kFiles = 2;

    class iterator {
    public:
        // Two iterators differ when one stands on an entry and the other does not.
        bool operator!=(const iterator& other) const { return valid_ != other.valid_; }
        bool operator==(const iterator& other) const { return valid_ == other.valid_; }
        iterator& operator++();
        DirectoryEntry operator*() const;

    private:
        friend class DirectoryIterator;
        iterator(platform::FileSearch* search, std::string folder, int kinds, bool valid);
        void skip_unkept();

        platform::FileSearch* search_;  // the listing's, not owned
        std::string folder_;
        int kinds_;
        bool valid_;
    };

    // Starts the search at once.
    DirectoryIterator(std::string pattern, int kinds);
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    // Entries come from one search: begin() starts where the search stands.
    iterator begin();
    iterator end();

    const std::string& pattern() const { return pattern_; }

private:
    std::string pattern_;
    int kinds_;
    std::unique_ptr<platform::FileSearch> search_;
};

}  // namespace tolva
