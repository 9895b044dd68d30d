#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/services/change_feed.h"

namespace neska {

// The change announcements as the window thread takes them: a list screen subscribes for the
// tables it shows and refreshes the cards of the ids announced (all of them for a whole table).
//
//   ChangeSubscription changes_ = WindowChanges::subscribe({"Item"}, [this](const ChangeSet& set) {
//       if (const TableChanges* items = set.find("Item")) refreshCards(*items);
//   });
//
// Whatever thread commits, the handler runs on the application's thread, queued: only when its
// event loop runs, never inside the save that caused it. The subscription is made and ended on
// that thread; a set still queued when it ends is dropped.
class WindowChanges {
public:
    [[nodiscard]] static ChangeSubscription subscribe(std::vector<std::string> tables,
                                                      std::function<void(const ChangeSet&)> onChanges);
    // The delivery such a subscription uses: queued to the thread of the Qt application object;
    // dropped (and logged) when there is none.
    static ChangeFeed::Deliver queuedOnWindowThread();
};

}  // namespace neska
