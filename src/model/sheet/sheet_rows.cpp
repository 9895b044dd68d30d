/*
 * Stores rows in blocks and keeps blocks_, starts_ and size_ in step. Reads by index go through
 * place(), which turns a row number into a block and an offset. push_back() opens a block when the
 * last one is full, and insert() splits one that has grown past the limit.
 */
#include "model/sheet/sheet_rows.h"

#include <algorithm>

namespace neska {

SheetRows::Place SheetRows::place(size_t i) const {
    // The last block that starts at or before i.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    // With starts {0, 512}, row 600 gives block 1, offset 88. The first start is 0, so the step
    // back is valid as long as there is a row.
    const size_t block = static_cast<size_t>(it - starts_.begin()) - 1;
    return {block, i - starts_[block]};
}

const SheetRow& SheetRows::operator[](size_t i) const { return at(place(i)); }

std::vector<SheetRow> SheetRows::toVector() const {
    std::vector<SheetRow> out;
    out.reserve(size_);
    for (const auto& block : blocks_) out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool SheetRows::operator==(const SheetRows& o) const {
    // The sizes are compared first because std::equal takes its length from this side alone. The
    // rows are walked in order, so two lists cut into different blocks can still be equal.
    return size_ == o.size_ && std::equal(begin(), end(), o.begin());
}

void SheetRows::clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
}

void SheetRows::push_back(SheetRow row) {
    if (blocks_.empty() || blocks_.back().size() >= kBlockRows) {
        // A small sheet keeps a small first block; a big one fills whole blocks.
        const bool first = blocks_.empty();
        blocks_.emplace_back();
        if (!first) blocks_.back().reserve(kBlockRows);
        // size_ is not raised yet, so it is the index of the row about to be added.
        starts_.push_back(size_);
    }
    blocks_.back().push_back(std::move(row));
    ++size_;
}

void SheetRows::insert(Place p, SheetRow row) {
    if (p.block >= blocks_.size()) {
        push_back(std::move(row));
        return;
    }
    std::vector<SheetRow>& block = blocks_[p.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(p.offset), std::move(row));
    ++size_;
    // Shifted before the split, which adds no row: an insert into block 0 turns {0, 512, 1024}
    // into {0, 513, 1025}, and the split then gives {0, 256, 513, 1025}.
    for (size_t b = p.block + 1; b < starts_.size(); ++b) ++starts_[b];
    if (block.size() <= kBlockRows) return;
    // A full block splits in two halves, each with room to grow.
    const size_t half = block.size() / 2;
    std::vector<SheetRow> upper;
    upper.reserve(kBlockRows);
    std::move(block.begin() + static_cast<std::ptrdiff_t>(half), block.end(), std::back_inserter(upper));
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(half), block.end());
    const size_t upperStart = starts_[p.block] + half;
    // This can move the blocks in memory, so the reference named block must not be used from here
    // on.
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(p.block) + 1, std::move(upper));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(p.block) + 1, upperStart);
}

}  // namespace neska
