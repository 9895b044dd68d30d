// The key lookups of the stores and those the screens and imports make, run through the data
// access on a SQLite folder with a few rows in each table: every statement they run is planned
// on an index (none reads a whole table), and each finds its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/attachment.h"
#include "model/om_api/barcode.h"
#include "model/om_api/contact.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/contact_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Thirty rows make the groups come out even: i % 10 gives ten groups of three rows, i % 3 three
// groups of ten, and i / 10 the values 0 to 2. The counts the lookups expect rest on this number.
constexpr int kRows = 30;

// Adding 1000 keeps the number four digits wide for the indexes used here, so code("IT", 3) is
// "IT1003" and no code is the beginning of another with the same prefix.
std::string code(const char* prefix, int i) { return prefix + std::to_string(1000 + i); }

// The steps of a plan that read a whole table: "SCAN <table>" of a stored table without an index.
std::vector<std::string> wholeTableScans(const std::string& plan, const std::set<std::string>& tables) {
    // Each line of the plan is one step. Only lines that begin with "SCAN " can end up in the
    // result; a "SEARCH ..." step goes straight to its rows by a key and is passed over.
    std::vector<std::string> out;
    std::istringstream lines(plan);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("SCAN ", 0) != 0) continue;
        // The table name runs from column 5 to the next space, or to the end of the line when
        // nothing follows: "SCAN Item" and "SCAN Item USING INDEX x" both give "Item".
        const std::string name = line.substr(5, line.find(' ', 5) == std::string::npos ? std::string::npos
                                                                                       : line.find(' ', 5) - 5);
        if (!tables.count(name)) continue;  // a subquery's rows, a constant row
        bool indexed = false;
        // SQLite names the access path after the table. A scan step with one of these phrases
        // walks an index or the row key and is left out; a bare "SCAN Item" is reported with its
        // full text.
        for (const char* by : {"USING INDEX", "USING COVERING INDEX", "USING INTEGER PRIMARY KEY"})
            indexed = indexed || line.find(by) != std::string::npos;
        if (!indexed) out.push_back(line);
    }
    return out;
}

// Fixture that gives each test a freshly filled folder. The tests then set a plan recorder on
// SqliteService, run store calls and judge the plans that the recorder was handed.
class KeyLookupPlansTest : public test::FolderTest {
protected:
    // The checks read SQLite's own plan wording, so the fixture is tied to that engine.
    KeyLookupPlansTest() : FolderTest(test::Engine::sqlite) {}

    void SetUp() override {
        // The base class has to set up the folder first, because fill() saves through the stores.
        // A failed ASSERT in fill() only leaves fill(), but gtest then skips the test body, since
        // a fatal failure was recorded during SetUp.
        FolderTest::SetUp();
        fill();
    }
    void TearDown() override {
        // The recorders capture local variables of the test by reference. When a test ends early,
        // before its own reset, those variables are gone by now, so the recorder is cleared before
        // the base class does any further work.
        SqliteService::setPlanRecorderForTest(nullptr);
        FolderTest::TearDown();
    }

