// Where a keyed picture kept in its surface shows: the spans of opaque pixels of each row, found once
// from the picture's words when the surface is made. A copy that moves these spans whole writes
// exactly the pixels the key would let through, testing none of them and making no step per 255
// pixels as the run tables do. Portable; no surface or display in sight.
#pragma once

#include <cstdint>
#include <vector>

namespace Lyra {

struct KeyedSpans {
    // Columns begin .. end - 1 of a row.
    struct Span {
        std::int32_t begin;
        std::int32_t end;
    };

    // Rows of `width` ARGB words; a pixel shows when its alpha is 255, as the keyed surface keeps it.
    static KeyedSpans Find(const std::uint32_t* words, int width, int height);

    bool Empty() const { return rowFirst.empty(); }
    const Span* RowBegin(int row) const { return spans.data() + rowFirst[static_cast<std::size_t>(row)]; }
    const Span* RowEnd(int row) const { return spans.data() + rowFirst[static_cast<std::size_t>(row) + 1]; }
    // One span across the whole row.
    bool Whole(int row) const {
        return RowEnd(row) - RowBegin(row) == 1 && RowBegin(row)->begin == 0 && RowBegin(row)->end == width;
    }

    int width = 0;
    // The index of each row's first span, and one past the last row's.
    std::vector<std::uint32_t> rowFirst;
    std::vector<Span> spans;
};

}  // namespace Lyra
