/*
 * Checks the lists built over stored documents: open deliveries and orders, suspended tickets,
 * lists by ids, the paged and searched journal list, the Peppol work lists, the filter-map list
 * and the orders behind an invoice. The fixture stores heads and rows through the data-access
 * classes and reduces results to docIds, compared in order or as a set where order is not the
 * point. Paging is checked by agreement, with key pages, offset pages and the unpaged list having
 * to give the same documents. Tests depending on the user or the Peppol start date set that shared
 * state before they query. A few tests write raw SQL to load many records or to change the table
 * behind the data-access classes.
 */
#include "store/dao_client/doc_list_ldao.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/access_right.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/doc_list_sdao.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/objectdb_dao/doc_list_idao.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Stored documents share one customer and one date unless a test edits them, so a search for
// "customer" matches them all and a test changes just the field it is about. The sysUId comes from
// the docId, which must therefore be unique within a test.
class DocListTest : public test::FolderTest {
protected:
    // A document head stored as it is, numbered and dated unless changed by `edit`.
    template <typename Edit>
    static Doc docListStore(const std::string& docId, const std::string& journalId, const std::string& type,
                            Edit edit) {
        Doc doc;
        doc.docId = docId;
        doc.journalId = journalId;
        doc.journalType = type;
        doc.number = ++docListNumber;
        doc.thirdPartyId = "TP1";
        doc.thirdPartyName = "Customer one";
        doc.date = DateTime::local(2025, 3, 4, 10, 0);
        doc.sysUId = "uid-dl-" + docId;
        // Runs after the defaults and before the save, so an edit can override any of them, the
        // running number included: setting it to 0 stores an unnumbered document.
        edit(doc);
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        // The returned document carries the local id given by the save. Rows are attached through
        // that id, and the by-ids tests collect it.
        return doc;
    }
    static Doc docListStore(const std::string& docId, const std::string& journalId, const std::string& type) {
        return docListStore(docId, journalId, type, [](Doc&) {});
    }
    // A stored row of the document, linked to `from` when given.
    static DocRow docListRow(const Doc& doc, const std::string& docRowId, const std::string& from = "") {
        // Journal, number and type are copied from the document as it is now, so rows should be
        // added after the head has its final values. The row order rises over all documents, which
        // keeps rows in the order in which they were stored.
        DocRow row;
        row.docRowId = docRowId;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.journalType = doc.journalType;
        row.rowOrder = ++docListRowOrder;
        row.itemId = "BOX";
        row.qty = 1;
        row.docRowId2 = from;
        row.sysUId = "uid-dlr-" + docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
    static std::vector<std::string> docListIds(const std::vector<Doc>& docs) {
        std::vector<std::string> out;
        for (const Doc& d : docs) out.push_back(d.docId);
        return out;
    }
    // Used where the contents matter but the order doesn't. A duplicate in the list would vanish
    // here, so tests about paging compare the ordered ids instead.
    static std::set<std::string> docListIdSet(const std::vector<Doc>& docs) {
        std::vector<std::string> v = docListIds(docs);
        return {v.begin(), v.end()};
    }

    // Both counters run on from test to test, so expected numbers are taken from the stored
    // document, as in o1.number, and never written as literals.
    static inline int64_t docListNumber = 0;
    static inline int64_t docListRowOrder = 0;
};

// --- Open deliveries and orders ---

TEST_F(DocListTest, OpenDeliveriesKeepOnlyOpenOnesAndFollowTheSelection) {
    // A and B differ in selection, journal, customer and date, so any single filter can tell them
    // apart.
    docListStore("A", "DLV", "CD", [](Doc& d) { d.isSelected = true; });
    docListStore("B", "DLV2", "CD", [](Doc& d) {
        d.thirdPartyId = "TP2";
        d.date = DateTime::local(2025, 4, 10, 9, 0);
    });
    // Not open: transformed, not numbered, being edited, closed, point of sale, deleted; not a delivery.
    docListStore("X-transformed", "DLV", "CD", [](Doc& d) { d.journalId2 = "INV"; d.number2 = 4; });
    docListStore("X-unnumbered", "DLV", "CD", [](Doc& d) { d.number = 0; });
    docListStore("X-editing", "DLV", "CD", [](Doc& d) { d.isEditing = true; });
    docListStore("X-closed", "DLV", "CD", [](Doc& d) { d.isClosed = 1; });
    docListStore("X-pos", "DLV", "CD", [](Doc& d) { d.posOperation = "TB"; });
    docListStore("X-deleted", "DLV", "CD", [](Doc& d) { d.deleted = true; });
    docListStore("X-order", "ORD", "CO");
    docListStore("X-invoice", "INV", "CI");

    struct Case {
        const char* what;
        std::optional<DocSelectFilter> filter;
        std::set<std::string> expected;
    };
    // Conditions are combined with "and": B is in DLV2 but not selected, so asking for both gives
    // nothing. The empty range runs from 5 March to 1 April, between A on 4 March and B on 10
    // April, while the inclusive cases use the exact moment of one document.
    const std::vector<Case> cases = {
        {"no filter", std::nullopt, {"A", "B"}},
        {"empty filter", DocSelectFilter{}, {"A", "B"}},
        {"selected only", DocSelectFilter{.showSelectedOnly = true}, {"A"}},
        {"journal", DocSelectFilter{.journalId = "DLV2"}, {"B"}},
        {"third party", DocSelectFilter{.thirdPartyId = "TP1"}, {"A"}},
        {"from (inclusive)", DocSelectFilter{.dateFrom = DateTime::local(2025, 4, 10, 9, 0)}, {"B"}},
        {"to (inclusive)", DocSelectFilter{.dateTo = DateTime::local(2025, 3, 4, 10, 0)}, {"A"}},
        {"range without any", DocSelectFilter{.dateFrom = DateTime::local(2025, 3, 5), .dateTo = DateTime::local(2025, 4, 1)},
         {}},
        {"journal and selected", DocSelectFilter{.journalId = "DLV2", .showSelectedOnly = true}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Doc> found = must(DocListLDAO::getOpenDeliveries(c.filter));
        EXPECT_EQ(docListIdSet(found), c.expected) << c.what;
        // The list has to fill breakingValue on the documents it returns, with the same text that
        // the separate function computes.
        for (const Doc& d : found) EXPECT_EQ(d.breakingValue, DocListLDAO::getBreakingValue(d)) << c.what;
    }
}

// Unlike a delivery, an order stays open when it is linked to a later document or carries a
// point-of-sale operation. The remaining conditions (numbered, not being edited, not closed, not
// deleted) apply here too.
TEST_F(DocListTest, OpenOrdersIgnoreTheLinkAndPosOperationAndComeOldestFirst) {
    docListStore("O-late", "ORD", "CO", [](Doc& d) { d.date = DateTime::local(2025, 5, 1); });
    docListStore("O-early", "ORD", "CO", [](Doc& d) { d.date = DateTime::local(2025, 1, 1); });
    docListStore("O-linked", "ORD", "CO", [](Doc& d) { d.journalId2 = "DLV"; d.number2 = 1; d.date = DateTime::local(2025, 2, 1); });
    docListStore("O-pos", "ORD", "CO", [](Doc& d) { d.posOperation = "TB"; d.date = DateTime::local(2025, 3, 1); });
    docListStore("X-closed", "ORD", "CO", [](Doc& d) { d.isClosed = 1; });
    docListStore("X-unnumbered", "ORD", "CO", [](Doc& d) { d.number = 0; });
    docListStore("X-editing", "ORD", "CO", [](Doc& d) { d.isEditing = true; });
    docListStore("X-deleted", "ORD", "CO", [](Doc& d) { d.deleted = true; });
    docListStore("X-delivery", "DLV", "CD");

    EXPECT_EQ(docListIds(must(DocListLDAO::getOpenOrders())),
              (std::vector<std::string>{"O-early", "O-linked", "O-pos", "O-late"}));
    // A start of 15 February drops the orders of 1 January and 1 February and keeps the order of
    // the rest.
    EXPECT_EQ(docListIds(must(DocListLDAO::getOpenOrders(DocSelectFilter{.dateFrom = DateTime::local(2025, 2, 15)}))),
              (std::vector<std::string>{"O-pos", "O-late"}));
}

TEST_F(DocListTest, SelectFilterMapHasEveryKeyEvenWhenUnset) {
    // Without a filter the map still holds all five keys, with an empty text, null or false as
    // value. Readers may then dereference a find without testing it first, as the lines below do.
    const SqlFilterMap map = DocListLDAO::selectFilterMap(std::nullopt);
    for (const char* key : {"journalId", "thirdPartyId", "dateFrom", "dateTo", "showSelectedOnly"})
        EXPECT_TRUE(map.contains(key)) << key;
    EXPECT_EQ(map.find("journalId")->value().asString(), "");
    EXPECT_TRUE(map.find("dateFrom")->value().isNull());
    EXPECT_FALSE(map.find("showSelectedOnly")->value().asBool());
}

// --- Breaking values ---

TEST_F(DocListTest, BreakingValueIsWrittenPartByPart) {
    // The value is year and month, name in capitals, invoicing contact, payment term, two
    // discounts with two decimals and the third party's id, each followed by a space. That
    // trailing space is part of the expected text.
    Doc base;
    base.date = DateTime::local(2024, 3, 31, 23, 30);
    base.thirdPartyName = "Dupont & fils";
    base.invoiceContactId = "C7";
    base.paymentTerm = "30D";
    base.globalDiscountPc = 5;
    base.earlyPaymentDiscountPc = 2.5;
    base.thirdPartyId = "TP1";
    EXPECT_EQ(DocListLDAO::getBreakingValue(base), "202403 DUPONT & FILS C7 30D 5.00 2.50 TP1 ");

    // The name is cut at 20 characters: of the 25 letters a to y, those up to T remain. The id at
    // the end keeps customers apart whose names agree that far.
    Doc longName = base;
    longName.thirdPartyName = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    EXPECT_EQ(DocListLDAO::getBreakingValue(longName), "202403 ABCDEFGHIJKLMNOPQRST C7 30D 5.00 2.50 TP1 ");

    // Empty parts still leave their space, so four spaces stand between the month and the first
    // discount. A missing payment discount is written as 0.00, just like a discount of zero.
    Doc bare;
    bare.date = DateTime::local(2024, 11, 1);
    bare.earlyPaymentDiscountPc = std::nullopt;
    EXPECT_EQ(DocListLDAO::getBreakingValue(bare), "202411    0.00 0.00  ");

    // What must split two deliveries of the same customer.
    struct Change {
        const char* what;
        void (*apply)(Doc&);
    };
    // Each entry changes one field and must change the value. The global discount goes from 5 to
    // 5.01, a difference that would be lost with fewer than two decimals.
    const std::vector<Change> changes = {
        {"month", [](Doc& d) { d.date = DateTime::local(2024, 4, 1); }},
        {"payment term", [](Doc& d) { d.paymentTerm = "60D"; }},
        {"invoicing address", [](Doc& d) { d.invoiceContactId = "C8"; }},
        {"global discount", [](Doc& d) { d.globalDiscountPc = 5.01; }},
        {"payment discount", [](Doc& d) { d.earlyPaymentDiscountPc = 0; }},
        {"third party", [](Doc& d) { d.thirdPartyId = "TP2"; }},
    };
    for (const Change& c : changes) {
        Doc other = base;
        c.apply(other);
        EXPECT_NE(DocListLDAO::getBreakingValue(other), DocListLDAO::getBreakingValue(base)) << c.what;
    }
    // The day is not part of the value: 1 March and 31 March at 23:30 both start with 202403 and
    // can be grouped.
    Doc sameMonth = base;
    sameMonth.date = DateTime::local(2024, 3, 1);
    EXPECT_EQ(DocListLDAO::getBreakingValue(sameMonth), DocListLDAO::getBreakingValue(base));
}

TEST_F(DocListTest, OpenDeliveriesComeGroupedByBreakingValue) {
    docListStore("Z-march", "DLV", "CD", [](Doc& d) { d.thirdPartyName = "zeta"; d.date = DateTime::local(2025, 3, 1); });
    docListStore("A-april", "DLV", "CD", [](Doc& d) { d.thirdPartyName = "alpha"; d.date = DateTime::local(2025, 4, 2); });
    docListStore("Z-march-2", "DLV", "CD", [](Doc& d) { d.thirdPartyName = "zeta"; d.date = DateTime::local(2025, 3, 20); });
    docListStore("A-march", "DLV", "CD", [](Doc& d) { d.thirdPartyName = "alpha"; d.date = DateTime::local(2025, 3, 9); });
    // The month leads the value, so both customers of March come before April, and within March
    // ALPHA precedes ZETA. The two zeta deliveries have equal values; they are compared as a set
    // because this test doesn't fix their order.
    std::vector<Doc> found = must(DocListLDAO::getOpenDeliveries());
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].docId, "A-march");
    EXPECT_EQ(std::set<std::string>({found[1].docId, found[2].docId}), (std::set<std::string>{"Z-march", "Z-march-2"}));
    EXPECT_EQ(found[1].breakingValue, found[2].breakingValue);
    EXPECT_EQ(found[3].docId, "A-april");
}