    // Builds one row per table and index i, with keys computed from i, so a test can work out the
    // key of row 7 without reading it first. Several tables are linked through these keys: price
    // and barcode carry the itemId of the same i, and the contact carries the party's code.
    static void fill() {
        std::vector<Item> items;
        std::vector<ItemPrice> prices;
        std::vector<Barcode> barcodes;
        std::vector<ThirdParty> parties;
        std::vector<Contact> contacts;
        std::vector<LookupCode> codes;
        std::vector<CustomField> fields;
        std::vector<Analytics> analytics;
        std::vector<Status> statuses;
        std::vector<Doc> docs;
        std::vector<DocPayment> payments;
        std::vector<Loyalty> loyalty;
        std::vector<Attachment> attachments;
        for (int i = 0; i < kRows; ++i) {
            Item item;
            item.itemId = code("IT", i);
            item.names = {"Shirt " + std::to_string(i)};
            // Server ids have a separate range per table: items 100 to 129, parties 500 to 529,
            // lookup codes 700 to 729, contacts 900 to 929, documents 3000 to 3029. An id sought
            // in the wrong table therefore matches nothing.
            item.externalIntId = 100 + i;
            item.sysUId = "item-" + std::to_string(i);
            items.push_back(item);
            ItemPrice p;
            p.itemPriceId = code("IP", i);
            p.type = 2;
            p.itemIdFamilyCode = item.itemId;
            p.price = 5 + i;
            p.sysUId = "price-" + std::to_string(i);
            prices.push_back(p);
            Barcode b;
            b.barcodeId = code("BC", i);
            b.barcode = "54" + std::to_string(100000 + i);
            b.itemId = item.itemId;
            b.sysUId = "bc-" + std::to_string(i);
            barcodes.push_back(b);
            ThirdParty t;
            t.thirdPartyId = code("TP", i);
            t.thirdPartyCode = code("C", i);
            t.name = "Party " + std::to_string(i);
            t.email = "Mail" + std::to_string(i) + "@Firm.BE";
            t.isCustomer = true;
            t.externalIntId = 500 + i;
            t.sysUId = "tp-" + std::to_string(i);
            parties.push_back(t);
            Contact c;
            c.contactId = code("P", i);
            c.thirdPartyId = t.thirdPartyId;
            c.name = "Person " + std::to_string(i);
            c.externalIntId = 900 + i;
            c.sysUId = "ct-" + std::to_string(i);
            contacts.push_back(c);
            LookupCode lc;
            lc.lookupTableId = 5;
            lc.code = code("L", i);
            lc.lookupCodeId = code("LC", i);
            lc.valueAlphas = {lc.code, "Code " + std::to_string(i)};
            lc.externalIntId = 700 + i;
            lc.sysUId = "lc-" + std::to_string(i);
            codes.push_back(lc);
            // Settings are rows of the lookup code table too, under lookupTableId 1, with the
            // value as text in the second alpha. Row 7 holds "plan_setting_1007" and "7".
            LookupCode setting;
            setting.lookupTableId = 1;
            setting.code = code("plan_setting_", i);
            setting.lookupCodeId = code("LS", i);
            setting.valueAlphas = {setting.code, std::to_string(i)};
            setting.sysUId = "ls-" + std::to_string(i);
            codes.push_back(setting);
            CustomField f;
            // Neither part of this key is unique alone: a table code covers ten fields and a field
            // code comes back in three tables. Only the pair picks one row, for example T1001 with
            // F1003 is i = 13.
            f.apiTableId = code("T", i / 10);
            f.apiFieldName = code("F", i % 10);
            f.sysUId = "cf-" + std::to_string(i);
            fields.push_back(f);
            Analytics a;
            a.entity = "A";
            a.level = "2";
            a.analyticsId = code("A", i);
            a.parentId = code("P", i % 3);
            a.names = {"Code " + std::to_string(i)};
            a.sysUId = "an-" + std::to_string(i);
            analytics.push_back(a);
            Status st;
            st.entity = "D";
            // Built like the custom fields: J1001 with S1004 is the single row i = 14.
            st.journalType = code("J", i / 10);
            st.status = code("S", i % 10);
            st.sysUId = "st-" + std::to_string(i);
            statuses.push_back(st);
            Doc d;
            d.docId = code("HH", i);
            // Odd i goes to VF and even i to TK, with number i + 1, so VF holds the even numbers.
            // VF 6 is the row i = 5.
            d.journalId = i % 2 ? "VF" : "TK";
            d.number = i + 1;
            d.externalIntId = 3000 + i;
            d.sysUId = "hh-" + std::to_string(i);
            docs.push_back(d);
            DocPayment line;
            line.docPaymentId = code("DP", i);
            // Three payments per document: doc_id 3 comes from i = 2, 12 and 22.
            line.doc_id = i % 10 + 1;
            line.journalId = "TK";
            line.number = i % 10 + 1;
            line.amount = 10;
            line.sysUId = "dp-" + std::to_string(i);
            payments.push_back(line);
            Loyalty entry;
            entry.journalId = "TK";
            entry.number = i + 1;
            entry.thirdPartyId = code("CUST", i % 3);
            // Open entries have an even i, and CUST1000 has the multiples of 3. Both hold for i =
            // 0, 6, 12, 18 and 24, which gives that customer five open entries out of ten.
            entry.isOpen = i % 2 == 0;
            entry.amount = 5;
            entry.sysUId = "ly-" + std::to_string(i);
            loyalty.push_back(entry);
            Attachment at;
            at.attachmentId = code("AT", i);
            at.table = "DOCHEAD";
            // Three attachments per key: HH1002 gets i = 2, 12 and 22.
            at.key = code("HH", i % 10);
            at.sysUId = "at-" + std::to_string(i);
            attachments.push_back(at);
        }
        // The save calls return an error text, and an empty one means success. Comparing with ""
        // puts the text itself in the failure message.
        ASSERT_EQ(ItemLDAO::justSaveAllSync(items), "");
        ASSERT_EQ(ItemPriceLDAO::justSaveAllSync(prices), "");
        ASSERT_EQ(BarcodeLDAO::justSaveAllSync(barcodes), "");
        ASSERT_EQ(ThirdPartyLDAO::justSaveAllSync(parties), "");
        ASSERT_EQ(ContactLDAO::justSaveAllSync(contacts), "");
        ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(codes), "");
        ASSERT_EQ(CustomFieldLDAO::justSaveAllSync(fields), "");
        // Describes level 2 of entity A as the child of the level before it, which fits the
        // parentId that the analytic codes carry. It is saved ahead of those codes.
        AnalyticsStructure level;
        level.entity = "A";
        level.level = "2";
        level.isChildOfPreviousLevel = true;
        level.sysUId = "level-2";
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(level), "");
        ASSERT_EQ(AnalyticsLDAO::justSaveAllSync(analytics), "");
        ASSERT_EQ(StatusLDAO::justSaveAllSync(statuses), "");
        ASSERT_EQ(DocLDAO::justSaveAllSync(docs), "");
        ASSERT_EQ(DocPaymentLDAO::justSaveAllSync(payments), "");
        ASSERT_EQ(LoyaltyLDAO::justSaveAllSync(loyalty), "");
        ASSERT_EQ(AttachmentLDAO::justSaveAllSync(attachments), "");
    }

    // The stored tables of both files.
    static std::set<std::string> tables() {
        std::set<std::string> out;
        // The flag selects which of the two files is asked. The names are merged into one set,
        // since a plan line gives the table but not the file. sqlite_master does not list itself,
        // so a scan of the catalogue is never counted.
        for (const bool local : {false, true})
            for (const SqlRow& row :
                 must(SqliteService::trySelectSqlSync("SELECT [name] FROM sqlite_master WHERE [type] = 'table'", {}, local)))
                out.insert(row.text("name"));
        return out;
    }
};

