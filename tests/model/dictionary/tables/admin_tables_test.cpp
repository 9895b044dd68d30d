// The administration log, analytics, booking category, synchronisation and process
// dictionaries over their real records.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "logic/services/field_size.h"
#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_admin_log.h"
#include "model/dictionary/tables/dic_analytics.h"
#include "model/dictionary/tables/dic_analytics_structure.h"
#include "model/dictionary/tables/dic_booking_category.h"
#include "model/dictionary/tables/dic_process_bl.h"
#include "model/dictionary/tables/dic_process_data.h"
#include "model/dictionary/tables/dic_synchronization.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/booking_category.h"
#include "model/om_api/record_json.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_data.h"
#include "model/om_client/synchronization.h"

namespace neska::test {
namespace {

// Adds a language switch to the shared dictionary fixture. Field labels live in cached maps, so a
// change of language alone leaves the labels that were already built as they are.
class AdminTablesTest : public DictionaryTest {
protected:
    // Rebuilds the field maps in another UI language.
    static void useLanguage(const std::string& code) {
        SessionService::setLanguage(code);
        // Comes after the new language is set, so that the maps built next take their texts from
        // it.
        DicTable::clearFieldCaches();
    }
};

// Keeps the order of fields(), so comparing the result checks the field order along with the
// names.
std::vector<std::string> fieldNames(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields()) out.push_back(f.name);
    return out;
}
// Gives an empty list for a table without key fields, such as the log and the local tables below.
std::vector<std::string> keyNames(const DicTable& t) {
    std::vector<std::string> out;
    for (const DicField& f : t.fields())
        if (f.isKey) out.push_back(f.name);
    return out;
}
// Card columns: field names by order 1, 2, ...
std::vector<std::string> cardColumns(const DicTable& t) {
    // Pairs sort by order number first and by name on a tie. A field whose order is 0 or less is
    // no card column. The numbers are dropped at the end, so a gap in the numbering would not show
    // in the result.
    std::vector<std::pair<int, std::string>> byOrder;
    for (const DicField& f : t.fields())
        if (f.order > 0) byOrder.emplace_back(f.order, f.name);
    std::sort(byOrder.begin(), byOrder.end());
    std::vector<std::string> out;
    for (const auto& [order, name] : byOrder) out.push_back(name);
    return out;
}

TEST_F(AdminTablesTest, TheLogKeepsItsMixedCaseServerNames) {
    // The log has its own JSON form: the mixed-case server names are its keys, in field order.
    Json j = AdminLog().toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    // Collected from the dictionary, so the search below compares the record's JSON form with what
    // the dictionary says about it.
    std::vector<std::string> apiNames;
    for (const DicField& f : DicAdminLog().fields()) apiNames.push_back(f.apiName);
    EXPECT_EQ(apiNames, (std::vector<std::string>{"source", "reseller_Id", "databaseToken_Id", "database_Id", "level",
                                                  "message", "stackTrace", "count"}));
    // std::search looks for the server names as one unbroken run. Other JSON keys may stand before
    // or after that run, but a key between two of them or a different order makes the check fail.
    EXPECT_TRUE(std::search(keys.begin(), keys.end(), apiNames.begin(), apiNames.end()) != keys.end());
}

TEST_F(AdminTablesTest, TableValuesFieldsKeysAndCards) {
    // Expected values of one table, held with the table itself. The three lists are compared in
    // order, so moving a field in a dictionary means moving it here too.
    struct Case {
        std::unique_ptr<DicTable> table;
        std::string apiName, singular, plural, english;
        TableGroup group;
        std::vector<std::string> fields, keys, cards;
    };
    // Filled with push_back because a Case owns its table through a unique_ptr and cannot be
    // copied, which a braced list of cases would require.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<DicAdminLog>(), "AdminLog", "the_log", "the_logs", "Log for neska",
                     TableGroup::admin,
                     {"source", "resellerId", "databaseTokenId", "databaseId", "level", "message", "stackTrace",
                      "count"},
                     {},
                     {}});
    // Key and card columns are separate choices: isChildOfPreviousLevel is shown on the card
    // without being part of the key.
    cases.push_back({std::make_unique<DicAnalyticsStructure>(), "anastru", "the_analytics structure",
                     "the_analytics structures", "Analytical structures", TableGroup::settings,
                     {"entity", "level", "isChildOfPreviousLevel", "names", "fromFile", "fromLevel",
                      "mandatoryForJournals", "analyticsIdLength"},
                     {"entity", "level"},
                     {"entity", "level", "isChildOfPreviousLevel"}});
    // The singular and plural text keys are the same here. The four key fields are also the card
    // columns, and the key includes parentId.
    cases.push_back({std::make_unique<DicAnalytics>(), "anacode", "the_analytics", "the_analytics",
                     "Analytical codes", TableGroup::code,
                     {"entity", "level", "analyticsId", "parentId", "names", "comment", "isHiddenInPos"},
                     {"entity", "level", "analyticsId", "parentId"},
                     {"entity", "level", "analyticsId", "parentId"}});
    // Singular in English, plural in French; the purchase account is no card column.
    cases.push_back({std::make_unique<DicBookingCategory>(), "acc", "the_booking category", "the_booking categories",
                     "Booking category", TableGroup::settings,
                     {"bookingCategoryId", "thirdPartyBookingCategoryId", "itemBookingCategory", "saleAccount",
                      "purchaseAccount", "analyticss"},
                     {"bookingCategoryId"},
                     {"bookingCategoryId", "thirdPartyBookingCategoryId", "itemBookingCategory", "saleAccount"}});
    // The empty apiName is what makes the loop below expect an empty apiName on the fields as
    // well.
    cases.push_back({std::make_unique<DicSynchronization>(), "", "the_synchronization", "the_synchronizations",
                     "Synchronization", TableGroup::local,
                     {"type", "start", "end", "elapsedMilliseconds", "isStartedManually", "status", "countToSync",
                      "countSynced", "lastUpdate", "errorMessage", "synchronizingTable", "tablesJson"},
                     {},
                     {}});
    // Among these fields are lists such as steps, titles and columnWidths, whose length comes from
    // the run and not from a configured count; a later test covers how they behave.
    cases.push_back({std::make_unique<DicProcessBL>(), "", "the_process", "the_processes", "Process", TableGroup::local,
                     {"taskCode", "type", "parameters", "start", "end", "isStartedManually", "status", "stepText",
                      "steps", "step", "subStepText", "subStep", "subStepCount", "lastUpdate", "errorMessage",
                      "isToAbort", "resultSummary", "resultFilePath", "titles", "types", "columnWidths",
                      "keyColumnCount", "rowCount"},
                     {},
                     {}});
    cases.push_back({std::make_unique<DicProcessData>(), "", "the_process data", "the_process data", "Process data",
                     TableGroup::local,
                     {"processId", "rowOrder", "columns"},
                     {},
                     {}});

    for (const Case& c : cases) {
        const DicTable& t = *c.table;
        // Adds the table name to a failure message, since the checks below look the same for each
        // case.
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.apiName, c.apiName);
        EXPECT_EQ(t.singularKey, c.singular);
        EXPECT_EQ(t.pluralKey, c.plural);
        EXPECT_EQ(t.displayName, c.english);
        EXPECT_EQ(t.tableGroup, c.group);
        EXPECT_EQ(fieldNames(t), c.fields);
        EXPECT_EQ(keyNames(t), c.keys);
        EXPECT_EQ(cardColumns(t), c.cards);
        // isLocal marks a single field that stays behind in a table that does travel, such as
        // tableName in the custom fields. A wholly local table is recognised by its empty apiName
        // instead, so the flag stays false there too.
        for (const DicField& f : t.fields()) EXPECT_FALSE(f.isLocal) << f.name;
        // The local tables never reach the server.
        if (t.apiName.empty()) {
            for (const DicField& f : t.fields()) EXPECT_EQ(f.apiName, "") << f.name;
        }
    }

    // The display name is worked out when a table object is constructed. Each line below builds a
    // new one, so no field map has to be dropped after the change of language.
    SessionService::setLanguage("F");
    EXPECT_EQ(DicAdminLog().displayName, "Table des logs");
    EXPECT_EQ(DicAnalyticsStructure().displayName, "Structures analytiques");
    EXPECT_EQ(DicAnalytics().displayName, "Codes analytiques");
    EXPECT_EQ(DicBookingCategory().displayName, "Catégories comptables");
    EXPECT_EQ(DicSynchronization().displayName, "Synchronisations");
    EXPECT_EQ(DicProcessBL().displayName, "Processus");
    EXPECT_EQ(DicProcessData().displayName, "Résultats des processus");
    // Where a table has no Dutch display name the English one is used. Of the five checked here,
    // the booking categories alone have a Dutch text.
    SessionService::setLanguage("N");
    EXPECT_EQ(DicAdminLog().displayName, "Log for neska");
    EXPECT_EQ(DicBookingCategory().displayName, "Boekhoudcategoriëen");
    EXPECT_EQ(DicSynchronization().displayName, "Synchronization");
    EXPECT_EQ(DicProcessBL().displayName, "Process");
    EXPECT_EQ(DicProcessData().displayName, "Process data");
}

