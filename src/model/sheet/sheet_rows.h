#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "model/sheet/sheet_cell.h"

namespace neska {

class NeskaSheet;

// The rows of a sheet, read-only outside it. Kept in blocks of at most kBlockRows rows, so that
// a row put in the middle of 100,000 moves a few hundred rows, not half of them; reading row i
// finds its block by a binary search over the block starts.
class SheetRows {
public:
    static constexpr size_t kBlockRows = 512;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SheetRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const SheetRow*;
        using reference = const SheetRow&;

        const_iterator() = default;
        reference operator*() const { return (*blocks_)[block_][offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++offset_ == (*blocks_)[block_].size()) {
                ++block_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& o) const { return block_ == o.block_ && offset_ == o.offset_; }

    private:
        friend class SheetRows;
        const_iterator(const std::vector<std::vector<SheetRow>>* blocks, size_t block, size_t offset)
            : blocks_(blocks), block_(block), offset_(offset) {}
        const std::vector<std::vector<SheetRow>>* blocks_ = nullptr;
        size_t block_ = 0;
        size_t offset_ = 0;
    };

    SheetRows() = default;
    SheetRows(const SheetRows&) = default;
    SheetRows& operator=(const SheetRows&) = default;
    SheetRows(SheetRows&& o) noexcept
        : blocks_(std::move(o.blocks_)), starts_(std::move(o.starts_)), size_(std::exchange(o.size_, 0)) {}
    SheetRows& operator=(SheetRows&& o) noexcept {
        blocks_ = std::move(o.blocks_);
        starts_ = std::move(o.starts_);
        size_ = std::exchange(o.size_, 0);
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // i below size().
    const SheetRow& operator[](size_t i) const;
    // Not on an empty list.
    const SheetRow& front() const { return blocks_.front().front(); }
    const SheetRow& back() const { return blocks_.back().back(); }
    const_iterator begin() const { return const_iterator(&blocks_, 0, 0); }
    const_iterator end() const { return const_iterator(&blocks_, blocks_.size(), 0); }
    std::vector<SheetRow> toVector() const;

    bool operator==(const SheetRows& o) const;

private:
    friend class NeskaSheet;

    struct Place {
        size_t block;
        size_t offset;
    };

    Place place(size_t i) const;
    SheetRow& at(Place p) { return blocks_[p.block][p.offset]; }
    const SheetRow& at(Place p) const { return blocks_[p.block][p.offset]; }
    void clear();
    void push_back(SheetRow row);
    // Before the row at that place (block count, 0: at the end).
    void insert(Place p, SheetRow row);

    std::vector<std::vector<SheetRow>> blocks_;  // none empty
    std::vector<size_t> starts_;                  // index of each block's first row
    size_t size_ = 0;
};

}  // namespace neska
