#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "item_screen_fixture.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"

namespace neska {
namespace item_list_paging_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;

// The end of the flow, shared with it: a flow that does not end at once may end after the caller.
Task<void> pagingNoteEnd(Task<void> flow, std::shared_ptr<bool> done) {
    co_await std::move(flow);
    *done = true;
}

// A flow of the list over the local folder ends at once.
void run(Task<void> flow) {
    auto done = std::make_shared<bool>(false);
    spawn(pagingNoteEnd(std::move(flow), done), [](const std::string& error) { ADD_FAILURE() << error; });
    EXPECT_TRUE(*done) << "the flow did not end at once";
}

// The item lists (the item screen and the point of sale's) paged as a list page pages them: by
// the key of the last card shown.
class ItemListPagingTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        option("ART_SALE_PRICE", true);
        GenListForm::registerForm(std::make_shared<UiGenPos>());
        // 47 live items whose codes come three at a time (one twice), not in the order they were
        // stored, so that the ties cross the pages' ends (rows 18 to 20 and 39 to 41 share a
        // code); hidden and deleted ones between them.
        for (int i = 0; i < 47; ++i) {
            const int code = (i * 7) % 16;
            const std::string text = std::string(code < 10 ? "K0" : "K") + std::to_string(code);
            const Item stored = storeItem({.itemId = text, .name = "Shirt " + std::to_string(i)});
            live.emplace_back(stored.itemId, stored.id);
            if (i % 9 == 4) storeItem({.itemId = text, .name = "Shirt hidden", .isHidden = true});
            if (i % 11 == 5) storeItem({.itemId = text, .name = "Shirt deleted", .deleted = true});
        }
        std::sort(live.begin(), live.end());
    }

    std::shared_ptr<ListFetchController> listOf(const std::string& screenName) {
        ListSource s;
        s.controller = std::make_shared<GenControllerImpl>();
        s.arguments.tableName = screenName;
        s.fieldName = "list_control1";
        s.hasSearchField = s.controller->genGetProperty(screenName).listSearch;
        s.screen = ScreenMetrics{1200, 900};
        auto list = std::make_shared<ListFetchController>(std::move(s));
        list->setPage(host.ref());
        return list;
    }

    // The list loaded and scrolled to its end, page by page.
    std::vector<std::int64_t> scrolled(const std::shared_ptr<ListFetchController>& list, const std::string& search) {
        run(ListFetchController::loadData(list));
        if (!search.empty()) run(ListFetchController::search(list, search));
        for (int page = 0; page < 10 && !list->atEnd(); ++page) run(ListFetchController::loadMore(list));
        std::vector<std::int64_t> ids;
        for (const GenCardPtr& card : list->cards()) ids.push_back(card ? card->objectId : -1);
        return ids;
    }

    // What the screen answers page by page at offsets, as it did before the key.
    std::vector<std::int64_t> byOffset(const std::string& screenName, const std::string& search) {
        std::shared_ptr<GenListForm> form = GenListForm::get(screenName);
        std::vector<std::int64_t> ids;
        for (int offset = 0;; offset += 20) {
            GenRequest r;
            r.filter = search;
            r.offset = offset;
            r.count = 20;
            const GenCards cards = answerOf(form->genListGetCards(r));
            for (const GenCardPtr& card : cards) ids.push_back(card->objectId);
            if (cards.size() < 20) break;
        }
        return ids;
    }

    std::vector<std::int64_t> liveIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& [code, id] : live) ids.push_back(id);
        return ids;
    }

    // (code, local id) of the items listed, in the list's order.
    std::vector<std::pair<std::string, std::int64_t>> live;
    test::RecordingPageHost host;
};

TEST_F(ItemListPagingTest, PagesByKeyGiveTheRowsOfTheOffsetsTiesAcrossThePagesIncluded) {
    const struct {
        const char* screen;
        const char* search;
    } cases[] = {{"Item", ""}, {"Item", "shirt"}, {"Pos", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " \"" + c.search + "\"");
        const std::vector<std::int64_t> expected = byOffset(c.screen, c.search);
        EXPECT_EQ(expected, liveIds());
        const std::vector<std::int64_t> shown = scrolled(listOf(c.screen), c.search);
        EXPECT_EQ(shown, expected);
    }
}

// Proof that the next page follows the last card and not a count: an item stored in front of
// everything between two pages neither repeats the last card shown nor hides the one after it.
TEST_F(ItemListPagingTest, AnItemStoredInFrontBetweenTwoPagesShiftsNothing) {
    for (const char* name : {"Item", "Pos"}) {
        SCOPED_TRACE(name);
        const std::vector<std::int64_t> expected = byOffset(name, "");
        std::shared_ptr<ListFetchController> list = listOf(name);
        run(ListFetchController::loadData(list));
        ASSERT_EQ(list->size(), 20u);
        storeItem({.itemId = std::string("A0") + name, .name = "Shirt in front"});
        run(ListFetchController::loadMore(list));
        run(ListFetchController::loadMore(list));
        run(ListFetchController::loadMore(list));
        std::vector<std::int64_t> shown;
        for (const GenCardPtr& card : list->cards()) shown.push_back(card->objectId);
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(list->atEnd());
    }
}

// A page asked at an offset the list did not reach by itself (no card before it known) is read by
// offset, as before.
TEST_F(ItemListPagingTest, AnOffsetWithoutAKnownCardBeforeItReadsByOffset) {
    std::shared_ptr<ListFetchController> list = listOf("Item");
    run(ListFetchController::fetchCards(list, "", 20));
    std::vector<std::int64_t> shown;
    for (const GenCardPtr& card : list->cards()) shown.push_back(card->objectId);
    const std::vector<std::int64_t> all = liveIds();
    EXPECT_EQ(shown, std::vector<std::int64_t>(all.begin() + 20, all.begin() + 40));
}

}  // namespace item_list_paging_test
}  // namespace neska
