// The pixel store of a decoded picture: 32-bit words used as a vector by its readers and writers,
// kept in a buffer that can be handed over whole. The buffer is allocated with new[] and one word to
// spare past the pixels, the layout the engine's memory images keep their pixels in (the spare word
// takes their guard), so a loaded picture becomes an image without its pixels being copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ImageLib {

class PixelWords {
public:
    PixelWords() = default;
    // count words, all zero.
    explicit PixelWords(std::size_t count) : mWords(new std::uint32_t[count + 1]()), mCount(count) {}
    PixelWords(const PixelWords& other) : PixelWords(other.begin(), other.end()) {}
    PixelWords(PixelWords&& other) noexcept
        : mWords(std::move(other.mWords)), mCount(std::exchange(other.mCount, 0)) {}
    PixelWords& operator=(const PixelWords& other) {
        if (this != &other) *this = PixelWords(other);
        return *this;
    }
    PixelWords& operator=(PixelWords&& other) noexcept {
        mWords = std::move(other.mWords);
        mCount = std::exchange(other.mCount, 0);
        return *this;
    }
    PixelWords& operator=(const std::vector<std::uint32_t>& words) {
        *this = PixelWords(words.data(), words.data() + words.size());
        return *this;
    }

    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    std::uint32_t* data() { return mWords.get(); }
    const std::uint32_t* data() const { return mWords.get(); }
    std::uint32_t* begin() { return mWords.get(); }
    std::uint32_t* end() { return mWords.get() + mCount; }
    const std::uint32_t* begin() const { return mWords.get(); }
    const std::uint32_t* end() const { return mWords.get() + mCount; }
    std::uint32_t& operator[](std::size_t index) { return mWords[index]; }
    std::uint32_t operator[](std::size_t index) const { return mWords[index]; }

    // count words of the one value, as std::vector::assign.
    void assign(std::size_t count, std::uint32_t value) {
        PixelWords words(count);
        std::fill(words.begin(), words.end(), value);
        *this = std::move(words);
    }

    bool operator==(const PixelWords& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

    // Hands the buffer over and leaves this store empty: size() words of pixels and one spare,
    // to be freed with delete[] (null from a store that never held any).
    std::uint32_t* release() {
        mCount = 0;
        return mWords.release();
    }

private:
    PixelWords(const std::uint32_t* first, const std::uint32_t* last)
        : PixelWords(static_cast<std::size_t>(last - first)) {
        std::copy(first, last, begin());
    }

    std::unique_ptr<std::uint32_t[]> mWords;
    std::size_t mCount = 0;
};

}  // namespace ImageLib
