// The server tables' entries against the dictionaries, the order of the import and the export
// that a run takes from them, and the where texts of their business keys.

#include "store/dao_client/sync_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/tables.h"
#include "model/om_api/action.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/attachment.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_schema.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "store/dao/base_dao.h"

namespace neska::test {
namespace {

using SyncTablesTest = DictionaryTest;

// The places of a list are 0 to n-1, each once.
void expectUniqueAndComplete(const std::vector<int>& places, const char* what) {
    // A set drops repeats, so equal sizes mean no place occurs twice. With that settled, a
    // smallest value of 0 and a largest of n-1 leave no room for a gap: {0, 2, 1} passes, while
    // {0, 1, 3} fails because its largest value is 3 and not 2.
    std::set<int> seen(places.begin(), places.end());
    EXPECT_EQ(seen.size(), places.size()) << what << ": a place is taken twice";
    // An empty set has no first or last element to dereference, so an empty list passes here.
    if (!places.empty()) {
        EXPECT_EQ(*seen.begin(), 0) << what;
        EXPECT_EQ(*seen.rbegin(), static_cast<int>(places.size()) - 1) << what << ": a place is missing";
    }
}

// The check runs both ways: first from each entry to the dictionary it creates, then from each
// dictionary with a server name back to an entry. A table added on one side alone fails in one of
// the two loops.
TEST_F(SyncTablesTest, EveryEntryAgreesWithItsDictionaryAndEveryServerTableHasOne) {
    std::vector<int> imports, steps, shown;
    std::set<std::string> codes;
    // The entry is taken by reference because its address is compared with the results of the
    // lookups further down; a copy would have another address.
    for (const SyncTableEntry& e : SyncTables::entries()) {
        SCOPED_TRACE(e.recordName);
        EXPECT_TRUE(codes.insert(e.code).second) << "two entries for " << e.code;
        // ASSERT leaves the test here, so an entry without a factory is reported and not called in
        // the next statement.
        ASSERT_TRUE(e.newDictionary);
        const std::unique_ptr<DicTable> dic = e.newDictionary();
        ASSERT_NE(dic, nullptr);
        EXPECT_FALSE(e.code.empty());
        EXPECT_EQ(dic->apiName, e.code);
        EXPECT_EQ(dic->name, e.recordName);
        // This compares addresses, not contents: the entry and the dictionary must point to the
        // very same schema object.
        EXPECT_EQ(&dic->recordSchema(), e.schema);
        // A business key is a list of groups of property names. The groups are alternatives and
        // the properties within a group belong together, as the where texts in the last test show.
        // An entry without groups passes this loop untouched.
        for (const auto& group : e.businessKey) {
            EXPECT_FALSE(group.empty());
            for (const char* property : group) {
                const DicField* field = dic->field(property);
                ASSERT_NE(field, nullptr) << property << " is no field of the dictionary";
                // The where text names the server's field, as [artid] for itemId, so a key
                // property with an empty server name could not be asked about.
                EXPECT_FALSE(field->apiName.empty()) << property << " has no server name";
            }
        }
        if (e.serverTable) {
            EXPECT_EQ(e.serverTable().code, e.code);
        }
        // A negative place means the table is not imported. Only the places from 0 on are
        // collected, and they must form a list without gaps.
        if (e.importPlace >= 0) {
            imports.push_back(e.importPlace);
            EXPECT_NE(e.importInStore, nullptr);
        }
        // An exported table has two numbers, each a complete numbering of its own: the step at
        // which it is sent and the place of its entry in what is shown. They differ for most
        // tables: jnl is step 9 and shown at 10, histtype is step 10 and shown at 9.
        if (e.exportStep >= 0) {
            steps.push_back(e.exportStep);
            shown.push_back(e.exportShown);
            EXPECT_TRUE(e.countToSynchronize);
            // Something has to do the sending: either the entry's own post function or the flag
            // for documents.
            EXPECT_TRUE(e.post || e.exportsDocuments);
        } else {
            EXPECT_EQ(e.exportShown, -1);
        }
        // Both lookups, by code and by schema, must lead back to this very entry. Two entries
        // sharing one schema would fail here, since the lookup by schema can give just one of
        // them.
        EXPECT_EQ(SyncTables::find(e.code), &e);
        EXPECT_EQ(SyncTables::ofRecord(*e.schema), &e);
    }
    expectUniqueAndComplete(imports, "import");
    expectUniqueAndComplete(steps, "export steps");
    expectUniqueAndComplete(shown, "export entries");

    // Now from the dictionaries to the entries. A dictionary without a server name is skipped, as
    // the server knows no table for it.
    const Tables tables;
    for (const auto& dic : tables.tables()) {
        if (dic->apiName.empty()) continue;
        const SyncTableEntry* e = SyncTables::find(dic->apiName);
        ASSERT_NE(e, nullptr) << dic->name << " (" << dic->apiName << ") has no entry";
        EXPECT_EQ(e->recordName, dic->name);
    }
}

// The lists as the import and export services held them before they were read from the entries.
TEST_F(SyncTablesTest, TheImportAndTheExportKeepTheirOrderFlagsAndOptions) {
    struct Imported {
        std::string code;
        bool first;
        bool frequent;
    };
    // The row number is the import place. The flag for the first part does not follow from the
    // place: discount carries it although it stands last, after many tables without it. Moving a
    // row changes the order, changing a flag does not.
    const std::vector<Imported> imports = {
        {"codes", true, false},     {"incodes", true, true},      {"rights", true, false},   {"agentpos", true, false},
        {"anacode", true, false},   {"anastru", true, false},     {"field", true, false},    {"table", true, false},
        {"category", true, false},  {"status", true, false},      {"user", true, false},     {"ugroup", true, false},
        {"histtype", true, false},  {"jnl", true, false},         {"cust", false, true},     {"pers", false, true},
        {"fidel", false, false},    {"art", false, true},         {"price", false, true},    {"stkmin", false, false},
        {"artpart", false, false},  {"colrange", false, false},   {"color", false, false},   {"lotser", false, true},
        {"stk", false, true},       {"barcode", false, false},    {"attach", false, true},   {"histfolder", false, false},
        {"hist", false, true},      {"dochead", false, true},     {"docdet", false, true},   {"docpay", false, true},
        {"pay", false, false},      {"discount", true, false},
    };
    const std::vector<const SyncTableEntry*>& list = SyncTables::importList();
    // The loop below indexes both lists by the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(list.size(), imports.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->code, imports[i].code) << i;
        EXPECT_EQ(list[i]->importedFirst, imports[i].first) << imports[i].code;
        EXPECT_EQ(list[i]->frequent, imports[i].frequent) << imports[i].code;
        // The option can be a null pointer, from which no std::string may be built. Null and an
        // empty text are therefore treated alike, here and for the condition below.
        const std::string option = list[i]->importOption ? list[i]->importOption : "";
        EXPECT_EQ(option, imports[i].code == "discount" ? "DISCOUNT_CRIT" : "") << imports[i].code;
        EXPECT_EQ(list[i]->unfiltered, imports[i].code == "stk") << imports[i].code;
        const std::string condition = list[i]->importCondition ? list[i]->importCondition : "";
        EXPECT_EQ(condition, imports[i].code == "incodes" ? "tableid <> 9" : "") << imports[i].code;
    }