// Each lookup by name, with whether it found what it looks for.
using Lookup = std::pair<const char*, std::function<bool()>>;

// A failed read and an empty answer both count as not found, so a lookup that returns an error
// cannot pass for its plan alone.
template <typename T>
bool found(const Result<std::optional<T>>& r) {
    return r.ok() && r.value().has_value();
}
// For lists the size must match exactly: too many rows would mean that the filter lost one of its
// conditions.
template <typename T>
bool found(const Result<std::vector<T>>& r, size_t n) {
    return r.ok() && r.value().size() == n;
}

TEST_F(KeyLookupPlansTest, NoKeyLookupReadsAWholeTable) {
    // The imported objects stand for incoming records with the keys of a stored row, here row 4
    // with server id 504, and getLocalObject has to find that row.
    ThirdParty importedParty;
    importedParty.thirdPartyId = code("TP", 4);
    importedParty.externalIntId = 504;
    importedParty.sysUId = "tp-4";
    Contact importedContact;
    importedContact.contactId = code("P", 5);
    importedContact.externalIntId = 905;
    importedContact.sysUId = "ct-5";
    Item importedItem;
    importedItem.itemId = code("IT", 6);
    importedItem.externalIntId = 99999;  // not on the server yet: found by its code
    importedItem.sysUId = "item-6";
    Doc importedDoc;
    importedDoc.docId = code("HH", 7);
    importedDoc.externalIntId = 3007;
    importedDoc.sysUId = "hh-7";
    // Carries the key fields of row 8 and no sysUId, so the match can only come from the key. The
    // parent is P1002, as 8 % 3 is 2.
    Analytics sameKey;
    sameKey.entity = "A";
    sameKey.level = "2";
    sameKey.analyticsId = code("A", 8);
    sameKey.parentId = code("P", 8 % 3);
    Doc paid;
    paid.id = 3;
    // The lambdas that capture by reference use the objects above, so the list must not outlive
    // this test. A name is given to each entry because one loop runs them and a failure has to say
    // which lookup it was.
    const std::vector<Lookup> lookups = {
        {"item by code", [] { return found(ItemLDAO::getByItemIdSync(code("IT", 3))); }},
        {"item by server id", [] { return found(ItemLDAO::getByExternalIdSync(103)); }},
        {"item by sysUId", [] { return found(ItemLDAO::getBySysUIdSync("item-3")); }},
        {"item import match", [&] { return found(ItemLDAO::getLocalObject(importedItem)); }},
        {"third party by code", [] { return found(ThirdPartyLDAO::getByThirdPartyCode(code("C", 2))); }},
        {"third party by e-mail in other capitals", [] { return found(ThirdPartyLDAO::getByEmail("mail2@firm.be")); }},
        {"third party by server id", [] { return found(ThirdPartyLDAO::getByExternalIdSync(502)); }},
        {"third party import match", [&] { return found(ThirdPartyLDAO::getLocalObject(importedParty)); }},
        {"contact import match", [&] { return found(ContactLDAO::getLocalObject(importedContact)); }},
        {"barcode scan", [] { return found(BarcodeLDAO::getFirstByBarcodeSync("54100004")); }},
        {"barcodes of an item", [] { return found(BarcodeLDAO::getByItemIdSync(code("IT", 4)), 1); }},
        {"custom field by names", [] { return found(CustomFieldLDAO::getByApiTableIdApiFieldNameSync(code("T", 1), code("F", 3))); }},
        {"lookup code by key", [] { return found(LookupCodeLDAO::getByTableIdCodeSyncStatic(5, code("L", 9))); }},
        {"lookup code by server id", [] { return found(LookupCodeLDAO::getByExternalId(709)); }},
        {"lookup code by sysUId", [] { return found(LookupCodeLDAO::getBySysUIdSync("lc-9")); }},
        {"setting", [] {
             // The default is 0 while row 7 stores 7, so a setting that is not found cannot look
             // like a hit. The comparison is with an integer, which means the stored text "7" must
             // come back as a number.
             const Result<DynValue> v = FolderHooks::readSettingIsolate(code("plan_setting_", 7), DynValue(int64_t{0}));
             return v.ok() && v.value() == DynValue(int64_t{7});
         }},
        {"status by key", [] { return found(StatusLDAO::getByEntityJournalTypeStatusSync("D", code("J", 1), code("S", 4))); }},
        {"analytic code of the same key", [&] { return found(AnalyticsLDAO::getSameKeyObject(sameKey)); }},
        {"prices of an item", [] { return found(ItemPriceLDAO::getListSync(0, code("IT", 5), 2), 1); }},
        {"document by id", [] { return found(DocLDAO::getByDocIdSync(code("HH", 5))); }},
        {"document by journal and number", [] { return found(DocLDAO::getByJournalIdNumberSync("VF", 6)); }},
        {"document by server id", [] { return found(DocLDAO::getByExternalIdSync(3005)); }},
        {"document import match", [&] { return found(DocLDAO::getLocalObject(importedDoc)); }},
        {"payments of a document", [&] { return found(DocPaymentLDAO::getListByDocSync(paid), 3); }},
        {"open loyalty entries of a customer", [] { return found(LoyaltyLDAO::getOpenOfThirdPartyId(code("CUST", 0)), 5); }},
        {"attachments of a document", [] { return found(AttachmentLDAO::getListByTableKeySync("DOCHEAD", code("HH", 2)), 3); }},
    };
    // Read before a recorder is set, so the catalogue queries do not show up among the plans of a
    // lookup.
    const std::set<std::string> stored = tables();
    for (const auto& [name, lookup] : lookups) {
        // A new list and a new recorder for each lookup keep its statements apart from those of
        // the others. The recorder is cleared again before the list goes out of scope.
        std::vector<std::pair<std::string, std::string>> plans;
        SqliteService::setPlanRecorderForTest(
            [&plans](const std::string& sql, const std::string& plan) { plans.emplace_back(sql, plan); });
        // EXPECT instead of ASSERT lets the loop go on, so one run reports every lookup that
        // fails.
        EXPECT_TRUE(lookup()) << name;
        SqliteService::setPlanRecorderForTest(nullptr);
        // Without a recorded plan the scan check below would pass with nothing to look at, for
        // instance if a lookup were answered without running a statement.
        EXPECT_FALSE(plans.empty()) << name;
        for (const auto& [sql, plan] : plans)
            for (const std::string& scan : wholeTableScans(plan, stored))
                ADD_FAILURE() << name << " reads a whole table (" << scan << "):\n" << sql << "\n" << plan;
    }
}