// --- Suspended tickets ---

TEST_F(DocListTest, SuspendedAreRecentNewPosDocumentsWithSomethingToPayAndRows) {
    // Taken once, so that the ages of all tickets are measured from the same moment.
    const DateTime now = DateTime::now();
    // Builds a ticket that meets every condition on the head; the edit then breaks one of them.
    // Rows are left to the caller because having a row is itself a condition.
    auto ticket = [&](const std::string& id, const std::string& type, int64_t daysAgo, auto edit) {
        Doc d = docListStore(id, "POS", type, [&](Doc& doc) {
            doc.isNew = true;
            doc.amountToPay = 12.5;
            doc.date = now.addCalendarDays(-daysAgo);
            edit(doc);
        });
        return d;
    };
    auto none = [](Doc&) {};
    // The tickets of 30 and 32 days stand on either side of the age limit. A zero or negative
    // amount counts as nothing to pay, so the refund of -4 stays out.
    const std::vector<Doc> withRows = {
        ticket("S-KT", "KT", 2, none),
        ticket("S-CO", "CO", 30, none),
        ticket("S-CD", "CD", 1, none),
        ticket("X-old", "KT", 32, none),
        ticket("X-terminated", "KT", 3, [](Doc& d) { d.isNew = false; }),
        ticket("X-nothing-to-pay", "KT", 3, [](Doc& d) { d.amountToPay = 0; }),
        ticket("X-refund", "KT", 3, [](Doc& d) { d.amountToPay = -4; }),
        ticket("X-invoice", "CI", 3, none),
        ticket("X-pos-operation", "KT", 3, [](Doc& d) { d.posOperation = "IN"; }),
        ticket("X-deleted", "KT", 3, [](Doc& d) { d.deleted = true; }),
    };
    int n = 0;
    for (const Doc& d : withRows) docListRow(d, "R-" + d.docId + "-" + std::to_string(++n));
    ticket("X-no-rows", "KT", 3, none);
    // Its only row is stored and then saved again as deleted. Such a ticket must count as having
    // no rows, just like the one that never had any.
    Doc gone = ticket("X-rows-deleted", "KT", 3, none);
    DocRow r = docListRow(gone, "R-gone");
    r.deleted = true;
    ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");

    // Oldest first: the order of 30 days ago, then the ticket of 2 days and the delivery of 1 day.
    EXPECT_EQ(docListIds(must(DocLDAO::getSuspended())), (std::vector<std::string>{"S-CO", "S-KT", "S-CD"}));
}