    struct Sent {
        std::string entry;
        int shown;
        std::vector<std::string> options;
    };
    const std::vector<std::string> ana = {"ANA_ART", "ANA_CUST", "ANA_DOC", "ANA_LINE"};
    // The row number is the export step, and the second column is the place shown. Codes and
    // incodes are sent as steps 3 and 4 but shown first, at 0 and 1.
    const std::vector<Sent> steps = {
        {"agentpos", 2, {"POS"}},
        {"anacode", 3, ana},
        {"anastru", 4, ana},
        {"codes", 0, {}},
        {"incodes", 1, {}},
        {"category", 5, {"SIZE"}},
        {"status", 6, {"STATUS"}},
        {"user", 7, {}},
        {"ugroup", 8, {}},
        {"jnl", 10, {}},
        {"histtype", 9, {}},
        {"histfolder", 23, {}},
        {"cust", 11, {}},
        {"pers", 12, {}},
        {"art", 13, {}},
        {"price", 14, {"DISCOUNT", "PRICE_QTY"}},
        {"stkmin", 15, {"MINQTY_BY_COLOR", "MINQTY_BY_STKID"}},
        {"artpart", 16, {"ARTPART"}},
        {"colrange", 17, {"COLOR"}},
        {"color", 18, {"COLOR"}},
        {"lotser", 19, {"LOTSER"}},
        {"barcode", 20, {"BARCODE"}},
        {"pay", 21, {"PAY"}},
        {"attach", 22, {}},
        {"hist", 24, {}},
        {"discount", 25, {"DISCOUNT_CRIT"}},
        {"fidel", 26, {}},
        {"docrowpay", 27, {}},
    };
    const std::vector<const SyncTableEntry*>& sent = SyncTables::exportSteps();
    ASSERT_EQ(sent.size(), steps.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]->exportEntry(), steps[i].entry) << i;
        EXPECT_EQ(sent[i]->exportShown, steps[i].shown) << steps[i].entry;
        // The options are copied into a vector for the comparison, so their order counts as well
        // as their names.
        EXPECT_EQ(std::vector<std::string>(sent[i]->exportOptions.begin(), sent[i]->exportOptions.end()),
                  steps[i].options)
            << steps[i].entry;
        EXPECT_EQ(sent[i]->exportsDocuments, steps[i].entry == "docrowpay") << steps[i].entry;
    }
}