// The check itself tells a table read whole from one read through an index.
TEST_F(KeyLookupPlansTest, TheCheckTellsAWholeTableFromAnIndex) {
    const std::set<std::string> stored = tables();
    std::vector<std::string> plans;
    SqliteService::setPlanRecorderForTest([&plans](const std::string&, const std::string& plan) { plans.push_back(plan); });
    // Three ways to reach a row of the same table: by a column without an index, by an indexed
    // code and by the integer primary key. Only the first should be reported.
    must(SqliteService::trySelectSqlSync("SELECT * FROM [Item] WHERE [names] = ?", {std::string("Shirt 1")}));
    must(SqliteService::trySelectSqlSync("SELECT * FROM [Item] WHERE [itemId] = ?", {code("IT", 1)}));
    must(SqliteService::trySelectSqlSync("SELECT * FROM [Item] WHERE [id] = ?", {int64_t{1}}));
    SqliteService::setPlanRecorderForTest(nullptr);
    // One plan per statement, in the order they ran. The count has to be asserted first because
    // the lines below index into the list.
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(wholeTableScans(plans[0], stored), std::vector<std::string>{"SCAN Item"}) << plans[0];
    EXPECT_TRUE(wholeTableScans(plans[1], stored).empty()) << plans[1];
    EXPECT_TRUE(wholeTableScans(plans[2], stored).empty()) << plans[2];
}

