/*
 * Keeps a list of filters and the position of the current one in step, so that after each change
 * the position lies inside the list, or is -1 once the list is empty.
 */
#include "screens/ui_gen/doc/doc_filters.h"

#include <utility>

namespace neska {

const DocFilter* DocFilters::current() const { return inRange(index_) ? &filters_[static_cast<std::size_t>(index_)] : nullptr; }

std::string DocFilters::setIndex(int i) {
    if (!inRange(i)) return kIndexOutOfRange;
    index_ = i;
    return "";
}

std::string DocFilters::removeAt(int i) {
    if (!inRange(i)) return kIndexOutOfRange;
    filters_.erase(filters_.begin() + i);
    // The current filter stays current when one before it goes.
    if (i < index_) --index_;
    // Removing the last of three filters while it is current leaves index 2 with size 2, so it
    // drops to 1; removing a sole filter gives 0 - 1 = -1.
    if (index_ >= static_cast<int>(filters_.size())) index_ = static_cast<int>(filters_.size()) - 1;
    return "";
}

void DocFilters::addLinkedDoc(std::string label, std::int64_t docId) {
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        if (filters_[i].isLinkedDoc && filters_[i].docId == docId) {
            filters_[i].label = std::move(label);
            index_ = static_cast<int>(i);
            return;
        }
    }
    filters_.push_back(DocFilter{true, std::move(label), docId});
    index_ = static_cast<int>(filters_.size()) - 1;
}

}  // namespace neska
