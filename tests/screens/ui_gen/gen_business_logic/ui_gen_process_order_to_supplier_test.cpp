/*
 * Drives the order-to-supplier review, its parameter form and the browse launcher as a user would,
 * then compares labels, answers and stored records. Requests go through answerOf to get controls
 * or cards, and a control's validate handler stands for a press or an edit. The form is built on
 * the same review object that the tests query, so saved filters and the chosen journal are visible
 * there. Most cases first compute records with computeAll, since the cards are drawn from what
 * that run stored.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/background_worker.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/business_logic/menu_process/order_to_supplier_lock.h"
#include "logic/business_logic/menu_process/order_to_supplier_fixture.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/use.h"
#include "model/om_api/lookup_code.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_bl.h"
#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "model/sheet/neska_sheet.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier_param.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::answerOf;
using test::must;

// Every control of a card, column after column.
GenControls controlsOf(const GenCardPtr& card) {
    GenControls out;
    for (const GenCardColumn& column : card->columns)
        for (const GenControlPtr& c : column.controls) {
            // A control may hold a card of its own. Its inner controls follow it directly, at
            // whatever depth, so lookups by field name or label also reach nested ones.
            out.push_back(c);
            if (c->genCard)
                for (const GenControlPtr& inner : controlsOf(c->genCard)) out.push_back(inner);
        }
    return out;
}

// The "|" after each label keeps a searched text from matching across two neighbouring controls.
// Labels are collected here, not values.
std::string allText(const GenControls& controls) {
    std::string out;
    for (const GenControlPtr& c : controls) out += c->label + "|";
    return out;
}

// Shared setting for the review tests: both stock and order options on, one warehouse W1, and a
// review with its parameter form. Tests that need other options or more warehouses change them
// after this.
class OrderReviewTest : public test::OrderToSupplierFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, as the options and warehouses below are stored in what it
        // prepares.
        OrderToSupplierFixture::SetUp();
        ASSERT_EQ(Use::save("STOCK", true), "");
        ASSERT_EQ(Use::save("ORDER", true), "");
        warehouses({{"W1"}});
        review = std::make_shared<UiGenProcessOrderToSupplier>();
        // The form keeps working on this same review, which is how a test can save in one and look
        // at the result in the other.
        params = std::make_shared<UiGenProcessOrderToSupplierParam>(review);
    }

    // Asks anew at each call, so a test can compare the summary before and after a computation.
    GenControls firstControls() {
        GenRequest r;
        r.context = host.ref();
        return answerOf(review->genListFirstControls(r));
    }
    // The defaults ask for the first page of 20 cards. An offset of 20 therefore asks for the page
    // after it.
    GenCards cards(const std::string& filter = {}, int offset = 0, int count = 20) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        r.context = host.ref();
        return answerOf(review->genListGetCards(r));
    }
    // Looks for the id as a part of any label on the first page, so pick ids that no earlier
    // card's text contains. A miss is recorded as a failure and gives null, without ending the
    // test.
    GenCardPtr cardOf(const std::string& itemId) {
        for (const GenCardPtr& c : cards())
            if (allText(controlsOf(c)).find(itemId) != std::string::npos) return c;
        ADD_FAILURE() << "no card of " << itemId;
        return nullptr;
    }
    // Takes the id of the ItemOrder record, which is also a card's objectId, not the id of the
    // item.
    GenControls preview(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.context = host.ref();
        return answerOf(review->genPreviewGetControls(r));
    }
    GenControls paramControls() {
        GenRequest r;
        r.context = host.ref();
        return answerOf(params->genFormGetControls(r));
    }
    // Runs the control's handler with the whole control set, so values must be set beforehand. The
    // answer is either a page command such as "{CMD:REFRESH}" or a message to the user. A missing
    // control or handler is recorded as a failure and gives an empty string.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->validate) << fieldName;
        if (!c || !c->validate) return {};
        return answerOf(c->validate(controls, host.ref()));
    }
    // Reads the record from the store again, so a check made on it proves that a change was saved
    // and not just shown. value() throws when no such record exists.
    static ItemOrder stored(std::int64_t id) { return must(ItemOrderLDAO::getSync(id)).value(); }

    test::RecordingPageHost host;
    std::shared_ptr<UiGenProcessOrderToSupplier> review;
    std::shared_ptr<UiGenProcessOrderToSupplierParam> params;
};

TEST_F(OrderReviewTest, TheSummaryAsksForAFirstComputationThenShowsTheLastOneWithItsFilters) {
    // The summary is a card held by the first control, hence the step through genCard. It is
    // turned into text now, before computeAll changes the state.
    const std::string before = allText(controlsOf(firstControls().front()->genCard));
    EXPECT_NE(before.find("No computing has been done yet."), std::string::npos) << before;
    EXPECT_EQ(before.find("Last computing"), std::string::npos);
    EXPECT_EQ(firstControls().front()->childTableName, "process.OrderToSupplierParam");

    item("A", 5);
    stock("A", "W1", 1);
    ASSERT_EQ(computeAll().status, 2);
    const std::string after = allText(controlsOf(firstControls().front()->genCard));
    EXPECT_NE(after.find("Last computing: "), std::string::npos) << after;
    EXPECT_NE(after.find("(all)"), std::string::npos) << after;
    EXPECT_NE(after.find("No filter"), std::string::npos) << after;
    EXPECT_NE(after.find("Create orders in journal ???"), std::string::npos) << after;
}

TEST_F(OrderReviewTest, CardsShowTheirTableAsTheOrderOptionSaysAndTheWarehouseSum) {
    warehouses({{"W2"}});
    // Two warehouses with back orders not split by warehouse is the case in which the card must
    // end with a sum line.
    backOrdersByWarehouse(false);
    item("A", 10);
    stock("A", "W1", 2);
    stock("A", "W2", 3);
    ASSERT_EQ(computeAll().status, 2);
    GenControls shown = controlsOf(cardOf("A"));
    const std::string text = allText(shown);
    EXPECT_NE(text.find("cus"), std::string::npos) << text;
    EXPECT_NE(text.find("sup"), std::string::npos);
    bool sum = false;
    // Each "wh#" control overwrites the flag, so it is the last one that must carry the sum label.
    // rfind with position 0 tests for a prefix.
    for (const GenControlPtr& c : shown)
        if (c->fieldName.rfind("wh#", 0) == 0) sum = c->label == "\xE2\x88\x91 <-";
    EXPECT_TRUE(sum) << text;
    // The table's cells are padded to line up: a font the window has, of one width.
    for (const GenControlPtr& c : shown)
        if (c->label.find("stk") != std::string::npos) {
            // Both the style and its font family can be absent, so they are checked before the
            // dereference below.
            ASSERT_TRUE(c->textStyle && c->textStyle->fontFamily);
            EXPECT_EQ(*c->textStyle->fontFamily, kFixedFontFamily);
        }

    // No new computation follows: the same records must be drawn without the customer and supplier
    // columns as soon as the option is off.
    ASSERT_EQ(Use::save("ORDER", false), "");
    const std::string off = allText(controlsOf(cardOf("A")));
    EXPECT_EQ(off.find("cus"), std::string::npos) << off;
    for (const char* label : {"stk", "fut", "min", "ORD"}) EXPECT_NE(off.find(label), std::string::npos) << label;
}

TEST_F(OrderReviewTest, PlusAndMinusChangeTheStoredQuantityAndMinusStopsAtZero) {
    item("A", 5);
    ASSERT_EQ(computeAll().status, 2);
    GenCardPtr card = cardOf("A");
    ASSERT_TRUE(card);
    ItemOrder record = stored(card->objectId);
    // A fraction separates what is stored from what is shown: 2.5 is displayed as "3", yet the
    // plus button must add to 2.5 and store 3.5, not 4.
    record.orderQty = 2.5;
    ASSERT_EQ(ItemOrderLDAO::saveSync(record), "");
    GenControls shown = controlsOf(cardOf("A"));
    const std::string id = std::to_string(record.id);
    EXPECT_EQ(Field::getControl(shown, "order#" + id)->label, "3");

    EXPECT_EQ(press(shown, "inc#" + id), "{CMD:UPDATE_SINGLE_GEN_CARD}");
    EXPECT_DOUBLE_EQ(stored(record.id).orderQty, 3.5);
    // The same control set is inspected again without a reload, so the handler must have updated
    // the label in place.
    EXPECT_EQ(Field::getControl(shown, "order#" + id)->label, "4");

    // One press more than needed: from 3.5 the steps give 2.5, 1.5, 0.5, then 0 instead of -0.5,
    // and the fifth press stays at 0. A zero quantity is shown as an empty label.
    for (int i = 0; i < 5; ++i) press(shown, "dec#" + id);
    EXPECT_DOUBLE_EQ(stored(record.id).orderQty, 0.0);
    EXPECT_EQ(Field::getControl(shown, "order#" + id)->label, "");
}

TEST_F(OrderReviewTest, AnIntegerSizeFieldStoresLettersAsZeroAndRefusesANegativeValue) {
    sizes();
    item("S", 0, 0, "G3");
    // The total minimum 6 is spread over three sizes as 2 + 2 + 2.
    minStock("S", "W1", 6, 0, {2, 2, 2});
    ASSERT_EQ(computeAll().status, 2);
    GenCardPtr card = cardOf("S");
    ASSERT_TRUE(card);
    // An item with sizes has no plus button on its card, because its quantity is the sum of its
    // sizes. The sizes are edited in the preview instead.
    EXPECT_FALSE(Field::getControl(controlsOf(card), "inc#" + std::to_string(card->objectId)));
    GenControls shown = preview(card->objectId);
    ASSERT_TRUE(Field::getControl(shown, "sizeO#02")) << allText(shown);
    // The field number matches the index in orderQtys, counted from 0: "sizeO#01" is the second
    // size, at(1).
    const double before = stored(card->objectId).orderQtys.at(1);

    Field::stringSet(shown, "-1", "sizeO#01");
    // The refusal comes back as a message instead of a command, and the stored quantity must stay
    // as it was.
    EXPECT_EQ(press(shown, "sizeO#01"), "< 0 !!");
    EXPECT_DOUBLE_EQ(stored(card->objectId).orderQtys.at(1), before);

    Field::stringSet(shown, "abc", "sizeO#01");
    EXPECT_EQ(press(shown, "sizeO#01"), "{CMD:REFRESH}");
    const ItemOrder after = stored(card->objectId);
    EXPECT_DOUBLE_EQ(after.orderQtys.at(1), 0.0);
    // The total has to follow each size edit. With the second size now 0, it equals the first plus
    // the third.
    EXPECT_DOUBLE_EQ(after.orderQty, after.orderQtys.at(0) + after.orderQtys.at(2));
}

TEST_F(OrderReviewTest, ARecordWhoseItemIsGoneKeepsItsCodesAndButtonsAndThePreviewSaysSo) {
    item("A", 5);
    ASSERT_EQ(computeAll().status, 2);
    ItemOrder gone = stored(cardOf("A")->objectId);
    // Saving under the new-record id adds a second record beside that of A. The save writes the
    // assigned id back into gone, which the lookups below depend on.
    gone.id = kNewRecordId;
    gone.item_id = 987654;
    gone.itemId = "GONE";
    ASSERT_EQ(ItemOrderLDAO::saveSync(gone), "");
    GenCardPtr card = cardOf("GONE");
    ASSERT_TRUE(card);
    const GenControls shown = controlsOf(card);
    EXPECT_TRUE(Field::getControl(shown, "inc#" + std::to_string(gone.id)));
    EXPECT_TRUE(Field::getControl(shown, "dec#" + std::to_string(gone.id)));
    // Two different misses: here the record exists but its item does not, while the next line asks
    // for a record that does not exist. The number in this message is the record's id, not
    // item_id.
    EXPECT_NE(allText(preview(gone.id)).find("Item " + std::to_string(gone.id) + " not found"), std::string::npos);
    EXPECT_NE(allText(preview(424242)).find("ItemOrder 424242 not found"), std::string::npos);
}

TEST_F(OrderReviewTest, AFirstEmptyPageSaysSoAndALaterOneEndsTheList) {
    const GenCards first = cards();
    // The notice is itself a card, so an empty first page has size 1. Later pages must be really
    // empty, as that is what ends the list.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(allText(controlsOf(first.front())).find("No item to order"), std::string::npos);
    EXPECT_TRUE(cards({}, 20).empty());
}

TEST_F(OrderReviewTest, FirstUseOffersOnlyAFullRecomputeAndKeepsCreateDisabled) {
    // Nothing has been computed in this folder, so there is no result to review or to create
    // orders from: the "no" choice is left out and a full run is preselected.
    const GenControls c = paramControls();
    EXPECT_EQ(Field::dropdownGet(c, "recompute"), "all");
    EXPECT_EQ(Field::getControl(c, "recompute")->dropdownItems->count("no"), 0u);
    EXPECT_EQ(Field::getControl(c, "btnFilters")->label, "Save, recompute all items and review");
    EXPECT_TRUE(Field::getControl(c, "btnCreateOrders")->isReadOnly);
    // Alone in its row, it keeps its half width.
    EXPECT_DOUBLE_EQ(Field::getControl(c, "btnCreateOrders")->widthPercentage, 50);
}

TEST_F(OrderReviewTest, UnchangedParametersOfferCreateUntilAComputeParameterChanges) {
    item("A", 5);
    ASSERT_EQ(computeAll().status, 2);
    // The vector is const, but it holds pointers to shared controls. Handlers can thus change
    // labels, values and the read-only state, and the checks below see it through c.
    const GenControls c = paramControls();
    EXPECT_EQ(Field::dropdownGet(c, "recompute"), "no");
    EXPECT_EQ(Field::getControl(c, "btnFilters")->label, "Review items to order");
    EXPECT_EQ(Field::getControl(c, "btnCreateOrders")->label, "Create orders");
    EXPECT_FALSE(Field::getControl(c, "btnCreateOrders")->isReadOnly);

    // A filter alone leaves the computation as it is.
    Field::setControlValue(c, GenValue(true), "filterShowOnlyToOrder");
    EXPECT_EQ(press(c, "filterShowOnlyToOrder"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(Field::getControl(c, "btnCreateOrders")->isReadOnly);

    // Unlike a filter, the order method changes the computed quantities. The stored result no
    // longer fits the form, so creating is blocked and the recompute choice jumps from "no" to
    // "all".
    Field::setControlValue(c, GenValue(std::string("2")), "newParameters.computeOrderMethod");
    EXPECT_EQ(press(c, "newParameters.computeOrderMethod"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_TRUE(Field::getControl(c, "btnCreateOrders")->isReadOnly);
    EXPECT_EQ(Field::dropdownGet(c, "recompute"), "all");
}

TEST_F(OrderReviewTest, ASupplierFilterReachesTheSummaryAndTheCards) {
    test::storeDocThirdParty("SUPA");
    test::storeDocThirdParty("SUPB");
    item("A", 5, 0, "", "SUPA");
    item("B", 5, 0, "", "SUPB");
    ASSERT_EQ(computeAll().status, 2);
    const GenControls c = paramControls();
    // The lookup field takes the third party's internal id, so the code "SUPA" is translated
    // first.
    Field::lookupSet(c, must(ThirdPartyLDAO::get_idFromThirdPartyIdSync("SUPA")), "filterSupplierThirdPartyIds");
    GenRequest r;
    r.controls = c;
    r.context = host.ref();
    // Saving is what passes the filter on. The cards() call below sends an empty filter in its
    // request, so getting one card out of two can come only from the saved form.
    EXPECT_EQ(answerOf(params->genFormSave(r)), 1);
    const std::string summary = allText(controlsOf(firstControls().front()->genCard));
    EXPECT_NE(summary.find("Supplier 'Name SUPA'"), std::string::npos) << summary;
    const GenCards list = cards();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(allText(controlsOf(list.front())).find("A"), std::string::npos);
}

TEST_F(OrderReviewTest, ARecomputeRunsInTheBackgroundAndIsRefusedWhileAnotherRunHoldsTheLock) {
    item("A", 5);
    const GenControls c = paramControls();
    // The process and its records are read straight after this press, so the background job must
    // have finished by the time the answer is back.
    EXPECT_EQ(press(c, "btnFilters"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(host.backgroundJobs, 1);
    ASSERT_TRUE(must(ProcessLDAO::getLastProcess({ProcessOrderToSupplier::kTaskCode})).has_value());
    EXPECT_EQ(records().size(), 1u);

    // Two signals order the threads: held says that the lock is taken, release lets the other
    // thread leave its scope and give the lock up.
    std::promise<void> held;
    std::promise<void> release;
    std::thread other([&] {
        const OrderToSupplierLock lock;
        held.set_value();
        release.get_future().wait();
    });
    // Without this wait the presses below could come before the other thread has the lock, and
    // would start a real run.
    held.get_future().wait();
    // Start from no records, so that a run going ahead in spite of the refusal would leave some
    // for the last check to find.
    ASSERT_EQ(ItemOrderLDAO::deleteAllSync(), "");
    const GenControls again = paramControls();
    EXPECT_EQ(press(again, "btnFilters"), "This process is already running");
    EXPECT_EQ(press(again, "btnCreateOrders"), "This process is already running");
    release.set_value();
    // The thread refers to both promises on this stack, so it has to end before they go out of
    // scope.
    other.join();
    EXPECT_TRUE(records().empty());
}

TEST_F(OrderReviewTest, CreateMakesTheSupplierOrderThenRecomputesTheOrderedItems) {
    test::storeDocThirdParty("SUPA");
    test::storeJournal("SOR", "SO");
    item("A", 5, 0, "", "SUPA");
    ASSERT_EQ(computeAll().status, 2);
    const GenControls c = paramControls();
    // The journal is chosen in the form, but the review must know it too after the press, as
    // checked below.
    Field::setControlValue(c, GenValue(std::string("SOR")), "createToJournalId");
    EXPECT_EQ(press(c, "btnCreateOrders"), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(host.backgroundJobs, 1);
    EXPECT_EQ(review->createToJournalId, "SOR");
    const ItemOrder after = recordOf("A", "W1");
    // The new order counts as a supplier back order in the recompute.
    EXPECT_DOUBLE_EQ(after.supplierBOqty, 5.0);
    // The minimum is 5 and the new order brings 5, so 5 - 5 = 0 remains to order. Without the
    // recompute the old need would still stand and could be ordered twice.
    EXPECT_DOUBLE_EQ(after.toOrderQty, 0.0);
    EXPECT_TRUE(flagOf("A"));
}

// The browse run of the computation started from the launcher: its sheet's min/max column, and
// "no data" when there is nothing to show.
class OrderBrowseLauncherTest : public test::OrderToSupplierFixture {
protected:
    void SetUp() override {
        OrderToSupplierFixture::SetUp();
        ASSERT_EQ(Use::save("STOCK", true), "");
        // The launcher finds its task by the code passed as parentTableName, so the browse
        // definition must be registered before a form is requested.
        TasksBL::registerTask(ProcessOrderToSupplier::definition(true));
    }
    void TearDown() override {
        // Background work may still use the folder, so it has to end before the base fixture tears
        // it down.
        BackgroundWorker::waitAll();
        OrderToSupplierFixture::TearDown();
    }
    // Plays the whole life of a launcher form: get its controls, press start, then run the timer
    // handler repeatedly until it reports the end. The returned controls carry the final status
    // and the sheet.
    GenControls runToEnd() {
        GenRequest r;
        r.parentTableName = ProcessOrderToSupplier::kTaskCodeBrowse;
        r.context = host.ref();
        GenControls c = answerOf(launcher.genFormGetControls(r));
        GenControlPtr start = Field::getControl(c, "base.start");
        EXPECT_TRUE(start && start->validate);
        if (!start || !start->validate) return c;
        answerOf(start->validate(c, host.ref()));
        // Up to 3000 rounds with a 10 ms pause, about 30 seconds plus the handlers' own time, so a
        // run that hangs fails the test instead of blocking it.
        for (int i = 0; i < 3000; ++i) {
            GenControlPtr timer = Field::getControl(c, "base.timer");
            answerOf(timer->validate(c, host.ref()));
            // A timer value of integer 0 means that the run is over. The type is tested first
            // because the value may hold something else.
            if (timer->value.is<std::int64_t>() && timer->value.get<std::int64_t>() == 0) return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the run did not end";
        return c;
    }

    UiGenBaseBL launcher;
    test::RecordingPageHost host;
};

TEST_F(OrderBrowseLauncherTest, TheSheetShowsMinAndMaxAndAnEmptyFolderEndsWithNoData) {
    // Runs before any item exists. The same launcher is then used again, so a finished run must
    // not hinder the next one.
    const GenControls empty = runToEnd();
    EXPECT_EQ(Field::getControl(empty, "base.status")->label, "no data");

    warehouses({{"W1"}});
    // The three items cover the forms of the cell: minimum and maximum give "5/10", a zero minimum
    // leaves its side blank as "/10", and no maximum gives "5" without a slash.
    item("X1", 5, 10);
    item("X2", 0, 10);
    item("X3", 5);
    const GenControls c = runToEnd();
    GenControlPtr viewer = Field::getControl(c, "base.neskaSheetViewer");
    ASSERT_TRUE(viewer && viewer->neskaSheet) << Field::getControl(c, "base.status")->label;
    std::vector<std::string> minMax;
    // Index 7 is the eighth column, the one with min/max. Shorter rows are skipped, since at(7)
    // would throw on them.
    for (const SheetRow& row : viewer->neskaSheet->data())
        if (row.size() > 7) minMax.push_back(NeskaSheet::cellText(row.at(7)));
    EXPECT_EQ(minMax, (std::vector<std::string>{"5/10", "/10", "5"}));
}

// Needs no folder, hence the plain TEST. Empty or blank text must give no code at all: one empty
// code would be a choice that matches nothing the user picked.
TEST(OrderParamCodes, MultipleChoiceTextsSplitTrimmed) {
    struct Case {
        const char* text;
        std::vector<std::string> codes;
    };
    const Case cases[] = {{"", {}}, {"  ", {}}, {" A , B ", {"A", "B"}}, {"W1", {"W1"}}};
    for (const Case& c : cases) EXPECT_EQ(UiGenProcessOrderToSupplierParam::splitCodes(c.text), c.codes) << c.text;
}

}  // namespace
}  // namespace neska