// --- Documents by ids ---

TEST_F(DocListTest, ListIdsSearchesEscapedAndPagesNewestFirst) {
    // The names come in pairs that differ only where a wildcard would match. If a typed % or _
    // were passed on to LIKE unescaped, "50%" would also find B, and "PO_" would also find E
    // through its code POX17.
    const Doc a = docListStore("A", "INV", "CI", [](Doc& d) { d.thirdPartyName = "Rabais 50% Sprl"; d.date = DateTime::local(2025, 1, 1); });
    const Doc b = docListStore("B", "INV", "CI", [](Doc& d) { d.thirdPartyName = "Rabais 50 Sprl"; d.date = DateTime::local(2025, 2, 1); });
    const Doc c = docListStore("C", "INV", "CI", [](Doc& d) { d.yourReference = "PO_17"; d.date = DateTime::local(2025, 3, 1); });
    const Doc e = docListStore("E", "INV", "CI", [](Doc& d) { d.thirdPartyCode = "POX17"; d.date = DateTime::local(2025, 4, 1); });
    const Doc notAsked = docListStore("N", "INV", "CI", [](Doc& d) { d.thirdPartyName = "Rabais 50% Sprl"; });
    // 999999 belongs to no document and must simply be passed over. N matches the searched name
    // but is not in the list, so finding it would mean the ids were ignored.
    const std::vector<int64_t> ids = {a.id, b.id, c.id, e.id, 999999};

    struct Case {
        const char* what;
        int64_t count;
        std::vector<int64_t> ids;
        int64_t offset;
        std::string search;
        std::vector<std::string> expected;
    };
    // A count of 0 gives nothing here, whereas getDocuments and getListFilter take 0 as no limit.
    // For the page, offset 1 skips E in the order E, C, B, A and leaves C and B.
    const std::vector<Case> cases = {
        {"no ids", 10, {}, 0, "", {}},
        {"count 0 gives none", 0, ids, 0, "", {}},
        {"all, newest first", 10, ids, 0, "", {"E", "C", "B", "A"}},
        {"page", 2, ids, 1, "", {"C", "B"}},
        {"offset past the end", 2, ids, 9, "", {}},
        {"name, any case", 10, ids, 0, "rabais", {"B", "A"}},
        {"a typed % matches itself", 10, ids, 0, "50%", {"A"}},
        {"a typed _ matches itself", 10, ids, 0, "PO_", {"C"}},
        {"code", 10, ids, 0, "POX", {"E"}},
        {"nothing matches", 10, ids, 0, "zzz", {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(docListIds(must(DocListLDAO::getListIds(k.count, k.ids, k.offset, k.search))), k.expected) << k.what;
    (void)notAsked;
}

TEST_F(DocListTest, ListIdsGoesPastTheBoundVariableLimitWithOneOrderAndPage) {
    // More documents than are bound one by one, and more ids than the engine's variable limit.
    constexpr int kDocs = 1200;
    std::vector<Doc> docs(kDocs);
    for (int i = 0; i < kDocs; ++i) {
        docs[i].docId = "M" + std::to_string(i);
        docs[i].journalId = "INV";
        docs[i].journalType = "CI";
        docs[i].number = i + 1;
        docs[i].thirdPartyName = i % 3 == 0 ? "Three" : "Other";
        // With 1200 documents over 400 days each date is shared by three of them, so the expected
        // order depends on the local id as tie-breaker throughout.
        docs[i].date = DateTime::local(2024, 1, 1).addCalendarDays(i % 400);  // equal dates too
        docs[i].sysUId = "uid-m-" + std::to_string(i);
    }
    ASSERT_EQ(DocLDAO::justSaveAllSync(docs), "");
    std::vector<Doc> stored = must(DocListLDAO::getListFilter(0, {{"journalId", "INV"}}));
    ASSERT_EQ(stored.size(), static_cast<size_t>(kDocs));

    std::vector<int64_t> ids;
    // The ids without a document start at 1,000,000, well above those the 1200 saves are expected
    // to use, so they don't collide with stored ones.
    for (int64_t missing = 1'000'000; ids.size() < 40'000; ++missing) ids.push_back(missing);
    // Scatters the real ids among the 40,000 others, so that an answer following the order of the
    // ids, or built from separate groups of them, would not come out sorted. The remainder stays
    // below 40,000 while the list only grows, which keeps the insert position valid.
    for (const Doc& d : stored) ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(d.id * 31 % 40'000), d.id);

    // The order the store has to reproduce: latest date first and, for equal dates, the higher
    // local id first. The dates are dereferenced without a test because each document was given
    // one above.
    std::sort(stored.begin(), stored.end(), [](const Doc& x, const Doc& y) {
        return x.date != y.date ? *x.date > *y.date : x.id > y.id;
    });
    // Computes the expected page in memory, with the search applied before the offset. The count
    // of documents seen rises only for those that pass the name test, just as an offset applies to
    // matching documents.
    auto slice = [](const std::vector<Doc>& all, size_t from, size_t n, bool threesOnly) {
        std::vector<std::string> out;
        size_t seen = 0;
        for (const Doc& d : all) {
            if (threesOnly && d.thirdPartyName != "Three") continue;
            if (seen++ >= from && out.size() < n) out.push_back(d.docId);
        }
        return out;
    };
    EXPECT_EQ(docListIds(must(DocListLDAO::getListIds(50, ids, 0, ""))), slice(stored, 0, 50, false));
    EXPECT_EQ(docListIds(must(DocListLDAO::getListIds(50, ids, 1100, ""))), slice(stored, 1100, 50, false));
    // One third of the documents, 400, are named "Three", so a page of 30 from 350 still lies
    // inside the matches.
    EXPECT_EQ(docListIds(must(DocListLDAO::getListIds(30, ids, 350, "thr"))), slice(stored, 350, 30, true));
    // The count is twice the number of stored documents, so a document returned twice would show
    // in the size.
    EXPECT_EQ(must(DocListLDAO::getListIds(kDocs * 2, ids, 0, "")).size(), static_cast<size_t>(kDocs));
}

// --- The journal list ---

TEST_F(DocListTest, KeyedPagesEqualOffsetPages) {
    // Shared dates, documents without a date, another journal and a deleted document.
    for (int i = 0; i < 40; ++i) {
        // Of 40 documents 8 go to OTHER and number 13, an INV document, is deleted, which leaves
        // 31 in INV and 39 in all. Numbers 6, 13, 20, 27 and 34 have no date, and the rest share
        // four dates.
        docListStore("J" + std::to_string(i), i % 5 == 4 ? "OTHER" : "INV", "CI", [i](Doc& d) {
            d.date = i % 7 == 6 ? std::nullopt : std::optional(DateTime::local(2025, 1, 1 + i % 4, 8, 0));
            d.thirdPartyName = i % 2 == 0 ? "Even 50%" : "Odd";
            d.agentCode = i % 3 == 0 ? "AG3" : "";
            d.deleted = i == 13;
        });
    }
    Journal inv;
    inv.journalId = "INV";
    struct Case {
        const char* what;
        std::optional<Journal> journal;
        std::string search;
        size_t expected;
    };
    // The 20 even documents are named "Even 50%", and four of them (4, 14, 24, 34) are in OTHER,
    // hence 16. The agent stands on the 14 multiples of 3 from 0 to 39.
    const std::vector<Case> cases = {
        {"journal", inv, "", 31},
        {"all journals", std::nullopt, "", 39},
        {"search on the name, % escaped", inv, "n 50%", 16},
        {"search on the agent", std::nullopt, "ag3", 14},
    };
    for (const Case& c : cases) {
        std::vector<Doc> all = must(DocListLDAO::getDocuments(0, 0, c.journal, c.search));
        EXPECT_EQ(all.size(), c.expected) << c.what;
        // A count of 1 puts a page break after each document, including between equal dates and on
        // the step into the undated ones. A count of 7 breaks at other places and ends with a
        // shorter page.
        for (int64_t count : {1, 7}) {
            std::vector<Doc> byKey;
            std::optional<DocListKey> key;
            // The first page is asked without a key, and each later one with the key of the last
            // document received. The loop ends at the first empty page, where the offset page has
            // to be empty as well.
            for (int64_t offset = 0;; offset += count) {
                std::vector<Doc> byOffset = must(DocListLDAO::getDocuments(count, offset, c.journal, c.search));
                std::vector<Doc> keyed = must(DocListLDAO::getDocumentsAfter(count, key, c.journal, c.search));
                ASSERT_EQ(docListIds(keyed), docListIds(byOffset)) << c.what << " count " << count << " at " << offset;
                if (keyed.empty()) break;
                key = DocListKey::of(keyed.back());
                byKey.insert(byKey.end(), keyed.begin(), keyed.end());
            }
            // Joined together, the key pages must equal the unpaged list, so that no document is
            // skipped or repeated at a break.
            EXPECT_EQ(docListIds(byKey), docListIds(all)) << c.what;
        }
    }
    EXPECT_NE(logText().find("DocListLDAO.getDocuments journal=INV"), std::string::npos);
}

// More documents than a searched page walks down the order before it asks the text index: the
// pages it answers are the plain pass's, which a folder without the index (dropped here) gives.
TEST_F(DocListTest, SearchedPagesThroughTheTextIndexEqualThePlainPass) {
    // The newest documents come first; the rare names lie among the oldest, beyond the walk.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO [Doc] ([docId], [journalId], [journalType], [number], [date], [thirdPartyCode], [thirdPartyName],
                   [deleted], [sysUId], [yourReference], [agentCode])
SELECT 'T' || i, CASE WHEN i % 2 = 0 THEN 'INV' ELSE 'DLV' END, 'CI', i, 1735689600000 + (i / 3) * 60000,
       'C' || (i % 500),
       CASE WHEN i IN (7, 8, 9, 10) THEN 'Rare Émile' WHEN i = 11 THEN 'rare émile' WHEN i = 12 THEN 'RARE EMILE'
            ELSE 'Name ' || (i % 500) END,
       CASE WHEN i = 9 THEN 1 ELSE 0 END, 'uid-t-' || i, CASE WHEN i = 5 THEN 'Order 5%x' ELSE '' END,
       CASE WHEN i = 6 THEN 'AGENT-Z' ELSE '' END
FROM n)"),
              "");
    Journal inv;
    inv.journalId = "INV";
    struct Case {
        const char* what;
        std::optional<Journal> journal;
        std::string search;
        size_t expected;
    };
    // "Name 1" in INV: of the remainders 0 to 499, 55 are even and start with 1 (10 to 18 and 100
    // to 198). Six rounds make 330, less documents 10 and 12, which carry rare names: 328. "49"
    // occurs in 15 remainders, which gives 90. Case is folded for ASCII letters but É and é stay
    // different, so document 11 is not among the three.
    const std::vector<Case> cases = {
        {"rare, accents as typed", std::nullopt, "Rare Émile", 3},  // 7, 8, 10: 9 is deleted
        {"rare, ASCII case folded only", std::nullopt, "rare e", 1},
        {"rare in one journal", inv, "Émile", 2},
        {"a reference with its % escaped", std::nullopt, "r 5%x", 1},
        {"an agent", std::nullopt, "t-z", 1},
        {"common", inv, "Name 1", 328},
        {"two characters", std::nullopt, "49", 90},
        {"nowhere", std::nullopt, "Nobody", 0},
    };
    // Returns one comparable list per case: the key pages for both counts, followed by the whole
    // list. On the way each key page is checked against its offset page.
    auto pages = [&](const Case& c) {
        std::vector<std::string> out;
        for (int64_t count : {2, 20}) {
            std::optional<DocListKey> key;
            // Stops at 60 documents, as the common search has 328 matches; the rest of the order
            // is covered by the unpaged list.
            for (int64_t offset = 0; offset < 60; offset += count) {
                std::vector<Doc> byOffset = must(DocListLDAO::getDocuments(count, offset, c.journal, c.search));
                std::vector<Doc> keyed = must(DocListLDAO::getDocumentsAfter(count, key, c.journal, c.search));
                EXPECT_EQ(docListIds(keyed), docListIds(byOffset)) << c.what << " count " << count << " at " << offset;
                for (const Doc& d : keyed) out.push_back(d.docId);
                if (keyed.empty()) break;
                key = DocListKey::of(keyed.back());
            }
        }
        const std::vector<std::string> all = docListIds(must(DocListLDAO::getDocuments(0, 0, c.journal, c.search)));
        EXPECT_EQ(all.size(), c.expected) << c.what;
        out.insert(out.end(), all.begin(), all.end());
        return out;
    };
    // Has to be collected while the index still exists. The loop below drops it, and the same
    // pages are then computed again and compared with these.
    std::vector<std::vector<std::string>> indexed;
    for (const Case& c : cases) indexed.push_back(pages(c));

    // The index consists of tables and triggers, and the type given for each object selects the
    // DROP statement. A failure is reported with the object's name.
    for (const auto& [type, name] : SqliteSchema::textIndexObjects("Doc"))
        ASSERT_EQ(SqliteService::tryExecuteSqlSync((type == "table" ? "DROP TABLE " : "DROP TRIGGER ") +
                                                   SqliteSchema::quote(name)),
                  "")
            << name;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(pages(cases[i]), indexed[i]) << cases[i].what;

    // Each page is its stretch of the whole list, with dates and with many documents left
    // without one (sorted last: the walk then reaches them in one journal).
    auto stretches = [&](const char* what) {
        for (const Case& c : cases) {
            const std::vector<std::string> all = docListIds(must(DocListLDAO::getDocuments(0, 0, c.journal, c.search)));
            for (int64_t count : {3, 20})
                for (int64_t offset : {int64_t{0}, int64_t{7}, int64_t{40}, int64_t{490}}) {
                    std::vector<std::string> want;
                    // The end of the list also bounds the expected page, so an offset of 490
                    // expects an empty page for the search with 90 matches.
                    for (int64_t i = offset; i < offset + count && i < static_cast<int64_t>(all.size()); ++i)
                        want.push_back(all[static_cast<size_t>(i)]);
                    EXPECT_EQ(docListIds(must(DocListLDAO::getDocuments(count, offset, c.journal, c.search))), want)
                        << what << ": " << c.what << " count " << count << " at " << offset;
                }
        }
    };
    stretches("dated");
    // Takes the date away from three documents out of four, so the undated tail becomes the larger
    // part of the list and pages fall inside it and on its edge.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [Doc] SET [date] = NULL WHERE [id] % 4 <> 0"), "");
    stretches("some undated");
}

TEST_F(DocListTest, TheTextIndexFollowsSavedAndRemovedDocuments) {
    for (int i = 0; i < 30; ++i) docListStore("F" + std::to_string(i), "INV", "CI");
    // Dated 2020 and so the oldest of the 31 documents. A search with a page of 2 has to find it
    // although it comes last in the order.
    Doc renamed = docListStore("R", "INV", "CI", [](Doc& d) {
        d.thirdPartyName = "Old Name";
        d.date = DateTime::local(2020, 1, 1, 8, 0);
    });
    const std::optional<Journal> all;
    auto found = [&](const std::string& text) {
        return docListIds(must(DocListLDAO::getDocuments(2, 0, all, text)));
    };
    EXPECT_EQ(found("Old Name"), std::vector<std::string>{"R"});
    renamed.thirdPartyName = "Fresh Name";
    // A save must replace the indexed text, not add to it: the old name finds nothing afterwards
    // and the new name does.
    ASSERT_EQ(DocLDAO::justSaveSync(renamed), "");
    EXPECT_EQ(found("Old Name"), std::vector<std::string>{});
    EXPECT_EQ(found("Fresh Name"), std::vector<std::string>{"R"});
    // Deletes with plain SQL, past the data-access classes, so the search index has to follow
    // changes made directly to the table.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DELETE FROM [Doc] WHERE [docId] = 'R'"), "");
    EXPECT_EQ(found("Fresh Name"), std::vector<std::string>{});
}


// --- The all-journals page of a point-of-sale session ---

// A point-of-sale user sees, on the page of every journal, the documents of the order, delivery
// and stock-transfer journals in which he may add; none when there is no such journal. Anyone
// else sees every journal. The same on both engines.
TEST_F(DocListTest, APointOfSaleUserSeesOnlyTheJournalsHeMayAddTo) {
    for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
             {"TILL", "CD"}, {"ORD", "CO"}, {"MOVE", "KT"}, {"SHUT", "CD"}, {"INV", "CI"}}) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.sysUId = "uid-dlj-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        docListStore("D-" + id, id, type);
    }
    // Group G1 may add in TILL, ORD and MOVE, not in SHUT; a code that has rows is closed to a group
    // without one, so group NONE may add in none of them.
    auto right = [](const std::string& code, bool add) {
        // Every right allows viewing, so SHUT differs from TILL by the permission to add alone.
        // The code is "J." followed by the journal's id.
        AccessRight r;
        r.accessRightId = code;
        r.userGroupId = "G1";
        r.canView = true;
        r.canAdd = add;
        r.sysUId = "uid-dlr-" + code;
        return r;
    };
    std::vector<AccessRight> rights = {right("J.TILL", true), right("J.ORD", true), right("J.MOVE", true),
                                       right("J.SHUT", false)};
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");

    struct Case {
        const char* what;
        bool pos;
        std::string group;
        std::set<std::string> expected;
    };
    // INV is absent for the point-of-sale user because an invoice journal is not among the listed
    // types, and SHUT because adding is refused. Group NONE must get an empty list, not an
    // unrestricted one.
    const std::vector<Case> cases = {
        {"not at the point of sale: every journal", false, "G1", {"D-TILL", "D-ORD", "D-MOVE", "D-SHUT", "D-INV"}},
        {"point of sale: the journals open to the user", true, "G1", {"D-TILL", "D-ORD", "D-MOVE"}},
        {"point of sale without any journal: nothing", true, "NONE", {}},
    };
    for (const Case& c : cases) {
        // User and rights are shared session state. The rights of the previous case are cleared
        // before those of this group are loaded, since rights left over would widen the result.
        // The check on isPos confirms that the switch took effect before any list is read.
        User user;
        user.userId = "U1";
        user.usePosUi = c.pos;
        SessionService::setUser(user);
        RightService::clearAccessRights();
        ASSERT_EQ(RightService::loadAccessRights({c.group}), "") << c.what;
        ASSERT_EQ(SessionService::isPos(), c.pos) << c.what;
        EXPECT_EQ(docListIdSet(must(DocListLDAO::getDocuments(0, 0))), c.expected) << c.what;
        // All documents have the customer "Customer one", so the search narrows nothing and must
        // return the same journals as the plain list.
        EXPECT_EQ(docListIdSet(must(DocListLDAO::getDocuments(20, 0, std::nullopt, "customer"))), c.expected) << c.what;
        // The next page keeps to the same journals.
        const std::vector<Doc> first = must(DocListLDAO::getDocuments(1, 0));
        // The first page holds one document, or none for the group without journals, in which case
        // there is no last document to build a key from.
        ASSERT_EQ(first.size(), c.expected.empty() ? 0u : 1u) << c.what;
        std::set<std::string> paged = docListIdSet(first);
        if (!first.empty()) {
            const std::set<std::string> rest =
                docListIdSet(must(DocListLDAO::getDocumentsAfter(20, DocListKey::of(first.back()))));
            paged.insert(rest.begin(), rest.end());
        }
        EXPECT_EQ(paged, c.expected) << c.what;
        // One journal chosen: its documents, as before.
        Journal inv;
        // A chosen journal is listed as asked, whichever user is set: INV shows its document even
        // to the point-of-sale groups.
        inv.journalId = "INV";
        EXPECT_EQ(docListIdSet(must(DocListLDAO::getDocuments(0, 0, inv))), std::set<std::string>{"D-INV"}) << c.what;
    }
    // The session outlives this test, so user and rights are reset for the tests that follow in
    // the same process.
    SessionService::setUser(std::nullopt);
    RightService::clearAccessRights();
}