// The indexes added for the lookups leave the lists that follow the stored order in that order.
TEST_F(KeyLookupPlansTest, TheListsInStoredOrderKeepIt) {
    std::vector<CustomField> fields;
    // The names are saved in an order that is not alphabetical. A list read through an index on
    // table and field name would come out as "AMZ" instead of "ZAM". TX is not used by fill(), so
    // just these three rows are listed.
    for (const char* name : {"Z", "A", "M"}) {
        CustomField f;
        f.apiTableId = "TX";
        f.apiFieldName = name;
        f.sysUId = std::string("tx-") + name;
        fields.push_back(f);
    }
    ASSERT_EQ(CustomFieldLDAO::justSaveAllSync(fields), "");
    std::string names;
    for (const CustomField& f : must(CustomFieldLDAO::getList("TX"))) names += f.apiFieldName;
    EXPECT_EQ(names, "ZAM");

    std::vector<Loyalty> entries;
    // The closed entry sits between two open ones, so an order that groups by isOpen would move
    // 901 from its place and show in the result.
    for (const bool open : {true, false, true}) {
        Loyalty e;
        e.journalId = "TK";
        // The size is taken before the push, which gives 900, 901 and 902, clear of the numbers 1
        // to 30 that fill() uses in the same journal.
        e.number = 900 + static_cast<int64_t>(entries.size());
        e.thirdPartyId = "CUSTX";
        e.isOpen = open;
        e.sysUId = "lx-" + std::to_string(entries.size());
        entries.push_back(e);
    }
    ASSERT_EQ(LoyaltyLDAO::justSaveAllSync(entries), "");
    std::string numbers;
    for (const Loyalty& e : must(LoyaltyLDAO::getListFilter(0, {{"thirdPartyId", "CUSTX"}}))) numbers += std::to_string(e.number) + " ";
    EXPECT_EQ(numbers, "900 901 902 ");
}

