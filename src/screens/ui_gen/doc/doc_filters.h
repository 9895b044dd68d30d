#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace neska {

// One filter of the document list: the documents linked to one document.
struct DocFilter {
    bool isLinkedDoc = true;
    std::string label;
    // Local id of the document whose linked documents are listed.
    std::int64_t docId = 0;
};

// The linked-document filters of the document list, in the order they were added, and the one
// that is current (-1: none). An index outside the list is refused as a text, never thrown, so
// that a stale tap (a filter removed meanwhile) cannot end the screen.
class DocFilters {
public:
    static constexpr const char* kIndexOutOfRange = "Index out of range";

    const std::vector<DocFilter>& filters() const { return filters_; }
    int index() const { return index_; }
    bool empty() const { return filters_.empty(); }
    std::size_t size() const { return filters_.size(); }
    // The current filter; null when there is none.
    const DocFilter* current() const;

    // "" or kIndexOutOfRange (then nothing changes).
    [[nodiscard]] std::string setIndex(int i);
    // Removes filter i. The current filter stays current when another one goes; when it goes
    // itself, the one after it becomes current, or the one before it when it was the last (-1 when
    // none is left). "" or kIndexOutOfRange (then nothing changes).
    [[nodiscard]] std::string removeAt(int i);
    // A filter of that document takes the label and becomes current; otherwise a new one is
    // appended and becomes current.
    void addLinkedDoc(std::string label, std::int64_t docId);

private:
    bool inRange(int i) const { return i >= 0 && static_cast<std::size_t>(i) < filters_.size(); }

    std::vector<DocFilter> filters_;
    int index_ = -1;
};

}  // namespace neska