// Labels and descriptions are translated independently of each other: under F the label of level
// is French while its description stays English.
TEST_F(AdminTablesTest, LabelsFollowTheLanguageOfTheFirstBuild) {
    useLanguage("F");
    DicAnalyticsStructure plan;
    EXPECT_EQ(plan.field("level")->label, "N° du plan");
    EXPECT_EQ(plan.field("fromLevel")->label, "Hérite du n° de plan");
    EXPECT_EQ(plan.field("fromLevel")->description, "N° du plan d'où le code par défaut est repris");
    EXPECT_EQ(plan.field("level")->description, "Number of analytical plan");  // one text in every language
    DicAnalytics code;
    EXPECT_EQ(code.field("level")->label, "N° du plan");
    EXPECT_EQ(code.field("analyticsId")->label, "Code");
    EXPECT_EQ(code.field("level")->description, "Number of analytical plans");
    EXPECT_EQ(DicBookingCategory().field("saleAccount")->label, "Compte d'imputation ventes");
    // These tables have one label in every language.
    EXPECT_EQ(DicSynchronization().field("synchronizingTable")->label, "Synchhronizing table");
    EXPECT_EQ(DicProcessBL().field("isToAbort")->description, "by the user");
    EXPECT_EQ(DicAdminLog().field("count")->label, "Count of this error in 1 day");

    // A later change of language shows only after the maps are dropped.
    SessionService::setLanguage("N");
    // This is a new object, yet it still gives the French label, because it uses the map that was
    // built for the earlier DicAnalytics under F. Setting the language does not touch that map.
    EXPECT_EQ(DicAnalytics().field("parentId")->label, "Code parent");
    DicTable::clearFieldCaches();
    EXPECT_EQ(DicAnalytics().field("parentId")->label, "Code ouder");
    EXPECT_EQ(DicAnalyticsStructure().field("mandatoryForJournals")->label, "Verplicht in dagbooeks");
}