// A folder of the generation before gets the indexes of these lookups at its next open, and the
// lookups use them.
TEST_F(KeyLookupPlansTest, AFolderOfTheGenerationBeforeGetsTheLookupIndexes) {
    const std::vector<std::string> added = {"idx_thirdparty_email_nocase", "idx_customfield_apitableid_apifieldname",
                                            "idx_status_entity_journaltype_status", "idx_analyticsstructure_entity_level",
                                            "idx_loyalty_thirdpartyid"};
    // Returns those of the listed indexes that exist at the moment of the call. Other indexes are
    // ignored, so the comparison does not depend on what else the folder holds.
    auto built = [&added] {
        std::set<std::string> out;
        for (const SqlRow& row : must(SqliteService::trySelectSqlSync("SELECT [name] FROM sqlite_master WHERE [type] = 'index'")))
            if (std::find(added.begin(), added.end(), row.text("name")) != added.end()) out.insert(row.text("name"));
        return out;
    };
    // Shows that a new folder has the indexes already. Otherwise their presence after the
    // reopening would prove nothing about the upgrade.
    ASSERT_EQ(built(), std::set<std::string>(added.begin(), added.end()));
    for (const std::string& index : added) ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP INDEX [" + index + "]"), "");
    // Dropping the indexes and setting the stored version back to 12 together imitate the older
    // folder. The version is a setting inside the folder, so it must be written before the close.
    ASSERT_EQ(FolderHooks::saveSettingIsolate("sqlite_schema_version", DynValue(int64_t{12})), "");
    SqliteService::close();
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    EXPECT_EQ(built(), std::set<std::string>(added.begin(), added.end()));

    std::string plan;
    // Plans are appended to one text, so the index is found whichever statement of the lookup used
    // it.
    SqliteService::setPlanRecorderForTest([&plan](const std::string&, const std::string& p) { plan += p; });
    const Result<std::optional<ThirdParty>> byMail = ThirdPartyLDAO::getByEmail("MAIL7@firm.be");
    SqliteService::setPlanRecorderForTest(nullptr);
    ASSERT_TRUE(found(byMail));
    EXPECT_EQ(byMail.value()->thirdPartyCode, code("C", 7));
    EXPECT_NE(plan.find("USING INDEX idx_thirdparty_email_nocase"), std::string::npos) << plan;
}

}  // namespace
}  // namespace neska