// --- Peppol work lists ---

// The lists and counts start at the Peppol start date, that instant included; the selection's
// dates are inclusive too.
TEST_F(DocListTest, PeppolWorkListsTakeTheStartDateAndTheSelectionsBoundsIncluded) {
    const DateTime start = DateTime::local(2026, 1, 1);
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(start)), "");
    // The edit runs after the send flag is set, so a case can take the flag away again or change
    // the type.
    auto invoice = [&](const std::string& id, const DateTime& date, auto edit) {
        docListStore(id, "VF", "CI", [&](Doc& d) {
            d.date = date;
            d.isToSendToPeppol = true;
            edit(d);
        });
    };
    auto plain = [](Doc&) {};
    // One second before the start date, the counterpart of the invoice dated exactly at it: the
    // first stays out and the second is in.
    invoice("before", start.addSeconds(-1), plain);
    invoice("at-start", start, plain);
    invoice("later", start.addCalendarDays(10), plain);
    invoice("latest", start.addCalendarDays(20), plain);
    invoice("credit", start.addCalendarDays(5), [](Doc& d) { d.journalType = "CC"; });
    // Never listed: another type, unnumbered, being edited, deleted, not to send, sent already.
    invoice("X-order", start.addCalendarDays(1), [](Doc& d) { d.journalType = "CO"; });
    invoice("X-unnumbered", start.addCalendarDays(1), [](Doc& d) { d.number = 0; });
    invoice("X-editing", start.addCalendarDays(1), [](Doc& d) { d.isEditing = true; });
    invoice("X-deleted", start.addCalendarDays(1), [](Doc& d) { d.deleted = true; });
    invoice("X-not-to-send", start.addCalendarDays(1), [](Doc& d) { d.isToSendToPeppol = false; });
    invoice("X-sent", start.addCalendarDays(1), [](Doc& d) { d.peppolTechnicalStatus = 3; });

    // At-start, credit, later and latest make four; a credit note (CC) is listed along with the
    // invoices.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), 4);
    struct Case {
        const char* what;
        std::optional<DocSelectFilter> filter;
        std::vector<std::string> expected;  // newest first
    };
    // The range between two documents starts one second after at-start and ends on day 4, the day
    // before the credit note, so both neighbours stay out. A range whose ends are the same moment
    // still finds the invoice dated at that moment.
    const std::vector<Case> cases = {
        {"no selection", std::nullopt, {"latest", "later", "credit", "at-start"}},
        {"from the start date", DocSelectFilter{.dateFrom = start}, {"latest", "later", "credit", "at-start"}},
        {"to the start date", DocSelectFilter{.dateTo = start}, {"at-start"}},
        {"exactly one day", DocSelectFilter{.dateFrom = start.addCalendarDays(10), .dateTo = start.addCalendarDays(10)},
         {"later"}},
        {"between two documents", DocSelectFilter{.dateFrom = start.addSeconds(1), .dateTo = start.addCalendarDays(4)},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docListIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(c.filter, false))), c.expected) << c.what;
    // A page of the list.
    EXPECT_EQ(docListIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(std::nullopt, false, 2, 1))),
              (std::vector<std::string>{"later", "credit"}));

    // The start date moved onto a document: it is in, the one before it out.
    ASSERT_EQ(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(start.addCalendarDays(10))), "");
    // With the start moved to day 10, the invoice of that very moment and the one of day 20
    // remain; the credit note of day 5 drops out. Count and list both have to follow the new
    // setting.
    EXPECT_EQ(must(DocListLDAO::countDocToSendOrRejectedByPeppol(false)), 2);
    EXPECT_EQ(docListIds(must(DocListLDAO::getDocToSendOrRejectedByPeppol(std::nullopt, false))),
              (std::vector<std::string>{"latest", "later"}));
}