// The map is compared as a list of pairs, so the order of the codes counts as well as their
// labels.
TEST_F(AdminTablesTest, EntitiesAreTheOnlyValueMap) {
    const std::vector<std::pair<std::string, std::string>> entities = {
        {"A", "Item"}, {"C", "Third party"}, {"D", "Document"}, {"L", "Row of document"}, {"H", "Action"},
        {"F", "File"}};
    // Stops the test if the map is missing, as the next line dereferences the optional.
    ASSERT_TRUE(DicAnalytics().field("entity")->map.has_value());
    EXPECT_EQ(*DicAnalytics().field("entity")->map, entities);
    EXPECT_EQ(*DicAnalyticsStructure().field("entity")->map, entities);
    EXPECT_FALSE(DicAnalyticsStructure().field("fromFile")->map.has_value());

    // DicAnalytics and DicAnalyticsStructure are left out of this list, since their entity field
    // does have a map.
    std::vector<std::unique_ptr<DicTable>> tables;
    tables.push_back(std::make_unique<DicAdminLog>());
    tables.push_back(std::make_unique<DicBookingCategory>());
    tables.push_back(std::make_unique<DicSynchronization>());
    tables.push_back(std::make_unique<DicProcessBL>());
    tables.push_back(std::make_unique<DicProcessData>());
    for (const auto& t : tables)
        for (const DicField& f : t->fields()) EXPECT_FALSE(f.map.has_value()) << t->name << "." << f.name;

    // The lookups name code tables, or tables of the administration server.
    DicBookingCategory category;
    EXPECT_EQ(category.field("thirdPartyBookingCategoryId")->lookup, "CUSTACC");
    EXPECT_EQ(category.field("itemBookingCategory")->lookup, "ARTACC");
    EXPECT_EQ(category.field("purchaseAccount")->lookup, "ACCOUNT");
    EXPECT_EQ(DicAdminLog().field("databaseTokenId")->lookup, "AdminDatabaseToken");
}

