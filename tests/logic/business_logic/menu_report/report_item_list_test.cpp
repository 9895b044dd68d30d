/*
 * Runs the item list report over a few stored items and compares the sheet read back from the
 * store, the titles and the counters with literal values. The items are saved directly, then the
 * fixture runs the report in place and turns each cell into text. One set of items serves three
 * runs in a row, so a run must leave the items unchanged for the later expectations to hold.
 */
#include "logic/business_logic/menu_report/report_item_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "logic/business_logic/menu_report/report_fixture.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"

namespace neska {
namespace {

using Sheet = std::vector<std::vector<std::string>>;

class ReportItemListTest : public test::ReportFixture {
protected:
    static void addItem(const std::string& code, const std::string& name, double sale, double final_,
                        bool hidden = false, bool deleted = false) {
        // The unique id takes a number of its own because one item is stored with an empty code.
        static int n = 0;
        Item i;
        i.itemId = code;
        i.names = {name};
        i.salePrice = sale;
        i.finalPrice = final_;
        i.isHidden = hidden;
        i.deleted = deleted;
        i.sysUId = "uid-item-list-" + std::to_string(++n);
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
    }
};

TEST_F(ReportItemListTest, ListsTheCatalogueInCodeOrderLeavingOutDeletedUncodedAndHiddenUnlessAsked) {
    addItem("B1", "Blouse", 20, 24.2);
    addItem("A2", "Apron", 7.5, 9.08, true);
    addItem("", "Without code", 1, 1.21);
    addItem("A1", "Anorak", 100, 121);
    addItem("C1", "Coat", 50, 60.5, false, true);
    addItem("C2", "Coat", 60, 72.6, true, true);
    struct Case {
        std::any withInsleep;
        Sheet rows;
    };
    const Sheet visible = {{"A1", "Anorak", "100.00", "121.00"}, {"B1", "Blouse", "20.00", "24.20"}};
    // Asking for hidden items adds A2 alone: C2 is hidden too, but it is also deleted. Prices show
    // with two decimals, so 7.5 reads 7.50.
    const Sheet all = {
        {"A1", "Anorak", "100.00", "121.00"}, {"A2", "Apron", "7.50", "9.08"}, {"B1", "Blouse", "20.00", "24.20"}};
    for (const Case& c : std::vector<Case>{{std::any(), visible}, {false, visible}, {true, all}}) {
        IsolateArgs args;
        // The empty any leaves the parameter out of the arguments, which must give the same sheet
        // as false.
        if (c.withInsleep.has_value()) args["withInsleep"] = c.withInsleep;
        const ProcessBL run = runInPlace(ReportItemList::definition(), args);
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        EXPECT_EQ(run.titles, (std::vector<std::string>{"Id", "Name", "Saleprice", "Finalprice"}));
        EXPECT_EQ(storedSheet(run), c.rows);
        EXPECT_EQ(run.rowCount, static_cast<int64_t>(c.rows.size()));
        // The four items not deleted, the one without code and a hidden one included.
        EXPECT_EQ(run.subStepCount, 4);
        EXPECT_EQ(run.subStep, 4);
    }
}

TEST_F(ReportItemListTest, OnlyDeletedItemsGiveNoData) {
    addItem("C1", "Coat", 50, 60.5, false, true);
    const ProcessBL run = runInPlace(ReportItemList::definition(), {{"withInsleep", true}});
    // A run that finds no item to read ends with status 5, not with status 2 and an empty sheet.
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.resultSummary, "no data");
    EXPECT_TRUE(run.titles.empty());
    EXPECT_TRUE(storedSheet(run).empty());
}

}  // namespace
}  // namespace neska
