/*
 * Gives each test a folder holding eight journals and one customer, plus helpers that save further
 * records and read them back. Records build on each other: a document names the customer saved in
 * SetUp, and a row copies its keys from a document that was saved before it. A save answers an
 * empty string on success, and the helpers check that answer at once, so a bad seed shows up where
 * it is made. The remaining helpers press a button's handler and reduce a list of controls to the
 * strings a test compares.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska::doc_ops_fixture {

// Filled by position in SetUp, so the order of the members matters: {"SD", "SD", false, "W2",
// "SO"} has to spell out the VAT flag and the warehouse to reach the last member.
struct JournalShape {
    std::string id;
    std::string type;
    bool vatIncluded = false;
    std::string warehouse = "W1";
    // Stays empty except for "BL" and "SD", which name the order journals "OR" and "SO" here.
    std::string journalIdOrder{};
};

// A local-only folder with the journals of a sales chain: "OF" offers, "OR" orders, "BL"
// deliveries (of OR), "VF" invoices; "BLT", "VFT" VAT-included; "SO", "SD" a supplier's.
class DocOpsTest : public test::FolderTest {
protected:
    // The base class goes first because the saves below need its folder. A failed journal is
    // reported and the loop goes on.
    void SetUp() override {
        test::FolderTest::SetUp();
        for (const JournalShape& j : std::vector<JournalShape>{{"OF", "CP"},
                                                               {"OR", "CO"},
                                                               {"BL", "CD", false, "W1", "OR"},
                                                               {"VF", "CI"},
                                                               {"BLT", "CD", true},
                                                               {"VFT", "CI", true},
                                                               {"SO", "SO"},
                                                               {"SD", "SD", false, "W2", "SO"}})
            journal(j);
        // The same id, code and name are written into the documents made by doc(), so those always
        // point at a customer that exists.
        ThirdParty t;
        t.thirdPartyId = "C1";
        t.thirdPartyCode = "C1";
        t.name = "Garage Dupont";
        t.sysUId = "uid-ops-tp-C1";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }

    // Returns the record, so it checks with EXPECT_EQ: the ASSERT macros return without a value
    // and compile only in void functions.
    static Journal journal(const JournalShape& s) {
        Journal j;
        j.journalId = s.id;
        j.name = "Journal " + s.id;
        j.names = {"Journal " + s.id};
        j.type = s.type;
        j.isVatIncluded = s.vatIncluded;
        j.warehouseCode = s.warehouse;
        j.journalIdOrder = s.journalIdOrder;
        j.sysUId = "uid-ops-jnl-" + s.id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    // A unit of the lookup table "UNIT" with its decimals.
    static void unit(const std::string& code, double decimals) {
        // The table is picked by the "UNIT" given to the LDAO that saves, not by a field set on
        // the record here. The decimals go in as the first numeric value.
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas = {code};
        c.valueNumerics = {decimals};
        ASSERT_EQ(LookupCodeLDAO("UNIT").save(c), "");
    }
    // With the defaults the item has neither unit nor size grid; a test that needs them saves them
    // with unit() and grid() and passes their ids.
    static void item(const std::string& id, const std::string& unitCode = "", const std::string& grid = "") {
        Item i;
        i.itemId = id;
        i.names = {"Item " + id};
        i.unit = unitCode;
        i.sizeGridId = grid;
        i.stockMethod = 1;
        i.sysUId = "uid-ops-item-" + id;
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
    }
    static void grid(const std::string& id, std::vector<std::string> sizes) {
        SizeGrid g;
        g.sizeGridId = id;
        g.sizes = std::move(sizes);
        g.sysUId = "uid-ops-grid-" + id;
        ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    }
    // The total and the quantities per size are stored as given; nothing here adds up qtys to
    // check it against qty.
    static void stock(const std::string& itemId, const std::string& warehouse, double qty,
                      std::vector<double> qtys = {}) {
        Inventory s;
        s.itemId = itemId;
        s.warehouseCode = warehouse;
        s.stockQty = qty;
        s.stockQtys = std::move(qtys);
        // Item and warehouse together make the id, so one item can have a stock record in each
        // warehouse without two records sharing a sysUId.
        s.sysUId = "uid-ops-stk-" + itemId + "-" + warehouse;
        ASSERT_EQ(InventoryLDAO::justSaveSync(s), "");
    }
    static Doc doc(const std::string& journalId, const std::string& type, std::int64_t number) {
        // Lives as long as the test program, not the test, so ids never repeat between tests. The
        // third document made gets "OPS3" and "REF-3" whichever test makes it; compare with the
        // returned record rather than with a fixed id.
        static int made = 0;
        ++made;
        Doc d;
        d.docId = "OPS" + std::to_string(made);
        d.sysUId = "uid-ops-doc-" + std::to_string(made);
        d.journalId = journalId;
        d.journalType = type;
        d.number = number;
        // A fixed local date and time, which keeps texts that contain it the same from run to run.
        d.date = DateTime::local(2025, 3, 4, 10, 0);
        d.thirdPartyId = "C1";
        d.thirdPartyCode = "C1";
        d.thirdPartyName = "Garage Dupont";
        d.yourReference = "REF-" + std::to_string(made);
        // The local id is not set above; row() and stored() read it from the returned document, so
        // they depend on what this save leaves in it.
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    // A row of the document: the ordered quantity, and per size when qtys is given.
    static DocRow row(const Doc& d, int order, const std::string& itemId, double qty, double dlv = 0,
                      std::vector<double> qtys = {}, std::vector<double> dlvs = {}) {
        DocRow r;
        // The link to the document is its local id, so d must come from doc() or stored(), not be
        // a fresh record. Journal, type, number and date are copied as they stand now; a later
        // change to the document does not reach the row.
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.journalType = d.journalType;
        r.number = d.number;
        r.date = d.date;
        r.rowOrder = order;
        r.itemId = itemId;
        r.name = "Item " + itemId;
        r.qty = qty;
        r.dlv = dlv;
        // Per-size lists are independent of the totals: a test on sizes passes both, with the
        // sizes adding up to qty and dlv if it wants them consistent.
        r.qtys = std::move(qtys);
        r.dlvs = std::move(dlvs);
        r.unitPrice = 10;
        // Document and order make the row id, as in "OPS3-R1", so two rows of one document need
        // different orders.
        r.docRowId = d.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-ops-row-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        return r;
    }
    // The id must belong to a saved document, as the result is dereferenced directly.
    static Doc stored(std::int64_t id) { return *test::must(DocLDAO::getSync(id)); }
    static std::int64_t docCount() { return test::must(DocLDAO::countAll()); }
    static std::vector<DocRow> rowsOf(const Doc& d) { return test::must(DocRowLDAO::getListOfDoc(d)); }

    // What the button's handler answers, run to its end; none while it waits on the page.
    static std::optional<std::string> press(const GenControls& controls, const std::string& fieldName,
                                            test::RecordingPageHost& host) {
        const GenControlPtr button = Field::getControl(controls, fieldName);
        EXPECT_TRUE(button && button->validate) << fieldName;
        // EXPECT_TRUE reports but does not stop, so this return keeps a missing button or handler
        // from being called.
        if (!button || !button->validate) return std::nullopt;
        test::SharedAnswer<std::string> answer;
        // The handler is started without waiting for it, and its result lands in the shared
        // answer. A handler suspended on a page therefore leaves the answer empty, and the test
        // can look at the host before letting it continue. An error escaping the handler becomes a
        // test failure.
        spawn(test::keepAnswer(button->validate(controls, host.ref()), answer),
              [](const std::string& e) { ADD_FAILURE() << e; });
        return answer.get();
    }
    static std::vector<std::string> namesOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls) out.push_back(c->fieldName);
        return out;
    }
    static std::vector<std::string> textsOf(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c->controlType == GenControlType::text) out.push_back(c->label);
        return out;
    }
};

}  // namespace neska::doc_ops_fixture