TEST_F(AdminTablesTest, NameListsFollowTheirCountsAndSizeKeys) {
    DicAnalytics dic;
    const DicField& names = *dic.field("names");
    EXPECT_EQ(names.legacyFieldName, "ANA_NAME");
    EXPECT_EQ(DicAnalyticsStructure().field("names")->legacyFieldName, "");
    // The legacy name ends in "#", but the count key passed to resize further down is "ACC_ANA"
    // without it.
    EXPECT_EQ(DicBookingCategory().field("analyticss")->legacyFieldName, "ACC_ANA#");

    // The configured ANA_LANG count (two languages) cuts a longer list and pads a shorter one.
    Analytics code;
    code.names = {"Shoes", "Chaussures", "Schoenen"};
    // An empty return means success; the list is changed in place in the record.
    EXPECT_EQ(dic.resize(code), "");
    EXPECT_EQ(code.names, (std::vector<std::string>{"Shoes", "Chaussures"}));
    AnalyticsStructure plan;
    plan.names = {"Family"};
    EXPECT_EQ(DicAnalyticsStructure().resize(plan), "");
    EXPECT_EQ(plan.names, (std::vector<std::string>{"Family", ""}));

    BookingCategory category;
    category.analyticss = {"100"};
    // The count passed in sets the length: one element is kept and two empty ones are added. Valid
    // indexes then run from 0 to 2, so the set at 3 is refused and the one at 1 is accepted.
    EXPECT_EQ(DicBookingCategory().resize(category, {{"ACC_ANA", 3}}), "");
    EXPECT_EQ(category.analyticss, (std::vector<std::string>{"100", "", ""}));
    const DicField& anas = *DicBookingCategory().field("analyticss");
    EXPECT_EQ(anas.set(category, 3, std::string("x")), "set analyticss: index 3 is out [0 .. 2]");
    EXPECT_EQ(anas.set(category, 1, std::string("200")), "");
    // get returns a variant, and std::get throws if it holds another type, so this line checks the
    // type as well as the value.
    EXPECT_EQ(std::get<std::string>(anas.get(category, 1)), "200");
    EXPECT_EQ(anas.toText(category, 1, "l=10"), "200");  // an element is neither cut nor padded

    // The user sizes take over once the folder's database is ready.
    SqliteService::setDbReady(true);
    // Constructed after the ready flag is set, with no call to clearFieldCaches in between. The
    // lengths are compared with FieldSize and not with fixed numbers, so the test holds whatever
    // sizes are configured.
    DicAnalytics ready;
    EXPECT_TRUE(ready.fieldsReady());
    EXPECT_EQ(ready.field("names")->length, FieldSize::getLength("ANA_NAME"));
    EXPECT_EQ(DicBookingCategory().field("analyticss")->length, FieldSize::getLength("ACC_ANA#"));
}

TEST_F(AdminTablesTest, TextFormsOfScalarFields) {
    DicAdminLog logDic;
    AdminLog log;
    log.level = 5;
    log.message = std::string(200, 'm');
    EXPECT_EQ(logDic.field("level")->toText(log, std::nullopt, ""), "5");
    // Without a width the text comes back whole, here all 200 characters.
    EXPECT_EQ(logDic.field("message")->toText(log, std::nullopt, ""), log.message);
    // A field that is no list reports a count of 0, and its value is read with a null index as in
    // the lines above.
    for (const DicField& f : logDic.fields()) EXPECT_EQ(f.count(log), 0) << f.name;

    // A memo that may be absent reads as no value and shows as the empty text.
    DicAnalyticsStructure planDic;
    AnalyticsStructure plan;
    const DicField& journals = *planDic.field("mandatoryForJournals");
    // get keeps an absent memo apart from an empty one by returning monostate, while toText shows
    // nothing for it. A width still applies to that empty text, so l=4 gives four blanks.
    EXPECT_EQ(journals.get(plan, std::nullopt), FieldValue(std::monostate{}));
    EXPECT_EQ(journals.toText(plan, std::nullopt, ""), "");
    EXPECT_EQ(journals.toText(plan, std::nullopt, "l=4"), "    ");
    EXPECT_EQ(DicAnalytics().field("comment")->toText(Analytics(), std::nullopt, "l=3"), "   ");

    // A running synchronisation has no end yet; codes show as numbers; moments are full date-times.
    DicSynchronization syncDic;
    Synchronization run;
    run.status = 2;
    run.start = DateTime::local(2024, 3, 5, 10, 20, 30);
    EXPECT_EQ(syncDic.field("end")->toText(run, std::nullopt, ""), "");
    EXPECT_EQ(syncDic.field("end")->toText(run, std::nullopt, "l=5"), "     ");
    EXPECT_EQ(syncDic.field("status")->toText(run, std::nullopt, ""), "2");
    // The default date setting leaves the time out of the text, but the field still holds it, as
    // the HH:mm pattern on the next line brings out.
    EXPECT_EQ(syncDic.field("start")->toText(run, std::nullopt, ""), "05/03/2024");
    EXPECT_EQ(syncDic.field("start")->toText(run, std::nullopt, "f=HH:mm"), "10:20");
    // The end may be absent, so writing "no value" to it is accepted and not reported as a wrong
    // type.
    EXPECT_EQ(syncDic.field("end")->set(run, std::nullopt, std::monostate{}), "");

    DicProcessBL processDic;
    ProcessBL process;
    process.type = 1;
    EXPECT_EQ(processDic.field("type")->toText(process, std::nullopt, ""), "1");
    EXPECT_EQ(processDic.field("end")->toText(process, std::nullopt, "l=2"), "  ");
}