// Each where text as the tables' data-access classes wrote it by hand before.
TEST_F(SyncTablesTest, TheServerIsAskedAboutEachBusinessKeyAsBefore) {
    struct Case {
        const char* table;
        std::function<std::string()> where;
        std::string expected;
    };
    // The schema is found from the static type of the record passed, so one generic lambda serves
    // the rows of all record types.
    auto of = [](auto record) { return SyncTables::serverWhereKeys(decltype(record)::recordSchema(), record); };
    // Each group of the business key gives one piece that begins with OR and ends with a blank, so
    // the pieces can be strung together behind an earlier condition. A group of several fields
    // stands in parentheses joined by AND, a single field stands bare. Texts are quoted with inner
    // quotes doubled, numbers are not quoted, and a table without a business key gives an empty
    // text.
    const std::vector<Case> cases = {
        {"item, a quote doubled", [&] { Item r; r.itemId = "A'1"; return of(r); }, "OR [artid] = 'A''1' "},
        {"lookup code",
         [&] { LookupCode r; r.lookupCodeId = "L1"; r.lookupTableId = 5; r.code = "c"; return of(r); },
         "OR [incodesid] = 'L1' OR ([tableid] = 5 AND [vala1] = 'c') "},
        {"third party",
         [&] {
             // Flags are written as 1 and 0. The false one stays in the condition as [customer] =
             // 0, because a supplier and a customer with the same group are different records.
             ThirdParty r;
             r.thirdPartyId = "T";
             r.thirdPartyCode = "G";
             r.isSupplier = true;
             r.isCustomer = false;
             return of(r);
         },
         "OR [custid] = 'T' OR ([groupid] = 'G' AND [supplyer] = 1 AND [customer] = 0) "},
        {"document", [&] { Doc r; r.docId = "D"; r.journalId = "VEN"; r.number = 12; return of(r); },
         "OR [docheadid] = 'D' OR ([jnl] = 'VEN' AND [number] = 12) "},
        {"agent", [&] { AgentPos r; r.agentPosId = "P"; r.agentCode = "AG"; return of(r); },
         "OR [agentposid] = 'P' OR [agent] = 'AG' "},
        {"colour", [&] { Color r; r.colorGridId = "G"; r.colorId = "R"; return of(r); },
         "OR ([colrange] = 'G' AND [color] = 'R') "},
        {"batch", [&] { BatchSerial r; r.itemId = "I"; r.colorId = "R"; r.batchSerialNumber = "S"; return of(r); },
         "OR ([artid] = 'I' AND [color] = 'R' AND [lotserid] = 'S') "},
        {"discount", [&] { Discount r; r.discountId = "X"; return of(r); }, "OR [discountid] = 'X' "},
        {"user", [&] { User r; r.userId = "U"; return of(r); }, "OR [userid] = 'U' "},
        {"journal", [&] { Journal r; r.journalId = "J"; return of(r); }, "OR [jnl] = 'J' "},
        {"size grid", [&] { SizeGrid r; r.sizeGridId = "S"; return of(r); }, "OR [category] = 'S' "},
        {"action", [&] { Action r; r.actionId = "H"; return of(r); }, "OR [histid] = 'H' "},
        {"colour grid", [&] { ColorGrid r; r.colorGridId = "C"; return of(r); }, "OR [colrange] = 'C' "},
        {"attachment", [&] { Attachment r; r.attachmentId = "F"; return of(r); }, "OR [attachid] = 'F' "},
        {"item price", [&] { ItemPrice r; r.itemPriceId = "P"; return of(r); }, "OR [priceid] = 'P' "},
        {"a table without one", [&] { UserGroup r; return of(r); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.where(), c.expected) << c.table;
}

}  // namespace
}  // namespace neska::test
