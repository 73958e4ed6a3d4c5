// The directory listing over the platform's wildcard search.
#include "base/files/directory_iterator.hpp"

#include "base/files/fixed_path.hpp"

namespace tolva {
namespace {

// The entry's type picks one bit to test against the mask, so kFolders | kFiles (3) keeps both and
// 0 keeps nothing.
bool is_kept(const platform::FoundEntry& entry, int kinds) {
    return (kinds & (entry.is_folder ? DirectoryIterator::kFolders : DirectoryIterator::kFiles)) != 0;
}

}  // namespace

std::string DirectoryEntry::full_path() const {
    FixedPath path;
    join_path(path, CharRange(folder), CharRange(name), CharRange());
    return path.str();
}

// Members are initialised in declaration order, so pattern_ already holds the moved text when
// search_ is built from it.
DirectoryIterator::DirectoryIterator(std::string pattern, int kinds)
    : pattern_(std::move(pattern)), kinds_(kinds), search_(std::make_unique<platform::FileSearch>(pattern_)) {}

DirectoryIterator::iterator DirectoryIterator::begin() {
    if (!search_->found()) return end();
    iterator first(search_.get(), split_path(CharRange(pattern_)).folder.str(), kinds_, true);
    // The search may stand on an entry of an unwanted kind; if no later one is kept either, valid_
    // turns false and the result equals end().
    first.skip_unkept();
    return first;
}

DirectoryIterator::iterator DirectoryIterator::end() { return iterator(search_.get(), std::string(), kinds_, false); }

DirectoryIterator::iterator::iterator(platform::FileSearch* search, std::string folder, int kinds, bool valid)
    : search_(search), folder_(std::move(folder)), kinds_(kinds), valid_(valid) {}

void DirectoryIterator::iterator::skip_unkept() {
    while (valid_ && !is_kept(search_->entry(), kinds_)) valid_ = search_->next();
}

// Advances the search that all iterators of this listing share, so a copy kept from before the
// step then reads the new entry too.
DirectoryIterator::iterator& DirectoryIterator::iterator::operator++() {
    if (!valid_) return *this;
    valid_ = search_->next();
    skip_unkept();
    return *this;
}

DirectoryEntry DirectoryIterator::iterator::operator*() const {
    DirectoryEntry description;
    description.folder = folder_;
    // Past the end the search is not asked for an entry; the result has the folder, an empty name
    // and no attributes.
    if (!valid_) return description;
    const platform::FoundEntry& found = search_->entry();
    description.name = found.name;
    if (found.is_hidden) description.attributes |= DirectoryEntry::kHidden;
    if (found.is_read_only) description.attributes |= DirectoryEntry::kReadOnly;
    if (found.is_folder) description.attributes |= DirectoryEntry::kFolder;
    if (found.is_system) description.attributes |= DirectoryEntry::kSystem;
    return description;
}

}  // namespace tolva