// A work-list value of the wrong kind is the error text of the Peppol list and count and of the
// open lists, on both engines; null adds nothing.
TEST_F(DocListTest, AWorkListValueOfTheWrongKindIsAnErrorText) {
    struct Case {
        const char* key;
        SqlFilterValue value;
        std::string error;  // "" when the value is of the key's kind
    };
    // Elements of a list are checked one by one, so an integer after a valid text is still
    // reported. No conversion is attempted: the decimal 0.0 is not taken as a status of 0, nor a
    // date written as text as a date. A single text is accepted where a list of types may stand,
    // and so is an empty list.
    const std::vector<Case> cases = {
        {"journalTypes", SqlFilterValue(std::vector<DynValue>{DynValue("CI"), DynValue(int64_t{7})}),
         "The work-list value \"journalTypes\" holds an integer, not a text"},
        {"journalTypes", SqlFilterValue("CI"), ""},
        {"statuses", SqlFilterValue(std::vector<DynValue>{DynValue(0.0)}),
         "The work-list value \"statuses\" holds a decimal, not an integer"},
        {"statuses", SqlFilterValue(std::vector<DynValue>{}), ""},
        {"checkDate", SqlFilterValue(int64_t{45}), "The work-list value \"checkDate\" is an integer, not a date-time"},
        {"journalId", SqlFilterValue(int64_t{1}), "The work-list value \"journalId\" is an integer, not a text"},
        {"thirdPartyId", SqlFilterValue(std::vector<DynValue>{DynValue("TP1")}),
         "The work-list value \"thirdPartyId\" is a list, not a text"},
        {"dateFrom", SqlFilterValue("2026-01-01"), "The work-list value \"dateFrom\" is a text, not a date-time"},
        {"dateTo", SqlFilterValue(), ""},
        {"showSelectedOnly", SqlFilterValue(int64_t{1}),
         "The work-list value \"showSelectedOnly\" is an integer, not a boolean"},
        {"peppolTechnicalStatus", SqlFilterValue(true),
         "The work-list value \"peppolTechnicalStatus\" is a boolean, not an integer"},
        {"peppolBusinessStatus", SqlFilterValue(int64_t{2}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.error);
        const SqlFilterMap map = {{c.key, c.value}};
        // Runs the same map through the four queries of whichever engine the test folder uses.
        // Both branches must return the same tuple type, because the lambda's return type is
        // deduced from them.
        const auto [counted, listed, delivered, ordered] = [&] {
            if (onObjectDb()) {
                const DocListIDAO store;
                return std::tuple{store.countDocToSendOrCheckPeppolSync(map), store.getDocToSendOrCheckPeppolSync(map),
                                  store.getOpenDeliveriesSync(map), store.getOpenOrdersSync(map)};
            }
            const DocListSDAO store;
            return std::tuple{store.countDocToSendOrCheckPeppolSync(map), store.getDocToSendOrCheckPeppolSync(map),
                              store.getOpenDeliveriesSync(map), store.getOpenOrdersSync(map)};
        }();
        // All four queries must report the same text, even for a key that concerns another list: a
        // wrong "statuses" value is an error for the open orders too. An expected empty text means
        // that the query succeeded.
        EXPECT_EQ(counted.ok() ? "" : counted.error(), c.error);
        EXPECT_EQ(listed.ok() ? "" : listed.error(), c.error);
        EXPECT_EQ(delivered.ok() ? "" : delivered.error(), c.error);
        EXPECT_EQ(ordered.ok() ? "" : ordered.error(), c.error);
    }
}

// --- The filter-map list ---

// Newest first unless told otherwise (ties by the later local id), and the latest by local id,
// as the layout preview asks it; a page of count from offset.
TEST_F(DocListTest, TheFilterListComesNewestFirstOrByTheLatestLocalId) {
    // The local ids rise in the order of these calls. "new" therefore has the latest date but a
    // lower id than both "mid" documents, which separates sorting by date from sorting by id.
    docListStore("old", "INV", "CI", [](Doc& d) { d.date = DateTime::local(2025, 1, 1); });
    docListStore("new", "INV", "CI", [](Doc& d) { d.date = DateTime::local(2025, 6, 1); });
    docListStore("mid-1", "INV", "CI", [](Doc& d) { d.date = DateTime::local(2025, 3, 1); });
    docListStore("mid-2", "INV", "CI", [](Doc& d) { d.date = DateTime::local(2025, 3, 1); });
    docListStore("other", "DLV", "CD", [](Doc& d) { d.date = DateTime::local(2025, 7, 1); });
    docListStore("gone", "INV", "CI", [](Doc& d) { d.deleted = true; });
    // The list applies just what the map says, so deleted documents have to be excluded here
    // explicitly. "gone" has the highest local id and would otherwise lead the list by latest id.
    const SqlFilterMap live = {{"deleted", false}, {"journalId", "INV"}};
    const std::vector<SqlSortProperty> byLatestId{SqlSortProperty::desc("id")};
    struct Case {
        const char* what;
        int64_t count, offset;
        std::optional<std::vector<SqlSortProperty>> sort;
        std::vector<std::string> expected;
    };
    // An offset counts only together with a count: 3 without a count still returns all four. By
    // descending id the order is mid-2, mid-1, new, old, so two from offset 1 are mid-1 and new.
    // Sorted by rising date, the tie goes to the lower id.
    const std::vector<Case> cases = {
        {"newest first", 0, 0, std::nullopt, {"new", "mid-2", "mid-1", "old"}},
        {"a page", 2, 1, std::nullopt, {"mid-2", "mid-1"}},
        {"an offset without a count", 0, 3, std::nullopt, {"new", "mid-2", "mid-1", "old"}},
        {"the latest by local id", 1, 0, byLatestId, {"mid-2"}},
        {"by local id, a page", 2, 1, byLatestId, {"mid-1", "new"}},
        {"oldest first", 0, 0, std::vector<SqlSortProperty>{SqlSortProperty::asc("date")}, {"old", "mid-1", "mid-2", "new"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docListIds(must(DocListLDAO::getListFilter(c.count, live, c.offset, c.sort))), c.expected) << c.what;
}

// --- Orders behind an invoice ---

TEST_F(DocListTest, OrderNumbersOfAnInvoiceComeThroughTheDeliveryRows) {
    const Doc o1 = docListStore("O1", "ORD", "CO");
    const Doc o2 = docListStore("O2", "ORD", "CO");
    docListRow(o1, "O1-1");
    docListRow(o1, "O1-2");
    docListRow(o2, "O2-1");
    const Doc inv = docListStore("I1", "INV", "CI");
    // A delivery names its invoice by journal and number, not by local id, so the invoice has to
    // be stored and numbered before the deliveries are built.
    auto toInvoice = [&](Doc& d) {
        d.journalId2 = inv.journalId;
        d.number2 = inv.number;
    };
    const Doc d1 = docListStore("D1", "DLV", "CD", toInvoice);
    const Doc d2 = docListStore("D2", "DLV", "CD", toInvoice);
    const Doc d3 = docListStore("D3", "DLV", "CD", [&](Doc& d) { toInvoice(d); d.deleted = true; });
    // The first delivery row points to O2, although O1 has the lower number. The expected order of
    // the result thus shows that it follows the delivery rows and not the order numbers.
    docListRow(d1, "D1-1", "O2-1");
    docListRow(d1, "D1-2", "O1-1");
    docListRow(d1, "D1-3", "O1-2");  // the same order again
    docListRow(d2, "D2-1");          // no link
    docListRow(d2, "D2-2", "GONE");  // a link to a missing row
    docListRow(d3, "D3-1", "O9");
    // O2 then O1, with O1 once in spite of its two linked rows. The row without a link and the one
    // whose source is missing add nothing and cause no error.
    EXPECT_EQ(must(DocLDAO::getOrderNumbersOfInvoice(inv)), (std::vector<int64_t>{o2.number, o1.number}));

    // An invoice made straight from an order: the order names it, but its rows carry no link.
    const Doc inv2 = docListStore("I2", "INV", "CI");
    const Doc o3 = docListStore("O3", "ORD", "CO", [&](Doc& d) { d.journalId2 = inv2.journalId; d.number2 = inv2.number; });
    docListRow(o3, "O3-1");
    EXPECT_TRUE(must(DocLDAO::getOrderNumbersOfInvoice(inv2)).empty());
    EXPECT_TRUE(must(DocLDAO::getOrderNumbersOfInvoice(docListStore("I3", "INV", "CI"))).empty());
}

TEST_F(DocListTest, ListsOfAClosedFolderAreErrors) {
    // Closes both services, so the test covers whichever engine the folder was opened with. A
    // query must then fail instead of returning an empty list, which a caller could mistake for a
    // folder without documents.
    SqliteService::close();
    SyncAndStoreService::close();
    EXPECT_FALSE(DocListLDAO::getOpenDeliveries().ok());
    EXPECT_FALSE(DocListLDAO::getListIds(10, {1, 2}, 0, "").ok());
    EXPECT_FALSE(DocListLDAO::getDocumentsAfter(10, DocListKey{DateTime::local(2025, 1, 1), 5}).ok());
    EXPECT_FALSE(DocLDAO::getSuspended().ok());
}

}  // namespace
}  // namespace neska