TEST_F(AdminTablesTest, ProcessListsKeepTheLengthTheRunGivesThem) {
    DicProcessBL dic;
    ProcessBL run;
    run.steps = {"read", "compute", "write"};
    // Two widths against three steps: the lists in this record do not share one length.
    run.columnWidths = {10, 20};
    EXPECT_EQ(dic.resize(run), "");  // repeat key "0": untouched
    EXPECT_EQ(run.steps.size(), 3u);
    EXPECT_EQ(run.columnWidths.size(), 2u);

    const DicField& steps = *dic.field("steps");
    EXPECT_EQ(steps.count(run), 3);
    EXPECT_EQ(steps.set(run, 2, std::string("save")), "");
    // A refused write names the valid range and changes nothing. The comparison of the whole list
    // two lines down would show a stray element.
    EXPECT_EQ(steps.set(run, 3, std::string("x")), "set steps: index 3 is out [0 .. 2]");
    EXPECT_EQ(steps.set(run, std::nullopt, std::string("x")), "set steps: index null is out [0 .. 2]");
    EXPECT_EQ(run.steps, (std::vector<std::string>{"read", "compute", "save"}));
    // Reading is more lenient than writing: an index beyond the end gives the default of the
    // element type, "" for texts and 0 for numbers, with no error message.
    EXPECT_EQ(std::get<std::string>(steps.get(run, 7)), "");
    EXPECT_EQ(std::get<int64_t>(dic.field("columnWidths")->get(run, 5)), 0);
    // Elements that are numbers do follow the width, here two blanks before 20. The text element
    // of analyticss in the test before came back without padding.
    EXPECT_EQ(dic.field("columnWidths")->toText(run, 1, "l=4"), "  20");
    // titles was not filled, so its range is [0 .. -1] and no index is valid. set does not make
    // the list grow.
    EXPECT_EQ(dic.field("titles")->set(run, 0, std::string("x")), "set titles: index 0 is out [0 .. -1]");

    // A direct resize takes the count under "0", which no count table knows.
    EXPECT_EQ(dic.field("columnWidths")->resize(run, {{"0", 4}}), "");
    // The two existing widths keep their place and the list grows to four with zeros.
    EXPECT_EQ(run.columnWidths, (std::vector<int64_t>{10, 20, 0, 0}));
    // With no count under the key the field's own resize reports an error and leaves the list
    // alone, whereas resize on the whole table passes over such a list without one.
    EXPECT_EQ(steps.resize(run, {}), "Count key '0' not found");
    EXPECT_EQ(run.steps.size(), 3u);

    DicProcessData dataDic;
    ProcessData row;
    row.columns = {"A", "1"};
    // The columns of a process row are left alone in the same way, so the two cells stay two.
    EXPECT_EQ(dataDic.resize(row), "");
    EXPECT_EQ(row.columns.size(), 2u);
    EXPECT_EQ(dataDic.field("columns")->set(row, 2, std::string("x")), "set columns: index 2 is out [0 .. 1]");
    EXPECT_EQ(dataDic.field("columns")->toText(row, 1, ""), "1");
}

}  // namespace
}  // namespace neska::test
